// Quick add in the new-task form: the chips under the name field for what its words set, their
// dismissal (mouse and keyboard, announced), which controls the user set by hand since the last
// Add, and the choices Add reads in place of those controls.

import { getLocale, t } from "../core/i18n.js";
import { settings } from "../core/state.js";
import { escAttr, escHtml, fmtDate, today } from "../core/utils.js";
import { CATEGORY_COLORS, getAllCategories } from "./categories.js";
import { parseQuickAdd, quickAddName } from "./quick-add.js";

// The form control each kind of token stands for.
const _QA_CONTROLS = {
  date: "task-date",
  time: "task-time",
  category: "task-category",
  priority: "task-priority",
  recur: "task-recur",
};
const _QA_DAY_KEYS = {
  mon: "day_seg",
  tue: "day_ter",
  wed: "day_qua",
  thu: "day_qui",
  fri: "day_sex",
  sat: "day_sab",
  sun: "day_dom",
};
const _QA_RECUR_KEYS = { daily: "task_recur_daily", weekdays: "task_recur_weekdays", weekend: "task_recur_weekend" };
const _QA_ICONS = {
  date: '<rect x="3.5" y="4.5" width="17" height="16" rx="3"/><path d="M3.5 9.5h17M8 2.5v4M16 2.5v4"/>',
  time: '<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/>',
  category: '<path d="M4 4h7l9 9-7 7-9-9z"/><circle cx="8" cy="8" r="1.5"/>',
  priority: '<path d="M5 21V4M5 4h12l-2 4 2 4H5"/>',
  recur: '<path d="M4 12a8 8 0 0 1 13.7-5.7L20 8.5M20 4v4.5h-4.5M20 12a8 8 0 0 1-13.7 5.7L4 15.5M4 20v-4.5h4.5"/>',
};
const _QA_ANNOUNCE_MS = 700;

// Dismissed tokens ("kind:value") and controls changed by hand, both until the next Add.
const _qaDismissed = new Set();
const _qaTouched = new Set();
let _qaAnnounceTimer = 0;
let _qaLastSpoken = "";

function _qaEl(id) {
  return document.getElementById(id);
}

function _qaOn() {
  return !settings || settings.quickAdd !== false;
}

function _qaTokenKey(tok) {
  return tok.kind + ":" + tok.value;
}

/** The tokens of the name field now, each marked dismissed and/or overridden by a control. */
function _qaTokens() {
  const input = _qaEl("task-input");
  if (!_qaOn() || !input) return [];
  const tokens = parseQuickAdd(input.value, { lang: getLocale(), today: today(), categories: getAllCategories() });
  return tokens.map((tok) => ({
    ...tok,
    dismissed: _qaDismissed.has(_qaTokenKey(tok)),
    // A day of the text means "Specific day": a recurrence chosen by hand keeps its own days.
    overridden: _qaTouched.has(_QA_CONTROLS[tok.kind]) || (tok.kind === "date" && _qaTouched.has("task-recur")),
  }));
}

/**
 * What Add takes from the name, or null when quick add is off or found nothing: the name without
 * the recognised words (a dismissed one stays) and the values that stand in for the controls,
 * by control id. A control set by hand keeps its own value.
 */
export function quickAddChoices() {
  const live = _qaTokens().filter((tok) => !tok.dismissed);
  if (!live.length) return null;
  const values = {};
  for (const tok of live) {
    if (tok.overridden) continue;
    values[_QA_CONTROLS[tok.kind]] = tok.value;
    if (tok.kind === "date") values["task-recur"] = "specific";
  }
  return { name: quickAddName(_qaEl("task-input").value, live), values };
}

// --- Chips ------------------------------------------------------------------------------------

function _qaDateLabel(key) {
  const [ty, tm, td] = today().split("-").map(Number);
  if (key === today()) return t("today");
  if (key === fmtDate(new Date(ty, tm - 1, td + 1, 12))) return t("tomorrow");
  const [y, m, d] = key.split("-").map(Number);
  const withYear = y !== ty ? { year: "numeric" } : {};
  try {
    return new Intl.DateTimeFormat(t("misc_locale"), {
      weekday: "short",
      day: "numeric",
      month: "short",
      ...withYear,
    }).format(new Date(y, m - 1, d, 12));
  } catch (e) {
    return key;
  }
}

function _qaValueLabel(tok) {
  switch (tok.kind) {
    case "date":
      return _qaDateLabel(tok.value);
    case "category": {
      const cat = getAllCategories().find((c) => String(c.id) === tok.value);
      return cat ? cat.name : tok.value;
    }
    case "priority":
      return t("task_priority_" + tok.value);
    case "recur":
      return t(_QA_RECUR_KEYS[tok.value] || _QA_DAY_KEYS[tok.value]);
    default:
      return tok.value;
  }
}

function _qaChipHtml(tok) {
  const kind = t("quick_kind_" + tok.kind);
  const value = _qaValueLabel(tok);
  const dot =
    tok.kind === "category"
      ? '<span class="quick-chip-dot" style="background:' +
        escAttr(CATEGORY_COLORS[tok.value] || "var(--accent)") +
        '"></span>'
      : '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false">' + _QA_ICONS[tok.kind] + "</svg>";
  const note = tok.overridden ? '<span class="quick-chip-note">' + escHtml(t("quick_chip_overridden")) + "</span>" : "";
  const keep = t("quick_chip_keep", { token: tok.text.trim() });
  return (
    '<span class="quick-chip quick-chip-' +
    tok.kind +
    (tok.overridden ? " is-overridden" : "") +
    '" role="listitem" data-token="' +
    escAttr(_qaTokenKey(tok)) +
    '" data-text="' +
    escAttr(tok.text.trim()) +
    '"' +
    (tok.overridden ? ' title="' + escAttr(t("quick_chip_overridden")) + '"' : "") +
    ">" +
    dot +
    '<span class="quick-chip-kind">' +
    escHtml(kind) +
    '</span><span class="quick-chip-value">' +
    escHtml(value) +
    "</span>" +
    note +
    '<button type="button" class="quick-chip-x" aria-label="' +
    escAttr(keep) +
    '" title="' +
    escAttr(keep) +
    '"><svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M7 7l10 10M17 7L7 17"/></svg></button></span>'
  );
}

function _qaSay(text) {
  const status = _qaEl("task-quick-status");
  if (status) status.textContent = text;
}

// The chips are read out a moment after typing stops, and only when they changed.
function _qaAnnounceLater(shown) {
  clearTimeout(_qaAnnounceTimer);
  const text = shown.length
    ? t("quick_status", {
        list: shown.map((tok) => t("quick_kind_" + tok.kind) + " " + _qaValueLabel(tok)).join(", "),
      })
    : "";
  _qaAnnounceTimer = setTimeout(() => {
    if (text === _qaLastSpoken) return;
    _qaLastSpoken = text;
    if (text) _qaSay(text);
  }, _QA_ANNOUNCE_MS);
}

/** Redraws the chips from the name field; none while quick add is off. */
export function refreshQuickAddChips() {
  const box = _qaEl("task-quick-chips");
  if (!box) return;
  const shown = _qaTokens().filter((tok) => !tok.dismissed);
  const html = shown.map(_qaChipHtml).join("");
  if (box.innerHTML !== html) box.innerHTML = html;
  box.classList.toggle("hidden", !shown.length);
  _qaAnnounceLater(shown);
}

/** After Add: forgets dismissed chips and controls set by hand, and redraws. */
export function resetQuickAdd() {
  _qaDismissed.clear();
  _qaTouched.clear();
  _qaLastSpoken = "";
  refreshQuickAddChips();
}

function _qaDismiss(chip) {
  const box = _qaEl("task-quick-chips");
  const chips = Array.from(box.querySelectorAll(".quick-chip"));
  const at = chips.indexOf(chip);
  _qaDismissed.add(chip.getAttribute("data-token"));
  refreshQuickAddChips();
  _qaLastSpoken = "";
  clearTimeout(_qaAnnounceTimer);
  _qaSay(t("quick_chip_kept", { token: chip.getAttribute("data-text") }));
  // The focus goes to the chip that took its place, else the one before, else the name field.
  const left = Array.from(box.querySelectorAll(".quick-chip-x"));
  const next = left[Math.min(at, left.length - 1)] || _qaEl("task-input");
  if (next) next.focus();
}

/** Wires the chips to the name field and the controls; called once by the start-up. */
export function installQuickAdd() {
  const input = _qaEl("task-input");
  const box = _qaEl("task-quick-chips");
  if (!input || !box) return;
  input.addEventListener("input", () => {
    if (!input.value.trim()) _qaDismissed.clear();
    refreshQuickAddChips();
  });
  box.addEventListener("click", (e) => {
    const x = e.target.closest(".quick-chip-x");
    if (x && box.contains(x)) _qaDismiss(x.closest(".quick-chip"));
  });
  box.addEventListener("keydown", (e) => {
    const x = e.target.closest(".quick-chip-x");
    if (!x || (e.key !== "Backspace" && e.key !== "Delete")) return;
    e.preventDefault();
    _qaDismiss(x.closest(".quick-chip"));
  });
  // The custom selects and the time picker announce a choice as a change of their control.
  for (const id of Object.values(_QA_CONTROLS)) {
    const el = _qaEl(id);
    if (!el) continue;
    el.addEventListener("change", () => {
      _qaTouched.add(id);
      refreshQuickAddChips();
    });
  }
  document.addEventListener("vesk-language-change", refreshQuickAddChips);
}
