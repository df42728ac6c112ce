// VeskSpell, the offline spell checker the context menus ask: word checks and suggestions from the
// tables in spell-tables.js, the user dictionaries (one per language, in local storage but never
// in the data file), the words ignored for this run and a cache of the last 500 answers.

import { getLocale } from "../core/i18n.js";
import { DIRECT_FIXES, KNOWN_WORD_EXTRAS, LANGUAGE_FIXES, VOCABULARY, WORD_SETS } from "./spell-tables.js";
import { LocalStore } from "../core/state.js";

const SPELL_CACHE_LIMIT = 500;
const SPELL_WORD_LIMIT = 64;
const USER_DICTIONARY_KEY = "vesk_user_dictionary";

/** Text without accents: canonical decomposition, combining marks U+0300..U+036F dropped. */
function stripAccents(text) {
  return String(text)
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "");
}

/**
 * Optimal string alignment distance: insertions, deletions, substitutions and swaps of two
 * neighbours cost 1 each. 99 when the lengths differ by more than 2 (no table is built then).
 */
function editDistance(a, b) {
  const x = Array.from(String(a));
  const y = Array.from(String(b));
  if (x.length === 0) return y.length;
  if (y.length === 0) return x.length;
  if (Math.abs(x.length - y.length) > 2) return 99;
  if (x.join("") === y.join("")) return 0;
  const rows = x.length + 1;
  const cols = y.length + 1;
  const d = new Array(rows * cols);
  for (let i = 0; i < rows; i++) d[i * cols] = i;
  for (let j = 0; j < cols; j++) d[j] = j;
  for (let i = 1; i < rows; i++) {
    for (let j = 1; j < cols; j++) {
      const cost = x[i - 1] === y[j - 1] ? 0 : 1;
      let v = Math.min(d[(i - 1) * cols + j] + 1, d[i * cols + j - 1] + 1, d[(i - 1) * cols + j - 1] + cost);
      if (i > 1 && j > 1 && x[i - 1] === y[j - 2] && x[i - 2] === y[j - 1]) {
        v = Math.min(v, d[(i - 2) * cols + j - 2] + 1);
      }
      d[i * cols + j] = v;
    }
  }
  return d[rows * cols - 1];
}

export const VeskSpell = (function () {
  const knownWords = new Set([...VOCABULARY, ...KNOWN_WORD_EXTRAS]);
  const accentIndex = new Map();
  for (const w of VOCABULARY) {
    const bare = stripAccents(w);
    if (bare !== w && !accentIndex.has(bare)) accentIndex.set(bare, w);
  }
  for (const fix of Object.values(DIRECT_FIXES)) {
    const bare = stripAccents(fix);
    if (!accentIndex.has(bare)) accentIndex.set(bare, fix);
  }
  // Per language: the known set (words, then corrections) in table order.
  const knownByLang = {};
  for (const lang of Object.keys(WORD_SETS)) {
    const list = [...WORD_SETS[lang]];
    for (const fix of Object.values(LANGUAGE_FIXES[lang] || {})) if (!list.includes(fix)) list.push(fix);
    knownByLang[lang] = { list, set: new Set(list) };
  }

  const ignored = new Set();
  const cache = new Map();
  const dictMemo = new Map(); // storage key -> { raw, words }

  function _lang() {
    const locale = String(getLocale() || "");
    return locale.split("-")[0] || "pt";
  }

  function _dictKey(lang) {
    return lang === "pt" ? USER_DICTIONARY_KEY : USER_DICTIONARY_KEY + "_" + lang;
  }

  function _readDictionary(lang) {
    const key = _dictKey(lang);
    let raw = null;
    try {
      raw = LocalStore.getItem(key);
    } catch (e) {
      raw = null;
    }
    const memo = dictMemo.get(key);
    if (memo && memo.raw === raw) return memo.words;
    let words = [];
    try {
      const parsed = raw ? JSON.parse(raw) : [];
      if (Array.isArray(parsed)) words = parsed.filter((w) => typeof w === "string" && w === w.toLowerCase() && w);
    } catch (e) {
      words = [];
    }
    dictMemo.set(key, { raw, words });
    return words;
  }

  function _shape(candidate, allCaps, capitalised) {
    if (allCaps) return candidate.toUpperCase();
    if (capitalised) return candidate.charAt(0).toUpperCase() + candidate.slice(1);
    return candidate;
  }

  function _compute(word, lang) {
    const core = word.replace(/^[^\p{L}]+|[^\p{L}]+$/gu, "");
    const chars = Array.from(core);
    const correct = { isCorrect: true, suggestions: [] };
    if (lang !== "pt") correct.unknown = false;
    if (chars.length < 2) return correct;
    const lower = core.toLowerCase();
    const capitalised = chars[0] === chars[0].toUpperCase() && chars[1] === chars[1].toLowerCase();
    const allCaps = core === core.toUpperCase();
    if (ignored.has(lang + ":" + lower) || _readDictionary(lang).includes(lower)) return correct;

    if (lang !== "pt") {
      const known = knownByLang[lang] || knownByLang.en;
      const fixes = LANGUAGE_FIXES[lang] || LANGUAGE_FIXES.en;
      const fix = Object.prototype.hasOwnProperty.call(fixes, lower) ? fixes[lower] : null;
      if (fix && fix !== lower) {
        return { isCorrect: false, suggestions: [_shape(fix, allCaps, capitalised)], unknown: false };
      }
      if (known.set.has(lower)) return correct;
      const len = Array.from(lower).length;
      const suggestions = [];
      for (const w of known.list) {
        if (suggestions.length >= 4) break;
        if (Math.abs(Array.from(w).length - len) > 1) continue;
        if (editDistance(lower, w) === 1) suggestions.push(_shape(w, allCaps, capitalised));
      }
      return { isCorrect: false, suggestions, unknown: suggestions.length === 0 };
    }

    if (knownWords.has(lower)) return correct;
    const candidates = [];
    const taken = new Set();
    const add = (w, priority) => {
      const shaped = _shape(w, allCaps, capitalised);
      const key = shaped.toLowerCase();
      if (key === lower || taken.has(key)) return;
      taken.add(key);
      candidates.push({ w: shaped, priority });
    };
    if (Object.prototype.hasOwnProperty.call(DIRECT_FIXES, lower)) add(DIRECT_FIXES[lower], 1);
    const accented = accentIndex.get(stripAccents(lower));
    if (accented) add(accented, 1);
    if (candidates.length < 4) {
      const len = Array.from(lower).length;
      const near = [];
      const far = [];
      for (const w of VOCABULARY) {
        if (Math.abs(Array.from(w).length - len) > 2) continue;
        const dist = editDistance(lower, w);
        if (dist === 1) near.push(w);
        else if (dist === 2 && far.length < 3) far.push(w);
      }
      for (const w of near) add(w, 4);
      if (candidates.length < 4 && len >= 4) for (const w of far) add(w, 5);
    }
    // Stable sort: the order of collection stays within a priority.
    candidates.sort((a, b) => a.priority - b.priority);
    return { isCorrect: false, suggestions: candidates.slice(0, 4).map((c) => c.w) };
  }

  function _copy(result) {
    const out = { isCorrect: result.isCorrect, suggestions: result.suggestions.slice() };
    if ("unknown" in result) out.unknown = result.unknown;
    return out;
  }

  /** The check of one word: { isCorrect, suggestions (at most 4), unknown (not in Portuguese) }. */
  function getSuggestions(word) {
    const lang = _lang();
    const text = word == null ? "" : String(word);
    if (!text || Array.from(text).length > SPELL_WORD_LIMIT || /[\d_/@\s]/u.test(text)) {
      return lang === "pt"
        ? { isCorrect: true, suggestions: [] }
        : { isCorrect: true, suggestions: [], unknown: false };
    }
    const key = lang + ":" + text;
    let result = cache.get(key);
    if (!result) {
      result = _compute(text, lang);
      if (cache.size >= SPELL_CACHE_LIMIT) cache.delete(cache.keys().next().value);
      cache.set(key, result);
    }
    return _copy(result);
  }

  /** Adds the word, trimmed and in lower case, to the current language's user dictionary. */
  function addUserWord(word) {
    const w = String(word == null ? "" : word)
      .trim()
      .toLowerCase();
    if (!w) return;
    const lang = _lang();
    const words = _readDictionary(lang);
    if (!words.includes(w)) {
      try {
        LocalStore.setItem(_dictKey(lang), JSON.stringify([...words, w]));
      } catch (e) {
        console.warn("[Vesk] user dictionary not saved:", e);
      }
    }
    cache.clear();
  }

  /** Hides the word in the current language until the program closes. */
  function ignoreWord(word) {
    const w = String(word == null ? "" : word)
      .trim()
      .toLowerCase();
    ignored.add(_lang() + ":" + w);
    cache.clear();
  }

  function getUserWords() {
    return _readDictionary(_lang()).slice();
  }

  /** How many answers the cache holds, and whether it holds one (for tests and diagnostics). */
  function _cacheHas(word) {
    return cache.has(_lang() + ":" + word);
  }

  return Object.freeze({ getSuggestions, addUserWord, ignoreWord, getUserWords, _cacheHas });
})();
