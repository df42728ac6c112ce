// The overview view: weekly board (hours calendar and week totals), month calendar with its
// summary strip, and the annual page (key figures, heatmap, three charts, twelve months).
// Every render recomputes from the model through the figures module; only the tab is stored.

import { getLocaleTag, t, tPlural } from "../core/i18n.js";
import { S, save, settings } from "../core/state.js";
import { setView } from "../core/ui.js";
import { escAttr, escHtml, today } from "../core/utils.js";
import { toggleRoutineTask } from "../routines/routines.js";
import { CATEGORY_COLORS, getCategoryLabel } from "../tasks/categories.js";
import { openMonthDayModal } from "../tasks/day-details.js";
import { isCompleted, toggleTaskDate } from "../tasks/tasks.js";
import { syncTaskTimeLabel } from "../tasks/time-picker.js";
import { VeskWeekCalendar } from "../tasks/week-calendar.js";
import { goToDay } from "../tasks/week-grid.js";
import {
  ovFmtHM,
  ovFmtWeekFocus,
  ovFocusIndex,
  ovHeatLevel,
  ovHeatmapGrid,
  ovMonthModel,
  ovRatingOf,
  ovWeekModel,
  ovYearModel,
} from "./figures.js";

const OV_TABS = ["week", "month", "year"];
const _OV_MONTH_KEYS = [
  "month_janeiro",
  "month_fevereiro",
  "month_marco",
  "month_abril",
  "month_maio",
  "month_junho",
  "month_julho",
  "month_agosto",
  "month_setembro",
  "month_outubro",
  "month_novembro",
  "month_dezembro",
];
const _OV_MONTH_EN = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];
const _OV_WD_SHORT_KEYS = [
  "day_dom_short",
  "day_seg_short",
  "day_ter_short",
  "day_qua_short",
  "day_qui_short",
  "day_sex_short",
  "day_sab_short",
];
const _OV_HEX = /^#[0-9a-fA-F]{3,8}$/;
const _OV_PITCH = 16;
const _OV_CELL = 13;

let _ovWeekOffset = 0;
let _ovMonthOffset = 0;
let _ovYearOffset = 0;
let _ovTab = "week";

function _ovEl(id) {
  return document.getElementById(id);
}

export function _ovIsOpen() {
  const v = _ovEl("view-overview");
  return !!v && !v.classList.contains("hidden");
}

// The one locale tag of the interface (US English dates in English).

const _ovFormatters = new Map();
function _ovFmt(date, opts) {
  const id = getLocaleTag() + JSON.stringify(opts);
  let f = _ovFormatters.get(id);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat(getLocaleTag(), opts);
    } catch (e) {
      f = new Intl.DateTimeFormat("en-US", opts);
    }
    _ovFormatters.set(id, f);
  }
  return f.format(date);
}

function _ovCap(s) {
  return s ? s.charAt(0).toUpperCase() + s.slice(1) : s;
}

const _OV_DAY_FORMATTERS = {
  dayName: (d) => _ovFmt(d, { weekday: "long" }),
  weekdayShort: (d) => _ovCap(_ovFmt(d, { weekday: "short" }).replace(".", "")),
  monthShort: (d) => _ovFmt(d, { month: "short" }).replace(".", ""),
  dateLabel: (d) => _ovFmt(d, { day: "numeric", month: "short" }).replace(".", ""),
};

function _ovSundayFirst() {
  const f = typeof settings === "object" && settings ? settings.firstDayOfWeek : undefined;
  return f === "sun" || f === 0 || f === "0";
}

// ---------------------------------------------------------------------------------------------
// Opening, tabs and navigation

export function openOverview(initialTab) {
  _ovWeekOffset = 0;
  _ovMonthOffset = 0;
  _ovYearOffset = 0;
  const stored = typeof S === "object" && S ? S.ovTab : null;
  const tab = OV_TABS.indexOf(initialTab) !== -1 ? initialTab : OV_TABS.indexOf(stored) !== -1 ? stored : "week";
  setView("overview");
  ovSetTab(tab, false);
  renderOverview();
  const nav = _ovEl("nav-overview");
  if (nav) nav.classList.add("active");
}

export function closeOverview() {
  setView("main");
}

function ovSetTab(tab, doRender = true) {
  // An unknown stored tab falls back to the weekly board rather than showing no panel.
  _ovTab = OV_TABS.indexOf(tab) !== -1 ? tab : "week";
  if (typeof S === "object" && S && S.ovTab !== _ovTab) {
    S.ovTab = _ovTab;
    save();
  }
  for (const name of OV_TABS) {
    const on = name === _ovTab;
    const btn = _ovEl("ov-tab-" + name);
    if (btn) {
      btn.classList.toggle("active", on);
      btn.setAttribute("aria-selected", on ? "true" : "false");
      btn.tabIndex = on ? 0 : -1;
    }
    const panel = _ovEl("ov-panel-" + name);
    if (panel) panel.classList.toggle("hidden", !on);
    const nav = _ovEl("ov-nav-" + name);
    if (nav) nav.classList.toggle("hidden", !on);
  }
  if (doRender) renderOverview();
}

function _ovShift(which, dir) {
  const step = Number(dir) < 0 ? -1 : 1;
  if (which === "week" && Math.abs(_ovWeekOffset + step) <= 2600) _ovWeekOffset += step;
  if (which === "month" && Math.abs(_ovMonthOffset + step) <= 1200) _ovMonthOffset += step;
  if (which === "year" && Math.abs(_ovYearOffset + step) <= 100) _ovYearOffset += step;
  renderOverview();
}

function ovShiftWeek(dir) {
  _ovShift("week", dir);
}
function ovWeekToday() {
  _ovWeekOffset = 0;
  renderOverview();
}
function ovShiftMonth(dir) {
  _ovShift("month", dir);
}
function ovGoToToday() {
  _ovMonthOffset = 0;
  renderOverview();
}
function ovShiftYear(dir) {
  _ovShift("year", dir);
}
function ovYearToday() {
  _ovYearOffset = 0;
  renderOverview();
}

function ovOpenDay(dateStr) {
  openMonthDayModal(dateStr);
}

/** Prepares the new-task form for a day and a time and puts the keyboard in its name field. */
function openNewTaskForDate(dateStr, scheduledTime) {
  closeOverview();
  goToDay(dateStr);
  const input = _ovEl("task-time");
  if (input) input.value = typeof scheduledTime === "string" ? scheduledTime : "";
  syncTaskTimeLabel(input, _ovEl("task-time-trigger"));
  const name = _ovEl("task-input");
  if (name) name.focus();
}

// ---------------------------------------------------------------------------------------------
// Rendering

function _ovShownMonth() {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth() + _ovMonthOffset, 1, 12);
}

function _ovShownYear() {
  return new Date().getFullYear() + _ovYearOffset;
}

export function renderOverview() {
  // Hidden, it is drawn when opened (openOverview renders); changes elsewhere need not draw it.
  if (!_ovIsOpen()) return;
  const month = _ovShownMonth();
  const ml = _ovEl("ov-month-label");
  if (ml) ml.textContent = _ovCap(_ovFmt(month, { month: "long", year: "numeric" }));
  const yl = _ovEl("ov-year-label");
  if (yl) yl.textContent = String(_ovShownYear());
  const focus = ovFocusIndex();
  try {
    if (_ovTab === "week") _renderOvWeekGrid(focus);
    else if (_ovTab === "month") {
      _renderOvMonthGrid(focus);
      _renderOvMonthSidebar(focus);
    } else if (_ovTab === "year") _renderOvYearPage(_ovShownYear(), focus);
  } catch (err) {
    console.error("[Vesk] renderOverview failed:", err);
  }
}

function _ovItemColor(item) {
  if (item && item._isRoutine) return _OV_HEX.test(item.routineColor || "") ? item.routineColor : "#6366f1";
  const cat = item && typeof item.category === "string" ? item.category : "";
  const c = cat && typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS ? CATEGORY_COLORS[cat] : null;
  return typeof c === "string" && _OV_HEX.test(c) ? c : null;
}

function _renderOvWeekGrid(focus) {
  const grid = _ovEl("ov-week-grid");
  const foot = _ovEl("ov-week-foot");
  if (!grid || !foot) return;
  const model = ovWeekModel(_ovWeekOffset, focus, _OV_DAY_FORMATTERS);
  const days = model.days;
  const label = _ovEl("ov-week-label");
  if (label && days.length) {
    const a = days[0].dateObj;
    const b = days[days.length - 1].dateObj;
    label.textContent =
      _ovFmt(a, { day: "numeric", month: "short" }).replace(".", "") +
      " – " +
      _ovFmt(b, { day: "numeric", month: "short", year: "numeric" }).replace(".", "");
  }
  if (typeof VeskWeekCalendar === "object" && VeskWeekCalendar) {
    VeskWeekCalendar.mount(grid, days, {
      hourLabel: t("calendar_hours"),
      unscheduledLabel: t("calendar_unscheduled"),
      addLabel: t("task_add"),
      completeLabel: t("calendar_complete"),
      reopenLabel: t("calendar_reopen"),
      isDone: (task, dateStr) => isCompleted(task, dateStr),
      color: _ovItemColor,
      onToggle: (task, dateStr) => {
        if (task._isRoutine) toggleRoutineTask(task.routineId, task.routineTaskId, dateStr);
        else toggleTaskDate(task.id, dateStr);
        _renderOvWeekGrid();
      },
      onOpen: (dateStr) => {
        closeOverview();
        goToDay(dateStr);
      },
      onCreate: (dateStr, time) => openNewTaskForDate(dateStr, time),
    });
  }
  const tt = model.totals;
  const pairs = [
    [t("ov_week_tasks"), tt.tasksDone + " / " + tt.tasksTotal],
    [t("month_focus"), ovFmtWeekFocus(tt.focusMins)],
    [t("ov_active_days"), tt.activeDays + " / 7"],
  ];
  if (tt.routinesTotal > 0) pairs.push([t("month_routines"), tt.routinesDone + " / " + tt.routinesTotal]);
  foot.innerHTML = pairs
    .map(
      ([k, v]) =>
        '<div class="ov-foot-pair"><span class="ov-foot-k">' +
        escHtml(k) +
        '</span><span class="ov-foot-v">' +
        escHtml(v) +
        "</span></div>",
    )
    .join("");
}

function _ovLongDate(date) {
  return _ovFmt(date, { weekday: "long", day: "numeric", month: "long" });
}

function _renderOvMonthGrid(focus) {
  const grid = _ovEl("ov-month-grid");
  if (!grid) return;
  const month = _ovShownMonth();
  const model = ovMonthModel(month.getFullYear(), month.getMonth(), focus);
  const heads = ["recur_mon", "recur_tue", "recur_wed", "recur_thu", "recur_fri", "recur_sat", "recur_sun"];
  const en = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"];
  let html =
    '<div class="ov-mg-head" aria-hidden="true">' +
    heads.map((k, i) => "<span>" + escHtml(t(k, en[i])) + "</span>").join("") +
    "</div>";
  html += '<div class="ov-mg-days">';
  for (let i = 0; i < model.lead; i++) html += '<span class="ov-mg-blank" aria-hidden="true"></span>';
  for (const c of model.cells) {
    const cls = "ov-mg-cell" + (c.isToday ? " today" : "") + (c.isPast ? " past" : "") + (c.allDone ? " all-done" : "");
    const title = _ovLongDate(c.date);
    let inner = '<span class="ov-mg-num">' + c.day + "</span>";
    if (c.total > 0)
      inner += '<span class="ov-mg-badge' + (c.allDone ? " complete" : "") + '">' + c.done + "/" + c.total + "</span>";
    if (c.focusPill) inner += '<span class="ov-mg-focus">' + escHtml(c.focusPill) + "</span>";
    if (c.noteDot) inner += '<span class="ov-mg-note" aria-hidden="true"></span>';
    if (c.pct !== null)
      inner +=
        '<span class="ov-mg-bar' +
        (c.allDone ? " complete" : "") +
        '" aria-hidden="true"><span style="width:' +
        c.pct +
        '%"></span></span>';
    html +=
      '<button type="button" class="' +
      cls +
      '" data-ov-day="' +
      c.key +
      '" title="' +
      escAttr(title) +
      '" aria-label="' +
      escAttr(title + (c.total ? ", " + c.done + "/" + c.total : "")) +
      '">' +
      inner +
      "</button>";
  }
  html += "</div>";
  grid.innerHTML = html;
}

function _renderOvMonthSidebar(focus) {
  const box = _ovEl("ov-month-strip");
  if (!box) return;
  const month = _ovShownMonth();
  const s = ovMonthModel(month.getFullYear(), month.getMonth(), focus).strip;
  const cell = (value, label, pct) =>
    '<div class="ov-strip-cell"><span class="ov-strip-v">' +
    escHtml(value) +
    '</span><span class="ov-strip-k">' +
    escHtml(label) +
    "</span>" +
    (pct === undefined
      ? ""
      : '<span class="ov-strip-bar" aria-hidden="true"><span style="width:' + pct + '%"></span></span>') +
    "</div>";
  const parts = [cell(s.tasksDone + "/" + s.tasksTotal, t("month_tasks"), s.tasksPct)];
  if (s.routinesTotal > 0) parts.push(cell(s.routinesDone + "/" + s.routinesTotal, t("month_routines"), s.routinesPct));
  parts.push(cell(ovFmtHM(s.focusMins), t("month_focus")));
  parts.push(cell(s.activeDays + "d", t("ov_active_days")));
  if (s.deadlines.length) {
    const list = s.deadlines
      .slice(0, 3)
      .map((g) => {
        const d = new Date(
          Number(g.deadline.slice(0, 4)),
          Number(g.deadline.slice(5, 7)) - 1,
          Number(g.deadline.slice(8, 10)),
          12,
        );
        return (
          '<li><span class="ov-dl-name">' +
          escHtml(String(g.name || "")) +
          '</span><span class="ov-dl-date">' +
          escHtml(_OV_DAY_FORMATTERS.dateLabel(d)) +
          "</span></li>"
        );
      })
      .join("");
    parts.push(
      '<div class="ov-strip-cell ov-strip-goals"><span class="ov-strip-k">' +
        escHtml(t("ov_goal_deadlines")) +
        '</span><ul class="ov-dl">' +
        list +
        "</ul></div>",
    );
  }
  box.innerHTML = parts.join('<span class="ov-strip-div" aria-hidden="true"></span>');
}

// ---------------------------------------------------------------------------------------------
// Annual page

function _ovMonthName(m) {
  return t(_OV_MONTH_KEYS[m], _OV_MONTH_EN[m]);
}

/** Heatmap month caption: letters only, first upper-cased, three letters ("Jan"), or four where
 *  two months share their first three (French "Juin", "Juil"). */
function ovHeatMonthLabel(m) {
  const letters = (i) => _ovCap(_ovMonthName(i).replace(/[^\p{L}]/gu, ""));
  const own = letters(m);
  const short = own.slice(0, 3);
  for (let i = 0; i < 12; i++) {
    if (i !== m && letters(i).slice(0, 3).toLowerCase() === short.toLowerCase()) return own.slice(0, 4);
  }
  return short;
}

function _ovRatingText(r) {
  const keys = {
    positive: ["ctx_rating_positive", "Positive"],
    neutral: ["ctx_rating_neutral", "Neutral"],
    negative: ["ctx_rating_negative", "Negative"],
  };
  return r ? t(keys[r][0], keys[r][1]) : "";
}

function _ovKpi(label, value, sub) {
  return (
    '<div class="ov-kpi"><span class="ov-kpi-k">' +
    escHtml(label) +
    '</span><span class="ov-kpi-v">' +
    escHtml(value) +
    '</span><span class="ov-kpi-sub">' +
    escHtml(sub) +
    "</span></div>"
  );
}

function _ovHeatmapSvg(model, todayKey) {
  const sunday = _ovSundayFirst();
  const grid = ovHeatmapGrid(model.year, sunday);
  const labelW = 34;
  const top = 16;
  const w = grid.columns * _OV_PITCH - 3;
  const h = 7 * _OV_PITCH - 3;
  const wdKeys = [];
  for (let i = 0; i < 7; i++) wdKeys.push(_OV_WD_SHORT_KEYS[(i + (sunday ? 0 : 1)) % 7]);
  let svg =
    '<svg class="ov-heat-svg" viewBox="0 0 ' +
    (labelW + w) +
    " " +
    (top + h) +
    '" role="group" aria-label="' +
    escAttr(t("year_cal_heatmap_title") + " " + model.year + ": " + model.completed + " " + t("insp_done_tasks")) +
    '">';
  let firstCol = -1;
  for (const c of grid.cells) {
    if (c.date.getDate() === 1)
      svg +=
        '<text class="ov-heat-month" x="' +
        (labelW + (c.col - 1) * _OV_PITCH) +
        '" y="10">' +
        escHtml(ovHeatMonthLabel(c.month)) +
        "</text>";
    if (firstCol < 0) firstCol = c.col;
  }
  wdKeys.forEach((k, i) => {
    svg += '<text class="ov-heat-wd" x="0" y="' + (top + i * _OV_PITCH + 10) + '">' + escHtml(t(k, k)) + "</text>";
  });
  for (const c of grid.cells) {
    const count = model.completionsByDay.get(c.key) || 0;
    const rating = ovRatingOf(c.key);
    const level = ovHeatLevel(count);
    let cls = "ov-heat-cell l" + level;
    if (rating) cls += " rated-" + rating;
    if (c.key === todayKey) cls += " today";
    if (c.key > todayKey) cls += " future";
    let title = c.key + ": " + count + " " + t("insp_done_tasks");
    if (rating) title += " · " + _ovRatingText(rating);
    svg +=
      '<rect class="' +
      cls +
      '" data-ov-day="' +
      c.key +
      '" x="' +
      (labelW + (c.col - 1) * _OV_PITCH) +
      '" y="' +
      (top + (c.row - 1) * _OV_PITCH) +
      '" width="' +
      _OV_CELL +
      '" height="' +
      _OV_CELL +
      '" rx="3"><title>' +
      escHtml(title) +
      "</title></rect>";
  }
  return svg + "</svg>";
}

function _ovCategoryChart(model) {
  if (!model.categories.length) return '<p class="ov-chart-empty">' + escHtml(t("stats_no_tasks_year")) + "</p>";
  return (
    '<ul class="ov-cats">' +
    model.categories
      .map((c) => {
        const known =
          c.cat !== "other" &&
          typeof CATEGORY_COLORS === "object" &&
          CATEGORY_COLORS &&
          typeof CATEGORY_COLORS[c.cat] === "string";
        const color = known && _OV_HEX.test(CATEGORY_COLORS[c.cat]) ? CATEGORY_COLORS[c.cat] : "var(--accent)";
        const name = known ? getCategoryLabel(c.cat) : t("task_cat_none");
        const value = c.count + " (" + c.pct + "%)";
        return (
          '<li class="ov-cat" style="--ov-cat:' +
          escAttr(color) +
          '"><span class="ov-cat-dot" aria-hidden="true"></span><span class="ov-cat-name">' +
          escHtml(name) +
          '</span><span class="ov-cat-v">' +
          escHtml(value) +
          "</span>" +
          '<svg class="ov-cat-bar" viewBox="0 0 100 6" preserveAspectRatio="none" role="img" aria-label="' +
          escAttr(name + ": " + value) +
          '"><rect class="ov-cat-track" width="100" height="6" rx="3"/><rect class="ov-cat-fill" width="' +
          c.pct +
          '" height="6" rx="3"/></svg></li>'
        );
      })
      .join("") +
    "</ul>"
  );
}

function _ovHourlyChart(model) {
  const track = 108;
  const max = Math.max(1, ...model.focusByHour);
  const colW = 20;
  let svg =
    '<svg class="ov-hours-svg" viewBox="0 0 ' +
    24 * colW +
    " " +
    (track + 18) +
    '" role="group" aria-label="' +
    escAttr(t("stats_hourly_title")) +
    '">';
  for (let h = 0; h < 24; h++) {
    const mins = Math.round(model.focusByHour[h]);
    const pct = Math.round((model.focusByHour[h] / max) * 100);
    const bh = (pct / 100) * track;
    const peak = model.focusByHour[h] === max && model.focusByHour[h] > 0;
    const title = (h < 10 ? "0" + h : h) + ":00 - " + t("ov_focus_logged", { mins });
    svg += '<g class="ov-hour' + (peak ? " peak" : "") + '"><title>' + escHtml(title) + "</title>";
    svg +=
      '<rect class="ov-bar-track" x="' +
      (h * colW + 3) +
      '" y="0" width="' +
      (colW - 6) +
      '" height="' +
      track +
      '" rx="3"/>';
    if (bh > 0)
      svg +=
        '<rect class="ov-bar-fill" x="' +
        (h * colW + 3) +
        '" y="' +
        (track - bh) +
        '" width="' +
        (colW - 6) +
        '" height="' +
        bh +
        '" rx="3"/>';
    if (h % 4 === 0)
      svg +=
        '<text class="ov-axis" x="' +
        (h * colW + colW / 2) +
        '" y="' +
        (track + 14) +
        '" text-anchor="middle">' +
        h +
        "</text>";
    svg += "</g>";
  }
  svg += "</svg>";
  if (model.focusMins <= 0) svg += '<p class="ov-chart-empty">' + escHtml(t("stats_no_focus_year")) + "</p>";
  return svg;
}

function _ovMonthChart(model) {
  const track = 108;
  const max = Math.max(1, ...model.monthScheduled);
  const colW = 40;
  const top = 16;
  let svg =
    '<svg class="ov-months-svg" viewBox="0 0 ' +
    12 * colW +
    " " +
    (top + track + 18) +
    '" role="group" aria-label="' +
    escAttr(t("stats_tasks_by_month")) +
    '">';
  for (let m = 0; m < 12; m++) {
    const sched = model.monthScheduled[m];
    const done = model.monthDone[m];
    const short = _ovFmt(new Date(model.year, m, 1, 12), { month: "short" }).replace(".", "");
    const title = t("stats_month_task_counts", {
      month: short,
      done,
      total: sched,
      mins: Math.round(model.focusByMonth[m]),
    });
    const sh = (Math.round((sched / max) * 100) / 100) * track;
    const dh = (Math.round((done / max) * 100) / 100) * track;
    const x = m * colW;
    svg += '<g class="ov-month-col"><title>' + escHtml(title) + "</title>";
    svg +=
      '<text class="ov-axis" x="' + (x + colW / 2) + '" y="11" text-anchor="middle">' + done + "/" + sched + "</text>";
    svg +=
      '<rect class="ov-bar-track" x="' +
      (x + 8) +
      '" y="' +
      top +
      '" width="' +
      (colW - 16) +
      '" height="' +
      track +
      '" rx="3"/>';
    if (sh > 0)
      svg +=
        '<rect class="ov-bar-sched" x="' +
        (x + 8) +
        '" y="' +
        (top + track - sh) +
        '" width="' +
        (colW - 16) +
        '" height="' +
        sh +
        '" rx="3"/>';
    if (dh > 0)
      svg +=
        '<rect class="ov-bar-fill" x="' +
        (x + 12) +
        '" y="' +
        (top + track - dh) +
        '" width="' +
        (colW - 24) +
        '" height="' +
        dh +
        '" rx="2"/>';
    svg +=
      '<text class="ov-axis" x="' +
      (x + colW / 2) +
      '" y="' +
      (top + track + 14) +
      '" text-anchor="middle">' +
      escHtml(short) +
      "</text></g>";
  }
  svg += "</svg>";
  let cap = '<p class="ov-chart-caption">' + escHtml(t("stats_month_task_legend")) + "</p>";
  if (model.yearTasks === 0) cap += '<p class="ov-chart-empty">' + escHtml(t("stats_no_monthly_tasks_year")) + "</p>";
  return svg + cap;
}

function _ovTwelveMonths(model, todayKey) {
  const sunday = _ovSundayFirst();
  const first = sunday ? 0 : 1;
  const heads = [];
  for (let i = 0; i < 7; i++) {
    const k = _OV_WD_SHORT_KEYS[(i + first) % 7];
    heads.push(_ovCap(t(k, k).replace(/\.$/, "")));
  }
  const doneWord = t("task_filter_done").toLowerCase();
  let html = "";
  for (let m = 0; m < 12; m++) {
    const dim = new Date(model.year, m + 1, 0).getDate();
    const lead = (new Date(model.year, m, 1, 12).getDay() - first + 7) % 7;
    html +=
      '<div class="ov-ym"><div class="ov-ym-head"><span class="ov-ym-name">' +
      escHtml(_ovMonthName(m)) +
      '</span><span class="ov-ym-badge">' +
      escHtml(
        tPlural("ov_month_completed", model.completionsByMonth[m], {
          count: model.completionsByMonth[m],
        }),
      ) +
      "</span></div>";
    html +=
      '<div class="ov-ym-grid"><span class="ov-ym-wd" aria-hidden="true">' +
      heads.map(escHtml).join('</span><span class="ov-ym-wd" aria-hidden="true">') +
      "</span>";
    for (let i = 0; i < lead; i++) html += '<span aria-hidden="true"></span>';
    for (let d = 1; d <= dim; d++) {
      const key = model.year + "-" + (m < 9 ? "0" : "") + (m + 1) + "-" + (d < 10 ? "0" : "") + d;
      const count = model.completionsByDay.get(key) || 0;
      const rating = ovRatingOf(key);
      let title = key;
      if (count > 0) title += " (" + count + " " + doneWord + ")";
      if (rating) title += " · " + _ovRatingText(rating);
      const cls =
        "ov-ym-day" +
        (key === todayKey ? " today" : "") +
        (count > 0 ? " has-done" : "") +
        (key > todayKey ? " future" : "") +
        (rating ? " rated-" + rating : "");
      html +=
        '<button type="button" class="' +
        cls +
        '" data-ov-day="' +
        key +
        '" title="' +
        escAttr(title) +
        '" aria-label="' +
        escAttr(title) +
        '">' +
        d +
        "</button>";
    }
    html += "</div></div>";
  }
  return html;
}

function _renderOvYearPage(year, focus) {
  const box = _ovEl("ov-year-page");
  if (!box) return;
  const now = new Date();
  const model = ovYearModel(year, focus, now);
  const p = model.progress;
  const todayKey = today();
  const hhmm =
    (now.getHours() < 10 ? "0" : "") + now.getHours() + ":" + (now.getMinutes() < 10 ? "0" : "") + now.getMinutes();
  let html = '<div class="ov-kpis">';
  html += _ovKpi(
    t("year_kpi_year_progress"),
    p.yearPct + "%",
    p.dayOfYear + " / " + p.days + " " + t("common_day_plural"),
  );
  html += _ovKpi(t("year_kpi_day_progress"), p.dayPct + "%", p.isCurrent ? hhmm : "—");
  html += _ovKpi(
    t("year_kpi_completed_tasks"),
    String(model.completed),
    tPlural("year_kpi_active_days_sub", model.activeDays, { n: model.activeDays }),
  );
  html += _ovKpi(
    t("year_kpi_focus_hours"),
    (model.focusMins / 60).toFixed(1) + "h",
    t("year_kpi_focus_mins_sub", { mins: Math.round(model.focusMins) }),
  );
  html += _ovKpi(t("year_kpi_days_left"), String(p.remaining), t("year_kpi_until_eoy"));
  html += "</div>";
  html +=
    '<section class="ov-card ov-heat"><h3 class="ov-card-title">' +
    escHtml(t("year_cal_heatmap_title")) +
    '</h3><div class="ov-heat-scroll">' +
    _ovHeatmapSvg(model, todayKey) +
    "</div></section>";
  html += '<div class="ov-charts">';
  html +=
    '<section class="ov-card"><h3 class="ov-card-title">' +
    escHtml(t("stats_by_category")) +
    "</h3>" +
    _ovCategoryChart(model) +
    "</section>";
  html +=
    '<section class="ov-card"><h3 class="ov-card-title">' +
    escHtml(t("stats_hourly_title")) +
    "</h3>" +
    _ovHourlyChart(model) +
    "</section>";
  html +=
    '<section class="ov-card"><h3 class="ov-card-title">' +
    escHtml(t("stats_tasks_by_month")) +
    "</h3>" +
    _ovMonthChart(model) +
    "</section>";
  html += "</div>";
  html +=
    '<section class="ov-card"><h3 class="ov-card-title">' +
    escHtml(t("year_cal_months_title")) +
    '</h3><div class="ov-ym-all">' +
    _ovTwelveMonths(model, todayKey) +
    "</div></section>";
  box.innerHTML = html;
}

// ---------------------------------------------------------------------------------------------
// Wiring

function _ovInit() {
  const view = _ovEl("view-overview");
  if (!view || view._ovBound) return;
  view._ovBound = true;
  const on = (id, fn) => {
    const el = _ovEl(id);
    if (el) el.addEventListener("click", fn);
  };
  for (const name of OV_TABS) on("ov-tab-" + name, () => ovSetTab(name));
  const tabs = view.querySelector(".ov-tabs");
  if (tabs) {
    tabs.addEventListener("keydown", (e) => {
      if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
      const i = OV_TABS.indexOf(_ovTab);
      const next = OV_TABS[(i + (e.key === "ArrowRight" ? 1 : 2)) % 3];
      ovSetTab(next);
      const btn = _ovEl("ov-tab-" + next);
      if (btn) btn.focus();
      e.preventDefault();
    });
  }
  on("ov-week-prev", () => ovShiftWeek(-1));
  on("ov-week-next", () => ovShiftWeek(1));
  on("ov-week-today", ovWeekToday);
  on("ov-month-prev", () => ovShiftMonth(-1));
  on("ov-month-next", () => ovShiftMonth(1));
  on("ov-month-today", ovGoToToday);
  on("ov-year-prev", () => ovShiftYear(-1));
  on("ov-year-next", () => ovShiftYear(1));
  on("ov-year-today", ovYearToday);
  on("ov-close", closeOverview);
  for (const id of ["ov-panel-month", "ov-panel-year"]) {
    const panel = _ovEl(id);
    if (!panel) continue;
    panel.addEventListener("click", (e) => {
      const cell = e.target && e.target.closest ? e.target.closest("[data-ov-day]") : null;
      if (cell && panel.contains(cell)) ovOpenDay(cell.getAttribute("data-ov-day"));
    });
  }
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installOverview() {
  if (typeof document !== "undefined") {
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", _ovInit);
    else _ovInit();
  }
}
