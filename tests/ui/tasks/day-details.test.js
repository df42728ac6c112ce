'use strict';
// Day ratings and the day details dialog: the toggle rule and unknown values, the rows of a
// routine's steps with its meta line, ticking from the dialog, the note preview, the focus time
// and "Go to this day" leaving the week grid where it was.
process.env.TZ = 'Europe/Lisbon';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, fixNow, createFakeClock } = require('../helpers/load-ui');

function page(state) {
  // Fake timers: the page's own intervals would keep the test process alive.
  const { window } = loadUi({ clock: createFakeClock(), beforeScripts: (w) => fixNow(w, '2026-04-08T10:00:00') });
  window.eval('settings.language = "en"; activateLocale("en")');
  window.__state = state;
  window.eval('Object.assign(S, { tasks: [], routines: [], focusHistory: [], monthNotes: {}, dayRatings: {} }, window.__state)');
  const run = (code) => {
    const v = window.eval(code);
    return v === undefined ? undefined : JSON.parse(JSON.stringify(v));
  };
  const dlg = () => window.document.getElementById('modal-month-day');
  return { window, run, dlg };
}

test('rating a day toggles: the same rating twice clears it, another replaces it, unknown values change nothing', () => {
  const { run, dlg } = page({});
  const cases = [
    [['positive', 'positive'], undefined],
    [['positive', 'negative'], 'negative'],
    [['neutral'], 'neutral'],
    [['great'], undefined],
    [['positive', 'great'], 'positive'],
  ];
  for (const [steps, want] of cases) {
    run('S.dayRatings = {}');
    for (const r of steps) run(`monthDaySetRating("2026-04-06", "${r}")`);
    assert.equal(run('S.dayRatings["2026-04-06"]'), want, steps.join(' then '));
  }
  run('S.dayRatings = {}; openMonthDayModal("2026-04-06")');
  dlg().querySelector('[data-dd-rating="negative"]').click();
  assert.equal(run('S.dayRatings["2026-04-06"]'), 'negative');
  assert.equal(dlg().querySelector('[data-dd-rating="negative"]').getAttribute('aria-pressed'), 'true');
  assert.equal(dlg().querySelector('[data-dd-rating="negative"]').title, 'Negative');
  assert.equal(dlg().querySelector('[data-dd-rating="neutral"]').title, 'Indifferent');
  run('setContextRating("2026-04-07", "positive")');
  assert.equal(run('S.dayRatings["2026-04-07"]'), 'positive');
  run('S.dayRatings = "broken"; monthDaySetRating("2026-04-06", "neutral")');
  assert.deepEqual(run('S.dayRatings'), { '2026-04-06': 'neutral' });
});

test('a routine of two steps lists both rows with its name, 0/2, and 0/1 routines until ticked from the dialog', () => {
  const { window, run, dlg } = page({
    routines: [{ id: 'r_1', name: 'Morning', days: [], color: '#10b981', startDate: '2026-01-01', tasks: [{ id: 'rt_1', name: 'Stretch', duration: 10 }, { id: 'rt_2', name: 'Read', scheduledTime: '07:30' }], completions: {} }],
    focusHistory: [{ date: new Date(2026, 3, 6, 0, 30).toISOString(), duration: 125 }],
  });
  window.eval(`
    function getActiveRoutineTasksForDate(date, key) {
      const out = [];
      for (const r of S.routines) {
        const c = r.completions[key] || {};
        for (const st of r.tasks) out.push({ _isRoutine: true, _done: !!c[st.id], id: 'r:' + r.id + ':' + st.id, routineId: r.id, routineTaskId: st.id, routineName: r.name, routineColor: r.color, name: st.name, mins: st.duration || 0, scheduledTime: st.scheduledTime });
      }
      return out;
    }
    function toggleRoutineTask(rid, sid, key) {
      const r = S.routines.find((x) => x.id === rid);
      r.completions[key] = r.completions[key] || {};
      r.completions[key][sid] = !r.completions[key][sid];
      save();
    }`);
  run('openMonthDayModal("2026-04-06")');
  const rows = () => [...dlg().querySelectorAll('.dd-item')].map((r) => [r.querySelector('.dd-name').textContent, r.querySelector('.dd-sub').textContent, r.classList.contains('done')]);
  assert.deepEqual(rows(), [['Stretch', 'Morning10m', false], ['Read', 'Morning07:30', false]]);
  assert.equal(dlg().querySelector('.dd-count').textContent, '0/2');
  assert.equal(dlg().querySelector('.dd-meta').textContent, '2h 5m Focus0/1 Routines', 'a session ending at 00:30 counts for that day');
  assert.equal(dlg().querySelector('#dd-title').textContent, 'Mon, April 6', 'US English dates');
  run('S.tasks = [{ id: "t1", name: "Loose", recur: "once", date: "2026-04-06", mins: 0, completions: {} }]; openMonthDayModal("2026-04-06")');
  assert.equal(dlg().querySelector('.dd-item[data-dd-id="t1"] .dd-sub').textContent, '', 'no category: no label');
  run('S.tasks = []; openMonthDayModal("2026-04-06")');
  dlg().querySelector('.dd-check').click();
  dlg().querySelectorAll('.dd-item-text')[1].click();
  assert.deepEqual(rows().map((r) => r[2]), [true, true]);
  assert.equal(dlg().querySelector('.dd-count').textContent, '2/2');
  assert.match(dlg().querySelector('.dd-meta').textContent, /1\/1 Routines/);
  // An id that matches nothing only rebuilds.
  const before = JSON.stringify(run('S.tasks'));
  run('monthDayToggleTask("nope", "2026-04-06")');
  assert.equal(JSON.stringify(run('S.tasks')), before);
  assert.ok(!dlg().classList.contains('hidden'));
});

test('the note preview: text from markup, an image alone shows the empty card; go to a day keeps the week', () => {
  const { run, dlg } = page({
    tasks: [{ id: '1', name: 'Far', date: '2026-05-06', createdAt: '2026-04-01' }],
    monthNotes: {
      '2026-04-06': '<h1>Plan</h1><p>One &amp; two&nbsp;<b>bold</b></p><ul><li>a</li><li>b &lt;c&gt;</li></ul><br><br>',
      '2026-04-07': '<p><img src="data:image/png;base64,AAAA"></p>',
      '2026-04-09': { content: '<div>old form</div>' },
    },
  });
  const note = (k) => (run(`openMonthDayModal("${k}")`), dlg().querySelector('.dd-note'));
  assert.equal(note('2026-04-06').textContent, 'Plan\nOne & two bold\na\nb <c>');
  assert.ok(!note('2026-04-06').classList.contains('empty'));
  assert.ok(dlg().querySelector('.dd-link'), 'an edit button beside the heading');
  assert.ok(note('2026-04-07').classList.contains('empty'));
  assert.equal(note('2026-04-07').textContent, 'No note recorded for this day');
  assert.equal(note('2026-04-09').textContent, 'old form');
  run('S.weekOffset = 0; openMonthDayModal("2026-05-06")');
  dlg().querySelector('[data-dd-act="goto"]').click();
  assert.equal(run('S.selectedDay'), '2026-05-06');
  assert.equal(run('S.weekOffset'), 0);
  assert.ok(dlg().classList.contains('hidden'));
});
