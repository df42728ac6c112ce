'use strict';
// The week grid: what each presentation shows for a day (counts, labels, progress), the order of a
// day's items, routine items and the filter, clicks and keys on the cards, and week navigation.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

async function app(state = {}, settings = {}) {
  const data = { sv_state: { tasks: [], ...state }, sv_settings: { language: 'en', ...settings } };
  const page = loadPage({
    host: fakeHost({ store_get_all: () => data, store_set_all: () => true }),
    stubs: (w) => {
      w.showConfirm = () => {};
    },
  });
  await flush();
  page.clock.tick(50);
  page.doc = page.window.document;
  page.card = (key) => page.doc.getElementById('dc-' + key);
  page.frame = () => page.clock.tick(16);
  return page;
}

const text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : null);
// A line as the words of its parts (tag, name, badges), whatever the spacing of the markup.
const line = (el) => [...el.querySelectorAll('.wk-tag, .wk-name, .wk-meta, .wk-del')].map(text).filter(Boolean).join(' ');

test('each presentation shows its counts, labels and progress for a day', async () => {
  const probe = await app();
  const [mon, tue, wed] = probe.run('getWeekDays(0).map(fmtDate)');
  const tasks = [
    { id: 'a', name: 'Alpha', date: mon, category: 'work', mins: 30, scheduledTime: '09:00', completions: { [mon]: true } },
    { id: 'b', name: 'Beta', date: mon, mins: 0, subtasks: [{ id: 'st_1', name: 'Sub', done: false }] },
    { id: 'c', name: 'Gamma', recur: 'mon', createdAt: mon, category: 'study', mins: 90 },
    { id: 'd', name: 'Delta', date: tue, completions: { [tue]: true } },
  ];
  const cases = [
    // mode, Monday body, Monday head, Tuesday body, Wednesday body
    ['count', { pill: '3', pillText: '3 tasks', note: '(1 done)' }, '1/3', { pill: '✓', pillText: '1 task', note: '✓ All completed' }, { pill: '·', pillText: '0 tasks', note: null }],
    ['clean', ['Beta', 'Study Gamma', 'Work Alpha'], '1/3'],
    ['compact', ['Beta', 'Study Gamma Mon 1h 30m', 'Work Alpha 09:00 30m'], '1/3'],
    ['full', ['Beta ×', 'Study Gamma Mon 1h 30m ×', 'Work Alpha 09:00 30m ×'], '1/3'],
  ];
  for (const [mode, monBody, monCount, tueBody, wedBody] of cases) {
    const page = await app({ tasks }, { weekView: mode });
    assert.ok(page.doc.getElementById('week-days').classList.contains('wv-' + mode), mode);
    const card = page.card(mon);
    assert.equal(text(card.querySelector('.dc-count')), monCount, mode);
    if (mode === 'count') {
      for (const [key, want] of [[mon, monBody], [tue, tueBody], [wed, wedBody]]) {
        const c = page.card(key);
        assert.deepEqual({
          pill: text(c.querySelector('.wk-pill-icon')),
          pillText: text(c.querySelector('.wk-pill-text')),
          note: text(c.querySelector('.wk-count-note')),
        }, want, key);
      }
      assert.equal(card.querySelector('.dc-bar, .dc-dots'), null, 'no progress in count mode');
      continue;
    }
    const rows = [...card.querySelectorAll(mode === 'full' ? '.wk-row' : '.wk-item')].map(line);
    assert.deepEqual(rows, monBody, mode);
    if (mode === 'full') {
      assert.deepEqual([...card.querySelectorAll('.dc-dot')].map((d) => d.classList.contains('done')), [false, false, true]);
      assert.deepEqual([...card.querySelectorAll('.wk-sub')].map(text), ['Sub']);
    } else {
      assert.equal(card.querySelector('.dc-bar-fill').style.width, '33%');
    }
  }
  // A day without items says so in every presentation but "count".
  const page = await app({}, { weekView: 'compact' });
  assert.equal(text(page.card(mon).querySelector('.dc-empty')), 'No tasks');
  assert.equal(page.card(mon).querySelector('.dc-bar'), null);
});

test('a day orders pending before done, timed by time, timed before untimed, else stored order', async () => {
  const page = await app();
  const order = page.run(`S.tasks = [
      { id: '1', name: 'late', date: '2030-01-07', scheduledTime: '18:00' },
      { id: '2', name: 'plain1', date: '2030-01-07' },
      { id: '3', name: 'done-early', date: '2030-01-07', scheduledTime: '07:00', completions: { '2030-01-07': true } },
      { id: '4', name: 'early', date: '2030-01-07', scheduledTime: '08:00' },
      { id: '5', name: 'plain2', date: '2030-01-07' },
      { id: '6', name: 'done-plain', date: '2030-01-07', completions: { '2030-01-07': true } },
    ];
    weekDayModel('2030-01-07', '', true).items.map((x) => x.name)`);
  assert.deepEqual(order, ['early', 'late', 'plain1', 'plain2', 'done-early', 'done-plain']);
  // Week cards hold a bounded number of lines and point to the rest.
  page.run(`S.selectedDay = '2030-01-07'; S.weekOffset = weeksFromCurrentWeek(new Date(2030, 0, 7, 12));
    for (let i = 0; i < 20; i++) S.tasks.push({ id: 'm' + i, name: 'more' + i, date: '2030-01-07' });
    renderWeekGrid()`);
  const card = page.card('2030-01-07');
  assert.equal(card.querySelectorAll('.wk-item').length, 12);
  assert.equal(text(card.querySelector('.dc-more')), '+14 more');
  assert.equal(text(card.querySelector('.dc-count')), '2/26');
});

test('routine items: never "_self" in the week, always in the day list, and none when hidden', async () => {
  const routines = [
    { id: 'r1', name: 'Morning', color: '#22c55e', days: [], tasks: [{ id: 's1', name: 'Stretch', duration: 5 }], completions: {} },
    { id: 'r2', name: 'Journal', days: [], tasks: [], completions: {} },
  ];
  const page = await app({ routines, tasks: [{ id: 't', name: 'Task', recur: 'daily' }] }, { weekView: 'clean' });
  const todayKey = page.run('today()');
  assert.deepEqual([...page.card(todayKey).querySelectorAll('.wk-item')].map(line), ['Morning Stretch', 'Task']);
  assert.equal(page.card(todayKey).querySelector('.wk-item').title, '[Morning] Stretch');
  assert.deepEqual([...page.doc.querySelectorAll('#task-list .task-name')].map(text), ['Stretch', 'Journal', 'Task']);
  // A routine name finds its items in the week only.
  page.run('filterTasks("morn")');
  page.clock.tick(70);
  assert.deepEqual([...page.card(todayKey).querySelectorAll('.wk-item')].map(line), ['Morning Stretch']);
  assert.deepEqual([...page.doc.querySelectorAll('#task-list .task-name')].map(text), []);
  page.run('clearTaskFilter(); settings.weekShowRoutines = false; renderAll()');
  page.frame();
  assert.deepEqual([...page.card(todayKey).querySelectorAll('.wk-item')].map(line), ['Task']);
  assert.deepEqual([...page.doc.querySelectorAll('#task-list .task-name')].map(text), ['Task']);
});

test('the filter matches a category id in any language but not a custom category name', async () => {
  const page = await app({
    tasks: [
      { id: '1', name: 'Report', recur: 'daily', category: 'work' },
      { id: '2', name: 'Tulips', recur: 'daily', category: 'c_1' },
      { id: '3', name: 'Call', recur: 'daily', notes: 'about WORK hours' },
      { id: '4', name: 'Plan', recur: 'daily', subtasks: [{ id: 'st_1', name: 'Homework' }] },
    ],
  }, { language: 'pt', customCategories: [{ id: 'c_1', name: 'Work', color: '#ff0000' }] });
  page.run('filterTasks("  WORK ")');
  page.clock.tick(40);
  assert.equal(page.doc.querySelectorAll('#task-list .task-row').length, 4, 'nothing happens before 50 ms');
  page.clock.tick(30);
  const key = page.run('today()');
  assert.deepEqual([...page.doc.querySelectorAll('#task-list .task-name')].map(text), ['Report', 'Call', 'Plan']);
  assert.equal(text(page.card(key).querySelector('.dc-count')), '0/3');
  assert.equal(page.doc.getElementById('today-filter-clear').classList.contains('hidden'), true, 'the field itself is empty');
});

test('clicks on a card: a line toggles on that card\'s day, the card selects its day, today is null', async () => {
  const probe = await app();
  const [mon, tue] = probe.run('getWeekDays(0).map(fmtDate)');
  const page = await app({
    tasks: [{ id: 'd', name: 'Daily', recur: 'daily', createdAt: mon, completions: { [mon]: true } }],
  }, { weekView: 'clean' });
  const click = (el) => el.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }));
  page.run(`S.selectedDay = ${JSON.stringify(tue)}`);
  click(page.card(mon).querySelector('.wk-item'));
  page.frame();
  assert.deepEqual(page.run('S.tasks[0].completions'), {}, 'reopened on Monday, not on the active day');
  assert.equal(page.run('S.selectedDay'), tue, 'a line does not select its day');
  click(page.card(mon).querySelector('.dc-head'));
  page.frame();
  assert.equal(page.run('S.selectedDay'), mon === page.run('today()') ? null : mon);
  assert.ok(page.card(mon).classList.contains('selected'));
  const todayKey = page.run('today()');
  click(page.card(todayKey));
  page.frame();
  assert.equal(page.run('S.selectedDay'), null);
  assert.ok(page.doc.getElementById('today-daybar').classList.contains('hidden'));
  assert.equal(page.doc.getElementById('today-daybar').textContent, '');
});

test('keyboard: arrows move between days, Enter opens a day, Space ticks an item', async () => {
  const page = await app({ tasks: [{ id: 'd', name: 'Daily', recur: 'daily', createdAt: '2020-01-01' }] }, { weekView: 'compact' });
  const keys = page.run('getWeekDays(0).map(fmtDate)');
  const press = (el, key) => el.dispatchEvent(new page.window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  const todayKey = page.run('today()');
  const start = page.card(todayKey);
  assert.equal(start.getAttribute('tabindex'), '0', 'Tab enters the week on the active day');
  assert.equal(page.doc.querySelectorAll('.day-card[tabindex="0"]').length, 1);
  start.focus();
  const i = keys.indexOf(todayKey);
  const other = keys[i === 0 ? 1 : i - 1];
  press(start, i === 0 ? 'ArrowDown' : 'ArrowUp');
  assert.equal(page.doc.activeElement, page.card(other));
  assert.equal(page.card(other).querySelector('.wk-item').getAttribute('tabindex'), '0', 'its items follow it in the Tab order');
  assert.equal(start.querySelector('.wk-item').getAttribute('tabindex'), '-1');
  press(page.card(other), 'Enter');
  page.frame();
  assert.equal(page.run('S.selectedDay'), other);
  assert.equal(page.doc.activeElement, page.card(other), 'the focus survives the redraw');
  const item = page.card(other).querySelector('.wk-item');
  item.focus();
  press(item, ' ');
  page.frame();
  assert.equal(page.run(`isCompleted(S.tasks[0], ${JSON.stringify(other)})`), true);
  assert.equal(page.doc.activeElement.getAttribute('data-item-id'), 'd');
  // PageDown changes the week and the focus stays on a day card of the new week.
  page.card(other).focus();
  press(page.card(other), 'PageDown');
  page.frame();
  assert.equal(page.run('S.weekOffset'), 1);
  assert.ok(page.doc.activeElement.classList.contains('day-card'), 'focus is not lost to the page');
  // ... on the same weekday, seven days on (a Saturday leads to the next Saturday), and back.
  const [oy, om, od] = other.split('-').map(Number);
  const plus7 = page.run(`fmtDate(new Date(${oy}, ${om - 1}, ${od + 7}, 12))`);
  assert.equal(page.doc.activeElement.getAttribute('data-date'), plus7);
  press(page.doc.activeElement, 'PageUp');
  page.frame();
  assert.equal(page.doc.activeElement.getAttribute('data-date'), other);
});

test('a damaged selected day never becomes a completion key, and weeks stop at the limit', async () => {
  for (const bad of ['garbage', '2030-02-31', 42]) {
    const page = await app({ selectedDay: bad, tasks: [{ id: 'o', name: 'One', recur: 'daily', createdAt: '2020-01-01' }] });
    assert.equal(page.run('activeDayKey()'), page.run('today()'), String(bad));
    page.run('toggleTaskDate("o", activeDayKey())');
    assert.deepEqual(page.run('Object.keys(S.tasks[0].completions)'), [page.run('today()')]);
  }
  const page = await app({ weekOffset: 2600 });
  page.run('shiftWeek(1)');
  assert.equal(page.run('S.weekOffset'), 2600);
  page.run('shiftWeek(-1)');
  assert.equal(page.run('S.weekOffset'), 2599);
});

test('choosing a month whose 1st ends a week shows that week and keeps the month chosen', async () => {
  // 1 August 2027 is a Sunday: the week shown runs from 26 July, yet the picker must keep August.
  const page = await app();
  const choose = (id, value) => page.run(`(() => {
    const box = document.querySelector('.custom-dropdown[data-select-id="${id}"]');
    box.querySelector('.cd-trigger').click();
    document.querySelector('.cd-menu.cd-open .cd-option[data-value="${value}"]').click();
  })()`);
  choose('week-year-select', '2027');
  page.frame();
  choose('week-month-select', '7');
  page.frame();
  const shown = page.run('getWeekDays(S.weekOffset).map(fmtDate)');
  assert.deepEqual([shown[0], shown[6]], ['2027-07-26', '2027-08-01']);
  assert.equal(page.doc.getElementById('week-month-select').value, '7');
  assert.equal(page.doc.getElementById('week-year-select').value, '2027');
  assert.equal(text(page.doc.querySelector('.custom-dropdown[data-select-id="week-month-select"] .cd-label')), 'Aug');
  // Moving on to another week shows that week's own month again.
  page.run('shiftWeek(-1)');
  page.frame();
  assert.equal(page.doc.getElementById('week-month-select').value, '6');
});

test('week navigation keeps the active day; the pickers and goToDay find the right week', async () => {
  const page = await app();
  page.run('S.selectedDay = "2001-02-03"; shiftWeek(-1); shiftWeek(-1); shiftWeek(1)');
  page.frame();
  assert.equal(page.run('S.weekOffset'), -1);
  assert.equal(page.run('S.selectedDay'), '2001-02-03');
  assert.equal(text(page.doc.getElementById('week-title')), 'Last week');
  const first = page.run('fmtDate(getWeekDays(-1)[0])');
  assert.equal(page.doc.querySelectorAll('.day-card')[0].id, 'dc-' + first);

  // The month and year choices show the shown week's first day; choosing jumps to that month.
  const [y, m] = first.split('-').map(Number);
  assert.equal(page.doc.getElementById('week-month-select').value, String(m - 1));
  assert.equal(page.doc.getElementById('week-year-select').options.length, 11);
  page.run(`document.getElementById('week-year-select').value = '${y + 2}'; jumpToWeekFromPicker()`);
  page.frame();
  const shown = page.run('getWeekDays(S.weekOffset).map(fmtDate)');
  const target = `${y + 2}-${String(m).padStart(2, '0')}-01`;
  assert.ok(shown[0] <= target && target <= shown[6], `${target} in ${shown}`);
  assert.equal(page.run('S.selectedDay'), '2001-02-03');

  page.run('goToCurrentWeek()');
  assert.deepEqual(page.run('[S.weekOffset, S.selectedDay]'), [0, null]);

  // goToToday leaves a past week shown; goToDay with Sunday weeks shows the week that starts on it.
  page.run('shiftWeek(-1); shiftWeek(-1); shiftWeek(-1); goToToday()');
  assert.deepEqual(page.run('[S.weekOffset, S.selectedDay]'), [-3, null]);
  page.run('settings.firstDayOfWeek = "sun"');
  const sunday = page.run('(() => { const d = new Date(); d.setDate(d.getDate() + 7 * 5 + (7 - d.getDay()) % 7); return fmtDate(d); })()');
  page.run(`goToDay(${JSON.stringify(sunday)})`);
  page.frame();
  assert.equal(page.run('S.selectedDay'), sunday);
  assert.equal(page.doc.querySelectorAll('.day-card')[0].id, 'dc-' + sunday);
  assert.ok(page.card(sunday).classList.contains('selected'));
});

test('time progress spans local day, month and year', async () => {
  const page = await app();
  const p = page.run('timeProgress(new Date(2024, 1, 15, 12, 0, 0))');
  assert.equal(p.day, 50);
  assert.equal(Math.round(p.month * 100) / 100, Math.round(((14.5 / 29) * 100) * 100) / 100);
  assert.equal(Math.floor(p.year), Math.floor(((31 + 14.5) / 366) * 100));
  assert.deepEqual(page.run('timeProgress(new Date(2023, 11, 31, 23, 59, 59, 999))').year > 99.99, true);
  page.run('updateTimeProgress()');
  assert.match(page.doc.getElementById('tprog-year-val').textContent, /^\d{1,3}%$/);
});

test('the time-progress bars touch the document only when what they show changes', async () => {
  const page = await app();
  const { fixNow } = require('../helpers/load-ui');
  fixNow(page.window, '2024-02-15T12:00:00');
  page.run('updateTimeProgress()');
  const mutations = [];
  new page.window.MutationObserver((list) => mutations.push(...list)).observe(page.doc.getElementById('time-progress'), {
    attributes: true, childList: true, subtree: true, characterData: true,
  });
  for (let i = 0; i < 30; i++) page.run('updateTimeProgress()');
  await flush();
  assert.equal(mutations.length, 0, 'the same moment changes nothing');
  fixNow(page.window, '2024-02-15T12:02:00'); // a tenth of a percent of the day later
  page.run('updateTimeProgress()');
  await flush();
  assert.ok(mutations.length >= 1);
  assert.equal(page.doc.getElementById('tprog-day-fill').style.width, '50.1%');
});

test('the bars sleep until the next tenth of a percent or whole percent, and a new day resets them', async () => {
  const page = await app();
  const { fixNow } = require('../helpers/load-ui');
  const shown = () => ['day', 'month', 'year'].map((k) =>
    page.doc.getElementById(`tprog-${k}-fill`).style.width + ' ' + page.doc.getElementById(`tprog-${k}-val`).textContent).join(' | ');
  const cases = [
    // now, the next change (local time)
    ['2024-02-15T12:00:00', '2024-02-15T12:00:43.200'], // the day's width at 50.05%
    ['2024-02-15T12:14:00', '2024-02-15T12:14:24.000'], // the day's label at 51% comes before 51.05%
    ['2024-12-31T23:59:59.990', '2025-01-01T00:00:00'], // the day, month and year all end
  ];
  for (const [now, expected] of cases) {
    fixNow(page.window, now);
    page.run('updateTimeProgress()');
    const before = shown();
    const next = page.run(`nextTimeProgressChange(new Date(${JSON.stringify(now)}))`);
    assert.equal(next, new Date(expected).getTime(), now);
    fixNow(page.window, next - 10);
    page.run('updateTimeProgress()');
    assert.equal(shown(), before, `${now}: nothing changes before that moment`);
    fixNow(page.window, next + 5);
    page.run('updateTimeProgress()');
    assert.notEqual(shown(), before, `${now}: something changes at it`);
  }
});

test('a tick redraws only the changed row and card, in place; the others are untouched', async () => {
  const probe = await app();
  const [mon, tue] = probe.run('getWeekDays(0).map(fmtDate)');
  const page = await app({
    selectedDay: mon,
    tasks: [
      { id: 'a', name: 'Alpha', date: mon },
      { id: 'b', name: 'Beta', date: mon },
      { id: 'c', name: 'Gamma', date: tue },
    ],
  });
  page.frame();
  const row = (id) => page.doc.querySelector(`#task-list .task-row[data-task-id="${id}"]`);
  const before = { a: row('a'), b: row('b'), tue: page.card(tue), mon: page.card(mon) };
  page.run(`toggleTaskDate('a', '${mon}')`);
  page.frame();
  assert.equal(row('b'), before.b, 'an unchanged row keeps its element');
  assert.equal(page.card(tue), before.tue, 'an unchanged card keeps its element');
  assert.equal(row('a'), before.a, 'the ticked row is brought up to date in place');
  assert.ok(row('a').classList.contains('done'));
  assert.equal(page.card(mon), before.mon);
  assert.ok(page.card(mon).querySelector('[data-item-id="a"].done'), 'its card shows the tick');
  const order = [...page.doc.querySelectorAll('#task-list .task-row')].map((r) => r.getAttribute('data-task-id'));
  assert.deepEqual(order, ['b', 'a'], 'the done row moves below the pending one');
  assert.equal(page.doc.querySelectorAll('.day-card').length, 7);
});

test('another week takes its looks at once; a change within the week keeps its transitions', async () => {
  const page = await app({ tasks: [{ id: 'd', name: 'Daily', recur: 'daily', createdAt: '2020-01-01' }] });
  const box = page.doc.getElementById('week-days');
  page.run('shiftWeek(1)');
  page.frame();
  assert.ok(box.classList.contains('wk-paging'), 'no bar slides from last week\'s figure');
  page.frame();
  page.clock.tick(1);
  assert.ok(!box.classList.contains('wk-paging'), 'the next change animates again');
  page.run('toggleTaskDate("d", getWeekDays(S.weekOffset).map(fmtDate)[0])');
  page.frame();
  assert.ok(!box.classList.contains('wk-paging'));
});

test('paging to a week of the same habits keeps their rows; only what changed is redrawn', async () => {
  const probe = await app();
  const mon = probe.run('getWeekDays(0).map(fmtDate)[0]');
  const page = await app({
    tasks: [
      { id: 'h1', name: 'Read', recur: 'daily', createdAt: '2020-01-01' },
      { id: 'h2', name: 'Walk', recur: 'daily', createdAt: '2020-01-01', completions: { [mon]: true } },
      { id: 'once', name: 'Dentist', date: mon },
    ],
  });
  page.frame();
  const rowOf = (slot, id) => page.doc.querySelectorAll('.day-card')[slot].querySelector(`[data-item-id="${id}"]`);
  const before = { read: rowOf(0, 'h1'), walk: rowOf(0, 'h2'), card: page.doc.querySelector('.day-card'), wedRead: rowOf(2, 'h1') };
  page.run('shiftWeek(1)');
  page.frame();
  const card = page.doc.querySelector('.day-card');
  assert.equal(card, before.card, 'Monday\'s card is brought up to date in place');
  assert.equal(card.getAttribute('data-date'), page.run('getWeekDays(1).map(fmtDate)[0]'));
  assert.equal(rowOf(0, 'h1'), before.read, 'a habit shown in both weeks keeps its row');
  assert.equal(rowOf(2, 'h1'), before.wedRead);
  assert.equal(rowOf(0, 'once'), null, 'a task of last week only is gone');
  assert.notEqual(rowOf(0, 'h2'), null);
  assert.ok(!rowOf(0, 'h2').classList.contains('done'), 'a habit done last Monday is pending on this one');
  assert.deepEqual([...card.querySelectorAll('.wk-name')].map(text), ['Read', 'Walk']);
  assert.equal(text(card.querySelector('.dc-count')), '0/2');
  page.run('shiftWeek(-1)');
  page.frame();
  const names = [...page.doc.querySelector('.day-card').querySelectorAll('.wk-name')].map(text);
  assert.deepEqual([...names].sort(), ['Dentist', 'Read', 'Walk']);
  assert.equal(names[2], 'Walk', 'done last');
  assert.ok(rowOf(0, 'h2').classList.contains('done'));
});

test('choosing another day redraws no row; the Tab stop follows the current card', async () => {
  const page = await app({ tasks: [{ id: 'd', name: 'Daily', recur: 'daily', createdAt: '2020-01-01' }] }, { weekView: 'compact' });
  const keys = page.run('getWeekDays(0).map(fmtDate)');
  const rows = () => keys.map((k) => page.card(k).querySelector('[data-item-id="d"]'));
  const stops = () => keys.filter((k) => page.card(k).querySelector('[data-kb]').getAttribute('tabindex') === '0');
  const before = rows();
  const other = keys.find((k) => k !== page.run('today()'));
  assert.deepEqual(stops(), [page.run('today()')]);
  page.card(other).querySelector('.dc-head').dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }));
  page.frame();
  assert.ok(page.card(other).classList.contains('selected'));
  assert.deepEqual(rows(), before, 'every row keeps its element');
  assert.deepEqual(stops(), [other], 'only the chosen card\'s items take the Tab key');
  assert.equal(page.doc.querySelectorAll('.day-card[tabindex="0"]').length, 1);
  assert.equal(page.card(other).getAttribute('tabindex'), '0');
});

test('a tag is made readable on the theme\'s own surface, read again when the theme changes', async () => {
  const page = await app({ tasks: [{ id: 'p', name: 'Shop', category: 'personal', recur: 'daily', createdAt: '2020-01-01' }] });
  const tag = () => page.card(page.run('today()')).querySelector('.wk-tag').getAttribute('style');
  const onDark = tag();
  page.run('applyTheme("light"); renderWeekGrid()');
  const onLight = tag();
  assert.notEqual(onLight, onDark, 'amber is darkened on a light card');
  assert.equal(onLight, `color:${page.run('readableColorOn("#f59e0b", themeColor("--s2", ""))')}`);
  page.run('applyTheme("dark"); renderWeekGrid()');
  assert.equal(tag(), onDark);
});

test('switching presentations or weeks in place draws what a fresh page draws', async () => {
  const probe = await app();
  const [mon, tue] = probe.run('getWeekDays(0).map(fmtDate)');
  const tasks = [
    { id: 'a', name: 'Alpha', date: mon, category: 'work', mins: 30, scheduledTime: '09:00', completions: { [mon]: true } },
    { id: 'b', name: 'Beta', date: mon, subtasks: [{ id: 'st_1', name: 'Sub', done: false }] },
    { id: 'h', name: 'Habit', recur: 'daily', createdAt: '2020-01-01', completions: { [tue]: true } },
  ];
  for (let i = 0; i < 14; i++) tasks.push({ id: 'm' + i, name: 'Many ' + i, date: tue });
  // The markup with each element's attributes in name order: a row brought up to date in place
  // may hold them in another order.
  const canon = (node) => node.nodeType !== 1 ? node.nodeValue
    : '<' + node.nodeName + [...node.attributes].map((a) => ` ${a.name}="${a.value}"`).sort().join('') + '>' + [...node.childNodes].map(canon).join('') + '</>';
  const grid = (page) => [...page.doc.getElementById('week-days').childNodes].map(canon).join('\n');
  const fresh = async (mode, week) => grid(await app({ tasks, weekOffset: week }, { weekView: mode }));
  const page = await app({ tasks }, { weekView: 'compact' });
  const steps = [['full', 0], ['count', 0], ['clean', 1], ['compact', 1], ['full', 0], ['compact', 0]];
  for (const [mode, week] of steps) {
    page.run(`settings.weekView = ${JSON.stringify(mode)}; S.weekOffset = ${week}; renderWeekGrid()`);
    assert.equal(grid(page), await fresh(mode, week), `${mode}, week ${week}`);
  }
});
