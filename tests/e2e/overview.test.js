'use strict';
// The overview journey: each tab opens, a day opens from the month calendar, gets a rating that
// tints the annual views, an item ticked in the dialog shows done on the weekly board, and the
// chosen tab comes back after a restart. With VESK_SHOTS=<dir> it also saves screenshots of the
// three tabs and the dialog over a generated year, in the dark and a light palette.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');
const { yearWorkspace, key } = require('./helpers/year-workspace');

const LIGHT = ':root{--bg:#f6f7fb;--s1:#ffffff;--s2:#f1f3f8;--s3:#e6e9f0;--border:#e3e6ee;--border2:#d3d8e3;--text:#161a24;--muted:#9aa1b2;--muted2:#c9ceda;--soft:#5b6275;--accent:#4f46e5;--accent-text:#fff;--accent-readable:#4338ca;--bg-contrast:#fff}';

test('overview tabs, the day dialog from the month calendar, rating and ticking', async (t) => {
  const today = key(new Date());
  const data = {
    sv_settings: { language: 'en' },
    sv_state: {
      tasks: [
        { id: '1', name: 'Write report', date: today, createdAt: today, scheduledTime: '09:00', mins: 60, category: 'work' },
        { id: '2', name: 'Call mum', date: today, createdAt: today },
      ],
      focusHistory: [{ date: new Date().toISOString(), duration: 25 }],
    },
  };
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify(data) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-GB' });

  await page.click('#nav-overview');
  assert.ok(await page.isVisible('#ov-panel-week'));
  assert.equal(await page.locator('#ov-week-grid .wc-head').count(), 7);
  assert.equal(await page.locator('#ov-week-grid .wc-card:not(.untimed)').count(), 1);
  assert.match(await page.textContent('#ov-week-foot'), /Tasks0 \/ 2.*Active days1 \/ 7/);

  await page.click('#ov-tab-year');
  assert.ok(await page.isVisible('#ov-panel-year'));
  assert.equal(await page.locator('#ov-year-page .ov-kpi').count(), 5);
  assert.ok(await page.locator('.ov-heat-svg rect.ov-heat-cell').count() >= 365);

  await page.click('#ov-tab-month');
  const cell = page.locator(`#ov-month-grid [data-ov-day="${today}"]`);
  assert.equal(await cell.locator('.ov-mg-badge').textContent(), '0/2');
  await cell.click();
  const dlg = page.locator('#modal-month-day');
  await dlg.waitFor({ state: 'visible' });
  assert.equal(await dlg.locator('.dd-item').count(), 2);
  await dlg.locator('[data-dd-rating="positive"]').click();
  await dlg.locator('.dd-item', { hasText: 'Write report' }).locator('.dd-check').click();
  assert.equal(await dlg.locator('.dd-count').textContent(), '1/2');
  await page.keyboard.press('Escape');
  await dlg.waitFor({ state: 'hidden' });
  // The calendar behind the dialog repaints on the next frame, not at once.
  await page.waitForFunction((day) => {
    const badge = document.querySelector(`#ov-month-grid [data-ov-day="${day}"] .ov-mg-badge`);
    return badge && badge.textContent === '1/2';
  }, today, { timeout: 5000 });

  await page.click('#ov-tab-year');
  assert.match(await page.getAttribute(`.ov-heat-svg [data-ov-day="${today}"]`, 'class'), /rated-positive/);
  assert.match(await page.getAttribute(`.ov-ym-day[data-ov-day="${today}"]`, 'class'), /rated-positive/);

  await page.click('#ov-tab-week');
  assert.match(await page.getAttribute('#ov-week-grid [data-wc-id="1"]', 'class'), /done/);
  await page.click('#ov-week-grid [data-wc-id="2"] .wc-check');
  await page.waitForFunction(() => document.querySelector('#ov-week-grid [data-wc-id="2"]').classList.contains('done'));
  assert.match(await page.textContent('#ov-week-foot'), /Tasks2 \/ 2/);

  const saved = await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.dayRatings && d.sv_state.dayRatings[today] === 'positive' && d.sv_state.ovTab === 'week');
  assert.ok(saved, 'the rating and the tab reach the data file');
  assert.deepEqual(page.consoleErrors, []);
});

test('screenshots of a generated year', { skip: !process.env.VESK_SHOTS }, async (t) => {
  const dir = process.env.VESK_SHOTS;
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify(yearWorkspace()) } });
  t.after(() => vesk.close());
  for (const theme of ['dark', 'light']) {
    const page = await vesk.openReady({ locale: 'en-GB' });
    if (theme === 'light') await page.addStyleTag({ content: LIGHT });
    await page.click('#nav-overview');
    for (const tab of ['week', 'month', 'year']) {
      await page.click('#ov-tab-' + tab);
      await page.waitForTimeout(150);
      await page.screenshot({ path: path.join(dir, `overview-${tab}-${theme}.png`), fullPage: tab === 'year' });
    }
    await page.click('#ov-tab-month');
    await page.locator(`#ov-month-grid [data-ov-day="${key(new Date())}"]`).click();
    await page.waitForTimeout(250);
    await page.screenshot({ path: path.join(dir, `overview-day-${theme}.png`) });
    assert.deepEqual(page.consoleErrors, []);
  }
});
