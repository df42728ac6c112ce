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

// Each catalog is a module exporting one object, CATALOG_PT and so on; read here as plain data.
function readCatalog(lang) {
  const context = vm.createContext({ catalog: null });
  const file = path.join(UI_DIR, 'locales', lang + '.js');
  const source = fs.readFileSync(file, 'utf8');
  const exported = `export const CATALOG_${lang.toUpperCase()} = `;
  assert.ok(source.includes(exported), `${lang}.js exports CATALOG_${lang.toUpperCase()}`);
  new vm.Script(source.replace(exported, 'catalog = '), { filename: file }).runInContext(context);
  return context.catalog;
}

function placeholders(text) {
  return [...new Set((text.match(/\{[A-Za-z0-9_]+\}/g) || []))].sort();
}

const catalogs = Object.fromEntries(LANGS.map((l) => [l, readCatalog(l)]));
const TAGS = { pt: 'pt-PT', en: 'en-US', es: 'es-ES', fr: 'fr-FR' };
const PLURAL_SUFFIX = /_(zero|one|two|few|many)$/;

function sourceKeys(lang) {
  const source = fs.readFileSync(path.join(UI_DIR, 'locales', lang + '.js'), 'utf8');
  return [...source.matchAll(/^\s*([a-z0-9_]+)\s*:/gm)].map((m) => m[1]);
}

// The plural categories a language's rules give the counts a list shows (0 to 200).
function smallCountCategories(lang) {
  const rules = new Intl.PluralRules(TAGS[lang]);
  const seen = new Set();
  for (let n = 0; n <= 200; n++) seen.add(rules.select(n));
  seen.delete('other');
  return [...seen];
}

function interfaceSources(dir = path.join(UI_DIR, 'modules')) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const full = path.join(dir, e.name);
    if (e.isDirectory()) return interfaceSources(full);
    return e.name.endsWith('.js') ? [fs.readFileSync(full, 'utf8')] : [];
  });
}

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

test('no catalog defines a key twice (the later text would silently win)', () => {
  for (const lang of LANGS) {
    const seen = new Set();
    const twice = sourceKeys(lang).filter((k) => seen.has(k) || !seen.add(k));
    assert.deepEqual({ lang, twice }, { lang, twice: [] });
  }
});

test('plural variants stand beside their "other" text, with its placeholders', () => {
  for (const lang of LANGS) {
    for (const key of Object.keys(catalogs[lang]).filter((k) => PLURAL_SUFFIX.test(k))) {
      const base = key.replace(PLURAL_SUFFIX, '');
      assert.ok(Object.hasOwn(catalogs[lang], base), `${lang}.${key} has its "other" text ${base}`);
      assert.deepEqual(placeholders(catalogs[lang][key]), placeholders(catalogs[lang][base]), `${lang}.${key} placeholders`);
    }
  }
});

test('every counted text the interface asks for has the variants each language needs', () => {
  const counted = new Set();
  for (const source of interfaceSources()) {
    for (const m of source.matchAll(/\btPlural\(\s*["'`]([a-z0-9_]+)["'`]\s*(,|\+)/g)) {
      // A key built from a prefix counts every key of that prefix.
      if (m[2] === ',') counted.add(m[1]);
      else Object.keys(catalogs.en).filter((k) => k.startsWith(m[1]) && !PLURAL_SUFFIX.test(k)).forEach((k) => counted.add(k));
    }
  }
  assert.ok(counted.size >= 10, 'the interface counts with tPlural');
  for (const lang of LANGS) {
    const missing = [];
    for (const key of counted) {
      if (!Object.hasOwn(catalogs[lang], key)) missing.push(key);
      for (const category of smallCountCategories(lang)) {
        if (!Object.hasOwn(catalogs[lang], key + '_' + category)) missing.push(key + '_' + category);
      }
    }
    assert.deepEqual({ lang, missing }, { lang, missing: [] });
  }
});

test('typography: «» quotes in Portuguese and Spanish, no-break spaces where French and Spanish want them', () => {
  const texts = (lang) => Object.entries(catalogs[lang]);
  for (const lang of ['pt', 'es', 'fr']) {
    for (const [key, text] of texts(lang)) {
      assert.doesNotMatch(text, /\.\.\./, `${lang}.${key} uses an ellipsis character`);
      if (lang !== 'fr') assert.doesNotMatch(text, /"/, `${lang}.${key} quotes with «»`);
    }
  }
  for (const lang of ['es', 'fr']) {
    for (const [key, text] of texts(lang)) assert.doesNotMatch(text, /[^\u00a0]%/, `${lang}.${key}: no-break space before %`);
  }
  for (const [key, text] of texts('fr')) {
    assert.doesNotMatch(text, /[^\u00a0][:;!?»](\s|$)|«[^\u00a0]/, `fr.${key}: no-break space inside «» and before : ; ! ?`);
  }
  for (const [key, text] of texts('en')) assert.doesNotMatch(text, /colour|centre\b|behaviour/i, `en.${key} is US English`);
});

test('each language keeps one term per thing (locales/GLOSSARY.md)', () => {
  const replaced = {
    pt: [/\bIndiferente\b/, /Iniciar sessão/],
    es: [/\bIndiferente\b/, /\bcontraer\b/i, /Iniciar sesión/, /\bQuitar (paso|hito)\b/],
    fr: [/Indifférent/, /Citron vert/, /Sarcelle/, /Retirer (le jalon|l’étape)/, /QR code/],
    en: [/Visualisation/],
  };
  for (const [lang, words] of Object.entries(replaced)) {
    const all = Object.values(catalogs[lang]).join('\n');
    for (const word of words) assert.doesNotMatch(all, word, `${lang}: ${word}`);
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

// Texts asked for by a literal key: t(), tPlural() and the modules' small wrappers around them
// (_nText, _ctxT, ...). A key missing from the catalogs would show as the raw key.
const KEY_CALL = /\b(?:t|tPlural|_veskText|_\w*(?:Text|T))\(\s*(["'])([a-z][a-z0-9]*(?:_[a-z0-9]+)+)\1/g;

test('every key the interface asks for by name is in the catalogs', () => {
  const asked = new Set();
  for (const source of interfaceSources()) for (const m of source.matchAll(KEY_CALL)) asked.add(m[2]);
  assert.ok(asked.size > 300, 'the interface asks for its texts by key');
  const missing = [...asked].filter((k) => !k.startsWith('sv_') && !Object.prototype.hasOwnProperty.call(catalogs.en, k)).sort();
  assert.deepEqual(missing, []);
});
