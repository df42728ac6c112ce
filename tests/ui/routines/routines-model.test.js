'use strict';
// The routine items of a day: due weekdays, steps against the routine standing for itself, days
// before a routine or step existed, deleted routines and steps that keep their history, damaged
// records, and a week across each Lisbon clock change.
process.env.TZ = 'Europe/Lisbon';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn, fixNow } = require('../helpers/load-ui');

function page(nowIso) {
  const { window } = loadUi({
    only: (src) => /i18n\.js|core\/events\.js|locales\/|utils\.js|modules\/tasks\/tasks\.js|modules\/routines\/routines-model\.js/.test(src),
    beforeScripts(w) {
      fixNow(w, nowIso);
      w.S = { tasks: [], routines: [] };
      w.settings = {};
    },
  });
  return (code) => {
    const json = JSON.stringify(evalIn(window, code));
    return json === undefined ? undefined : JSON.parse(json);
  };
}

const run = page('2026-03-18T10:00:00'); // a Wednesday
// Monday 16, Tuesday 17, Wednesday 18 March 2026.
const items = (day) => run(`getActiveRoutineTasksForDate(null, "${day}").map((i) => i.id + (i._done ? "+" : ""))`);

test('the items of a day, case by case', () => {
  const cases = [
    ['Monday and Wednesday only', { id: 'r', name: 'Gym', days: [1, 3], tasks: [{ id: 's1', name: 'Warm-up' }], startDate: '2026-03-01' },
      { '2026-03-16': ['r:r:s1'], '2026-03-17': [], '2026-03-18': ['r:r:s1'] }],
    ['no days means every day; without steps the routine stands for itself', { id: 'r', name: 'Journal', days: [], tasks: [], completions: { '2026-03-17': { _self: true } } },
      { '2026-03-16': ['r:r:_self'], '2026-03-17': ['r:r:_self+'] }],
    ['created today: nothing before it', { id: 'r', name: 'New', tasks: [], startDate: '2026-03-18' },
      { '2026-03-17': [], '2026-03-18': ['r:r:_self'] }],
    ['createdAt stands in for a missing start', { id: 'r', name: 'New', tasks: [], createdAt: new Date(2026, 2, 17, 23, 30).getTime() },
      { '2026-03-16': [], '2026-03-17': ['r:r:_self'] }],
    ['before the start only what was ticked', { id: 'r', name: 'R', startDate: '2026-03-18', tasks: [{ id: 'a', name: 'A' }, { id: 'b', name: 'B' }], completions: { '2026-03-16': { a: true } } },
      { '2026-03-16': ['r:r:a+'], '2026-03-17': [] }],
    ['a step added later has no open item before its own start', { id: 'r', name: 'R', startDate: '2026-03-01', tasks: [{ id: 'a', name: 'A' }, { id: 'b', name: 'B', startDate: '2026-03-17' }] },
      { '2026-03-16': ['r:r:a'], '2026-03-17': ['r:r:a', 'r:r:b'] }],
    ['deleted routine with history: shown only on its ticked days, with its live steps', { id: 'r', name: 'R', deleted: true, deletedAt: '2026-03-17', tasks: [{ id: 'a' }, { id: 'b' }, { id: 'c', deleted: true }], completions: { '2026-03-16': { a: true, b: false } } },
      { '2026-03-16': ['r:r:a+', 'r:r:b'], '2026-03-17': [], '2026-03-18': [] }],
    ['deleted step ticked on Monday, deleted on Tuesday', { id: 'r', name: 'R', tasks: [{ id: 'a', deleted: true, deletedAt: '2026-03-17' }, { id: 'b' }], completions: { '2026-03-16': { a: true } } },
      { '2026-03-16': ['r:r:a+', 'r:r:b'], '2026-03-17': ['r:r:b'] }],
    ['every step deleted: nothing on days without check-offs', { id: 'r', name: 'R', tasks: [{ id: 'a', deleted: true }], completions: {} },
      { '2026-03-16': [] }],
    ['an unticked value is stored false and does not count', { id: 'r', name: 'R', deleted: true, tasks: [], completions: { '2026-03-16': { _self: false } } },
      { '2026-03-16': [] }],
    ['damaged: days not a list, steps not a list, check-offs not a map', { id: 'r', name: 4, days: 'mon', tasks: 'x', completions: 'y' },
      { '2026-03-17': ['r:r:_self'] }],
    ['damaged: step entries that are not records, day maps that are not maps', { id: 'r', name: 'R', days: ['1', 9, 'x'], tasks: [null, 'x', { id: 'a' }], completions: { '2026-03-16': 'yes' } },
      { '2026-03-16': ['r:r:a'], '2026-03-17': [] }],
    ['a routine without an id is left out', { name: 'No id', tasks: [] }, { '2026-03-16': [] }],
  ];
  for (const [label, routine, days] of cases) {
    run(`S.routines = [${JSON.stringify(routine)}]`);
    for (const [day, expected] of Object.entries(days)) assert.deepEqual(items(day), expected, `${label}: ${day}`);
  }
});

test('an item reads like a task, and only hex colours and HH:MM times pass through', () => {
  run(`S.routines = [{ id: 'r_1', name: 'Morning', color: 'red;background:url(x)', days: [], tasks: [
    { id: 'rt_1', name: 'Water', duration: 5, scheduledTime: '07:00', notes: 'big glass', alertMode: 'alarm' },
    { id: 'rt_2', name: 'Plan', duration: 'ten', scheduledTime: '7am' }] }]`);
  const [a, b] = run('getActiveRoutineTasksForDate(new Date(2026, 2, 16, 12), "2026-03-16")');
  assert.deepEqual(a, {
    _isRoutine: true, _done: false, routineId: 'r_1', routineTaskId: 'rt_1', routineName: 'Morning', routineColor: '#6366f1',
    id: 'r:r_1:rt_1', name: 'Water', notes: 'big glass', mins: 5, priority: 'normal', scheduledTime: '07:00', alertMode: 'alarm',
  });
  assert.equal(b.mins, 0);
  assert.ok(!('scheduledTime' in b));
  assert.deepEqual(run('isCompleted(getActiveRoutineTasksForDate(null, "2026-03-16")[0], "2026-03-16")'), false);
  run('S.routines[0].completions = { "2026-03-16": { rt_1: true } }');
  assert.equal(run('isCompleted(getActiveRoutineTasksForDate(null, "2026-03-16")[0], "2026-03-16")'), true);
  assert.deepEqual(run('activeTasksForDate("2026-03-16").map((i) => i.id)'), ['r:r_1:rt_1', 'r:r_1:rt_2'], 'the day list puts them first');
});

test('weeks across both Lisbon clock changes give each day its own weekday', () => {
  // Sundays only and Mondays only, checked for every day around 29 March and 25 October 2026.
  run(`S.routines = [
    { id: 'sun', name: 'Sun', days: [0], tasks: [], startDate: '2026-01-01' },
    { id: 'mon', name: 'Mon', days: [1], tasks: [], startDate: '2026-01-01' },
  ]`);
  for (const [y, m, first] of [[2026, 2, 26], [2026, 9, 22]]) {
    for (let i = 0; i < 8; i++) {
      for (const hour of [0, 12, 23]) {
        const code = `(() => { const d = new Date(${y}, ${m}, ${first + i}, ${hour}, 30); const k = fmtDate(d);
          return [k, d.getDay(), getActiveRoutineTasksForDate(d, k).map((x) => x.routineId), activeTasksForDate(k).map((x) => x.routineId)]; })()`;
        const [key, wd, fromDate, fromKey] = run(code);
        const expected = wd === 0 ? ['sun'] : wd === 1 ? ['mon'] : [];
        assert.deepEqual(fromDate, expected, `${key} ${hour}h`);
        assert.deepEqual(fromKey, expected, `${key} as a DateKey`);
      }
    }
  }
  // A date alone (no DateKey) is read on its own local day.
  assert.deepEqual(run('getActiveRoutineTasksForDate(new Date(2026, 2, 29, 0, 30)).map((x) => x.routineId)'), ['sun']);
});

test('summary and filters count live routines due today; "completed" never lists a routine without steps', () => {
  run(`S.routines = [
    { id: 'a', name: 'Gym', days: [1, 3], tasks: [{ id: 's1', name: 'Squats' }, { id: 's2', name: 'Run' }, { id: 's3', name: 'Old', deleted: true }], completions: { '2026-03-18': { s1: true, s2: true } } },
    { id: 'b', name: 'Journal', days: [], tasks: [], completions: { '2026-03-18': { _self: true } } },
    { id: 'c', name: 'Weekend', days: [6, 0], tasks: [{ id: 's4', name: 'Hike' }] },
    { id: 'd', name: 'Gone', deleted: true, tasks: [], completions: { '2026-03-01': { _self: true } } },
  ]`);
  assert.deepEqual(run('routinesSummary()'), { dueToday: 2, total: 3, stepsDone: 2, stepsTotal: 2, pct: 100 });
  const shown = (filter, q = '') => run(`liveRoutines().filter((r) => routineMatches(r, "${filter}", "${q}")).map((r) => r.id)`);
  assert.deepEqual(shown('all'), ['a', 'b', 'c']);
  assert.deepEqual(shown('today'), ['a', 'b']);
  assert.deepEqual(shown('completed'), ['a']);
  assert.deepEqual(shown('all', 'hike'), ['c'], 'a step name finds its routine');
  assert.deepEqual(shown('all', 'old'), [], 'deleted steps are not searched');
  assert.deepEqual(run('routineTodayState(S.routines[0], "2026-03-17", 2)'), { due: false, done: 0, total: 2, pct: 0, allDone: false });
});
