// The routines page: creation form (weekday presets and pills, colour swatches), search, filter
// tabs, expand-all, the summary bar and one card per live routine with today's steps and the
// add-step form. Rebuilt from the model on every change; focus and half-typed steps survive it.

import { t } from "../core/i18n.js";
import { openTasks, setView } from "../core/ui.js";
import { escAttr, escHtml, getDaysShort, today } from "../core/utils.js";
import { syncTaskTimeLabel } from "../tasks/time-picker.js";
import {
  ROUTINE_FILTERS,
  findRoutine,
  isRoutineChecked,
  isRoutineDueOnWeekday,
  liveRoutines,
  routineColor,
  routineDays,
  routineMatches,
  routineName,
  routineSteps,
  routineTodayState,
  routinesSummary,
  stepKey,
  stepName,
} from "./routines-model.js";
import {
  _expandedRoutineIds,
  addRoutine,
  addRoutineTask,
  deleteRoutine,
  deleteRoutineTask,
  toggleAllRoutineTasks,
  toggleRoutineTask,
} from "./routines.js";

// The new routine's days, the list's filter and search (memory only).
export let _routineDays = [];
let _routineFilter = "all";
let _routineSearchQuery = "";

/** Empties the new routine's days and redraws their pills (after a routine is created). */
export function clearRoutineFormDays() {
  _routineDays = [];
  renderRoutineFormDays();
}

const ROUTINE_FORM_FOCUS_DELAY_MS = 80;
const ROUTINE_SWATCHES = ["#6366f1", "#10b981", "#f59e0b", "#ef4444", "#06b6d4", "#8b5cf6"];
const _RV_PRESETS = { all: [1, 2, 3, 4, 5, 6, 0], weekdays: [1, 2, 3, 4, 5], weekend: [6, 0] };
const _RV_CHECK =
  '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg>';
const _RV_CHEVRON =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6 9l6 6 6-6"/></svg>';
const _RV_CLOCK =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/></svg>';

function _rvEl(id) {
  return typeof document !== "undefined" ? document.getElementById(id) : null;
}

function _rvShown(el) {
  return !!el && !el.classList.contains("hidden") && !el.hidden;
}

// --- Opening, form and filters ---------------------------------------------------------------

export function openRoutines() {
  setView("routines");
  renderRoutines();
}

export function closeRoutines() {
  toggleRoutineCreateForm(false);
  openTasks();
}

export function toggleRoutineCreateForm(forceOpen) {
  const form = _rvEl("routine-create-form");
  if (!form) return;
  const open = typeof forceOpen === "boolean" ? forceOpen : form.classList.contains("hidden");
  form.classList.toggle("hidden", !open);
  const btn = _rvEl("routine-new-btn");
  if (btn) btn.setAttribute("aria-expanded", open ? "true" : "false");
  if (!open) return;
  renderRoutineFormDays();
  setTimeout(() => {
    const name = _rvEl("routine-name");
    if (name && _rvShown(form)) name.focus();
  }, ROUTINE_FORM_FOCUS_DELAY_MS);
}

/** Marks the creation form's weekday pills chosen or not. */
export function renderRoutineFormDays() {
  if (typeof document === "undefined") return;
  for (const pill of document.querySelectorAll("#routine-create-form [data-day]")) {
    const on = _routineDays.includes(Number(pill.getAttribute("data-day")));
    pill.classList.toggle("active", on);
    pill.setAttribute("aria-pressed", on ? "true" : "false");
  }
}

function setRoutineDaysPreset(preset) {
  if (!Object.prototype.hasOwnProperty.call(_RV_PRESETS, preset)) return;
  _routineDays = _RV_PRESETS[preset].slice();
  renderRoutineFormDays();
}

/** A weekday pill: its day is appended when chosen and removed when unchosen. */
function toggleRoutineFormDay(button) {
  const day = Number(button && button.getAttribute ? button.getAttribute("data-day") : button);
  if (!Number.isInteger(day) || day < 0 || day > 6) return;
  const at = _routineDays.indexOf(day);
  if (at >= 0) _routineDays.splice(at, 1);
  else _routineDays.push(day);
  renderRoutineFormDays();
}

function _rvMarkSwatches(color) {
  for (const sw of document.querySelectorAll("#routine-create-form [data-color]")) {
    const on = !!color && sw.getAttribute("data-color").toLowerCase() === color.toLowerCase();
    sw.classList.toggle("active", on);
    sw.setAttribute("aria-pressed", on ? "true" : "false");
  }
}

/** A swatch writes its colour into the colour field. */
function selectRoutineColor(color, button) {
  if (typeof color !== "string" || !/^#[0-9a-f]{6}$/i.test(color)) return;
  const field = _rvEl("routine-color");
  if (field) field.value = color;
  _rvMarkSwatches(button ? button.getAttribute("data-color") : color);
}

/** A colour chosen in the field unmarks the swatches. */
function onRoutineCustomColorChange(color) {
  const field = _rvEl("routine-color");
  if (field && typeof color === "string" && /^#[0-9a-f]{6}$/i.test(color)) field.value = color;
  _rvMarkSwatches("");
}

function setRoutineFilter(filter) {
  _routineFilter = ROUTINE_FILTERS.includes(filter) ? filter : "all";
  renderRoutines();
}

function onRoutineSearchInput(text) {
  _routineSearchQuery = String(text === undefined || text === null ? "" : text)
    .trim()
    .toLowerCase();
  renderRoutines();
}

function clearRoutineSearch() {
  const field = _rvEl("routine-search");
  if (field) field.value = "";
  _routineSearchQuery = "";
  renderRoutines();
  if (field) field.focus();
}

function _rvIdOf(r) {
  return String(r.id);
}

function _rvExpanded(r) {
  for (const id of _expandedRoutineIds) if (String(id) === _rvIdOf(r)) return true;
  return false;
}

export function toggleRoutineExpand(id) {
  const r = findRoutine(id);
  if (!r) return;
  const want = _rvIdOf(r);
  let found = false;
  for (const x of Array.from(_expandedRoutineIds)) {
    if (String(x) === want) {
      _expandedRoutineIds.delete(x);
      found = true;
    }
  }
  if (!found) _expandedRoutineIds.add(r.id);
  renderRoutines();
}

/** Expands every live routine (those due today under the "today" filter), or collapses all when they already are. */
function toggleAllRoutinesExpand() {
  const wd = new Date().getDay();
  const scope = liveRoutines().filter((r) => _routineFilter !== "today" || isRoutineDueOnWeekday(r, wd));
  if (scope.length && scope.every(_rvExpanded)) _expandedRoutineIds.clear();
  else for (const r of scope) if (!_rvExpanded(r)) _expandedRoutineIds.add(r.id);
  renderRoutines();
}

// --- Drawing ---------------------------------------------------------------------------------

function renderRoutinesSummaryBar() {
  const box = _rvEl("routines-summary");
  if (!box) return;
  const s = routinesSummary();
  const card = (title, value, sub, extra) =>
    '<div class="rs-card"><span class="rs-title">' +
    escHtml(title) +
    '</span><span class="rs-value">' +
    escHtml(value) +
    '</span><span class="rs-sub">' +
    escHtml(sub) +
    "</span>" +
    (extra || "") +
    "</div>";
  box.innerHTML =
    card(
      t("routine_kpi_today"),
      String(s.dueToday),
      t("routine_kpi_today_sub", {
        active: s.dueToday,
        total: s.total,
      }),
    ) +
    card(
      t("routine_kpi_steps_today"),
      s.stepsDone + "/" + s.stepsTotal,
      t("routine_kpi_steps_sub", { pct: s.pct }),
      '<span class="pbar" aria-hidden="true"><span class="pbar-fill" style="width:' + s.pct + '%"></span></span>',
    ) +
    card(t("routine_kpi_total_systems"), String(s.total), t("routine_kpi_total_sub"));
}

function _rvStep(r, step, dateStr) {
  const sid = escAttr(stepKey(step));
  const name = stepName(step);
  const done = isRoutineChecked(r, dateStr, stepKey(step));
  const mins = Number(step.duration);
  const time =
    typeof step.scheduledTime === "string" && /^\d{2}:\d{2}$/.test(step.scheduledTime) ? step.scheduledTime : "";
  const remove = t("routine_remove");
  return (
    '<li class="rc-step' +
    (done ? " done" : "") +
    '"><button type="button" class="rc-check" data-action="step-toggle" data-step-id="' +
    sid +
    '" data-fk="step:' +
    sid +
    '" aria-pressed="' +
    (done ? "true" : "false") +
    '" aria-label="' +
    escAttr(t("routine_mark_step_done", { name })) +
    '">' +
    _RV_CHECK +
    '</button><span class="rc-step-name">' +
    escHtml(name) +
    "</span>" +
    (time ? '<span class="rc-step-time">' + _RV_CLOCK + escHtml(time) + "</span>" : "") +
    (Number.isFinite(mins) && mins > 0
      ? '<span class="rc-step-dur">' + escHtml(String(Math.round(mins))) + "m</span>"
      : "") +
    '<button type="button" class="rc-x" data-action="step-delete" data-step-id="' +
    sid +
    '" data-fk="step-del:' +
    sid +
    '" title="' +
    escAttr(remove) +
    '" aria-label="' +
    escAttr(remove + ": " + name) +
    '">×</button></li>'
  );
}

function _rvAddForm(r) {
  const id = escAttr(_rvIdOf(r));
  const ph = t("routine_task_placeholder");
  const durTitle = t("routine_dur_title");
  const timeTitle = t("routine_time_title");
  return (
    '<div class="rc-add" data-routine-id="' +
    id +
    '"><input type="text" class="field-input rc-add-name" maxlength="300" autocomplete="off" data-fk="add-name:' +
    id +
    '" placeholder="' +
    escAttr(ph) +
    '" aria-label="' +
    escAttr(ph) +
    '"><span class="rc-mins-box"><input type="number" class="field-input rc-add-mins" min="0" max="480" step="1" inputmode="numeric" data-fk="add-mins:' +
    id +
    '" placeholder="' +
    escAttr(t("routine_dur_placeholder")) +
    '" title="' +
    escAttr(durTitle) +
    '" aria-label="' +
    escAttr(durTitle) +
    '"><span class="rc-unit">min</span></span><input type="hidden" class="rt-time-val" value=""><button type="button" class="task-time-trigger time-trigger rc-time" data-fk="add-time:' +
    id +
    '" aria-haspopup="dialog" aria-expanded="false" title="' +
    escAttr(timeTitle) +
    '" aria-label="' +
    escAttr(timeTitle) +
    '">' +
    _RV_CLOCK +
    '<span class="time-trigger-label">--:--</span></button><button type="button" class="btn btn-primary btn-sm" data-action="step-add" data-fk="add-btn:' +
    id +
    '">' +
    escHtml(t("routine_add_task")) +
    "</button></div>"
  );
}

function _rvCard(r, dateStr, wd, n) {
  const id = _rvIdOf(r);
  const st = routineTodayState(r, dateStr, wd);
  const expanded = _rvExpanded(r);
  const name = routineName(r);
  const days = routineDays(r);
  const short = getDaysShort();
  let status;
  let statusCls;
  if (!st.due) {
    status = t("routine_status_inactive_today");
    statusCls = "is-inactive";
  } else if (st.allDone) {
    status = t("routine_status_done_today");
    statusCls = "is-done";
  } else {
    status = t("routine_status_progress_today", { done: st.done, total: st.total });
    statusCls = "is-due";
  }
  const bodyId = "rc-body-" + n;
  let html =
    '<article class="routine-card' +
    (st.allDone ? " done-today" : "") +
    (expanded ? " expanded" : "") +
    (st.due ? "" : " not-due") +
    '" data-routine-id="' +
    escAttr(id) +
    '" style="--rc:' +
    routineColor(r) +
    '"><div class="rc-bar" data-action="bar"><span class="rc-dot" aria-hidden="true"></span><h3 class="rc-name">' +
    escHtml(name) +
    '</h3><span class="rc-status ' +
    statusCls +
    '">' +
    escHtml(status) +
    '</span><span class="rc-days" aria-hidden="true">';
  for (let d = 0; d < 7; d++) {
    const on = days.length === 0 || days.includes(d);
    html += '<span class="rc-wd' + (on ? " on" : "") + '">' + escHtml(short[d]) + "</span>";
  }
  const pctLabel = t("routine_pct_completed", { pct: st.pct });
  html +=
    '</span><span class="rc-prog" role="img" aria-label="' +
    escAttr(pctLabel) +
    '"><span class="pbar"><span class="pbar-fill" style="width:' +
    st.pct +
    '%"></span></span><span class="rc-pct">' +
    st.pct +
    "%</span></span>";
  if (st.total > 0) {
    html +=
      '<button type="button" class="btn btn-ghost btn-sm rc-all" data-action="complete-all" data-fk="all:' +
      escAttr(id) +
      '" title="' +
      escAttr(st.allDone ? t("routine_reopen_today") : t("routine_complete_all_today")) +
      '">' +
      escHtml(st.allDone ? t("routine_reopen_btn") : t("routine_complete_all_btn")) +
      "</button>";
  }
  const chevTitle = expanded ? t("routine_collapse_steps") : t("routine_expand_steps");
  html +=
    '<button type="button" class="rc-chevron" data-action="expand" data-fk="expand:' +
    escAttr(id) +
    '" aria-expanded="' +
    (expanded ? "true" : "false") +
    '" aria-controls="' +
    bodyId +
    '" title="' +
    escAttr(chevTitle) +
    '" aria-label="' +
    escAttr(chevTitle + ": " + name) +
    '">' +
    _RV_CHEVRON +
    "</button></div>";
  if (expanded) {
    const steps = routineSteps(r);
    html += '<div class="rc-body" id="' + bodyId + '">';
    html += steps.length
      ? '<ul class="rc-steps">' + steps.map((s) => _rvStep(r, s, dateStr)).join("") + "</ul>"
      : '<p class="rc-empty">' + escHtml(t("routine_no_steps")) + "</p>";
    html +=
      _rvAddForm(r) +
      '<div class="rc-foot"><button type="button" class="btn btn-danger-ghost btn-sm" data-action="delete-routine" data-fk="delete:' +
      escAttr(id) +
      '" title="' +
      escAttr(t("routine_delete_tooltip")) +
      '">' +
      escHtml(t("routine_delete_btn")) +
      "</button></div></div>";
  }
  return html + "</article>";
}

// Half-typed steps survive a redraw.
function _rvFormMemo(list) {
  const memo = new Map();
  for (const f of list.querySelectorAll(".rc-add")) {
    const name = f.querySelector(".rc-add-name");
    const mins = f.querySelector(".rc-add-mins");
    const time = f.querySelector(".rt-time-val");
    const v = { name: name ? name.value : "", mins: mins ? mins.value : "", time: time ? time.value : "" };
    if (v.name || v.mins || v.time) memo.set(f.getAttribute("data-routine-id"), v);
  }
  return memo;
}

function _rvFormRestore(list, memo) {
  for (const f of list.querySelectorAll(".rc-add")) {
    const v = memo.get(f.getAttribute("data-routine-id"));
    if (!v) continue;
    const name = f.querySelector(".rc-add-name");
    const mins = f.querySelector(".rc-add-mins");
    const time = f.querySelector(".rt-time-val");
    if (name) name.value = v.name;
    if (mins) mins.value = v.mins;
    if (time) {
      time.value = v.time;
      syncTaskTimeLabel(time, f.querySelector(".task-time-trigger"));
    }
  }
}

function _rvFocusMemo(root) {
  const el = document.activeElement;
  if (!el || !root.contains(el)) return null;
  const key = el.getAttribute("data-fk");
  return key ? { key } : null;
}

function _rvRestoreFocus(root, memo) {
  if (!memo) return;
  const el = Array.from(root.querySelectorAll("[data-fk]")).find((x) => x.getAttribute("data-fk") === memo.key);
  if (!el) return;
  try {
    el.focus({ preventScroll: true });
  } catch (e) {
    /* focus is a nicety */
  }
}

/** Redraws the summary bar and the list of live routines. */
export function renderRoutines() {
  const list = _rvEl("routines-list");
  if (!list) return;
  const now = new Date();
  const dateStr = today();
  const wd = now.getDay();
  renderRoutinesSummaryBar();
  const live = liveRoutines();
  const shown = live.filter((r) => routineMatches(r, _routineFilter, _routineSearchQuery, now));
  const memo = _rvFocusMemo(list);
  const forms = _rvFormMemo(list);
  let html;
  if (!live.length) html = '<p class="rl-empty">' + escHtml(t("routine_empty")) + "</p>";
  else if (!shown.length) html = '<p class="rl-empty">' + escHtml(t("routine_empty_today")) + "</p>";
  else html = shown.map((r, i) => _rvCard(r, dateStr, wd, i)).join("");
  list.innerHTML = html;
  _rvFormRestore(list, forms);
  _rvRestoreFocus(list, memo);

  const all = _rvEl("routine-expand-all");
  if (all) {
    const allOpen = shown.length > 0 && shown.every(_rvExpanded);
    const label = allOpen ? t("routine_collapse_all") : t("routine_expand_all");
    const text = all.querySelector(".rt-expand-label");
    if (text) text.textContent = label;
    all.setAttribute("aria-expanded", allOpen ? "true" : "false");
  }
  for (const tab of document.querySelectorAll("#routines-tabs [data-routine-filter]")) {
    const on = tab.getAttribute("data-routine-filter") === _routineFilter;
    tab.classList.toggle("active", on);
    tab.setAttribute("aria-pressed", on ? "true" : "false");
  }
  const search = _rvEl("routine-search");
  const clear = _rvEl("routine-search-clear");
  if (clear) clear.classList.toggle("hidden", !(search && search.value));
}

// --- Wiring ----------------------------------------------------------------------------------

function _rvOnListClick(e) {
  const list = e.currentTarget;
  const card = e.target.closest(".routine-card");
  if (!card || !list.contains(card)) return;
  const id = card.getAttribute("data-routine-id");
  const btn = e.target.closest("[data-action]");
  const action = btn ? btn.getAttribute("data-action") : "";
  if (action === "bar") {
    // The bar toggles only when the click missed its buttons and fields.
    if (!e.target.closest("button, input, select, textarea, a")) toggleRoutineExpand(id);
    return;
  }
  switch (action) {
    case "expand":
      toggleRoutineExpand(id);
      break;
    case "complete-all":
      toggleAllRoutineTasks(id);
      break;
    case "step-toggle":
      toggleRoutineTask(id, btn.getAttribute("data-step-id"), today());
      break;
    case "step-delete": {
      const checks = Array.from(card.querySelectorAll("[data-action='step-toggle']"));
      const at = checks.findIndex((x) => x.getAttribute("data-step-id") === btn.getAttribute("data-step-id"));
      deleteRoutineTask(id, btn.getAttribute("data-step-id"));
      const again = Array.from(list.querySelectorAll(".routine-card")).find(
        (c) => c.getAttribute("data-routine-id") === id,
      );
      if (again) {
        const left = Array.from(again.querySelectorAll("[data-action='step-toggle']"));
        const next = left[Math.min(at, left.length - 1)] || again.querySelector(".rc-add-name");
        if (next) next.focus({ preventScroll: true });
      }
      break;
    }
    case "step-add":
      addRoutineTask(id);
      break;
    case "delete-routine":
      deleteRoutine(id);
      break;
    default:
      break;
  }
}

function _rvOnListKey(e) {
  if (e.key !== "Enter" || e.isComposing) return;
  const form = e.target.closest && e.target.closest(".rc-add");
  if (!form || e.target.tagName !== "INPUT") return;
  e.preventDefault();
  addRoutineTask(form.getAttribute("data-routine-id"));
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installRoutinesView() {
  (function _wireRoutinesView() {
    if (typeof document === "undefined") return;
    const list = _rvEl("routines-list");
    if (list) {
      list.addEventListener("click", _rvOnListClick);
      list.addEventListener("keydown", _rvOnListKey);
    }
    const on = (id, type, fn) => {
      const el = _rvEl(id);
      if (el) el.addEventListener(type, fn);
    };
    on("routine-new-btn", "click", () => toggleRoutineCreateForm());
    on("routines-close", "click", closeRoutines);
    on("routine-create-cancel", "click", () => {
      toggleRoutineCreateForm(false);
      const btn = _rvEl("routine-new-btn");
      if (btn) btn.focus();
    });
    on("routine-create-btn", "click", addRoutine);
    on("routine-name", "keydown", (e) => {
      if (e.key === "Enter" && !e.isComposing) {
        e.preventDefault();
        addRoutine();
      }
    });
    on("routine-color", "input", (e) => onRoutineCustomColorChange(e.target.value));
    on("routine-search", "input", (e) => onRoutineSearchInput(e.target.value));
    on("routine-search", "keydown", (e) => {
      if (e.key === "Escape" && e.target.value) {
        e.preventDefault();
        e.stopPropagation();
        clearRoutineSearch();
      }
    });
    on("routine-search-clear", "click", clearRoutineSearch);
    on("routine-expand-all", "click", toggleAllRoutinesExpand);
    const swatches = _rvEl("routine-swatches");
    if (swatches) {
      swatches.innerHTML = ROUTINE_SWATCHES.map(
        (c, i) =>
          '<button type="button" class="rt-swatch' +
          (i === 0 ? " active" : "") +
          '" data-color="' +
          c +
          '" aria-pressed="' +
          (i === 0 ? "true" : "false") +
          '" aria-label="' +
          c +
          '" style="--sw:' +
          c +
          '"></button>',
      ).join("");
    }
    const form = _rvEl("routine-create-form");
    if (form) {
      form.addEventListener("click", (e) => {
        const preset = e.target.closest("[data-preset]");
        if (preset) setRoutineDaysPreset(preset.getAttribute("data-preset"));
        const day = e.target.closest("[data-day]");
        if (day) toggleRoutineFormDay(day);
        const swatch = e.target.closest("[data-color]");
        if (swatch) selectRoutineColor(swatch.getAttribute("data-color"), swatch);
      });
    }
    for (const tab of document.querySelectorAll("#routines-tabs [data-routine-filter]")) {
      tab.addEventListener("click", () => setRoutineFilter(tab.getAttribute("data-routine-filter")));
    }
  })();
}
