'use strict';
// The weekly hours calendar: which times it reads, the lanes of overlapping blocks (two, three,
// a chain), block heights and ranges, and the board it mounts (untimed row, routine items that
// stand for a whole routine left out, callbacks, scroll kept for the same week).
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi } = require('../helpers/load-ui');

const { window } = loadUi({ only: (src) => /core\/(i18n|utils|events)\.js|locales\/|tasks\/week-calendar\.js/.test(src) });
const cal = window.eval('VeskWeekCalendar');
const plain = (v) => JSON.parse(JSON.stringify(v));

test('minutes reads exactly HH:MM from 00:00 to 23:59', () => {
  const cases = [['00:00', 0], ['09:30', 570], ['23:59', 1439], ['9:30', null], ['24:00', null], ['12:60', null], ['', null], [undefined, null], [930, null], [' 09:30', null]];
  for (const [v, want] of cases) assert.equal(cal.minutes(v), want, String(v));
});

function lanes(items) {
  return plain(cal.layout(items)).map((e) => [e.task.name, e.start, e.end, e.displayEnd, e.column, e.columns]);
}

test('layout puts overlapping blocks side by side and touching ones in full width', () => {
  const cases = [
    ['two at 09:00', [{ name: 'short', scheduledTime: '09:00', mins: 30 }, { name: 'long', scheduledTime: '09:00', mins: 60 }],
      [['long', 540, 600, 600, 0, 2], ['short', 540, 570, 570, 1, 2]]],
    ['touching end to start', [{ name: 'a', scheduledTime: '09:00', mins: 60 }, { name: 'b', scheduledTime: '10:00', mins: 30 }],
      [['a', 540, 600, 600, 0, 1], ['b', 600, 630, 630, 0, 1]]],
    ['a chain of three', [{ name: 'a', scheduledTime: '09:00', mins: 90 }, { name: 'b', scheduledTime: '09:30', mins: 30 }, { name: 'c', scheduledTime: '10:15', mins: 15 }],
      [['a', 540, 630, 630, 0, 2], ['b', 570, 600, 600, 1, 2], ['c', 615, 630, 639, 1, 2]]],
    ['three at once', [{ name: 'a', scheduledTime: '08:00', mins: 60 }, { name: 'b', scheduledTime: '08:10', mins: 60 }, { name: 'c', scheduledTime: '08:20', mins: 60 }, { name: 'd', scheduledTime: '11:00' }],
      [['a', 480, 540, 540, 0, 3], ['b', 490, 550, 550, 1, 3], ['c', 500, 560, 560, 2, 3], ['d', 660, 690, 690, 0, 1]]],
    ['late, short, without duration, bad time', [{ name: 'late', scheduledTime: '23:50', mins: 60 }, { name: 'tiny', scheduledTime: '06:00', mins: 5 }, { name: 'none', scheduledTime: '07:00' }, { name: 'bad', scheduledTime: '9:30', mins: 30 }, { name: 'neg', scheduledTime: '05:00', mins: -10 }],
      [['neg', 300, 330, 330, 0, 1], ['tiny', 360, 365, 384, 0, 1], ['none', 420, 450, 450, 0, 1], ['late', 1430, 1440, 1454, 0, 1]]],
  ];
  for (const [name, items, want] of cases) assert.deepEqual(lanes(items), want, name);
  assert.deepEqual(lanes([{ name: 'huge', scheduledTime: '01:00', mins: 1e9 }]), [['huge', 60, 1440, 1440, 0, 1]], 'a length is capped at a day and the block at midnight');
});

function days(items, first = '2030-01-07') {
  const out = [];
  for (let i = 0; i < 7; i++) {
    const d = new window.Date(2030, 0, 7 + i, 12);
    const key = '2030-01-' + String(7 + i).padStart(2, '0');
    out.push({ dateObj: d, dateStr: key, isToday: false, dayName: 'Day' + i, weekdayShort: 'D' + i, dateLabel: (7 + i) + ' Jan', dayTasks: i === 0 ? items : [] });
  }
  if (first !== '2030-01-07') out[0].dateStr = first;
  return out;
}

test('mount draws timed blocks, the untimed row, and calls back on every control', () => {
  const doc = window.document;
  const grid = doc.createElement('div');
  doc.body.appendChild(grid);
  const calls = [];
  const items = [
    { id: 't1', name: 'Timed <b>', scheduledTime: '09:00', mins: 60, category: 'work' },
    { id: 't2', name: 'Loose', scheduledTime: '9:30' },
    { id: 'r:r_1:rt_1', name: 'Step', scheduledTime: '07:00', mins: 15, _isRoutine: true, routineName: 'Morning', routineTaskId: 'rt_1', routineId: 'r_1' },
    { id: 'r:r_2:_self', name: 'Whole', _isRoutine: true, routineTaskId: '_self', routineId: 'r_2' },
  ];
  const opts = {
    hourLabel: 'Hours', unscheduledLabel: 'No time', addLabel: 'Add', completeLabel: 'Complete', reopenLabel: 'Reopen',
    isDone: (t) => t.id === 't1',
    color: (t) => (t.id === 't1' ? '#ff0000' : 'red; background:url(x)'),
    onToggle: (t, d) => calls.push(['toggle', t.id, d]),
    onOpen: (d, id) => calls.push(['open', d, id]),
    onCreate: (d, time) => calls.push(['create', d, time]),
  };
  cal.mount(grid, days(items), opts);
  const card = grid.querySelector('[data-wc-id="t1"]');
  assert.ok(card.classList.contains('done'));
  assert.match(card.getAttribute('style'), /top:540px;height:60px/);
  assert.match(card.getAttribute('style'), /--wc-color:#ff0000/);
  assert.equal(card.getAttribute('title'), 'Timed <b> · 09:00 – 10:00');
  assert.equal(card.querySelector('.wc-check').getAttribute('aria-label'), 'Reopen Timed <b>');
  const loose = grid.querySelector('[data-wc-id="t2"]');
  assert.ok(loose.classList.contains('untimed') && loose.closest('.wc-untimed-cell'));
  assert.equal(loose.getAttribute('title'), 'Loose · No time');
  const step = grid.querySelector('[data-wc-id="r:r_1:rt_1"]');
  assert.match(step.getAttribute('style'), /--wc-color:var\(--accent\)/, 'a colour that is not hex falls back to the accent');
  assert.equal(step.getAttribute('title'), 'Step · 07:00 – 07:15 · Morning');
  assert.equal(grid.querySelector('[data-wc-id="r:r_2:_self"]'), null);
  assert.equal(grid.querySelectorAll('.wc-slot').length, 7 * 24);
  assert.equal(grid.querySelectorAll('.wc-head').length, 7);

  card.querySelector('.wc-check').click();
  card.querySelector('.wc-body').click();
  grid.querySelector('.wc-day-btn').click();
  grid.querySelector('.wc-add').click();
  grid.querySelectorAll('.wc-slot')[14].click();
  assert.deepEqual(calls, [
    ['toggle', 't1', '2030-01-07'],
    ['open', '2030-01-07', 't1'],
    ['open', '2030-01-07', undefined],
    ['create', '2030-01-07', undefined],
    ['create', '2030-01-07', '14:00'],
  ]);

  // Mounting again (the same week) adds no second listener and keeps the scroll position.
  grid.scrollTop = 333;
  cal.mount(grid, days(items), opts);
  assert.equal(grid.scrollTop, 333);
  grid.querySelector('.wc-day-btn').click();
  assert.equal(calls.length, 6);
  cal.mount(grid, days(items, '2030-01-14'), opts);
  assert.equal(grid.scrollTop, 400, 'another week scrolls to 07:00 (no layout in jsdom: 7 x 60 - 20)');
});

test('mount keeps the board on screen when nothing changed and rebuilds it on any change', () => {
  const grid = window.document.body.appendChild(window.document.createElement('div'));
  const items = [{ id: 't1', name: 'One', scheduledTime: '09:00', mins: 30 }];
  let done = false;
  const toggled = [];
  const opts = (onToggle) => ({ isDone: () => done, onToggle });
  cal.mount(grid, days(items), opts(() => toggled.push('first')));
  const board = grid.firstElementChild;
  cal.mount(grid, days(items), opts(() => toggled.push('second')));
  assert.equal(grid.firstElementChild, board, 'the same board stays');
  grid.querySelector('.wc-check').click();
  assert.deepEqual(toggled, ['second'], 'with the latest callbacks');
  const cases = [
    ['ticked', () => { done = true; }],
    ['renamed', () => { items[0].name = 'Two'; }],
    ['emptied from outside', () => { grid.innerHTML = ''; }],
  ];
  for (const [what, change] of cases) {
    const before = grid.firstElementChild;
    change();
    cal.mount(grid, days(items), opts(() => {}));
    assert.notEqual(grid.firstElementChild, before, what);
    assert.ok(grid.querySelector('[data-wc-id="t1"]'), what);
  }
});
