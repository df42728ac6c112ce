// The goal statistics dialog ("modal-goal-stats"): header, four figure cards computed from the
// goal and its linked tasks when drawn, and the milestones and task-list tabs where both can be
// ticked. It closes itself when its goal disappears.

import { t, tPlural } from "../core/i18n.js";
import { escAttr, escHtml, today } from "../core/utils.js";
import { getTaskRecurLabel, isCompleted } from "../tasks/tasks.js";
import {
  GOAL_DEFAULT_COLOR,
  _gmStr,
  findGoal,
  goalDesc,
  goalName,
  goalStatsModel,
  goalSubGoals,
  goalTaskCompletionCount,
  goalTaskMinutes,
} from "./goals-model.js";
import { _gvFocusMemo, _gvRestoreFocus } from "./goals-view.js";
import { addGoalStatsSubGoal, deleteSubGoal, toggleGoalStatsTaskDayCompletion, toggleSubGoal } from "./goals.js";

// The goal whose statistics are open, and which list they show (memory only).
export let _activeStatsGoalId = null;
let _goalStatsFilter = "milestones";

let _gsReturnFocus = null;

function _gsModal() {
  return typeof document !== "undefined" ? document.getElementById("modal-goal-stats") : null;
}

function _gsIsOpen() {
  const m = _gsModal();
  return !!m && !m.classList.contains("hidden");
}

const _GS_CHECK =
  '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg>';

function _gsCard(title, big, bar, sub, cls) {
  return (
    '<div class="gs-kpi ' +
    (cls || "") +
    '"><span class="gs-kpi-title">' +
    escHtml(title) +
    '</span><span class="gs-kpi-big">' +
    escHtml(big) +
    "</span>" +
    (bar === null
      ? ""
      : '<span class="pbar" aria-hidden="true"><span class="pbar-fill" style="width:' + bar + '%"></span></span>') +
    sub +
    "</div>"
  );
}

function _gsSub(text) {
  return '<span class="gs-kpi-sub">' + escHtml(text) + "</span>";
}

function _gsMilestonesTab(goal) {
  const subs = goalSubGoals(goal);
  let html = "";
  if (!subs.length) html = '<p class="gw-empty">' + escHtml(t("goal_milestones_empty")) + "</p>";
  else {
    html = '<ul class="gw-list gs-list">';
    for (const s of subs) {
      const sid = escAttr(_gmStr(s.id));
      const name = _gmStr(s.name);
      const done = s.done === true;
      const remove = t("goal_remove_milestone");
      html +=
        '<li class="gw-ms' +
        (done ? " done" : "") +
        '"><button type="button" class="round-check" data-action="gs-ms-toggle" data-sub-id="' +
        sid +
        '" data-fk="gs-ms:' +
        sid +
        '" aria-pressed="' +
        (done ? "true" : "false") +
        '" aria-label="' +
        escAttr(name) +
        '">' +
        _GS_CHECK +
        '</button><button type="button" class="gs-ms-name" data-action="gs-ms-toggle" data-sub-id="' +
        sid +
        '" tabindex="-1">' +
        escHtml(name) +
        '</button><button type="button" class="gw-x" data-action="gs-ms-delete" data-sub-id="' +
        sid +
        '" data-fk="gs-ms-del:' +
        sid +
        '" title="' +
        escAttr(remove) +
        '" aria-label="' +
        escAttr(remove + ": " + name) +
        '">×</button></li>';
    }
    html += "</ul>";
  }
  const ph = t("goal_add_milestone_placeholder");
  return (
    html +
    '<div class="gw-add"><input type="text" id="goal-stats-sub-input" class="field-input" maxlength="200" autocomplete="off" data-fk="gs-input" placeholder="' +
    escAttr(ph) +
    '" aria-label="' +
    escAttr(ph) +
    '"><button type="button" class="btn btn-primary btn-sm" data-action="gs-ms-add" data-fk="gs-add">' +
    escHtml(t("goal_add_milestone_btn")) +
    "</button></div>"
  );
}

function _gsTasksTab(tasks) {
  if (!tasks.length) return '<p class="gw-empty">' + escHtml(t("goal_linked_tasks_empty")) + "</p>";
  const day = today();
  let html = '<ul class="gw-list gs-list">';
  for (const task of tasks) {
    const tid = escAttr(_gmStr(task.id));
    const name = _gmStr(task.name);
    const done = isCompleted(task, day);
    const label = done ? t("goal_stats_task_done_today") : t("goal_stats_task_mark_today");
    const recur = getTaskRecurLabel(task) || t("recur_once");
    const pills = [recur];
    if (typeof task.scheduledTime === "string" && task.scheduledTime) pills.push(task.scheduledTime);
    pills.push(goalTaskMinutes(task) + " min");
    const completions = goalTaskCompletionCount(task);
    pills.push(tPlural("goal_stats_total_completions", completions, { n: completions }));
    html +=
      '<li class="gw-task' +
      (done ? " done" : "") +
      '"><button type="button" class="round-check" data-action="gs-task-toggle" data-task-id="' +
      tid +
      '" data-fk="gs-task:' +
      tid +
      '" aria-pressed="' +
      (done ? "true" : "false") +
      '" title="' +
      escAttr(label) +
      '" aria-label="' +
      escAttr(label + ": " + name) +
      '">' +
      _GS_CHECK +
      '</button><div class="gw-task-main"><span class="gw-task-name">' +
      escHtml(name) +
      '</span><span class="gs-pills">' +
      pills.map((p) => '<span class="gs-pill">' + escHtml(p) + "</span>").join("") +
      "</span></div></li>";
  }
  return html + "</ul>";
}

/** Draws the dialog for a goal; closes it when the goal no longer exists. */
function renderGoalStats(goalId) {
  const body = typeof document !== "undefined" ? document.getElementById("goal-stats-body") : null;
  if (!body) return;
  const goal = findGoal(goalId);
  if (!goal) {
    closeGoalStatsModal();
    return;
  }
  const root = _gsModal();
  const memo = _gvFocusMemo(root);
  const m = goalStatsModel(goal);
  const p = m.progress;
  const color =
    typeof m.categoryColor === "string" && /^#[0-9a-f]{3,8}$/i.test(m.categoryColor)
      ? m.categoryColor
      : GOAL_DEFAULT_COLOR;
  const desc = goalDesc(goal);
  const deadline = m.deadlineStatus
    ? '<span class="gs-badge gw-deadline dl-' +
      m.deadlineStatus.cls +
      '">' +
      escHtml(m.deadlineStatus.label) +
      "</span>"
    : '<span class="gs-badge dl-none">' + escHtml(t("goal_stats_no_deadline")) + "</span>";
  const filter = _goalStatsFilter === "tasks" ? "tasks" : "milestones";
  let html =
    '<div class="gs-header"><div class="gs-badges"><span class="gs-badge gs-cat" style="--cat:' +
    color +
    '">' +
    escHtml(m.categoryLabel) +
    '</span><span class="gs-badge gw-status ' +
    (m.completed ? "is-done" : "is-active") +
    '">' +
    escHtml(m.completed ? t("goal_status_done") : t("goal_status_active")) +
    "</span>" +
    deadline +
    '<span class="gs-created">' +
    escHtml(t("goal_stats_created_at", { date: m.createdLabel })) +
    '</span></div><h3 class="gs-name">' +
    escHtml(goalName(goal)) +
    "</h3>" +
    (desc ? '<p class="gs-desc">' + escHtml(desc) + "</p>" : "") +
    '</div><div class="gs-kpis">';
  html += _gsCard(
    t("goal_stats_milestones_kpi"),
    p.prog + "%",
    p.prog,
    _gsSub(
      p.subTotal
        ? tPlural("goal_stats_milestones_sub", p.subDone, {
            done: p.subDone,
            total: p.subTotal,
          })
        : t("goal_stats_no_milestones_desc"),
    ),
  );
  html += _gsCard(
    t("goal_stats_tasks_kpi"),
    String(p.taskCount),
    p.taskPct,
    _gsSub(
      p.taskCount
        ? tPlural("goal_stats_tasks_today_sub", p.tasksDoneToday, {
            done: p.tasksDoneToday,
            total: p.taskCount,
          })
        : t("goal_stats_no_linked_tasks"),
    ),
  );
  html += _gsCard(
    t("goal_stats_time_kpi"),
    p.taskCount ? m.estimate + "m" : "—",
    null,
    _gsSub(p.taskCount ? t("goal_stats_est_daily", { mins: m.estimate }) : t("goal_stats_no_est_daily")) +
      _gsSub(m.focusMinutes ? t("goal_stats_focus_logged", { mins: m.focusMinutes }) : t("goal_stats_no_focus_logged")),
  );
  html += _gsCard(
    t("goal_stats_deadline_kpi"),
    m.deadlineStatus ? m.deadlineStatus.label : "—",
    null,
    _gsSub(
      m.activeDays
        ? tPlural("goal_stats_active_days_count", m.activeDays, { n: m.activeDays })
        : t("goal_stats_active_days_none"),
    ) + _gsSub(m.deadline || t("goal_stats_no_deadline")),
    m.deadlineStatus ? "dl-" + m.deadlineStatus.cls : "",
  );
  html += '</div><div class="gs-tabs" role="tablist">';
  for (const [key, label, count] of [
    ["milestones", t("goal_stats_filter_milestones"), p.subTotal],
    ["tasks", t("goal_stats_filter_tasks"), p.taskCount],
  ]) {
    const on = key === filter;
    html +=
      '<button type="button" class="gs-tab' +
      (on ? " active" : "") +
      '" role="tab" id="gs-tab-' +
      key +
      '" aria-selected="' +
      (on ? "true" : "false") +
      '" aria-controls="gs-panel" tabindex="' +
      (on ? "0" : "-1") +
      '" data-action="gs-tab" data-filter="' +
      key +
      '" data-fk="gs-tab:' +
      key +
      '">' +
      escHtml(label) +
      '<span class="gs-tab-count">' +
      count +
      "</span></button>";
  }
  html +=
    '</div><div class="gs-panel" id="gs-panel" role="tabpanel" aria-labelledby="gs-tab-' +
    filter +
    '">' +
    (filter === "tasks" ? _gsTasksTab(m.tasks) : _gsMilestonesTab(goal)) +
    "</div>";
  body.innerHTML = html;
  if (memo) _gvRestoreFocus(root, memo);
}

export function openGoalStats(goalId) {
  const modal = _gsModal();
  const goal = findGoal(goalId);
  if (!modal || !goal) return;
  _activeStatsGoalId = goal.id;
  _goalStatsFilter = "milestones";
  if (modal.classList.contains("hidden")) _gsReturnFocus = document.activeElement;
  renderGoalStats(goal.id);
  modal.classList.remove("hidden");
  modal.setAttribute("aria-hidden", "false");
  const first = modal.querySelector(".gs-tab.active") || modal.querySelector("button");
  if (first) first.focus({ preventScroll: true });
}

export function closeGoalStatsModal() {
  const modal = _gsModal();
  _activeStatsGoalId = null;
  if (!modal) return;
  const wasOpen = !modal.classList.contains("hidden");
  modal.classList.add("hidden");
  modal.setAttribute("aria-hidden", "true");
  const back = _gsReturnFocus;
  _gsReturnFocus = null;
  if (wasOpen && back && back.isConnected) {
    try {
      back.focus({ preventScroll: true });
    } catch (e) {
      /* focus is a nicety */
    }
  } else if (wasOpen) {
    const stats = document.querySelector("#goal-workspace [data-action='stats']");
    if (stats) stats.focus({ preventScroll: true });
  }
}

function setGoalStatsFilter(filter) {
  _goalStatsFilter = filter === "tasks" ? "tasks" : "milestones";
  if (_activeStatsGoalId !== null) renderGoalStats(_activeStatsGoalId);
}

/** Redraws the dialog when it shows this goal. */
export function updateGoalStatsIfOpen(goalId) {
  if (!_gsIsOpen() || _activeStatsGoalId === null) return;
  if (goalId === undefined || goalId === null || String(goalId) === String(_activeStatsGoalId))
    renderGoalStats(_activeStatsGoalId);
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installGoalStats() {
  (function _wireGoalStats() {
    if (typeof document === "undefined") return;
    const modal = _gsModal();
    if (!modal) return;
    document.addEventListener("vesk-language-change", () => updateGoalStatsIfOpen());
    modal.addEventListener("click", (e) => {
      if (e.target === modal) {
        closeGoalStatsModal();
        return;
      }
      const btn = e.target.closest("[data-action]");
      if (!btn || !modal.contains(btn)) return;
      const gid = _activeStatsGoalId;
      const action = btn.getAttribute("data-action");
      if (action === "gs-close") closeGoalStatsModal();
      else if (action === "gs-tab") {
        setGoalStatsFilter(btn.getAttribute("data-filter"));
        const tab = modal.querySelector(".gs-tab.active");
        if (tab) tab.focus({ preventScroll: true });
      } else if (action === "gs-ms-toggle") toggleSubGoal(gid, btn.getAttribute("data-sub-id"));
      else if (action === "gs-ms-delete") deleteSubGoal(gid, btn.getAttribute("data-sub-id"));
      else if (action === "gs-ms-add") addGoalStatsSubGoal(gid);
      else if (action === "gs-task-toggle") toggleGoalStatsTaskDayCompletion(btn.getAttribute("data-task-id"), today());
    });
    modal.addEventListener("keydown", (e) => {
      if (e.key === "Escape") {
        // Closing here gives the focus back to what opened the dialog.
        e.preventDefault();
        closeGoalStatsModal();
        return;
      }
      if (e.key === "Enter" && !e.isComposing && e.target.id === "goal-stats-sub-input") {
        e.preventDefault();
        addGoalStatsSubGoal(_activeStatsGoalId);
        return;
      }
      const tab = e.target.closest && e.target.closest(".gs-tab");
      if (tab && (e.key === "ArrowRight" || e.key === "ArrowLeft")) {
        e.preventDefault();
        setGoalStatsFilter(tab.getAttribute("data-filter") === "tasks" ? "milestones" : "tasks");
        const active = modal.querySelector(".gs-tab.active");
        if (active) active.focus({ preventScroll: true });
      }
    });
  })();
}
