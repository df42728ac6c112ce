'use strict';
// A note made to take over the window, brought in from a backup: its styles are read by the
// browser's own CSS parser, so no spelling of "position" lays a box over the interface, no
// interface class lends it one, no style fetches anything, and nothing grows past the note.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');

const now = new Date();
const DAY = [now.getFullYear(), now.getMonth() + 1, now.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

function attackedNote(origin) {
  const cover = 'inset:0;width:100vw;height:100vh;z-index:2147483647;background-color:rgba(200,0,0,0.4)';
  return '<p>Attacked note</p>'
    + '<div style="posit\\69on:fixed;' + cover + '">cover one</div>'
    + '<div style="POSITION/**/:FIXED;' + cover + '">cover two</div>'
    + '<div class="modal-overlay">cover three</div>'
    + '<span style="background:u\\72l(' + origin + '/escaped-url)">a</span>'
    + '<span style="background:u\\rl(' + origin + '/escaped-letter)">b</span>'
    + '<span style="background-image:image-set(\'' + origin + '/image-set\' 1x)">c</span>'
    + '<span style="Background-Image:-WEBKIT-image-set(url(' + origin + '/webkit-image-set) 1x)">d</span>'
    + '<p><span style="font-size:999999px">huge</span></p>'
    + '<p><img src="' + PIXEL + '" width="999999" height="999999" style="width:999999px;max-width:none"></p>';
}

async function importFile(page, file) {
  await page.click('#nav-settings');
  await page.click('#settings-tab-data');
  const chooser = page.waitForEvent('filechooser');
  await page.click('#settings-import-btn');
  await (await chooser).setFiles(file);
  await page.waitForSelector('#backup-choice');
  await page.click('#backup-choice [data-choice="replace"]');
  await page.waitForSelector('#modal-confirm:not(.hidden)');
  await page.click('#confirm-ok-btn');
}

test('an attacked note from a backup stays inside the note and the menus behind it still work', { timeout: 90000 }, async (t) => {
  // Anything a style asks for would arrive here.
  const asked = [];
  const server = http.createServer((req, res) => { asked.push(req.url); res.end(); });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => server.close());
  const origin = 'http://127.0.0.1:' + server.address().port;

  const start = { sv_state: { tasks: [], monthNotes: { [DAY]: '<p>Before</p>' } }, sv_settings: { language: 'en' } };
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify(start) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  page.on('request', (r) => { if (r.url().startsWith(origin)) asked.push(r.url()); });

  await page.click('#nav-settings');
  await page.click('#settings-tab-data');
  const download = page.waitForEvent('download');
  await page.click('#settings-export-btn');
  const exported = path.join(vesk.dataDir, 'exported.vesk');
  await (await download).saveAs(exported);
  const doc = JSON.parse(fs.readFileSync(exported, 'utf8'));
  doc.state.monthNotes[DAY] = attackedNote(origin);
  const attacked = path.join(vesk.dataDir, 'attacked.vesk');
  fs.writeFileSync(attacked, JSON.stringify(doc));
  await page.click('#settings-close');
  await importFile(page, attacked);
  assert.ok(await vesk.waitForDataFile((d) => /Attacked note/.test(d.sv_state.monthNotes[DAY] || '')), 'the import reached the data file');

  await page.click('#nav-notes');
  await page.waitForSelector('#month-note-editor >> text=cover three');
  await page.waitForTimeout(500); // time for anything the styles would load
  const seen = await page.$eval('#month-note-editor', (editor) => {
    const box = editor.getBoundingClientRect();
    const all = Array.from(editor.querySelectorAll('*'));
    const nav = document.getElementById('nav-settings').getBoundingClientRect();
    const atNav = document.elementFromPoint(nav.left + nav.width / 2, nav.top + nav.height / 2);
    const img = editor.querySelector('img').getBoundingClientRect();
    return {
      positioned: all.filter((el) => ['fixed', 'absolute', 'sticky'].includes(getComputedStyle(el).position)).map((el) => el.outerHTML),
      largestFont: Math.max(...all.map((el) => parseFloat(getComputedStyle(el).fontSize))),
      imageWidth: img.width,
      editorWidth: box.width,
      navReached: !!(atNav && atNav.closest('#nav-settings')),
      backgrounds: all.map((el) => getComputedStyle(el).backgroundImage).filter((v) => v !== 'none'),
    };
  });
  assert.deepEqual(seen.positioned, []);
  assert.ok(seen.largestFont <= 48, 'font ' + seen.largestFont);
  assert.ok(seen.imageWidth <= seen.editorWidth, `image ${seen.imageWidth} in a note ${seen.editorWidth} wide`);
  assert.deepEqual(seen.backgrounds, []);
  assert.equal(seen.navReached, true, 'the settings button is on top where it is drawn');
  assert.deepEqual(asked, [], 'no style fetched anything');

  // The menu behind the note takes a real click (Playwright refuses one that something covers).
  await page.click('#nav-settings', { timeout: 3000 });
  await page.waitForSelector('#view-settings:not(.hidden)', { timeout: 3000 });
  assert.deepEqual(page.consoleErrors.filter((e) => !/Content Security Policy/.test(e)), []);
});
