'use strict';
// The four catalogs must hold the same keys with the same placeholders, and every marker of the
// document must name a key they hold; otherwise a language shows raw keys or "{name}" holes.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { UI_DIR } = require('../helpers/load-ui');

const LANGS = ['pt', 'en', 'es', 'fr'];

function readCatalog(lang) {
  const registered = {};
  const context = vm.createContext({ registerLocale: (code, strings) => { registered[code] = strings; } });
  const file = path.join(UI_DIR, 'locales', lang + '.js');
  new vm.Script(fs.readFileSync(file, 'utf8'), { filename: file }).runInContext(context);
  assert.ok(registered[lang], `${lang}.js registers itself as "${lang}"`);
  return registered[lang];
}

function placeholders(text) {
  return [...new Set((text.match(/\{[A-Za-z0-9_]+\}/g) || []))].sort();
}

const catalogs = Object.fromEntries(LANGS.map((l) => [l, readCatalog(l)]));

test('the four catalogs hold the same keys', () => {
  const reference = Object.keys(catalogs.en).sort();
  for (const lang of LANGS) {
    const keys = Object.keys(catalogs[lang]).sort();
    const missing = reference.filter((k) => !keys.includes(k));
    const extra = keys.filter((k) => !reference.includes(k));
    assert.deepEqual({ lang, missing, extra }, { lang, missing: [], extra: [] });
  }
});

test('every key carries the same placeholders in every language, and no text is empty', () => {
  for (const key of Object.keys(catalogs.en)) {
    const expected = placeholders(catalogs.en[key]);
    for (const lang of LANGS) {
      const text = catalogs[lang][key];
      assert.equal(typeof text, 'string', `${lang}.${key} is text`);
      assert.ok(text.trim(), `${lang}.${key} is not empty`);
      assert.deepEqual(placeholders(text), expected, `${lang}.${key} placeholders`);
    }
  }
});

test('keys are lower-case words joined by underscores', () => {
  for (const key of Object.keys(catalogs.en)) assert.match(key, /^[a-z0-9]+(_[a-z0-9]+)*$/, key);
});

test('every marker of the document names a key the catalogs hold', () => {
  const html = fs.readFileSync(path.join(UI_DIR, 'index.html'), 'utf8');
  const re = /\sdata-i18n(?:-title|-placeholder)?="([^"]*)"/g;
  const named = new Set();
  let m;
  while ((m = re.exec(html))) named.add(m[1]);
  assert.ok(named.size > 10, 'the document carries markers');
  const unknown = [...named].filter((k) => !Object.prototype.hasOwnProperty.call(catalogs.pt, k));
  assert.deepEqual(unknown, []);
  // data-i18n-attr names an attribute, never a key, and only accessible labels are set that way.
  const attrs = new Set([...html.matchAll(/\sdata-i18n-attr="([^"]*)"/g)].map((x) => x[1]));
  assert.deepEqual([...attrs], ['aria-label']);
});

test('European Portuguese words, not Brazilian ones', () => {
  const all = Object.values(catalogs.pt).join('\n');
  for (const word of [/\barquivo/i, /\bconfigura[çc][õo]es\b/i, /\btela\b/i, /\bvocê\b/i, /\bsalvar\b/i, /\bcelular\b/i]) {
    assert.doesNotMatch(all, word);
  }
});
