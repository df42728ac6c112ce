'use strict';
// VeskQR.svg: the exact document shape, the quiet zone, the size limits, and proof that the
// drawn symbol scans (rasterised here and read back with jsQR).
const test = require('node:test');
const assert = require('node:assert/strict');
const jsQR = require('jsqr');
const { loadUi, evalIn } = require('../helpers/load-ui');

const { window } = loadUi({
  only: (src) => /modules\/phone\/(qr\/qrcode|vesk-qr|secure-transfer)\.js$/.test(src),
  beforeScripts(w) {
    Object.defineProperty(w, 'crypto', { value: globalThis.crypto, configurable: true });
    w.TextEncoder = TextEncoder;
    w.TextDecoder = TextDecoder;
  },
});
const VeskQR = evalIn(window, 'VeskQR');
const VeskSecure = evalIn(window, 'VeskSecure');

const SHAPE =
  /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" viewBox="0 0 (\d+) (\d+)" role="img" aria-label="QR" shape-rendering="crispEdges"><rect width="100%" height="100%" fill="white"\/><path fill="black" d="((?:M\d+,\d+h1v1h-1z)+)"\/><\/svg>$/;

function modulesOf(svg) {
  const m = SHAPE.exec(svg);
  assert.ok(m, `unexpected SVG: ${svg.slice(0, 300)}`);
  assert.equal(m[1], m[2], 'square view box');
  const size = Number(m[1]);
  const dark = [...m[3].matchAll(/M(\d+),(\d+)/g)].map((x) => [Number(x[1]), Number(x[2])]);
  return { size, dark };
}

/** Draws the dark modules at `scale` pixels each, as RGBA, and reads the symbol back. */
function scan(svg, scale = 4) {
  const { size, dark } = modulesOf(svg);
  const px = size * scale;
  const rgba = new Uint8ClampedArray(px * px * 4).fill(255);
  for (const [x, y] of dark) {
    for (let dy = 0; dy < scale; dy++) {
      for (let dx = 0; dx < scale; dx++) {
        const i = ((y * scale + dy) * px + (x * scale + dx)) * 4;
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
      }
    }
  }
  const found = jsQR(rgba, px, px, { inversionAttempts: 'dontInvert' });
  return found && { text: found.data, version: found.version };
}

test('the document has the exact shape, a four-module quiet zone and row-by-row order', () => {
  const svg = VeskQR.svg('VESK');
  const { size, dark } = modulesOf(svg);
  assert.equal(size, 29, 'a 21-module symbol (version 1) gives a 29-unit view box');
  const inside = dark.every(([x, y]) => x >= 4 && y >= 4 && x < size - 4 && y < size - 4);
  assert.ok(inside, 'nothing drawn in the quiet zone');
  // The finder pattern's corner is the first dark module.
  assert.deepEqual(dark[0], [4, 4]);
  const order = dark.map(([x, y]) => y * size + x);
  assert.deepEqual(order, [...order].sort((a, b) => a - b), 'top to bottom, left to right');
  assert.equal(new Set(order).size, order.length, 'each module once');
});

test('drawn symbols scan back to the text: pairing code, UTF-8 text and digits', () => {
  const pairing = VeskSecure.pairing('172.31.255.255', 65535, 'f'.repeat(32), VeskSecure.makeKey());
  for (const text of [pairing, 'Ligação privada ✓ 🚀', '0123456789012345', 'HTTP://X:80/A']) {
    const found = scan(VeskQR.svg(text));
    assert.ok(found, `no symbol found for ${text}`);
    assert.equal(found.text, text);
  }
});

test('level M: the smallest version is chosen and version 40 is the ceiling', () => {
  // 14 bytes fit version 1 at level M; 15 do not.
  assert.equal(modulesOf(VeskQR.svg('a'.repeat(14))).size, 29);
  assert.equal(modulesOf(VeskQR.svg('a'.repeat(15))).size, 33);
  // 2331 bytes is version 40's capacity at level M (177 modules).
  const largest = VeskQR.svg('a'.repeat(2331));
  assert.equal(modulesOf(largest).size, 185);
  assert.throws(() => VeskQR.svg('a'.repeat(2332)));
  assert.throws(() => VeskQR.svg(''));
});
