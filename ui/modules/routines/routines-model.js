// Routines as data: safe readers for stored routine records, whether a routine is due on a day,
// the per-day check-offs, the items a day list shows for routines (getActiveRoutineTasksForDate),
// and the figures and filters of the routines page. Nothing here touches the document.

import { S } from "../core/state.js";

export const ROUTINE_DEFAULT_COLOR = "#6366f1";
export const ROUTINE_FILTERS = ["all", "today", "completed"];
export const ROUTINE_STEP_MAX_MINS = 480;
const _RM_KEY_RE = /^\d{4}-\d{2}-\d{2}$/;

export function _rmIsObj(v) {
  return !!v && typeof v === "object" && !Array.isArray(v);
}

function _rmStr(v) {
  if (typeof v === "string") return v;
  if (typeof v === "number" && Number.isFinite(v)) return String(v);
  return "";
}

function _rmPad(n) {
  return n < 10 ? "0" + n : String(n);
}

function _rmKeyOf(date) {
  return date.getFullYear() + "-" + _rmPad(date.getMonth() + 1) + "-" + _rmPad(date.getDate());
}

export function routineList() {
  return typeof S === "object" && S && Array.isArray(S.routines) ? S.routines : [];
}

export function findRoutine(id) {
  if (id === undefined || id === null) return null;
  const want = String(id);
  for (const r of routineList()) {
    if (_rmIsObj(r) && r.id !== undefined && r.id !== null && String(r.id) === want) return r;
  }
  return null;
}

export function routineName(r) {
  return _rmIsObj(r) ? _rmStr(r.name) : "";
}

/** The colour a routine is drawn in; only hex colours reach a style. */
export function routineColor(r) {
  const c = _rmIsObj(r) ? r.color : undefined;
  return typeof c === "string" && /^#[0-9a-f]{3,8}$/i.test(c) ? c : ROUTINE_DEFAULT_COLOR;
}

/** Every stored step that is a record, deleted ones included. */
export function routineAllSteps(r) {
  if (!_rmIsObj(r) || !Array.isArray(r.tasks)) return [];
  return r.tasks.filter(_rmIsObj);
}

export function routineSteps(r) {
  return routineAllSteps(r).filter((s) => s.deleted !== true);
}

export function stepName(s) {
  return _rmIsObj(s) ? _rmStr(s.name) : "";
}

export function stepKey(s) {
  return s.id === undefined || s.id === null ? "" : String(s.id);
}

/** The weekdays chosen (0 = Sunday); an empty list, or none stored, means every day. */
export function routineDays(r) {
  if (!_rmIsObj(r) || !Array.isArray(r.days)) return [];
  const out = [];
  for (const d of r.days) {
    const n = Number(d);
    if (Number.isInteger(n) && n >= 0 && n <= 6 && !out.includes(n)) out.push(n);
  }
  return out;
}

export function isRoutineDueOnWeekday(r, wd) {
  const days = routineDays(r);
  return days.length === 0 || days.includes(wd);
}

/** One day's check-offs, or null. */
function routineDayMap(r, dateStr) {
  if (!_rmIsObj(r) || !_rmIsObj(r.completions)) return null;
  const day = Object.prototype.hasOwnProperty.call(r.completions, dateStr) ? r.completions[dateStr] : null;
  return _rmIsObj(day) ? day : null;
}

export function isRoutineChecked(r, dateStr, key) {
  const day = routineDayMap(r, dateStr);
  return !!day && Object.prototype.hasOwnProperty.call(day, key) && day[key] === true;
}

function _rmAnyTrue(map) {
  if (!map) return false;
  for (const k in map) {
    if (Object.prototype.hasOwnProperty.call(map, k) && map[k] === true) return true;
  }
  return false;
}

/** Whether any day holds a true check-off (for the step `key` when given). */
export function routineHasHistory(r, key) {
  if (!_rmIsObj(r) || !_rmIsObj(r.completions)) return false;
  for (const day of Object.keys(r.completions)) {
    const map = r.completions[day];
    if (!_rmIsObj(map)) continue;
    if (key === undefined ? _rmAnyTrue(map) : Object.prototype.hasOwnProperty.call(map, key) && map[key] === true)
      return true;
  }
  return false;
}

// Start of a routine or step: its startDate, else the day of its createdAt, else none ("").
function _rmStart(rec) {
  const sd = rec.startDate;
  if (typeof sd === "string" && sd.length >= 10 && sd.charCodeAt(4) === 45 && sd.charCodeAt(7) === 45)
    return sd.length === 10 ? sd : sd.slice(0, 10);
  const c = rec.createdAt;
  if (typeof c === "number" && Number.isFinite(c) && Math.abs(c) <= 8.64e15) return _rmKeyOf(new Date(c));
  return "";
}

function _rmDay(dateObj, dateStr) {
  let key = typeof dateStr === "string" && _RM_KEY_RE.test(dateStr) ? dateStr : "";
  let wd;
  if (key) {
    const [y, m, d] = key.split("-").map(Number);
    wd = new Date(y, m - 1, d, 12).getDay();
  } else {
    const date = dateObj instanceof Date && !isNaN(dateObj.getTime()) ? dateObj : new Date();
    key = _rmKeyOf(date);
    wd = date.getDay();
  }
  return { key, wd };
}

// Due on weekday `wd`: the stored list names it, or names no valid weekday at all.
function _rmDueOn(r, wd) {
  const days = r.days;
  if (!Array.isArray(days)) return true;
  let valid = false;
  for (let i = 0; i < days.length; i++) {
    const n = typeof days[i] === "number" ? days[i] : Number(days[i]);
    if (n >= 0 && n <= 6 && n === Math.floor(n)) {
      if (n === wd) return true;
      valid = true;
    }
  }
  return !valid;
}

// What every item of a routine shares, kept per routine record while its fields stay the same:
// the day lists ask for every day of a week or a year, the record changes far less often.
const _rmHeads = new WeakMap();
function _rmHead(r) {
  const c = _rmHeads.get(r);
  if (c && c.rawId === r.id && c.rawName === r.name && c.rawColor === r.color) return c.head;
  const head = { id: String(r.id), name: routineName(r), color: routineColor(r) };
  _rmHeads.set(r, { rawId: r.id, rawName: r.name, rawColor: r.color, head });
  return head;
}

function _rmItem(r, head, step, done) {
  const self = step === null;
  const stepId = self ? "_self" : stepKey(step);
  const item = {
    _isRoutine: true,
    _done: done,
    routineId: head.id,
    routineTaskId: stepId,
    routineName: head.name,
    routineColor: head.color,
    id: "r:" + head.id + ":" + stepId,
    name: self ? head.name : stepName(step),
    notes: self ? "" : _rmStr(step.notes),
    mins: 0,
    priority: "normal",
  };
  if (!self) {
    const mins = typeof step.duration === "number" ? step.duration : Number(step.duration);
    item.mins = mins > 0 && mins !== Infinity ? mins : 0;
    const time = step.scheduledTime;
    if (typeof time === "string" && time.length === 5 && /^\d{2}:\d{2}$/.test(time)) item.scheduledTime = time;
    // A step imported with an alarm rings as one; the reminders read it from the item.
    if (typeof step.alertMode === "string" && step.alertMode) item.alertMode = step.alertMode;
  }
  return item;
}

/**
 * The routine items of one day, routines in stored order. Days before a routine or a step
 * existed, and deleted routines and steps, show only what was ticked on that day.
 */
export function getActiveRoutineTasksForDate(dateObj, dateStr) {
  const { key, wd } = _rmDay(dateObj, dateStr);
  const out = [];
  const list = routineList();
  for (let i = 0; i < list.length; i++) {
    const r = list[i];
    if (!r || typeof r !== "object" || r.id === undefined || r.id === null) continue;
    const start = _rmStart(r);
    const beforeStart = start !== "" && key < start;
    const deleted = r.deleted === true;
    // Most routines are simply not due: decided before their check-offs are looked at.
    if (!deleted && !beforeStart && !_rmDueOn(r, wd)) continue;
    const comps = r.completions;
    const found = comps && typeof comps === "object" ? comps[key] : undefined;
    const dayMap = found && typeof found === "object" && !Array.isArray(found) ? found : null;
    if ((deleted || beforeStart) && !_rmAnyTrue(dayMap)) continue;
    const head = _rmHead(r);
    const steps = Array.isArray(r.tasks) ? r.tasks : null;
    let hasSteps = false;
    if (steps) {
      for (let j = 0; j < steps.length; j++) {
        const step = steps[j];
        if (!step || typeof step !== "object" || Array.isArray(step)) continue;
        hasSteps = true;
        const done = dayMap !== null && dayMap[stepKey(step)] === true;
        if (!done) {
          if (step.deleted === true || beforeStart) continue;
          const stepStart = _rmStart(step);
          if (stepStart !== "" && key < stepStart) continue;
        }
        out.push(_rmItem(r, head, step, done));
      }
    }
    if (!hasSteps) {
      const done = dayMap !== null && dayMap._self === true;
      if (!done && (deleted || beforeStart)) continue;
      out.push(_rmItem(r, head, null, done));
    }
  }
  return out;
}

// --- The routines page -----------------------------------------------------------------------

/** Today's figures of one live routine: { due, done, total, pct, allDone }. */
export function routineTodayState(r, dateStr, wd) {
  const steps = routineSteps(r);
  let done = 0;
  for (const s of steps) if (isRoutineChecked(r, dateStr, stepKey(s))) done++;
  const total = steps.length;
  return {
    due: isRoutineDueOnWeekday(r, wd),
    done,
    total,
    pct: total ? Math.round((done * 100) / total) : 0,
    allDone: total > 0 && done === total,
  };
}

function _rmTodayInfo(now) {
  const n = now instanceof Date ? now : new Date();
  return { key: _rmKeyOf(n), wd: n.getDay() };
}

/** The live routines (not deleted), in stored order. */
export function liveRoutines() {
  return routineList().filter((r) => _rmIsObj(r) && r.deleted !== true && r.id !== undefined && r.id !== null);
}

/** The summary bar's three figures over the live routines. */
export function routinesSummary(now) {
  const { key, wd } = _rmTodayInfo(now);
  const live = liveRoutines();
  let dueToday = 0;
  let stepsDone = 0;
  let stepsTotal = 0;
  for (const r of live) {
    const st = routineTodayState(r, key, wd);
    if (!st.due) continue;
    dueToday++;
    stepsDone += st.done;
    stepsTotal += st.total;
  }
  return {
    dueToday,
    total: live.length,
    stepsDone,
    stepsTotal,
    pct: stepsTotal ? Math.round((stepsDone * 100) / stepsTotal) : 0,
  };
}

/** Whether a live routine passes the filter tab and the (lower-cased) query today. */
export function routineMatches(r, filter, query, now) {
  const { key, wd } = _rmTodayInfo(now);
  if (filter === "today" || filter === "completed") {
    const st = routineTodayState(r, key, wd);
    if (!st.due) return false;
    if (filter === "completed" && !st.allDone) return false;
  }
  if (!query) return true;
  if (routineName(r).toLowerCase().includes(query)) return true;
  return routineSteps(r).some((s) => stepName(s).toLowerCase().includes(query));
}
