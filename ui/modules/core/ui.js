// Views and dialogs: which page is shown (setView, announced to the views), the one shared
// confirmation dialog, the dialog keyboard rules (Escape, Tab trap,
// N and F shortcuts) and the divider between the week panel and the task list.

import { closeAllCustomSelects, rebuildCustomSelect } from "../controls/customselect.js";
import { EVENTS, emit, setConfirmPresenter, setToastPresenter } from "./events.js";
import { _afterFirstFrame } from "./frame.js";
import { getLocale, hasLocale, t } from "./i18n.js";
import { changeLanguage, LocalStore, S, save, settings } from "./state.js";
import { TOAST_ICONS, _svg, dismissToast, showToast } from "./toast.js";
import { $, getDocumentZoom } from "./utils.js";

const VIEW_IDS = [
  "main",
  "notes",
  "general-notes",
  "overview",
  "settings",
  "goals",
  "routines",
  "focus",
  "year-calendar",
];

// Header button marked active for each view.
const _NAV_FOR_VIEW = {
  main: "nav-tasks",
  notes: "nav-notes",
  "general-notes": "nav-notes",
  overview: "nav-overview",
  settings: "nav-settings",
  goals: "nav-goals",
  routines: "nav-routines",
};
const _NAV_BUTTON_IDS = [
  "nav-tasks",
  "nav-notes",
  "nav-overview",
  "nav-settings",
  "nav-goals",
  "nav-routines",
  "nav-general-notes",
  "general-notes-btn",
];

const SIDEBAR_KEY = "sv_sidebar_w";
const SIDEBAR_DEFAULT_W = 340;
const SIDEBAR_MIN_W = 260;
const SIDEBAR_MAX_W = 600;
const SIDEBAR_STORED_MIN = 240;
const SIDEBAR_STORED_MAX = 620;

const CONFIRM_ICONS = {
  danger: _svg(
    '<path d="M4 7h16"/><path d="M9.5 7V4.5h5V7"/><path d="M6.5 7l1 13h9l1-13"/><path d="M10 11v5.5M14 11v5.5"/>',
  ),
  warn: TOAST_ICONS.warn,
  info: TOAST_ICONS.info,
};

function _isHidden(el) {
  return el.classList.contains("hidden") || el.hidden;
}

function _setShown(el, shown) {
  el.classList.toggle("hidden", !shown);
}

// ---------------------------------------------------------------------------------------------
// Views

export function setView(name) {
  emit(EVENTS.viewLeaving);
  // Opening the stored view at start changes nothing: no sync of the whole workspace for it.
  if (typeof S === "object" && S && S.currentView !== name) {
    S.currentView = name;
    save();
  }
  for (const id of VIEW_IDS) {
    const page = $("view-" + id);
    if (page) _setShown(page, id === name);
  }
  const activeId = _NAV_FOR_VIEW[name];
  for (const id of _NAV_BUTTON_IDS) {
    const btn = $(id);
    if (!btn) continue;
    const on =
      id === activeId || ((id === "nav-general-notes" || id === "general-notes-btn") && name === "general-notes");
    btn.classList.toggle("active", on);
    if (on) btn.setAttribute("aria-current", "page");
    else btn.removeAttribute("aria-current");
  }
  emit(EVENTS.viewChanged, name);
}

export function openTasks() {
  setView("main");
}

// ---------------------------------------------------------------------------------------------
// Confirmation dialog

let _pendingConfirm = null;
let _confirmReturnFocus = null;

function _confirmParts() {
  const parts = {
    modal: $("modal-confirm"),
    title: $("confirm-title"),
    msg: $("confirm-msg"),
    icon: $("confirm-icon"),
    ok: $("confirm-ok-btn"),
    cancel: $("confirm-cancel-btn"),
  };
  return Object.values(parts).every(Boolean) ? parts : null;
}

/** Asks the user; at most one pending pair of callbacks, a later call replaces an earlier one. */
export function showConfirm(options) {
  const p = _confirmParts();
  if (!p) return;
  const o = options || {};
  const type = o.type === undefined ? "danger" : o.type;
  p.title.textContent = o.title === undefined || o.title === null ? "" : String(o.title);
  p.msg.textContent = o.msg === undefined || o.msg === null ? "" : String(o.msg);
  p.icon.innerHTML = CONFIRM_ICONS[type] || CONFIRM_ICONS.danger;
  p.icon.className = "confirm-icon confirm-icon-" + (CONFIRM_ICONS[type] ? type : "danger");
  p.ok.textContent = o.okLabel || t("confirm_ok");
  p.cancel.textContent = o.cancelLabel || t("confirm_cancel");
  p.ok.className = "btn " + (type === "warn" ? "btn-warn" : type === "info" ? "btn-primary" : "btn-danger");
  _pendingConfirm = { onOk: o.onOk, onCancel: o.onCancel };
  // An open list menu sits in the top layer and would cover the question.
  closeAllCustomSelects();
  if (_isHidden(p.modal)) _confirmReturnFocus = document.activeElement;
  p.modal.classList.remove("hidden");
  p.modal.setAttribute("aria-hidden", "false");
  // A destructive question starts on the safe answer.
  try {
    (type === "info" ? p.ok : p.cancel).focus();
  } catch (e) {
    /* focus is a nicety */
  }
}

function _closeConfirm() {
  const modal = $("modal-confirm");
  if (modal) {
    modal.classList.add("hidden");
    modal.setAttribute("aria-hidden", "true");
  }
  const back = _confirmReturnFocus;
  _confirmReturnFocus = null;
  if (back && back.isConnected && typeof back.focus === "function") {
    try {
      back.focus();
    } catch (e) {
      /* ignore */
    }
  }
}

function confirmOk() {
  const pending = _pendingConfirm;
  _pendingConfirm = null;
  _closeConfirm();
  if (pending && typeof pending.onOk === "function") pending.onOk();
}

function confirmCancel() {
  const pending = _pendingConfirm;
  _pendingConfirm = null;
  _closeConfirm();
  if (pending && typeof pending.onCancel === "function") pending.onCancel();
}

/** Hides the focus picker dialog and nothing else. */
export function closeModal() {
  const m = $("modal-focus");
  if (!m) return;
  m.classList.add("hidden");
  m.setAttribute("aria-hidden", "true");
}

export function handleOverlayClick(event) {
  if (event && event.target === event.currentTarget) closeModal();
}

// ---------------------------------------------------------------------------------------------
// Keyboard: Escape, the Tab trap and the N / F shortcuts

const _FOCUSABLE =
  'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function _shownDialogs() {
  return Array.from(document.querySelectorAll(".modal-overlay")).filter((d) => !_isHidden(d));
}

function _focusableIn(root) {
  return Array.from(root.querySelectorAll(_FOCUSABLE)).filter((el) => {
    if (el.hidden || el.closest(".hidden, [hidden]")) return false;
    if (el.tagName === "SELECT" && el.closest(".custom-dropdown")) return false; // the themed trigger stands in for it
    if (el.getAttribute("tabindex") === "-1") return false;
    const cs = window.getComputedStyle ? window.getComputedStyle(el) : null;
    return !cs || (cs.display !== "none" && cs.visibility !== "hidden");
  });
}

export function _isTypingTarget(el) {
  if (!el || el.nodeType !== 1) return false;
  const tag = el.tagName;
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag === "INPUT") {
    const type = (el.getAttribute("type") || "text").toLowerCase();
    return !["button", "checkbox", "radio", "range", "submit", "reset", "color", "file", "image"].includes(type);
  }
  return !!el.isContentEditable || (el.closest && !!el.closest('[contenteditable=""], [contenteditable="true"]'));
}

function _onDocumentKeyDown(e) {
  if (e.defaultPrevented) return;
  if (e.key === "Escape") {
    const dialogs = _shownDialogs();
    const top = dialogs[dialogs.length - 1];
    if (!top) return;
    if (top.id === "modal-confirm") {
      // Escape leaves the question unanswered: no callback runs now or later.
      _pendingConfirm = null;
      _closeConfirm();
    } else {
      top.classList.add("hidden");
      top.setAttribute("aria-hidden", "true");
    }
    return;
  }
  if (e.key === "Tab") {
    const dialogs = _shownDialogs();
    const top = dialogs[dialogs.length - 1];
    if (!top) return;
    const items = _focusableIn(top);
    if (!items.length) {
      e.preventDefault();
      return;
    }
    const first = items[0];
    const last = items[items.length - 1];
    const active = document.activeElement;
    if (!top.contains(active)) {
      e.preventDefault();
      (e.shiftKey ? last : first).focus();
    } else if (!e.shiftKey && active === last) {
      e.preventDefault();
      first.focus();
    } else if (e.shiftKey && active === first) {
      e.preventDefault();
      last.focus();
    }
    return;
  }
  if (e.ctrlKey || e.metaKey || e.altKey) return;
  const key = e.key;
  if (key !== "n" && key !== "N" && key !== "f" && key !== "F") return;
  if (_isTypingTarget(e.target)) return;
  // While a dialog is open the keys belong to it.
  if (_shownDialogs().length) return;
  e.preventDefault();
  if (key === "n" || key === "N") {
    const field = $("task-input");
    if (field) field.focus();
  } else {
    emit(EVENTS.focusPickerRequested);
  }
}

// ---------------------------------------------------------------------------------------------
// Sidebar divider

let _sidebarDrag = null;

function _clampSidebar(w) {
  return Math.min(SIDEBAR_MAX_W, Math.max(SIDEBAR_MIN_W, Math.round(w)));
}

function _panelWidth(panel) {
  if (!panel) return SIDEBAR_DEFAULT_W;
  const w = panel.getBoundingClientRect ? panel.getBoundingClientRect().width : 0;
  const zoom = _pageZoom();
  if (w > 0) return w / zoom;
  const styled = parseFloat(panel.style.width);
  return styled > 0 ? styled : SIDEBAR_DEFAULT_W;
}

const SIDEBAR_KEY_STEP = 16;

function _syncSplitterValue(splitter) {
  const p = $("week-panel");
  splitter.setAttribute("aria-valuenow", String(Math.round(p ? _panelWidth(p) : SIDEBAR_DEFAULT_W)));
}

function _pageZoom() {
  return getDocumentZoom();
}

/** Reads the remembered width (ignored outside 240…620) and wires the divider. Runs once. */
export function initSidebarResizer() {
  const splitter = $("main-splitter");
  const panel = $("week-panel");
  if (!splitter || splitter.dataset.resizerReady) return;
  splitter.dataset.resizerReady = "1";
  let stored = null;
  try {
    stored = LocalStore.getItem(SIDEBAR_KEY);
  } catch (e) {
    stored = null;
  }
  if (stored !== null && /^\s*\d+\s*$/.test(stored)) {
    const w = Number(stored);
    if (w >= SIDEBAR_STORED_MIN && w <= SIDEBAR_STORED_MAX && panel) panel.style.width = w + "px";
  }

  splitter.addEventListener("pointerdown", (e) => {
    if (e.button !== undefined && e.button !== 0) return;
    const p = $("week-panel");
    _sidebarDrag = { x: e.clientX, w: p ? _panelWidth(p) : SIDEBAR_DEFAULT_W, pointer: e.pointerId };
    try {
      splitter.setPointerCapture(e.pointerId);
    } catch (err) {
      /* capture is optional */
    }
    splitter.classList.add("dragging");
    document.body.classList.add("resizing-sidebar");
    e.preventDefault();
  });
  splitter.addEventListener("pointermove", (e) => {
    if (!_sidebarDrag) return;
    const p = $("week-panel");
    if (!p) return;
    let delta = (e.clientX - _sidebarDrag.x) / _pageZoom();
    if (typeof settings === "object" && settings && settings.mainLayout === "reversed") delta = -delta;
    p.style.width = _clampSidebar(_sidebarDrag.w + delta) + "px";
    _syncSplitterValue(splitter);
  });
  const end = (e) => {
    if (!_sidebarDrag) return;
    const pointer = _sidebarDrag.pointer;
    _sidebarDrag = null;
    try {
      splitter.releasePointerCapture(e && e.pointerId !== undefined ? e.pointerId : pointer);
    } catch (err) {
      /* already released */
    }
    splitter.classList.remove("dragging");
    document.body.classList.remove("resizing-sidebar");
    const p = $("week-panel");
    if (!p) return;
    try {
      LocalStore.setItem(SIDEBAR_KEY, String(Math.round(_panelWidth(p))));
    } catch (err) {
      console.warn("[Vesk] Could not store the sidebar width:", err);
    }
  };
  // The keyboard reaches the divider too: a focusable separator whose arrows move it.
  splitter.setAttribute("tabindex", "0");
  splitter.setAttribute("aria-valuemin", String(SIDEBAR_MIN_W));
  splitter.setAttribute("aria-valuemax", String(SIDEBAR_MAX_W));
  if (!splitter.getAttribute("aria-label") && splitter.getAttribute("title"))
    splitter.setAttribute("aria-label", splitter.getAttribute("title"));
  // Measuring the panel lays out the page: at start-up, wait for the layout of the first frame.
  _afterFirstFrame(() => _syncSplitterValue(splitter));
  splitter.addEventListener("keydown", (e) => {
    const p = $("week-panel");
    if (!p || e.altKey || e.ctrlKey || e.metaKey) return;
    const current = _panelWidth(p);
    const reversed = typeof settings === "object" && settings && settings.mainLayout === "reversed";
    const step = e.shiftKey ? SIDEBAR_KEY_STEP * 4 : SIDEBAR_KEY_STEP;
    let next = null;
    if (e.key === "ArrowRight" || e.key === "ArrowLeft")
      next = current + ((e.key === "ArrowRight") !== reversed ? step : -step);
    else if (e.key === "Home") next = SIDEBAR_MIN_W;
    else if (e.key === "End") next = SIDEBAR_MAX_W;
    if (next === null) return;
    e.preventDefault();
    p.style.width = _clampSidebar(next) + "px";
    _syncSplitterValue(splitter);
    try {
      LocalStore.setItem(SIDEBAR_KEY, String(Math.round(_panelWidth(p))));
    } catch (err) {
      console.warn("[Vesk] Could not store the sidebar width:", err);
    }
  });
  splitter.addEventListener("pointerup", end);
  splitter.addEventListener("pointercancel", end);
  splitter.addEventListener("dblclick", () => {
    const p = $("week-panel");
    if (p) p.style.width = SIDEBAR_DEFAULT_W + "px";
    _syncSplitterValue(splitter);
    try {
      LocalStore.removeItem(SIDEBAR_KEY);
    } catch (err) {
      /* nothing stored */
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Header date, clock and the main view's frame, until their own modules draw them

function _drawHeaderDate() {
  return;
}

function _drawHeaderClock() {
  return;
}

// The language list of the settings page, while that page is still the placeholder.
function _syncLanguageList() {
  const sel = $("setting-language");
  if (!sel || sel.dataset.langReady === undefined) return;
  if (sel.value !== getLocale() && hasLocale(getLocale())) {
    sel.value = getLocale();
    rebuildCustomSelect(sel);
  }
}

function _initLanguageList() {
  const sel = $("setting-language");
  if (!sel || sel.dataset.langReady !== undefined) return;
  sel.dataset.langReady = "";
  sel.addEventListener("change", () => changeLanguage(sel.value));
}

let _frameDrawn = false;

function _drawStaticFrame() {
  _frameDrawn = true;
  _drawHeaderDate();
  _drawHeaderClock();
  _syncLanguageList();
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installUi() {
  // The foundation shows its storage messages and asks its questions through these.
  setToastPresenter(showToast, dismissToast);
  setConfirmPresenter(showConfirm);
  document.addEventListener("keydown", _onDocumentKeyDown);
  _initLanguageList();
  (function _wireConfirm() {
    const ok = $("confirm-ok-btn");
    const cancel = $("confirm-cancel-btn");
    if (ok) ok.addEventListener("click", confirmOk);
    if (cancel) cancel.addEventListener("click", confirmCancel);
  })();
  // Drawn once the stored settings (first weekday, language) are in place, and after each switch.
  document.addEventListener("host-bridge-ready", _drawStaticFrame, { once: true });
  document.addEventListener("vesk-language-change", () => {
    if (_frameDrawn) _drawStaticFrame();
  });
}
