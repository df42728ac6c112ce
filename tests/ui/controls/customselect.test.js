'use strict';
// Themed lists: rows built from the native list, choosing by pointer and keyboard (one change
// event each time), Escape inside a dialog, and the placement of floating panels.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, flush } = require('../helpers/load-ui');

async function ready() {
  const p = loadPage({ withUi: true });
  p.clock.tick(10);
  await flush();
  p.doc = p.window.document;
  p.el = (id) => p.doc.getElementById(id);
  p.key = (target, key, init = {}) => {
    const ev = new p.window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(ev);
    return ev;
  };
  return p;
}

function addList(p, html, where) {
  const box = p.doc.createElement('div');
  box.innerHTML = html;
  (where || p.doc.body).appendChild(box);
  p.run('initCustomSelects()');
  return box;
}

const FRUIT = `<label for="fruit">Fruit</label>
  <select id="fruit" class="field-select">
    <option value="">None</option>
    <optgroup label="Sweet"><option value="apple">Apple</option><option value="banana" selected>Banana</option><option value="cherry" disabled>Cherry</option></optgroup>
    <optgroup label="Sour"><option value="lemon">Lemon</option><option value="lime">Lime</option></optgroup>
  </select>`;

test('the three kinds of lists are wrapped once; others stay native', async () => {
  const p = await ready();
  addList(p, `<select id="a" class="custom-select"></select><select id="b" class="field-select"></select>
    <div class="add-row"><select id="c"></select></div><select id="d"></select>`);
  p.run('initCustomSelects(); rebuildAllCustomSelects()');
  for (const id of ['a', 'b', 'c']) {
    const box = p.el(id).parentElement;
    assert.ok(box.classList.contains('custom-dropdown'), id);
    assert.equal(box.getAttribute('data-select-id'), id);
    assert.equal(box.querySelectorAll('.cd-trigger').length, 1, `${id} wrapped once`);
  }
  assert.ok(!p.el('d').parentElement.classList.contains('custom-dropdown'));
  assert.ok(p.el('setting-language').parentElement.classList.contains('custom-dropdown'), 'the document\'s own list');
});

test('menu rows: group labels, options, separators between labelled groups, selection', async () => {
  const p = await ready();
  addList(p, FRUIT);
  const box = p.el('fruit').parentElement;
  const rows = [...box.querySelector('.cd-menu').children].map((r) => `${r.className}:${r.textContent}`);
  assert.deepEqual(rows, [
    'cd-option:None', 'cd-group-label:Sweet', 'cd-option:Apple', 'cd-option cd-selected:Banana', 'cd-option cd-disabled:Cherry',
    'cd-sep:', 'cd-group-label:Sour', 'cd-option:Lemon', 'cd-option:Lime',
  ]);
  const trigger = box.querySelector('.cd-trigger');
  assert.equal(trigger.textContent, 'Banana');
  assert.equal(trigger.getAttribute('aria-haspopup'), 'listbox');
  assert.equal(trigger.getAttribute('aria-expanded'), 'false');
  assert.equal(box.querySelector('.cd-menu').getAttribute('role'), 'listbox');
  assert.equal(box.querySelector('.cd-selected').getAttribute('aria-selected'), 'true');
  assert.match(trigger.getAttribute('aria-labelledby'), /^cd-for-\d+ cd-label-\d+$|^\S+ cd-label-\d+$/);

  // A list without a selected option shows its value.
  p.el('fruit').selectedIndex = -1;
  p.run('rebuildCustomSelect(document.getElementById("fruit"))');
  assert.equal(trigger.textContent, '');
});

test('a click on a row sets the value, closes the menu and fires one change event', async () => {
  const p = await ready();
  addList(p, FRUIT);
  let changes = 0;
  let bubbled = 0;
  p.el('fruit').addEventListener('change', () => changes++);
  p.doc.body.addEventListener('change', () => bubbled++);
  const box = p.el('fruit').parentElement;
  const trigger = box.querySelector('.cd-trigger');
  const menu = box.querySelector('.cd-menu');
  trigger.click();
  assert.equal(menu.parentElement, p.doc.body, 'the open menu leaves its container');
  assert.equal(trigger.getAttribute('aria-expanded'), 'true');
  assert.equal(menu.style.zIndex, '10000', 'without a top layer it is a fixed panel');
  [...menu.querySelectorAll('.cd-option')].find((r) => r.textContent === 'Lime').click();
  assert.equal(p.el('fruit').value, 'lime');
  assert.equal(trigger.textContent, 'Lime');
  assert.equal(changes, 1);
  assert.equal(bubbled, 1);
  assert.equal(menu.parentElement, box, 'the closed menu is back in its container');
  assert.equal(trigger.getAttribute('aria-expanded'), 'false');

  trigger.click();
  menu.querySelector('.cd-group-label').click();
  [...menu.querySelectorAll('.cd-option')].find((r) => r.textContent === 'Cherry').click();
  assert.equal(p.el('fruit').value, 'lime', 'labels and disabled rows choose nothing');
  p.doc.body.dispatchEvent(new p.window.MouseEvent('mousedown', { bubbles: true }));
  assert.equal(menu.parentElement, box, 'a click outside closes');
  assert.equal(changes, 1);
});

test('keyboard: arrows, Home/End, type-ahead and Enter choose, skipping disabled rows', async () => {
  const p = await ready();
  addList(p, FRUIT);
  let changes = 0;
  p.el('fruit').addEventListener('change', () => changes++);
  const box = p.el('fruit').parentElement;
  const trigger = box.querySelector('.cd-trigger');
  const menu = box.querySelector('.cd-menu');
  const active = () => menu.querySelector('.cd-active') && menu.querySelector('.cd-active').textContent;

  trigger.focus();
  p.key(trigger, 'ArrowDown');
  assert.equal(trigger.getAttribute('aria-expanded'), 'true');
  assert.equal(p.doc.activeElement, menu);
  assert.equal(active(), 'Banana', 'opens on the selected row');
  assert.equal(menu.getAttribute('aria-activedescendant'), menu.querySelector('.cd-active').id);
  p.key(menu, 'ArrowDown');
  assert.equal(active(), 'Lemon', 'the disabled Cherry is skipped');
  p.key(menu, 'End');
  assert.equal(active(), 'Lime');
  p.key(menu, 'ArrowDown');
  assert.equal(active(), 'Lime', 'stays at the end');
  p.key(menu, 'Home');
  assert.equal(active(), 'None');
  p.key(menu, 'ArrowUp');
  assert.equal(active(), 'None');
  p.key(menu, 'l');
  assert.equal(active(), 'Lemon');
  p.key(menu, 'l');
  assert.equal(active(), 'Lime', 'the same letter again moves to the next match');
  assert.equal(changes, 0, 'moving does not choose');
  const ev = p.key(menu, 'Enter');
  assert.ok(ev.defaultPrevented);
  assert.equal(p.el('fruit').value, 'lime');
  assert.equal(changes, 1);
  assert.equal(trigger.getAttribute('aria-expanded'), 'false');
  assert.equal(p.doc.activeElement, trigger, 'focus returns to the trigger');

  p.key(trigger, 'ArrowUp');
  p.key(menu, 'a');
  p.key(menu, 'p');
  assert.equal(active(), 'Apple');
  // Space right after typing belongs to the search ("new y…"); after a pause it chooses.
  const realNow = p.window.Date.now;
  p.window.Date.now = () => realNow() + 5000;
  p.key(menu, ' ');
  assert.equal(p.el('fruit').value, 'apple');
  assert.equal(changes, 2);
});

test('Escape in a menu inside a dialog closes only the menu', async () => {
  const p = await ready();
  const dialog = p.doc.createElement('div');
  dialog.id = 'modal-focus';
  dialog.className = 'modal-overlay';
  dialog.innerHTML = '<div class="modal"><select id="mode" class="custom-select"><option>a</option><option>b</option></select></div>';
  p.doc.body.appendChild(dialog);
  p.run('initCustomSelects()');
  const box = p.el('mode').parentElement;
  const menu = box.querySelector('.cd-menu');
  box.querySelector('.cd-trigger').click();
  assert.equal(menu.parentElement, dialog, 'the menu opens inside the open dialog');
  const ev = p.key(menu, 'Escape');
  assert.ok(ev.defaultPrevented);
  assert.equal(menu.parentElement, box);
  assert.ok(!dialog.classList.contains('hidden'), 'the dialog stays open');
  assert.equal(p.doc.activeElement, box.querySelector('.cd-trigger'));
  p.key(p.doc.body, 'Escape');
  assert.ok(dialog.classList.contains('hidden'), 'the next Escape is the dialog\'s');
});

test('one menu open at a time; rebuild and closeAllCustomSelects close it', async () => {
  const p = await ready();
  addList(p, FRUIT + '<select id="two" class="custom-select"><option>x</option></select>');
  const a = p.el('fruit').parentElement;
  const b = p.el('two').parentElement;
  a.querySelector('.cd-trigger').click();
  b.querySelector('.cd-trigger').click();
  assert.equal(a.querySelector('.cd-trigger').getAttribute('aria-expanded'), 'false');
  assert.equal(b.querySelector('.cd-trigger').getAttribute('aria-expanded'), 'true');
  p.run('closeAllCustomSelects(document.getElementById("two").parentElement)');
  assert.equal(b.querySelector('.cd-trigger').getAttribute('aria-expanded'), 'true', 'the excepted one stays');
  p.run('closeAllCustomSelects()');
  assert.equal(b.querySelector('.cd-trigger').getAttribute('aria-expanded'), 'false');
  b.querySelector('.cd-trigger').click();
  p.el('two').innerHTML = '<option value="n">New</option>';
  p.run('rebuildCustomSelect(document.getElementById("two"))');
  assert.equal(b.querySelector('.cd-trigger').getAttribute('aria-expanded'), 'false');
  assert.equal(b.querySelector('.cd-trigger').textContent, 'New');
  assert.deepEqual([...b.querySelectorAll('.cd-option')].map((r) => r.textContent), ['New']);
});

// Placement: window 1400 x 900 unless said otherwise; the panel measures `h` pixels.
function place(p, { rect, h = 200, w = 0, zoom, win = [1400, 900] }) {
  Object.defineProperty(p.window, 'innerWidth', { value: win[0], configurable: true });
  Object.defineProperty(p.window, 'innerHeight', { value: win[1], configurable: true });
  p.doc.documentElement.style.zoom = zoom ? String(zoom) : '';
  const anchor = p.doc.createElement('button');
  anchor.getBoundingClientRect = () => ({ ...rect, right: rect.left + rect.width, bottom: rect.top + rect.height });
  const menu = p.doc.createElement('div');
  Object.defineProperty(menu, 'offsetHeight', { get: () => h });
  Object.defineProperty(menu, 'offsetWidth', { get: () => w });
  return JSON.parse(JSON.stringify(p.window.positionFloatingDropdown(menu, anchor, true)));
}

test('positionFloatingDropdown: below, upwards near the bottom, width and edges', async () => {
  const p = await ready();
  const cases = [
    // Room below: opens below, 6 px under the anchor, at least 160 wide.
    { rect: { left: 100, top: 100, width: 120, height: 36 }, want: { left: 100, top: 142, width: 160, maxHeight: 320, up: false } },
    // 100 px above the bottom: upwards, capped at 320, drawn above the anchor.
    { rect: { left: 100, top: 764, width: 200, height: 36 }, h: 600, want: { left: 100, top: 438, width: 200, maxHeight: 320, up: true } },
    // Little room either way, more below: stays below with the room that is there.
    { rect: { left: 100, top: 60, width: 200, height: 36 }, win: [1400, 300], want: { left: 100, top: 102, width: 200, maxHeight: 190, up: false } },
    // At the right edge: pulled in to 8 px from it.
    { rect: { left: 1350, top: 100, width: 40, height: 30 }, want: { left: 1232, top: 136, width: 160, maxHeight: 320, up: false } },
    // Wider than the window: window width less 16.
    { rect: { left: 0, top: 100, width: 900, height: 30 }, win: [500, 900], want: { left: 8, top: 136, width: 484, maxHeight: 320, up: false } },
    // A zoom of 2 halves the window and the anchor.
    { rect: { left: 200, top: 1600, width: 400, height: 60 }, zoom: 2, win: [1400, 1800], h: 100, want: { left: 100, top: 694, width: 200, maxHeight: 320, up: true } },
  ];
  for (const c of cases) assert.deepEqual(place(p, c), c.want, JSON.stringify(c.rect));
});
