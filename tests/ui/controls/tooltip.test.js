'use strict';
// Tooltips show only for the note tools; every other hover title is moved out of the web view's way.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, flush } = require('../helpers/load-ui');

async function ready() {
  const p = loadPage({ withUi: true });
  p.clock.tick(10);
  await flush();
  const doc = p.window.document;
  const box = doc.createElement('div');
  box.innerHTML = `<div class="month-note-toolbar"><button id="bold" title="Bold" aria-describedby="hint">B</button>
    <div contenteditable="true"><button id="inside" title="In text">x</button></div></div>
    <button id="plain" title="Plain">P</button><button id="iconic" title="Only an icon"><svg></svg></button><span id="hint">h</span>`;
  doc.body.appendChild(box);
  const over = (id) => doc.getElementById(id).dispatchEvent(new p.window.MouseEvent('pointerover', { bubbles: true }));
  const tip = () => doc.getElementById('vesk-note-tooltip');
  return { p, doc, over, tip, el: (id) => doc.getElementById(id) };
}

test('a note tool shows its tooltip after 220 ms, described by it, and hides on Escape', async () => {
  const { p, doc, over, tip, el } = await ready();
  over('bold');
  assert.equal(el('bold').getAttribute('title'), null, 'the web view gets no title to show');
  assert.equal(el('bold').getAttribute('data-tooltip'), 'Bold');
  p.clock.tick(219);
  assert.ok(!tip() || tip().hidden);
  p.clock.tick(1);
  assert.equal(tip().textContent, 'Bold');
  assert.ok(!tip().hidden);
  assert.equal(tip().getAttribute('role'), 'tooltip');
  assert.equal(el('bold').getAttribute('aria-describedby'), 'hint vesk-note-tooltip');
  doc.dispatchEvent(new p.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  assert.ok(tip().hidden);
  assert.equal(el('bold').getAttribute('aria-describedby'), 'hint');
});

test('keyboard focus shows the tooltip at once', async () => {
  const { el, tip } = await ready();
  el('bold').focus();
  assert.ok(tip() && !tip().hidden);
  assert.equal(tip().textContent, 'Bold');
  el('bold').blur();
  assert.ok(tip().hidden);
});

test('ordinary controls and controls inside editable text show none, and keep a name', async () => {
  const { p, over, tip, el } = await ready();
  for (const id of ['plain', 'inside', 'iconic']) {
    over(id);
    p.clock.tick(500);
    assert.ok(!tip() || tip().hidden, id);
  }
  assert.equal(el('plain').getAttribute('title'), null);
  assert.equal(el('plain').getAttribute('data-tooltip'), 'Plain');
  assert.equal(el('plain').getAttribute('aria-label'), null, 'its text already names it');
  assert.equal(el('iconic').getAttribute('aria-label'), 'Only an icon', 'an icon-only button keeps its name');
});

test('leaving before the delay shows nothing', async () => {
  const { p, over, tip, el } = await ready();
  over('bold');
  el('bold').dispatchEvent(new p.window.MouseEvent('pointerout', { bubbles: true, relatedTarget: el('plain') }));
  p.clock.tick(500);
  assert.ok(!tip() || tip().hidden);
});

test('the day rating dots, which have no text, show their name as a tooltip and keep it as their name', async () => {
  const { p, doc, tip } = await ready();
  const dot = doc.querySelector('#notes-rating [data-rating="positive"]');
  assert.ok(dot.getAttribute('aria-label'), 'an accessible name');
  const name = dot.getAttribute('aria-label');
  dot.dispatchEvent(new p.window.MouseEvent('pointerover', { bubbles: true }));
  p.clock.tick(220);
  assert.ok(tip() && !tip().hidden);
  assert.equal(tip().textContent, name);
  assert.equal(dot.getAttribute('aria-label'), name);
});
