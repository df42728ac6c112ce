// Day notes: the stored markup and its one sanitiser (`sanitizeNoteHtml`, built on DOMPurify),
// the content and word tests, the debounced autosave (`saveSelectedNote`, `flushNoteSave`), and
// the notes view with its month calendar, rating dots and the selected day's task column.
import DOMPurify from "dompurify";
import { rebuildCustomSelect } from "../controls/customselect.js";
import { EVENTS, on } from "../core/events.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { S, save, settings } from "../core/state.js";
import { openTasks, setView, showConfirm } from "../core/ui.js";
import { recordUndoable } from "../core/undo.js";
import { escAttr, escHtml, fmtDate, fmtMins, today } from "../core/utils.js";
import { applyNoteLayout } from "../settings/appearance.js";
import { CATEGORY_COLORS, getCategoryLabel } from "../tasks/categories.js";
import { activeTasksForDate, deleteTask, isCompleted, toggleSubtask, toggleTaskDate } from "../tasks/tasks.js";
import { saveGeneralNote } from "./general-notes.js";
import { buildNoteToolbar } from "./note-ribbon.js";
import {
  forgetNoteSelection,
  installNoteEditorSurface,
  scheduleNoteToolbarState,
  updateNotePlaceholder,
} from "./note-ui.js";
import { showToast } from "../core/toast.js";

// --- Note markup ---------------------------------------------------------------------------------

const _SAFE_TAGS = [
  "b",
  "i",
  "u",
  "em",
  "strong",
  "br",
  "p",
  "div",
  "ul",
  "ol",
  "li",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "blockquote",
  "code",
  "pre",
  "span",
  "sup",
  "sub",
  "mark",
  "s",
  "del",
  "img",
  "font",
  "a",
  "table",
  "thead",
  "tbody",
  "tfoot",
  "tr",
  "td",
  "th",
  "hr",
];
const _REMOVED_WITH_CONTENT = ["script", "style", "iframe", "object", "embed", "svg", "math", "template"];
const _SAFE_ATTRS = [
  "href",
  "src",
  "alt",
  "title",
  "style",
  "class",
  "target",
  "width",
  "height",
  "loading",
  "color",
  "face",
  "size",
  "colspan",
  "rowspan",
];
const _SAFE_HREF = /^(https?:\/\/|mailto:|#)/i;
const _SAFE_SRC = /^(https:\/\/[^\s<>"']+|data:image\/(png|jpeg|gif|webp);base64,[A-Za-z0-9+/=\s]+)$/i;
export const _ZERO_WIDTH = /[\u200B-\u200D\uFEFF]/g;

let _notePurifier = null;

function _attrAllowed(name, value) {
  if (name === "href") return _SAFE_HREF.test(String(value).trim());
  if (name === "src") return _SAFE_SRC.test(String(value));
  return true;
}

// --- Note styles and classes ----------------------------------------------------------------------
// A style attribute is read by the engine's own CSS parser, so escapes, comments and letter case
// are resolved before anything is checked; then only the longhands the note tools set come back,
// each with a value of the expected shape and size. Nothing that loads, positions or overlays
// survives, because no such property is on the list and no value may hold a function other than
// a colour.

// The classes the note markup itself uses; any other class could borrow the interface's styles.
const _NOTE_CLASSES = ["note-checklist", "note-todo-item", "checked", "note-checkbox", "note-embedded-image"];

// Sizes the editor offers: the font size command's range (x-small to xxx-large), and the image
// editor's width and height limits. Images never grow past the note's width (see notes.css).
const NOTE_FONT_PX = { min: 10, max: 48 };
const NOTE_IMAGE_MAX = { width: 4096, height: 16384 };
const _MAX_SPACING_PX = 400;

const _PX_PER_UNIT = { px: 1, pt: 4 / 3, pc: 16, in: 96, cm: 96 / 2.54, mm: 96 / 25.4, q: 96 / 101.6, em: 16, rem: 16 };

// A number with a unit as the parser wrote it back, in pixels; percentages stay percentages.
function _cssLength(value) {
  const m = /^(-?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)(px|pt|pc|in|cm|mm|q|em|rem|%)?$/.exec(value);
  if (!m) return null;
  const n = Number(m[1]);
  if (!Number.isFinite(n)) return null;
  const unit = m[2] || (n === 0 ? "px" : "");
  if (unit === "%") return { percent: n };
  if (!_PX_PER_UNIT[unit]) return null;
  return { px: n * _PX_PER_UNIT[unit] };
}

const _px = (n) => Math.round(n * 100) / 100 + "px";
const _oneOf =
  (...words) =>
  (value) =>
    words.includes(value) ? value : null;

function _cssColour(value) {
  if (/^#[0-9a-f]{3,8}$/.test(value) || /^[a-z]+$/.test(value)) return value;
  return /^(rgb|rgba|hsl|hsla)\([0-9.,%\s/+-]*\)$/.test(value) ? value : null;
}

function _cssFontSize(value) {
  if (value === "xx-small") return "x-small";
  if (["x-small", "small", "medium", "large", "x-large", "xx-large", "xxx-large", "-webkit-xxx-large"].includes(value))
    return value;
  const len = _cssLength(value);
  if (!len) return null;
  // Relative sizes would multiply through nested spans; they are fixed against the base size.
  const px = len.percent !== undefined ? len.percent * 0.16 : len.px;
  return _px(Math.min(NOTE_FONT_PX.max, Math.max(NOTE_FONT_PX.min, px)));
}

function _cssFontWeight(value) {
  if (["normal", "bold", "bolder", "lighter"].includes(value)) return value;
  return /^\d{1,4}$/.test(value) && Number(value) >= 1 && Number(value) <= 1000 ? value : null;
}

function _cssFontFamily(value) {
  return value.length <= 200 && /^[\p{L}\p{N}\s"',_-]+$/u.test(value) ? value : null;
}

function _cssDecorationLine(value) {
  const words = value.split(/\s+/);
  return words.every((w) => ["none", "underline", "overline", "line-through"].includes(w)) ? value : null;
}

// Margins and paddings: never negative (that would pull the text over its neighbours), never huge.
function _cssSpacing(allowAuto) {
  return (value) => {
    if (allowAuto && value === "auto") return value;
    const len = _cssLength(value);
    if (!len) return null;
    if (len.percent !== undefined) return len.percent >= 0 && len.percent <= 50 ? value : null;
    return len.px >= 0 && len.px <= _MAX_SPACING_PX ? value : null;
  };
}

function _cssImageSize(max) {
  return (value) => {
    if (value === "auto") return value;
    const len = _cssLength(value);
    if (!len) return null;
    if (len.percent !== undefined) return len.percent > 0 ? Math.min(100, len.percent) + "%" : null;
    return len.px > 0 ? _px(Math.min(max, len.px)) : null;
  };
}

const _STYLE_RULES = [
  ["color", _cssColour],
  ["background-color", _cssColour],
  ["font-family", _cssFontFamily],
  ["font-size", _cssFontSize],
  ["font-weight", _cssFontWeight],
  ["font-style", _oneOf("normal", "italic", "oblique")],
  ["text-decoration-line", _cssDecorationLine],
  ["text-decoration-style", _oneOf("solid", "double", "dotted", "dashed", "wavy")],
  ["text-decoration-color", _cssColour],
  ["text-align", _oneOf("left", "right", "center", "justify", "start", "end")],
  ["vertical-align", _oneOf("baseline", "sub", "super", "top", "text-top", "middle", "bottom", "text-bottom")],
  ["display", _oneOf("block", "inline", "inline-block")],
  ["float", _oneOf("left", "right", "none")],
  ["margin-top", _cssSpacing(true)],
  ["margin-right", _cssSpacing(true)],
  ["margin-bottom", _cssSpacing(true)],
  ["margin-left", _cssSpacing(true)],
  ["padding-top", _cssSpacing(false)],
  ["padding-right", _cssSpacing(false)],
  ["padding-bottom", _cssSpacing(false)],
  ["padding-left", _cssSpacing(false)],
  // The indent command's blockquote says "border: none" so it does not look like a quotation.
  ["border-top-style", _oneOf("none")],
  ["border-right-style", _oneOf("none")],
  ["border-bottom-style", _oneOf("none")],
  ["border-left-style", _oneOf("none")],
];

// The image layout the image tools set; on any other element these are dropped.
const _IMAGE_STYLE_RULES = [
  ["width", _cssImageSize(NOTE_IMAGE_MAX.width)],
  ["height", _cssImageSize(NOTE_IMAGE_MAX.height)],
  ["max-width", _cssImageSize(NOTE_IMAGE_MAX.width)],
];

const _CSS_WIDE = ["initial", "inherit", "unset", "revert", "revert-layer"];

let _styleProbe = null;

// A detached element of an inert document: parsing its style attribute fetches and applies nothing.
function _parsedStyle(text) {
  if (!_styleProbe) _styleProbe = document.implementation.createHTMLDocument("").createElement("span");
  _styleProbe.removeAttribute("style");
  _styleProbe.setAttribute("style", text);
  return _styleProbe.style;
}

function _declared(style, name) {
  let value = String(style.getPropertyValue(name) || "").trim();
  // Engines without the longhand give only the shorthand, which then must be plain line words.
  if (!value && name === "text-decoration-line") value = String(style.getPropertyValue("text-decoration") || "").trim();
  return name === "font-family" ? value : value.toLowerCase();
}

// A second look at what the parser wrote back: no escape, at-rule, comment or function but a colour.
function _styleValueSuspect(value) {
  return /[\\@]|\/\*/.test(value) || value.replace(/(^|[^a-z-])(rgba?|hsla?)\(/gi, "$1").includes("(");
}

/** The part of a style attribute that note formatting needs, rebuilt from the parsed declarations ('' for none). */
function noteStyleText(text, isImage) {
  const style = _parsedStyle(String(text || ""));
  const out = [];
  for (const [name, check] of isImage ? _STYLE_RULES.concat(_IMAGE_STYLE_RULES) : _STYLE_RULES) {
    const value = _declared(style, name);
    // A CSS-wide keyword is what the engine reports for a shorthand's part it could not take.
    if (!value || _CSS_WIDE.includes(value) || _styleValueSuspect(value)) continue;
    const kept = check(value);
    if (kept) out.push({ name, text: name + ": " + kept + ";" });
  }
  // In the order written, so the markup the tools made comes back unchanged; a shorthand stands
  // where the engine lists it instead of its longhands.
  const listed = Array.from({ length: style.length }, (_, i) => style.item(i));
  const rank = (name) => {
    const at = listed.findIndex((item) => name === item || name.startsWith(item + "-"));
    return at < 0 ? listed.length : at;
  };
  out.sort((a, b) => rank(a.name) - rank(b.name));
  _styleProbe.removeAttribute("style");
  return out.map((d) => d.text).join(" ");
}

// Classes are kept one by one; the part wrapper of a block-by-block save is the only outside one.
function _noteClasses(value, node) {
  const keep = String(value)
    .split(/\s+/)
    .filter(
      (c) =>
        _NOTE_CLASSES.includes(c) ||
        (c === _PART_CLASS && _partPass && node.parentNode && node.parentNode.nodeName === "BODY"),
    );
  return keep.join(" ");
}

// Width and height attributes: whole pixels (a table cell may also say a percentage); an image
// keeps its proportions when it is brought within the editor's limits.
function _boundSizeAttributes(node) {
  const isImage = node.nodeName === "IMG";
  const read = (name) => {
    if (!node.hasAttribute(name)) return null;
    const raw = node.getAttribute(name).trim();
    if (!isImage && /^\d{1,3}(\.\d+)?%$/.test(raw) && parseFloat(raw) <= 100) return raw;
    const n = /^\d{1,9}$/.test(raw) ? Number(raw) : NaN;
    if (!(n > 0) || (!isImage && n > NOTE_IMAGE_MAX.width)) {
      node.removeAttribute(name);
      return null;
    }
    return n;
  };
  const w = read("width");
  const h = read("height");
  if (!isImage) return;
  const scale = Math.min(1, w ? NOTE_IMAGE_MAX.width / w : 1, h ? NOTE_IMAGE_MAX.height / h : 1);
  if (scale >= 1) return;
  if (w) node.setAttribute("width", String(Math.max(1, Math.round(w * scale))));
  if (h) node.setAttribute("height", String(Math.max(1, Math.round(h * scale))));
}

// One private DOMPurify instance, so the note rules never leak into another user of the library.
function _purifier() {
  if (_notePurifier) return _notePurifier;
  if (typeof DOMPurify !== "function") throw new Error("DOMPurify is missing");
  const purifier = DOMPurify(window);
  purifier.addHook("uponSanitizeAttribute", (node, data) => {
    const name = String(data.attrName).toLowerCase();
    if (name === "style") data.attrValue = noteStyleText(data.attrValue, node.nodeName === "IMG");
    else if (name === "class") data.attrValue = _noteClasses(data.attrValue, node);
    if ((name === "style" || name === "class") && !data.attrValue) data.keepAttr = false;
    else if (!_attrAllowed(name, data.attrValue)) data.keepAttr = false;
  });
  purifier.addHook("afterSanitizeAttributes", (node) => {
    if (node.nodeType === 1 && (node.hasAttribute("width") || node.hasAttribute("height"))) _boundSizeAttributes(node);
  });
  purifier.setConfig({
    ALLOWED_TAGS: _SAFE_TAGS.concat(["#comment"]),
    ALLOWED_ATTR: _SAFE_ATTRS.slice(),
    FORBID_CONTENTS: _REMOVED_WITH_CONTENT.slice(),
    KEEP_CONTENT: true,
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
    ALLOW_UNKNOWN_PROTOCOLS: false,
    RETURN_DOM: true,
  });
  _notePurifier = purifier;
  return purifier;
}

// Checkboxes stay empty, inert and announced; text typed into one moves out beside it.
function _repairChecklists(root) {
  for (const box of root.querySelectorAll("span.note-checkbox")) {
    let anchor = box;
    while (box.firstChild) {
      const child = box.firstChild;
      anchor.after(child);
      anchor = child;
    }
    const item = box.closest(".note-todo-item");
    box.setAttribute("contenteditable", "false");
    box.setAttribute("role", "checkbox");
    box.setAttribute("aria-checked", item && item.classList.contains("checked") ? "true" : "false");
  }
}

/** The one gate for note markup: everything stored, pasted, dropped or imported passes here. */
export function sanitizeNoteHtml(html) {
  const result = _sanitizeNote(html);
  if (result.html) _rememberContent(result.html, result.content);
  return result.html;
}

// Large notes are remembered in short lists compared with ===, which for the very string held in
// `monthNotes` is one pointer test; a Map would hash all of a 1 MB key at every look-up.
const _LARGE_NOTE = 32 * 1024;

function _recall(list, html) {
  for (const entry of list) if (entry.key === html) return entry.value;
  return undefined;
}

function _keep(list, html, value, size) {
  list.unshift({ key: html, value });
  if (list.length > size) list.pop();
}

// A large note is often sanitised again unchanged (the day shown twice, an export after a load);
// the result depends on the input text alone.
const _sanitisedLarge = [];

// Pasted images make most of a large note's bytes, and none of their characters is markup: each
// long raster data URI goes through the sanitiser as a short stand-in of the same kind and is
// put back after, so the sanitiser parses the note's markup, not megabytes of image.
const _LONG_IMAGE = /data:image\/(?:png|jpeg|gif|webp);base64,[A-Za-z0-9+/=]{4096,}/g;

function _standInImages(html) {
  const images = [];
  if (html.length < _LARGE_NOTE) return { html, images };
  const mark = "vsk" + Math.random().toString(36).slice(2) + "x";
  if (html.includes(mark)) return { html, images };
  const swapped = html.replace(_LONG_IMAGE, (uri) => {
    images.push(uri);
    return "data:image/png;base64," + mark + (images.length - 1) + "x";
  });
  return { html: swapped, images, mark };
}

function _restoreImages(html, standIn) {
  if (!standIn.images.length) return html;
  const token = new RegExp("data:image/png;base64," + standIn.mark + "(\\d+)x", "g");
  return html.replace(token, (whole, i) => standIn.images[Number(i)]);
}

function _sanitizeNote(html) {
  if (html === undefined || html === null || html === "" || typeof html !== "string")
    return { html: "", content: false };
  const large = html.length >= _LARGE_NOTE;
  const known = large ? _recall(_sanitisedLarge, html) : undefined;
  if (known) return known;
  const standIn = _standInImages(html);
  const body = _purifier().sanitize(standIn.html);
  _repairChecklists(body);
  const result = { html: _restoreImages(body.innerHTML, standIn), content: _holdsContent(body) };
  if (large) _keep(_sanitisedLarge, html, result, 4);
  return result;
}

function _holdsContent(node) {
  if (node.nodeType === 3) return node.nodeValue.replace(_ZERO_WIDTH, "").trim() !== "";
  if (node.nodeType !== 1 && node.nodeType !== 11) return false;
  if ((node.matches && node.matches("img, table, hr")) || node.querySelector("img, table, hr")) return true;
  return (node.textContent || "").replace(_ZERO_WIDTH, "").trim() !== "";
}

// The calendar asks about every day of the month on each redraw; notes rarely change between.
const _contentCache = new Map();
const _contentLarge = [];

function _rememberContent(html, content) {
  if (html.length >= _LARGE_NOTE) {
    _keep(_contentLarge, html, content, 8);
    return;
  }
  if (_contentCache.size > 200) _contentCache.clear();
  _contentCache.set(html, content);
}

/** True when the note has visible text, an image, a table or a rule. */
export function noteHasContent(html) {
  if (typeof html !== "string" || !html) return false;
  const known = html.length >= _LARGE_NOTE ? _recall(_contentLarge, html) : _contentCache.get(html);
  if (known !== undefined) return known;
  const result = _sanitizeNote(html).content;
  _rememberContent(html, result);
  return result;
}

// One note's word count, kept while its markup stays the same.
let _wordsOf = { html: "", words: 0 };

function _noteWords(html) {
  if (_wordsOf.html !== html) _wordsOf = { html, words: getNoteWordCount(html) };
  return _wordsOf.words;
}

// --- Editor markup, sanitised block by block ------------------------------------------------------
// A save sanitises each top-level node of the editor on its own and keeps the result until that
// node, or anything inside it, changes; so an autosave costs what the edit touched, not the size
// of the note. Nodes the editor took from `loadNoteEditorHtml` are the parse of sanitised markup
// and are only serialised. Anything else that lands in the editor (typing, the web view's own
// drop, undo) is a changed node and goes through `sanitizeNoteHtml` at the next save.

const _editorBlocks = new WeakMap(); // editor -> { observer, parts: WeakMap<Node, {html, content}> }

function _blockState(editor) {
  let state = _editorBlocks.get(editor);
  if (state) return state;
  state = { parts: new WeakMap(), observer: null };
  state.observer = new MutationObserver((records) => _forgetChangedBlocks(editor, state, records));
  state.observer.observe(editor, { childList: true, subtree: true, characterData: true, attributes: true });
  _editorBlocks.set(editor, state);
  return state;
}

function _forgetChangedBlocks(editor, state, records) {
  for (const rec of records) {
    if (rec.target === editor) {
      for (const n of rec.addedNodes) state.parts.delete(n);
      for (const n of rec.removedNodes) state.parts.delete(n);
      continue;
    }
    let top = rec.target;
    while (top && top.parentNode !== editor) top = top.parentNode;
    if (top) state.parts.delete(top);
  }
}

// How the HTML serialiser writes a node at the top of a fragment.
function _serialiseNode(node) {
  if (node.nodeType === 1) return node.outerHTML;
  if (node.nodeType === 3) {
    return node.nodeValue
      .replace(/&/g, "&amp;")
      .replace(/</g, "&lt;")
      .replace(/>/g, "&gt;")
      .replace(/\u00a0/g, "&nbsp;");
  }
  if (node.nodeType === 8) return "<!--" + node.nodeValue + "-->";
  return "";
}

// Every changed node in one pass of the sanitiser (one parse however many there are), each in a
// wrapper of its own; when the wrappers do not come back one for one, each node alone.
const _PART_CLASS = "vesk-note-part";
let _partPass = false;

function _sanitizeNodes(nodes) {
  if (nodes.length < 2) return nodes.map((n) => _sanitizeNote(_serialiseNode(n)));
  _partPass = true;
  let body;
  try {
    body = _purifier().sanitize(
      nodes.map((n) => '<div class="' + _PART_CLASS + '">' + _serialiseNode(n) + "</div>").join(""),
    );
  } finally {
    _partPass = false;
  }
  _repairChecklists(body);
  const wraps = Array.from(body.childNodes);
  const intact =
    wraps.length === nodes.length && wraps.every((w) => w.nodeName === "DIV" && w.className === _PART_CLASS);
  if (!intact) return nodes.map((n) => _sanitizeNote(_serialiseNode(n)));
  return wraps.map((w) => ({ html: w.innerHTML, content: _holdsContent(w) }));
}

/** Puts the sanitised form of `html` into `editor`; returns that form. */
export function loadNoteEditorHtml(editor, html) {
  const safe = sanitizeNoteHtml(html);
  const state = _blockState(editor);
  editor.innerHTML = safe;
  state.observer.takeRecords();
  for (let n = editor.firstChild; n; n = n.nextSibling) {
    if (n.nodeType === 1 || n.nodeType === 3) state.parts.set(n, { html: null, content: null });
  }
  return safe;
}

/** The editor's content as `NoteHtml`, and whether it has content, sanitising only what changed. */
export function sanitizeEditorHtml(editor) {
  const state = _blockState(editor);
  _forgetChangedBlocks(editor, state, state.observer.takeRecords());
  const changed = [];
  for (let n = editor.firstChild; n; n = n.nextSibling) if (!state.parts.has(n)) changed.push(n);
  const fresh = _sanitizeNodes(changed);
  changed.forEach((n, i) => state.parts.set(n, fresh[i]));
  const out = [];
  let content = false;
  let words = 0;
  let textRun = ""; // neighbouring text nodes are one run of words
  for (let n = editor.firstChild; n; n = n.nextSibling) {
    const part = state.parts.get(n);
    if (part.html === null) {
      part.html = _serialiseNode(n);
      part.content = _holdsContent(n);
    }
    out.push(part.html);
    if (part.content) content = true;
    if (n.nodeType === 3) {
      textRun += part.html;
      continue;
    }
    if (textRun) words += getNoteWordCount(textRun);
    textRun = "";
    // An element's markup begins and ends with a tag, which the count reads as a space.
    if (part.words === undefined) part.words = getNoteWordCount(part.html);
    words += part.words;
  }
  if (textRun) words += getNoteWordCount(textRun);
  const html = out.join("");
  _rememberContent(html, content);
  _wordsOf = { html, words };
  return { html, content, words };
}

/** Words in the markup: runs of letters, digits, underscore, apostrophe and hyphen. */
function getNoteWordCount(html) {
  if (typeof html !== "string" || !html) return 0;
  const text = html
    .replace(/<[^>]*>/g, " ")
    .replace(/&nbsp;/g, " ")
    .trim();
  if (!text) return 0;
  const words = text.match(/[\p{L}\p{N}_'-]+/gu);
  return words ? words.length : 0;
}

// --- Dates ---------------------------------------------------------------------------------------

/** The local day a DateKey names (at 12:00), or null when the key names no real day. */
function _noteDateOf(key) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(typeof key === "string" ? key : "");
  if (!m) return null;
  const y = Number(m[1]);
  const mo = Number(m[2]) - 1;
  const d = Number(m[3]);
  const date = new Date(y, mo, d, 12, 0, 0, 0);
  if (date.getFullYear() !== y || date.getMonth() !== mo || date.getDate() !== d) return null;
  return date;
}

export function _noteKey(date) {
  return fmtDate(date);
}

function _noteToday() {
  return today();
}

export function _fmtNoteDate(key, options) {
  const date = _noteDateOf(key);
  if (!date) return String(key || "");
  try {
    return new Intl.DateTimeFormat(getLocaleTag(), options).format(date);
  } catch (err) {
    return date.toDateString();
  }
}

/** The first day of the shown month: this month's 1st moved by `monthOffset` months. */
export function _shownMonth() {
  const now = new Date();
  const offset = Number.isFinite(Number(S.monthOffset)) ? Math.trunc(Number(S.monthOffset)) : 0;
  return new Date(now.getFullYear(), now.getMonth() + offset, 1, 12, 0, 0, 0);
}

function _monthOffsetOf(date) {
  const now = new Date();
  return (date.getFullYear() - now.getFullYear()) * 12 + (date.getMonth() - now.getMonth());
}

export function _selectedNoteKey() {
  return _noteDateOf(S.selectedNoteDate) ? S.selectedNoteDate : _noteToday();
}

// --- Stored notes ---------------------------------------------------------------------------------

function _isNoteMap(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}

/** The stored markup of a day ("" when absent or not text). */
export function getDayNoteHtml(key) {
  const map = S.monthNotes;
  if (!_isNoteMap(map) || !Object.prototype.hasOwnProperty.call(map, key)) return "";
  const v = map[key];
  return typeof v === "string" ? v : "";
}

function _writeDayNote(key, html) {
  if (!_isNoteMap(S.monthNotes)) S.monthNotes = {};
  if (html) S.monthNotes[key] = html;
  else delete S.monthNotes[key];
}

// --- Autosave -------------------------------------------------------------------------------------

const _NOTE_SAVE_DELAY_MS = 600;
let _noteSaveTimer = null;
let _noteSaveTarget = null; // 'day' | 'general' | null

function _dayEditor() {
  return document.getElementById("month-note-editor");
}

function _generalEditor() {
  return document.getElementById("general-note-editor");
}

function _focusIn(el) {
  const active = document.activeElement;
  return !!(el && active && (active === el || el.contains(active)));
}

function _setNoteStatus(el, text, saved) {
  if (!el) return;
  if (el.textContent !== text) el.textContent = text; // each key asks again; the text rarely changes
  el.classList.toggle("saved", !!saved);
}

/** The status text: "Saved" with the word count, or the status alone. */
function noteStatusText(status, words) {
  if (!words) return status;
  const count = words === 1 ? t("notes_word_count_single") : t("notes_words_count", { count: words });
  return status + " · " + count;
}

function _showDaySaved(ok, html) {
  const words = _noteWords(html);
  const status = document.getElementById("notes-save-status");
  if (ok === false) _setNoteStatus(status, t("storage_save_error"), false);
  else _setNoteStatus(status, noteStatusText(t("notes_saved"), words), true);
}

/** Called on every edit: the save runs 600 ms after the last one. */
export function saveSelectedNote() {
  const general = _generalEditor();
  if (general && _focusIn(general)) {
    _noteSaveTarget = "general";
    _setNoteStatus(document.getElementById("general-note-status"), t("notes_saving"), false);
  } else {
    const editor = _dayEditor();
    if (!editor || !_focusIn(editor) || !S.selectedNoteDate) return;
    _noteSaveTarget = "day";
    _setNoteStatus(document.getElementById("notes-save-status"), t("notes_saving"), false);
  }
  if (_noteSaveTimer !== null) clearTimeout(_noteSaveTimer);
  _noteSaveTimer = setTimeout(() => {
    _noteSaveTimer = null;
    _performNoteSave();
  }, _NOTE_SAVE_DELAY_MS);
}

/** Cancels the wait and saves now. */
export function flushNoteSave() {
  if (_noteSaveTimer !== null) {
    clearTimeout(_noteSaveTimer);
    _noteSaveTimer = null;
  }
  _performNoteSave();
}

function _generalSaveWanted() {
  if (_noteSaveTarget === "general") return true;
  const general = _generalEditor();
  if (general && _focusIn(general)) return true;
  const title = document.activeElement;
  if (title && title.matches && title.matches("#general-note-title, .general-note-title")) return true;
  const view = document.getElementById("view-general-notes");
  return !!(S.selectedGeneralNote && view && !view.classList.contains("hidden"));
}

function _performNoteSave() {
  if (_generalSaveWanted()) {
    _noteSaveTarget = null;
    saveGeneralNote();
    return;
  }
  const editor = _dayEditor();
  const chosen = _noteSaveTarget === "day" ? editor : editor && _focusIn(editor) ? editor : null;
  _noteSaveTarget = null;
  if (!chosen || !S.selectedNoteDate) return;
  const day = chosen.dataset.noteDate || S.selectedNoteDate;
  if (day !== S.selectedNoteDate) return; // a late save never writes into another day
  const { html } = sanitizeEditorHtml(chosen);
  // An editor left as it was loaded leaves the stored value alone, even one this view cannot show.
  if (chosen._noteLoaded !== undefined && html === chosen._noteLoaded) {
    _showDaySaved(true, html);
    return;
  }
  const before = noteHasContent(getDayNoteHtml(day));
  _writeDayNote(day, html);
  const ok = save();
  if (ok !== false) chosen._noteLoaded = html;
  _showDaySaved(ok, html);
  // Only the day's dot can change with its note.
  if (noteHasContent(html) !== before && _isShownEl(document.getElementById("notes-month-grid"))) renderMonthGridOnly();
  scheduleNoteToolbarState();
}

function _isShownEl(el) {
  for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
    if (node.hidden || node.classList.contains("hidden")) return false;
  }
  return !!el;
}

// --- The view -------------------------------------------------------------------------------------

/** Opens the notes view on `date`, or on the selected day. */
export function openNotes(date) {
  flushNoteSave();
  const given = _noteDateOf(date) ? date : null;
  S.selectedNoteDate = given || _selectedNoteKey();
  if (given || S.monthOffset === undefined || S.monthOffset === null) {
    S.monthOffset = _monthOffsetOf(_noteDateOf(S.selectedNoteDate));
  }
  save();
  setView("notes");
  renderMonthGridOnly();
  renderMonthNotes();
  applyNoteLayout(settings.noteLayout || "default");
}
export function closeNotes() {
  flushNoteSave();
  openTasks();
}
function _monthNames(style) {
  const names = [];
  for (let m = 0; m < 12; m++) {
    try {
      names.push(new Intl.DateTimeFormat(getLocaleTag(), { month: style }).format(new Date(2020, m, 1, 12)));
    } catch (err) {
      names.push(String(m + 1));
    }
  }
  return names;
}

function _fillMonthPickers(shown) {
  const monthSel = document.getElementById("notes-month-select");
  const yearSel = document.getElementById("notes-year-select");
  if (monthSel) {
    const names = _monthNames("long");
    monthSel.innerHTML = names
      .map(
        (n, i) =>
          '<option value="' +
          i +
          '"' +
          (i === shown.getMonth() ? " selected" : "") +
          ">" +
          escHtml(n.charAt(0).toUpperCase() + n.slice(1)) +
          "</option>",
      )
      .join("");
  }
  if (yearSel) {
    let html = "";
    for (let y = shown.getFullYear() - 5; y <= shown.getFullYear() + 5; y++) {
      html += '<option value="' + y + '"' + (y === shown.getFullYear() ? " selected" : "") + ">" + y + "</option>";
    }
    yearSel.innerHTML = html;
  }
  {
    if (monthSel) rebuildCustomSelect(monthSel);
    if (yearSel) rebuildCustomSelect(yearSel);
  }
}

/** Redraws the editor (unless it is being typed in), the labels, ratings and task column. */
export function renderMonthNotes() {
  _wireNotesView();
  installNoteEditorSurface();
  const shown = _shownMonth();
  const title = document.getElementById("notes-month-title");
  if (title) {
    let text = "";
    try {
      text = new Intl.DateTimeFormat(getLocaleTag(), { month: "long", year: "numeric" }).format(shown);
    } catch (err) {
      text = shown.getFullYear() + "-" + (shown.getMonth() + 1);
    }
    title.textContent = text.charAt(0).toUpperCase() + text.slice(1);
  }
  _fillMonthPickers(shown);
  const day = _selectedNoteKey();
  const editor = _dayEditor();
  let held = "";
  if (editor && (!_focusIn(editor) || editor.dataset.noteDate !== day)) {
    held = editor._noteLoaded = loadNoteEditorHtml(editor, getDayNoteHtml(day));
    editor.dataset.noteDate = day;
    forgetNoteSelection(editor);
  } else if (editor) {
    held = sanitizeEditorHtml(editor).html; // being typed in: count what it holds now
  }
  if (editor) updateNotePlaceholder(editor);
  _showDaySaved(true, held);
  const label = document.getElementById("notes-date-label");
  if (label) {
    const text = _fmtNoteDate(day, { weekday: "long", day: "numeric", month: "long" });
    label.textContent = text.charAt(0).toUpperCase() + text.slice(1);
  }
  updateNotesDayRatingUI();
  renderNotesDayTasks();
}

function _dayTasks(key) {
  const date = _noteDateOf(key);
  if (!date) return [];
  try {
    const list = activeTasksForDate(date);
    return Array.isArray(list) ? list.filter((x) => x && typeof x === "object") : [];
  } catch (err) {
    console.warn("[Vesk] day tasks failed:", err);
    return [];
  }
}

function _isDone(task, key) {
  return !!isCompleted(task, key);
}

/** Draws the month grid: Monday first, one button per day with its states. */
export function renderMonthGridOnly() {
  const grid = document.getElementById("notes-month-grid");
  if (!grid) return;
  const shown = _shownMonth();
  const y = shown.getFullYear();
  const m = shown.getMonth();
  const lead = (new Date(y, m, 1, 12).getDay() + 6) % 7;
  const days = new Date(y, m + 1, 0, 12).getDate();
  const todayKey = _noteToday();
  const selected = _selectedNoteKey();
  const ratings = _isNoteMap(S.dayRatings) ? S.dayRatings : {};
  let html = "";
  for (let i = 0; i < lead; i++) html += '<span class="month-note-empty" aria-hidden="true"></span>';
  for (let d = 1; d <= days; d++) {
    const key = _noteKey(new Date(y, m, d, 12));
    const cls = ["month-note-cell"];
    if (key === todayKey) cls.push("today");
    if (key === selected) cls.push("selected");
    if (noteHasContent(getDayNoteHtml(key))) cls.push("has-note");
    const tasks = _dayTasks(key);
    if (tasks.length) cls.push(tasks.every((tk) => _isDone(tk, key)) ? "tasks-done" : "tasks-pending");
    const rating = ratings[key];
    if (rating === "positive" || rating === "neutral" || rating === "negative") cls.push("rated-" + rating);
    html +=
      '<button type="button" class="' +
      cls.join(" ") +
      '" data-date="' +
      escAttr(key) +
      '"' +
      (key === selected ? ' aria-pressed="true"' : ' aria-pressed="false"') +
      ' aria-label="' +
      escAttr(_fmtNoteDate(key, { weekday: "long", day: "numeric", month: "long" })) +
      '">' +
      '<span class="month-note-num">' +
      d +
      '</span><span class="month-note-dot" aria-hidden="true"></span></button>';
  }
  grid.innerHTML = html;
}

function _redrawNotes() {
  renderMonthNotes();
  renderMonthGridOnly();
}

export function selectMonthNoteDay(cell, date) {
  if (!_noteDateOf(date)) return;
  flushNoteSave();
  S.selectedNoteDate = date;
  save();
  _redrawNotes();
  const editor = _dayEditor();
  if (editor) editor.focus();
}
function shiftMonth(dir) {
  flushNoteSave();
  const base = Number.isFinite(Number(S.monthOffset)) ? Math.trunc(Number(S.monthOffset)) : 0;
  S.monthOffset = base + (Number(dir) < 0 ? -1 : 1);
  save();
  _selectFirstIfOutside();
  _redrawNotes();
}

function _selectFirstIfOutside() {
  const shown = _shownMonth();
  const sel = _noteDateOf(S.selectedNoteDate);
  if (!sel || sel.getFullYear() !== shown.getFullYear() || sel.getMonth() !== shown.getMonth()) {
    S.selectedNoteDate = _noteKey(shown);
    save();
  }
}

function goToCurrentMonth() {
  flushNoteSave();
  S.monthOffset = 0;
  S.selectedNoteDate = _noteToday();
  save();
  _redrawNotes();
}

function jumpToMonthInNotes() {
  const monthSel = document.getElementById("notes-month-select");
  const yearSel = document.getElementById("notes-year-select");
  const month = Number.parseInt(monthSel ? monthSel.value : "", 10);
  const year = Number.parseInt(yearSel ? yearSel.value : "", 10);
  if (!Number.isFinite(month) || !Number.isFinite(year)) return;
  flushNoteSave();
  S.monthOffset = _monthOffsetOf(new Date(year, month, 1, 12));
  _selectFirstIfOutside();
  save();
  _redrawNotes();
}

/** Deletes the selected day's note after confirmation. */
export function clearSelectedNote() {
  flushNoteSave();
  const day = _selectedNoteKey();
  if (!noteHasContent(getDayNoteHtml(day))) return;
  const dateText = _fmtNoteDate(day, { day: "numeric", month: "long" });
  const run = () =>
    recordUndoable(
      "clear_note",
      { monthNotes: [day] },
      () => {
        const editor = _dayEditor();
        if (editor) {
          editor.innerHTML = "";
          editor._noteLoaded = "";
        }
        _writeDayNote(day, "");
        save();
        _redrawNotes();
        {
          showToast("info", t("notes_deleted"), t("notes_deleted_msg", { date: dateText }));
        }
      },
      _redrawNotes,
    );

  showConfirm({
    title: t("notes_clear"),
    msg: t("notes_clear_msg", { date: dateText }),
    okLabel: t("notes_clear_btn"),
    type: "danger",
    onOk: run,
  });
}
// --- Ratings --------------------------------------------------------------------------------------

function setNoteCurrentDayRating(rating) {
  if (!["positive", "neutral", "negative"].includes(rating)) return;
  const day = _selectedNoteKey();
  if (!_isNoteMap(S.dayRatings)) S.dayRatings = {};
  if (S.dayRatings[day] === rating) delete S.dayRatings[day];
  else S.dayRatings[day] = rating;
  save();
  updateNotesDayRatingUI();
  renderMonthGridOnly();
}

function updateNotesDayRatingUI() {
  const day = _selectedNoteKey();
  const current = _isNoteMap(S.dayRatings) ? S.dayRatings[day] : undefined;
  for (const dot of document.querySelectorAll("#notes-rating [data-rating]")) {
    const on = dot.getAttribute("data-rating") === current;
    dot.classList.toggle("active", on);
    dot.setAttribute("aria-pressed", on ? "true" : "false");
  }
}

// --- Task column ----------------------------------------------------------------------------------

const _NOTE_CHECK_ICON =
  '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg>';

function _taskRowHtml(task, key) {
  const done = _isDone(task, key);
  const routine = !!task._isRoutine;
  let badge = "";
  if (routine) {
    const color = /^#[0-9a-f]{3,8}$/i.test(String(task.routineColor || "")) ? task.routineColor : "var(--accent)";
    badge =
      '<span class="nt-badge" style="color:' + escAttr(color) + '">' + escHtml(task.routineName || "") + "</span>";
  } else if (task.category) {
    const color = typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS ? CATEGORY_COLORS[task.category] : "";
    const style = /^#[0-9a-f]{3,8}$/i.test(String(color || "")) ? ' style="color:' + escAttr(color) + '"' : "";
    badge = '<span class="nt-badge"' + style + ">" + escHtml(getCategoryLabel(task.category)) + "</span>";
  }
  const mins = Number(task.mins) > 0 ? '<span class="nt-mins">' + escHtml(fmtMins(Number(task.mins))) + "</span>" : "";
  const del = routine
    ? ""
    : '<button type="button" class="nt-del" data-act="delete" title="' +
      escAttr(t("task_delete")) +
      '" aria-label="' +
      escAttr(t("task_delete")) +
      '">×</button>';
  let subs = "";
  if (!routine && Array.isArray(task.subtasks)) {
    for (const st of task.subtasks) {
      if (!st || typeof st !== "object") continue;
      subs +=
        '<div class="nt-sub' +
        (st.done ? " done" : "") +
        '"><button type="button" class="nt-check small' +
        (st.done ? " on" : "") +
        '" data-act="sub" data-sub-id="' +
        escAttr(st.id) +
        '" aria-pressed="' +
        (st.done ? "true" : "false") +
        '" aria-label="' +
        escAttr(st.name || st.text || "") +
        '">' +
        _NOTE_CHECK_ICON +
        "</button><span>" +
        escHtml(st.name || st.text || "") +
        "</span></div>";
    }
  }
  return (
    '<div class="nt-row' +
    (done ? " done" : "") +
    '" data-task-id="' +
    escAttr(task.id) +
    '">' +
    '<div class="nt-line"><button type="button" class="nt-check' +
    (done ? " on" : "") +
    '" data-act="toggle" aria-pressed="' +
    (done ? "true" : "false") +
    '" aria-label="' +
    escAttr(task.name || "") +
    '">' +
    _NOTE_CHECK_ICON +
    "</button>" +
    '<span class="nt-name">' +
    escHtml(task.name || "") +
    "</span>" +
    badge +
    mins +
    del +
    "</div>" +
    subs +
    "</div>"
  );
}

export function renderNotesDayTasks() {
  const list = document.getElementById("notes-day-tasks");
  // Opening the notes view draws the list; while hidden, ticks elsewhere need not.
  const view = document.getElementById("view-notes");
  if (!list || (view && view.classList.contains("hidden"))) return;
  const key = _selectedNoteKey();
  const dateEl = document.getElementById("notes-tasks-date");
  if (dateEl) dateEl.textContent = _fmtNoteDate(key, { weekday: "short", day: "numeric", month: "short" });
  const tasks = _dayTasks(key);
  const done = tasks.filter((tk) => _isDone(tk, key));
  const pending = tasks.filter((tk) => !_isDone(tk, key));
  const progress = document.getElementById("notes-tasks-progress");
  if (progress) {
    progress.classList.toggle("hidden", !tasks.length);
    const fill = progress.querySelector(".nt-progress-fill");
    const count = progress.querySelector(".nt-progress-count");
    if (fill) fill.style.width = (tasks.length ? Math.round((done.length / tasks.length) * 100) : 0) + "%";
    if (count) count.textContent = done.length + "/" + tasks.length;
  }
  if (!tasks.length) {
    list.innerHTML = '<p class="nt-empty">' + escHtml(t("notes_empty")) + "</p>";
    return;
  }
  let html = "";
  if (pending.length) {
    html +=
      '<h4 class="nt-section">' +
      escHtml(t("notes_pending") + " · " + pending.length) +
      "</h4>" +
      pending.map((tk) => _taskRowHtml(tk, key)).join("");
  }
  if (done.length) {
    html +=
      '<h4 class="nt-section">' +
      escHtml(t("notes_done") + " · " + done.length) +
      "</h4>" +
      done.map((tk) => _taskRowHtml(tk, key)).join("");
  }
  list.innerHTML = html;
}

function _onDayTaskClick(e) {
  const btn = e.target.closest("button[data-act]");
  const row = btn && btn.closest(".nt-row");
  if (!row) return;
  const id = row.getAttribute("data-task-id");
  const key = _selectedNoteKey();
  const act = btn.getAttribute("data-act");
  if (act === "toggle") toggleTaskDate(id, key);
  else if (act === "sub") toggleSubtask(id, btn.getAttribute("data-sub-id"), key);
  else if (act === "delete") deleteTask(id);
  renderNotesDayTasks();
  renderMonthGridOnly();
}

// --- Wiring ---------------------------------------------------------------------------------------

let _notesWired = false;

function _wireNotesView() {
  if (_notesWired) return;
  _notesWired = true;
  const on = (id, type, fn) => {
    const el = document.getElementById(id);
    if (el) el.addEventListener(type, fn);
  };
  on("notes-prev", "click", () => shiftMonth(-1));
  on("notes-next", "click", () => shiftMonth(1));
  on("notes-today", "click", goToCurrentMonth);
  on("notes-close", "click", closeNotes);
  on("notes-month-select", "change", jumpToMonthInNotes);
  on("notes-year-select", "change", jumpToMonthInNotes);
  on("notes-month-grid", "click", (e) => {
    const cell = e.target.closest(".month-note-cell");
    if (cell) selectMonthNoteDay(cell, cell.getAttribute("data-date"));
  });
  on("notes-day-tasks", "click", _onDayTaskClick);
  on("notes-rating", "click", (e) => {
    const dot = e.target.closest("[data-rating]");
    if (dot) setNoteCurrentDayRating(dot.getAttribute("data-rating"));
  });
  const editor = _dayEditor();
  if (editor) {
    editor.addEventListener("input", saveSelectedNote);
    editor.addEventListener("blur", flushNoteSave);
  }
  const toolbar = document.getElementById("month-note-tools");
  if (toolbar) buildNoteToolbar(toolbar, { day: true });
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installNotes() {
  on(EVENTS.flushRequested, flushNoteSave);
  // Wired once every note module has loaded (the host bridge, loaded last, fires the event).
  if (typeof document !== "undefined") document.addEventListener("host-bridge-ready", _wireNotesView, { once: true });
}
