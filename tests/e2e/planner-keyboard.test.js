'use strict';
// Pointer and keyboard in the day list and the week cards: a double-click on a box reaches one
// task, the focus follows a ticked row into view and moves to a neighbour when a row is
// archived, and Space on a week card's item keeps the focus on that item.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

function key(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

const TODAY = key(new Date());

function data(tasks, extra = {}) {
  return JSON.stringify({ sv_settings: { language: 'en', ...extra }, sv_state: { tasks } });
}

const completed = (page) => page.evaluate((k) => S.tasks.filter((x) => x.completions && x.completions[k]).map((x) => x.name), TODAY);

test('a double-click on a box ticks and unticks that task, never the next one', async (t) => {
  const tasks = ['First', 'Second', 'Third'].map((name, i) => ({ id: String(i + 1), name, date: TODAY }));
  const vesk = await startVesk({ files: { 'vesk-data.json': data(tasks) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  const box = page.locator('#task-list .task-row', { hasText: 'First' }).locator('.task-check');
  // Two clicks 120 ms apart at one spot, as a quick double-click by hand.
  const b = await box.boundingBox();
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
  await page.waitForTimeout(120);
  await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
  await page.waitForTimeout(200);
  assert.deepEqual(await completed(page), [], 'the second click reached the same row');
  // One click ticks it; the row stays under the pointer, then joins the done rows once the
  // pointer leaves the list.
  await box.click();
  await page.waitForTimeout(100);
  assert.deepEqual(await page.$$eval('#task-list .task-name', (els) => els.map((e) => e.textContent)), ['First', 'Second', 'Third']);
  await page.mouse.move(5, 5);
  await page.waitForFunction(() => document.querySelector('#task-list .task-row:last-child .task-name').textContent === 'First');
  assert.deepEqual(await completed(page), ['First']);
});

test('Space on a row keeps the focus on it, in view; archiving moves the focus to a neighbour', async (t) => {
  const tasks = Array.from({ length: 14 }, (_, i) => ({ id: String(i + 1), name: 'Task ' + (i + 1), date: TODAY }));
  const vesk = await startVesk({ files: { 'vesk-data.json': data(tasks) }, viewport: { width: 1100, height: 700 } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await page.locator('#task-list .task-row', { hasText: 'Task 1' }).first().locator('.task-check').focus();
  await page.keyboard.press('Space');
  // Once the row has moved to the end, the focus is still on its box and the box is on screen.
  await page.waitForFunction(() => document.querySelector('#task-list .task-row:last-child .task-name').textContent === 'Task 1', null, { timeout: 4000 });
  const focus = await page.evaluate(() => {
    const el = document.activeElement;
    const r = el.getBoundingClientRect();
    return { name: el.closest('.task-row') && el.closest('.task-row').querySelector('.task-name').textContent, inView: r.top >= 0 && r.bottom <= innerHeight };
  });
  assert.deepEqual(focus, { name: 'Task 1', inView: true });

  // Archive Task 2 through the confirmation: the focus goes to the row that took its place.
  await page.locator('#task-list .task-row', { hasText: 'Task 2' }).first().locator('.task-delete').focus();
  await page.keyboard.press('Enter');
  await page.waitForSelector('#modal-confirm:not(.hidden)');
  await page.focus('#confirm-ok-btn');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => ![...document.querySelectorAll('#task-list .task-name')].some((e) => e.textContent === 'Task 2'));
  assert.equal(await page.evaluate(() => document.activeElement.closest('.task-row') && document.activeElement.closest('.task-row').querySelector('.task-name').textContent), 'Task 3');
});

test('Space on an item of a week card keeps the focus on that item in every presentation', async (t) => {
  const tasks = [{ id: '1', name: 'Alpha', recur: 'daily', createdAt: '2020-01-01' }, { id: '2', name: 'Beta', recur: 'daily', createdAt: '2020-01-01' }];
  const vesk = await startVesk({ files: { 'vesk-data.json': data(tasks) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  for (const mode of ['clean', 'compact', 'full']) {
    await page.evaluate((m) => { settings.weekView = m; S.tasks.forEach((x) => { x.completions = {}; }); renderWeekGrid(); }, mode);
    await page.focus('.day-card.today');
    await page.keyboard.press('Tab');
    const item = await page.evaluate(() => document.activeElement.closest('[data-item-id]').getAttribute('data-item-id'));
    await page.keyboard.press('Space');
    await page.waitForTimeout(150);
    const after = await page.evaluate(() => ({ card: document.activeElement.classList.contains('day-card'), item: (document.activeElement.closest('[data-item-id]') || {}).getAttribute?.('data-item-id') }));
    assert.deepEqual(after, { card: false, item }, mode);
    assert.equal((await completed(page)).length, 1, mode);
  }
});
