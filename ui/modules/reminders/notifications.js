// Speaking up: the scheduler tick (day announcements and reminders), the history of notices
// (`pushNotification`), system notifications (`nativeNotify`), the notification centre with its
// badge, and the alert controls of the header and of the settings view.
import { renderAll } from "../core/frame.js";
import { _callGuarded, _hasVeskHost, appNotify } from "../core/bootstrap.js";
import { getLocaleTag, t, tPlural } from "../core/i18n.js";
import { S, save, settings, updateSettings } from "../core/state.js";
import { escAttr, escHtml, today } from "../core/utils.js";
import { deliverVeskSound } from "../focus/audio.js";
import { getCategoryLabel } from "../tasks/categories.js";
import {
  activeTasksForDate,
  findTask,
  isCompleted,
  isRangeTask,
  setCompleted,
  taskActiveOnDate,
} from "../tasks/tasks.js";
import { goToDay } from "../tasks/week-grid.js";
import {
  collectDueReminders,
  createReminderMemory,
  findOverdueTasks,
  firedRemindersRecord,
  historyWithEntry,
  notificationBadgeState,
  readNotificationHistory,
  reminderDayKey,
  reminderMinutesDue,
  restoreFiredReminders,
} from "./scheduler.js";
import { showToast } from "../core/toast.js";

const _NOTIF_ICONS = {
  schedule: "◷",
  routine: "↻",
  focus: "◎",
  goal: "◉",
  success: "✓",
  warn: "!",
  error: "×",
  info: "i",
  pause: "⏸",
};

// Scheduler memory for this run; only the keys fired today also go into the workspace.
export const _reminderMemory = createReminderMemory();

function _notifFormat(date, options) {
  try {
    return date.toLocaleString(getLocaleTag(), options);
  } catch (err) {
    return date.toLocaleString("pt-PT", options);
  }
}

function _notifState() {
  return typeof S === "object" && S ? S : null;
}

function _notifHistory() {
  const state = _notifState();
  return state ? readNotificationHistory(state.notifications) : [];
}

function _alertsEnabled() {
  return !(typeof settings === "object" && settings && settings.notifsEnabled === false);
}

function _webPermissionGranted() {
  return typeof Notification === "function" && Notification.permission === "granted";
}

function _insideHost() {
  return _hasVeskHost();
}

// ---------------------------------------------------------------------------------------------
// History and system notifications

/** Adds an entry in front of the history (at most 50 kept), saves and refreshes the badge. */
export function pushNotification(type, title, msg) {
  const state = _notifState();
  if (!state) return;
  const entry = { type: String(type ?? "info"), title: String(title ?? ""), msg: String(msg ?? ""), ts: Date.now() };
  state.notifications = historyWithEntry(state.notifications, entry);
  save();
  updateNotificationBadge();
  if (_notifCentreOpen()) renderNotifications();
}

/** Shows a system notification; a failure is logged and otherwise ignored. */
export function nativeNotify(title, body) {
  try {
    const sent = appNotify.send(String(title ?? ""), String(body ?? ""));
    if (sent && typeof sent.catch === "function") sent.catch((err) => console.warn("[Vesk] nativeNotify failed:", err));
  } catch (err) {
    console.warn("[Vesk] nativeNotify failed:", err);
  }
}

// ---------------------------------------------------------------------------------------------
// Scheduler

function _dayLabel(date) {
  const text = _notifFormat(date, { weekday: "long", day: "numeric", month: "long" });
  return text ? text.charAt(0).toUpperCase() + text.slice(1) : "";
}

function _dayItems(day) {
  const items = activeTasksForDate(day);
  return Array.isArray(items) ? items : [];
}

function _doneOn(item, day) {
  return !!isCompleted(item, day);
}

function _announceDay(state, now, day, previousDay) {
  const label = _dayLabel(now);
  const count = _dayItems(day).length;
  const native = tPlural("notif_day_transition_native", count, {
    day: label,
    count,
  });
  let title;
  if (previousDay) {
    const before = _dayItems(previousDay);
    const done = before.filter((item) => _doneOn(item, previousDay)).length;
    title = t("notif_day_started");
    pushNotification(
      "info",
      title,
      tPlural("notif_day_transition_msg", count, { day: label, count, done, total: before.length }),
    );
  } else {
    title = t("notif_day_start_title");
    state._lastDayNotifDate = day;
    pushNotification("info", title, tPlural("notif_day_start_msg", count, { day: label, count }));
  }
  nativeNotify(title, native);
  state._lastDayNotifDate = day;
  save();
  if (previousDay) renderAll();
}

function _deliverReminder(state, item, minute) {
  const at = t("misc_at_time");
  let type;
  let title;
  let msg;
  if (item.kind === "task") {
    type = "schedule";
    title = t("misc_scheduled_task");
    msg = '"' + item.name + '" ' + at + " " + minute;
  } else {
    type = "routine";
    title = t("misc_routine_notif");
    msg = '"' + item.name + '" (' + item.routineName + ") " + at + " " + minute;
  }
  pushNotification(type, title, msg);
  _callGuarded("deliverVeskSound", deliverVeskSound, item.name, item.alertMode);
  nativeNotify(title, msg);
}

function _fireMinute(state, slot) {
  const due = collectDueReminders(
    state.tasks,
    state.routines,
    slot.day,
    slot.date.getDay(),
    slot.minute,
    (task) => taskActiveOnDate(task, slot.day),
    (task) => _doneOn(task, slot.day),
  );
  for (const item of due) {
    if (_reminderMemory.fired.has(item.key)) continue;
    _reminderMemory.fired.add(item.key);
    // Stored before the entry's own save, so a restart within this minute stays quiet.
    state._firedReminders = firedRemindersRecord(_reminderMemory);
    try {
      _deliverReminder(state, item, slot.minute);
    } catch (err) {
      console.error("[Vesk] reminder failed:", err);
    }
  }
}

// The minute of the last tick, whatever the alerts: the badge needs a refresh once per minute.
let _reminderTickMinute = null;

/**
 * One scheduler tick (every 10 s): day announcements, then the reminders of any new minute.
 * Returns false when nothing can have changed since the last tick (the same minute, nothing
 * processed), so the timer may skip the badge refresh that follows it.
 */
export function checkScheduledNotifications() {
  const memory = _reminderMemory;
  const nowMs = Date.now();
  const epochMinute = Math.floor(nowMs / 60000);
  const newMinute = epochMinute !== _reminderTickMinute;
  _reminderTickMinute = epochMinute;
  if (!_alertsEnabled()) {
    // Alerts off: nothing is said, and switching them back on never replays the silent minutes.
    memory.lastEpochMinute = null;
    return newMinute;
  }
  // Five ticks out of six land in a minute already processed; the day cannot have changed then.
  if (memory.day && epochMinute === memory.lastEpochMinute) return newMinute;
  const state = _notifState();
  if (!state) return newMinute;
  const now = new Date(nowMs);
  const day = reminderDayKey(now);
  if (memory.day && memory.day !== day) {
    _announceDay(state, now, day, memory.day);
    memory.lastMinute = "";
  } else if (!memory.day && state._lastDayNotifDate !== day) {
    _announceDay(state, now, day, "");
  }
  memory.day = day;
  restoreFiredReminders(memory, state._firedReminders, day);
  for (const slot of reminderMinutesDue(memory, nowMs)) {
    if (slot.day !== day) continue; // a late tick just after midnight owes nothing to yesterday
    memory.lastMinute = slot.minute;
    _fireMinute(state, slot);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Overdue tasks and the badge

export function _getOverdueTasks() {
  const state = _notifState();
  if (!state) return [];
  const todayKey = today();
  const isRange = isRangeTask;
  return findOverdueTasks(state.tasks, todayKey, isRange, (task, day) => _doneOn(task, day));
}

function _setHoverText(el, text) {
  if (el.hasAttribute("data-tooltip")) el.setAttribute("data-tooltip", text);
  else if (el.getAttribute("title") !== text) el.setAttribute("title", text);
}

/** Refreshes the count on the centre's navigation button and its hover text. */
export function updateNotificationBadge() {
  if (typeof document === "undefined") return;
  const overdue = _getOverdueTasks().length;
  const recent = _notifHistory().length;
  const badge = document.getElementById("notif-badge");
  if (badge) {
    const st = notificationBadgeState(overdue, recent);
    badge.classList.toggle("hidden", !st);
    if (st) {
      if (badge.textContent !== st.text) badge.textContent = st.text;
      badge.classList.toggle("notif-badge-calm", !st.urgent);
    }
  }
  const btn = document.getElementById("nav-notifications");
  if (btn) {
    const parts = [];
    if (overdue > 0) parts.push(overdue + " " + t("notif_badge_overdue"));
    if (recent > 0) parts.push(recent + " " + t("notif_badge_recent"));
    const base = t("nav_notifications");
    _setHoverText(btn, parts.length ? base + " (" + parts.join(", ") + ")" : base);
  }
}

// ---------------------------------------------------------------------------------------------
// Notification centre

function _notifCentre() {
  return document.getElementById("notif-panel");
}

function _notifCentreOpen() {
  if (typeof document === "undefined") return false;
  const el = _notifCentre();
  return !!el && !el.classList.contains("hidden");
}

export function openNotifications() {
  const el = _notifCentre();
  if (!el) return;
  renderNotifications();
  el.classList.remove("hidden");
  el.setAttribute("aria-hidden", "false");
  const close = document.getElementById("notif-close");
  if (close) close.focus();
}

export function closeNotifications() {
  const el = _notifCentre();
  if (!el) return;
  el.classList.add("hidden");
  el.setAttribute("aria-hidden", "true");
}

function _dueText(day) {
  const d = new Date(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10)), 12);
  return {
    short: _notifFormat(d, { weekday: "short", day: "numeric", month: "short" }),
    long: _notifFormat(d, { weekday: "long", day: "numeric", month: "long", year: "numeric" }),
  };
}

function _entryTime(ts) {
  const d = new Date(ts);
  if (isNaN(d.getTime())) return "";
  return _notifFormat(d, { day: "2-digit", month: "short", hour: "2-digit", minute: "2-digit" });
}

function _overdueHtml(list) {
  let html =
    '<section class="notif-section"><div class="notif-section-head"><span>' +
    escHtml(t("notif_panel_overdue")) +
    '</span><span class="notif-count">' +
    list.length +
    "</span></div>";
  if (!list.length) return html + '<p class="notif-empty">' + escHtml(t("notif_panel_overdue_none")) + "</p></section>";
  html += '<ul class="notif-list">';
  for (const { task, due } of list) {
    const when = _dueText(due);
    const category = task.category ? getCategoryLabel(task.category) : "";
    const meta = (category ? category + " · " : "") + t("notif_panel_duedate") + ": " + when.short;
    html +=
      '<li class="notif-item notif-overdue" data-task-id="' +
      escAttr(task.id) +
      '" data-due="' +
      escAttr(due) +
      '" title="' +
      escAttr(when.long) +
      '">' +
      '<span class="notif-ico notif-ico-warn" aria-hidden="true">!</span>' +
      '<div class="notif-text"><div class="notif-item-title">' +
      escHtml(task.name) +
      '</div><div class="notif-item-msg">' +
      escHtml(meta) +
      "</div></div>" +
      '<button type="button" class="btn btn-ghost notif-done-btn">' +
      escHtml(t("notif_panel_done")) +
      "</button></li>";
  }
  return html + "</ul></section>";
}

function _historyHtml(list) {
  let html =
    '<section class="notif-section"><div class="notif-section-head"><span>' +
    escHtml(t("notif_panel_history")) +
    '</span><span class="notif-count">' +
    list.length +
    "</span>";
  if (list.length)
    html +=
      '<button type="button" class="btn btn-ghost notif-clear-btn" id="notif-clear">' +
      escHtml(t("notif_panel_clear")) +
      "</button>";
  html += "</div>";
  if (!list.length) return html + '<p class="notif-empty">' + escHtml(t("notif_panel_history_none")) + "</p></section>";
  html += '<ul class="notif-list">';
  for (const entry of list) {
    const known = Object.prototype.hasOwnProperty.call(_NOTIF_ICONS, entry.type);
    const icon = known ? _NOTIF_ICONS[entry.type] : "•";
    const tone = known ? entry.type : "other";
    html +=
      '<li class="notif-item notif-entry">' +
      '<span class="notif-ico notif-ico-' +
      escAttr(tone) +
      '" aria-hidden="true">' +
      escHtml(icon) +
      "</span>" +
      '<div class="notif-text"><div class="notif-item-title">' +
      escHtml(entry.title) +
      '</div><div class="notif-item-msg">' +
      escHtml(entry.msg) +
      "</div></div>" +
      '<time class="notif-time">' +
      escHtml(_entryTime(entry.ts)) +
      "</time></li>";
  }
  return html + "</ul></section>";
}

/** Redraws the centre's two sections. */
export function renderNotifications() {
  const body = document.getElementById("notif-body");
  if (!body) return;
  body.innerHTML = _overdueHtml(_getOverdueTasks()) + _historyHtml(_notifHistory());
}

/** Empties the history at once (no confirmation). */
function clearNotifications() {
  const state = _notifState();
  if (!state) return;
  state.notifications = [];
  save();
  if (_notifCentreOpen()) renderNotifications();
  updateNotificationBadge();
}

function _findTaskById(id) {
  return findTask(id);
}

/** Completes an overdue task from the centre: a range task as a whole, another on its due day. */
function completeNotificationTask(id, dateStr) {
  const task = _findTaskById(id);
  if (!task) return;
  const todayKey = today();
  const range = isRangeTask(task);
  const oneOff =
    task.recur === undefined ||
    task.recur === null ||
    task.recur === "" ||
    task.recur === "once" ||
    task.recur === "specific";
  let day = dateStr || todayKey;
  if (!range && !dateStr && oneOff && typeof task.date === "string" && task.date.length >= 10)
    day = task.date.slice(0, 10);
  setCompleted(task, day, true);
  save();
  renderAll();
  if (_notifCentreOpen()) renderNotifications();
  updateNotificationBadge();
}

function _onCentreClick(e) {
  const target = e.target && e.target.nodeType === 1 ? e.target : null;
  if (!target) return;
  if (target === e.currentTarget) {
    closeNotifications();
    return;
  }
  if (target.closest("#notif-close")) {
    closeNotifications();
    return;
  }
  if (target.closest("#notif-clear")) {
    clearNotifications();
    return;
  }
  const row = target.closest(".notif-overdue");
  if (!row) return;
  const id = row.getAttribute("data-task-id");
  const due = row.getAttribute("data-due");
  if (target.closest(".notif-done-btn")) completeNotificationTask(id, due);
  else goToDay(due);
}

// ---------------------------------------------------------------------------------------------
// Alert controls (header button and settings)

function _announceAlertsOn() {
  const msg = t("notif_enabled_msg");
  nativeNotify("Vesk", msg);
  showToast("success", t("notif_active"), msg);
}

/** Switches alerts on (header and settings buttons). */
export function requestNotif() {
  if (typeof settings === "object" && settings && settings.notifsEnabled === false) {
    updateSettings({ notifsEnabled: true });
    const toggle = document.getElementById("settings-notifs-toggle");
    if (toggle) toggle.checked = true;
  }
  if (_insideHost() || _webPermissionGranted()) {
    _announceAlertsOn();
    updateNotifBtn();
    return;
  }
  const denied = () => {
    showToast("warn", t("notif_denied"), t("notif_denied_msg"));
  };
  let asked = null;
  try {
    asked =
      typeof Notification === "function" && typeof Notification.requestPermission === "function"
        ? Notification.requestPermission()
        : null;
  } catch (err) {
    asked = null;
  }
  Promise.resolve(asked)
    .then((answer) => {
      if (answer === "granted" || _webPermissionGranted()) _announceAlertsOn();
      else denied();
    })
    .catch(denied)
    .then(() => updateNotifBtn());
}

function _alertState() {
  const enabled = _alertsEnabled();
  const allowed = _insideHost() || _webPermissionGranted();
  return { enabled, allowed, active: enabled && allowed };
}

// The label's key goes on the element itself, so a later pass over the document's texts keeps it.
function _setKeyedLabel(el, key, fallback) {
  el.setAttribute("data-i18n", key);
  const text = t(key, fallback);
  for (const node of el.childNodes) {
    if (node.nodeType === 3 && node.nodeValue.trim()) {
      node.nodeValue = text;
      return;
    }
  }
  el.appendChild(document.createTextNode(text));
}

const _BELL_SVG =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6 16V11a6 6 0 0 1 12 0v5l1.5 2h-15z"/><path d="M10 20.5a2 2 0 0 0 4 0"/></svg>';

/**
 * Fills `container` with the settings view's notification controls (the alerts button, its
 * status line and the system notifications toggle with its help) and binds them.
 */
export function renderNotificationSettings(container) {
  if (!container) return;
  container.innerHTML =
    '<div class="notif-settings-row">' +
    '<button type="button" class="btn notif-settings-btn" id="settings-notif-btn">' +
    _BELL_SVG +
    "<span></span></button>" +
    '<span class="notif-settings-status" id="settings-notif-status"></span></div>' +
    '<label class="notif-settings-toggle"><input type="checkbox" id="settings-notifs-toggle"> <span>' +
    escHtml(t("settings_notify_system")) +
    "</span></label>" +
    '<p class="notif-settings-help">' +
    escHtml(t("settings_notify_bg_help")) +
    "</p>";
  container.querySelector("#settings-notif-btn").addEventListener("click", requestNotif);
  container.querySelector("#settings-notifs-toggle").addEventListener("change", (e) => {
    updateSettings({ notifsEnabled: !!e.target.checked });
    updateNotifBtn();
  });
  updateNotifBtn();
}

/** Shows whether alerts are on: header button, centre button and the settings controls. */
export function updateNotifBtn() {
  if (typeof document === "undefined") return;
  const st = _alertState();
  const header = document.getElementById("notif-btn");
  if (header) {
    if (st.active) _setKeyedLabel(header, "notif_alerts_active", "Alerts active");
    else if (st.enabled) _setKeyedLabel(header, "notif_alerts_blocked", "Alerts blocked");
    else _setKeyedLabel(header, "notif_alerts_disabled", "Alerts disabled");
    header.classList.toggle("alerts-on", st.active);
    header.classList.toggle("alerts-off", !st.active);
  }
  const nav = document.getElementById("nav-notifications");
  if (nav) nav.classList.toggle("notif-dimmed", !st.active);
  const btnLabel = document.querySelector("#settings-notif-btn span");
  if (btnLabel) btnLabel.textContent = st.active ? t("notif_alerts_active") : t("notif_alerts_disabled");
  const btn = document.getElementById("settings-notif-btn");
  if (btn) btn.classList.toggle("alerts-on", st.active);
  const status = document.getElementById("settings-notif-status");
  if (status) {
    status.textContent = st.active
      ? t("settings_notify_active")
      : st.enabled
        ? t("settings_notify_blocked")
        : t("settings_notify_disabled");
  }
  const toggle = document.getElementById("settings-notifs-toggle");
  if (toggle) toggle.checked = st.enabled;
  updateNotificationBadge();
}

function _initNotificationCentre() {
  const el = _notifCentre();
  if (el) el.addEventListener("click", _onCentreClick);
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installNotifications() {
  if (typeof document !== "undefined") {
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", _initNotificationCentre);
    else _initNotificationCentre();
  }
}
