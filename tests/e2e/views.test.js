'use strict';
// The header opens every view, pages not built yet say they are coming, and the view chosen
// before a restart is the one that opens after it.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

const shownViews = (page) => page.evaluate(() => [...document.querySelectorAll('.view')].filter((v) => v.offsetParent !== null || getComputedStyle(v).display !== 'none').map((v) => v.id));
const activeNav = (page) => page.evaluate(() => [...document.querySelectorAll('#app-header .active')].map((b) => b.id));

test('header navigation, coming pages and the remembered view', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'pt-PT' });

  assert.deepEqual(await shownViews(page), ['view-main']);
  assert.deepEqual(await activeNav(page), ['nav-tasks']);
  assert.ok(await page.isVisible('#week-panel'));
  assert.ok(await page.isVisible('#main-splitter'));
  assert.equal(await page.locator('#week-days .week-day').count(), 7);

  for (const [button, view, nav] of [
    ['#nav-notes', 'view-notes', 'nav-notes'],
    ['#nav-overview', 'view-overview', 'nav-overview'],
    ['#nav-routines', 'view-routines', 'nav-routines'],
    ['#nav-goals', 'view-goals', 'nav-goals'],
    ['#nav-settings', 'view-settings', 'nav-settings'],
    ['#nav-home', 'view-main', 'nav-tasks'],
  ]) {
    await page.click(button);
    assert.deepEqual(await shownViews(page), [view], button);
    assert.deepEqual(await activeNav(page), [nav], button);
  }

  await page.click('#nav-routines');
  assert.equal(await page.textContent('#routines-title'), 'Rotinas');

  // The choice reaches the data file; the next start (fresh browser profile) opens it.
  for (let i = 0; i < 60; i++) {
    const file = vesk.readDataFile();
    if (file && file.sv_state && file.sv_state.currentView === 'routines') break;
    await page.waitForTimeout(100);
  }
  assert.equal(vesk.readDataFile().sv_state.currentView, 'routines');
  await vesk.restart();
  const again = await vesk.openReady({ locale: 'pt-PT' });
  assert.deepEqual(await shownViews(again), ['view-routines']);
  assert.deepEqual(await activeNav(again), ['nav-routines']);
  assert.deepEqual(page.consoleErrors, []);
  assert.deepEqual(again.consoleErrors, []);
});

test('the sidebar divider drags within its limits and its width survives a restart', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'pt-PT' });
  const width = () => page.evaluate(() => Math.round(document.getElementById('week-panel').getBoundingClientRect().width));
  const box = await page.locator('#main-splitter').boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const start = await width();
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 1000, y, { steps: 4 });
  assert.equal(await width(), 580, 'asked for 600, drawn at most 580');
  await page.mouse.move(x - 1000, y, { steps: 4 });
  assert.equal(await width(), 260);
  await page.mouse.move(x + 60, y, { steps: 2 });
  await page.mouse.up();
  assert.equal(await width(), start + 60);
  assert.equal(await page.evaluate(() => LocalStore.getItem('sv_sidebar_w')), String(start + 60));

  for (let i = 0; i < 60 && !(vesk.readDataFile() || {}).sv_sidebar_w; i++) await page.waitForTimeout(100);
  await vesk.restart();
  const again = await vesk.openReady({ locale: 'pt-PT' });
  assert.equal(await again.evaluate(() => Math.round(document.getElementById('week-panel').getBoundingClientRect().width)), start + 60);
  await again.dblclick('#main-splitter');
  assert.equal(await again.evaluate(() => Math.round(document.getElementById('week-panel').getBoundingClientRect().width)), 340);
  assert.equal(await again.evaluate(() => LocalStore.getItem('sv_sidebar_w')), null);
});
