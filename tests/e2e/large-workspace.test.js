'use strict';
// A 30 MB data file (5,000 tasks with a year of completions, Portuguese notes with images, and the
// copy kept before an import) loads whole in the browser, takes an edit, and the edit reaches the
// file with every image kept. Each value stays under the host's 20 MiB per value.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');
const { workspace } = require('./helpers/workspace');

const MB = 1024 * 1024;

test('a 30 MB workspace loads, takes an edit and saves it to the file', { timeout: 360000 }, async (t) => {
  const record = workspace({ tasks: 5000, targetBytes: 15 * MB, beforeImportCopy: true });
  const text = JSON.stringify(record);
  const images = (text.match(/<img /g) || []).length;
  assert.ok(Buffer.byteLength(text) >= 30 * MB && images > 40);
  const vesk = await startVesk({ files: { 'vesk-data.json': text } });
  t.after(() => vesk.close());
  const page = await vesk.open({ locale: 'pt-PT' });
  await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 60000 });
  await page.waitForSelector('#splash', { state: 'detached', timeout: 60000 });

  const loaded = await page.evaluate(() => ({
    tasks: S.tasks.length,
    noteChars: Object.values(S.monthNotes).reduce((n, html) => n + html.length, 0),
    mirrored: Object.keys(localStorage).includes('sv_state'),
    // A slow machine may show the "taking longer" notice; a failed restore or save never shows.
    errors: Array.from(document.querySelectorAll('.toast')).map((el) => el.textContent)
      .filter((text) => text.includes(t('storage_save_error')) || text.includes('QuotaExceeded')),
    readFailed: !!store.readFailed,
  }));
  assert.equal(loaded.tasks, 5000);
  const noteChars = Object.values(record.sv_state.monthNotes).reduce((n, html) => n + html.length, 0);
  assert.equal(loaded.noteChars, noteChars, 'every note arrived');
  assert.equal(loaded.mirrored, false, 'the workspace is not copied into local storage inside a host');
  assert.deepEqual(loaded.errors, []);
  assert.equal(loaded.readFailed, false);

  const name = 'Rever o orçamento de março';
  await page.fill('#task-input', name, { timeout: 120000 });
  await page.click('#task-add-btn', { timeout: 60000, noWaitAfter: true });
  await page.waitForFunction((n) => S.tasks.some((x) => x.name === n), name, { timeout: 120000 });

  const file = path.join(vesk.dataDir, 'vesk-data.json');
  const started = Date.now();
  let saved = '';
  while (Date.now() - started < 120000) {
    saved = fs.readFileSync(file, 'utf8');
    if (saved.includes(name)) break;
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
  const data = JSON.parse(saved);
  assert.ok(data.sv_state.tasks.some((x) => x.name === name), 'the edit is in the file');
  assert.equal(data.sv_state.tasks.length, 5001);
  assert.equal((saved.match(/<img /g) || []).length, images, 'every image is kept');
  assert.deepEqual(data.sv_state.monthNotes, record.sv_state.monthNotes);
  assert.deepEqual(data.vesk_before_import_v3, record.vesk_before_import_v3);
  assert.deepEqual(page.consoleErrors, []);
  assert.equal(await page.evaluate(() => Array.from(document.querySelectorAll('.toast'))
    .some((el) => el.textContent.includes(t('storage_save_error')))), false);
});
