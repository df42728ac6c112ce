// Localisation: the four catalogs register here, `t` looks texts up in the active one, and the
// document's data-i18n markers are re-applied after every switch. Which language is active at
// start is decided by the state module.

import { CATALOG_EN } from "../../locales/en.js";
import { CATALOG_ES } from "../../locales/es.js";
import { CATALOG_FR } from "../../locales/fr.js";
import { CATALOG_PT } from "../../locales/pt.js";
import { EVENTS, emit } from "./events.js";

/** Catalogs by language code, filled by locales/*.js as they load. */
export const VESK_LOCALES = {};

/** Each language's own name, shown when switching. */
export const LANGUAGE_NAMES = { pt: "Português", en: "English", es: "Español", fr: "Français" };

/** Tags for the platform's date and number formatting. */
const LOCALE_TAGS = { pt: "pt-PT", es: "es-ES", fr: "fr-FR", en: "en-US" };

let _i18nCatalog = {};
let _i18nLang = "en";

function _catalogText(key) {
  if (!Object.prototype.hasOwnProperty.call(_i18nCatalog, key)) return "";
  const v = _i18nCatalog[key];
  return typeof v === "string" ? v : v == null ? "" : String(v);
}

function _fillPlaceholders(text, vars) {
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name) => {
    if (!Object.prototype.hasOwnProperty.call(vars, name)) return whole;
    const v = vars[name];
    return v === undefined ? whole : String(v);
  });
}

/**
 * The text for `key` in the active catalog.
 * t(key, {vars}) | t(key, fallback) | t(key, fallback, {vars})
 */
export function t(key, fallbackOrVars, vars) {
  if (!key) return "";
  key = String(key);
  let text = _catalogText(key);
  let values = null;
  if (fallbackOrVars !== null && typeof fallbackOrVars === "object" && !Array.isArray(fallbackOrVars)) {
    values = fallbackOrVars;
    if (!text) text = key;
  } else {
    if (!text) text = fallbackOrVars !== undefined && fallbackOrVars !== null ? String(fallbackOrVars) : key;
    if (vars !== null && typeof vars === "object") values = vars;
  }
  return values ? _fillPlaceholders(text, values) : text;
}

// A catalog may give a counted text variants named after the plural categories of the platform's
// rules ("key_one", "key_few", "key_many", ...); the bare key holds the "other" text, so a language
// needs only the variants its grammar has.
const _pluralRules = {};

function _pluralCategory(count) {
  const n = Number(count);
  if (!Number.isFinite(n)) return "other";
  const tag = getLocaleTag();
  if (!_pluralRules[tag]) _pluralRules[tag] = new Intl.PluralRules(tag);
  return _pluralRules[tag].select(n);
}

/**
 * The text for `key` in the plural form that `count` takes in the active language.
 * tPlural(key, count, {vars}) | tPlural(key, count, fallback, {vars}); the fallback is the "other" text.
 */
export function tPlural(key, count, fallbackOrVars, vars) {
  if (!key) return "";
  const category = _pluralCategory(count);
  const variant = String(key) + "_" + category;
  const useVariant = category !== "other" && _catalogText(variant) !== "";
  return t(useVariant ? variant : key, fallbackOrVars, vars);
}

export function getLocale() {
  return _i18nLang;
}

/** Tag for Intl formatting in the active language ("pt-PT", "es-ES", "fr-FR", else "en-US"). */
export function getLocaleTag() {
  const base = String(_i18nLang || "").split("-")[0];
  return LOCALE_TAGS[base] || "en-US";
}

/** Activates a catalog and tells the listeners (general notes, note tools, tooltips). */
export function loadLocale(lang, strings) {
  _i18nCatalog = strings && typeof strings === "object" ? strings : {};
  _i18nLang = lang ? String(lang) : "en";
  // The backup reader's worker loads the catalogs too, and has no document to tell.
  if (typeof document === "undefined") return;
  try {
    document.dispatchEvent(new CustomEvent("vesk-language-change", { detail: { lang: _i18nLang } }));
  } catch (e) {
    console.warn("[Vesk] language-change listener failed:", e);
  }
}

/** Called by each catalog file: keeps it and activates it (the last one loaded wins until the state module chooses). */
function registerLocale(lang, strings) {
  VESK_LOCALES[lang] = strings;
  loadLocale(lang, strings);
}

export function hasLocale(lang) {
  return typeof lang === "string" && Object.prototype.hasOwnProperty.call(VESK_LOCALES, lang);
}

/** Activates a registered catalog and sets the document language; false when there is none. */
export function activateLocale(lang) {
  if (!hasLocale(lang)) return false;
  loadLocale(lang, VESK_LOCALES[lang]);
  if (document.documentElement) document.documentElement.lang = lang;
  return true;
}

// Replaces the first text node that holds more than white space, keeping the white space around
// it, so icons placed before a label survive.
function _setLabelText(el, text) {
  for (const node of el.childNodes) {
    if (node.nodeType === 3 && node.nodeValue.trim()) {
      const m = /^(\s*)[\s\S]*?(\s*)$/.exec(node.nodeValue);
      const value = m[1] + text + m[2];
      if (node.nodeValue === value) return false;
      node.nodeValue = value;
      return true;
    }
  }
  el.textContent = text;
  return true;
}

// Unchanged texts are not written again: each write would restyle the element. True when written.
function _setAttr(el, name, value) {
  if (el.getAttribute(name) === value) return false;
  el.setAttribute(name, value);
  return true;
}

function _setProperty(el, name, value) {
  if (el[name] === value) return false;
  el[name] = value;
  return true;
}

/** Re-applies every document marker in the active language. */
export function _refreshStaticTexts() {
  if (typeof document === "undefined") return;
  let written = false;
  document.querySelectorAll("[data-i18n]").forEach((el) => {
    const key = el.getAttribute("data-i18n");
    const text = t(key);
    if (!text || text === key) return;
    const attr = el.getAttribute("data-i18n-attr");
    if (attr) written = _setAttr(el, attr, text) || written;
    else if (el.tagName === "OPTION") written = _setProperty(el, "textContent", text) || written;
    else if (el.tagName === "OPTGROUP") written = _setProperty(el, "label", text) || written;
    else if (el.hasAttribute("placeholder")) written = _setAttr(el, "placeholder", text) || written;
    else written = _setLabelText(el, text) || written;
  });
  document.querySelectorAll("[data-i18n-title]").forEach((el) => {
    const key = el.getAttribute("data-i18n-title");
    const text = t(key);
    if (text === key) return;
    written = _setAttr(el, "title", text) || written;
    // The tooltip layer may already have moved the old title aside.
    if (el.hasAttribute("data-tooltip")) written = _setAttr(el, "data-tooltip", text) || written;
    if (el.hasAttribute("data-label-from-title")) written = _setAttr(el, "aria-label", text) || written;
  });
  document.querySelectorAll("[data-i18n-placeholder]").forEach((el) => {
    const key = el.getAttribute("data-i18n-placeholder");
    const text = t(key);
    if (text === key) return;
    if (el.hasAttribute("placeholder")) written = _setAttr(el, "placeholder", text) || written;
    if (el.hasAttribute("data-placeholder")) written = _setAttr(el, "data-placeholder", text) || written;
  });
  // The custom selects copy these texts: nothing written, nothing to copy again.
  if (written) emit(EVENTS.staticTextsChanged);
}

registerLocale("pt", CATALOG_PT);
registerLocale("en", CATALOG_EN);
registerLocale("es", CATALOG_ES);
registerLocale("fr", CATALOG_FR);
