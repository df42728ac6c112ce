"use strict";
// The active day's list under the new-task form: one row per task or routine item with its
// check, badges, notes and sub-tasks, pending items first, each group in the chosen order.

function _lText(key, fallback, vars) {
  return typeof t === "function" ? t(key, fallback, vars) : fallback;
}

const _ICON_CLOCK = '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/></svg>';
const _ICON_LOOP = '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M17 3l3 3-3 3"/><path d="M4 12V10a4 4 0 0 1 4-4h12"/><path d="M7 21l-3-3 3-3"/><path d="M20 12v2a4 4 0 0 1-4 4H4"/></svg>';
const _ICON_TEMPLATE = '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><rect x="4" y="4" width="16" height="16" rx="3"/><path d="M4 9.5h16M9.5 9.5V20"/></svg>';
const _ICON_CHECK = '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg>';

function _textColorOn(bg) {
  if (typeof getContrastColor === "function") {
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

function _badge(cls, html, title) {
  return '<span class="badge ' + cls + '"' + (title ? ' title="' + escAttr(title) + '"' : "") + ">" + html + "</span>";
}

function _timeBadge(item) {
  return item.scheduledTime ? _badge("badge-time", _ICON_CLOCK + escHtml(item.scheduledTime), _lText("task_time", "Time")) : "";
}

function _durationBadge(item) {
  if (typeof settings === "object" && settings && settings.showTaskDuration === false) return "";
  return _badge("badge-dur", escHtml(fmtMins(Number(item.mins) || 0)), _lText("task_duration", "Duration"));
}

function _routineRow(item, day) {
  const color = item.routineColor || "#6366f1";
  return (
    '<div class="task-row routine-row' +
    (item._done ? " done" : "") +
    '" data-item-id="' +
    escAttr(item.id) +
    '"><button type="button" class="task-check" data-action="toggle" aria-pressed="' +
    (item._done ? "true" : "false") +
    '" title="' +
    escAttr(_lText("task_routine_badge", "Routine")) +
    '">' +
    _ICON_CHECK +
    '</button><div class="task-main"><div class="task-title-line">' +
    '<span class="cat-badge" style="background:' +
    escAttr(color) +
    ";color:" +
    escAttr(_textColorOn(color)) +
    '">' +
    _ICON_LOOP +
    escHtml(item.routineName || "") +
    '</span><span class="task-name">' +
    escHtml(item.name) +
    "</span></div>" +
    (item.notes ? '<div class="task-notes-text">' + escHtml(item.notes) + "</div>" : "") +
    '</div><div class="task-badges">' +
    _timeBadge(item) +
    _durationBadge(item) +
    "</div></div>"
  );
}

function _taskRow(task, day) {
  const done = isCompleted(task, day);
  const showBadges = !(typeof settings === "object" && settings && settings.showTaskBadges === false);
  const catLabel = typeof getCategoryLabel === "function" ? getCategoryLabel(task.category) : "";
  const catColor = (typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS[task.category]) || "var(--accent)";
  const priority = TASK_PRIORITIES.includes(task.priority) ? task.priority : "normal";
  const subs = Array.isArray(task.subtasks) ? task.subtasks.filter((s) => s && typeof s === "object") : [];
  const recurLabel = showBadges ? getTaskRecurLabel(task) : "";
  const id = escAttr(task.id);
  let html =
    '<div class="task-row priority-' +
    priority +
    (done ? " done" : "") +
    '" data-task-id="' +
    id +
    '"' +
    (task.notes ? ' title="' + escAttr(task.notes) + '"' : "") +
    '><span class="drag-handle" aria-hidden="true">⠿</span><button type="button" class="task-check" data-action="toggle" aria-pressed="' +
    (done ? "true" : "false") +
    '" title="' +
    escAttr(_lText("task_toggle", "Complete")) +
    '">' +
    _ICON_CHECK +
    '</button><div class="task-main"><div class="task-title-line">';
  if (showBadges && catLabel) {
    html += '<span class="cat-badge" style="background:' + escAttr(catColor) + ";color:" + escAttr(_textColorOn(catColor)) + '">' + escHtml(catLabel) + "</span>";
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
        _ICON_CHECK +
        '</button><span class="subtask-name">' +
        escHtml(st.name) +
        '</span><button type="button" class="subtask-del" data-action="subtask-delete" data-subtask-id="' +
        escAttr(st.id) +
        '" aria-label="' +
        escAttr(_lText("delete", "Delete") + " " + String(st.name || "")) +
        '">×</button></li>';
    }
    html += "</ul>";
  }
  html +=
    '<div class="subtask-add"><input type="text" class="subtask-input" data-task-id="' +
    id +
    '" maxlength="200" placeholder="' +
    escAttr(_lText("task_subtask_placeholder", "Sub-task...")) +
    '" aria-label="' +
    escAttr(_lText("task_subtask_placeholder", "Sub-task...")) +
    '"><button type="button" class="subtask-add-btn" data-action="subtask-add" aria-label="' +
    escAttr(_lText("ctx_add_subtask", "Add Subtask")) +
    '">+</button></div></div><div class="task-badges">' +
    _timeBadge(task);
  if (priority === "high") html += _badge("badge-prio badge-high", escHtml(_lText("task_priority_urgente", "urgent")));
  if (priority === "low") html += _badge("badge-prio badge-low", escHtml(_lText("task_priority_baixa", "low")));
  if (recurLabel) html += _badge("badge-recur", escHtml(recurLabel));
  html +=
    _durationBadge(task) +
    '</div><div class="task-actions"><button type="button" class="task-action" data-action="template" title="' +
    escAttr(_lText("task_save_template", "Save as template")) +
    '" aria-label="' +
    escAttr(_lText("task_save_template", "Save as template")) +
    '">' +
    _ICON_TEMPLATE +
    '</button><button type="button" class="task-action task-delete" data-action="delete" title="' +
    escAttr(_lText("task_delete", "Delete")) +
    '" aria-label="' +
    escAttr(_lText("task_delete", "Delete")) +
    '">×</button></div></div>';
  return html;
}

/** Redraws the active day's list and its header figures. */
function _renderDayList() {
  const list = document.getElementById("task-list");
  if (!list) return;
  const day = activeDayKey();
  const isToday = day === today();
  const showRoutines = !(typeof settings === "object" && settings && settings.weekShowRoutines === false);
  const items = activeTasksForDate(day, showRoutines);
  const pending = [];
  const done = [];
  for (const item of items) (isCompleted(item, day) ? done : pending).push(item);
  const mode = typeof settings === "object" && settings ? settings.taskSort : "default";
  const ordered = sortTaskItems(pending, mode).concat(sortTaskItems(done, mode));
  // Keep a half-typed sub-task across the redraw.
  const focused = document.activeElement && document.activeElement.classList && document.activeElement.classList.contains("subtask-input") ? document.activeElement.getAttribute("data-task-id") : null;
  list.innerHTML = ordered.map((item) => (item._isRoutine ? _routineRow(item, day) : _taskRow(item, day))).join("");
  if (focused) {
    const again = Array.from(list.querySelectorAll(".subtask-input")).find((el) => el.getAttribute("data-task-id") === focused);
    if (again) again.focus();
  }

  const empty = document.getElementById("today-empty");
  if (empty) empty.classList.toggle("hidden", items.length > 0);
  const emptyTitle = document.getElementById("today-empty-title");
  if (emptyTitle) emptyTitle.classList.toggle("hidden", !isToday);
  list.classList.toggle("hidden", items.length === 0);

  const count = document.getElementById("today-count");
  if (count) count.textContent = items.length ? done.length + "/" + items.length : "";
  const title = document.getElementById("today-title");
  if (title) {
    if (isToday) title.textContent = _lText("today_label", "Today");
    else {
      let text = day;
      try {
        text = new Intl.DateTimeFormat(_lText("misc_locale", "en-US"), { weekday: "long", day: "numeric", month: "short" }).format(_resolveDate(day));
      } catch (e) {
        /* keep the key */
      }
      title.textContent = text.charAt(0).toUpperCase() + text.slice(1);
    }
  }
  const bar = document.getElementById("today-progress");
  if (bar) {
    bar.classList.toggle("hidden", typeof settings === "object" && settings && settings.showDailyProgress === false);
    const fill = bar.querySelector(".today-progress-fill");
    if (fill) fill.style.width = (items.length ? Math.round((done.length / items.length) * 100) : 0) + "%";
  }
  if (typeof updateTaskSortLabel === "function") updateTaskSortLabel();
}

// A fuller today list may bring its own renderToday; this one stands in until then.
if (typeof renderToday !== "function") window.renderToday = _renderDayList;

(function _wireTaskList() {
  if (typeof document === "undefined") return;
  const list = document.getElementById("task-list");
  if (!list) return;
  list.addEventListener("click", (e) => {
    const btn = e.target.closest("[data-action]");
    if (!btn || !list.contains(btn)) return;
    const row = btn.closest(".task-row");
    if (!row) return;
    const action = btn.getAttribute("data-action");
    const taskId = row.getAttribute("data-task-id");
    const day = activeDayKey();
    if (action === "toggle") {
      toggleTaskDate(taskId || row.getAttribute("data-item-id"), day);
    } else if (action === "delete") {
      deleteTask(taskId);
    } else if (action === "template") {
      if (typeof saveTaskAsTemplate === "function") saveTaskAsTemplate(taskId);
    } else if (action === "subtask-toggle") {
      toggleSubtask(taskId, btn.getAttribute("data-subtask-id"), day);
    } else if (action === "subtask-delete") {
      deleteSubtask(taskId, btn.getAttribute("data-subtask-id"));
    } else if (action === "subtask-add") {
      const field = row.querySelector(".subtask-input");
      if (field && field.value.trim()) {
        addSubtask(taskId, field.value);
        field.value = "";
      }
    }
  });
  list.addEventListener("keydown", (e) => {
    if (e.key !== "Enter" || !e.target.classList || !e.target.classList.contains("subtask-input")) return;
    e.preventDefault();
    const field = e.target;
    if (!field.value.trim()) return;
    addSubtask(field.getAttribute("data-task-id"), field.value);
    field.value = "";
  });
  // The context-menu module takes double-clicks over once it is present.
  list.addEventListener("dblclick", (e) => {
    if (typeof openContextMenu === "function") return;
    const name = e.target.closest(".task-name");
    const row = name && name.closest(".task-row");
    if (row && row.getAttribute("data-task-id")) renameTask(row.getAttribute("data-task-id"));
  });
})();
