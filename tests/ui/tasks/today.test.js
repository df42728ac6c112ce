'use strict';
// The day list: order (pending then done, each in the ordering mode), header figures, day bar and
// display preferences, long days shown in pages, and dragging: the 4-pixel threshold, a drop on a
// day card, and reordering the whole stored list.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

async function app(state = {}, settings = {}, moreStubs = () => {}) {
  const data = { sv_state: { tasks: [], ...state }, sv_settings: { language: 'en', ...settings } };
  const page = loadPage({
    host: fakeHost({ store_get_all: () => data, store_set_all: () => true }),
    stubs: (w) => {
      w.showConfirm = () => {};
      moreStubs(w);
    },
  });
  await flush();
  page.clock.tick(50);
  page.doc = page.window.document;
  page.frame = () => page.clock.tick(16);
  page.names = () => [...page.doc.querySelectorAll('#task-list .task-row .task-name')].map((e) => e.textContent);
  return page;
}

const DAY = '2030-01-07';

test('the list shows pending then done, each sorted in the ordering mode, with its header figures', async () => {
  const tasks = [
    { id: '1', name: 'b-low', date: DAY, priority: 'low', mins: 5 },
    { id: '2', name: 'a-done-high', date: DAY, priority: 'high', completions: { [DAY]: true } },
    { id: '3', name: 'c-high', date: DAY, priority: 'high', mins: 0, scheduledTime: '10:00' },
    { id: '4', name: 'd-normal', date: DAY, mins: 480, scheduledTime: '08:00' },
    { id: '5', name: 'e-done-low', date: DAY, priority: 'low', completions: { [DAY]: true } },
    { id: '6', name: 'elsewhere', date: '2030-01-08' },
  ];
  const cases = [
    ['default', ['b-low', 'c-high', 'd-normal', 'a-done-high', 'e-done-low']],
    ['bottom_to_top', ['d-normal', 'c-high', 'b-low', 'e-done-low', 'a-done-high']],
    ['priority', ['c-high', 'd-normal', 'b-low', 'a-done-high', 'e-done-low']],
    ['time', ['d-normal', 'c-high', 'b-low', 'a-done-high', 'e-done-low']],
    ['duration', ['b-low', 'd-normal', 'c-high', 'a-done-high', 'e-done-low']],
    ['alpha', ['b-low', 'c-high', 'd-normal', 'a-done-high', 'e-done-low']],
  ];
  for (const [mode, expected] of cases) {
    const page = await app({ tasks, selectedDay: DAY }, { taskSort: mode });
    assert.deepEqual(page.names(), expected, mode);
  }
  const page = await app({ tasks, selectedDay: DAY });
  const $ = (id) => page.doc.getElementById(id);
  assert.equal($('today-count').textContent, '2/5');
  assert.equal($('today-title').textContent, 'Monday, Jan 7');
  assert.equal($('today-progress').querySelector('.today-progress-fill').style.width, '40%');
  assert.ok($('today-empty').classList.contains('hidden'));
  assert.match($('today-daybar').textContent, /Today.*Mon, Jan 7/);
  assert.equal(page.doc.querySelector('#task-list .task-row').className, 'task-row priority-low');
  assert.deepEqual([...page.doc.querySelectorAll('#task-list .task-row')].filter((r) => r.classList.contains('done')).length, 2);

  // The back button returns to today; a day without items shows only the empty text.
  $('today-daybar').querySelector('[data-action="back-today"]').click();
  page.frame();
  assert.equal(page.run('S.selectedDay'), null);
  assert.equal($('today-title').textContent, 'Today');
  assert.equal($('today-count').textContent, '');
  assert.ok($('task-list').classList.contains('hidden'));
  assert.ok(!$('today-empty').classList.contains('hidden'));
  assert.equal($('today-progress').querySelector('.today-progress-fill').style.width, '0%');
});

test('the day bar follows the active day and a redraw of the same day keeps its buttons (and the focus on them)', async () => {
  const page = await app({ tasks: [{ id: '1', name: 'T', date: DAY }], selectedDay: DAY });
  const bar = page.doc.getElementById('today-daybar');
  const back = bar.querySelector('[data-action="back-today"]');
  back.focus();
  page.run('renderToday()');
  assert.equal(bar.querySelector('[data-action="back-today"]'), back);
  assert.equal(page.doc.activeElement, back);
  page.run('selectDayFromWeek("2030-01-08")');
  page.frame();
  assert.match(bar.textContent, /Tue, Jan 8/);
});

test('display preferences: durations, badges, hover lift and the progress bar', async () => {
  const tasks = [{ id: '1', name: 'T', date: DAY, category: 'work', recur: 'once', mins: 0, priority: 'high' }];
  const badges = (page) => [...page.doc.querySelectorAll('#task-list .badge, #task-list .cat-badge')].map((b) => b.textContent);
  let page = await app({ tasks, selectedDay: DAY });
  assert.deepEqual(badges(page), ['Work', 'urgent', '0m']);
  assert.ok(!page.doc.getElementById('task-list').classList.contains('no-hover-glow'));
  page = await app({ tasks, selectedDay: DAY }, { showTaskDuration: false, showTaskBadges: false, taskHoverGlow: false, showDailyProgress: false });
  assert.deepEqual(badges(page), ['urgent']);
  assert.ok(page.doc.getElementById('task-list').classList.contains('no-hover-glow'));
  assert.ok(page.doc.getElementById('today-progress').classList.contains('hidden'));
});

test('a long day draws one page of rows and the rest on demand', async () => {
  const tasks = Array.from({ length: 320 }, (_, i) => ({ id: 't' + i, name: 'Task ' + i, date: DAY }));
  const page = await app({ tasks, selectedDay: DAY });
  const pageSize = page.run('TODAY_PAGE_SIZE');
  assert.equal(page.names().length, pageSize);
  const more = page.doc.querySelector('#task-list [data-action="show-more"]');
  assert.equal(more.textContent, `Show ${320 - pageSize} more`);
  more.click();
  page.frame();
  assert.equal(page.names().length, 2 * pageSize);
  for (let i = 0; i < 20 && page.doc.querySelector('#task-list [data-action="show-more"]'); i++) {
    page.doc.querySelector('#task-list [data-action="show-more"]').click();
    page.frame();
  }
  assert.equal(page.names().length, 320);
  assert.equal(page.doc.querySelector('#task-list [data-action="show-more"]'), null);
  assert.equal(page.doc.getElementById('today-count').textContent, '0/320');
});

test('the next page is drawn when the list scrolls near its end, once per approach', async () => {
  // The browser reports the "show more" button nearing the visible part; jsdom has no observer.
  const watched = [];
  const stubObserver = (w) => {
    w.IntersectionObserver = class {
      constructor(callback, options) {
        this.callback = callback;
        this.options = options;
        this.targets = new Set();
        watched.push(this);
      }
      observe(el) { this.targets.add(el); }
      disconnect() { this.targets.clear(); }
      near() { this.callback([...this.targets].map((target) => ({ target, isIntersecting: true }))); }
    };
  };
  const tasks = Array.from({ length: 50 }, (_, i) => ({ id: 't' + i, name: 'Task ' + i, date: DAY }));
  const page = await app({ tasks, selectedDay: DAY }, {}, stubObserver);
  const pageSize = page.run('TODAY_PAGE_SIZE');
  assert.equal(watched.length, 1);
  assert.equal(watched[0].options.root, page.doc.getElementById('task-list'), 'the list scrolls itself');
  assert.match(watched[0].options.rootMargin, /^0px 0px \d+px 0px$/);
  const [button] = watched[0].targets;
  assert.equal(button.getAttribute('data-action'), 'show-more');
  watched[0].near();
  page.frame();
  assert.equal(page.names().length, 2 * pageSize);
  watched[0].near();
  page.frame();
  assert.equal(page.names().length, 50);
  assert.equal(watched[0].targets.size, 0, 'nothing left to watch once the day is whole');
});

test('reordering works on the whole stored list and returns the list to the manual order', async () => {
  const tasks = [
    { id: 'a', name: 'A', date: DAY },
    { id: 'x', name: 'X other day', date: '2030-01-09' },
    { id: 'b', name: 'B', date: DAY },
    { id: 'y', name: 'Y other day', date: '2030-01-09' },
    { id: 'c', name: 'C', date: DAY },
  ];
  const page = await app({ tasks, selectedDay: DAY }, { taskSort: 'alpha' });
  const ids = () => page.run('S.tasks.map((x) => x.id).join("")');
  assert.equal(page.run('reorderTask("c", "a", false)'), true);
  assert.equal(ids(), 'caxby');
  assert.equal(page.run('settings.taskSort'), 'default');
  assert.equal(JSON.parse(page.run('LocalStore.getItem("sv_settings")')).taskSort, 'default');
  assert.equal(page.run('reorderTask("c", "b", true)'), true);
  assert.equal(ids(), 'axbcy', 'after B, and the other days keep their relative order');
  page.frame();
  assert.deepEqual(page.names(), ['A', 'B', 'C']);
  for (const [from, to] of [['c', 'gone'], ['gone', 'a'], ['a', 'a'], ['a', 'r:r1:s1']]) {
    assert.equal(page.run(`reorderTask(${JSON.stringify(from)}, ${JSON.stringify(to)}, false)`), false, `${from} -> ${to}`);
  }
  assert.equal(ids(), 'axbcy');
});

test('dragging: under 4 pixels is a click; a drop on a card moves; a drop on a row reorders', async () => {
  const probe = await app();
  const [mon, tue] = probe.run('getWeekDays(0).map(fmtDate)');
  const page = await app({
    selectedDay: mon,
    tasks: [
      { id: 'a', name: 'A', date: mon, recur: 'once' },
      { id: 'b', name: 'B', recur: 'daily', createdAt: mon, completions: { '2020-01-01': true } },
    ],
  }, { weekView: 'clean' });
  const w = page.window;
  const d = page.doc;
  let under = null;
  d.elementFromPoint = () => under;
  const fire = (target, type, x, y) => target.dispatchEvent(new w.MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y, button: 0 }));
  const row = (id) => d.querySelector(`#task-list .task-row[data-task-id="${id}"]`);

  // Three pixels: a click, nothing changes and no ghost appears.
  fire(row('b').querySelector('.task-name'), 'pointerdown', 100, 100);
  fire(w, 'pointermove', 102, 102);
  assert.equal(d.querySelector('.vesk-drag-ghost'), null);
  under = d.getElementById('dc-' + tue);
  fire(w, 'pointerup', 102, 102);
  assert.equal(page.run('S.tasks[1].recur'), 'daily');

  // Pressing on a button never starts a drag.
  fire(row('b').querySelector('.task-check'), 'pointerdown', 100, 100);
  fire(w, 'pointermove', 150, 150);
  assert.equal(d.querySelector('.vesk-drag-ghost'), null);
  fire(w, 'pointerup', 150, 150);

  // A drag from a week card that ends on that same card is a click: the task keeps its rule.
  page.run('renderWeekGrid()');
  const line = d.querySelector(`#dc-${mon} [data-task-id="b"]`);
  fire(line, 'pointerdown', 100, 100);
  under = d.querySelector('#dc-' + mon + ' .dc-head');
  fire(w, 'pointermove', 110, 100);
  fire(w, 'pointerup', 110, 100);
  assert.equal(page.run('S.tasks[1].recur'), 'daily');

  // A real drag onto Tuesday's card: a one-off there, completions kept, a toast.
  fire(row('b').querySelector('.task-name'), 'pointerdown', 100, 100);
  under = d.querySelector('#dc-' + tue + ' .dc-head');
  fire(w, 'pointermove', 110, 100);
  const ghost = d.querySelector('.vesk-drag-ghost');
  assert.equal(ghost.textContent, 'B');
  assert.ok(ghost.querySelector('.vesk-ghost-dot'));
  assert.ok(row('b').classList.contains('dragging'));
  assert.ok(d.getElementById('dc-' + tue).classList.contains('drag-over'));
  fire(w, 'pointerup', 110, 100);
  assert.equal(d.querySelector('.vesk-drag-ghost'), null);
  assert.equal(d.querySelector('.drag-over'), null);
  assert.deepEqual(page.run('[S.tasks[1].recur, S.tasks[1].date, S.tasks[1].completions["2020-01-01"]]'), ['once', tue, true]);
  assert.equal(page.toasts.at(-1).title, 'Task moved');
  assert.match(page.toasts.at(-1).msg, /^"B" ➔ \w+day, \w+ \d+$/);

  // Onto another row, below its middle: after it; the mode goes back to the manual order.
  page.run(`S.tasks[1].date = ${JSON.stringify(mon)}; settings.taskSort = 'alpha'; renderToday()`);
  const target = row('b');
  target.getBoundingClientRect = () => ({ top: 200, height: 40, bottom: 240, left: 0, right: 100, width: 100 });
  fire(row('a').querySelector('.task-name'), 'pointerdown', 10, 10);
  under = target.querySelector('.task-name');
  fire(w, 'pointermove', 10, 230);
  assert.ok(target.classList.contains('drop-after'));
  fire(w, 'pointerup', 10, 230);
  assert.deepEqual(page.run('[S.tasks.map((x) => x.id).join(""), settings.taskSort]'), ['ba', 'default']);

  // A task that vanished mid-drag shows no ghost and changes nothing.
  page.frame();
  fire(row('a').querySelector('.task-name'), 'pointerdown', 10, 10);
  page.run('S.tasks = S.tasks.filter((x) => x.id !== "a")');
  under = d.getElementById('dc-' + tue);
  fire(w, 'pointermove', 40, 40);
  assert.equal(d.querySelector('.vesk-drag-ghost'), null);
  fire(w, 'pointerup', 40, 40);
  assert.deepEqual(page.run('S.tasks.map((x) => x.date)'), [mon]);
});

test('a ticked row keeps its place for a second click, then joins the done rows', async () => {
  const tasks = ['A', 'B', 'C'].map((name, i) => ({ id: String(i + 1), name, date: DAY }));
  const page = await app({ tasks, selectedDay: DAY });
  const check = (name) => [...page.doc.querySelectorAll('#task-list .task-row')].find((r) => r.querySelector('.task-name').textContent === name).querySelector('.task-check');
  // A double-click on A's box: both clicks reach A (ticked, then unticked), never B.
  check('A').click();
  page.frame();
  assert.deepEqual(page.names(), ['A', 'B', 'C'], 'the ticked row stays under the pointer');
  page.clock.tick(120);
  check('A').click();
  page.frame();
  assert.deepEqual(page.run('S.tasks.map((x) => Object.keys(x.completions || {}).length)'), [0, 0, 0]);
  // A single tick moves to the done rows once the delay has passed ...
  check('B').click();
  page.frame();
  assert.deepEqual(page.names(), ['A', 'B', 'C']);
  page.clock.tick(1500);
  page.frame();
  assert.deepEqual(page.names(), ['A', 'C', 'B']);
  // ... or as soon as the pointer leaves the list.
  check('A').click();
  page.frame();
  assert.deepEqual(page.names(), ['A', 'C', 'B']);
  page.doc.getElementById('task-list').dispatchEvent(new page.window.Event('pointerleave'));
  page.frame();
  assert.deepEqual(page.names(), ['C', 'A', 'B']);
});

test('focus stays on a neighbour when its row goes, and never falls to the page', async () => {
  const tasks = ['A', 'B', 'C'].map((name, i) => ({ id: String(i + 1), name, date: DAY }));
  const page = await app({ tasks, selectedDay: DAY }, { confirmDelete: false });
  const row = (name) => [...page.doc.querySelectorAll('#task-list .task-row')].find((r) => r.querySelector('.task-name').textContent === name);
  row('B').querySelector('.task-delete').focus();
  row('B').querySelector('.task-delete').click();
  page.frame();
  assert.equal(page.doc.activeElement, row('C').querySelector('.task-check'), 'the next row takes the focus');
  row('C').querySelector('.task-delete').focus();
  row('C').querySelector('.task-delete').click();
  page.frame();
  assert.equal(page.doc.activeElement, row('A').querySelector('.task-check'), 'the last row goes: the one before');
  row('A').querySelector('.task-delete').focus();
  row('A').querySelector('.task-delete').click();
  page.frame();
  assert.equal(page.doc.activeElement, page.doc.getElementById('task-input'), 'an empty list: the name field');
});

test('the empty list offers the F hint and the start button', async () => {
  const page = await app({ tasks: [] });
  assert.equal(page.doc.getElementById('today-hint-focus').classList.contains('hidden'), false);
  assert.equal(page.doc.getElementById('today-focus-btn').classList.contains('hidden'), false);
});
