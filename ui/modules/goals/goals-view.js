// The goals page: the list of goal cards with search, filter tabs and summary, the creation form
// with its cover preview, and the full-page workspace of one goal. Markup is rebuilt from the
// model on every change; the keyboard focus is carried across each rebuild.

import { rebuildAllCustomSelects } from "../controls/customselect.js";
import { dateFieldProblem, reportDateFields, upgradeDateFields } from "../controls/date-field.js";
import { _callGuarded } from "../core/bootstrap.js";
import { t, tPlural } from "../core/i18n.js";
import { openTasks, setView } from "../core/ui.js";
import { escAttr, escHtml, fmtMins, today } from "../core/utils.js";
import { CATEGORY_COLORS, getAllCategories, getCategoryLabel, refreshCategorySelects } from "../tasks/categories.js";
import { getTaskRecurLabel, isCompleted } from "../tasks/tasks.js";
import { openGoalStats } from "./goal-stats.js";
import {
  GOAL_FILTERS,
  _gmStr,
  calcGoalProgress,
  findGoal,
  getDeadlineStatus,
  goalCategory,
  goalDeadline,
  goalDesc,
  goalImage,
  goalLinkedTasks,
  goalList,
  goalMatches,
  goalName,
  goalSubGoals,
  goalSummaryCounts,
  goalTaskCompletionCount,
  goalTaskCompletionLines,
  goalTaskIndex,
  isAllowedGoalImage,
  isGoalCompleted,
} from "./goals-model.js";
import {
  _pendingGoalImage,
  addExpandedSubGoal,
  addGoal,
  clearGoalImage,
  deleteGoal,
  deleteSubGoal,
  removeExistingGoalImage,
  selectGoalImage,
  setGoalCompletion,
  toggleExpandedGoalTask,
  toggleSubGoal,
  updateGoalCategory,
  updateGoalDeadline,
  updateGoalDescription,
  uploadGoalImageInline,
} from "./goals.js";

// The list's filter, search and the goal open in its workspace (memory only).
let _goalFilter = "all";
let _goalSearchQuery = "";
export let _expandedGoalId = null;

/** Closes the workspace of the goal `goalId` if it is the one open (the goal is gone). */
export function forgetExpandedGoal(goalId) {
  if (_expandedGoalId !== null && String(_expandedGoalId) === String(goalId)) _expandedGoalId = null;
}

const GOAL_FORM_FOCUS_DELAY_MS = 80;

function _gvEl(id) {
  return typeof document !== "undefined" ? document.getElementById(id) : null;
}

function _gvShown(el) {
  return !!el && !el.classList.contains("hidden") && !el.hidden;
}

function _gvCall(name, fn, ...args) {
  if (typeof fn !== "function") return undefined;
  return _callGuarded(name, fn, ...args);
}

function _gvHex(c, fallback) {
  return typeof c === "string" && /^#[0-9a-f]{3,8}$/i.test(c) ? c : fallback;
}

function _gvCategoryLabel(id) {
  if (!id) return "";
  const label = getCategoryLabel(id);
  return label || id;
}

function _gvPctBar(cls, pct, label) {
  return (
    '<span class="' +
    cls +
    '" role="progressbar" aria-valuemin="0" aria-valuemax="100" aria-valuenow="' +
    pct +
    '"' +
    (label ? ' aria-label="' + escAttr(label) + '"' : "") +
    '><span class="pbar-fill" style="width:' +
    pct +
    '%"></span></span>'
  );
}

// --- Focus across rebuilds -------------------------------------------------------------------

export function _gvFocusMemo(root) {
  const el = document.activeElement;
  if (!el || !root || !root.contains(el)) return null;
  const dropdown = el.closest(".custom-dropdown");
  if (dropdown) return { select: dropdown.getAttribute("data-select-id") };
  const key = el.getAttribute("data-fk");
  if (!key) return null;
  const memo = { key };
  if (el.tagName === "INPUT" && el.type === "text")
    memo.input = { value: el.value, start: el.selectionStart, end: el.selectionEnd };
  return memo;
}

export function _gvRestoreFocus(root, memo) {
  if (!memo) return;
  let target = null;
  if (memo.select) {
    const box = Array.from(root.querySelectorAll(".custom-dropdown")).find(
      (d) => d.getAttribute("data-select-id") === memo.select,
    );
    target = box ? box.querySelector(".cd-trigger") : null;
  } else {
    target = Array.from(root.querySelectorAll("[data-fk]")).find((x) => x.getAttribute("data-fk") === memo.key) || null;
  }
  if (!target) return;
  try {
    target.focus({ preventScroll: true });
    if (memo.input && target.tagName === "INPUT") {
      target.value = memo.input.value;
      target.setSelectionRange(memo.input.start, memo.input.end);
    }
  } catch (e) {
    /* focus is a nicety */
  }
}

// --- Opening and closing ---------------------------------------------------------------------

export function openGoals() {
  setView("goals");
  _gvCall("refreshCategorySelects", refreshCategorySelects);
  renderGoals();
}

function closeGoals() {
  toggleGoalCreateForm(false);
  _expandedGoalId = null;
  openTasks();
}

function setGoalFilter(filter) {
  _goalFilter = GOAL_FILTERS.includes(filter) ? filter : "all";
  renderGoals();
}

function onGoalSearchInput(text) {
  _goalSearchQuery = String(text === undefined || text === null ? "" : text)
    .trim()
    .toLowerCase();
  renderGoals();
}

function clearGoalSearch() {
  const field = _gvEl("goal-search");
  if (field) field.value = "";
  _goalSearchQuery = "";
  renderGoals();
  if (field) field.focus();
}

export function expandGoal(id) {
  const goal = findGoal(id);
  if (!goal) return;
  _expandedGoalId = goal.id;
  toggleGoalCreateForm(false);
  renderGoals();
  const view = _gvEl("view-goals");
  if (view) view.scrollTop = 0;
  const back = document.querySelector("#goal-workspace [data-action='back']");
  if (back) back.focus({ preventScroll: true });
}

function collapseExpandedGoal() {
  const id = _expandedGoalId;
  _expandedGoalId = null;
  renderGoals();
  // Back in the list, the keyboard continues from the goal it left.
  if (id !== null) {
    const open = Array.from(document.querySelectorAll("#goals-list [data-fk]")).find(
      (x) => x.getAttribute("data-fk") === "open:" + String(id),
    );
    if (open) open.focus({ preventScroll: true });
  }
}

/** Opens or closes the creation form; `forceOpen` true or false decides instead of toggling. */
export function toggleGoalCreateForm(forceOpen) {
  const form = _gvEl("goal-create-form");
  if (!form) return;
  const open = typeof forceOpen === "boolean" ? forceOpen : form.classList.contains("hidden");
  form.classList.toggle("hidden", !open);
  const btn = _gvEl("goal-new-btn");
  if (btn) btn.setAttribute("aria-expanded", open ? "true" : "false");
  if (!open) return;
  if (_expandedGoalId !== null) {
    _expandedGoalId = null;
    renderGoals();
  }
  _gvCall("refreshCategorySelects", refreshCategorySelects);
  setTimeout(() => {
    const name = _gvEl("goal-name");
    if (name && _gvShown(form)) name.focus();
  }, GOAL_FORM_FOCUS_DELAY_MS);
}

/** The creation form's cover preview, or the picker button when none is chosen. */
export function renderGoalImagePreview() {
  const box = _gvEl("goal-image-preview");
  if (!box) return;
  const url = isAllowedGoalImage(_pendingGoalImage) ? _pendingGoalImage : "";
  box.classList.toggle("hidden", !url);
  box.innerHTML = url
    ? '<img src="' +
      escAttr(url) +
      '" alt="' +
      escAttr(t("goal_img_alt")) +
      '"><button type="button" class="btn btn-ghost btn-sm" data-action="clear-pending-image">' +
      escHtml(t("goal_remove_photo")) +
      "</button>"
    : "";
}

// --- The list --------------------------------------------------------------------------------

function _gvCard(goal, index) {
  const id = String(goal.id);
  const p = calcGoalProgress(goal, index);
  const done = isGoalCompleted(goal);
  const name = goalName(goal);
  const desc = goalDesc(goal);
  const image = goalImage(goal);
  const cat = goalCategory(goal);
  const catColor =
    cat && typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS ? _gvHex(CATEGORY_COLORS[cat], "") : "";
  const status = getDeadlineStatus(goalDeadline(goal));
  const tasksWord = p.taskCount === 1 ? t("goal_task_singular") : t("goal_task_plural");
  const cover = image
    ? '<img class="gc-img" src="' + escAttr(image) + '" alt="">'
    : '<span class="gc-mark" aria-hidden="true">' + (done ? "✓" : "◎") + "</span>";
  const completeLabel = done ? t("goal_reopen") : t("goal_complete_btn");
  const delLabel = t("goal_delete_title");
  return (
    '<article class="goal-card' +
    (done ? " completed" : "") +
    (image ? " has-cover" : "") +
    '" data-goal-id="' +
    escAttr(id) +
    '"><button type="button" class="gc-open" data-action="open" data-fk="open:' +
    escAttr(id) +
    '"><span class="gc-cover">' +
    cover +
    '</span><span class="gc-body"><span class="gc-cat"' +
    (catColor ? ' style="--cat:' + catColor + '"' : "") +
    ">" +
    escHtml(cat ? _gvCategoryLabel(cat) : t("task_cat_none")) +
    '</span><span class="gc-name">' +
    escHtml(name) +
    "</span>" +
    (desc ? '<span class="gc-desc">' + escHtml(desc) + "</span>" : "") +
    '<span class="gc-meta">' +
    escHtml(
      tPlural("goal_milestones_count", p.subDone, {
        done: p.subDone,
        total: p.subTotal,
      }),
    ) +
    " · " +
    p.taskCount +
    " " +
    escHtml(tasksWord) +
    '</span><span class="gc-progress">' +
    _gvPctBar("pbar", p.prog, name) +
    '<span class="gc-pct">' +
    p.prog +
    '%</span></span></span></button><div class="gc-foot"><span class="gc-deadline ' +
    (status ? "dl-" + status.cls : "dl-none") +
    '">' +
    escHtml(status ? status.label : t("goals_no_deadline")) +
    '</span><button type="button" class="btn btn-ghost btn-sm gc-complete" data-action="complete" data-fk="complete:' +
    escAttr(id) +
    '" aria-pressed="' +
    (done ? "true" : "false") +
    '">' +
    escHtml(completeLabel) +
    '</button><button type="button" class="gc-delete" data-action="delete" data-fk="delete:' +
    escAttr(id) +
    '" title="' +
    escAttr(delLabel) +
    '" aria-label="' +
    escAttr(delLabel + ": " + name) +
    '">×</button></div></article>'
  );
}

function _gvEmpty() {
  if (_goalSearchQuery) {
    return (
      '<div class="gl-empty"><h3>' +
      escHtml(t("goal_search_empty_title")) +
      "</h3><p>" +
      escHtml(t("goal_search_empty_desc")) +
      '</p><button type="button" class="btn btn-ghost" data-action="clear-search" data-fk="clear-search">' +
      escHtml(t("common_clear_search")) +
      "</button></div>"
    );
  }
  return (
    '<div class="gl-empty"><span class="gl-empty-mark" aria-hidden="true">◎</span><h3>' +
    escHtml(t("goals_empty_title")) +
    "</h3><p>" +
    escHtml(t("goals_empty_desc")) +
    '</p><button type="button" class="btn btn-primary" data-action="first-create" data-fk="first-create">' +
    escHtml(t("goal_first_create_btn")) +
    "</button></div>"
  );
}

function _gvRenderList(index) {
  const list = _gvEl("goals-list");
  if (!list) return;
  const goals = goalList().filter((g) => goalMatches(g, _goalFilter, _goalSearchQuery));
  list.innerHTML = goals.length ? goals.map((g) => _gvCard(g, index)).join("") : _gvEmpty();
  const counts = goalSummaryCounts();
  const summary = _gvEl("goals-summary");
  if (summary) {
    summary.innerHTML =
      '<span class="gl-sum"><b>' +
      counts.active +
      "</b> " +
      escHtml(t("filter_active")) +
      '</span><span class="gl-sum"><b>' +
      counts.completed +
      "</b> " +
      escHtml(t("filter_completed")) +
      "</span>";
  }
  for (const tab of document.querySelectorAll("#goals-tabs [data-goal-filter]")) {
    const on = tab.getAttribute("data-goal-filter") === _goalFilter;
    tab.classList.toggle("active", on);
    tab.setAttribute("aria-pressed", on ? "true" : "false");
  }
  const search = _gvEl("goal-search");
  const clear = _gvEl("goal-search-clear");
  if (clear) clear.classList.toggle("hidden", !(search && search.value));
}

// --- The workspace ---------------------------------------------------------------------------

function _gvMilestones(goal) {
  const subs = goalSubGoals(goal);
  const gid = escAttr(String(goal.id));
  let html = "";
  if (!subs.length) html += '<p class="gw-empty">' + escHtml(t("goal_milestones_empty")) + "</p>";
  else {
    html += '<ul class="gw-list gw-milestones">';
    for (const s of subs) {
      const sid = escAttr(_gmStr(s.id));
      const name = _gmStr(s.name);
      const done = s.done === true;
      const remove = t("goal_remove_milestone");
      html +=
        '<li class="gw-ms' +
        (done ? " done" : "") +
        '"><button type="button" class="round-check" data-action="ms-toggle" data-sub-id="' +
        sid +
        '" data-fk="ms:' +
        sid +
        '" aria-pressed="' +
        (done ? "true" : "false") +
        '" aria-label="' +
        escAttr(name) +
        '"><svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg></button><span class="gw-ms-name">' +
        escHtml(name) +
        '</span><button type="button" class="gw-x" data-action="ms-delete" data-sub-id="' +
        sid +
        '" data-fk="ms-del:' +
        sid +
        '" title="' +
        escAttr(remove) +
        '" aria-label="' +
        escAttr(remove + ": " + name) +
        '">×</button></li>';
    }
    html += "</ul>";
  }
  const ph = t("goal_sub_placeholder");
  return (
    html +
    '<div class="gw-add"><input type="text" id="goal-ws-sub-input" class="field-input" maxlength="200" autocomplete="off" data-goal-id="' +
    gid +
    '" data-fk="ms-input" placeholder="' +
    escAttr(ph) +
    '" aria-label="' +
    escAttr(ph) +
    '"><button type="button" class="btn btn-primary btn-sm" data-action="ms-add" data-fk="ms-add">' +
    escHtml(t("goal_sub_add")) +
    "</button></div>"
  );
}

function _gvLinkedTasks(tasks) {
  if (!tasks.length) return '<p class="gw-empty">' + escHtml(t("goal_linked_tasks_empty")) + "</p>";
  const day = today();
  let html = '<ul class="gw-list gw-tasks">';
  for (const task of tasks) {
    const tid = escAttr(_gmStr(task.id));
    const name = _gmStr(task.name);
    const done = isCompleted(task, day);
    const recur = getTaskRecurLabel(task) || t("recur_once");
    const mins = Number(task.mins);
    const meta = [
      tPlural("goal_task_completion_times", goalTaskCompletionCount(task), {
        n: goalTaskCompletionCount(task),
      }),
      recur,
    ];
    if (Number.isFinite(mins) && mins > 0) meta.push(fmtMins(mins));
    const lines = goalTaskCompletionLines(task);
    const label = done ? t("goal_stats_task_done_today") : t("goal_stats_task_mark_today");
    html +=
      '<li class="gw-task' +
      (done ? " done" : "") +
      '"><button type="button" class="round-check" data-action="task-toggle" data-task-id="' +
      tid +
      '" data-fk="task:' +
      tid +
      '" aria-pressed="' +
      (done ? "true" : "false") +
      '" title="' +
      escAttr(label) +
      '" aria-label="' +
      escAttr(label + ": " + name) +
      '"><svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg></button><div class="gw-task-main"><span class="gw-task-name">' +
      escHtml(name) +
      '</span><span class="gw-task-meta">' +
      escHtml(meta.join(" · ")) +
      "</span>" +
      (lines.length
        ? '<ul class="gw-dates">' + lines.map((l) => "<li>" + escHtml(l.text) + "</li>").join("") + "</ul>"
        : "") +
      '</div><span class="gw-pill ' +
      (done ? "is-done" : "is-pending") +
      '">' +
      escHtml(done ? t("goal_task_done") : t("goal_task_pending")) +
      "</span></li>";
  }
  return html + "</ul>";
}

function _gvCategoryOptions(current) {
  const cats = getAllCategories();
  let html = '<option value="">' + escHtml(t("task_cat_none")) + "</option>";
  let found = !current;
  for (const c of cats) {
    if (c.id === current) found = true;
    html +=
      '<option value="' +
      escAttr(c.id) +
      '"' +
      (c.id === current ? " selected" : "") +
      ">" +
      escHtml(c.name) +
      "</option>";
  }
  // A category that no longer exists keeps its place until the user picks another.
  if (!found) html += '<option value="' + escAttr(current) + '" selected>' + escHtml(current) + "</option>";
  return html;
}

function _gvWorkspace(goal) {
  const id = escAttr(String(goal.id));
  const p = calcGoalProgress(goal);
  const done = isGoalCompleted(goal);
  const name = goalName(goal);
  const image = goalImage(goal);
  const deadline = goalDeadline(goal);
  const status = getDeadlineStatus(deadline);
  const tasks = goalLinkedTasks(goal);
  const dateValue = /^\d{4}-\d{2}-\d{2}$/.test(deadline) ? deadline : "";
  const notesPh = t("goal_notes_placeholder");
  const completeLabel = done ? t("goal_reopen") : t("goal_complete_btn");
  return (
    '<div class="gw" data-goal-id="' +
    id +
    '"><div class="gw-bar"><button type="button" class="btn btn-ghost btn-sm" data-action="back" data-fk="back">← ' +
    escHtml(t("goal_back_all")) +
    '</button><button type="button" class="btn btn-ghost btn-sm" data-action="stats" data-fk="stats">' +
    escHtml(t("goal_stats_overview")) +
    ' ↗</button></div><div class="gw-head"><span class="gw-status ' +
    (done ? "is-done" : "is-active") +
    '">' +
    escHtml(done ? t("goal_status_done") : t("goal_status_active")) +
    '</span><h2 class="gw-name" id="goal-ws-title">' +
    escHtml(name) +
    '</h2><textarea id="goal-ws-desc" class="gw-desc" rows="2" maxlength="2000" data-fk="desc" placeholder="' +
    escAttr(notesPh) +
    '" aria-label="' +
    escAttr(notesPh) +
    '">' +
    escHtml(goalDesc(goal)) +
    '</textarea></div><div class="gw-grid"><div class="gw-main">' +
    (image ? '<img class="gw-cover" src="' + escAttr(image) + '" alt="' + escAttr(name) + '">' : "") +
    '<section class="gw-section" aria-labelledby="gw-ms-title"><h3 class="gw-section-title" id="gw-ms-title">' +
    escHtml(t("goal_milestones_title")) +
    '<span class="gw-count">' +
    p.subDone +
    " / " +
    p.subTotal +
    "</span></h3>" +
    _gvMilestones(goal) +
    '</section><section class="gw-section" aria-labelledby="gw-tasks-title"><h3 class="gw-section-title" id="gw-tasks-title">' +
    escHtml(t("goal_linked_tasks_title")) +
    '<span class="gw-count">' +
    tasks.length +
    "</span></h3>" +
    _gvLinkedTasks(tasks) +
    '</section></div><aside class="gw-side"><div class="gw-card gw-progress"><span class="gw-label">' +
    escHtml(t("goals_progress_label")) +
    '</span><span class="gw-big">' +
    p.prog +
    "%</span>" +
    _gvPctBar("pbar", p.prog, t("goals_progress_label")) +
    '<span class="gw-sub">' +
    escHtml(
      tPlural("goal_milestones_count", p.subDone, {
        done: p.subDone,
        total: p.subTotal,
      }),
    ) +
    '</span></div><div class="gw-card"><label class="gw-label" for="goal-ws-deadline">' +
    escHtml(t("goal_set_deadline")) +
    '</label><input type="text" data-date-field id="goal-ws-deadline" class="field-date" data-fk="deadline" value="' +
    escAttr(dateValue) +
    '" data-initial="' +
    escAttr(dateValue) +
    '"><span class="gw-deadline ' +
    (status ? "dl-" + status.cls : "dl-none") +
    '">' +
    escHtml(status ? status.label : t("goals_no_deadline")) +
    "</span>" +
    (deadline
      ? '<button type="button" class="btn btn-ghost btn-sm" data-action="clear-deadline" data-fk="clear-deadline">' +
        escHtml(t("notes_clear_btn")) +
        "</button>"
      : "") +
    '</div><div class="gw-card"><label class="gw-label" for="goal-ws-category">' +
    escHtml(t("goals_category_label")) +
    '</label><select id="goal-ws-category" class="custom-select">' +
    _gvCategoryOptions(goalCategory(goal)) +
    '</select></div><div class="gw-card gw-photo"><input type="file" id="goal-ws-image-input" class="hidden" accept="image/*" tabindex="-1"><button type="button" class="btn btn-ghost btn-sm" data-action="photo" data-fk="photo">' +
    escHtml(image ? t("goal_change_photo") : t("goal_add_cover")) +
    "</button>" +
    (image
      ? '<button type="button" class="btn btn-ghost btn-sm" data-action="remove-photo" data-fk="remove-photo">' +
        escHtml(t("goal_remove_photo")) +
        "</button>"
      : "") +
    '</div><div class="gw-actions"><button type="button" class="btn ' +
    (done ? "btn-ghost" : "btn-primary") +
    '" data-action="complete" data-fk="ws-complete" aria-pressed="' +
    (done ? "true" : "false") +
    '">' +
    escHtml(completeLabel) +
    '</button><button type="button" class="btn btn-danger-ghost" data-action="delete" data-fk="ws-delete">' +
    escHtml(t("goal_delete_title")) +
    "</button></div></aside></div></div>"
  );
}

/** Redraws the goals page: the workspace of the open goal, or the list. */
export function renderGoals() {
  const view = _gvEl("view-goals");
  if (!view) return;
  const memo = _gvFocusMemo(view);
  const listArea = _gvEl("goals-list-area");
  const ws = _gvEl("goal-workspace");
  const goal = _expandedGoalId !== null ? findGoal(_expandedGoalId) : null;
  if (_expandedGoalId !== null && !goal) _expandedGoalId = null;
  if (goal && ws) {
    if (listArea) listArea.classList.add("hidden");
    const form = _gvEl("goal-create-form");
    if (form) form.classList.add("hidden");
    ws.classList.remove("hidden");
    ws.innerHTML = _gvWorkspace(goal);
    upgradeDateFields(ws);
    _gvCall("rebuildAllCustomSelects", rebuildAllCustomSelects);
  } else {
    if (ws) {
      ws.classList.add("hidden");
      ws.innerHTML = "";
    }
    if (listArea) listArea.classList.remove("hidden");
    _gvRenderList(goalTaskIndex());
  }
  _gvRestoreFocus(view, memo);
}

// --- Wiring ----------------------------------------------------------------------------------

function _gvCurrentGoalId() {
  return _expandedGoalId;
}

function _gvOnClick(e) {
  const btn = e.target.closest("[data-action]");
  const view = e.currentTarget;
  if (!btn || !view.contains(btn)) {
    // A click anywhere on a card opens it.
    const card = e.target.closest(".goal-card");
    if (card && view.contains(card)) expandGoal(card.getAttribute("data-goal-id"));
    return;
  }
  const action = btn.getAttribute("data-action");
  const card = btn.closest(".goal-card");
  const cardId = card ? card.getAttribute("data-goal-id") : null;
  const wsId = _gvCurrentGoalId();
  switch (action) {
    case "open":
      expandGoal(cardId);
      break;
    case "complete": {
      const goal = findGoal(cardId !== null ? cardId : wsId);
      if (goal) setGoalCompletion(goal.id, !isGoalCompleted(goal));
      break;
    }
    case "delete":
      deleteGoal(cardId !== null ? cardId : wsId);
      break;
    case "clear-search":
      clearGoalSearch();
      break;
    case "first-create":
      toggleGoalCreateForm(true);
      break;
    case "clear-pending-image":
      clearGoalImage();
      {
        const pick = _gvEl("goal-image-btn");
        if (pick) pick.focus();
      }
      break;
    case "back":
      collapseExpandedGoal();
      break;
    case "stats":
      openGoalStats(wsId);
      break;
    case "ms-toggle":
      toggleSubGoal(wsId, btn.getAttribute("data-sub-id"));
      break;
    case "ms-delete": {
      const items = Array.from(document.querySelectorAll("#goal-workspace [data-action='ms-toggle']"));
      const at = items.findIndex((x) => x.getAttribute("data-sub-id") === btn.getAttribute("data-sub-id"));
      deleteSubGoal(wsId, btn.getAttribute("data-sub-id"));
      // The keyboard lands on the neighbouring milestone, or on the add field.
      const after = Array.from(document.querySelectorAll("#goal-workspace [data-action='ms-toggle']"));
      const next = after[Math.min(at, after.length - 1)] || _gvEl("goal-ws-sub-input");
      if (next) next.focus({ preventScroll: true });
      break;
    }
    case "ms-add":
      addExpandedSubGoal(wsId);
      break;
    case "task-toggle":
      toggleExpandedGoalTask(btn.getAttribute("data-task-id"));
      break;
    case "clear-deadline":
      updateGoalDeadline(wsId, "");
      {
        const field = _gvEl("goal-ws-deadline");
        if (field) field.focus({ preventScroll: true });
      }
      break;
    case "photo": {
      const input = _gvEl("goal-ws-image-input");
      if (input) input.click();
      break;
    }
    case "remove-photo":
      removeExistingGoalImage(wsId);
      {
        const photo = document.querySelector("#goal-workspace [data-action='photo']");
        if (photo) photo.focus({ preventScroll: true });
      }
      break;
    default:
      break;
  }
}

// The deadline is taken when the field is left (or Enter pressed), not at each typed digit.
function _gvCommitDeadline(field) {
  const goal = findGoal(_expandedGoalId);
  if (!goal || !field) return;
  // Text that is not a date says so and clears nothing.
  if (dateFieldProblem(field)) {
    if (document.activeElement === field) reportDateFields([field.id]);
    return;
  }
  // Compared with what the field was drawn with, so a stored text it cannot show stays unless replaced.
  const value = field.value.trim();
  if (value === (field.getAttribute("data-initial") || "")) return;
  field.setAttribute("data-initial", value);
  updateGoalDeadline(goal.id, value);
}

function _gvOnKeyDown(e) {
  const el = e.target;
  if (e.isComposing) return;
  if (e.key === "Enter") {
    if (el.id === "goal-name") {
      e.preventDefault();
      addGoal();
    } else if (el.id === "goal-ws-sub-input") {
      e.preventDefault();
      addExpandedSubGoal(_expandedGoalId);
    } else if (el.id === "goal-ws-deadline") {
      e.preventDefault();
      _gvCommitDeadline(el);
    }
  } else if (e.key === "Escape" && el.id === "goal-search" && el.value) {
    e.preventDefault();
    e.stopPropagation();
    clearGoalSearch();
  }
}

function _gvOnChange(e) {
  const el = e.target;
  if (el.id === "goal-ws-desc") updateGoalDescription(_expandedGoalId, el.value);
  else if (el.id === "goal-ws-category") updateGoalCategory(_expandedGoalId, el.value);
  else if (el.id === "goal-ws-deadline") {
    if (document.activeElement !== el) _gvCommitDeadline(el);
  } else if (el.id === "goal-ws-image-input") uploadGoalImageInline(_expandedGoalId, el);
  else if (el.id === "goal-image-input") selectGoalImage(el);
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installGoalsView() {
  (function _wireGoalsView() {
    if (typeof document === "undefined") return;
    const view = _gvEl("view-goals");
    if (!view) return;
    view.addEventListener("click", _gvOnClick);
    view.addEventListener("keydown", _gvOnKeyDown);
    view.addEventListener("change", _gvOnChange);
    view.addEventListener("focusout", (e) => {
      if (e.target && e.target.id === "goal-ws-deadline") _gvCommitDeadline(e.target);
    });
    const on = (id, type, fn) => {
      const el = _gvEl(id);
      if (el) el.addEventListener(type, fn);
    };
    on("goal-new-btn", "click", () => toggleGoalCreateForm());
    on("goals-close", "click", closeGoals);
    on("goal-create-cancel", "click", () => {
      toggleGoalCreateForm(false);
      const btn = _gvEl("goal-new-btn");
      if (btn) btn.focus();
    });
    on("goal-create-btn", "click", addGoal);
    on("goal-image-btn", "click", () => {
      const input = _gvEl("goal-image-input");
      if (input) input.click();
    });
    on("goal-search", "input", (e) => onGoalSearchInput(e.target.value));
    on("goal-search-clear", "click", clearGoalSearch);
    for (const tab of view.querySelectorAll("[data-goal-filter]")) {
      tab.addEventListener("click", () => setGoalFilter(tab.getAttribute("data-goal-filter")));
    }
  })();
}
