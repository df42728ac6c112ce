'use strict';
// Focus journeys against vesk-serve on Playwright's clock: a one-minute session on a task from the
// keyboard ends in the data file with the task completed; a pomodoro runs one work phase and its
// break; the header clock turns over at midnight. Screenshots land in $VESK_SHOTS when it is set.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');

const T0 = new Date(2030, 0, 7, 9, 0, 0); // local time: Monday 7 January 2030, 09:00
const DAY = '2030-01-07';

async function shot(page, name) {
  if (process.env.VESK_SHOTS) await page.screenshot({ path: path.join(process.env.VESK_SHOTS, name + '.png') });
}

// Opens the page on Playwright's clock, started at `time`, and waits for the interface.
async function openOnClock(vesk, time) {
  const page = await vesk.open({ locale: 'en-US' });
  await page.clock.install({ time });
  await page.reload({ waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 10000 });
  await page.clock.runFor(1500);
  return page;
}

function workspace(settings = {}) {
  return JSON.stringify({
    sv_settings: { language: 'en', ...settings },
    sv_state: { tasks: [{ id: '1', name: 'Write the report', date: DAY, recur: 'once', mins: 1, category: 'work' }] },
  });
}

test('a one-minute session on a task, from the keyboard, is recorded and completes the task', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': workspace() } });
  t.after(() => vesk.close());
  const page = await openOnClock(vesk, T0);

  await page.keyboard.press('f');
  await page.waitForSelector('#modal-focus:not(.hidden)');
  // Focus starts on the task list; choose the task from the keyboard.
  await page.keyboard.press('ArrowDown');
  await page.waitForSelector('.cd-menu.cd-open');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#picker-task'), '1');
  assert.equal(await page.textContent('#picker-summary'), '1 min · Write the report');
  await shot(page, 'focus-picker');
  // Tab goes on to the hours field; Enter in a duration field starts the session.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'picker-hours');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#view-focus:not(.hidden)');
  // Playwright's clock also flows on its own, so a slow machine may show a second more gone.
  assert.match(await page.textContent('#focus-time'), /^(01:00|00:59)$/);
  await page.clock.runFor(2000);
  assert.match(await page.textContent('#focus-time'), /^00:5[78]$/);
  await shot(page, 'focus-timer');

  await page.clock.runFor(58000);
  await page.waitForSelector('#timesup-overlay:not(.hidden)');
  assert.equal(await page.textContent('#timesup-time'), '1 min (estimated: 1 min, +0 sec)');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'timesup-done-btn');
  await shot(page, 'focus-timesup');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#view-main:not(.hidden)');
  await page.clock.runFor(1000);
  const data = await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.focusHistory && d.sv_state.focusHistory.length === 1 && d.sv_state.tasks[0].completions);
  assert.ok(data, 'the record and the completion reach the data file');
  const rec = data.sv_state.focusHistory[0];
  assert.deepEqual({ ...rec, date: undefined }, { taskName: 'Write the report', duration: 1, durationSecs: 60, date: undefined, category: 'work' });
  const at = Date.parse(rec.date);
  assert.match(rec.date, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.ok(at >= T0.getTime() + 60000 && at < T0.getTime() + 120000, rec.date);
  assert.equal(data.sv_state.tasks[0].completions[DAY], true);
  assert.equal(data.sv_state.sessions, 1);
  assert.equal(data.sv_state.totalFocusTime, 1);
  assert.deepEqual(page.consoleErrors, []);
});

test('a pomodoro runs a work phase, waits for its break, and goes back to work', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': workspace({ focusWorkMins: 1, focusBreakMins: 1, defaultFocusMode: 'pomodoro' }) } });
  t.after(() => vesk.close());
  const page = await openOnClock(vesk, T0);
  await page.click('#today-focus-btn');
  await page.click('#picker-start-btn');
  assert.match(await page.textContent('#focus-time'), /^(01:00|00:59)$/);
  await page.click('#focus-back');
  await page.clock.runFor(60000);
  // The break waits, paused, for Resume; the chip says so.
  assert.equal(await page.getAttribute('#focus-bg-chip', 'title'), 'Free focus (01:00 · PAUSED) — Click to return');
  await shot(page, 'focus-chip-paused');
  assert.match(await page.textContent('#toast-container'), /Time for a break/);
  await page.click('#focus-bg-chip');
  assert.equal(await page.textContent('#pause-btn'), 'Resume');
  await page.click('#pause-btn');
  await page.clock.runFor(61000);
  assert.match(await page.textContent('#toast-container'), /Back to focus/);
  assert.equal(await page.textContent('#pause-btn'), 'Resume', 'the next work phase waits too');
  await page.click('#focus-stop-btn');
  await page.clock.runFor(1000);
  const data = await vesk.waitForDataFile((d) => d.sv_state && (d.sv_state.focusHistory || []).length === 1);
  assert.ok(data);
  assert.deepEqual(data.sv_state.focusHistory.map((r) => [r.taskName, r.duration, r.durationSecs]), [['Pomodoro', 1, 60]]);
});

test('a pomodoro shows its phase, cycle and task, Space pauses it, and each line can be hidden', async (t) => {
  const vesk = await startVesk({ viewport: { width: 1920, height: 1080 }, files: { 'vesk-data.json': workspace({ focusWorkMins: 1, focusBreakMins: 1, focusCycles: 4, focusAutoBreaks: true }) } });
  t.after(() => vesk.close());
  const page = await openOnClock(vesk, T0);
  await page.evaluate(() => startPomodoro('1'));
  const line = () => page.evaluate(() => ['focus-phase', 'focus-cycle', 'focus-task-name'].map((id) => {
    const el = document.getElementById(id);
    return el.classList.contains('hidden') || el.closest('.hidden') ? null : el.textContent;
  }));
  assert.deepEqual(await line(), ['Focus', 'Cycle 1/4', 'Write the report']);
  await shot(page, 'focus-pomodoro-work');

  // Space pauses and resumes when no button has the focus.
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.keyboard.press('Space');
  assert.equal(await page.textContent('#pause-btn'), 'Resume');
  await page.keyboard.press('Space');
  assert.equal(await page.textContent('#pause-btn'), 'Pause');

  await page.clock.runFor(61000);
  assert.deepEqual(await line(), ['Short break', 'Cycle 1/4', 'Write the report']);
  await shot(page, 'focus-pomodoro-break');
  await page.evaluate(() => { settings.focusShowTask = false; settings.focusShowCount = false; updateFocusSessionInfo(); });
  assert.deepEqual(await line(), ['Short break', null, null]);
  await page.evaluate(() => { settings.focusShowPhase = false; updateFocusSessionInfo(); });
  assert.equal(await page.isHidden('#focus-session-info'), true);
  assert.deepEqual(page.consoleErrors, []);
});

test('the header clock turns over at midnight', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': workspace() } });
  t.after(() => vesk.close());
  const page = await openOnClock(vesk, new Date(2030, 0, 7, 23, 59, 50));
  assert.equal(await page.textContent('#clock-time'), '23:59');
  await page.clock.runFor(11000);
  assert.equal(await page.textContent('#clock-time'), '00:00');
  await page.click('#clock');
  await page.clock.runFor(1000);
  assert.match(await page.textContent('#focus-clock-date'), /^Tuesday, January 8, 2030$/);
  await shot(page, 'focus-clock');
});
