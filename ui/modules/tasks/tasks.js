// The task model: on which days a task is due (recurrence), how completion is kept per day,
// sub-tasks, archiving, moving and the editing operations, and the orderings of a day list.
// The due and completion logic touches no document, so it can run for every day of a year.
import { renderAll, scheduleRender } from "../core/frame.js";
import { writeClipboardText } from "../core/bootstrap.js";
import { askText } from "../core/dialogs.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { S, save, settings, updateSettings } from "../core/state.js";
import { showConfirm } from "../core/ui.js";
import { recordUndoable } from "../core/undo.js";
import { fmtDate, today } from "../core/utils.js";
import { renderMonthGridOnly, renderNotesDayTasks } from "../notes/notes.js";
import { renderOverview } from "../overview/overview.js";
import { getActiveRoutineTasksForDate } from "../routines/routines-model.js";
import { deleteRoutine, deleteRoutineTask, toggleRoutineTask } from "../routines/routines.js";
import { closeTaskSortMenu, updateTaskSortLabel } from "./task-form.js";
import { renderToday } from "./today.js";
import { renderWeekGrid } from "./week-grid.js";
import { showToast } from "../core/toast.js";

const RECUR_DAY_MAP = { mon: 1, tue: 2, wed: 3, thu: 4, fri: 5, sat: 6, sun: 0 };
export const TASK_PRIORITIES = ["high", "normal", "low"];
const TASK_ALERT_MODES = ["notification", "alarm"];

/** The ordering modes of the day list, in menu order, with their label keys. */
export const TASK_SORT_MODES = [
  { mode: "default", key: "task_sort_default" },
  { mode: "top_to_bottom", key: "task_sort_top_bottom" },
  { mode: "bottom_to_top", key: "task_sort_bottom_top" },
  { mode: "priority", key: "task_sort_priority" },
  { mode: "time", key: "task_sort_time" },
  { mode: "duration", key: "task_sort_duration" },
  { mode: "alpha", key: "task_sort_alpha" },
];

const _RECUR_LABEL_KEYS = {
  daily: "recur_daily",
  weekdays: "recur_weekdays",
  weekend: "recur_weekend",
  monthly: "recur_monthly",
  yearly: "recur_yearly",
  custom: "recur_custom",
  mon: "recur_mon",
  tue: "recur_tue",
  wed: "recur_wed",
  thu: "recur_thu",
  fri: "recur_fri",
  sat: "recur_sat",
  sun: "recur_sun",
};
// Weekday number (0 = Sunday) to its short label key.
const _WEEKDAY_LABEL_KEYS = ["recur_sun", "recur_mon", "recur_tue", "recur_wed", "recur_thu", "recur_fri", "recur_sat"];
const _PRIORITY_WEIGHT = { high: 3, normal: 2, low: 1 };

// One reusable date for reading numeric creation instants, so deciding a day allocates nothing per task.
const _scratchDate = new Date(0);

function _p2(n) {
  return n < 10 ? "0" + n : String(n);
}

function _keyOf(y, m, d) {
  return y + "-" + _p2(m) + "-" + _p2(d);
}

function _daysInMonth(y, m) {
  return new Date(y, m, 0).getDate();
}

function _nowIso() {
  return new Date().toISOString();
}

// ---------------------------------------------------------------------------------------------
// Days

/** The date-time a day query means: a Date, a DateKey (12:00 that day), a full date-time text, else now. */
function _resolveDate(dateObj) {
  if (dateObj instanceof Date && !isNaN(dateObj.getTime())) return dateObj;
  if (typeof dateObj === "string") {
    if (dateObj.indexOf("T") !== -1) {
      const d = new Date(dateObj);
      if (!isNaN(d.getTime())) return d;
    } else {
      const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(dateObj);
      if (m) return new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12, 0, 0, 0);
    }
  }
  return new Date();
}

/** Everything the due tests need about one local day, computed once per day, not per task. */
function _dayInfo(dateObj) {
  const d = _resolveDate(dateObj);
  const y = d.getFullYear();
  const m = d.getMonth() + 1;
  const day = d.getDate();
  const now = new Date();
  return {
    key: _keyOf(y, m, day),
    y,
    m,
    d: day,
    wd: d.getDay(),
    dim: _daysInMonth(y, m),
    todayKey: _keyOf(now.getFullYear(), now.getMonth() + 1, now.getDate()),
    todayD: now.getDate(),
    todayM: now.getMonth() + 1,
  };
}

// Compares the first ten characters of two texts as text (a DateKey is ten characters long).
function _cmp10(a, b) {
  for (let i = 0; i < 10; i++) {
    const ca = i < a.length ? a.charCodeAt(i) : -1;
    const cb = i < b.length ? b.charCodeAt(i) : -1;
    if (ca !== cb) return ca < cb ? -1 : 1;
    if (ca === -1) return 0;
  }
  return 0;
}

// Two digits of a text as a number, NaN when they are not digits.
function _num2(s, at) {
  if (typeof s !== "string" || s.length < at + 2) return NaN;
  const a = s.charCodeAt(at) - 48;
  const b = s.charCodeAt(at + 1) - 48;
  if (a < 0 || a > 9 || b < 0 || b > 9) return NaN;
  return a * 10 + b;
}

function _isDateText(v) {
  return typeof v === "string" && v.length > 0;
}

function _isNumericInstant(v) {
  return typeof v === "number" && Number.isFinite(v) && Math.abs(v) <= 8.64e15;
}

/** The task's creation day as a DateKey. */
export function getTaskCreatedDateStr(task) {
  const c = task ? task.createdAt : undefined;
  if (typeof c === "string" && c.length >= 10) return c.slice(0, 10);
  if (_isNumericInstant(c)) return fmtDate(new Date(c));
  return today();
}

// Sign of (day D) compared with the creation day C, without building C as a text.
function _cmpDayWithCreated(task, info) {
  const c = task.createdAt;
  if (typeof c === "string" && c.length >= 10) return _cmp10(info.key, c);
  if (_isNumericInstant(c)) {
    _scratchDate.setTime(c);
    const cy = _scratchDate.getFullYear();
    const cm = _scratchDate.getMonth() + 1;
    const cd = _scratchDate.getDate();
    if (info.y !== cy) return info.y < cy ? -1 : 1;
    if (info.m !== cm) return info.m < cm ? -1 : 1;
    return info.d === cd ? 0 : info.d < cd ? -1 : 1;
  }
  return _cmp10(info.key, info.todayKey);
}

// Day of month (or month) of the creation day; NaN when the stored text is not a DateKey.
function _createdPart(task, info, part) {
  const c = task.createdAt;
  if (typeof c === "string" && c.length >= 10) return _num2(c, part === "m" ? 5 : 8);
  if (_isNumericInstant(c)) {
    _scratchDate.setTime(c);
    return part === "m" ? _scratchDate.getMonth() + 1 : _scratchDate.getDate();
  }
  return part === "m" ? info.todayM : info.todayD;
}

function _validDay(v) {
  const n = typeof v === "string" && v.trim() !== "" ? Number(v) : v;
  return typeof n === "number" && Number.isInteger(n) && n >= 1 && n <= 31 ? n : NaN;
}

function _validMonth(v) {
  const n = typeof v === "string" && v.trim() !== "" ? Number(v) : v;
  return typeof n === "number" && Number.isInteger(n) && n >= 1 && n <= 12 ? n : NaN;
}

function _ruleAdmits(rule, info) {
  if (!rule || typeof rule !== "object") return false;
  const start = _isDateText(rule.start) ? rule.start : "";
  const end = _isDateText(rule.end) ? rule.end : "";
  if (start && end && _cmp10(start, end) > 0) return false;
  if (start && _cmp10(info.key, start) < 0) return false;
  if (end && _cmp10(info.key, end) > 0) return false;
  const days = rule.days;
  if (!Array.isArray(days) || days.length === 0) return true;
  for (let i = 0; i < days.length; i++) {
    if (Number(days[i]) === info.wd) return true;
  }
  return false;
}

function _dueOnDay(task, info) {
  if (!task || typeof task !== "object" || task.archived) return false;
  const recur = task.recur;
  if (recur === undefined || recur === null || recur === "" || recur === "once" || recur === "specific") {
    if (_isDateText(task.date)) return task.date.length >= 10 && task.date.startsWith(info.key);
    return _cmpDayWithCreated(task, info) === 0;
  }
  if (recur === "custom" || recur === "range") return _ruleAdmits(task.customRecur, info);
  if (_cmpDayWithCreated(task, info) < 0) return false;
  switch (recur) {
    case "daily":
      return true;
    case "weekdays":
      return info.wd >= 1 && info.wd <= 5;
    case "weekend":
      return info.wd === 0 || info.wd === 6;
    case "monthly": {
      let base = _validDay(task.monthlyDay);
      if (isNaN(base) && _isDateText(task.date)) base = _validDay(_num2(task.date, 8));
      if (isNaN(base)) base = _validDay(_createdPart(task, info, "d"));
      if (isNaN(base)) return false;
      return info.d === Math.min(base, info.dim);
    }
    case "yearly": {
      let month = _validMonth(task.yearlyMonth);
      let day = _validDay(task.yearlyDay);
      if (isNaN(month) || isNaN(day)) {
        if (_isDateText(task.date)) {
          month = _validMonth(_num2(task.date, 5));
          day = _validDay(_num2(task.date, 8));
        } else {
          month = _validMonth(_createdPart(task, info, "m"));
          day = _validDay(_createdPart(task, info, "d"));
        }
      }
      return info.m === month && info.d === day;
    }
    default:
      if (typeof recur === "string" && Object.prototype.hasOwnProperty.call(RECUR_DAY_MAP, recur))
        return info.wd === RECUR_DAY_MAP[recur];
      return false;
  }
}

/** Whether the task is due on the local day of `dateObj`. */
export function taskActiveOnDate(task, dateObj) {
  return _dueOnDay(task, _dayInfo(dateObj));
}

/** Whether a custom rule admits the local day of `dateObj`. */
export function dateInCustomRecur(rule, dateObj) {
  if (!rule) return false;
  return _ruleAdmits(rule, _dayInfo(dateObj));
}

/** The day's items: routine items first (when asked and available), then due tasks in stored order. */
export function activeTasksForDate(dateObj, includeRoutines = true) {
  const date = _resolveDate(dateObj);
  const info = _dayInfo(date);
  const out = [];
  if (includeRoutines) {
    const items = getActiveRoutineTasksForDate(date, info.key);
    if (Array.isArray(items)) for (let i = 0; i < items.length; i++) out.push(items[i]);
  }
  const tasks = typeof S === "object" && S && Array.isArray(S.tasks) ? S.tasks : [];
  const index = _taskDayIndex(tasks);
  const dated = index.byDate.get(info.key);
  // The day's dated one-offs and every other task, merged back into stored order.
  const candidates = dated ? _mergeOrdered(dated, index.others) : index.others;
  for (let i = 0; i < candidates.length; i++) {
    const task = tasks[candidates[i]];
    if (_dueOnDay(task, info)) out.push(task);
  }
  return out;
}

// Positions of the tasks by kind: one-offs with a date by that DateKey, the rest in one list.
// A render asks for eight days and the overview for a year; the index is built once for all of
// them and dropped when the current task ends, so an edit is never answered from a stale index.
let _dayIndex = null;

function _taskDayIndex(tasks) {
  if (_dayIndex && _dayIndex.tasks === tasks && _dayIndex.length === tasks.length) return _dayIndex;
  const byDate = new Map();
  const others = [];
  for (let i = 0; i < tasks.length; i++) {
    const task = tasks[i];
    if (
      task &&
      typeof task === "object" &&
      _isOneOff(task) &&
      typeof task.date === "string" &&
      task.date.length >= 10
    ) {
      const key = task.date.slice(0, 10);
      const list = byDate.get(key);
      if (list) list.push(i);
      else byDate.set(key, [i]);
    } else {
      others.push(i);
    }
  }
  const index = { tasks, length: tasks.length, byDate, others };
  if (!_dayIndex) {
    const drop = () => {
      _dayIndex = null;
    };
    if (typeof queueMicrotask === "function") queueMicrotask(drop);
    else Promise.resolve().then(drop);
  }
  _dayIndex = index;
  return index;
}

function _mergeOrdered(a, b) {
  const out = new Array(a.length + b.length);
  let i = 0;
  let j = 0;
  let k = 0;
  while (i < a.length && j < b.length) out[k++] = a[i] < b[j] ? a[i++] : b[j++];
  while (i < a.length) out[k++] = a[i++];
  while (j < b.length) out[k++] = b[j++];
  return out;
}

// ---------------------------------------------------------------------------------------------
// Completion

function _isOneOff(task) {
  const r = task.recur;
  return r === undefined || r === null || r === "" || r === "once" || r === "specific";
}

export function isRangeTask(task) {
  if (!task || typeof task !== "object") return false;
  if (task.recur === "range") return true;
  return (
    task.recur === "custom" && !!(task.customRecur && typeof task.customRecur === "object" && task.customRecur.range)
  );
}

function _completionMap(task) {
  const c = task.completions;
  return c && typeof c === "object" && !Array.isArray(c) ? c : null;
}

/** Whether a day item counts as completed on `dateStr`. */
export function isCompleted(task, dateStr) {
  if (!task || typeof task !== "object") return false;
  if (task._isRoutine) return !!task._done;
  if (isRangeTask(task)) return !!task.rangeDone;
  const c = _completionMap(task);
  if (!c) return false;
  if (Object.prototype.hasOwnProperty.call(c, dateStr) && c[dateStr]) return true;
  if (_isOneOff(task)) {
    for (const k in c) {
      if (Object.prototype.hasOwnProperty.call(c, k) && c[k]) return true;
    }
  }
  return false;
}

/** Records or clears a completion; neither saves nor renders. */
export function setCompleted(task, dateStr, val) {
  if (!task || typeof task !== "object") return;
  if (isRangeTask(task)) {
    if (val && task.rangeDone !== true) task.rangeCompletedAt = _nowIso();
    if (!val) delete task.rangeCompletedAt;
    task.rangeDone = !!val;
    return;
  }
  if (!_completionMap(task)) task.completions = {};
  if (_isOneOff(task) && !val) {
    task.completions = {};
    task.completionTimestamps = {};
    return;
  }
  const stamps =
    task.completionTimestamps &&
    typeof task.completionTimestamps === "object" &&
    !Array.isArray(task.completionTimestamps)
      ? task.completionTimestamps
      : null;
  if (val) {
    if (!task.completions[dateStr]) {
      if (!stamps) task.completionTimestamps = {};
      task.completionTimestamps[dateStr] = _nowIso();
    }
    task.completions[dateStr] = true;
  } else {
    delete task.completions[dateStr];
    if (stamps) delete stamps[dateStr];
  }
}

// ---------------------------------------------------------------------------------------------
// Operations

export function findTask(id) {
  if (id === undefined || id === null || typeof S !== "object" || !S || !Array.isArray(S.tasks)) return null;
  const want = String(id);
  for (const task of S.tasks) {
    if (task && typeof task === "object" && String(task.id) === want) return task;
  }
  return null;
}

/** The active day: the selected day, else today. */
/** The day the list shows: the selected day when it is a real DateKey, else today. A damaged
 *  value must never become a completion key. */
export function activeDayKey() {
  const key = typeof S === "object" && S ? S.selectedDay : null;
  if (typeof key === "string" && /^\d{4}-\d{2}-\d{2}$/.test(key)) {
    const [y, m, d] = key.split("-").map(Number);
    if (fmtDate(new Date(y, m - 1, d, 12)) === key) return key;
  }
  return today();
}

/** A fresh id "<prefix><milliseconds>" that no element of `list` carries yet. */
export function _uniqueId(prefix, list) {
  let n = Date.now();
  const taken = new Set((Array.isArray(list) ? list : []).map((x) => (x && typeof x === "object" ? String(x.id) : "")));
  while (taken.has(prefix + n)) n++;
  return prefix + n;
}

function _quoted(name) {
  return '"' + (name === undefined || name === null ? "" : String(name)) + '"';
}

function _renderLater(...fns) {
  scheduleRender(...fns.filter((f) => typeof f === "function"));
}

/** The day list and the week grid, plus any other views given. */
function _renderTaskViews(...more) {
  _renderLater(renderToday, renderWeekGrid, ...more);
}

function _toast(type, title, msg) {
  showToast(type, title, msg);
}

// "r:<routine id>:<step id>"; a missing step means the routine stands for itself.
function _splitRoutineId(id) {
  if (typeof id !== "string" || !id.startsWith("r:")) return null;
  const parts = id.split(":");
  return { routineId: parts[1] || "", stepId: parts[2] || "_self" };
}

/** Flips the completion of a day item on a day; its sub-tasks follow. */
export function toggleTaskDate(id, dateStr) {
  const routine = _splitRoutineId(id);
  if (routine) {
    toggleRoutineTask(routine.routineId, routine.stepId, dateStr);
    return;
  }
  const task = findTask(id);
  if (!task) return;
  const day = dateStr || activeDayKey();
  const value = !isCompleted(task, day);
  recordUndoable(value ? "complete_task" : "reopen_task", { tasks: [task.id] }, () => {
    setCompleted(task, day, value);
    if (Array.isArray(task.subtasks)) {
      for (const st of task.subtasks) if (st && typeof st === "object") st.done = value;
    }
    save();
    _renderTaskViews(renderOverview, renderNotesDayTasks);
    if (value) _toast("success", t("task_completed"), _quoted(task.name));
  });
}

function _archiveTask(task) {
  recordUndoable("archive_task", { tasks: [task.id] }, () => {
    task.archived = true;
    save();
    _renderTaskViews(renderOverview);
    _toast("info", t("task_archived"), _quoted(task.name));
  });
}

function _hasHistory(task) {
  if (task.rangeDone === true) return true;
  const c = _completionMap(task);
  return !!c && Object.keys(c).length > 0;
}

/** Archives a task (asking first unless turned off), removes an archived one, or deletes a routine item. */
export function deleteTask(id) {
  const routine = _splitRoutineId(id);
  if (routine) {
    if (routine.stepId === "_self") {
      deleteRoutine(routine.routineId);
    } else {
      deleteRoutineTask(routine.routineId, routine.stepId);
    }
    return;
  }
  const task = findTask(id);
  if (!task) return;
  if (task.archived) {
    recordUndoable("delete_task", { tasks: [task.id] }, () => {
      S.tasks = S.tasks.filter((x) => x !== task);
      save();
      _renderTaskViews(renderOverview);
      _toast("info", t("task_removed"), _quoted(task.name));
    });
    return;
  }
  const ask = !(typeof settings === "object" && settings && settings.confirmDelete === false);
  if (!ask) {
    _archiveTask(task);
    return;
  }
  const name = String(task.name === undefined ? "" : task.name);
  showConfirm({
    type: "danger",
    title: t("task_archive_title"),
    msg: _hasHistory(task)
      ? t("task_archive_msg_done", {
          name,
        })
      : t("task_archive_msg", { name }),
    okLabel: t("task_archive_btn"),
    onOk: () => {
      if (findTask(task.id) === task && !task.archived) _archiveTask(task);
    },
  });
}

// --- Sub-tasks --------------------------------------------------------------------------------

export function addSubtask(taskId, name) {
  const task = findTask(taskId);
  const clean = typeof name === "string" ? name.trim() : "";
  if (!task || !clean) return;
  if (!Array.isArray(task.subtasks)) task.subtasks = [];
  task.subtasks.push({ id: _uniqueId("st_", task.subtasks), name: clean, done: false });
  save();
  _renderLater(renderToday);
}

function _findSubtask(task, subtaskId) {
  if (!task || !Array.isArray(task.subtasks)) return null;
  const want = String(subtaskId);
  return task.subtasks.find((st) => st && typeof st === "object" && String(st.id) === want) || null;
}

export function toggleSubtask(taskId, subtaskId, dateStr) {
  const task = findTask(taskId);
  const st = _findSubtask(task, subtaskId);
  if (!st) return;
  const day = dateStr || activeDayKey();
  st.done = !st.done;
  // Completing the last open sub-task leaves the task to the user; reopening one reopens it.
  if (!st.done && isCompleted(task, day)) setCompleted(task, day, false);
  save();
  _renderTaskViews(renderOverview, renderNotesDayTasks, renderMonthGridOnly);
}

export function deleteSubtask(taskId, subtaskId) {
  const task = findTask(taskId);
  const st = _findSubtask(task, subtaskId);
  if (!st) return;
  task.subtasks = task.subtasks.filter((x) => x !== st);
  const day = activeDayKey();
  if (task.subtasks.length && task.subtasks.some((x) => x && !x.done) && isCompleted(task, day))
    setCompleted(task, day, false);
  save();
  _renderTaskViews();
}

// --- Moving and editing -----------------------------------------------------------------------

function _longDayLabel(dateStr) {
  const d = _resolveDate(dateStr);
  try {
    return new Intl.DateTimeFormat(getLocaleTag(), {
      weekday: "long",
      day: "numeric",
      month: "short",
    }).format(d);
  } catch (e) {
    return dateStr;
  }
}

/** Makes the task a one-off on `dateStr`, keeping its completions. `targetLabel` names the day in the toast. */
export function moveTaskToDay(id, dateStr, targetLabel) {
  const task = findTask(id);
  if (!task || typeof dateStr !== "string" || !/^\d{4}-\d{2}-\d{2}$/.test(dateStr)) return;
  recordUndoable("move_task", { tasks: [task.id] }, () => {
    task.date = dateStr;
    task.recur = "once";
    save();
    renderAll();
    const target = targetLabel || _longDayLabel(dateStr);
    _toast("success", t("task_moved_day"), _quoted(task.name) + " ➔ " + target);
  });
}

export function moveTaskToToday(id) {
  moveTaskToDay(id, today(), t("today"));
}

export function moveTaskToTomorrow(id) {
  const now = new Date();
  moveTaskToDay(id, fmtDate(new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 12)), t("tomorrow"));
}

/** Renames a task; without `answer` the user is asked in a dialog, pre-filled with the current name. */
export function renameTask(id, answer) {
  const task = findTask(id);
  if (!task) return;
  if (answer === undefined) {
    askText({
      title: t("task_rename_title"),
      label: t("task_name_label"),
      value: task.name || "",
      maxLength: 300,
      validate: (v) => (String(v).trim() ? "" : t("task_name_empty")),
    }).then((reply) => {
      if (reply !== null) renameTask(task.id, reply);
    });
    return;
  }
  const reply = answer;
  if (reply === null || reply === undefined) return;
  const clean = String(reply).trim();
  if (!clean || clean === task.name) return;
  recordUndoable("rename_task", { tasks: [task.id] }, () => {
    task.name = clean;
    save();
    renderAll();
    _toast("info", t("task_renamed"), _quoted(clean));
  });
}

export function setTaskPriority(id, priority) {
  const task = findTask(id);
  if (!task || !TASK_PRIORITIES.includes(priority)) return;
  recordUndoable("set_priority", { tasks: [task.id] }, () => {
    task.priority = priority;
    save();
    renderAll();
  });
}

/** "alarm" needs a time of day; without one only "notification" is accepted. */
export function setTaskAlertMode(id, mode) {
  const task = findTask(id);
  if (!task || !TASK_ALERT_MODES.includes(mode)) return;
  if (mode === "alarm" && !task.scheduledTime) return;
  task.alertMode = mode;
  save();
  renderAll();
}

export function copyTaskName(id) {
  const task = findTask(id);
  if (!task) return;
  Promise.resolve(writeClipboardText(String(task.name || ""))).then((ok) => {
    if (ok !== false) _toast("info", t("copied"), _quoted(task.name));
  });
}

/** Focuses the task's sub-task field when it is shown, else asks for a name. */
export function promptAddSubtask(id) {
  const task = findTask(id);
  if (!task) return;
  if (typeof document !== "undefined") {
    const field = Array.from(document.querySelectorAll(".subtask-input")).find(
      (el) => el.getAttribute("data-task-id") === String(task.id),
    );
    if (field && field.offsetParent !== null) {
      field.focus();
      return;
    }
  }
  askText({ title: t("task_subtask_title"), value: "" }).then((reply) => {
    if (typeof reply === "string") addSubtask(task.id, reply);
  });
}

// ---------------------------------------------------------------------------------------------
// Ordering

function _sortMode(mode) {
  return TASK_SORT_MODES.some((m) => m.mode === mode) ? mode : "default";
}

function _weight(item) {
  return Object.prototype.hasOwnProperty.call(_PRIORITY_WEIGHT, item.priority) ? _PRIORITY_WEIGHT[item.priority] : 2;
}

function _durationKey(item) {
  const n =
    typeof item.mins === "number"
      ? item.mins
      : typeof item.mins === "string" && item.mins.trim() !== ""
        ? Number(item.mins)
        : NaN;
  return Number.isFinite(n) && n > 0 ? n : 9999;
}

function _hasTime(item) {
  return typeof item.scheduledTime === "string" && item.scheduledTime !== "";
}

/** A new array of the items in the given ordering mode; equal keys keep their input order. */
export function sortTaskItems(items, mode) {
  const list = Array.isArray(items) ? items.filter((x) => x && typeof x === "object") : [];
  switch (_sortMode(mode)) {
    case "bottom_to_top":
      return list.reverse();
    case "priority":
      return list.sort((a, b) => _weight(b) - _weight(a));
    case "time":
      return list.sort((a, b) => {
        const ta = _hasTime(a);
        const tb = _hasTime(b);
        if (ta && tb) return a.scheduledTime < b.scheduledTime ? -1 : a.scheduledTime > b.scheduledTime ? 1 : 0;
        return ta === tb ? 0 : ta ? -1 : 1;
      });
    case "duration":
      return list.sort((a, b) => _durationKey(a) - _durationKey(b));
    case "alpha": {
      let collator;
      try {
        collator = new Intl.Collator(getLocaleTag());
      } catch (e) {
        collator = new Intl.Collator();
      }
      return list.sort((a, b) => collator.compare(String(a.name || ""), String(b.name || "")));
    }
    default:
      return list;
  }
}

/** Stores the ordering mode of the day list and redraws what shows it. */
export function setTaskSort(mode) {
  updateSettings({ taskSort: TASK_SORT_MODES.some((m) => m.mode === mode) ? mode : "default" });
  updateTaskSortLabel();
  closeTaskSortMenu();
  _renderTaskViews();
}

// ---------------------------------------------------------------------------------------------
// Labels

function getRecurLabel(key) {
  if (typeof key !== "string" || !Object.prototype.hasOwnProperty.call(_RECUR_LABEL_KEYS, key)) return "";
  return t(_RECUR_LABEL_KEYS[key], key);
}

// Day and month in the interface's order ("05/09" in English, "09/05" in Portuguese); a fixed
// month/day order read as the wrong date in every language that writes the day first.
const _shortDateFormats = new Map();
function _shortDate(key) {
  const y = _num2(key, 0) * 100 + _num2(key, 2);
  const m = _num2(key, 5);
  const d = _num2(key, 8);
  if (isNaN(y) || isNaN(m) || isNaN(d)) return key.slice(5, 10).replace("-", "/");
  const locale = getLocaleTag();
  let f = _shortDateFormats.get(locale);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat(locale, { day: "2-digit", month: "2-digit" });
    } catch (e) {
      f = new Intl.DateTimeFormat("en-US", { day: "2-digit", month: "2-digit" });
    }
    _shortDateFormats.set(locale, f);
  }
  return f.format(new Date(y, m - 1, d, 12));
}

function getCustomRecurLabel(rule) {
  if (!rule || typeof rule !== "object") return t("recur_custom");
  const start = _isDateText(rule.start) ? _shortDate(rule.start) : "";
  const end = _isDateText(rule.end) ? _shortDate(rule.end) : "";
  if (rule.range) {
    const base = t("recur_range");
    return start && end ? base + " " + start + "-" + end : base;
  }
  const names = [];
  if (Array.isArray(rule.days)) {
    for (const d of rule.days) {
      const n = Number(d);
      if (Number.isInteger(n) && n >= 0 && n <= 6) names.push(t(_WEEKDAY_LABEL_KEYS[n], ""));
    }
  }
  const dayPart = names.length ? names.join("/") : t("recur_all");
  if (start && end) return dayPart + " " + start + "-" + end;
  if (start) return dayPart + " " + t("recur_from") + " " + start;
  if (end) return dayPart + " " + t("recur_until") + " " + end;
  return dayPart;
}

/** The badge a day list shows for a task's recurrence. */
export function getTaskRecurLabel(task) {
  if (!task || typeof task !== "object") return "";
  return task.recur === "custom" ? getCustomRecurLabel(task.customRecur) : getRecurLabel(task.recur);
}
