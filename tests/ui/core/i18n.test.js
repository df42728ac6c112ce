'use strict';
// Text lookup, catalog activation, the document markers and the language switch.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, loadPage, flush, evalIn } = require('../helpers/load-ui');

// i18n and the four catalogs only, as they stand before the state module picks a language.
function catalogsOnly() {
  const { window } = loadUi({ only: (src) => src.includes('i18n.js') || src.includes('core/events.js') || src.includes('locales/') });
  return { window, run: (code) => evalIn(window, code) };
}

test('after the four catalogs load, the last one (French) is active', () => {
  const { run } = catalogsOnly();
  assert.equal(run('getLocale()'), 'fr');
  assert.equal(run('t("nav_tasks")'), 'Tâches');
});

test('t: catalog text, fallback, key, placeholders', () => {
  const { run } = catalogsOnly();
  run('activateLocale("en")');
  const cases = [
    ['t("task_added")', 'Task added'],
    ['t("no_such_key", "Fallback")', 'Fallback'],
    ['t("no_such_key")', 'no_such_key'],
    ['t("")', ''],
    ['t("import_error_msg", { err: "x" })', 'Invalid file: x'],
    ['t("import_error_msg", {})', 'Invalid file: {err}'],
    ['t("import_error_msg", "ignored", { err: 3 })', 'Invalid file: 3'],
    ['t("no_such_key", "Hi {name}, {rest}", { name: "Ana" })', 'Hi Ana, {rest}'],
    ['t("no_such_key", { n: 1 })', 'no_such_key'],
    // Values go in as they are; escaping is the caller's business.
    ['t("import_error_msg", { err: "<b>" })', 'Invalid file: <b>'],
    // Names of the object prototype are not catalog entries.
    ['t("constructor")', 'constructor'],
    ['t("toString", "fb")', 'fb'],
  ];
  for (const [code, expected] of cases) assert.equal(run(code), expected, code);
  run('activateLocale("es")');
  assert.equal(run('t("task_added")'), 'Tarea añadida');
  assert.equal(run('t("import_error_msg", { err: "x" })'), 'Archivo no válido: x');
});

test('the double-defined keys read their final texts', () => {
  const { run } = catalogsOnly();
  run('activateLocale("en")');
  assert.equal(run('t("recur_once")'), 'Once');
  assert.equal(run('t("ctx_select_all")'), 'Select All');
});

test('tPlural: the form each language gives a count (French counts 0 and 1 alike; Portugal does not)', () => {
  const { run } = catalogsOnly();
  const say = (lang, key, n, vars) => {
    run(`activateLocale(${JSON.stringify(lang)})`);
    return run(`tPlural(${JSON.stringify(key)}, ${n}, ${JSON.stringify(vars)})`);
  };
  const cases = [
    ['en', 'picker_cycles_detail', { 0: '0 cycles', 1: '1 cycle', 2: '2 cycles', 5: '5 cycles', 21: '21 cycles' }],
    ['pt', 'goal_stats_active_days_count', { 0: '0 dias ativos por semana', 1: '1 dia ativo por semana', 2: '2 dias ativos por semana', 5: '5 dias ativos por semana' }],
    ['es', 'goal_task_completion_times', { 0: 'Completada 0 veces', 1: 'Completada 1 vez', 2: 'Completada 2 veces', 21: 'Completada 21 veces' }],
    ['fr', 'goal_stats_active_days_count', { 0: '0\u00a0jour actif par semaine', 1: '1\u00a0jour actif par semaine', 2: '2\u00a0jours actifs par semaine', 21: '21\u00a0jours actifs par semaine' }],
  ];
  for (const [lang, key, forms] of cases) {
    for (const [n, expected] of Object.entries(forms)) {
      const vars = { n: Number(n), count: Number(n) };
      assert.equal(say(lang, key, Number(n), vars), expected, `${lang} ${key} ${n}`);
    }
  }
  const day = { day: 'Monday', count: 1, done: 2, total: 3 };
  assert.equal(say('en', 'notif_day_start_msg', 1, day), 'Monday — 1 task planned for today');
  assert.equal(say('pt', 'notif_day_transition_msg', 1, day), 'Monday — 1 tarefa para hoje (2/3 concluídas ontem)');
  // A language without the variant, a count that is no number, and a key no catalog holds.
  run('loadLocale("xx", { only_other: "{n} things" })');
  assert.equal(run('tPlural("only_other", 1, { n: 1 })'), '1 things');
  run('activateLocale("en")');
  assert.equal(run('tPlural("picker_cycles_detail", "many", { count: "?" })'), '? cycles');
  assert.equal(run('tPlural("no_such_key", 1, "{n} widgets", { n: 1 })'), '1 widgets');
  assert.equal(run('tPlural("", 1)'), '');
});

test('loadLocale fires "vesk-language-change" and defaults to English with an empty catalog', () => {
  const { window, run } = catalogsOnly();
  const seen = [];
  window.document.addEventListener('vesk-language-change', () => seen.push(run('getLocale()')));
  run('loadLocale("pt", VESK_LOCALES.pt)');
  run('loadLocale()');
  assert.deepEqual(seen, ['pt', 'en']);
  assert.equal(run('t("nav_tasks")'), 'nav_tasks');
  assert.equal(run('getLocaleTag()'), 'en-US');
  run('loadLocale("pt", VESK_LOCALES.pt)');
  assert.equal(run('getLocaleTag()'), 'pt-PT');
});

test('_refreshStaticTexts fills every kind of marker and keeps icons', () => {
  const { window, run } = catalogsOnly();
  const doc = window.document;
  const box = doc.createElement('div');
  box.innerHTML = `
    <button id="b1" data-i18n="nav_tasks"><svg id="icon"></svg> Tarefas </button>
    <span id="b2" data-i18n="nav_notes"></span>
    <select><optgroup id="g" label="x" data-i18n="nav_goals"><option id="o" data-i18n="nav_routines">x</option></optgroup></select>
    <input id="i1" placeholder="x" data-i18n="nav_overview">
    <button id="a1" aria-label="x" data-i18n="nav_settings" data-i18n-attr="aria-label">•</button>
    <button id="tt" title="x" data-i18n-title="splitter_resize_title"></button>
    <div id="ed" data-placeholder="x" data-i18n-placeholder="main_empty_title"></div>
    <span id="nokey" data-i18n="no_such_key">Texto embutido</span>`;
  doc.body.appendChild(box);
  run('activateLocale("en"); _refreshStaticTexts()');
  const $ = (id) => doc.getElementById(id);
  assert.equal($('b1').textContent, ' Tasks ');
  assert.ok($('icon'), 'the icon before the label survives');
  assert.equal($('b2').textContent, 'Notes');
  assert.equal($('g').label, 'Goals');
  assert.equal($('o').textContent, 'Routines');
  assert.equal($('i1').getAttribute('placeholder'), 'Overview');
  assert.equal($('a1').getAttribute('aria-label'), 'Settings');
  assert.equal($('a1').textContent, '•');
  assert.equal($('tt').getAttribute('title'), 'Drag to resize the sidebar');
  assert.equal($('ed').getAttribute('data-placeholder'), 'Nothing planned for today');
  assert.equal($('nokey').textContent, 'Texto embutido', 'a key without text keeps the built-in text');
});

test('changeLanguage switches, stores the whole settings record and announces it', async () => {
  const page = loadPage({ withUi: true });
  page.clock.tick(10);
  await flush();
  page.run('changeLanguage("fr")');
  assert.equal(page.run('getLocale()'), 'fr');
  assert.equal(page.run('document.documentElement.lang'), 'fr');
  const stored = JSON.parse(page.run('LocalStore.getItem("sv_settings")'));
  assert.equal(stored.language, 'fr');
  assert.equal(stored.theme, 'dark', 'the whole record is written');
  assert.equal(page.run('document.getElementById("nav-tasks").textContent.trim()'), 'Tâches');
  const toast = page.window.document.querySelector('#toast-container .toast:last-child');
  assert.match(toast.textContent, /Langue/);
  assert.match(toast.textContent, /Français/);
});

test('changeLanguage ignores a language without a catalog', async () => {
  const page = loadPage({ withUi: true });
  page.clock.tick(10);
  await flush();
  page.run('changeLanguage("pt")');
  const before = page.run('LocalStore.getItem("sv_settings")');
  const toasts = page.run('document.querySelectorAll(".toast").length');
  page.run('changeLanguage("de"); setAppLanguage("__proto__")');
  assert.equal(page.run('getLocale()'), 'pt');
  assert.equal(page.run('settings.language'), 'pt');
  assert.equal(page.run('LocalStore.getItem("sv_settings")'), before);
  assert.equal(page.run('document.querySelectorAll(".toast").length'), toasts);
});

test('French and back to Portuguese leaves every marked element in Portuguese, icons intact', async () => {
  const page = loadPage({ withUi: true });
  page.clock.tick(10);
  await flush();
  const doc = page.window.document;
  const snapshot = () =>
    [...doc.querySelectorAll('[data-i18n]')].map((el) => [
      el.getAttribute('data-i18n'),
      el.getAttribute('data-i18n-attr') ? el.getAttribute(el.getAttribute('data-i18n-attr')) : el.textContent.trim(),
      el.querySelectorAll('svg').length,
    ]);
  page.run('changeLanguage("pt")');
  const pt = snapshot();
  for (const [key, text] of pt) assert.equal(text, page.run(`t(${JSON.stringify(key)})`), key);
  page.run('changeLanguage("fr")');
  const fr = snapshot();
  assert.notDeepEqual(fr, pt);
  assert.equal(page.run('document.getElementById("nav-notes").textContent.trim()'), 'Notes');
  page.run('changeLanguage("pt")');
  assert.deepEqual(snapshot(), pt);
});
