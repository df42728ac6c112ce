'use strict';
// Routine journey against vesk-serve: a Monday/Wednesday routine with steps, one step ticked on
// the day list and one in the week grid (next week, so the days lie after the routine's start),
// then the routine deleted: it leaves the routines page but its ticked days keep their history.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

const ENGLISH = JSON.stringify({ sv_settings: { language: 'en', weekView: 'compact' } });

test('a routine with steps is ticked day by day and keeps its history when deleted', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': ENGLISH } });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });

  await page.click('#nav-routines');
  await page.click('#routine-new-btn');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'routine-name');
  await page.keyboard.type('Gym');
  await page.click('#routine-create-form [data-day="1"]');
  await page.click('#routine-create-form [data-day="3"]');
  await page.click('#routine-create-btn');
  await page.waitForSelector('.routine-card .rc-add-name');
  for (const step of ['Warm-up', 'Squats']) {
    await page.fill('.routine-card .rc-add-name', step);
    await page.press('.routine-card .rc-add-name', 'Enter');
    await page.waitForFunction((n) => [...document.querySelectorAll('.rc-step-name')].some((e) => e.textContent === n), step);
  }
  const routine = await page.evaluate(() => S.routines[0]);
  assert.deepEqual(routine.days, [1, 3]);

  // Next week's Monday on the day list, its Wednesday in the week grid.
  await page.click('#nav-tasks');
  await page.click('#week-next');
  const [mon, tue, wed] = await page.evaluate(() => getWeekDays(S.weekOffset).slice(0, 3).map(fmtDate));
  await page.click(`#dc-${mon} .dc-head`);
  await page.waitForFunction(() => document.querySelectorAll('#task-list .routine-row').length === 2);
  assert.deepEqual(await page.$$eval('#task-list .routine-row .task-name', (els) => els.map((e) => e.textContent)), ['Warm-up', 'Squats']);
  await page.click('#task-list .routine-row [data-action="toggle"]');
  await page.waitForSelector('#task-list .routine-row.done');
  assert.equal(await page.$$eval(`#dc-${tue} .wk-item`, (els) => els.length), 0, 'nothing on Tuesday');
  await page.focus(`#dc-${wed} .wk-item`);
  await page.keyboard.press('Enter');
  await page.waitForSelector(`#dc-${wed} .wk-item.done`);
  const data = await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.routines[0] && Object.keys(d.sv_state.routines[0].completions).length === 2);
  const stepIds = routine.tasks.map((s) => s.id);
  assert.deepEqual(data.sv_state.routines[0].completions, { [mon]: { [stepIds[0]]: true }, [wed]: { [stepIds[0]]: true } });

  // Delete it: gone from the routines page, its ticked days still show what was done.
  await page.click('#nav-routines');
  await page.click('.routine-card [data-action="delete-routine"]');
  await page.click('#confirm-ok-btn');
  await page.waitForSelector('.rl-empty');
  const after = await vesk.waitForDataFile((d) => d.sv_state.routines[0] && d.sv_state.routines[0].deleted === true);
  assert.ok(after, 'the routine with history is kept, marked deleted');
  assert.deepEqual(after.sv_state.routines[0].completions[mon], { [stepIds[0]]: true });
  await page.click('#nav-tasks');
  await page.waitForSelector(`#dc-${mon} .wk-item.done`);
  assert.deepEqual(await page.$$eval(`#dc-${wed} .wk-item.done .wk-name`, (els) => els.map((e) => e.textContent)), ['Warm-up']);
  assert.equal(await page.$$eval(`#dc-${tue} .wk-item`, (els) => els.length), 0);
  assert.deepEqual(page.consoleErrors, []);
});
