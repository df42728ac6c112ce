// Shared conventions: how a calendar day is written (DateKey), how a week is laid out, how
// durations are spelled and how text is escaped before it goes into markup; the keyed patch that
// lets a list redraw only the rows whose markup changed; and the one browser-download helper.

import { t } from "./i18n.js";

const _MAX_WEEK_OFFSET = 2600; // about fifty years either way

function _pad2(n) {
  return n < 10 ? "0" + n : String(n);
}

/** DateKey of the given date's local day: year (unpadded), two-digit month and day. */
export function fmtDate(date) {
  const d = date instanceof Date ? date : new Date(date);
  return d.getFullYear() + "-" + _pad2(d.getMonth() + 1) + "-" + _pad2(d.getDate());
}

export function today() {
  return fmtDate(new Date());
}

// The preferences live in the state module, which imports this one: it hands over how to read the
// first day of the week instead.
let _readFirstDayOfWeek = () => undefined;

/** Installed by the state module: answers the `firstDayOfWeek` preference. */
export function setFirstDayOfWeekReader(read) {
  _readFirstDayOfWeek = read;
}

/** Whether the weeks start on Sunday (the `firstDayOfWeek` preference); Monday otherwise. */
export function weekStartsOnSunday() {
  const s = _readFirstDayOfWeek();
  return s === "sun" || s === 0 || s === "0";
}

/**
 * The seven days of a week as dates at 12:00 local time, so that adding days never crosses a
 * day boundary when the clocks change. `offset` counts weeks from the current one.
 */
export function getWeekDays(offset) {
  const n = Number(offset);
  const weeks = Number.isSafeInteger(n) && Math.abs(n) <= _MAX_WEEK_OFFSET ? n : 0;
  const now = new Date();
  const w = now.getDay();
  const back = weekStartsOnSunday() ? w : (w + 6) % 7;
  const y = now.getFullYear();
  const m = now.getMonth();
  const first = now.getDate() - back + 7 * weeks;
  const days = [];
  // The Date constructor carries day overflow into months and years by the calendar, not by hours.
  for (let i = 0; i < 7; i++) days.push(new Date(y, m, first + i, 12, 0, 0, 0));
  return days;
}

/** Short weekday names in the active language, Sunday first. */
export function getDaysShort() {
  return [
    "day_dom_short",
    "day_seg_short",
    "day_ter_short",
    "day_qua_short",
    "day_qui_short",
    "day_sex_short",
    "day_sab_short",
  ].map((k) => t(k));
}

export function getSystemTimezone() {
  try {
    const zone = new Intl.DateTimeFormat().resolvedOptions().timeZone;
    return zone || "UTC";
  } catch (e) {
    return "UTC";
  }
}

/** The program always follows the system's zone. */
export function getAppTimezone() {
  return getSystemTimezone();
}

/** Compact duration: "0m", "45m", "2h", "1h 30m". */
export function fmtMins(minutes) {
  const total = Number(minutes) || 0;
  if (total === 0) return "0m";
  if (total < 60) return total + "m";
  const h = Math.floor(total / 60);
  const m = total - h * 60;
  return m !== 0 ? h + "h " + m + "m" : h + "h";
}

/** Long duration in the active language: "1 hour 1 min", "3 min 5 sec", "40 sec". */
export function fmtDurationFromSecs(seconds) {
  const tr = (k, fb) => t(k, fb);
  const total = Math.max(0, Math.round(Number(seconds) || 0));
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  const sec = tr("time_secs", "sec");
  const min = tr("time_mins", "min");
  if (total < 60) return total + " " + sec;
  if (h > 0) {
    let out = h + " " + (h === 1 ? tr("time_hour", "hour") : tr("time_hours", "hours"));
    if (m !== 0) out += " " + m + " " + min;
    else if (s !== 0) out += " " + s + " " + sec;
    return out;
  }
  if (m !== 0 && s !== 0) return m + " " + min + " " + s + " " + sec;
  if (m !== 0) return m + " " + min;
  return s + " " + sec;
}

/** Text safe inside markup and double-quoted attributes. False-like values (0 too) give "". */
export function escHtml(value) {
  if (!value) return "";
  return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

/** escHtml, also safe inside single-quoted attributes. */
export function escAttr(value) {
  return escHtml(value).replace(/'/g, "&#39;");
}

/** The document's zoom (the resolution scale); 1 when none is set. */
export function getDocumentZoom() {
  const root = typeof document !== "undefined" ? document.documentElement : null;
  if (!root) return 1;
  const z = parseFloat(root.style.zoom);
  if (z > 0 && Number.isFinite(z)) return z;
  try {
    const v = parseFloat(window.getComputedStyle(root).getPropertyValue("--ui-scale"));
    if (v > 0 && Number.isFinite(v)) return v;
  } catch (e) {
    /* no computed style outside a page */
  }
  return 1;
}

// Container -> Map(key -> { el, html }) of the rows patchKeyedChildren last put there.
const _keyedRows = new WeakMap();

/**
 * Makes `container`'s children the rows of `entries` ({ key, html }, each html one element), in
 * order. A row whose key and markup are unchanged keeps its element (and its style, layout and
 * focus); only changed rows are parsed, in one go, and a changed row of the same key is brought
 * to its new markup in place (see morphElement). Other children are removed.
 */
export function patchKeyedChildren(container, entries) {
  const before = _keyedRows.get(container) || new Map();
  const after = new Map();
  const nodes = new Array(entries.length);
  const fresh = [];
  for (let i = 0; i < entries.length; i++) {
    let key = String(entries[i].key);
    while (after.has(key)) key += "\u0001"; // a repeated key still gets a row of its own
    const html = entries[i].html;
    const prev = before.get(key);
    const live = prev && prev.el.parentNode === container ? prev.el : null;
    if (live && prev.html === html) nodes[i] = live;
    else fresh.push(i);
    after.set(key, { el: live, html, index: i });
  }
  if (fresh.length) {
    const tpl = document.createElement("template");
    tpl.innerHTML = fresh.map((i) => entries[i].html).join("");
    const made = tpl.content.children;
    if (made.length !== fresh.length) {
      // Markup that is not one element per row: draw the whole list instead.
      container.innerHTML = entries.map((e) => e.html).join("");
      _keyedRows.set(container, new Map());
      return;
    }
    const list = Array.from(made);
    for (let j = 0; j < fresh.length; j++) nodes[fresh[j]] = list[j];
    for (const row of after.values()) {
      if (row.el && nodes[row.index] !== row.el && morphElement(row.el, nodes[row.index])) nodes[row.index] = row.el;
    }
  }
  for (const row of after.values()) row.el = nodes[row.index];
  const keep = new Set(nodes);
  for (const child of Array.from(container.childNodes)) if (!keep.has(child)) container.removeChild(child);
  // Kept rows that are already in order stay where they are; only the others are moved. A row
  // moved in the document loses its layout, so one row going to the end must not move all the rest.
  const place = new Map();
  let n = 0;
  for (let child = container.firstChild; child; child = child.nextSibling) place.set(child, n++);
  const stay = _inOrderRuns(nodes.map((node) => (place.has(node) ? place.get(node) : -1)));
  let ref = null;
  for (let i = nodes.length - 1; i >= 0; i--) {
    if (!stay[i] || nodes[i].parentNode !== container) container.insertBefore(nodes[i], ref);
    ref = nodes[i];
  }
  _keyedRows.set(container, after);
}

/**
 * Brings the live element `el` to the markup of the detached element `next`, changing only the
 * attributes, texts and children that differ, so a row with one new class keeps its elements,
 * its layout and the focus inside it. A child of another tag is replaced, and so are children
 * that no longer line up in number. False, with nothing changed, when the two are not the same
 * tag. Typed values of fields are not markup and stay. `next` is consumed.
 */
export function morphElement(el, next) {
  if (el.nodeName !== next.nodeName) return false;
  _morphInto(el, next);
  return true;
}

/** Gives `el` the attributes of `next`, writing only those that differ; children are left alone. */
export function morphAttributes(el, next) {
  const attrs = el.attributes;
  for (let i = attrs.length - 1; i >= 0; i--) {
    if (!next.hasAttribute(attrs[i].name)) el.removeAttribute(attrs[i].name);
  }
  for (const attr of next.attributes) {
    if (el.getAttribute(attr.name) !== attr.value) el.setAttribute(attr.name, attr.value);
  }
}

function _morphInto(a, b) {
  morphAttributes(a, b);
  // Children are matched by position only when there are as many: a list that grew or shrank
  // (a filtered day) holds other items at the same places, and is taken whole.
  if (a.childNodes.length !== b.childNodes.length) {
    a.replaceChildren(...b.childNodes);
    return;
  }
  for (let x = a.firstChild, y = b.firstChild; x;) {
    const nextX = x.nextSibling;
    const nextY = y.nextSibling;
    if (x.nodeType !== y.nodeType || x.nodeName !== y.nodeName) a.replaceChild(y, x);
    else if (x.nodeType === 1) _morphInto(x, y);
    else if (x.nodeValue !== y.nodeValue) x.nodeValue = y.nodeValue;
    x = nextX;
    y = nextY;
  }
}

// For a list of old positions (-1 = new), marks the longest run of entries whose old positions
// rise: those can stay put while the others are moved around them.
function _inOrderRuns(positions) {
  const tails = []; // tails[k]: index of the smallest last position of a rising run of length k + 1
  const prev = new Array(positions.length).fill(-1);
  for (let i = 0; i < positions.length; i++) {
    const p = positions[i];
    if (p < 0) continue;
    let lo = 0;
    let hi = tails.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (positions[tails[mid]] < p) lo = mid + 1;
      else hi = mid;
    }
    if (lo > 0) prev[i] = tails[lo - 1];
    tails[lo] = i;
  }
  const stay = new Array(positions.length).fill(false);
  for (let i = tails.length ? tails[tails.length - 1] : -1; i >= 0; i = prev[i]) stay[i] = true;
  return stay;
}

// The web view may still be reading the blob after the click returns: keep its address a while.
const _OFFER_RELEASE_MS = 10000;

/** Offers `text` as a file download (the desktop host saves it into Downloads without asking). */
export function offerDownload(name, text, mime) {
  const blob = new Blob([text], { type: mime || "application/octet-stream" });
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.className = "hidden";
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), _OFFER_RELEASE_MS);
}

// --- Element lookup ---------------------------------------------------------------------------

const _elCache = new Map();

/** The element with that id; cached while it stays in the document, missing ones never cached. */
export function $(id) {
  const cached = _elCache.get(id);
  if (cached && cached.isConnected) return cached;
  const el = document.getElementById(id);
  if (el) _elCache.set(id, el);
  else _elCache.delete(id);
  return el;
}
