'use strict';
// General notes in the browser: create, pin, search, duplicate, delete, then export a note
// through vesk-serve into the Downloads folder of a temporary home and open the written file.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');

const cardIds = (page) => page.$$eval('#general-notes-list .general-note-card', (cs) => cs.map((c) => c.querySelector('.gn-card-title').textContent));

test('a general note is created, pinned, found, duplicated, deleted and exported to Downloads', async (t) => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-home-'));
  const env = { HOME: home, XDG_CONFIG_HOME: path.join(home, '.config'), XDG_DATA_HOME: path.join(home, '.local/share'), XDG_CACHE_HOME: path.join(home, '.cache') };
  const vesk = await startVesk({ env });
  t.after(async () => {
    await vesk.close();
    fs.rmSync(home, { recursive: true, force: true });
  });
  const page = await vesk.openReady();
  await page.click('#nav-notes');
  await page.click('#general-notes-btn');
  await page.waitForSelector('#general-note-empty:not(.hidden)');

  await page.click('#general-note-first');
  await page.keyboard.type('Viagem a Atenas');
  await page.click('#general-note-editor');
  await page.keyboard.type('Levar o passaporte e (a+b)*c');
  await page.click('#general-note-new');
  await page.keyboard.type('Compras');
  await page.click('#general-note-editor');
  await page.keyboard.type('pão e leite');
  await page.waitForSelector('#general-note-status:has-text("Saved automatically")');
  assert.deepEqual(await cardIds(page), ['Compras', 'Viagem a Atenas']);

  // Pin the older note: it moves above the newer one.
  await page.click('.general-note-card:has-text("Viagem a Atenas")');
  await page.click('#general-note-pin');
  assert.deepEqual(await cardIds(page), ['Viagem a Atenas', 'Compras']);

  // Search by body text, with pattern characters taken literally.
  await page.fill('#general-notes-search', '(A+B)*C');
  assert.deepEqual(await cardIds(page), ['Viagem a Atenas']);
  await page.fill('#general-notes-search', '');

  await page.click('#general-note-duplicate');
  assert.deepEqual(await cardIds(page), ['Viagem a Atenas — cópia', 'Viagem a Atenas', 'Compras']);
  await page.click('#general-note-delete');
  await page.click('#confirm-ok-btn');
  assert.deepEqual(await cardIds(page), ['Viagem a Atenas', 'Compras']);
  const data = await vesk.waitForDataFile((d) => d.sv_state && Array.isArray(d.sv_state.generalNotes) && d.sv_state.generalNotes.length === 2, 4000);
  assert.ok(data, 'the notebook reached the data file');

  await page.click('.general-note-card:has-text("Viagem a Atenas")');
  await page.click('#general-note-export');
  await page.waitForSelector('.toast-success .toast-msg');
  const shown = await page.textContent('.toast-success .toast-msg');
  const downloads = path.join(home, 'Downloads');
  assert.ok(shown.startsWith(path.join(downloads, 'vesk-note-ViagemaAtenas-')), shown);
  assert.match(path.basename(shown), /^vesk-note-ViagemaAtenas-\d{19}\.html$/);
  const written = fs.readFileSync(shown, 'utf8');
  assert.match(written, /^<!DOCTYPE html>/);
  assert.ok(written.includes('<h1>Viagem a Atenas</h1>'));
  assert.ok(written.includes('Levar o passaporte e (a+b)*c'));

  // The written file opens as a document holding the note. (A page of its own that never opens
  // the app: a second app page would take over the session while the first still syncs.)
  const view = await page.context().newPage();
  await view.goto('file://' + shown);
  assert.equal(await view.title(), 'Viagem a Atenas');
  assert.match(await view.textContent('body'), /Levar o passaporte/);
  assert.deepEqual(page.consoleErrors, []);
});
