'use strict';
// The focus engine on a fake clock whose wall time the test also moves: lengths and rounding of
// the records, pauses, added minutes, a jump of the wall clock, a task deleted mid-session, the
// pomodoro cycle with its long break, stopping, the task and goal completion, and the settings ranges.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush, createFakeClock } = require('../helpers/load-ui');

const BASE = Date.parse('2030-01-07T09:00:00.000Z');
const MIN = 60000;

async function engine({ tasks = [], goals = [], settings = {} } = {}) {
  const clock = createFakeClock();
  const wall = { jump: 0 };
  const data = { sv_state: { tasks, goals }, sv_settings: { language: 'en', ...settings } };
  const page = loadPage({
    clock,
    host: fakeHost({ store_get_all: () => data, store_set_all: () => true }),
    stubs: (w) => {
      const Real = w.Date;
      const now = () => BASE + clock.now + wall.jump;
      w.Date = class extends Real {
        constructor(...args) {
          if (args.length === 0) super(now());
          else super(...args);
        }
        static now() { return now(); }
      };
    },
  });
  await flush();
  clock.tick(50);
  const w = page.window;
  page.sounds = [];
  page.notices = [];
  page.views = [];
  w.deliverVeskSound = (...a) => page.sounds.push(a);
  w.notify = (kind, title, text) => page.notices.push({ kind, title, text });
  w.setView = (name) => page.views.push(name);
  page.wall = wall;
  page.start = clock.now;
  page.e = () => page.run('({ ...focusEngine, timer: focusEngine.timer !== null })');
  page.history = () => page.run('S.focusHistory');
  return page;
}

test('a timer session records its length: rounding, added minutes, pauses and the wall clock', async (t) => {
  // name, length in s, script of [action, arg], expected durationSecs, duration, and the wall time
  // of the record after the start (a pause is charged up to its start, so 25 min + 10 min paused
  // ends at 35:00; the jump's record carries the waking time)
  const cases = [
    ['1 s', 1, [['tick', 1000]], 1, 1, 1000],
    ['89 s', 89, [['tick', 89000]], 89, 1, 89000],
    ['90 s', 90, [['tick', 90000]], 90, 2, 90000],
    ['25 min with a 10-minute pause', 1500, [['tick', 5 * MIN + 400], ['pause'], ['tick', 10 * MIN], ['check', 1200], ['pause'], ['tick', 20 * MIN]], 1500, 25, 35 * MIN],
    ['5 minutes added mid-session', 600, [['tick', 2 * MIN], ['add', 5], ['tick', 13 * MIN]], 900, 15, 15 * MIN],
    ['a wall-clock jump of an hour', 1500, [['tick', MIN], ['jump', 60 * MIN], ['tick', 1000]], 1500, 25, 61 * MIN + 1000],
  ];
  for (const [name, secs, script, wantSecs, wantMins, wantAt] of cases) {
    await t.test(name, async () => {
      const p = await engine();
      p.run(`startFocus('', 0, 0, ${secs})`);
      for (const [action, arg] of script) {
        if (action === 'tick') p.clock.tick(arg);
        else if (action === 'pause') p.run('togglePause()');
        else if (action === 'add') p.run(`addFocusMinutes(${arg})`);
        else if (action === 'jump') p.wall.jump += arg;
        else if (action === 'check') {
          assert.equal(p.e().remainSecs, arg, 'no paused time is charged');
          assert.equal(p.e().isPaused, true);
        }
      }
      const history = p.history();
      assert.equal(history.length, 1, 'one record');
      assert.deepEqual(history[0], {
        taskName: 'Free focus', duration: wantMins, durationSecs: wantSecs,
        date: new Date(BASE + p.start + wantAt).toISOString(), category: '',
      });
      assert.equal(p.run('S.sessions'), 1);
      assert.equal(p.run('S.sessionCount'), 1);
      assert.equal(p.run('S.totalFocusTime'), wantMins);
      assert.equal(p.e().timer, false, 'the repeating timer is gone');
      assert.equal(p.notices[0].kind, 'success');
      assert.equal(p.notices[0].title, 'Session completed!');
      assert.equal(p.sounds.length, 1);
      assert.equal(p.window.document.getElementById('timesup-overlay').classList.contains('hidden'), false);
    });
  }
});

test('invalid lengths are refused with a warning and change nothing', async () => {
  const p = await engine();
  for (const args of [`0, 0, 0`, `24, 0, 1`, `'x', 0, 0`, `0, -5, 0`]) {
    assert.equal(p.run(`startFocus('', ${args})`), false, args);
  }
  assert.equal(p.toasts.length, 4);
  assert.ok(p.toasts.every((toast) => toast.type === 'warn' && toast.title === 'Invalid duration'));
  assert.equal(p.e().timer, false);
  assert.equal(p.run(`startFocus('', 24, 0, 0)`), true, '24 hours is the longest session');
});

test('a task deleted mid-session completes as a free session without task buttons', async () => {
  const p = await engine({ tasks: [{ id: '7', name: 'Essay', category: 'work', mins: 30 }] });
  p.run(`startFocus('7', 0, 1, 0)`);
  p.clock.tick(20000);
  p.run(`S.tasks = []`);
  p.clock.tick(40000);
  const [rec] = p.history();
  assert.equal(rec.taskName, 'Free focus');
  assert.equal(rec.category, '');
  assert.match(p.notices[0].text, /^Free focus — 1 min$/);
  const doc = p.window.document;
  assert.equal(doc.getElementById('timesup-done-btn').classList.contains('hidden'), true);
  assert.equal(doc.getElementById('timesup-back-btn').classList.contains('hidden'), false);
  assert.equal(doc.getElementById('timesup-task').textContent, 'No task associated');
});

test('a linked task: the summary compares with the estimate, and Mark as completed reports the goal', async () => {
  const tasks = [{ id: '7', name: 'Essay', category: 'work', mins: 30, goalId: 'g_1', notes: 'Intro first' }];
  const p = await engine({ tasks, goals: [{ id: 'g_1', name: 'Thesis' }] });
  p.window.calcGoalProgress = () => 75;
  p.run(`startFocus('7', 0, 25, 0)`);
  p.clock.tick(25 * MIN);
  const rec = p.history()[0];
  assert.equal(rec.taskName, 'Essay');
  assert.equal(rec.category, 'work');
  const doc = p.window.document;
  assert.equal(doc.getElementById('timesup-time').textContent, '25 min (estimated: 30 min, -5 min)');
  assert.equal(doc.getElementById('timesup-notes').textContent, 'Intro first');
  p.run('confirmTaskComplete(true)');
  assert.equal(p.run(`isCompleted(S.tasks[0], today())`), true);
  assert.deepEqual(p.views.slice(-1), ['main']);
  assert.equal(p.toasts.filter((x) => x.type === 'goal').length, 0, 'the goal notice waits 1.5 s');
  p.clock.tick(1500);
  const goal = p.toasts.find((x) => x.type === 'goal');
  assert.equal(goal.title, 'Goal almost done!');
  assert.equal(goal.msg, '"Thesis" — 75% complete.');

  // Keep pending leaves the task as it was; a goal at 100 % is announced through notify.
  const q = await engine({ tasks, goals: [{ id: 'g_1', name: 'Thesis' }] });
  q.window.calcGoalProgress = () => 100;
  q.run(`startFocus('7', 0, 0, 5)`);
  q.clock.tick(5000);
  q.run('confirmTaskComplete(false)');
  assert.equal(q.run(`isCompleted(S.tasks[0], today())`), false);
  q.run(`startFocus('7', 0, 0, 5)`);
  q.clock.tick(5000);
  q.run('confirmTaskComplete(true)');
  q.clock.tick(1500);
  assert.deepEqual(q.notices.slice(-1)[0], { kind: 'goal', title: 'Goal completed!', text: '"Thesis" — 100% complete.' });
});

test('a pomodoro of 4 cycles: short breaks, a long break after the fourth, each work phase recorded', async () => {
  const settings = { focusWorkMins: 1, focusBreakMins: 2, focusLongBreakMins: 3, focusCycles: 4, focusAutoBreaks: true, focusAutoStart: true };
  const p = await engine({ tasks: [{ id: '7', name: 'Essay', mins: 0 }], settings });
  p.run(`startPomodoro('7')`);
  const phases = [];
  const shown = [];
  for (let i = 0; i < 9; i++) {
    const e = p.e();
    phases.push(e._pomodoroPhase + ':' + e.totalSecs + ':' + e._pomodoroCycle);
    const info = p.run('focusSessionInfo()');
    shown.push(info.phase + ' ' + info.cycle + '/' + info.total + ' ' + info.task);
    p.clock.tick(e.totalSecs * 1000);
  }
  assert.deepEqual(phases, [
    'work:60:1', 'break:120:2', 'work:60:2', 'break:120:3', 'work:60:3', 'break:120:4', 'work:60:4', 'break:180:1', 'work:60:1',
  ]);
  // What the focus view tells: a break belongs to the cycle it follows.
  assert.deepEqual(shown, ['work 1/4 Essay', 'short 1/4 Essay', 'work 2/4 Essay', 'short 2/4 Essay', 'work 3/4 Essay',
    'short 3/4 Essay', 'work 4/4 Essay', 'long 4/4 Essay', 'work 1/4 Essay']);
  const history = p.history();
  assert.equal(history.length, 5);
  assert.ok(history.every((r) => r.taskName === 'Essay' && r.duration === 1 && r.durationSecs === 60));
  assert.equal(p.run(`isCompleted(S.tasks[0], today())`), true, 'a finished work phase marks the task done');
  const titles = p.notices.map((n) => n.title + (n.kind === 'focus' ? ' ' + n.text : ''));
  assert.deepEqual(titles.slice(0, 8), [
    'Time for a break', 'Back to focus POMODORO 2/4.', 'Time for a break', 'Back to focus POMODORO 3/4.',
    'Time for a break', 'Back to focus POMODORO 4/4.', 'Long break', 'Back to focus POMODORO 1/4.',
  ]);
  assert.equal(p.sounds.length, 9);
});

test('pomodoro: added minutes extend the phase but the record keeps the work length; breaks wait for Resume', async () => {
  const p = await engine();
  p.run(`startPomodoro('')`);
  p.clock.tick(10 * MIN);
  p.run('addFocusMinutes()');
  assert.equal(p.toasts.slice(-1)[0].title, '+5 min');
  assert.equal(p.toasts.slice(-1)[0].msg, '20m remaining. Focus!');
  p.clock.tick(20 * MIN);
  assert.deepEqual(p.history().map((r) => [r.taskName, r.duration, r.durationSecs]), [['Pomodoro', 25, 1500]]);
  const e = p.e();
  assert.equal(e._pomodoroPhase, 'break');
  assert.equal(e.isPaused, true, 'auto breaks are off');
  p.clock.tick(60 * MIN);
  assert.equal(p.e().remainSecs, 300, 'a paused break does not run');
  p.run('togglePause()');
  p.clock.tick(5 * MIN);
  assert.equal(p.e()._pomodoroPhase, 'work');
  assert.equal(p.e().isPaused, true, 'auto start is off');
});

test('stopping records nothing and reports only more than 30 seconds; a new start replaces silently', async () => {
  const p = await engine();
  p.run(`startFocus('', 0, 5, 0)`);
  p.clock.tick(30000);
  p.run('endFocus()');
  assert.equal(p.toasts.length, 0);
  p.run(`startFocus('', 0, 5, 0)`);
  p.clock.tick(31000);
  p.run('endFocus()');
  assert.deepEqual(p.toasts.map((x) => [x.type, x.title, x.msg]), [['focus', 'Session interrupted', 'Free focus — 31 sec of focus logged.']]);
  p.run(`startFocus('', 0, 5, 0)`);
  p.clock.tick(60000);
  p.run(`startFocus('', 0, 1, 0)`);
  assert.equal(p.clock.pending() >= 1, true);
  p.clock.tick(60000);
  assert.equal(p.history().length, 1);
  assert.equal(p.history()[0].durationSecs, 60);
  assert.equal(p.run('S.sessions'), 1);
  assert.equal(p.run(`LocalStore.getItem('sv_state').includes('remainMs')`), false, 'nothing of a session is persisted');
});

test('the start button with no session starts a free pomodoro; a lost timer resumes', async () => {
  const p = await engine();
  p.run('togglePause()');
  assert.equal(p.e()._pomodoroMode, true);
  assert.equal(p.e().totalSecs, 1500);
  p.clock.tick(MIN);
  p.run('stopFocusTimer()');
  p.run('togglePause()');
  assert.equal(p.e().timer, true);
  p.clock.tick(1000);
  assert.equal(p.e().remainSecs, 1500 - 61);
});

test('setSessionPreference clamps to each range and falls back to the default for 0 or text', async () => {
  const p = await engine();
  const cases = [
    ['focusCycles', '40', 12], ['focusCycles', 0, 4], ['focusCycles', -3, 1],
    ['focusWorkMins', 'abc', 25], ['focusWorkMins', 500, 180], ['focusWorkMins', '45', 45],
    ['focusBreakMins', 61, 60], ['focusLongBreakMins', 0, 15], ['defaultFocusMins', 2000, 1439],
    ['defaultFocusMins', '', 25], ['defaultFocusMode', 'pomodoro', 'pomodoro'], ['defaultFocusMode', 'other', 'timer'],
    ['focusAutoBreaks', 'true', false], ['focusAutoStart', true, true],
  ];
  for (const [key, value, want] of cases) {
    p.run(`setSessionPreference(${JSON.stringify(key)}, ${JSON.stringify(value)})`);
    assert.equal(p.run(`settings.${key}`), want, `${key} ${JSON.stringify(value)}`);
    assert.equal(p.run(`JSON.parse(LocalStore.getItem('sv_settings')).${key}`), want);
  }
  p.run(`setSessionPreference('volume', 3)`);
  assert.equal(p.run('settings.volume'), 70, 'other keys are left alone');
});

test('stored session settings that are 0, negative, text or missing fall back to their defaults', async () => {
  const cases = [[0, 25], [-10, 25], ['abc', 25], [undefined, 25], ['40', 40], [50, 50]];
  for (const [stored, want] of cases) {
    const p = await engine({ settings: { focusWorkMins: stored, focusCycles: stored } });
    assert.equal(p.run(`focusSetting('focusWorkMins')`), want, String(stored));
    assert.equal(p.run(`focusSetting('focusCycles')`), stored === 40 || stored === '40' || stored === 50 ? want : 4);
  }
});
