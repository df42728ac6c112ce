// Routine changes: ticking a step (or a routine without steps) on a day, ticking all of today's
// steps, creating routines and steps, and deleting them: anything with check-off history is
// marked deleted instead of removed, so past days keep showing what was done.
import { _callGuarded } from "../core/bootstrap.js";
import { t } from "../core/i18n.js";
import { S, save, settings } from "../core/state.js";
import { showConfirm } from "../core/ui.js";
import { recordUndoable } from "../core/undo.js";
import { today } from "../core/utils.js";
import { renderOverview } from "../overview/overview.js";
import { _uniqueId } from "../tasks/tasks.js";
import { renderToday } from "../tasks/today.js";
import { renderWeekGrid } from "../tasks/week-grid.js";
import {
  ROUTINE_DEFAULT_COLOR,
  ROUTINE_STEP_MAX_MINS,
  _rmIsObj,
  findRoutine,
  routineAllSteps,
  routineHasHistory,
  routineList,
  routineName,
  routineSteps,
  stepKey,
  stepName,
} from "./routines-model.js";
import { _routineDays, clearRoutineFormDays, renderRoutines, toggleRoutineCreateForm } from "./routines-view.js";
import { showToast } from "../core/toast.js";
import { scheduleRender } from "../core/frame.js";

const _RO_NAME_FLASH_MS = 900;

// Which routines show their steps (memory only).
export const _expandedRoutineIds = new Set();

function _roToast(type, title, msg) {
  showToast(type, title, msg);
}

function _roNewId(prefix, list) {
  return _uniqueId(prefix, list);
}

function _roAllSteps() {
  const out = [];
  for (const r of routineList()) for (const s of routineAllSteps(r)) out.push(s);
  return out;
}

function _roEl(id) {
  return typeof document !== "undefined" ? document.getElementById(id) : null;
}

/** Redraws the routines page and schedules the day lists (and the overview when asked). */
function _roAfterChange(withOverview) {
  {
    _callGuarded("renderRoutines", renderRoutines);
  }
  {
    scheduleRender(renderToday, renderWeekGrid, withOverview && renderOverview);
  }
}

function _roDayMapFor(r, dateStr) {
  if (!_rmIsObj(r.completions)) r.completions = {};
  if (!_rmIsObj(r.completions[dateStr])) r.completions[dateStr] = {};
  return r.completions[dateStr];
}

function _roQuoted(name) {
  return '"' + name + '"';
}

// --- Check-offs ------------------------------------------------------------------------------

/** Flips one check-off of a day; `taskId` is a step id, empty for the routine itself. */
export function toggleRoutineTask(routineId, taskId, dateStr) {
  const r = findRoutine(routineId);
  if (!r) return;
  const key = taskId === undefined || taskId === null || taskId === "" ? "_self" : String(taskId);
  const day = typeof dateStr === "string" && dateStr ? dateStr : today();
  const seen = _rmIsObj(r.completions) && _rmIsObj(r.completions[day]) ? r.completions[day] : {};
  const value = seen[key] !== true;
  recordUndoable(
    value ? "complete_step" : "reopen_step",
    { routines: [r.id] },
    () => {
      _roDayMapFor(r, day)[key] = value;
      save();
      _roAfterChange(false);
      if (value) {
        const step = key === "_self" ? null : routineAllSteps(r).find((s) => stepKey(s) === key);
        _roToast("success", t("routine_completed"), _roQuoted(step ? stepName(step) : routineName(r)));
      }
    },
    () => _roAfterChange(true),
  );
}

/** Ticks every step of today, or unticks them all when they are all ticked already. */
export function toggleAllRoutineTasks(routineId) {
  const r = findRoutine(routineId);
  if (!r) return;
  const day = today();
  const steps = routineSteps(r);
  recordUndoable(
    "routine_steps",
    { routines: [r.id] },
    () => {
      const map = _roDayMapFor(r, day);
      if (!steps.length) map._self = map._self !== true;
      else {
        const all = steps.every((s) => map[stepKey(s)] === true);
        for (const s of steps) map[stepKey(s)] = !all;
      }
      save();
      _roAfterChange(false);
      _roToast("success", t("routine_updated"), _roQuoted(routineName(r)));
    },
    () => _roAfterChange(true),
  );
}

// --- Routines --------------------------------------------------------------------------------

/** Creates a routine from the creation form. */
export function addRoutine() {
  const nameEl = _roEl("routine-name");
  const name = nameEl ? nameEl.value.trim() : "";
  if (!name) {
    if (nameEl) {
      nameEl.focus();
      nameEl.classList.add("input-error");
      setTimeout(() => nameEl.classList.remove("input-error"), _RO_NAME_FLASH_MS);
    }
    return null;
  }
  const colorEl = _roEl("routine-color");
  const color = colorEl && /^#[0-9a-f]{6}$/i.test(colorEl.value) ? colorEl.value : ROUTINE_DEFAULT_COLOR;
  const r = {
    id: _roNewId("r_", routineList()),
    name,
    days: _routineDays.slice(),
    color,
    startDate: today(),
    createdAt: Date.now(),
    tasks: [],
    completions: {},
  };
  if (!Array.isArray(S.routines)) S.routines = [];
  S.routines.push(r);
  _expandedRoutineIds.add(r.id);
  save();
  if (nameEl) nameEl.value = "";
  clearRoutineFormDays();
  toggleRoutineCreateForm(false);
  _roAfterChange(false);
  _roToast("success", t("routine_created"), t("routine_created_msg", { name }));
  return r;
}

function _roDeleteConfirmed(r) {
  const list = routineList();
  if (!list.includes(r)) return;
  recordUndoable(
    "delete_routine",
    { routines: [r.id] },
    () => {
      if (routineHasHistory(r)) {
        r.deleted = true;
        r.deletedAt = today();
      } else {
        list.splice(list.indexOf(r), 1);
      }
      _expandedRoutineIds.delete(r.id);
      save();
      _roAfterChange(true);
      _roToast("info", t("routine_removed"), t("routine_removed_msg", { name: routineName(r) }));
    },
    () => _roAfterChange(true),
  );
}

/** Deletes a routine (asking first unless turned off); one with history is only marked deleted. */
export function deleteRoutine(id) {
  const r = findRoutine(id);
  if (!r) return;
  const ask = !(typeof settings === "object" && settings && settings.confirmDelete === false);
  if (!ask) {
    _roDeleteConfirmed(r);
    return;
  }
  showConfirm({
    type: "danger",
    title: t("routine_delete_title"),
    msg: t("routine_delete_msg", {
      name: routineName(r),
    }),
    okLabel: t("routine_delete_btn"),
    onOk: () => _roDeleteConfirmed(r),
  });
}

// --- Steps -----------------------------------------------------------------------------------

/** The add-step form of a routine's card, by routine id. */
function routineStepForm(routineId) {
  if (typeof document === "undefined") return null;
  const want = String(routineId);
  return (
    Array.from(document.querySelectorAll(".rc-add")).find((f) => f.getAttribute("data-routine-id") === want) || null
  );
}

/** Adds the step typed in the routine's add form. */
export function addRoutineTask(routineId) {
  const r = findRoutine(routineId);
  const form = routineStepForm(routineId);
  if (!r || !form) return null;
  const nameEl = form.querySelector(".rc-add-name");
  const minsEl = form.querySelector(".rc-add-mins");
  const timeEl = form.querySelector(".rt-time-val");
  const name = nameEl ? nameEl.value.trim() : "";
  if (!name) {
    if (nameEl) nameEl.focus();
    return null;
  }
  if (minsEl && typeof minsEl.checkValidity === "function" && !minsEl.checkValidity()) {
    if (typeof minsEl.reportValidity === "function") minsEl.reportValidity();
    return null;
  }
  const minsRaw = minsEl ? parseInt(minsEl.value, 10) : NaN;
  const time = timeEl ? timeEl.value.trim() : "";
  const step = {
    id: _roNewId("rt_", _roAllSteps()),
    name: name.slice(0, 300),
    duration: Number.isFinite(minsRaw) ? Math.min(ROUTINE_STEP_MAX_MINS, Math.max(0, minsRaw)) : 0,
  };
  if (/^\d{2}:\d{2}$/.test(time)) step.scheduledTime = time;
  step.notes = "";
  step.startDate = today();
  step.createdAt = Date.now();
  if (!Array.isArray(r.tasks)) r.tasks = [];
  r.tasks.push(step);
  save();
  if (nameEl) nameEl.value = "";
  if (minsEl) minsEl.value = "";
  if (timeEl) timeEl.value = "";
  _roAfterChange(false);
  const again = routineStepForm(routineId);
  const field = again && again.querySelector(".rc-add-name");
  if (field) field.focus();
  return step;
}

/** Deletes a step: marked deleted when it has check-offs, else removed with its keys. */
export function deleteRoutineTask(routineId, taskId) {
  const r = findRoutine(routineId);
  if (!r || !Array.isArray(r.tasks)) return;
  const key = String(taskId);
  const step = routineAllSteps(r).find((s) => stepKey(s) === key);
  if (!step) return;
  recordUndoable(
    "delete_step",
    { routines: [r.id] },
    () => {
      if (routineHasHistory(r, key)) {
        step.deleted = true;
        step.deletedAt = today();
      } else {
        r.tasks.splice(r.tasks.indexOf(step), 1);
        if (_rmIsObj(r.completions)) {
          for (const day of Object.keys(r.completions)) {
            const map = r.completions[day];
            if (!_rmIsObj(map) || !Object.prototype.hasOwnProperty.call(map, key)) continue;
            delete map[key];
            if (Object.keys(map).length === 0) delete r.completions[day];
          }
        }
      }
      save();
      _roAfterChange(true);
    },
    () => _roAfterChange(true),
  );
}
