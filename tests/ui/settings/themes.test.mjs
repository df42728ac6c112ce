// The colour helpers, the scale arithmetic and the readability of all 30 palettes, imported from
// the module itself: it is pure and needs no page.
import test from 'node:test';
import assert from 'node:assert/strict';
import * as m from '../../../ui/modules/settings/themes.js';

test('parseColorToRgb reads short, long, rgb() and broken colours', () => {
  const cases = [
    ['#abc', { r: 170, g: 187, b: 204 }],
    ['#ABCD', { r: 170, g: 187, b: 204 }],
    ['  #1A2B3C  ', { r: 26, g: 43, b: 60 }],
    ['#11223344', { r: 17, g: 34, b: 51 }],
    ['rgba(10, 20, 30, 0.5)', { r: 10, g: 20, b: 30 }],
    ['rgb(1,2,3)', { r: 1, g: 2, b: 3 }],
    ['12zz56', { r: 0, g: 0, b: 18 }],
    ['not-a-colour', { r: 99, g: 102, b: 241 }],
    ['#12345', { r: 99, g: 102, b: 241 }],
    ['zzzzzz', { r: 99, g: 102, b: 241 }],
    [undefined, { r: 99, g: 102, b: 241 }],
    [42, { r: 99, g: 102, b: 241 }],
  ];
  for (const [input, want] of cases) assert.deepEqual(m.parseColorToRgb(input), want, String(input));
});

test('contrast and readable accent', () => {
  assert.equal(m.getContrastColor('#ffffff'), '#09090b');
  assert.equal(m.getContrastColor('#6366f1'), '#ffffff');
  assert.equal(m.getLuminance('#111111'), 17);
  assert.equal(m.getReadableAccentColor('#111111'), 'rgb(116, 116, 116)');
  assert.equal(m.getReadableAccentColor('#6366f1'), '#6366f1');
  assert.equal(m.themeContrastRatio('#000', '#fff').toFixed(0), '21');
});

test('every palette is readable: text 4.5:1 and secondary text 3:1 on all four surfaces', () => {
  assert.equal(Object.keys(m.THEME_PALETTES).length, 30);
  assert.deepEqual(m.THEME_GROUPS.flatMap((g) => g.themes).sort(), Object.keys(m.THEME_PALETTES).sort());
  for (const [id, p] of Object.entries(m.THEME_PALETTES)) {
    assert.deepEqual(Object.keys(p), m.THEME_VARIABLES, id);
    const surfaces = m.themeSurfaces(p);
    assert.ok(m.worstContrast(p.text, surfaces) >= 4.5, `${id} text ${m.worstContrast(p.text, surfaces).toFixed(2)}`);
    for (const key of ['soft', 'muted']) {
      assert.ok(m.worstContrast(p[key], surfaces) >= 3, `${id} ${key} ${m.worstContrast(p[key], surfaces).toFixed(2)}`);
    }
    // The keyboard focus outline stands out on every surface, with the default accent and with white.
    for (const accent of ['#6366f1', '#ffffff', '#65a30d']) {
      assert.ok(m.worstContrast(m.focusRingColor(p, accent), surfaces) >= 3, `${id} focus ring with ${accent}`);
    }
  }
});

test('the adjusted colours are the smallest passing step from the listed ones', () => {
  const listed = { dark: '#4a4a4a', sepia: '#8a7a60', ocean: '#4a7a94', forest: '#4a7354', nord: '#9aa3b8', slate: '#64748b', paper_warm: '#7c7162' };
  for (const [id, colour] of Object.entries(listed)) {
    const p = m.THEME_PALETTES[id];
    assert.ok(m.worstContrast(colour, m.themeSurfaces(p)) < 3, `${id} listed colour fails`);
    assert.equal(m.adjustForContrast(colour, m.themeSurfaces(p), 3), p.muted, id);
  }
  assert.equal(m.themePalette('neon'), m.THEME_PALETTES.dark);
});

test('font sizes and scale profiles', () => {
  assert.equal(m.fontSizePx('small'), 11.5);
  assert.equal(m.fontSizePx('custom'), 15);
  assert.equal(m.fontSizePx('custom', 19.5), 19.5);
  assert.equal(m.fontSizePx('bogus'), 15);
  assert.equal(m.resolutionZoom('custom', 250), 2);
  assert.equal(m.resolutionZoom('custom', 50), 0.7);
  assert.equal(m.resolutionZoom('custom', 'x'), 1);
  assert.equal(m.resolutionZoom('laptop_wide'), 0.92);
  assert.equal(m.resolutionZoom('other'), 1);
  assert.equal(m.resolutionZoom('auto', 100, { width: 1366, height: 768 }), 0.8);
  assert.equal(m.resolutionZoom('auto', 100, { width: 3840, height: 2160 }), 1.6);
  assert.equal(m.resolutionZoom('auto', 100, {}), 1);
  // 1366 x 768 with a 40 px task bar, automatic: the compact window.
  assert.deepEqual(m.resolutionDimensions('auto', 100, { width: 1366, height: 728 }), { width: 1040, height: 650 });
  // 4K target on a Full HD area: the area minus the margins.
  assert.deepEqual(m.resolutionDimensions('4k', 100, { width: 1920, height: 1080 }), { width: 1888, height: 1032 });
  assert.deepEqual(m.resolutionDimensions('custom', 150, { width: 3840, height: 2160 }), { width: 2070, height: 1320 });
  assert.deepEqual(m.resolutionDimensions('laptop', 100, { width: 700, height: 400 }), { width: 760, height: 500 });
});
