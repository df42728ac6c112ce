// Backups entering and leaving the program: `exportData` offers the workspace as a
// "vesk-backup-YYYYMMDD.vesk" download; `importData` reads a file (or a received text), validates
// it, lets the user choose, asks, keeps the recovery copy and rolls everything back on failure.
import { initCustomSelects, rebuildAllCustomSelects } from "../controls/customselect.js";
import { _callGuarded, _hasVeskHost } from "../core/bootstrap.js";
import { tPlural } from "../core/i18n.js";
import {
  _normalizeSettings,
  _syncAllToFile,
  changeLanguage,
  replaceSettings,
  restoreStoredEntry,
  S,
  save,
  settings,
  SETTINGS_DEFAULTS,
  storeValue,
  storedEntry,
} from "../core/state.js";
import { jsonByteSizeSteps, jsonCopySteps, runSliced } from "../core/slices.js";
import { showConfirm } from "../core/ui.js";
import { pushUndoEntry } from "../core/undo.js";
import { offerDownload } from "../core/utils.js";
import { ALARM_SOUND_IDS, TICK_SOUNDS } from "../focus/audio.js";
import { renderGoals } from "../goals/goals-view.js";
import { renderGeneralNotes, selectGeneralNote } from "../notes/general-notes.js";
import { flushNoteSave, sanitizeNoteHtml } from "../notes/notes.js";
import { renderRoutines } from "../routines/routines-view.js";
import {
  applyFontSize,
  applyResolutionScale,
  applyTheme,
  applyVisualPreferences,
  setAccentColor,
} from "../settings/appearance.js";
import { loadSettings, renderAllSettingsGrids } from "../settings/settings-view.js";
import {
  CARD_RADII,
  FONT_SIZES,
  RESOLUTION_ORDER,
  THEME_PALETTES,
  WEEK_WIDTHS,
  _AP_DENSITIES,
  _AP_MAIN_LAYOUTS,
  _AP_NOTE_LAYOUTS,
} from "../settings/themes.js";
import { refreshCategoryLookups, refreshCategorySelects, renderCustomCategories } from "../tasks/categories.js";
import { updateGoalsSelect } from "../tasks/task-form.js";
import { TASK_SORT_MODES } from "../tasks/tasks.js";
import { renderToday } from "../tasks/today.js";
import { renderWeekGrid } from "../tasks/week-grid.js";
import {
  BACKUP_MAX_BYTES,
  BACKUP_SIGNATURE,
  _BK_FORBIDDEN,
  _bkIsRecord,
  _bkText,
  _bkToday,
  backupCounts,
  buildBackupDocument,
  buildExportState,
  formatBackupSize,
  joinBackupPiece,
  readBackupDocument,
  validateBackupDataSteps,
} from "./backup-data.js";
import { backupImportText, chooseBackupImport } from "./import-choice.js";
import { lastToastId, showToast } from "../core/toast.js";
import { renderAll, scheduleRender } from "../core/frame.js";

export const BACKUP_RECOVERY_KEY = "vesk_before_import_v3";
const _BK_STYLE_CHOICES = {
  focusStyle: ["minimal", "ring", "zen", "mono"],
  clockStyle: ["minimal", "ring", "zen", "mono"],
  vizAnimation: ["off", "static", "wave", "breathe"],
};
let _bkFileInput = null;

function _bkFlushNotes() {
  _callGuarded("flushNoteSave", flushNoteSave);
}

function _bkDeepCopy(value) {
  return JSON.parse(JSON.stringify(value));
}

function _bkToast(type, titleKey, titleEnglish, msg, ms) {
  showToast(type, _bkText(titleKey, titleEnglish), msg, ms);
}

export function _bkImportError(err) {
  // A failed write is told in the language in force now, not the one of the rolled-back document.
  const text = err && err.storageWrite ? _bkSaveErrorText() : err && err.message ? err.message : String(err);
  // A file that is fine but does not fit says so whole, not as an invalid file.
  const msg = err && err.noRoom ? text : _bkText("import_error_msg", "Invalid file: {err}", { err: text });
  _bkToast("error", "import_error", "Import error", msg, err && err.noRoom ? 12000 : 8000);
}

// --- Export -------------------------------------------------------------------------------------

/** The workspace and preferences as a backup document. */
function buildExportDocument() {
  return buildBackupDocument(buildExportState(S), settings);
}

export function exportData() {
  _bkFlushNotes();
  let doc;
  let text;
  try {
    doc = buildExportDocument();
    text = JSON.stringify(doc, null, 2);
  } catch (err) {
    console.warn("[Vesk] export failed:", err);
    _bkToast("error", "export_error", "Export error", String(err && err.message ? err.message : err), 8000);
    return false;
  }
  const stamp = _bkToday().replace(/-/g, "");
  offerDownload("vesk-backup-" + stamp + ".vesk", text, "application/json");
  const counts = backupCounts(doc, true);
  _bkToast(
    "success",
    "export_ok",
    "Data exported",
    _bkText("export_ok_msg", "{tasks}, {goals}, {routines}, {sessions} and {notes} saved.", _bkCountPhrases(counts)),
    5000,
  );
  return true;
}

// --- Progress of a long import ------------------------------------------------------------------

const _BK_PROGRESS_TEXTS = {
  reading: "Reading the backup…",
  checking: "Checking the backup…",
  comparing: "Comparing it with your data…",
  applying: "Applying the backup…",
  saving: "Saving your data…",
};
const _BK_SLICE_MS = 40;
let _bkProgressEl = null;

/** Shows how far a backup's import has come: its phase and a fraction from 0 to 1. */
function showBackupProgress(phase, fraction) {
  if (!_bkProgressEl || !_bkProgressEl.isConnected) {
    _bkProgressEl = document.createElement("div");
    _bkProgressEl.className = "modal-overlay backup-progress-overlay";
    _bkProgressEl.id = "backup-progress";
    _bkProgressEl.innerHTML =
      '<div class="modal backup-progress" role="status" aria-live="polite">' +
      '<p class="backup-progress-text" id="backup-progress-text"></p>' +
      '<progress class="backup-progress-bar" id="backup-progress-bar" max="100" value="0"></progress></div>';
    document.body.appendChild(_bkProgressEl);
  }
  const text = _bkText("backup_progress_" + phase, _BK_PROGRESS_TEXTS[phase] || phase);
  const line = _bkProgressEl.querySelector("#backup-progress-text");
  if (line.textContent !== text) line.textContent = text;
  _bkProgressEl.querySelector("#backup-progress-bar").value = Math.round(Math.max(0, Math.min(1, fraction)) * 100);
}

function hideBackupProgress() {
  if (_bkProgressEl) _bkProgressEl.remove();
  _bkProgressEl = null;
}

/** Hands the page back to the browser for a moment: it paints and takes input. */
function _bkBreathe() {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** A pause for long work: breathes when the current slice has run long enough. */
function _bkPacer(phase) {
  let since = Date.now();
  return async (fraction) => {
    if (Date.now() - since < _BK_SLICE_MS) return;
    showBackupProgress(phase, fraction);
    await _bkBreathe();
    since = Date.now();
  };
}

// --- Import: reading and asking -----------------------------------------------------------------

/** With a text (a received workspace or the recovery copy): imports it. Without: asks for a file. */
export function importData(text) {
  if (typeof text === "string") return _bkImportText(text);
  _bkPickFile();
  return Promise.resolve(false);
}

function _bkPickFile() {
  if (!_bkFileInput || !_bkFileInput.isConnected) {
    _bkFileInput = document.createElement("input");
    _bkFileInput.type = "file";
    _bkFileInput.accept = ".vesk,.json,application/json";
    _bkFileInput.className = "hidden";
    _bkFileInput.id = "backup-file-input";
    _bkFileInput.addEventListener("change", () => {
      const file = _bkFileInput.files && _bkFileInput.files[0];
      _bkFileInput.value = "";
      if (file) importBackupFile(file);
    });
    document.body.appendChild(_bkFileInput);
  }
  _bkFileInput.click();
}

function _bkTooLarge(bytes) {
  const vars = { size: formatBackupSize(bytes), limit: formatBackupSize(BACKUP_MAX_BYTES) };
  return _bkText("import_err_too_large", "The file is too large ({size}). A backup can be up to {limit}.", vars);
}

/** Imports a picked file; one over the size limit is refused by its size, before it is read. */
async function importBackupFile(file) {
  if (!(Number(file.size) <= BACKUP_MAX_BYTES)) {
    _bkToast("error", "import_error", "Import error", _bkTooLarge(file.size), 8000);
    return false;
  }
  return _bkImportFrom({ file });
}

function _bkImportText(text) {
  // A received text has no file size to check first; its length is at most its size in bytes.
  if (text.length > BACKUP_MAX_BYTES) {
    _bkImportError(new Error(_bkTooLarge(text.length)));
    return Promise.resolve(false);
  }
  return _bkImportFrom({ text });
}

function _bkReadError() {
  _bkToast(
    "error",
    "import_read_error",
    "File read error",
    _bkText("import_read_error_msg", "Could not read the file."),
    8000,
  );
}

// An error of the reading, worded in the interface's language.
function _bkWorded(error) {
  return new Error(error.key ? _bkText(error.key, error.english) : error.message);
}

/**
 * Reads and checks a backup in a worker, so the page keeps painting: resolves to the document,
 * rebuilt from its pieces as they arrive, or null when the page cannot start the worker.
 */
function _bkReadInWorker(input) {
  let worker;
  try {
    worker = new Worker("dist/backup-worker.js");
  } catch (err) {
    console.warn("[Vesk] backup reader unavailable:", err);
    return Promise.resolve(null);
  }
  return new Promise((resolve, reject) => {
    let doc = null;
    let started = false;
    const end = () => worker.terminate();
    worker.onmessage = (event) => {
      const data = event.data || {};
      started = true;
      if (data.progress !== undefined) showBackupProgress("checking", 0.9 * data.progress);
      else if (data.piece) doc = joinBackupPiece(doc, data.piece);
      else if (data.done) {
        end();
        resolve(doc);
      } else if (data.error) {
        end();
        reject(data.error.read ? Object.assign(new Error(data.error.message), { read: true }) : _bkWorded(data.error));
      }
    };
    // A worker that could not load (no script, a policy) reads nothing: the page reads it then.
    worker.onerror = (event) => {
      if (event && typeof event.preventDefault === "function") event.preventDefault();
      end();
      if (started) reject(new Error(String((event && event.message) || "backup reader failed")));
      else resolve(null);
    };
    worker.postMessage(input);
  });
}

// The page's own reading, in slices, where no worker can run.
async function _bkReadHere(input) {
  let text = input.text;
  if (input.file) {
    try {
      text = await input.file.text();
    } catch (err) {
      throw Object.assign(err instanceof Error ? err : new Error(String(err)), { read: true });
    }
  }
  return readBackupDocument(text, _bkPacer("checking"));
}

async function _bkImportFrom(input) {
  let doc;
  try {
    showBackupProgress(input.file ? "reading" : "checking", 0);
    await _bkBreathe();
    doc = typeof Worker === "function" ? await _bkReadInWorker(input) : null;
    if (!doc) doc = await _bkReadHere(input);
    showBackupProgress("comparing", 0.9);
    await _bkBreathe();
  } catch (err) {
    hideBackupProgress();
    if (err && err.read) {
      console.warn("[Vesk] backup read failed:", err);
      _bkReadError();
    } else {
      _bkImportError(err);
    }
    return false;
  }
  const counts = backupCounts(doc, false);
  return new Promise((resolve) => {
    const proceed = async (chosen, mode) => {
      let valid = chosen;
      try {
        // The received document was checked above; a merged one is new and is checked here.
        if (chosen !== doc) valid = await runSliced(validateBackupDataSteps(chosen));
      } catch (err) {
        _bkImportError(err);
        resolve(false);
        return;
      }
      _bkConfirm(valid, mode, counts, resolve);
    };
    // The progress stays until the choice is on screen (comparing a large workspace takes a while).
    chooseBackupImport(doc, proceed, () => resolve(false)).finally(hideBackupProgress);
  });
}

// Each count as a phrase in the form its number takes ("1 task", "3 tasks"), for the messages
// that list them.
function _bkCountPhrases(counts) {
  const english = { tasks: "tasks", goals: "goals", routines: "routines", sessions: "focus sessions", notes: "notes" };
  const phrases = {};
  for (const name of Object.keys(english)) {
    const n = Number(counts && counts[name]) || 0;
    phrases[name] = tPlural("backup_count_" + name, n, "{n} " + english[name], { n });
  }
  return phrases;
}

function _bkConfirm(doc, mode, counts, resolve) {
  const merging = mode === "merge";

  showConfirm({
    type: "warn",
    title: _bkText("import_confirm_title", "Import data"),
    msg: merging
      ? backupImportText("confirm")
      : _bkText(
          "import_confirm_msg",
          "Import {tasks}, {goals}, {routines}, {sessions} and {notes}?\n\nThis will replace all current data.",
          _bkCountPhrases(counts),
        ),
    okLabel: merging ? backupImportText("join") : _bkText("import_confirm_btn", "Import"),
    onOk: () => applyBackupImport(doc, counts).then(resolve),
    onCancel: () => resolve(false),
  });
}

// --- Import: applying ---------------------------------------------------------------------------

function _bkReplaceMembers(target, source) {
  for (const key of Object.keys(target)) delete target[key];
  Object.assign(target, source);
}

function _bkSanitised(html) {
  return sanitizeNoteHtml(html === undefined || html === null ? "" : String(html));
}

/** Every note of the source, sanitised, a slice at a time. */
async function _bkSanitisedNotes(src, pause) {
  const list = Array.isArray(src.generalNotes)
    ? src.generalNotes.filter((n) => _bkIsRecord(n) && typeof n.id === "string")
    : [];
  const days = _bkIsRecord(src.monthNotes) ? Object.entries(src.monthNotes) : [];
  const total = Math.max(1, list.length + days.length);
  const general = [];
  for (const n of list) {
    general.push(_bkSanitised(n.html));
    await pause(0.1 + (0.6 * general.length) / total);
  }
  const monthNotes = {};
  let done = list.length;
  for (const [key, value] of days) {
    monthNotes[key] = _bkSanitised(value);
    await pause(0.1 + (0.6 * ++done) / total);
  }
  return { general, monthNotes };
}

/** Writes the source state into `S`: lists and counters defaulted, every note sanitised (`notes`). */
function _bkApplyState(src, notes) {
  for (const key of Object.keys(src)) {
    if (!_BK_FORBIDDEN.has(key)) S[key] = src[key];
  }
  const list = (v) => (Array.isArray(v) ? v : []);
  for (const f of ["tasks", "goals", "focusHistory", "routines", "templates", "notifications"]) S[f] = list(src[f]);
  for (const f of ["sessions", "totalFocusTime", "weekOffset", "monthOffset", "sessionCount"]) S[f] = src[f] || 0;
  S.selectedNoteDate = src.selectedNoteDate || _bkToday();
  S.selectedDay = src.selectedDay || null;
  S.dayRatings = _bkIsRecord(src.dayRatings) ? src.dayRatings : {};
  const now = Date.now();
  S.generalNotes = list(src.generalNotes)
    .filter((n) => _bkIsRecord(n) && typeof n.id === "string")
    .map((n, i) =>
      Object.assign({}, n, {
        title: typeof n.title === "string" ? n.title : "",
        html: notes.general[i],
        pinned: n.pinned === true,
        updatedAt: Number(n.updatedAt) || now,
      }),
    );
  S.monthNotes = notes.monthNotes;
}

// The values each text setting can take, from the modules that own them.
function _bkSettingChoices() {
  return Object.assign({}, _BK_STYLE_CHOICES, {
    theme: Object.keys(THEME_PALETTES),
    resolution: RESOLUTION_ORDER,
    fontSize: Object.keys(FONT_SIZES).concat("custom"),
    cardRadius: Object.keys(CARD_RADII),
    weekWidthPreset: Object.keys(WEEK_WIDTHS),
    uiDensity: _AP_DENSITIES,
    mainLayout: _AP_MAIN_LAYOUTS,
    noteLayout: _AP_NOTE_LAYOUTS,
    alarmSound: ALARM_SOUND_IDS,
    tickingSound: ["off"].concat(Object.keys(TICK_SOUNDS)),
    taskSort: TASK_SORT_MODES.map((m) => m.mode),
    defaultFocusMode: ["timer", "pomodoro"],
    firstDayOfWeek: ["mon", "sun"],
  });
}

/** A text setting outside the values it can take falls back to its default (or to none). */
function normalizeImportedSettings(prefs) {
  for (const [key, allowed] of Object.entries(_bkSettingChoices())) {
    if (!(key in prefs) || allowed.includes(prefs[key])) continue;
    if (key in SETTINGS_DEFAULTS) prefs[key] = SETTINGS_DEFAULTS[key];
    else delete prefs[key];
  }
  return prefs;
}

function _bkApplySettings(src) {
  const merged = Object.assign({}, settings);
  for (const key of Object.keys(src)) {
    if (!_BK_FORBIDDEN.has(key)) merged[key] = src[key];
  }
  normalizeImportedSettings(merged);
  _normalizeSettings(merged, merged.language || "pt");
  if (!replaceSettings(merged).ok) throw new Error("settings could not be stored");
}

// Theme, accent, sizes and language as the preferences now say.
function _bkApplyDisplay() {
  _callGuarded("loadSettings", loadSettings);
  _callGuarded("applyTheme", applyTheme, settings.theme || "dark");
  if (settings.accentColor) _callGuarded("setAccentColor", setAccentColor, settings.accentColor);
  _callGuarded("applyFontSize", applyFontSize);
  _callGuarded("applyResolutionScale", applyResolutionScale, true);
  _callGuarded("applyVisualPreferences", applyVisualPreferences);
  _callGuarded("changeLanguage", changeLanguage, settings.language || "pt");
  _callGuarded("loadSettings", loadSettings);
  _callGuarded("initCustomSelects", initCustomSelects);
  _callGuarded("rebuildAllCustomSelects", rebuildAllCustomSelects);
  _callGuarded("renderAllSettingsGrids", renderAllSettingsGrids);
}

function _bkRedraw() {
  for (const fn of [
    refreshCategoryLookups,
    refreshCategorySelects,
    renderCustomCategories,
    updateGoalsSelect,
    renderGoals,
    renderRoutines,
    renderGeneralNotes,
    renderAll,
  ]) {
    _callGuarded(fn.name, fn);
  }
  if (S.selectedGeneralNote) _callGuarded("selectGeneralNote", selectGeneralNote, S.selectedGeneralNote);
  {
    scheduleRender(renderToday, renderWeekGrid);
  }
}

// What the data file holds at most (the host's total for every stored key).
const _BK_FILE_MAX_BYTES = 64 * 1024 * 1024;

// The write reaches the data file (inside a host) or at least the working copy (a plain page).
// A write refused because the workspace and the copy kept before the import do not fit the data
// file together says so: clearing first leaves room.
async function _bkSaveOrFail(recovery) {
  save();
  let ok = true;
  if (_hasVeskHost()) ok = (await _syncAllToFile()) === true;
  if (ok) return;
  const bytes = (await runSliced(jsonByteSizeSteps(S))) + (await runSliced(jsonByteSizeSteps(recovery)));
  if (bytes > _BK_FILE_MAX_BYTES) {
    const vars = { size: formatBackupSize(bytes), limit: formatBackupSize(_BK_FILE_MAX_BYTES) };
    const english =
      "This backup and the copy of your current data kept before importing need {size} together; the data file holds up to {limit}. Nothing was changed. Export your data, clear it, then import the backup.";
    throw Object.assign(new Error(_bkText("import_err_no_room", english, vars)), { noRoom: true });
  }
  const err = new Error(_bkSaveErrorText());
  err.storageWrite = true;
  throw err;
}

function _bkSaveErrorText() {
  return _bkText(
    "storage_save_error_msg",
    "Changes have not been saved to disk yet. Export a backup and check available disk space.",
  );
}

// The lasting storage toast raised while the imported language was shown is rewritten in the
// language the roll-back restored.
function _bkRetranslateSaveToast(shownTitle, shownMsg) {
  const title = _bkText("storage_save_error", "Unable to save");
  if (title === shownTitle || typeof document === "undefined") return;
  for (const toast of document.querySelectorAll("#toast-container .toast[data-lasting]")) {
    const t = toast.querySelector(".toast-title");
    const m = toast.querySelector(".toast-msg");
    if (!t || t.textContent !== shownTitle) continue;
    t.textContent = title;
    if (m && m.textContent === shownMsg) m.textContent = _bkSaveErrorText();
  }
}

/**
 * Applies a validated document after the user confirmed: keeps the recovery copy, writes the
 * workspace and preferences and waits for the data file. Any failure puts everything back.
 */
async function applyBackupImport(doc, counts) {
  showBackupProgress("applying", 0);
  await _bkBreathe();
  try {
    return await _bkApply(doc, counts);
  } finally {
    hideBackupProgress();
  }
}

// A deep copy of the workspace in slices: a large one never holds the page for the whole copy.
function _bkCopySliced(value) {
  return runSliced(jsonCopySteps(value));
}

async function _bkApply(doc, counts) {
  _bkFlushNotes();
  const source = _bkIsRecord(doc.state) ? doc.state : doc;
  let notes;
  let before;
  try {
    notes = await _bkSanitisedNotes(source, _bkPacer("applying"));
    before = { state: await _bkCopySliced(S), settings: _bkDeepCopy(settings), stored: {} };
  } catch (err) {
    _bkImportError(err);
    return false;
  }
  for (const key of ["sv_state", "sv_settings", BACKUP_RECOVERY_KEY]) before.stored[key] = storedEntry(key);
  let settingsTouched = false;
  try {
    const recovery = { signature: BACKUP_SIGNATURE, version: 3, state: before.state, settings: before.settings };
    storeValue(BACKUP_RECOVERY_KEY, recovery);
    _bkApplyState(source, notes);
    if (_bkIsRecord(doc.settings)) {
      settingsTouched = true;
      _bkApplySettings(doc.settings);
      _bkApplyDisplay();
    }
    showBackupProgress("saving", 0.8);
    await _bkBreathe();
    await _bkSaveOrFail(recovery);
    _bkRedraw();
  } catch (err) {
    console.warn("[Vesk] import rolled back:", err);
    const shownTitle = _bkText("storage_save_error", "Unable to save");
    const shownMsg = _bkSaveErrorText();
    _bkReplaceMembers(S, before.state);
    replaceSettings(before.settings);
    for (const [key, entry] of Object.entries(before.stored)) restoreStoredEntry(key, entry);
    // The display follows the preferences that are stored again.
    if (settingsTouched) _bkApplyDisplay();
    _bkRedraw();
    _bkRetranslateSaveToast(shownTitle, shownMsg);
    _bkImportError(err);
    return false;
  }
  const c = counts || backupCounts(doc, false);
  _bkToast(
    "success",
    "import_ok",
    "Data imported",
    _bkText("import_ok_msg", "{tasks}, {goals}, {routines}, {sessions} and {notes} restored.", _bkCountPhrases(c)),
    5000,
  );
  const after = {
    state: await _bkCopySliced(S),
    settings: _bkDeepCopy(settings),
    recovery: storedEntry(BACKUP_RECOVERY_KEY),
  };
  const earlier = { state: before.state, settings: before.settings, recovery: before.stored[BACKUP_RECOVERY_KEY] };
  pushUndoEntry(
    {
      kind: "import_backup",
      undo: () => _bkPutBack(earlier, settingsTouched),
      redo: () => _bkPutBack(after, settingsTouched),
    },
    lastToastId(),
  );
  return true;
}

// Undo and redo of an import: the whole workspace, the preferences and the recovery copy as they were.
function _bkPutBack(copy, settingsTouched) {
  _bkFlushNotes();
  _bkReplaceMembers(S, _bkDeepCopy(copy.state));
  replaceSettings(_bkDeepCopy(copy.settings));
  restoreStoredEntry(BACKUP_RECOVERY_KEY, copy.recovery || null);
  save();
  if (settingsTouched) _bkApplyDisplay();
  _bkRedraw();
}
