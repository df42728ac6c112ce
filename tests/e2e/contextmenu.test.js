'use strict';
// The application's own context menus in the browser: a right-click on a task, a day card, a
// text field with a misspelt word, a note image and the background each opens its menu inside
// the window, and one item of each does its work; a word the local tables do not know gets the
// system dictionary's suggestions through vesk-serve.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

function todayKey() {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

test('right-click menus act on a task, a day, a misspelt word, a note image and the background', async (t) => {
  const day = todayKey();
  const vesk = await startVesk({
    files: {
      'vesk-data.json': JSON.stringify({
        sv_state: {
          tasks: [{ id: '1700000000000', name: 'Rever o relatório', date: day, priority: 'normal' }],
          monthNotes: { [day]: `<p>Nota</p><p><img class="note-embedded-image" src="${PNG}" style="width: 120px; height: 60px;"></p>` },
        },
        sv_settings: { language: 'pt' },
      }),
    },
  });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  const menu = page.locator('.vesk-context-menu');
  const inWindow = async () => {
    const box = await menu.boundingBox();
    const size = page.viewportSize();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= size.width && box.y + box.height <= size.height, JSON.stringify(box));
  };

  // A task: "Urgente" sets its priority.
  await page.click('#task-list .task-row[data-task-id="1700000000000"] .task-name', { button: 'right' });
  await menu.waitFor();
  assert.equal(await menu.locator('.ctx-header').first().textContent(), 'Rever o relatório');
  await inWindow();
  await menu.locator('.ctx-item', { hasText: 'Urgente' }).click();
  assert.equal(await menu.count(), 0);
  assert.equal(await page.evaluate(() => S.tasks[0].priority), 'high');

  // A right-click in the window's far corner opens the menu above and to the left of the pointer.
  const size = page.viewportSize();
  await page.mouse.click(size.width - 3, size.height - 3, { button: 'right' });
  await menu.waitFor();
  await inWindow();
  const corner = await menu.boundingBox();
  assert.ok(corner.x + corner.width <= size.width - 3 && corner.y + corner.height <= size.height - 3, JSON.stringify(corner));
  await page.keyboard.press('Escape');
  assert.equal(await menu.count(), 0);

  // A day card: rate the day.
  await page.locator(`#dc-${day}`).click({ button: 'right', position: { x: 12, y: 12 } });
  await menu.waitFor();
  await inWindow();
  await menu.locator('.ctx-rating-btn[data-rating="positive"]').click();
  assert.equal(await page.evaluate((d) => S.dayRatings[d], day), 'positive');

  // A text field: the misspelt selection is replaced by the suggestion, and undo brings it back.
  await page.fill('#task-input', 'Ver informacao');
  await page.evaluate(() => document.getElementById('task-input').setSelectionRange(4, 14));
  await page.click('#task-input', { button: 'right' });
  await menu.waitFor();
  await menu.locator('.ctx-item', { hasText: 'informação' }).first().click();
  assert.equal(await page.inputValue('#task-input'), 'Ver informação');
  await page.keyboard.press('Control+z');
  assert.equal(await page.inputValue('#task-input'), 'Ver informacao');
  // A word the local tables do not know: the system dictionary's suggestions come through the host.
  await page.fill('#task-input', 'paralelepipedu');
  await page.evaluate(() => document.getElementById('task-input').select());
  await page.click('#task-input', { button: 'right' });
  await menu.waitFor();
  const fromDictionary = menu.locator('.ctx-from-dictionary', { hasText: 'paralelepípedo' });
  await fromDictionary.waitFor();
  await fromDictionary.click();
  assert.equal(await page.inputValue('#task-input'), 'paralelepípedo');
  // Typing a known slip corrects it as the word ends, also undoably.
  await page.fill('#task-input', '');
  await page.type('#task-input', 'concerteza,');
  assert.equal(await page.inputValue('#task-input'), 'com certeza,');
  await page.keyboard.press('Control+z');
  assert.equal(await page.inputValue('#task-input'), 'concerteza,');
  await page.fill('#task-input', '');

  // A note image: centre it through the menu; the note is saved with the new layout.
  await page.click('#nav-notes');
  const img = page.locator('#month-note-editor img');
  await img.waitFor();
  await img.click({ button: 'right' });
  await menu.waitFor();
  assert.equal(await menu.locator('.ctx-header').first().textContent(), 'Editar imagem');
  await menu.locator('.ctx-item', { hasText: 'Centrar imagem' }).click();
  // The stored style spells the margin out side by side (the note filter keeps longhand properties).
  const data = await vesk.waitForDataFile((d) => /margin-right: auto;\s*margin-bottom: 16px;\s*margin-left: auto/.test((d.sv_state.monthNotes || {})[day] || ''), 4000);
  assert.ok(data, 'the centred image reached the data file');
  // In the editor too, a known slip is corrected as the word ends.
  await page.click('#month-note-editor p');
  await page.keyboard.press('End');
  await page.keyboard.type(' concerteza ');
  assert.match(await page.textContent('#month-note-editor p'), /Nota com certeza\s$/);

  // The background: the keyboard opens and walks the menu; "Definições" opens the settings.
  await page.click('#nav-tasks');
  await page.mouse.click(5, 450, { button: 'right' });
  await menu.waitFor();
  assert.equal(await menu.locator('.ctx-item').first().textContent(), 'Notas gerais');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#view-settings:not(.hidden)');
  assert.equal(await menu.count(), 0);
  assert.deepEqual(page.consoleErrors, []);
});
