// The focus picker: the dialog in which a session is composed (mode, duration, task) before the
// engine starts it. `openFocusPicker` is the entry point of the F key and the start buttons.
import { rebuildCustomSelect } from "../controls/customselect.js";
import { t, tPlural } from "../core/i18n.js";
import { S, settings } from "../core/state.js";
import { closeModal, handleOverlayClick } from "../core/ui.js";
import { $, escAttr, escHtml, fmtDurationFromSecs, fmtMins, today } from "../core/utils.js";
import { getCategoryLabel } from "../tasks/categories.js";
import { findTask, isCompleted, taskActiveOnDate } from "../tasks/tasks.js";
import { focusEngine, focusSetting, startFocus, startPomodoro } from "./engine.js";

const FOCUS_PICKER_FIELDS = Object.freeze({ "picker-hours": 23, "picker-mins": 59, "picker-secs": 59 });
let focusPickerMode = "timer";

function _fpEl(id) {
  return $(id);
}

function _fpInt(v) {
  const n = parseInt(String(v === undefined || v === null ? "" : v), 10);
  return Number.isFinite(n) ? n : 0;
}

/** A field's value clamped to its range; a non-number is 0. */
function clampPickerField(fieldId, value) {
  const max = FOCUS_PICKER_FIELDS[fieldId];
  return Math.min(max, Math.max(0, _fpInt(value)));
}

/** One step of the − / + buttons, wrapping at both ends. */
function stepPickerField(fieldId, value, delta) {
  const max = FOCUS_PICKER_FIELDS[fieldId];
  const next = clampPickerField(fieldId, value) + delta;
  if (next < 0) return max;
  if (next > max) return 0;
  return next;
}

/** The picker's tasks: not archived, active today, not yet completed today, in list order. */
function focusPickerTasks() {
  const list = typeof S === "object" && S && Array.isArray(S.tasks) ? S.tasks : [];
  const day = today();
  const now = new Date();
  const noon = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12);
  return list.filter((task) => {
    if (!task || typeof task !== "object" || task.archived) return false;
    if (!taskActiveOnDate(task, noon)) return false;
    return !isCompleted(task, day);
  });
}

function focusPickerOptionLabel(task) {
  let label = "";
  if (task.category) {
    const cat = getCategoryLabel(task.category) || task.category;
    label += cat + " — ";
  }
  const mins = Number(task.mins) || 0;
  const est = mins > 0 ? fmtMins(mins) : t("task_dur_indef");
  return label + String(task.name || "") + " (" + est + ")";
}

function getFocusPickerDuration() {
  const read = (id) => {
    const el = _fpEl(id);
    return clampPickerField(id, el ? el.value : 0);
  };
  return { hours: read("picker-hours"), mins: read("picker-mins"), secs: read("picker-secs") };
}

function _pickerTotal(d) {
  return d.hours * 3600 + d.mins * 60 + d.secs;
}

function _writeFields(h, m, s) {
  const set = (id, v) => {
    const el = _fpEl(id);
    if (el) el.value = String(v);
  };
  set("picker-hours", h);
  set("picker-mins", m);
  set("picker-secs", s);
}

function normalizeFocusPickerDuration() {
  const d = getFocusPickerDuration();
  _writeFields(d.hours, d.mins, d.secs);
  syncFocusPicker();
}

function setDuration(hours, mins) {
  _writeFields(hours, mins, 0);
  normalizeFocusPickerDuration();
}

function adjustDuration(fieldId, delta) {
  const el = _fpEl(fieldId);
  if (!el || !Object.prototype.hasOwnProperty.call(FOCUS_PICKER_FIELDS, fieldId)) return;
  el.value = String(stepPickerField(fieldId, el.value, delta));
  syncFocusPicker();
}

function updateDurationFromTask() {
  const sel = _fpEl("picker-task");
  const id = sel ? sel.value : "";
  const task = id ? findTask(id) : null;
  const mins = task ? Number(task.mins) || 0 : 0;
  if (mins > 0) _writeFields(Math.floor(mins / 60), mins % 60, 0);
  normalizeFocusPickerDuration();
}

function setFocusPickerMode(mode) {
  focusPickerMode = mode === "pomodoro" ? "pomodoro" : "timer";
  const pomodoro = focusPickerMode === "pomodoro";
  const timerSec = _fpEl("picker-timer-section");
  const pomoSec = _fpEl("picker-pomodoro-section");
  if (timerSec) timerSec.classList.toggle("hidden", pomodoro);
  if (pomoSec) pomoSec.classList.toggle("hidden", !pomodoro);
  for (const [id, on] of [
    ["picker-mode-timer", !pomodoro],
    ["picker-mode-pomodoro", pomodoro],
  ]) {
    const b = _fpEl(id);
    if (b) {
      b.classList.toggle("active", on);
      b.setAttribute("aria-pressed", on ? "true" : "false");
    }
  }
  syncFocusPicker();
}

function _pickerSetting(key) {
  return focusSetting(key);
}

function syncFocusPicker() {
  const summary = _fpEl("picker-summary");
  const start = _fpEl("picker-start-btn");
  if (focusPickerMode === "pomodoro") {
    const work = _pickerSetting("focusWorkMins");
    const rest = _pickerSetting("focusBreakMins");
    if (summary) summary.textContent = t("picker_pomodoro_description", { work, rest });
    const set = (id, text) => {
      const el = _fpEl(id);
      if (el) el.textContent = text;
    };
    set("picker-pomo-work", String(work));
    set("picker-pomo-rest", String(rest));
    set(
      "picker-pomo-cycles",
      tPlural("picker_cycles_detail", _pickerSetting("focusCycles"), {
        count: _pickerSetting("focusCycles"),
      }),
    );
    set("picker-pomo-long", t("picker_long_rest_detail", { mins: _pickerSetting("focusLongBreakMins") }));
    if (start) start.disabled = false;
    return;
  }
  const d = getFocusPickerDuration();
  const total = _pickerTotal(d);
  if (summary) {
    if (total === 0) {
      summary.textContent = t("picker_duration_needed");
    } else {
      const sel = _fpEl("picker-task");
      const task = sel && sel.value ? findTask(sel.value) : null;
      const name = task ? String(task.name || "") : t("task_focus_free");
      const duration = fmtDurationFromSecs(total);
      summary.textContent = t("picker_summary", { duration, task: name });
    }
  }
  if (start) start.disabled = total === 0;
  document.querySelectorAll("#modal-focus [data-preset]").forEach((b) => {
    const on = Number(b.getAttribute("data-preset")) === total;
    b.classList.toggle("active", on);
    b.setAttribute("aria-pressed", on ? "true" : "false");
  });
}

function _fillPickerTasks() {
  const sel = _fpEl("picker-task");
  if (!sel) return;
  const options = ['<option value="">' + escHtml(t("task_focus_free")) + "</option>"];
  for (const task of focusPickerTasks()) {
    options.push(
      '<option value="' + escAttr(String(task.id)) + '">' + escHtml(focusPickerOptionLabel(task)) + "</option>",
    );
  }
  sel.innerHTML = options.join("");
  sel.value = "";
}

export function openFocusPicker() {
  const modal = _fpEl("modal-focus");
  if (!modal) return;
  _fillPickerTasks();
  const s = typeof settings === "object" && settings ? settings : {};
  let mins = _fpInt(s.defaultFocusMins);
  if (mins <= 0) mins = 25;
  mins = Math.min(1439, Math.max(1, mins));
  _writeFields(Math.floor(mins / 60), mins % 60, 0);
  setFocusPickerMode(s.defaultFocusMode);
  const sel = _fpEl("picker-task");
  if (sel) rebuildCustomSelect(sel);
  modal.classList.remove("hidden");
  modal.setAttribute("aria-hidden", "false");
  syncFocusPicker();
  _focusPickerTaskControl();
}

// The task list's visible control: the themed dropdown's trigger when there is one.
function _focusPickerTaskControl() {
  const sel = _fpEl("picker-task");
  if (!sel) return;
  const wrap = sel.closest(".custom-dropdown");
  const trigger = wrap ? wrap.querySelector("button, [tabindex]:not([tabindex='-1'])") : null;
  const target = trigger || sel;
  try {
    target.focus({ preventScroll: true });
  } catch (err) {
    /* focus is a nicety */
  }
}

export function openFocusWithTask(taskId) {
  openFocusPicker();
  const sel = _fpEl("picker-task");
  if (!sel) return;
  const want = String(taskId);
  const found = Array.from(sel.options).some((o) => o.value === want);
  sel.value = found ? want : "";
  rebuildCustomSelect(sel);
  if (found) updateDurationFromTask();
  else syncFocusPicker();
}

function startFocusPickerSession() {
  const sel = _fpEl("picker-task");
  const taskId = sel ? sel.value : "";
  if (focusPickerMode === "pomodoro") {
    startPomodoro(taskId);
    return;
  }
  normalizeFocusPickerDuration();
  const d = getFocusPickerDuration();
  if (_pickerTotal(d) === 0) return;
  if (typeof focusEngine === "object" && focusEngine) {
    focusEngine._pomodoroMode = false;
    focusEngine._pomodoroCycle = 0;
    focusEngine._pomodoroPhase = "work";
  }
  startFocus(taskId, d.hours, d.mins, d.secs);
}

function _wireFocusPicker() {
  const modal = _fpEl("modal-focus");
  if (!modal) return;
  modal.addEventListener("click", (e) => {
    handleOverlayClick(e);
  });
  const on = (id, type, fn) => {
    const el = _fpEl(id);
    if (el) el.addEventListener(type, fn);
  };
  on("picker-close", "click", () => closeModal());
  on("picker-mode-timer", "click", () => setFocusPickerMode("timer"));
  on("picker-mode-pomodoro", "click", () => setFocusPickerMode("pomodoro"));
  on("picker-task", "change", updateDurationFromTask);
  on("picker-start-btn", "click", startFocusPickerSession);
  for (const id of Object.keys(FOCUS_PICKER_FIELDS)) {
    on(id, "input", syncFocusPicker);
    on(id, "change", normalizeFocusPickerDuration);
    on(id, "keydown", (e) => {
      if (e.key === "Enter") {
        e.preventDefault();
        normalizeFocusPickerDuration();
        startFocusPickerSession();
      }
    });
  }
  modal.querySelectorAll("[data-step-field]").forEach((b) => {
    b.addEventListener("click", () =>
      adjustDuration(b.getAttribute("data-step-field"), Number(b.getAttribute("data-step"))),
    );
  });
  modal.querySelectorAll("[data-preset]").forEach((b) => {
    b.addEventListener("click", () => {
      const secs = Number(b.getAttribute("data-preset"));
      setDuration(Math.floor(secs / 3600), Math.floor((secs % 3600) / 60));
    });
  });
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installFocusPicker() {
  _wireFocusPicker();
}
