'use strict';
// Reminder journey on Playwright's clock: timed tasks fire at their minute and reach the host, an
// alarm rings until stopped, the centre lists them with the overdue task and the badge counts both, and completing the
// overdue task from the centre updates the day list.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

const DATA = JSON.stringify({
  sv_settings: { language: 'en' },
  sv_state: {
    tasks: [
      { id: '1772000000000', name: 'Water the plants', recur: 'daily', createdAt: '2026-02-01T10:00:00.000Z', scheduledTime: '09:30' },
      { id: '1772000000001', name: 'Pay the rent', recur: 'once', date: '2026-03-01', createdAt: '2026-02-20T10:00:00.000Z' },
      { id: '1772000000002', name: 'Call mum', recur: 'daily', createdAt: '2026-02-01T10:00:00.000Z', scheduledTime: '09:30', alertMode: 'alarm' },
    ],
  },
});

test('a reminder fires at its minute, the centre and badge show it, completing from the centre updates the day', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': DATA } });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US', clockTime: new Date(2026, 2, 2, 9, 29, 40) });
  const badge = page.locator('#notif-badge');

  // At start: the day's announcement and the overdue task.
  await assert.doesNotReject(page.waitForFunction(() => document.getElementById('notif-badge').textContent === '2'));
  const before = vesk.commands.filter((c) => c.name === 'send_notification').length;

  await page.clock.runFor(40000);
  await page.waitForFunction(() => document.getElementById('notif-badge').textContent === '4');
  assert.equal(await badge.evaluate((el) => el.classList.contains('notif-badge-calm')), false, 'red while a task is overdue');
  assert.equal(vesk.commands.filter((c) => c.name === 'send_notification').length, before + 2, 'one system notification each');
  const stop = page.locator('#vesk-alarm-stop');
  assert.equal(await stop.textContent(), 'Stop alarm · Call mum');
  await stop.click();
  await stop.waitFor({ state: 'detached' });

  await page.click('#nav-notifications');
  const centre = page.locator('#notif-panel');
  await centre.waitFor({ state: 'visible' });
  const entries = await page.$$eval('#notif-body .notif-entry', (els) => els.map((e) => e.textContent));
  assert.equal(entries.length, 3);
  assert.match(entries[0], /Scheduled task"Call mum" at 09:30/);
  assert.match(entries[1], /Scheduled task"Water the plants" at 09:30/);
  assert.match(entries[2], /Day Started/);

  // Opening the overdue task's day shows it open in the day list and closes the centre.
  await page.click('#notif-body .notif-overdue .notif-item-title');
  await centre.waitFor({ state: 'hidden' });
  const row = page.locator('#task-list .task-row[data-task-id="1772000000001"]');
  await row.waitFor();
  assert.equal(await row.evaluate((el) => el.classList.contains('done')), false);

  await page.click('#nav-notifications');
  await page.click('#notif-body .notif-overdue .notif-done-btn');
  await page.waitForFunction(() => document.querySelector('#task-list .task-row[data-task-id="1772000000001"].done'));
  assert.match(await page.textContent('#notif-body'), /No overdue tasks\. Great job!/);
  assert.equal(await badge.textContent(), '3');
  assert.equal(await badge.evaluate((el) => el.classList.contains('notif-badge-calm')), true);

  // The history and the completion reach the data file.
  const data = await vesk.waitForDataFile((d) => d.sv_state.tasks[1].completions && d.sv_state.notifications.length === 3);
  assert.ok(data, 'the data file holds the completion and the history');
  assert.deepEqual(page.consoleErrors, []);
});
