// Hover descriptions: a themed tooltip for the note-editing tools only. Everywhere else the web
// view's own hover titles are suppressed by moving them into data-tooltip; the texts stay
// available as accessible names.

import { getDocumentZoom } from "../core/utils.js";

const TOOLTIP_ID = "vesk-note-tooltip";
const TOOLTIP_DELAY_MS = 220;
// The rating dots have no text of their own, so they get the themed tooltip too.
const _TOOL_AREAS =
  ".month-note-tools, .month-note-toolbar, .note-media-bar, .note-table-controls, .note-image-overlay, .note-context-menu, .notes-rating, .dd-ratings";
const _DESCRIBED = "button, select, label[title], input[aria-label], [data-tooltip]";

const _tip = { el: null, control: null, pending: null, timer: null, prevDescribedBy: null };

function _isEditableText(el) {
  return !!(el.closest && el.closest('[contenteditable=""], [contenteditable="true"]'));
}

/** The note-tool control that `node` belongs to, or null. */
function _describedControl(node) {
  if (!node || node.nodeType !== 1 || !node.closest) return null;
  const control = node.closest(_DESCRIBED);
  if (!control) return null;
  if (control.tagName === "INPUT" && !control.getAttribute("aria-label")) return null;
  if (!control.closest(_TOOL_AREAS) || _isEditableText(control)) return null;
  return control;
}

// Moves a title aside so the web view never shows it; an element with no other name keeps the
// text as its accessible name.
function _moveTitle(el) {
  const title = el.getAttribute("title");
  if (title === null) return;
  el.setAttribute("data-tooltip", title);
  el.removeAttribute("title");
  if (title.trim() && !el.getAttribute("aria-label") && !el.getAttribute("aria-labelledby") && !el.textContent.trim()) {
    el.setAttribute("aria-label", title);
    el.setAttribute("data-label-from-title", "");
  }
}

function _tooltipText(control) {
  const text =
    control.getAttribute("title") || control.getAttribute("data-tooltip") || control.getAttribute("aria-label") || "";
  return text.trim() ? text : "";
}

function _ensureTooltipEl() {
  if (_tip.el && _tip.el.isConnected) return _tip.el;
  let el = document.getElementById(TOOLTIP_ID);
  if (!el) {
    el = document.createElement("div");
    el.id = TOOLTIP_ID;
    el.className = "vesk-tooltip";
    el.setAttribute("role", "tooltip");
    el.hidden = true;
    document.body.appendChild(el);
  }
  _tip.el = el;
  return el;
}

function _placeTooltip(el, control) {
  const zoom = getDocumentZoom();
  const vw = window.innerWidth / zoom;
  const vh = window.innerHeight / zoom;
  const r = control.getBoundingClientRect();
  const a = { left: r.left / zoom, top: r.top / zoom, bottom: r.bottom / zoom, width: r.width / zoom };
  const w = el.offsetWidth;
  const h = el.offsetHeight;
  let top = a.top - h - 8;
  if (top < 8) top = a.bottom + 8;
  let left = a.left + a.width / 2 - w / 2;
  left = Math.max(8, Math.min(left, vw - w - 8));
  top = Math.max(8, Math.min(top, vh - h - 8));
  el.style.left = left + "px";
  el.style.top = top + "px";
}

function _showTooltipFor(control) {
  if (!control.isConnected) {
    veskHideTooltip();
    return;
  }
  const text = _tooltipText(control);
  if (control.hasAttribute("title")) _moveTitle(control);
  if (!text) {
    veskHideTooltip();
    return;
  }
  const el = _ensureTooltipEl();
  el.textContent = text;
  el.hidden = false;
  el.classList.add("visible");
  _tip.control = control;
  _tip.prevDescribedBy = control.getAttribute("aria-describedby");
  const ids = (_tip.prevDescribedBy || "").split(/\s+/).filter((x) => x && x !== TOOLTIP_ID);
  ids.push(TOOLTIP_ID);
  control.setAttribute("aria-describedby", ids.join(" "));
  _placeTooltip(el, control);
}

/** Hides the tooltip and gives the control back its own description. */
function veskHideTooltip() {
  if (_tip.timer !== null) {
    clearTimeout(_tip.timer);
    _tip.timer = null;
  }
  const control = _tip.control;
  if (control) {
    if (_tip.prevDescribedBy) control.setAttribute("aria-describedby", _tip.prevDescribedBy);
    else control.removeAttribute("aria-describedby");
  }
  _tip.control = null;
  _tip.pending = null;
  _tip.prevDescribedBy = null;
  if (_tip.el) {
    _tip.el.hidden = true;
    _tip.el.classList.remove("visible");
  }
}

function _onTipPointerOver(e) {
  if (e.pointerType === "touch") return;
  const control = _describedControl(e.target);
  if (!control) {
    veskHideTooltip();
    const titled = e.target && e.target.closest ? e.target.closest("[title]") : null;
    if (titled) _moveTitle(titled);
    return;
  }
  if (control === _tip.control || control === _tip.pending) return;
  veskHideTooltip();
  // The title goes at once, before the web view can show its own.
  if (control.hasAttribute("title")) _moveTitle(control);
  _tip.pending = control;
  _tip.timer = setTimeout(() => {
    _tip.timer = null;
    const still = _tip.pending === control;
    _tip.pending = null;
    if (!still || !control.isConnected) {
      veskHideTooltip();
      return;
    }
    _showTooltipFor(control);
  }, TOOLTIP_DELAY_MS);
}

function _onTipPointerOut(e) {
  const control = _tip.control || _tip.pending;
  if (!control || !control.contains(e.target)) return;
  const to = e.relatedTarget;
  if (to && control.contains(to)) return;
  veskHideTooltip();
}

function _onTipFocusIn(e) {
  const control = _describedControl(e.target);
  if (!control) return;
  let keyboard = true;
  try {
    keyboard = control.matches(":focus-visible");
  } catch (err) {
    keyboard = true;
  }
  if (!keyboard) return;
  if (control === _tip.control) return;
  veskHideTooltip();
  _showTooltipFor(control);
}

function _onTipFocusOut(e) {
  if (_tip.control && _tip.control.contains(e.target)) veskHideTooltip();
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installTooltip() {
  document.addEventListener("pointerover", _onTipPointerOver, true);
  document.addEventListener("pointerout", _onTipPointerOut, true);
  document.addEventListener("focusin", _onTipFocusIn, true);
  document.addEventListener("focusout", _onTipFocusOut, true);
  document.addEventListener("pointerdown", () => veskHideTooltip(), true);
  document.addEventListener(
    "keydown",
    (e) => {
      if (e.key === "Escape") veskHideTooltip();
    },
    true,
  );
  window.addEventListener("scroll", () => veskHideTooltip(), true);
  window.addEventListener("resize", () => veskHideTooltip());
  window.addEventListener("blur", () => veskHideTooltip());
  document.addEventListener("vesk-language-change", () => veskHideTooltip());
}
