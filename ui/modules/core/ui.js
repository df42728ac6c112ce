// Views and dialogs: which page is shown (setView) and the header that switches it, the toasts in
// the corner, the one shared confirmation dialog, the dialog keyboard rules (Escape, Tab trap,
// N and F shortcuts) and the divider between the week panel and the task list.

import { closeAllCustomSelects, rebuildCustomSelect } from "../controls/customselect.js";
import { openFocusPicker } from "../focus/picker.js";
import { onHeaderClockClick, returnToFocus, updateFocusBanner } from "../focus/view.js";
import { openGoals } from "../goals/goals-view.js";
import { saveGeneralNote } from "../notes/general-notes.js";
import { flushNoteSave, openNotes } from "../notes/notes.js";
import { openOverview } from "../overview/overview.js";
import { openNotifications, requestNotif } from "../reminders/notifications.js";
import { openRoutines } from "../routines/routines-view.js";
import { openSettings } from "../settings/settings-view.js";
import { _afterFirstFrame, _afterRedraws, rescheduleClockTick } from "./app.js";
import { setConfirmPresenter, setToastPresenter } from "./events.js";
import { getLocale, hasLocale, t } from "./i18n.js";
import { changeLanguage, LocalStore, S, save, settings } from "./state.js";
import { escAttr, escHtml, getDocumentZoom } from "./utils.js";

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

const TOAST_EXIT_MS = 280;
const TOAST_MAX = 3;

function _svg(body) {
  return '<svg viewBox="0 0 24 24" aria-hidden="true" focusable="false">' + body + "</svg>";
}

const TOAST_ICONS = {
  success: _svg('<circle cx="12" cy="12" r="9"/><path d="M8 12.4l2.7 2.7L16.2 9.5"/>'),
  info: _svg('<circle cx="12" cy="12" r="9"/><path d="M12 11v5.5"/><path d="M12 7.6v.1"/>'),
  warn: _svg('<path d="M12 3.8L21.2 19.5H2.8z"/><path d="M12 10v4.4"/><path d="M12 17.1v.1"/>'),
  error: _svg('<circle cx="12" cy="12" r="9"/><path d="M9 9l6 6M15 9l-6 6"/>'),
  focus: _svg(
    '<circle cx="12" cy="12" r="6.5"/><circle cx="12" cy="12" r="2"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3"/>',
  ),
  goal: _svg('<circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="5.5"/><circle cx="12" cy="12" r="2"/>'),
};

const CONFIRM_ICONS = {
  danger: _svg(
    '<path d="M4 7h16"/><path d="M9.5 7V4.5h5V7"/><path d="M6.5 7l1 13h9l1-13"/><path d="M10 11v5.5M14 11v5.5"/>',
  ),
  warn: TOAST_ICONS.warn,
  info: TOAST_ICONS.info,
};

// ---------------------------------------------------------------------------------------------
// Element lookup

const _elCache = new Map();

/** The element with that id; cached while it stays in the document, missing ones never cached. */
export function $(id) {
  const cached = _elCache.get(id);
  if (cached && cached.isConnected) return cached;
  const el = document.getElementById(id);
  if (el) _elCache.set(id, el);
  else _elCache.delete(id);
  return el;
}

function _isHidden(el) {
  return el.classList.contains("hidden") || el.hidden;
}

function _setShown(el, shown) {
  el.classList.toggle("hidden", !shown);
}

// ---------------------------------------------------------------------------------------------
// Views

export function setView(name) {
  {
    try {
      flushNoteSave();
    } catch (e) {
      console.warn("[Vesk] flushNoteSave failed:", e);
    }
  }
  {
    try {
      saveGeneralNote();
    } catch (e) {
      console.warn("[Vesk] saveGeneralNote failed:", e);
    }
  }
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
  updateFocusBanner();
  // The full-screen clock may have come into view or gone: its seconds set the clock timer's pace.
  rescheduleClockTick();
}

export function openTasks() {
  setView("main");
}

export function openYearCalendar() {
  openOverview("year");
}

// Header buttons open their view through the view's own opener once that module exists.
function _openViewByName(view) {
  const openers = {
    main: openTasks,
    notes: openNotes,
    overview: openOverview,
    settings: openSettings,
    goals: openGoals,
    routines: openRoutines,
  };
  const opener = openers[view];
  if (opener) opener();
  else setView(view);
}

function _initHeader() {
  document.querySelectorAll("[data-nav]").forEach((btn) => {
    btn.addEventListener("click", () => _openViewByName(btn.getAttribute("data-nav")));
  });
  const notifBtn = $("nav-notifications");
  if (notifBtn)
    notifBtn.addEventListener("click", () => {
      openNotifications();
    });
  const clock = $("clock");
  if (clock)
    clock.addEventListener("click", () => {
      onHeaderClockClick();
    });
  const chip = $("focus-bg-chip");
  if (chip)
    chip.addEventListener("click", () => {
      returnToFocus();
    });
  const alerts = $("notif-btn");
  if (alerts)
    alerts.addEventListener("click", () => {
      requestNotif();
    });
}

// ---------------------------------------------------------------------------------------------
// Toasts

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
    escAttr(t("common_close", "Close")) +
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
    openFocusPicker();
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
  _initHeader();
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
