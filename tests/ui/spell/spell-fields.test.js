'use strict';
// The spell checker in the fields: the language each field declares to the web view's checker,
// and the corrections made as a word is finished in a text field or a rich editor.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage } = require('../helpers/load-ui');

function page(lang) {
  const p = loadPage({});
  p.doc = p.window.document;
  p.lang = (code) => p.run(`loadLocale(${JSON.stringify(code)}, VESK_LOCALES[${JSON.stringify(code)}])`);
  p.lang(lang);
  return p;
}

// Types `text` into a plain field as the web view would: value changed, then one input event.
function typeInto(p, field, text) {
  for (const ch of text) {
    const at = field.selectionStart;
    field.value = field.value.slice(0, at) + ch + field.value.slice(field.selectionEnd);
    field.setSelectionRange(at + 1, at + 1);
    field.dispatchEvent(new p.window.InputEvent('input', { bubbles: true, inputType: 'insertText', data: ch }));
  }
}

function typeIntoEditor(p, editor, text) {
  const sel = p.window.getSelection();
  for (const ch of text) {
    let node = sel.anchorNode;
    if (!node || node.nodeType !== 3) {
      node = p.doc.createTextNode('');
      editor.appendChild(node);
      sel.collapse(node, 0);
    }
    const at = sel.anchorOffset;
    node.insertData(at, ch);
    sel.collapse(node, at + 1);
    editor.dispatchEvent(new p.window.InputEvent('input', { bubbles: true, inputType: 'insertText', data: ch }));
  }
}

test('fields declare the interface language to the checker; other inputs are left alone', () => {
  const p = page('pt');
  const box = p.doc.createElement('div');
  box.innerHTML = '<textarea id="ta"></textarea><input id="plain"><input id="txt" type="text">'
    + '<input id="srch" type="search"><input id="num" type="number"><input id="chk" type="checkbox">'
    + '<div id="ed" contenteditable="true"></div><div id="ro" contenteditable="false"></div>';
  p.doc.body.appendChild(box);
  p.lang('fr');
  const attrs = (id) => {
    const el = p.doc.getElementById(id);
    return [el.getAttribute('lang'), el.getAttribute('spellcheck'), el.getAttribute('autocapitalize')];
  };
  for (const id of ['ta', 'plain', 'txt', 'srch', 'ed']) assert.deepEqual(attrs(id), ['fr-FR', 'true', 'sentences'], id);
  for (const id of ['num', 'chk', 'ro']) assert.deepEqual(attrs(id), [null, null, null], id);
  assert.equal(p.doc.getElementById('month-note-editor').getAttribute('lang'), 'fr-FR');
  // A field added later takes the language when it receives the focus.
  const later = p.doc.createElement('textarea');
  p.doc.body.appendChild(later);
  p.lang('es');
  const added = p.doc.createElement('input');
  p.doc.body.appendChild(added);
  added.focus();
  assert.equal(added.getAttribute('lang'), 'es-ES');
  assert.equal(p.run('spellFieldLang("de")'), 'en-GB');
});

test('typing corrections in a plain field, by interface language and letter form', () => {
  const cases = [
    // [language, typed, result]
    ['en', 'teh ', 'the '],
    ['en', 'Teh.', 'The.'],
    ['en', 'TEH!', 'THE!'],
    ['pt', 'teh ', 'teh '],
    ['pt', 'concerteza,', 'com certeza,'],
    ['pt', 'Concerteza ', 'Com certeza '],
    ['pt', 'xconcerteza ', 'xconcerteza '],
    ['pt', 'a/concerteza ', 'a/concerteza '],
    ['pt', 'defenições ', 'definições '],
    ['es', 'imajen?', 'imagen?'],
    ['fr', 'bonjor ', 'bonjour '],
    ['en', 'teh-', 'teh-'],
  ];
  const p = page('pt');
  const field = p.doc.createElement('input');
  p.doc.body.appendChild(field);
  for (const [lang, typed, result] of cases) {
    p.lang(lang);
    field.value = '';
    field.setSelectionRange(0, 0);
    typeInto(p, field, typed);
    assert.equal(field.value, result, `${lang} ${JSON.stringify(typed)}`);
  }
  // A word inside a sentence, with text after the caret, keeps that text.
  p.lang('en');
  field.value = 'see  later';
  field.setSelectionRange(4, 4);
  typeInto(p, field, 'teh ');
  assert.equal(field.value, 'see the  later');
});

test('no correction in a read-only field, with spell checking off, or in a user word', () => {
  const p = page('en');
  const box = p.doc.createElement('div');
  box.innerHTML = '<textarea id="ro" readonly></textarea><textarea id="off" spellcheck="false"></textarea><textarea id="ok"></textarea>';
  p.doc.body.appendChild(box);
  for (const id of ['ro', 'off']) {
    const el = p.doc.getElementById(id);
    el.setAttribute('spellcheck', id === 'off' ? 'false' : 'true');
    typeInto(p, el, 'teh ');
    assert.equal(el.value, 'teh ', id);
  }
  p.run('VeskSpell.addUserWord("teh")');
  const ok = p.doc.getElementById('ok');
  typeInto(p, ok, 'teh ');
  assert.equal(ok.value, 'teh ');
});

test('typing corrections in a rich editor, but not inside code', () => {
  const p = page('pt');
  const editor = p.doc.createElement('div');
  editor.setAttribute('contenteditable', 'true');
  p.doc.body.appendChild(editor);
  typeIntoEditor(p, editor, 'Nota concerteza,');
  assert.equal(editor.textContent, 'Nota com certeza,');
  // The editor keeps a typed space as a no-break space; the correction still applies.
  const sel = p.window.getSelection();
  typeIntoEditor(p, editor, ' tamaho');
  sel.anchorNode.insertData(sel.anchorOffset, '\u00a0');
  sel.collapse(sel.anchorNode, sel.anchorOffset + 1);
  editor.dispatchEvent(new p.window.InputEvent('input', { bubbles: true, inputType: 'insertText', data: ' ' }));
  assert.equal(editor.textContent, 'Nota com certeza, tamanho ');
  const code = p.doc.createElement('code');
  editor.appendChild(code);
  const node = p.doc.createTextNode('');
  code.appendChild(node);
  p.window.getSelection().collapse(node, 0);
  typeIntoEditor(p, editor, 'concerteza ');
  assert.equal(code.textContent, 'concerteza ');
});

test('the system dictionary is asked through the host, and a failure is an empty list', async () => {
  const p = page('pt');
  const calls = [];
  p.window.veskHost = { invoke: (name, args) => { calls.push([name, args]); return Promise.resolve(['um', 'dois', 'três', 'quatro', 'cinco', 7]); } };
  assert.deepEqual(await p.ask('spellDictionarySuggestions("xpto")'), ['um', 'dois', 'três', 'quatro']);
  assert.deepEqual(JSON.parse(JSON.stringify(calls)), [['spell_suggest', { word: 'xpto', language: 'pt' }]]);
  p.window.veskHost = { invoke: () => Promise.reject('Word too long') };
  assert.deepEqual(await p.ask('spellDictionarySuggestions("x")'), []);
  assert.ok(p.warnings.some((w) => w.startsWith('[Vesk] spell_suggest error')));
});
