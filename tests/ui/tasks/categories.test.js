'use strict';
// Built-in and custom categories: merge by id, legacy plain-text entries, lookups, the choices
// and the settings list; and templates filling the new-task form.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

async function app({ customCategories = [], state = {}, language = 'en' } = {}) {
  const data = { sv_state: { tasks: [], templates: [], ...state }, sv_settings: { language, customCategories } };
  const page = loadPage({ host: fakeHost({ store_get_all: () => data, store_set_all: () => true }) });
  await flush();
  page.clock.tick(50);
  return page;
}

test('custom categories follow the built-ins; a repeated id recolours in place; legacy strings count', async () => {
  const page = await app({
    customCategories: [
      { id: 'cat_1', name: 'Garden', color: '#10b981' },
      'Errands',
      { id: 'work', name: 'Job', color: '#ff0000' },
      { id: 'cat_2', name: 'Bad colour', color: 'red;background:url(x)' },
      { name: 'no id' },
      '',
    ],
  });
  assert.deepEqual(page.run('getAllCategories()'), [
    { id: 'work', name: 'Job', color: '#ff0000' },
    { id: 'study', name: 'Study', color: '#8b5cf6' },
    { id: 'personal', name: 'Personal', color: '#f59e0b' },
    { id: 'cat_1', name: 'Garden', color: '#10b981' },
    { id: 'Errands', name: 'Errands', color: '#6366f1' },
    { id: 'cat_2', name: 'Bad colour', color: '#6366f1' },
  ]);
  assert.deepEqual(page.run('[CATEGORY_COLORS.work, CATEGORY_COLORS.Errands, CATEGORY_COLORS.nope]'), ['#ff0000', '#6366f1', null]);
  assert.deepEqual(['work', 'study', 'Errands', 'gone', '', 'constructor'].map((k) => page.run(`getCategoryLabel(${JSON.stringify(k)})`)),
    ['Job', 'Study', 'Errands', '', '', '']);
  assert.deepEqual(page.run('[...document.getElementById("task-category").options].map((o) => o.value)'),
    ['', 'work', 'study', 'personal', 'cat_1', 'Errands', 'cat_2']);
  assert.deepEqual(page.run('[...document.querySelectorAll("#custom-cats-list .cat-name")].map((e) => e.textContent)'),
    ['Garden', 'Errands', 'Job', 'Bad colour']);
});

test('adding and removing a category writes the settings record and keeps tasks untouched', async () => {
  const page = await app({ customCategories: ['Errands'], state: { tasks: [{ id: '1', name: 'x', category: 'Errands' }] } });
  page.run('document.getElementById("custom-cat-name").value = "   "; addCustomCategory()');
  assert.equal(page.run('settings.customCategories.length'), 1, 'a blank name does nothing');
  page.run('document.getElementById("custom-cat-name").value = "  Reading list for the long winter  "; document.getElementById("custom-cat-color").value = "#22c55e"; addCustomCategory()');
  const saved = JSON.parse(page.run('LocalStore.getItem("sv_settings")')).customCategories;
  assert.equal(saved.length, 2);
  assert.match(saved[1].id, /^cat_\d+$/);
  assert.deepEqual([saved[1].name, saved[1].color], ['Reading list for the lon', '#22c55e']);
  assert.equal(page.run('document.getElementById("custom-cat-name").value'), '');
  assert.deepEqual([page.toasts.at(-1).title, page.toasts.at(-1).msg], ['Category created', '"Reading list for the lon" added.']);
  assert.equal(page.run(`CATEGORY_COLORS[${JSON.stringify(saved[1].id)}]`), '#22c55e');

  page.run('document.querySelector("#custom-cats-list .cat-remove[data-cat-id=\'Errands\']").click()');
  assert.deepEqual(JSON.parse(page.run('LocalStore.getItem("sv_settings")')).customCategories.map((c) => c.name || c), ['Reading list for the lon']);
  assert.equal(page.run('getCategoryLabel("Errands")'), '');
  assert.equal(page.run('S.tasks[0].category'), 'Errands');
  page.run(`removeCustomCategory(${JSON.stringify(saved[1].id)})`);
  assert.equal(page.run('document.querySelector("#custom-cats-list").textContent'), 'No custom categories.');
});

test('built-in names follow the language', async () => {
  const page = await app({ language: 'pt' });
  assert.equal(page.run('getCategoryLabel("work")'), 'Trabalho');
  page.run('changeLanguage("fr")');
  assert.equal(page.run('getCategoryLabel("study")'), 'Études');
  assert.equal(page.run('document.querySelector("#task-category option[value=study]").textContent'), 'Études');
});

test('a template keeps the task settings and fills the form; an indefinite one gets 25 minutes', async () => {
  const page = await app({
    state: {
      goals: [{ id: 'g_1', name: 'Goal' }],
      tasks: [
        { id: '1', name: 'Weekly review', mins: 0, category: 'study', priority: 'high', recur: 'fri', goalId: 'g_1', notes: 'Inbox to zero', completions: { x: true } },
        { id: '2', name: 'Plain', mins: 45, priority: 'normal', category: '' },
      ],
    },
  });
  page.run('saveTaskAsTemplate("1"); saveTaskAsTemplate("2"); saveTaskAsTemplate("404")');
  const templates = JSON.parse(page.run('LocalStore.getItem("sv_state")')).templates;
  assert.equal(templates.length, 2);
  assert.notEqual(templates[0].id, templates[1].id);
  const { id, createdAt, ...kept } = templates[0];
  assert.match(id, /^tpl_\d+$/);
  assert.equal(typeof createdAt, 'number');
  assert.deepEqual(kept, { name: 'Weekly review', mins: 0, category: 'study', priority: 'high', recur: 'fri', goalId: 'g_1', notes: 'Inbox to zero' });
  assert.equal('category' in templates[1], false, 'empty fields are left out');
  assert.deepEqual([page.toasts.at(-1).title, page.toasts.at(-1).msg], ['Template saved', '"Plain" saved as template.']);
  assert.deepEqual(page.run('[...document.querySelectorAll("#template-picker .tpl-load")].map((b) => b.textContent)'), ['Weekly review', 'Plain']);

  page.run('document.getElementById("task-priority").value = "low"');
  page.run(`document.querySelector("#template-picker .tpl-load").click()`);
  const form = page.run(`["task-input", "task-mins", "task-category", "task-priority", "task-recur", "inp-goal", "task-notes"]
    .map((id) => document.getElementById(id).value)`);
  assert.deepEqual(form, ['Weekly review', '25', 'study', 'high', 'fri', 'g_1', 'Inbox to zero']);
  assert.equal(page.run('document.getElementById("task-notes").classList.contains("hidden")'), false);
  assert.equal(page.run('document.activeElement.id'), 'task-input');
  assert.equal(page.toasts.at(-1).title, 'Template loaded');
  assert.equal(page.run('S.tasks.length'), 2, 'loading creates no task');
  // A template with empty choices leaves the current ones.
  page.run(`loadTaskTemplate(${JSON.stringify(templates[1].id)})`);
  assert.deepEqual(page.run('["task-mins", "task-category", "task-priority"].map((id) => document.getElementById(id).value)'), ['45', 'study', 'normal']);

  page.run(`document.querySelector("#template-picker .tpl-del").click()`);
  assert.equal(page.run('S.templates.length'), 1);
  page.run(`deleteTaskTemplate(${JSON.stringify(templates[1].id)})`);
  assert.equal(page.run('document.getElementById("template-picker").classList.contains("hidden")'), true);
});

test('a template of a custom-rule or date-range task brings its rule back into the form', async () => {
  const rule = { start: '2025-06-02', end: '2025-06-20', days: [1, 3] };
  const page = await app({ state: { tasks: [{ id: '7', name: 'Gym', mins: 60, recur: 'custom', customRecur: rule }] } });
  page.run('saveTaskAsTemplate("7")');
  assert.deepEqual(page.run('S.templates[0].customRecur'), rule);
  page.run('resetCustomRecurForm(); document.getElementById("task-recur").value = "once"');
  page.run('loadTaskTemplate(S.templates[0].id)');
  assert.equal(page.run('document.getElementById("task-recur").value'), 'custom');
  assert.deepEqual(page.run('getCustomRecurFromForm()'), rule);
  assert.equal(page.run('document.getElementById("custom-recur-panel").classList.contains("hidden")'), false);
});
