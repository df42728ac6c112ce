// Categories: the three built-in ones and the user's own (kept in the settings), the colour and
// label lookups every view reads, the category choices of the forms and the settings list.
import { renderAll } from "../core/frame.js";
import { rebuildCustomSelect } from "../controls/customselect.js";
import { t } from "../core/i18n.js";
import { settings, updateSettings } from "../core/state.js";
import { escAttr, escHtml } from "../core/utils.js";
import { showToast } from "../core/toast.js";

const DEFAULT_CATEGORY_COLOR = "#6366f1";
const BUILTIN_CATEGORIES = [
  { id: "work", key: "task_cat_work", color: "#6366f1" },
  { id: "study", key: "task_cat_study", color: "#8b5cf6" },
  { id: "personal", key: "task_cat_personal", color: "#f59e0b" },
];
const CATEGORY_NAME_MAX = 24;

// Null-prototype maps: a legacy category may be named anything, "constructor" included.
export const CATEGORY_COLORS = Object.create(null);
const _categoryLabels = Object.create(null);
for (const c of BUILTIN_CATEGORIES) CATEGORY_COLORS[c.id] = c.color;

function _customCategoryList() {
  return typeof settings === "object" && settings && Array.isArray(settings.customCategories)
    ? settings.customCategories
    : [];
}

function _isHexColor(v) {
  return typeof v === "string" && /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(v);
}

// A stored entry as { id, name, color }, or null when it cannot stand for a category.
function _normalizeCategory(entry) {
  if (typeof entry === "string") return entry ? { id: entry, name: entry, color: DEFAULT_CATEGORY_COLOR } : null;
  if (!entry || typeof entry !== "object") return null;
  const id = typeof entry.id === "string" || typeof entry.id === "number" ? String(entry.id) : "";
  if (!id) return null;
  const name = typeof entry.name === "string" ? entry.name : id;
  return { id, name, color: _isHexColor(entry.color) ? entry.color : DEFAULT_CATEGORY_COLOR };
}

/** Built-ins first, then the custom ones; a repeated id takes the later name and colour in the first place. */
export function getAllCategories() {
  const out = BUILTIN_CATEGORIES.map((c) => ({ id: c.id, name: t(c.key, c.id), color: c.color }));
  const at = new Map(out.map((c, i) => [c.id, i]));
  for (const entry of _customCategoryList()) {
    const c = _normalizeCategory(entry);
    if (!c) continue;
    if (at.has(c.id)) out[at.get(c.id)] = c;
    else {
      at.set(c.id, out.length);
      out.push(c);
    }
  }
  return out;
}

export function getCategoryLabel(key) {
  if (!key) return "";
  const id = String(key);
  if (id in _categoryLabels) return _categoryLabels[id];
  const builtin = BUILTIN_CATEGORIES.find((c) => c.id === id);
  if (builtin) return t(builtin.key, id);
  const found = getAllCategories().find((c) => c.id === id);
  return found ? found.name : "";
}

export function refreshCategoryLookups() {
  for (const k of Object.keys(CATEGORY_COLORS)) delete CATEGORY_COLORS[k];
  for (const k of Object.keys(_categoryLabels)) delete _categoryLabels[k];
  for (const c of getAllCategories()) {
    CATEGORY_COLORS[c.id] = c.color;
    _categoryLabels[c.id] = c.name;
  }
}

/** Refills the category choices of the new-task form and the goal form, keeping their choice. */
export function refreshCategorySelects() {
  const cats = getAllCategories();
  for (const id of ["task-category", "goal-category"]) {
    const sel = document.getElementById(id);
    if (!sel) continue;
    const current = sel.value;
    sel.textContent = "";
    const none = document.createElement("option");
    none.value = "";
    none.textContent = t("task_cat_none");
    sel.appendChild(none);
    for (const c of cats) {
      const opt = document.createElement("option");
      opt.value = c.id;
      opt.textContent = c.name;
      sel.appendChild(opt);
    }
    sel.value = cats.some((c) => c.id === current) ? current : "";
    rebuildCustomSelect(sel);
  }
}

function _afterCategoryChange() {
  refreshCategoryLookups();
  renderCustomCategories();
  refreshCategorySelects();
  renderAll();
}

/** Adds the category typed in the settings section; a blank name does nothing. */
function addCustomCategory() {
  const nameField = document.getElementById("custom-cat-name");
  const colorField = document.getElementById("custom-cat-color");
  const name = nameField
    ? String(nameField.value || "")
        .trim()
        .slice(0, CATEGORY_NAME_MAX)
    : "";
  if (!name) return;
  const color = colorField && _isHexColor(colorField.value) ? colorField.value : DEFAULT_CATEGORY_COLOR;
  const taken = new Set(getAllCategories().map((c) => c.id));
  let n = Date.now();
  while (taken.has("cat_" + n)) n++;
  updateSettings({ customCategories: _customCategoryList().concat({ id: "cat_" + n, name, color }) });
  nameField.value = "";
  _afterCategoryChange();
  {
    showToast("success", t("cat_created"), t("cat_created_msg", { name }));
  }
}

/** Removes a custom category; tasks, goals and templates keep its id. */
function removeCustomCategory(id) {
  const want = String(id);
  const list = _customCategoryList();
  const next = list.filter((entry) => (typeof entry === "string" ? entry : entry && String(entry.id)) !== want);
  if (next.length === list.length) return;
  updateSettings({ customCategories: next });
  _afterCategoryChange();
}

/** The settings list of the user's own categories. */
export function renderCustomCategories() {
  const list = document.getElementById("custom-cats-list");
  if (!list) return;
  const entries = _customCategoryList().map(_normalizeCategory).filter(Boolean);
  if (!entries.length) {
    list.innerHTML = '<p class="cats-empty">' + escHtml(t("settings_cats_empty")) + "</p>";
    return;
  }
  const removeLabel = t("settings_cats_remove");
  list.innerHTML = entries
    .map(
      (c) =>
        '<div class="cat-item"><span class="cat-dot" style="background:' +
        escAttr(c.color) +
        '"></span><span class="cat-name">' +
        escHtml(c.name) +
        '</span><button type="button" class="cat-remove" data-cat-id="' +
        escAttr(c.id) +
        '" title="' +
        escAttr(removeLabel) +
        '" aria-label="' +
        escAttr(removeLabel + " " + c.name) +
        '">×</button></div>',
    )
    .join("");
}

// ---------------------------------------------------------------------------------------------
// Readable colours: category colours are chosen for their hue, so the text drawn on them (or in
// them, on a card) is adjusted until it reaches the contrast of WCAG AA.

const TEXT_CONTRAST_MIN = 4.5;

export function _rgbOf(hex) {
  const m = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(String(hex || "").trim());
  if (!m) return null;
  const h = m[1].length === 3 ? m[1].replace(/./g, "$&$&") : m[1];
  const n = parseInt(h, 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

function _hexOf(rgb) {
  return "#" + rgb.map((v) => Math.round(v).toString(16).padStart(2, "0")).join("");
}

function _luminance(rgb) {
  const lin = rgb.map((v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  });
  return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
}

/** The WCAG contrast ratio of two hex colours (1 to 21); 1 when either is not a hex colour. */
export function contrastRatio(a, b) {
  const x = _rgbOf(a);
  const y = _rgbOf(b);
  if (!x || !y) return 1;
  const la = _luminance(x);
  const lb = _luminance(y);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** Black or white, whichever reads better on `bg` (always at least 4.58:1). */
export function readableTextOn(bg) {
  return contrastRatio("#000000", bg) >= contrastRatio("#ffffff", bg) ? "#000000" : "#ffffff";
}

/** `color` itself when it reads on `surface`, else the colour mixed towards black or white
 *  (away from the surface) just enough to reach `min` (default 4.5:1). */
export function readableColorOn(color, surface, min) {
  const want = typeof min === "number" ? min : TEXT_CONTRAST_MIN;
  const c = _rgbOf(color);
  const s = _rgbOf(surface);
  if (!c || !s) return color;
  if (contrastRatio(color, surface) >= want) return _hexOf(c);
  const target = _luminance(s) < 0.5 ? [255, 255, 255] : [0, 0, 0];
  for (let k = 1; k <= 20; k++) {
    const mixed = c.map((v, i) => v + ((target[i] - v) * k) / 20);
    if (contrastRatio(_hexOf(mixed), surface) >= want) return _hexOf(mixed);
  }
  return _hexOf(target);
}

/** The page's current value of a colour variable as hex (the dark palette's when unreadable). */
export function themeColor(name, fallback) {
  try {
    const v = getComputedStyle(document.documentElement).getPropertyValue(name).trim();
    if (_rgbOf(v)) return v;
    const m = /^rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(v);
    if (m) return _hexOf([Number(m[1]), Number(m[2]), Number(m[3])]);
  } catch (e) {
    /* no styles here */
  }
  return fallback;
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installCategories() {
  (function _wireCategoriesSection() {
    if (typeof document === "undefined") return;
    const list = document.getElementById("custom-cats-list");
    if (list) {
      list.addEventListener("click", (e) => {
        const btn = e.target.closest(".cat-remove");
        if (btn && list.contains(btn)) removeCustomCategory(btn.getAttribute("data-cat-id"));
      });
    }
    const add = document.getElementById("custom-cat-add");
    if (add) add.addEventListener("click", addCustomCategory);
    const name = document.getElementById("custom-cat-name");
    if (name) {
      name.addEventListener("keydown", (e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          addCustomCategory();
        }
      });
    }
  })();
}
