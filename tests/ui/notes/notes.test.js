'use strict';
// The notes view on the real page: the debounced autosave and who may write where, the calendar
// and month navigation, the exports, the image checks and geometry, the typed shortcuts, the
// note tools' language, and stored data this view cannot use.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, fixNow, flush } = require('../helpers/load-ui');

function notesPage(state = {}, nowIso = '2026-02-10T10:00:00') {
  const host = fakeHost({ store_get_all: () => ({ sv_state: state }), store_set_all: () => true });
  const page = loadPage({ host, withUi: true, stubs: (w) => fixNow(w, nowIso) });
  return page;
}

async function ready(page) {
  await flush();
  await flush();
  page.clock.tick(50);
}

// Puts text into the day editor as if typed, with the focus in it.
function type(page, html) {
  page.run(`(() => { const ed = document.getElementById('month-note-editor'); ed.tabIndex = 0; ed.focus();
    ed.innerHTML = ${JSON.stringify(html)}; ed.dispatchEvent(new InputEvent('input', { bubbles: true })); })()`);
}

test('typing saves 600 ms after the last edit, under the day the editor shows', async () => {
  const page = notesPage();
  await ready(page);
  page.run('openNotes("2026-02-10")');
  type(page, '<p>first</p>');
  page.clock.tick(500);
  type(page, '<p>first words</p>');
  page.clock.tick(500);
  assert.equal(page.run('S.monthNotes["2026-02-10"]'), undefined, 'the wait restarts on each edit');
  page.clock.tick(150);
  assert.equal(page.run('S.monthNotes["2026-02-10"]'), '<p>first words</p>');
  assert.equal(page.run('document.getElementById("notes-save-status").textContent'), 'Saved · 2 words');

  // Another day chosen within the wait: the text stays with the first day.
  type(page, '<p>late <b>edit</b></p>');
  page.clock.tick(200);
  page.run('selectMonthNoteDay(null, "2026-02-11")');
  page.clock.tick(1000);
  assert.equal(page.run('S.monthNotes["2026-02-10"]'), '<p>late <b>edit</b></p>');
  assert.equal(page.run('S.monthNotes["2026-02-11"]'), undefined);
  assert.equal(page.run('document.getElementById("month-note-editor").innerHTML'), '');
  // A save that arrives for a day no longer selected writes nothing.
  page.run('document.getElementById("month-note-editor").dataset.noteDate = "2026-02-10"');
  type(page, '<p>stray</p>');
  page.run('document.getElementById("month-note-editor").dataset.noteDate = "2026-02-10"');
  page.run('flushNoteSave()');
  assert.equal(page.run('S.monthNotes["2026-02-10"]'), '<p>late <b>edit</b></p>');
});

test('an emptied editor removes the key; an empty paragraph keeps it without a dot or export', async () => {
  const page = notesPage({ monthNotes: { '2026-02-10': '<p>x</p>' }, selectedNoteDate: '2026-02-10' });
  await ready(page);
  page.run('openNotes("2026-02-10")');
  type(page, '<p><br></p>');
  page.run('flushNoteSave()');
  assert.equal(page.run('S.monthNotes["2026-02-10"]'), '<p><br></p>');
  assert.equal(page.run('document.querySelector(\'#notes-month-grid [data-date="2026-02-10"]\').classList.contains("has-note")'), false);
  assert.equal(page.run('buildDayExport("2026-02-10")'), null);
  type(page, '');
  page.run('flushNoteSave()');
  assert.equal(page.run('"2026-02-10" in S.monthNotes'), false);
});

test('the calendar starts on Monday and month moves select the 1st when needed', async () => {
  const page = notesPage({ selectedNoteDate: '2026-02-10' });
  await ready(page);
  page.run('openNotes("2026-02-10")');
  // February 2026 starts on a Sunday: six empty cells.
  assert.equal(page.run('document.querySelectorAll("#notes-month-grid .month-note-empty").length'), 6);
  assert.equal(page.run('document.querySelectorAll("#notes-month-grid .month-note-cell").length'), 28);
  assert.equal(page.run('document.querySelector(".month-note-cell.selected").dataset.date'), '2026-02-10');
  page.run('shiftMonth(1)');
  assert.equal(page.run('S.selectedNoteDate'), '2026-03-01');
  assert.equal(page.run('S.monthOffset'), 1);
  page.run('shiftMonth(-1)');
  assert.equal(page.run('S.selectedNoteDate'), '2026-02-01', 'moving back does not restore the earlier day');
  page.run('document.getElementById("notes-month-select").value = "6"; document.getElementById("notes-year-select").value = "2027"; jumpToMonthInNotes()');
  assert.equal(page.run('S.selectedNoteDate'), '2027-07-01');
  page.run('goToCurrentMonth()');
  assert.equal(page.run('S.selectedNoteDate'), '2026-02-10');
  assert.equal(page.run('S.monthOffset'), 0);
  page.run('setNoteCurrentDayRating("positive")');
  assert.equal(page.run('S.dayRatings["2026-02-10"]'), 'positive');
  assert.equal(page.run('document.querySelector(\'#notes-month-grid [data-date="2026-02-10"]\').classList.contains("rated-positive")'), true);
  page.run('setNoteCurrentDayRating("positive")');
  assert.equal(page.run('"2026-02-10" in S.dayRatings'), false);
});

test('stored data the view cannot use is shown as far as possible and left untouched', async () => {
  const big = '<p>' + 'word '.repeat(600 * 1024) + '</p>'; // 3 MB: fits the page's storage
  const state = {
    selectedNoteDate: '2026-02-31',
    monthNotes: { '2026-02-09': 42, '2026-02-10': { html: '<p>x</p>' }, '2026-02-12': big, '2026-02-31': '<p>lost day</p>', '2026-02-13': '<p>ok</p>' },
  };
  const page = notesPage(state);
  await ready(page);
  page.run('openNotes()');
  assert.equal(page.run('S.selectedNoteDate'), '2026-02-10', 'an impossible day falls back to today');
  assert.equal(page.run('document.getElementById("month-note-editor").innerHTML'), '');
  // Focusing and saving an editor that was not changed leaves the odd value alone.
  page.run('var ed = document.getElementById("month-note-editor"); ed.tabIndex = 0; ed.focus(); flushNoteSave()');
  assert.deepEqual(page.run('S.monthNotes["2026-02-10"]'), { html: '<p>x</p>' });
  page.run('selectMonthNoteDay(null, "2026-02-12")');
  assert.equal(page.run('document.getElementById("month-note-editor").textContent.length'), 5 * 600 * 1024);
  page.run('selectMonthNoteDay(null, "2026-02-13")');
  assert.equal(page.run('S.monthNotes["2026-02-09"]'), 42);
  assert.equal(page.run('S.monthNotes["2026-02-31"]'), '<p>lost day</p>');
  assert.equal(page.run('S.monthNotes["2026-02-12"]').length, big.length);
  assert.deepEqual(page.run('Array.from(document.querySelectorAll(".month-note-cell.has-note")).map((c) => c.dataset.date)'), ['2026-02-12', '2026-02-13']);

  const odd = notesPage({ monthNotes: 'not a map' });
  await ready(odd);
  odd.run('openNotes("2026-02-10")');
  assert.equal(odd.run('document.querySelectorAll(".month-note-cell").length'), 28);
  type(odd, '<p>new</p>');
  odd.run('flushNoteSave()');
  assert.deepEqual(odd.run('S.monthNotes'), { '2026-02-10': '<p>new</p>' });
});

test('a 5 MB note opens the view and an edit reaches the data file', async () => {
  // Past the page storage's quota: the working copy lives in memory, so nothing stops the save.
  const host = fakeHost({ store_get_all: () => ({ sv_state: { monthNotes: { '2026-02-10': '<p>' + 'x'.repeat(5 * 1024 * 1024) + '</p>' } } }), store_set_all: () => true });
  const page = loadPage({ host, withUi: true, stubs: (w) => fixNow(w, '2026-02-10T10:00:00') });
  await ready(page);
  page.run('openNotes("2026-02-10")');
  assert.equal(page.run('document.querySelectorAll(".month-note-cell").length'), 28);
  type(page, '<p>typed</p>');
  page.run('flushNoteSave()');
  page.clock.tick(2000);
  await flush();
  const sent = host.named('store_set_all');
  assert.equal(sent.length, 1);
  assert.match(sent[0].args.data.sv_state.monthNotes['2026-02-10'], /typed/);
});

test('exports are whole documents of sanitised markup with the fixed names and styles', async () => {
  const page = notesPage({ monthNotes: {
    '2026-02-03': '<p onclick="x()">day <script>bad()</script>three</p>',
    '2026-02-20': '<h1>Twenty</h1>',
    '2026-02-21': '<p><br></p>',
  } });
  await ready(page);
  page.run('settings.language = "en"');
  const day = page.run('buildDayExport("2026-02-03")');
  assert.equal(day.name, 'vesk-nota-2026-02-03.html');
  assert.match(day.html, /^<!DOCTYPE html>\n<html lang="en"><head><meta charset="UTF-8"><title>[^<]*2026 — Vesk<\/title><style>body\{font-family:system-ui;max-width:700px;/);
  assert.ok(day.html.includes('td,th{border:1px solid #ccc;padding:10px}body{display:flow-root}'));
  assert.ok(day.html.includes('</h1><p>day three</p></body></html>'), day.html);
  const month = page.run('buildMonthExport(new Date(2026, 1, 1, 12))');
  assert.equal(month.name, 'vesk-notas-2026-02.html');
  assert.equal(month.count, 2);
  assert.equal(month.html.split('<h2 style="margin-top:2em;border-bottom:1px solid #ddd;padding-bottom:4px">').length, 3);
  assert.ok(month.html.includes('h1{font-size:1.6rem}h2{font-size:1.15rem}'));
  assert.equal(page.run('buildMonthExport(new Date(2026, 2, 1, 12))'), null);
});

test('image files: the four types up to exactly 5 MB', async () => {
  const page = notesPage();
  await ready(page);
  const check = (type, size) => page.run(`validNoteImageFile({ type: ${JSON.stringify(type)}, size: ${size} })`);
  assert.equal(check('image/png', 5 * 1024 * 1024), true);
  assert.equal(check('image/jpeg', 5 * 1024 * 1024 + 1), false);
  assert.equal(check('image/webp', 10), true);
  assert.equal(check('image/gif', 10), true);
  assert.equal(check('image/svg+xml', 10), false);
  assert.equal(check('image/bmp', 10), false);
  assert.equal(check('image/jpeg', 20 * 1024 * 1024), false);
});

test('image editor geometry: crops, quarter turns and the 4096-pixel cap', async () => {
  const page = notesPage();
  await ready(page);
  const g = (w, h, crop, rot) => page.run(`noteImageGeometry(${w}, ${h}, ${JSON.stringify(crop)}, ${rot})`);
  const left = g(1000, 400, { x: 0, y: 0, w: 50, h: 100 }, 0);
  assert.deepEqual([left.resultW, left.resultH, left.drawW, left.drawH], [500, 400, 500, 400]);
  const turned = g(1000, 400, { x: 0, y: 0, w: 50, h: 100 }, 90);
  assert.deepEqual([turned.resultW, turned.resultH], [400, 500]);
  const huge = g(6000, 3000, { x: 0, y: 0, w: 100, h: 100 }, 0);
  assert.deepEqual([huge.drawW, huge.drawH], [4096, 2048]);
  const capped = g(1000, 1000, { x: 120, y: 99, w: 100, h: 100 }, 0);
  assert.deepEqual(capped.crop, { x: 99, y: 99, w: 1, h: 1 });
});

test('typed shortcuts and inline code pairs', async () => {
  const page = notesPage();
  await ready(page);
  const cases = [['# ', 2], ['## ', 1], ['### ', 0], ['> ', 3], ['- ', 4], ['* ', 4], ['1. ', 5], ['[] ', 6], ['[ ] ', 6], ['#\u00a0', 2],
    ['a# ', -1], ['#', -1], ['[x] ', -1], ['#### ', -1]];
  for (const [text, want] of cases) assert.equal(page.run(`noteShortcutFor(${JSON.stringify(text)})`), want, JSON.stringify(text));
  assert.equal(page.run('noteBacktickStart("say `hi`", 8)'), 4);
  assert.equal(page.run('noteBacktickStart("say ``", 6)'), -1, 'nothing between');
  assert.equal(page.run('noteBacktickStart("`a\\nb`", 5)'), -1, 'no line break');
  assert.equal(page.run('noteBacktickStart("x`", 2)'), -1);
});

test('a selection is read one line per paragraph and line break, for code and checklists', async () => {
  const page = notesPage();
  await ready(page);
  const read = (html) => page.run(`(() => { const d = document.createElement('div'); d.innerHTML = ${JSON.stringify(html)};
    const r = document.createRange(); r.selectNodeContents(d); return noteRangeText(r); })()`);
  const cases = [
    ['<p>line one</p><p>line two</p>', 'line one\nline two'],
    ['<p>a1<br>a2</p>', 'a1\na2'],
    ['<h1>Title</h1><ul><li>x</li><li><b>y</b>z</li></ul><p><br></p>', 'Title\nx\nyz'],
    ['<p>one <i>word</i></p>', 'one word'],
    ['<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td>d</td></tr></table>', 'a\tb\nc\td'],
  ];
  for (const [html, want] of cases) assert.equal(read(html), want, html);
  assert.equal(page.run('noteRangeText(null)'), '');
});

test('image bar: layouts, the pressed button and the width slider start', async () => {
  const page = notesPage();
  await ready(page);
  const style = (layout, width) => page.run(`noteImageLayoutStyle(${JSON.stringify(layout)}, ${JSON.stringify(width)})`);
  assert.deepEqual(style('right', ''), { float: 'left', display: 'block', margin: '8px 24px 16px 0', maxWidth: '60%', width: '40%' });
  assert.deepEqual(style('left', '100%'), { float: 'right', display: 'block', margin: '8px 0 16px 24px', maxWidth: '60%', width: '40%' });
  assert.equal(style('left', '55%').width, undefined, 'a chosen width stays');
  assert.deepEqual(style('center', '40%'), { float: 'none', display: 'block', margin: '16px auto', maxWidth: '100%' });
  assert.equal(style('diagonal', ''), null);
  assert.deepEqual(['left', 'right', 'none', ''].map((f) => page.run(`noteImageLayoutOf(${JSON.stringify(f)})`)), ['right', 'left', 'center', 'center']);
  const pct = (w, shown, editor) => page.run(`noteImageWidthPercent(${JSON.stringify(w)}, ${shown}, ${editor})`);
  assert.deepEqual([pct('40%', 0, 0), pct('240px', 240, 960), pct('', 50, 1000), pct('', 2000, 1000), pct('', 0, 0), pct('62%', 0, 0)], [40, 25, 15, 100, 100, 60]);
});

test('the note tools speak the interface language and follow a switch', async () => {
  const page = notesPage();
  await ready(page);
  page.run('openNotes("2026-02-10")');
  const tableTitle = () =>
    page.run('Array.from(document.querySelectorAll(".month-note-tools .mnt-btn")).find((b) => b._noteTool.key === "tb_table").title');
  const cellLabels = () => page.run('noteTableActions(document.createElement("td")).map((a) => a.label)');
  page.run('changeLanguage("fr")');
  page.clock.tick(50);
  assert.equal(tableTitle(), 'Insérer un tableau');
  assert.deepEqual(cellLabels().slice(0, 2), ['Ligne au-dessus', 'Ligne en dessous']);
  page.run('changeLanguage("es")');
  page.clock.tick(50);
  assert.equal(tableTitle(), 'Insertar tabla');
  assert.equal(cellLabels()[6], 'Eliminar tabla');
});

test('typing in a form field never asks the page for its selection; a note editor still does', async () => {
  const page = notesPage();
  await ready(page);
  page.run('openNotes("2026-02-10")');
  // Asking for the selection lays the page out: on every keystroke of the task filter, that cost.
  page.run(`window.__asked = 0; const real = window.getSelection.bind(window);
    window.getSelection = () => { window.__asked++; return real(); };`);
  const ask = (focus) => page.run(`(() => { ${focus}; window.__asked = 0;
    document.dispatchEvent(new Event('selectionchange')); return window.__asked; })()`);
  assert.equal(ask(`document.getElementById('today-filter').focus()`), 0);
  assert.ok(ask(`const ed = document.getElementById('month-note-editor'); ed.tabIndex = 0; ed.focus()`) > 0);
});
