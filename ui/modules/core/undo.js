// Undo and redo of the last destructive actions (completions, deletions, moves, a cleared note,
// a backup import), in memory only. An action records copies of the records it touches before
// and after; undoing puts the copies back into `S` and saves, so the data file follows.
import { t } from "./i18n.js";
import { S, save } from "./state.js";
import { _isTypingTarget, _shownDialogs } from "./ui.js";
import { addToastAction, lastToastId, showToast } from "./toast.js";
import { renderAll } from "./frame.js";

const UNDO_LIMIT = 20;
const UNDO_TOAST_MS = 8000;

// Fields of `S` keyed by date rather than lists of records with an id.
const _UNDO_MAP_FIELDS = ["monthNotes", "dayRatings"];

// --- The history (pure) ----------------------------------------------------------------------

/**
 * A bounded history of entries { kind, undo(), redo() }. Recording drops what was undone; an entry
 * whose undo or redo throws stays where it was.
 */
function createUndoHistory(limit) {
  const max = Number.isInteger(limit) && limit > 0 ? limit : UNDO_LIMIT;
  let past = [];
  let future = [];
  return {
    record(entry) {
      past.push(entry);
      if (past.length > max) past = past.slice(past.length - max);
      future = [];
    },
    undo() {
      const entry = past[past.length - 1];
      if (!entry) return null;
      entry.undo();
      past.pop();
      future.push(entry);
      return entry;
    },
    redo() {
      const entry = future[future.length - 1];
      if (!entry) return null;
      entry.redo();
      future.pop();
      past.push(entry);
      return entry;
    },
    /** The entry the next undo would take back, or null. */
    peek() {
      return past.length ? past[past.length - 1] : null;
    },
    clear() {
      past = [];
      future = [];
    },
    get canUndo() {
      return past.length > 0;
    },
    get canRedo() {
      return future.length > 0;
    },
    get size() {
      return past.length;
    },
  };
}

// --- Copies of records (pure) ----------------------------------------------------------------

function _undoSameId(record, id) {
  return (
    !!record &&
    typeof record === "object" &&
    record.id !== undefined &&
    record.id !== null &&
    String(record.id) === String(id)
  );
}

/** Copies of the records with these ids and their places in `list`; an absent one is copied as null. */
function snapshotRecords(list, ids) {
  const items = Array.isArray(list) ? list : [];
  return Array.from(new Set(ids.map(String))).map((id) => {
    const index = items.findIndex((r) => _undoSameId(r, id));
    return { id, index, json: index < 0 ? null : JSON.stringify(items[index]) };
  });
}

/** Puts the copied records back in `list` at their places; one copied as null is taken out. */
function restoreRecords(list, snaps) {
  for (const snap of snaps) {
    const at = list.findIndex((r) => _undoSameId(r, snap.id));
    if (at >= 0) list.splice(at, 1);
  }
  const back = snaps.filter((s) => s.json !== null).sort((a, b) => a.index - b.index);
  for (const snap of back) list.splice(Math.min(Math.max(snap.index, 0), list.length), 0, JSON.parse(snap.json));
  return list;
}

/** Copies of the values under these keys of `map`; an absent one is copied as null. */
function snapshotKeys(map, keys) {
  const own = (k) => !!map && typeof map === "object" && Object.prototype.hasOwnProperty.call(map, k);
  return Array.from(new Set(keys.map(String))).map((key) => ({
    key,
    json: own(key) ? JSON.stringify(map[key]) : null,
  }));
}

function restoreKeys(map, snaps) {
  for (const snap of snaps) {
    if (snap.json === null) delete map[snap.key];
    else map[snap.key] = JSON.parse(snap.json);
  }
  return map;
}

/** Copies of what `scope` names in `state`: { tasks: [ids], goals: [ids], monthNotes: [dates], ... }. */
function captureScope(state, scope) {
  const out = {};
  for (const [field, ids] of Object.entries(scope)) {
    if (!Array.isArray(ids) || !ids.length) continue;
    out[field] = _UNDO_MAP_FIELDS.includes(field)
      ? snapshotKeys(state[field], ids)
      : snapshotRecords(state[field], ids);
  }
  return out;
}

function applyCapture(state, capture) {
  for (const [field, snaps] of Object.entries(capture)) {
    if (_UNDO_MAP_FIELDS.includes(field)) {
      if (!state[field] || typeof state[field] !== "object" || Array.isArray(state[field])) state[field] = {};
      restoreKeys(state[field], snaps);
    } else {
      if (!Array.isArray(state[field])) state[field] = [];
      restoreRecords(state[field], snaps);
    }
  }
}

function _undoSameCapture(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}

// --- The app's history, its toasts and keys --------------------------------------------------

const _undoHistory = createUndoHistory(UNDO_LIMIT);
let _undoRecording = false;

// What a kind of action is called in the toasts.
const _UNDO_KIND_KEYS = {
  complete_task: "undo_kind_complete_task",
  reopen_task: "undo_kind_reopen_task",
  complete_step: "undo_kind_complete_step",
  routine_steps: "undo_kind_routine_steps",
  reopen_step: "undo_kind_reopen_step",
  archive_task: "undo_kind_archive_task",
  delete_task: "undo_kind_delete_task",
  delete_step: "undo_kind_delete_step",
  move_task: "undo_kind_move_task",
  rename_task: "undo_kind_rename_task",
  set_priority: "undo_kind_set_priority",
  clear_note: "undo_kind_clear_note",
  delete_goal: "undo_kind_delete_goal",
  delete_routine: "undo_kind_delete_routine",
  delete_general_note: "undo_kind_delete_general_note",
  import_backup: "undo_kind_import_backup",
};

function _undoKindText(kind) {
  return t(_UNDO_KIND_KEYS[kind] || "undo_kind_complete_task");
}

function _undoRedraw() {
  renderAll();
  document.dispatchEvent(new CustomEvent("vesk-undo-applied"));
}

let _undoOfferedToast = -1;

// Only the latest action's toast keeps its Undo button, so the button always means that action.
function _withdrawUndoOffer() {
  const btn =
    _undoOfferedToast > 0 ? document.querySelector('[data-toast-id="' + _undoOfferedToast + '"] .toast-action') : null;
  if (btn) btn.remove();
  _undoOfferedToast = -1;
}

// The toast of the action gets the Undo button; an action that showed none gets its own toast.
function _offerUndo(entry, toastId) {
  _withdrawUndoOffer();
  const id = toastId > 0 ? toastId : showToast("info", _undoKindText(entry.kind), "", UNDO_TOAST_MS);
  const undoThis = () => {
    if (_undoHistory.peek() === entry) undoLastAction();
  };
  if (addToastAction(id, t("undo_action"), undoThis, UNDO_TOAST_MS)) _undoOfferedToast = id;
}

/** Adds a finished action to the history and offers its Undo (used by the backup import). */
export function pushUndoEntry(entry, toastId) {
  _undoHistory.record(entry);
  _offerUndo(entry, toastId === undefined ? -1 : toastId);
}

/**
 * Runs `change` as one undoable action of `kind`. `scope` names the records it may touch, as
 * captureScope reads it; an action that changes none of them leaves no trace. An action inside
 * another belongs to the outer one.
 */
export function recordUndoable(kind, scope, change, redraw) {
  if (_undoRecording) return change();
  const before = captureScope(S, scope);
  const mark = lastToastId();
  let result;
  _undoRecording = true;
  try {
    result = change();
  } finally {
    _undoRecording = false;
  }
  const after = captureScope(S, scope);
  if (_undoSameCapture(before, after)) return result;
  const put = (capture) => () => {
    applyCapture(S, capture);
    save();
    _undoRedraw();
    if (typeof redraw === "function") redraw();
  };
  pushUndoEntry({ kind, undo: put(before), redo: put(after) }, lastToastId() > mark ? lastToastId() : -1);
  return result;
}

function _undoStep(direction) {
  _withdrawUndoOffer();
  let entry = null;
  try {
    entry = direction === "undo" ? _undoHistory.undo() : _undoHistory.redo();
  } catch (err) {
    console.error("[Vesk] " + direction + " failed:", err);
    showToast("error", t(direction === "undo" ? "undo_failed" : "redo_failed"), "");
    return false;
  }
  if (!entry) {
    showToast("info", t(direction === "undo" ? "undo_nothing" : "redo_nothing"), "", 2500);
    return false;
  }
  showToast("info", t(direction === "undo" ? "undo_done" : "redo_done"), _undoKindText(entry.kind), 3500);
  return true;
}

/** Undoes the last recorded action; false when there is none. */
function undoLastAction() {
  return _undoStep("undo");
}

/** Redoes the last undone action; false when there is none. */
function redoLastAction() {
  return _undoStep("redo");
}

// Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y act on the workspace only outside text fields and dialogs,
// where they belong to the field.
function _onUndoKey(e) {
  if (e.defaultPrevented || e.altKey || !(e.ctrlKey || e.metaKey)) return;
  const key = String(e.key || "").toLowerCase();
  if (key !== "z" && key !== "y") return;
  if (_isTypingTarget(e.target) || _shownDialogs().length) return;
  e.preventDefault();
  if (key === "y" || e.shiftKey) redoLastAction();
  else undoLastAction();
}

function _wireUndo() {
  document.addEventListener("keydown", _onUndoKey);
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installUndo() {
  _wireUndo();
}
