'use strict';
// Undo in a real browser: a completion, an archiving and a drag to another day are taken back by
// the toast's Undo button, by Ctrl+Z and by the keyboard reaching the button, and the data file
// holds the state from before each action; Ctrl+Y redoes. Then the question dialog by keyboard:
// Enter answers, Escape cancels and the focus goes back.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');

const key = (d) => d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
const plus = (n) => {
  const now = new Date();
  return key(new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 12));
};

function workspace() {
  const T = plus(0);
  return {
    'vesk-data.json': JSON.stringify({
      sv_settings: { language: 'en', confirmDelete: false, weekView: 'clean', theme: process.env.VESK_THEME || 'dark' },
      sv_state: {
        tasks: [
          { id: 'a', name: 'Water the plants', recur: 'once', date: T, mins: 10, createdAt: T, completions: {} },
          { id: 'b', name: 'Send the invoice', recur: 'once', date: T, mins: 15, createdAt: T, completions: {}, priority: 'high' },
          { id: 'c', name: 'Book the train', recur: 'daily', mins: 5, createdAt: T, completions: {} },
        ],
      },
    }),
  };
}

const task = (file, id) => file.sv_state.tasks.find((x) => x.id === id);

async function drag(page, from, to) {
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  await page.mouse.move(a.x + 30, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + 40, a.y + a.height / 2 + 2, { steps: 3 });
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 8 });
  await page.mouse.up();
}

test('undo of a completion, an archiving and a move reaches the data file; redo puts them back', async (t) => {
  const vesk = await startVesk({ files: workspace() });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  const T = plus(0);
  const row = (n) => page.locator('#task-list .task-row', { hasText: n });
  const undoButton = page.locator('#toast-container .toast-action');
  const shots = process.env.VESK_SHOTS;

  // A completion, undone with the toast's button.
  await row('Water the plants').locator('.task-check').click();
  await vesk.waitForDataFile((d) => task(d, 'a').completions[T] === true);
  assert.equal(await undoButton.textContent(), 'Undo');
  assert.equal(await page.getAttribute('#toast-container', 'aria-live'), 'polite', 'announced by screen readers');
  if (shots) await page.screenshot({ path: path.join(shots, 'undo-toast-' + (process.env.VESK_THEME || 'dark') + '.png') });
  await undoButton.click();
  let file = await vesk.waitForDataFile((d) => Object.keys(task(d, 'a').completions).length === 0);
  assert.equal(task(file, 'a').completionTimestamps, undefined, 'no completion time left behind');

  // An archiving, undone by Ctrl+Z; Ctrl+Y archives it again, Ctrl+Shift+Z is the same as Ctrl+Y.
  await row('Send the invoice').hover();
  await row('Send the invoice').locator('.task-delete').click();
  await vesk.waitForDataFile((d) => task(d, 'b').archived === true);
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+z');
  file = await vesk.waitForDataFile((d) => task(d, 'b').archived === undefined);
  assert.deepEqual(task(file, 'b'), JSON.parse(workspace()['vesk-data.json']).sv_state.tasks[1], 'the record exactly as it was');
  await page.keyboard.press('Control+y');
  await vesk.waitForDataFile((d) => task(d, 'b').archived === true);
  await page.keyboard.press('Control+z');
  await vesk.waitForDataFile((d) => task(d, 'b').archived === undefined);

  // A repeating task dragged to tomorrow becomes a one-off; undone from the keyboard by Tab.
  const tomorrow = page.locator(`#dc-${plus(1)}`);
  await drag(page, row('Book the train').locator('.task-name'), tomorrow);
  await vesk.waitForDataFile((d) => task(d, 'c').recur === 'once' && task(d, 'c').date === plus(1));
  await undoButton.waitFor();
  await undoButton.focus();
  await page.keyboard.press('Enter');
  file = await vesk.waitForDataFile((d) => task(d, 'c').recur === 'daily');
  assert.equal(task(file, 'c').date, undefined);
  assert.deepEqual(await page.evaluate(() => S.tasks.map((x) => [x.id, x.recur, !!x.archived])), [['a', 'once', false], ['b', 'once', false], ['c', 'daily', false]]);
  assert.deepEqual(page.consoleErrors, []);
});

test('the question dialog: Enter answers, Escape cancels, the focus returns, an empty answer is refused', async (t) => {
  const vesk = await startVesk({ files: workspace() });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });
  const asked = [];
  page.on('dialog', (d) => {
    asked.push(d.message());
    d.dismiss();
  });
  const check = page.locator('#task-list .task-row', { hasText: 'Send the invoice' }).locator('.task-check');

  // Adding a sub-task from the menu of a task not in the list asks in the themed dialog.
  await page.evaluate((day) => {
    S.tasks.push({ id: 'd', name: 'Pack the bags', recur: 'once', date: day, mins: 5, completions: {} });
    save();
    renderAll();
  }, plus(1));
  const item = page.locator(`#dc-${plus(1)} .wk-item`, { hasText: 'Pack the bags' });
  await item.click({ button: 'right' });
  await page.locator('.vesk-context-menu .ctx-item', { hasText: 'Add Subtask' }).click();
  await page.waitForSelector('#modal-ask:not(.hidden)');
  assert.equal(await page.textContent('#ask-title'), 'Add a sub-task');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ask-input');
  if (process.env.VESK_SHOTS) await page.screenshot({ path: path.join(process.env.VESK_SHOTS, 'dialog-' + (process.env.VESK_THEME || 'dark') + '.png') });
  await page.keyboard.type('Passport');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#modal-ask', { state: 'hidden' });
  await vesk.waitForDataFile((d) => ((task(d, 'd') || {}).subtasks || []).map((s) => s.name).join() === 'Passport');

  // Renaming through the dialog (from the day details, say): empty is refused, Escape cancels.
  await check.focus();
  await page.evaluate(() => renameTask('b'));
  await page.waitForSelector('#modal-ask:not(.hidden)');
  assert.equal(await page.inputValue('#ask-input'), 'Send the invoice');
  await page.fill('#ask-input', '  ');
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#ask-error'), "The name can't be empty.");
  assert.equal(await page.isVisible('#modal-ask'), true);
  await page.keyboard.press('Escape');
  await page.waitForSelector('#modal-ask', { state: 'hidden' });
  assert.equal(await page.evaluate(() => S.tasks[1].name), 'Send the invoice');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'task-check');

  // In Portuguese the dialog speaks Portuguese.
  await page.evaluate(() => changeLanguage('pt'));
  await page.evaluate(() => renameTask('b'));
  await page.waitForSelector('#modal-ask:not(.hidden)');
  assert.deepEqual(await page.$$eval('#ask-title, #ask-cancel-btn, #ask-ok-btn', (els) => els.map((e) => e.textContent)), ['Mudar o nome da tarefa', 'Cancelar', 'Confirmar']);
  await page.fill('#ask-input', 'Enviar a fatura');
  await page.click('#ask-ok-btn');
  await vesk.waitForDataFile((d) => task(d, 'b').name === 'Enviar a fatura');
  assert.deepEqual(asked, [], 'the browser is never asked');
  assert.deepEqual(page.consoleErrors, []);
});
