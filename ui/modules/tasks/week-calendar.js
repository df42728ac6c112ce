// The weekly hours calendar: seven day columns by 24 hours, timed items drawn as blocks at their
// time and as tall as their duration, overlaps side by side, untimed items in a row above.
// It reads only the items handed to it and the callbacks; it never touches stored data.

import { escAttr, escHtml } from "../core/utils.js";

export const VeskWeekCalendar = (function () {
  const PX_PER_MIN = 1;
  const DAY_MINS = 1440;
  const MIN_BLOCK = 24;
  const DEFAULT_LEN = 30;
  const HEX_COLOR = /^#[0-9a-fA-F]{3,8}$/;

  function _p2(n) {
    return n < 10 ? "0" + n : String(n);
  }

  function _hm(mins) {
    return _p2(Math.floor(mins / 60)) + ":" + _p2(mins % 60);
  }

  /** Minutes after midnight for "HH:MM" (00-23, 00-59); null for anything else. */
  function minutes(value) {
    if (typeof value !== "string") return null;
    const m = /^([01]\d|2[0-3]):([0-5]\d)$/.exec(value);
    return m ? Number(m[1]) * 60 + Number(m[2]) : null;
  }

  /** The drawn events of one day's timed items, with their lanes inside each overlap group. */
  function layout(tasks) {
    const list = Array.isArray(tasks) ? tasks : [];
    const events = [];
    for (let i = 0; i < list.length; i++) {
      const task = list[i];
      if (!task || typeof task !== "object") continue;
      const start = minutes(task.scheduledTime);
      if (start === null) continue;
      const len = typeof task.mins === "number" && task.mins > 0 ? Math.min(task.mins, DAY_MINS) : DEFAULT_LEN;
      events.push({
        task,
        index: i,
        start,
        end: Math.min(DAY_MINS, start + len),
        displayEnd: start + Math.max(MIN_BLOCK, Math.min(len, DAY_MINS - start)),
        column: 0,
        columns: 1,
      });
    }
    events.sort((a, b) => a.start - b.start || b.end - a.end || a.index - b.index);
    let group = [];
    let lanes = [];
    let furthest = -1;
    const close = () => {
      for (const ev of group) ev.columns = lanes.length;
      group = [];
      lanes = [];
      furthest = -1;
    };
    for (const ev of events) {
      if (group.length && ev.start >= furthest) close();
      let lane = lanes.findIndex((end) => end <= ev.start);
      if (lane === -1) {
        lane = lanes.length;
        lanes.push(ev.displayEnd);
      } else {
        lanes[lane] = ev.displayEnd;
      }
      ev.column = lane;
      group.push(ev);
      if (ev.displayEnd > furthest) furthest = ev.displayEnd;
    }
    if (group.length) close();
    return events;
  }

  function _esc(v) {
    return escHtml(v);
  }

  function _escA(v) {
    return escAttr(v);
  }

  function _isSelfRoutine(item) {
    return !!(item && item._isRoutine && item.routineTaskId === "_self");
  }

  function _card(item, ev, day, o) {
    let done = false;
    try {
      done = typeof o.isDone === "function" && !!o.isDone(item, day.dateStr);
    } catch (e) {
      done = false;
    }
    let color = null;
    try {
      color = typeof o.color === "function" ? o.color(item) : null;
    } catch (e) {
      color = null;
    }
    const colorCss = typeof color === "string" && HEX_COLOR.test(color) ? color : "var(--accent)";
    const name = item.name == null ? "" : String(item.name);
    const range = ev ? _hm(ev.start) + " – " + _hm(ev.end) : "";
    const parts = [name, ev ? range : o.unscheduledLabel || ""];
    if (item._isRoutine && item.routineName) parts.push(String(item.routineName));
    const desc = parts.join(" · ");
    const cls = "wc-card" + (done ? " done" : "") + (ev ? "" : " untimed") + (item._isRoutine ? " routine" : "");
    let style = "--wc-color:" + colorCss + ";";
    if (ev) {
      style +=
        "top:" +
        ev.start * PX_PER_MIN +
        "px;height:" +
        (ev.displayEnd - ev.start) * PX_PER_MIN +
        "px;" +
        "left:calc(" +
        (ev.column / ev.columns) * 100 +
        "% + 2px);width:calc(" +
        100 / ev.columns +
        "% - 4px);";
    }
    const checkLabel = (done ? o.reopenLabel : o.completeLabel) + " " + name;
    return (
      '<div class="' +
      cls +
      '" style="' +
      _escA(style) +
      '" title="' +
      _escA(desc) +
      '" data-wc-id="' +
      _escA(item.id) +
      '" data-wc-day="' +
      _escA(day.dateStr) +
      '">' +
      '<button type="button" class="wc-check" data-wc-act="toggle" aria-pressed="' +
      (done ? "true" : "false") +
      '" aria-label="' +
      _escA(checkLabel) +
      '">' +
      (done ? "✓" : "") +
      "</button>" +
      '<button type="button" class="wc-body" data-wc-act="open" aria-label="' +
      _escA(desc) +
      '">' +
      '<span class="wc-name">' +
      _esc(name) +
      "</span>" +
      (ev ? '<span class="wc-time">' + _esc(range) + "</span>" : "") +
      (item._isRoutine && item.routineName ? '<span class="wc-routine">' + _esc(item.routineName) + "</span>" : "") +
      "</button></div>"
    );
  }

  function _options(options) {
    const o = Object.assign({}, options || {});
    for (const k of ["hourLabel", "unscheduledLabel", "addLabel", "completeLabel", "reopenLabel"]) {
      o[k] = o[k] == null ? "" : String(o[k]);
    }
    return o;
  }

  function _call(fn, ...args) {
    if (typeof fn !== "function") return;
    try {
      fn(...args);
    } catch (err) {
      console.warn("[Vesk] week calendar action failed:", err);
    }
  }

  // One listener per container, reading the current options from it, so repeated mounts never stack handlers.
  function _onClick(e) {
    const grid = e.currentTarget;
    const o = grid._wcOptions || {};
    const btn = e.target && e.target.closest ? e.target.closest("[data-wc-act]") : null;
    if (!btn || !grid.contains(btn)) return;
    const act = btn.getAttribute("data-wc-act");
    const dateStr =
      btn.getAttribute("data-wc-date") || (btn.closest("[data-wc-day]") || btn).getAttribute("data-wc-day");
    if (act === "day") return _call(o.onOpen, dateStr);
    if (act === "add") return _call(o.onCreate, dateStr);
    if (act === "slot") return _call(o.onCreate, dateStr, btn.getAttribute("data-wc-time"));
    const card = btn.closest("[data-wc-id]");
    if (!card) return;
    const id = card.getAttribute("data-wc-id");
    const items = (grid._wcItems && grid._wcItems[dateStr]) || [];
    const item = items.find((x) => x && String(x.id) === id);
    if (act === "toggle" && item) _call(o.onToggle, item, dateStr);
    else if (act === "open") _call(o.onOpen, dateStr, id);
  }

  /** Replaces the contents of `grid` with the board for `days`. */
  function mount(grid, days, options) {
    if (!grid) return;
    const o = _options(options);
    const list = Array.isArray(days) ? days.filter((d) => d && typeof d === "object") : [];
    const scroller = grid;
    const prevLeft = scroller.scrollLeft || 0;
    const prevTop = scroller.scrollTop || 0;
    const weekKey = list.length ? String(list[0].dateStr) : "";
    const sameWeek = grid._wcWeek === weekKey;

    const items = {};
    let head = '<div class="wc-corner">' + _esc(o.hourLabel) + "</div>";
    let untimed = '<div class="wc-untimed-caption">' + _esc(o.unscheduledLabel) + "</div>";
    let cols = "";
    let axis = "";
    for (let h = 0; h < 24; h++)
      axis += '<div class="wc-hour-label" style="top:' + h * 60 * PX_PER_MIN + 'px">' + _p2(h) + ":00</div>";
    const now = new Date();
    for (const day of list) {
      const dayItems = (Array.isArray(day.dayTasks) ? day.dayTasks : []).filter(
        (x) => x && typeof x === "object" && !_isSelfRoutine(x),
      );
      items[day.dateStr] = dayItems;
      const label = (day.dayName || "") + " " + (day.dateLabel || "");
      const dayNum =
        day.dateObj instanceof Date && !isNaN(day.dateObj)
          ? day.dateObj.getDate()
          : String(day.dateStr || "").slice(8, 10);
      head +=
        '<div class="wc-head' +
        (day.isToday ? " today" : "") +
        '">' +
        '<button type="button" class="wc-day-btn" data-wc-act="day" data-wc-date="' +
        _escA(day.dateStr) +
        '" aria-label="' +
        _escA(label) +
        '">' +
        '<span class="wc-wd">' +
        _esc(day.weekdayShort) +
        '</span><span class="wc-dn">' +
        _esc(dayNum) +
        "</span></button>" +
        '<button type="button" class="wc-add" data-wc-act="add" data-wc-date="' +
        _escA(day.dateStr) +
        '" aria-label="' +
        _escA(o.addLabel + " " + (day.dateLabel || "")) +
        '">+</button></div>';
      const events = layout(dayItems);
      const timed = new Set(events.map((ev) => ev.task));
      untimed +=
        '<div class="wc-untimed-cell' +
        (day.isToday ? " today" : "") +
        '">' +
        dayItems
          .filter((x) => !timed.has(x))
          .map((x) => _card(x, null, day, o))
          .join("") +
        "</div>";
      let col = '<div class="wc-col' + (day.isToday ? " today" : "") + '" data-wc-day="' + _escA(day.dateStr) + '">';
      for (let h = 0; h < 24; h++) {
        const time = _p2(h) + ":00";
        col +=
          '<button type="button" class="wc-slot" tabindex="-1" style="top:' +
          h * 60 * PX_PER_MIN +
          'px" data-wc-act="slot" data-wc-date="' +
          _escA(day.dateStr) +
          '" data-wc-time="' +
          time +
          '" aria-label="' +
          _escA(o.addLabel + " " + (day.dateLabel || "") + " " + time) +
          '"></button>';
      }
      for (const ev of events) col += _card(ev.task, ev, day, o);
      if (day.isToday)
        col +=
          '<div class="wc-now" style="top:' +
          (now.getHours() * 60 + now.getMinutes()) * PX_PER_MIN +
          'px" aria-hidden="true"></div>';
      col += "</div>";
      cols += col;
    }
    const n = Math.max(1, list.length);
    const html =
      '<div class="wc-board" style="--wc-days:' +
      n +
      '">' +
      '<div class="wc-row wc-head-row">' +
      head +
      "</div>" +
      '<div class="wc-row wc-untimed-row">' +
      untimed +
      "</div>" +
      '<div class="wc-row wc-hours"><div class="wc-axis">' +
      axis +
      "</div>" +
      cols +
      "</div></div>";
    // The same board again (a tab or view switch with nothing changed): the one on screen stays,
    // which saves rebuilding and laying out hundreds of cards, and its scroll stays too.
    if (grid._wcHtml === html && grid._wcBoard && grid.firstElementChild === grid._wcBoard) {
      grid._wcItems = items;
      grid._wcOptions = o;
      return;
    }
    grid.innerHTML = html;
    grid._wcHtml = html;
    grid._wcBoard = grid.firstElementChild;
    grid._wcItems = items;
    grid._wcOptions = o;
    if (!grid._wcBound) {
      grid.addEventListener("click", _onClick);
      grid._wcBound = true;
    }
    grid._wcWeek = weekKey;
    if (sameWeek) {
      scroller.scrollLeft = prevLeft;
      scroller.scrollTop = prevTop;
    } else {
      // The heading row stays pinned while scrolling, so only the untimed row lies above 00:00;
      // this leaves 07:00 just below the pinned headings.
      const untimedRow = grid.querySelector(".wc-untimed-caption");
      const above = untimedRow ? untimedRow.offsetHeight : 0;
      scroller.scrollLeft = 0;
      scroller.scrollTop = Math.max(0, above + 7 * 60 * PX_PER_MIN - 20);
    }
  }

  return { minutes, layout, mount };
})();
