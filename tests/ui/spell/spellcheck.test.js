'use strict';
// VeskSpell: checks and suggestions by language, letter forms, user dictionaries and ignored
// words, the 500-entry cache, and the edit distance it ranks by.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('../helpers/load-ui');

function page(lang = 'pt', storage = {}) {
  const p = loadPage({ storage });
  p.lang = (code) => p.run(`loadLocale(${JSON.stringify(code)}, VESK_LOCALES[${JSON.stringify(code)}])`);
  p.check = (word) => p.run(`VeskSpell.getSuggestions(${JSON.stringify(word)})`);
  p.lang(lang);
  return p;
}

test('checks and suggestions follow the tables, by language', () => {
  const p = page();
  const cases = [
    // [language, word, isCorrect, suggestions, unknown (other languages only)]
    ['pt', 'informacao', false, ['informação']],
    ['pt', 'Informacao', false, ['Informação']],
    ['pt', 'INFORMACAO', false, ['INFORMAÇÃO']],
    ['pt', 'esta', true, []],
    ['pt', 'está', true, []],
    ['pt', 'pais', true, []],
    ['pt', 'vc', false, ['você']],
    ['pt', 'Pf', false, ['Por favor']],
    ['pt', 'reunião,', true, []],
    ['pt', 'calendario', false, ['calendário']],
    ['pt', 'tarefs', false, ['tarefa', 'tarefas']],
    ['pt', 'xyzzyq', false, []],
    ['pt', 'a', true, []],
    ['pt', 'ab12', true, []],
    ['pt', 'vc ', true, []],
    ['pt', 'nome_x', true, []],
    ['pt', 'a@b', true, []],
    ['pt', 'x'.repeat(65), true, []],
    ['pt', '', true, []],
    ['en', 'teh', false, ['the'], false],
    ['en', 'Teh', false, ['The'], false],
    ['en', 'TEH', false, ['THE'], false],
    ['en', 'tasks', true, [], false],
    ['en', 'taks', false, ['task', 'tasks'], false],
    ['en', 'qwerty', false, [], true],
    ['en', 'receive', true, [], false],
    ['es', 'manana', false, ['mañana'], false],
    ['es', 'calendario', true, [], false],
    ['fr', 'aujourdhui', false, ['aujourd\u2019hui'], false],
    ['fr', 'demain', true, [], false],
  ];
  for (const [lang, word, isCorrect, suggestions, unknown] of cases) {
    p.lang(lang);
    const expected = unknown === undefined ? { isCorrect, suggestions } : { isCorrect, suggestions, unknown };
    assert.deepEqual(p.check(word), expected, `${lang} ${JSON.stringify(word)}`);
  }
});

test('Portuguese candidates: fixes and accents first, then distance 1, then distance 2', () => {
  const p = page();
  // "proximo" is both a direct fix and an accent form: "próximo" once, then "próxima" (distance 1).
  assert.deepEqual(p.check('proximo').suggestions, ['próximo', 'próxima']);
  // Distance 2 only when the distance-1 words leave room and the word has 4 letters or more.
  const far = p.check('trabalxx');
  assert.equal(far.isCorrect, false);
  assert.ok(far.suggestions.includes('trabalho'), JSON.stringify(far));
  assert.ok(p.check('tarefaz').suggestions.length <= 4);
});

test('a user word is correct in any letter case, in its language only, and survives a reload', () => {
  const p = page();
  assert.equal(p.check('Vesk').isCorrect, false);
  p.run('VeskSpell.addUserWord("  VESK ")');
  p.run('VeskSpell.addUserWord("vesk")');
  p.run('VeskSpell.addUserWord("   ")');
  for (const w of ['vesk', 'Vesk', 'VESK']) assert.equal(p.check(w).isCorrect, true, w);
  assert.deepEqual(p.run('VeskSpell.getUserWords()'), ['vesk']);
  assert.equal(p.window.localStorage.getItem('vesk_user_dictionary'), '["vesk"]');
  p.lang('en');
  assert.equal(p.check('vesk').isCorrect, false);
  assert.deepEqual(p.run('VeskSpell.getUserWords()'), []);
  p.run('VeskSpell.addUserWord("Vesk")');
  assert.equal(p.window.localStorage.getItem('vesk_user_dictionary_en'), '["vesk"]');

  // A damaged dictionary counts as empty; entries that are not lower-case words are ignored.
  const q = page('pt', { vesk_user_dictionary: '[1, "kanban", {"a":1}, "Mixed"]' });
  assert.deepEqual(q.run('VeskSpell.getUserWords()'), ['kanban']);
  const r = page('pt', { vesk_user_dictionary: '{not json' });
  assert.deepEqual(r.run('VeskSpell.getUserWords()'), []);
  r.run('VeskSpell.addUserWord("kanban")');
  assert.equal(r.window.localStorage.getItem('vesk_user_dictionary'), '["kanban"]');
});

test('an ignored word is correct in its language until the page closes', () => {
  const p = page();
  assert.equal(p.check('xpto').isCorrect, false);
  p.run('VeskSpell.ignoreWord(" XPTO ")');
  assert.equal(p.check('Xpto').isCorrect, true);
  p.lang('en');
  assert.equal(p.check('xpto').isCorrect, false);
  assert.equal(page().check('xpto').isCorrect, false);
});

test('the cache keeps 500 answers and drops the oldest first', () => {
  const p = page();
  p.check('palavraum');
  assert.equal(p.run('VeskSpell._cacheHas("palavraum")'), true);
  p.run('for (let i = 0; i < 499; i++) VeskSpell.getSuggestions("pal" + String.fromCharCode(97 + (i % 26)) + String.fromCharCode(97 + Math.floor(i / 26)))');
  assert.equal(p.run('VeskSpell._cacheHas("palavraum")'), true);
  p.check('outrapalavra');
  assert.equal(p.run('VeskSpell._cacheHas("palavraum")'), false);
  assert.equal(p.run('VeskSpell._cacheHas("outrapalavra")'), true);
  // Asking again for a cached word answers a copy the caller may change freely.
  p.run('VeskSpell.getSuggestions("outrapalavra").suggestions.push("x")');
  assert.equal(p.check('outrapalavra').suggestions.includes('x'), false);
});

test('edit distance: swaps cost 1, far lengths answer 99 at once', () => {
  const p = page();
  const cases = [['', 'abc', 3], ['abc', '', 3], ['casa', 'casa', 0], ['casa', 'csaa', 1], ['casa', 'cas', 1],
    ['casa', 'coisa', 2], ['ca', 'abc', 3], ['a', 'abcd', 99], ['ação', 'acão', 1], ['ca', 'ac', 1]];
  for (const [a, b, d] of cases) assert.equal(p.run(`editDistance(${JSON.stringify(a)}, ${JSON.stringify(b)})`), d, `${a}/${b}`);
});
