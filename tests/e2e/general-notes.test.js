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

// A 40 x 20 PNG: large enough to click.
const PNG = 'data:image/png;base64,' + (() => {
  const zlib = require('node:zlib');
  const w = 40;
  const h = 20;
  const rows = Buffer.alloc((w * 3 + 1) * h);
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) rows.set([40, 120, 220], y * (w * 3 + 1) + 1 + x * 3);
  const crc = (buf) => {
    let c = ~0;
    for (const b of buf) { c ^= b; for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1)); }
    return ~c >>> 0;
  };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'ascii');
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]).toString('base64');
})();

test('the general editor: the image bar, Code over several lines, and the table dialog at 3 × 3', async (t) => {
  const note = { id: 'gn_1', title: 'Trip', html: '<p>Before the picture</p><p><img src="' + PNG + '" alt="Map" class="note-embedded-image" style="width: 240px;"></p><p>After it</p>', pinned: false, updatedAt: Date.now() };
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'en', theme: 'dark' }, sv_state: { tasks: [], generalNotes: [note], selectedGeneralNote: 'gn_1' } }) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await page.click('#nav-notes');
  await page.click('#general-notes-btn');
  const editor = page.locator('#general-note-editor');
  await editor.locator('img').click();
  const bar = page.locator('.note-image-bar');
  await bar.waitFor();
  assert.equal(await bar.getAttribute('aria-label'), 'Image');
  assert.deepEqual(await bar.locator('.note-image-bar-btn').allTextContents(),
    ['Text on right', 'Center image', 'Text on left', 'Crop and edit', 'Write below', 'Remove image', 'Done']);
  assert.equal(await bar.locator('[data-img-act="center"]').getAttribute('aria-pressed'), 'true');
  if (process.env.VESK_SHOTS) await page.screenshot({ path: path.join(process.env.VESK_SHOTS, 'image-bar.png') });

  await bar.locator('[data-img-act="right"]').click();
  const style = await editor.locator('img').getAttribute('style');
  assert.match(style, /float: left/);
  assert.match(style, /margin: 8px 24px 16px 0px/);
  assert.equal(await bar.locator('[data-img-act="right"]').getAttribute('aria-pressed'), 'true');
  const saved = await vesk.waitForDataFile((d) => /float: left/.test(d.sv_state.generalNotes[0].html));
  assert.doesNotMatch(saved.sv_state.generalNotes[0].html, /data-note-selected/, 'the selection mark is never stored');

  // The width slider, released at 60 %.
  await bar.locator('input[type="range"]').evaluate((r) => { r.value = '60'; r.dispatchEvent(new Event('input')); r.dispatchEvent(new Event('change')); });
  assert.match(await editor.locator('img').getAttribute('style'), /width: 60%/);
  await page.keyboard.press('Escape');
  await bar.waitFor({ state: 'detached' });
  await editor.locator('img').click();
  await page.locator('.note-image-bar [data-img-act="done"]').click();
  await page.locator('.note-image-bar').waitFor({ state: 'detached' });

  // Code over two paragraphs, then over two Shift+Enter lines: one preformatted block each.
  await page.click('#general-note-new');
  await page.keyboard.type('Code');
  await editor.click();
  await page.keyboard.type('line one');
  await page.keyboard.press('Enter');
  await page.keyboard.type('line two');
  await page.keyboard.press('Control+A');
  await page.click('#general-note-tools [data-state="code"]');
  assert.equal(await editor.evaluate((e) => { const c = e.querySelector('pre code'); return c && c.textContent; }), 'line one\nline two');
  await page.click('#general-note-new');
  await page.keyboard.type('Lines');
  await editor.click();
  await page.keyboard.type('a1');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.type('a2');
  await page.keyboard.press('Control+A');
  await page.click('#general-note-tools [data-state="code"]');
  assert.equal(await editor.evaluate((e) => { const c = e.querySelector('pre code'); return c && c.textContent; }), 'a1\na2');

  // The table dialog opens at 3 × 3 and Enter inserts that size.
  await page.keyboard.press('Control+End');
  await page.click('#general-note-tools .mnt-btn[title="Insert table"]');
  await page.waitForSelector('.note-table-picker-label');
  assert.equal(await page.textContent('.note-table-picker-label'), '3 × 3');
  assert.equal(await page.locator('.note-table-pick.on').count(), 9);
  if (process.env.VESK_SHOTS) await page.screenshot({ path: path.join(process.env.VESK_SHOTS, 'table-dialog.png') });
  await page.keyboard.press('Enter');
  await editor.locator('table').waitFor();
  assert.equal(await editor.locator('table tr').count(), 3);
  assert.equal(await editor.locator('table tr').first().locator('td').count(), 3);
  if (process.env.VESK_SHOTS) await page.screenshot({ path: path.join(process.env.VESK_SHOTS, 'table-inserted.png') });
  assert.deepEqual(page.consoleErrors, []);
});
