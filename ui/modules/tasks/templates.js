// Task templates: a task's settings kept under a name (AppState.templates), the picker row under
// the new-task form that fills the form from one, and setting a themed choice by value.
import { rebuildCustomSelect } from "../controls/customselect.js";
import { t } from "../core/i18n.js";
import { S, save } from "../core/state.js";
import { escAttr, escHtml } from "../core/utils.js";
import { refreshQuickAddChips } from "./quick-add-chips.js";
import { setTaskNotesOpen, toggleCustomRecurPanel, toggleDatePicker } from "./task-form.js";
import { findTask } from "./tasks.js";
import { showToast } from "../core/toast.js";

const _TEMPLATE_FIELDS = ["name", "mins", "category", "priority", "recur", "goalId", "notes"];

function _templates() {
  if (!Array.isArray(S.templates)) S.templates = [];
  return S.templates;
}

function _findTemplate(tplId) {
  const want = String(tplId);
  return _templates().find((x) => x && typeof x === "object" && String(x.id) === want) || null;
}

/** Sets a choice and the themed list that mirrors it (the raw value shows when no option has it). */
function setSelectValue(selectEl, val) {
  if (!selectEl) return;
  const value = val === undefined || val === null ? "" : String(val);
  selectEl.value = value;
  rebuildCustomSelect(selectEl);
  const matched = Array.from(selectEl.options).some((o) => o.value === value);
  if (!matched) {
    const container = selectEl.closest(".custom-dropdown");
    const label = container && container.querySelector(".cd-label");
    if (label) label.textContent = value;
  }
}

/** Keeps a task's settings as a template. */
export function saveTaskAsTemplate(taskId) {
  const task = findTask(taskId);
  if (!task) return;
  const list = _templates();
  let n = Date.now();
  while (list.some((x) => x && x.id === "tpl_" + n)) n++;
  const tpl = { id: "tpl_" + n };
  for (const field of _TEMPLATE_FIELDS) {
    const v = task[field];
    if (v !== undefined && v !== null && v !== "") tpl[field] = v;
  }
  // A custom rule (date ranges are stored as one) travels with the template; without it the
  // loaded form would add an empty rule, due every day.
  if (task.recur === "custom" && task.customRecur && typeof task.customRecur === "object") {
    const rule = task.customRecur;
    tpl.customRecur = {
      start: typeof rule.start === "string" ? rule.start : "",
      end: typeof rule.end === "string" ? rule.end : "",
      days: Array.isArray(rule.days) ? rule.days.filter((d) => Number.isInteger(d)) : [],
    };
  }
  tpl.createdAt = Date.now();
  list.push(tpl);
  save();
  renderTemplatePicker();
  {
    showToast("success", t("task_template_saved"), t("task_template_saved_msg", { name: String(task.name || "") }));
  }
}

/** Fills the new-task form from a template; the user then adds the task. */
function loadTaskTemplate(tplId) {
  const tpl = _findTemplate(tplId);
  if (!tpl) return;
  const input = document.getElementById("task-input");
  if (input) input.value = typeof tpl.name === "string" ? tpl.name : "";
  const mins = Number(tpl.mins);
  setSelectValue(document.getElementById("task-mins"), Number.isFinite(mins) && mins > 0 ? String(mins) : "25");
  const choices = { category: "task-category", priority: "task-priority", recur: "task-recur", goalId: "inp-goal" };
  for (const [field, id] of Object.entries(choices)) {
    if (tpl[field] !== undefined && tpl[field] !== null && tpl[field] !== "")
      setSelectValue(document.getElementById(id), tpl[field]);
  }
  if (tpl.recur === "custom" && tpl.customRecur && typeof tpl.customRecur === "object") {
    _fillCustomRecurPanel(tpl.customRecur);
  }
  toggleDatePicker();
  toggleCustomRecurPanel();
  if (typeof tpl.notes === "string" && tpl.notes) setTaskNotesOpen(true, tpl.notes);
  refreshQuickAddChips();
  if (input) input.focus();
  {
    showToast("info", t("task_template_loaded"), t("task_template_loaded_msg"));
  }
}

function _fillCustomRecurPanel(rule) {
  const start = document.getElementById("custom-recur-start");
  const end = document.getElementById("custom-recur-end");
  if (start) start.value = typeof rule.start === "string" ? rule.start : "";
  if (end) end.value = typeof rule.end === "string" ? rule.end : "";
  const days = Array.isArray(rule.days) ? rule.days.map(Number) : [];
  document.querySelectorAll("#custom-recur-panel .recur-day input[type=checkbox]").forEach((box) => {
    box.checked = days.includes(Number(box.value));
  });
}

function deleteTaskTemplate(tplId) {
  const tpl = _findTemplate(tplId);
  if (!tpl) return;
  S.templates = _templates().filter((x) => x !== tpl);
  save();
  renderTemplatePicker();
}

export function renderTemplatePicker() {
  const box = document.getElementById("template-picker");
  if (!box) return;
  const list = _templates().filter((x) => x && typeof x === "object");
  if (!list.length) {
    box.innerHTML = "";
    box.classList.add("hidden");
    return;
  }
  const loadTitle = t("task_template_load");
  const deleteTitle = t("delete");
  box.innerHTML =
    '<span class="tpl-label">' +
    escHtml(t("task_templates_label")) +
    "</span>" +
    list
      .map((tpl) => {
        const name = String(tpl.name || "");
        return (
          '<span class="tpl-chip"><button type="button" class="tpl-load" data-tpl-id="' +
          escAttr(tpl.id) +
          '" title="' +
          escAttr(loadTitle) +
          '">' +
          escHtml(name) +
          '</button><button type="button" class="tpl-del" data-tpl-id="' +
          escAttr(tpl.id) +
          '" title="' +
          escAttr(deleteTitle) +
          '" aria-label="' +
          escAttr(deleteTitle + " " + name) +
          '">×</button></span>'
        );
      })
      .join("");
  box.classList.remove("hidden");
}

// Deleting a chip removes the focused button: the focus moves to the next chip (or the one
// before, or the name field) instead of falling to the page.
function _deleteTemplateKeepingFocus(btn) {
  const box = document.getElementById("template-picker");
  const dels = Array.from(box.querySelectorAll(".tpl-del"));
  const at = dels.indexOf(btn);
  const hadFocus = document.activeElement === btn || box.contains(document.activeElement);
  deleteTaskTemplate(btn.getAttribute("data-tpl-id"));
  if (!hadFocus) return;
  const left = Array.from(box.querySelectorAll(".tpl-del"));
  const next = left[Math.min(at, left.length - 1)] || document.getElementById("task-input");
  if (next) next.focus();
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installTemplates() {
  (function _wireTemplatePicker() {
    if (typeof document === "undefined") return;
    const box = document.getElementById("template-picker");
    if (!box) return;
    box.addEventListener("click", (e) => {
      const load = e.target.closest(".tpl-load");
      if (load && box.contains(load)) {
        loadTaskTemplate(load.getAttribute("data-tpl-id"));
        return;
      }
      const del = e.target.closest(".tpl-del");
      if (del && box.contains(del)) _deleteTemplateKeepingFocus(del);
    });
    // The row's caption and the chips' titles follow the language like the other static texts.
    document.addEventListener("vesk-language-change", renderTemplatePicker);
  })();
}
