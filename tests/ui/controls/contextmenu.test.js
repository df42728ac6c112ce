'use strict';
// The application's own context menus: which menu a right-click opens, placement inside the
// window, the keyboard, the actions that reach other modules, spelling in a note, and the
// double-click shortcuts.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush, fixNow } = require('../helpers/load-ui');

const DAY = '2030-01-07';

async function app(state = {}, hostHandlers = {}) {
  const data = { sv_state: { tasks: [], selectedDay: DAY, ...state }, sv_settings: { language: 'en' } };
  const page = loadPage({
    host: fakeHost({ store_get_all: () => data, store_set_all: () => true, ...hostHandlers }),
    stubs: (w) => { w.showConfirm = () => {}; fixNow(w, DAY + 'T10:00:00'); },
  });
  await flush();
  page.clock.tick(50);
  page.doc = page.window.document;
  page.menu = () => page.doc.querySelector('.vesk-context-menu');
  page.labels = () => [...page.menu().querySelectorAll('.ctx-header, .ctx-item .ctx-label, .ctx-sep')]
    .map((e) => (e.classList.contains('ctx-sep') ? '---' : e.classList.contains('ctx-header') ? '# ' + e.textContent : e.textContent));
  page.rightClick = (el, init = {}) => {
    const ev = new page.window.MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 100, clientY: 100, ...init });
    el.dispatchEvent(ev);
    return ev;
  };
  page.choose = (label) => {
    const item = [...page.menu().querySelectorAll('.ctx-item')].find((b) => b.querySelector('.ctx-label').textContent === label);
    assert.ok(item, 'menu item ' + label + ' in ' + JSON.stringify(page.labels()));
    item.click();
  };
  return page;
}

test('placement keeps the menu inside the window, opening up and left near the far corner', async () => {
  const p = await app();
  const cases = [
    // [x, y, w, h, winW, winH, expected left, top, originX, originY]
    [100, 100, 210, 200, 1000, 800, 100, 100, 'left', 'top'],
    [990, 790, 210, 200, 1000, 800, 780, 590, 'right', 'bottom'],
    [990, 100, 210, 200, 1000, 800, 780, 100, 'right', 'top'],
    [100, 700, 210, 200, 1000, 800, 100, 500, 'left', 'bottom'],
    [50, 50, 210, 500, 300, 300, 50, 8, 'left', 'bottom'],
    [250, 50, 210, 100, 300, 300, 40, 50, 'right', 'top'],
  ];
  for (const [x, y, w, h, ww, wh, left, top, ox, oy] of cases) {
    assert.deepEqual(p.run(`ctxMenuPlacement(${x}, ${y}, ${w}, ${h}, ${ww}, ${wh}, 8)`),
      { left, top, originX: ox, originY: oy }, `${x},${y}`);
  }
});

test('the menu is chosen by what lies under the pointer; Shift and disabled fields keep the web view menu', async () => {
  const name29 = 'A'.repeat(29);
  const p = await app({ tasks: [{ id: '1', name: name29, date: DAY }, { id: '2', name: 'B'.repeat(28), date: DAY }] });
  const row = p.doc.querySelector('#task-list .task-row[data-task-id="1"]');
  assert.ok(row, 'the task is listed');
  const ev = p.rightClick(row.querySelector('.task-name'));
  assert.equal(ev.defaultPrevented, true);
  assert.equal(p.labels()[0], '# ' + 'A'.repeat(26) + '…');
  assert.deepEqual(p.labels().slice(1, 4), ['Complete Task', 'Start Focus', '---']);
  p.rightClick(p.doc.querySelector('#task-list .task-row[data-task-id="2"]'));
  assert.equal(p.labels()[0], '# ' + 'B'.repeat(28));
  assert.equal(p.doc.querySelectorAll('.vesk-context-menu').length, 1, 'one menu at a time');

  // A routine item and a row of no stored task fall through to the day or background menu.
  const ghost = p.doc.createElement('div');
  ghost.className = 'task-row';
  ghost.setAttribute('data-item-id', 'r:x:1');
  p.doc.body.appendChild(ghost);
  p.rightClick(ghost);
  assert.equal(p.labels()[0], 'General notes');

  const card = p.doc.getElementById('dc-' + DAY);
  assert.ok(card, 'the week grid shows the day');
  p.rightClick(card);
  assert.match(p.labels()[0], /^# Monday, Jan 7$/);

  const shift = p.rightClick(row, { shiftKey: true });
  assert.equal(shift.defaultPrevented, false);
  assert.equal(p.menu(), null);

  const box = p.doc.createElement('div');
  box.innerHTML = '<input id="off" disabled><input id="on" value="informacao"><input id="num" type="number">';
  p.doc.body.appendChild(box);
  assert.equal(p.rightClick(p.doc.getElementById('off')).defaultPrevented, false);
  assert.equal(p.menu(), null);
  p.rightClick(p.doc.getElementById('on'));
  assert.ok(p.labels().includes('Cut'));
  p.rightClick(p.doc.getElementById('num'));
  assert.equal(p.labels()[0], 'General notes', 'a number field is not a text field');

  // A right-click inside the open menu does nothing.
  const before = p.menu();
  p.rightClick(before.querySelector('.ctx-item'));
  assert.equal(p.menu(), before);
});

test('task actions reach the task module; rating a day twice leaves it unrated', async () => {
  const p = await app({ tasks: [{ id: '1', name: 'Write', date: DAY }] });
  p.rightClick(p.doc.querySelector('#task-list .task-row[data-task-id="1"]'));
  p.choose('Urgent');
  assert.equal(p.run('S.tasks[0].priority'), 'high');
  assert.equal(p.menu(), null, 'an action closes the menu');
  p.clock.tick(20);
  p.rightClick(p.doc.querySelector('#task-list .task-row[data-task-id="1"]'));
  const icons = [...p.menu().querySelectorAll('.ctx-item')].filter((b) => ['Urgent', 'Normal', 'Low'].includes(b.textContent.trim()));
  assert.match(icons[0].querySelector('.ctx-icon').innerHTML, /#ef4444/, 'the current priority carries the star');
  p.choose('Complete Task');
  assert.equal(p.run(`isCompleted(S.tasks[0], "${DAY}")`), true);
  p.clock.tick(20);
  p.rightClick(p.doc.querySelector('#task-list .task-row[data-task-id="1"]'));
  assert.equal(p.labels()[1], 'Reopen Task');

  for (const expected of ['positive', undefined]) {
    p.rightClick(p.doc.getElementById('dc-' + DAY));
    p.menu().querySelector('.ctx-rating-btn[data-rating="positive"]').click();
    assert.equal(p.run(`(S.dayRatings || {})["${DAY}"]`), expected);
    assert.equal(p.menu(), null);
  }
});

test('keyboard: Shift+F10 opens the menu of the focused element, arrows wrap, Escape returns the focus', async () => {
  const p = await app({ tasks: [{ id: '1', name: 'Write', date: DAY }] });
  const card = p.doc.getElementById('dc-' + DAY);
  card.focus();
  const key = (target, k, init = {}) => target.dispatchEvent(new p.window.KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...init }));
  key(card, 'F10', { shiftKey: true });
  const items = [...p.menu().querySelectorAll('.ctx-item:not([disabled]), .ctx-rating-btn')];
  assert.equal(p.doc.activeElement, items[0]);
  key(p.doc.activeElement, 'ArrowUp');
  assert.equal(p.doc.activeElement, items.at(-1), 'Up from the first wraps to the last');
  key(p.doc.activeElement, 'ArrowDown');
  assert.equal(p.doc.activeElement, items[0]);
  key(p.doc.activeElement, 'End');
  assert.equal(p.doc.activeElement, items.at(-1));
  key(p.doc.activeElement, 'Escape');
  assert.equal(p.menu(), null);
  assert.equal(p.doc.activeElement, card);
  key(card, 'ContextMenu');
  assert.ok(p.menu());
  key(p.doc.activeElement, 'Tab');
  assert.equal(p.menu(), null);
});

test('a text field offers the spelling of its selection, and replacing keeps the rest', async () => {
  const p = await app();
  const box = p.doc.createElement('div');
  box.innerHTML = '<input id="f" value="a teh b"><textarea id="ro" readonly>teh</textarea>';
  p.doc.body.appendChild(box);
  const f = p.doc.getElementById('f');
  f.setSelectionRange(2, 5);
  p.rightClick(f);
  assert.deepEqual(p.labels().slice(0, 5), ['the', '---', 'Add to dictionary', '---', 'Cut'], 'a separator closes the spelling rows');
  const undo = [...p.menu().querySelectorAll('.ctx-item')].find((b) => b.querySelector('.ctx-label').textContent.startsWith('Undo'));
  assert.equal(undo.querySelector('.ctx-label').textContent, 'Undo', 'the keys are not repeated in the label');
  assert.match(undo.textContent, /Ctrl\+Z/);
  p.choose('the');
  assert.equal(f.value, 'a the b');
  const ro = p.doc.getElementById('ro');
  ro.setSelectionRange(0, 3);
  p.rightClick(ro);
  const first = p.menu().querySelector('.ctx-item');
  assert.equal(first.disabled, true, 'a suggestion is disabled in a read-only field');
  assert.deepEqual(['Cut', 'Paste', 'Undo'].map((l) => [...p.menu().querySelectorAll('.ctx-item')].find((b) => b.textContent.includes(l)).disabled), [true, true, true]);
});

test('a misspelt word under the pointer in a note: suggestions replace just that word; unknown words ask the dictionary', async () => {
  const p = await app({}, { spell_suggest: ({ word }) => (word === 'Vesky' ? ['Vest', 'Vesk'] : []) });
  const editor = p.doc.getElementById('month-note-editor');
  editor.innerHTML = '<p>Write teh notes, Vesky</p>';
  const text = editor.querySelector('p').firstChild;
  const pointAt = (offset) => {
    p.window.document.caretRangeFromPoint = () => {
      const r = p.doc.createRange();
      r.setStart(text, offset);
      return r;
    };
  };
  pointAt(7);
  p.rightClick(editor.querySelector('p'));
  assert.deepEqual(p.labels().slice(0, 2), ['# Spelling Suggestions: "teh"', 'the']);
  p.choose('the');
  assert.equal(editor.textContent, 'Write the notes, Vesky');

  const now = editor.querySelector('p').lastChild;
  p.window.document.caretRangeFromPoint = () => {
    const r = p.doc.createRange();
    r.setStart(now, now.data.length - 2);
    return r;
  };
  p.rightClick(editor.querySelector('p'));
  assert.deepEqual(p.labels().slice(0, 3), ['# Spelling Suggestions: "Vesky"', 'No suggestions in the local dictionary', 'Add to dictionary']);
  await flush();
  const dict = [...p.menu().querySelectorAll('.ctx-from-dictionary')].map((b) => b.querySelector('.ctx-label').textContent);
  assert.deepEqual(dict, ['Vest', 'Vesk']);
  assert.deepEqual(p.labels().slice(2, 6), ['Vest', 'Vesk', '---', 'Add to dictionary'], 'the late suggestions are closed by a separator');
  p.choose('Add to dictionary');
  assert.deepEqual(p.run('VeskSpell.getUserWords()'), ['vesky']);
  assert.equal(p.toasts.at(-1).msg, '"Vesky" was added.');
  assert.equal(p.toasts.at(-1).ms, 2500);
  p.rightClick(editor.querySelector('p'));
  assert.equal(p.labels()[1], 'No suggestions available');
});

test('double-clicks: a task name is edited in place, a task row starts focus, a day card opens its details', async () => {
  const p = await app({ tasks: [{ id: '1', name: 'Write', date: DAY }] });
  const calls = [];
  p.window.renameTask = (id) => calls.push(['rename', id]);
  p.window.editTaskNameInPlace = (id, el) => calls.push(['rename', id, el.className]);
  p.window.openFocusWithTask = (id) => calls.push(['focus', id]);
  p.window.openDayDetail = (d) => calls.push(['day', d]);
  const dbl = (el) => el.dispatchEvent(new p.window.MouseEvent('dblclick', { bubbles: true, cancelable: true }));
  const row = p.doc.querySelector('#task-list .task-row[data-task-id="1"]');
  dbl(row.querySelector('.task-name'));
  dbl(row);
  dbl(row.querySelector('.drag-handle'));
  dbl(p.doc.getElementById('dc-' + DAY));
  assert.deepEqual(calls, [['rename', '1', 'task-name'], ['focus', '1'], ['day', DAY]]);
});

test('the focus view menu follows the pane, the session and the hide-all mode', async () => {
  const p = await app();
  const view = p.doc.getElementById('view-focus');
  view.classList.remove('hidden');
  const cases = [
    // [clock pane shown, session running, paused, hidden, expected labels]
    [false, true, false, false, ['# Focus', 'Pause', '+5 Minutes', 'Stop', '---', 'Hide all', 'Clock', '---', 'Exit Focus Mode']],
    [false, true, true, true, ['# Focus', 'Resume', '+5 Minutes', 'Stop', '---', 'Show all', 'Clock', '---', 'Exit Focus Mode']],
    [false, false, false, false, ['# Focus', 'Hide all', 'Clock', '---', 'Exit Focus Mode']],
    [true, true, false, false, ['# Clock', 'Hide all', 'Focus', '---', 'Exit Focus Mode']],
  ];
  for (const [clock, running, paused, hidden, expected] of cases) {
    p.window.isFocusTimerActive = () => running;
    p.window.isFocusPaused = () => paused;
    p.window.isFocusZenHidden = () => hidden;
    const pane = p.doc.getElementById('focus-clock-pane');
    if (pane) pane.classList.toggle('hidden', !clock);
    p.rightClick(view);
    assert.deepEqual(p.labels(), expected, JSON.stringify([clock, running, paused, hidden]));
  }
});

test('a link address is taken only when absolute with http, https or mailto', async () => {
  const p = await app();
  const cases = [
    ['https://example.org/a b', 'https://example.org/a%20b'],
    ['  HTTP://Example.org  ', 'http://example.org/'],
    ['mailto:ana@example.org', 'mailto:ana@example.org'],
    ['javascript:alert(1)', null],
    ['data:text/html,x', null],
    ['example.org', null],
    ['/relative', null],
    ['', null],
    [null, null],
  ];
  for (const [answer, expected] of cases) assert.equal(p.run(`ctxLinkAddress(${JSON.stringify(answer)})`), expected, String(answer));
});
