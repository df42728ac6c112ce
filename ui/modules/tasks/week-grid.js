// The week panel: seven day cards in the chosen presentation, week navigation with its month and
// year choices, the active day (selectDayFromWeek, goToToday, goToDay) and the three time-progress
// bars. The day computation (items, counts, order) is kept apart from the markup for the tests.
import { rebuildCustomSelect } from "../controls/customselect.js";
import { getLocaleTag, t } from "../core/i18n.js";
import { S, save, settings } from "../core/state.js";
import { setView } from "../core/ui.js";
import {
  escAttr,
  escHtml,
  fmtDate,
  fmtMins,
  getDaysShort,
  getWeekDays,
  morphAttributes,
  morphElement,
  patchKeyedChildren,
  today,
} from "../core/utils.js";
import { openOverview } from "../overview/overview.js";
import { closeNotifications } from "../reminders/notifications.js";
import { closeRoutines } from "../routines/routines-view.js";
import { closeSettings } from "../settings/settings-view.js";
import { CATEGORY_COLORS, _rgbOf, getCategoryLabel, readableColorOn, themeColor } from "./categories.js";
import { closeMonthDayModal, closeMonthView } from "./day-details.js";
import {
  activeDayKey,
  activeTasksForDate,
  deleteTask,
  getTaskRecurLabel,
  isCompleted,
  toggleSubtask,
  toggleTaskDate,
} from "./tasks.js";
import { getTaskFilterQuery, onPointerDownTask, renderToday } from "./today.js";
import { _afterFirstFrame, _afterRedraws, scheduleRender } from "../core/frame.js";

const WEEK_VIEWS = ["count", "clean", "compact", "full"];
// A card shows this many items; the rest are one click away in the day's own list.
const WEEK_CARD_MAX_ITEMS = 12;
const _WG_DEFAULT_ROUTINE_COLOR = "#6366f1";
const _WG_DAY_MS = 86400000;

const _WG_ICON_LOOP =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M17 3l3 3-3 3"/><path d="M4 12V10a4 4 0 0 1 4-4h12"/><path d="M7 21l-3-3 3-3"/><path d="M20 12v2a4 4 0 0 1-4 4H4"/></svg>';
const _WG_ICON_CHECK =
  '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M6.5 12.5l3.6 3.6 7.4-8"/></svg>';

function _wgSettings() {
  return typeof settings === "object" && settings ? settings : {};
}

// Intl formatters are costly to build; one per locale and pattern is kept.
const _wgFormatters = new Map();
function _wgFormat(date, options) {
  const locale = getLocaleTag();
  const key = locale + "|" + JSON.stringify(options);
  let f = _wgFormatters.get(key);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat(locale, options);
    } catch (e) {
      f = new Intl.DateTimeFormat("en-US", options);
    }
    _wgFormatters.set(key, f);
  }
  return f.format(date);
}

function _wgCap(s) {
  return s ? s.charAt(0).toUpperCase() + s.slice(1) : s;
}

/** A DateKey as a date at 12:00 local time. */
function _wgDateOf(key) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(key || ""));
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12) : null;
}

/** Long weekday, day number and short month in the interface's language ("Friday, May 10"). */
export function fmtLongDay(key) {
  const d = typeof key === "string" ? _wgDateOf(key) : key;
  return d ? _wgFormat(d, { weekday: "long", day: "numeric", month: "short" }) : String(key);
}

// Only colours written as hex reach a style attribute; anything else takes the accent.
function _wgColor(c, fallback) {
  return typeof c === "string" && /^#[0-9a-f]{3,8}$/i.test(c) ? c : fallback;
}

// ---------------------------------------------------------------------------------------------
// Day computation

/** Whether a day item matches a lower-cased filter query (name, notes, category id, sub-tasks, and routine name when asked). */
export function taskMatchesFilter(item, query, withRoutineName) {
  if (!query) return true;
  if (!item || typeof item !== "object") return false;
  const has = (v) => typeof v === "string" && v.toLowerCase().includes(query);
  if (has(item.name) || has(item.notes) || has(item.category)) return true;
  if (withRoutineName && has(item.routineName)) return true;
  if (Array.isArray(item.subtasks)) {
    for (const st of item.subtasks) if (st && has(st.name)) return true;
  }
  return false;
}

function _wgHasTime(item) {
  return typeof item.scheduledTime === "string" && item.scheduledTime !== "";
}

/** Pending before completed; within each, timed items by time, then untimed ones in input order. */
function orderWeekItems(items, doneFlags) {
  const idx = items.map((_, i) => i);
  idx.sort((a, b) => {
    if (doneFlags[a] !== doneFlags[b]) return doneFlags[a] ? 1 : -1;
    const x = items[a];
    const y = items[b];
    const tx = _wgHasTime(x);
    const ty = _wgHasTime(y);
    if (tx && ty && x.scheduledTime !== y.scheduledTime) return x.scheduledTime < y.scheduledTime ? -1 : 1;
    if (tx !== ty) return tx ? -1 : 1;
    return a - b;
  });
  return idx;
}

/**
 * One day of the week grid: its items (routine items without "_self" ones, then due tasks),
 * filtered, counted and ordered. `date` is a Date at 12:00 or a DateKey.
 */
function weekDayModel(date, query, showRoutines) {
  const d = typeof date === "string" ? _wgDateOf(date) : date;
  const key = fmtDate(d);
  const all = activeTasksForDate(d, showRoutines !== false);
  const items = [];
  for (const item of all) {
    if (!item || typeof item !== "object") continue;
    if (item._isRoutine && item.routineTaskId === "_self") continue;
    if (!taskMatchesFilter(item, query, true)) continue;
    items.push(item);
  }
  const doneFlags = items.map((item) => isCompleted(item, key));
  let done = 0;
  for (const f of doneFlags) if (f) done++;
  const order = orderWeekItems(items, doneFlags);
  return {
    key,
    date: d,
    items: order.map((i) => items[i]),
    doneFlags: order.map((i) => doneFlags[i]),
    done,
    total: items.length,
    pct: items.length ? Math.round((done / items.length) * 100) : 0,
  };
}

/** The "count" presentation's texts: pill icon, pill text and the note beside it. */
function weekCountTexts(done, total) {
  let text;
  if (total === 0) text = t("week_count_empty");
  else if (total === 1) text = t("week_count_single");
  else text = t("week_count_tasks", { n: total });
  const allDone = total > 0 && done === total;
  const icon = allDone ? "✓" : total === 0 ? "·" : String(total);
  let note = "";
  if (allDone) note = "✓ " + t("week_count_all_done");
  else if (done > 0) note = "(" + done + " " + (done === 1 ? t("week_count_done_one") : t("week_count_done")) + ")";
  return { icon, text, note, allDone };
}

function weekViewMode() {
  const v = _wgSettings().weekView;
  return WEEK_VIEWS.includes(v) ? v : "compact";
}

function _wgFilterQuery() {
  return getTaskFilterQuery();
}

function _wgWeekOffset() {
  const n = typeof S === "object" && S ? Number(S.weekOffset) : 0;
  return Number.isSafeInteger(n) ? n : 0;
}

function _wgActiveDay() {
  return activeDayKey();
}

// ---------------------------------------------------------------------------------------------
// Markup of one card

function _wgItemColor(item, s) {
  if (item._isRoutine) return _wgColor(item.routineColor, _WG_DEFAULT_ROUTINE_COLOR);
  const cat =
    typeof CATEGORY_COLORS === "object" && CATEGORY_COLORS && item.category ? CATEGORY_COLORS[item.category] : "";
  return _wgColor(cat, "var(--accent)");
}

// The card's surface: a category colour used as text is made readable on it. Themes paint it on
// the root element, where it is read without the computed style, which would restyle the page's
// pending changes in the middle of a redraw; and read again only when that changed.
let _wgSurface = "#111111";
let _wgSurfaceSource = null;

function _wgReadSurface() {
  const source = document.documentElement.style.getPropertyValue("--s2").trim();
  if (source === _wgSurfaceSource) return;
  _wgSurfaceSource = source;
  // A colour painted there is taken as it stands; otherwise the style sheets say.
  if (_rgbOf(source)) _wgSurface = source;
  else _wgSurface = themeColor("--s2", "#111111");
}

// A week shows a handful of colours on hundreds of rows: each pairing is worked out once.
const _wgReadable = new Map();

function _wgTextColor(color) {
  if (color.charAt(0) !== "#") return color;
  const pair = color + "|" + _wgSurface;
  let readable = _wgReadable.get(pair);
  if (readable === undefined) {
    if (_wgReadable.size > 256) _wgReadable.clear();
    readable = readableColorOn(color, _wgSurface);
    _wgReadable.set(pair, readable);
  }
  return readable;
}

function _wgTag(item, color, s) {
  if (item._isRoutine) {
    const label = item.routineTaskId === "_self" ? t("task_routine_badge") : item.routineName || "";
    return (
      '<span class="wk-tag wk-tag-routine" style="color:' +
      _wgTextColor(color) +
      '">' +
      _WG_ICON_LOOP +
      escHtml(label) +
      "</span>"
    );
  }
  if (s.showTaskBadges === false) return "";
  const label = getCategoryLabel(item.category);
  return label ? '<span class="wk-tag" style="color:' + _wgTextColor(color) + '">' + escHtml(label) + "</span>" : "";
}

function _wgMeta(item, s) {
  let html = "";
  if (_wgHasTime(item))
    html +=
      '<span class="wk-meta wk-time" title="' +
      escAttr(t("task_time")) +
      '">' +
      escHtml(item.scheduledTime) +
      "</span>";
  if (!item._isRoutine && s.showTaskBadges !== false) {
    const recur = getTaskRecurLabel(item);
    if (recur) html += '<span class="wk-meta wk-recur">' + escHtml(recur) + "</span>";
  }
  const mins = Number(item.mins) || 0;
  if (mins > 0 && s.showTaskDuration !== false)
    html +=
      '<span class="wk-meta wk-dur" title="' + escAttr(t("task_duration")) + '">' + escHtml(fmtMins(mins)) + "</span>";
  return html;
}

function _wgIdAttrs(item) {
  return (
    ' data-item-id="' + escAttr(item.id) + '"' + (item._isRoutine ? "" : ' data-task-id="' + escAttr(item.id) + '"')
  );
}

function _wgLine(item, done, mode, s) {
  const color = _wgItemColor(item, s);
  const hover = item._isRoutine ? "[" + (item.routineName || "") + "] " + (item.name || "") : item.name || "";
  return (
    '<div class="wk-item' +
    (done ? " done" : "") +
    (item._isRoutine ? " routine" : "") +
    '" role="button" data-kb tabindex="-1" aria-pressed="' +
    (done ? "true" : "false") +
    '"' +
    _wgIdAttrs(item) +
    ' title="' +
    escAttr(hover) +
    '"><span class="wk-dot" style="background:' +
    color +
    '"></span>' +
    _wgTag(item, color, s) +
    '<span class="wk-name">' +
    escHtml(item.name) +
    "</span>" +
    (mode === "compact" ? _wgMeta(item, s) : "") +
    "</div>"
  );
}

function _wgFullRow(item, done, s) {
  const color = _wgItemColor(item, s);
  const checkTitle = item._isRoutine ? t("task_routine_badge") : t("task_toggle");
  const delTitle = item._isRoutine ? t("routine_remove") : t("task_delete");
  let html =
    '<div class="wk-full-item' +
    (done ? " done" : "") +
    (item._isRoutine ? " routine" : "") +
    '"' +
    _wgIdAttrs(item) +
    ' title="' +
    escAttr(item.notes || item.name || "") +
    '"><div class="wk-row"><button type="button" class="wk-check" data-action="toggle" data-kb tabindex="-1" aria-pressed="' +
    (done ? "true" : "false") +
    '" title="' +
    escAttr(checkTitle) +
    '" aria-label="' +
    escAttr(checkTitle + ": " + (item.name || "")) +
    '" style="--wk-c:' +
    color +
    '">' +
    _WG_ICON_CHECK +
    "</button>" +
    _wgTag(item, color, s) +
    '<span class="wk-name">' +
    escHtml(item.name) +
    "</span>" +
    _wgMeta(item, s) +
    '<button type="button" class="wk-del" data-action="delete" data-kb tabindex="-1" title="' +
    escAttr(delTitle) +
    '" aria-label="' +
    escAttr(delTitle + ": " + (item.name || "")) +
    '">×</button></div>';
  const subs =
    !item._isRoutine && Array.isArray(item.subtasks) ? item.subtasks.filter((x) => x && typeof x === "object") : [];
  if (subs.length) {
    html += '<div class="wk-subs">';
    for (const st of subs) {
      html +=
        '<button type="button" class="wk-sub' +
        (st.done ? " done" : "") +
        '" data-action="subtask-toggle" data-subtask-id="' +
        escAttr(st.id) +
        '" data-kb tabindex="-1" aria-pressed="' +
        (st.done ? "true" : "false") +
        '"><span class="wk-sub-box">' +
        _WG_ICON_CHECK +
        '</span><span class="wk-sub-name">' +
        escHtml(st.name) +
        "</span></button>";
    }
    html += "</div>";
  }
  return html + "</div>";
}

function _wgCountBody(model) {
  const c = weekCountTexts(model.done, model.total);
  return (
    '<div class="wk-count' +
    (c.allDone ? " all-done" : "") +
    (model.total === 0 ? " empty" : "") +
    '"><span class="wk-pill"><span class="wk-pill-icon">' +
    escHtml(c.icon) +
    '</span><span class="wk-pill-text">' +
    escHtml(c.text) +
    "</span></span>" +
    (c.note ? '<span class="wk-count-note">' + escHtml(c.note) + "</span>" : "") +
    "</div>"
  );
}

// A card is its element with its head, drawn from this markup, and a body of rows (_wgCardRows),
// patched row by row: paging to a week of the same habits, or a tick, redraws only what changed.
// Both are drawn out of the Tab order; _wgApplyTabStops gives the current card its stops.
function _wgCardShell(model, mode, ctx) {
  const key = model.key;
  const isToday = key === ctx.todayKey;
  const isSelected = key === ctx.activeKey;
  const short = ctx.daysShort[model.date.getDay()];
  const month = _wgFormat(model.date, { month: "short" });
  const label = _wgCap(fmtLongDay(model.date)) + " — " + model.done + "/" + model.total;
  let html =
    '<div class="week-day day-card' +
    (isToday ? " is-today today" : "") +
    (isSelected ? " selected" : "") +
    (model.total && model.done === model.total ? " all-done" : "") +
    '" id="dc-' +
    escAttr(key) +
    '" data-date="' +
    escAttr(key) +
    '" tabindex="-1" role="group" aria-label="' +
    escAttr(label) +
    '"' +
    (isToday ? ' aria-current="date"' : "") +
    '><div class="dc-head"><span class="dc-wd">' +
    escHtml(short) +
    '</span><span class="dc-num">' +
    model.date.getDate() +
    '</span><span class="dc-mon">' +
    escHtml(month) +
    "</span>" +
    (isToday
      ? '<span class="dc-today-dot" role="img" aria-label="' +
        escAttr(t("today_label")) +
        '" title="' +
        escAttr(t("today_label")) +
        '"></span>'
      : "");
  if (mode === "full") {
    html += '<span class="dc-dots" aria-hidden="true">';
    const n = Math.min(6, model.total);
    for (let i = 0; i < n; i++) html += '<span class="dc-dot' + (model.doneFlags[i] ? " done" : "") + '"></span>';
    html += "</span>";
  } else if (mode !== "count" && model.total > 0) {
    html +=
      '<span class="dc-bar" aria-hidden="true"><span class="dc-bar-fill" style="width:' +
      model.pct +
      '%"></span></span>';
  } else {
    html += '<span class="dc-spacer"></span>';
  }
  html += '<span class="dc-count">' + model.done + "/" + model.total + "</span></div>";
  return html + '<div class="dc-body"></div></div>';
}

function _wgCardRows(model, mode, ctx) {
  const s = ctx.settings;
  // Rows are drawn out of the Tab order, so choosing another day redraws no row (see _wgCardShell).
  if (mode === "count") return [{ key: "count", html: _wgCountBody(model) }];
  if (model.total === 0)
    return [{ key: "empty", html: '<span class="dc-empty">' + escHtml(t("task_empty_day")) + "</span>" }];
  const rows = [];
  const shown = Math.min(model.items.length, WEEK_CARD_MAX_ITEMS);
  for (let i = 0; i < shown; i++) {
    const item = model.items[i];
    rows.push({
      key: (item._isRoutine ? "r" : "t") + item.id,
      html: mode === "full" ? _wgFullRow(item, model.doneFlags[i], s) : _wgLine(item, model.doneFlags[i], mode, s),
    });
  }
  if (model.items.length > shown) {
    rows.push({
      key: "more",
      html:
        '<button type="button" class="dc-more" data-action="open-day" data-kb tabindex="-1">' +
        escHtml(t("week_more", { n: model.items.length - shown })) +
        "</button>",
    });
  }
  return rows;
}

// Markup each card element was last drawn from, so an unchanged card is not parsed again.
const _wgShells = new WeakMap();

/** Makes `box` hold one card per entry ({ shell, rows }), in order, reusing the cards in place. */
function _wgPatchCards(box, cards) {
  while (box.children.length > cards.length) box.removeChild(box.lastElementChild);
  cards.forEach((card, i) => {
    let el = box.children[i];
    if (!el || _wgShells.get(el) !== card.shell) {
      const tpl = document.createElement("template");
      tpl.innerHTML = card.shell;
      const fresh = tpl.content.firstElementChild;
      if (el && _wgShells.has(el)) {
        morphAttributes(el, fresh);
        morphElement(el.querySelector(".dc-head"), fresh.querySelector(".dc-head"));
      } else {
        if (el) box.replaceChild(fresh, el);
        else box.appendChild(fresh);
        el = fresh;
      }
      _wgShells.set(el, card.shell);
    }
    patchKeyedChildren(el.querySelector(".dc-body"), card.rows);
  });
}

// The roving Tab stop: the current card and its items take the Tab key, the other cards' do not.
function _wgApplyTabStops(box, currentKey) {
  for (const card of box.children) {
    const ti = card.getAttribute("data-date") === currentKey ? "0" : "-1";
    if (card.getAttribute("tabindex") !== ti) card.setAttribute("tabindex", ti);
    for (const el of card.querySelectorAll("[data-kb]")) {
      if (el.getAttribute("tabindex") !== ti) el.setAttribute("tabindex", ti);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Rendering

// The card that keyboard focus enters by Tab: the one last reached by the arrows, else the active day.
let _wgCurrentKey = null;

function _wgFocusMemo(box) {
  const el = document.activeElement;
  if (!el || !box.contains(el)) return null;
  const card = el.closest(".day-card");
  const holder = el.closest("[data-item-id]");
  return {
    key: card ? card.getAttribute("data-date") : null,
    itemId: holder ? holder.getAttribute("data-item-id") : null,
    action: el.getAttribute("data-action"),
    sub: el.getAttribute("data-subtask-id"),
    onCard: el === card,
  };
}

function _wgRestoreFocus(box, memo) {
  if (!memo || !memo.key) return;
  // After a week change the focused day is gone: the new week's current card takes the focus.
  const card =
    document.getElementById("dc-" + memo.key) ||
    (memo.onCard && _wgCurrentKey ? document.getElementById("dc-" + _wgCurrentKey) : null);
  if (!card || !box.contains(card)) return;
  let target = card;
  if (!memo.onCard && memo.itemId) {
    const holder = Array.from(card.querySelectorAll("[data-item-id]")).find(
      (x) => x.getAttribute("data-item-id") === memo.itemId,
    );
    if (holder) {
      target = holder;
      if (memo.action) {
        const sel = memo.sub
          ? '[data-subtask-id="' + CSS.escape(memo.sub) + '"]'
          : '[data-action="' + memo.action + '"]';
        target = holder.querySelector(sel) || holder;
      }
    }
  }
  // A kept element that still holds the focus needs no focus(): the call would lay the page out
  // in the middle of the redraw.
  if (target === document.activeElement) return;
  try {
    target.focus({ preventScroll: true });
  } catch (e) {
    /* focus is a nicety */
  }
}

let _wgLastView = null;
let _wgDrawnOffset = null;

function _wgRevealCard(box, card) {
  if (!card || !box.clientHeight) return;
  const top = card.offsetTop;
  const bottom = top + card.offsetHeight;
  if (top < box.scrollTop) box.scrollTop = Math.max(0, top - 4);
  else if (bottom > box.scrollTop + box.clientHeight) box.scrollTop = bottom - box.clientHeight + 4;
}

function _wgWeekTitle(offset) {
  if (offset === 0) return t("main_week_title");
  if (offset === 1) return t("week_title_next");
  if (offset === -1) return t("week_title_last");
  return offset > 0 ? t("week_title_ahead", { n: offset }) : t("week_title_ago", { n: -offset });
}

/** Rebuilds the seven day cards, the week's title and range, and the month and year choices. */
export function renderWeekGrid() {
  const box = document.getElementById("week-days");
  if (!box) return;
  const s = _wgSettings();
  const mode = weekViewMode();
  const offset = _wgWeekOffset();
  _wgReadSurface();
  const days = getWeekDays(offset);
  const keys = days.map((d) => fmtDate(d));
  const activeKey = _wgActiveDay();
  if (!keys.includes(_wgCurrentKey))
    _wgCurrentKey = keys.includes(activeKey) ? activeKey : keys.includes(today()) ? today() : keys[0];
  const ctx = {
    settings: s,
    todayKey: today(),
    activeKey,
    currentKey: _wgCurrentKey,
    daysShort: getDaysShort(),
  };
  const query = _wgFilterQuery();
  const showRoutines = s.weekShowRoutines !== false;
  const cards = [];
  for (const d of days) {
    const model = weekDayModel(d, query, showRoutines);
    // By place in the week: the next week's Monday is this Monday's card brought up to date.
    cards.push({ shell: _wgCardShell(model, mode, ctx), rows: _wgCardRows(model, mode, ctx) });
  }

  const memo = _wgFocusMemo(box);
  const className = "week-days wv-" + mode + (s.weekDense ? " week-dense" : "");
  if (box.className !== className) box.className = className;
  // Another week's cards take their looks at once: a bar sliding from last week's figure would
  // show a change that did not happen.
  if (_wgDrawnOffset !== null && _wgDrawnOffset !== offset) {
    box.classList.add("wk-paging");
    _afterFirstFrame(() => box.classList.remove("wk-paging"));
  }
  _wgDrawnOffset = offset;
  // Rows whose markup is unchanged keep their elements: a tick redraws one row, not seven cards.
  _wgPatchCards(box, cards);
  _wgApplyTabStops(box, ctx.currentKey);
  _afterRedraws(() => _wgRestoreFocus(box, memo));
  // Bring the active card into view when the week or the active day changed, not on every redraw.
  const view = offset + "|" + ctx.currentKey;
  if (view !== _wgLastView) {
    _wgLastView = view;
    _afterRedraws(() => _wgRevealCard(box, document.getElementById("dc-" + ctx.currentKey)));
  }

  const title = document.getElementById("week-title");
  if (title) title.textContent = _wgWeekTitle(offset);
  const range = document.getElementById("week-range");
  if (range)
    range.textContent =
      _wgFormat(days[0], { day: "numeric", month: "short" }) +
      " – " +
      _wgFormat(days[6], { day: "numeric", month: "short" });
  const todayBtn = document.getElementById("week-today-btn");
  if (todayBtn) todayBtn.classList.toggle("is-current", offset === 0);
  renderWeekDatePicker();
}

function _wgRefill(sel, entries, selected) {
  const want = entries.map((e) => e.value + "\u0001" + e.label).join("\u0002");
  // Unchanged choices keep their themed list as it is: most redraws stay within one week.
  if (sel.dataset.filled === want && sel.value === selected) return;
  if (sel.dataset.filled !== want) {
    sel.textContent = "";
    for (const e of entries) {
      const opt = document.createElement("option");
      opt.value = e.value;
      opt.textContent = e.label;
      sel.appendChild(opt);
    }
    sel.dataset.filled = want;
  }
  sel.value = selected;
  rebuildCustomSelect(sel);
}

// The month last chosen in the picker and the week it led to: while that week is shown the
// picker keeps the chosen month, even when the week begins in the month before.
let _wgPicked = null;

/** The month and year choices, set to the first day of the shown week (or to the month just chosen). */
function renderWeekDatePicker() {
  const offset = _wgWeekOffset();
  const first = getWeekDays(offset)[0];
  const picked = _wgPicked && _wgPicked.offset === offset ? _wgPicked : null;
  const month = picked ? picked.month : first.getMonth();
  const monthSel = document.getElementById("week-month-select");
  if (monthSel) {
    const months = [];
    for (let m = 0; m < 12; m++)
      months.push({ value: String(m), label: _wgCap(_wgFormat(new Date(2024, m, 1, 12), { month: "short" })) });
    _wgRefill(monthSel, months, String(month));
  }
  const yearSel = document.getElementById("week-year-select");
  if (yearSel) {
    const y = picked ? picked.year : first.getFullYear();
    const years = [];
    for (let i = y - 5; i <= y + 5; i++) years.push({ value: String(i), label: String(i) });
    _wgRefill(yearSel, years, String(y));
  }
}

// ---------------------------------------------------------------------------------------------
// Active day and week navigation

function _wgRenderBoth() {
  {
    scheduleRender(renderWeekGrid, renderToday);
  }
}

function _wgRender(fn) {
  scheduleRender(fn);
}

/** Start (12:00) of the week that contains `date`, weeks beginning as in the grid. */
function _wgWeekStart(date) {
  const sunday = (function () {
    const f = _wgSettings().firstDayOfWeek;
    return f === "sun" || f === 0 || f === "0";
  })();
  const back = sunday ? date.getDay() : (date.getDay() + 6) % 7;
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - back, 12);
}

/** Whole weeks from the week that holds today to the week that holds `date` (rounded). */
function weeksFromCurrentWeek(date) {
  const start = _wgWeekStart(date);
  const current = getWeekDays(0)[0];
  return Math.round((start.getTime() - current.getTime()) / (7 * _WG_DAY_MS));
}

/** A click on a day card: today is stored as null; the shown week stays. */
export function selectDayFromWeek(dateStr) {
  S.selectedDay = !dateStr || dateStr === today() ? null : String(dateStr);
  if (S.selectedDay) _wgCurrentKey = S.selectedDay;
  save();
  _wgRenderBoth();
}

function _wgCall(name, fn, ...args) {
  if (typeof fn !== "function") return;
  try {
    fn(...args);
  } catch (err) {
    console.warn("[Vesk] " + name + " failed:", err);
  }
}

function _wgShown(id) {
  const el = document.getElementById(id);
  return !!el && !el.classList.contains("hidden") && !el.hidden;
}

function _wgScrollTop() {
  for (const id of ["view-main", "task-list"]) {
    const el = document.getElementById(id);
    if (!el) continue;
    if (typeof el.scrollTo === "function") {
      try {
        el.scrollTo({ top: 0, behavior: "smooth" });
        continue;
      } catch (e) {
        /* fall back below */
      }
    }
    el.scrollTop = 0;
  }
}

/** Back to today from anywhere: closes the dialogs and pages that cover the main view. */
export function goToToday() {
  _wgCall("closeMonthDayModal", closeMonthDayModal);
  _wgCall("closeMonthView", closeMonthView);
  if (_wgShown("view-routines")) _wgCall("closeRoutines", closeRoutines);
  if (_wgShown("view-settings")) _wgCall("closeSettings", closeSettings);
  S.selectedDay = null;
  _wgCurrentKey = null;
  save();
  setView("main");
  _wgScrollTop();
  _wgRenderBoth();
}

/** Shows the week that holds the day and makes it the active day. */
export function goToDay(dateStr) {
  const d = _wgDateOf(dateStr);
  if (!d) return;
  _wgCall("closeNotifications", closeNotifications);
  S.weekOffset = weeksFromCurrentWeek(d);
  S.selectedDay = dateStr === today() ? null : dateStr;
  _wgCurrentKey = dateStr;
  save();
  setView("main");
  _wgRenderBoth();
}

function shiftWeek(dir) {
  const step = Number(dir) < 0 ? -1 : 1;
  const next = _wgWeekOffset() + step;
  if (Math.abs(next) > 2600) return; // beyond it the week shown would fall back to this one
  S.weekOffset = next;
  _wgRender(renderWeekGrid);
  save();
}

function goToCurrentWeek() {
  S.weekOffset = 0;
  S.selectedDay = null;
  _wgCurrentKey = null;
  _wgRender(renderWeekGrid);
  renderToday();
  save();
}

function jumpToWeekFromPicker() {
  const monthSel = document.getElementById("week-month-select");
  const yearSel = document.getElementById("week-year-select");
  const month = monthSel ? parseInt(monthSel.value, 10) : NaN;
  const year = yearSel ? parseInt(yearSel.value, 10) : NaN;
  if (!Number.isInteger(month) || !Number.isInteger(year)) return;
  // The week that holds the 1st of the chosen month.
  S.weekOffset = weeksFromCurrentWeek(new Date(year, month, 1, 12));
  _wgPicked = { offset: S.weekOffset, month, year };
  save();
  _wgRender(renderWeekGrid);
}

// ---------------------------------------------------------------------------------------------
// Time progress

function _wgProgressPeriods(n) {
  const y = n.getFullYear();
  const m = n.getMonth();
  return {
    day: [new Date(y, m, n.getDate()), new Date(y, m, n.getDate() + 1)],
    month: [new Date(y, m, 1), new Date(y, m + 1, 1)],
    year: [new Date(y, 0, 1), new Date(y + 1, 0, 1)],
  };
}

/** Day, month and year elapsed, in percent (0…100), at `now`. */
function timeProgress(now) {
  const n = now instanceof Date ? now : new Date();
  const periods = _wgProgressPeriods(n);
  const part = ([start, end]) => Math.min(100, Math.max(0, ((n - start) / (end - start)) * 100));
  return { day: part(periods.day), month: part(periods.month), year: part(periods.year) };
}

/** The first moment after `now` (milliseconds since 1970) at which a bar's width (tenths of a
 *  percent) or its whole-percent label changes, so the page can sleep until then. */
export function nextTimeProgressChange(now) {
  const n = now instanceof Date ? now : new Date();
  const periods = _wgProgressPeriods(n);
  let next = Infinity;
  for (const k of ["day", "month", "year"]) {
    const [start, end] = periods[k];
    const tenths = ((n - start) / (end - start)) * 1000;
    // The width is rounded to a tenth (changes at each half tenth), the label floored to a whole.
    const target = Math.min(Math.floor(tenths + 0.5) + 0.5, (Math.floor(tenths / 10) + 1) * 10);
    const at = target >= 1000 ? end.getTime() : start.getTime() + Math.ceil((target / 1000) * (end - start));
    next = Math.min(next, at);
  }
  return next;
}

// What each bar last showed: it runs every second, but the bars move by a tenth of a percent in
// minutes, so the document (and the bar's width transition) is touched only when that changes.
const _wgShownProgress = { day: null, month: null, year: null };

export function updateTimeProgress() {
  const p = timeProgress(new Date());
  for (const k of ["day", "month", "year"]) {
    const width = p[k].toFixed(1) + "%";
    const text = Math.floor(p[k]) + "%";
    const shown = _wgShownProgress[k];
    if (shown && shown.width === width && shown.text === text && shown.fill && shown.fill.isConnected) continue;
    const fill = document.getElementById("tprog-" + k + "-fill");
    const val = document.getElementById("tprog-" + k + "-val");
    if (fill && fill.style.width !== width) fill.style.width = width;
    if (val && val.textContent !== text) val.textContent = text;
    _wgShownProgress[k] = { width, text, fill };
  }
}

// ---------------------------------------------------------------------------------------------
// Wiring: clicks, keys and presses on the cards go through one listener each

let _wgSuppressClick = false;

/** Called by the drag engine so that the click ending a drag toggles nothing. */
export function suppressNextWeekClick() {
  _wgSuppressClick = true;
  setTimeout(() => {
    _wgSuppressClick = false;
  }, 0);
}

function _wgToggleItem(itemId, day) {
  if (itemId) toggleTaskDate(itemId, day);
}

function _wgOnClick(e) {
  if (_wgSuppressClick) return;
  const card = e.target.closest(".day-card");
  if (!card) return;
  const day = card.getAttribute("data-date");
  const btn = e.target.closest("[data-action]");
  if (btn && card.contains(btn)) {
    const holder = btn.closest("[data-item-id]");
    const itemId = holder ? holder.getAttribute("data-item-id") : null;
    const action = btn.getAttribute("data-action");
    if (action === "toggle") _wgToggleItem(itemId, day);
    else if (action === "delete" && itemId) deleteTask(itemId);
    else if (action === "subtask-toggle" && itemId) toggleSubtask(itemId, btn.getAttribute("data-subtask-id"), day);
    else if (action === "open-day") selectDayFromWeek(day);
    return;
  }
  const line = e.target.closest(".wk-item");
  if (line && card.contains(line)) {
    if (_wgDeferNameClick(e, line, day)) return;
    _wgToggleItem(line.getAttribute("data-item-id"), day);
    return;
  }
  if (e.target.closest(".wk-full-item")) return;
  selectDayFromWeek(day);
}

// A pointer click on a task's name waits for a possible second click: a double-click there edits
// the name in place instead of ticking the task twice. Keyboard clicks (detail 0) tick at once.
const _WG_DOUBLE_CLICK_MS = 350;
let _wgNameClick = null;

function _wgDeferNameClick(e, line, day) {
  if (!(e.detail >= 1) || !line.hasAttribute("data-task-id") || !e.target.closest(".wk-name")) return false;
  clearTimeout(_wgNameClick);
  _wgNameClick = null;
  if (e.detail > 1) return true;
  const itemId = line.getAttribute("data-item-id");
  _wgNameClick = setTimeout(() => {
    _wgNameClick = null;
    _wgToggleItem(itemId, day);
  }, _WG_DOUBLE_CLICK_MS);
  return true;
}

function _wgSetCurrent(card) {
  const box = document.getElementById("week-days");
  if (!box || !card) return;
  _wgCurrentKey = card.getAttribute("data-date");
  _wgApplyTabStops(box, _wgCurrentKey);
}

function _wgOnKeyDown(e) {
  const box = e.currentTarget;
  const card = e.target.closest(".day-card");
  if (!card || e.altKey || e.ctrlKey || e.metaKey) return;
  if (e.target === card) {
    const cards = Array.from(box.querySelectorAll(".day-card"));
    const i = cards.indexOf(card);
    let next = null;
    if (e.key === "ArrowDown" || e.key === "ArrowRight") next = cards[Math.min(cards.length - 1, i + 1)];
    else if (e.key === "ArrowUp" || e.key === "ArrowLeft") next = cards[Math.max(0, i - 1)];
    else if (e.key === "Home") next = cards[0];
    else if (e.key === "End") next = cards[cards.length - 1];
    else if (e.key === "PageUp" || e.key === "PageDown") {
      e.preventDefault();
      // The same weekday of the week before or after keeps the focus.
      const d = _wgDateOf(card.getAttribute("data-date"));
      const dir = e.key === "PageUp" ? -1 : 1;
      if (d) _wgCurrentKey = fmtDate(new Date(d.getFullYear(), d.getMonth(), d.getDate() + 7 * dir, 12));
      shiftWeek(dir);
      return;
    } else if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      selectDayFromWeek(card.getAttribute("data-date"));
      return;
    }
    if (next) {
      e.preventDefault();
      _wgSetCurrent(next);
      next.focus();
    }
    return;
  }
  // A line of the clean and compact presentations behaves as a button.
  const line = e.target.classList && e.target.classList.contains("wk-item") ? e.target : null;
  if (line && (e.key === " " || e.key === "Enter")) {
    e.preventDefault();
    _wgToggleItem(line.getAttribute("data-item-id"), card.getAttribute("data-date"));
  } else if (e.key === "Escape") {
    e.preventDefault();
    card.focus();
  }
}

function _wgOnPointerDown(e) {
  const holder = e.target.closest(".wk-item[data-task-id], .wk-full-item[data-task-id]");
  if (!holder) return;
  onPointerDownTask(e, holder.getAttribute("data-task-id"));
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installWeekGrid() {
  (function _wireWeekGrid() {
    if (typeof document === "undefined") return;
    const box = document.getElementById("week-days");
    if (box) {
      box.addEventListener("click", _wgOnClick);
      box.addEventListener("keydown", _wgOnKeyDown);
      box.addEventListener("pointerdown", _wgOnPointerDown);
      box.addEventListener("focusin", (e) => {
        const card = e.target.closest && e.target.closest(".day-card");
        if (card && card.getAttribute("data-date") !== _wgCurrentKey) _wgSetCurrent(card);
      });
    }
    const on = (id, type, fn) => {
      const el = document.getElementById(id);
      if (el) el.addEventListener(type, fn);
    };
    on("week-prev", "click", () => shiftWeek(-1));
    on("week-next", "click", () => shiftWeek(1));
    on("week-today-btn", "click", goToCurrentWeek);
    on("week-month-select", "change", jumpToWeekFromPicker);
    on("week-year-select", "change", jumpToWeekFromPicker);
    on("time-progress", "click", () => {
      openOverview("year");
    });
    document.addEventListener("vesk-language-change", () => {
      scheduleRender(renderWeekGrid);
    });
  })();
}
