'use strict';
// Quick add journeys against vesk-serve: the words of a new task's name become chips and then the
// saved task's day, time, category and priority, in Portuguese and English; a dismissed chip
// stays in the name, a control set by hand wins, and with the setting off the name is kept whole.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

async function pick(page, selectId, value) {
  await page.click(`.custom-dropdown[data-select-id="${selectId}"] .cd-trigger`);
  await page.click(`.cd-menu.cd-open .cd-option[data-value="${value}"]`);
}

/** The page's today and tomorrow, by the app's own day helpers. */
function days(page) {
  return page.evaluate(() => {
    const [y, m, d] = today().split('-').map(Number);
    return { today: today(), tomorrow: fmtDate(new Date(y, m - 1, d + 1, 12)) };
  });
}

async function chipKinds(page, count) {
  await page.waitForFunction((n) => document.querySelectorAll('#task-quick-chips .quick-chip').length === n, count);
  return page.$$eval('#task-quick-chips .quick-chip', (els) => els.map((e) => e.getAttribute('data-token').split(':')[0]));
}

/** Adds through the Add button and answers the task as the data file holds it. */
async function addAndRead(vesk, page, name) {
  await page.click('#task-add-btn');
  const data = await vesk.waitForDataFile((d) => ((d.sv_state && d.sv_state.tasks) || []).some((x) => x.name === name), 5000);
  assert.ok(data, `"${name}" reaches the data file`);
  return data.sv_state.tasks.find((x) => x.name === name);
}

function pick4(task) {
  return { name: task.name, recur: task.recur, date: task.date, time: task.scheduledTime, category: task.category, priority: task.priority };
}

test('Portuguese: the chips set the task, a dismissed one stays text and a control set by hand wins', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'pt' } }) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'pt-PT' });
  const { today, tomorrow } = await days(page);

  await page.fill('#task-input', 'Ligar à Ana amanhã 9h #trabalho');
  assert.deepEqual(await chipKinds(page, 3), ['date', 'time', 'category']);
  assert.deepEqual(pick4(await addAndRead(vesk, page, 'Ligar à Ana')), {
    name: 'Ligar à Ana', recur: 'once', date: tomorrow, time: '09:00', category: 'work', priority: 'normal',
  });
  // The chips applied to that task only: the controls kept their choices and the chips are gone.
  assert.deepEqual(await page.evaluate(() => ['task-recur', 'task-category', 'task-time'].map((id) => document.getElementById(id).value)), ['once', '', '']);
  assert.equal(await page.locator('#task-quick-chips .quick-chip').count(), 0);

  // Dismissed with the keyboard: the day stays in the name, the focus moves to the next chip, and
  // the dismissal is announced.
  await page.fill('#task-input', 'Pagar renda amanhã !urgente');
  assert.deepEqual(await chipKinds(page, 2), ['date', 'priority']);
  await page.focus('#task-quick-chips .quick-chip-date .quick-chip-x');
  await page.keyboard.press('Delete');
  assert.deepEqual(await chipKinds(page, 1), ['priority']);
  assert.equal(await page.evaluate(() => document.activeElement.closest('.quick-chip').getAttribute('data-token')), 'priority:high');
  assert.match(await page.textContent('#task-quick-status'), /amanhã/);
  assert.deepEqual(pick4(await addAndRead(vesk, page, 'Pagar renda amanhã')), {
    name: 'Pagar renda amanhã', recur: 'once', date: today, time: undefined, category: '', priority: 'high',
  });

  // A priority chosen by hand wins over "!urgente"; the chip says so; the category still applies.
  await pick(page, 'task-priority', 'low');
  await page.fill('#task-input', 'Rever contrato !urgente #trabalho');
  await chipKinds(page, 2);
  assert.equal(await page.locator('#task-quick-chips .quick-chip-priority.is-overridden').count(), 1);
  assert.deepEqual(pick4(await addAndRead(vesk, page, 'Rever contrato')), {
    name: 'Rever contrato', recur: 'once', date: today, time: undefined, category: 'work', priority: 'low',
  });
  assert.deepEqual(page.consoleErrors, []);
});

test('English: quick add reads the name; switched off in the settings, the name is added whole', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'en' } }) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  const { tomorrow } = await days(page);

  await page.fill('#task-input', 'Call Ana tomorrow 9pm #work');
  assert.deepEqual(await chipKinds(page, 3), ['date', 'time', 'category']);
  // The dismiss buttons name what stays in the name, for screen readers.
  assert.equal(await page.getAttribute('#task-quick-chips .quick-chip-time .quick-chip-x', 'aria-label'), 'Keep "9pm" in the name');
  assert.deepEqual(pick4(await addAndRead(vesk, page, 'Call Ana')), {
    name: 'Call Ana', recur: 'once', date: tomorrow, time: '21:00', category: 'work', priority: 'normal',
  });

  // A recurrence, and a name with no token, added as it always was.
  await page.fill('#task-input', 'Gym every Monday 7am');
  assert.deepEqual(await chipKinds(page, 2), ['recur', 'time']);
  const gym = await addAndRead(vesk, page, 'Gym');
  assert.deepEqual([gym.recur, gym.scheduledTime, gym.date], ['mon', '07:00', undefined]);
  await page.fill('#task-input', '  Fix #1 priority, see https://example.com/a#today  ');
  assert.equal(await page.locator('#task-quick-chips .quick-chip').count(), 0);
  assert.equal((await addAndRead(vesk, page, 'Fix #1 priority, see https://example.com/a#today')).recur, 'once');

  await page.click('#nav-settings');
  await page.click('#settings-tab-tasks');
  await page.click('label:has(#setting-quickAdd)');
  assert.equal(await page.isChecked('#setting-quickAdd'), false);
  assert.ok(await vesk.waitForDataFile((d) => d.sv_settings.quickAdd === false, 5000), 'the setting is saved');
  await page.click('#nav-home');
  await page.fill('#task-input', 'Call Bob tomorrow 9pm #work');
  assert.equal(await page.locator('#task-quick-chips .quick-chip').count(), 0);
  assert.ok(await page.isHidden('#task-quick-chips'));
  const bob = await addAndRead(vesk, page, 'Call Bob tomorrow 9pm #work');
  assert.deepEqual([bob.scheduledTime, bob.category, bob.date], [undefined, '', await page.evaluate(() => today())]);
  assert.deepEqual(page.consoleErrors, []);
});
