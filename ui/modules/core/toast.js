// The toasts in the corner: at most three, never over the new-task form, an optional action
// button (Undo) that holds the toast while it is pointed at or focused, and the banner.

import { _afterRedraws } from "./frame.js";
import { t } from "./i18n.js";
import { $, escAttr, escHtml } from "./utils.js";

const TOAST_EXIT_MS = 280;
const TOAST_MAX = 3;

export function _svg(body) {
  return '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false">' + body + "</svg>";
}

export const TOAST_ICONS = {
  success: _svg('<circle cx="12" cy="12" r="9"/><path d="M8 12.4l2.7 2.7L16.2 9.5"/>'),
  info: _svg('<circle cx="12" cy="12" r="9"/><path d="M12 11v5.5"/><path d="M12 7.6v.1"/>'),
  warn: _svg('<path d="M12 3.8L21.2 19.5H2.8z"/><path d="M12 10v4.4"/><path d="M12 17.1v.1"/>'),
  error: _svg('<circle cx="12" cy="12" r="9"/><path d="M9 9l6 6M15 9l-6 6"/>'),
  focus: _svg(
    '<circle cx="12" cy="12" r="6.5"/><circle cx="12" cy="12" r="2"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3"/>',
  ),
  goal: _svg('<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="5.5"/><circle cx="12" cy="12" r="2"/>'),
};

let _toastSeq = 0;
const _toasts = new Map();
const _toastTimers = new Map();

function _toastText(text) {
  return escHtml(text).replace(/\r\n|\r|\n/g, "<br>");
}

/** Shows a toast and returns its number (-1 when the toast area is missing). ms 0 = until clicked. */
export function showToast(type, title, msg, ms) {
  const area = $("toast-container");
  if (!area) return -1;
  const kind = type === undefined || type === null ? "info" : String(type);
  const duration = ms === undefined || ms === null ? 5000 : Number(ms);
  const id = ++_toastSeq;
  const el = document.createElement("div");
  el.className = "toast toast-" + kind.replace(/[^a-z0-9_-]/gi, "");
  el.setAttribute("data-toast-id", String(id));
  if (!(duration > 0)) el.setAttribute("data-lasting", "");
  const icon = Object.prototype.hasOwnProperty.call(TOAST_ICONS, kind)
    ? '<span class="toast-icon">' + TOAST_ICONS[kind] + "</span>"
    : "";
  const titleHtml = title ? '<div class="toast-title">' + _toastText(title) + "</div>" : "";
  const msgHtml = msg ? '<div class="toast-msg">' + _toastText(msg) + "</div>" : "";
  el.innerHTML =
    icon +
    '<div class="toast-body">' +
    titleHtml +
    msgHtml +
    "</div>" +
    '<button type="button" class="toast-close" aria-label="' +
    escAttr(t("common_close")) +
    '">×</button>';
  el.addEventListener("click", () => dismissToast(id));
  area.appendChild(el);
  _toasts.set(id, el);
  _trimToasts();
  if (duration > 0)
    _toastTimers.set(
      id,
      setTimeout(() => dismissToast(id), duration),
    );
  return id;
}

/** The number of the last toast shown (0 before any). */
export function lastToastId() {
  return _toastSeq;
}

/**
 * Gives a shown toast an action button (Undo) and keeps it for `ms` from now; the time stops while
 * the pointer or the keyboard focus is on it. False when the toast has gone.
 */
export function addToastAction(id, label, onAction, ms) {
  const el = _toasts.get(id);
  if (!el) return false;
  const btn = document.createElement("button");
  btn.type = "button";
  btn.className = "toast-action";
  btn.textContent = label;
  if (typeof navigator === "object" && /Mac/.test(navigator.platform || ""))
    btn.setAttribute("aria-keyshortcuts", "Meta+Z");
  else btn.setAttribute("aria-keyshortcuts", "Control+Z");
  let used = false;
  btn.addEventListener("click", (e) => {
    e.stopPropagation();
    if (!used) {
      used = true;
      onAction();
    }
    dismissToast(id);
  });
  el.insertBefore(btn, el.querySelector(".toast-close"));
  el.removeAttribute("data-lasting");
  const duration = Number(ms) > 0 ? Number(ms) : 8000;
  const arm = () => {
    clearTimeout(_toastTimers.get(id));
    _toastTimers.set(
      id,
      setTimeout(() => dismissToast(id), duration),
    );
  };
  const hold = () => clearTimeout(_toastTimers.get(id));
  const release = () => {
    if (!el.matches(":hover") && !el.contains(document.activeElement)) arm();
  };
  el.addEventListener("pointerenter", hold);
  el.addEventListener("focusin", hold);
  el.addEventListener("pointerleave", release);
  el.addEventListener("focusout", () => setTimeout(release, 0));
  arm();
  return true;
}

// Oldest first; a lasting toast (a storage failure) is the last to go.
function _toastsByAge() {
  const ids = Array.from(_toasts.keys());
  return ids
    .filter((id) => !_toasts.get(id).hasAttribute("data-lasting"))
    .concat(ids.filter((id) => _toasts.get(id).hasAttribute("data-lasting")));
}

/** At most TOAST_MAX on screen, and never so many that they reach the new-task form. */
function _trimToasts() {
  while (_toasts.size > TOAST_MAX) _dropToast(_toastsByAge()[0]);
  // Where the toasts may go is a question of layout: asked once the frame's changes are made.
  _afterRedraws(_placeToasts);
}

// Toasts never reach the new-task form: in a small window they take the other corner, and the
// oldest go while they would still cover it.
function _placeToasts() {
  const area = $("toast-container");
  if (!area) return;
  const form = $("task-form");
  area.classList.remove("toast-area-start");
  if (!form || !form.getClientRects().length) return;
  const f = form.getBoundingClientRect();
  const overlaps = () => {
    const a = area.getBoundingClientRect();
    return a.height > 0 && a.top < f.bottom && a.bottom > f.top && a.left < f.right && a.right > f.left;
  };
  // A small window: the form reaches the bottom corner, so the toasts take the other one.
  if (overlaps()) area.classList.add("toast-area-start");
  if (overlaps()) area.classList.remove("toast-area-start");
  while (_toasts.size > 1 && overlaps()) _dropToast(_toastsByAge()[0]);
}

// Leaves at once: a toast pushed out must not hold its place during the exit animation.
function _dropToast(id) {
  const el = _toasts.get(id);
  _toasts.delete(id);
  clearTimeout(_toastTimers.get(id));
  _toastTimers.delete(id);
  if (el) el.remove();
}

export function dismissToast(id) {
  const el = _toasts.get(id);
  if (!el) return;
  _toasts.delete(id);
  clearTimeout(_toastTimers.get(id));
  _toastTimers.delete(id);
  el.classList.add("toast-leaving");
  setTimeout(() => el.remove(), TOAST_EXIT_MS);
}

export function showBanner(msg, ms = 5000) {
  return showToast("info", "", msg, ms);
}
