'use strict';
// Task journeys against vesk-serve: every recurrence kind added through the form shows on the
// right days, archiving asks with the right message, a template fills the form again, and a
// custom category survives a restart.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

// Chooses a value in a themed list the way a user does.
async function pick(page, selectId, value) {
  await page.click(`.custom-dropdown[data-select-id="${selectId}"] .cd-trigger`);
  await page.click(`.cd-menu.cd-open .cd-option[data-value="${value}"]`);
}

function key(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

function dayFromToday(n) {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 12);
}

const ENGLISH = JSON.stringify({ sv_settings: { language: 'en' } });

async function visibleNames(page, dayKey) {
  await page.evaluate((k) => {
    S.selectedDay = k;
    renderToday();
  }, dayKey);
  return page.$$eval('#task-list .task-row .task-name', (els) => els.map((e) => e.textContent).sort());
}

test('one task of each kind through the form shows on its days', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': ENGLISH } });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });

  const add = async (name, setup) => {
    if (setup) await setup();
    await page.fill('#task-input', name);
    await page.click('#task-add-btn');
    await page.waitForFunction((n) => S.tasks.some((x) => x.name === n), name);
  };
  const plus = (n) => key(dayFromToday(n));
  const wdName = ['sun', 'mon', 'tue', 'wed', 'thu', 'fri', 'sat'];

  await add('Once', () => pick(page, 'task-recur', 'once'));
  await add('Specific', async () => {
    await pick(page, 'task-recur', 'specific');
    await page.fill('#task-date', plus(3));
  });
  await add('Daily', () => pick(page, 'task-recur', 'daily'));
  await add('Weekdays', () => pick(page, 'task-recur', 'weekdays'));
  await add('Weekend', () => pick(page, 'task-recur', 'weekend'));
  await add('Monthly', async () => {
    await pick(page, 'task-recur', 'monthly');
    await page.fill('#task-date', plus(2));
  });
  await add('Yearly', async () => {
    await pick(page, 'task-recur', 'yearly');
    await page.fill('#task-date', plus(1));
  });
  await add('Custom', async () => {
    await pick(page, 'task-recur', 'custom');
    await page.check(`#custom-recur-panel input[value="${dayFromToday(5).getDay()}"]`, { force: true });
  });
  await add('Range', async () => {
    await pick(page, 'task-recur', 'range');
    await page.fill('#range-recur-start', plus(1));
    await page.fill('#range-recur-end', plus(2));
  });
  await add('Weekday kind', () => pick(page, 'task-recur', wdName[dayFromToday(4).getDay()]));
  // The time picker sets a time and the alarm; the Add button is reached by keyboard.
  await pick(page, 'task-recur', 'once');
  await page.click('#task-time-trigger');
  await page.click('.time-picker .tp-opt[data-hh="07"]');
  await page.click('.time-picker .tp-opt[data-mm="30"]');
  await page.click('.time-picker .tp-alert-btn[data-alert="alarm"]');
  await page.click('.time-picker .tp-ok');
  assert.equal(await page.textContent('#task-time-trigger .time-trigger-label'), '07:30');
  await page.fill('#task-input', 'Alarm');
  await page.focus('#task-add-btn');
  await page.keyboard.press('Enter');
  const alarm = await page.evaluate(() => S.tasks.find((x) => x.name === 'Alarm'));
  assert.deepEqual([alarm.scheduledTime, alarm.alertMode], ['07:30', 'alarm']);

  const expected = (n) => {
    const d = dayFromToday(n);
    const wd = d.getDay();
    const names = [];
    if (n === 0) names.push('Once', 'Alarm');
    if (n === 3) names.push('Specific');
    names.push('Daily');
    if (wd >= 1 && wd <= 5) names.push('Weekdays');
    else names.push('Weekend');
    if (d.getDate() === dayFromToday(2).getDate()) names.push('Monthly');
    if (n === 1) names.push('Yearly');
    if (wd === dayFromToday(5).getDay()) names.push('Custom');
    if (n === 1 || n === 2) names.push('Range');
    if (wd === dayFromToday(4).getDay()) names.push('Weekday kind');
    return names.sort();
  };
  for (let n = 0; n <= 7; n++) {
    assert.deepEqual(await visibleNames(page, plus(n)), expected(n), `day +${n}`);
  }
  assert.deepEqual(await visibleNames(page, plus(-1)), [], 'nothing before today: all were created today');

  const file = await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.tasks && d.sv_state.tasks.length === 11);
  assert.ok(file, 'the tasks reach the data file');
  const kinds = Object.fromEntries(file.sv_state.tasks.map((x) => [x.name, x.recur]));
  assert.deepEqual(kinds, {
    Alarm: 'once', 'Weekday kind': wdName[dayFromToday(4).getDay()], Range: 'custom', Custom: 'custom', Yearly: 'yearly',
    Monthly: 'monthly', Weekend: 'weekend', Weekdays: 'weekdays', Daily: 'daily', Specific: 'once', Once: 'once',
  });
  const range = file.sv_state.tasks.find((x) => x.name === 'Range');
  assert.deepEqual(range.customRecur, { start: plus(1), end: plus(2), days: [], range: true });
  assert.deepEqual(page.consoleErrors, []);
});

test('archiving asks first; a task with history gets the history message', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': ENGLISH } });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  for (const name of ['Plain', 'Done before']) {
    await page.fill('#task-input', name);
    await page.click('#task-add-btn');
  }
  const row = (name) => page.locator('#task-list .task-row', { hasText: name });
  await row('Done before').locator('.task-check').click();
  assert.equal(await row('Done before').getAttribute('class').then((c) => c.includes('done')), true);

  await row('Plain').locator('[data-action="delete"]').click();
  await page.waitForSelector('#modal-confirm:not(.hidden)');
  assert.equal(await page.textContent('#confirm-msg'), 'Archive "Plain"? The task will no longer appear on future days.');
  await page.click('#confirm-cancel-btn');
  assert.equal(await row('Plain').count(), 1, 'cancel keeps it');

  await row('Done before').locator('[data-action="delete"]').click();
  assert.equal(await page.textContent('#confirm-msg'), 'Archive "Done before"? Previous completions will remain visible on past days.');
  assert.equal(await page.textContent('#confirm-ok-btn'), 'Archive');
  await page.click('#confirm-ok-btn');
  await page.waitForFunction(() => !document.querySelector('#task-list').textContent.includes('Done before'));

  const file = await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.tasks.some((x) => x.archived));
  const archived = file.sv_state.tasks.find((x) => x.name === 'Done before');
  assert.equal(archived.archived, true);
  assert.equal(Object.values(archived.completions).filter(Boolean).length, 1, 'its history stays stored');
  assert.equal(file.sv_state.tasks.find((x) => x.name === 'Plain').archived, undefined);
});

test('a template saved from a row fills the form again and survives a restart', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': ENGLISH } });
  t.after(() => vesk.close());
  let page = await vesk.openReady({ locale: 'en-US' });
  await pick(page, 'task-mins', '45');
  await pick(page, 'task-category', 'study');
  await pick(page, 'task-priority', 'high');
  await page.click('#task-notes-toggle');
  await page.fill('#task-notes', 'Chapter 3');
  await page.fill('#task-input', 'Read');
  await page.click('#task-add-btn');
  await page.locator('#task-list .task-row', { hasText: 'Read' }).locator('[data-action="template"]').click();
  await page.waitForSelector('#template-picker .tpl-load');
  await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.templates && d.sv_state.templates.length === 1);

  await vesk.restart();
  page = await vesk.openReady({ locale: 'en-US' });
  await page.click('#template-picker .tpl-load');
  assert.equal(await page.inputValue('#task-input'), 'Read');
  assert.equal(await page.inputValue('#task-notes'), 'Chapter 3');
  assert.equal(await page.textContent('.custom-dropdown[data-select-id="task-mins"] .cd-label'), '45 min');
  assert.equal(await page.textContent('.custom-dropdown[data-select-id="task-category"] .cd-label'), 'Study');
  await page.click('#task-add-btn');
  const copies = await page.evaluate(() => S.tasks.map((x) => [x.name, x.mins, x.category, x.priority, x.notes]));
  assert.deepEqual(copies, [['Read', 45, 'study', 'high', 'Chapter 3'], ['Read', 45, 'study', 'high', 'Chapter 3']]);
});

test('a custom category survives a restart and labels its tasks', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': ENGLISH } });
  t.after(() => vesk.close());
  let page = await vesk.openReady({ locale: 'en-US' });
  await page.click('#nav-settings');
  await page.click('#settings-tab-data');
  await page.fill('#custom-cat-name', 'Garden');
  await page.press('#custom-cat-name', 'Enter');
  await page.waitForSelector('#custom-cats-list .cat-item');
  await vesk.waitForDataFile((d) => d.sv_settings && (d.sv_settings.customCategories || []).length === 1);

  await vesk.restart();
  page = await vesk.openReady({ locale: 'en-US' });
  assert.deepEqual(await page.$$eval('#custom-cats-list .cat-name', (els) => els.map((e) => e.textContent)), ['Garden']);
  await page.click('#nav-tasks');
  const id = await page.evaluate(() => settings.customCategories[0].id);
  await pick(page, 'task-category', id);
  await page.fill('#task-input', 'Plant tulips');
  await page.click('#task-add-btn');
  assert.equal(await page.textContent('#task-list .task-row .cat-badge'), 'Garden');
  await page.screenshot({ path: require('node:path').join(require('node:os').tmpdir(), 'vesk-tasks-main.png') });
  assert.deepEqual(page.consoleErrors, []);
});
