'use strict';
// Main view journeys against vesk-serve: weeks back and forth, picking a day and adding a task to
// it, ticking, filtering, dragging to another day and within the list, switching presentation,
// the keyboard path through the week, a long day's rows drawn as the list scrolls, and a
// screenshot of a realistic week in the dark theme.
const test = require('node:test');
const assert = require('node:assert/strict');
const os = require('node:os');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');

const key = (d) => d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
const plus = (n) => {
  const now = new Date();
  return key(new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 12));
};

// A dozen tasks of different kinds and categories around today.
function realisticWeek() {
  const T = plus(0);
  return [
    { id: '1', name: 'Review the quarterly budget', recur: 'once', date: T, mins: 60, priority: 'high', category: 'work', scheduledTime: '09:30', notes: 'Compare with last quarter', completions: {}, createdAt: plus(-10), subtasks: [{ id: 'st_1', name: 'Export figures', done: true }, { id: 'st_2', name: 'Draft summary', done: false }] },
    { id: '2', name: 'Morning run', recur: 'daily', mins: 30, category: 'personal', scheduledTime: '07:00', completions: { [T]: true, [plus(-1)]: true }, createdAt: plus(-20) },
    { id: '3', name: 'Read chapter 4', recur: 'weekdays', mins: 45, category: 'study', completions: {}, createdAt: plus(-20) },
    { id: '4', name: 'Team stand-up', recur: 'weekdays', mins: 15, category: 'work', scheduledTime: '10:00', completions: { [T]: true }, createdAt: plus(-20) },
    { id: '5', name: 'Call the dentist', recur: 'once', date: T, mins: 10, priority: 'low', completions: {}, createdAt: plus(-1) },
    { id: '6', name: 'Prepare slides for Friday', recur: 'once', date: plus(1), mins: 90, category: 'work', priority: 'high', completions: {}, createdAt: plus(-2) },
    { id: '7', name: 'Grocery shopping', recur: 'once', date: plus(2), mins: 40, category: 'personal', completions: {}, createdAt: plus(-2) },
    { id: '8', name: 'Spanish lesson', recur: 'custom', customRecur: { start: '', end: '', days: [2, 4] }, mins: 50, category: 'study', scheduledTime: '18:00', completions: {}, createdAt: plus(-30) },
    { id: '9', name: 'Pay the rent', recur: 'monthly', monthlyDay: Number(plus(3).slice(8)), date: plus(3), mins: 5, completions: {}, createdAt: plus(-40) },
    { id: '10', name: 'Weekly review', recur: 'sun', mins: 30, category: 'work', completions: {}, createdAt: plus(-40) },
    { id: '11', name: 'Write blog post', recur: 'once', date: plus(-1), mins: 120, category: 'personal', completions: { [plus(-1)]: true }, createdAt: plus(-3) },
    { id: '12', name: 'Plan the trip to Porto', recur: 'custom', customRecur: { start: plus(4), end: plus(5), days: [], range: true }, mins: 0, category: 'personal', completions: {}, createdAt: plus(-3) },
  ];
}

const seed = (tasks, settings = {}) => ({
  'vesk-data.json': JSON.stringify({ sv_settings: { language: 'en', ...settings }, sv_state: { tasks } }),
});
const names = (page) => page.$$eval('#task-list .task-row .task-name', (els) => els.map((e) => e.textContent));

// Drags with the mouse in small steps, as a hand does. Rows open their sub-task field under the
// pointer, so the source is measured once hovered.
async function drag(page, from, to, { dy = 0 } = {}) {
  await from.hover();
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  await page.mouse.move(a.x + 30, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + 40, a.y + a.height / 2 + 2, { steps: 3 });
  await page.mouse.move(b.x + 30, b.y + b.height / 2 + dy, { steps: 8 });
  await page.mouse.up();
}

test('weeks, a picked day, ticking, filtering and presentations', async (t) => {
  const vesk = await startVesk({ files: seed(realisticWeek()) });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  const week = () => page.$$eval('#week-days .day-card', (els) => els.map((e) => e.dataset.date));
  const thisWeek = await week();
  assert.equal(thisWeek.length, 7);
  assert.ok(thisWeek.includes(plus(0)));

  await page.click('#week-next');
  await page.click('#week-next');
  await page.waitForFunction(() => document.getElementById('week-title').textContent === 'In 2 weeks');
  assert.equal((await week())[0], plus(14 - thisWeek.indexOf(plus(0))));
  await page.click('#week-prev');
  await page.waitForFunction(() => document.getElementById('week-title').textContent === 'Next week');
  assert.equal(await page.textContent('#today-title'), 'Today', 'the active day stays');

  // Pick a day of next week and add a task to it through the form.
  const target = (await week())[2];
  await page.click(`#dc-${target} .dc-head`);
  await page.waitForSelector('#today-daybar:not(.hidden)');
  assert.match(await page.textContent('#today-title'), /^\w+day, \w+ \d+$/);
  await page.fill('#task-input', 'Book the train');
  await page.click('#task-add-btn');
  await page.waitForSelector(`#dc-${target} .wk-item:has-text("Book the train")`);
  assert.ok((await names(page)).includes('Book the train'));

  // Tick and untick in the list; the card and header follow.
  const row = page.locator('#task-list .task-row', { hasText: 'Book the train' });
  await row.locator('.task-check').click();
  await page.waitForSelector(`#dc-${target} .wk-item.done:has-text("Book the train")`);
  assert.equal(await row.getAttribute('class').then((c) => c.includes('done')), true);
  await row.locator('.task-check').click();
  await page.waitForSelector(`#dc-${target} .wk-item:not(.done):has-text("Book the train")`);

  // The current-week button comes back to this week and to today.
  await page.click('#week-today-btn');
  await page.waitForFunction(() => document.getElementById('week-title').textContent === 'This week');
  await page.waitForSelector('#today-daybar.hidden', { state: 'attached' });
  assert.deepEqual(await week(), thisWeek);

  // Filter by text, then clear.
  const before = await names(page);
  await page.fill('#today-filter', 'DENT');
  await page.waitForFunction(() => document.querySelectorAll('#task-list .task-row').length === 1);
  assert.deepEqual(await names(page), ['Call the dentist']);
  assert.equal(await page.isVisible('#today-filter-clear'), true);
  await page.click('#today-filter-clear');
  await page.waitForFunction((n) => document.querySelectorAll('#task-list .task-row').length === n, before.length);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'today-filter');

  // Each presentation draws the week.
  for (const [mode, selector] of [['count', '.wk-pill'], ['full', '.wk-check'], ['clean', '.wk-item'], ['compact', '.wk-meta']]) {
    await page.evaluate((m) => { settings.weekView = m; renderWeekGrid(); }, mode);
    assert.ok(await page.locator(`#week-days.wv-${mode} ${selector}`).count() > 0, mode);
  }
  assert.deepEqual(page.consoleErrors, []);
});

test('dragging a task to another day and within the list', async (t) => {
  const T = plus(0);
  const tasks = [
    { id: 'a', name: 'Alpha', recur: 'once', date: T, mins: 25, createdAt: T, completions: {} },
    { id: 'o', name: 'Other day', recur: 'once', date: plus(30), createdAt: T, completions: {} },
    { id: 'b', name: 'Beta', recur: 'once', date: T, mins: 25, createdAt: T, completions: {} },
    { id: 'c', name: 'Gamma', recur: 'daily', mins: 25, createdAt: T, completions: {} },
  ];
  const vesk = await startVesk({ files: seed(tasks, { taskSort: 'alpha' }) });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  const row = (n) => page.locator('#task-list .task-row', { hasText: n });
  assert.deepEqual(await names(page), ['Alpha', 'Beta', 'Gamma']);

  // Gamma above Alpha: dropped on Alpha's upper half.
  await drag(page, row('Gamma').locator('.task-name'), row('Alpha'), { dy: -8 });
  await page.waitForFunction(() => settings.taskSort === 'default');
  assert.deepEqual(await page.evaluate(() => S.tasks.map((x) => x.id).join('')), 'caob');
  assert.deepEqual(await names(page), ['Gamma', 'Alpha', 'Beta']);
  assert.equal(await page.locator('.vesk-drag-ghost').count(), 0);

  // Beta onto another day's card: a one-off there.
  const days = await page.$$eval('#week-days .day-card', (els) => els.map((e) => e.dataset.date));
  const other = days.find((d) => d !== T);
  await drag(page, row('Beta').locator('.task-name'), page.locator(`#dc-${other}`));
  await page.waitForSelector(`#dc-${other} .wk-item:has-text("Beta")`);
  assert.deepEqual(await names(page), ['Gamma', 'Alpha']);
  assert.match(await page.textContent('#toast-container'), /Task moved.*"Beta" ➔/);

  // A daily task dragged from a week card onto another card becomes a one-off on that card.
  const from = page.locator(`#dc-${T} .wk-item`, { hasText: 'Gamma' });
  await drag(page, from, page.locator(`#dc-${other}`));
  await page.waitForFunction((d) => S.tasks.find((x) => x.id === 'c').date === d, other);
  assert.equal(await page.evaluate(() => S.tasks.find((x) => x.id === 'c').recur), 'once');
  assert.equal(await page.evaluate((d) => isCompleted(S.tasks.find((x) => x.id === 'c'), d), other), false, 'the drag did not also tick it');

  const file = await vesk.waitForDataFile((d) => d.sv_state.tasks.find((x) => x.id === 'c').recur === 'once' && d.sv_settings.taskSort === 'default');
  assert.ok(file, 'the moves and the order reach the data file');
  assert.deepEqual(file.sv_state.tasks.map((x) => x.id), ['c', 'a', 'o', 'b']);
  assert.deepEqual(page.consoleErrors, []);
});

test('a double-click or F2 edits a task name in place in the list and the week; dragging still works', async (t) => {
  const T = plus(0);
  const tasks = [
    { id: 'a', name: 'Alpha', recur: 'once', date: T, mins: 25, createdAt: T, completions: {} },
    { id: 'b', name: 'Beta', recur: 'once', date: T, mins: 25, createdAt: T, completions: {} },
  ];
  const vesk = await startVesk({ files: seed(tasks, { taskSort: 'alpha', weekView: 'clean' }) });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  const row = (n) => page.locator('#task-list .task-row', { hasText: n });
  const asked = [];
  page.on('dialog', (d) => {
    asked.push(d.message());
    d.dismiss();
  });
  const field = page.locator('#task-list .task-name-edit');
  await row('Alpha').locator('.task-name').dblclick();
  assert.equal(await field.inputValue(), 'Alpha');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'task-name-edit');
  // An empty name is refused and the field stays; Escape puts the name back.
  await field.fill('   ');
  await field.press('Enter');
  assert.equal(await field.getAttribute('aria-invalid'), 'true');
  await field.press('Escape');
  assert.equal(await field.count(), 0);
  assert.equal(await page.evaluate(() => S.tasks.find((x) => x.id === 'a').name), 'Alpha');
  await row('Alpha').locator('.task-name').dblclick();
  await field.fill('Alpha renamed');
  await field.press('Enter');
  await page.waitForFunction(() => S.tasks.find((x) => x.id === 'a').name === 'Alpha renamed');
  assert.equal(await page.isHidden('#modal-focus'), true, 'the focus picker stays closed');

  // In the week: a double-click on the name edits it and ticks nothing; F2 on a focused item too.
  const item = page.locator(`#dc-${T} .wk-item`, { hasText: 'Beta' });
  await item.locator('.wk-name').dblclick();
  const weekField = page.locator('#week-days .task-name-edit');
  await weekField.fill('Beta renamed');
  await weekField.press('Enter');
  await page.waitForFunction(() => S.tasks.find((x) => x.id === 'b').name === 'Beta renamed');
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => Object.keys(S.tasks.find((x) => x.id === 'b').completions).length), 0, 'the double-click ticked nothing');
  await page.locator(`#dc-${T} .wk-item`, { hasText: 'Beta renamed' }).focus();
  await page.keyboard.press('F2');
  await weekField.press('End');
  await page.keyboard.type('!');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => S.tasks.find((x) => x.id === 'b').name === 'Beta renamed!');
  const file = await vesk.waitForDataFile((d) => d.sv_state.tasks.find((x) => x.id === 'b').name === 'Beta renamed!');
  assert.equal(file.sv_state.tasks.find((x) => x.id === 'a').name, 'Alpha renamed');

  // A drag right after still moves the task within the list.
  await drag(page, row('Beta').locator('.task-name'), row('Alpha renamed'), { dy: -8 });
  await page.waitForFunction(() => settings.taskSort === 'default');
  assert.deepEqual(await names(page), ['Beta renamed!', 'Alpha renamed']);
  assert.deepEqual(asked, [], 'the browser is never asked');
  assert.deepEqual(page.consoleErrors, []);
});

test('at 1920 x 1080 the week panel shows all seven days of a realistic week', async (t) => {
  const vesk = await startVesk({ viewport: { width: 1920, height: 1080 }, files: seed(realisticWeek()) });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  const seen = await page.evaluate(() => {
    const box = document.getElementById('week-days').getBoundingClientRect();
    return [...document.querySelectorAll('#week-days .day-card')].filter((c) => {
      const r = c.getBoundingClientRect();
      return r.top >= box.top - 1 && r.bottom <= box.bottom + 1;
    }).length;
  });
  assert.equal(seen, 7);
  if (process.env.VESK_SHOTS) await page.screenshot({ path: path.join(process.env.VESK_SHOTS, 'main-1920.png') });
});

test('a long day draws its next rows as the list scrolls near its end', async (t) => {
  const T = plus(0);
  const tasks = Array.from({ length: 45 }, (_, i) => ({ id: 'l' + i, name: 'Long day task ' + i, recur: 'once', date: T, mins: 15, completions: {}, createdAt: plus(-1) }));
  const vesk = await startVesk({ files: seed(tasks) });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  const rows = () => page.$$eval('#task-list .task-row', (els) => els.length);
  const first = await rows();
  assert.ok(first < 45, 'one page at first, not the whole day');
  // The list scrolls itself. Its end comes near, the "show more" button still 200 px out of
  // sight below it, and the next rows are drawn without a click.
  const nearEnd = () =>
    page.$eval('#task-list', (list) => {
      const more = list.querySelector('[data-action="show-more"]');
      list.scrollTop += more.getBoundingClientRect().top - list.getBoundingClientRect().bottom - 200;
    });
  await nearEnd();
  await page.waitForFunction((n) => document.querySelectorAll('#task-list .task-row').length > n, first);
  await nearEnd();
  await page.waitForFunction(() => document.querySelectorAll('#task-list .task-row').length === 45);
  assert.equal(await page.$('#task-list [data-action="show-more"]'), null);
});

test('keyboard: into the week, between days, open a day and tick an item', async (t) => {
  const vesk = await startVesk({ files: seed([{ id: 'd', name: 'Stretch', recur: 'daily', createdAt: '2020-01-01', mins: 10, completions: {} }]) });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  await page.focus(`#dc-${plus(0)}`);
  const days = await page.$$eval('#week-days .day-card', (els) => els.map((e) => e.dataset.date));
  const i = days.indexOf(plus(0));
  await page.keyboard.press(i === 0 ? 'ArrowDown' : 'ArrowUp');
  const other = days[i === 0 ? 1 : i - 1];
  assert.equal(await page.evaluate(() => document.activeElement.dataset.date), other);
  await page.keyboard.press('Enter');
  await page.waitForFunction((d) => S.selectedDay === d, other);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'wk-item');
  await page.keyboard.press('Space');
  await page.waitForFunction((d) => isCompleted(S.tasks[0], d), other);
  // And in the day list: Tab reaches the check, Space ticks it back.
  await page.focus('#task-list .task-row .task-check');
  await page.keyboard.press('Space');
  await page.waitForFunction((d) => !isCompleted(S.tasks[0], d), other);
  assert.deepEqual(page.consoleErrors, []);
});

test('a realistic week in the dark theme', async (t) => {
  const vesk = await startVesk({ files: seed(realisticWeek(), { theme: 'dark' }) });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  await page.waitForSelector('#week-days .wk-item');
  await page.waitForTimeout(400);
  const file = path.join(os.tmpdir(), 'vesk-main-view.png');
  await page.screenshot({ path: file });
  assert.ok(require('node:fs').statSync(file).size > 10000);
  assert.deepEqual(page.consoleErrors, []);
});
