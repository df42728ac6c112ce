// Day ratings (one of three marks per day) and the day details dialog: a day's items to tick,
// its focus time, routines, note preview and rating, rebuilt from the model on every change.
// Also the entry points that open the overview's month and year calendars.
import { closeContextMenu } from "../controls/contextmenu.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { S, save } from "../core/state.js";
import { setView } from "../core/ui.js";
import { escAttr, escHtml, today } from "../core/utils.js";
import { openNotes, renderMonthNotes, renderNotesDayTasks, selectMonthNoteDay } from "../notes/notes.js";
import { ovDayFigures, ovFmtHM, ovIsDateKey, ovNotePlainText } from "../overview/figures.js";
import { _ovIsOpen, closeOverview, renderOverview } from "../overview/overview.js";
import { CATEGORY_COLORS, getCategoryLabel } from "./categories.js";
import { findTask, toggleTaskDate } from "./tasks.js";
import { renderToday } from "./today.js";
import { renderWeekGrid, selectDayFromWeek } from "./week-grid.js";
import { renderAll, scheduleRender } from "../core/frame.js";

const DAY_RATINGS = ["positive", "neutral", "negative"];
const _DD_RATING_KEYS = { positive: "rating_positive", neutral: "rating_neutral", negative: "rating_negative" };
const _DD_RATING_EN = { positive: "Positive", neutral: "Indifferent", negative: "Negative" };
const _DD_DOTS = { positive: "#10b981", neutral: "#f59e0b", negative: "#ef4444" };
const _DD_HEX = /^#[0-9a-fA-F]{3,8}$/;
const _DD_ICON_CLOCK =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/></svg>';
const _DD_ICON_PEN =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/></svg>';
const _DD_ICON_CHECK =
  '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg>';

let _ddDay = null;
let _ddReturnFocus = null;

function _ddIsKey(v) {
  return ovIsDateKey(v);
}

function _ddRatings() {
  if (!S.dayRatings || typeof S.dayRatings !== "object" || Array.isArray(S.dayRatings)) S.dayRatings = {};
  return S.dayRatings;
}

/** The stored rating of a day, or null (an unknown stored value counts as none). */
function getDayRating(dateStr) {
  const r = S && S.dayRatings && typeof S.dayRatings === "object" ? S.dayRatings[dateStr] : null;
  return DAY_RATINGS.indexOf(r) !== -1 ? r : null;
}

/** Gives a day a rating; the same rating again removes it. Saves. Unknown values change nothing. */
function toggleDayRating(dateStr, ratingVal) {
  if (!_ddIsKey(dateStr) || DAY_RATINGS.indexOf(ratingVal) === -1) return false;
  const map = _ddRatings();
  if (map[dateStr] === ratingVal) delete map[dateStr];
  else map[dateStr] = ratingVal;
  save();
  return true;
}

function _ddRenderOthers(...fns) {
  scheduleRender(...fns.filter((f) => typeof f === "function"));
}

function monthDaySetRating(dateStr, ratingVal) {
  toggleDayRating(dateStr, ratingVal);
  if (_ddShownFor(dateStr)) openMonthDayModal(dateStr);
  _ddRenderOthers(renderOverview, renderMonthNotes, renderToday);
}

/** The day context menu's rating action. */
export function setContextRating(dateStr, ratingVal) {
  toggleDayRating(dateStr, ratingVal);
  closeContextMenu();
  renderAll();
  _ddRenderOthers(renderOverview);
}

function monthDayToggleTask(taskId, dateStr) {
  {
    const isRoutine = typeof taskId === "string" && taskId.startsWith("r:");
    if (isRoutine || findTask(taskId)) toggleTaskDate(taskId, dateStr);
  }
  if (_ddShownFor(dateStr)) openMonthDayModal(dateStr);
  _ddRenderOthers(renderOverview, renderNotesDayTasks, renderToday, renderWeekGrid);
}

function monthDayOpenNotes(dateStr) {
  closeMonthDayModal();
  {
    openNotes(dateStr);
    selectMonthNoteDay(dateStr);
  }
}

function monthDayGoToDay(dateStr) {
  closeMonthDayModal();
  selectDayFromWeek(dateStr);
  setView("main");
  const main = document.getElementById("view-main");
  if (main && typeof main.scrollTo === "function") {
    try {
      main.scrollTo({ top: 0, behavior: "smooth" });
    } catch (e) {
      main.scrollTop = 0;
    }
  }
}

function _ddShownFor(dateStr) {
  const overlay = document.getElementById("modal-month-day");
  return !!overlay && !overlay.classList.contains("hidden") && _ddDay === dateStr;
}

export function openDayDetail(dateStr) {
  openMonthDayModal(dateStr);
}

export function closeMonthView() {
  if (_ovIsOpen()) closeOverview();
}

// ---------------------------------------------------------------------------------------------
// The dialog

// The one locale tag of the interface (US English dates in English).

function _ddFmt(date, opts) {
  try {
    return new Intl.DateTimeFormat(getLocaleTag(), opts).format(date);
  } catch (e) {
    return date.toDateString();
  }
}

/** Dialog title: "Seg, 4 de março" style, no year. */
function dayDetailsTitle(dateStr) {
  const d = new Date(Number(dateStr.slice(0, 4)), Number(dateStr.slice(5, 7)) - 1, Number(dateStr.slice(8, 10)), 12);
  const wd = _ddFmt(d, { weekday: "short" }).replace(".", "");
  return wd.charAt(0).toUpperCase() + wd.slice(1) + ", " + _ddFmt(d, { day: "numeric", month: "long" });
}

function _ddDialog() {
  let overlay = document.getElementById("modal-month-day");
  if (overlay) return overlay;
  overlay = document.createElement("div");
  overlay.id = "modal-month-day";
  overlay.className = "modal-overlay hidden";
  overlay.setAttribute("aria-hidden", "true");
  overlay.innerHTML =
    '<div class="modal dd-modal" role="dialog" aria-modal="true" aria-labelledby="dd-title">' +
    '<div class="dd-head"><h2 class="dd-title" id="dd-title"></h2><div class="dd-ratings" role="group"></div>' +
    '<button type="button" class="dd-close" data-dd-act="close">×</button></div>' +
    '<div class="dd-body"></div></div>';
  document.body.appendChild(overlay);
  overlay.addEventListener("click", _ddOnClick);
  return overlay;
}

function _ddCategoryLook(item) {
  if (item._isRoutine) {
    const c = _DD_HEX.test(item.routineColor || "") ? item.routineColor : "#6366f1";
    return { label: item.routineName || "", color: c };
  }
  const cat = typeof item.category === "string" ? item.category : "";
  // A task without a category shows no label (not a "No category" in the accent colour).
  const label = cat ? getCategoryLabel(cat) : "";
  const c = cat && typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS ? CATEGORY_COLORS[cat] : null;
  return { label, color: typeof c === "string" && _DD_HEX.test(c) ? c : "var(--accent)" };
}

function _ddFmtMins(m) {
  return ovFmtHM(m);
}

/** Opens (or rebuilds) the day details dialog for a day; an empty or unreadable day means today. */
export function openMonthDayModal(dateStr) {
  const key = _ddIsKey(dateStr) ? dateStr : today();
  const overlay = _ddDialog();
  const wasHidden = overlay.classList.contains("hidden");
  if (wasHidden) _ddReturnFocus = document.activeElement;
  _ddDay = key;
  const fig = ovDayFigures(key);
  const rating = getDayRating(key);
  const isToday = key === today();

  overlay.querySelector("#dd-title").textContent = dayDetailsTitle(key);
  const ratings = overlay.querySelector(".dd-ratings");
  ratings.setAttribute("aria-label", t("insp_day_rating"));
  ratings.innerHTML = DAY_RATINGS.map((r) => {
    const label = t(_DD_RATING_KEYS[r], _DD_RATING_EN[r]);
    return (
      '<button type="button" class="dd-rate' +
      (rating === r ? " active" : "") +
      '" data-dd-act="rate" data-dd-rating="' +
      r +
      '" style="--dd-dot:' +
      _DD_DOTS[r] +
      '" title="' +
      escAttr(label) +
      '" aria-label="' +
      escAttr(label) +
      '" aria-pressed="' +
      (rating === r) +
      '"></button>'
    );
  }).join("");
  const close = overlay.querySelector(".dd-close");
  close.title = t("common_close");
  close.setAttribute("aria-label", close.title);

  let html = "";
  if (isToday || fig.focusMins > 0 || fig.routinesCounted > 0) {
    html += '<div class="dd-meta">';
    if (isToday) html += '<span class="dd-tag">' + escHtml(t("misc_today")) + "</span>";
    if (fig.focusMins > 0)
      html +=
        '<span class="dd-focus">' +
        _DD_ICON_CLOCK +
        escHtml(_ddFmtMins(fig.focusMins)) +
        " " +
        escHtml(t("insp_focus")) +
        "</span>";
    if (fig.routinesCounted > 0)
      html +=
        '<span class="dd-routines">' +
        fig.routinesDone +
        "/" +
        fig.routinesCounted +
        " " +
        escHtml(t("month_routines")) +
        "</span>";
    html += "</div>";
  }
  html +=
    '<section class="dd-section"><h3 class="dd-h">' +
    escHtml(t("insp_tasks")) +
    ' <span class="dd-count">' +
    fig.done +
    "/" +
    fig.total +
    "</span></h3>";
  if (fig.total > 0) {
    html +=
      '<div class="dd-bar" role="progressbar" aria-valuemin="0" aria-valuemax="100" aria-valuenow="' +
      fig.pct +
      '"><span style="width:' +
      fig.pct +
      '%"></span></div><ul class="dd-items">';
    fig.items.forEach((item, i) => {
      const done = fig.doneFlags[i];
      const look = _ddCategoryLook(item);
      const mins = typeof item.mins === "number" && item.mins > 0 ? item.mins : 0;
      const name = item.name == null ? "" : String(item.name);
      const sub =
        (look.label
          ? '<span class="dd-cat" style="color:' + escAttr(look.color) + '">' + escHtml(look.label) + "</span>"
          : "") +
        (mins ? '<span class="dd-dur">' + escHtml(_ddFmtMins(mins)) + "</span>" : "") +
        (typeof item.scheduledTime === "string" && item.scheduledTime
          ? '<span class="dd-time">' + escHtml(item.scheduledTime) + "</span>"
          : "");
      html +=
        '<li class="dd-item' +
        (done ? " done" : "") +
        '" data-dd-id="' +
        escAttr(String(item.id)) +
        '">' +
        '<button type="button" class="dd-check" data-dd-act="toggle" role="checkbox" aria-checked="' +
        done +
        '" aria-label="' +
        escAttr(name) +
        '">' +
        (done ? _DD_ICON_CHECK : "") +
        "</button>" +
        '<button type="button" class="dd-item-text" data-dd-act="toggle" tabindex="-1"><span class="dd-name">' +
        escHtml(name) +
        '</span><span class="dd-sub">' +
        sub +
        "</span></button></li>";
    });
    html += "</ul>";
  } else {
    html += '<p class="dd-empty">' + escHtml(t("insp_no_tasks")) + "</p>";
  }
  html += "</section>";

  const notes = S.monthNotes && typeof S.monthNotes === "object" ? S.monthNotes : {};
  const noteText = Object.prototype.hasOwnProperty.call(notes, key) ? ovNotePlainText(notes[key]) : "";
  html += '<section class="dd-section"><h3 class="dd-h">' + escHtml(t("insp_daily_note"));
  if (noteText)
    html += ' <button type="button" class="dd-link" data-dd-act="notes">' + escHtml(t("month_edit_note")) + "</button>";
  html += "</h3>";
  if (noteText) {
    html +=
      '<button type="button" class="dd-note" data-dd-act="notes" title="' +
      escAttr(t("insp_open_note")) +
      '">' +
      escHtml(noteText) +
      "</button>";
  } else {
    html +=
      '<button type="button" class="dd-note empty" data-dd-act="notes" title="' +
      escAttr(t("insp_write_note")) +
      '">' +
      _DD_ICON_PEN +
      "<span>" +
      escHtml(t("insp_no_note")) +
      "</span></button>";
  }
  html += "</section>";
  html +=
    '<div class="dd-foot"><button type="button" class="btn btn-ghost" data-dd-act="notes">' +
    escHtml(t("nav_notes")) +
    "</button>" +
    '<button type="button" class="btn btn-primary" data-dd-act="goto">' +
    escHtml(t("insp_go_to_day")) +
    "</button></div>";

  const body = overlay.querySelector(".dd-body");
  const focusedAct =
    document.activeElement && overlay.contains(document.activeElement) ? _ddFocusMemo(document.activeElement) : null;
  body.innerHTML = html;
  overlay.classList.remove("hidden");
  overlay.setAttribute("aria-hidden", "false");
  if (focusedAct) _ddRestoreFocus(overlay, focusedAct);
  else if (wasHidden) close.focus();
}

function _ddFocusMemo(el) {
  const row = el.closest("[data-dd-id]");
  return {
    act: el.getAttribute("data-dd-act"),
    rating: el.getAttribute("data-dd-rating"),
    id: row ? row.getAttribute("data-dd-id") : null,
  };
}

function _ddRestoreFocus(overlay, memo) {
  let sel = '[data-dd-act="' + memo.act + '"]';
  if (memo.rating) sel += '[data-dd-rating="' + memo.rating + '"]';
  let el = null;
  if (memo.id) {
    for (const row of overlay.querySelectorAll("[data-dd-id]"))
      if (row.getAttribute("data-dd-id") === memo.id) el = row.querySelector(".dd-check");
  } else {
    el = overlay.querySelector(sel);
  }
  if (el) el.focus();
}

export function closeMonthDayModal() {
  const overlay = document.getElementById("modal-month-day");
  if (overlay && !overlay.classList.contains("hidden")) {
    overlay.classList.add("hidden");
    overlay.setAttribute("aria-hidden", "true");
    const back = _ddReturnFocus;
    _ddReturnFocus = null;
    if (back && typeof back.focus === "function" && document.contains(back)) back.focus();
  }
  _ddDay = null;
}

function _ddOnClick(e) {
  const overlay = e.currentTarget;
  if (e.target === overlay) return closeMonthDayModal();
  const btn = e.target.closest ? e.target.closest("[data-dd-act]") : null;
  if (!btn || !overlay.contains(btn)) return;
  const day = _ddDay || today();
  const act = btn.getAttribute("data-dd-act");
  if (act === "close") closeMonthDayModal();
  else if (act === "rate") monthDaySetRating(day, btn.getAttribute("data-dd-rating"));
  else if (act === "toggle") {
    const row = btn.closest("[data-dd-id]");
    if (row) monthDayToggleTask(row.getAttribute("data-dd-id"), day);
  } else if (act === "notes") monthDayOpenNotes(day);
  else if (act === "goto") monthDayGoToDay(day);
}
