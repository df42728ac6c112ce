// Goal changes: creating, deleting, completing and reopening goals, their deadline, category,
// description and cover image, milestones with the "all done" announcement, and ticking linked
// tasks from the goal's pages. Every change saves at once and redraws what shows the goal.
import { showToast } from "../core/toast.js";
import { reportDateFields } from "../controls/date-field.js";
import { _callGuarded } from "../core/bootstrap.js";
import { t } from "../core/i18n.js";
import { S, save } from "../core/state.js";
import { showConfirm } from "../core/ui.js";
import { recordUndoable } from "../core/undo.js";
import { today } from "../core/utils.js";
import { notify } from "../focus/notify.js";
import { renderOverview } from "../overview/overview.js";
import { updateGoalsSelect } from "../tasks/task-form.js";
import { _uniqueId, findTask, isCompleted, setCompleted } from "../tasks/tasks.js";
import { renderToday } from "../tasks/today.js";
import { renderWeekGrid } from "../tasks/week-grid.js";
import { _activeStatsGoalId, closeGoalStatsModal, updateGoalStatsIfOpen } from "./goal-stats.js";
import {
  GOAL_IMAGE_MAX_BYTES,
  findGoal,
  goalList,
  goalName,
  goalSubGoals,
  isAllowedGoalImage,
  isGoalCompleted,
} from "./goals-model.js";
import {
  expandGoal,
  forgetExpandedGoal,
  renderGoalImagePreview,
  renderGoals,
  toggleGoalCreateForm,
} from "./goals-view.js";
import { scheduleRender } from "../core/frame.js";

const _GA_NAME_FLASH_MS = 900;

// A cover image chosen before the goal exists (memory only).
export let _pendingGoalImage = null;

function _gaToast(type, title, msg) {
  showToast(type, title, msg);
}

function _gaNewId(prefix, list) {
  return _uniqueId(prefix, list);
}

function _gaAllSubGoals() {
  const out = [];
  for (const g of goalList()) for (const s of goalSubGoals(g)) out.push(s);
  return out;
}

function _gaField(id) {
  return typeof document !== "undefined" ? document.getElementById(id) : null;
}

function _gaFlash(input) {
  if (!input) return;
  input.focus();
  input.classList.add("input-error");
  setTimeout(() => input.classList.remove("input-error"), _GA_NAME_FLASH_MS);
}

/** Redraws the goals view, and the statistics dialog when it shows this goal. */
function _gaRedraw(goalId) {
  _callGuardedGoal("renderGoals", renderGoals);
  if (goalId !== undefined) _callGuardedGoal("updateGoalStatsIfOpen", updateGoalStatsIfOpen, goalId);
}

function _callGuardedGoal(name, fn, ...args) {
  return _callGuarded(name, fn, ...args);
}

function _gaScheduleDayLists(...more) {
  scheduleRender(renderToday, renderWeekGrid, ...more);
}

function _gaRefreshTaskForm() {
  _callGuardedGoal("updateGoalsSelect", updateGoalsSelect);
}

// --- Creating and deleting -------------------------------------------------------------------

/** Creates a goal from the creation form and opens it. */
export function addGoal() {
  const nameEl = _gaField("goal-name");
  const name = nameEl ? nameEl.value.trim() : "";
  if (!name) {
    _gaFlash(nameEl);
    return null;
  }
  if (!reportDateFields(["goal-deadline"])) return null;
  const descEl = _gaField("goal-desc");
  const catEl = _gaField("goal-category");
  const deadlineEl = _gaField("goal-deadline");
  const desc = descEl ? descEl.value.trim() : "";
  const category = catEl ? catEl.value.trim() : "";
  const deadline = deadlineEl ? deadlineEl.value.trim() : "";
  const createdAt = Date.now();
  const goal = { id: _gaNewId("g_", goalList()), name, type: "none" };
  if (desc) goal.desc = desc;
  if (category) goal.category = category;
  if (deadline) goal.deadline = deadline;
  if (isAllowedGoalImage(_pendingGoalImage)) goal.image = _pendingGoalImage;
  goal.subGoals = [];
  goal.createdAt = createdAt;
  if (!Array.isArray(S.goals)) S.goals = [];
  S.goals.push(goal);
  save();

  if (nameEl) nameEl.value = "";
  if (descEl) descEl.value = "";
  if (deadlineEl) deadlineEl.value = "";
  clearGoalImage();
  toggleGoalCreateForm(false);
  expandGoal(goal.id);
  _gaRedraw();
  _gaRefreshTaskForm();
  _gaToast("goal", t("goal_created"), name);
  return goal;
}

function _gaIsLinked(task, gid) {
  return (
    !!task &&
    typeof task === "object" &&
    (typeof task.goalId === "string" || typeof task.goalId === "number") &&
    String(task.goalId) === gid
  );
}

function _gaRemoveGoal(goal) {
  const at = goalList().indexOf(goal);
  if (at < 0) return;
  const gid = String(goal.id);
  const tasks = Array.isArray(S.tasks) ? S.tasks : [];
  const linked = tasks.filter((task) => _gaIsLinked(task, gid)).map((task) => task.id);
  const redraw = () => {
    _gaRedraw();
    _gaRefreshTaskForm();
  };
  recordUndoable(
    "delete_goal",
    { goals: [goal.id], tasks: linked },
    () => {
      S.goals.splice(at, 1);
      for (const task of tasks) {
        if (_gaIsLinked(task, gid)) delete task.goalId;
      }
      forgetExpandedGoal(gid);
      save();
      _gaRedraw();
      if (_activeStatsGoalId !== null && String(_activeStatsGoalId) === gid) closeGoalStatsModal();
      _gaRefreshTaskForm();
      _gaScheduleDayLists();
      _gaToast("info", t("goal_removed"), goalName(goal));
    },
    redraw,
  );
}

/** Deletes a goal after asking; its tasks stay and lose the link. */
export function deleteGoal(id) {
  const goal = findGoal(id);
  if (!goal) return;

  showConfirm({
    type: "danger",
    title: t("goal_delete_title"),
    msg: t("goal_delete_msg", { name: goalName(goal) }),
    okLabel: t("goal_delete_btn"),
    onOk: () => _gaRemoveGoal(goal),
  });
}

// --- Goal fields -----------------------------------------------------------------------------

/** Completes (ticking every milestone) or reopens a goal. */
export function setGoalCompletion(goalId, value) {
  const goal = findGoal(goalId);
  if (!goal) return;
  goal.completed = !!value;
  if (value) {
    goal.completedAt = new Date().toISOString();
    for (const s of goalSubGoals(goal)) s.done = true;
  } else {
    delete goal.completedAt;
  }
  save();
  _gaRedraw(goal.id);
  _gaScheduleDayLists();
}

export function updateGoalDeadline(goalId, newDate) {
  const goal = findGoal(goalId);
  if (!goal) return;
  const value = typeof newDate === "string" ? newDate.trim() : "";
  if (value) goal.deadline = value;
  else delete goal.deadline;
  save();
  _gaRedraw(goal.id);
  _gaToast(
    "info",
    t("goal_deadline_updated"),
    value ? t("goal_deadline_set_to", { date: value }) : t("goal_deadline_removed"),
  );
}

export function updateGoalCategory(goalId, newCat) {
  const goal = findGoal(goalId);
  if (!goal) return;
  const value = typeof newCat === "string" ? newCat.trim() : "";
  if (value) goal.category = value;
  else delete goal.category;
  save();
  _gaRedraw(goal.id);
}

/** Runs when the description field loses its edit; saves without redrawing. */
export function updateGoalDescription(goalId, newDesc) {
  const goal = findGoal(goalId);
  if (!goal) return;
  const value = typeof newDesc === "string" ? newDesc.trim() : "";
  if (value) goal.desc = value;
  else delete goal.desc;
  save();
}

// --- Cover images ----------------------------------------------------------------------------

/** Reads the chosen picture as a data URL, refusing non-images silently and big ones with a toast. */
function _gaReadImage(input, done) {
  const file = input && input.files && input.files[0];
  if (!file) return;
  const reset = () => {
    try {
      input.value = "";
    } catch (e) {
      /* a file field may refuse; nothing is kept from it anyway */
    }
  };
  if (typeof file.type !== "string" || !file.type.startsWith("image/")) {
    reset();
    return;
  }
  if (file.size > GOAL_IMAGE_MAX_BYTES) {
    _gaToast("warn", t("img_too_large"), t("img_too_large_msg_3mb"));
    reset();
    return;
  }
  const reader = new FileReader();
  reader.onload = () => {
    reset();
    if (isAllowedGoalImage(reader.result)) done(reader.result);
  };
  reader.onerror = reset;
  reader.readAsDataURL(file);
}

/** The creation form's picture: kept as the pending image and shown as a preview. */
export function selectGoalImage(input) {
  _gaReadImage(input, (url) => {
    _pendingGoalImage = url;
    renderGoalImagePreview();
  });
}

export function clearGoalImage() {
  _pendingGoalImage = null;
  const input = _gaField("goal-image-input");
  if (input) input.value = "";
  renderGoalImagePreview();
}

export function uploadGoalImageInline(id, input) {
  _gaReadImage(input, (url) => {
    const goal = findGoal(id);
    if (!goal) return;
    goal.image = url;
    save();
    _gaRedraw(goal.id);
    _gaToast("success", t("goal_img_updated"), t("goal_img_updated_msg", { name: goalName(goal) }));
  });
}

export function removeExistingGoalImage(id) {
  const goal = findGoal(id);
  if (!goal) return;
  delete goal.image;
  save();
  _gaRedraw(goal.id);
  _gaToast("info", t("goal_img_removed"), t("goal_img_removed_msg", { name: goalName(goal) }));
}

// --- Milestones ------------------------------------------------------------------------------

function _gaFindSub(goal, subId) {
  const want = String(subId);
  return goalSubGoals(goal).find((s) => s.id !== undefined && s.id !== null && String(s.id) === want) || null;
}

function _gaAddSubGoal(goalId, field) {
  const name = field ? field.value.trim() : "";
  const goal = findGoal(goalId);
  if (!name || !goal) return null;
  const sub = { id: _gaNewId("sg_", _gaAllSubGoals()), name, done: false };
  if (!Array.isArray(goal.subGoals)) goal.subGoals = [];
  goal.subGoals.push(sub);
  save();
  field.value = "";
  _gaRedraw(goal.id);
  checkGoalSubGoalCompletion(goal);
  return sub;
}

/** Adds the milestone typed in the workspace. */
export function addExpandedSubGoal(goalId) {
  return _gaAddSubGoal(goalId, _gaField("goal-ws-sub-input"));
}

/** Adds the milestone typed in the statistics dialog. */
export function addGoalStatsSubGoal(goalId) {
  return _gaAddSubGoal(goalId, _gaField("goal-stats-sub-input"));
}

export function toggleSubGoal(goalId, subId) {
  const goal = findGoal(goalId);
  const sub = goal ? _gaFindSub(goal, subId) : null;
  if (!sub) return;
  sub.done = sub.done !== true;
  save();
  _gaRedraw(goal.id);
  checkGoalSubGoalCompletion(goal);
}

export function deleteSubGoal(goalId, subId) {
  const goal = findGoal(goalId);
  const sub = goal ? _gaFindSub(goal, subId) : null;
  if (!sub) return;
  goal.subGoals.splice(goal.subGoals.indexOf(sub), 1);
  save();
  _gaRedraw(goal.id);
}

/** Announces a goal whose milestones are all done; the goal itself stays open. */
function checkGoalSubGoalCompletion(goal) {
  const subs = goalSubGoals(goal);
  if (!subs.length || isGoalCompleted(goal) || !subs.every((s) => s.done === true)) return false;
  const name = goalName(goal);
  _gaToast("goal", t("goal_unlocked"), t("goal_unlocked_msg", { name }));
  {
    _callGuardedGoal("notify", notify, "goal", t("goal_unlocked_notif"), t("goal_unlocked_notif_msg", { name }));
  }
  return true;
}

// --- Linked tasks ----------------------------------------------------------------------------

function _gaFlipTask(taskId, day) {
  const task = findTask(taskId);
  if (!task) return;
  const value = !isCompleted(task, day);
  const gid = task.goalId;
  const redraw = () => _gaRedraw(gid === undefined || gid === null ? undefined : gid);
  recordUndoable(
    value ? "complete_task" : "reopen_task",
    { tasks: [task.id] },
    () => {
      setCompleted(task, day, value);
      save();
      redraw();
      _gaScheduleDayLists(renderOverview);
    },
    redraw,
  );
}

/** Flips a linked task's completion for today, from the workspace. */
export function toggleExpandedGoalTask(taskId) {
  _gaFlipTask(taskId, today());
}

/** Flips a linked task's completion for a day, from the statistics dialog. */
export function toggleGoalStatsTaskDayCompletion(taskId, dateStr) {
  _gaFlipTask(taskId, typeof dateStr === "string" && dateStr ? dateStr : today());
}
