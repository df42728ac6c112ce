// The face of the focus engine: the full-window focus view (timer and clock panes, hide-all mode
// and its keys, the times-up overlay), the header clock, date label and background chip, and the
// display styles and size of the digits. Every write to the page happens only when the text changes.
import { rescheduleClockTick } from "../core/app.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { settings, updateSettings } from "../core/state.js";
import { setView } from "../core/ui.js";
import { $, escAttr, escHtml, fmtDurationFromSecs } from "../core/utils.js";
import { CATEGORY_COLORS, getCategoryLabel } from "../tasks/categories.js";
import {
  confirmTaskComplete,
  dismissTimesUp,
  endFocus,
  focusEngine,
  focusEstimateNote,
  focusSessionInfo,
  focusTaskLabel,
  isFocusTimerActive,
  togglePause,
} from "./engine.js";
import { showToast } from "../core/toast.js";

const FOCUS_STYLES = ["minimal", "ring", "zen", "mono"];

let activeFocusTab = "focus";
let focusZenHidden = false;

const _PAUSE_ICON =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M9 5.5v13M15 5.5v13"/></svg>';
const _PLAY_ICON =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M8 5.5l11 6.5-11 6.5z"/></svg>';
const _EYE_OPEN =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/></svg>';
const _EYE_SHUT =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/><path d="M4 4l16 16"/></svg>';

function _fvEl(id) {
  return $(id);
}

function _setText(el, text) {
  if (el && el.textContent !== text) el.textContent = text;
}

function _p2f(n) {
  return String(n).padStart(2, "0");
}

function _focusViewShown() {
  const v = _fvEl("view-focus");
  return !!v && !v.classList.contains("hidden");
}

// ---------------------------------------------------------------------------------------------
// Pure formatting

/** Remaining time as the timer shows it: HH:MM:SS from an hour, else MM:SS, or MM without seconds. */
function formatFocusRemaining(secs, showSeconds = true) {
  const s = Math.max(0, Math.floor(Number(secs) || 0));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const r = s % 60;
  if (h > 0) return _p2f(h) + ":" + _p2f(m) + ":" + _p2f(r);
  return showSeconds ? _p2f(m) + ":" + _p2f(r) : _p2f(m);
}

/** The chip's MM:SS: whole minutes, never wrapped into hours (90 minutes read 90:00). */
function formatFocusChip(secs) {
  const s = Math.max(0, Math.floor(Number(secs) || 0));
  return _p2f(Math.floor(s / 60)) + ":" + _p2f(s % 60);
}

function focusElapsedPercent(total, remain) {
  if (!(total > 0)) return 0;
  return Math.round(((total - remain) / total) * 10000) / 100;
}

// ---------------------------------------------------------------------------------------------
// Timer pane

function _engine() {
  return typeof focusEngine === "object" && focusEngine
    ? focusEngine
    : { timer: null, remainSecs: 0, totalSecs: 0, isPaused: false };
}

let _lastProgress = "";

export function updateFocusTime() {
  const e = _engine();
  const showSeconds = !(typeof settings === "object" && settings && settings.showSeconds === false);
  _setText(_fvEl("focus-time"), formatFocusRemaining(e.remainSecs, showSeconds));
  // The panes' layout and progress matter only while they are seen; opening the view redraws them.
  if (_focusViewShown()) _publishFocusLayout(e);
  updateFocusBanner();
}

function _publishFocusLayout(e) {
  const hours = e.remainSecs >= 3600;
  for (const id of ["focus-timer-pane", "focus-clock-pane"]) {
    const pane = _fvEl(id);
    if (pane && pane.classList.contains("has-hours") !== hours) pane.classList.toggle("has-hours", hours);
  }
  const pct = String(focusElapsedPercent(e.totalSecs, e.remainSecs));
  if (pct !== _lastProgress) {
    _lastProgress = pct;
    const view = _fvEl("view-focus");
    if (view) view.style.setProperty("--focus-progress", pct + "%");
  }
}

export function updatePauseUI() {
  const e = _engine();
  const btn = _fvEl("pause-btn");
  const present = isFocusTimerActive();
  let state = "idle";
  if (present && e.isPaused) state = "paused";
  else if (present && e.timer !== null) state = "running";
  else if (present) state = "paused";
  if (btn && btn.dataset.state !== state) {
    btn.dataset.state = state;
    const label = state === "running" ? t("focus_pause") : state === "paused" ? t("focus_resume") : t("picker_start");
    const title = state === "running" ? t("focus_pause_title") : state === "paused" ? t("focus_resume_title") : label;
    btn.innerHTML =
      (state === "running" ? _PAUSE_ICON : _PLAY_ICON) + '<span class="focus-ctrl-label">' + escHtml(label) + "</span>";
    btn.title = title;
    btn.classList.toggle("is-paused", state === "paused");
  }
  const pane = _fvEl("focus-timer-pane");
  if (pane) pane.classList.toggle("is-paused", state === "paused");
  const stop = _fvEl("focus-stop-btn");
  if (stop) stop.disabled = state === "idle";
  const date = _fvEl("focus-clock-date");
  const showDate = !(typeof settings === "object" && settings && settings.clockShowDate === false);
  if (date) date.classList.toggle("hidden", !showDate);
  updateFocusSessionInfo();
  updateFocusBanner();
}

const _PHASE_TEXTS = {
  work: ["focus_pomodoro_work", "Focus"],
  short: ["focus_pomodoro_break", "Short break"],
  long: ["focus_pomodoro_long_break", "Long break"],
};

/** The phase, the cycle and the task above and below the digits, each unless the settings hide it. */
export function updateFocusSessionInfo() {
  const info = isFocusTimerActive() ? focusSessionInfo() : { phase: "", cycle: 0, total: 0, task: "" };
  const s = typeof settings === "object" && settings ? settings : {};
  const phaseEl = _fvEl("focus-phase");
  const cycleEl = _fvEl("focus-cycle");
  const taskEl = _fvEl("focus-task-name");
  const pane = _fvEl("focus-timer-pane");
  if (pane) {
    pane.dataset.phase = info.phase || "timer";
  }
  const phaseText = info.phase ? t(_PHASE_TEXTS[info.phase][0], _PHASE_TEXTS[info.phase][1]) : "";
  if (phaseEl) {
    _setText(phaseEl, phaseText);
    phaseEl.classList.toggle("hidden", !phaseText || s.focusShowPhase === false);
  }
  if (cycleEl) {
    _setText(cycleEl, info.phase ? t("focus_session_n", { n: info.cycle, total: info.total }) : "");
    cycleEl.classList.toggle("hidden", !info.phase || s.focusShowCount === false);
  }
  if (taskEl) {
    _setText(taskEl, info.task);
    taskEl.classList.toggle("hidden", !info.task || s.focusShowTask === false);
  }
  const line = _fvEl("focus-session-info");
  if (line)
    line.classList.toggle(
      "hidden",
      !(phaseEl && !phaseEl.classList.contains("hidden")) && !(cycleEl && !cycleEl.classList.contains("hidden")),
    );
}

// ---------------------------------------------------------------------------------------------
// Background chip

let _chipTitle = "";

export function updateFocusBanner() {
  const chip = _fvEl("focus-bg-chip");
  if (!chip) return;
  const e = _engine();
  const shown = e.timer !== null && !_focusViewShown();
  if (chip.classList.contains("hidden") === shown) chip.classList.toggle("hidden", !shown);
  if (!shown) return;
  const time = formatFocusChip(e.remainSecs);
  _setText(_fvEl("focus-bg-chip-time"), time);
  if (chip.classList.contains("is-paused") !== !!e.isPaused) chip.classList.toggle("is-paused", !!e.isPaused);
  const name = focusTaskLabel();
  const title =
    name + " (" + time + (e.isPaused ? " · " + t("focus_paused") : "") + ") — " + t("focus_click_to_return");
  if (title !== _chipTitle) {
    _chipTitle = title;
    chip.title = title;
    chip.setAttribute("aria-label", title);
  }
}

// ---------------------------------------------------------------------------------------------
// Tabs, hide-all mode, entering and leaving

export function switchFocusTab(tab) {
  activeFocusTab = tab === "clock" ? "clock" : "focus";
  const clock = activeFocusTab === "clock";
  const timerPane = _fvEl("focus-timer-pane");
  const clockPane = _fvEl("focus-clock-pane");
  if (timerPane) timerPane.classList.toggle("hidden", clock);
  if (clockPane) clockPane.classList.toggle("hidden", !clock);
  for (const [id, on] of [
    ["focus-tab-focus", !clock],
    ["focus-tab-clock", clock],
  ]) {
    const b = _fvEl(id);
    if (!b) continue;
    b.classList.toggle("active", on);
    b.setAttribute("aria-selected", on ? "true" : "false");
    b.tabIndex = on ? 0 : -1;
  }
  if (clock) {
    applyClockStyleToView();
    tickFullscreenClock();
    // The page's clock timer sleeps a minute at a time until the seconds are on screen.
    rescheduleClockTick();
  } else {
    applyFocusStyleToView();
    updatePauseUI();
  }
}

export function isFocusZenHidden() {
  return focusZenHidden;
}

export function toggleFocusZenHideAll() {
  focusZenHidden = !focusZenHidden;
  const view = _fvEl("view-focus");
  if (view) view.classList.toggle("zen-hidden", focusZenHidden);
  const btn = _fvEl("focus-zen-btn");
  if (btn) {
    const label = focusZenHidden ? t("focus_show_all") : t("focus_hide_all");
    btn.innerHTML = focusZenHidden ? _EYE_OPEN : _EYE_SHUT;
    btn.title = label;
    btn.setAttribute("aria-label", label);
    btn.setAttribute("aria-pressed", focusZenHidden ? "true" : "false");
  }
}

function _openFocusView(tab) {
  setView("focus");
  switchFocusTab(tab);
  updateFocusTime();
  updateFocusBanner();
  const first = _fvEl(tab === "clock" ? "focus-tab-clock" : "pause-btn");
  if (first && typeof first.focus === "function") {
    try {
      first.focus({ preventScroll: true });
    } catch (err) {
      /* focus is a nicety */
    }
  }
}

export function returnToFocus() {
  _openFocusView("focus");
}

function openFocusClock() {
  _openFocusView("clock");
}

export function onHeaderClockClick() {
  if (_engine().timer !== null) returnToFocus();
  else openFocusClock();
}

export function exitFocusView() {
  if (focusZenHidden) toggleFocusZenHideAll();
  setView("main");
  updateFocusBanner();
  const e = _engine();
  if (e.timer !== null) {
    const name = focusTaskLabel();
    showToast("info", t("focus_tab_focus"), t("focus_bg_msg", { name }), 3000);
  }
}

// ---------------------------------------------------------------------------------------------
// Styles and size

function _styleId(v) {
  return FOCUS_STYLES.includes(v) ? v : "minimal";
}

function _replaceStyleClass(el, style) {
  if (!el) return;
  for (const c of Array.from(el.classList))
    if (c.startsWith("style-") && c !== "style-" + style) el.classList.remove(c);
  el.classList.add("style-" + style);
}

export function applyFocusStyleToView(style) {
  const id = _styleId(style === undefined ? typeof settings === "object" && settings && settings.focusStyle : style);
  _replaceStyleClass(_fvEl("focus-timer-pane"), id);
  const clockPane = _fvEl("focus-clock-pane");
  if (clockPane) clockPane.dataset.focusStyle = id;
}

export function applyClockStyleToView(style) {
  const id = _styleId(style === undefined ? typeof settings === "object" && settings && settings.clockStyle : style);
  _replaceStyleClass(_fvEl("focus-clock-pane"), id);
}

function _clockScale(value) {
  const n = Number(value);
  return n > 0 && Number.isFinite(n) ? n / 100 : 1;
}

export function applyFocusClockScale() {
  const v = typeof settings === "object" && settings ? settings.focusClockScale : undefined;
  document.documentElement.style.setProperty("--focus-clock-scale", String(_clockScale(v)));
}

export function onFocusClockScaleInput(value) {
  const label = _fvEl("setting-focusClockScale-label") || _fvEl("focus-clock-scale-label");
  if (label) label.textContent = value + "%";
  document.documentElement.style.setProperty("--focus-clock-scale", String(_clockScale(value)));
}

export function onFocusClockScaleChange(value) {
  const n = parseInt(value, 10);
  updateSettings({ focusClockScale: Number.isFinite(n) ? Math.min(160, Math.max(60, n)) : 100 });
  applyFocusClockScale();
}

// ---------------------------------------------------------------------------------------------
// Clocks

const _fmtCache = new Map();

// Formatters are costly to build; one per locale, zone and form is kept for the page's lifetime.
function _formatter(locale, zone, options) {
  const key = locale + "|" + (zone || "") + "|" + JSON.stringify(options);
  let f = _fmtCache.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, zone ? Object.assign({ timeZone: zone }, options) : options);
    _fmtCache.set(key, f);
  }
  return f;
}

function _clockZone() {
  const z = typeof settings === "object" && settings ? settings.timezone : undefined;
  return typeof z === "string" && z && z !== "auto" ? z : "";
}

/** Formats with the zone; a zone the system rejects falls back to the system zone, then to the
 *  system's default locale, so a clock is never left empty. */
function formatClockText(date, locale, zone, options) {
  const attempts = [
    [locale, zone],
    [locale, ""],
    [undefined, ""],
  ];
  for (const [loc, z] of attempts) {
    try {
      return _formatter(loc, z, options).format(date);
    } catch (err) {
      /* next attempt */
    }
  }
  return date.toTimeString().slice(0, 5);
}

const _HEADER_CLOCK_OPTIONS = Object.freeze({ hour: "2-digit", minute: "2-digit", hourCycle: "h23" });

export function tickClock() {
  const text = formatClockText(new Date(), getLocaleTag(), _clockZone(), _HEADER_CLOCK_OPTIONS);
  _setText(_fvEl("clock-time"), text);
  tickFullscreenClock();
}

export function tickFullscreenClock() {
  const pane = _fvEl("focus-clock-pane");
  if (!pane || pane.classList.contains("hidden") || !_focusViewShown()) return;
  const s = typeof settings === "object" && settings ? settings : {};
  const now = new Date();
  const options = { hour: "2-digit", minute: "2-digit" };
  if (s.showSeconds !== false) options.second = "2-digit";
  if (s.clock24h === false) options.hour12 = true;
  else options.hourCycle = "h23";
  _setText(_fvEl("focus-clock-time"), formatClockText(now, getLocaleTag(), _clockZone(), options));
  const date = _fvEl("focus-clock-date");
  if (!date) return;
  const showDate = s.clockShowDate !== false;
  if (date.classList.contains("hidden") === showDate) date.classList.toggle("hidden", !showDate);
  if (!showDate) return;
  const text = formatClockText(now, getLocaleTag(), _clockZone(), {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
  });
  _setText(date, text.charAt(0).toUpperCase() + text.slice(1));
}

/** When a clock's text next changes: the next second while the full-screen clock is in view
 *  (it may show seconds), otherwise the next minute, the header clock's smallest unit. Zone
 *  offsets are whole minutes, so a minute turns at the same instant in every zone. */
export function nextClockChange(nowMs) {
  const now = typeof nowMs === "number" ? nowMs : Date.now();
  const pane = _fvEl("focus-clock-pane");
  const unit = pane && !pane.classList.contains("hidden") && _focusViewShown() ? 1000 : 60000;
  return now - (now % unit) + unit;
}

export function updateDateLabel() {
  const text = formatClockText(new Date(), getLocaleTag(), _clockZone(), {
    weekday: "long",
    day: "numeric",
    month: "long",
  });
  _setText(_fvEl("date-label"), text.charAt(0).toUpperCase() + text.slice(1));
}

// ---------------------------------------------------------------------------------------------
// Times-up overlay

export function renderTimesUpSummary(task) {
  const overlay = _fvEl("timesup-overlay");
  if (!overlay) return;
  const e = _engine();
  const secs = e.totalSecs;
  _setText(_fvEl("timesup-activity"), task && task.name ? String(task.name) : t("focus_free_session"));
  const length = fmtDurationFromSecs(secs);
  _setText(_fvEl("timesup-time"), length + focusEstimateNote(task, secs));
  const taskCell = _fvEl("timesup-task");
  if (taskCell) {
    if (!task) {
      taskCell.textContent = t("focus_no_task");
    } else if (task.category) {
      const label = getCategoryLabel(task.category) || task.category;
      const colors = typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS ? CATEGORY_COLORS : {};
      const color = colors[task.category] || "var(--text-soft, #888)";
      taskCell.innerHTML =
        '<span class="timesup-cat" style="color:' +
        escAttr(color) +
        '">' +
        escHtml(label) +
        "</span> " +
        escHtml(String(task.name || ""));
    } else {
      taskCell.textContent = String(task.name || "");
    }
  }
  const notes = task && typeof task.notes === "string" ? task.notes.trim() : "";
  const notesRow = _fvEl("timesup-notes-row");
  if (notesRow) notesRow.classList.toggle("hidden", !notes);
  _setText(_fvEl("timesup-notes"), notes);
  const hasTask = !!task;
  for (const [id, shown] of [
    ["timesup-done-btn", hasTask],
    ["timesup-keep-btn", hasTask],
    ["timesup-back-btn", !hasTask],
  ]) {
    const b = _fvEl(id);
    if (b) b.classList.toggle("hidden", !shown);
  }
  overlay.classList.remove("hidden");
  overlay.setAttribute("aria-hidden", "false");
  const first = _fvEl(hasTask ? "timesup-done-btn" : "timesup-back-btn");
  if (first) {
    try {
      first.focus({ preventScroll: true });
    } catch (err) {
      /* focus is a nicety */
    }
  }
}

export function hideTimesUp() {
  const overlay = _fvEl("timesup-overlay");
  if (!overlay) return;
  overlay.classList.add("hidden");
  overlay.setAttribute("aria-hidden", "true");
}

function _timesUpShown() {
  const overlay = _fvEl("timesup-overlay");
  return !!overlay && !overlay.classList.contains("hidden");
}

// ---------------------------------------------------------------------------------------------
// Keys and wiring

function _isTextField(el) {
  if (!el || el.nodeType !== 1) return false;
  if (el.isContentEditable) return true;
  const tag = el.tagName;
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag !== "INPUT") return false;
  const type = (el.getAttribute("type") || "text").toLowerCase();
  return !["button", "checkbox", "radio", "range", "submit", "reset", "color"].includes(type);
}

function _dialogOpen() {
  return Array.from(document.querySelectorAll(".modal-overlay")).some((d) => !d.classList.contains("hidden"));
}

// Tab stays inside `root`: the focus view covers the whole window, so the header and pages
// below it must not take the keyboard focus unseen.
function _trapTab(e, root) {
  const items = Array.from(root.querySelectorAll("button")).filter(
    (b) =>
      !b.disabled &&
      b.tabIndex !== -1 &&
      !b.closest(".hidden") &&
      !(root.id === "view-focus" && b.closest("#timesup-overlay")),
  );
  if (!items.length) return;
  const i = items.indexOf(document.activeElement);
  e.preventDefault();
  const next = i < 0 ? 0 : (i + (e.shiftKey ? -1 : 1) + items.length) % items.length;
  items[next].focus();
}

function _onFocusViewKey(e) {
  if (!_focusViewShown() || _dialogOpen()) return;
  if (_timesUpShown()) {
    if (e.key === "Tab") _trapTab(e, _fvEl("timesup-overlay"));
    return;
  }
  if (e.key === "Tab") {
    _trapTab(e, _fvEl("view-focus"));
    return;
  }
  if (e.key === "Escape") {
    e.preventDefault();
    if (focusZenHidden) toggleFocusZenHideAll();
    else exitFocusView();
    return;
  }
  // Space pauses and resumes, as the menu's hint says; on a focused button it presses that button.
  if (
    (e.key === " " || e.code === "Space") &&
    !e.ctrlKey &&
    !e.altKey &&
    !e.metaKey &&
    !e.shiftKey &&
    !_isTextField(e.target) &&
    !(e.target && e.target.closest && e.target.closest("button"))
  ) {
    if (activeFocusTab !== "clock" && isFocusTimerActive()) {
      e.preventDefault();
      togglePause();
    }
    return;
  }
  if ((e.key === "z" || e.key === "Z") && !e.ctrlKey && !e.altKey && !e.metaKey && !_isTextField(e.target)) {
    e.preventDefault();
    toggleFocusZenHideAll();
    return;
  }
  // Arrow keys move between the two tabs of the dock, as in any tab list.
  if (
    (e.key === "ArrowLeft" || e.key === "ArrowRight") &&
    e.target &&
    e.target.closest &&
    e.target.closest(".focus-tabs")
  ) {
    e.preventDefault();
    const next = activeFocusTab === "clock" ? "focus" : "clock";
    switchFocusTab(next);
    const b = _fvEl(next === "clock" ? "focus-tab-clock" : "focus-tab-focus");
    if (b) b.focus();
  }
}

function _wireFocusView() {
  const on = (id, fn) => {
    const el = _fvEl(id);
    if (el) el.addEventListener("click", fn);
  };
  on("focus-back", exitFocusView);
  on("pause-btn", () => togglePause());
  on("focus-stop-btn", () => endFocus());
  on("focus-tab-focus", () => switchFocusTab("focus"));
  on("focus-tab-clock", () => switchFocusTab("clock"));
  on("focus-zen-btn", toggleFocusZenHideAll);
  on("timesup-done-btn", () => confirmTaskComplete(true));
  on("timesup-keep-btn", () => confirmTaskComplete(false));
  on("timesup-back-btn", () => dismissTimesUp());
  window.addEventListener("keydown", _onFocusViewKey, true);
  focusZenHidden = true;
  toggleFocusZenHideAll();
  updatePauseUI();
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installFocusView() {
  _wireFocusView();
  // Texts built in code follow a language switch.
  document.addEventListener("vesk-language-change", () => {
    const btn = _fvEl("pause-btn");
    if (btn) delete btn.dataset.state;
    _chipTitle = "";
    focusZenHidden = !focusZenHidden;
    toggleFocusZenHideAll();
    updatePauseUI();
    tickClock();
    updateDateLabel();
  });
}
