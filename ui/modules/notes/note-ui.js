// The surface every note editor shares: which editor is active, its remembered selection, the
// empty-state placeholder, paste and drop, clicks on checkboxes and links, the undoable insertion
// the tools use.

import { t } from "../core/i18n.js";
import { escAttr, escHtml } from "../core/utils.js";
import { openVeskLink } from "./note-actions.js";
import { insertNoteImageFile } from "./note-images.js";
import { refreshNoteToolbars, updateEditorToolbarState } from "./note-ribbon.js";
import { _ZERO_WIDTH, sanitizeNoteHtml, saveSelectedNote } from "./notes.js";
import { installNoteKeyHandling } from "./text-editing.js";

// --- Active editor and selection -------------------------------------------------------------------

export let _lastNoteEditor = null;
const _noteRanges = new WeakMap();
let _toolbarFrame = null;

export function _noteEditorHidden(el) {
  for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
    if (node.hidden || node.classList.contains("hidden") || node.style.display === "none") return true;
  }
  return false;
}

export function _noteEditorOf(node) {
  const el = node && (node.nodeType === 1 ? node : node.parentElement);
  return el && el.closest ? el.closest(".month-note-editor") : null;
}

/** The editor a tool acts on: focused, else the last one still shown, else the first shown. */
export function getActiveNoteEditor() {
  const focused = _noteEditorOf(document.activeElement);
  if (focused) return focused;
  if (_lastNoteEditor && _lastNoteEditor.isConnected && !_noteEditorHidden(_lastNoteEditor)) return _lastNoteEditor;
  for (const ed of document.querySelectorAll(".month-note-editor")) if (!_noteEditorHidden(ed)) return ed;
  return document.getElementById("month-note-editor");
}

export function setLastNoteEditor(editor) {
  if (editor) _lastNoteEditor = editor;
}

export function rememberNoteSelection(editor) {
  const sel = window.getSelection();
  if (!editor || !sel || !sel.rangeCount) return;
  const range = sel.getRangeAt(0);
  if (editor.contains(range.commonAncestorContainer)) _noteRanges.set(editor, range.cloneRange());
}

export function forgetNoteSelection(editor) {
  if (editor) _noteRanges.delete(editor);
}

/** Focuses the editor and puts back its remembered selection while that still lies inside it. */
export function restoreNoteSelection(editor) {
  if (!editor) return;
  if (document.activeElement !== editor) editor.focus({ preventScroll: true });
  const range = _noteRanges.get(editor);
  if (!range || !editor.contains(range.startContainer) || !editor.contains(range.endContainer)) return;
  const sel = window.getSelection();
  const current = sel && sel.rangeCount ? sel.getRangeAt(0) : null;
  if (
    current &&
    editor.contains(current.commonAncestorContainer) &&
    current.compareBoundaryPoints(Range.START_TO_START, range) === 0 &&
    current.compareBoundaryPoints(Range.END_TO_END, range) === 0
  )
    return;
  sel.removeAllRanges();
  sel.addRange(range);
}

/** Updates the toolbar's pressed states at the next frame (once, however often asked). */
export function scheduleNoteToolbarState() {
  if (_toolbarFrame !== null) return;
  _toolbarFrame = requestAnimationFrame(() => {
    _toolbarFrame = null;
    updateEditorToolbarState();
  });
}

/** False while a form field has the focus: the selection is then the field's own, and asking the
 *  page for it lays the page out, on every keystroke in that field. */
export function selectionMayBeInNote() {
  const el = document.activeElement;
  return !(el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT"));
}

function _onSelectionChange() {
  if (!selectionMayBeInNote()) return;
  const sel = window.getSelection();
  if (!sel || !sel.rangeCount) return;
  const editor = _noteEditorOf(sel.getRangeAt(0).commonAncestorContainer);
  if (!editor) return;
  _lastNoteEditor = editor;
  rememberNoteSelection(editor);
  scheduleNoteToolbarState();
}

/** Places the caret at the start (or end) of `node`. */
export function placeNoteCaret(node, atEnd) {
  if (!node) return;
  const range = document.createRange();
  range.selectNodeContents(node);
  range.collapse(!atEnd);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
  const editor = _noteEditorOf(node);
  if (editor) rememberNoteSelection(editor);
}

/** Inserts sanitised markup at the editor's caret through its undoable insertion. */
export function insertNoteHtml(editor, html) {
  if (!editor) return false;
  restoreNoteSelection(editor);
  let ok = false;
  try {
    ok = document.execCommand("insertHTML", false, html);
  } catch (err) {
    ok = false;
  }
  updateNotePlaceholder(editor);
  rememberNoteSelection(editor);
  return ok;
}

/** Focuses the editor and selects the whole of `node` in it. */
export function selectNoteNode(editor, node) {
  editor.focus({ preventScroll: true });
  const range = document.createRange();
  range.selectNode(node);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
}

/** Replaces `node` by `html` in one undoable step. */
export function replaceNoteNode(editor, node, html) {
  if (!editor || !node || !editor.contains(node)) return false;
  selectNoteNode(editor, node);
  let ok = false;
  try {
    ok = document.execCommand("insertHTML", false, html);
  } catch (err) {
    ok = false;
  }
  updateNotePlaceholder(editor);
  return ok;
}

// --- Empty state ------------------------------------------------------------------------------------

// Runs on every key: the first visible character settles it, so a long note is not read whole.
function _editorIsEmpty(editor) {
  const walker = document.createTreeWalker(editor, 4 /* text */);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.nodeValue.replace(_ZERO_WIDTH, "").trim() !== "") return false;
  }
  return !editor.querySelector("img, video, audio, iframe, table, hr, input");
}

export function updateNotePlaceholder(editor) {
  if (!editor) return;
  editor.classList.toggle("is-empty", _editorIsEmpty(editor));
}

// --- Paste and drop -----------------------------------------------------------------------------------

function _plainTextToHtml(text) {
  const trimmed = text.trim();
  if (/^https?:\/\/\S+$/i.test(trimmed)) {
    return '<a href="' + escAttr(trimmed) + '">' + escHtml(trimmed) + "</a>&nbsp;";
  }
  return escHtml(text).replace(/\r\n|\n/g, "<br>");
}

function _firstImageFile(list) {
  for (const file of Array.from(list || [])) if (file && /^image\//.test(file.type || "")) return file;
  return null;
}

function _onNotePaste(e) {
  const editor = e.currentTarget;
  const data = e.clipboardData;
  if (!data) return;
  const image = _firstImageFile(data.files);
  e.preventDefault();
  setLastNoteEditor(editor);
  if (image) {
    insertNoteImageFile(image, editor);
    return;
  }
  const html = data.getData("text/html");
  const text = data.getData("text/plain");
  if (html) insertNoteHtml(editor, sanitizeNoteHtml(html));
  else if (text) insertNoteHtml(editor, _plainTextToHtml(text));
  saveSelectedNote();
}

function _onNoteDragOver(e) {
  e.currentTarget.classList.add("drop-target");
}

function _onNoteDragLeave(e) {
  e.currentTarget.classList.remove("drop-target");
}

function _onNoteDrop(e) {
  const editor = e.currentTarget;
  editor.classList.remove("drop-target");
  const image = e.dataTransfer ? _firstImageFile(e.dataTransfer.files) : null;
  if (!image) return; // the web view's own drop; the next save sanitises what it inserted
  e.preventDefault();
  editor.focus({ preventScroll: true });
  // Put the caret where the file was let go, when the engine can tell.
  if (document.caretRangeFromPoint) {
    const range = document.caretRangeFromPoint(e.clientX, e.clientY);
    if (range && editor.contains(range.startContainer)) {
      const sel = window.getSelection();
      sel.removeAllRanges();
      sel.addRange(range);
      rememberNoteSelection(editor);
    }
  }
  insertNoteImageFile(image, editor);
}

// --- Clicks inside an editor -------------------------------------------------------------------------

const _NOTE_BLOCK_SELECTOR = "p, div, h1, h2, h3, h4, h5, h6, blockquote, pre, ul, ol, table, hr";

function _onEditorSurfaceClick(e) {
  const editor = e.currentTarget;
  if (e.target !== editor) return;
  const blocks = Array.from(editor.children).filter((el) => el.matches(_NOTE_BLOCK_SELECTOR));
  const last = blocks[blocks.length - 1];
  if (!last) {
    if (editor.textContent.trim()) return;
    insertNoteHtml(editor, "<p><br></p>");
    saveSelectedNote();
    return;
  }
  const box = last.getBoundingClientRect();
  if (box.height && e.clientY < box.bottom - 4) return;
  const tag = last.tagName.toLowerCase();
  const hasText = (last.textContent || "").replace(_ZERO_WIDTH, "").trim() !== "";
  if (tag === "p" && !hasText && !last.querySelector("img")) {
    placeNoteCaret(last, false);
    return;
  }
  if (["blockquote", "pre", "table", "hr", "ul", "ol"].includes(tag) || hasText) {
    const p = document.createElement("p");
    p.appendChild(document.createElement("br"));
    last.after(p);
    placeNoteCaret(p, false);
    saveSelectedNote();
  }
}

function _onEditorMouseDown(e) {
  const box = e.target.closest && e.target.closest("span.note-checkbox");
  if (!box) return;
  e.preventDefault();
  const item = box.closest(".note-todo-item");
  if (!item) return;
  const editor = _noteEditorOf(item);
  item.classList.toggle("checked");
  box.setAttribute("aria-checked", item.classList.contains("checked") ? "true" : "false");
  if (editor) {
    editor.focus({ preventScroll: true });
    saveSelectedNote();
  }
}

function _onEditorLinkClick(e) {
  const link = e.target.closest && e.target.closest("a[href]");
  if (!link) return;
  e.preventDefault();
  if (e.ctrlKey || e.metaKey) openVeskLink(link.getAttribute("href"));
}

function _onEditorMouseOver(e) {
  const link = e.target.closest && e.target.closest("a[href]");
  if (link) link.title = t("link_hover_hint");
}

/** Attaches the shared handlers to every note editor in the document (each at most once). */
export function installNoteEditorSurface(root) {
  const scope = root || document;
  for (const editor of scope.querySelectorAll(".month-note-editor")) {
    if (editor._noteSurface) continue;
    editor._noteSurface = true;
    editor.setAttribute("contenteditable", "true");
    editor.setAttribute("role", "textbox");
    editor.setAttribute("aria-multiline", "true");
    editor.setAttribute("aria-label", t("editor_placeholder"));
    editor.setAttribute("data-placeholder", t("editor_placeholder"));
    editor.addEventListener("paste", _onNotePaste);
    editor.addEventListener("dragover", _onNoteDragOver);
    editor.addEventListener("dragleave", _onNoteDragLeave);
    editor.addEventListener("drop", _onNoteDrop);
    editor.addEventListener("click", _onEditorSurfaceClick);
    editor.addEventListener("click", _onEditorLinkClick);
    editor.addEventListener("mousedown", _onEditorMouseDown);
    editor.addEventListener("mouseover", _onEditorMouseOver);
    editor.addEventListener("input", () => updateNotePlaceholder(editor));
    editor.addEventListener("focus", () => setLastNoteEditor(editor));
    new MutationObserver(() => updateNotePlaceholder(editor)).observe(editor, {
      childList: true,
      subtree: true,
      characterData: true,
    });
    installNoteKeyHandling(editor);
    updateNotePlaceholder(editor);
  }
  if (!document._noteSelectionHook) {
    document._noteSelectionHook = true;
    document.addEventListener("selectionchange", _onSelectionChange);
  }
}

function _onNoteLanguageChange() {
  for (const editor of document.querySelectorAll(".month-note-editor")) {
    editor.setAttribute("aria-label", t("editor_placeholder"));
    editor.setAttribute("data-placeholder", t("editor_placeholder"));
  }
  refreshNoteToolbars();
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installNoteUi() {
  if (typeof document !== "undefined") document.addEventListener("vesk-language-change", _onNoteLanguageChange);
}
