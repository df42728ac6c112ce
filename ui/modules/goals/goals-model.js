// What a goal is worth on screen: safe readers for stored goal records (which may come from an
// old file or an import with any shape), progress, deadline state, linked tasks, filtering and
// the figures of the statistics dialog. Nothing here touches the document or writes the model.

import { getLocaleTag, t, tPlural } from "../core/i18n.js";
import { S } from "../core/state.js";
import { today } from "../core/utils.js";
import { CATEGORY_COLORS, getCategoryLabel } from "../tasks/categories.js";
import { isCompleted, isRangeTask, taskActiveOnDate } from "../tasks/tasks.js";

export const GOAL_DEFAULT_COLOR = "#6366f1";
export const GOAL_IMAGE_MAX_BYTES = 3 * 1024 * 1024;
export const GOAL_FILTERS = ["all", "active", "completed"];
const _GM_DAY_MS = 86400000;
// A cover is kept only as a base64 image data URL: nothing else may reach an img src.
const _GM_IMAGE_RE = /^data:image\/[a-z0-9.+-]+;base64,[a-z0-9+/]*={0,2}$/i;

// --- Reading stored records ------------------------------------------------------------------

function _gmIsObj(v) {
  return !!v && typeof v === "object" && !Array.isArray(v);
}

/** Text shown for a stored value: texts as they are, finite numbers written out, anything else empty. */
export function _gmStr(v) {
  if (typeof v === "string") return v;
  if (typeof v === "number" && Number.isFinite(v)) return String(v);
  return "";
}

export function goalList() {
  return typeof S === "object" && S && Array.isArray(S.goals) ? S.goals : [];
}

export function findGoal(id) {
  if (id === undefined || id === null) return null;
  const want = String(id);
  for (const g of goalList()) {
    if (_gmIsObj(g) && g.id !== undefined && g.id !== null && String(g.id) === want) return g;
  }
  return null;
}

export function goalName(goal) {
  return _gmIsObj(goal) ? _gmStr(goal.name) : "";
}

export function goalDesc(goal) {
  return _gmIsObj(goal) ? _gmStr(goal.desc) : "";
}

export function goalCategory(goal) {
  return _gmIsObj(goal) ? _gmStr(goal.category) : "";
}

export function isGoalCompleted(goal) {
  return _gmIsObj(goal) && goal.completed === true;
}

/** The milestones that can be shown: the stored entries that are records. */
export function goalSubGoals(goal) {
  if (!_gmIsObj(goal) || !Array.isArray(goal.subGoals)) return [];
  return goal.subGoals.filter(_gmIsObj);
}

export function isAllowedGoalImage(v) {
  return typeof v === "string" && _GM_IMAGE_RE.test(v);
}

/** The cover to show, or "" when the stored value is not an image data URL. */
export function goalImage(goal) {
  return _gmIsObj(goal) && isAllowedGoalImage(goal.image) ? goal.image : "";
}

/** The deadline text when it is one, else "". */
export function goalDeadline(goal) {
  return _gmIsObj(goal) && typeof goal.deadline === "string" ? goal.deadline : "";
}

// --- Linked tasks ----------------------------------------------------------------------------

function _gmTasks() {
  return typeof S === "object" && S && Array.isArray(S.tasks) ? S.tasks : [];
}

/** Every goal id mapped to its linked tasks (not archived), in task-list order. */
export function goalTaskIndex() {
  const index = new Map();
  for (const task of _gmTasks()) {
    if (!_gmIsObj(task) || task.archived) continue;
    const gid = task.goalId;
    if ((typeof gid !== "string" && typeof gid !== "number") || gid === "") continue;
    const key = String(gid);
    let list = index.get(key);
    if (!list) index.set(key, (list = []));
    list.push(task);
  }
  return index;
}

export function goalLinkedTasks(goal, index) {
  if (!_gmIsObj(goal) || goal.id === undefined || goal.id === null) return [];
  const want = String(goal.id);
  if (index) return index.get(want) || [];
  return goalTaskIndex().get(want) || [];
}

function _gmDoneToday(task, day) {
  return isCompleted(task, day);
}

// --- Progress and deadline -------------------------------------------------------------------

/**
 * The goal's progress. The percentage follows the milestones alone (100 once completed);
 * linked tasks are counted beside it but never move it.
 */
export function calcGoalProgress(goal, index) {
  const subs = goalSubGoals(goal);
  let subDone = 0;
  for (const s of subs) if (s.done === true) subDone++;
  const subTotal = subs.length;
  let prog = 0;
  if (isGoalCompleted(goal)) prog = 100;
  else if (subTotal > 0) prog = Math.round((subDone * 100) / subTotal);
  const tasks = goalLinkedTasks(goal, index);
  const day = today();
  let tasksDoneToday = 0;
  for (const task of tasks) if (_gmDoneToday(task, day)) tasksDoneToday++;
  const taskCount = tasks.length;
  return {
    prog,
    subDone,
    subTotal,
    taskCount,
    tasksDoneToday,
    taskPct: taskCount ? Math.round((tasksDoneToday * 100) / taskCount) : 0,
  };
}

/**
 * Day number and short month name (and the year when asked) in the interface's language. Built
 * from the long form with its month shortened, because some locales (pt-PT) write the short
 * form with a month number.
 */
function goalDateLabel(date, withYear) {
  const options = withYear ? { day: "numeric", month: "long", year: "numeric" } : { day: "numeric", month: "long" };
  const month = _gmFormat(date, { month: "short" });
  try {
    const parts = _gmFormatter(options).formatToParts(date);
    return parts.map((p) => (p.type === "month" ? month : p.value)).join("");
  } catch (e) {
    return _gmFormat(date, options);
  }
}

function _gmMidnight(y, m, d) {
  return new Date(y, m - 1, d, 0, 0, 0, 0);
}

// Deadline labels beyond a week are written in the interface's language.
const _gmFormatters = new Map();
function _gmFormatter(options) {
  const locale = getLocaleTag();
  const id = locale + "|" + JSON.stringify(options);
  let f = _gmFormatters.get(id);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat(locale, options);
    } catch (e) {
      f = new Intl.DateTimeFormat("en-US", options);
    }
    _gmFormatters.set(id, f);
  }
  return f;
}

function _gmFormat(date, options) {
  return _gmFormatter(options).format(date);
}

/**
 * The state of a deadline against today: { label, cls, days }, or null when there is none.
 * `now` is for tests; it defaults to the current time.
 */
export function getDeadlineStatus(deadline, now) {
  if (typeof deadline !== "string" || !deadline) return null;
  const parts = deadline.split("-");
  if (parts.length !== 3) return null;
  const [y, m, d] = parts.map((p) => (/^\d+$/.test(p.trim()) ? Number(p) : NaN));
  // Parts that are not numbers cannot be counted in days.
  if (!Number.isFinite(y) || !Number.isFinite(m) || !Number.isFinite(d)) return null;
  const due = _gmMidnight(y, m, d);
  if (isNaN(due.getTime())) return null;
  const n = now instanceof Date ? now : new Date();
  const base = _gmMidnight(n.getFullYear(), n.getMonth() + 1, n.getDate());
  const days = Math.round((due.getTime() - base.getTime()) / _GM_DAY_MS);
  if (days < 0) return { label: tPlural("goal_deadline_overdue", -days, { n: -days }), cls: "overdue", days };
  if (days === 0) return { label: t("goal_deadline_due_today"), cls: "due-today", days };
  if (days === 1) return { label: t("goal_deadline_tomorrow"), cls: "due-soon", days };
  if (days <= 7) return { label: t("goal_deadline_days_left", { n: days }), cls: "due-soon", days };
  return { label: goalDateLabel(due, false), cls: "", days };
}

// --- Lists -----------------------------------------------------------------------------------

/** Whether a goal passes the filter tab and the (lower-cased) query. */
export function goalMatches(goal, filter, query) {
  // A record without an id cannot be opened or linked; it stays stored but is not listed.
  if (!_gmIsObj(goal) || goal.id === undefined || goal.id === null) return false;
  const done = isGoalCompleted(goal);
  if (filter === "active" && done) return false;
  if (filter === "completed" && !done) return false;
  if (!query) return true;
  const has = (s) => s.toLowerCase().includes(query);
  if (has(goalName(goal)) || has(goalDesc(goal)) || has(goalCategory(goal))) return true;
  return goalSubGoals(goal).some((s) => has(_gmStr(s.name)));
}

/** Open and completed goals, over all goals whatever the filter. */
export function goalSummaryCounts() {
  let active = 0;
  let completed = 0;
  for (const g of goalList()) {
    if (!_gmIsObj(g)) continue;
    if (isGoalCompleted(g)) completed++;
    else active++;
  }
  return { active, completed };
}

// --- Dates of a linked task ------------------------------------------------------------------

function _gmReadDate(text) {
  if (typeof text !== "string" || !text) return null;
  const d = /^\d{4}-\d{2}-\d{2}$/.test(text) ? new Date(text + "T12:00:00") : new Date(text);
  return isNaN(d.getTime()) ? null : d;
}

function _gmDayMonthYear(date) {
  return goalDateLabel(date, true);
}

/**
 * The completion lines of a linked task, newest first: each true day of `completions` dated by
 * its recorded time (else the day itself), and a completed range task's time.
 */
export function goalTaskCompletionLines(task) {
  if (!_gmIsObj(task)) return [];
  const stamps = [];
  const comps = _gmIsObj(task.completions) ? task.completions : {};
  const times = _gmIsObj(task.completionTimestamps) ? task.completionTimestamps : {};
  for (const key of Object.keys(comps)) {
    if (comps[key] !== true) continue;
    stamps.push(typeof times[key] === "string" && times[key] ? times[key] : key);
  }
  const lines = [];
  const range = isRangeTask(task);
  if (range && task.rangeDone === true) {
    if (typeof task.rangeCompletedAt === "string" && task.rangeCompletedAt) stamps.push(task.rangeCompletedAt);
    else lines.push({ sort: "", text: t("goal_completion_date_unknown") });
  }
  const dated = [];
  for (const s of stamps) {
    const d = _gmReadDate(s);
    if (d) dated.push({ sort: s, text: t("goal_completed_on", { date: _gmDayMonthYear(d) }) });
  }
  dated.sort((a, b) => (a.sort < b.sort ? 1 : a.sort > b.sort ? -1 : 0));
  return dated.concat(lines);
}

export function goalTaskCompletionCount(task) {
  if (!_gmIsObj(task) || !_gmIsObj(task.completions)) return 0;
  let n = 0;
  for (const k of Object.keys(task.completions)) if (task.completions[k] === true) n++;
  return n;
}

// --- Statistics ------------------------------------------------------------------------------

function _gmTaskMins(task) {
  const n =
    typeof task.mins === "number"
      ? task.mins
      : typeof task.mins === "string" && task.mins.trim()
        ? Number(task.mins)
        : NaN;
  return Number.isFinite(n) && n > 0 ? n : 25;
}

/** Days of the coming week (today included) on which any of the tasks is due. */
function _gmActiveDaysPerWeek(tasks, now) {
  if (!tasks.length) return 0;
  const n = now instanceof Date ? now : new Date();
  let count = 0;
  for (let i = 0; i < 7; i++) {
    const day = new Date(n.getFullYear(), n.getMonth(), n.getDate() + i, 12);
    if (tasks.some((task) => taskActiveOnDate(task, day))) count++;
  }
  return count;
}

function _gmFocusMinutes(tasks) {
  const names = new Set(tasks.map((task) => _gmStr(task.name).trim().toLowerCase()).filter(Boolean));
  const history = typeof S === "object" && S && Array.isArray(S.focusHistory) ? S.focusHistory : [];
  let total = 0;
  if (!names.size) return 0;
  for (const rec of history) {
    if (!_gmIsObj(rec)) continue;
    const name = _gmStr(rec.taskName).trim().toLowerCase();
    const dur = Number(rec.duration);
    if (name && names.has(name) && Number.isFinite(dur) && dur > 0) total += dur;
  }
  return Math.round(total);
}

function _gmCreatedLabel(goal) {
  const c = _gmIsObj(goal) ? goal.createdAt : undefined;
  if (typeof c !== "number" || !Number.isFinite(c)) return "—";
  const d = new Date(c);
  return isNaN(d.getTime()) ? "—" : _gmDayMonthYear(d);
}

/** Everything the statistics dialog shows for one goal, computed now. */
export function goalStatsModel(goal, now) {
  const tasks = goalLinkedTasks(goal);
  const progress = calcGoalProgress(goal);
  const deadline = goalDeadline(goal);
  const cat = goalCategory(goal);
  const catColor =
    cat && typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS && typeof CATEGORY_COLORS[cat] === "string"
      ? CATEGORY_COLORS[cat]
      : GOAL_DEFAULT_COLOR;
  const catLabel = cat ? getCategoryLabel(cat) || cat : t("task_cat_none");
  let estimate = 0;
  for (const task of tasks) estimate += _gmTaskMins(task);
  return {
    progress,
    tasks,
    category: cat,
    categoryLabel: catLabel,
    categoryColor: catColor,
    completed: isGoalCompleted(goal),
    deadline,
    deadlineStatus: getDeadlineStatus(deadline, now),
    createdLabel: _gmCreatedLabel(goal),
    estimate,
    focusMinutes: _gmFocusMinutes(tasks),
    activeDays: _gmActiveDaysPerWeek(tasks, now),
  };
}

/** Minutes a linked task shows in the task tab: its estimate, 25 when it has none. */
export function goalTaskMinutes(task) {
  return _gmIsObj(task) ? _gmTaskMins(task) : 25;
}
