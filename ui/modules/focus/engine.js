// The focus engine: one countdown or endless pomodoro at a time, charged by the wall clock, the
// focus history it appends to, the times-up step and the session settings with their ranges.
// It drives the focus view and the sounds only through their named operations.
import { scheduleRender } from "../core/frame.js";
import { t } from "../core/i18n.js";
import { S, SETTINGS_DEFAULTS, save, settings, updateSettings } from "../core/state.js";
import { closeModal, setView } from "../core/ui.js";
import { fmtDurationFromSecs, fmtMins, today } from "../core/utils.js";
import { calcGoalProgress } from "../goals/goals-model.js";
import { findTask, setCompleted } from "../tasks/tasks.js";
import { renderToday } from "../tasks/today.js";
import { renderWeekGrid } from "../tasks/week-grid.js";
import { deliverVeskSound, playTick } from "./audio.js";
import { notify } from "./notify.js";
import {
  applyClockStyleToView,
  applyFocusStyleToView,
  hideTimesUp,
  isFocusZenHidden,
  renderTimesUpSummary,
  switchFocusTab,
  toggleFocusZenHideAll,
  updateFocusBanner,
  updateFocusTime,
  updatePauseUI,
} from "./view.js";
import { showToast } from "../core/toast.js";

const FOCUS_MAX_SECS = 86400;
const FOCUS_TICK_MS = 1000;
const _FOCUS_GOAL_NOTICE_MS = 1500;
const _FOCUS_INTERRUPT_MIN_SECS = 30;

// Range of each numeric session setting, and the default used when a stored value is unusable.
const FOCUS_SETTING_RANGES = Object.freeze({
  defaultFocusMins: [1, 1439, 25],
  focusWorkMins: [1, 180, 25],
  focusBreakMins: [1, 60, 5],
  focusLongBreakMins: [1, 120, 15],
  focusCycles: [1, 12, 4],
});

// Session state: in memory only, never persisted, so a restart never resumes a session.
export const focusEngine = {
  timer: null,
  totalSecs: 0,
  remainMs: 0,
  remainSecs: 0,
  isPaused: false,
  lastTickTime: 0,
  _currentFocusTask: null,
  _pomodoroMode: false,
  _pomodoroCycle: 0,
  _pomodoroPhase: "work",
};

function _focusNow() {
  return Date.now();
}

// The engine drives the views through these calls; a failing redraw must not stop the timer.
function _focusCall(fn, ...args) {
  try {
    return fn(...args);
  } catch (err) {
    console.error("[Vesk] " + fn.name + " failed:", err);
    return undefined;
  }
}

function _focusDefault(key) {
  const d = typeof SETTINGS_DEFAULTS === "object" && SETTINGS_DEFAULTS ? SETTINGS_DEFAULTS[key] : undefined;
  return Number.isInteger(d) && d > 0 ? d : FOCUS_SETTING_RANGES[key][2];
}

function _focusParseInt(value) {
  if (typeof value === "number") return Number.isFinite(value) ? Math.trunc(value) : NaN;
  if (typeof value !== "string") return NaN;
  return parseInt(value, 10);
}

/** A minute or cycle setting as used by the engine: its integer, or the default when it is
 *  missing, 0, negative or not a number. */
export function focusSetting(key) {
  const s = typeof settings === "object" && settings ? settings : {};
  const n = _focusParseInt(s[key]);
  return Number.isFinite(n) && n > 0 ? n : _focusDefault(key);
}

/** Recorded minutes for a length in seconds: rounded half up, at least 1. */
function focusRecordMinutes(secs) {
  return Math.max(1, Math.floor(Number(secs) / 60 + 0.5));
}

// ---------------------------------------------------------------------------------------------
// Queries

export function isFocusTimerActive() {
  return focusEngine.timer !== null || focusEngine.remainSecs > 0;
}

export function isFocusPaused() {
  return focusEngine.isPaused;
}

function getFocusCurrentTask() {
  const id = focusEngine._currentFocusTask;
  if (id === null || id === undefined || id === "") return null;
  return findTask(id);
}

/** The linked task's name, or the free-focus text when there is none (or it was deleted). */
export function focusTaskLabel() {
  const task = getFocusCurrentTask();
  return task && task.name ? String(task.name) : t("focus_free_task");
}

// ---------------------------------------------------------------------------------------------
// Timer handling

function _focusStartInterval() {
  _focusClearInterval();
  focusEngine.timer = setInterval(focusTick, FOCUS_TICK_MS);
}

function _focusClearInterval() {
  if (focusEngine.timer !== null) clearInterval(focusEngine.timer);
  focusEngine.timer = null;
}

/** Cancels the repeating timer; the page's teardown calls it, and the session goes with the page. */
export function stopFocusTimer() {
  _focusClearInterval();
}

function _focusSetLength(secs) {
  focusEngine.totalSecs = secs;
  focusEngine.remainSecs = secs;
  focusEngine.remainMs = secs * 1000;
  focusEngine.lastTickTime = _focusNow();
}

function _focusNum(v) {
  if (v === undefined || v === null || v === "") return 0;
  return typeof v === "number" ? v : Number(v);
}

// ---------------------------------------------------------------------------------------------
// Session control

export function startFocus(taskId, hours, mins, secs) {
  const length = focusEngine._pomodoroMode
    ? focusSetting("focusWorkMins") * 60
    : _focusNum(hours) * 3600 + _focusNum(mins) * 60 + _focusNum(secs);
  const whole = Math.round(length);
  if (!Number.isFinite(length) || whole <= 0 || length > FOCUS_MAX_SECS) {
    _focusCall(showToast, "warn", t("focus_invalid_dur"), t("focus_invalid_dur_msg"));
    return false;
  }
  const hasId = taskId !== undefined && taskId !== null && taskId !== "";
  const task = hasId ? findTask(taskId) : null;
  _focusCall(closeModal);
  _focusCall(hideTimesUp);
  focusEngine._currentFocusTask = task ? String(task.id) : null;
  _focusSetLength(whole);
  focusEngine.isPaused = false;
  _focusCall(updateFocusTime);
  _focusCall(setView, "focus");
  _focusCall(switchFocusTab, "focus");
  _focusCall(applyFocusStyleToView);
  _focusCall(applyClockStyleToView);
  // Any running session is replaced here, unrecorded and without a message.
  _focusStartInterval();
  _focusCall(updatePauseUI);
  return true;
}

export function startPomodoro(taskId) {
  focusEngine._pomodoroMode = true;
  focusEngine._pomodoroCycle = 1;
  focusEngine._pomodoroPhase = "work";
  const ok = startFocus(taskId, 0, focusSetting("focusWorkMins"), 0);
  if (!ok) _focusLeavePomodoro();
  return ok;
}

function _focusLeavePomodoro() {
  focusEngine._pomodoroMode = false;
  focusEngine._pomodoroCycle = 0;
  focusEngine._pomodoroPhase = "work";
}

/** One tick: charge the wall-clock time since the last one; act only when the shown second changes. */
export function focusTick() {
  const e = focusEngine;
  if (e.isPaused) return;
  const now = _focusNow();
  // A clock set backwards charges nothing rather than giving time back.
  e.remainMs -= Math.max(0, now - e.lastTickTime);
  e.lastTickTime = now;
  if (e.remainMs <= 0) {
    e.remainMs = 0;
    e.remainSecs = 0;
    _focusClearInterval();
    _focusCall(updateFocusTime);
    if (e._pomodoroMode) {
      _nextPomodoroPhase();
      _focusStartInterval();
      _focusCall(updatePauseUI);
    } else {
      sessionDone();
    }
    return;
  }
  const shown = Math.ceil(e.remainMs / 1000);
  if (shown === e.remainSecs) return;
  e.remainSecs = shown;
  const kind = typeof settings === "object" && settings ? settings.tickingSound : "off";
  if (kind && kind !== "off") _focusCall(playTick, kind);
  _focusCall(updateFocusTime);
}

export function togglePause() {
  const e = focusEngine;
  if (e.timer === null) {
    if (e.remainSecs > 0) {
      e.isPaused = false;
      e.lastTickTime = _focusNow();
      _focusStartInterval();
    } else {
      startPomodoro("");
      return;
    }
  } else {
    // Charge the time up to the pause, so a pause never loses counted time either.
    if (!e.isPaused) focusTick();
    if (e.timer === null) return; // that tick ended the phase
    e.isPaused = !e.isPaused;
    if (!e.isPaused) e.lastTickTime = _focusNow();
  }
  _focusCall(updatePauseUI);
  _focusCall(updateFocusBanner);
}

export function addFocusMinutes(mins) {
  if (!isFocusTimerActive()) return;
  const m = mins === undefined ? 5 : Number(mins);
  if (!Number.isFinite(m) || m <= 0) return;
  const e = focusEngine;
  e.remainSecs += m * 60;
  e.totalSecs += m * 60;
  e.remainMs += m * 60000;
  _focusCall(updateFocusTime);
  const left = fmtMins(Math.ceil(e.remainSecs / 60));
  _focusCall(showToast, "info", "+" + m + " min", t("focus_resumed_msg", { mins: left }), 2000);
}

export function endFocus() {
  const e = focusEngine;
  _focusLeavePomodoro();
  _focusClearInterval();
  const elapsed = e.totalSecs - e.remainSecs;
  if (elapsed > _FOCUS_INTERRUPT_MIN_SECS) {
    const spent = fmtDurationFromSecs(elapsed);
    _focusCall(
      showToast,
      "focus",
      t("focus_interrupted"),
      focusTaskLabel() + " — " + t("focus_interrupted_msg", { mins: spent }),
    );
  }
  if (isFocusZenHidden()) _focusCall(toggleFocusZenHideAll);
  e.isPaused = false;
  e.remainSecs = 0;
  e.remainMs = 0;
  e.totalSecs = 0;
  _focusCall(updatePauseUI);
  _focusCall(hideTimesUp);
  _focusCall(setView, "main");
}

// ---------------------------------------------------------------------------------------------
// History

function _focusCountRecord(minutes) {
  S.sessionCount = (Number(S.sessionCount) || 0) + 1;
  S.sessions = (Number(S.sessions) || 0) + 1;
  S.totalFocusTime = (Number(S.totalFocusTime) || 0) + minutes;
}

function _focusAppend(record) {
  if (!Array.isArray(S.focusHistory)) S.focusHistory = [];
  S.focusHistory.push(record);
  save();
}

/** Builds a history entry: the task is looked up by the caller at recording time. */
function buildFocusRecord(task, minutes, secs, freeName, when) {
  return {
    taskName: task && task.name ? String(task.name) : freeName,
    duration: minutes,
    durationSecs: secs,
    date: new Date(when).toISOString(),
    category: task && typeof task.category === "string" ? task.category : "",
  };
}

function sessionDone() {
  const e = focusEngine;
  const minutes = focusRecordMinutes(e.totalSecs);
  _focusCountRecord(minutes);
  const task = getFocusCurrentTask();
  _focusAppend(buildFocusRecord(task, minutes, e.totalSecs, t("focus_free_task"), _focusNow()));
  const title = t("focus_completed");
  const length = fmtDurationFromSecs(e.totalSecs);
  _focusCall(notify, "success", title, focusTaskLabel() + " — " + length);
  _focusCall(deliverVeskSound, title);
  _focusCall(updatePauseUI);
  _focusCall(renderTimesUpSummary, task);
}

function _logPomodoroWorkSession() {
  const minutes = focusSetting("focusWorkMins");
  _focusCountRecord(minutes);
  const task = getFocusCurrentTask();
  _focusAppend(buildFocusRecord(task, minutes, minutes * 60, "Pomodoro", _focusNow()));
  if (task) {
    setCompleted(task, today(), true);
    save();
    _focusCall(scheduleRender, renderToday, renderWeekGrid);
  }
}

function focusCycleLabel(cycle) {
  const total = focusSetting("focusCycles");
  return t("focus_pomodoro_cycle", { n: cycle }).replace(/\/4\b/, "/" + total);
}

/**
 * What the focus view tells of the session: the pomodoro phase ("work", "short", "long"; "" for a
 * plain timer), the cycle that phase belongs to out of `focusCycles`, and the linked task's name.
 * A break follows the cycle just ended; the counter has already moved on (to 1 after a long one).
 */
export function focusSessionInfo() {
  const e = focusEngine;
  const total = focusSetting("focusCycles");
  let phase = "";
  let cycle = 0;
  if (e._pomodoroMode && e._pomodoroPhase === "work") {
    phase = "work";
    cycle = e._pomodoroCycle;
  } else if (e._pomodoroMode) {
    const long = e._pomodoroCycle === 1;
    phase = long ? "long" : "short";
    cycle = long ? total : e._pomodoroCycle - 1;
  }
  const task = e._currentFocusTask ? findTask(e._currentFocusTask) : null;
  return { phase, cycle: Math.min(cycle, total), total, task: task ? String(task.name || "") : "" };
}

function _nextPomodoroPhase() {
  const e = focusEngine;
  const sound = t("focus_completed");
  if (e._pomodoroPhase === "work") {
    _logPomodoroWorkSession();
    e._pomodoroCycle += 1;
    const long = e._pomodoroCycle > focusSetting("focusCycles");
    if (long) e._pomodoroCycle = 1;
    e._pomodoroPhase = "break";
    _focusSetLength((long ? focusSetting("focusLongBreakMins") : focusSetting("focusBreakMins")) * 60);
    if (long) _focusCall(notify, "pause", t("focus_pause_long_notif"), t("focus_pause_long_rest"));
    else _focusCall(notify, "pause", t("focus_pause_short_notif"), t("focus_pause_short_rest"));
    _focusCall(deliverVeskSound, sound);
    e.isPaused = !(settings && settings.focusAutoBreaks === true);
  } else {
    e._pomodoroPhase = "work";
    _focusSetLength(focusSetting("focusWorkMins") * 60);
    _focusCall(notify, "focus", t("focus_pomodoro_notif"), focusCycleLabel(e._pomodoroCycle) + ".");
    _focusCall(deliverVeskSound, sound);
    e.isPaused = !(settings && settings.focusAutoStart === true);
  }
  _focusCall(updatePauseUI);
  _focusCall(updateFocusTime);
}

// ---------------------------------------------------------------------------------------------
// Times up

/** The estimate comparison of the summary: "" without an estimate. */
export function focusEstimateNote(task, secs) {
  const mins = task ? Number(task.mins) : 0;
  if (!(mins > 0)) return "";
  const est = mins * 60;
  const diff = secs - est;
  const f = fmtDurationFromSecs;
  return " (" + t("focus_estimated") + ": " + f(est) + ", " + (diff >= 0 ? "+" : "-") + f(Math.abs(diff)) + ")";
}

function _focusGoalNotice(goal) {
  // The goals module answers a progress record; its percentage is `prog`.
  const progress = calcGoalProgress(goal);
  const prog = Number(progress && typeof progress === "object" ? progress.prog : progress);
  if (!Number.isFinite(prog) || prog < 75) return;
  const name = '"' + String(goal.name || "") + '"';
  setTimeout(() => {
    if (prog >= 100) {
      _focusCall(notify, "goal", t("focus_goal_done"), name + " — " + t("focus_goal_done_msg"));
    } else {
      _focusCall(
        showToast,
        "goal",
        t("focus_goal_almost"),
        name + " — " + t("focus_goal_almost_msg", { pct: Math.round(prog) }),
      );
    }
  }, _FOCUS_GOAL_NOTICE_MS);
}

export function confirmTaskComplete(markDone) {
  const task = getFocusCurrentTask();
  const renders = [renderToday, renderWeekGrid];
  if (task && markDone) {
    setCompleted(task, today(), true);
    _focusCall(scheduleRender, ...renders);
    const goals = typeof S === "object" && S && Array.isArray(S.goals) ? S.goals : [];
    const goal = task.goalId ? goals.find((g) => g && String(g.id) === String(task.goalId)) : null;
    if (goal) _focusGoalNotice(goal);
  } else if (task) {
    _focusCall(scheduleRender, ...renders);
  }
  dismissTimesUp();
}

export function dismissTimesUp() {
  const e = focusEngine;
  _focusCall(hideTimesUp);
  e.remainSecs = 0;
  e.remainMs = 0;
  e.totalSecs = 0;
  e.isPaused = false;
  e._currentFocusTask = null;
  _focusCall(updatePauseUI);
  _focusCall(setView, "main");
}

// ---------------------------------------------------------------------------------------------
// Session settings

/** The value a session setting is stored as; undefined for keys that are not session settings. */
function clampSessionPreference(key, value) {
  if (Object.prototype.hasOwnProperty.call(FOCUS_SETTING_RANGES, key)) {
    const [min, max] = FOCUS_SETTING_RANGES[key];
    let n = _focusParseInt(value);
    if (!Number.isFinite(n) || n === 0) n = _focusDefault(key);
    return Math.min(max, Math.max(min, n));
  }
  if (key === "defaultFocusMode") return value === "pomodoro" ? "pomodoro" : "timer";
  if (key === "focusAutoBreaks" || key === "focusAutoStart") return value === true;
  return undefined;
}

export function setSessionPreference(key, value) {
  const stored = clampSessionPreference(key, value);
  if (stored === undefined) return;
  updateSettings({ [key]: stored });
  const field = typeof document !== "undefined" ? document.getElementById("setting-" + key) : null;
  if (field && !(field.tagName === "INPUT" && field.type === "checkbox")) field.value = String(stored);
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installFocusEngine() {
  // A hidden window's timers are throttled; coming back shows the true time at once.
  if (typeof document !== "undefined") {
    document.addEventListener("visibilitychange", () => {
      if (!document.hidden && focusEngine.timer !== null) focusTick();
    });
  }
}
