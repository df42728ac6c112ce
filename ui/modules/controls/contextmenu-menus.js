// The items of each context menu (text field, note image, routine, goal, general note, link,
// task, day, note editor, focus view, background). Each item only calls the operation of the
// module that owns it, when that module is present.
import { readClipboardText, writeClipboardText } from "../core/bootstrap.js";
import { askText } from "../core/dialogs.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { S } from "../core/state.js";
import { setView } from "../core/ui.js";
import { addFocusMinutes, endFocus, isFocusPaused, isFocusTimerActive, togglePause } from "../focus/engine.js";
import { openFocusPicker, openFocusWithTask } from "../focus/picker.js";
import { exitFocusView, isFocusZenHidden, switchFocusTab, toggleFocusZenHideAll } from "../focus/view.js";
import { openGoalStats } from "../goals/goal-stats.js";
import { deleteGoal } from "../goals/goals.js";
import {
  createGeneralNote,
  deleteGeneralNote,
  duplicateGeneralNote,
  openGeneralNotes,
  pinGeneralNote,
  selectGeneralNote,
} from "../notes/general-notes.js";
import { noteTableActions, openVeskLink } from "../notes/note-actions.js";
import { openNoteImageEditor, triggerNoteImageUpload } from "../notes/note-images.js";
import { applyNoteColor } from "../notes/note-ribbon.js";
import { rememberNoteSelection, replaceNoteNode, selectNoteNode } from "../notes/note-ui.js";
import { openNotes, saveSelectedNote } from "../notes/notes.js";
import { openOverview } from "../overview/overview.js";
import { toggleRoutineExpand } from "../routines/routines-view.js";
import { deleteRoutine } from "../routines/routines.js";
import { openSettings } from "../settings/settings-view.js";
import { spellDictionarySuggestions } from "../spell/spell-fields.js";
import { VeskSpell } from "../spell/spellcheck.js";
import { openDayDetail, setContextRating } from "../tasks/day-details.js";
import {
  activeDayKey,
  copyTaskName,
  deleteTask,
  findTask,
  isCompleted,
  moveTaskToToday,
  moveTaskToTomorrow,
  promptAddSubtask,
  setTaskAlertMode,
  setTaskPriority,
  toggleTaskDate,
} from "../tasks/tasks.js";
import { saveTaskAsTemplate } from "../tasks/templates.js";
import { goToDay, goToToday } from "../tasks/week-grid.js";
import { CTX_SEPARATOR, closeContextMenu, ctxAppendItems, ctxHeaderName, ctxReplaceMenu } from "./contextmenu.js";
import { showToast } from "../core/toast.js";

const _CTX_TEXT_COLORS = [
  ["color_default", "Default", "inherit", null],
  ["color_red", "Red", "#ef4444"],
  ["color_orange", "Orange", "#f97316"],
  ["color_amber", "Amber", "#eab308"],
  ["color_green", "Green", "#22c55e"],
  ["color_cyan", "Cyan", "#06b6d4"],
  ["color_blue", "Blue", "#3b82f6"],
  ["color_purple", "Purple", "#a855f7"],
  ["color_pink", "Pink", "#ec4899"],
  ["color_muted", "Muted Gray", "#94a3b8"],
];
const _CTX_HIGHLIGHTS = [
  ["ctx_clear_highlight", "No Highlight", "transparent", null],
  ["color_amber", "Amber", "rgba(234, 179, 8, 0.32)", "#eab308"],
  ["color_green", "Green", "rgba(34, 197, 94, 0.28)", "#22c55e"],
  ["color_blue", "Blue", "rgba(59, 130, 246, 0.30)", "#3b82f6"],
  ["color_purple", "Purple", "rgba(168, 85, 247, 0.28)", "#a855f7"],
  ["color_pink", "Pink", "rgba(236, 72, 153, 0.28)", "#ec4899"],
  ["color_red", "Red", "rgba(239, 68, 68, 0.28)", "#ef4444"],
];
const _CTX_RATINGS = [
  ["positive", "ctx_rating_positive", "Positive", "#22c55e"],
  ["neutral", "ctx_rating_neutral", "Neutral", "#eab308"],
  ["negative", "ctx_rating_negative", "Negative", "#ef4444"],
];

function _ctxExec(command, value) {
  try {
    return document.execCommand(command, false, value);
  } catch (e) {
    return false;
  }
}

function _ctxToast(type, title, msg, ms) {
  showToast(type, title, msg, ms);
}

/** Writes `text` to the web clipboard; on failure an information toast names the keyboard. */
function _ctxCopyToWebClipboard(text) {
  const fail = () => _ctxToast("info", t("ctx_copy"), t("ctx_copy_keyboard"));
  try {
    const clip = navigator.clipboard;
    if (!clip || typeof clip.writeText !== "function") return fail();
    Promise.resolve(clip.writeText(String(text))).catch(fail);
  } catch (e) {
    fail();
  }
}

function _ctxFocusLater(find) {
  const run = () => {
    const el = find();
    if (el && typeof el.focus === "function") el.focus();
  };
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => requestAnimationFrame(run));
  else setTimeout(run, 0);
}

// --- Selections --------------------------------------------------------------------------------

/** What a text field holds selected, and how to give that selection back. */
function _ctxFieldSelection(field) {
  if (field.tagName === "TEXTAREA" || field.tagName === "INPUT") {
    const start = field.selectionStart;
    const end = field.selectionEnd;
    return {
      text: field.value.slice(start, end),
      restore() {
        field.focus({ preventScroll: true });
        try {
          field.setSelectionRange(start, end);
        } catch (e) {
          /* the field changed type */
        }
      },
      replace(text) {
        this.restore();
        const ok = _ctxExec("insertText", text);
        if (!ok || field.value.slice(start, start + text.length) !== text) {
          field.setRangeText(text, start, end, "end");
          field.dispatchEvent(new Event("input", { bubbles: true }));
        }
      },
    };
  }
  const sel = window.getSelection();
  const range =
    sel && sel.rangeCount && field.contains(sel.getRangeAt(0).commonAncestorContainer)
      ? sel.getRangeAt(0).cloneRange()
      : null;
  return _ctxRangeSelection(field, range);
}

function _ctxRangeSelection(root, range) {
  return {
    text: range ? range.toString() : "",
    range,
    restore() {
      root.focus({ preventScroll: true });
      if (!range) return;
      const sel = window.getSelection();
      sel.removeAllRanges();
      sel.addRange(range);
    },
    replace(text) {
      this.restore();
      if (!_ctxExec("insertText", text) && range) {
        range.deleteContents();
        const node = document.createTextNode(text);
        range.insertNode(node);
        range.setStartAfter(node);
        range.collapse(true);
        const sel = window.getSelection();
        sel.removeAllRanges();
        sel.addRange(range);
        root.dispatchEvent(new Event("input", { bubbles: true }));
      }
    },
  };
}

function _ctxReadOnly(field) {
  if (field.tagName === "TEXTAREA" || field.tagName === "INPUT") return !!field.readOnly;
  return !field.isContentEditable && field.getAttribute("contenteditable") !== "true";
}

/** The word under the pointer in an editor: letters and combining marks, at least 2 of them. */
function ctxWordAtPoint(root, x, y) {
  let node = null;
  let offset = 0;
  if (typeof document.caretRangeFromPoint === "function") {
    const r = document.caretRangeFromPoint(x, y);
    if (r) {
      node = r.startContainer;
      offset = r.startOffset;
    }
  } else if (typeof document.caretPositionFromPoint === "function") {
    const p = document.caretPositionFromPoint(x, y);
    if (p) {
      node = p.offsetNode;
      offset = p.offset;
    }
  }
  if (!node || node.nodeType !== 3 || !root.contains(node)) return null;
  return ctxWordInText(node, offset);
}

/** The word around `offset` in a text node, as { word, range }, or null. */
function ctxWordInText(node, offset) {
  const text = node.data;
  const isWordChar = (ch) => /[\p{L}\p{M}]/u.test(ch);
  let start = offset;
  let end = offset;
  while (start > 0 && isWordChar(text[start - 1])) start--;
  while (end < text.length && isWordChar(text[end])) end++;
  const word = text.slice(start, end);
  if (Array.from(word).length < 2) return null;
  const range = document.createRange();
  range.setStart(node, start);
  range.setEnd(node, end);
  return { word, range };
}

// --- Spelling ----------------------------------------------------------------------------------

/**
 * The spelling rows for `word`: the checker's suggestions, else (for an incorrect word) the
 * system dictionary's, added to the open menu when the host answers, marked as from it.
 */
function _ctxDictionarySlot(word, replace, disabled) {
  const slot = document.createElement("div");
  slot.className = "ctx-slot";
  slot.hidden = true;

  spellDictionarySuggestions(word).then((list) => {
    if (!list.length || !slot.isConnected) return;
    const menu = slot.parentNode;
    // The late suggestions are a group of their own: a separator follows them.
    ctxAppendItems(
      menu,
      list
        .map((s) => ({
          icon: "spell",
          label: s,
          shortcut: t("ctx_dict_title"),
          source: "dictionary",
          disabled,
          onClick: () => replace(s),
        }))
        .concat([CTX_SEPARATOR]),
      slot,
    );
    ctxReplaceMenu();
  });
  return slot;
}

/** A toolbar tip without its "(Ctrl+Z)": the menu shows the keys in their own column. */
function _ctxPlainLabel(label) {
  return String(label).replace(/\s*\([^()]*\+[^()]*\)\s*$/, "");
}

function _ctxSpellCheck(word) {
  if (typeof VeskSpell !== "object" || !VeskSpell) return null;
  return VeskSpell.getSuggestions(word);
}

function _ctxAddWord(word) {
  if (typeof VeskSpell !== "object" || !VeskSpell) return;
  VeskSpell.addUserWord(word);
  _ctxToast("success", t("ctx_dict_title"), t("ctx_dict_word_added", { word: String(word).trim() }), 2500);
}

// --- 1. Text field -----------------------------------------------------------------------------

function _ctxTextFieldMenu(field) {
  const sel = _ctxFieldSelection(field);
  const readOnly = _ctxReadOnly(field);
  const hasSel = sel.text.length > 0;
  const items = [];
  if (hasSel && typeof VeskSpell === "object") {
    const check = _ctxSpellCheck(sel.text);
    for (const s of check.suggestions) {
      items.push({ icon: "spell", label: s, disabled: readOnly, onClick: () => sel.replace(s) });
    }
    if (!check.isCorrect && !check.suggestions.length && !readOnly && /^\p{L}{2,}$/u.test(sel.text)) {
      items.push({ custom: _ctxDictionarySlot(sel.text, (s) => sel.replace(s), readOnly) });
    }
    if (check.suggestions.length) items.push(CTX_SEPARATOR);
    if (/^\p{L}+$/u.test(sel.text)) {
      items.push({
        icon: "plus",
        label: t("ctx_add_dict"),
        onClick: () => _ctxAddWord(sel.text),
      });
    }
    // The spelling rows end with a separator before the clipboard ones.
    const last = items[items.length - 1];
    if (items.length && last !== CTX_SEPARATOR && !(last && last.custom)) items.push(CTX_SEPARATOR);
  }
  const copy = () =>
    Promise.resolve(writeClipboardText(sel.text)).then((ok) => {
      if (ok) return true;
      sel.restore();
      return _ctxExec("copy");
    });
  items.push(
    {
      icon: "cut",
      label: t("ctx_cut"),
      shortcut: "Ctrl+X",
      disabled: !hasSel || readOnly,
      onClick: () =>
        copy().then((ok) => {
          if (ok) sel.replace("");
        }),
    },
    { icon: "copy", label: t("ctx_copy"), shortcut: "Ctrl+C", disabled: !hasSel, onClick: copy },
    {
      icon: "paste",
      label: t("ctx_paste"),
      shortcut: "Ctrl+V",
      disabled: readOnly,
      onClick: () =>
        Promise.resolve(readClipboardText()).then((text) => {
          if (typeof text === "string" && text) return sel.replace(text);
          sel.restore();
          _ctxToast("info", t("ctx_paste"), t("ctx_paste_keyboard"));
        }),
    },
    CTX_SEPARATOR,
    {
      icon: "undo",
      label: _ctxPlainLabel(t("tb_undo")),
      shortcut: "Ctrl+Z",
      disabled: readOnly,
      onClick: () => {
        sel.restore();
        _ctxExec("undo");
      },
    },
    {
      icon: "redo",
      label: _ctxPlainLabel(t("tb_redo")),
      shortcut: "Ctrl+Y",
      disabled: readOnly,
      onClick: () => {
        sel.restore();
        _ctxExec("redo");
      },
    },
    {
      icon: "text",
      label: t("ctx_select_all"),
      shortcut: "Ctrl+A",
      onClick: () => {
        field.focus({ preventScroll: true });
        if (typeof field.select === "function") field.select();
        else {
          const r = document.createRange();
          r.selectNodeContents(field);
          const s = window.getSelection();
          s.removeAllRanges();
          s.addRange(r);
        }
      },
    },
  );
  if (hasSel && !readOnly) {
    const locale = getLocaleTag();
    items.push(
      CTX_SEPARATOR,
      { icon: "heading", label: t("ctx_uppercase"), onClick: () => sel.replace(sel.text.toLocaleUpperCase(locale)) },
      { icon: "notes", label: t("ctx_lowercase"), onClick: () => sel.replace(sel.text.toLocaleLowerCase(locale)) },
    );
  }
  return items;
}

// --- 2. Note image -----------------------------------------------------------------------------

const _CTX_IMAGE_PLACES = [
  [
    "note_img_left_text_beside",
    "arrowLeft",
    "float: left; width: 40%; max-width: 100%; height: auto; margin: 8px 20px 12px 0;",
  ],
  [
    "note_img_center",
    "overview",
    "float: none; width: 100%; max-width: 100%; height: auto; margin: 16px auto; display: block;",
  ],
  [
    "note_img_right_text_beside",
    "arrowRight",
    "float: right; width: 40%; max-width: 100%; height: auto; margin: 8px 0 12px 20px;",
  ],
];

function _ctxPlaceImage(img, editor, style) {
  if (!img.isConnected) return;
  const copy = img.cloneNode(false);
  copy.setAttribute("style", style);
  replaceNoteNode(editor, img, copy.outerHTML);
  saveSelectedNote();
}

function _ctxImageMenu(img, editor) {
  const items = [{ header: t("image_edit") }];
  for (const [labelKey, icon, style] of _CTX_IMAGE_PLACES)
    items.push({ icon, label: t(labelKey), onClick: () => _ctxPlaceImage(img, editor, style) });
  items.push(
    { icon: "settings", label: t("image_edit"), onClick: () => openNoteImageEditor(img) },
    {
      icon: "copy",
      label: t("ctx_copy"),
      onClick: () => {
        selectNoteNode(editor, img);
        _ctxExec("copy");
      },
    },
    {
      icon: "trash",
      label: t("image_remove"),
      danger: true,
      onClick: () => {
        if (!img.isConnected) return;
        selectNoteNode(editor, img);
        if (!_ctxExec("delete")) img.remove();
        saveSelectedNote();
      },
    },
  );
  return items;
}

// --- 3-5. Routine, goal, general note ------------------------------------------------------------

function _ctxFindIn(list, id) {
  return Array.isArray(list) ? list.find((x) => x && String(x.id) === String(id)) : null;
}

function _ctxRoutineMenu(id) {
  const routine = _ctxFindIn(typeof S === "object" && S ? S.routines : null, id);
  if (!routine) return [];
  const card = () =>
    Array.from(document.querySelectorAll(".routine-card[data-routine-id]")).find(
      (c) => c.getAttribute("data-routine-id") === String(id),
    );
  return [
    { header: routine.name || "" },
    {
      icon: "eye",
      label: t("ctx_routine_expand"),
      onClick: () => toggleRoutineExpand(id),
    },
    {
      icon: "plus",
      label: t("routine_add_task"),
      onClick: () => {
        const c = card();
        if (c && !c.classList.contains("expanded")) toggleRoutineExpand(id);
        _ctxFocusLater(() => {
          const now = card();
          return now ? now.querySelector('input[type="text"], input:not([type])') : null;
        });
      },
    },
    {
      icon: "copy",
      label: t("ctx_copy_name"),
      onClick: () => _ctxCopyToWebClipboard(routine.name || ""),
    },
    {
      icon: "trash",
      label: t("routine_delete_btn"),
      danger: true,
      onClick: () => deleteRoutine(id),
    },
  ];
}

function _ctxGoalMenu(id) {
  const goal = _ctxFindIn(typeof S === "object" && S ? S.goals : null, id);
  if (!goal) return [];
  return [
    { header: goal.name || goal.title || "" },
    { icon: "eye", label: t("goal_stats_overview"), onClick: () => openGoalStats(id) },
    {
      icon: "copy",
      label: t("ctx_copy_name"),
      onClick: () => _ctxCopyToWebClipboard(goal.name || goal.title || ""),
    },
    { icon: "trash", label: t("goal_delete_btn"), danger: true, onClick: () => deleteGoal(id) },
  ];
}

function _ctxGeneralNoteMenu(id) {
  const note = _ctxFindIn(typeof S === "object" && S ? S.generalNotes : null, id);
  if (!note) return [];
  const select = () => selectGeneralNote(id);
  const title = String(note.title || "").trim();
  return [
    { header: title || t("general_note_untitled") },
    { icon: "notes", label: t("general_note_open"), onClick: select },
    {
      icon: "check",
      label: note.pinned ? t("general_note_unpin_long") : t("general_note_pin_long"),
      onClick: () => {
        select();
        pinGeneralNote();
      },
    },
    {
      icon: "copy",
      label: t("general_note_duplicate_long"),
      onClick: () => {
        select();
        duplicateGeneralNote();
      },
    },
    { icon: "plus", label: t("general_note_new"), onClick: () => createGeneralNote() },
    CTX_SEPARATOR,
    {
      icon: "trash",
      label: t("general_note_delete"),
      danger: true,
      onClick: () => {
        select();
        deleteGeneralNote();
      },
    },
  ];
}

// --- 6. Link -------------------------------------------------------------------------------------

/** The address a link may be given: absolute, with the scheme http, https or mailto; else null. */
function ctxLinkAddress(answer) {
  if (typeof answer !== "string" || !answer.trim()) return null;
  let url;
  try {
    url = new URL(answer.trim());
  } catch (e) {
    return null;
  }
  return ["https:", "http:", "mailto:"].includes(url.protocol) ? url.href : null;
}

function _ctxLinkMenu(link, editor) {
  const href = link.getAttribute("href") || "";
  const items = [
    {
      icon: "arrowRight",
      label: t("link_open"),
      shortcut: t("shortcut_ctrl_click"),
      onClick: () => openVeskLink(href),
    },
    { icon: "copy", label: t("ctx_copy_link"), onClick: () => _ctxCopyToWebClipboard(href) },
  ];
  if (editor) {
    const selectText = () => {
      const range = document.createRange();
      range.selectNodeContents(link);
      editor.focus({ preventScroll: true });
      const sel = window.getSelection();
      sel.removeAllRanges();
      sel.addRange(range);
    };
    items.push(
      {
        icon: "notes",
        label: t("link_edit_address"),
        onClick: () => {
          const asked = askText({
            title: t("link_address"),
            value: href,
            inputType: "url",
            validate: (v) => (ctxLinkAddress(v) ? "" : t("link_address_invalid")),
          });
          asked.then((answer) => {
            const address = ctxLinkAddress(answer);
            if (!address || !link.isConnected) return;
            selectText();
            rememberNoteSelection(editor);
            if (!_ctxExec("createLink", address)) link.setAttribute("href", address);
            saveSelectedNote();
          });
        },
      },
      {
        icon: "clearFormat",
        label: t("link_remove"),
        onClick: () => {
          if (!link.isConnected) return;
          selectText();
          if (!_ctxExec("unlink")) link.replaceWith(...link.childNodes);
          saveSelectedNote();
        },
      },
    );
  }
  return items;
}

// --- 7. Task -------------------------------------------------------------------------------------

function _ctxTaskMenu(id) {
  const task = findTask(id);
  if (!task) return [];
  const day = activeDayKey();
  const done = isCompleted(task, day);
  const priority = ["high", "normal", "low"].includes(task.priority) ? task.priority : "normal";
  const prioIcon = (p) => (p === priority ? (p === "high" ? "priorityHigh" : "priorityNormal") : "priorityLow");
  return [
    { header: ctxHeaderName(task.name) },
    done
      ? { icon: "undo", label: t("ctx_reopen"), onClick: () => toggleTaskDate(id, day) }
      : { icon: "check", label: t("ctx_complete"), onClick: () => toggleTaskDate(id, day) },
    { icon: "focus", label: t("ctx_focus"), onClick: () => openFocusWithTask(id) },
    CTX_SEPARATOR,
    { header: t("settings_alert_mode") },
    {
      icon: "check",
      label: t("settings_alert_notification"),
      onClick: () => setTaskAlertMode(id, "notification"),
    },
    {
      icon: "focus",
      label: t("settings_alert_alarm"),
      disabled: !task.scheduledTime,
      onClick: () => setTaskAlertMode(id, "alarm"),
    },
    CTX_SEPARATOR,
    { header: t("ctx_priority") },
    { icon: prioIcon("high"), label: t("ctx_priority_high"), onClick: () => setTaskPriority(id, "high") },
    {
      icon: prioIcon("normal"),
      label: t("ctx_priority_normal"),
      onClick: () => setTaskPriority(id, "normal"),
    },
    { icon: prioIcon("low"), label: t("ctx_priority_low"), onClick: () => setTaskPriority(id, "low") },
    CTX_SEPARATOR,
    { icon: "copy", label: t("ctx_copy_name"), shortcut: "Ctrl+C", onClick: () => copyTaskName(id) },
    { icon: "plus", label: t("ctx_add_subtask"), onClick: () => promptAddSubtask(id) },
    CTX_SEPARATOR,
    { icon: "today", label: t("ctx_move_today"), onClick: () => moveTaskToToday(id) },
    {
      icon: "arrowRight",
      label: t("ctx_move_tomorrow"),
      onClick: () => moveTaskToTomorrow(id),
    },
    { icon: "template", label: t("ctx_save_template"), onClick: () => saveTaskAsTemplate(id) },
    CTX_SEPARATOR,
    { icon: "trash", label: t("ctx_delete_task"), danger: true, onClick: () => deleteTask(id) },
  ];
}

// --- 8. Day --------------------------------------------------------------------------------------

/** "Segunda-feira, 14 de dez." style header: long weekday, day number, short month. */
function ctxDayHeader(dateStr) {
  const [y, m, d] = dateStr.split("-").map(Number);
  let text;
  try {
    text = new Intl.DateTimeFormat(getLocaleTag(), { weekday: "long", day: "numeric", month: "short" }).format(
      new Date(y, m - 1, d, 12),
    );
  } catch (e) {
    text = dateStr;
  }
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function _ctxRatingRow(dateStr) {
  const row = document.createElement("div");
  row.className = "ctx-rating-row";
  const current = typeof S === "object" && S && S.dayRatings ? S.dayRatings[dateStr] : null;
  for (const [value, key, english, colour] of _CTX_RATINGS) {
    const btn = document.createElement("button");
    btn.type = "button";
    btn.className = "ctx-rating-btn";
    btn.tabIndex = -1;
    btn.setAttribute("role", "menuitemradio");
    btn.setAttribute("aria-checked", current === value ? "true" : "false");
    btn.dataset.rating = value;
    const dot = document.createElement("span");
    dot.className = "ctx-dot";
    dot.style.background = colour;
    const label = document.createElement("span");
    label.textContent = t(key, english);
    btn.append(dot, label);
    btn.addEventListener("click", (e) => {
      e.stopPropagation();
      setContextRating(dateStr, value);
      closeContextMenu();
    });
    row.appendChild(btn);
  }
  return row;
}

function _ctxDayMenu(dateStr) {
  return [
    { header: ctxDayHeader(dateStr) },
    { icon: "search", label: t("ctx_day_details"), onClick: () => openDayDetail(dateStr) },
    {
      icon: "plus",
      label: t("ctx_new_task_day"),
      onClick: () => {
        goToDay(dateStr);
        _ctxFocusLater(() => document.getElementById("task-input"));
      },
    },
    { icon: "notes", label: t("ctx_open_notes_day"), onClick: () => openNotes(dateStr) },
    CTX_SEPARATOR,
    { header: t("ctx_day_rating") },
    { custom: _ctxRatingRow(dateStr) },
  ];
}

// --- 9. Note editor ------------------------------------------------------------------------------

function _ctxSwatches(titleKey, titleEnglish, colours, command, editor, target) {
  const box = document.createElement("div");
  box.className = "ctx-colors";
  const title = document.createElement("div");
  title.className = "ctx-header";
  title.textContent = t(titleKey, titleEnglish);
  const row = document.createElement("div");
  row.className = "ctx-swatch-row";
  for (const [key, english, value, solid] of colours) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "ctx-swatch" + (value === "inherit" || value === "transparent" ? " ctx-swatch-none" : "");
    b.tabIndex = -1;
    const name = t(key, english);
    b.title = name;
    b.setAttribute("aria-label", name);
    b.setAttribute("data-tooltip", name);
    if (value !== "inherit" && value !== "transparent") b.style.background = solid || value;
    b.addEventListener("click", (e) => {
      e.stopPropagation();
      closeContextMenu();
      target.restore();
      rememberNoteSelection(editor);
      applyNoteColor(editor, command, value);
    });
    row.appendChild(b);
  }
  box.append(title, row);
  return box;
}

function _ctxNoteEditorMenu(editor, event) {
  const sel = window.getSelection();
  const current =
    sel && sel.rangeCount && !sel.getRangeAt(0).collapsed && editor.contains(sel.getRangeAt(0).commonAncestorContainer)
      ? sel.getRangeAt(0).cloneRange()
      : null;
  let word = current ? current.toString().trim() : "";
  let wordRange = current;
  if (!word && event && !event.keyboard) {
    const found = ctxWordAtPoint(editor, event.clientX, event.clientY);
    if (found) {
      word = found.word;
      wordRange = found.range;
    }
  } else if (
    !word &&
    sel &&
    sel.rangeCount &&
    sel.anchorNode &&
    sel.anchorNode.nodeType === 3 &&
    editor.contains(sel.anchorNode)
  ) {
    const found = ctxWordInText(sel.anchorNode, sel.anchorOffset);
    if (found) {
      word = found.word;
      wordRange = found.range;
    }
  }
  const target = _ctxRangeSelection(editor, current || wordRange);
  const save = () => saveSelectedNote();
  const items = [];
  if (word) {
    const replaceWord = (s) => {
      _ctxRangeSelection(editor, wordRange).replace(s);
      save();
    };
    items.push({ header: t("ctx_spelling_suggestions") + ': "' + word + '"' });
    const check = _ctxSpellCheck(word) || { isCorrect: true, suggestions: [] };
    if (check.suggestions.length) {
      for (const s of check.suggestions) items.push({ icon: "spell", label: s, onClick: () => replaceWord(s) });
      items.push(
        CTX_SEPARATOR,
        { icon: "plus", label: t("ctx_add_dict"), onClick: () => _ctxAddWord(word) },
        {
          icon: "undo",
          label: t("ctx_ignore_word"),
          onClick: () => {
            if (typeof VeskSpell === "object") VeskSpell.ignoreWord(word);
          },
        },
      );
    } else {
      items.push({
        icon: "spell",
        label: check.isCorrect ? t("ctx_spelling_none") : t("ctx_spelling_unknown"),
        onClick: () => {},
      });
      if (!check.isCorrect) items.push({ custom: _ctxDictionarySlot(word, replaceWord, false) });
      items.push({ icon: "plus", label: t("ctx_add_dict"), onClick: () => _ctxAddWord(word) });
    }
    items.push(CTX_SEPARATOR);
  }
  const cell = event && event.target && event.target.closest ? event.target.closest("td, th") : null;
  if (cell && editor.contains(cell)) {
    for (const a of noteTableActions(cell)) {
      items.push({
        icon: /delete$/.test(a.action) ? "trash" : "plus",
        label: a.label,
        danger: a.action === "table-delete",
        onClick: a.run,
      });
    }
    items.push(CTX_SEPARATOR);
  }
  const format = (command, value) => () => {
    target.restore();
    _ctxExec("styleWithCSS", true);
    _ctxExec(command, value);
    save();
  };
  const copy = () =>
    Promise.resolve(writeClipboardText(target.text)).then((ok) => {
      if (ok) return true;
      target.restore();
      return _ctxExec("copy");
    });
  items.push(
    {
      icon: "undo",
      label: _ctxPlainLabel(t("tb_undo")),
      shortcut: "Ctrl+Z",
      onClick: () => {
        target.restore();
        _ctxExec("undo");
        save();
      },
    },
    {
      icon: "redo",
      label: _ctxPlainLabel(t("tb_redo")),
      shortcut: "Ctrl+Y",
      onClick: () => {
        target.restore();
        _ctxExec("redo");
        save();
      },
    },
    {
      icon: "text",
      label: t("ctx_select_all"),
      shortcut: "Ctrl+A",
      onClick: () => {
        const r = document.createRange();
        r.selectNodeContents(editor);
        _ctxRangeSelection(editor, r).restore();
      },
    },
    {
      icon: "notes",
      label: t("color_continue_default"),
      onClick: () => {
        target.restore();
        const s = window.getSelection();
        if (s.rangeCount) s.collapseToEnd();
        _ctxExec("styleWithCSS", true);
        _ctxExec("foreColor", getComputedStyle(editor).color || "inherit");
        _ctxExec("hiliteColor", "transparent");
        rememberNoteSelection(editor);
      },
    },
    {
      icon: "plus",
      label: t("tb_image"),
      onClick: () => {
        target.restore();
        rememberNoteSelection(editor);
        triggerNoteImageUpload();
      },
    },
    CTX_SEPARATOR,
    { custom: _ctxSwatches("ctx_text_color", "Text Color", _CTX_TEXT_COLORS, "foreColor", editor, target) },
    { custom: _ctxSwatches("ctx_highlight_color", "Highlight Color", _CTX_HIGHLIGHTS, "hiliteColor", editor, target) },
    CTX_SEPARATOR,
    {
      icon: "cut",
      label: t("ctx_cut"),
      shortcut: "Ctrl+X",
      onClick: () =>
        copy().then((ok) => {
          if (!ok) return;
          target.restore();
          _ctxExec("delete");
          save();
        }),
    },
    { icon: "copy", label: t("ctx_copy"), shortcut: "Ctrl+C", onClick: copy },
    {
      icon: "paste",
      label: t("ctx_paste"),
      shortcut: "Ctrl+V",
      onClick: () =>
        Promise.resolve(readClipboardText()).then((text) => {
          target.restore();
          if (typeof text === "string" && text) _ctxExec("insertText", text);
          else _ctxExec("paste");
          save();
        }),
    },
    CTX_SEPARATOR,
    { icon: "bold", label: t("ctx_bold"), shortcut: "Ctrl+B", onClick: format("bold") },
    { icon: "italic", label: t("ctx_italic"), shortcut: "Ctrl+I", onClick: format("italic") },
    { icon: "underline", label: t("ctx_underline"), shortcut: "Ctrl+U", onClick: format("underline") },
    {
      icon: "strikethrough",
      label: t("ctx_strikethrough"),
      shortcut: "Ctrl+Shift+X",
      onClick: format("strikeThrough"),
    },
    CTX_SEPARATOR,
    { icon: "heading", label: t("ctx_h1"), onClick: format("formatBlock", "<H1>") },
    { icon: "heading", label: t("ctx_h2"), onClick: format("formatBlock", "<H2>") },
    { icon: "quote", label: t("ctx_quote"), onClick: format("formatBlock", "<BLOCKQUOTE>") },
    { icon: "code", label: t("ctx_code"), onClick: format("formatBlock", "<PRE>") },
    { icon: "list", label: t("ctx_bullet_list"), onClick: format("insertUnorderedList") },
    { icon: "numList", label: t("ctx_num_list"), onClick: format("insertOrderedList") },
    { icon: "clearFormat", label: t("ctx_clear_format"), onClick: format("removeFormat") },
    CTX_SEPARATOR,
    {
      icon: "clock",
      label: t("ctx_insert_datetime"),
      onClick: () => {
        let stamp;
        try {
          stamp = new Intl.DateTimeFormat(getLocaleTag(), { dateStyle: "short", timeStyle: "short" }).format(
            new Date(),
          );
        } catch (e) {
          stamp = new Date().toLocaleString();
        }
        target.restore();
        _ctxExec("insertText", stamp + " — ");
        save();
      },
    },
  );
  return items;
}

// --- 10. Focus view, 11. background --------------------------------------------------------------

function _ctxFocusMenu() {
  const clockPane = document.getElementById("focus-clock-pane");
  const onClock = !!(clockPane && !clockPane.classList.contains("hidden"));
  const items = [{ header: onClock ? t("focus_tab_clock") : t("focus_tab_focus") }];
  if (!onClock && isFocusTimerActive()) {
    const paused = isFocusPaused();
    items.push(
      paused
        ? { icon: "play", label: t("focus_resume"), shortcut: "Espaço", onClick: () => togglePause() }
        : { icon: "pause", label: t("focus_pause"), shortcut: "Espaço", onClick: () => togglePause() },
      { icon: "plus", label: t("ctx_focus_add_5m"), onClick: () => addFocusMinutes(5) },
      { icon: "stop", label: t("focus_stop"), danger: true, onClick: () => endFocus() },
      CTX_SEPARATOR,
    );
  }
  const hidden = isFocusZenHidden();
  items.push(
    hidden
      ? {
          icon: "eye",
          label: t("focus_show_all"),
          shortcut: "Z",
          onClick: () => toggleFocusZenHideAll(),
        }
      : {
          icon: "eyeOff",
          label: t("focus_hide_all"),
          shortcut: "Z",
          onClick: () => toggleFocusZenHideAll(),
        },
    onClick(onClock),
    CTX_SEPARATOR,
    {
      icon: "arrowLeft",
      label: t("ctx_focus_exit"),
      shortcut: "Esc",
      onClick: () => exitFocusView(),
    },
  );
  return items;

  function onClick(clock) {
    return clock
      ? { icon: "focus", label: t("focus_tab_focus"), onClick: () => switchFocusTab("focus") }
      : { icon: "clock", label: t("focus_tab_clock"), onClick: () => switchFocusTab("clock") };
  }
}

function _ctxBackgroundMenu() {
  const sel = window.getSelection();
  const text = sel ? sel.toString() : "";
  const items = [
    { icon: "notes", label: t("general_notes_title"), onClick: () => openGeneralNotes() },
    {
      icon: "plus",
      label: t("general_note_new_long"),
      onClick: () => {
        openGeneralNotes();
        createGeneralNote();
      },
    },
    CTX_SEPARATOR,
  ];
  if (text) {
    items.push(
      {
        icon: "copy",
        label: t("ctx_copy"),
        onClick: () => {
          try {
            const clip = navigator.clipboard;
            if (clip && typeof clip.writeText === "function") {
              Promise.resolve(clip.writeText(text)).catch(() => _ctxExec("copy"));
              return;
            }
          } catch (e) {
            /* falls back below */
          }
          _ctxExec("copy");
        },
      },
      CTX_SEPARATOR,
    );
  }
  items.push(
    { icon: "today", label: t("ctx_go_today"), onClick: () => goToToday() },
    {
      icon: "plus",
      label: t("ctx_new_task"),
      onClick: () => {
        setView("main");
        _ctxFocusLater(() => document.getElementById("task-input"));
      },
    },
    { icon: "focus", label: t("ctx_focus_mode"), onClick: () => openFocusPicker() },
    { icon: "overview", label: t("ctx_overview"), onClick: () => openOverview() },
    { icon: "notes", label: t("ctx_month_notes"), onClick: () => openNotes() },
    CTX_SEPARATOR,
    { icon: "settings", label: t("ctx_settings"), onClick: () => openSettings() },
  );
  return items;
}

/** The items for a target chosen by chooseContextTarget. */
export function buildContextMenuItems(chosen, event) {
  switch (chosen.kind) {
    case "text":
      return _ctxTextFieldMenu(chosen.el);
    case "image":
      return _ctxImageMenu(chosen.el, chosen.editor);
    case "routine":
      return _ctxRoutineMenu(chosen.id);
    case "goal":
      return _ctxGoalMenu(chosen.id);
    case "general-note":
      return _ctxGeneralNoteMenu(chosen.id);
    case "link":
      return _ctxLinkMenu(chosen.el, chosen.editor);
    case "task":
      return _ctxTaskMenu(chosen.id);
    case "day":
      return _ctxDayMenu(chosen.date);
    case "editor":
      return _ctxNoteEditorMenu(chosen.el, event);
    case "focus":
      return _ctxFocusMenu();
    default:
      return _ctxBackgroundMenu();
  }
}
