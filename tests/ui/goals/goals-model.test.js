'use strict';
// Goal progress and deadline states: the percentage follows milestones only (linked tasks never
// move it), deadlines read as overdue / today / soon / a date, and damaged records read safely.
process.env.TZ = 'Europe/Lisbon';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn, fixNow } = require('../helpers/load-ui');

function page(nowIso) {
  const { window } = loadUi({
    only: (src) => /i18n\.js|core\/events\.js|locales\/|utils\.js|modules\/tasks\/tasks\.js|modules\/goals\/goals-model\.js/.test(src),
    beforeScripts(w) {
      fixNow(w, nowIso);
      w.S = { tasks: [], goals: [], focusHistory: [] };
      w.settings = {};
    },
  });
  evalIn(window, 'activateLocale("en")');
  return (code) => {
    const json = JSON.stringify(evalIn(window, code));
    return json === undefined ? undefined : JSON.parse(json);
  };
}

const run = page('2026-03-28T23:30:00'); // the night before Lisbon moves its clocks forward

test('progress follows the milestones alone, whatever the stored shape', () => {
  const ms = (done, total) => JSON.stringify(Array.from({ length: total }, (_, i) => ({ id: 'sg_' + i, name: 'm' + i, done: i < done })));
  const cases = [
    ['no milestones', '{ id: "g", subGoals: [] }', 0, 0, 0],
    ['no milestones, completed', '{ id: "g", subGoals: [], completed: true }', 100, 0, 0],
    ['2 of 3', `{ id: "g", subGoals: ${ms(2, 3)} }`, 67, 2, 3],
    ['1 of 8 rounds half up', `{ id: "g", subGoals: ${ms(1, 8)} }`, 13, 1, 8],
    ['all done, still open', `{ id: "g", subGoals: ${ms(4, 4)} }`, 100, 4, 4],
    ['completed with one open milestone', `{ id: "g", completed: true, subGoals: ${ms(0, 1)} }`, 100, 0, 1],
    ['subGoals not a list', '{ id: "g", subGoals: "three" }', 0, 0, 0],
    ['entries that are not records are not milestones', '{ id: "g", subGoals: [null, 4, "x", { id: "a", done: true }] }', 100, 1, 1],
    ['done must be true, not truthy', '{ id: "g", subGoals: [{ id: "a", done: "yes" }, { id: "b", done: 1 }] }', 0, 0, 2],
    ['completed must be true', '{ id: "g", completed: "true", subGoals: [] }', 0, 0, 0],
    ['not a record', 'null', 0, 0, 0],
  ];
  for (const [label, goal, prog, subDone, subTotal] of cases) {
    const p = run(`calcGoalProgress(${goal})`);
    assert.deepEqual([p.prog, p.subDone, p.subTotal], [prog, subDone, subTotal], label);
  }
});

test('linked tasks are counted beside the percentage and never move it', () => {
  run(`S.tasks = [
    { id: '1', name: 'Run', recur: 'daily', createdAt: '2026-01-01', goalId: 'g_1', completions: {} },
    { id: '2', name: 'Stretch', date: '2026-03-28', goalId: 'g_1', completions: {} },
    { id: '3', name: 'Old', date: '2026-03-01', goalId: 'g_1', archived: true },
    { id: '4', name: 'Other', date: '2026-03-28', goalId: 'g_2' },
  ]`);
  const goal = '{ id: "g_1", subGoals: [{ id: "a", done: true }, { id: "b", done: false }, { id: "c", done: false }] }';
  const before = run(`calcGoalProgress(${goal})`);
  assert.deepEqual(before, { prog: 33, subDone: 1, subTotal: 3, taskCount: 2, tasksDoneToday: 0, taskPct: 0 });
  run('setCompleted(S.tasks[0], today(), true); setCompleted(S.tasks[1], today(), true)');
  const after = run(`calcGoalProgress(${goal})`);
  assert.deepEqual(after, { prog: 33, subDone: 1, subTotal: 3, taskCount: 2, tasksDoneToday: 2, taskPct: 100 });
  run('S.tasks = []');
});

test('deadline states against today, including across the clock change', () => {
  const cases = [
    ['2026-03-27', '1d overdue', 'overdue', -1],
    ['2026-01-01', '86d overdue', 'overdue', -86],
    ['2026-03-28', 'Ends today', 'due-today', 0],
    ['2026-03-29', 'Tomorrow', 'due-soon', 1],
    ['2026-03-30', '2 days left', 'due-soon', 2], // the night in between has 23 hours
    ['2026-04-04', '7 days left', 'due-soon', 7],
    ['2026-04-05', 'Apr 5', '', 8],
  ];
  for (const [deadline, label, cls, days] of cases) {
    assert.deepEqual(run(`getDeadlineStatus("${deadline}")`), { label, cls, days }, deadline);
  }
  for (const bad of ['undefined', '""', '"garbage"', '"2026-04"', '"2026-xx-01"', '20260401', 'null', '{}']) {
    assert.equal(run(`getDeadlineStatus(${bad})`), null, bad);
  }
  const pt = page('2026-10-24T12:00:00');
  pt('activateLocale("pt")');
  assert.deepEqual(pt('getDeadlineStatus("2026-10-26")'), { label: 'Faltam 2 dias', cls: 'due-soon', days: 2 }, 'the night of 25 October has 25 hours');
  assert.equal(pt('getDeadlineStatus("2026-12-01").label'), "1 de dez.", "a month name, not a number");
});

test('the search finds a name, a description, a category id or a milestone, ignoring case', () => {
  const goal = '{ id: "g", name: "Marathon", desc: "Spring RACE", category: "work", subGoals: [{ name: "Buy Shoes" }], completed: false }';
  for (const [query, filter, expected] of [
    ['', 'all', true], ['mara', 'all', true], ['race', 'all', true], ['work', 'all', true], ['shoes', 'all', true],
    ['swim', 'all', false], ['', 'completed', false], ['', 'active', true],
  ]) {
    assert.equal(run(`goalMatches(${goal}, "${filter}", "${query}")`), expected, `${filter}/${query}`);
  }
  assert.equal(run('goalMatches({ id: "g", name: 42, subGoals: "x" }, "all", "42")'), true, 'a numeric name is text to the search');
});

test('only base64 image data URLs count as covers', () => {
  const cases = [
    ['data:image/png;base64,iVBORw0KGgo=', true],
    ['data:image/jpeg;base64,/9j/4AAQ', true],
    ['data:image/svg+xml;base64,PHN2Zz4=', true],
    ['data:text/html;base64,PHNjcmlwdD4=', false],
    ['javascript:alert(1)', false],
    ['https://example.com/a.png', false],
    ['data:image/png;base64,AAA" onerror="alert(1)', false],
    ['data:image/png,<svg onload=alert(1)>', false],
    [42, false],
  ];
  for (const [value, ok] of cases) assert.equal(run(`isAllowedGoalImage(${JSON.stringify(value)})`), ok, String(value));
});

test('statistics: estimate, logged focus, active days and completion lines', () => {
  run(`S.tasks = [
    { id: '1', name: 'Run ', recur: 'mon', createdAt: '2026-01-01', mins: 0, goalId: 'g', completions: { '2026-03-23': true, '2026-03-16': true, '2026-03-09': false },
      completionTimestamps: { '2026-03-23': '2026-03-23T07:10:00.000Z' } },
    { id: '2', name: 'Stretch', recur: 'weekend', createdAt: '2026-01-01', mins: 15, goalId: 'g' },
    { id: '3', name: 'Range', recur: 'custom', customRecur: { start: '2026-03-01', end: '2026-03-05', days: [], range: true }, rangeDone: true, goalId: 'g', mins: 'soon' },
  ]`);
  run(`S.focusHistory = [{ taskName: 'run', duration: 25 }, { taskName: ' RUN', duration: 20 }, { taskName: 'Other', duration: 99 }, { taskName: 'Run', duration: 'x' }]`);
  const m = run('goalStatsModel({ id: "g", name: "G", subGoals: [] })');
  assert.equal(m.estimate, 25 + 15 + 25, 'missing, zero or unreadable minutes count 25');
  assert.equal(m.focusMinutes, 45);
  assert.equal(m.activeDays, 3, 'Saturday, Sunday and Monday of the coming week');
  assert.deepEqual(run('goalTaskCompletionLines(S.tasks[0]).map((l) => l.text)'), ['Completed on Mar 23, 2026', 'Completed on Mar 16, 2026']);
  assert.deepEqual(run('goalTaskCompletionLines(S.tasks[2]).map((l) => l.text)'), ['Completed · date not recorded']);
  assert.deepEqual(run('goalTaskCompletionLines({ completions: { "bad": true, "2026-03-01": true }, completionTimestamps: { "2026-03-01": "later" } })'), []);
  run('S.tasks = []; S.focusHistory = []');
});
