// The toolbar above every note editor: its buttons, the editing commands they run through the
// web view's editing layer (so undo keeps them), the text colour and highlight tools, and the
// pressed state that follows the caret.

import { t } from "../core/i18n.js";
import {
  insertNoteBlockquote,
  insertNoteChecklist,
  insertNoteCode,
  insertNoteDateTime,
  insertNoteHorizontalRule,
  openNoteLinkDialog,
  openNoteTableDialog,
} from "./note-actions.js";
import { triggerNoteImageUpload } from "./note-images.js";
import { exportCurrentNote, exportMonthNotes } from "./note-media.js";
import {
  _lastNoteEditor,
  _noteEditorHidden,
  _noteEditorOf,
  rememberNoteSelection,
  restoreNoteSelection,
  setLastNoteEditor,
  updateNotePlaceholder,
} from "./note-ui.js";
import { clearSelectedNote, saveSelectedNote } from "./notes.js";

const NOTE_HIGHLIGHTS = [
  ["#fef08a", "hl_yellow", "Yellow"],
  ["#bbf7d0", "hl_green", "Green"],
  ["#bfdbfe", "hl_blue", "Blue"],
  ["#fbcfe8", "hl_pink", "Pink"],
  ["#fed7aa", "hl_orange", "Orange"],
  ["transparent", "hl_clear", "Remove highlight"],
];

const _I = (body) => '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false">' + body + "</svg>";
const _RIBBON_ICONS = {
  strike: _I(
    '<path d="M5 12h14M16 7.5c-.7-1.6-2.2-2.5-4.2-2.5-2.5 0-4.1 1.3-4.1 3.1 0 1.3.8 2.2 2.5 2.8M8 16.5c.6 1.6 2.2 2.5 4.3 2.5 2.6 0 4.2-1.3 4.2-3.2"/>',
  ),
  color: _I('<path d="M6 18l6-14 6 14M8.3 13h7.4"/>'),
  highlight: _I('<path d="M9 14l-3 6h6l1.5-3M9 14l6.5-9.5 4 3L13 17zM4 21h16"/>'),
  clearFormat: _I('<path d="M6 5h12M12 5l-3 14M4 20L20 4"/>'),
  ul: _I(
    '<path d="M9 6h11M9 12h11M9 18h11"/><circle cx="4.5" cy="6" r="1"/><circle cx="4.5" cy="12" r="1"/><circle cx="4.5" cy="18" r="1"/>',
  ),
  ol: _I('<path d="M10 6h10M10 12h10M10 18h10M4 5l1.5-1v5M3.5 15.5a1.5 1.5 0 0 1 3 .5L3.5 19.5h3"/>'),
  check: _I(
    '<rect x="3.5" y="4" width="6" height="6" rx="1.5"/><path d="M5 7l1.2 1.2L8.5 5.5M13 7h8M3.5 14h6v6h-6zM13 17h8"/>',
  ),
  left: _I('<path d="M4 6h16M4 10h10M4 14h16M4 18h10"/>'),
  center: _I('<path d="M4 6h16M7 10h10M4 14h16M7 18h10"/>'),
  right: _I('<path d="M4 6h16M10 10h10M4 14h16M10 18h10"/>'),
  outdent: _I('<path d="M4 6h16M11 10h9M11 14h9M4 18h16M7 9.5L4 12l3 2.5"/>'),
  indent: _I('<path d="M4 6h16M11 10h9M11 14h9M4 18h16M4 9.5L7 12l-3 2.5"/>'),
  undo: _I('<path d="M9 7L4 12l5 5"/><path d="M4 12h10a6 6 0 0 1 0 12h-2" transform="translate(0 -6)"/>'),
  redo: _I('<path d="M15 7l5 5-5 5"/><path d="M20 12H10a6 6 0 0 0 0 12h2" transform="translate(0 -6)"/>'),
  trash: _I('<path d="M4 7h16M9 7V4.5h6V7M6.5 7l1 13h9l1-13"/>'),
  code: _I('<path d="M8.5 7L3.5 12l5 5M15.5 7l5 5-5 5"/>'),
  quote: _I('<path d="M6 17c2.5 0 4-1.6 4-4.5V7H5v5.5h3M15 17c2.5 0 4-1.6 4-4.5V7h-5v5.5h3"/>'),
  hr: _I('<path d="M3 12h18M7 7h10M7 17h10"/>'),
  datetime: _I('<rect x="3.5" y="5" width="17" height="15" rx="2.5"/><path d="M3.5 10h17M8 3v4M16 3v4"/>'),
  exportDay: _I('<path d="M12 4v11M7.5 10.5L12 15l4.5-4.5M5 19.5h14"/>'),
  exportMonth: _I('<rect x="3.5" y="4" width="17" height="16" rx="2.5"/><path d="M12 8.5v7M9 12.5l3 3 3-3"/>'),
  table: _I(
    '<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><path d="M3.5 9.5h17M3.5 14.5h17M9.5 4.5v15M15 4.5v15"/>',
  ),
  link: _I(
    '<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>',
  ),
  image: _I(
    '<rect x="3.5" y="4.5" width="17" height="15" rx="2.5"/><circle cx="9" cy="10" r="1.8"/><path d="M20.5 16l-5-5-8.5 8.5"/>',
  ),
};

// [title key, label markup, what it does]
function _ribbonGroups(isDay) {
  const groups = [
    [
      ["tb_bold", "<b>B</b>", { cmd: "bold" }],
      ["tb_italic", "<i>I</i>", { cmd: "italic" }],
      ["tb_underline", "<u>U</u>", { cmd: "underline" }],
      ["tb_strike", _RIBBON_ICONS.strike, { cmd: "strikeThrough" }],
      ["tb_color", _RIBBON_ICONS.color, { kind: "color" }],
      ["tb_highlight", _RIBBON_ICONS.highlight, { kind: "highlight" }],
      ["tb_clear_format", _RIBBON_ICONS.clearFormat, { run: () => clearNoteFormatting() }],
    ],
    [
      ["tb_h1", "H1", { cmd: "formatBlock", value: "H1" }],
      ["tb_h2", "H2", { cmd: "formatBlock", value: "H2" }],
      ["tb_h3", "H3", { cmd: "formatBlock", value: "H3" }],
      ["tb_paragraph", "¶", { cmd: "formatBlock", value: "P" }],
    ],
    [
      ["tb_ul", _RIBBON_ICONS.ul, { cmd: "insertUnorderedList" }],
      ["tb_ol", _RIBBON_ICONS.ol, { cmd: "insertOrderedList" }],
      ["tb_checklist", _RIBBON_ICONS.check, { state: "checklist", run: () => insertNoteChecklist() }],
    ],
    [
      ["tb_align_left", _RIBBON_ICONS.left, { cmd: "justifyLeft" }],
      ["tb_align_center", _RIBBON_ICONS.center, { cmd: "justifyCenter" }],
      ["tb_align_right", _RIBBON_ICONS.right, { cmd: "justifyRight" }],
    ],
    [
      ["tb_outdent", _RIBBON_ICONS.outdent, { cmd: "outdent" }],
      ["tb_indent", _RIBBON_ICONS.indent, { cmd: "indent" }],
    ],
    [
      ["tb_undo", _RIBBON_ICONS.undo, { cmd: "undo" }],
      ["tb_redo", _RIBBON_ICONS.redo, { cmd: "redo" }],
    ].concat(isDay ? [["tb_clear", _RIBBON_ICONS.trash, { run: () => clearSelectedNote() }]] : []),
    [
      ["tb_code", _RIBBON_ICONS.code, { state: "code", run: () => insertNoteCode() }],
      ["tb_blockquote", _RIBBON_ICONS.quote, { state: "quote", run: () => insertNoteBlockquote() }],
      ["tb_hr", _RIBBON_ICONS.hr, { run: () => insertNoteHorizontalRule() }],
      ["tb_datetime", _RIBBON_ICONS.datetime, { run: () => insertNoteDateTime() }],
    ],
  ];
  if (isDay) {
    groups.push([
      ["notes_export_day", _RIBBON_ICONS.exportDay, { run: () => exportCurrentNote() }],
      ["notes_export_month", _RIBBON_ICONS.exportMonth, { run: () => exportMonthNotes() }],
    ]);
  }
  groups.push([
    ["tb_table", _RIBBON_ICONS.table, { run: () => openNoteTableDialog() }],
    ["tb_link", _RIBBON_ICONS.link, { run: () => openNoteLinkDialog() }],
  ]);
  groups.push([["tb_image", _RIBBON_ICONS.image, { run: () => triggerNoteImageUpload() }]]);
  return groups;
}

/** Fills `container` (class month-note-tools) with the toolbar; `options.day` adds the day-only tools. */
export function buildNoteToolbar(container, options) {
  const isDay = !!(options && options.day);
  container.classList.add("month-note-tools");
  container.setAttribute("role", "toolbar");
  container.setAttribute("aria-label", t("notes_formatting"));
  container.innerHTML = "";
  container._noteTools = [];
  for (const group of _ribbonGroups(isDay)) {
    const g = document.createElement("div");
    g.className = "mnt-group";
    for (const [key, label, spec] of group) {
      const btn = document.createElement("button");
      btn.type = "button";
      btn.className = "mnt-btn";
      btn.innerHTML = label;
      const title = t(key);
      btn.title = title;
      btn.setAttribute("aria-label", title);
      btn._noteTool = { key, spec };
      container._noteTools.push(btn);
      if (spec.cmd) {
        btn.dataset.cmd = spec.cmd;
        if (spec.value) btn.dataset.value = spec.value;
      }
      if (spec.state) btn.dataset.state = spec.state;
      if (spec.kind === "color") {
        btn.classList.add("mnt-color");
        const input = document.createElement("input");
        input.type = "color";
        input.value = "#ffffff";
        input.className = "mnt-color-input";
        input.tabIndex = -1;
        input.setAttribute("aria-hidden", "true");
        btn.appendChild(input);
        btn.addEventListener("click", () => input.click());
        input.addEventListener("input", () => btn.style.setProperty("--pick", input.value));
        input.addEventListener("change", () => setNoteTextColor(input.value));
      } else if (spec.kind === "highlight") {
        const wrap = document.createElement("span");
        wrap.className = "mnt-hl-wrap";
        btn.classList.add("mnt-hl");
        btn.setAttribute("aria-haspopup", "true");
        btn.setAttribute("aria-expanded", "false");
        btn.addEventListener("click", () => toggleNoteHighlightMenu(btn));
        const menu = document.createElement("div");
        menu.className = "mnt-hl-menu hidden";
        menu.setAttribute("role", "menu");
        for (const [color, hlKey, hlText] of NOTE_HIGHLIGHTS) {
          const sw = document.createElement("button");
          sw.type = "button";
          sw.className = "mnt-swatch" + (color === "transparent" ? " clear" : "");
          sw.style.background = color === "transparent" ? "" : color;
          sw.setAttribute("role", "menuitem");
          sw.title = t(hlKey, hlText);
          sw.setAttribute("aria-label", sw.title);
          sw._noteTool = { key: hlKey, fallback: hlText, spec: {} };
          container._noteTools.push(sw);
          sw.addEventListener("mousedown", (e) => e.preventDefault());
          sw.addEventListener("click", () => applyNoteHighlight(color));
          menu.appendChild(sw);
        }
        g.appendChild(wrap);
        wrap.appendChild(btn);
        wrap.appendChild(menu);
        btn.addEventListener("mousedown", (e) => e.preventDefault());
        continue;
      } else {
        btn.addEventListener("click", () => {
          const editor = _toolbarEditor(container);
          if (editor) setLastNoteEditor(editor);
          if (spec.cmd) execNoteCommand(spec.cmd, spec.value);
          else if (spec.run) spec.run();
        });
      }
      // Pressing a tool never takes the caret out of the editor.
      btn.addEventListener("mousedown", (e) => e.preventDefault());
      g.appendChild(btn);
    }
    container.appendChild(g);
  }
  container.addEventListener("focusin", () => {
    const editor = _toolbarEditor(container);
    if (editor) setLastNoteEditor(editor);
  });
}

function _toolbarEditor(toolbar) {
  const wrap = toolbar.closest(".month-note-editor-wrap");
  return wrap ? wrap.querySelector(".month-note-editor") : null;
}

/** Re-applies the toolbar titles after a language change. */
export function refreshNoteToolbars() {
  for (const bar of document.querySelectorAll(".month-note-tools")) {
    if (bar.getAttribute("role") === "toolbar") bar.setAttribute("aria-label", t("notes_formatting"));
    for (const btn of bar._noteTools || []) {
      const title = t(btn._noteTool.key);
      btn.title = title;
      btn.setAttribute("aria-label", title);
    }
  }
}

export function _commandEditor() {
  const focused = _noteEditorOf(document.activeElement);
  if (focused) return focused;
  if (_lastNoteEditor && _lastNoteEditor.isConnected && !_noteEditorHidden(_lastNoteEditor)) return _lastNoteEditor;
  for (const ed of document.querySelectorAll(".month-note-editor")) if (!_noteEditorHidden(ed)) return ed;
  return null;
}

function _exec(command, value) {
  try {
    return document.execCommand(command, false, value);
  } catch (err) {
    return false;
  }
}

/** Runs an editing command on the active editor, then saves and refreshes the toolbar. */
export function execNoteCommand(command, value) {
  const editor = _commandEditor();
  if (!editor) return;
  restoreNoteSelection(editor);
  _exec("styleWithCSS", true);
  if (command === "formatBlock") _exec("formatBlock", "<" + String(value || "P") + ">");
  else if (command === "foreColor") applyNoteColor(editor, "foreColor", value || "inherit");
  else if (command === "hiliteColor") applyNoteColor(editor, "hiliteColor", value || "transparent");
  else _exec(command, value);
  rememberNoteSelection(editor);
  updateNotePlaceholder(editor);
  saveSelectedNote();
  updateEditorToolbarState();
}

function _editorTextColor(editor) {
  const c = getComputedStyle(editor).color;
  return c || "inherit";
}

/** Text colour or highlight; on a selection the colour stays on it and typing goes on plain. */
export function applyNoteColor(editor, command, color) {
  if (!editor) return;
  restoreNoteSelection(editor);
  const sel = window.getSelection();
  const hadSelection = !!(sel && sel.rangeCount && !sel.getRangeAt(0).collapsed);
  _exec("styleWithCSS", true);
  _exec(command, color === "inherit" ? _editorTextColor(editor) : color);
  if (hadSelection && sel.rangeCount) {
    sel.collapseToEnd();
    _exec("foreColor", _editorTextColor(editor));
    _exec("hiliteColor", "transparent");
  }
  rememberNoteSelection(editor);
  setLastNoteEditor(editor);
  saveSelectedNote();
}

function setNoteTextColor(color) {
  const editor = _commandEditor();
  if (editor) applyNoteColor(editor, "foreColor", color);
  updateEditorToolbarState();
}

function _closeHighlightMenus(except) {
  for (const menu of document.querySelectorAll(".mnt-hl-menu")) {
    if (menu === except) continue;
    menu.classList.add("hidden");
    const btn = menu.parentElement && menu.parentElement.querySelector(".mnt-hl");
    if (btn) btn.setAttribute("aria-expanded", "false");
  }
}

function toggleNoteHighlightMenu(button) {
  const menu = button.parentElement.querySelector(".mnt-hl-menu");
  if (!menu) return;
  const opening = menu.classList.contains("hidden");
  _closeHighlightMenus(menu);
  menu.classList.toggle("hidden", !opening);
  button.setAttribute("aria-expanded", opening ? "true" : "false");
  const editor = _toolbarEditor(button.closest(".month-note-tools"));
  if (editor) setLastNoteEditor(editor);
}

function applyNoteHighlight(color) {
  const editor = _commandEditor();
  _closeHighlightMenus(null);
  if (!editor) return;
  restoreNoteSelection(editor);
  applyNoteColor(editor, "hiliteColor", color);
  updateEditorToolbarState();
}

function clearNoteFormatting() {
  const editor = _commandEditor();
  if (!editor) return;
  restoreNoteSelection(editor);
  _exec("removeFormat");
  saveSelectedNote();
  updateEditorToolbarState();
}

function _queryState(command) {
  try {
    return document.queryCommandState(command);
  } catch (err) {
    return false;
  }
}

/** Marks the buttons that match the caret's place in the active editor. */
export function updateEditorToolbarState() {
  const editor =
    _noteEditorOf(document.activeElement) || (_lastNoteEditor && _lastNoteEditor.isConnected ? _lastNoteEditor : null);
  if (!editor) return;
  const wrap = editor.closest(".month-note-editor-wrap");
  if (!wrap) return;
  const sel = window.getSelection();
  let node = sel && sel.rangeCount ? sel.getRangeAt(0).startContainer : null;
  if (node && !editor.contains(node)) node = null;
  let block = "";
  try {
    block = String(document.queryCommandValue("formatBlock") || "").toLowerCase();
  } catch (err) {
    block = "";
  }
  const within = { code: false, quote: false, checklist: false };
  for (let n = node; n && n !== editor; n = n.parentNode) {
    if (n.nodeType !== 1) continue;
    const tag = n.tagName;
    if (tag === "CODE" || tag === "PRE") within.code = true;
    if (tag === "BLOCKQUOTE") within.quote = true;
    if (n.classList.contains("note-checklist") || n.classList.contains("note-todo-item")) within.checklist = true;
  }
  for (const btn of wrap.querySelectorAll(".month-note-tools .mnt-btn")) {
    let on = false;
    if (!node) on = false;
    else if (btn.dataset.state) on = within[btn.dataset.state];
    else if (btn.dataset.cmd === "formatBlock") on = block === String(btn.dataset.value).toLowerCase();
    else if (
      ["bold", "italic", "underline", "strikeThrough", "justifyLeft", "justifyCenter", "justifyRight"].includes(
        btn.dataset.cmd,
      )
    ) {
      on = _queryState(btn.dataset.cmd);
    } else if (btn.dataset.cmd === "insertUnorderedList") on = _queryState("insertUnorderedList") && !within.checklist;
    else if (btn.dataset.cmd === "insertOrderedList") on = _queryState("insertOrderedList");
    btn.classList.toggle("active", !!on);
    if (btn.dataset.cmd || btn.dataset.state) btn.setAttribute("aria-pressed", on ? "true" : "false");
  }
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installNoteRibbon() {
  if (typeof document !== "undefined") {
    document.addEventListener("click", (e) => {
      if (!e.target.closest || !e.target.closest(".mnt-hl-wrap")) _closeHighlightMenus(null);
    });
  }
}
