// Reminder rules without a document: which minutes a scheduler tick must look at, which tasks and
// routine steps fall due in a minute, which tasks are overdue, and how a stored history is read.
// notifications.js turns these answers into history entries, sounds and system notifications.

const NOTIF_HISTORY_MAX = 50;
// A tick that comes late (a throttled timer in a hidden window, a busy page) still owes the few
// minutes it skipped; a longer gap means sleep or a clock change, and stale reminders are dropped.
const REMINDER_CATCH_UP_MINUTES = 3;
const _RM_MINUTE_MS = 60000;

function _rmP2(n) {
  return n < 10 ? "0" + n : String(n);
}

/** The local DateKey of a date. */
export function reminderDayKey(date) {
  return date.getFullYear() + "-" + _rmP2(date.getMonth() + 1) + "-" + _rmP2(date.getDate());
}

/** The local time of a date as HH:MM. */
function reminderMinuteText(date) {
  return _rmP2(date.getHours()) + ":" + _rmP2(date.getMinutes());
}

/** A fresh scheduler memory; it lives for one run and is never stored whole. */
export function createReminderMemory() {
  return { day: "", lastMinute: "", lastEpochMinute: null, fired: new Set(), firedDay: "" };
}

/**
 * The minutes a tick at `nowMs` must process, oldest first, each as { date, day, minute }, and
 * remembers the newest. Empty when this minute was already processed: the cheap path taken by
 * five ticks out of six. Minutes are counted on the real time line, so a daylight-saving change
 * neither invents nor repeats a minute here (repeated wall-clock minutes are caught by the keys).
 */
export function reminderMinutesDue(memory, nowMs) {
  const epochMinute = Math.floor(nowMs / _RM_MINUTE_MS);
  const last = memory.lastEpochMinute;
  if (last === epochMinute) return [];
  memory.lastEpochMinute = epochMinute;
  let first = epochMinute;
  if (last !== null && epochMinute > last && epochMinute - last <= REMINDER_CATCH_UP_MINUTES + 1) first = last + 1;
  const out = [];
  for (let m = first; m <= epochMinute; m++) {
    const date = new Date(m * _RM_MINUTE_MS);
    out.push({ date, day: reminderDayKey(date), minute: reminderMinuteText(date) });
  }
  return out;
}

/** Loads the keys fired today from a stored record { day, keys }; anything else counts as none. */
export function restoreFiredReminders(memory, stored, day) {
  if (memory.firedDay === day) return;
  memory.fired = new Set();
  memory.firedDay = day;
  if (!stored || typeof stored !== "object" || stored.day !== day || !Array.isArray(stored.keys)) return;
  for (const key of stored.keys) if (typeof key === "string") memory.fired.add(key);
}

/** The record to keep with the workspace so a restart on the same day fires nothing twice. */
export function firedRemindersRecord(memory) {
  return { day: memory.firedDay, keys: Array.from(memory.fired) };
}

/**
 * Tasks and routine steps whose reminder falls on `minute` (HH:MM) of the day `day`, in stored
 * order, tasks first, as { key, kind: "task"|"routine", name, routineName, alertMode }.
 * `isDue(task)` and `isDone(task)` answer for that day (the task model's rules).
 */
export function collectDueReminders(tasks, routines, day, weekday, minute, isDue, isDone) {
  const out = [];
  if (Array.isArray(tasks)) {
    for (let i = 0; i < tasks.length; i++) {
      const task = tasks[i];
      // The time test first: it is the cheap one and rejects almost every task.
      if (!task || task.scheduledTime !== minute || task.archived) continue;
      if (!isDue(task) || isDone(task)) continue;
      out.push({
        key: String(task.id) + "_" + minute,
        kind: "task",
        name: String(task.name ?? ""),
        routineName: "",
        alertMode: task.alertMode === "alarm" ? "alarm" : "notification",
      });
    }
  }
  if (Array.isArray(routines)) {
    for (let i = 0; i < routines.length; i++) {
      const routine = routines[i];
      if (!routine || typeof routine !== "object" || routine.deleted || !Array.isArray(routine.tasks)) continue;
      const days = routine.days;
      if (Array.isArray(days) && days.length > 0 && !days.some((d) => Number(d) === weekday)) continue;
      const dayMarks = routine.completions && typeof routine.completions === "object" ? routine.completions[day] : null;
      for (const step of routine.tasks) {
        if (!step || typeof step !== "object" || step.deleted || step.scheduledTime !== minute) continue;
        if (dayMarks && typeof dayMarks === "object" && dayMarks[step.id] === true) continue;
        out.push({
          key: String(routine.id) + "_" + String(step.id) + "_" + minute,
          kind: "routine",
          name: String(step.name ?? ""),
          routineName: String(routine.name ?? ""),
          alertMode: step.alertMode === "alarm" ? "alarm" : "notification",
        });
      }
    }
  }
  return out;
}

function _isOneOffRecur(r) {
  return r === undefined || r === null || r === "" || r === "once" || r === "specific";
}

function _isDayKeyText(v) {
  return typeof v === "string" && /^\d{4}-\d{2}-\d{2}/.test(v);
}

/**
 * Overdue tasks on day `todayKey`: range tasks whose end has passed undone, one-off tasks dated
 * before today and still open; latest due day first, stored order within a day.
 * `isRange(task)` and `isDoneOn(task, day)` are the task model's rules.
 */
export function findOverdueTasks(tasks, todayKey, isRange, isDoneOn) {
  const out = [];
  if (!Array.isArray(tasks)) return out;
  for (let i = 0; i < tasks.length; i++) {
    const task = tasks[i];
    if (!task || typeof task !== "object" || task.archived) continue;
    // One-offs first: most tasks are, and their test is a text comparison.
    if (_isOneOffRecur(task.recur)) {
      const date = task.date;
      if (typeof date === "string" && date.length >= 10 && date < todayKey && _isDayKeyText(date)) {
        const due = date.slice(0, 10);
        if (due < todayKey && !isDoneOn(task, due)) out.push({ task, due, order: i });
      }
    } else if (isRange(task)) {
      const end = task.customRecur && typeof task.customRecur === "object" ? task.customRecur.end : null;
      if (_isDayKeyText(end) && end.slice(0, 10) < todayKey && !task.rangeDone)
        out.push({ task, due: end.slice(0, 10), order: i });
    }
  }
  out.sort((a, b) => (a.due === b.due ? a.order - b.order : a.due < b.due ? 1 : -1));
  return out.map(({ task, due }) => ({ task, due }));
}

/** Whether a stored value reads as a history entry. An unknown kind shows a plain dot and an
 *  unreadable time shows no time, so only the entry's shape and texts are required. */
function isNotificationEntry(e) {
  return !!e && typeof e === "object" && !Array.isArray(e) && typeof e.title === "string" && typeof e.msg === "string";
}

/** The readable part of a stored history: a list of well-formed entries, at most the newest 50. */
export function readNotificationHistory(value) {
  if (!Array.isArray(value)) return [];
  const out = [];
  for (const e of value) {
    if (isNotificationEntry(e)) out.push(e);
    if (out.length >= NOTIF_HISTORY_MAX) break;
  }
  return out;
}

/** The history with a new entry in front, cut to its newest 50. */
export function historyWithEntry(value, entry) {
  const list = readNotificationHistory(value);
  list.unshift(entry);
  if (list.length > NOTIF_HISTORY_MAX) list.length = NOTIF_HISTORY_MAX;
  return list;
}

/** Badge text and tone for `overdue` tasks and `recent` entries; null when there is nothing. */
export function notificationBadgeState(overdue, recent) {
  const total = overdue + recent;
  if (total <= 0) return null;
  return { text: total > 99 ? "99+" : String(total), urgent: overdue > 0 };
}
