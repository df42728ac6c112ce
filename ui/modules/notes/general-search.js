// The general notes' list logic without the page: plain text and excerpts of note markup, the
// order of the list and the search, which matches the query as literal text (never a pattern),
// over a per-note index kept until the note's title or markup changes.

import { getLocaleTag, t } from "../core/i18n.js";
import { escHtml } from "../core/utils.js";
import { sanitizeNoteHtml } from "./notes.js";

export const GENERAL_NOTE_TITLE_MAX = 180;
const GENERAL_NOTE_EXCERPT_MAX = 100;

// id -> { title, html, text, hasImage, haystack, locale }: rebuilt only when the note changes,
// so each keystroke in the search field costs one substring test per note.
const _generalIndex = new Map();

// Lower case for the interface language. Only Turkish, Azeri and Lithuanian fold differently
// from the default, and the locale-aware form is many times slower over a large notebook.
const _SPECIAL_CASING = /^(tr|az|lt)\b/i;

function _lower(text, locale) {
  if (!_SPECIAL_CASING.test(String(locale || ""))) return String(text).toLowerCase();
  try {
    return String(text).toLocaleLowerCase(locale);
  } catch (err) {
    return String(text).toLowerCase();
  }
}

// Elements whose content the sanitiser removes with them, so their text is never searched.
const _GN_HIDDEN_CONTENT = "script, style, iframe, object, embed, svg, math, template, noscript";

let _gnParser = null;

/**
 * The note's plain text (trimmed) and whether it holds an image. A parsed document runs no
 * script and loads no image, so the stored markup is read as it is: running the whole sanitiser
 * over every note of a large notebook would hold the list for seconds, and the text it keeps is
 * the same apart from the elements removed here.
 */
function generalNotePlain(html) {
  if (typeof html !== "string" || !html) return { text: "", hasImage: false };
  if (!_gnParser) _gnParser = new DOMParser();
  const body = _gnParser.parseFromString(html, "text/html").body;
  if (!body) return { text: "", hasImage: false };
  for (const el of body.querySelectorAll(_GN_HIDDEN_CONTENT)) el.remove();
  return { text: (body.textContent || "").trim(), hasImage: !!body.querySelector("img") };
}

function _indexOf(note, locale = getLocaleTag()) {
  const title = typeof note.title === "string" ? note.title : "";
  const html = typeof note.html === "string" ? note.html : "";
  let entry = _generalIndex.get(note.id);
  if (entry && entry.title === title && entry.html === html && entry.locale === locale) return entry;
  const plain = entry && entry.html === html ? entry : generalNotePlain(html);
  entry = {
    title,
    html,
    text: plain.text,
    hasImage: plain.hasImage,
    locale,
    haystack: _lower(title + " " + plain.text, locale),
  };
  _generalIndex.set(note.id, entry);
  return entry;
}

/** Drops index entries of notes no longer in the list (a deleted note's text leaves memory). */
export function pruneGeneralNoteIndex(notes) {
  if (_generalIndex.size <= notes.length) return;
  const ids = new Set(notes.map((n) => n && n.id));
  for (const id of _generalIndex.keys()) if (!ids.has(id)) _generalIndex.delete(id);
}

/** The notes to show for `query`: pinned first, then newest first, stable on equal keys. */
export function filterGeneralNotes(notes, query) {
  const list = Array.isArray(notes) ? notes.filter((n) => n && typeof n === "object") : [];
  const ordered = list
    .map((note, index) => ({ note, index }))
    .sort((a, b) => {
      const pin = (b.note.pinned === true) - (a.note.pinned === true);
      if (pin) return pin;
      const time = (Number(b.note.updatedAt) || 0) - (Number(a.note.updatedAt) || 0);
      return time || a.index - b.index;
    })
    .map((x) => x.note);
  const locale = getLocaleTag();
  const q = _lower(typeof query === "string" ? query : "", locale);
  if (!q) return ordered;
  // includes() takes the query as plain text: "(", "*" or "<b>" are looked for as written.
  return ordered.filter((note) => _indexOf(note, locale).haystack.includes(q));
}

/** The card's excerpt: the first 100 characters of text, else the image or blank-page text. */
export function generalNoteExcerpt(note) {
  const entry = _indexOf(note);
  if (entry.text) return Array.from(entry.text).slice(0, GENERAL_NOTE_EXCERPT_MAX).join("");
  return entry.hasImage ? t("general_note_attached_image") : t("general_note_blank_page");
}

/** A version-4 UUID in its 36-character form. */
export function newGeneralNoteId() {
  const c = typeof crypto === "object" && crypto ? crypto : null;
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  const b = new Uint8Array(16);
  if (c && typeof c.getRandomValues === "function") c.getRandomValues(b);
  else for (let i = 0; i < 16; i++) b[i] = Math.floor(Math.random() * 256);
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, "0")).join("");
  return h.slice(0, 8) + "-" + h.slice(8, 12) + "-" + h.slice(12, 16) + "-" + h.slice(16, 20) + "-" + h.slice(20);
}

/** The stand-alone document of an exported note. */
export function buildGeneralNoteDocument(title, html) {
  return (
    '<!DOCTYPE html><html><head><meta charset="UTF-8"><title>' +
    escHtml(title) +
    "</title><style>" +
    "body{font-family:system-ui;max-width:800px;margin:40px auto;padding:20px;line-height:1.8;display:flow-root}" +
    "img{max-width:100%;height:auto}table{width:100%;border-collapse:collapse}td,th{border:1px solid #ccc;padding:10px}" +
    "</style></head><body><h1>" +
    escHtml(title) +
    "</h1>" +
    sanitizeNoteHtml(html) +
    "</body></html>"
  );
}
