// The themed stand-ins for the browser's prompt, alert and confirm: one dialog (#modal-ask) in the
// look of the confirmation dialog, answering through promises. Enter confirms, Escape or a click
// beside it cancels, and the focus goes back where it was.

import { closeAllCustomSelects } from "../controls/customselect.js";
import { t } from "./i18n.js";

let _askPending = null; // { resolve, kind, validate, returnFocus }

function _askParts() {
  const parts = {
    modal: document.getElementById("modal-ask"),
    form: document.getElementById("ask-form"),
    title: document.getElementById("ask-title"),
    msg: document.getElementById("ask-msg"),
    input: document.getElementById("ask-input"),
    error: document.getElementById("ask-error"),
    ok: document.getElementById("ask-ok-btn"),
    cancel: document.getElementById("ask-cancel-btn"),
  };
  return Object.values(parts).every(Boolean) ? parts : null;
}

function _askText(value) {
  return value === undefined || value === null ? "" : String(value);
}

function _askShowError(p, text) {
  p.error.textContent = text;
  p.error.classList.toggle("hidden", !text);
  if (text) p.input.setAttribute("aria-invalid", "true");
  else p.input.removeAttribute("aria-invalid");
}

// Closes the dialog and settles its promise with `answer`; the focus returns to where it was.
function _askSettle(answer) {
  const pending = _askPending;
  _askPending = null;
  const p = _askParts();
  if (p) {
    p.modal.classList.add("hidden");
    p.modal.setAttribute("aria-hidden", "true");
    _askShowError(p, "");
  }
  if (!pending) return;
  const back = pending.returnFocus;
  if (back && back.isConnected && typeof back.focus === "function") {
    try {
      back.focus();
    } catch (e) {
      /* focus is a nicety */
    }
  }
  pending.resolve(answer);
}

function _askCancelAnswer(kind) {
  return kind === "prompt" ? null : kind === "confirm" ? false : undefined;
}

function _askSubmit() {
  const pending = _askPending;
  const p = _askParts();
  if (!pending || !p) return;
  if (pending.kind !== "prompt") {
    _askSettle(pending.kind === "confirm" ? true : undefined);
    return;
  }
  const value = p.input.value;
  const problem = pending.validate ? pending.validate(value) : "";
  if (problem) {
    _askShowError(p, problem);
    p.input.focus();
    return;
  }
  _askSettle(value);
}

function _askCancel() {
  if (_askPending) _askSettle(_askCancelAnswer(_askPending.kind));
}

function _askOpen(kind, options) {
  const p = _askParts();
  if (!p) return Promise.resolve(_askCancelAnswer(kind));
  const o = options || {};
  // A later question replaces an earlier one, which counts as cancelled.
  const returnFocus = _askPending ? _askPending.returnFocus : document.activeElement;
  if (_askPending) {
    const earlier = _askPending;
    _askPending = null;
    earlier.resolve(_askCancelAnswer(earlier.kind));
  }
  p.title.textContent = _askText(o.title);
  p.msg.textContent = _askText(o.msg);
  p.msg.classList.toggle("hidden", !o.msg);
  p.input.classList.toggle("hidden", kind !== "prompt");
  p.input.value = kind === "prompt" ? _askText(o.value) : "";
  p.input.type = o.inputType === "url" ? "url" : "text";
  if (o.maxLength > 0) p.input.maxLength = o.maxLength;
  else p.input.removeAttribute("maxlength");
  p.input.setAttribute("aria-label", _askText(o.label || o.title));
  _askShowError(p, "");
  p.ok.textContent = o.okLabel || t(kind === "alert" ? "dialog_ok" : "confirm_ok");
  p.ok.className = "btn " + (o.danger ? "btn-danger" : "btn-primary");
  p.cancel.textContent = o.cancelLabel || t("confirm_cancel");
  p.cancel.classList.toggle("hidden", kind === "alert");
  p.form.setAttribute("role", kind === "prompt" ? "dialog" : "alertdialog");
  closeAllCustomSelects();
  p.modal.classList.remove("hidden");
  p.modal.setAttribute("aria-hidden", "false");
  return new Promise((resolve) => {
    _askPending = { resolve, kind, validate: typeof o.validate === "function" ? o.validate : null, returnFocus };
    try {
      if (kind === "prompt") {
        p.input.focus();
        p.input.select();
      } else (o.danger ? p.cancel : p.ok).focus();
    } catch (e) {
      /* focus is a nicety */
    }
  });
}

/**
 * Asks for a line of text. Resolves with the answer as typed, or null when cancelled.
 * `validate(value)` returns an error text that keeps the dialog open, or "" to accept.
 */
export function askText(options) {
  return _askOpen("prompt", options);
}

/** Asks a yes-or-no question; resolves true on OK. `danger` starts on the safe answer. */
export function askConfirm(options) {
  return _askOpen("confirm", options);
}

/** Tells the user something; resolves once the dialog is closed. */
export function tellUser(options) {
  return _askOpen("alert", options);
}

function _wireAskDialog() {
  const p = _askParts();
  if (!p) return;
  p.form.addEventListener("submit", (e) => {
    e.preventDefault();
    _askSubmit();
  });
  p.cancel.addEventListener("click", _askCancel);
  p.input.addEventListener("input", () => _askShowError(p, ""));
  p.modal.addEventListener("click", (e) => {
    if (e.target === p.modal) _askCancel();
  });
  // Escape is answered here, before the document's rule that merely hides a dialog.
  p.modal.addEventListener("keydown", (e) => {
    if (e.key !== "Escape" || e.isComposing) return;
    e.preventDefault();
    e.stopPropagation();
    _askCancel();
  });
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installDialogs() {
  _wireAskDialog();
}
