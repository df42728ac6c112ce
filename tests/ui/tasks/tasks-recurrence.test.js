'use strict';
// On which days a task is due: every recurrence kind, month ends, 29 February, custom rules and
// ranges, missing or numeric creation days, damaged fields, and weeks across a clock change.
// Lisbon moves its clocks on the last Sundays of March and October.
process.env.TZ = 'Europe/Lisbon';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn, fixNow } = require('../helpers/load-ui');

const NOW = '2025-03-09T10:00:00'; // a Sunday

function page(nowIso = NOW) {
  const { window } = loadUi({
    only: (src) => /i18n\.js|core\/events\.js|locales\/|utils\.js|modules\/tasks\/tasks\.js/.test(src),
    beforeScripts(w) {
      fixNow(w, nowIso);
      w.S = { tasks: [] };
      w.settings = {};
    },
  });
  evalIn(window, 'activateLocale("en")');
  // Values cross from the page's realm as plain JSON, so deepEqual compares shapes only.
  return (code) => {
    const json = JSON.stringify(evalIn(window, code));
    return json === undefined ? undefined : JSON.parse(json);
  };
}

const run = page();

function dueOn(task, keys) {
  return keys.map((k) => run(`taskActiveOnDate(${JSON.stringify(task)}, ${JSON.stringify(k)})`));
}

// [name, task, { day: expected, ... }]
const CASES = [
  ['once on its date only', { recur: 'once', date: '2025-03-12', createdAt: '2025-03-01' },
    { '2025-03-12': true, '2025-03-11': false, '2025-03-13': false }],
  ['absent recur is once; only the first 10 characters of date count', { date: '2025-03-12T09:00:00Z', createdAt: '2025-03-01' },
    { '2025-03-12': true, '2025-03-13': false }],
  ['legacy "specific" behaves as once', { recur: 'specific', date: '2025-01-02', createdAt: '2025-01-01' },
    { '2025-01-02': true, '2025-01-01': false }],
  ['once without a date falls on its creation day', { recur: 'once', createdAt: '2025-02-20' },
    { '2025-02-20': true, '2025-02-21': false }],
  ['daily from its creation day', { recur: 'daily', createdAt: '2025-03-05' },
    { '2025-03-04': false, '2025-03-05': true, '2026-07-01': true }],
  ['weekdays Monday to Friday', { recur: 'weekdays', createdAt: '2025-03-01' },
    { '2025-03-07': true, '2025-03-08': false, '2025-03-09': false, '2025-03-10': true }],
  ['weekend Saturday and Sunday', { recur: 'weekend', createdAt: '2025-03-01' },
    { '2025-03-07': false, '2025-03-08': true, '2025-03-09': true, '2025-03-01': true, '2025-02-23': false }],
  ['monthly on the 31st falls back to the last day of shorter months',
    { recur: 'monthly', date: '2023-01-31', monthlyDay: 31, createdAt: '2023-01-31' },
    { '2023-02-28': true, '2023-02-27': false, '2023-03-31': true, '2023-03-30': false, '2023-04-30': true,
      '2024-02-29': true, '2024-02-28': false, '2023-01-30': false }],
  ['monthly on the 15th every month from creation', { recur: 'monthly', monthlyDay: 15, createdAt: '2024-06-20' },
    { '2024-06-15': false, '2024-07-15': true, '2024-07-16': false, '2025-02-15': true }],
  ['monthly without monthlyDay takes the day of date, else of creation',
    { recur: 'monthly', date: '2024-01-10', createdAt: '2024-01-01' }, { '2024-03-10': true, '2024-03-01': false }],
  ['monthly with a damaged monthlyDay reads the creation day', { recur: 'monthly', monthlyDay: 'x', createdAt: '2024-01-07' },
    { '2024-05-07': true }],
  ['yearly on 29 February only in leap years', { recur: 'yearly', yearlyMonth: 2, yearlyDay: 29, createdAt: '2024-01-01' },
    { '2024-02-29': true, '2025-02-28': false, '2025-03-01': false, '2028-02-29': true }],
  ['yearly with a missing field takes both from date', { recur: 'yearly', yearlyMonth: 7, date: '2020-12-25', createdAt: '2020-01-01' },
    { '2021-12-25': true, '2021-07-25': false }],
  ['yearly never before its creation day', { recur: 'yearly', yearlyMonth: 3, yearlyDay: 1, createdAt: '2025-06-01' },
    { '2025-03-01': false, '2026-03-01': true }],
  ['weekday kind "mon"', { recur: 'mon', createdAt: '2025-03-01' }, { '2025-03-10': true, '2025-03-11': false, '2025-02-24': false }],
  ['weekday kind "sun"', { recur: 'sun', createdAt: '2025-03-01' }, { '2025-03-09': true, '2025-03-08': false }],
  ['custom without dates or weekdays: every day, also before creation',
    { recur: 'custom', customRecur: { start: '', end: '', days: [] }, createdAt: '2025-03-09' },
    { '2020-01-01': true, '2025-03-09': true }],
  ['custom with weekdays and both bounds', { recur: 'custom', customRecur: { start: '2025-03-03', end: '2025-03-16', days: [1, '3'] }, createdAt: '2025-03-09' },
    { '2025-03-03': true, '2025-03-05': true, '2025-03-04': false, '2025-03-17': false, '2025-02-26': false, '2025-03-12': true }],
  ['custom with only a start', { recur: 'custom', customRecur: { start: '2025-03-10', days: [] } },
    { '2025-03-09': false, '2025-03-10': true, '2030-01-01': true }],
  ['custom with only an end', { recur: 'custom', customRecur: { end: '2025-03-10' } },
    { '2025-03-10': true, '2025-03-11': false, '2001-01-01': true }],
  ['custom whose start is after its end is never due', { recur: 'custom', customRecur: { start: '2025-03-20', end: '2025-03-10', days: [] } },
    { '2025-03-15': false, '2025-03-20': false, '2025-03-10': false }],
  ['custom without a rule is never due', { recur: 'custom' }, { '2025-03-09': false }],
  ['range task over its span, ends included', { recur: 'custom', customRecur: { start: '2025-03-07', end: '2025-03-09', days: [], range: true } },
    { '2025-03-06': false, '2025-03-07': true, '2025-03-09': true, '2025-03-10': false }],
  ['legacy "range" kind', { recur: 'range', customRecur: { start: '2025-03-07', end: '2025-03-07' } },
    { '2025-03-07': true, '2025-03-08': false }],
  ['daily without createdAt starts today', { recur: 'daily' }, { '2025-03-08': false, '2025-03-09': true, '2025-03-10': true }],
  ['weekly kind with unreadable createdAt counts as created today', { recur: 'sat', createdAt: { bad: 1 } },
    { '2025-03-08': false, '2025-03-15': true }],
  ['numeric createdAt is the local day of that instant', { recur: 'daily', createdAt: new Date('2025-03-05T23:30:00').getTime() },
    { '2025-03-05': true, '2025-03-04': false }],
  ['an unknown kind is never due', { recur: 'fortnightly', createdAt: '2025-01-01' }, { '2025-03-09': false }],
  ['an archived task is never due', { recur: 'daily', archived: true, createdAt: '2025-01-01' }, { '2025-03-09': false }],
];

test('due days of every recurrence kind', () => {
  for (const [name, task, expected] of CASES) {
    const keys = Object.keys(expected);
    assert.deepEqual(Object.fromEntries(keys.map((k, i) => [k, dueOn(task, keys)[i]])), expected, name);
  }
});

test('dateInCustomRecur takes a date-time and reads its local day', () => {
  assert.equal(run('dateInCustomRecur(null, new Date())'), false);
  const rule = JSON.stringify({ start: '2025-03-30', end: '2025-03-30', days: [0] });
  // 00:30 and 23:30 of the day the clocks go forward are still that day.
  assert.equal(run(`dateInCustomRecur(${rule}, new Date(2025, 2, 30, 0, 30))`), true);
  assert.equal(run(`dateInCustomRecur(${rule}, new Date(2025, 2, 30, 23, 30))`), true);
  assert.equal(run(`dateInCustomRecur(${rule}, new Date(2025, 2, 31, 0, 10))`), false);
});

test('a week across each clock change keeps one due day per calendar day', () => {
  for (const [nowIso, sunday] of [['2025-03-27T09:00:00', '2025-03-30'], ['2025-10-23T09:00:00', '2025-10-26']]) {
    const at = page(nowIso);
    at(`S.tasks = [
      { id: 'a', recur: 'sun', createdAt: '2025-01-01', name: 'A' },
      { id: 'b', recur: 'weekdays', createdAt: '2025-01-01', name: 'B' },
      { id: 'c', recur: 'daily', createdAt: '2025-01-01', name: 'C' },
    ]`);
    const week = at('getWeekDays(0).map((d) => [fmtDate(d), activeTasksForDate(d).map((x) => x.id).join("")])');
    assert.equal(week.length, 7);
    assert.deepEqual(week.map((w) => w[0]).slice(-1), [sunday]);
    assert.deepEqual(week.map((w) => w[1]), ['bc', 'bc', 'bc', 'bc', 'bc', 'c', 'ac'], nowIso);
    // Midnight of the Sunday, a DateKey and a full date-time text name the same day.
    assert.equal(at(`activeTasksForDate(new Date(${sunday.slice(0, 4)}, ${Number(sunday.slice(5, 7)) - 1}, ${Number(sunday.slice(8))}, 0, 0)).length`), 2);
    assert.equal(at(`activeTasksForDate(${JSON.stringify(sunday + 'T23:59:00')}).length`), 2);
  }
});

test('activeTasksForDate: routine items first, then due tasks in stored order; other input means now', () => {
  run(`S.tasks = [
    { id: '1', recur: 'daily', createdAt: '2025-01-01', name: 'x' },
    { id: '2', recur: 'once', date: '2025-03-10', name: 'y' },
    { id: '3', recur: 'once', date: '2025-03-09', name: 'z' },
  ]`);
  assert.deepEqual(run('activeTasksForDate("2025-03-10").map((t) => t.id)'), ['1', '2']);
  assert.deepEqual(run('activeTasksForDate(undefined).map((t) => t.id)'), ['1', '3']);
  assert.deepEqual(run('activeTasksForDate("garbage").map((t) => t.id)'), ['1', '3']);
  run(`window.getActiveRoutineTasksForDate = (d, key) => [{ _isRoutine: true, id: 'r:r_1:_self', key, hour: d.getHours() }]`);
  const items = run('activeTasksForDate("2025-03-10")');
  assert.equal(items[0].key, '2025-03-10');
  assert.equal(items[0].hour, 12, 'a DateKey is read as 12:00 of that day');
  assert.deepEqual(items.map((x) => x.id), ['r:r_1:_self', '1', '2']);
  assert.deepEqual(run('activeTasksForDate("2025-03-10", false).map((t) => t.id)'), ['1', '2']);
  run('delete window.getActiveRoutineTasksForDate');
});

test('getTaskCreatedDateStr reads texts, numbers and rubbish', () => {
  const cases = [
    [{ createdAt: '2024-05-09' }, '2024-05-09'],
    [{ createdAt: '2024-05-09T23:00:00.000Z' }, '2024-05-09'],
    [{ createdAt: new Date(2024, 4, 9, 0, 30).getTime() }, '2024-05-09'],
    [{}, '2025-03-09'],
    [{ createdAt: 'soon' }, '2025-03-09'],
    [{ createdAt: NaN }, '2025-03-09'],
    [{ createdAt: null }, '2025-03-09'],
  ];
  for (const [task, expected] of cases) {
    const value = typeof task.createdAt === 'number' && !Number.isNaN(task.createdAt) ? String(task.createdAt) : JSON.stringify(task.createdAt === undefined ? null : task.createdAt);
    const code = 'createdAt' in task ? `getTaskCreatedDateStr({ createdAt: ${Number.isNaN(task.createdAt) ? 'NaN' : value} })` : 'getTaskCreatedDateStr({})';
    assert.equal(run(code), expected, code);
  }
});
