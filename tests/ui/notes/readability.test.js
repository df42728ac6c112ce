'use strict';
// Highlighted note text stays readable in every theme: each highlight colour has the stylesheet
// rule that sets its text in the highlight ink, and that ink reaches 4.5:1 on it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadUi, createFakeClock } = require('../helpers/load-ui');

const CSS = fs.readFileSync(path.join(__dirname, '../../../ui/styles/notes.css'), 'utf8');

function luminance(rgb) {
  const [r, g, b] = rgb.map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

const hexRgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

test('every highlight colour sets its text in an ink of at least 4.5:1', () => {
  const { window } = loadUi({ clock: createFakeClock() });
  const colours = window.eval('NOTE_HIGHLIGHTS').map((row) => row[0]).filter((c) => c !== 'transparent');
  assert.equal(colours.length, 5);
  for (const hex of colours) {
    const rgb = hexRgb(hex);
    const selector = `[style*="background-color: rgb(${rgb.join(', ')})"]`;
    const at = CSS.indexOf(selector);
    assert.ok(at >= 0, `no ink rule for ${hex}`);
    const body = /\{([^}]*)\}/.exec(CSS.slice(at))[1];
    const ink = /color:\s*(#[0-9a-f]{6})\s*!important/i.exec(body);
    assert.ok(ink, `the rule for ${hex} sets no ink over inline colours`);
    const [hi, lo] = [luminance(rgb), luminance(hexRgb(ink[1]))].sort((a, b) => b - a);
    assert.ok((hi + 0.05) / (lo + 0.05) >= 4.5, `${ink[1]} on ${hex}`);
  }
});
