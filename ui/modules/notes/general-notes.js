// General notes: the notebook view of titled, undated notes (`view-general-notes`), the switch
// between daily and general notes, the operations on `S.generalNotes` and the export through the
// host. The editor surface, the sanitiser and the autosave are the day notes' own.
import { _hasVeskHost } from "../core/bootstrap.js";
import { getLocaleTag, t, tPlural } from "../core/i18n.js";
import { S, save } from "../core/state.js";
import { setView, showConfirm } from "../core/ui.js";
import { recordUndoable } from "../core/undo.js";
import { escAttr, escHtml, patchKeyedChildren } from "../core/utils.js";
import { notify } from "../focus/notify.js";
import {
  GENERAL_NOTE_TITLE_MAX,
  buildGeneralNoteDocument,
  filterGeneralNotes,
  generalNoteExcerpt,
  newGeneralNoteId,
  pruneGeneralNoteIndex,
} from "./general-search.js";
import { offerHtmlDownload } from "./note-media.js";
import { buildNoteToolbar } from "./note-ribbon.js";
import { forgetNoteSelection, installNoteEditorSurface, updateNotePlaceholder } from "./note-ui.js";
import {
  closeNotes,
  flushNoteSave,
  loadNoteEditorHtml,
  openNotes,
  sanitizeEditorHtml,
  saveSelectedNote,
} from "./notes.js";
import { dismissToast, showToast } from "../core/toast.js";

let _gnSelected; // the view's copy of the selected id; undefined until first read
let _gnBuilt = false;
let _gnExporting = false;

const _GN_ICONS = {
  plus: '<path d="M12 5v14M5 12h14"/>',
  close: '<path d="M6 6l12 12M18 6L6 18"/>',
  pin: '<path d="M9 4h6l-1 6 4 3v2H6v-2l4-3-1-6zM12 15v5"/>',
  copy: '<rect x="8" y="8" width="12" height="12" rx="2"/><path d="M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2"/>',
  bin: '<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13"/>',
  download: '<path d="M12 4v11M7 10l5 5 5-5M5 20h14"/>',
  book: '<path d="M5 4h11a3 3 0 0 1 3 3v13H8a3 3 0 0 1-3-3V4z"/><path d="M5 17a3 3 0 0 1 3-3h11"/>',
  search: '<circle cx="11" cy="11" r="6.5"/><path d="M20 20l-4.2-4.2"/>',
};

function _gnIcon(name) {
  return '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false">' + _GN_ICONS[name] + "</svg>";
}

// A catalog text in an element that the language switch rewrites.
function _gnLabel(key, tag = "span") {
  return "<" + tag + ' data-i18n="' + key + '">' + escHtml(t(key)) + "</" + tag + ">";
}

function _gnEl(id) {
  return document.getElementById(id);
}

function _gnNotes() {
  if (!Array.isArray(S.generalNotes)) S.generalNotes = [];
  return S.generalNotes;
}

function _gnSelectedId() {
  if (_gnSelected === undefined) _gnSelected = S.selectedGeneralNote || null;
  return _gnSelected;
}

function _gnFind(id) {
  return id ? _gnNotes().find((n) => n && n.id === id) || null : null;
}

function _gnSetSelected(id) {
  _gnSelected = id || null;
  S.selectedGeneralNote = _gnSelected;
}

function _gnSave() {
  return save() !== false;
}

function _gnToastSaved(ok, key, fallback) {
  if (ok) showToast("success", t(key, fallback));
  else showToast("error", t("storage_save_error"));
}

// --- The view -----------------------------------------------------------------------------------

// The two-button switch, in the day header and in this one; each header's own kind shows pressed.
function _gnSwitchHtml(general) {
  const btn = (kind, labelKey, on, id) =>
    '<button type="button" class="notes-kind-btn' +
    (on ? " active" : "") +
    '"' +
    (id ? ' id="' + id + '"' : "") +
    ' data-notes-kind="' +
    kind +
    '" aria-pressed="' +
    (on ? "true" : "false") +
    '" data-i18n="' +
    labelKey +
    '">' +
    escHtml(t(labelKey)) +
    "</button>";
  return (
    '<div class="notes-kind-switch" role="group" data-i18n="notes_kind_label" data-i18n-attr="aria-label" aria-label="' +
    escAttr(t("notes_kind_label")) +
    '">' +
    btn("daily", "notes_kind_daily", !general, "") +
    btn("general", "notes_kind_general", general, general ? "" : "general-notes-btn") +
    "</div>"
  );
}

function _gnViewHtml() {
  return (
    '<header class="notes-head gn-head">' +
    '<h1 class="notes-title" id="general-notes-title">' +
    escHtml(t("nav_notes")) +
    "</h1>" +
    _gnSwitchHtml(true) +
    '<span class="gn-head-spacer"></span>' +
    '<button type="button" class="btn btn-primary gn-new" id="general-note-new">' +
    _gnIcon("plus") +
    _gnLabel("general_note_new") +
    "</button>" +
    '<button type="button" class="icon-btn notes-close" id="general-notes-close" title="' +
    escAttr(t("common_back_to_tasks")) +
    '" aria-label="' +
    escAttr(t("common_back_to_tasks")) +
    '">' +
    _gnIcon("close") +
    "</button>" +
    "</header>" +
    '<div class="gn-layout">' +
    '<aside class="gn-sidebar">' +
    '<div class="gn-side-head"><h2 class="gn-side-title" data-i18n="general_notes_notebook">' +
    escHtml(t("general_notes_notebook")) +
    '</h2><span class="gn-total" id="general-notes-total"></span></div>' +
    '<div class="gn-search">' +
    _gnIcon("search") +
    '<input type="search" id="general-notes-search" maxlength="200" autocomplete="off" placeholder="' +
    escAttr(t("general_notes_search_placeholder")) +
    '" data-i18n-placeholder="general_notes_search_placeholder" data-i18n="general_notes_search_label" data-i18n-attr="aria-label" aria-label="' +
    escAttr(t("general_notes_search_label")) +
    '"></div>' +
    '<div class="gn-list" id="general-notes-list"></div>' +
    "</aside>" +
    '<section class="gn-workspace hidden" id="general-note-workspace">' +
    '<input type="text" class="general-note-title" id="general-note-title" maxlength="' +
    GENERAL_NOTE_TITLE_MAX +
    '" autocomplete="off" data-i18n-placeholder="general_note_untitled" placeholder="' +
    escAttr(t("general_note_untitled")) +
    '" data-i18n="general_note_title_label" data-i18n-attr="aria-label" aria-label="' +
    escAttr(t("general_note_title_label")) +
    '">' +
    '<div class="gn-bar"><span class="gn-status" id="general-note-status" aria-live="polite">' +
    escHtml(t("general_note_autosaved")) +
    "</span>" +
    '<span class="gn-actions">' +
    '<button type="button" class="gn-action" id="general-note-pin">' +
    _gnIcon("pin") +
    '<span id="general-note-pin-label">' +
    escHtml(t("general_note_pin")) +
    "</span></button>" +
    '<button type="button" class="gn-action" id="general-note-duplicate">' +
    _gnIcon("copy") +
    _gnLabel("general_note_duplicate") +
    "</button>" +
    '<button type="button" class="gn-action danger" id="general-note-delete">' +
    _gnIcon("bin") +
    _gnLabel("delete") +
    "</button>" +
    '<button type="button" class="gn-action" id="general-note-export">' +
    _gnIcon("download") +
    _gnLabel("general_note_export") +
    "</button>" +
    "</span></div>" +
    '<div class="notes-editor-col month-note-editor-wrap gn-editor-wrap">' +
    '<div class="month-note-tools" id="general-note-tools"></div>' +
    '<div id="general-note-editor" class="month-note-editor" contenteditable="true" spellcheck="true"></div>' +
    "</div>" +
    "</section>" +
    '<section class="gn-empty" id="general-note-empty">' +
    '<div class="gn-empty-icon">' +
    _gnIcon("book") +
    "</div>" +
    _gnLabel("general_notes_empty_title", "h2") +
    "<p>" +
    _gnLabel("general_notes_empty_line1") +
    "<br>" +
    _gnLabel("general_notes_empty_line2") +
    "</p>" +
    '<button type="button" class="btn btn-primary" id="general-note-first">' +
    _gnLabel("general_notes_create_first") +
    "</button>" +
    "</section>" +
    "</div>"
  );
}

function _gnOnSwitch(e) {
  const btn = e.target.closest("[data-notes-kind]");
  if (!btn) return;
  if (btn.getAttribute("data-notes-kind") === "general") openGeneralNotes();
  else openNotes();
}

/** Builds the view after the day notes view and puts the switch into both headers (once). */
function buildGeneralNotesView() {
  if (_gnBuilt) return;
  const dayView = _gnEl("view-notes");
  if (!dayView) return;
  _gnBuilt = true;
  const view = document.createElement("section");
  view.id = "view-general-notes";
  view.className = "view view-notes view-general-notes hidden";
  view.setAttribute("aria-labelledby", "general-notes-title");
  view.innerHTML = _gnViewHtml();
  dayView.after(view);
  const dayHead = dayView.querySelector(".notes-head");
  const dayTitle = _gnEl("notes-title");
  if (dayHead && dayTitle && !_gnEl("general-notes-btn")) {
    const holder = document.createElement("div");
    holder.innerHTML = _gnSwitchHtml(false);
    dayTitle.after(holder.firstChild);
  }
  for (const sw of document.querySelectorAll(".notes-kind-switch")) sw.addEventListener("click", _gnOnSwitch);
  const on = (id, type, fn) => {
    const el = _gnEl(id);
    if (el) el.addEventListener(type, fn);
  };
  on("general-note-new", "click", () => createGeneralNote());
  on("general-note-first", "click", () => createGeneralNote());
  on("general-notes-close", "click", () => closeNotes());
  on("general-notes-search", "input", () => renderGeneralNotes());
  on("general-note-title", "input", () => saveGeneralNote());
  on("general-note-pin", "click", () => pinGeneralNote());
  on("general-note-duplicate", "click", () => duplicateGeneralNote());
  on("general-note-delete", "click", () => deleteGeneralNote());
  on("general-note-export", "click", () => exportGeneralNote());
  on("general-notes-list", "click", (e) => {
    const card = e.target.closest(".general-note-card");
    if (card) selectGeneralNote(card.dataset.generalNoteId);
  });
  const editor = _gnEl("general-note-editor");
  editor.addEventListener("input", () => saveSelectedNote());
  editor.addEventListener("blur", () => flushNoteSave());
  const tools = _gnEl("general-note-tools");
  buildNoteToolbar(tools, { day: false });
  document.addEventListener("vesk-language-change", _gnOnLanguage);
}

function _gnOnLanguage() {
  const title = _gnEl("general-notes-title");
  if (title) title.textContent = t("nav_notes");
  const search = _gnEl("general-notes-search");
  if (search) search.placeholder = t("general_notes_search_placeholder");
  renderGeneralNotes();
  _gnPinLabel();
  _gnStatus(t("general_note_autosaved"));
}

function _gnStatus(text) {
  const el = _gnEl("general-note-status");
  if (el) el.textContent = text;
}

function _gnPinLabel() {
  const note = generalNoteRecord();
  const label = _gnEl("general-note-pin-label");
  if (label) label.textContent = t(note && note.pinned ? "general_note_unpin" : "general_note_pin");
  const btn = _gnEl("general-note-pin");
  if (btn) btn.setAttribute("aria-pressed", note && note.pinned ? "true" : "false");
}

// --- Operations ---------------------------------------------------------------------------------

/** The selected note, falling back to the stored selection; null without one. */
function generalNoteRecord() {
  return _gnFind(_gnSelectedId()) || _gnFind(S.selectedGeneralNote);
}

export function openGeneralNotes() {
  buildGeneralNotesView();
  setView("general-notes");
  installNoteEditorSurface(_gnEl("view-general-notes"));
  if (!_gnFind(_gnSelectedId())) {
    const stored = _gnFind(S.selectedGeneralNote);
    const first = _gnNotes().find((n) => n && typeof n === "object");
    _gnSetSelected(stored ? stored.id : first ? first.id : null);
  } else {
    S.selectedGeneralNote = _gnSelected;
  }
  _gnSave();
  renderGeneralNotes();
  loadGeneralNote();
}

function _gnFlush() {
  flushNoteSave();
}

export function createGeneralNote() {
  buildGeneralNotesView();
  _gnFlush();
  const note = { id: newGeneralNoteId(), title: "", html: "", pinned: false, updatedAt: Date.now() };
  _gnNotes().unshift(note);
  _gnSetSelected(note.id);
  _gnSave();
  renderGeneralNotes();
  loadGeneralNote();
  const title = _gnEl("general-note-title");
  if (title) title.focus();
  return note;
}

export function selectGeneralNote(id) {
  _gnFlush();
  if (!_gnFind(id)) return;
  _gnSetSelected(id);
  _gnSave();
  renderGeneralNotes();
  loadGeneralNote();
}

function loadGeneralNote() {
  const note = _gnFind(_gnSelectedId());
  const workspace = _gnEl("general-note-workspace");
  const empty = _gnEl("general-note-empty");
  if (workspace) workspace.classList.toggle("hidden", !note);
  if (empty) empty.classList.toggle("hidden", !!note);
  const title = _gnEl("general-note-title");
  if (title) title.value = note ? String(note.title || "") : "";
  const editor = _gnEl("general-note-editor");
  if (editor) {
    loadNoteEditorHtml(editor, note ? note.html : "");
    editor.dataset.noteId = note ? note.id : "";
    forgetNoteSelection(editor);
    updateNotePlaceholder(editor);
  }
  _gnPinLabel();
  _gnStatus(t("general_note_autosaved"));
}

export function saveGeneralNote() {
  const note = _gnFind(_gnSelectedId());
  const editor = _gnEl("general-note-editor");
  if (!note || !editor || editor.dataset.noteId !== note.id) return;
  const title = _gnEl("general-note-title");
  note.title = Array.from(title ? title.value : "")
    .slice(0, GENERAL_NOTE_TITLE_MAX)
    .join("");
  if (title && title.value !== note.title) title.value = note.title;
  note.html = sanitizeEditorHtml(editor).html;
  note.updatedAt = Date.now();
  const ok = _gnSave();
  renderGeneralNotes();
  _gnStatus(ok ? t("general_note_autosaved") : t("storage_save_error"));
}

export function pinGeneralNote() {
  const note = generalNoteRecord();
  if (!note) return;
  note.pinned = note.pinned !== true;
  const ok = _gnSave();
  renderGeneralNotes();
  _gnPinLabel();
  if (note.pinned) _gnToastSaved(ok, "general_note_pinned", "Note pinned");
  else _gnToastSaved(ok, "general_note_unpinned", "Note unpinned");
}

export function duplicateGeneralNote() {
  _gnFlush();
  const source = generalNoteRecord();
  if (!source) return;
  const copy = Object.assign({}, source, {
    id: newGeneralNoteId(),
    updatedAt: Date.now(),
    title: (source.title || t("general_note_untitled")) + " — cópia", // this suffix in every language
  });
  _gnNotes().unshift(copy);
  _gnSetSelected(copy.id);
  const ok = _gnSave();
  renderGeneralNotes();
  loadGeneralNote();
  _gnToastSaved(ok, "general_note_duplicated", "Note duplicated");
}

export function deleteGeneralNote() {
  _gnFlush();
  const note = generalNoteRecord();
  if (!note) return;
  showConfirm({
    title: t("general_note_delete_title"),
    msg: t("general_note_delete_msg"),
    okLabel: t("delete"),
    type: "danger",
    onOk: () =>
      recordUndoable(
        "delete_general_note",
        { generalNotes: [note.id] },
        () => {
          const list = _gnNotes();
          const at = list.indexOf(note);
          if (at >= 0) list.splice(at, 1);
          const first = list.find((n) => n && typeof n === "object");
          _gnSetSelected(first ? first.id : null);
          const ok = _gnSave();
          renderGeneralNotes();
          loadGeneralNote();
          _gnToastSaved(ok, "general_note_deleted", "Note deleted");
        },
        () => {
          // The restored note is shown again.
          if (_gnFind(note.id)) _gnSetSelected(note.id);
          renderGeneralNotes();
          loadGeneralNote();
        },
      ),
  });
}

// --- The list -----------------------------------------------------------------------------------

let _gnDateFormat = null; // { locale, format }: one formatter per language, not one per card

function _gnDate(ms) {
  const locale = getLocaleTag();
  try {
    if (!_gnDateFormat || _gnDateFormat.locale !== locale) {
      _gnDateFormat = { locale, format: new Intl.DateTimeFormat(locale, { day: "numeric", month: "short" }) };
    }
    return _gnDateFormat.format.format(new Date(Number(ms) || 0));
  } catch (err) {
    return "";
  }
}

function _gnCardHtml(note, selected) {
  const title = note.title ? String(note.title) : t("general_note_untitled");
  return (
    '<button type="button" class="general-note-card' +
    (selected ? " selected" : "") +
    (note.pinned ? " pinned" : "") +
    '" data-general-note-id="' +
    escAttr(note.id) +
    '" aria-pressed="' +
    (selected ? "true" : "false") +
    '">' +
    '<span class="gn-card-top"><span class="gn-card-title">' +
    escHtml(title) +
    "</span>" +
    (note.pinned ? '<span class="gn-card-pin">' + _gnIcon("pin") + "</span>" : "") +
    "</span>" +
    '<span class="gn-card-excerpt">' +
    escHtml(generalNoteExcerpt(note)) +
    "</span>" +
    '<span class="gn-card-date">' +
    escHtml(_gnDate(note.updatedAt)) +
    "</span></button>"
  );
}

export function renderGeneralNotes() {
  const list = _gnEl("general-notes-list");
  if (!list) return;
  const notes = _gnNotes();
  const search = _gnEl("general-notes-search");
  const query = search ? search.value : "";
  const shown = filterGeneralNotes(notes, query);
  pruneGeneralNoteIndex(notes);
  const selected = _gnSelectedId();
  if (!shown.length) {
    const text = query.trim() ? t("general_notes_none_found") : t("general_notes_ideas_start");
    list.textContent = "";
    patchKeyedChildren(list, []);
    const p = document.createElement("p");
    p.className = "gn-list-empty";
    p.textContent = text;
    list.appendChild(p);
  } else {
    const empty = list.querySelector(".gn-list-empty");
    if (empty) empty.remove();
    const rows = shown.map((n) => ({ key: n.id, html: _gnCardHtml(n, n.id === selected) }));
    patchKeyedChildren(list, rows);
  }
  const total = _gnEl("general-notes-total");
  if (total) total.textContent = tPlural("general_notes_count", notes.length, { n: notes.length });
}

// --- Export -------------------------------------------------------------------------------------

async function exportGeneralNote() {
  if (_gnExporting || !generalNoteRecord()) return;
  _gnExporting = true;
  let working = -1;
  try {
    _gnFlush();
    saveGeneralNote();
    const note = generalNoteRecord();
    const title = note.title || t("general_note_untitled");
    const doc = buildGeneralNoteDocument(title, note.html);
    working = showToast("info", t("general_export_working"), "", 0);
    const host = _hasVeskHost() ? window.veskHost : null;
    if (host) {
      const path = await host.invoke("export_general_note", { html: doc, title });
      showToast("success", t("general_export_saved"), String(path), 8000);
      notify("success", t("general_export_saved"), title);
    } else {
      offerHtmlDownload("vesk-note-" + note.id + ".html", doc);
      {
        showToast("info", t("general_export_started"), t("general_export_download_hint"), 6500);
      }
      notify("info", t("general_export_saved"), title);
    }
  } catch (err) {
    console.error("[Vesk] Note export failed:", err);
    {
      showToast("error", t("general_export_error"), t("general_export_retry"), 8000);
    }
  } finally {
    if (working >= 0) dismissToast(working);
    _gnExporting = false;
  }
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installGeneralNotes() {
  if (typeof document !== "undefined")
    document.addEventListener("host-bridge-ready", buildGeneralNotesView, { once: true });
}
