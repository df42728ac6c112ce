// The spell checker in the fields: every text field and editor declares the interface language to
// the web view's own checker, a few unambiguous typing mistakes are corrected as they are typed
// (undoably), and the system dictionary's suggestions are asked of the host (`spell_suggest`).

import { getLocale } from "../core/i18n.js";
import { SPELL_FIELD_LANGS, TYPING_FIXES } from "./spell-tables.js";
import { VeskSpell } from "./spellcheck.js";

const _SPELL_TYPED_MARKS = /^[\s.,!?;:]$/u;
const _SPELL_FIELD_SELECTOR =
  'textarea, input:not([type]), input[type="text"], input[type="search"], [contenteditable="true"]';

/** The interface language's code ("pt" when none is set). */
function spellLanguage() {
  const locale = String(getLocale() || "");
  return locale.split("-")[0] || "pt";
}

/** The tag a field declares to the web view's checker: pt-PT, en-GB, es-ES, fr-FR, else en-GB. */
function spellFieldLang(lang) {
  return SPELL_FIELD_LANGS[lang] || "en-GB";
}

function _isSpellField(el) {
  return !!(el && el.nodeType === 1 && typeof el.matches === "function" && el.matches(_SPELL_FIELD_SELECTOR));
}

function _setSpellAttrs(el, tag) {
  if (el.getAttribute("lang") !== tag) el.setAttribute("lang", tag);
  if (el.getAttribute("spellcheck") !== "true") el.setAttribute("spellcheck", "true");
  if (el.getAttribute("autocapitalize") !== "sentences") el.setAttribute("autocapitalize", "sentences");
}

/** Gives every text field and rich editor under `root` (and `root` itself) the checker's language. */
function applySpellFieldLanguage(root) {
  const base = root || (typeof document !== "undefined" ? document : null);
  if (!base) return;
  const tag = spellFieldLang(spellLanguage());
  if (_isSpellField(base)) _setSpellAttrs(base, tag);
  if (typeof base.querySelectorAll !== "function") return;
  for (const el of base.querySelectorAll(_SPELL_FIELD_SELECTOR)) _setSpellAttrs(el, tag);
}

/** The correction for `word` typed in `lang`, in the word's letter form; null when there is none. */
function typingCorrection(word, lang) {
  const table = TYPING_FIXES[lang];
  const lower = String(word).toLowerCase();
  if (!table || !Object.prototype.hasOwnProperty.call(table, lower)) return null;
  if (typeof VeskSpell === "object" && VeskSpell.getSuggestions(word).isCorrect) return null;
  const fix = table[lower];
  const chars = Array.from(word);
  if (chars.length > 1 && word === word.toUpperCase()) return fix.toUpperCase();
  if (chars[0] === chars[0].toUpperCase()) return fix.charAt(0).toUpperCase() + fix.slice(1);
  return fix;
}

// The word just finished before the caret: 2 to 32 letters at the start or after white space,
// followed by the typed mark.
function _finishedWord(before, typed) {
  // A rich editor may keep a typed space as a no-break space.
  const last = before.slice(-typed.length);
  if (last !== typed && !(/^\s$/u.test(typed) && /^\s$/u.test(last))) return null;
  const m = /(?:^|\s)(\p{L}{2,32})$/u.exec(before.slice(0, before.length - typed.length));
  return m ? m[1] : null;
}

function _blockedField(field) {
  if (!field) return true;
  if (field.readOnly || field.getAttribute("readonly") !== null) return true;
  if (field.getAttribute("spellcheck") === "false") return true;
  return false;
}

// Types `text` over the selection through the editing command, so it joins the undo history;
// false where the command is missing or refused.
function _insertTextUndoably(text) {
  try {
    return typeof document.execCommand === "function" && document.execCommand("insertText", false, text);
  } catch (e) {
    return false;
  }
}

function _correctPlainField(field, typed) {
  if (field.selectionStart == null || field.selectionStart !== field.selectionEnd) return;
  const caret = field.selectionStart;
  const before = field.value.slice(0, caret);
  const word = _finishedWord(before, typed);
  if (!word) return;
  const fix = typingCorrection(word, spellLanguage());
  if (fix === null) return;
  const start = caret - word.length - typed.length;
  field.setSelectionRange(start, caret);
  const text = fix + typed;
  const done = _insertTextUndoably(text);
  if (!done || field.value.slice(start, start + text.length) !== text) {
    // Without the editing command the change cannot join the undo history; still make it.
    field.setRangeText(text, start, caret, "end");
    field.dispatchEvent(new Event("input", { bubbles: true }));
  }
}

function _correctRichEditor(editor, typed) {
  const sel = typeof window.getSelection === "function" ? window.getSelection() : null;
  if (!sel || sel.rangeCount === 0 || !sel.isCollapsed) return;
  const node = sel.anchorNode;
  if (!node || node.nodeType !== 3 || !editor.contains(node)) return;
  if (node.parentElement && node.parentElement.closest("code, pre")) return;
  const caret = sel.anchorOffset;
  const before = node.data.slice(0, caret);
  const word = _finishedWord(before, typed);
  if (!word) return;
  const fix = typingCorrection(word, spellLanguage());
  if (fix === null) return;
  const start = caret - word.length - typed.length;
  const range = document.createRange();
  range.setStart(node, start);
  range.setEnd(node, caret);
  sel.removeAllRanges();
  sel.addRange(range);
  const text = fix + typed;
  const done = _insertTextUndoably(text);
  if (!done) {
    node.replaceData(start, caret - start, text);
    const after = document.createRange();
    after.setStart(node, start + text.length);
    after.collapse(true);
    sel.removeAllRanges();
    sel.addRange(after);
    editor.dispatchEvent(new Event("input", { bubbles: true }));
  }
}

/** The typing corrections: runs after each character typed into a text field or rich editor. */
function onSpellTyping(event) {
  if (!event || event.isComposing || event.inputType !== "insertText") return;
  const typed = event.data;
  if (typeof typed !== "string" || !_SPELL_TYPED_MARKS.test(typed)) return;
  const target = event.target;
  if (!target || target.nodeType !== 1) return;
  const tag = target.tagName;
  if (tag === "TEXTAREA" || (tag === "INPUT" && _isSpellField(target))) {
    if (_blockedField(target)) return;
    _correctPlainField(target, typed);
    return;
  }
  const editor = target.closest ? target.closest('[contenteditable="true"]') : null;
  if (!editor || editor.getAttribute("spellcheck") === "false") return;
  _correctRichEditor(editor, typed);
}

/** Up to four suggestions of the system dictionary for `word`; an empty list when there are none. */
export function spellDictionarySuggestions(word) {
  const host = typeof window !== "undefined" ? window.veskHost : null;
  if (!host || typeof host.invoke !== "function") return Promise.resolve([]);
  let pending;
  try {
    pending = Promise.resolve(host.invoke("spell_suggest", { word: String(word), language: spellLanguage() }));
  } catch (err) {
    pending = Promise.reject(err);
  }
  return pending.then(
    (list) => (Array.isArray(list) ? list.filter((w) => typeof w === "string" && w).slice(0, 4) : []),
    (err) => {
      console.warn("[Vesk] spell_suggest error:", err);
      return [];
    },
  );
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installSpellFields() {
  if (typeof document !== "undefined") {
    applySpellFieldLanguage(document);
    document.addEventListener("vesk-language-change", () => applySpellFieldLanguage(document));
    document.addEventListener("focusin", (event) => {
      if (_isSpellField(event.target)) applySpellFieldLanguage(event.target);
    });
    document.addEventListener("input", onSpellTyping, true);
  }
}
