// Application start-up: `_doInit` on `host-bridge-ready` (settings, start view, splash, timers),
// the window-wide keyboard and drag interception, the teardown when the page goes away, and
// render batching (`scheduleRender`, `renderAll`).

import { initCustomSelects, rebuildAllCustomSelects } from "../controls/customselect.js";
import { stopFocusTimer } from "../focus/engine.js";
import { openFocusPicker } from "../focus/picker.js";
import {
  applyFocusClockScale,
  nextClockChange,
  onHeaderClockClick,
  returnToFocus,
  tickClock,
  updateDateLabel,
  updateFocusBanner,
} from "../focus/view.js";
import { openGoals, renderGoals } from "../goals/goals-view.js";
import { openGeneralNotes, saveGeneralNote } from "../notes/general-notes.js";
import { flushNoteSave, openNotes, renderMonthGridOnly, renderMonthNotes } from "../notes/notes.js";
import { openOverview, renderOverview } from "../overview/overview.js";
import {
  checkScheduledNotifications,
  openNotifications,
  renderNotifications,
  requestNotif,
  updateNotifBtn,
  updateNotificationBadge,
} from "../reminders/notifications.js";
import { openRoutines, renderRoutines } from "../routines/routines-view.js";
import {
  _paintAccent,
  applyFontSize,
  applyMainLayout,
  applyResolutionScale,
  applyTheme,
  applyVisualPreferences,
  setAccentColor,
} from "../settings/appearance.js";
import { loadSettings, openSettings, renderAllSettingsGrids } from "../settings/settings-view.js";
import { refreshCategoryLookups, refreshCategorySelects, renderCustomCategories } from "../tasks/categories.js";
import { initRecurrenceControls, updateGoalsSelect } from "../tasks/task-form.js";
import { renderTemplatePicker } from "../tasks/templates.js";
import { renderToday } from "../tasks/today.js";
import { nextTimeProgressChange, renderWeekGrid, updateTimeProgress } from "../tasks/week-grid.js";
import { _callGuarded, _hasVeskHost, _revealApp } from "./bootstrap.js";
import { EVENTS, on } from "./events.js";
import { LANGUAGE_NAMES, _refreshStaticTexts, t } from "./i18n.js";
import { S, _syncAllToFile, _todayKey, changeLanguage, save, settings } from "./state.js";
import { _afterFirstFrame, _requestFrame, renderAll, scheduleRender, setRenderAll } from "./frame.js";
import { showToast } from "./toast.js";
import { initSidebarResizer, openTasks, setView } from "./ui.js";
import { $ } from "./utils.js";

const _SPLASH_DELAY_MS = 600;
const _SPLASH_REMOVE_MS = 520;
const _SAFETY_FALLBACK_MS = 2000;

export let _appInitialized = false;
let _tornDown = false;

// Shown = present and neither it nor an ancestor is hidden by attribute, class or inline style.
function _isShown(el) {
  for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
    if (node.hidden || node.classList.contains("hidden") || node.style.display === "none") return false;
  }
  return !!el;
}

function _shownById(id) {
  return _isShown(document.getElementById(id));
}

// The views that depend on tasks and the calendar; `renderAll` in core/frame.js runs this.
function _renderAllViews() {
  const fns = [];
  fns.push(renderWeekGrid);
  fns.push(renderToday);
  if (_shownById("view-overview")) fns.push(renderOverview);
  scheduleRender(...fns);
  {
    try {
      updateNotificationBadge();
    } catch (err) {
      console.error("[Vesk] updateNotificationBadge failed:", err);
    }
  }
  if (_shownById("notes-month-grid")) {
    scheduleRender(renderMonthNotes, renderMonthGridOnly);
  }
}

// Header buttons open their view through the view's own opener.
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

// --- Splash ---------------------------------------------------------------------------------------

function _hideSplash() {
  const splash = document.getElementById("splash");
  if (!splash || splash.classList.contains("fade-out")) return;
  splash.classList.add("fade-out");
  setTimeout(() => splash.remove(), _SPLASH_REMOVE_MS);
}

// The frame after the one that drew the start view. The view is not on screen yet (the web view
// still has to paint it): the host takes its own start-up splash away once the window receives
// that frame, and the page-log benchmark logs the time when asked.
function _reportFirstFrame() {
  _requestFrame(() => {
    document.dispatchEvent(new Event("vesk-start-view-shown"));
    if (window.veskReportFirstFrame === true) console.info("[Vesk] first frame " + Date.now());
  });
}

// --- Initialisation -------------------------------------------------------------------------------

function _applyStoredAccent(color) {
  _paintAccent(color);
}

function _openStartView() {
  const view = S.currentView || "main";
  const openers = {
    notes: () => (openNotes(S.selectedNoteDate || _todayKey()), true),
    "general-notes": () => (openGeneralNotes(), true),
    overview: () => (openOverview(S.ovTab || "week"), true),
    settings: () => (openSettings(), true),
    goals: () => (openGoals(), true),
    routines: () => (openRoutines(), true),
  };
  const opener = Object.prototype.hasOwnProperty.call(openers, view) ? openers[view] : null;
  if (opener && opener()) return;
  setView(opener ? view : "main");
}

function _initSettingsAndViews() {
  loadSettings();
  _refreshStaticTexts();
  applyTheme();
  applyResolutionScale(true);
  if (settings.accentColor) _applyStoredAccent(settings.accentColor);
  if (settings.fontSize) applyFontSize();
  // The file's density, radius and switches: the copy applied at evaluation may be stale.
  applyVisualPreferences();
  applyFocusClockScale();
  if (settings.mainLayout && settings.mainLayout !== "default") {
    applyMainLayout(settings.mainLayout);
  }
  updateNotifBtn();
  updateGoalsSelect();
  refreshCategorySelects();
  refreshCategoryLookups();
  renderCustomCategories();
  initSidebarResizer();
  renderAll();
  renderTemplatePicker();
  _openStartView();
  initRecurrenceControls();
}

// --- Clock timer ----------------------------------------------------------------------------------
// The header clock and the time-progress bars share one timer that sleeps until the next moment
// either can change (a minute, a tenth of a percent; a second while the full-screen clock is in
// view): in WebKitGTK every wake-up of an idle page costs the software renderer far more than
// the check itself.

const _TICK_LATE_MS = 5; // wake just past the turn, never just before it
let _clockTimer = null;
let _clockStarted = false;

function _clockTick() {
  _clockTimer = null;
  tickClock();
  updateTimeProgress();
  rescheduleClockTick();
}

/** Re-arms the clock timer for the next change of anything it draws (after a view or tab switch). */
export function rescheduleClockTick() {
  if (!_clockStarted) return;
  if (_clockTimer !== null) clearTimeout(_clockTimer);
  const now = Date.now();
  let next = nextClockChange(now);
  next = Math.min(next, nextTimeProgressChange(new Date(now)));
  _clockTimer = setTimeout(_clockTick, Math.max(0, next - now) + _TICK_LATE_MS);
}

function _startClockTimer() {
  _clockStarted = true;
  // After a suspend or a long sleep the timer may be late: coming back brings the clocks up to date.
  window.addEventListener("focus", _clockTick);
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden) _clockTick();
  });
  _clockTick();
}

function _startTimers() {
  // The save-on-leave comes first, so a failing timer below can never cost it.
  _installTeardown();
  _startClockTimer();
  updateDateLabel();
  initCustomSelects();
  // The reminders scan every task: it waits until the start view is on screen.
  _afterFirstFrame(() => {
    updateNotificationBadge();

    checkScheduledNotifications();
    setInterval(() => {
      // A tick within an already processed minute changed nothing the badge shows.
      if (checkScheduledNotifications() !== false) updateNotificationBadge();
    }, 10000);
  });
  window.addEventListener("resize", () => {
    if (settings.resolution === "auto") applyResolutionScale(false);
  });
  _installKeyboardInterception();
  _installDragInterception();
}

/** Initialises the application once the stored workspace is in place. */
function _doInit() {
  if (_appInitialized) return;
  _appInitialized = true;
  _revealApp(); // the safety fallback comes here without the host's answer
  // A confirmation answers a user action of this page, never one left over from before.
  const confirm = document.getElementById("modal-confirm");
  if (confirm) {
    confirm.classList.add("hidden");
    confirm.setAttribute("aria-hidden", "true");
  }
  try {
    _initSettingsAndViews();
  } catch (err) {
    console.error("[Vesk] Error during _doInit:", err);
  }
  // The splash goes in the frame that paints the start view; the timer is the latest it may stay.
  scheduleRender(_hideSplash, _reportFirstFrame);
  setTimeout(_hideSplash, _SPLASH_DELAY_MS);
  setTimeout(() => {
    updateNotifBtn();
  }, 3000);
  try {
    _startTimers();
  } catch (err) {
    console.error("[Vesk] Error setting up intervals:", err);
  }
}

// --- Keyboard, drag and teardown ------------------------------------------------------------------

function _isEditableTarget(target) {
  if (!target || target.nodeType !== 1) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}

function _focusFindField() {
  if (_shownById("view-general-notes")) {
    const search = document.getElementById("general-notes-search");
    if (search) {
      search.focus();
      if (typeof search.select === "function") search.select();
      return;
    }
  }
  const field = document.getElementById("task-input");
  if (_isShown(field)) field.focus();
}

function _saveEverythingNow() {
  // A failing note flush must not cost the workspace its save.
  _callGuarded("flushNoteSave", flushNoteSave);
  _callGuarded("saveGeneralNote", saveGeneralNote);
  save();
  // save() only marks the change; Ctrl+S writes the file now instead of after the debounce.
  _syncAllToFile();
}

function _onGlobalKeyDown(e) {
  const key = typeof e.key === "string" ? e.key : "";
  if (key === "F3") {
    e.preventDefault();
    return;
  }
  if (key === "F5") {
    if (_hasVeskHost()) e.preventDefault();
    return;
  }
  if (!(e.ctrlKey || e.metaKey) || e.shiftKey || e.altKey) return;
  const letter = key.length === 1 ? key.toLowerCase() : "";
  switch (letter) {
    case "f":
      e.preventDefault();
      _focusFindField();
      break;
    case "p":
      e.preventDefault();
      break;
    case "s":
      e.preventDefault();
      try {
        _saveEverythingNow();
      } catch (err) {
        console.error("[Vesk] Ctrl+S save failed:", err);
      }
      break;
    case "u":
      if (!_isEditableTarget(e.target)) e.preventDefault();
      break;
    case "r":
      if (_hasVeskHost()) e.preventDefault();
      break;
    default:
      break;
  }
}

function _installKeyboardInterception() {
  window.addEventListener("keydown", _onGlobalKeyDown, true);
}

// A dropped file must never replace the document; note editors take their own drops.
function _onGlobalDrag(e) {
  const target = e.target && e.target.nodeType === 1 ? e.target : e.target && e.target.parentElement;
  if (target && target.closest && target.closest(".note-editor, .month-note-editor")) return;
  e.preventDefault();
  if (e.dataTransfer) e.dataTransfer.dropEffect = "none";
}

function _installDragInterception() {
  window.addEventListener("dragover", _onGlobalDrag);
  window.addEventListener("drop", _onGlobalDrag);
}

function _teardown() {
  if (_tornDown) return;
  _tornDown = true;
  _callGuarded("stopFocusTimer", stopFocusTimer);
  _callGuarded("flushNoteSave", flushNoteSave);
  _callGuarded("saveGeneralNote", saveGeneralNote);
  _callGuarded("save", save);
  _syncAllToFile();
}

function _installTeardown() {
  // pagehide also fires when the document unloads (reload, exit), and unlike unload it keeps
  // the page eligible for the back-forward cache.
  window.addEventListener("pagehide", _teardown);
  // A page kept in the back-forward cache may come back and go away again.
  window.addEventListener("pageshow", () => {
    _tornDown = false;
  });
}

// --- Start ----------------------------------------------------------------------------------------

// --- What the views do when the foundation announces a change -----------------------------------
// One place, in the order the redraws must run: lookups before the lists that show them, the
// settings controls before the apply functions that read some values back from them.

function _runSteps(steps) {
  for (const step of steps) _callGuarded(step.name, step);
}

function _refreshPlaceholderTexts() {
  document.querySelectorAll("[data-placeholder-key]").forEach((el) => {
    const key = el.getAttribute("data-placeholder-key");
    const text = t(key);
    el.setAttribute("data-placeholder", text && text !== key ? text : "");
  });
}

function _redrawNotificationCentreIfOpen() {
  const centre = document.getElementById("notif-panel");
  if (centre && !centre.hidden && !centre.classList.contains("hidden")) renderNotifications();
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installApp() {
  setRenderAll(_renderAllViews);
  on(EVENTS.viewLeaving, () => _runSteps([flushNoteSave, saveGeneralNote]));
  on(EVENTS.viewChanged, () => {
    updateFocusBanner();
    // The full-screen clock may have come into view or gone: its seconds set the clock timer's pace.
    rescheduleClockTick();
  });
  on(EVENTS.focusPickerRequested, openFocusPicker);
  _initHeader();
  on(EVENTS.languageChanged, (lang) => {
    _runSteps([
      refreshCategoryLookups,
      refreshCategorySelects,
      renderAll,
      _refreshStaticTexts,
      _refreshPlaceholderTexts,
      updateGoalsSelect,
      renderAllSettingsGrids,
      updateNotifBtn,
      renderCustomCategories,
      rebuildAllCustomSelects,
      renderRoutines,
      renderGoals,
      _redrawNotificationCentreIfOpen,
    ]);
    showToast("info", t("settings_language"), LANGUAGE_NAMES[lang] || lang);
  });
  on(EVENTS.staticTextsChanged, rebuildAllCustomSelects);
  on(EVENTS.dataCleared, () => {
    _runSteps([
      refreshCategoryLookups,
      refreshCategorySelects,
      renderCustomCategories,
      renderAll,
      renderAllSettingsGrids,
    ]);
  });
  on(EVENTS.settingsReset, () => {
    _runSteps([
      loadSettings,
      function applyResetTheme() {
        applyTheme(settings.theme || "dark");
      },
      function applyResetAccent() {
        setAccentColor(settings.accentColor || "#6366f1");
      },
      applyFontSize,
      function applyResetScale() {
        applyResolutionScale(true);
      },
      applyVisualPreferences,
      function applyResetLayout() {
        applyMainLayout(settings.mainLayout);
      },
      function applyResetLanguage() {
        changeLanguage(settings.language);
      },
      loadSettings,
      initCustomSelects,
      renderAllSettingsGrids,
      renderAll,
    ]);
    scheduleRender(renderToday, renderWeekGrid);
  });
  document.addEventListener("host-bridge-ready", _doInit, { once: true });
  setTimeout(() => {
    if (_appInitialized || _hasVeskHost()) return;
    console.warn("[Vesk] Safety fallback init triggered");
    _doInit();
  }, _SAFETY_FALLBACK_MS);
}
