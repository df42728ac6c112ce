// mergeBackups: joins this device's workspace with a received one. Records are matched by their
// keys, fields that differ are conflicts settled by the chosen side, focus records and
// notifications are deduplicated. Pure logic over plain JSON values (no DOM). The walk is a
// generator, so the import's dialog runs it in slices (`mergeBackupsSteps`) on large workspaces.

import { t } from "../core/i18n.js";
import { runWhole } from "../core/slices.js";
import { BACKUP_MAX_DEPTH, BACKUP_SIGNATURE, guardBackupValuesSteps } from "./backup-data.js";

const _MG_PATH_MAX = ["state.sessions", "state.totalFocusTime"];

function _mgIsRecord(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}

function _mgFail(key, english) {
  throw new Error(t(key, english));
}

/** JSON text with every object's members sorted: two values are equal when these are. */
function backupCanonical(value) {
  if (Array.isArray(value))
    return "[" + value.map((v) => (v === undefined ? "null" : backupCanonical(v))).join(",") + "]";
  if (_mgIsRecord(value)) {
    const keys = Object.keys(value)
      .filter((k) => value[k] !== undefined)
      .sort();
    return "{" + keys.map((k) => JSON.stringify(k) + ":" + backupCanonical(value[k])).join(",") + "}";
  }
  const text = JSON.stringify(value);
  return text === undefined ? "null" : text;
}

// The same answer as comparing canonical forms, without building them: stops at the first difference.
function _mgEqual(a, b) {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") {
    return typeof a !== "object" && typeof b !== "object" && JSON.stringify(a) === JSON.stringify(b);
  }
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) {
      const x = a[i] === undefined ? null : a[i];
      const y = b[i] === undefined ? null : b[i];
      if (!_mgEqual(x, y)) return false;
    }
    return true;
  }
  const ka = Object.keys(a).filter((k) => a[k] !== undefined);
  const kb = Object.keys(b).filter((k) => b[k] !== undefined);
  if (ka.length !== kb.length) return false;
  for (const k of ka) {
    if (!Object.prototype.hasOwnProperty.call(b, k) || !_mgEqual(a[k], b[k])) return false;
  }
  return true;
}

// _mgEqual with a pause after each item of the two outer levels (a whole list of tasks).
function* _mgEqualSteps(a, b, levels) {
  if (levels <= 0 || a === null || b === null || typeof a !== "object" || typeof b !== "object") return _mgEqual(a, b);
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) {
      const x = a[i] === undefined ? null : a[i];
      const y = b[i] === undefined ? null : b[i];
      if (!(yield* _mgEqualSteps(x, y, levels - 1))) return false;
      yield;
    }
    return true;
  }
  const ka = Object.keys(a).filter((k) => a[k] !== undefined);
  const kb = Object.keys(b).filter((k) => b[k] !== undefined);
  if (ka.length !== kb.length) return false;
  for (const k of ka) {
    if (!Object.prototype.hasOwnProperty.call(b, k) || !(yield* _mgEqualSteps(a[k], b[k], levels - 1))) return false;
    yield;
  }
  return true;
}

function _mgFocusTaskPart(item) {
  const task =
    typeof item.taskId === "string" || typeof item.taskId === "number"
      ? item.taskId
      : typeof item.taskName === "string"
        ? item.taskName
        : "";
  return String(item.date) + "|" + String(task || "");
}

function _mgHasSession(item) {
  return (
    _mgIsRecord(item) &&
    item.mobileSessionId !== undefined &&
    item.mobileSessionId !== null &&
    item.mobileSessionId !== ""
  );
}

/** The function giving each item's key when the array is keyed, else null (one field). */
function _mgKeyOf(field, a, b) {
  const items = a.concat(b);
  if (items.every((x) => _mgIsRecord(x) && typeof x.id === "string")) return (x) => "id:" + x.id;
  if (
    field === "customCategories" &&
    items.every((x) => typeof x === "string" || (_mgIsRecord(x) && typeof x.id === "string"))
  ) {
    return (x) => "cat:" + (typeof x === "string" ? x : x.id);
  }
  if (field === "focusHistory" && items.every(_mgIsRecord)) {
    return (x) => (_mgHasSession(x) ? "session:" + x.mobileSessionId : "focus:" + _mgFocusTaskPart(x));
  }
  if (field === "notifications") return (x) => "notice:" + backupCanonical(x);
  return null;
}

// `maxVisits`: a bound from the values of both sides; a walk of real data stays far below it.
function _mgWalker(prefer, maxVisits) {
  const conflicts = new Set();
  let added = 0;
  let visits = 0;

  function* mergeKeyed(a, b, path, field, keyOf, depth) {
    const out = a.slice();
    const byKey = new Map();
    const byDay = new Map(); // focus records: date|task -> index, the stand-in for a missing key
    const index = (item, i) => {
      const key = keyOf(item);
      if (!byKey.has(key)) byKey.set(key, i);
      if (field === "focusHistory") {
        const day = _mgFocusTaskPart(item);
        if (!byDay.has(day)) byDay.set(day, []);
        byDay.get(day).push(i);
      }
    };
    out.forEach(index);
    for (const item of b) {
      const key = keyOf(item);
      let at = byKey.has(key) ? byKey.get(key) : -1;
      if (at < 0 && field === "focusHistory") {
        const candidates = byDay.get(_mgFocusTaskPart(item)) || [];
        const stand = candidates.find((i) => !(_mgHasSession(out[i]) && _mgHasSession(item)));
        if (stand !== undefined) at = stand;
      }
      if (at >= 0) {
        out[at] = yield* walk(out[at], item, path + "[" + key + "]", depth + 1);
      } else {
        out.push(item);
        index(item, out.length - 1);
        added++;
      }
      yield;
    }
    return out;
  }

  function* walk(a, b, path, depth) {
    visits++;
    if (visits > maxVisits || depth > BACKUP_MAX_DEPTH) _mgFail("backup_err_too_complex", "Backup too complex");
    if (b === undefined) return a;
    if (a === undefined) {
      added++;
      return b;
    }
    if (yield* _mgEqualSteps(a, b, 2)) return a;
    if (Array.isArray(a) && Array.isArray(b)) {
      const field = path.slice(path.lastIndexOf(".") + 1);
      const keyOf = _mgKeyOf(field, a, b);
      if (keyOf) return yield* mergeKeyed(a, b, path, field, keyOf, depth);
    } else if (_mgIsRecord(a) && _mgIsRecord(b)) {
      const out = {};
      for (const k of Object.keys(a)) out[k] = yield* walk(a[k], b[k], path + "." + k, depth + 1);
      for (const k of Object.keys(b)) {
        if (!Object.prototype.hasOwnProperty.call(a, k))
          out[k] = yield* walk(undefined, b[k], path + "." + k, depth + 1);
      }
      return out;
    }
    if (_MG_PATH_MAX.includes(path) && typeof a === "number" && typeof b === "number") return Math.max(a, b);
    conflicts.add(path);
    return prefer === "incoming" ? b : a;
  }

  return {
    walk,
    result: () => ({ conflicts: Array.from(conflicts), added }),
  };
}

/**
 * Merges `incoming` into `local` (each { state, settings }); `prefer` ("local" or "incoming")
 * settles fields that differ. Returns { document, conflicts, added }.
 */
export function mergeBackups(local, incoming, prefer) {
  return runWhole(mergeBackupsSteps(local, incoming, prefer));
}

/** mergeBackups as steps, for runSliced. */
export function* mergeBackupsSteps(local, incoming, prefer) {
  if (prefer !== "local" && prefer !== "incoming") _mgFail("backup_err_policy", "Invalid conflict policy");
  const lo = _mgIsRecord(local) ? local : {};
  const inc = _mgIsRecord(incoming) ? incoming : {};
  const values = (yield* guardBackupValuesSteps(lo)) + (yield* guardBackupValuesSteps(inc));
  const walker = _mgWalker(prefer, 2 * values + 16);
  const state = yield* walker.walk(lo.state, inc.state, "state", 0);
  const prefs = yield* walker.walk(lo.settings, _mgIsRecord(inc.settings) ? inc.settings : {}, "settings", 0);
  if (_mgIsRecord(state)) {
    const history = Array.isArray(state.focusHistory) ? state.focusHistory : [];
    const sessions = typeof state.sessions === "number" && Number.isFinite(state.sessions) ? state.sessions : 0;
    state.sessions = Math.max(sessions, history.length);
    let total = 0;
    for (const rec of history) {
      if (rec && typeof rec.duration === "number" && Number.isFinite(rec.duration)) total += rec.duration;
    }
    const own =
      typeof state.totalFocusTime === "number" && Number.isFinite(state.totalFocusTime) ? state.totalFocusTime : 0;
    state.totalFocusTime = Math.max(own, total);
  }
  const document = {
    signature: BACKUP_SIGNATURE,
    app: "Vesk",
    version: 3,
    exportDate: new Date().toISOString(),
    state,
    settings: prefs,
  };
  return Object.assign({ document }, walker.result());
}
