// Applies the visual settings to the document: theme variables and caption colour, accent, base
// font size, zoom and window size, layouts, density, radius, week width and the effect switches.
// Loaded in the head: it repaints the last appearance from a small local copy before the first
// paint, so a start never shows the default theme while the data file is being read.
import { scheduleRender } from "../core/frame.js";
import { rebuildCustomSelect } from "../controls/customselect.js";
import { appWindow } from "../core/bootstrap.js";
import { isDesktopApp } from "../core/desktop.js";
import { t } from "../core/i18n.js";
import { LocalStore, settings, updateSettings } from "../core/state.js";
import { EVENTS, on } from "../core/events.js";
import { renderWeekGrid } from "../tasks/week-grid.js";
import {
  CARD_RADII,
  COLOR_SWATCHES,
  DEFAULT_ACCENT,
  THEME_VARIABLES,
  WEEK_WIDTHS,
  _AP_DENSITIES,
  _AP_MAIN_LAYOUTS,
  _AP_NOTE_LAYOUTS,
  _AP_WEEK_VIEWS,
  focusRingColor,
  fontSizePx,
  getContrastColor,
  getReadableAccentColor,
  isLightTheme,
  resolutionDimensions,
  resolutionZoom,
  themePalette,
} from "./themes.js";
import { showToast } from "../core/toast.js";

const APPEARANCE_MIRROR_KEY = "vesk_appearance";
// Settings copied into the local mirror; everything the first paint depends on.
const _MIRRORED = [
  "theme",
  "accentColor",
  "fontSize",
  "customFontSize",
  "resolution",
  "customScale",
  "uiDensity",
  "cardRadius",
  "weekWidthPreset",
  "reduceMotion",
  "ambientGlow",
  "taskHoverGlow",
  "showTaskDuration",
  "showTaskBadges",
];

function _apRoot() {
  return document.documentElement;
}

function _apSettings() {
  return typeof settings === "object" && settings ? settings : {};
}

function _apEl(id) {
  return typeof document !== "undefined" ? document.getElementById(id) : null;
}

function _apToast(type, title, msg) {
  showToast(type, title, msg);
}

function _isHexColour(value) {
  return typeof value === "string" && /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(value.trim());
}

// Best effort: the data file stays the authority, this copy only avoids a wrong first paint.
function _writeAppearanceMirror() {
  const s = _apSettings();
  const copy = {};
  for (const key of _MIRRORED) if (s[key] !== undefined) copy[key] = s[key];
  try {
    LocalStore.setItem(APPEARANCE_MIRROR_KEY, JSON.stringify(copy));
  } catch (err) {
    /* a missing copy only costs the early paint */
  }
}

function _readAppearanceMirror() {
  try {
    const value = JSON.parse(LocalStore.getItem(APPEARANCE_MIRROR_KEY) || "null");
    return value && typeof value === "object" && !Array.isArray(value) ? value : null;
  } catch (err) {
    return null;
  }
}

// --- Theme ----------------------------------------------------------------------------------------

function _currentAccent(s) {
  return _isHexColour(s.accentColor) ? s.accentColor.trim() : DEFAULT_ACCENT;
}

// The palette variables, the colour scheme and the colours derived from palette and accent.
function _paintTheme(theme, accent) {
  const root = _apRoot();
  const palette = themePalette(theme);
  root.setAttribute("data-theme", typeof theme === "string" && theme ? theme : "dark");
  for (const name of THEME_VARIABLES) root.style.setProperty("--" + name, palette[name]);
  root.style.colorScheme = isLightTheme(theme) ? "light" : "dark";
  root.style.setProperty("--accent-text", getContrastColor(accent));
  root.style.setProperty("--accent-readable", getReadableAccentColor(accent));
  root.style.setProperty("--bg-contrast", getContrastColor(palette.text));
  root.style.setProperty("--focus-color", focusRingColor(palette, accent));
  return palette;
}

export function _paintAccent(accent) {
  const root = _apRoot().style;
  root.setProperty("--accent", accent);
  root.setProperty("--ring-color", accent);
  root.setProperty("--accent-readable", getReadableAccentColor(accent));
  root.setProperty("--accent-text", getContrastColor(accent));
  const theme = _apRoot().getAttribute("data-theme");
  root.setProperty("--focus-color", focusRingColor(themePalette(theme), accent));
}

// The focus session's ring, unless it is showing a break.
function _recolourFocusRing(colour) {
  const ring = _apEl("ring-fg");
  if (!ring || ring.classList.contains("break") || ring.classList.contains("is-break")) return;
  ring.style.stroke = colour;
}

/** Applies a theme (the given one, else the settings list's, else the stored one) and stores it. */
export function applyTheme(themeOverride) {
  const s = _apSettings();
  const list = _apEl("setting-theme");
  let theme = themeOverride;
  if (!theme) {
    // The list cannot show a theme it does not know: such a stored id keeps its name.
    const listed = list && list.value && Array.from(list.options).some((o) => o.value === s.theme);
    theme = listed || !s.theme ? (list && list.value) || s.theme || "dark" : s.theme;
  }
  updateSettings({ theme });
  const palette = _paintTheme(theme, _currentAccent(s));
  Promise.resolve(appWindow.setThemeColor(palette.bg, !isLightTheme(theme))).catch(() => {});
  _apRoot().style.setProperty("--ring-color", palette.text);
  _recolourFocusRing(palette.text);
  return theme;
}

// --- Accent ---------------------------------------------------------------------------------------

/** Stores and applies an accent colour (a hex colour; anything else is refused). */
export function setAccentColor(color) {
  if (!_isHexColour(color)) return false;
  const accent = color.trim().toLowerCase();
  updateSettings({ accentColor: accent });
  _paintAccent(accent);
  updateAccentSwatches();
  _recolourFocusRing(accent);
  return true;
}

function updateAccentSwatches() {
  const accent = _currentAccent(_apSettings()).toLowerCase();
  const box = _apEl("settings-color-swatches");
  if (box) {
    box.querySelectorAll(".swatch").forEach((sw) => {
      const on = (sw.getAttribute("data-color") || "").toLowerCase() === accent;
      sw.classList.toggle("active", on);
      sw.setAttribute("aria-pressed", on ? "true" : "false");
    });
  }
  const input = _apEl("custom-color-input");
  if (input && accent.length === 7) input.value = accent;
  const custom = _apEl("custom-color-btn");
  if (custom) {
    custom.style.background = accent;
    custom.style.color = getContrastColor(accent);
    custom.style.borderColor = "rgba(255,255,255,0.35)";
  }
}

export function openColorPicker() {
  const input = _apEl("custom-color-input");
  if (input) input.click();
}

export function onCustomColorSelected() {
  const input = _apEl("custom-color-input");
  if (input) setAccentColor(input.value);
}

/** The 15 swatches and the custom button, built as elements (no markup from data). */
export function renderColorSwatches() {
  const box = _apEl("settings-color-swatches");
  if (!box) return;
  box.textContent = "";
  for (const sw of COLOR_SWATCHES) {
    const btn = document.createElement("button");
    btn.type = "button";
    btn.className = "swatch";
    btn.setAttribute("data-color", sw.color);
    btn.style.background = sw.color;
    const name = t(sw.key, sw.key);
    btn.title = name;
    btn.setAttribute("aria-label", name);
    box.appendChild(btn);
  }
  const custom = document.createElement("button");
  custom.type = "button";
  custom.id = "custom-color-btn";
  custom.className = "swatch-custom";
  custom.textContent = t("color_custom");
  box.appendChild(custom);
  updateAccentSwatches();
}

// --- Font size --------------------------------------------------------------------------------------

function _showRow(id, shown) {
  const row = _apEl(id);
  if (row) row.classList.toggle("hidden", !shown);
}

function _paintFontSize(size, customPx) {
  _apRoot().style.fontSize = fontSizePx(size, customPx) + "px";
}

/** Applies the base font size of the list (else the stored one, else "large") and stores it. */
export function applyFontSize() {
  const s = _apSettings();
  const list = _apEl("setting-fontSize");
  const size = (list && list.value) || s.fontSize || "large";
  updateSettings({ fontSize: size });
  const custom = size === "custom";
  _showRow("setting-custom-font-row", custom);
  if (custom) {
    const px = fontSizePx("custom", s.customFontSize);
    const slider = _apEl("setting-customFontSize");
    if (slider) slider.value = String(px);
    const label = _apEl("setting-customFontSize-label");
    if (label) label.textContent = px + "px";
  }
  _paintFontSize(size, s.customFontSize);
}

export function onFontSizeChange(value) {
  const list = _apEl("setting-fontSize");
  if (list && list.value !== value) {
    list.value = value;
    rebuildCustomSelect(list);
  }
  _showRow("setting-custom-font-row", value === "custom");
  applyFontSize();
}

export function onCustomFontSizeInput(value) {
  const n = parseFloat(value);
  const px = Number.isFinite(n) ? n : 15;
  _apRoot().style.fontSize = px + "px";
  const label = _apEl("setting-customFontSize-label");
  if (label) label.textContent = px + "px";
}

export function onCustomFontSizeChange(value) {
  const n = parseFloat(value);
  updateSettings({ customFontSize: Number.isFinite(n) ? n : 15, fontSize: "custom" });
  const list = _apEl("setting-fontSize");
  if (list) {
    list.value = "custom";
    rebuildCustomSelect(list);
  }
  applyFontSize();
}

// --- Zoom and window size -----------------------------------------------------------------------------

function _screenSize() {
  const sc = typeof screen === "object" && screen ? screen : null;
  if (sc && sc.width > 0 && sc.height > 0) return { width: sc.width, height: sc.height };
  if (typeof window !== "undefined" && window.innerWidth > 0)
    return { width: window.innerWidth, height: window.innerHeight };
  return { width: 1920, height: 1080 };
}

function _availableArea() {
  const sc = typeof screen === "object" && screen ? screen : null;
  if (sc && sc.availWidth > 0 && sc.availHeight > 0) return { width: sc.availWidth, height: sc.availHeight };
  return _screenSize();
}

function getResolutionDimensions(profile, customScale) {
  return resolutionDimensions(profile, customScale, _availableArea());
}

function _paintZoom(profile, customScale) {
  const zoom = resolutionZoom(profile, customScale, _screenSize());
  const root = _apRoot();
  root.style.zoom = String(zoom);
  root.style.setProperty("--ui-scale", String(zoom));
  return zoom;
}

/** Zooms the document for the scale profile; with `resizeWindow`, sizes the desktop window to match. */
export function applyResolutionScale(resizeWindow) {
  const s = _apSettings();
  const profile = s.resolution || "1080p";
  const zoom = _paintZoom(profile, s.customScale);
  _writeAppearanceMirror();
  // The browser mode has no window of its own to size: the zoom alone applies there.
  if (resizeWindow && isDesktopApp()) {
    const size = getResolutionDimensions(profile, s.customScale);
    Promise.resolve(appWindow.setSize(size.width, size.height, true)).catch(() => {});
  }
  return zoom;
}

export function onResolutionChange(value) {
  updateSettings({ resolution: value });
  const list = _apEl("setting-resolution");
  if (list && list.value !== value) {
    list.value = value;
    rebuildCustomSelect(list);
  }
  _showRow("setting-custom-scale-row", value === "custom");
  applyResolutionScale(true);
}

function _customScaleValue(value) {
  const n = parseInt(value, 10);
  return Number.isFinite(n) ? n : 100;
}

export function onCustomScaleInput(value) {
  const pct = _customScaleValue(value);
  const label = _apEl("setting-customScale-label");
  if (label) label.textContent = pct + "%";
  // Dragging previews the zoom; the value is stored when the slider is let go.
  _paintZoom(_apSettings().resolution || "1080p", pct);
}

export function onCustomScaleChange(value) {
  updateSettings({ customScale: _customScaleValue(value) });
  applyResolutionScale(true);
}

export function refreshCurrentScreenResolution() {
  const list = _apEl("setting-resolution");
  if (list) {
    list.value = "auto";
    rebuildCustomSelect(list);
  }
  updateSettings({ resolution: "auto" });
  _showRow("setting-custom-scale-row", false);
  applyResolutionScale(true);
  _apToast("success", t("settings_res_refreshed"), "");
}

// --- Layouts and presentation ------------------------------------------------------------------------

function _markCard(card) {
  if (!card || !card.parentElement) return;
  card.parentElement.querySelectorAll(".layout-card").forEach((c) => {
    const on = c === card;
    c.classList.toggle("active", on);
    c.setAttribute("aria-pressed", on ? "true" : "false");
  });
}

function _activeCardId(gridId) {
  const grid = _apEl(gridId);
  const card = grid ? grid.querySelector(".layout-card.active") : null;
  return card ? card.getAttribute("data-id") : null;
}

export function selectMainLayout(card) {
  _markCard(card);
}

export function applyMainLayout(layout) {
  const chosen = layout !== undefined ? layout : _activeCardId("main-layout-grid") || "default";
  const value = _AP_MAIN_LAYOUTS.includes(chosen) ? chosen : "default";
  updateSettings({ mainLayout: value });
  const main = _apEl("main-layout");
  if (main) {
    for (const l of _AP_MAIN_LAYOUTS) main.classList.remove("mlayout-" + l);
    if (value !== "default") main.classList.add("mlayout-" + value);
  }
  if (layout === undefined) _apToast("success", t("layout_applied"), t("layout_home_msg"));
}

export function selectNoteLayout(card) {
  _markCard(card);
}

export function applyNoteLayout(layout) {
  const chosen = layout !== undefined ? layout : _activeCardId("note-layout-grid") || "default";
  const value = _AP_NOTE_LAYOUTS.includes(chosen) ? chosen : "default";
  updateSettings({ noteLayout: value });
  const grid = _apEl("notes-layout") || document.querySelector(".notes-layout");
  if (grid) {
    for (const l of _AP_NOTE_LAYOUTS) grid.classList.remove("layout-" + l);
    grid.classList.add("layout-" + value);
  }
  if (layout === undefined) _apToast("success", t("layout_applied"), t("layout_notes_msg"));
}

function _scheduleWeekGrid() {
  scheduleRender(renderWeekGrid);
}

export function selectWeekView(card, id) {
  _markCard(card);
  const value = id || (card && card.getAttribute("data-id")) || "compact";
  updateSettings({ weekView: _AP_WEEK_VIEWS.includes(value) ? value : "compact" });
  _scheduleWeekGrid();
  _apToast("success", t("week_view_applied"), t("settings_week_" + _apSettings().weekView, _apSettings().weekView));
}

function applyUiDensity(density) {
  _apRoot().setAttribute("data-density", _AP_DENSITIES.includes(density) ? density : "comfortable");
}

export function selectUiDensity(card, id) {
  if (!_AP_DENSITIES.includes(id)) return;
  _markCard(card);
  updateSettings({ uiDensity: id });
  applyUiDensity(id);
}

function applyCardRadius(radius) {
  const key = Object.prototype.hasOwnProperty.call(CARD_RADII, radius) ? radius : "modern";
  const root = _apRoot();
  root.setAttribute("data-radius", key);
  root.style.setProperty("--radius", CARD_RADII[key][0] + "px");
  root.style.setProperty("--radius-sm", CARD_RADII[key][1] + "px");
}

export function selectCardRadius(card, id) {
  if (!Object.prototype.hasOwnProperty.call(CARD_RADII, id)) return;
  _markCard(card);
  updateSettings({ cardRadius: id });
  applyCardRadius(id);
}

function applyWeekWidthPreset(preset) {
  const key = Object.prototype.hasOwnProperty.call(WEEK_WIDTHS, preset) ? preset : "normal";
  _apRoot().style.setProperty("--week-panel-w", WEEK_WIDTHS[key] + "px");
}

export function selectWeekWidthPreset(card, id) {
  if (!Object.prototype.hasOwnProperty.call(WEEK_WIDTHS, id)) return;
  _markCard(card);
  updateSettings({ weekWidthPreset: id });
  // A chosen preset replaces a width dragged earlier, now and at the next start.
  const panel = _apEl("week-panel");
  if (panel) panel.style.width = "";
  try {
    LocalStore.removeItem("sv_sidebar_w");
  } catch (err) {
    /* nothing stored */
  }
  applyWeekWidthPreset(id);
  _apToast("success", t("settings_week_width_title"), t("settings_week_width_" + id, id));
}

function _onOff(value) {
  return value === false ? "false" : "true";
}

// Density, radius, width and the switches: attributes on the document for the style sheets.
function _paintVisualPreferences(s) {
  applyUiDensity(s.uiDensity);
  applyCardRadius(s.cardRadius);
  applyWeekWidthPreset(s.weekWidthPreset);
  const root = _apRoot();
  root.setAttribute("data-reduce-motion", s.reduceMotion === true ? "true" : "false");
  root.setAttribute("data-ambient-glow", _onOff(s.ambientGlow));
  root.setAttribute("data-task-glow", _onOff(s.taskHoverGlow));
  root.setAttribute("data-show-task-dur", _onOff(s.showTaskDuration));
  root.setAttribute("data-show-task-badges", _onOff(s.showTaskBadges));
}

export function applyVisualPreferences() {
  const s = _apSettings();
  _paintVisualPreferences(s);
  const bar = _apEl("today-progress");
  if (bar) bar.classList.toggle("hidden", s.showDailyProgress === false);
  _writeAppearanceMirror();
}

// --- Before the first paint ------------------------------------------------------------------------

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installAppearance() {
  (function _applyBootAppearance() {
    if (typeof document === "undefined" || !document.documentElement) return;
    const m = _readAppearanceMirror();
    if (!m) return;
    try {
      const accent = _isHexColour(m.accentColor) ? m.accentColor.trim() : DEFAULT_ACCENT;
      _paintTheme(typeof m.theme === "string" ? m.theme : "dark", accent);
      _paintAccent(accent);
      _paintFontSize(m.fontSize || "large", m.customFontSize);
      _paintZoom(m.resolution || "1080p", m.customScale);
      _paintVisualPreferences(m);
    } catch (err) {
      console.warn("[Vesk] early appearance failed:", err);
    }
  })();
  // The stored look of the views (day progress bar, ...) as soon as the document exists.
  applyVisualPreferences();
  // Every stored change: the switches and cards apply, and the early-paint copy follows.
  on(EVENTS.settingsChanged, applyVisualPreferences);
}
