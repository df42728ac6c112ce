// Every number the overview shows, computed from the model on each call: focus minutes by local
// day and hour, the routine counting rules, the week, month and year figures, the heatmap grid.
// Pure apart from reading the globals; damaged records are skipped, never repaired or written.

import { S } from "../core/state.js";
import { getWeekDays, today } from "../core/utils.js";
import { noteHasContent } from "../notes/notes.js";
import {
  activeTasksForDate,
  getTaskCreatedDateStr,
  isCompleted,
  isRangeTask,
  taskActiveOnDate,
} from "../tasks/tasks.js";

const OV_FOCUS_MAX_MINS = 1440; // one record never stands for more than a day
const OV_RATINGS = ["positive", "neutral", "negative"];
function _ovP2(n) {
  return n < 10 ? "0" + n : String(n);
}

function _ovKey(y, m, d) {
  return y + "-" + _ovP2(m) + "-" + _ovP2(d);
}

function _ovObj(v) {
  return v && typeof v === "object" && !Array.isArray(v) ? v : null;
}

function _ovState() {
  return typeof S === "object" && S ? S : {};
}

/** Whether `v` is a real calendar day written as a DateKey. */
export function ovIsDateKey(v) {
  if (typeof v !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(v)) return false;
  const y = Number(v.slice(0, 4));
  const m = Number(v.slice(5, 7));
  const d = Number(v.slice(8, 10));
  return m >= 1 && m <= 12 && d >= 1 && d <= new Date(y, m, 0).getDate();
}

/** The local DateKey of an instant (text or milliseconds); a DateKey stays as it is; null when unreadable. */
function ovLocalDay(v) {
  if (typeof v === "string" && ovIsDateKey(v)) return v;
  if (typeof v !== "string" && !(typeof v === "number" && Number.isFinite(v))) return null;
  if (typeof v === "string" && v.trim() === "") return null;
  const d = new Date(v);
  if (isNaN(d.getTime())) return null;
  return _ovKey(d.getFullYear(), d.getMonth() + 1, d.getDate());
}

/** Minutes of one focus record: non-numeric, negative or non-finite values read as 0, huge ones as a day. */
function ovFocusRecordMins(rec) {
  const v = rec ? rec.duration : 0;
  if (typeof v !== "number" || !Number.isFinite(v) || v <= 0) return 0;
  return Math.min(v, OV_FOCUS_MAX_MINS);
}

/**
 * The focus history read once: minutes by local day, and the readable records with their day,
 * month, year and local hour. Records whose `date` is not an instant are skipped.
 */
export function ovFocusIndex(history) {
  const list = Array.isArray(history) ? history : Array.isArray(_ovState().focusHistory) ? _ovState().focusHistory : [];
  const byDay = new Map();
  const records = [];
  for (const rec of list) {
    if (!rec || typeof rec !== "object") continue;
    const raw = rec.date;
    if (!(typeof raw === "string" && raw.trim() !== "") && !(typeof raw === "number" && Number.isFinite(raw))) continue;
    const d = new Date(raw);
    if (isNaN(d.getTime())) continue;
    const key = _ovKey(d.getFullYear(), d.getMonth() + 1, d.getDate());
    const mins = ovFocusRecordMins(rec);
    byDay.set(key, (byDay.get(key) || 0) + mins);
    records.push({ key, y: d.getFullYear(), m: d.getMonth() + 1, hour: d.getHours(), mins });
  }
  return { byDay, records, minsOn: (key) => byDay.get(key) || 0 };
}

// ---------------------------------------------------------------------------------------------
// Routines

function _ovRoutineStart(r) {
  if (ovIsDateKey(r.startDate)) return r.startDate;
  if (r.createdAt !== undefined && r.createdAt !== null && r.createdAt !== "") return ovLocalDay(r.createdAt);
  return null;
}

function _ovDueWeekday(r, wd) {
  const days = r.days;
  if (!Array.isArray(days) || days.length === 0) return true;
  for (const d of days) if (Number(d) === wd) return true;
  return false;
}

/**
 * Whether a routine counts on day `key` (weekday `wd`) and whether it is done there. A deleted
 * routine, or one not yet started, counts only on days where something of it was ticked.
 */
function ovRoutineOnDay(r, key, wd) {
  if (!r || typeof r !== "object") return { counts: false, done: false };
  const dayMap = _ovObj(_ovObj(r.completions) ? r.completions[key] : null);
  let anyTrue = false;
  if (dayMap)
    for (const k in dayMap) if (Object.prototype.hasOwnProperty.call(dayMap, k) && dayMap[k] === true) anyTrue = true;
  let counts;
  const start = _ovRoutineStart(r);
  if (r.deleted) counts = anyTrue;
  else if (start && start > key) counts = anyTrue;
  else counts = _ovDueWeekday(r, wd);
  if (!counts) return { counts: false, done: false };
  const steps = (Array.isArray(r.tasks) ? r.tasks : []).filter(
    (st) => st && typeof st === "object" && (!st.deleted || (dayMap && dayMap[st.id] === true)),
  );
  let done;
  if (steps.length) done = steps.every((st) => !!dayMap && dayMap[st.id] === true);
  else done = !!dayMap && dayMap._self === true;
  return { counts: true, done };
}

/** Routines counted and done on one day. */
function ovRoutinesOnDay(key, wd, routines) {
  const list = Array.isArray(routines) ? routines : Array.isArray(_ovState().routines) ? _ovState().routines : [];
  let counted = 0;
  let done = 0;
  for (const r of list) {
    const res = ovRoutineOnDay(r, key, wd);
    if (res.counts) counted++;
    if (res.done) done++;
  }
  return { counted, done };
}

// ---------------------------------------------------------------------------------------------
// Days

function _ovDateOf(key) {
  return new Date(Number(key.slice(0, 4)), Number(key.slice(5, 7)) - 1, Number(key.slice(8, 10)), 12);
}

function _ovItems(date) {
  try {
    const list = activeTasksForDate(date, true);
    return Array.isArray(list) ? list.filter((x) => x && typeof x === "object") : [];
  } catch (err) {
    console.warn("[Vesk] activeTasksForDate failed:", err);
    return [];
  }
}

function _ovDone(item, key) {
  try {
    return !!isCompleted(item, key);
  } catch (e) {
    return false;
  }
}

/** Figures of one day for the day details: items, done, percentage, focus and routines. */
export function ovDayFigures(key, focus) {
  const date = _ovDateOf(key);
  const items = _ovItems(date);
  let done = 0;
  const doneFlags = items.map((it) => {
    const d = _ovDone(it, key);
    if (d) done++;
    return d;
  });
  const r = ovRoutinesOnDay(key, date.getDay());
  const f = focus || ovFocusIndex();
  return {
    key,
    items,
    doneFlags,
    done,
    total: items.length,
    pct: items.length ? Math.round((done / items.length) * 100) : 0,
    focusMins: f.minsOn(key),
    routinesCounted: r.counted,
    routinesDone: r.done,
  };
}

/** A week's seven prepared days and its totals. */
export function ovWeekModel(offset, focus, formatters) {
  const f = focus || ovFocusIndex();
  const fmt = formatters || {};
  const days = getWeekDays(offset);
  const todayKey = today();
  const out = [];
  const totals = { tasksTotal: 0, tasksDone: 0, focusMins: 0, routinesTotal: 0, routinesDone: 0, activeDays: 0 };
  for (const dateObj of days) {
    const dateStr = _ovKey(dateObj.getFullYear(), dateObj.getMonth() + 1, dateObj.getDate());
    const dayTasks = _ovItems(dateObj).filter((it) => !(it._isRoutine && it.routineTaskId === "_self"));
    let doneCount = 0;
    for (const it of dayTasks) if (_ovDone(it, dateStr)) doneCount++;
    const r = ovRoutinesOnDay(dateStr, dateObj.getDay());
    const focusMins = f.minsOn(dateStr);
    out.push({
      dateObj,
      dateStr,
      isToday: dateStr === todayKey,
      isPast: dateStr < todayKey,
      dow: dateObj.getDay(),
      dayTasks,
      doneCount,
      total: dayTasks.length,
      pct: dayTasks.length ? Math.round((doneCount / dayTasks.length) * 100) : 0,
      activeRoutines: r.counted,
      routinesDone: r.done,
      focusMins,
      dayName: fmt.dayName ? fmt.dayName(dateObj) : "",
      weekdayShort: fmt.weekdayShort ? fmt.weekdayShort(dateObj) : "",
      monthShort: fmt.monthShort ? fmt.monthShort(dateObj) : "",
      dateLabel: fmt.dateLabel ? fmt.dateLabel(dateObj) : dateStr,
    });
    totals.tasksTotal += dayTasks.length;
    totals.tasksDone += doneCount;
    totals.focusMins += focusMins;
    totals.routinesTotal += r.counted;
    totals.routinesDone += r.done;
    if (doneCount > 0 || focusMins > 0 || r.done > 0) totals.activeDays++;
  }
  return { days: out, totals };
}

/** Week footer focus: 90 minutes read "1.5h", under an hour "45m". */
export function ovFmtWeekFocus(mins) {
  const m = Math.round(Number(mins) || 0);
  return m >= 60 ? (m / 60).toFixed(1) + "h" : m + "m";
}

/** "0m", "45m", "2h", "2h 5m". */
export function ovFmtHM(mins) {
  const m = Math.max(0, Math.round(Number(mins) || 0));
  if (m < 60) return m + "m";
  const h = Math.floor(m / 60);
  const r = m % 60;
  return r ? h + "h " + r + "m" : h + "h";
}

function _ovNoteMarkup(v) {
  if (typeof v === "string") return v;
  const o = _ovObj(v);
  return o && typeof o.content === "string" ? o.content : "";
}

/** The day note as plain text: block ends become line ends, other markup goes, entities decode. */
export function ovNotePlainText(v) {
  let s = _ovNoteMarkup(v);
  if (!s) return "";
  s = s
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<\/(p|div|li|h[1-6]|blockquote|pre|tr|ul|ol|table|section|article)\s*>/gi, "\n")
    .replace(/<[^>]*>/g, "")
    .replace(/&nbsp;/g, " ")
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&#39;|&apos;/g, "'")
    .replace(/&amp;/g, "&")
    .replace(/[ \t]*\n[\s]*/g, "\n");
  return s.trim();
}

/** Whether a day has a note with text in it. */
function ovDayHasNote(key) {
  const notes = _ovObj(_ovState().monthNotes);
  if (!notes || !Object.prototype.hasOwnProperty.call(notes, key)) return false;
  const v = notes[key];
  {
    try {
      const markup = _ovNoteMarkup(v);
      return !!noteHasContent(markup) && ovNotePlainText(markup) !== "";
    } catch (e) {
      /* fall through to our own reading */
    }
  }
  return ovNotePlainText(v) !== "";
}

/** Month calendar cells (Monday first) and the month summary strip. */
export function ovMonthModel(year, month0, focus) {
  const f = focus || ovFocusIndex();
  const todayKey = today();
  const first = new Date(year, month0, 1, 12);
  const dim = new Date(year, month0 + 1, 0).getDate();
  const lead = (first.getDay() + 6) % 7;
  const cells = [];
  const strip = { tasksTotal: 0, tasksDone: 0, routinesTotal: 0, routinesDone: 0, activeDays: 0, focusMins: 0 };
  for (let d = 1; d <= dim; d++) {
    const date = new Date(year, month0, d, 12);
    const key = _ovKey(year, month0 + 1, d);
    const items = _ovItems(date);
    let done = 0;
    for (const it of items) if (_ovDone(it, key)) done++;
    const total = items.length;
    const r = ovRoutinesOnDay(key, date.getDay());
    const denom = total + r.counted;
    const focusMins = f.minsOn(key);
    const allDone = total > 0 && done === total;
    cells.push({
      key,
      day: d,
      date,
      done,
      total,
      allDone,
      routinesCounted: r.counted,
      routinesDone: r.done,
      pct: denom > 0 ? Math.round(((done + r.done) / denom) * 100) : null,
      focusMins,
      focusPill:
        focusMins >= 30 ? (focusMins >= 60 ? Math.floor(focusMins / 60) + "h" : Math.round(focusMins) + "m") : "",
      noteDot: total === 0 && focusMins < 30 && ovDayHasNote(key),
      isToday: key === todayKey,
      isPast: key < todayKey,
    });
    strip.tasksTotal += total;
    strip.tasksDone += done;
    strip.routinesTotal += r.counted;
    strip.routinesDone += r.done;
    strip.focusMins += focusMins;
    if (total > 0 || r.counted > 0) strip.activeDays++;
  }
  strip.tasksPct = strip.tasksTotal ? Math.round((strip.tasksDone / strip.tasksTotal) * 100) : 0;
  strip.routinesPct = strip.routinesTotal ? Math.round((strip.routinesDone / strip.routinesTotal) * 100) : 0;
  strip.deadlines = ovGoalDeadlines(year, month0, todayKey);
  return { lead, cells, strip };
}

/** Open goals whose deadline lies in the month and is today or later, earliest first. */
function ovGoalDeadlines(year, month0, todayKey) {
  const goals = Array.isArray(_ovState().goals) ? _ovState().goals : [];
  const prefix = year + "-" + _ovP2(month0 + 1) + "-";
  const tk = todayKey || today();
  return goals
    .filter(
      (g) =>
        g &&
        typeof g === "object" &&
        !g.completed &&
        !g.done &&
        ovIsDateKey(g.deadline) &&
        g.deadline.startsWith(prefix) &&
        g.deadline >= tk,
    )
    .sort((a, b) => (a.deadline < b.deadline ? -1 : a.deadline > b.deadline ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------
// Year

/** The day's rating, or null for no entry or a value that is not one of the three. */
export function ovRatingOf(key) {
  const r = _ovObj(_ovState().dayRatings);
  const v = r && Object.prototype.hasOwnProperty.call(r, key) ? r[key] : null;
  return OV_RATINGS.indexOf(v) !== -1 ? v : null;
}

function ovDaysInYear(y) {
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0 ? 366 : 365;
}

/** Year progress figures for `year` at `now`. */
function ovYearProgress(year, now) {
  const n = now instanceof Date ? now : new Date();
  const cy = n.getFullYear();
  const days = ovDaysInYear(year);
  let dayOfYear;
  let dayPct;
  let remaining;
  if (year === cy) {
    const base = new Date(cy - 1, 11, 31, 0, 0, 0, 0);
    dayOfYear = Math.min(days, Math.max(1, Math.floor((n.getTime() - base.getTime()) / 86400000)));
    const midnight = new Date(cy, n.getMonth(), n.getDate(), 0, 0, 0, 0);
    dayPct = Math.round(((n.getTime() - midnight.getTime()) / 1000 / 86400) * 100);
    remaining = Math.max(0, days - dayOfYear);
  } else if (year > cy) {
    dayOfYear = 0;
    dayPct = 0;
    remaining = days;
  } else {
    dayOfYear = days;
    dayPct = 100;
    remaining = 0;
  }
  return {
    days,
    dayOfYear,
    yearPct: Math.round((dayOfYear / days) * 100),
    dayPct: Math.min(100, dayPct),
    remaining,
    isCurrent: year === cy,
  };
}

function _ovTaskCategory(task) {
  return typeof task.category === "string" && task.category ? task.category : "other";
}

function _ovRangeDoneDay(task) {
  for (const v of [task.rangeCompletedAt, task.date, task.createdAt, task.created]) {
    if (v === undefined || v === null || v === "") continue;
    const k = ovLocalDay(v);
    if (k) return k;
  }
  return null;
}

function _ovIsRange(task) {
  return isRangeTask(task);
}

/** The distinct completion days of a task (well-formed DateKeys only). */
function ovTaskCompletionDays(task) {
  const out = [];
  if (!task || typeof task !== "object") return out;
  if (_ovIsRange(task) && task.rangeDone) {
    const k = _ovRangeDoneDay(task);
    if (k && ovIsDateKey(k)) out.push(k);
    return out;
  }
  const c = _ovObj(task.completions);
  if (!c) return out;
  for (const k in c) if (Object.prototype.hasOwnProperty.call(c, k) && c[k] === true && ovIsDateKey(k)) out.push(k);
  return out;
}

/**
 * Everything the annual page shows for `year`: completions by day, month and category, focus
 * by month and hour, task statistics by month and category, and the key figures.
 */
export function ovYearModel(year, focus, now) {
  const f = focus || ovFocusIndex();
  const st = _ovState();
  const tasks = Array.isArray(st.tasks) ? st.tasks : [];
  const yp = String(year) + "-";
  const byDay = new Map();
  const byMonth = new Array(12).fill(0);
  const byCategory = new Map();
  let completed = 0;
  // Months with a completion, per task (bit mask), shared with the task statistics below.
  const doneMonths = new Map();
  for (const task of tasks) {
    if (!task || typeof task !== "object") continue;
    const days = ovTaskCompletionDays(task);
    let mask = 0;
    for (const k of days) {
      if (!k.startsWith(yp)) continue;
      const m = Number(k.slice(5, 7));
      byDay.set(k, (byDay.get(k) || 0) + 1);
      byMonth[m - 1]++;
      const cat = _ovTaskCategory(task);
      byCategory.set(cat, (byCategory.get(cat) || 0) + 1);
      completed++;
      mask |= 1 << (m - 1);
    }
    // Ordinary completions of a range task still mark their month.
    if (_ovIsRange(task)) {
      const c = _ovObj(task.completions);
      if (c)
        for (const k in c)
          if (c[k] === true && ovIsDateKey(k) && k.startsWith(yp)) mask |= 1 << (Number(k.slice(5, 7)) - 1);
    }
    if (mask) doneMonths.set(task, mask);
  }

  const focusByMonth = new Array(12).fill(0);
  const focusByHour = new Array(24).fill(0);
  let focusMins = 0;
  for (const r of f.records) {
    if (r.y !== year) continue;
    focusByMonth[r.m - 1] += r.mins;
    focusByHour[r.hour] += r.mins;
    focusMins += r.mins;
  }

  const schedMonths = ovScheduledMonths(tasks, year);
  const monthScheduled = new Array(12).fill(0);
  const monthDone = new Array(12).fill(0);
  const catTasks = new Map();
  let yearTasks = 0;
  for (const task of tasks) {
    if (!task || typeof task !== "object") continue;
    const done = doneMonths.get(task) || 0;
    const sched = (schedMonths.get(task) || 0) | done;
    if (!sched) continue;
    yearTasks++;
    const cat = _ovTaskCategory(task);
    catTasks.set(cat, (catTasks.get(cat) || 0) + 1);
    for (let m = 0; m < 12; m++) {
      if (sched & (1 << m)) monthScheduled[m]++;
      if (done & (1 << m)) monthDone[m]++;
    }
  }
  const categories = Array.from(catTasks.entries())
    .map(([cat, count]) => ({ cat, count, pct: Math.round((count / yearTasks) * 100) }))
    .sort((a, b) => b.count - a.count);

  return {
    year,
    progress: ovYearProgress(year, now),
    completionsByDay: byDay,
    completionsByMonth: byMonth,
    completionsByCategory: byCategory,
    completed,
    activeDays: byDay.size,
    focusMins,
    focusByMonth,
    focusByHour,
    monthScheduled,
    monthDone,
    yearTasks,
    categories,
  };
}

function _ovIsOneOff(task) {
  const r = task.recur;
  return r === undefined || r === null || r === "" || r === "once" || r === "specific";
}

/**
 * For each task, the months of `year` (bit mask) in which it is due on at least one day. A
 * one-off task is due on one day only, so its month is read from that day; a repeating task is
 * asked day by day, stopping at its first due day in each month (a daily task costs 12 tests).
 */
function ovScheduledMonths(tasks, year) {
  const out = new Map();
  const canTest = true;
  const yp = String(year) + "-";
  const days = [];
  for (let m = 0; m < 12; m++) {
    const dim = new Date(year, m + 1, 0).getDate();
    const list = [];
    for (let d = 1; d <= dim; d++) list.push(new Date(year, m, d, 12));
    days.push(list);
  }
  for (const task of tasks) {
    if (!task || typeof task !== "object" || task.archived) continue;
    if (_ovIsOneOff(task)) {
      let due = null;
      if (typeof task.date === "string" && task.date.length > 0)
        due = task.date.length >= 10 ? task.date.slice(0, 10) : null;
      else due = getTaskCreatedDateStr(task);
      if (due && due.startsWith(yp) && ovIsDateKey(due)) out.set(task, 1 << (Number(due.slice(5, 7)) - 1));
      continue;
    }
    if (!canTest) continue;
    let mask = 0;
    for (let m = 0; m < 12; m++) {
      for (const date of days[m]) {
        let due = false;
        try {
          due = taskActiveOnDate(task, date);
        } catch (e) {
          due = false;
        }
        if (due) {
          mask |= 1 << m;
          break;
        }
      }
    }
    if (mask) out.set(task, mask);
  }
  return out;
}

/** Heatmap level of a day's completion count. */
export function ovHeatLevel(count) {
  const n = Number(count) || 0;
  if (n <= 0) return 0;
  if (n <= 2) return 1;
  if (n <= 5) return 2;
  if (n <= 9) return 3;
  return 4;
}

/** Row (1-7) and column (from 1) of every day of the year; rows follow the week start. */
export function ovHeatmapGrid(year, sundayFirst) {
  const firstWd = sundayFirst ? 0 : 1;
  const cells = [];
  let col = 1;
  const days = ovDaysInYear(year);
  for (let i = 0; i < days; i++) {
    const date = new Date(year, 0, 1 + i, 12);
    const row = ((date.getDay() - firstWd + 7) % 7) + 1;
    if (i > 0 && row === 1) col++;
    cells.push({
      key: _ovKey(date.getFullYear(), date.getMonth() + 1, date.getDate()),
      row,
      col,
      month: date.getMonth(),
      date,
    });
  }
  return { cells, columns: col };
}
