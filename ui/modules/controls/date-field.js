// The date fields: a text entry in the interface language's pattern with a button that opens a
// small month calendar (the engines' own date inputs ignore the page's language). The input keeps
// its id, label and classes, and its `value` reads and takes a DateKey ("" when empty or
// unreadable), so the forms read dates as before; `reportDateFields` stops a form on bad text.
import { getLocaleTag, t } from "../core/i18n.js";
import { getDaysShort, getDocumentZoom, today, weekStartsOnSunday } from "../core/utils.js";
import {
  dateKeyParts,
  formatDateText,
  monthWeeks,
  parseDateText,
  partAtCaret,
  patternParts,
  stepDateKey,
} from "./date-text.js";
import { showToast } from "../core/toast.js";

const _DF_SELECTOR = "input[data-date-field]";
const _dfNativeValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");
const _DF_CALENDAR_ICON =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><rect x="3.5" y="5" width="17" height="15" rx="2.5"/><path d="M3.5 10h17M8 3v4M16 3v4"/></svg>';

// The pattern the shown texts are written in: a language switch rewrites them from it.
let _dfShownPattern = "";
let _dfCount = 0;
const _dfFields = new Set();

function _dfPattern() {
  return t("date_field_pattern");
}

function _dfText(input) {
  return _dfNativeValue.get.call(input);
}

function _dfSetText(input, text) {
  _dfNativeValue.set.call(input, text);
}

function _dfError(input) {
  return document.getElementById(input.getAttribute("data-date-error") || "");
}

function _dfShowProblem(input, message) {
  const error = _dfError(input);
  if (error) {
    error.textContent = message;
    error.hidden = !message;
  }
  if (message) input.setAttribute("aria-invalid", "true");
  else input.removeAttribute("aria-invalid");
}

/** Why the field's text is not a date ("" when it is one, or empty). */
export function dateFieldProblem(input) {
  if (!input || !input.hasAttribute("data-date-field")) return "";
  const read = parseDateText(_dfText(input), _dfShownPattern || _dfPattern());
  if (read.error === "format") return t("date_field_invalid", { pattern: _dfPattern() });
  if (read.error === "day") return t("date_field_no_day");
  return "";
}

/** Checks the fields of these ids; the first one with bad text shows why and takes the focus. */
export function reportDateFields(ids) {
  for (const id of ids) {
    const input = document.getElementById(id);
    const problem = dateFieldProblem(input);
    if (!problem) continue;
    _dfShowProblem(input, problem);
    input.focus();
    showToast("warn", t("date_field_invalid_title"), problem);
    return false;
  }
  return true;
}

// Text written as a date is rewritten in the pattern's form; other text stays, marked.
function _dfCommit(input) {
  const problem = dateFieldProblem(input);
  _dfShowProblem(input, problem);
  const key = problem ? "" : input.value;
  if (key) input.value = key;
}

function _dfAnnounce(input) {
  input.dispatchEvent(new Event("input", { bubbles: true }));
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

// Arrow up or down steps the part under the caret; an empty field starts from today.
function _dfStep(input, delta) {
  const text = _dfText(input);
  const caret = input.selectionStart === null ? 0 : input.selectionStart;
  const part = text ? partAtCaret(text, caret, _dfShownPattern) : "d";
  const key = input.value || (text ? "" : today());
  if (!key) return;
  input.value = text ? stepDateKey(key, part, delta) : key;
  const parts = _dfText(input).split(/([/.\-\s])/);
  // The caret stays in the part it was in.
  const index = Math.max(0, patternParts(_dfShownPattern).order.indexOf(part));
  let at = 0;
  for (let i = 0; i < index * 2; i++) at += parts[i].length;
  try {
    input.setSelectionRange(at, at + (parts[index * 2] || "").length);
  } catch (err) {
    /* not every engine selects in every field type */
  }
  _dfAnnounce(input);
}

function _dfOnKey(e) {
  const input = e.currentTarget;
  if ((e.key === "ArrowDown" && e.altKey) || e.key === "F4") {
    e.preventDefault();
    openDateCalendar(input);
  } else if ((e.key === "ArrowUp" || e.key === "ArrowDown") && !e.altKey && !e.ctrlKey && !e.metaKey) {
    e.preventDefault();
    _dfStep(input, e.key === "ArrowUp" ? 1 : -1);
  }
}

/** Turns an `input[data-date-field]` into a date field (once). */
export function upgradeDateField(input) {
  if (!input || input.dataset.dateFieldReady) return;
  input.dataset.dateFieldReady = "1";
  if (!_dfShownPattern) _dfShownPattern = _dfPattern();
  const initial = _dfText(input);
  input.type = "text";
  input.inputMode = "numeric";
  input.autocomplete = "off";
  input.spellcheck = false;
  input.placeholder = _dfShownPattern;
  input.maxLength = 10;
  Object.defineProperty(input, "value", {
    configurable: true,
    get() {
      return parseDateText(_dfText(this), _dfShownPattern).key || "";
    },
    set(key) {
      _dfSetText(this, formatDateText(key, _dfShownPattern));
      _dfShowProblem(this, "");
    },
  });
  input.value = initial;

  const box = document.createElement("span");
  box.className = "date-field";
  box.classList.toggle("hidden", input.classList.contains("hidden"));
  input.parentNode.insertBefore(box, input);
  const button = document.createElement("button");
  button.type = "button";
  button.className = "date-field-btn";
  button.innerHTML = _DF_CALENDAR_ICON;
  button.setAttribute("aria-haspopup", "dialog");
  button.setAttribute("aria-expanded", "false");
  button.setAttribute("aria-label", t("date_field_open"));
  button.title = t("date_field_open");
  const error = document.createElement("span");
  error.className = "date-field-error";
  error.id = (input.id || "date-field-" + ++_dfCount) + "-error";
  error.setAttribute("role", "alert");
  error.hidden = true;
  input.setAttribute("data-date-error", error.id);
  input.setAttribute("aria-describedby", error.id);
  box.append(input, button, error);

  // The forms hide the input itself; the button and message go with it.
  new MutationObserver(() => box.classList.toggle("hidden", input.classList.contains("hidden"))).observe(input, {
    attributes: true,
    attributeFilter: ["class"],
  });
  input.addEventListener("keydown", _dfOnKey);
  input.addEventListener("blur", () => _dfCommit(input));
  input.addEventListener("input", () => {
    if (input.getAttribute("aria-invalid") && !dateFieldProblem(input)) _dfShowProblem(input, "");
  });
  button.addEventListener("click", () => openDateCalendar(input));
  _dfFields.add(input);
}

/** Upgrades every date field inside `root` (the document when absent). */
export function upgradeDateFields(root) {
  (root || document).querySelectorAll(_DF_SELECTOR).forEach(upgradeDateField);
}

// A language switch: each text is read in the old pattern and written in the new one.
function _dfRelabel() {
  const next = _dfPattern();
  for (const input of Array.from(_dfFields)) {
    if (!input.isConnected) {
      _dfFields.delete(input);
      continue;
    }
    // Text that is not a date stays as typed.
    const key = parseDateText(_dfText(input), _dfShownPattern).key;
    if (key) _dfSetText(input, formatDateText(key, next));
    input.placeholder = next;
    const button = input.parentNode.querySelector(".date-field-btn");
    if (button) {
      button.setAttribute("aria-label", t("date_field_open"));
      button.title = t("date_field_open");
    }
  }
  _dfShownPattern = next;
  _calClose(false);
}

// --- The month calendar -------------------------------------------------------------------------

const _cal = { el: null, input: null, year: 0, month: 0, focus: "" };

function _calFmt(key, options) {
  const p = dateKeyParts(key);
  if (!p) return "";
  try {
    return new Intl.DateTimeFormat(getLocaleTag(), options).format(new Date(p.y, p.m - 1, p.d, 12));
  } catch (err) {
    return key;
  }
}

function _calCap(text) {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function _calButton(cls, label, text) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = cls;
  b.setAttribute("aria-label", label);
  b.title = label;
  b.textContent = text;
  return b;
}

function _calElement() {
  if (_cal.el && _cal.el.isConnected) return _cal.el;
  const el = document.createElement("div");
  el.className = "date-calendar";
  el.id = "date-calendar";
  el.setAttribute("role", "dialog");
  el.hidden = true;
  el.addEventListener("keydown", _calOnKey);
  el.addEventListener("click", _calOnClick);
  document.body.appendChild(el);
  _cal.el = el;
  return el;
}

function _calRender() {
  const el = _calElement();
  el.setAttribute("aria-label", t("date_field_open"));
  el.textContent = "";
  const head = document.createElement("div");
  head.className = "date-calendar-head";
  const first = _cal.year + "-" + String(_cal.month).padStart(2, "0") + "-01";
  const title = document.createElement("span");
  title.className = "date-calendar-title";
  title.setAttribute("aria-live", "polite");
  title.textContent = _calCap(_calFmt(first, { month: "long", year: "numeric" }));
  head.append(
    _calButton("date-calendar-nav", t("date_prev_month"), "‹"),
    title,
    _calButton("date-calendar-nav", t("date_next_month"), "›"),
  );
  head.firstChild.dataset.step = "-1";
  head.lastChild.dataset.step = "1";
  const grid = document.createElement("table");
  grid.className = "date-calendar-grid";
  grid.setAttribute("role", "grid");
  grid.setAttribute("aria-label", title.textContent);
  const sundayFirst = weekStartsOnSunday();
  const names = getDaysShort();
  const headRow = document.createElement("tr");
  for (let i = 0; i < 7; i++) {
    const th = document.createElement("th");
    th.scope = "col";
    th.textContent = names[(i + (sundayFirst ? 0 : 1)) % 7];
    headRow.appendChild(th);
  }
  grid.createTHead().appendChild(headRow);
  const body = grid.createTBody();
  const chosen = _cal.input ? _cal.input.value : "";
  const todayKey = today();
  for (const week of monthWeeks(_cal.year, _cal.month, sundayFirst)) {
    const row = body.insertRow();
    for (const key of week) {
      const cell = row.insertCell();
      cell.setAttribute("role", "gridcell");
      if (!key) continue;
      const day = document.createElement("button");
      day.type = "button";
      day.className = "date-calendar-day";
      day.dataset.date = key;
      day.textContent = String(Number(key.slice(8)));
      day.setAttribute(
        "aria-label",
        _calCap(_calFmt(key, { weekday: "long", day: "numeric", month: "long", year: "numeric" })),
      );
      day.tabIndex = key === _cal.focus ? 0 : -1;
      if (key === chosen) day.setAttribute("aria-selected", "true");
      if (key === todayKey) day.setAttribute("aria-current", "date");
      cell.appendChild(day);
    }
  }
  const foot = document.createElement("div");
  foot.className = "date-calendar-foot";
  const todayBtn = _calButton("btn btn-ghost btn-sm date-calendar-today", t("today"), t("today"));
  todayBtn.dataset.date = todayKey;
  foot.appendChild(todayBtn);
  el.append(head, grid, foot);
}

function _calFocusDay() {
  const day = _cal.el && _cal.el.querySelector('.date-calendar-day[data-date="' + _cal.focus + '"]');
  if (day) day.focus();
}

function _calShow(key) {
  const p = dateKeyParts(key);
  _cal.focus = key;
  _cal.year = p.y;
  _cal.month = p.m;
  _calRender();
  _calFocusDay();
}

function _calPlace(input) {
  const el = _cal.el;
  const zoom = getDocumentZoom();
  const r = input.parentNode.getBoundingClientRect();
  const vw = window.innerWidth / zoom;
  const vh = window.innerHeight / zoom;
  const w = el.offsetWidth;
  const h = el.offsetHeight;
  let top = r.bottom / zoom + 6;
  if (top + h > vh - 8) top = Math.max(8, r.top / zoom - h - 6);
  el.style.left = Math.max(8, Math.min(r.left / zoom, vw - w - 8)) + "px";
  el.style.top = top + "px";
}

/** Opens the month calendar under a date field, on its day (today when it has none). */
export function openDateCalendar(input) {
  if (!input) return;
  _calClose(false);
  _cal.input = input;
  const el = _calElement();
  el.hidden = false;
  _calShow(input.value || today());
  _calPlace(input);
  const button = input.parentNode.querySelector(".date-field-btn");
  if (button) button.setAttribute("aria-expanded", "true");
  document.addEventListener("pointerdown", _calOnOutside, true);
}

function _calClose(refocus) {
  const input = _cal.input;
  if (_cal.el) _cal.el.hidden = true;
  document.removeEventListener("pointerdown", _calOnOutside, true);
  _cal.input = null;
  if (!input) return;
  const button = input.parentNode && input.parentNode.querySelector(".date-field-btn");
  if (button) button.setAttribute("aria-expanded", "false");
  if (refocus) input.focus();
}

function _calOnOutside(e) {
  if (!_cal.el || _cal.el.contains(e.target)) return;
  const box = _cal.input && _cal.input.parentNode;
  if (box && box.contains(e.target) && e.target.closest(".date-field-btn")) return;
  _calClose(false);
}

function _calPick(key) {
  const input = _cal.input;
  if (!input || !dateKeyParts(key)) return;
  input.value = key;
  _calClose(true);
  _dfAnnounce(input);
}

function _calOnClick(e) {
  const nav = e.target.closest(".date-calendar-nav");
  if (nav) {
    _calShow(stepDateKey(_cal.focus, "m", Number(nav.dataset.step)));
    nav.focus();
    return;
  }
  const day = e.target.closest("[data-date]");
  if (day) _calPick(day.dataset.date);
}

const _CAL_MOVES = { ArrowLeft: ["d", -1], ArrowRight: ["d", 1], ArrowUp: ["d", -7], ArrowDown: ["d", 7] };

function _calOnKey(e) {
  if (e.key === "Escape") {
    e.preventDefault();
    e.stopPropagation();
    _calClose(true);
    return;
  }
  if (e.key === "Tab") {
    // Focus stays inside the dialog: its buttons in order, round.
    const stops = Array.from(_cal.el.querySelectorAll("button")).filter((b) => b.tabIndex >= 0);
    const at = stops.indexOf(document.activeElement);
    e.preventDefault();
    stops[(at + (e.shiftKey ? -1 : 1) + stops.length) % stops.length].focus();
    return;
  }
  if (!e.target.classList.contains("date-calendar-day")) return;
  let next = "";
  if (_CAL_MOVES[e.key]) next = stepDateKey(_cal.focus, ..._CAL_MOVES[e.key]);
  else if (e.key === "PageUp" || e.key === "PageDown")
    next = stepDateKey(_cal.focus, e.shiftKey ? "y" : "m", e.key === "PageUp" ? -1 : 1);
  else if (e.key === "Home" || e.key === "End") {
    const row = e.target.closest("tr");
    const days = Array.from(row.querySelectorAll(".date-calendar-day"));
    next = (e.key === "Home" ? days[0] : days[days.length - 1]).dataset.date;
  }
  if (!next) return;
  e.preventDefault();
  _calShow(next);
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installDateFields() {
  upgradeDateFields(document);
  document.addEventListener("vesk-language-change", _dfRelabel);
  window.addEventListener("resize", () => _calClose(false));
}
