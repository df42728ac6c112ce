// Application state: the workspace `S` and the preferences `settings`, the working copy of the
// persisted keys ("sv_") held in memory with a best-effort mirror in localStorage, the debounced
// sync of that copy to the host's data file, and the restore of the file's content at start (the
// file is the authority).

import { _hasVeskHost, _veskToast, store } from "./bootstrap.js";
import { EVENTS, dismissPresentedToast, emit, presentConfirm } from "./events.js";
import { activateLocale, hasLocale, t } from "./i18n.js";
import { runSliced } from "./slices.js";
import { createSyncDelta } from "./sync-delta.js";
import { setFirstDayOfWeekReader, today } from "./utils.js";

const _STATE_LANGS = ["pt", "en", "es", "fr"];
const _CLOCK_STYLES = ["minimal", "ring", "zen", "mono"];
const _VIZ_ANIMATIONS = ["off", "static", "wave", "breathe"];
const _WEEK_VIEWS = ["count", "clean", "compact", "full"];
// The accent reaches style sheets as a custom property, where anything else (a url(), say)
// would be fetched or applied as written.
const _HEX_COLOUR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;
const _SYNC_DEBOUNCE_MS = 800;
const _BEFORE_IMPORT_KEY = "vesk_before_import_v3";
// Member names that would reach an object's prototype if copied from stored data.
const _FORBIDDEN_MEMBERS = ["__proto__", "constructor", "prototype"];

const _STATE_LIST_FIELDS = ["tasks", "goals", "routines", "templates", "focusHistory", "generalNotes", "notifications"];
const _STATE_OBJECT_FIELDS = ["monthNotes", "dayRatings"];
const _STATE_NUMBER_FIELDS = ["sessions", "totalFocusTime"];
const _STATE_NULLABLE_NUMBER_FIELDS = ["weekOffset", "monthOffset", "sessionCount"];
// Field -> legacy key of the former one-field-per-key layout.
const _LEGACY_KEYS = {
  tasks: "sv_tasks",
  goals: "sv_goals",
  sessions: "sv_sessions",
  focusHistory: "sv_focus_history",
  totalFocusTime: "sv_total_focus_time",
  generalNotes: "sv_general_notes",
  monthNotes: "sv_month_notes",
  weekOffset: "sv_week_offset",
  monthOffset: "sv_month_offset",
  selectedNoteDate: "sv_selected_note_date",
  selectedDay: "sv_selected_day",
  routines: "sv_routines",
  templates: "sv_templates",
  sessionCount: "sv_session_count",
  notifications: "sv_notifications",
  dayRatings: "sv_day_ratings",
  currentView: "sv_current_view",
  selectedGeneralNote: "sv_selected_general_note",
  ovTab: "sv_ov_tab",
  settingsTab: "sv_settings_tab",
};

function _isPlainObject(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v);
}

function _isPersistedKey(key) {
  return typeof key === "string" && (key.startsWith("sv_") || key === _BEFORE_IMPORT_KEY);
}

export function _todayKey() {
  return today();
}

/** The JSON value stored under `key`; `def` when missing, unparsable or null. */
export function load(key, def) {
  if (_isPersistedKey(key) && _working.has(key)) {
    const value = _workingValue(key);
    return value === null || value === undefined ? def : value;
  }
  let raw;
  try {
    raw = LocalStore.getItem(key);
  } catch (err) {
    return def;
  }
  if (raw === null || raw === undefined) return def;
  try {
    const value = JSON.parse(raw);
    return value === null ? def : value;
  } catch (err) {
    return def;
  }
}

// --- Working copy -------------------------------------------------------------------------------

// The persisted keys live here, not in localStorage: the web view's storage holds only a few
// megabytes (half that once a text leaves Latin-1), far below what the data file takes. An entry
// is { text } as written, { value } as read from the file, or the live workspace after save().
const _LIVE_STATE = Object.freeze({ live: true });
const _working = new Map();
// Keys whose localStorage mirror failed once: the mirror is dropped for them for this run.
const _mirrorDropped = new Set();

function _mirrorSet(key, text) {
  if (_mirrorDropped.has(key)) return;
  try {
    localStorage.setItem(key, text);
  } catch (err) {
    _mirrorDropped.add(key);
    console.warn(
      '[Vesk] local copy of "' + key + '" dropped (the data file keeps it):',
      err && err.name ? err.name : err,
    );
    _mirrorRemove(key);
  }
}

function _mirrorRemove(key) {
  try {
    localStorage.removeItem(key);
  } catch (err) {
    // The mirror is best-effort.
  }
}

// The working copy starts from the mirror left by the previous run. Inside a host the file
// replaces it at the ready event, so the workspace itself is not read from it.
function _seedWorkingCopy() {
  let count = 0;
  try {
    count = localStorage.length;
  } catch (err) {
    return;
  }
  const withHost = _hasVeskHost();
  for (let i = 0; i < count; i++) {
    const key = localStorage.key(i);
    if (!_isPersistedKey(key) || (withHost && key === "sv_state")) continue;
    const text = localStorage.getItem(key);
    if (text !== null) _working.set(key, { text });
  }
}

function _workingValue(key) {
  const entry = _working.get(key);
  if (!entry) return undefined;
  if (entry === _LIVE_STATE) return _stateRecord();
  if (!("value" in entry)) {
    try {
      entry.value = JSON.parse(entry.text);
    } catch (err) {
      entry.value = entry.text;
    }
  }
  return entry.value;
}

function _workingText(key) {
  const entry = _working.get(key);
  if (!entry) return null;
  if (entry === _LIVE_STATE) return JSON.stringify(_stateRecord());
  if (typeof entry.text !== "string")
    entry.text = typeof entry.value === "string" ? entry.value : JSON.stringify(entry.value);
  return entry.text;
}

/**
 * The interface's key-value storage. The persisted keys ("sv_", and the import recovery copy)
 * are read from and written to the working copy, and each write schedules the sync to the data
 * file; localStorage only mirrors them, when it can. Other keys go to localStorage as they are.
 */
export const LocalStore = Object.freeze({
  getItem(key) {
    const name = String(key);
    if (_isPersistedKey(name)) return _workingText(name);
    try {
      return localStorage.getItem(name);
    } catch (err) {
      return null;
    }
  },
  setItem(key, value) {
    const name = String(key);
    const text = String(value);
    if (!_isPersistedKey(name)) {
      localStorage.setItem(name, text);
      return;
    }
    _working.set(name, { text });
    _mirrorSet(name, text);
    _scheduleSync(_SYNC_DEBOUNCE_MS);
  },
  removeItem(key) {
    const name = String(key);
    if (!_isPersistedKey(name)) {
      localStorage.removeItem(name);
      return;
    }
    _working.delete(name);
    _mirrorRemove(name);
    _scheduleSync(_SYNC_DEBOUNCE_MS);
  },
  /** Empties the store, the mirror included, and sends the empty workspace to the file. */
  clear() {
    try {
      localStorage.clear();
    } finally {
      _working.clear();
      _mirrorDropped.clear();
      _scheduleSync(0);
    }
  },
  /** The persisted keys held now. */
  persistedKeys() {
    return Array.from(_working.keys());
  },
});

_seedWorkingCopy();

/**
 * Stores `value` under a persisted key as it stands, no text made now: the sync writes it in
 * slices. Outside a host localStorage is the only other copy, so it is mirrored there.
 */
export function storeValue(key, value) {
  _working.set(key, { value });
  if (_hasVeskHost()) _mirrorRemove(key);
  else _mirrorSet(key, JSON.stringify(value));
  _scheduleSync(_SYNC_DEBOUNCE_MS);
}

/** What a persisted key holds now (null when nothing), to put back later by restoreStoredEntry. */
export function storedEntry(key) {
  return _working.has(key) ? _working.get(key) : null;
}

/** Puts back what storedEntry gave, without writing any text. */
export function restoreStoredEntry(key, entry) {
  if (entry === null) {
    _working.delete(key);
    _mirrorRemove(key);
  } else {
    _working.set(key, entry);
    if ("text" in entry && !("value" in entry) && !_hasVeskHost()) _mirrorSet(key, entry.text);
  }
  _scheduleSync(_SYNC_DEBOUNCE_MS);
}

// --- Settings -----------------------------------------------------------------------------------

function _detectStartLanguage() {
  const stored = load("sv_settings", null);
  if (_isPlainObject(stored) && _STATE_LANGS.includes(stored.language)) return stored.language;
  return _systemLanguage();
}

function _systemLanguage() {
  let system = "";
  try {
    system = String((typeof navigator !== "undefined" && navigator.language) || "").toLowerCase();
  } catch (err) {
    system = "";
  }
  for (const lang of ["pt", "es", "fr", "en"]) {
    if (system.startsWith(lang)) return lang;
  }
  return "pt";
}

const _START_LANGUAGE = _detectStartLanguage();

export const SETTINGS_DEFAULTS = Object.freeze({
  alarmSound: "bell",
  volume: 70,
  showSeconds: true,
  theme: "dark",
  notifsEnabled: true,
  focusStyle: "minimal",
  clockStyle: "minimal",
  vizAnimation: "off",
  accentColor: "#6366f1",
  fontSize: "large",
  customFontSize: 15,
  resolution: "auto",
  customScale: 100,
  noteLayout: "default",
  mainLayout: "default",
  weekView: "compact",
  weekShowRoutines: true,
  weekDense: false,
  uiDensity: "comfortable",
  cardRadius: "modern",
  weekWidthPreset: "normal",
  showTaskDuration: true,
  showTaskBadges: true,
  taskHoverGlow: true,
  reduceMotion: false,
  ambientGlow: true,
  showDailyProgress: true,
  customCategories: Object.freeze([]),
  language: _START_LANGUAGE,
  taskSort: "default",
  defaultFocusMins: 25,
  defaultFocusMode: "timer",
  focusWorkMins: 25,
  focusBreakMins: 5,
  focusLongBreakMins: 15,
  focusCycles: 4,
  focusAutoBreaks: false,
  focusAutoStart: false,
  focusShowTask: true,
  focusShowCount: true,
  focusShowPhase: true,
  clock24h: true,
  clockShowDate: true,
  tickingSound: "off",
  quickAdd: true,
});

/** A fresh, mutable copy of the defaults (the list default is never shared). */
function _copySettingsDefaults() {
  const copy = {};
  for (const [key, value] of Object.entries(SETTINGS_DEFAULTS)) {
    copy[key] = Array.isArray(value) ? value.slice() : value;
  }
  return copy;
}

function _overlay(target, source) {
  if (!_isPlainObject(source)) return target;
  for (const key of Object.keys(source)) {
    if (_FORBIDDEN_MEMBERS.includes(key)) continue;
    target[key] = source[key];
  }
  return target;
}

/** Replaces stored values the interface cannot show by their defaults. */
export function _normalizeSettings(s, fallbackLanguage) {
  if (!_STATE_LANGS.includes(s.language)) s.language = fallbackLanguage;
  if (!_CLOCK_STYLES.includes(s.focusStyle)) s.focusStyle = SETTINGS_DEFAULTS.focusStyle;
  if (!_CLOCK_STYLES.includes(s.clockStyle)) s.clockStyle = SETTINGS_DEFAULTS.clockStyle;
  if (!_VIZ_ANIMATIONS.includes(s.vizAnimation)) s.vizAnimation = SETTINGS_DEFAULTS.vizAnimation;
  if (!_WEEK_VIEWS.includes(s.weekView)) s.weekView = "compact";
  if (typeof s.accentColor !== "string" || !_HEX_COLOUR.test(s.accentColor))
    s.accentColor = SETTINGS_DEFAULTS.accentColor;
  if (!Array.isArray(s.customCategories)) s.customCategories = [];
  if (typeof s.quickAdd !== "boolean") s.quickAdd = SETTINGS_DEFAULTS.quickAdd;
  return s;
}

function _activateLanguage(lang) {
  return activateLocale(lang);
}

export let settings = _normalizeSettings(_overlay(_copySettingsDefaults(), load("sv_settings", {})), _START_LANGUAGE);
setFirstDayOfWeekReader(() => settings.firstDayOfWeek);
if (!_activateLanguage(settings.language) && document.documentElement) {
  document.documentElement.lang = settings.language;
}

export function _persistSettings() {
  LocalStore.setItem("sv_settings", JSON.stringify(settings));
}

// --- Changing preferences -----------------------------------------------------------------------

const _isSettingBool = (v) => typeof v === "boolean";
const _settingOneOf = (list) => (v) => list.includes(v);
const _settingIntIn = (min, max) => (v) => Number.isInteger(v) && v >= min && v <= max;
const _settingNumIn = (min, max) => (v) => typeof v === "number" && Number.isFinite(v) && v >= min && v <= max;
const _SETTING_TEXT_MAX = 200;

function _isTimeZone(v) {
  if (typeof v !== "string" || !v || v.length > 64) return false;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: v });
    return true;
  } catch (err) {
    return false;
  }
}

// What a preference may hold. A field not listed here takes the type of its default; lists that
// a view owns (themes, layouts, sounds) are offered only with their own values by that view.
const _SETTING_RULES = Object.freeze({
  language: _settingOneOf(_STATE_LANGS),
  focusStyle: _settingOneOf(_CLOCK_STYLES),
  clockStyle: _settingOneOf(_CLOCK_STYLES),
  vizAnimation: _settingOneOf(_VIZ_ANIMATIONS),
  weekView: _settingOneOf(_WEEK_VIEWS),
  tickingSound: _settingOneOf(["off", "soft", "mechanical"]),
  defaultFocusMode: _settingOneOf(["timer", "pomodoro"]),
  accentColor: (v) => typeof v === "string" && _HEX_COLOUR.test(v),
  volume: _settingIntIn(0, 100),
  customFontSize: _settingNumIn(8, 40),
  customScale: _settingNumIn(10, 1000),
  focusClockScale: _settingIntIn(60, 160),
  defaultFocusMins: _settingIntIn(1, 1439),
  focusWorkMins: _settingIntIn(1, 180),
  focusBreakMins: _settingIntIn(1, 60),
  focusLongBreakMins: _settingIntIn(1, 120),
  focusCycles: _settingIntIn(1, 12),
  customCategories: Array.isArray,
  // Fields without a default, absent until first set.
  firstDayOfWeek: _settingOneOf(["mon", "sun"]),
  confirmDelete: _isSettingBool,
  soundOnComplete: _isSettingBool,
  timezone: (v) => v === "auto" || _isTimeZone(v),
});

// Why `value` cannot be stored as the preference `key`; "" when it can.
function _settingProblem(key, value) {
  if (_FORBIDDEN_MEMBERS.includes(key)) return '"' + key + '" is not a setting';
  const rule = _SETTING_RULES[key];
  if (rule) return rule(value) ? "" : 'invalid value for "' + key + '": ' + JSON.stringify(value);
  if (!Object.prototype.hasOwnProperty.call(SETTINGS_DEFAULTS, key)) return '"' + key + '" is not a setting';
  const type = typeof SETTINGS_DEFAULTS[key];
  const fits =
    typeof value === type &&
    (type !== "number" || Number.isFinite(value)) &&
    (type !== "string" || (value !== "" && value.length <= _SETTING_TEXT_MAX));
  return fits ? "" : 'invalid value for "' + key + '": ' + JSON.stringify(value);
}

function _sameSetting(a, b) {
  if (a === b) return true;
  return typeof a === "object" && typeof b === "object" && JSON.stringify(a) === JSON.stringify(b);
}

// Stores the whole record and tells the views which fields changed.
function _storeSettings(changed) {
  try {
    _persistSettings();
  } catch (err) {
    console.warn("[Vesk] settings save failed:", err);
    _showSaveError();
    return false;
  }
  emit(EVENTS.settingsChanged, changed);
  return true;
}

/**
 * The one way to change preferences: checks every field of `patch`, and only when all are valid
 * applies them, stores the whole record under "sv_settings" and announces "settings changed"
 * with the names that really changed. Answers { ok, changed } or { ok: false, error }; a refused
 * patch changes nothing.
 */
export function updateSettings(patch) {
  if (!_isPlainObject(patch)) return _refuseSettings("settings must be given as a record");
  for (const [key, value] of Object.entries(patch)) {
    const problem = _settingProblem(key, value);
    if (problem) return _refuseSettings(problem);
  }
  const changed = Object.keys(patch).filter((key) => !_sameSetting(settings[key], patch[key]));
  if (changed.length === 0) return { ok: true, changed };
  for (const key of changed) settings[key] = patch[key];
  return _storeSettings(changed) ? { ok: true, changed } : { ok: false, error: "settings could not be stored" };
}

function _refuseSettings(error) {
  console.warn("[Vesk] settings not changed: " + error);
  return { ok: false, error };
}

/** Puts a whole preferences record in place of the current one (an import, or its undo). */
export function replaceSettings(record) {
  if (!_isPlainObject(record)) return _refuseSettings("settings must be given as a record");
  const names = new Set(Object.keys(settings).concat(Object.keys(record)));
  for (const key of Object.keys(settings)) delete settings[key];
  _overlay(settings, record);
  const changed = [...names].filter((key) => !_FORBIDDEN_MEMBERS.includes(key));
  return _storeSettings(changed) ? { ok: true, changed } : { ok: false, error: "settings could not be stored" };
}

// --- AppState -----------------------------------------------------------------------------------

// The value a field takes when the stored record lacks it, or holds an unusable value.
function _stateFieldValue(field, value) {
  if (_STATE_LIST_FIELDS.includes(field)) return Array.isArray(value) ? value : [];
  if (_STATE_OBJECT_FIELDS.includes(field)) return _isPlainObject(value) ? value : {};
  if (_STATE_NUMBER_FIELDS.includes(field)) return value || 0;
  if (_STATE_NULLABLE_NUMBER_FIELDS.includes(field)) return value === undefined || value === null ? 0 : value;
  switch (field) {
    case "selectedNoteDate":
      return value || _todayKey();
    case "selectedDay":
      return value || null;
    case "currentView":
      return value || "main";
    case "selectedGeneralNote":
      return value || null;
    case "ovTab":
      return value || "week";
    case "settingsTab":
      return value || "general";
    default:
      return value;
  }
}

function _fallbackState() {
  const state = {};
  for (const field of Object.keys(_LEGACY_KEYS)) state[field] = _stateFieldValue(field, undefined);
  return state;
}

function _buildState() {
  const state = {};
  let stored = null;
  try {
    stored = _working.has("sv_state") ? load("sv_state", {}) : null;
  } catch (err) {
    stored = {};
  }
  if (stored === null) {
    // Former layout: one key per field, read only when "sv_state" does not exist at all.
    for (const [field, key] of Object.entries(_LEGACY_KEYS)) {
      state[field] = _stateFieldValue(field, load(key, undefined));
    }
    return state;
  }
  if (!_isPlainObject(stored)) stored = {};
  _overlay(state, stored);
  for (const field of Object.keys(_LEGACY_KEYS)) {
    state[field] = _stateFieldValue(field, stored[field]);
  }
  return state;
}

// Inside a host the workspace comes from the data file at the ready event; the mirror of a
// previous run (possibly of another data folder) is not the workspace.
export const S = _hasVeskHost() ? _fallbackState() : _buildState();

// "sv_state" as stored: every field of `S`, with the view fields' defaults.
function _stateRecord() {
  return Object.assign({}, S, {
    selectedNoteDate: S.selectedNoteDate || _todayKey(),
    currentView: S.currentView || "main",
    selectedGeneralNote: S.selectedGeneralNote || null,
    ovTab: S.ovTab || "week",
    settingsTab: S.settingsTab || "general",
  });
}

/** Marks the workspace changed and schedules the one debounced sync; the sync serialises it. */
export function save() {
  _working.set("sv_state", _LIVE_STATE);
  _scheduleSync(_SYNC_DEBOUNCE_MS);
  return true;
}

// The failure stays on screen until a write succeeds again; then it is out of date and goes.
const _saveErrorToasts = [];

function _showSaveError() {
  const id = _veskToast(
    "error",
    "storage_save_error",
    "Unable to save",
    "storage_save_error_msg",
    "Changes have not been saved to disk yet. Export a backup and check available disk space.",
    0,
  );
  if (id > 0) _saveErrorToasts.push(id);
}

function _clearSaveError() {
  while (_saveErrorToasts.length) {
    const id = _saveErrorToasts.pop();
    dismissPresentedToast(id);
  }
}

// --- File synchronisation -----------------------------------------------------------------------

let _syncTimer = null;
// Set by every change of a persisted key, cleared when a snapshot is built: hiding the window
// writes the file only when it has something new.
let _changedSinceSync = false;
let _syncQueue = Promise.resolve();
let _saveErrorShown = false;
let _writesInFlight = 0;
let _leaveSaveText = ""; // the snapshot last sent in a request outliving the page
// Set when the stored workspace has arrived from the host; until then localStorage holds the
// previous run's copy, which must never be sent over the file.
let _hostDataArrived = false;

// Where the page can say when it is idle, the debounced sync waits out most of the debounce and
// then for an idle moment, at the latest when the debounce ends: its serialisation never lands
// in the middle of a frame's work, and the file is still written within the debounce.
const _SYNC_IDLE_WINDOW_MS = 200;
let _syncIdle = null;

function _idleCallbacks() {
  return typeof requestIdleCallback === "function" && typeof cancelIdleCallback === "function";
}

function _cancelScheduledSync() {
  if (_syncTimer !== null) {
    clearTimeout(_syncTimer);
    _syncTimer = null;
  }
  if (_syncIdle !== null) {
    if (_idleCallbacks()) cancelIdleCallback(_syncIdle);
    _syncIdle = null;
  }
}

export function _syncScheduled() {
  return _syncTimer !== null || _syncIdle !== null;
}

function _scheduleSync(ms) {
  _changedSinceSync = true;
  _cancelScheduledSync();
  const atIdle = ms > _SYNC_IDLE_WINDOW_MS && _idleCallbacks();
  _syncTimer = setTimeout(
    () => {
      _syncTimer = null;
      if (!atIdle) {
        _syncAllToFile();
        return;
      }
      _syncIdle = requestIdleCallback(
        () => {
          _syncIdle = null;
          _syncAllToFile();
        },
        { timeout: _SYNC_IDLE_WINDOW_MS },
      );
    },
    atIdle ? ms - _SYNC_IDLE_WINDOW_MS : ms,
  );
}

// Every persisted key with its value: the workspace straight from memory (the transport
// serialises it once), the others as parsed, or as their text when it does not parse.
export function _buildSnapshot() {
  const snapshot = {};
  for (const key of _working.keys()) snapshot[key] = _workingValue(key);
  return snapshot;
}

// Outside a host localStorage is the only place the workspace survives a reload.
function _mirrorWorkspace() {
  if (_hasVeskHost() || _working.get("sv_state") !== _LIVE_STATE) return;
  _mirrorSet("sv_state", JSON.stringify(_stateRecord()));
}

// The snapshot the data file holds, so a sync sends only what changed since (null outside a
// host that offers it: every sync then sends everything).
let _syncDelta = null;
let _revisionCount = 0;
const _REVISION_PREFIX = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2, 10) + "-";

function _deltaTracker() {
  if (!_syncDelta && typeof store.patch === "function") _syncDelta = createSyncDelta();
  return _syncDelta;
}

// A name no earlier snapshot of any page had.
function _nextRevision() {
  return _REVISION_PREFIX + ++_revisionCount;
}

// Sends `snapshot` whole; the file then knows it by a new name. Its text is written in slices:
// a large workspace never holds the page for the whole serialisation.
async function _writeWhole(snapshot) {
  const delta = _deltaTracker();
  if (!delta) return store.setAll(snapshot);
  const described = await runSliced(delta.describeSteps(snapshot));
  const revision = _nextRevision();
  delta.accept(described.next, revision);
  const ok = await store.setAll(described.text, revision);
  if (ok !== true) delta.reset();
  return ok;
}

// The write of `snapshot`: its changes when the file holds the snapshot they were made against,
// otherwise (or when the host refuses them) the whole workspace as it is by then.
async function _writeSnapshot(snapshot) {
  const delta = _deltaTracker();
  let change = null;
  try {
    change = delta ? await runSliced(delta.diffSteps(snapshot)) : null;
  } catch (err) {
    change = null;
  }
  if (!change) return _writeWhole(snapshot);
  const base = delta.revision;
  const revision = _nextRevision();
  delta.accept(change.next, revision);
  const ok = await store.patch(base, revision, change.edits);
  return ok === true ? true : _writeWhole(_buildSnapshot());
}

/**
 * Sends every persisted key to the host (the changes since the last write when it can), after
 * any write still in flight. The keys are taken now; the workspace's records are compared and
 * serialised when the write's turn comes, in slices.
 */
export function _syncAllToFile() {
  _cancelScheduledSync();
  _changedSinceSync = false;
  let snapshot;
  try {
    snapshot = _buildSnapshot();
    _mirrorWorkspace();
    if (store.readFailed || !_hostDataArrived) return Promise.resolve(false);
  } catch (err) {
    console.warn("[Vesk] sync failed:", err);
    _showSaveError();
    return Promise.resolve(false);
  }
  _writesInFlight++;
  const run = _syncQueue
    .then(() => _writeSnapshot(snapshot))
    .finally(() => {
      _writesInFlight--;
    })
    .then((ok) => {
      if (ok === true) {
        _saveErrorShown = false;
        _clearSaveError();
        return true;
      }
      _changedSinceSync = true; // not written: the next hide tries again
      if (_hasVeskHost() && !_saveErrorShown) {
        _saveErrorShown = true;
        _showSaveError();
      }
      return false;
    })
    .catch((err) => {
      console.warn("[Vesk] sync failed:", err);
      _showSaveError();
      return false;
    });
  _syncQueue = run;
  return run;
}

// --- Restore from the data file -----------------------------------------------------------------

const _RESTORE_IF_TRUTHY = [
  "monthNotes",
  "selectedNoteDate",
  "currentView",
  "selectedGeneralNote",
  "ovTab",
  "settingsTab",
];

function _restoreStateRecord(stored) {
  for (const key of Object.keys(stored)) {
    if (_FORBIDDEN_MEMBERS.includes(key)) continue;
    const value = stored[key];
    if (_STATE_LIST_FIELDS.includes(key)) {
      if (Array.isArray(value)) S[key] = value;
    } else if (_RESTORE_IF_TRUTHY.includes(key)) {
      if (value) S[key] = value;
    } else if (key === "dayRatings") {
      if (_isPlainObject(value)) S[key] = value;
    } else {
      // The counters, offsets and selectedDay whenever present; other members are kept as they are.
      S[key] = value;
    }
  }
}

function _applyFileSettings(storedSettings, fallbackLanguage) {
  const restored = _overlay(_copySettingsDefaults(), storedSettings);
  // A record without a language is shown in English, and says so, so the list matches.
  const lang = storedSettings.language || "en";
  if (_STATE_LANGS.includes(lang)) {
    restored.language = lang;
    _activateLanguage(lang);
  }
  settings = _normalizeSettings(restored, fallbackLanguage);
}

// Inside a host the file is the whole truth. The mirror may belong to another data folder (the
// browser mode keeps one storage per address), so none of it may reach the workspace or the file.
function _replaceWorkingCopyWithFile(data) {
  _working.clear();
  _mirrorDropped.clear();
  for (const [key, value] of Object.entries(data)) {
    if (_isPersistedKey(key)) _working.set(key, typeof value === "string" ? { text: value } : { value });
  }
  let stale = [];
  try {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (_isPersistedKey(key) && key !== "sv_settings") stale.push(key);
    }
  } catch (err) {
    stale = [];
  }
  for (const key of stale) _mirrorRemove(key);
  // Only the preferences are mirrored: they colour and word the window before the file arrives.
  if (_working.has("sv_settings")) _mirrorSet("sv_settings", _workingText("sv_settings"));
  else _mirrorRemove("sv_settings");
  if (!_isPlainObject(load("sv_settings", null))) {
    const system = _systemLanguage();
    settings = _normalizeSettings(_copySettingsDefaults(), system);
    settings.language = system;
    _activateLanguage(system);
  }
}

/** Overwrites the working copy and both records with the data file's content. */
export function _restoreFromFile() {
  try {
    const data = _isPlainObject(store.initialData) ? store.initialData : {};
    const fromHost = _hasVeskHost() && !store.readFailed;
    if (fromHost) _replaceWorkingCopyWithFile(data);
    if (Object.keys(data).length === 0) return;
    let written = 0;
    for (const [key, value] of Object.entries(data)) {
      if (!_isPersistedKey(key)) continue;
      if (!fromHost) {
        _working.set(key, typeof value === "string" ? { text: value } : { value });
        _mirrorSet(key, typeof value === "string" ? value : JSON.stringify(value));
      }
      written++;
    }
    if (written === 0) return;

    const storedSettings = load("sv_settings", null);
    if (_isPlainObject(storedSettings))
      _applyFileSettings(storedSettings, fromHost ? _systemLanguage() : _START_LANGUAGE);
    if (!("sv_state" in data) && Object.values(_LEGACY_KEYS).some((key) => key in data)) {
      // A file in the former one-key-per-field layout is the authority too: rebuild from it, or
      // the first save would hide its tasks behind an empty "sv_state".
      for (const [field, key] of Object.entries(_LEGACY_KEYS)) {
        S[field] = _stateFieldValue(field, load(key, undefined));
      }
    } else {
      const storedState = load("sv_state", null);
      if (_isPlainObject(storedState)) _restoreStateRecord(storedState);
    }
  } catch (err) {
    store.readFailed = true;
    _veskToast(
      "error",
      "storage_load_error",
      "Loading your data",
      "storage_load_error_msg",
      "Reading is taking longer than expected. Please wait before closing the application.",
      0,
    );
    console.warn("[Vesk] _restoreFromFile error:", err);
  }
}

/** The interface never expires old data on its own. */
function cleanupOldData() {}

// --- Clear and reset ----------------------------------------------------------------------------

function _resetStateFields() {
  Object.assign(S, {
    tasks: [],
    goals: [],
    routines: [],
    templates: [],
    focusHistory: [],
    generalNotes: [],
    notifications: [],
    sessionCount: 0,
    sessions: 0,
    totalFocusTime: 0,
    weekOffset: 0,
    monthOffset: 0,
    monthNotes: {},
    dayRatings: {},
    selectedNoteDate: _todayKey(),
    selectedDay: null,
    selectedGeneralNote: null,
    currentView: "main",
    ovTab: "week",
    settingsTab: "general",
  });
}

/** Switches the interface language for the user and remembers it. */
export function changeLanguage(lang) {
  if (!hasLocale(lang)) return;
  activateLocale(lang);
  updateSettings({ language: lang });
  emit(EVENTS.languageChanged, lang);
}

export const setAppLanguage = changeLanguage;

/** Asks, then removes every stored key and resets the workspace and the preferences. */
export function clearAllData() {
  presentConfirm({
    type: "danger",
    title: t("clear_title"),
    msg: t("clear_msg"),
    okLabel: t("clear_btn"),
    onOk: _clearAllDataConfirmed,
  });
}

function _clearAllDataConfirmed() {
  try {
    LocalStore.clear();
  } catch (err) {
    console.warn("[Vesk] clear failed:", err);
  }
  _resetStateFields();
  Object.assign(settings, _copySettingsDefaults());
  try {
    _persistSettings();
  } catch (err) {
    console.warn("[Vesk] settings save failed:", err);
    _showSaveError();
  }
  save();
  emit(EVENTS.dataCleared);
  _veskToast(
    "info",
    "clear_ok",
    "Data cleared",
    "clear_ok_msg",
    "All data and settings have been reset to default.",
    5000,
  );
}

/** Asks, then puts every preference back to its default and applies them. */
export function resetSettingsToDefaults() {
  presentConfirm({
    type: "warn",
    title: t("settings_reset_title"),
    msg: t("settings_reset_msg"),
    okLabel: t("settings_reset_btn"),
    onOk: _resetSettingsConfirmed,
  });
}

function _resetSettingsConfirmed() {
  settings = _copySettingsDefaults();
  try {
    _persistSettings();
  } catch (err) {
    console.warn("[Vesk] settings save failed:", err);
    _showSaveError();
  }
  emit(EVENTS.settingsReset);
  _veskToast("success", "settings_reset_ok", "Settings reset successfully!", "", "", 5000);
}

// --- Wiring ---------------------------------------------------------------------------------------

document.addEventListener(
  "host-bridge-ready",
  () => {
    _hostDataArrived = true;
    _restoreFromFile();
    cleanupOldData();
  },
  { once: true },
);

function _flushNotesNow() {
  emit(EVENTS.flushRequested);
}

// Hidden to the tray or minimised: write what is pending now, the window may not come back.
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState !== "hidden") return;
  _flushNotesNow();
  if (_changedSinceSync) _syncAllToFile();
});

// --- Leaving the page (browser mode) -------------------------------------------------------------
// A reload or a closed tab ends the page before the debounce fires, and the browser cancels the
// requests of a page that is gone. The last snapshot therefore goes out at once, in a request the
// browser completes anyway. One too big for such a request cannot be sent after the page is gone:
// then the browser is asked to hold the page (its "leave site?" question) while it is written.

/** Sends the last snapshot in a request that outlives the page; false when that was not possible. */
function _syncOnLeave() {
  _flushNotesNow();
  if (store.readFailed || !_hostDataArrived) return true;
  if (!_syncScheduled() && _writesInFlight === 0) return true; // everything is on its way or saved
  if (typeof store.setAllOnLeave !== "function") return false;
  let snapshot;
  let text;
  try {
    snapshot = _buildSnapshot();
    text = JSON.stringify(snapshot);
  } catch (err) {
    console.warn("[Vesk] sync failed:", err);
    return false;
  }
  if (text === _leaveSaveText) return true; // beforeunload already sent this, pagehide follows
  if (store.setAllOnLeave(snapshot) !== true) return false;
  if (_syncDelta) _syncDelta.reset(); // the file no longer holds a snapshot this page named
  _leaveSaveText = text;
  _cancelScheduledSync();
  return true;
}

window.addEventListener("beforeunload", (event) => {
  if (!store.savesOnLeave || _syncOnLeave()) return;
  _syncAllToFile();
  event.preventDefault();
  event.returnValue = "";
});
window.addEventListener("pagehide", () => {
  if (!store.savesOnLeave || _syncOnLeave()) return;
  _syncAllToFile();
});
