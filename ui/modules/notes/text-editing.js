// Typing inside a note editor: the Markdown-like shortcuts ("## ", "- ", "[] ", `code`), and the
// keys that leave quotes, code blocks and checklists, indent lists, draw "---" rules, move through
// tables, the Ctrl+Shift formatting shortcuts, and undo and redo (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z).

import { escHtml } from "../core/utils.js";
import { editNoteTable, insertNoteChecklist, insertNoteCode, noteChecklistItemHtml } from "./note-actions.js";
import { applyNoteColor, execNoteCommand } from "./note-ribbon.js";
import { placeNoteCaret, rememberNoteSelection, updateNotePlaceholder } from "./note-ui.js";
import { _ZERO_WIDTH, saveSelectedNote } from "./notes.js";

const _TYPED_SHORTCUTS = [
  [/^###\s$/, () => execNoteCommand("formatBlock", "H3")],
  [/^##\s$/, () => execNoteCommand("formatBlock", "H2")],
  [/^#\s$/, () => execNoteCommand("formatBlock", "H1")],
  [/^>\s$/, () => execNoteCommand("formatBlock", "BLOCKQUOTE")],
  [/^[-*]\s$/, () => execNoteCommand("insertUnorderedList")],
  [/^1\.\s$/, () => execNoteCommand("insertOrderedList")],
  [/^\[\s?\]\s$/, () => insertNoteChecklist()],
];

/** Which typed-shortcut applies to the text before the caret (index into the table, or -1). */
function noteShortcutFor(textBeforeCaret) {
  return _TYPED_SHORTCUTS.findIndex(([re]) => re.test(textBeforeCaret));
}

/** Where an inline-code pair closes: the earlier backtick's offset, or -1. */
function noteBacktickStart(text, caret) {
  if (caret <= 2 || text[caret - 1] !== "`") return -1;
  const open = text.lastIndexOf("`", caret - 2);
  if (open < 0 || caret - 1 - open < 2) return -1;
  if (/[\r\n]/.test(text.slice(open, caret))) return -1;
  return open;
}

function _caretText() {
  const sel = window.getSelection();
  if (!sel || !sel.rangeCount || !sel.isCollapsed) return null;
  const node = sel.anchorNode;
  if (!node || node.nodeType !== 3) return null;
  return { node, offset: sel.anchorOffset };
}

function _selectRange(node, start, end) {
  const range = document.createRange();
  range.setStart(node, start);
  range.setEnd(node, end);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
}

function _onTypedInput(e) {
  if (e.inputType !== "insertText" || typeof e.data !== "string") return;
  const editor = e.currentTarget;
  const at = _caretText();
  if (!at || !editor.contains(at.node)) return;
  const before = at.node.nodeValue.slice(0, at.offset);
  const which = noteShortcutFor(before);
  if (which >= 0) {
    _selectRange(at.node, 0, at.offset);
    document.execCommand("delete", false);
    rememberNoteSelection(editor);
    _TYPED_SHORTCUTS[which][1]();
    return;
  }
  if (e.data === "`") {
    const open = noteBacktickStart(at.node.nodeValue, at.offset);
    if (open < 0) return;
    const inner = at.node.nodeValue.slice(open + 1, at.offset - 1);
    _selectRange(at.node, open, at.offset);
    document.execCommand("insertHTML", false, "<code>" + escHtml(inner) + "</code>&nbsp;");
    rememberNoteSelection(editor);
    saveSelectedNote();
  }
}

// --- Keys --------------------------------------------------------------------------------------------

function _plainText(el) {
  return (el.textContent || "").replace(_ZERO_WIDTH, "").trim();
}

function _hasSolid(el) {
  return !!(el.querySelector && el.querySelector("img, table, hr"));
}

function _newParagraph() {
  const p = document.createElement("p");
  p.appendChild(document.createElement("br"));
  return p;
}

function _caretElement(editor) {
  const sel = window.getSelection();
  if (!sel || !sel.rangeCount) return null;
  const node = sel.getRangeAt(0).startContainer;
  if (!editor.contains(node)) return null;
  return node.nodeType === 1 ? node : node.parentElement;
}

function _keyDone(editor, e, target) {
  e.preventDefault();
  if (target) placeNoteCaret(target, false);
  updateNotePlaceholder(editor);
  saveSelectedNote();
}

// The line the caret is on inside a quote: the nearest block inside it, or the run of inline
// content around the caret.
function _quoteLine(quote, el) {
  let line = el;
  while (line && line.parentElement !== quote && line !== quote) line = line.parentElement;
  return line === quote ? null : line;
}

function _leaveQuote(editor, quote, e) {
  const el = _caretElement(editor);
  const line = _quoteLine(quote, el);
  if (line && _plainText(line) === "" && !_hasSolid(line)) line.remove();
  else if (!line) {
    // Text sits directly in the quote: the empty line is the trailing break.
    if (_plainText(quote.lastChild ? { textContent: quote.lastChild.textContent } : quote) !== "") return false;
  } else return false;
  while (
    quote.lastChild &&
    (quote.lastChild.nodeName === "BR" ||
      (quote.lastChild.nodeName === "P" && _plainText(quote.lastChild) === "" && !_hasSolid(quote.lastChild)) ||
      (quote.lastChild.nodeType === 3 && !quote.lastChild.nodeValue.trim()))
  )
    quote.lastChild.remove();
  const p = _newParagraph();
  if (_plainText(quote) === "" && !_hasSolid(quote)) quote.replaceWith(p);
  else quote.after(p);
  _keyDone(editor, e, p);
  return true;
}

function _checklistEnter(editor, item, e) {
  const list = item.closest(".note-checklist");
  if (!list) return false;
  const empty = _plainText(item) === "" && !_hasSolid(item);
  if (empty) {
    const p = _newParagraph();
    if (item.nextElementSibling) list.before(p);
    else {
      item.remove();
      if (!list.querySelector("li")) list.replaceWith(p);
      else list.after(p);
    }
    _keyDone(editor, e, p);
    return true;
  }
  const tpl = document.createElement("template");
  tpl.innerHTML = noteChecklistItemHtml("&nbsp;", false);
  const fresh = tpl.content.firstChild;
  item.after(fresh);
  e.preventDefault();
  placeNoteCaret(fresh, true);
  saveSelectedNote();
  return true;
}

function _checklistBackspace(editor, item, e) {
  if (_plainText(item) !== "" || _hasSolid(item)) return false;
  const list = item.closest(".note-checklist");
  if (!list) return false;
  const p = _newParagraph();
  if (list.querySelectorAll("li").length <= 1) list.replaceWith(p);
  else item.replaceWith(p);
  _keyDone(editor, e, p);
  return true;
}

const _RULE_LINE = "p, div, h1, h2, h3, li, blockquote";

function _ruleEnter(editor, e) {
  const at = _caretText();
  const el = _caretElement(editor);
  if (!el) return false;
  const line = el.closest(_RULE_LINE);
  const scope = line && editor.contains(line) && line !== editor ? line : null;
  const text = scope ? scope.textContent : at ? at.node.nodeValue : "";
  if (text.trim() !== "---") return false;
  const hr = document.createElement("hr");
  const p = _newParagraph();
  if (scope) {
    scope.replaceWith(hr);
    hr.after(p);
  } else if (at) {
    at.node.replaceWith(hr);
    hr.after(p);
  } else return false;
  _keyDone(editor, e, p);
  return true;
}

function _tableCells(table) {
  return Array.from(table.querySelectorAll("td, th")).filter((c) => c.closest("table") === table);
}

function _tableTab(editor, cell, e) {
  const table = cell.closest("table");
  const cells = _tableCells(table);
  const i = cells.indexOf(cell);
  e.preventDefault();
  if (e.shiftKey) {
    if (i > 0) placeNoteCaret(cells[i - 1], false);
    return;
  }
  if (i < cells.length - 1) {
    placeNoteCaret(cells[i + 1], false);
    return;
  }
  // The new row's first cell takes the caret (editNoteTable puts it at the column it was given).
  const lastRow = cell.closest("tr");
  editNoteTable(lastRow.cells[0], "row-after");
}

function _caretRect() {
  const sel = window.getSelection();
  if (!sel || !sel.rangeCount) return null;
  const range = sel.getRangeAt(0).cloneRange();
  let rect = range.getClientRects()[0];
  if (!rect) {
    const el = range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentElement;
    rect = el ? el.getBoundingClientRect() : null;
  }
  return rect;
}

function _tableArrow(editor, cell, up, e) {
  const rect = _caretRect();
  const box = cell.getBoundingClientRect();
  const style = getComputedStyle(cell);
  const innerTop = box.top + parseFloat(style.paddingTop || "0");
  const innerBottom = box.bottom - parseFloat(style.paddingBottom || "0");
  if (rect && (up ? rect.top - innerTop > 2 : innerBottom - rect.bottom > 2)) return false;
  const row = cell.closest("tr");
  const table = cell.closest("table");
  const col = Array.from(row.cells).indexOf(cell);
  const rows = Array.from(table.rows);
  const nextRow = rows[rows.indexOf(row) + (up ? -1 : 1)];
  if (nextRow) {
    const target = nextRow.cells[Math.min(col, nextRow.cells.length - 1)];
    e.preventDefault();
    placeNoteCaret(target, up);
    return true;
  }
  const sibling = up ? table.previousElementSibling : table.nextElementSibling;
  e.preventDefault();
  if (sibling) {
    placeNoteCaret(sibling, up);
    return true;
  }
  const p = _newParagraph();
  if (up) table.before(p);
  else table.after(p);
  _keyDone(editor, e, p);
  return true;
}

const _ESCAPE_BLOCKS = "blockquote, pre, hr, .note-checklist, table";

function _textAfterCaret(container) {
  const sel = window.getSelection();
  const range = document.createRange();
  range.selectNodeContents(container);
  range.setStart(sel.getRangeAt(0).endContainer, sel.getRangeAt(0).endOffset);
  const frag = range.cloneContents();
  return { text: frag.textContent.replace(_ZERO_WIDTH, ""), solid: !!frag.querySelector("img, table, hr") };
}

function _textBeforeCaret(container) {
  const sel = window.getSelection();
  const range = document.createRange();
  range.selectNodeContents(container);
  range.setEnd(sel.getRangeAt(0).startContainer, sel.getRangeAt(0).startOffset);
  return range.cloneContents().textContent.replace(_ZERO_WIDTH, "");
}

function _outsideArrow(editor, up, e) {
  const el = _caretElement(editor);
  if (!el) return false;
  let top = el;
  while (top && top.parentElement !== editor && top !== editor) top = top.parentElement;
  const block = top && top !== editor && top.matches(_ESCAPE_BLOCKS) ? top : null;
  if (up) {
    if (block && block === editor.firstElementChild && _textBeforeCaret(block).trim() === "") {
      const p = _newParagraph();
      block.before(p);
      _keyDone(editor, e, p);
      return true;
    }
    return false;
  }
  if (block && block === editor.lastElementChild && _textAfterCaret(block).text.trim() === "") {
    const p = _newParagraph();
    block.after(p);
    _keyDone(editor, e, p);
    return true;
  }
  const after = _textAfterCaret(editor);
  if (after.text.trim() !== "" || after.solid || _plainText(editor) === "") return false;
  const last = editor.lastElementChild;
  if (last && last.matches("blockquote, pre, table, hr, ul, ol")) {
    const p = _newParagraph();
    editor.appendChild(p);
    _keyDone(editor, e, p);
    return true;
  }
  e.preventDefault();
  document.execCommand("insertParagraph", false);
  saveSelectedNote();
  return true;
}

function _onNoteKeyDown(e) {
  const editor = e.currentTarget;
  const key = e.key;
  if (key === "ArrowUp" || key === "ArrowDown" || key === "ArrowLeft" || key === "ArrowRight") {
    e.stopPropagation();
    const sel = window.getSelection();
    if (e.ctrlKey || e.altKey || e.shiftKey || e.metaKey || !sel || !sel.isCollapsed) return;
    if (key === "ArrowLeft" || key === "ArrowRight") return;
    const el = _caretElement(editor);
    const cell = el && el.closest("td, th");
    if (cell && editor.contains(cell)) _tableArrow(editor, cell, key === "ArrowUp", e);
    else _outsideArrow(editor, key === "ArrowUp", e);
    return;
  }
  if ((e.ctrlKey || e.metaKey) && e.shiftKey && !e.altKey) {
    const ch = (key.length === 1 ? key : "").toLowerCase();
    const byCode = { Digit7: "7", Digit8: "8", Digit9: "9" }[e.code];
    const c = byCode || ch;
    const actions = {
      x: () => execNoteCommand("strikeThrough"),
      s: () => execNoteCommand("strikeThrough"),
      c: () => insertNoteCode(),
      h: () => applyNoteColor(editor, "hiliteColor", "#fef08a"),
      7: () => execNoteCommand("insertOrderedList"),
      8: () => execNoteCommand("insertUnorderedList"),
      9: () => insertNoteChecklist(),
      z: () => _historyStep(editor, "redo"),
    };
    if (actions[c]) {
      e.preventDefault();
      e.stopPropagation();
      actions[c]();
    }
    return;
  }
  if ((e.ctrlKey || e.metaKey) && !e.altKey && (key.toLowerCase() === "z" || key.toLowerCase() === "y")) {
    e.preventDefault();
    _historyStep(editor, key.toLowerCase() === "z" ? "undo" : "redo");
    return;
  }
  if (e.ctrlKey || e.altKey || e.metaKey) {
    if (key === "Enter" && e.ctrlKey && !e.altKey) {
      const el = _caretElement(editor);
      const pre = el && el.closest("pre");
      if (pre && editor.contains(pre)) {
        const p = _newParagraph();
        pre.after(p);
        _keyDone(editor, e, p);
      }
    }
    return;
  }
  const el = _caretElement(editor);
  if (!el) return;
  if (key === "Enter") {
    if (e.shiftKey) {
      const pre = el.closest("pre");
      if (pre && editor.contains(pre)) {
        const p = _newParagraph();
        pre.after(p);
        _keyDone(editor, e, p);
      }
      return;
    }
    const item = el.closest(".note-todo-item");
    if (item && editor.contains(item) && _checklistEnter(editor, item, e)) return;
    const quote = el.closest("blockquote");
    if (quote && editor.contains(quote)) {
      const line = _quoteLine(quote, el);
      const lineText = line
        ? _plainText(line)
        : _caretText()
          ? _caretText().node.nodeValue.replace(_ZERO_WIDTH, "").trim()
          : "";
      if (lineText === "" && (!line || !_hasSolid(line)) && _leaveQuote(editor, quote, e)) return;
    }
    _ruleEnter(editor, e);
    return;
  }
  if (key === "Backspace") {
    const item = el.closest(".note-todo-item");
    if (item && editor.contains(item)) _checklistBackspace(editor, item, e);
    return;
  }
  if (key === "Tab") {
    const cell = el.closest("td, th");
    if (cell && editor.contains(cell)) {
      _tableTab(editor, cell, e);
      return;
    }
    const li = el.closest("li");
    if (li && editor.contains(li)) {
      e.preventDefault();
      execNoteCommand(e.shiftKey ? "outdent" : "indent");
    }
  }
}

// The GTK web view binds no key to its undo history, so the editor does it for every engine.
function _historyStep(editor, command) {
  try {
    document.execCommand(command, false);
  } catch (err) {
    return;
  }
  updateNotePlaceholder(editor);
  saveSelectedNote();
}

/** Attaches the typing and key handling to one editor. */
export function installNoteKeyHandling(editor) {
  editor.addEventListener("keydown", _onNoteKeyDown);
  editor.addEventListener("input", _onTypedInput);
}
