// The right panel's day list: the active day's tasks and routine items (pending first, each group
// in the chosen order) with the day bar, header count, progress and text filter; and the pointer
// drag engine that moves tasks to a day card or to a new place in the stored order.
import { _afterRedraws, scheduleRender } from "../core/frame.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { S, save, settings, updateSettings } from "../core/state.js";
import { escAttr, escHtml, fmtMins, patchKeyedChildren, today } from "../core/utils.js";
import { openFocusPicker } from "../focus/picker.js";
import { openNotes } from "../notes/notes.js";
import { getContrastColor } from "../settings/themes.js";
import { CATEGORY_COLORS, getCategoryLabel, readableTextOn } from "./categories.js";
import { updateTaskSortLabel } from "./task-form.js";
import {
  TASK_PRIORITIES,
  activeDayKey,
  activeTasksForDate,
  addSubtask,
  deleteSubtask,
  deleteTask,
  findTask,
  getTaskRecurLabel,
  isCompleted,
  moveTaskToDay,
  renameTask,
  sortTaskItems,
  toggleSubtask,
  toggleTaskDate,
} from "./tasks.js";
import { saveTaskAsTemplate } from "./templates.js";
import { fmtLongDay, goToToday, renderWeekGrid, suppressNextWeekClick, taskMatchesFilter } from "./week-grid.js";
import { showToast } from "../core/toast.js";

// Rows drawn at once; a long day shows the rest on demand instead of building thousands of nodes.
// A page more than fills a tall screen, and the next one is drawn as the list scrolls near its end.
const TODAY_PAGE_SIZE = 20;
// How far below the visible part the "show more" button starts drawing the next page.
const _TD_MORE_AHEAD_PX = 600;
const _TD_FILTER_DEBOUNCE_MS = 50;
const _TD_DRAG_THRESHOLD_PX = 4;
const _TD_GHOST_OFFSET_PX = 14;

const _TD_ICON_CLOCK =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/></svg>';
const _TD_ICON_LOOP =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M17 3l3 3-3 3"/><path d="M4 12V10a4 4 0 0 1 4-4h12"/><path d="M7 21l-3-3 3-3"/><path d="M20 12v2a4 4 0 0 1-4 4H4"/></svg>';
const _TD_ICON_TEMPLATE =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><rect x="4" y="4" width="16" height="16" rx="3"/><path d="M4 9.5h16M9.5 9.5V20"/></svg>';
const _TD_ICON_CHECK =
  '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg>';
const _TD_ICON_BACK =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M15 6l-6 6 6 6"/></svg>';
const _TD_ICON_NOTES =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6 3.5h8.5L19 8v12.5H6z"/><path d="M14 3.5V8.5h5"/><path d="M9 13h7M9 16.5h5"/></svg>';

function _tdSettings() {
  return typeof settings === "object" && settings ? settings : {};
}

// ---------------------------------------------------------------------------------------------
// Text filter (memory only)

let _taskFilterQuery = "";
let _tdFilterTimer = null;

export function getTaskFilterQuery() {
  return _taskFilterQuery;
}

function _tdSyncClearButton() {
  const field = document.getElementById("today-filter");
  const clear = document.getElementById("today-filter-clear");
  if (clear) clear.classList.toggle("hidden", !(field && field.value));
}

/** Stores the query and redraws both panels 50 ms after the last call. */
function filterTasks(query) {
  _taskFilterQuery = String(query === undefined || query === null ? "" : query)
    .trim()
    .toLowerCase();
  _tdLimit = TODAY_PAGE_SIZE;
  _tdSyncClearButton();
  if (_tdFilterTimer !== null) clearTimeout(_tdFilterTimer);
  _tdFilterTimer = setTimeout(() => {
    _tdFilterTimer = null;
    _tdRenderBoth();
  }, _TD_FILTER_DEBOUNCE_MS);
}

function clearTaskFilter() {
  const field = document.getElementById("today-filter");
  if (field) field.value = "";
  if (_tdFilterTimer !== null) clearTimeout(_tdFilterTimer);
  _tdFilterTimer = null;
  _taskFilterQuery = "";
  _tdLimit = TODAY_PAGE_SIZE;
  _tdSyncClearButton();
  if (field) field.focus();
  _tdRenderBoth();
}

function _tdRenderBoth() {
  {
    scheduleRender(renderWeekGrid, renderToday);
  }
}

// ---------------------------------------------------------------------------------------------
// The list's content

/**
 * The active day's list: routine items (with "_self" ones) then due tasks, filtered, split into
 * pending and done, each sorted in the ordering mode; `ordered` is pending then done.
 */
function todayListModel(dayKey, query, showRoutines, mode) {
  const all = activeTasksForDate(dayKey, showRoutines !== false);
  const items = [];
  for (const item of all) {
    if (!item || typeof item !== "object" || item.archived) continue;
    if (query && !taskMatchesFilter(item, query, false)) continue;
    items.push(item);
  }
  const pending = [];
  const done = [];
  for (const item of items) (isCompleted(item, dayKey) ? done : pending).push(item);
  const sortedPending = sortTaskItems(pending, mode);
  const sortedDone = sortTaskItems(done, mode);
  return {
    items,
    pending: sortedPending,
    done: sortedDone,
    ordered: sortedPending.concat(sortedDone),
    pct: items.length ? (done.length / items.length) * 100 : 0,
  };
}

function _tdTextColorOn(bg) {
  // Black or white by the WCAG ratio: a plain brightness cut put white on emerald (2.5:1).
  if (/^#[0-9a-f]{3}(?:[0-9a-f]{3})?$/i.test(bg || "")) return readableTextOn(bg);
  {
    try {
      return getContrastColor(bg);
    } catch (e) {
      /* fall through */
    }
  }
  const m = /^#([0-9a-f]{6})$/i.exec(bg || "");
  if (!m) return "#fff";
  const n = parseInt(m[1], 16);
  const lum = (0.299 * (n >> 16) + 0.587 * ((n >> 8) & 255) + 0.114 * (n & 255)) / 255;
  return lum > 0.6 ? "#000" : "#fff";
}

function _tdHex(c, fallback) {
  return typeof c === "string" && /^#[0-9a-f]{3,8}$/i.test(c) ? c : fallback;
}

function _tdBadge(cls, html, title) {
  return '<span class="badge ' + cls + '"' + (title ? ' title="' + escAttr(title) + '"' : "") + ">" + html + "</span>";
}

function _tdTimeBadge(item) {
  return item.scheduledTime ? _tdBadge("badge-time", _TD_ICON_CLOCK + escHtml(item.scheduledTime), t("task_time")) : "";
}

function _tdDurationBadge(item, s) {
  if (s.showTaskDuration === false) return "";
  return _tdBadge("badge-dur", escHtml(fmtMins(Number(item.mins) || 0)), t("task_duration"));
}

function _tdCheck(done, title, name) {
  return (
    '<button type="button" class="task-check" data-action="toggle" aria-pressed="' +
    (done ? "true" : "false") +
    '" title="' +
    escAttr(title) +
    '" aria-label="' +
    escAttr(title + ": " + (name || "")) +
    '">' +
    _TD_ICON_CHECK +
    "</button>"
  );
}

function _tdRoutineRow(item, s) {
  const color = _tdHex(item.routineColor, "#6366f1");
  const done = !!item._done;
  return (
    '<div class="task-row routine-row' +
    (done ? " done" : "") +
    '" data-item-id="' +
    escAttr(item.id) +
    '">' +
    _tdCheck(done, t("task_routine_badge"), item.name) +
    '<div class="task-main"><div class="task-title-line"><span class="cat-badge" style="background:' +
    color +
    ";color:" +
    _tdTextColorOn(color) +
    '">' +
    _TD_ICON_LOOP +
    escHtml(item.routineName || "") +
    '</span><span class="task-name">' +
    escHtml(item.name) +
    "</span></div>" +
    (item.notes ? '<div class="task-notes-text">' + escHtml(item.notes) + "</div>" : "") +
    '</div><div class="task-badges">' +
    _tdTimeBadge(item) +
    _tdDurationBadge(item, s) +
    "</div></div>"
  );
}

function _tdTaskRow(task, day, s) {
  const done = isCompleted(task, day);
  const showBadges = s.showTaskBadges !== false;
  const catLabel = showBadges ? getCategoryLabel(task.category) : "";
  const catColor = _tdHex(
    typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS && task.category ? CATEGORY_COLORS[task.category] : "",
    "",
  );
  const priority = TASK_PRIORITIES.includes(task.priority) ? task.priority : "normal";
  const subs = Array.isArray(task.subtasks) ? task.subtasks.filter((x) => x && typeof x === "object") : [];
  const recurLabel = showBadges ? getTaskRecurLabel(task) : "";
  const id = escAttr(task.id);
  let html =
    '<div class="task-row priority-' +
    priority +
    (done ? " done" : "") +
    '" data-task-id="' +
    id +
    '" data-item-id="' +
    id +
    '"' +
    (task.notes ? ' title="' + escAttr(task.notes) + '"' : "") +
    '><span class="drag-handle" aria-hidden="true">⠿</span>' +
    _tdCheck(done, t("task_toggle"), task.name) +
    '<div class="task-main"><div class="task-title-line">';
  if (catLabel) {
    const bg = catColor || "var(--accent)";
    const fg = catColor ? _tdTextColorOn(catColor) : "var(--accent-text)";
    html += '<span class="cat-badge" style="background:' + bg + ";color:" + fg + '">' + escHtml(catLabel) + "</span>";
  }
  html += '<span class="task-name">' + escHtml(task.name) + "</span></div>";
  if (task.notes) html += '<div class="task-notes-text">' + escHtml(task.notes) + "</div>";
  if (subs.length) {
    html += '<ul class="subtask-list">';
    for (const st of subs) {
      html +=
        '<li class="subtask' +
        (st.done ? " done" : "") +
        '"><button type="button" class="subtask-check" data-action="subtask-toggle" data-subtask-id="' +
        escAttr(st.id) +
        '" aria-pressed="' +
        (st.done ? "true" : "false") +
        '" aria-label="' +
        escAttr(String(st.name || "")) +
        '">' +
        _TD_ICON_CHECK +
        '</button><span class="subtask-name">' +
        escHtml(st.name) +
        '</span><button type="button" class="subtask-del" data-action="subtask-delete" data-subtask-id="' +
        escAttr(st.id) +
        '" aria-label="' +
        escAttr(t("delete") + " " + String(st.name || "")) +
        '">×</button></li>';
    }
    html += "</ul>";
  }
  const subLabel = escAttr(t("task_subtask_placeholder"));
  html +=
    '<div class="subtask-add"><input type="text" class="subtask-input" data-task-id="' +
    id +
    '" maxlength="200" placeholder="' +
    subLabel +
    '" aria-label="' +
    subLabel +
    '"><button type="button" class="subtask-add-btn" data-action="subtask-add" aria-label="' +
    escAttr(t("ctx_add_subtask")) +
    '">+</button></div></div><div class="task-badges">' +
    _tdTimeBadge(task);
  if (priority === "high") html += _tdBadge("badge-prio badge-high", escHtml(t("task_priority_urgente")));
  if (priority === "low") html += _tdBadge("badge-prio badge-low", escHtml(t("task_priority_baixa")));
  if (recurLabel) html += _tdBadge("badge-recur", escHtml(recurLabel));
  const tplLabel = escAttr(t("task_save_template"));
  const delLabel = escAttr(t("task_delete"));
  html +=
    _tdDurationBadge(task, s) +
    '</div><div class="task-actions"><button type="button" class="task-action" data-action="template" title="' +
    tplLabel +
    '" aria-label="' +
    tplLabel +
    '">' +
    _TD_ICON_TEMPLATE +
    '</button><button type="button" class="task-action task-delete" data-action="delete" title="' +
    delLabel +
    '" aria-label="' +
    delLabel +
    '">×</button></div></div>';
  return html;
}

// ---------------------------------------------------------------------------------------------
// Rendering

let _tdLimit = TODAY_PAGE_SIZE;
let _tdLastDay = null;

function _tdCap(s) {
  return s ? s.charAt(0).toUpperCase() + s.slice(1) : s;
}

function _tdDateOf(key) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(key || ""));
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12) : new Date();
}

// Building an Intl formatter costs more than a whole row; one per locale and pattern is kept.
const _tdFormatters = new Map();
function _tdFormat(date, options) {
  const locale = getLocaleTag();
  const id = locale + "|" + JSON.stringify(options);
  let f = _tdFormatters.get(id);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat(locale, options);
    } catch (e) {
      f = new Intl.DateTimeFormat("en-US", options);
    }
    _tdFormatters.set(id, f);
  }
  return f.format(date);
}

// Days from today to the active day, for the line above the title.
function _tdKicker(day, isToday) {
  if (isToday) return _tdCap(_tdFormat(new Date(), { weekday: "long", day: "numeric", month: "long" }));
  const now = new Date();
  const base = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12);
  const n = Math.round((_tdDateOf(day) - base) / 86400000);
  if (n === 1) return t("tomorrow");
  if (n === -1) return t("yesterday");
  return n > 0 ? t("today_in_days", { n }) : t("today_days_ago", { n: -n });
}

let _tdDayBarShown = null;

function _tdRenderDayBar(day, isToday) {
  const bar = document.getElementById("today-daybar");
  if (!bar) return;
  if (isToday) {
    if (bar.innerHTML) bar.innerHTML = "";
    _tdDayBarShown = null;
    bar.classList.add("hidden");
    return;
  }
  bar.classList.remove("hidden");
  const date = _tdFormat(_tdDateOf(day), { weekday: "short", day: "numeric", month: "short" });
  const notes =
    '<button type="button" class="daybar-notes" data-action="day-notes" title="' +
    escAttr(t("ctx_open_notes_day")) +
    '">' +
    _TD_ICON_NOTES +
    "<span>" +
    escHtml(t("day_view_notes_btn")) +
    "</span></button>";
  const html =
    '<button type="button" class="daybar-back" data-action="back-today" title="' +
    escAttr(t("tasks_back_today")) +
    '">' +
    _TD_ICON_BACK +
    "<span>" +
    escHtml(t("today_label")) +
    '</span></button><span class="daybar-date">' +
    escHtml(_tdCap(date)) +
    "</span>" +
    notes;
  // Every redraw of the list comes here: the same bar keeps its elements (and the focus on them).
  if (_tdDayBarShown !== html || !bar.firstChild) {
    bar.innerHTML = html;
    _tdDayBarShown = html;
  }
}

function _tdFocusMemo(list) {
  const el = document.activeElement;
  if (!el || !list.contains(el)) return null;
  const row = el.closest(".task-row");
  return {
    itemId: row ? row.getAttribute("data-item-id") : null,
    index: row ? Array.from(list.querySelectorAll(".task-row")).indexOf(row) : -1,
    action: el.getAttribute("data-action"),
    sub: el.getAttribute("data-subtask-id"),
    input: el.classList.contains("subtask-input")
      ? { value: el.value, start: el.selectionStart, end: el.selectionEnd }
      : null,
  };
}

function _tdRestoreFocus(list, memo) {
  if (!memo || !memo.itemId) return;
  const rows = Array.from(list.querySelectorAll(".task-row"));
  const row = rows.find((r) => r.getAttribute("data-item-id") === memo.itemId);
  if (!row) {
    // The row went (archived, deleted, filtered out): its neighbour takes the focus, or the name
    // field when the list is empty, never the page itself.
    const near = rows[Math.min(Math.max(memo.index, 0), rows.length - 1)];
    const target = (near && near.querySelector(".task-check")) || document.getElementById("task-input");
    _tdFocusInView(target);
    return;
  }
  let target = null;
  if (memo.input) target = row.querySelector(".subtask-input");
  else if (memo.sub)
    target = row.querySelector('[data-subtask-id="' + CSS.escape(memo.sub) + '"][data-action="' + memo.action + '"]');
  else if (memo.action) target = row.querySelector('[data-action="' + memo.action + '"]');
  target = target || row.querySelector(".task-check");
  // A row brought up to date in place still holds the focus: focus() would lay the page out in
  // the middle of the redraw.
  if (!target || target === document.activeElement) return;
  try {
    _tdFocusInView(target);
    if (memo.input) {
      target.value = memo.input.value;
      target.setSelectionRange(memo.input.start, memo.input.end);
    }
  } catch (e) {
    /* focus is a nicety */
  }
}

// Focus without a jump of the page, then the least scrolling that shows the element (a row
// that moved to the end of the list takes the focus along, into view).
function _tdFocusInView(el) {
  if (!el) return;
  try {
    el.focus({ preventScroll: true });
    if (typeof el.scrollIntoView === "function") el.scrollIntoView({ block: "nearest" });
  } catch (e) {
    /* focus is a nicety */
  }
}

// Rows ticked a moment ago keep their place until the pointer leaves the list or the delay
// passes, so the second click of a quick double-click lands on the same row, not its neighbour.
const TODAY_HOLD_MS = 1500;
let _tdHold = null;

function _tdHoldRows(list, day) {
  if (!_tdHold || _tdHold.day !== day) {
    _tdReleaseHold(false);
    _tdHold = {
      day,
      order: Array.from(list.querySelectorAll(".task-row")).map((r) => r.getAttribute("data-item-id")),
      timer: null,
    };
  }
  if (_tdHold.timer !== null) clearTimeout(_tdHold.timer);
  _tdHold.timer = setTimeout(() => _tdReleaseHold(true), TODAY_HOLD_MS);
}

function _tdReleaseHold(redraw) {
  const hold = _tdHold;
  if (!hold) return;
  _tdHold = null;
  if (hold.timer !== null) clearTimeout(hold.timer);
  if (redraw) {
    scheduleRender(renderToday);
  }
}

// The shown order while rows are held: the rows as they were, new ones after them.
function _tdHeldOrder(ordered, day) {
  if (!_tdHold || _tdHold.day !== day) return ordered;
  const at = new Map(_tdHold.order.map((id, i) => [id, i]));
  const rank = (item) => (at.has(String(item.id)) ? at.get(String(item.id)) : Infinity);
  return ordered
    .map((item, i) => ({ item, i }))
    .sort((a, b) => rank(a.item) - rank(b.item) || a.i - b.i)
    .map((x) => x.item);
}

// The same text written again would still replace the text node and lay the header out anew.
function _tdSetText(id, text) {
  const el = document.getElementById(id);
  if (el && el.textContent !== text) el.textContent = text;
}

function _tdShowMore() {
  _tdLimit += TODAY_PAGE_SIZE;
  scheduleRender(renderToday);
}

// The next page is drawn before the list's end comes into sight; the button stays for the
// keyboard and where the browser cannot tell. The list scrolls itself, so it is the observer's
// root: a margin around the window would not reach past the list's own clip.
let _tdMoreWatcher = null;
function _tdWatchMore(list, button) {
  if (!_tdMoreWatcher && typeof IntersectionObserver === "function") {
    _tdMoreWatcher = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting && e.target.isConnected)) _tdShowMore();
      },
      { root: list, rootMargin: "0px 0px " + _TD_MORE_AHEAD_PX + "px 0px" },
    );
  }
  if (!_tdMoreWatcher) return;
  _tdMoreWatcher.disconnect();
  if (button) _tdMoreWatcher.observe(button);
}

/** Rebuilds the active day's list, its day bar and its header figures. */
export function renderToday() {
  const list = document.getElementById("task-list");
  if (!list) return;
  const s = _tdSettings();
  const day = activeDayKey();
  const isToday = day === today();
  if (day !== _tdLastDay) {
    _tdLastDay = day;
    _tdLimit = TODAY_PAGE_SIZE;
  }
  const model = todayListModel(day, _taskFilterQuery, s.weekShowRoutines !== false, s.taskSort);
  model.ordered = _tdHeldOrder(model.ordered, day);
  const total = model.items.length;

  _tdRenderDayBar(day, isToday);

  const memo = _tdFocusMemo(list);
  const shown = Math.min(model.ordered.length, _tdLimit);
  const rows = [];
  for (let i = 0; i < shown; i++) {
    const item = model.ordered[i];
    rows.push({ key: "i:" + item.id, html: item._isRoutine ? _tdRoutineRow(item, s) : _tdTaskRow(item, day, s) });
  }
  if (model.ordered.length > shown) {
    rows.push({
      key: "more",
      html:
        '<button type="button" class="today-more" data-action="show-more">' +
        escHtml(t("today_show_more", { n: model.ordered.length - shown })) +
        "</button>",
    });
  }
  // Only the rows whose markup changed are rebuilt: a tick redraws one row, not the day.
  patchKeyedChildren(list, rows);
  _tdWatchMore(list, list.querySelector('[data-action="show-more"]'));
  list.classList.toggle("hidden", total === 0);
  list.classList.toggle("no-hover-glow", s.taskHoverGlow === false);
  _afterRedraws(() => _tdRestoreFocus(list, memo));
  _tdClearDropMarks();

  const empty = document.getElementById("today-empty");
  if (empty) empty.classList.toggle("hidden", total > 0);
  const emptyTitle = document.getElementById("today-empty-title");
  if (emptyTitle) emptyTitle.classList.toggle("hidden", !isToday || !!_taskFilterQuery);

  _tdSetText("today-count", total ? model.done.length + "/" + total : "");
  _tdSetText(
    "today-title",
    isToday ? t("today_label") : _tdCap(_tdFormat(_tdDateOf(day), { weekday: "long", day: "numeric", month: "short" })),
  );
  _tdSetText("today-kicker", _tdKicker(day, isToday));
  const bar = document.getElementById("today-progress");
  if (bar) {
    bar.classList.toggle("hidden", s.showDailyProgress === false);
    const fill = bar.querySelector(".today-progress-fill");
    if (fill) fill.style.width = model.pct + "%";
  }
  // The start button and the F hint offer the focus session (hidden in the markup until drawn).
  const focusBtn = document.getElementById("today-focus-btn");
  if (focusBtn) focusBtn.classList.remove("hidden");
  const focusHint = document.getElementById("today-hint-focus");
  if (focusHint) focusHint.classList.remove("hidden");
  updateTaskSortLabel();
}

// ---------------------------------------------------------------------------------------------
// Dragging tasks (today rows and week-card items share this engine)

const _TD_NO_DRAG =
  "button, input, textarea, select, a, [contenteditable], .task-check, .subtask-check, .subtask-del, .task-action, .wk-check, .wk-del, .wk-sub, .cd-trigger";

let _tdDrag = null;

// Whether a drag has marked a drop place since the marks were last cleared: every redraw clears
// them, and a search of the whole document on each one costs more than the list's own rows.
let _tdMarked = false;

function _tdClearDropMarks() {
  if (!_tdMarked) return;
  _tdMarked = false;
  for (const el of document.querySelectorAll(".drag-over, .drop-before, .drop-after")) {
    el.classList.remove("drag-over", "drop-before", "drop-after");
  }
}

function _tdElementAt(x, y) {
  return typeof document.elementFromPoint === "function" ? document.elementFromPoint(x, y) : null;
}

// What lies under a point: a day card, a row of another task (with the side), or nothing.
function _tdDropTarget(x, y, sourceId) {
  const el = _tdElementAt(x, y);
  if (!el || !el.closest) return null;
  const card = el.closest(".day-card");
  if (card) return { kind: "day", el: card };
  const row = el.closest("#task-list .task-row");
  if (!row) return null;
  if (!row.hasAttribute("data-task-id") || row.getAttribute("data-task-id") === sourceId) return null;
  const rect = row.getBoundingClientRect();
  return { kind: "row", el: row, after: y >= rect.top + rect.height / 2 };
}

/** Starts a possible drag of a task from a row or a week-card item. */
export function onPointerDownTask(e, taskId) {
  if (e.button !== undefined && e.button !== 0) return;
  if (e.target && e.target.closest && e.target.closest(_TD_NO_DRAG)) return;
  _tdEndDrag();
  const source =
    (e.target && e.target.closest && e.target.closest(".task-row, .wk-item, .wk-full-item")) || e.currentTarget;
  _tdDrag = {
    id: String(taskId),
    x: e.clientX,
    y: e.clientY,
    pointerId: e.pointerId,
    source,
    active: false,
    ghost: null,
  };
  // No pointer capture yet: captured at pointer-down, the click and double-click of a plain press
  // would land on the row instead of the name under the pointer (so no rename). The window's
  // listeners see the moves until the drag really starts.
  window.addEventListener("pointermove", _tdOnDragMove);
  window.addEventListener("pointerup", _tdOnDragEnd);
  window.addEventListener("pointercancel", _tdOnDragCancel);
}

function _tdStartDrag(d) {
  d.active = true;
  try {
    if (d.source && d.pointerId !== undefined) d.source.setPointerCapture(d.pointerId);
  } catch (err) {
    /* capture is optional */
  }
  const task = findTask(d.id);
  if (!task) return; // a vanished task drags nothing and drops nothing
  d.task = task;
  const ghost = document.createElement("div");
  ghost.className = "vesk-drag-ghost";
  const dot = document.createElement("span");
  dot.className = "vesk-ghost-dot";
  const color =
    typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS && task.category
      ? _tdHex(CATEGORY_COLORS[task.category], "")
      : "";
  if (color) dot.style.background = color;
  ghost.appendChild(dot);
  ghost.appendChild(document.createTextNode(String(task.name || "")));
  document.body.appendChild(ghost);
  d.ghost = ghost;
  if (d.source) d.source.classList.add("dragging");
  document.body.classList.add("vesk-dragging");
}

function _tdOnDragMove(e) {
  const d = _tdDrag;
  if (!d || (d.pointerId !== undefined && e.pointerId !== undefined && e.pointerId !== d.pointerId)) return;
  if (!d.active) {
    if (Math.hypot(e.clientX - d.x, e.clientY - d.y) < _TD_DRAG_THRESHOLD_PX) return;
    _tdStartDrag(d);
  }
  if (!d.ghost) return;
  e.preventDefault();
  d.ghost.style.transform =
    "translate(" + (e.clientX + _TD_GHOST_OFFSET_PX) + "px," + (e.clientY + _TD_GHOST_OFFSET_PX) + "px)";
  _tdClearDropMarks();
  const target = _tdDropTarget(e.clientX, e.clientY, d.id);
  if (target) _tdMarked = true;
  if (target && target.kind === "day") target.el.classList.add("drag-over");
  else if (target) target.el.classList.add(target.after ? "drop-after" : "drop-before");
}

function _tdReleaseListeners(d) {
  window.removeEventListener("pointermove", _tdOnDragMove);
  window.removeEventListener("pointerup", _tdOnDragEnd);
  window.removeEventListener("pointercancel", _tdOnDragCancel);
  try {
    if (
      d &&
      d.source &&
      d.pointerId !== undefined &&
      d.source.hasPointerCapture &&
      d.source.hasPointerCapture(d.pointerId)
    ) {
      d.source.releasePointerCapture(d.pointerId);
    }
  } catch (err) {
    /* already released */
  }
}

function _tdEndDrag() {
  const d = _tdDrag;
  _tdDrag = null;
  if (!d) return null;
  _tdReleaseListeners(d);
  if (d.ghost) d.ghost.remove();
  if (d.source) d.source.classList.remove("dragging");
  if (typeof document !== "undefined" && document.body) document.body.classList.remove("vesk-dragging");
  _tdClearDropMarks();
  return d;
}

function _tdOnDragEnd(e) {
  const d = _tdEndDrag();
  if (!d || !d.active) return;
  // The click that ends a drag must not also tick the item it started on.
  suppressNextWeekClick();
  if (!d.task) return;
  const target = _tdDropTarget(e.clientX, e.clientY, d.id);
  if (!target) return;
  if (target.kind === "day") {
    // A short drag that ends on the card it started from is a click, not a move (a move would
    // turn a repeating task into a one-off).
    if (d.source && target.el.contains(d.source)) return;
    const key = (target.el.id || "").replace(/^dc-/, "") || target.el.getAttribute("data-date");
    dropTaskOnDay(d.id, key);
  } else {
    reorderTask(d.id, target.el.getAttribute("data-task-id"), target.after);
  }
}

function _tdOnDragCancel() {
  _tdEndDrag();
}

/** A task dropped on a day card becomes a one-off on that day. */
function dropTaskOnDay(taskId, dateStr) {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(String(dateStr || ""))) return;
  const label = fmtLongDay(dateStr);
  moveTaskToDay(taskId, dateStr, label);
  _tdRenderBoth();
}

/** Moves a task just before (or after) another in the stored order; the list returns to the manual order. */
function reorderTask(taskId, targetId, after) {
  if (!Array.isArray(S.tasks) || String(taskId) === String(targetId)) return false;
  const from = S.tasks.findIndex((x) => x && String(x.id) === String(taskId));
  const target = S.tasks.find((x) => x && String(x.id) === String(targetId));
  if (from < 0 || !target) return false;
  const [moved] = S.tasks.splice(from, 1);
  const at = S.tasks.indexOf(target) + (after ? 1 : 0);
  S.tasks.splice(at, 0, moved);
  updateSettings({ taskSort: "default" });
  save();
  updateTaskSortLabel();
  _tdRenderBoth();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Wiring

function _tdOnListClick(e, list) {
  const btn = e.target.closest("[data-action]");
  if (!btn || !list.contains(btn)) return;
  const action = btn.getAttribute("data-action");
  if (action === "show-more") {
    _tdShowMore();
    return;
  }
  const row = btn.closest(".task-row");
  if (!row) return;
  const taskId = row.getAttribute("data-task-id");
  const itemId = row.getAttribute("data-item-id");
  const day = activeDayKey();
  if (action === "toggle") {
    _tdHoldRows(list, day);
    toggleTaskDate(taskId || itemId, day);
  } else if (action === "delete") deleteTask(taskId);
  else if (action === "template") {
    saveTaskAsTemplate(taskId);
  } else if (action === "subtask-toggle") toggleSubtask(taskId, btn.getAttribute("data-subtask-id"), day);
  else if (action === "subtask-delete") deleteSubtask(taskId, btn.getAttribute("data-subtask-id"));
  else if (action === "subtask-add") {
    const field = row.querySelector(".subtask-input");
    if (field && field.value.trim()) {
      addSubtask(taskId, field.value);
      field.value = "";
    }
  }
}

// --- Renaming in place --------------------------------------------------------------------------

// Where a task's name can be edited where it stands: the today list and the week grid.
const _TD_RENAME_HOLDERS =
  "#task-list .task-row[data-task-id], #week-days .wk-item[data-task-id], #week-days .wk-full-item[data-task-id]";

/** The name element of the task row or week item that holds `el`, when it can be renamed in place. */
export function taskNameInPlaceOf(el) {
  const holder = el && el.closest ? el.closest(_TD_RENAME_HOLDERS) : null;
  if (!holder) return null;
  const name = holder.querySelector(".task-name, .wk-name");
  return name ? { id: holder.getAttribute("data-task-id"), name } : null;
}

/**
 * Turns a shown task name into a field. Enter saves through renameTask and refuses an empty
 * name; Escape, or leaving the field empty, puts the name back. False when nothing was opened.
 */
export function editTaskNameInPlace(id, nameEl) {
  const task = findTask(id);
  if (!task || !nameEl || !nameEl.isConnected || nameEl.querySelector(".task-name-edit")) return false;
  const returnTo = document.activeElement;
  const shown = nameEl.textContent;
  const field = document.createElement("input");
  field.type = "text";
  field.className = "task-name-edit";
  field.maxLength = 300;
  field.autocomplete = "off";
  field.value = task.name || "";
  field.setAttribute("aria-label", t("task_name_label"));
  let closed = false;
  const close = (keep) => {
    if (closed) return;
    if (keep && !field.value.trim()) {
      field.setAttribute("aria-invalid", "true");
      field.classList.add("input-error");
      showToast("warn", t("task_name_empty"), "", 3000);
      field.focus();
      return;
    }
    closed = true;
    const value = field.value;
    const hadFocus = document.activeElement === field;
    field.remove();
    nameEl.textContent = shown;
    nameEl.classList.remove("is-editing");
    if (hadFocus && returnTo && returnTo !== document.body && returnTo.isConnected) returnTo.focus();
    if (keep) renameTask(task.id, value);
  };
  field.addEventListener("keydown", (e) => {
    if (e.isComposing) return;
    if (e.key === "Enter" || e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      close(e.key === "Enter");
    } else {
      // The row's own keys (Space ticks a week item) stay out of the field.
      e.stopPropagation();
    }
  });
  field.addEventListener("input", () => {
    field.removeAttribute("aria-invalid");
    field.classList.remove("input-error");
  });
  // Leaving the field keeps a name that is not empty.
  field.addEventListener("blur", () => close(!!field.value.trim()));
  for (const type of ["click", "dblclick", "pointerdown", "contextmenu"])
    field.addEventListener(type, (e) => e.stopPropagation());
  nameEl.textContent = "";
  nameEl.classList.add("is-editing");
  nameEl.appendChild(field);
  field.focus();
  field.select();
  return true;
}

function _tdOnRenameKey(e) {
  if (e.key !== "F2" || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || e.defaultPrevented) return;
  const target = taskNameInPlaceOf(document.activeElement);
  if (!target) return;
  e.preventDefault();
  editTaskNameInPlace(target.id, target.name);
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installToday() {
  (function _wireToday() {
    if (typeof document === "undefined") return;
    const list = document.getElementById("task-list");
    if (list) {
      list.addEventListener("click", (e) => _tdOnListClick(e, list));
      list.addEventListener("keydown", (e) => {
        if (e.key !== "Enter" || e.isComposing || !e.target.classList || !e.target.classList.contains("subtask-input"))
          return;
        e.preventDefault();
        const field = e.target;
        if (!field.value.trim()) return;
        addSubtask(field.getAttribute("data-task-id"), field.value);
        field.value = "";
      });
      // The context-menu module takes double-clicks over once it is present.
      list.addEventListener("dblclick", (e) => {
        return;
      });
      list.addEventListener("pointerleave", () => _tdReleaseHold(true));
      list.addEventListener("focusout", (e) => {
        if (_tdHold && !(e.relatedTarget && list.contains(e.relatedTarget)) && !list.matches(":hover"))
          _tdReleaseHold(true);
      });
      list.addEventListener("pointerdown", (e) => {
        const row = e.target.closest(".task-row[data-task-id]");
        if (row && list.contains(row)) onPointerDownTask(e, row.getAttribute("data-task-id"));
      });
    }
    const bar = document.getElementById("today-daybar");
    if (bar) {
      bar.addEventListener("click", (e) => {
        const btn = e.target.closest("[data-action]");
        if (!btn) return;
        if (btn.getAttribute("data-action") === "back-today") goToToday();
        else if (btn.getAttribute("data-action") === "day-notes") {
          openNotes(activeDayKey());
        }
      });
    }
    const field = document.getElementById("today-filter");
    if (field) {
      field.addEventListener("input", () => filterTasks(field.value));
      field.addEventListener("keydown", (e) => {
        if (e.key === "Escape" && field.value) {
          e.preventDefault();
          e.stopPropagation();
          clearTaskFilter();
        }
      });
    }
    const clear = document.getElementById("today-filter-clear");
    if (clear) clear.addEventListener("click", clearTaskFilter);
    const focusBtn = document.getElementById("today-focus-btn");
    if (focusBtn) {
      focusBtn.addEventListener("click", () => {
        openFocusPicker();
      });
    }
    document.addEventListener("vesk-language-change", () => {
      scheduleRender(renderToday);
    });
    document.addEventListener("keydown", _tdOnRenameKey);
  })();
}
