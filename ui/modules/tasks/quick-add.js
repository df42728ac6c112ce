// Quick add: finds, in a new task's name, the words that can fill the form (a day, a time of day,
// #category, !priority, a repetition) in the interface language, and the name without them.
// Pure: the caller hands over today and the categories. When unsure, a word stays in the name.

import * as chronoEn from "chrono-node/en";
import * as chronoEs from "chrono-node/es";
import * as chronoFr from "chrono-node/fr";
import * as chronoPt from "chrono-node/pt";

const _QA_WEEKDAY_KINDS = ["sun", "mon", "tue", "wed", "thu", "fri", "sat"];

// Priority words every language understands, beside its own.
const _QA_PRIORITY_COMMON = { high: "high", urgent: "high", normal: "normal", low: "low" };

// A repetition phrase, written over folded text (lower case, no accents), and the kind it sets.
function _qaRecur(source, value) {
  return { re: new RegExp(source, "g"), value };
}

function _qaEvery(prefix, names, suffix) {
  return names.map((name, i) => _qaRecur(prefix + "(?:" + name + ")" + (suffix || ""), _QA_WEEKDAY_KINDS[i]));
}

/**
 * What each language says. Words are folded (lower case, no accents, "’" as "'"). `datePrefixes`
 * and `timePrefixes` are the small words that go with a day or a time and leave the name with it;
 * `notAfter` are the words that change the meaning of a relative day ("depois de amanhã").
 */
const _QA_LANGS = {
  en: {
    chrono: chronoEn,
    relative: { today: 0, tomorrow: 1 },
    weekdays: { sunday: 0, monday: 1, tuesday: 2, wednesday: 3, thursday: 4, friday: 5, saturday: 6 },
    datePrefixes: ["on", "for", "by", "due"],
    timePrefixes: ["at"],
    notAfter: ["after", "the day after"],
    hTimes: false,
    amPm: true,
    priorities: {},
    recurrences: [
      _qaRecur("every weekday|on weekdays|weekdays", "weekdays"),
      _qaRecur("every weekend|on weekends|weekends", "weekend"),
      _qaRecur("every day", "daily"),
      ..._qaEvery("every ", ["sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"]),
    ],
  },
  pt: {
    chrono: chronoPt,
    relative: { hoje: 0, amanha: 1 },
    weekdays: {
      domingo: 0,
      "segunda-feira": 1,
      "terca-feira": 2,
      "quarta-feira": 3,
      "quinta-feira": 4,
      "sexta-feira": 5,
      sabado: 6,
    },
    // "segunda" is also "second", "quinta" a farm: the short names count only after "na".
    shortWeekdays: { segunda: 1, terca: 2, quarta: 3, quinta: 4, sexta: 5 },
    shortWeekdayPrefixes: ["na", "nesta", "esta", "ate"],
    datePrefixes: ["no dia", "para o dia", "ate ao dia", "ate", "na", "no", "em", "para", "dia"],
    timePrefixes: ["as", "pelas", "a partir das"],
    durationPrefixes: ["durante", "por", "em", "ha", "mais", "cerca de"],
    notAfter: ["depois de"],
    hTimes: true,
    amPm: false,
    priorities: { alta: "high", urgente: "high", normal: "normal", baixa: "low" },
    recurrences: [
      _qaRecur("todos os dias uteis|nos dias uteis|dias uteis|de segunda a sexta", "weekdays"),
      _qaRecur("todos os fins de semana|aos fins de semana|ao fim de semana", "weekend"),
      _qaRecur("todos os dias", "daily"),
      ..._qaEvery(
        "(?:todas as|todos os|as|aos) ",
        ["domingos", "segundas", "tercas", "quartas", "quintas", "sextas", "sabados"],
        "(?:-feiras)?",
      ),
    ],
  },
  es: {
    chrono: chronoEs,
    relative: { hoy: 0, manana: 1 },
    weekdays: { domingo: 0, lunes: 1, martes: 2, miercoles: 3, jueves: 4, viernes: 5, sabado: 6 },
    datePrefixes: ["para el", "hasta el", "el dia", "el", "para"],
    timePrefixes: ["a las", "a la", "sobre las", "desde las"],
    durationPrefixes: ["durante", "por", "en", "hace", "unas"],
    // "mañana" after an article is the morning, not tomorrow.
    notAfter: ["pasado", "la", "esta", "por la", "de la"],
    hTimes: true,
    amPm: false,
    priorities: { alta: "high", urgente: "high", normal: "normal", baja: "low" },
    recurrences: [
      _qaRecur(
        "de lunes a viernes|entre semana|todos los dias laborables|los dias laborables|dias laborables",
        "weekdays",
      ),
      _qaRecur("todos los fines de semana|los fines de semana|cada fin de semana", "weekend"),
      _qaRecur("todos los dias|cada dia", "daily"),
      ..._qaEvery("(?:todos los|cada) ", [
        "domingos?",
        "lunes",
        "martes",
        "miercoles",
        "jueves",
        "viernes",
        "sabados?",
      ]),
    ],
  },
  fr: {
    chrono: chronoFr,
    relative: { "aujourd'hui": 0, demain: 1 },
    weekdays: { dimanche: 0, lundi: 1, mardi: 2, mercredi: 3, jeudi: 4, vendredi: 5, samedi: 6 },
    datePrefixes: ["pour le", "jusqu'au", "le", "pour", "ce"],
    timePrefixes: ["a", "vers", "des"],
    durationPrefixes: ["pendant", "en", "dans", "depuis", "environ"],
    notAfter: ["apres"],
    hTimes: true,
    amPm: false,
    priorities: { haute: "high", urgente: "high", urgent: "high", normale: "normal", basse: "low" },
    recurrences: [
      _qaRecur(
        "du lundi au vendredi|tous les jours ouvrables|tous les jours ouvres|jours ouvrables|jours ouvres|en semaine",
        "weekdays",
      ),
      _qaRecur("tous les week-ends|chaque week-end|le week-end", "weekend"),
      _qaRecur("tous les jours|chaque jour", "daily"),
      ..._qaEvery(
        "(?:tous les|chaque) ",
        ["dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"],
        "s?",
      ),
    ],
  },
};

// --- Text helpers ---------------------------------------------------------------------------

/** Lower case without accents, one character for one, so positions stay those of the text. */
function _qaFold(text) {
  let out = "";
  for (const ch of text) {
    const plain = ch.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase().replace("’", "'");
    out += plain.length === ch.length ? plain : ch;
  }
  return out;
}

// A token stands alone: after the start, a space or "(", and before the end, a space or punctuation.
function _qaBounded(text, start, end) {
  const before = start === 0 ? "" : text[start - 1];
  const after = end >= text.length ? "" : text[end];
  return (before === "" || /[\s(]/.test(before)) && (after === "" || /[\s,.;!?)]/.test(after));
}

/** Spans of web addresses and e-mail addresses, which are never read for tokens. */
function _qaProtectedSpans(text) {
  const spans = [];
  for (const m of text.matchAll(/(?:[a-z][a-z0-9+.-]*:\/\/|www\.)\S+|\S+@\S+/gi)) {
    spans.push({ start: m.index, end: m.index + m[0].length });
  }
  return spans;
}

function _qaOverlaps(spans, start, end) {
  return spans.some((s) => start < s.end && s.start < end);
}

// The longest of `words` that ends just before `start` (spaces between), as a new start; else `start`.
function _qaAbsorbPrefix(folded, start, words) {
  const head = folded.slice(0, start);
  let best = start;
  for (const w of words || []) {
    const m = new RegExp("(?<=^|\\s)" + w.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "\\s+$").exec(head);
    if (m) best = Math.min(best, m.index);
  }
  return best;
}

function _qaPrecededBy(folded, start, words) {
  const head = folded.slice(0, start).trimEnd();
  return (words || []).some((w) => head === w || head.endsWith(" " + w));
}

function _qaPad(n) {
  return n < 10 ? "0" + n : String(n);
}

function _qaKeyOf(date) {
  return date.getFullYear() + "-" + _qaPad(date.getMonth() + 1) + "-" + _qaPad(date.getDate());
}

function _qaDayAt12(key) {
  const [y, m, d] = key.split("-").map(Number);
  return new Date(y, m - 1, d, 12);
}

// --- The token rules ------------------------------------------------------------------------

function _qaFindRecurrences(folded, rules) {
  const found = [];
  for (const rule of rules.recurrences) {
    rule.re.lastIndex = 0;
    for (const m of folded.matchAll(rule.re))
      found.push({ kind: "recur", start: m.index, end: m.index + m[0].length, value: rule.value });
  }
  return found;
}

function _qaFindTimes(folded, rules) {
  const found = [];
  const add = (m, h, min) => {
    if (h > 23 || min > 59) return;
    found.push({ kind: "time", start: m.index, end: m.index + m[0].length, value: _qaPad(h) + ":" + _qaPad(min) });
  };
  // A bare hour before 6 is as often a duration ("2h") or a verse ("3:16"): it needs "às" or "at".
  const early = (m, h) => h < 6 && !_qaPrecededBy(folded, m.index, rules.timePrefixes);
  for (const m of folded.matchAll(/(\d{1,2}):([0-5]\d)/g)) {
    if (!early(m, Number(m[1]))) add(m, Number(m[1]), Number(m[2]));
  }
  if (rules.amPm) {
    for (const m of folded.matchAll(/(\d{1,2})(?::([0-5]\d))?\s?([ap])\.?m\.?/g)) {
      const h = Number(m[1]);
      if (h < 1 || h > 12) continue;
      add(m, (h % 12) + (m[3] === "p" ? 12 : 0), m[2] ? Number(m[2]) : 0);
    }
  }
  if (rules.hTimes) {
    for (const m of folded.matchAll(/(\d{1,2})h(\d\d)?/g)) {
      if (_qaPrecededBy(folded, m.index, rules.durationPrefixes) || (!m[2] && early(m, Number(m[1])))) continue;
      add(m, Number(m[1]), m[2] ? Number(m[2]) : 0);
    }
  }
  return found;
}

function _qaCategoryKey(text) {
  return _qaFold(String(text || "")).replace(/[\s_-]+/g, "");
}

function _qaFindCategories(folded, categories) {
  const byKey = new Map();
  for (const c of categories || []) {
    if (!c || c.id === undefined || c.id === null) continue;
    for (const key of [_qaCategoryKey(c.id), _qaCategoryKey(c.name)]) {
      if (key && !byKey.has(key)) byKey.set(key, String(c.id));
    }
  }
  const found = [];
  for (const m of folded.matchAll(/#([\p{L}\p{N}_-]+)/gu)) {
    const id = byKey.get(_qaCategoryKey(m[1]));
    if (id !== undefined) found.push({ kind: "category", start: m.index, end: m.index + m[0].length, value: id });
  }
  return found;
}

function _qaFindPriorities(folded, rules) {
  const words = { ..._QA_PRIORITY_COMMON, ...rules.priorities };
  const found = [];
  for (const m of folded.matchAll(/!(\p{L}+)/gu)) {
    const value = words[m[1]];
    if (value) found.push({ kind: "priority", start: m.index, end: m.index + m[0].length, value });
  }
  return found;
}

// A chrono result is taken only in the shapes asked for: today or tomorrow, a weekday by its
// full name, or a day with its month's name. Times, numeric dates and other phrases stay text.
function _qaDateFromChrono(result, folded, rules, todayKey) {
  let start = result.index;
  let core = _qaFold(result.text);
  for (const p of rules.datePrefixes) {
    if (core.startsWith(p + " ")) {
      const cut = core.length - core.slice(p.length).trimStart().length;
      start += cut;
      core = core.slice(cut);
      break;
    }
  }
  const end = start + core.length;
  const known = result.start.knownValues || {};
  if ("hour" in known || "minute" in known || result.end) return null;
  let value = null;
  if (core in rules.relative) {
    if (_qaPrecededBy(folded, start, rules.notAfter)) return null;
    const d = _qaDayAt12(todayKey);
    d.setDate(d.getDate() + rules.relative[core]);
    value = _qaKeyOf(d);
  } else if (core in rules.weekdays || (rules.shortWeekdays && core in rules.shortWeekdays)) {
    if (!(core in rules.weekdays)) {
      const rest = folded.slice(end).trimStart();
      if (!_qaPrecededBy(folded, start, rules.shortWeekdayPrefixes) || /^\p{L}/u.test(rest)) return null;
    }
    value = _qaKeyOf(result.start.date());
  } else if (
    // A day number with a month's name; a year only when written ("in 2 days" knows one too).
    "day" in known &&
    "month" in known &&
    !("weekday" in known) &&
    (!("year" in known) || /\d{4}/.test(core)) &&
    /\d/.test(core) &&
    /\p{L}/u.test(core) &&
    !/[/.]/.test(core)
  ) {
    const day = result.start.date();
    // chrono takes the year nearest to today; a day and month already past mean next year's.
    if (!("year" in known) && _qaKeyOf(day) < todayKey) {
      const next = new Date(day.getFullYear() + 1, day.getMonth(), day.getDate(), 12);
      if (next.getDate() !== day.getDate()) return null;
      value = _qaKeyOf(next);
    } else {
      value = _qaKeyOf(day);
    }
  }
  if (!value || value < todayKey) return null;
  return { kind: "date", start, end, value };
}

// What chrono reads, position for position: the words already taken are blotted out, so it
// neither reads them again nor joins them to a day, and so are runs of spaces, on which some of
// its patterns backtrack for a long time.
function _qaMaskForChrono(text, taken) {
  const chars = Array.from(text.replace(/’/g, "'").replace(/(?<=\s)\s/g, "|"));
  let out = chars.join("");
  for (const span of taken) out = out.slice(0, span.start) + "|".repeat(span.end - span.start) + out.slice(span.end);
  return out;
}

// chrono's casual parsers less those of spans of time ("in 2 days", "3 weeks ago"), which quick add
// never takes and whose patterns cost seconds to compile on the first reading. Built when first used.
const _qaParsers = new Map();

function _qaChronoFor(module) {
  if (!_qaParsers.has(module)) {
    const config = module.casual.clone();
    config.parsers = config.parsers.filter((p) => !/TimeUnit/.test(p.constructor.name));
    _qaParsers.set(module, new module.Chrono(config));
  }
  return _qaParsers.get(module);
}

function _qaFindDates(text, folded, rules, todayKey) {
  let results = [];
  try {
    results = _qaChronoFor(rules.chrono).parse(text, _qaDayAt12(todayKey), { forwardDate: true });
  } catch (err) {
    return [];
  }
  return results.map((r) => _qaDateFromChrono(r, folded, rules, todayKey)).filter(Boolean);
}

// --- The whole reading ------------------------------------------------------------------------

/**
 * The tokens recognised in `text`: [{ kind, start, end, text, value }], in text order, where
 * kind is "date" (a DateKey), "time" ("HH:MM"), "category" (its id), "priority" ("high",
 * "normal", "low") or "recur" (a recurrence of the form). `start` includes the small words that
 * go with a day or a time ("às 9h"). Two tokens of one kind make that kind ambiguous: none is
 * taken. A repetition leaves the day words in the name. A text made only of tokens has none.
 * @param {string} text
 * @param {{ lang: string, today: string, categories?: {id: string, name: string}[] }} options
 */
export function parseQuickAdd(text, options) {
  const source = typeof text === "string" ? text : "";
  const rules = _QA_LANGS[options && options.lang] || _QA_LANGS.en;
  const todayKey = options && /^\d{4}-\d{2}-\d{2}$/.test(options.today) ? options.today : null;
  if (!source.trim() || !todayKey) return [];
  const folded = _qaFold(source);
  const taken = _qaProtectedSpans(source);
  const tokens = [];
  // Longer tokens first where two start together; a token overlapping a taken span is dropped.
  const claim = (list, prefixes) => {
    for (const tok of list.sort((a, b) => a.start - b.start || b.end - a.end)) {
      if (!_qaBounded(source, tok.start, tok.end) || _qaOverlaps(taken, tok.start, tok.end)) continue;
      if (prefixes) tok.start = _qaAbsorbPrefix(folded, tok.start, prefixes);
      taken.push({ start: tok.start, end: tok.end });
      tokens.push(tok);
    }
  };
  claim(_qaFindRecurrences(folded, rules));
  claim(_qaFindTimes(folded, rules), rules.timePrefixes);
  claim(_qaFindCategories(folded, options.categories));
  claim(_qaFindPriorities(folded, rules));
  claim(_qaFindDates(_qaMaskForChrono(source, taken), folded, rules, todayKey), rules.datePrefixes);

  const counts = {};
  for (const tok of tokens) counts[tok.kind] = (counts[tok.kind] || 0) + 1;
  const kept = tokens
    .filter((tok) => counts[tok.kind] === 1 && !(tok.kind === "date" && counts.recur))
    .sort((a, b) => a.start - b.start)
    .map((tok) => ({
      kind: tok.kind,
      start: tok.start,
      end: tok.end,
      text: source.slice(tok.start, tok.end),
      value: tok.value,
    }));
  return quickAddName(source, kept) ? kept : [];
}

/** `text` without the given tokens' spans, the seams joined by one space; unchanged without tokens. */
export function quickAddName(text, tokens) {
  const source = typeof text === "string" ? text : "";
  if (!tokens || !tokens.length) return source.trim();
  const pieces = [];
  let at = 0;
  for (const tok of [...tokens].sort((a, b) => a.start - b.start)) {
    pieces.push(source.slice(at, tok.start));
    at = Math.max(at, tok.end);
  }
  pieces.push(source.slice(at));
  let out = "";
  for (const piece of pieces.map((p) => p.trim()).filter(Boolean)) {
    out += out && !/^[,.;!?)]/.test(piece) ? " " + piece : piece;
  }
  // A comma or dash left at either end, or doubled, belonged to a token ("Ligar à Ana, amanhã").
  return out.replace(/,\s*(?=[,.;])/g, "").replace(/^[\s,;:–—-]+|[\s,;:–—-]+$/g, "");
}

/** The languages quick add reads. */
export const QUICK_ADD_LANGUAGES = Object.keys(_QA_LANGS);
