'use strict';
// The template row under the new-task form: it follows a language change at once, and deleting a
// chip leaves the keyboard focus on a neighbour.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

async function app(templates) {
  const data = { sv_state: { tasks: [], templates }, sv_settings: { language: 'en' } };
  const page = loadPage({ host: fakeHost({ store_get_all: () => data, store_set_all: () => true }) });
  await flush();
  page.clock.tick(50);
  page.doc = page.window.document;
  return page;
}

const TEMPLATES = ['One', 'Two', 'Three'].map((name, i) => ({ id: 'tpl_' + i, name }));

test('the template row changes language with the other static texts', async () => {
  const page = await app(TEMPLATES);
  const box = page.doc.getElementById('template-picker');
  assert.equal(box.querySelector('.tpl-label').textContent, 'Templates:');
  page.run('changeLanguage("fr")');
  page.clock.tick(50);
  assert.equal(box.querySelector('.tpl-label').textContent, page.run('t("task_templates_label")'));
  assert.notEqual(box.querySelector('.tpl-label').textContent, 'Templates:');
  assert.equal(box.querySelector('.tpl-load').getAttribute('title'), page.run('t("task_template_load")'));
});

test('deleting a chip moves the focus to the next chip, then the one before, then the name field', async () => {
  const page = await app(TEMPLATES.map((x) => ({ ...x })));
  const del = (name) => [...page.doc.querySelectorAll('.tpl-chip')].find((c) => c.querySelector('.tpl-load').textContent === name).querySelector('.tpl-del');
  const press = (btn) => { btn.focus(); btn.click(); };
  press(del('Two'));
  assert.equal(page.doc.activeElement, del('Three'));
  press(del('Three'));
  assert.equal(page.doc.activeElement, del('One'));
  press(del('One'));
  assert.equal(page.doc.activeElement, page.doc.getElementById('task-input'));
});
