'use strict';
// The settings view: theme, accent, font size and zoom chosen in it reach the data file and
// are on the document before the first paint of the next load; its tabs and controls work
// from the keyboard with a visible focus outline.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

// What the document looks like when its markup has just been parsed.
function recordAtDomContentLoaded(page) {
  return page.addInitScript(() => {
    document.addEventListener('DOMContentLoaded', () => {
      const root = document.documentElement;
      window.__atParse = {
        bodyBg: getComputedStyle(document.body).backgroundColor,
        theme: root.getAttribute('data-theme'),
        accent: root.style.getPropertyValue('--accent'),
        fontSize: getComputedStyle(root).fontSize,
        zoom: root.style.zoom,
        splashBg: document.getElementById('splash') ? getComputedStyle(document.getElementById('splash')).backgroundColor : null,
      };
    });
  });
}

async function choose(page, selectId, optionText) {
  await page.click(`#${selectId} + .cd-trigger, .custom-dropdown:has(#${selectId}) .cd-trigger`);
  await page.click(`.cd-menu.cd-open .cd-option:text-is("${optionText}")`);
}

function applied(page) {
  return page.evaluate(() => {
    const root = document.documentElement;
    return {
      theme: root.getAttribute('data-theme'),
      bodyBg: getComputedStyle(document.body).backgroundColor,
      accent: root.style.getPropertyValue('--accent'),
      fontSize: getComputedStyle(root).fontSize,
      zoom: root.style.zoom,
      scheme: root.style.colorScheme,
    };
  });
}

test('theme, accent, font size and zoom persist and are painted before the first paint', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  await recordAtDomContentLoaded(page);

  await page.click('#nav-settings');
  await page.click('#settings-tab-appearance');
  await choose(page, 'setting-theme', 'Sepia');
  await page.click('#settings-color-swatches .swatch[data-color="#ec4899"]');
  await choose(page, 'setting-fontSize', 'Extra large');
  await choose(page, 'setting-resolution', 'Custom (Manual)');
  // The scale slider from the keyboard: four steps of 5 %.
  await page.focus('#setting-customScale');
  for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowRight');
  assert.equal(await page.textContent('#setting-customScale-label'), '120%');

  const want = { theme: 'sepia', bodyBg: 'rgb(244, 236, 216)', accent: '#ec4899', fontSize: '17px', zoom: '1.2', scheme: 'light' };
  assert.deepEqual(await applied(page), want);
  const file = await vesk.waitForDataFile((d) => d.sv_settings && d.sv_settings.customScale === 120 && d.sv_settings.theme === 'sepia');
  assert.ok(file, 'the whole record reaches the data file');
  assert.equal(file.sv_settings.accentColor, '#ec4899');
  assert.equal(file.sv_settings.fontSize, 'xlarge');
  assert.equal(file.sv_settings.resolution, 'custom');
  assert.equal(file.sv_settings.alarmSound, 'bell', 'persisted whole, not field by field');

  // Reload: everything is in place when the markup has been parsed, before the data file is read.
  await page.reload({ waitUntil: 'domcontentloaded' });
  const atParse = await page.evaluate(() => window.__atParse);
  assert.deepEqual(atParse, {
    bodyBg: 'rgb(244, 236, 216)', theme: 'sepia', accent: '#ec4899', fontSize: '17px', zoom: '1.2',
    splashBg: 'rgb(244, 236, 216)',
  });
  await page.waitForFunction(() => _appInitialized);
  assert.deepEqual(await applied(page), want);

  // A new profile has no local copy: the splash (black) covers until the file's settings apply.
  await vesk.restart();
  const fresh = await vesk.open({ locale: 'en-US' });
  await fresh.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
  assert.deepEqual(await applied(fresh), want);
  assert.deepEqual(page.consoleErrors, []);
  assert.deepEqual(fresh.consoleErrors, []);
});

test('tabs and controls work from the keyboard with a visible focus outline in light and dark themes', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  await page.click('#nav-settings');

  await page.focus('#settings-tab-general');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'settings-tab-appearance');
  assert.equal(await page.isVisible('#settings-pane-appearance'), true);
  await page.keyboard.press('End');
  assert.equal(await page.evaluate(() => S.settingsTab), 'data');
  await page.keyboard.press('Home');
  for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowDown');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'settings-tab-layout');

  // Tab into the pane, to the first density card, and choose "Compact" with the space bar.
  for (let i = 0; i < 6 && !(await page.evaluate(() => document.activeElement.matches('#density-grid .layout-card'))); i++) {
    await page.keyboard.press('Tab');
  }
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-id')), 'compact');
  await page.keyboard.press('Space');
  assert.equal(await page.getAttribute('html', 'data-density'), 'compact');

  const outline = () => page.evaluate(() => {
    const cs = getComputedStyle(document.activeElement);
    // The width is reported in zoomed pixels; any solid line of a pixel or more shows.
    return { style: cs.outlineStyle, shown: parseFloat(cs.outlineWidth) >= 1, colour: cs.outlineColor };
  });
  for (const [theme, colour] of [['dark', 'rgb(99, 102, 241)'], ['light', 'rgb(17, 17, 17)']]) {
    await page.evaluate((x) => applyTheme(x), theme);
    assert.deepEqual(await outline(), { style: 'solid', shown: true, colour }, theme);
  }

  // The reduce-motion switch with the keyboard.
  await page.focus('#setting-reduceMotion');
  await page.keyboard.press('Space');
  assert.equal(await page.getAttribute('html', 'data-reduce-motion'), 'true');
  assert.equal(await page.evaluate(() => settings.reduceMotion), true);
  assert.deepEqual(page.consoleErrors, []);
});
