// The insert tools of the note editors: checklists, code, quotes, dividers, the date stamp,
// links (dialog and opening outside the program) and tables (dialog, editing bar and
// `editNoteTable`). Every change goes through the editor's undoable insertion or its commands.
import { _hasVeskHost } from "../core/bootstrap.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { escAttr, escHtml } from "../core/utils.js";
import { _commandEditor, updateEditorToolbarState } from "./note-ribbon.js";
import {
  _noteEditorHidden,
  _noteEditorOf,
  getActiveNoteEditor,
  insertNoteHtml,
  placeNoteCaret,
  rememberNoteSelection,
  replaceNoteNode,
  restoreNoteSelection,
  selectionMayBeInNote,
  updateNotePlaceholder,
} from "./note-ui.js";
import { saveSelectedNote } from "./notes.js";
import { showToast } from "../core/toast.js";

const _EMPTY_P = "<p><br></p>";
const _MAX_TABLE_ROWS = 100;
const _MAX_TABLE_COLS = 40;

function _toolEditor() {
  const editor = _commandEditor();
  if (editor) restoreNoteSelection(editor);
  return editor;
}

function _selectionIn(editor) {
  const sel = window.getSelection();
  if (!sel || !sel.rangeCount) return null;
  const range = sel.getRangeAt(0);
  return editor.contains(range.commonAncestorContainer) ? range : null;
}

const _LINE_BLOCKS = /^(P|DIV|H[1-6]|LI|UL|OL|BLOCKQUOTE|PRE|TR|TABLE|HR)$/;

/** The selected text with one line per paragraph, block or line break (`Range.toString` has none). */
function noteRangeText(range) {
  if (!range) return "";
  let out = "";
  const breakLine = () => {
    if (out && !out.endsWith("\n")) out += "\n";
  };
  const walk = (node) => {
    for (let child = node.firstChild; child; child = child.nextSibling) {
      if (child.nodeType === 3) out += child.data;
      else if (child.nodeType !== 1) continue;
      else if (child.tagName === "BR") out += "\n";
      else if (_LINE_BLOCKS.test(child.tagName)) {
        breakLine();
        walk(child);
        breakLine();
      } else if (child.tagName === "TD" || child.tagName === "TH") {
        if (out && !out.endsWith("\n")) out += "\t";
        walk(child);
      } else walk(child);
    }
  };
  walk(range.cloneContents());
  return out.replace(/\n+$/, "").replace(/^\n+/, "");
}

function _closestIn(editor, node, selector) {
  const el = node && (node.nodeType === 1 ? node : node.parentElement);
  const hit = el && el.closest ? el.closest(selector) : null;
  return hit && editor.contains(hit) ? hit : null;
}

function _afterTool(editor) {
  updateNotePlaceholder(editor);
  rememberNoteSelection(editor);
  saveSelectedNote();
  updateEditorToolbarState();
}

// --- Checklists, code, quotes, rules ----------------------------------------------------------------

export function noteChecklistItemHtml(html, checked) {
  return (
    '<li class="note-todo-item' +
    (checked ? " checked" : "") +
    '"><span class="note-checkbox" contenteditable="false" role="checkbox" aria-checked="' +
    (checked ? "true" : "false") +
    '"></span>' +
    html +
    "</li>"
  );
}

export function insertNoteChecklist() {
  const editor = _toolEditor();
  if (!editor) return;
  const range = _selectionIn(editor);
  if (range && _closestIn(editor, range.startContainer, ".note-checklist, .note-todo-item")) {
    document.execCommand("insertUnorderedList", false);
    _afterTool(editor);
    return;
  }
  const text = noteRangeText(range);
  const lines = text.split(/\r?\n/).filter((line) => line.trim());
  const items = lines.length
    ? lines.map((line) => noteChecklistItemHtml(escHtml(line), false))
    : [noteChecklistItemHtml("&nbsp;", false)];
  insertNoteHtml(editor, '<ul class="note-checklist">' + items.join("") + "</ul>");
  _afterTool(editor);
}

export function insertNoteCode() {
  const editor = _toolEditor();
  if (!editor) return;
  const range = _selectionIn(editor);
  const text = noteRangeText(range);
  if (/\r|\n/.test(text)) insertNoteHtml(editor, "<pre><code>" + escHtml(text) + "</code></pre>" + _EMPTY_P);
  else if (text) insertNoteHtml(editor, "<code>" + escHtml(text) + "</code>&nbsp;");
  else insertNoteHtml(editor, "<code>" + escHtml(t("tb_code")) + "</code>&nbsp;");
  _afterTool(editor);
}

export function insertNoteBlockquote() {
  const editor = _toolEditor();
  if (!editor) return;
  const range = _selectionIn(editor);
  if (range && _closestIn(editor, range.startContainer, "blockquote")) {
    document.execCommand("formatBlock", false, "<P>");
  } else {
    document.execCommand("formatBlock", false, "<BLOCKQUOTE>");
    const last = editor.lastElementChild;
    if (!last || last.tagName === "BLOCKQUOTE") {
      const p = document.createElement("p");
      p.appendChild(document.createElement("br"));
      editor.appendChild(p);
    }
  }
  _afterTool(editor);
}

export function insertNoteHorizontalRule() {
  const editor = _toolEditor();
  if (!editor) return;
  insertNoteHtml(editor, "<hr>" + _EMPTY_P);
  _afterTool(editor);
}

export function insertNoteDateTime() {
  const editor = _toolEditor();
  if (!editor) return;
  let stamp = "";
  try {
    stamp = new Intl.DateTimeFormat(getLocaleTag(), { dateStyle: "short", timeStyle: "short" }).format(new Date());
  } catch (err) {
    stamp = new Date().toLocaleString();
  }
  document.execCommand("insertText", false, stamp + " — ");
  _afterTool(editor);
}

// --- Links ---------------------------------------------------------------------------------------------

function _parseLink(href) {
  try {
    const url = new URL(String(href || "").trim());
    return ["https:", "http:", "mailto:"].includes(url.protocol) ? url : null;
  } catch (err) {
    return null;
  }
}

/** Opens an http, https or mailto link outside the program; any other scheme does nothing. */
export async function openVeskLink(href) {
  const url = _parseLink(href);
  if (!url) return false;
  let ok = false;
  try {
    if (_hasVeskHost()) ok = (await window.veskHost.invoke("open_external_url", { url: url.href })) !== false;
    else ok = !!window.open(url.href, "_blank", "noopener");
  } catch (err) {
    console.warn("[Vesk] open_external_url failed:", err);
    ok = false;
  }
  if (!ok) showToast("warning", t("link_open"), t("link_open_failed"));
  return ok;
}

// A small modal form: focus starts in it, Tab stays in it, Escape or a click beside it closes it
// and gives the editor its selection back.
function _openNoteDialog(titleText, hintText, buildBody, onSubmit) {
  const editor = _commandEditor() || getActiveNoteEditor();
  if (editor) rememberNoteSelection(editor);
  const overlay = document.createElement("div");
  overlay.className = "modal-overlay note-dialog-overlay";
  const form = document.createElement("form");
  form.className = "modal note-dialog";
  form.setAttribute("role", "dialog");
  form.setAttribute("aria-modal", "true");
  form.noValidate = true;
  form.innerHTML =
    '<div class="note-dialog-head"><h2 class="note-dialog-title"></h2><button type="button" class="note-dialog-x">×</button></div>' +
    '<p class="note-dialog-hint"></p><div class="note-dialog-body"></div>' +
    '<div class="note-dialog-actions"><button type="button" class="btn btn-ghost note-dialog-cancel"></button><button type="submit" class="btn btn-primary note-dialog-ok"></button></div>';
  form.querySelector(".note-dialog-title").textContent = titleText;
  form.querySelector(".note-dialog-hint").textContent = hintText;
  const closeBtn = form.querySelector(".note-dialog-x");
  closeBtn.title = t("common_close");
  closeBtn.setAttribute("aria-label", closeBtn.title);
  form.querySelector(".note-dialog-cancel").textContent = t("common_cancel");
  form.querySelector(".note-dialog-ok").textContent = t("common_insert");
  form.setAttribute("aria-label", titleText);
  overlay.appendChild(form);
  const close = (restore) => {
    overlay.remove();
    if (restore && editor) restoreNoteSelection(editor);
  };
  const api = { close, editor, form };
  buildBody(form.querySelector(".note-dialog-body"), api);
  closeBtn.addEventListener("click", () => close(true));
  form.querySelector(".note-dialog-cancel").addEventListener("click", () => close(true));
  overlay.addEventListener("mousedown", (e) => {
    if (e.target === overlay) close(true);
  });
  form.addEventListener("submit", (e) => {
    e.preventDefault();
    onSubmit(api);
  });
  form.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      close(true);
    } else if (e.key === "Tab") {
      const items = Array.from(form.querySelectorAll("input, button")).filter(
        (el) => !el.disabled && el.offsetParent !== null,
      );
      if (!items.length) return;
      const i = items.indexOf(document.activeElement);
      const next = e.shiftKey ? (i <= 0 ? items.length - 1 : i - 1) : i === items.length - 1 ? 0 : i + 1;
      e.preventDefault();
      items[next].focus();
    }
  });
  document.body.appendChild(overlay);
  // A field first: a picker cell focused at once would mark itself and answer Enter with its own size.
  const first = form.querySelector(".note-dialog-body input") || form.querySelector(".note-dialog-body button");
  if (first) first.focus();
  return api;
}

function _field(labelText, type, value, extra) {
  const label = document.createElement("label");
  label.className = "note-dialog-field";
  const span = document.createElement("span");
  span.textContent = labelText;
  const input = document.createElement("input");
  input.type = type;
  input.value = value;
  Object.assign(input, extra || {});
  label.appendChild(span);
  label.appendChild(input);
  return { label, input };
}

export function openNoteLinkDialog() {
  const editor = _commandEditor() || getActiveNoteEditor();
  const range = editor ? _selectionIn(editor) : null;
  const selected = range ? range.toString() : "";
  let addr;
  let text;
  let error;
  _openNoteDialog(
    t("link_title"),
    t("link_dialog_hint"),
    (body) => {
      addr = _field(t("link_address"), "url", "https://");
      text = _field(t("link_text"), "text", selected);
      error = document.createElement("p");
      error.className = "note-dialog-error hidden";
      error.textContent = "https://, http://, mailto:";
      addr.input.addEventListener("input", () => error.classList.add("hidden"));
      body.append(addr.label, text.label, error);
    },
    (api) => {
      const url = _parseLink(addr.input.value);
      if (!url) {
        error.classList.remove("hidden");
        addr.input.focus();
        return;
      }
      const label = text.input.value.trim() || url.href;
      api.close(true);
      insertNoteHtml(api.editor, '<a href="' + escAttr(url.href) + '">' + escHtml(label) + "</a>");
      _afterTool(api.editor);
    },
  );
}

// --- Tables ----------------------------------------------------------------------------------------------

function noteTableHtml(rows, cols) {
  const row = "<tr>" + "<td><br></td>".repeat(cols) + "</tr>";
  return "<table><tbody>" + row.repeat(rows) + "</tbody></table>" + _EMPTY_P;
}

function insertNoteTable(editor, rows, cols) {
  if (!editor) return false;
  const ok = insertNoteHtml(editor, noteTableHtml(rows, cols));
  _afterTool(editor);
  return ok;
}

export function openNoteTableDialog() {
  let rows;
  let cols;
  _openNoteDialog(
    t("table_title"),
    t("table_dialog_hint"),
    (body, api) => {
      const picker = document.createElement("div");
      picker.className = "note-table-picker";
      const label = document.createElement("div");
      label.className = "note-table-picker-label";
      label.textContent = "3 × 3";
      const mark = (r, c) => {
        for (const cell of picker.children) {
          cell.classList.toggle("on", Number(cell.dataset.r) <= r && Number(cell.dataset.c) <= c);
        }
        label.textContent = c + " × " + r;
      };
      for (let r = 1; r <= 6; r++) {
        for (let c = 1; c <= 8; c++) {
          const cell = document.createElement("button");
          cell.type = "button";
          cell.className = "note-table-pick";
          cell.dataset.r = r;
          cell.dataset.c = c;
          cell.setAttribute("aria-label", c + " × " + r);
          cell.addEventListener("mouseenter", () => mark(r, c));
          cell.addEventListener("focus", () => mark(r, c));
          cell.addEventListener("click", () => {
            api.close(true);
            insertNoteTable(api.editor, r, c);
          });
          picker.appendChild(cell);
        }
      }
      rows = _field(t("table_rows"), "number", "3", { min: 1, max: 20, step: 1 });
      cols = _field(t("table_cols"), "number", "3", { min: 1, max: 20, step: 1 });
      const nums = document.createElement("div");
      nums.className = "note-dialog-row";
      nums.append(rows.label, cols.label);
      body.append(picker, label, nums);
      // The picker and its label show the fields' size until the pointer or the focus picks another.
      const fromFields = () => {
        const r = Number(rows.input.value);
        const c = Number(cols.input.value);
        if (Number.isInteger(r) && Number.isInteger(c) && r >= 1 && c >= 1) mark(r, c);
      };
      rows.input.addEventListener("input", fromFields);
      cols.input.addEventListener("input", fromFields);
      picker.addEventListener("mouseleave", fromFields);
      fromFields();
    },
    (api) => {
      const r = Number(rows.input.value);
      const c = Number(cols.input.value);
      const ok = (n) => Number.isInteger(n) && n >= 1 && n <= 20;
      if (!ok(r) || !ok(c)) {
        (ok(r) ? cols : rows).input.focus();
        return;
      }
      api.close(true);
      insertNoteTable(api.editor, r, c);
    },
  );
}

const _TABLE_ACTIONS = [
  ["row-before", "table_row_above"],
  ["row-after", "table_row_below"],
  ["col-before", "table_col_left"],
  ["col-after", "table_col_right"],
  ["row-delete", "table_delete_row"],
  ["col-delete", "table_delete_col"],
  ["table-delete", "table_delete"],
];

/** The seven table actions for a cell, each with its label and what it runs. */
export function noteTableActions(cell) {
  return _TABLE_ACTIONS.map(([action, key]) => ({
    action,
    label: t(key),
    run: () => editNoteTable(cell, action),
  }));
}

function _tableRows(table) {
  return Array.from(table.rows);
}

/** Adds, removes or deletes rows and columns on a copy of the table, in one undoable step. */
export function editNoteTable(cell, action) {
  const table = cell && cell.closest ? cell.closest("table") : null;
  const editor = table ? _noteEditorOf(table) : null;
  if (!editor) return false;
  const merged = Array.from(table.querySelectorAll("td, th")).some((c) => c.rowSpan > 1 || c.colSpan > 1);
  if (merged && action !== "table-delete") {
    showToast("info", t("table_title"), t("table_needs_unmerged"));
    return false;
  }
  const rowEl = cell.closest("tr");
  const rows = _tableRows(table);
  let r = rows.indexOf(rowEl);
  let c = Array.from(rowEl.cells).indexOf(cell);
  const copy = table.cloneNode(true);
  const copyRows = _tableRows(copy);
  const newCell = () => {
    const td = document.createElement(cell.tagName.toLowerCase() === "th" ? "th" : "td");
    td.appendChild(document.createElement("br"));
    return td;
  };
  let remove = false;
  switch (action) {
    case "row-before":
    case "row-after": {
      if (rows.length >= _MAX_TABLE_ROWS) return false;
      const tr = document.createElement("tr");
      for (let i = 0; i < rowEl.cells.length; i++) tr.appendChild(newCell());
      if (action === "row-before") copyRows[r].before(tr);
      else {
        copyRows[r].after(tr);
        r += 1;
      }
      break;
    }
    case "col-before":
    case "col-after": {
      if (rowEl.cells.length >= _MAX_TABLE_COLS) return false;
      for (const tr of copyRows) {
        const ref = tr.cells[Math.min(c, tr.cells.length - 1)];
        if (!ref) tr.appendChild(newCell());
        else if (action === "col-before") ref.before(newCell());
        else ref.after(newCell());
      }
      if (action === "col-after") c += 1;
      break;
    }
    case "row-delete":
      if (rows.length <= 1) remove = true;
      else {
        copyRows[r].remove();
        r = Math.min(r, rows.length - 2);
      }
      break;
    case "col-delete":
      if (rowEl.cells.length <= 1) remove = true;
      else {
        for (const tr of copyRows) if (tr.cells[c]) tr.cells[c].remove();
        c = Math.min(c, rowEl.cells.length - 2);
      }
      break;
    case "table-delete":
      remove = true;
      break;
    default:
      return false;
  }
  const index = Array.from(editor.querySelectorAll("table")).indexOf(table);
  const ok = replaceNoteNode(editor, table, remove ? _EMPTY_P : copy.outerHTML);
  if (!ok) return false;
  if (!remove) {
    const placed = editor.querySelectorAll("table")[index];
    const target = placed && placed.rows[Math.min(r, placed.rows.length - 1)];
    const targetCell = target && target.cells[Math.min(c, target.cells.length - 1)];
    if (targetCell) placeNoteCaret(targetCell, false);
  }
  _afterTool(editor);
  _updateTableBars();
  document.dispatchEvent(new Event("selectionchange"));
  return true;
}

// The editing bar above an editor while the caret is in one of its table cells.
let _tableBarCell = null;

function _tableBarFor(wrap) {
  let bar = wrap.querySelector(":scope > .note-table-bar");
  if (bar) return bar;
  bar = document.createElement("div");
  bar.className = "note-table-bar hidden";
  bar.setAttribute("role", "toolbar");
  bar.setAttribute("aria-label", t("table_tools"));
  bar.dataset.i18n = "table_tools";
  bar.dataset.i18nAttr = "aria-label";
  const label = document.createElement("span");
  label.className = "note-table-bar-label";
  label.textContent = t("table_title");
  label.dataset.i18n = "table_title";
  bar.appendChild(label);
  for (const [action, key] of _TABLE_ACTIONS) {
    const btn = document.createElement("button");
    btn.type = "button";
    btn.className = "note-table-bar-btn" + (action.endsWith("delete") ? " danger" : "");
    btn.dataset.action = action;
    btn.textContent = t(key);
    btn.dataset.i18n = key;
    btn.addEventListener("mousedown", (e) => e.preventDefault());
    btn.addEventListener("click", () => {
      if (_tableBarCell && _tableBarCell.isConnected) editNoteTable(_tableBarCell, action);
    });
    bar.appendChild(btn);
  }
  bar.addEventListener("keydown", (e) => {
    if (e.key === "Escape") _hideTableBars();
  });
  const editor = wrap.querySelector(".month-note-editor");
  wrap.insertBefore(bar, editor);
  return bar;
}

function _hideTableBars() {
  _tableBarCell = null;
  // Runs on every selection change anywhere (typing in the task filter too): only a shown bar is
  // touched, since re-adding a class it already has still makes the page restyle.
  for (const bar of document.querySelectorAll(".note-table-bar:not(.hidden)")) bar.classList.add("hidden");
}

function _updateTableBars() {
  if (!_tableBarCell && !selectionMayBeInNote()) return;
  const sel = window.getSelection();
  const node = sel && sel.rangeCount ? sel.getRangeAt(0).startContainer : null;
  const el = node && (node.nodeType === 1 ? node : node.parentElement);
  const cell = el && el.closest ? el.closest("td, th") : null;
  const editor = cell ? _noteEditorOf(cell) : null;
  if (!editor || _noteEditorHidden(editor)) {
    if (!_tableBarCell) return; // no bar is shown: typing elsewhere costs no search of the page
    // A click on the bar itself keeps it.
    if (
      _tableBarCell.isConnected &&
      document.activeElement &&
      document.activeElement.closest &&
      document.activeElement.closest(".note-table-bar")
    )
      return;
    _hideTableBars();
    return;
  }
  const wrap = editor.closest(".month-note-editor-wrap");
  if (!wrap) return;
  for (const bar of document.querySelectorAll(".note-table-bar")) if (!wrap.contains(bar)) bar.classList.add("hidden");
  _tableBarCell = cell;
  _tableBarFor(wrap).classList.remove("hidden");
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installNoteActions() {
  if (typeof document !== "undefined") {
    document.addEventListener("selectionchange", _updateTableBars);
    document.addEventListener("mousedown", (e) => {
      if (!_tableBarCell) return;
      const wrap = _tableBarCell.closest(".month-note-editor-wrap");
      if (wrap && !wrap.contains(e.target)) _hideTableBars();
    });
  }
}
