// Appearance tables and colour helpers, with no document access: the 30 palettes, the accent
// swatches, the font sizes, the scale profiles and window targets, and the colour arithmetic
// (including the WCAG contrast ratio the palettes are checked against).

// Ten colours per theme, published as the style variables of the same names. Where the listed
// secondary colour "muted" read below 3:1 on one of the four surfaces it was lightened (dark
// themes) or darkened (light themes) by the smallest 1 % step that passes; the listed value is
// kept in the comment.
export const THEME_PALETTES = Object.freeze({
  dark: {
    bg: "#000",
    s1: "#0a0a0a",
    s2: "#111",
    s3: "#181818",
    border: "#1e1e1e",
    border2: "#2a2a2a",
    text: "#fff",
    muted: "#656565" /* listed #4a4a4a */,
    muted2: "#2e2e2e",
    soft: "#888",
  },
  light: {
    bg: "#fff",
    s1: "#f5f5f5",
    s2: "#e8e8e8",
    s3: "#d0d0d0",
    border: "#ddd",
    border2: "#bbb",
    text: "#111",
    muted: "#666",
    muted2: "#999",
    soft: "#444",
  },
  sepia: {
    bg: "#f4ecd8",
    s1: "#e8dcc8",
    s2: "#ddd0b8",
    s3: "#d0c0a8",
    border: "#c8b898",
    border2: "#b8a888",
    text: "#3a3020",
    muted: "#756852" /* listed #8a7a60 */,
    muted2: "#9a8a70",
    soft: "#6a5a40",
  },
  midnight: {
    bg: "#070b14",
    s1: "#0c1220",
    s2: "#111a2e",
    s3: "#162038",
    border: "#1e2d4a",
    border2: "#2a3f66",
    text: "#e8eef8",
    muted: "#5a6d8f",
    muted2: "#3d4f6e",
    soft: "#8fa3c4",
  },
  ocean: {
    bg: "#04121a",
    s1: "#071c28",
    s2: "#0a2636",
    s3: "#0f3044",
    border: "#143d55",
    border2: "#1e5575",
    text: "#e0f4ff",
    muted: "#4e7d96" /* listed #4a7a94 */,
    muted2: "#2e5a72",
    soft: "#7eb8d4",
  },
  forest: {
    bg: "#060e08",
    s1: "#0a160c",
    s2: "#0f1f12",
    s3: "#142818",
    border: "#1a3520",
    border2: "#254a2e",
    text: "#e8f5ea",
    muted: "#4e7657" /* listed #4a7354 */,
    muted2: "#2e5238",
    soft: "#7db88a",
  },
  lavender: {
    bg: "#100c18",
    s1: "#161022",
    s2: "#1e1630",
    s3: "#261c3c",
    border: "#322848",
    border2: "#453660",
    text: "#f0e8ff",
    muted: "#7a6494",
    muted2: "#524068",
    soft: "#b49ad4",
  },
  rose: {
    bg: "#14080c",
    s1: "#1e0c12",
    s2: "#281018",
    s3: "#32141e",
    border: "#451c2a",
    border2: "#5c2838",
    text: "#ffe8ee",
    muted: "#946070",
    muted2: "#6a4450",
    soft: "#d498a8",
  },
  nord: {
    bg: "#2e3440",
    s1: "#3b4252",
    s2: "#434c5e",
    s3: "#4c566a",
    border: "#616e88",
    border2: "#6e7f96",
    text: "#eceff4",
    muted: "#9da6ba" /* listed #9aa3b8 */,
    muted2: "#7b849a",
    soft: "#d8dee9",
  },
  slate: {
    bg: "#0f1419",
    s1: "#151b22",
    s2: "#1c242d",
    s3: "#232d38",
    border: "#2d3a47",
    border2: "#3d4d5c",
    text: "#f1f5f9",
    muted: "#67778d" /* listed #64748b */,
    muted2: "#475569",
    soft: "#94a3b8",
  },
  zen_tea: {
    bg: "#141714",
    s1: "#1a1f1b",
    s2: "#212822",
    s3: "#29322b",
    border: "#344037",
    border2: "#445348",
    text: "#f2f7f3",
    muted: "#788c7d",
    muted2: "#526156",
    soft: "#a3b8a8",
  },
  matcha: {
    bg: "#0f1712",
    s1: "#15221a",
    s2: "#1d2e23",
    s3: "#253a2d",
    border: "#304a3a",
    border2: "#41634f",
    text: "#edf7f0",
    muted: "#6c8f77",
    muted2: "#4a6653",
    soft: "#97c2a3",
  },
  wabi_sabi: {
    bg: "#171513",
    s1: "#211e1b",
    s2: "#2a2622",
    s3: "#35302c",
    border: "#443e39",
    border2: "#58514b",
    text: "#f7f4f0",
    muted: "#8c8279",
    muted2: "#615952",
    soft: "#b8aea4",
  },
  paper_warm: {
    bg: "#f8f5ee",
    s1: "#ede7da",
    s2: "#e2d9c6",
    s3: "#d5c9b2",
    border: "#c5b69c",
    border2: "#b2a184",
    text: "#26221d",
    muted: "#7a6f60" /* listed #7c7162 */,
    muted2: "#9c907f",
    soft: "#4d453b",
  },
  nordic_frost: {
    bg: "#10151c",
    s1: "#161d27",
    s2: "#1d2734",
    s3: "#253243",
    border: "#32435a",
    border2: "#445b7a",
    text: "#f0f6fc",
    muted: "#7a92b0",
    muted2: "#556880",
    soft: "#a5bfde",
  },
  studio_obsidian: {
    bg: "#0b0d10",
    s1: "#12151b",
    s2: "#171b22",
    s3: "#1f242d",
    border: "#262d38",
    border2: "#353e4d",
    text: "#f0f3f6",
    muted: "#6e7681",
    muted2: "#484f58",
    soft: "#8b949e",
  },
  titanium: {
    bg: "#18181b",
    s1: "#202024",
    s2: "#27272a",
    s3: "#323238",
    border: "#3f3f46",
    border2: "#52525b",
    text: "#fafafa",
    muted: "#a1a1aa",
    muted2: "#71717a",
    soft: "#d4d4d8",
  },
  solar_amber: {
    bg: "#120c06",
    s1: "#1c130b",
    s2: "#261a0f",
    s3: "#332314",
    border: "#4d3319",
    border2: "#664422",
    text: "#fffbeb",
    muted: "#b48250",
    muted2: "#7a5430",
    soft: "#fcd34d",
  },
  deep_purple: {
    bg: "#0c0714",
    s1: "#150c22",
    s2: "#1d1130",
    s3: "#281742",
    border: "#3d2363",
    border2: "#523085",
    text: "#faf5ff",
    muted: "#936fc4",
    muted2: "#62438a",
    soft: "#c084fc",
  },
  espresso: {
    bg: "#120d0b",
    s1: "#1b1411",
    s2: "#241b17",
    s3: "#2f241f",
    border: "#3f302a",
    border2: "#544139",
    text: "#fdf8f5",
    muted: "#9b7e73",
    muted2: "#6e574f",
    soft: "#cbb5ac",
  },
  aurora: {
    bg: "#080a14",
    s1: "#101626",
    s2: "#161e34",
    s3: "#1e2a46",
    border: "rgba(99,102,241,0.22)",
    border2: "rgba(168,85,247,0.32)",
    text: "#f5f7ff",
    muted: "#7482a8",
    muted2: "#424c6e",
    soft: "#a5b4fc",
  },
  cyberpunk: {
    bg: "#050508",
    s1: "#120a1c",
    s2: "#1a0e28",
    s3: "#241436",
    border: "rgba(236,72,153,0.3)",
    border2: "rgba(6,182,212,0.4)",
    text: "#fdf4ff",
    muted: "#a855f7",
    muted2: "#6b21a8",
    soft: "#f472b6",
  },
  sunset: {
    bg: "#100a12",
    s1: "#200e18",
    s2: "#2c1220",
    s3: "#3a182a",
    border: "rgba(249,115,22,0.28)",
    border2: "rgba(236,72,153,0.35)",
    text: "#fff7ed",
    muted: "#b47070",
    muted2: "#784242",
    soft: "#fca5a5",
  },
  emerald: {
    bg: "#04100c",
    s1: "#061c16",
    s2: "#0a261e",
    s3: "#0e3228",
    border: "rgba(16,185,129,0.25)",
    border2: "rgba(52,211,153,0.35)",
    text: "#ecfdf5",
    muted: "#529a7c",
    muted2: "#2f644e",
    soft: "#6ee7b7",
  },
  matrix: {
    bg: "#020703",
    s1: "#05140a",
    s2: "#081e0f",
    s3: "#0c2a14",
    border: "rgba(34,197,94,0.28)",
    border2: "rgba(74,222,128,0.4)",
    text: "#f0fdf4",
    muted: "#4ade80",
    muted2: "#166534",
    soft: "#86efac",
  },
  cosmic_neon: {
    bg: "#090412",
    s1: "#130924",
    s2: "#1c0e35",
    s3: "#271449",
    border: "rgba(192,132,252,0.35)",
    border2: "rgba(244,114,182,0.45)",
    text: "#fdf2f8",
    muted: "#b07cc6",
    muted2: "#734985",
    soft: "#f0abfc",
  },
  ocean_abyss: {
    bg: "#020a12",
    s1: "#041322",
    s2: "#071e34",
    s3: "#0a2a48",
    border: "rgba(56,189,248,0.3)",
    border2: "rgba(45,212,191,0.4)",
    text: "#f0f9ff",
    muted: "#4b8eb5",
    muted2: "#2b5d7d",
    soft: "#7dd3fc",
  },
  tuga_dark: {
    bg: "#070a0e",
    s1: "#0c1218",
    s2: "#121921",
    s3: "#18222d",
    border: "rgba(16,185,129,0.18)",
    border2: "rgba(56,189,248,0.25)",
    text: "#f1f5f9",
    muted: "#5a7185",
    muted2: "#384754",
    soft: "#94a3b8",
  },
  obsidian_minimal: {
    bg: "#09090b",
    s1: "#101014",
    s2: "#16161a",
    s3: "#1f1f24",
    border: "#27272a",
    border2: "#3f3f46",
    text: "#fafafa",
    muted: "#71717a",
    muted2: "#52525b",
    soft: "#a1a1aa",
  },
  velvet_night: {
    bg: "#07060d",
    s1: "#0d0b17",
    s2: "#141122",
    s3: "#1b172d",
    border: "rgba(124,58,237,0.22)",
    border2: "rgba(99,102,241,0.32)",
    text: "#f5f3ff",
    muted: "#6f658f",
    muted2: "#47405e",
    soft: "#a78bfa",
  },
});

export const THEME_VARIABLES = ["bg", "s1", "s2", "s3", "border", "border2", "text", "muted", "muted2", "soft"];
export const LIGHT_THEMES = ["light", "sepia"];

// The settings list, grouped; each theme's label key is "settings_theme_" + id.
export const THEME_GROUPS = [
  {
    key: "settings_theme_group_classic",
    themes: ["dark", "light", "sepia", "midnight", "ocean", "forest", "lavender", "rose", "nord", "slate"],
  },
  { key: "settings_theme_group_zen", themes: ["zen_tea", "matcha", "wabi_sabi", "paper_warm", "nordic_frost"] },
  {
    key: "settings_theme_group_pro",
    themes: ["studio_obsidian", "titanium", "solar_amber", "deep_purple", "espresso"],
  },
  {
    key: "settings_theme_group_dynamic",
    themes: ["aurora", "cyberpunk", "sunset", "emerald", "matrix", "cosmic_neon", "ocean_abyss"],
  },
  { key: "settings_theme_group_ambient", themes: ["tuga_dark", "obsidian_minimal", "velvet_night"] },
];

export const DEFAULT_ACCENT = "#6366f1";

export const COLOR_SWATCHES = [
  { color: "#6366f1", key: "color_indigo" },
  { color: "#3b82f6", key: "color_blue" },
  { color: "#22c55e", key: "color_green" },
  { color: "#10b981", key: "color_emerald" },
  { color: "#f59e0b", key: "color_amber" },
  { color: "#ff9500", key: "color_orange" },
  { color: "#ec4899", key: "color_pink" },
  { color: "#d946ef", key: "color_magenta" },
  { color: "#ef4444", key: "color_red" },
  { color: "#14b8a6", key: "color_teal" },
  { color: "#06b6d4", key: "color_cyan" },
  { color: "#8b5cf6", key: "color_purple" },
  { color: "#0ea5e9", key: "color_sky" },
  { color: "#65a30d", key: "color_lime" },
  { color: "#ffffff", key: "color_white" },
];

export const FONT_SIZES = { small: 11.5, normal: 13.5, large: 15, xlarge: 17 };
const CUSTOM_FONT_DEFAULT = 15;

// Profile -> zoom factor and window target (width x height).
export const RESOLUTION_PROFILES = {
  "1080p": { zoom: 1.0, width: 1380, height: 880 },
  laptop: { zoom: 0.85, width: 1040, height: 650 },
  laptop_wide: { zoom: 0.92, width: 1220, height: 760 },
  "2k": { zoom: 1.18, width: 1680, height: 1060 },
  "4k": { zoom: 1.45, width: 2080, height: 1320 },
};
export const RESOLUTION_ORDER = ["auto", "1080p", "laptop", "laptop_wide", "2k", "4k", "custom"];

export const CARD_RADII = { modern: [12, 8], subtle: [6, 4], sharp: [2, 2] };
export const WEEK_WIDTHS = { compact: 270, normal: 340, wide: 420 };

function _hasOwn(obj, key) {
  return Object.prototype.hasOwnProperty.call(obj, key);
}

/** The palette of a theme; "dark" for a theme the table does not know. */
export function themePalette(theme) {
  return typeof theme === "string" && _hasOwn(THEME_PALETTES, theme) ? THEME_PALETTES[theme] : THEME_PALETTES.dark;
}

export function isLightTheme(theme) {
  return LIGHT_THEMES.includes(theme);
}

const _FALLBACK_RGB = Object.freeze({ r: 99, g: 102, b: 241 });

/** {r, g, b} of a hex or rgb()/rgba() colour; the default accent's for anything else. */
export function parseColorToRgb(color) {
  if (typeof color !== "string") return { ..._FALLBACK_RGB };
  const c = color.trim().toLowerCase();
  if (c.startsWith("rgb")) {
    const m = /^rgba?\(\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)/.exec(c);
    if (m) return { r: Number(m[1]), g: Number(m[2]), b: Number(m[3]) };
  }
  let hex = c.replace("#", "");
  if (hex.length === 3)
    hex = hex
      .split("")
      .map((d) => d + d)
      .join("");
  else if (hex.length === 4)
    hex = hex
      .slice(0, 3)
      .split("")
      .map((d) => d + d)
      .join("");
  else if (hex.length > 6) hex = hex.slice(0, 6);
  if (hex.length !== 6) return { ..._FALLBACK_RGB };
  // Read up to the first character that is not a hexadecimal digit ("12zz56" is 0x12).
  const n = parseInt(hex, 16);
  if (!Number.isFinite(n)) return { ..._FALLBACK_RGB };
  return { r: (n >> 16) & 255, g: (n >> 8) & 255, b: n & 255 };
}

/** Perceived brightness 0 … 255. */
export function getLuminance(color) {
  const { r, g, b } = parseColorToRgb(color);
  return (299 * r + 587 * g + 114 * b) / 1000;
}

/** Text colour for a surface painted in `color`. */
export function getContrastColor(color) {
  return getLuminance(color) > 135 ? "#09090b" : "#ffffff";
}

/** The accent, lifted towards grey when it is too dark to read on a dark surface. */
export function getReadableAccentColor(color) {
  const lum = getLuminance(color);
  if (lum >= 60) return color;
  const { r, g, b } = parseColorToRgb(color);
  const boost = Math.min(255, Math.round(lum * 1.5 + 90));
  return "rgb(" + Math.max(r, boost) + ", " + Math.max(g, boost) + ", " + Math.max(b, boost) + ")";
}

// --- Contrast (WCAG 2) --------------------------------------------------------------------------

function _channel(v) {
  const c = v / 255;
  return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
}

/** WCAG relative luminance 0 … 1. */
export function relativeLuminance(color) {
  const { r, g, b } = parseColorToRgb(color);
  return 0.2126 * _channel(r) + 0.7152 * _channel(g) + 0.0722 * _channel(b);
}

/** WCAG contrast ratio of two opaque colours, 1 … 21. */
export function themeContrastRatio(a, b) {
  const x = relativeLuminance(a);
  const y = relativeLuminance(b);
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
}

/** The lowest ratio of `color` against each surface colour of the list. */
export function worstContrast(color, surfaces) {
  return Math.min(...surfaces.map((s) => themeContrastRatio(color, s)));
}

function _hex2(n) {
  return Math.round(n).toString(16).padStart(2, "0");
}

/**
 * `color` moved towards white (dark surfaces) or black (light ones) by the smallest whole
 * percent that reaches `minRatio` against every surface; the colour itself when it already does.
 */
export function adjustForContrast(color, surfaces, minRatio) {
  if (worstContrast(color, surfaces) >= minRatio) return color;
  const base = parseColorToRgb(color);
  const darkSurfaces = relativeLuminance(surfaces[0]) < 0.18;
  const target = darkSurfaces ? 255 : 0;
  for (let pct = 1; pct <= 100; pct++) {
    const f = pct / 100;
    const mix = (v) => v + (target - v) * f;
    const candidate = "#" + _hex2(mix(base.r)) + _hex2(mix(base.g)) + _hex2(mix(base.b));
    if (worstContrast(candidate, surfaces) >= minRatio) return candidate;
  }
  return darkSurfaces ? "#ffffff" : "#000000";
}

/** The four opaque surfaces text is drawn on. */
export function themeSurfaces(palette) {
  return [palette.bg, palette.s1, palette.s2, palette.s3];
}

/** Keyboard focus outline: the accent when it stands out 3:1 on every surface, else the text colour. */
export function focusRingColor(palette, accent) {
  const a = typeof accent === "string" && accent ? accent : DEFAULT_ACCENT;
  return worstContrast(a, themeSurfaces(palette)) >= 3 ? a : palette.text;
}

// --- Fonts and scale ----------------------------------------------------------------------------

/** Base font size in pixels for a size name; `custom` uses `customPx` (15 when not a number). */
export function fontSizePx(size, customPx) {
  if (size === "custom") {
    const n = Number(customPx);
    return customPx === undefined || customPx === null || customPx === "" || !Number.isFinite(n)
      ? CUSTOM_FONT_DEFAULT
      : n;
  }
  return _hasOwn(FONT_SIZES, size) ? FONT_SIZES[size] : FONT_SIZES.large;
}

/** The custom scale factor: per cent / 100 clamped to 0.7 … 2.0 (100 % when not a number). */
export function customScaleFactor(customScale) {
  const n = Number(customScale);
  const pct = customScale === undefined || customScale === null || customScale === "" || !Number.isFinite(n) ? 100 : n;
  return Math.min(2, Math.max(0.7, pct / 100));
}

/** Zoom for the automatic profile, from the screen size (1920 x 1080 when unknown). */
export function autoScaleFor(width, height) {
  const W = width > 0 ? width : 1920;
  const H = height > 0 ? height : 1080;
  if (W >= 3800 || H >= 2100) return 1.6;
  if (W >= 2500 || H >= 1400) return 1.25;
  if (W >= 1800 && H >= 1000) return 1.0;
  if (W >= 1400 || H >= 850) return 0.9;
  return 0.8;
}

/** Zoom factor of a profile; `screen` = { width, height } for "auto". */
export function resolutionZoom(profile, customScale, screen) {
  if (profile === "auto") return autoScaleFor(screen && screen.width, screen && screen.height);
  if (profile === "custom") return customScaleFactor(customScale);
  return _hasOwn(RESOLUTION_PROFILES, profile) ? RESOLUTION_PROFILES[profile].zoom : 1;
}

/** Window size for a profile, within the available area `avail` = { width, height }. */
export function resolutionDimensions(profile, customScale, avail) {
  const AW = avail && avail.width > 0 ? avail.width : 1920;
  const AH = avail && avail.height > 0 ? avail.height : 1080;
  let w = 1380;
  let h = 880;
  if (profile === "auto") {
    if (AW >= 3800 || AH >= 2100) [w, h] = [2080, 1320];
    else if (AW >= 2500 || AH >= 1400) [w, h] = [1680, 1060];
    else if (AW >= 1800 && AH >= 980) [w, h] = [1380, 880];
    else if (AW >= 1400 || AH >= 820) [w, h] = [1220, 760];
    else [w, h] = [1040, 650];
  } else if (profile === "custom") {
    const f = customScaleFactor(customScale);
    w = Math.round(1380 * f);
    h = Math.round(880 * f);
  } else if (_hasOwn(RESOLUTION_PROFILES, profile)) {
    w = RESOLUTION_PROFILES[profile].width;
    h = RESOLUTION_PROFILES[profile].height;
  }
  return {
    width: Math.min(Math.max(760, AW - 32), Math.max(760, w)),
    height: Math.min(Math.max(500, AH - 48), Math.max(500, h)),
  };
}

// The layout choices the settings offer (the views apply them as classes).
export const _AP_MAIN_LAYOUTS = ["default", "reversed", "wide-week", "tasks-only"];
export const _AP_NOTE_LAYOUTS = ["default", "sidebar", "focus", "compact"];
export const _AP_WEEK_VIEWS = ["count", "clean", "compact", "full"];
export const _AP_DENSITIES = ["compact", "comfortable", "relaxed"];
