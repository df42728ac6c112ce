// Dates as people type them: the language's pattern ("dd/mm/aaaa", "mm/dd/yyyy", "jj/mm/aaaa"),
// reading typed text back into a DateKey with a reason when it cannot be read, the step of one
// part by the arrow keys, and the weeks of a month for the small calendar. Pure, no DOM.

const _YEAR_MIN = 1000;
const _YEAR_MAX = 9999;

function _pad2(n) {
  return n < 10 ? "0" + n : String(n);
}

/** The order of the parts and the separator of a pattern: "dd/mm/aaaa" -> { order: "dmy", sep: "/" }. */
export function patternParts(pattern) {
  const text = String(pattern || "").toLowerCase();
  const order = [];
  for (const ch of text) {
    const part = ch === "d" || ch === "j" || ch === "t" ? "d" : ch === "m" ? "m" : ch === "y" || ch === "a" ? "y" : "";
    if (part && order[order.length - 1] !== part && !order.includes(part)) order.push(part);
  }
  const sep = (text.match(/[^a-z0-9]/) || ["/"])[0];
  return order.length === 3 ? { order: order.join(""), sep } : { order: "dmy", sep: "/" };
}

function _dateOf(y, m, d) {
  if (y < _YEAR_MIN || y > _YEAR_MAX || m < 1 || m > 12 || d < 1) return null;
  const last = new Date(y, m, 0, 12).getDate();
  return d > last ? null : { y, m, d };
}

/** A DateKey's parts, or null when it is not a real day. */
export function dateKeyParts(key) {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(key || ""));
  return match ? _dateOf(Number(match[1]), Number(match[2]), Number(match[3])) : null;
}

export function dateKeyOf(parts) {
  return parts.y + "-" + _pad2(parts.m) + "-" + _pad2(parts.d);
}

/** A DateKey written in the pattern's order ("" for anything that is not a real day). */
export function formatDateText(key, pattern) {
  const parts = dateKeyParts(key);
  if (!parts) return "";
  const { order, sep } = patternParts(pattern);
  const text = { d: _pad2(parts.d), m: _pad2(parts.m), y: String(parts.y) };
  return order
    .split("")
    .map((p) => text[p])
    .join(sep);
}

/**
 * Reads typed text in the pattern's order. Any of "/", "-", "." or spaces separates the parts,
 * eight digits need none, and a DateKey ("2025-03-05") is read as such. Answers { key } ("" for
 * empty text) or { error: "format" | "day" }: text that is not a date, or a day the calendar lacks.
 */
export function parseDateText(text, pattern) {
  const s = String(text || "").trim();
  if (!s) return { key: "" };
  const iso = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(s);
  let nums;
  let order = patternParts(pattern).order;
  if (iso) {
    nums = [iso[1], iso[2], iso[3]];
    order = "ymd";
  } else if (/^\d{8}$/.test(s)) {
    nums = [];
    let at = 0;
    for (const p of order) {
      const width = p === "y" ? 4 : 2;
      nums.push(s.slice(at, at + width));
      at += width;
    }
  } else {
    nums = s.split(/[/.\-\s]+/);
    if (nums.length !== 3 || !nums.every((n) => /^\d+$/.test(n))) return { error: "format" };
  }
  const value = {};
  order.split("").forEach((p, i) => {
    value[p] = nums[i];
  });
  if (value.d.length > 2 || value.m.length > 2 || value.y.length !== 4) return { error: "format" };
  const parts = _dateOf(Number(value.y), Number(value.m), Number(value.d));
  return parts ? { key: dateKeyOf(parts) } : { error: "day" };
}

/** Which part ("d", "m" or "y") holds the caret at `at` in text written in the pattern. */
export function partAtCaret(text, at, pattern) {
  const { order } = patternParts(pattern);
  const before = String(text || "").slice(0, Math.max(0, at));
  const index = Math.min(2, (before.match(/[/.\-\s]+/g) || []).length);
  return order[index];
}

/** The DateKey one step away in one part; a day past the month's end becomes its last day. */
export function stepDateKey(key, part, delta) {
  const p = dateKeyParts(key);
  if (!p) return key;
  if (part === "d") {
    const d = new Date(p.y, p.m - 1, p.d + delta, 12);
    const next = { y: d.getFullYear(), m: d.getMonth() + 1, d: d.getDate() };
    return next.y < _YEAR_MIN || next.y > _YEAR_MAX ? key : dateKeyOf(next);
  }
  let y = p.y;
  let m = p.m;
  if (part === "m") {
    m += delta;
    y += Math.floor((m - 1) / 12);
    m = ((((m - 1) % 12) + 12) % 12) + 1;
  } else {
    y += delta;
  }
  if (y < _YEAR_MIN || y > _YEAR_MAX) return key;
  return dateKeyOf({ y, m, d: Math.min(p.d, new Date(y, m, 0, 12).getDate()) });
}

/** The weeks of a month as rows of seven DateKeys (null outside the month), Monday or Sunday first. */
export function monthWeeks(year, month, sundayFirst) {
  const first = new Date(year, month - 1, 1, 12).getDay();
  const lead = sundayFirst ? first : (first + 6) % 7;
  const days = new Date(year, month, 0, 12).getDate();
  const cells = [];
  for (let i = 0; i < lead; i++) cells.push(null);
  for (let d = 1; d <= days; d++) cells.push(dateKeyOf({ y: year, m: month, d }));
  while (cells.length % 7) cells.push(null);
  const weeks = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}
