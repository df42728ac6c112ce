// The new-task form above the day list: recurrence choice with its date field and rule panels,
// notes toggle, goal choice, adding a task (addTask), and the sort control of the day list.
// The form's choices are not persisted; they last while the program runs.
import { showToast } from "../core/toast.js";
import { rebuildCustomSelect } from "../controls/customselect.js";
import { reportDateFields } from "../controls/date-field.js";
import { t } from "../core/i18n.js";
import { S, save, settings } from "../core/state.js";
import { escHtml, fmtDate, fmtMins, today } from "../core/utils.js";
import {
  TASK_PRIORITIES,
  TASK_SORT_MODES,
  _uniqueId,
  activeDayKey,
  dateInCustomRecur,
  setTaskSort,
  taskActiveOnDate,
} from "./tasks.js";
import { quickAddChoices, resetQuickAdd } from "./quick-add-chips.js";
import { renderTemplatePicker } from "./templates.js";
import { syncTaskTimeLabel } from "./time-picker.js";
import { renderToday } from "./today.js";
import { fmtLongDay, renderWeekGrid } from "./week-grid.js";
import { scheduleRender } from "../core/frame.js";

const _NAME_FLASH_MS = 900;
const _DATE_RECURS = ["specific", "monthly", "yearly"];
const _FORM_RECURS = [
  "once",
  "specific",
  "range",
  "daily",
  "weekdays",
  "weekend",
  "monthly",
  "yearly",
  "custom",
  "mon",
  "tue",
  "wed",
  "thu",
  "fri",
  "sat",
  "sun",
];

function _fEl(id) {
  return document.getElementById(id);
}

function _fValue(id) {
  const el = _fEl(id);
  return el && typeof el.value === "string" ? el.value : "";
}

// --- Recurrence controls ----------------------------------------------------------------------

/** Shows the date field for kinds anchored on a day (preset to the active day), hides and empties it otherwise. */
export function toggleDatePicker() {
  const field = _fEl("task-date");
  if (!field) return;
  const needsDate = _DATE_RECURS.includes(_fValue("task-recur"));
  field.classList.toggle("hidden", !needsDate);
  if (needsDate) {
    if (!field.value) field.value = activeDayKey();
  } else {
    field.value = "";
  }
}

export function toggleCustomRecurPanel() {
  const recur = _fValue("task-recur");
  const custom = _fEl("custom-recur-panel");
  const range = _fEl("range-recur-panel");
  if (custom) custom.classList.toggle("hidden", recur !== "custom");
  if (range) range.classList.toggle("hidden", recur !== "range");
}

/** The custom panel as a rule: its dates (empty when unset) and the ticked weekdays in panel order. */
function getCustomRecurFromForm() {
  const days = Array.from(document.querySelectorAll("#custom-recur-panel .recur-day input[type=checkbox]"))
    .filter((box) => box.checked)
    .map((box) => Number(box.value));
  return { start: _fValue("custom-recur-start"), end: _fValue("custom-recur-end"), days };
}

function resetCustomRecurForm() {
  for (const id of ["custom-recur-start", "custom-recur-end", "range-recur-start", "range-recur-end"]) {
    const el = _fEl(id);
    if (el) el.value = "";
  }
  document.querySelectorAll("#custom-recur-panel .recur-day input[type=checkbox]").forEach((box) => {
    box.checked = false;
  });
  toggleCustomRecurPanel();
}

/** Wires the recurrence choice; runs once at start. */
export function initRecurrenceControls() {
  const recur = _fEl("task-recur");
  if (recur && !recur.dataset.recurReady) {
    recur.dataset.recurReady = "1";
    recur.addEventListener("change", () => {
      toggleDatePicker();
      toggleCustomRecurPanel();
    });
  }
  toggleDatePicker();
  toggleCustomRecurPanel();
}

// --- Notes ------------------------------------------------------------------------------------

/** Opens the notes field (optionally filling it) or closes and empties it. */
export function setTaskNotesOpen(open, text) {
  const notes = _fEl("task-notes");
  const toggle = _fEl("task-notes-toggle");
  if (!notes) return;
  notes.classList.toggle("hidden", !open);
  if (open && typeof text === "string") notes.value = text;
  if (!open) notes.value = "";
  if (toggle) {
    const key = open ? "task_remove_notes" : "task_add_notes";
    toggle.setAttribute("data-i18n", key);
    toggle.textContent = t(key, open ? "✕ Remove notes" : "Add notes");
    toggle.setAttribute("aria-expanded", open ? "true" : "false");
  }
}

function toggleNotesInput() {
  const notes = _fEl("task-notes");
  if (!notes) return;
  const open = notes.classList.contains("hidden");
  setTaskNotesOpen(open);
  if (open) notes.focus();
}

// --- Goals ------------------------------------------------------------------------------------

/** Rebuilds the goal choice from the stored goals, keeping the current choice when it still exists. */
export function updateGoalsSelect() {
  const sel = _fEl("inp-goal");
  if (!sel) return;
  const current = sel.value;
  sel.textContent = "";
  const none = document.createElement("option");
  none.value = "";
  none.textContent = t("task_no_goal");
  sel.appendChild(none);
  const goals = typeof S === "object" && S && Array.isArray(S.goals) ? S.goals : [];
  const ids = new Set();
  for (const g of goals) {
    if (!g || typeof g !== "object" || g.id === undefined || g.id === null) continue;
    const opt = document.createElement("option");
    opt.value = String(g.id);
    opt.textContent = String(g.name || "");
    sel.appendChild(opt);
    ids.add(String(g.id));
  }
  sel.value = ids.has(current) ? current : "";
  rebuildCustomSelect(sel);
}

// --- Adding -----------------------------------------------------------------------------------

function _flashNameField(input) {
  if (!input) return;
  input.focus();
  input.classList.add("input-error");
  setTimeout(() => input.classList.remove("input-error"), _NAME_FLASH_MS);
}

function _datePart(key, from, len) {
  const n = parseInt(String(key || "").substr(from, len), 10);
  return Number.isFinite(n) && n > 0 ? n : 1;
}

function _warn(titleKey, titleEn, msgKey, msgEn) {
  showToast("warn", t(titleKey, titleEn), t(msgKey, msgEn));
}

// A bounded rule admits a day when its first week (or its whole period, if shorter) holds one.
function _ruleHasDay(rule) {
  const [y, m, d] = rule.start.split("-").map(Number);
  for (let i = 0; i < 7; i++) {
    const day = new Date(y, m - 1, d + i, 12);
    if (fmtDate(day) > rule.end) return false;
    if (dateInCustomRecur(rule, day)) return true;
  }
  return false;
}

// How far ahead the first due day of a new task is looked for: four years holds every
// yearly task, also one anchored on 29 February.
const _FIRST_DUE_SEARCH_DAYS = 366 * 4 + 1;

/** The first day from `fromKey` on (inclusive) on which the task is due, or null. Most kinds
 *  count from their creation day, so a past day shown is searched up to four years after today. */
function firstDueDay(task, fromKey) {
  const [y, m, d] = String(fromKey).split("-").map(Number);
  const start = new Date(y, m - 1, d, 12);
  const now = new Date();
  const behind = Math.max(
    0,
    Math.round((new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12) - start) / 86400000),
  );
  const span = Math.min(behind, 40000) + _FIRST_DUE_SEARCH_DAYS;
  for (let i = 0; i < span; i++) {
    const day = new Date(y, m - 1, d + i, 12);
    if (taskActiveOnDate(task, day)) return fmtDate(day);
  }
  return null;
}

/**
 * Reads the form into a new task record, or returns null after giving the user feedback.
 * Nothing is stored here. `quick` (from quick add) gives the name and, by control id, values that
 * stand in for the controls' own for this one task, so the controls keep their choices.
 */
function _taskFromForm(quick) {
  const input = _fEl("task-input");
  const read = (id) => (quick && id in quick.values ? quick.values[id] : _fValue(id));
  const name = quick ? quick.name.trim() : input ? input.value.trim() : "";
  if (!name) {
    _flashNameField(input);
    return null;
  }
  let recur = read("task-recur") || "once";
  if (!_FORM_RECURS.includes(recur)) recur = "once";
  const minsRaw = parseInt(read("task-mins"), 10);
  const mins = Number.isFinite(minsRaw) && minsRaw > 0 ? minsRaw : 0;
  const priority = TASK_PRIORITIES.includes(read("task-priority")) ? read("task-priority") : "normal";
  const category = read("task-category");
  const goalId = read("inp-goal");
  const notesEl = _fEl("task-notes");
  const notes = notesEl && !notesEl.classList.contains("hidden") ? notesEl.value.trim() : "";

  // A date typed so that it cannot be read stops the form, rather than falling back to a day.
  const dateIds =
    recur === "custom"
      ? ["custom-recur-start", "custom-recur-end"]
      : recur === "range"
        ? ["range-recur-start", "range-recur-end"]
        : _DATE_RECURS.includes(recur)
          ? ["task-date"]
          : [];
  if (!reportDateFields(dateIds)) return null;

  const baseDay = activeDayKey();
  const chosenDay = _DATE_RECURS.includes(recur) ? read("task-date") || baseDay : baseDay;

  let customRecur = null;
  if (recur === "custom") {
    customRecur = getCustomRecurFromForm();
    // An inverted or empty period would be stored as "added" and never be due.
    if (customRecur.start && customRecur.end && customRecur.start > customRecur.end) {
      _warn(
        "task_invalid_dates",
        "Invalid dates",
        "task_invalid_dates_msg",
        "The start date must be before the end date.",
      );
      return null;
    }
    if (customRecur.start && customRecur.end && !_ruleHasDay(customRecur)) {
      _warn(
        "task_invalid_dates",
        "Invalid dates",
        "task_rule_no_day_msg",
        "No day between these dates falls on the chosen weekdays.",
      );
      return null;
    }
  }
  if (recur === "range") {
    const start = read("range-recur-start");
    const end = read("range-recur-end");
    if (!start || !end) {
      _warn("task_empty_custom", "Empty customization", "task_range_empty_msg", "Fill in the start and end dates.");
      return null;
    }
    if (start > end) {
      _warn(
        "task_invalid_dates",
        "Invalid dates",
        "task_invalid_dates_msg",
        "The start date must be before the end date.",
      );
      return null;
    }
    customRecur = { start, end, days: [], range: true };
  }

  const time = read("task-time").trim();
  const scheduledTime = /^\d{2}:\d{2}$/.test(time) ? time : "";
  const alertMode = read("task-alert-mode") === "alarm" ? "alarm" : "notification";
  if (alertMode === "alarm" && !scheduledTime) {
    _warn("settings_alert_alarm", "Alarm", "task_alarm_time", "Set a time for the alarm.");
    return null;
  }

  const storedRecur = recur === "specific" ? "once" : recur === "range" ? "custom" : recur;
  const task = {
    alertMode,
    id: _uniqueId("", S.tasks),
    name,
    recur: storedRecur,
    mins,
    priority,
    category,
    goalId,
  };
  if (notes) task.notes = notes;
  if (customRecur) task.customRecur = customRecur;
  if (scheduledTime) task.scheduledTime = scheduledTime;
  task.completions = {};
  if (storedRecur === "once" || recur === "monthly" || recur === "yearly") task.date = chosenDay;
  if (recur === "monthly") task.monthlyDay = _datePart(chosenDay, 8, 2);
  if (recur === "yearly") {
    task.yearlyMonth = _datePart(chosenDay, 5, 2);
    task.yearlyDay = _datePart(chosenDay, 8, 2);
  }
  task.createdAt = today();
  return task;
}

/** Creates a task from the new-task form. */
export function addTask() {
  const task = _taskFromForm(quickAddChoices());
  if (!task) return;
  if (!Array.isArray(S.tasks)) S.tasks = [];
  S.tasks.unshift(task);
  save();

  const input = _fEl("task-input");
  if (input) input.value = "";
  setTaskNotesOpen(false);
  const time = _fEl("task-time");
  if (time) time.value = "";
  syncTaskTimeLabel(time, _fEl("task-time-trigger"));
  const alert = _fEl("task-alert-mode");
  if (alert) alert.value = "notification";
  resetCustomRecurForm();
  resetQuickAdd();

  {
    scheduleRender(renderToday, renderWeekGrid);
  }
  renderTemplatePicker();
  {
    const dur = task.mins === 0 ? t("task_indefinite") : fmtMins(task.mins);
    let msg = '"' + task.name + '" — ' + dur;
    // A task that is not due on the day being viewed does not appear in the list: say where it
    // went, first, so that a long name never pushes it out of the toast's three lines.
    const viewed = activeDayKey();
    if (!taskActiveOnDate(task, viewed)) {
      const first = firstDueDay(task, viewed);
      if (first) {
        const label = fmtLongDay(first);
        msg = t("task_added_first_day", { day: label }) + "\n" + msg;
      }
    }
    showToast("success", t("task_added"), msg);
  }
}

// --- Sort control -----------------------------------------------------------------------------

let _sortMenuCleanup = null;

function _currentSortMode() {
  const mode = typeof settings === "object" && settings ? settings.taskSort : "default";
  return TASK_SORT_MODES.some((m) => m.mode === mode) ? mode : "default";
}

export function updateTaskSortLabel() {
  const label = _fEl("task-sort-label");
  if (!label) return;
  const entry = TASK_SORT_MODES.find((m) => m.mode === _currentSortMode());
  const text = t(entry.key, entry.mode);
  if (label.textContent !== text) label.textContent = text; // runs on every redraw of the list
}

function updateTaskSortMenuState() {
  const menu = _fEl("task-sort-menu");
  if (!menu) return;
  const current = _currentSortMode();
  menu.innerHTML = TASK_SORT_MODES.map(
    (m) =>
      '<button type="button" class="sort-item' +
      (m.mode === current ? " active" : "") +
      '" role="menuitemradio" aria-checked="' +
      (m.mode === current ? "true" : "false") +
      '" data-sort="' +
      m.mode +
      '">' +
      escHtml(t(m.key, m.mode)) +
      "</button>",
  ).join("");
}

export function closeTaskSortMenu(focusButton) {
  const menu = _fEl("task-sort-menu");
  const btn = _fEl("task-sort-btn");
  if (_sortMenuCleanup) _sortMenuCleanup();
  _sortMenuCleanup = null;
  if (menu) menu.classList.add("hidden");
  if (btn) {
    btn.setAttribute("aria-expanded", "false");
    if (focusButton) btn.focus();
  }
}

function toggleTaskSortMenu() {
  const menu = _fEl("task-sort-menu");
  const control = _fEl("task-sort-control");
  if (!menu || !control) return;
  if (!menu.classList.contains("hidden")) {
    closeTaskSortMenu(false);
    return;
  }
  updateTaskSortMenuState();
  menu.classList.remove("hidden");
  const btn = _fEl("task-sort-btn");
  if (btn) btn.setAttribute("aria-expanded", "true");
  const active = menu.querySelector(".sort-item.active") || menu.querySelector(".sort-item");
  if (active) active.focus();
  const onOutside = (e) => {
    if (!control.contains(e.target)) closeTaskSortMenu(false);
  };
  const onKey = (e) => {
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopImmediatePropagation();
      closeTaskSortMenu(true);
      return;
    }
    if (!menu.contains(document.activeElement)) return;
    const items = Array.from(menu.querySelectorAll(".sort-item"));
    const i = items.indexOf(document.activeElement);
    let next = null;
    if (e.key === "ArrowDown") next = items[(i + 1) % items.length];
    else if (e.key === "ArrowUp") next = items[(i - 1 + items.length) % items.length];
    else if (e.key === "Home") next = items[0];
    else if (e.key === "End") next = items[items.length - 1];
    else if (e.key === "Tab") closeTaskSortMenu(false);
    if (next) {
      e.preventDefault();
      next.focus();
    }
  };
  document.addEventListener("mousedown", onOutside, true);
  window.addEventListener("keydown", onKey, true);
  _sortMenuCleanup = () => {
    document.removeEventListener("mousedown", onOutside, true);
    window.removeEventListener("keydown", onKey, true);
  };
}

// --- Wiring -----------------------------------------------------------------------------------

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installTaskForm() {
  (function _wireTaskForm() {
    if (typeof document === "undefined") return;
    // Only the Add button adds a task (Enter in the name field does not).
    const add = _fEl("task-add-btn");
    if (add) add.addEventListener("click", addTask);
    const notesToggle = _fEl("task-notes-toggle");
    if (notesToggle) notesToggle.addEventListener("click", toggleNotesInput);
    const sortBtn = _fEl("task-sort-btn");
    if (sortBtn) sortBtn.addEventListener("click", toggleTaskSortMenu);
    const sortMenu = _fEl("task-sort-menu");
    if (sortMenu) {
      sortMenu.addEventListener("click", (e) => {
        const item = e.target.closest(".sort-item");
        if (item && sortMenu.contains(item)) {
          setTaskSort(item.getAttribute("data-sort"));
          const btn = _fEl("task-sort-btn");
          if (btn) btn.focus();
        }
      });
    }
    // Group captions of the form's choices; the catalogs' markers only reach elements with text.
    const captionGroups = () => {
      document.querySelectorAll("#task-form optgroup[data-label-key]").forEach((g) => {
        g.label = t(g.getAttribute("data-label-key"), g.label);
      });
    };
    captionGroups();
    document.addEventListener("vesk-language-change", () => {
      captionGroups();
      updateTaskSortLabel();
      const notes = _fEl("task-notes");
      if (notes) setTaskNotesOpen(!notes.classList.contains("hidden"));
    });
    updateTaskSortLabel();
  })();
}
