// The names other code reaches on window: the host's injected scripts (quit, downloads), the
// document, and the journeys that drive the page. The app itself never reads them back from window;
// each is a getter, so `window.S` and `window.settings` stay the live objects after an import or a reset.
import { validateBackupData } from "../backup/backup-data.js";
import { mergeBackups } from "../backup/backup-merge.js";
import { closeContextMenu } from "../controls/contextmenu.js";
import { initCustomSelects } from "../controls/customselect.js";
import { _appInitialized } from "./app.js";
import { appNotify, appWindow, autostartBridge, readClipboardText, store, writeClipboardText } from "./bootstrap.js";
import { veskQuitAfterSave } from "./desktop.js";
import { getLocale, t } from "./i18n.js";
import {
  LocalStore,
  S,
  _buildSnapshot,
  _restoreFromFile,
  _syncAllToFile,
  _syncScheduled,
  changeLanguage,
  load,
  save,
  settings,
} from "./state.js";
import { setView, showConfirm } from "./ui.js";
import { escAttr, escHtml, fmtDate, fmtDurationFromSecs, fmtMins, getWeekDays, today } from "./utils.js";
import { deliverVeskSound } from "../focus/audio.js";
import { endFocus, focusEngine, focusTick, startFocus, startPomodoro } from "../focus/engine.js";
import { notify } from "../focus/notify.js";
import { exitFocusView, updateFocusSessionInfo } from "../focus/view.js";
import { calcGoalProgress } from "../goals/goals-model.js";
import { openGeneralNotes } from "../notes/general-notes.js";
import {
  flushNoteSave,
  noteHasContent,
  openNotes,
  renderMonthNotes,
  sanitizeNoteHtml,
  saveSelectedNote,
} from "../notes/notes.js";
import { openOverview, renderOverview } from "../overview/overview.js";
import { _lt } from "../phone/lan-transfer.js";
import { VeskSecure } from "../phone/secure-transfer.js";
import {
  _getOverdueTasks,
  _reminderMemory,
  checkScheduledNotifications,
  nativeNotify,
  pushNotification,
  updateNotificationBadge,
} from "../reminders/notifications.js";
import { getActiveRoutineTasksForDate } from "../routines/routines-model.js";
import { applyTheme } from "../settings/appearance.js";
import { THEME_PALETTES, getContrastColor, getReadableAccentColor } from "../settings/themes.js";
import { VeskSpell } from "../spell/spellcheck.js";
import { CATEGORY_COLORS, contrastRatio, getCategoryLabel } from "../tasks/categories.js";
import { addTask } from "../tasks/task-form.js";
import { activeTasksForDate, isCompleted, renameTask, setCompleted, taskActiveOnDate } from "../tasks/tasks.js";
import { renderToday } from "../tasks/today.js";
import { renderWeekGrid } from "../tasks/week-grid.js";
import { showToast } from "./toast.js";
import { renderAll, scheduleRender } from "./frame.js";

const PUBLIC_NAMES = {
  writeClipboardText: () => writeClipboardText,
  readClipboardText: () => readClipboardText,
  autostartBridge: () => autostartBridge,
  appWindow: () => appWindow,
  CATEGORY_COLORS: () => CATEGORY_COLORS,
  S: () => S,
  THEME_PALETTES: () => THEME_PALETTES,
  VeskSecure: () => VeskSecure,
  VeskSpell: () => VeskSpell,
  _appInitialized: () => _appInitialized,
  _buildSnapshot: () => _buildSnapshot,
  _getOverdueTasks: () => _getOverdueTasks,
  _lt: () => _lt,
  _reminderMemory: () => _reminderMemory,
  _restoreFromFile: () => _restoreFromFile,
  _syncAllToFile: () => _syncAllToFile,
  _syncScheduled: () => _syncScheduled,
  activeTasksForDate: () => activeTasksForDate,
  addTask: () => addTask,
  appNotify: () => appNotify,
  applyTheme: () => applyTheme,
  calcGoalProgress: () => calcGoalProgress,
  changeLanguage: () => changeLanguage,
  checkScheduledNotifications: () => checkScheduledNotifications,
  closeContextMenu: () => closeContextMenu,
  contrastRatio: () => contrastRatio,
  deliverVeskSound: () => deliverVeskSound,
  endFocus: () => endFocus,
  escAttr: () => escAttr,
  escHtml: () => escHtml,
  exitFocusView: () => exitFocusView,
  flushNoteSave: () => flushNoteSave,
  fmtDate: () => fmtDate,
  fmtDurationFromSecs: () => fmtDurationFromSecs,
  fmtMins: () => fmtMins,
  focusEngine: () => focusEngine,
  focusTick: () => focusTick,
  getActiveRoutineTasksForDate: () => getActiveRoutineTasksForDate,
  getCategoryLabel: () => getCategoryLabel,
  getContrastColor: () => getContrastColor,
  getLocale: () => getLocale,
  getReadableAccentColor: () => getReadableAccentColor,
  getWeekDays: () => getWeekDays,
  initCustomSelects: () => initCustomSelects,
  isCompleted: () => isCompleted,
  LocalStore: () => LocalStore,
  load: () => load,
  mergeBackups: () => mergeBackups,
  nativeNotify: () => nativeNotify,
  noteHasContent: () => noteHasContent,
  notify: () => notify,
  openGeneralNotes: () => openGeneralNotes,
  openNotes: () => openNotes,
  openOverview: () => openOverview,
  pushNotification: () => pushNotification,
  renameTask: () => renameTask,
  renderAll: () => renderAll,
  renderMonthNotes: () => renderMonthNotes,
  renderOverview: () => renderOverview,
  renderToday: () => renderToday,
  renderWeekGrid: () => renderWeekGrid,
  sanitizeNoteHtml: () => sanitizeNoteHtml,
  save: () => save,
  saveSelectedNote: () => saveSelectedNote,
  scheduleRender: () => scheduleRender,
  setCompleted: () => setCompleted,
  setView: () => setView,
  settings: () => settings,
  showConfirm: () => showConfirm,
  showToast: () => showToast,
  startFocus: () => startFocus,
  startPomodoro: () => startPomodoro,
  store: () => store,
  t: () => t,
  taskActiveOnDate: () => taskActiveOnDate,
  today: () => today,
  updateFocusSessionInfo: () => updateFocusSessionInfo,
  updateNotificationBadge: () => updateNotificationBadge,
  validateBackupData: () => validateBackupData,
  veskQuitAfterSave: () => veskQuitAfterSave,
};

for (const [name, read] of Object.entries(PUBLIC_NAMES)) {
  Object.defineProperty(window, name, { get: read, configurable: true, enumerable: true });
}
