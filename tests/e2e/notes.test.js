'use strict';
// Day notes in the browser: a typed note survives a reload, each editing tool can be undone,
// and a month exported as a file opens as a document holding the notes.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { startVesk } = require('./helpers/harness');

async function openNotes(page) {
  await page.click('#nav-notes');
  await page.waitForSelector('#month-note-editor');
  await page.click('#month-note-editor');
}

const html = (page) => page.$eval('#month-note-editor', (el) => el.innerHTML);

test('a typed note is saved, survives a reload and shows in the calendar', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await openNotes(page);
  await page.keyboard.type('## Plan');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Buy bread and call Ana');
  const key = await page.evaluate(() => S.selectedNoteDate);
  const data = await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.monthNotes && d.sv_state.monthNotes[key], 4000);
  assert.ok(data, 'the note reached the data file');
  assert.match(data.sv_state.monthNotes[key], /<h2>Plan<\/h2>.*Buy bread and call Ana/);
  await page.reload();
  await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized);
  await page.waitForSelector('#month-note-editor');
  assert.match(await html(page), /Buy bread and call Ana/);
  assert.equal(await page.$eval(`#notes-month-grid [data-date="${key}"]`, (c) => c.classList.contains('has-note')), true);
  assert.deepEqual(page.consoleErrors, []);
});

test('every tool changes the note and Ctrl+Z takes the change back', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await openNotes(page);
  await page.keyboard.type('word');
  await page.keyboard.press('Shift+Home');
  const base = await html(page);
  const tools = [
    ['Bold', () => page.click('#month-note-tools [data-cmd="bold"]'), /font-weight: bold|<b>/],
    ['Heading', () => page.click('#month-note-tools [data-value="H2"]'), /<h2>/],
    ['Checklist', () => page.click('#month-note-tools [data-state="checklist"]'), /note-checklist/],
    ['Code', () => page.click('#month-note-tools [data-state="code"]'), /<code>/],
    ['Quote', () => page.click('#month-note-tools [data-state="quote"]'), /<blockquote>/],
    ['Rule', () => page.click('#month-note-tools .mnt-btn[title*="ivider"], #month-note-tools .mnt-btn[title*="ivisor"]'), /<hr>/],
    ['Highlight', async () => { await page.click('#month-note-tools .mnt-hl'); await page.click('.mnt-swatch >> nth=0'); }, /background-color/],
    ['Table', async () => {
      await page.click('#month-note-tools .mnt-btn[title="Insert table"], #month-note-tools .mnt-btn[title="Inserir tabela"]');
      await page.click('.note-table-pick[data-r="2"][data-c="3"]');
    }, /<table>/],
    ['Image', async () => {
      const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
      const chooser = page.waitForEvent('filechooser');
      await page.click('#month-note-tools .mnt-btn[title="Insert image"], #month-note-tools .mnt-btn[title="Inserir imagem"]');
      await (await chooser).setFiles({ name: 'dot.png', mimeType: 'image/png', buffer: png });
      await page.waitForFunction(() => document.querySelector('#month-note-editor img.note-embedded-image'));
    }, /note-embedded-image/],
  ];
  for (const [name, run, mark] of tools) {
    await page.click('#month-note-editor');
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' ' + name.toLowerCase());
    await page.keyboard.press('Shift+Home');
    const before = await html(page);
    await run();
    const after = await html(page);
    assert.match(after, mark, `${name}: ${after}`);
    await page.keyboard.press('Control+z');
    const undone = await html(page);
    assert.doesNotMatch(undone, mark, `${name} undone: ${undone}`);
    const bare = (h) => h.replace(/<br>/g, '').replace(/<p><\/p>/g, '');
    assert.equal(bare(undone), bare(before), `${name} undo restores`);
  }
  assert.equal(base.includes('word'), true);
  assert.deepEqual(page.consoleErrors, []);
});

test('a month exported as HTML opens as a document with the notes', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await openNotes(page);
  await page.keyboard.type('Exported <text> here');
  await page.evaluate(() => flushNoteSave());
  const download = page.waitForEvent('download');
  await page.click('#month-note-tools .mnt-btn[title="Export month notes"], #month-note-tools .mnt-btn[title="Exportar notas do mês"]');
  const file = await (await download).path();
  const name = (await download).suggestedFilename();
  assert.match(name, /^vesk-notas-\d{4}-\d{2}\.html$/);
  const text = fs.readFileSync(file, 'utf8');
  assert.match(text, /^<!DOCTYPE html>/);
  const doc = await page.context().newPage();
  await doc.setContent(text);
  assert.match(await doc.textContent('body'), /Exported <text> here/);
  assert.equal(await doc.$$eval('h2', (h) => h.length), 1);
});
