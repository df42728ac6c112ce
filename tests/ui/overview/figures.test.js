'use strict';
// The overview's numbers over a small fixed workspace in Lisbon time ("now" is Wednesday
// 8 April 2026): focus by local day, active days, routine badges, goal deadlines, heatmap levels
// and grid, the year's task statistics, runs of days across a month end and the March clock
// change, and damaged records that must be skipped without changing anything stored.
process.env.TZ = 'Europe/Lisbon';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, fixNow, createFakeClock } = require('../helpers/load-ui');

function page(state, settings = {}) {
  // Fake timers: the page's own intervals would keep the test process alive.
  const { window } = loadUi({ clock: createFakeClock(), beforeScripts: (w) => fixNow(w, '2026-04-08T10:00:00') });
  window.eval('settings.language = "en"');
  window.__state = state;
  window.__settings = settings;
  window.eval('Object.assign(S, { tasks: [], routines: [], focusHistory: [], goals: [], monthNotes: {}, dayRatings: {} }, window.__state); Object.assign(settings, window.__settings);');
  const run = (code) => {
    const v = window.eval(code);
    return v === undefined ? undefined : JSON.parse(JSON.stringify(v, (k, x) => (x instanceof window.Map ? Object.fromEntries(x) : x)));
  };
  return { window, run };
}

// A local instant in Lisbon, as the focus engine stores it (ISO in UTC).
const at = (y, m, d, h, min = 0) => new Date(y, m - 1, d, h, min).toISOString();

test('focus minutes belong to the local day and hour of the instant, also across the clock change', () => {
  const { run } = page({
    focusHistory: [
      { date: at(2026, 3, 29, 0, 30), duration: 25 },          // ends 00:30 on the day the clocks go forward
      { date: at(2026, 3, 28, 23, 50), duration: 10 },
      { date: at(2026, 10, 25, 0, 30), duration: 20, category: 'work' }, // the October change
      { date: at(2026, 10, 25, 1, 30), duration: 5 },           // first 01:30 of the repeated hour
      { date: at(2026, 4, 1, 9, 0) },                            // phone record without duration
    ],
  });
  const byDay = run('ovFocusIndex().byDay');
  assert.deepEqual(byDay, { '2026-03-29': 25, '2026-03-28': 10, '2026-10-25': 25, '2026-04-01': 0 });
  const year = run('ovYearModel(2026, undefined, new Date())');
  assert.equal(year.focusByHour[0], 45);
  assert.equal(year.focusByHour[1], 5);
  assert.equal(year.focusByHour[23], 10);
  assert.equal(year.focusMins, 60);
  assert.equal(year.focusByMonth[2], 35);
});

test('active days of a week: a lone focus session, completions on three days, across the month end and clock change', () => {
  const cases = [
    ['only a 10-minute focus session', { focusHistory: [{ date: at(2026, 3, 31, 0, 10), duration: 10 }] }, -1, 1],
    [
      'completions on three days, nothing else',
      { tasks: [{ id: '1', name: 'Habit', recur: 'daily', createdAt: '2026-01-01', completions: { '2026-03-30': true, '2026-04-01': true, '2026-04-05': true } }] },
      -1,
      3,
    ],
    [
      'a run over the clock change and into April',
      {
        tasks: [{ id: '1', name: 'Habit', recur: 'daily', createdAt: '2026-01-01', completions: { '2026-03-27': true, '2026-03-28': true, '2026-03-29': true, '2026-03-30': true, '2026-03-31': true, '2026-04-01': true } }],
      },
      -2,
      3,
    ],
  ];
  for (const [name, state, offset, active] of cases) {
    const { run } = page(state);
    const week = run(`ovWeekModel(${offset})`);
    assert.equal(week.totals.activeDays, active, name);
    assert.equal(new Set(week.days.map((d) => d.dateStr)).size, 7, name + ': seven distinct days');
  }
  // The same run seen day by day in the year: six consecutive days, each counted once.
  const { run } = page(cases[2][1]);
  const grid = run('ovHeatmapGrid(2026, false).cells.filter((c) => c.key >= "2026-03-27" && c.key <= "2026-04-01").map((c) => [c.key, c.row, c.col])');
  assert.deepEqual(grid, [
    ['2026-03-27', 5, 13], ['2026-03-28', 6, 13], ['2026-03-29', 7, 13],
    ['2026-03-30', 1, 14], ['2026-03-31', 2, 14], ['2026-04-01', 3, 14],
  ]);
  const year = run('ovYearModel(2026)');
  assert.equal(year.activeDays, 6);
  assert.equal(year.completed, 6);
});

test('routine badges: two steps both ticked on a day with no tasks read 2/2, a full bar and 1 of 1 routine', () => {
  const routine = {
    id: 'r_1', name: 'Morning', days: [], startDate: '2026-04-01', color: '#10b981',
    tasks: [{ id: 'rt_1', name: 'Stretch' }, { id: 'rt_2', name: 'Read' }, { id: 'rt_3', name: 'Old', deleted: true }],
    completions: { '2026-04-06': { rt_1: true, rt_2: true } },
  };
  const { window, run } = page({ routines: [routine] });
  // The routine module's item builder, reduced to what these figures need.
  window.eval(`function getActiveRoutineTasksForDate(date, key) {
    const out = [];
    for (const r of S.routines) {
      if (r.startDate > key) continue;
      const c = (r.completions || {})[key] || {};
      for (const st of r.tasks) if (!st.deleted || c[st.id]) out.push({ _isRoutine: true, _done: !!c[st.id], id: 'r:' + r.id + ':' + st.id, routineId: r.id, routineTaskId: st.id, routineName: r.name, routineColor: r.color, name: st.name, mins: 0 });
    }
    return out;
  }`);
  const month = run('ovMonthModel(2026, 3)');
  const day = month.cells.find((c) => c.key === '2026-04-06');
  assert.deepEqual([day.done, day.total, day.allDone, day.pct, day.routinesCounted, day.routinesDone], [2, 2, true, 100, 1, 1]);
  const before = month.cells.find((c) => c.key === '2026-03-31' || c.key === '2026-04-07');
  assert.equal(before.pct, 0, 'open steps give an empty bar');
  assert.equal(month.lead, 2, 'April 2026 starts on a Wednesday, weeks start on Monday');
  assert.equal(month.strip.routinesDone, 1);
  assert.equal(month.strip.routinesTotal, 30, 'every day from the start counts the routine once');
  // A deleted routine counts only on days something of it was ticked.
  window.eval('S.routines[0].deleted = true');
  const after = run('ovMonthModel(2026, 3).strip');
  assert.equal(after.routinesTotal, 1);
  assert.equal(after.routinesDone, 1);
});

test('month strip: tasks, focus written as hours and minutes, planned days and goal deadlines', () => {
  const { run } = page({
    tasks: [
      { id: '1', name: 'One', date: '2026-04-08', createdAt: '2026-04-01', completions: { '2026-04-08': true } },
      { id: '2', name: 'Two', date: '2026-04-20', createdAt: '2026-04-01' },
    ],
    focusHistory: [{ date: at(2026, 4, 2, 10), duration: 125 }, { date: at(2026, 4, 3, 10), duration: 29 }],
    goals: [
      { id: 'g_1', name: 'Today', deadline: '2026-04-08' },
      { id: 'g_2', name: 'Yesterday', deadline: '2026-04-07' },
      { id: 'g_3', name: 'Done', deadline: '2026-04-20', completed: true },
      { id: 'g_4', name: 'Old done', deadline: '2026-04-21', done: true },
      { id: 'g_5', name: 'Later', deadline: '2026-04-30' },
      { id: 'g_6', name: 'Bad', deadline: '30/04/2026' },
    ],
    monthNotes: { '2026-04-10': '<p>Text</p>', '2026-04-11': '<p><img src="x"></p>', '2026-04-08': { content: 'old form' } },
  });
  const m = run('ovMonthModel(2026, 3)');
  assert.deepEqual([m.strip.tasksDone, m.strip.tasksTotal, m.strip.tasksPct, m.strip.activeDays], [1, 2, 50, 2]);
  assert.equal(run(`ovFmtHM(${m.strip.focusMins})`), '2h 34m');
  assert.deepEqual(m.strip.deadlines.map((g) => g.name), ['Today', 'Later']);
  const cell = (k) => m.cells.find((c) => c.key === k);
  assert.equal(cell('2026-04-02').focusPill, '2h');
  assert.equal(cell('2026-04-03').focusPill, '', 'under 30 minutes shows no pill');
  assert.equal(cell('2026-04-10').noteDot, true);
  assert.equal(cell('2026-04-11').noteDot, false, 'an image alone is no text');
  assert.equal(cell('2026-04-08').noteDot, false, 'a day with items shows its badge instead');
  assert.deepEqual(['0m', '45m', '2h', '2h 5m'], [0, 45, 120, 125].map((n) => run(`ovFmtHM(${n})`)));
  assert.deepEqual(['1.5h', '45m'], [90, 45].map((n) => run(`ovFmtWeekFocus(${n})`)));
});

test('annual figures: levels, ratings, archived and range tasks, scheduled months and categories', () => {
  const many = (n, day) => Array.from({ length: n }, (_, i) => ({ id: day + i, name: 'x', date: day, createdAt: day, category: 'work', completions: { [day]: true } }));
  const { run } = page({
    tasks: [
      ...many(5, '2026-02-10'),
      ...many(10, '2026-02-11'),
      { id: 'd', name: 'Daily', recur: 'daily', createdAt: '2026-03-15', category: 'study', completions: { '2026-03-20': true, '2026-03-21': true, '2025-12-31': true, 'garbage': true } },
      { id: 'a', name: 'Archived', archived: true, date: '2026-01-05', createdAt: '2026-01-05', completions: { '2026-01-05': true } },
      { id: 'r', name: 'Range', recur: 'range', customRecur: { start: '2026-05-01', end: '2026-05-09' }, rangeDone: true, rangeCompletedAt: at(2026, 5, 3, 23, 30), createdAt: '2026-04-20' },
    ],
    dayRatings: { '2026-02-11': 'negative', '2026-02-12': 'great', '2026-02-13': 'positive' },
  });
  const y = run('ovYearModel(2026, undefined, new Date())');
  assert.equal(run('ovHeatLevel(5)'), 2);
  assert.equal(run('ovHeatLevel(10)'), 4);
  assert.deepEqual([0, 1, 2, 3, 6, 9].map((n) => run(`ovHeatLevel(${n})`)), [0, 1, 1, 2, 3, 3]);
  assert.equal(y.completionsByDay['2026-02-10'], 5);
  assert.equal(y.completionsByDay['2026-02-11'], 10);
  assert.equal(y.completionsByDay['2026-01-05'], 1, 'archived completions count');
  assert.equal(y.completionsByDay['2026-05-03'], 1, 'a range task counts on the local day it was completed');
  assert.equal(y.completed, 5 + 10 + 2 + 1 + 1);
  assert.equal(run('ovRatingOf("2026-02-11")'), 'negative');
  assert.equal(run('ovRatingOf("2026-02-12")'), null, 'an unknown stored rating is no rating');
  // The daily task from 15 March is scheduled March to December, once a month.
  assert.deepEqual(y.monthScheduled.map((n, i) => (i >= 2 ? n - (i === 4 ? 1 : 0) : n)), [1, 15, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]);
  assert.equal(y.monthDone[2], 1);
  const cats = Object.fromEntries(y.categories.map((c) => [c.cat, c.count]));
  assert.deepEqual(cats, { work: 15, study: 1, other: 2 });
  assert.equal(y.yearTasks, 18);
});

test('year progress, the heatmap rows by week start and the month captions', () => {
  const { run } = page({});
  assert.deepEqual(run('ovYearProgress(2025, new Date())'), { days: 365, dayOfYear: 365, yearPct: 100, dayPct: 100, remaining: 0, isCurrent: false });
  assert.deepEqual(run('ovYearProgress(2028, new Date())'), { days: 366, dayOfYear: 0, yearPct: 0, dayPct: 0, remaining: 366, isCurrent: false });
  const now = run('ovYearProgress(2026, new Date())');
  assert.deepEqual([now.dayOfYear, now.remaining, now.yearPct, now.dayPct], [98, 267, 27, 42]);
  assert.equal(run('ovYearProgress(2026, new Date(2026, 0, 1, 0, 5)).dayOfYear'), 1);
  // 1 January 2026 is a Thursday.
  assert.deepEqual(run('ovHeatmapGrid(2026, false).cells.slice(0, 5).map((c) => [c.row, c.col])'), [[4, 1], [5, 1], [6, 1], [7, 1], [1, 2]]);
  assert.deepEqual(run('ovHeatmapGrid(2026, true).cells.slice(0, 4).map((c) => [c.row, c.col])'), [[5, 1], [6, 1], [7, 1], [1, 2]]);
  assert.equal(run('ovHeatmapGrid(2026, false).columns'), 53);
  assert.equal(run('ovHeatMonthLabel(0)'), 'Jan');
  run('settings.language = "pt"; activateLocale("pt")');
  assert.equal(run('ovHeatMonthLabel(2)'), 'Mar');
  // Every language gives twelve distinct captions (French June and July both began "Jui").
  for (const lang of ['pt', 'en', 'es', 'fr']) {
    run(`activateLocale("${lang}")`);
    const labels = run('Array.from({ length: 12 }, (_, m) => ovHeatMonthLabel(m))');
    assert.equal(new Set(labels).size, 12, lang + ': ' + labels.join(' '));
  }
  assert.deepEqual(run('[ovHeatMonthLabel(5), ovHeatMonthLabel(6), ovHeatMonthLabel(0)]'), ['Juin', 'Juil', 'Jan']);
});

test('damaged records are skipped, every tab renders, and nothing stored changes', () => {
  const state = {
    tasks: [
      { id: '1', name: 'Custom', recur: 'custom', customRecur: 'every day', createdAt: '2026-04-01', completions: { '2026-04-06': true } },
      { id: '2', name: 'Weird', recur: 42, createdAt: 'yesterday', completions: 'yes' },
      { id: '3', name: 'Monthly', recur: 'monthly', monthlyDay: 'x', createdAt: 1775000000000, completions: [] },
      { id: '4', name: 'Range', recur: 'range', customRecur: { start: '2026-05-09', end: '2026-05-01' }, rangeDone: true, rangeCompletedAt: 'never' },
      null,
      'text',
    ],
    focusHistory: [
      { date: 'not a date', duration: 50 },
      { date: at(2026, 4, 6, 9), duration: -20 },
      { date: at(2026, 4, 6, 10), duration: 1e12 },
      { date: at(2026, 4, 6, 11), duration: 'abc' },
      { date: {}, duration: 10 },
      { date: '', duration: 10 },
      7,
    ],
    routines: [{ id: 'r_x', name: 'Broken', days: 'mon', tasks: 'none', completions: { '2026-04-06': 'yes' } }, null],
    goals: [null, { name: 'No deadline' }],
    monthNotes: { '2026-04-06': 42, bad: '<p>x</p>' },
    dayRatings: { '2026-04-06': 'amazing', nope: 'positive' },
  };
  const { window, run } = page(state);
  const before = JSON.stringify(window.eval('S'));
  assert.deepEqual(run('ovFocusIndex().byDay'), { '2026-04-06': 1440 });
  for (const tab of ['week', 'month', 'year']) {
    run(`openOverview("${tab}")`);
    run('ovShiftWeek(-1); ovShiftMonth(-1); ovShiftYear(0)');
  }
  run('openMonthDayModal("2026-04-06")');
  const doc = window.document;
  assert.equal(doc.querySelectorAll('#ov-year-page .ov-heat-cell').length, 365);
  assert.deepEqual([...doc.querySelectorAll('#ov-year-page .ov-heat-wd')].map((e) => e.textContent),
    ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'], 'all seven weekdays, from the week start');
  assert.equal(doc.querySelectorAll('#ov-year-page .ov-ym-day').length, 365);
  assert.ok(!doc.querySelector('#ov-year-page .rated-positive'), 'no tint from a damaged rating');
  const after = JSON.parse(JSON.stringify(window.eval('S')));
  delete after.currentView;
  delete after.ovTab;
  const was = JSON.parse(before);
  delete was.currentView;
  delete was.ovTab;
  assert.deepEqual(after, was);
});

test('the scheduled months of the annual charts agree with asking every day of the year', () => {
  const tasks = [
    { id: '1', name: 'once', recur: 'once', date: '2026-07-04', createdAt: '2026-01-01' },
    { id: '2', name: 'no date', createdAt: new Date(2026, 8, 30, 23, 30).getTime() },
    { id: '3', name: 'specific', recur: 'specific', date: '2026-02-30' },
    { id: '4', name: 'weekly', recur: 'fri', createdAt: '2026-03-10' },
    { id: '5', name: 'monthly', recur: 'monthly', monthlyDay: 31, createdAt: '2026-01-15' },
    { id: '6', name: 'yearly', recur: 'yearly', yearlyMonth: 2, yearlyDay: 29, createdAt: '2024-01-01' },
    { id: '7', name: 'range', recur: 'range', customRecur: { start: '2026-05-30', end: '2026-06-02' } },
    { id: '8', name: 'custom', recur: 'custom', customRecur: { days: [0], start: '2026-11-01' } },
    { id: '9', name: 'archived', recur: 'daily', archived: true, createdAt: '2026-01-01' },
    { id: '10', name: 'other year', date: '2025-07-04' },
  ];
  const { run } = page({ tasks });
  const fast = run('Object.fromEntries([...ovScheduledMonths(S.tasks, 2026)].map(([t, m]) => [t.name, m]))');
  const slow = run(`(() => {
    const out = {};
    for (const t of S.tasks) {
      let mask = 0;
      for (let i = 0; i < 365; i++) { const d = new Date(2026, 0, 1 + i, 12); if (taskActiveOnDate(t, d)) mask |= 1 << d.getMonth(); }
      if (mask) out[t.name] = mask;
    }
    return out;
  })()`);
  assert.deepEqual(fast, slow);
  assert.deepEqual(Object.keys(fast).sort(), ['custom', 'monthly', 'no date', 'once', 'range', 'weekly']);
});
