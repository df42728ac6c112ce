// Announcements from the foundation (state, language, settings) to the views, so that core never
// imports a view: views and the app subscribe here. Also the two services the foundation needs
// from the views above it, a toast and a confirmation, installed by the dialog layer at start.

/** What the foundation announces. `on` refuses any other name, so a typo fails at once. */
export const EVENTS = Object.freeze({
  /** The user chose another interface language (after the catalog and the setting changed). */
  languageChanged: "language-changed",
  /** Static texts of the document were rewritten; copies of them must follow. */
  staticTextsChanged: "static-texts-changed",
  /** Every stored key was removed and the workspace and preferences reset. */
  dataCleared: "data-cleared",
  /** The preferences went back to their defaults. */
  settingsReset: "settings-reset",
  /** Some preferences changed and were stored; listeners get the list of the changed names. */
  settingsChanged: "settings-changed",
  /** Pending edits (notes) must be written into the state now: the page may be going away. */
  flushRequested: "flush-requested",
  /** The shown view is about to change: edits in progress (notes) are written into the state. */
  viewLeaving: "view-leaving",
  /** Another view is shown (its name). */
  viewChanged: "view-changed",
  /** The F key asked for the focus picker. */
  focusPickerRequested: "focus-picker-requested",
});

const _known = new Set(Object.values(EVENTS));
const _listeners = new Map();

function _checked(name) {
  if (!_known.has(name)) throw new Error("Unknown event: " + name);
  return name;
}

/** Calls `fn` on every announcement of `name`, in the order of subscription. */
export function on(name, fn) {
  const list = _listeners.get(_checked(name)) || [];
  list.push(fn);
  _listeners.set(name, list);
}

/** Announces `name`; a failing listener is logged and the others still run. */
export function emit(name, ...args) {
  for (const fn of _listeners.get(_checked(name)) || []) {
    try {
      fn(...args);
    } catch (err) {
      console.warn("[Vesk] " + name + " listener failed:", err);
    }
  }
}

let _toastPresenter = null;
let _toastDismisser = null;
let _confirmPresenter = null;

/** Installed by the dialog layer: `show` shows a toast and answers its id, `dismiss` takes one away. */
export function setToastPresenter(show, dismiss) {
  _toastPresenter = show;
  _toastDismisser = dismiss || null;
}

/** Installed by the dialog layer: asks for a confirmation ({type, title, msg, okLabel, onOk}). */
export function setConfirmPresenter(fn) {
  _confirmPresenter = fn;
}

/** A toast, or -1 before the dialog layer exists (the earliest start-up failures). */
export function presentToast(type, title, msg, ms) {
  return _toastPresenter ? _toastPresenter(type, title, msg, ms) : -1;
}

/** Takes away a toast shown through `presentToast`. */
export function dismissPresentedToast(id) {
  if (_toastDismisser) _toastDismisser(id);
}

/** A confirmation; false when no dialog layer exists to ask (nothing is done then). */
export function presentConfirm(options) {
  if (!_confirmPresenter) return false;
  _confirmPresenter(options);
  return true;
}
