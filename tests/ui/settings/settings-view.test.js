'use strict';
// Applying the visual settings to the document, the window commands they send, the settings
// view's fill and read-back, and the reset of the settings.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

async function started(options = {}) {
  const host = fakeHost({ store_get_all: () => options.file || {}, store_set_all: () => true, set_window_size: () => true, set_window_theme_color: () => true });
  const page = loadPage({ host, withUi: true, storage: options.storage });
  await flush();
  page.host = host;
  page.root = () => page.window.document.documentElement;
  page.cssVar = (name) => page.root().style.getPropertyValue(name);
  return page;
}

test('a theme sets its ten variables, colour scheme and caption; an unknown one paints dark but keeps its id', async () => {
  const page = await started({ file: { sv_settings: { theme: 'light', language: 'en' } } });
  assert.equal(page.root().getAttribute('data-theme'), 'light');
  assert.equal(page.cssVar('--text'), '#111');
  assert.equal(page.root().style.colorScheme, 'light');
  assert.deepEqual(page.host.named('set_window_theme_color').at(-1).args, { hexColor: '#fff', isDark: false });

  page.run('applyTheme("neon")');
  assert.equal(page.root().getAttribute('data-theme'), 'neon');
  assert.equal(page.cssVar('--bg'), '#000');
  assert.equal(page.cssVar('--muted'), '#656565');
  assert.equal(page.root().style.colorScheme, 'dark');
  assert.equal(page.run('settings.theme'), 'neon');
  assert.deepEqual(page.host.named('set_window_theme_color').at(-1).args, { hexColor: '#000', isDark: true });
});

test('the accent: contrast text, readable variant, swatches and refusal of a non-colour', async () => {
  const page = await started();
  page.run('openSettings(); switchSettingsTab("appearance")');
  page.run('setAccentColor("#ffffff")');
  assert.equal(page.cssVar('--accent-text'), '#09090b');
  assert.equal(page.cssVar('--focus-color'), '#ffffff', 'white on dark surfaces stands out');
  assert.deepEqual(page.run('[...document.querySelectorAll("#settings-color-swatches .swatch.active")].map((s) => s.dataset.color)'), ['#ffffff']);
  page.run('applyTheme("light")');
  assert.equal(page.cssVar('--focus-color'), '#111', 'white on white gives way to the text colour');
  page.run('setAccentColor("#111111")');
  assert.equal(page.cssVar('--accent-readable'), 'rgb(116, 116, 116)');
  assert.equal(page.run('setAccentColor("red; background: url(x)")'), false);
  assert.equal(page.run('settings.accentColor'), '#111111');
  assert.equal(JSON.parse(page.run("LocalStore.getItem('sv_settings')")).accentColor, '#111111');
});

test('font size, scale and window size: custom values, limits and the window command', async () => {
  const page = await started();
  page.run('onFontSizeChange("custom"); onCustomFontSizeChange("19.5")');
  assert.equal(page.root().style.fontSize, '19.5px');
  assert.equal(page.run('document.getElementById("setting-custom-font-row").classList.contains("hidden")'), false);
  page.run('onFontSizeChange("small")');
  assert.equal(page.root().style.fontSize, '11.5px');

  page.run('onResolutionChange("custom"); onCustomScaleChange("250")');
  assert.equal(page.root().style.zoom, '2');
  assert.deepEqual(page.host.named('set_window_size').at(-1).args, { width: 1888, height: 992, center: true });
  page.run('onCustomScaleInput("50")');
  assert.equal(page.root().style.zoom, '0.7');
  assert.equal(page.cssVar('--ui-scale'), '0.7');
  const sizes = page.host.named('set_window_size').length;
  page.run('onCustomScaleInput("80")');
  assert.equal(page.host.named('set_window_size').length, sizes, 'dragging the slider zooms only');
  page.run('onResolutionChange("4k")');
  assert.deepEqual(page.host.named('set_window_size').at(-1).args, { width: 1888, height: 992, center: true });
});

test('visual preferences become document attributes and variables', async () => {
  const page = await started({ file: { sv_settings: { uiDensity: 'relaxed', cardRadius: 'sharp', weekWidthPreset: 'wide', reduceMotion: true, ambientGlow: false, showTaskBadges: false, showDailyProgress: false } } });
  const attrs = page.run(`['data-density','data-radius','data-reduce-motion','data-ambient-glow','data-task-glow','data-show-task-dur','data-show-task-badges'].map((a) => document.documentElement.getAttribute(a))`);
  assert.deepEqual(attrs, ['relaxed', 'sharp', 'true', 'false', 'true', 'true', 'false']);
  assert.equal(page.cssVar('--radius'), '2px');
  assert.equal(page.cssVar('--week-panel-w'), '420px');
  assert.equal(page.run('document.getElementById("today-progress").classList.contains("hidden")'), true);
  page.run('applyMainLayout("reversed")');
  assert.equal(page.run('document.getElementById("main-layout").className'), 'main-layout mlayout-reversed');
  page.run('applyMainLayout("tasks-only")');
  assert.equal(page.run('document.getElementById("main-layout").className'), 'main-layout mlayout-tasks-only');
});

test('loadSettings fills the controls; each control stores only its own change (volume 0 stays silence)', async () => {
  const page = await started({ file: { sv_settings: { theme: 'ocean', clock24h: false, firstDayOfWeek: 0, volume: 35, reduceMotion: true, confirmDelete: false } } });
  page.run('openSettings()');
  const value = (id) => page.run(`document.getElementById("${id}").value`);
  const checked = (id) => page.run(`document.getElementById("${id}").checked`);
  assert.equal(value('setting-theme'), 'ocean');
  assert.equal(value('setting-clock24h'), 'false');
  assert.equal(value('setting-firstDayOfWeek'), 'sun');
  assert.equal(value('setting-volume'), '35');
  assert.equal(value('setting-alarmSound'), 'bell');
  assert.equal(value('setting-focusWorkMins'), '25');
  assert.equal(checked('setting-reduceMotion'), true);
  assert.equal(checked('setting-confirmDelete'), false);
  assert.equal(checked('setting-showTaskDuration'), true);

  // A control stores its own field; the other controls are not read back over the record.
  page.run('settings.theme = "midnight"');
  page.run('const v = document.getElementById("setting-volume"); v.value = "0"; v.dispatchEvent(new Event("change"))');
  page.run('const d = document.getElementById("setting-showTaskDuration"); d.checked = false; d.dispatchEvent(new Event("change"))');
  const stored = JSON.parse(page.run("LocalStore.getItem('sv_settings')"));
  assert.equal(stored.volume, 0);
  assert.equal(stored.showTaskDuration, false);
  assert.equal(stored.clock24h, false);
  assert.equal(stored.theme, 'midnight', 'the theme list (still "ocean") was not read back');
  assert.equal(page.root().getAttribute('data-show-task-dur'), 'false');

  // Without the focus engine the session fields are still clamped as it would.
  page.run('const f = document.getElementById("setting-focusCycles"); f.value = "40"; f.dispatchEvent(new Event("change"))');
  assert.equal(page.run('settings.focusCycles'), 12);
  assert.equal(value('setting-focusCycles'), '12');
});

test('choosing an alarm stores it and plays it at once; the focus view switches are stored', async () => {
  const page = await started();
  page.run('openSettings(); window.__played = []; playAlarmSound = (kind) => window.__played.push(kind)');
  page.run('const l = document.getElementById("setting-alarmSound"); l.value = "chime"; l.dispatchEvent(new Event("change"))');
  assert.deepEqual(page.run('window.__played.slice()'), ['chime']);
  assert.equal(page.run('settings.alarmSound'), 'chime');
  for (const key of ['focusShowPhase', 'focusShowCount', 'focusShowTask']) {
    assert.equal(page.run(`document.getElementById("setting-${key}").checked`), true, key + ' starts on');
    page.run(`const b = document.getElementById("setting-${key}"); b.checked = false; b.dispatchEvent(new Event("change"))`);
    assert.equal(page.run(`settings.${key}`), false, key);
  }
});

test('tabs: one pane at a time, remembered in the workspace, arrow keys move between them', async () => {
  const page = await started();
  page.run('openSettings()');
  const shown = () => page.run('[...document.querySelectorAll(".settings-pane")].filter((p) => !p.classList.contains("hidden")).map((p) => p.id)');
  assert.deepEqual(shown(), ['settings-pane-general']);
  page.run('document.getElementById("settings-tab-general").focus()');
  page.run('document.getElementById("settings-tab-general").dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowUp", bubbles: true }))');
  assert.deepEqual(shown(), ['settings-pane-data']);
  assert.equal(page.run('S.settingsTab'), 'data');
  assert.equal(page.run('document.activeElement.id'), 'settings-tab-data');
  page.run('switchSettingsTab("bogus")');
  assert.deepEqual(shown(), ['settings-pane-general']);
});

test('reset puts every preference back, applies them and keeps the workspace', async () => {
  const page = await started({
    file: {
      sv_settings: { theme: 'rose', accentColor: '#22c55e', fontSize: 'small', mainLayout: 'reversed', customCategories: [{ id: 'c', name: 'C' }], confirmDelete: false },
      sv_state: { tasks: [{ id: '1', name: 'Keep me' }] },
    },
  });
  assert.equal(page.root().getAttribute('data-theme'), 'rose');
  page.run('openSettings(); switchSettingsTab("data"); document.getElementById("settings-reset-btn").click()');
  page.run('confirmOk()');
  assert.equal(page.root().getAttribute('data-theme'), 'dark');
  assert.equal(page.cssVar('--accent'), '#6366f1');
  assert.equal(page.root().style.fontSize, '15px');
  assert.equal(page.run('document.getElementById("main-layout").className'), 'main-layout');
  assert.equal(page.run('document.getElementById("setting-theme").value'), 'dark');
  const stored = JSON.parse(page.run("LocalStore.getItem('sv_settings')"));
  assert.deepEqual(stored.customCategories, []);
  assert.equal('confirmDelete' in stored, false, 'fields without a default disappear');
  assert.equal(page.run('S.tasks.length'), 1);
});
