// The settings view: its seven tabs, the controls of every preference (filled from `settings` by
// `loadSettings`; each stores its own change through `updateSettings`), the layout card grids and
// the data section.
// Features built elsewhere (alerts, focus sessions, sounds, backups) are reached when present.
import { exportData, importData } from "../backup/backup.js";
import { rebuildCustomSelect } from "../controls/customselect.js";
import { _callGuarded } from "../core/bootstrap.js";
import { initAutostartSetting } from "../core/desktop.js";
import { t } from "../core/i18n.js";
import {
  S,
  SETTINGS_DEFAULTS,
  clearAllData,
  resetSettingsToDefaults,
  save,
  settings,
  updateSettings,
} from "../core/state.js";
import { openTasks, setView } from "../core/ui.js";
import { getSystemTimezone } from "../core/utils.js";
import { previewAlarmSound, previewVolume, setFocusTicking, updateVolumeLabel } from "../focus/audio.js";
import { setSessionPreference } from "../focus/engine.js";
import {
  applyFocusClockScale,
  applyFocusStyleToView,
  onFocusClockScaleChange,
  onFocusClockScaleInput,
  tickClock,
  tickFullscreenClock,
  updateDateLabel,
  updateFocusSessionInfo,
} from "../focus/view.js";
import { openLanTransfer } from "../phone/lan-transfer.js";
import { requestNotif, updateNotifBtn } from "../reminders/notifications.js";
import { refreshQuickAddChips } from "../tasks/quick-add-chips.js";
import { setTaskSort } from "../tasks/tasks.js";
import { renderToday } from "../tasks/today.js";
import { renderWeekGrid } from "../tasks/week-grid.js";
import {
  applyMainLayout,
  applyNoteLayout,
  applyTheme,
  onCustomColorSelected,
  onCustomFontSizeChange,
  onCustomFontSizeInput,
  onCustomScaleChange,
  onCustomScaleInput,
  onFontSizeChange,
  onResolutionChange,
  openColorPicker,
  refreshCurrentScreenResolution,
  renderColorSwatches,
  selectCardRadius,
  selectMainLayout,
  selectNoteLayout,
  selectUiDensity,
  selectWeekView,
  selectWeekWidthPreset,
  setAccentColor,
} from "./appearance.js";
import {
  CARD_RADII,
  THEME_GROUPS,
  WEEK_WIDTHS,
  _AP_DENSITIES,
  _AP_MAIN_LAYOUTS,
  _AP_NOTE_LAYOUTS,
  _AP_WEEK_VIEWS,
  fontSizePx,
} from "./themes.js";
import { renderAll, scheduleRender } from "../core/frame.js";

const SETTINGS_TABS = ["general", "appearance", "focus", "tasks", "layout", "audio", "data"];

// Card grids: element id, setting, choices (label key "<prefix><id with _>", "_desc" when shown).
const SETTINGS_GRIDS = [
  {
    grid: "main-layout-grid",
    setting: "mainLayout",
    ids: _AP_MAIN_LAYOUTS,
    prefix: "settings_layout_",
    desc: false,
    select: selectMainLayout,
  },
  {
    grid: "note-layout-grid",
    setting: "noteLayout",
    ids: _AP_NOTE_LAYOUTS,
    prefix: "settings_notes_",
    desc: false,
    select: selectNoteLayout,
  },
  {
    grid: "week-view-grid",
    setting: "weekView",
    ids: _AP_WEEK_VIEWS,
    prefix: "settings_week_",
    desc: true,
    select: selectWeekView,
  },
  {
    grid: "density-grid",
    setting: "uiDensity",
    ids: _AP_DENSITIES,
    prefix: "settings_density_",
    desc: true,
    select: selectUiDensity,
  },
  {
    grid: "radius-grid",
    setting: "cardRadius",
    ids: Object.keys(CARD_RADII),
    prefix: "settings_radius_",
    desc: true,
    select: selectCardRadius,
  },
  {
    grid: "week-width-grid",
    setting: "weekWidthPreset",
    ids: Object.keys(WEEK_WIDTHS),
    prefix: "settings_week_width_",
    desc: true,
    select: selectWeekWidthPreset,
  },
];
const _GRID_DEFAULTS = {
  mainLayout: "default",
  noteLayout: "default",
  weekView: "compact",
  uiDensity: "comfortable",
  cardRadius: "modern",
  weekWidthPreset: "normal",
};

// Lists and their value when the setting is missing.
const _SETTING_LISTS = {
  theme: "dark",
  fontSize: "large",
  resolution: "auto",
  alarmSound: "bell",
  focusStyle: "minimal",
  tickingSound: "off",
  taskSort: "default",
  defaultFocusMode: "timer",
};
// Check boxes on unless the setting is false.
const _SWITCHES_ON = [
  "showSeconds",
  "clockShowDate",
  "confirmDelete",
  "soundOnComplete",
  "notifsEnabled",
  "weekShowRoutines",
  "showTaskDuration",
  "showTaskBadges",
  "taskHoverGlow",
  "ambientGlow",
  "showDailyProgress",
  "focusShowPhase",
  "focusShowCount",
  "focusShowTask",
];
// What a switch changes on screen once it is stored (the visual ones follow the settings event).
const _SWITCH_EFFECTS = {
  showSeconds: _redrawClocks,
  clockShowDate: _redrawClocks,
  focusShowPhase: () => _svCall(updateFocusSessionInfo),
  focusShowCount: () => _svCall(updateFocusSessionInfo),
  focusShowTask: () => _svCall(updateFocusSessionInfo),
  weekShowRoutines: () => scheduleRender(renderToday, renderWeekGrid),
  showTaskDuration: renderAll,
  showTaskBadges: renderAll,
  showDailyProgress: renderAll,
  taskHoverGlow: renderAll,
  notifsEnabled: _renderNotifControl,
};
// Session fields and their allowed ranges (used when the focus engine is not loaded).
const _SESSION_NUMBERS = {
  defaultFocusMins: [1, 1439],
  focusWorkMins: [1, 180],
  focusBreakMins: [1, 60],
  focusLongBreakMins: [1, 120],
  focusCycles: [1, 12],
};

let _lastSettingsTab = null;

function _svEl(id) {
  return document.getElementById(id);
}

function _svCall(fn, ...args) {
  return _callGuarded(fn.name, fn, ...args);
}

function _svSetList(id, value) {
  const el = _svEl(id);
  if (!el) return;
  el.value = value;
  if (el.value !== value && el.options.length) el.selectedIndex = 0;
}

function _svNumber(value, fallback) {
  const n = parseFloat(value);
  return Number.isFinite(n) ? n : fallback;
}

// --- Theme list and grids ------------------------------------------------------------------------

function _buildThemeList() {
  const list = _svEl("setting-theme");
  if (!list || list.options.length) return;
  for (const group of THEME_GROUPS) {
    const og = document.createElement("optgroup");
    og.label = t(group.key, group.key);
    og.setAttribute("data-label-key", group.key);
    for (const id of group.themes) {
      const opt = document.createElement("option");
      opt.value = id;
      opt.textContent = t("settings_theme_" + id, id);
      opt.setAttribute("data-i18n", "settings_theme_" + id);
      og.appendChild(opt);
    }
    list.appendChild(og);
  }
}

function _renderGrid(def) {
  const grid = _svEl(def.grid);
  if (!grid) return;
  const s = typeof settings === "object" && settings ? settings : {};
  const current = def.ids.includes(s[def.setting]) ? s[def.setting] : _GRID_DEFAULTS[def.setting];
  grid.textContent = "";
  for (const id of def.ids) {
    const key = def.prefix + id.replace(/-/g, "_");
    const card = document.createElement("button");
    card.type = "button";
    card.className = "layout-card" + (id === current ? " active" : "");
    card.setAttribute("data-id", id);
    card.setAttribute("aria-pressed", id === current ? "true" : "false");
    const preview = document.createElement("span");
    preview.className = "lc-preview lc-" + def.setting + " lc-" + def.setting + "-" + id;
    preview.setAttribute("aria-hidden", "true");
    for (let i = 0; i < 3; i++) preview.appendChild(document.createElement("i"));
    const label = document.createElement("span");
    label.className = "lc-label";
    label.textContent = t(key, id);
    card.append(preview, label);
    if (def.desc) {
      const desc = document.createElement("span");
      desc.className = "lc-desc";
      desc.textContent = t(key + "_desc", "");
      card.appendChild(desc);
    }
    grid.appendChild(card);
  }
}

function renderWeekViewGrid() {
  _renderGrid(SETTINGS_GRIDS[2]);
}
function renderWeekWidthGrid() {
  _renderGrid(SETTINGS_GRIDS[5]);
}

/** The accent swatches and the six card grids, each marking the stored choice. */
export function renderAllSettingsGrids() {
  renderColorSwatches();
  for (const def of SETTINGS_GRIDS) _renderGrid(def);
}

// --- Tabs -------------------------------------------------------------------------------------------

/** Shows one tab's pane (default "general") and remembers it in the workspace. */
function switchSettingsTab(tab) {
  const name = SETTINGS_TABS.includes(tab) ? tab : "general";
  _lastSettingsTab = name;
  if (typeof S === "object" && S) {
    S.settingsTab = name;
    save();
  }
  for (const id of SETTINGS_TABS) {
    const btn = _svEl("settings-tab-" + id);
    const pane = _svEl("settings-pane-" + id);
    const on = id === name;
    if (btn) {
      btn.classList.toggle("active", on);
      btn.setAttribute("aria-selected", on ? "true" : "false");
      btn.tabIndex = on ? 0 : -1;
    }
    if (pane) pane.classList.toggle("hidden", !on);
  }
  if (name === "layout" || name === "tasks") {
    for (const def of SETTINGS_GRIDS) _renderGrid(def);
  }
  {
    document.querySelectorAll("#view-settings select.custom-select").forEach((sel) => {
      rebuildCustomSelect(sel);
    });
  }
}

function _onTabKey(e) {
  const tabs = SETTINGS_TABS.map((id) => _svEl("settings-tab-" + id)).filter(Boolean);
  const at = tabs.indexOf(document.activeElement);
  if (at < 0) return;
  let next = -1;
  if (e.key === "ArrowDown" || e.key === "ArrowRight") next = (at + 1) % tabs.length;
  else if (e.key === "ArrowUp" || e.key === "ArrowLeft") next = (at - 1 + tabs.length) % tabs.length;
  else if (e.key === "Home") next = 0;
  else if (e.key === "End") next = tabs.length - 1;
  if (next < 0) return;
  e.preventDefault();
  tabs[next].focus();
  switchSettingsTab(tabs[next].getAttribute("data-tab"));
}

// --- Open and close -----------------------------------------------------------------------------

export function openSettings() {
  loadSettings();
  setView("settings");
  const stored = typeof S === "object" && S ? S.settingsTab : null;
  switchSettingsTab(SETTINGS_TABS.includes(stored) ? stored : _lastSettingsTab || "general");
  _renderNotifControl();
  {
    Promise.resolve(initAutostartSetting()).catch((err) => console.warn("[Vesk] autostart state failed:", err));
  }
  renderAllSettingsGrids();
}

export function closeSettings() {
  openTasks();
}

// --- Fill and read back -----------------------------------------------------------------------------

function _svFillSlider(id, value, suffix) {
  const el = _svEl(id);
  if (el) el.value = String(value);
  const label = _svEl(id + "-label");
  if (label) label.textContent = value + suffix;
}

/** Fills every control of the view from `settings`. */
export function loadSettings() {
  if (typeof settings !== "object" || !settings) return;
  const s = settings;
  _buildThemeList();
  for (const [key, def] of Object.entries(_SETTING_LISTS)) _svSetList("setting-" + key, s[key] || def);
  _svSetList("setting-clock24h", s.clock24h === false ? "false" : "true");
  _svSetList("setting-firstDayOfWeek", s.firstDayOfWeek === "sun" || s.firstDayOfWeek === 0 ? "sun" : "mon");
  _svSetList("setting-language", s.language || "en");

  _svFillSlider("setting-customFontSize", fontSizePx("custom", s.customFontSize), "px");
  _svFillSlider("setting-customScale", _svNumber(s.customScale, 100), "%");
  _svFillSlider("setting-focusClockScale", _svNumber(s.focusClockScale, 100), "%");
  _svFillSlider("setting-volume", s.volume === undefined || s.volume === null ? 70 : _svNumber(s.volume, 70), "%");
  const fontRow = _svEl("setting-custom-font-row");
  if (fontRow) fontRow.classList.toggle("hidden", (s.fontSize || "large") !== "custom");
  const scaleRow = _svEl("setting-custom-scale-row");
  if (scaleRow) scaleRow.classList.toggle("hidden", s.resolution !== "custom");

  for (const key of _SWITCHES_ON) {
    const box = _svEl("setting-" + key);
    if (box) box.checked = s[key] !== false;
  }
  const motion = _svEl("setting-reduceMotion");
  if (motion) motion.checked = s.reduceMotion === true;
  _loadQuickAddRow(s);

  for (const key of Object.keys(_SESSION_NUMBERS)) {
    const field = _svEl("setting-" + key);
    if (field) field.value = String(s[key] !== undefined && s[key] !== null ? s[key] : SETTINGS_DEFAULTS[key]);
  }
  for (const key of ["focusAutoBreaks", "focusAutoStart"]) {
    const box = _svEl("setting-" + key);
    if (box) box.checked = s[key] === true;
  }

  _svCall(applyFocusClockScale);
  _renderTimeZone();
  renderWeekViewGrid();
  renderWeekWidthGrid();
  {
    document.querySelectorAll("#view-settings select.custom-select").forEach((sel) => {
      rebuildCustomSelect(sel);
    });
  }
}

// --- Quick add row (Tasks tab) -----------------------------------------------------------------

function _loadQuickAddRow(s) {
  const box = _svEl("setting-quickAdd");
  if (box) box.checked = s.quickAdd !== false;
}

function _bindQuickAddRow() {
  _bind("setting-quickAdd", "change", (e) => {
    updateSettings({ quickAdd: !!e.target.checked });
    refreshQuickAddChips();
  });
}

// --- Session preferences, alerts, sounds, data --------------------------------------------------------

function _storeSessionPreference(key, value) {
  setSessionPreference(key, value);
}

// The alerts control belongs to the reminders; until they exist it shows the stored switch.
function _renderNotifControl() {
  _callGuarded("updateNotifBtn", updateNotifBtn);
}

const _DATA_BUTTONS = [
  ["settings-phone-btn", openLanTransfer],
  ["settings-export-btn", exportData],
  ["settings-import-btn", importData],
];

// The zone the clocks use, read-only: the interface never sets it. A stored zone other than the
// system's (from another device's backup) is shown beside the detected one.
function _renderTimeZone() {
  const active = _svEl("settings-tz-active");
  if (!active) return;
  const system = getSystemTimezone();
  const stored = typeof settings.timezone === "string" && settings.timezone !== "auto" ? settings.timezone : "";
  let zone = system;
  if (stored) {
    try {
      zone = new Intl.DateTimeFormat("en-US", { timeZone: stored }).resolvedOptions().timeZone;
    } catch (err) {
      zone = system; // the clocks fall back the same way
    }
  }
  active.textContent = zone;
  const systemLine = _svEl("settings-tz-system-line");
  const systemZone = _svEl("settings-tz-system");
  if (systemZone) systemZone.textContent = system;
  if (systemLine) systemLine.classList.toggle("hidden", zone === system);
  const synced = _svEl("settings-tz-synced");
  if (synced) synced.classList.toggle("hidden", zone !== system);
}

function _redrawClocks() {
  _svCall(tickClock);
  _svCall(updateDateLabel);
  _svCall(tickFullscreenClock);
}

// --- Wiring ---------------------------------------------------------------------------------------

function _onGridClick(def, e) {
  const card = e.target.closest(".layout-card");
  if (!card || !e.currentTarget.contains(card)) return;
  _svCall(def.select, card, card.getAttribute("data-id"));
}

function _bind(id, event, handler) {
  const el = _svEl(id);
  if (el) el.addEventListener(event, handler);
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installSettingsView() {
  (function _wireSettingsView() {
    if (typeof document === "undefined" || !_svEl("view-settings")) return;
    _buildThemeList();

    const tabs = _svEl("settings-tabs");
    if (tabs) {
      tabs.addEventListener("click", (e) => {
        const btn = e.target.closest(".settings-tab");
        if (btn) switchSettingsTab(btn.getAttribute("data-tab"));
      });
      tabs.addEventListener("keydown", _onTabKey);
    }
    _bind("settings-close", "click", closeSettings);

    // Appearance
    _bind("setting-theme", "change", (e) => applyTheme(e.target.value));
    _bind("setting-fontSize", "change", (e) => onFontSizeChange(e.target.value));
    _bind("setting-customFontSize", "input", (e) => onCustomFontSizeInput(e.target.value));
    _bind("setting-customFontSize", "change", (e) => onCustomFontSizeChange(e.target.value));
    _bind("setting-resolution", "change", (e) => onResolutionChange(e.target.value));
    _bind("setting-customScale", "input", (e) => onCustomScaleInput(e.target.value));
    _bind("setting-customScale", "change", (e) => onCustomScaleChange(e.target.value));
    _bind("setting-res-refresh", "click", refreshCurrentScreenResolution);
    _bind("settings-color-swatches", "click", (e) => {
      const custom = e.target.closest("#custom-color-btn");
      if (custom) {
        openColorPicker();
        return;
      }
      const sw = e.target.closest(".swatch");
      if (sw) setAccentColor(sw.getAttribute("data-color"));
    });
    _bind("custom-color-input", "change", onCustomColorSelected);
    _bind("custom-color-input", "input", onCustomColorSelected);

    // Focus and clock
    _bind("setting-clock24h", "change", (e) => {
      updateSettings({ clock24h: e.target.value !== "false" });
      _redrawClocks();
    });
    _bind("setting-focusClockScale", "input", (e) => {
      _svCall(onFocusClockScaleInput, e.target.value);
    });
    _bind("setting-focusClockScale", "change", (e) => {
      _svCall(onFocusClockScaleChange, e.target.value);
    });
    document.querySelectorAll("#view-settings [data-session-pref]").forEach((el) => {
      el.addEventListener("change", () => {
        const key = el.id.replace(/^setting-/, "");
        _storeSessionPreference(key, el.type === "checkbox" ? el.checked : el.value);
      });
    });
    _bind("setting-focusStyle", "change", (e) => {
      updateSettings({ focusStyle: e.target.value });
      _svCall(applyFocusStyleToView, e.target.value);
    });
    _bind("setting-tickingSound", "change", (e) => {
      _svCall(setFocusTicking, e.target.value);
    });

    // Week and tasks
    _bind("setting-firstDayOfWeek", "change", (e) => {
      updateSettings({ firstDayOfWeek: e.target.value === "sun" ? "sun" : "mon" });
      renderAll();
    });
    _bind("setting-taskSort", "change", (e) => {
      setTaskSort(e.target.value);
    });

    // Every switch stores itself, then shows its effect.
    for (const key of _SWITCHES_ON.concat("reduceMotion")) {
      _bind("setting-" + key, "change", (e) => {
        updateSettings({ [key]: !!e.target.checked });
        if (_SWITCH_EFFECTS[key]) _SWITCH_EFFECTS[key]();
      });
    }
    _bindQuickAddRow();

    // Layout grids and their apply buttons
    for (const def of SETTINGS_GRIDS) _bind(def.grid, "click", (e) => _onGridClick(def, e));
    _bind("main-layout-apply", "click", () => applyMainLayout());
    _bind("note-layout-apply", "click", () => applyNoteLayout());

    // Sound and alerts
    _bind("settings-notif-btn", "click", () => {
      requestNotif();
    });
    const previewAlarm = () => {
      _svCall(previewAlarmSound);
    };
    // Choosing a sound in the list plays it at once, as the Listen button does.
    _bind("setting-alarmSound", "change", (e) => {
      updateSettings({ alarmSound: e.target.value });
      previewAlarm();
    });
    _bind("setting-alarm-preview", "click", previewAlarm);
    _bind("setting-volume", "input", () => {
      _svCall(updateVolumeLabel);
    });
    // 0 is silence; only a value that is not a number falls back.
    _bind("setting-volume", "change", (e) => {
      updateSettings({ volume: Math.round(_svNumber(e.target.value, 70)) });
    });
    _bind("setting-volume-listen", "click", () => {
      _svCall(previewVolume);
    });

    // Data
    for (const [id, fn] of _DATA_BUTTONS) _bind(id, "click", () => _svCall(fn));
    _bind("settings-reset-btn", "click", () => {
      resetSettingsToDefaults();
    });
    _bind("settings-clear-btn", "click", () => {
      clearAllData();
    });

    document.addEventListener("vesk-language-change", () => {
      document.querySelectorAll("#setting-theme optgroup[data-label-key]").forEach((og) => {
        og.label = t(og.getAttribute("data-label-key"), og.label);
      });
      if (!_svEl("view-settings").classList.contains("hidden")) _renderNotifControl();
    });
  })();
}
