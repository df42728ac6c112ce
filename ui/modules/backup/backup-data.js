// The backup document "VESK_BACKUP_V3": the guard against hostile documents, the validation
// `validateBackupData`, the document built from the workspace and the counts shown to the user.
// Pure logic (no DOM): the export, the import and the tests call it directly.

import { getLocaleTag, t } from "../core/i18n.js";
import { today } from "../core/utils.js";

export const BACKUP_SIGNATURE = "VESK_BACKUP_V3";
// The host keeps a workspace of up to 64 MiB; a backup adds its wrapping (signature, dates,
// the indentation of the file), so the file may be a little larger.
export const BACKUP_MAX_BYTES = 65 * 1024 * 1024;
// Values allowed in a document grow with its size: a real workspace spends well over four bytes
// on each (a completion takes eighteen), a hostile one packs one into every two.
const BACKUP_BYTES_PER_VALUE = 4;
const BACKUP_MIN_VALUES = 150000;
// The most any document within the byte limit may hold: the bound for documents given as objects.
const BACKUP_MAX_VALUES = backupValueLimit(BACKUP_MAX_BYTES);
export const BACKUP_MAX_DEPTH = 80;
export const _BK_FORBIDDEN = new Set(["__proto__", "constructor", "prototype"]);
const _BK_VERSIONS = [1, 2, 3, BACKUP_SIGNATURE];
const _BK_LANGS = ["pt", "en", "es", "fr"];
const _BK_SAFE_ID = /^[A-Za-z0-9_.:-]{1,160}$/;
const _BK_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const _BK_COLOUR = /^#(?:[0-9a-f]{3}|[0-9a-f]{4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
const _BK_IMAGE = /^(?:https:\/\/[^\s<>"']+|data:image\/(?:png|jpeg|gif|webp);base64,[a-z0-9+/=\s]+)$/i;
const _BK_MAX_OFFSET = 2600;
const _BK_SETTING_NUMBERS = [
  "volume",
  "customFontSize",
  "customScale",
  "focusWorkMins",
  "focusBreakMins",
  "focusLongBreakMins",
  "focusCycles",
];
// What the settings view offers for each number; a backup's value is brought into it.
const _BK_SETTING_RANGES = {
  volume: [0, 100],
  customFontSize: [11, 22],
  customScale: [70, 200],
  focusClockScale: [60, 160],
  defaultFocusMins: [1, 1439],
  focusWorkMins: [1, 180],
  focusBreakMins: [1, 60],
  focusLongBreakMins: [1, 120],
  focusCycles: [1, 12],
};
// A focus session lasts at most a day; the total is a century of minutes; times fit a Date.
const _BK_MAX_SESSION_MINS = 1440;
const _BK_MAX_TOTAL_MINS = 100 * 366 * 1440;
const _BK_MAX_TIME_MS = 8.64e15;
const _BK_ENTITY_RULES = [
  [["goalId", "routineId", "routineTaskId", "category", "recur", "priority", "type"], _bkIsSafeId],
  [["date", "deadline"], _bkIsDate],
  [["color", "accentColor"], (v) => typeof v === "string" && _BK_COLOUR.test(v)],
  [["image", "coverImage", "photo"], (v) => typeof v === "string" && _BK_IMAGE.test(v)],
];

export function _bkText(key, english, vars) {
  let text = t(key, english);
  if (vars) text = String(text).replace(/\{(\w+)\}/g, (m, name) => (name in vars ? String(vars[name]) : m));
  return text;
}

function _bkFail(key, english) {
  const err = new Error(_bkText(key, english));
  // A worker has no catalog: the page words the error again from these.
  err.key = key;
  err.english = english;
  throw err;
}

function _bkInvalid() {
  _bkFail("import_err_invalid_format", "Invalid format");
}

export function _bkIsRecord(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}

function _bkIsSafeId(v) {
  return typeof v === "string" && _BK_SAFE_ID.test(v);
}

/** A `DateKey` naming a real calendar day. */
function _bkIsDate(v) {
  if (typeof v !== "string") return false;
  const m = _BK_DATE.exec(v);
  if (!m) return false;
  const d = new Date(0);
  d.setUTCFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return d.getUTCFullYear() === Number(m[1]) && d.getUTCMonth() === Number(m[2]) - 1 && d.getUTCDate() === Number(m[3]);
}

function _bkIsEmpty(v) {
  return v === undefined || v === null || v === "";
}

/** A count: a whole number from 0 that arithmetic keeps exact. */
function _bkIsCount(v) {
  return Number.isSafeInteger(v) && v >= 0;
}

function _bkIsBetween(v, low, high) {
  return typeof v === "number" && v >= low && v <= high;
}

/** How many values a document of `bytes` may hold. */
function backupValueLimit(bytes) {
  return Math.max(BACKUP_MIN_VALUES, Math.floor((Number(bytes) || 0) / BACKUP_BYTES_PER_VALUE));
}

function _bkIsWeekdays(v) {
  return Array.isArray(v) && v.every((d) => Number.isInteger(d) && d >= 0 && d <= 6);
}

/**
 * Walks every given value without recursion before anything else looks at it: more than
 * BACKUP_MAX_VALUES values (counting what is still pending), a nesting deeper than
 * BACKUP_MAX_DEPTH or a member that could reach a prototype ends it with an error.
 * Returns the number of values.
 */
export function guardBackupValues(...roots) {
  return guardBackupValuesWithin(BACKUP_MAX_VALUES, roots);
}

/** guardBackupValues as steps, a few thousand values at a time. */
export function* guardBackupValuesSteps(...roots) {
  const walk = _bkGuardWalk(BACKUP_MAX_VALUES, roots);
  while (!walk.step(2000)) yield;
  return walk.count;
}

/** validateBackupData as steps, for a document made on the page (a merge). */
export function* validateBackupDataSteps(raw) {
  yield* guardBackupValuesSteps(raw);
  return _bkCheckDocument(raw);
}

function _bkTooComplex() {
  _bkFail("backup_err_too_complex", "Backup too complex");
}

/** guardBackupValues with a limit of its own on the number of values. */
function guardBackupValuesWithin(limit, roots) {
  const walk = _bkGuardWalk(limit, roots);
  walk.step(Infinity);
  return walk.count;
}

/**
 * The same guard in slices of `slice` values, awaiting `pause(count)` between them, so a large
 * document leaves the page free to paint and answer. Returns the number of values.
 */
async function guardBackupValuesSliced(limit, roots, pause, slice = 100000) {
  const walk = _bkGuardWalk(limit, roots);
  while (!walk.step(slice)) await pause(walk.count);
  return walk.count;
}

function _bkGuardWalk(limit, roots) {
  // Two parallel stacks: no pair allocated per value.
  const values = roots.slice();
  const depths = roots.map(() => 0);
  let count = 0;
  return {
    get count() {
      return count;
    },
    /** Walks up to `budget` values; true once every value was walked. */
    step(budget) {
      let left = budget;
      while (values.length && left-- > 0) {
        const value = values.pop();
        const depth = depths.pop();
        count++;
        if (count + values.length > limit || depth > BACKUP_MAX_DEPTH) _bkTooComplex();
        if (value === null || typeof value !== "object") continue;
        if (Array.isArray(value)) {
          if (count + values.length + value.length > limit) _bkTooComplex();
          for (let i = value.length - 1; i >= 0; i--) {
            values.push(value[i]);
            depths.push(depth + 1);
          }
          continue;
        }
        const keys = Object.keys(value);
        if (count + values.length + keys.length > limit) _bkTooComplex();
        for (let i = 0; i < keys.length; i++) {
          if (_BK_FORBIDDEN.has(keys[i])) _bkFail("backup_err_invalid_field", "Invalid backup field");
          values.push(value[keys[i]]);
          depths.push(depth + 1);
        }
      }
      return values.length === 0;
    },
  };
}

/** The document in a backup text: JSON, guarded, with no member that could reach a prototype. */
export function parseBackupText(text) {
  const doc = _bkParse(text);
  _bkGuardText(() => guardBackupValuesWithin(backupValueLimit(String(text).length), [doc]));
  return doc;
}

/**
 * parseBackupText and validateBackupData together, the guard in slices with `pause(fraction)`
 * awaited between them (the parse itself is one step).
 */
export async function readBackupDocument(text, pause) {
  const doc = _bkParse(text);
  await pause(0.3);
  // A value takes some twenty characters in a real backup: enough to move the progress along.
  const expected = Math.max(1, String(text).length / 20);
  await _bkGuardText(() =>
    guardBackupValuesSliced(backupValueLimit(String(text).length), [doc], (count) =>
      pause(0.3 + 0.5 * Math.min(1, count / expected)),
    ),
  );
  await pause(0.8);
  return _bkCheckDocument(doc);
}

function _bkParse(text) {
  try {
    return JSON.parse(String(text));
  } catch (err) {
    return _bkInvalid();
  }
}

// A prototype member name is a malformed document; too complex keeps its own message.
function _bkGuardText(guard) {
  const invalidField = (err) => {
    if (err && err.message === _bkText("backup_err_invalid_field", "Invalid backup field")) _bkInvalid();
    throw err;
  };
  try {
    const result = guard();
    return result && typeof result.then === "function" ? result.catch(invalidField) : result;
  } catch (err) {
    return invalidField(err);
  }
}

function _bkCheckEntityList(list, depth) {
  if (!Array.isArray(list) || depth > BACKUP_MAX_DEPTH) _bkInvalid();
  const ids = new Set();
  for (const item of list) {
    if (!_bkIsRecord(item) || !_bkIsSafeId(item.id) || ids.has(item.id) || typeof item.name !== "string") _bkInvalid();
    ids.add(item.id);
    for (const [members, ok] of _BK_ENTITY_RULES) {
      for (const member of members) {
        if (!_bkIsEmpty(item[member]) && !ok(item[member])) _bkInvalid();
      }
    }
    for (const member of ["desc", "notes"]) {
      if (member in item && typeof item[member] !== "string") _bkInvalid();
    }
    for (const member of ["subtasks", "subGoals", "tasks"]) {
      if (member in item) _bkCheckEntityList(item[member], depth + 1);
    }
    if ("days" in item && !_bkIsWeekdays(item.days)) _bkInvalid();
    if ("completions" in item && !_bkIsRecord(item.completions)) _bkInvalid();
    if ("customRecur" in item) {
      const rule = item.customRecur;
      if (!_bkIsRecord(rule)) _bkInvalid();
      if ("days" in rule && !_bkIsWeekdays(rule.days)) _bkInvalid();
      for (const member of ["start", "end"]) {
        if (!_bkIsEmpty(rule[member]) && !_bkIsDate(rule[member])) _bkInvalid();
      }
    }
  }
}

function _bkCheckState(src) {
  if (!_bkIsRecord(src)) _bkInvalid();
  _bkCheckEntityList(src.tasks, 0);
  for (const list of ["goals", "routines", "templates"]) {
    if (list in src) _bkCheckEntityList(src[list], 0);
  }
  for (const n of ["sessions", "sessionCount"]) {
    if (n in src && !_bkIsCount(src[n])) _bkInvalid();
  }
  if ("totalFocusTime" in src && !_bkIsBetween(src.totalFocusTime, 0, _BK_MAX_TOTAL_MINS)) _bkInvalid();
  for (const r of ["monthNotes", "dayRatings"]) {
    if (r in src && !_bkIsRecord(src[r])) _bkInvalid();
  }
  for (const off of ["weekOffset", "monthOffset"]) {
    if (!(off in src)) continue;
    const n = Number(src[off]);
    src[off] = Number.isInteger(n) && Math.abs(n) <= _BK_MAX_OFFSET ? n : 0;
  }
  for (const d of ["selectedDay", "selectedNoteDate"]) {
    if (!_bkIsEmpty(src[d]) && !_bkIsDate(src[d])) _bkInvalid();
  }
  if ("notifications" in src) {
    if (!Array.isArray(src.notifications)) _bkInvalid();
    for (const n of src.notifications) {
      if (!_bkIsRecord(n) || typeof n.title !== "string" || typeof n.msg !== "string") _bkInvalid();
      if (!_bkIsEmpty(n.type) && !_bkIsSafeId(n.type)) _bkInvalid();
    }
  }
  for (const text of ["currentView", "ovTab", "settingsTab"]) {
    if (text in src && typeof src[text] !== "string") _bkInvalid();
  }
  if ("selectedGeneralNote" in src && src.selectedGeneralNote !== null && typeof src.selectedGeneralNote !== "string")
    _bkInvalid();
  if ("generalNotes" in src) {
    if (!Array.isArray(src.generalNotes)) _bkInvalid();
    const ids = new Set();
    for (const note of src.generalNotes) {
      if (!_bkIsRecord(note) || !_bkIsSafeId(note.id) || ids.has(note.id)) _bkInvalid();
      if (typeof note.title !== "string" || typeof note.html !== "string" || typeof note.pinned !== "boolean")
        _bkInvalid();
      if (!_bkIsBetween(note.updatedAt, 0, _BK_MAX_TIME_MS)) _bkInvalid();
      ids.add(note.id);
    }
  }
  if ("monthNotes" in src) {
    for (const [key, value] of Object.entries(src.monthNotes)) {
      if (!_bkIsDate(key) || typeof value !== "string") _bkInvalid();
    }
  }
  if ("focusHistory" in src) {
    if (!Array.isArray(src.focusHistory)) _bkInvalid();
    for (const rec of src.focusHistory) {
      if (!_bkIsRecord(rec) || typeof rec.date !== "string" || !_bkIsBetween(rec.duration, 0, _BK_MAX_SESSION_MINS))
        _bkInvalid();
      if ("durationSecs" in rec && !_bkIsBetween(rec.durationSecs, 0, _BK_MAX_SESSION_MINS * 60)) _bkInvalid();
    }
  }
}

function _bkCheckSettings(s) {
  if (!_bkIsRecord(s)) _bkInvalid();
  if ("customCategories" in s) {
    const cats = s.customCategories;
    if (!Array.isArray(cats)) _bkInvalid();
    for (const c of cats) {
      if (typeof c === "string" && (c.length < 1 || c.length > 160)) _bkInvalid();
    }
    _bkCheckEntityList(
      cats.filter((c) => typeof c !== "string"),
      0,
    );
  }
  if (!_bkIsEmpty(s.accentColor) && !(typeof s.accentColor === "string" && _BK_COLOUR.test(s.accentColor)))
    _bkInvalid();
  if ("language" in s && !_BK_LANGS.includes(s.language)) _bkInvalid();
  for (const n of _BK_SETTING_NUMBERS) {
    if (n in s && !_bkIsBetween(s[n], 0, 10000)) _bkInvalid();
  }
  for (const [n, [low, high]] of Object.entries(_BK_SETTING_RANGES)) {
    if (typeof s[n] === "number" && Number.isFinite(s[n])) s[n] = Math.min(high, Math.max(low, s[n]));
  }
}

/**
 * The document when it is a valid backup (its week and month offsets, and the numbers of its
 * settings, brought into range in place);
 * otherwise throws "Invalid format" (or "Backup too complex" for a hostile shape).
 */
export function validateBackupData(raw) {
  guardBackupValues(raw);
  return _bkCheckDocument(raw);
}

// Every rule of a valid backup, on a document the guard has already walked.
function _bkCheckDocument(raw) {
  if (!_bkIsRecord(raw)) _bkInvalid();
  if (!_bkIsEmpty(raw.signature) && raw.signature !== BACKUP_SIGNATURE) _bkInvalid();
  if (!_bkIsEmpty(raw.version) && !_BK_VERSIONS.includes(raw.version)) _bkInvalid();
  _bkCheckState("state" in raw ? raw.state : raw);
  if ("settings" in raw) _bkCheckSettings(raw.settings);
  return raw;
}

// --- Building ------------------------------------------------------------------------------------

const _BK_LIST_DEFAULTS = ["tasks", "goals", "focusHistory", "generalNotes", "routines", "templates", "notifications"];
const _BK_OBJECT_DEFAULTS = ["monthNotes", "dayRatings"];
const _BK_NUMBER_DEFAULTS = ["sessions", "totalFocusTime", "weekOffset", "monthOffset", "sessionCount"];

export function _bkToday() {
  return today();
}

/** The workspace as exported: every member, the lists, records and counters defaulted. */
export function buildExportState(state) {
  const out = Object.assign({}, _bkIsRecord(state) ? state : {});
  const missing = (v) => v === undefined || v === null || v === "";
  for (const f of _BK_LIST_DEFAULTS) if (missing(out[f])) out[f] = [];
  for (const f of _BK_OBJECT_DEFAULTS) if (missing(out[f])) out[f] = {};
  for (const f of _BK_NUMBER_DEFAULTS) if (missing(out[f])) out[f] = 0;
  if (missing(out.selectedNoteDate)) out.selectedNoteDate = _bkToday();
  if (missing(out.selectedDay)) out.selectedDay = null;
  return out;
}

/** A full backup document around a state and settings (shallow copies). */
export function buildBackupDocument(state, prefs) {
  return {
    signature: BACKUP_SIGNATURE,
    app: "Vesk",
    version: 3,
    exportDate: new Date().toISOString(),
    state: Object.assign({}, state),
    settings: Object.assign({}, prefs),
  };
}

/** Tasks, goals, routines, sessions and day notes of a document (general notes only with `withGeneral`). */
export function backupCounts(doc, withGeneral) {
  const src = _bkIsRecord(doc) && _bkIsRecord(doc.state) ? doc.state : _bkIsRecord(doc) ? doc : {};
  const len = (v) => (Array.isArray(v) ? v.length : 0);
  let notes = _bkIsRecord(src.monthNotes) ? Object.keys(src.monthNotes).length : 0;
  if (withGeneral) notes += len(src.generalNotes);
  return {
    tasks: len(src.tasks),
    goals: len(src.goals),
    routines: len(src.routines),
    sessions: _bkIsCount(src.sessions) ? src.sessions : 0,
    notes,
  };
}

/** A size in bytes as the user reads it: megabytes with one decimal, in the interface's language. */
export function formatBackupSize(bytes) {
  const tag = getLocaleTag();
  const mb = new Intl.NumberFormat(tag, { maximumFractionDigits: 1 }).format(Number(bytes) / (1024 * 1024));
  return _bkText("backup_size_mb", "{size} MB", { size: mb });
}

// --- Pieces --------------------------------------------------------------------------------------

// About this many characters of JSON per piece: the page takes one between two frames.
const _BK_PIECE_CHARS = 256 * 1024;

/**
 * A checked document in pieces small enough to hand over one at a time: first the document with
 * its state's lists and records empty, then their items and members in runs. `joinBackupPiece`
 * puts them back together in order.
 */
export function* backupPieces(doc) {
  const inState = _bkIsRecord(doc.state);
  const src = inState ? doc.state : doc;
  const at = inState ? ["state"] : [];
  const shell = Object.assign({}, doc);
  const shellSrc = inState ? Object.assign({}, src) : shell;
  if (inState) shell.state = shellSrc;
  const runs = [];
  for (const name of Object.keys(src)) {
    const value = src[name];
    if (Array.isArray(value)) shellSrc[name] = [];
    else if (_bkIsRecord(value)) shellSrc[name] = {};
    else continue;
    runs.push(name);
  }
  yield { shell };
  for (const name of runs) {
    const value = src[name];
    const list = Array.isArray(value);
    const names = list ? null : Object.keys(value);
    const count = list ? value.length : names.length;
    let run = list ? [] : {};
    let chars = 0;
    for (let i = 0; i < count; i++) {
      const item = list ? value[i] : value[names[i]];
      if (list) run.push(item);
      else run[names[i]] = item;
      chars += (JSON.stringify(item) || "").length;
      if (chars >= _BK_PIECE_CHARS || i === count - 1) {
        yield { path: at.concat(name), run };
        run = list ? [] : {};
        chars = 0;
      }
    }
  }
}

/** Adds a piece of `backupPieces` to the document being rebuilt; gives the document. */
export function joinBackupPiece(doc, piece) {
  if (piece.shell) return piece.shell;
  let target = doc;
  for (const step of piece.path) target = target[step];
  if (Array.isArray(target)) for (const item of piece.run) target.push(item);
  else Object.assign(target, piece.run);
  return doc;
}
