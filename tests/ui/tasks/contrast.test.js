'use strict';
// Contrast of the default dark palette and of the category colours, computed as WCAG does:
// 4.5:1 for text, 3:1 for focus indicators and the highlighted row of a list.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadPage, fakeHost, flush, UI_DIR } = require('../helpers/load-ui');

function darkPalette() {
  const css = fs.readFileSync(path.join(UI_DIR, 'styles/base.css'), 'utf8');
  const root = /:root\s*{([^}]*)}/.exec(css)[1];
  const vars = {};
  for (const m of root.matchAll(/--([a-z0-9-]+):\s*(#[0-9a-f]{3,6})\s*;/gi)) {
    vars[m[1]] = m[2].length === 4 ? '#' + m[2].slice(1).replace(/./g, '$&$&') : m[2];
  }
  return vars;
}

async function app(tasks = [], customCategories = []) {
  const data = { sv_state: { tasks }, sv_settings: { language: 'en', customCategories, weekView: 'compact' } };
  const page = loadPage({ host: fakeHost({ store_get_all: () => data, store_set_all: () => true }) });
  await flush();
  page.clock.tick(50);
  return page;
}

test('the dark palette: text, dim text and focus rings reach AA on every surface', async () => {
  const page = await app();
  const p = darkPalette();
  const ratio = (a, b) => page.run(`contrastRatio(${JSON.stringify(a)}, ${JSON.stringify(b)})`);
  const surfaces = ['bg', 's1', 's2', 's3'];
  const rules = [
    ['text', 4.5], // body text
    ['soft', 4.5], // secondary text
    ['muted', 4.5], // placeholders, empty days, done rows
    ['accent-readable', 3], // focus outline and the highlighted row of a list
  ];
  for (const [fg, min] of rules) {
    for (const bg of surfaces) {
      const r = ratio(p[fg], p[bg]);
      assert.ok(r >= min, `--${fg} ${p[fg]} on --${bg} ${p[bg]}: ${r.toFixed(2)} < ${min}`);
    }
  }
  // The ratio itself, against known values.
  assert.equal(Number(ratio('#ffffff', '#000000').toFixed(2)), 21);
  assert.equal(Number(ratio('#ffffff', '#10b981').toFixed(2)), 2.54);
});

test('category colours: badge text and coloured labels reach 4.5:1', async () => {
  const custom = [{ id: 'cat_1', name: 'Emerald', color: '#10b981' }, { id: 'cat_2', name: 'Red', color: '#ef4444' }, { id: 'cat_3', name: 'Navy', color: '#1e3a8a' }];
  const tasks = ['work', 'study', 'personal', 'cat_1', 'cat_2', 'cat_3'].map((category, i) => ({ id: String(i), name: 'T' + i, recur: 'daily', createdAt: '2020-01-01', category }));
  const page = await app(tasks, custom);
  const p = darkPalette();
  const colors = page.run('getAllCategories().map((c) => c.color)');
  assert.equal(colors.length, 6);
  for (const color of colors) {
    const fg = page.run(`readableTextOn(${JSON.stringify(color)})`);
    assert.ok(page.run(`contrastRatio("${fg}", "${color}")`) >= 4.5, `badge text on ${color}`);
    const label = page.run(`readableColorOn(${JSON.stringify(color)}, "${p.s2}")`);
    assert.ok(page.run(`contrastRatio("${label}", "${p.s2}")`) >= 4.5, `label ${color} on the card`);
  }
  // What the views draw: every badge of the day list and every label of the week cards.
  const doc = page.window.document;
  const toHex = (rgb) => '#' + rgb.match(/\d+/g).slice(0, 3).map((n) => Number(n).toString(16).padStart(2, '0')).join('');
  const badges = [...doc.querySelectorAll('#task-list .cat-badge')];
  assert.equal(badges.length, 6);
  for (const b of badges) {
    const bg = b.style.background;
    const fg = b.style.color;
    const r = page.run(`contrastRatio("${toHex(fg)}", "${toHex(bg)}")`);
    assert.ok(r >= 4.5, `${b.textContent}: ${fg} on ${bg} is ${r.toFixed(2)}`);
  }
  const tags = [...doc.querySelectorAll('.day-card .wk-tag')];
  assert.ok(tags.length >= 6);
  for (const tag of tags) {
    const r = page.run(`contrastRatio("${toHex(tag.style.color)}", "${p.s2}")`);
    assert.ok(r >= 4.5, `${tag.textContent}: ${tag.style.color} is ${r.toFixed(2)}`);
  }
});
