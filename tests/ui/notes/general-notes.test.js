'use strict';
// General notes on the real page: opening and selection, the list's order, search and excerpts,
// saving through the shared autosave, pin/duplicate/delete, and the export document and its host
// call.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, fixNow, flush } = require('../helpers/load-ui');

const NOW = '2026-02-10T10:00:00';

function gnPage(state = {}, handlers = {}, language = 'en-US') {
  const host = fakeHost(Object.assign({ store_get_all: () => ({ sv_state: state }), store_set_all: () => true }, handlers));
  const page = loadPage({ host, withUi: true, language, stubs: (w) => fixNow(w, NOW) });
  page.host = host;
  return page;
}

async function ready(page) {
  await flush();
  await flush();
  page.clock.tick(50);
}

const note = (id, title, html, extra = {}) => Object.assign({ id, title, html, pinned: false, updatedAt: 1000 }, extra);

function cards(page) {
  return page.run(`Array.from(document.querySelectorAll('#general-notes-list .general-note-card'))
    .map((c) => c.dataset.generalNoteId)`);
}

function search(page, text) {
  page.run(`(() => { const s = document.getElementById('general-notes-search'); s.value = ${JSON.stringify(text)};
    s.dispatchEvent(new Event('input', { bubbles: true })); })()`);
}

// Every toast title shown since the page loaded (the toast area keeps only the last few).
function toastTitles(page) {
  return page.run('window._seenToasts || []');
}

function recordToasts(page) {
  page.run(`(() => { const real = showToast; window._seenToasts = [];
    showToast = (type, title, msg, ms) => { window._seenToasts.push(title); return real(type, title, msg, ms); }; })()`);
}

test('opening selects the stored note, else the first; the list orders pinned, then newest', async () => {
  const notes = [
    note('a', 'Old pinned', '<p>a</p>', { pinned: true, updatedAt: 10 }),
    note('b', 'New', '<p>b</p>', { updatedAt: 5000 }),
    note('c', 'New pinned', '<p>c</p>', { pinned: true, updatedAt: 20 }),
    note('d', 'Same time as b', '<p>d</p>', { updatedAt: 5000 }),
  ];
  let page = gnPage({ generalNotes: notes, selectedGeneralNote: 'c' });
  await ready(page);
  page.run('openGeneralNotes()');
  assert.deepEqual(cards(page), ['c', 'a', 'b', 'd']);
  assert.equal(page.run('document.getElementById("general-note-title").value'), 'New pinned');
  assert.equal(page.run('document.getElementById("general-note-editor").dataset.noteId'), 'c');
  assert.equal(page.run('document.querySelector(".general-note-card.selected").dataset.generalNoteId'), 'c');
  assert.equal(page.run('document.getElementById("general-notes-total").textContent'), '4 notes');
  assert.equal(page.run('document.getElementById("general-notes-btn").classList.contains("active")'), true, 'marked while shown');

  page = gnPage({ generalNotes: notes, selectedGeneralNote: 'gone' });
  await ready(page);
  page.run('openGeneralNotes()');
  assert.equal(page.run('S.selectedGeneralNote'), 'a');

  page = gnPage({ generalNotes: [] });
  await ready(page);
  page.run('openGeneralNotes()');
  assert.equal(page.run('document.getElementById("general-note-workspace").classList.contains("hidden")'), true);
  assert.equal(page.run('document.getElementById("general-note-empty").classList.contains("hidden")'), false);
  assert.equal(page.run('document.querySelector(".gn-list-empty").textContent'), 'Your ideas start here.');
});

test('search finds body text as literal text, never as a pattern or markup', async () => {
  const page = gnPage({
    generalNotes: [
      note('a', 'Shopping', '<p>milk and <b>bread</b></p>'),
      note('b', 'Maths', '<p>(a+b)*c = [x] $1 \\d</p>'),
      note('c', 'Tags', '<p>&lt;img src=x onerror=alert(1)&gt; literal</p>'),
      note('d', 'Photo', '<p><img src="data:image/png;base64,AAAA"></p>'),
      note('e', '', ''),
    ],
  });
  await ready(page);
  page.run('openGeneralNotes()');
  search(page, 'BREAD');
  assert.deepEqual(cards(page), ['a'], 'a word of the body, any case');
  assert.equal(page.run('document.getElementById("general-notes-total").textContent'), '5 notes', 'the total counts all notes');
  for (const q of ['(a+b)*c', '[x] $1 \\d', '.*']) {
    search(page, q);
    assert.deepEqual(cards(page), q === '.*' ? [] : ['b'], q);
  }
  search(page, '<img src=x onerror=alert(1)>');
  assert.deepEqual(cards(page), ['c']);
  assert.equal(page.run('document.querySelectorAll("#general-notes-list img").length'), 0, 'no markup from a query or a note');
  search(page, 'nothing like this');
  assert.equal(page.run('document.querySelector(".gn-list-empty").textContent'), 'No notes found.');
  search(page, '');
  const excerpts = page.run(`Object.fromEntries(Array.from(document.querySelectorAll('.general-note-card'))
    .map((c) => [c.dataset.generalNoteId, [c.querySelector('.gn-card-title').textContent, c.querySelector('.gn-card-excerpt').textContent]]))`);
  assert.deepEqual(excerpts.d, ['Photo', 'Attached image']);
  assert.deepEqual(excerpts.e, ['Untitled', 'A blank page, ready for you.']);
  assert.deepEqual(excerpts.c, ['Tags', '<img src=x onerror=alert(1)> literal']);
});

test('title keystrokes save at once, cut to 180; editor edits save through the 600 ms autosave', async () => {
  const page = gnPage({ generalNotes: [note('a', 'T', '<p>x</p>')], selectedGeneralNote: 'a' });
  await ready(page);
  page.run('openGeneralNotes()');
  page.run(`(() => { const t = document.getElementById('general-note-title'); t.focus(); t.value = 'y'.repeat(200);
    t.dispatchEvent(new Event('input', { bubbles: true })); })()`);
  assert.equal(page.run('S.generalNotes[0].title.length'), 180);
  assert.equal(page.run('S.generalNotes[0].updatedAt'), Date.parse(NOW) || page.run('Date.now()'));
  page.run(`(() => { const ed = document.getElementById('general-note-editor'); ed.tabIndex = 0; ed.focus();
    ed.innerHTML = '<p>new <script>bad()</script>text</p>'; ed.dispatchEvent(new InputEvent('input', { bubbles: true })); })()`);
  assert.equal(page.run('document.getElementById("general-note-status").textContent'), 'Saving...');
  page.clock.tick(650);
  assert.equal(page.run('S.generalNotes[0].html'), '<p>new text</p>');
  assert.equal(page.run('document.getElementById("general-note-status").textContent'), 'Saved automatically');
  // An editor still showing another note never writes into the selected one.
  page.run('document.getElementById("general-note-editor").dataset.noteId = "other"; saveGeneralNote()');
  assert.equal(page.run('S.generalNotes[0].html'), '<p>new text</p>');
});

test('pin, duplicate and delete act on the selected note and say so', async () => {
  const page = gnPage({
    generalNotes: [note('a', 'Ideias', '<p>one</p>', { updatedAt: 1 }), note('b', '', '<p>two</p>', { updatedAt: 2 })],
    selectedGeneralNote: 'a',
  });
  await ready(page);
  recordToasts(page);
  page.run('openGeneralNotes()');
  page.run('pinGeneralNote()');
  assert.equal(page.run('S.generalNotes[0].pinned'), true);
  assert.equal(page.run('S.generalNotes[0].updatedAt'), 1, 'pinning keeps the time');
  assert.deepEqual(cards(page), ['a', 'b']);

  page.run('duplicateGeneralNote()');
  const copy = page.run('S.generalNotes[0]');
  assert.match(copy.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.equal(copy.title, 'Ideias — cópia');
  assert.equal(copy.pinned, true);
  assert.equal(copy.html, '<p>one</p>');
  assert.equal(page.run('S.selectedGeneralNote'), copy.id);

  page.run('selectGeneralNote("b"); duplicateGeneralNote()');
  assert.equal(page.run('S.generalNotes[0].title'), 'Untitled — cópia');

  // Delete every note: confirmation first, then the first remaining note, finally none.
  for (let i = 0; i < 4; i++) {
    page.run('deleteGeneralNote()');
    page.run('document.getElementById("confirm-ok-btn").click()');
  }
  assert.equal(page.run('S.generalNotes.length'), 0);
  assert.equal(page.run('S.selectedGeneralNote'), null);
  assert.equal(page.run('document.getElementById("general-note-empty").classList.contains("hidden")'), false);
  const titles = toastTitles(page);
  for (const key of ['general_note_pinned', 'general_note_duplicated', 'general_note_deleted']) {
    assert.ok(titles.includes(page.run(`t(${JSON.stringify(key)})`)), key);
  }
});

test('export hands the host a stand-alone document and shows the returned path', async () => {
  const page = gnPage({
    generalNotes: [note('a', 'Plano <b>', '<p>corpo <img src="x" onerror="alert(1)"></p>')],
    selectedGeneralNote: 'a',
  }, { export_general_note: () => '/home/u/Downloads/vesk-note-Planob-1.html' });
  await ready(page);
  recordToasts(page);
  page.run('openGeneralNotes()');
  await page.ask('exportGeneralNote()');
  const [call] = page.host.named('export_general_note');
  assert.equal(call.args.title, 'Plano <b>');
  assert.ok(call.args.html.startsWith('<!DOCTYPE html><html><head><meta charset="UTF-8"><title>Plano &lt;b&gt;</title><style>body{'));
  assert.ok(call.args.html.includes('<body><h1>Plano &lt;b&gt;</h1><p>corpo <img></p></body></html>'), call.args.html);
  assert.ok(page.run('document.body.textContent').includes('/home/u/Downloads/vesk-note-Planob-1.html'));

  // A failed write: the note stays and the user is told to try again.
  page.host.handlers.export_general_note = () => { throw new Error('No space left on device'); };
  await page.ask('exportGeneralNote()');
  assert.ok(toastTitles(page).includes(page.run('t("general_export_error")')));
  assert.equal(page.run('S.generalNotes.length'), 1);
  page.clock.tick(1000);
  assert.equal(page.run('document.querySelectorAll(".toast[data-lasting]").length'), 0, 'the working toast is gone');
});

test('a language change redraws the cards, the pin label and the status line', async () => {
  const page = gnPage({ generalNotes: [note('a', '', '', { pinned: true })], selectedGeneralNote: 'a' });
  await ready(page);
  page.run('openGeneralNotes()');
  assert.equal(page.run('document.getElementById("general-note-pin-label").textContent'), 'Unpin');
  assert.equal(page.run('document.getElementById("general-notes-search").placeholder'), 'Search notes…', 'the search placeholder follows the language');
  page.run('changeLanguage("pt")');
  page.clock.tick(50);
  assert.equal(page.run('document.querySelector(".gn-card-title").textContent'), 'Sem título');
  assert.equal(page.run('document.getElementById("general-note-pin-label").textContent'), 'Desafixar');
  assert.equal(page.run('document.getElementById("general-note-status").textContent'), 'Guardado automaticamente');
  assert.equal(page.run('document.getElementById("general-notes-total").textContent'), '1 nota', 'one note, in the singular');
  assert.equal(page.run('document.getElementById("general-note-new").textContent'), 'Nova nota');
  assert.equal(page.run('document.getElementById("general-notes-search").placeholder'), 'Pesquisar nas notas…');
  assert.equal(page.run('document.getElementById("general-notes-search").getAttribute("aria-label")'), 'Pesquisar notas');
  assert.equal(page.run('document.getElementById("general-note-title").placeholder'), 'Sem título');
  assert.equal(page.run('document.querySelector(".gn-side-title").textContent'), 'O seu caderno');
  assert.deepEqual(page.run('Array.from(document.querySelectorAll("#view-general-notes .notes-kind-btn"), (b) => b.textContent)'), ['Diárias', 'Gerais']);
  assert.equal(page.run('document.querySelector("#general-note-empty h2").textContent'), 'Um espaço para pensar.');
  page.run('changeLanguage("fr")');
  page.clock.tick(50);
  assert.equal(page.run('document.getElementById("general-notes-search").placeholder'), 'Rechercher dans les notes…');
});
