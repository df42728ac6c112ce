'use strict';
// The reminder scheduler on a clock the test moves: day announcements and reminders fire once
// each, for due and open items only, once across restarts, and once across clock jumps and the
// daylight-saving changes of Europe/Lisbon.
process.env.TZ = 'Europe/Lisbon';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

// The page's "now" under the test's hand; dates built from values stay real.
function movableNow(w, iso) {
  const Real = w.Date;
  let now = new Real(iso).getTime();
  class MovableDate extends Real {
    constructor(...args) {
      if (args.length === 0) super(now);
      else super(...args);
    }
    static now() { return now; }
  }
  w.Date = MovableDate;
  return {
    set(when) { now = typeof when === 'number' ? when : new Real(when).getTime(); },
    add(ms) { now += ms; },
    get ms() { return now; },
  };
}

/**
 * A started page on `workspace` at local time `startIso`, English texts; sounds and system
 * notifications are recorded. A restart passes the workspace the last run left (`savedState`).
 */
async function startAt(startIso, workspace = {}, { settings = {}, notifyFails } = {}) {
  const native = [];
  const sounds = [];
  const host = fakeHost({
    store_get_all: () => ({ sv_state: workspace, sv_settings: { language: 'en', ...settings } }),
    store_set_all: () => true,
    send_notification: (args) => {
      native.push([args.title, args.body]);
      if (notifyFails) throw new Error('no notification service');
      return true;
    },
  });
  let clock;
  const page = loadPage({
    host,
    withReminders: true,
    stubs: (w) => { clock = movableNow(w, startIso); },
  });
  // Installed after the scripts, so they stand in for the sound module whether it exists or not.
  page.window.deliverVeskSound = (title, mode) => sounds.push([title, mode]);
  await flush();
  await flush();
  page.clock.tick(20); // the first scan runs once the start view is on screen
  const history = () => page.run('S.notifications').map((e) => e.title + ': ' + e.msg).reverse();
  const tick = (iso) => {
    if (iso) clock.set(iso);
    page.run('checkScheduledNotifications()');
  };
  return { page, clock, native, sounds, history, tick, reminders: () => history().filter((h) => !h.startsWith('Day ')) };
}

/** The workspace as the last run left it, for a restart. */
const savedState = (run) => JSON.parse(run.page.run('JSON.stringify(S)'));

const MON = '2026-03-02';  // a Monday
const TUE = '2026-03-03';
const WED = '2026-03-04';

function task(fields) {
  return { id: '1700000000000', name: 'Take the pills', recur: 'daily', createdAt: '2026-01-01T10:00:00.000Z', scheduledTime: '09:30', ...fields };
}

function routine(fields, steps) {
  return {
    id: 'r_1', name: 'Morning', days: [], color: '#6366f1', startDate: '2026-01-01', createdAt: 1767261600000,
    tasks: steps || [{ id: 'rt_1', name: 'Stretch', duration: 5, scheduledTime: '09:30', startDate: '2026-01-01', createdAt: 1767261600000 }],
    completions: {},
    ...fields,
  };
}

test('a 09:30 reminder fires once over the six ticks of its minute, with its sound and system notification', async () => {
  const v = await startAt(MON + 'T09:29:55', { tasks: [task()] });
  for (let s = 5; s <= 55; s += 10) v.tick(`${MON}T09:30:${String(s).padStart(2, '0')}`);
  v.tick(MON + 'T09:31:05');
  assert.deepEqual(v.reminders(), ['Scheduled task: "Take the pills" at 09:30']);
  assert.deepEqual(v.sounds, [['Take the pills', 'notification']]);
  assert.deepEqual(v.native.filter(([title]) => title === 'Scheduled task'), [['Scheduled task', '"Take the pills" at 09:30']]);
});

test('which items raise a reminder', async () => {
  const cases = [
    // name, workspace, days to visit at 09:30, expected reminders
    ['completed before its minute', { tasks: [task({ completions: { [MON]: true } })] }, [MON], []],
    ['archived', { tasks: [task({ archived: true })] }, [MON], []],
    ['one-off on another day', { tasks: [task({ recur: 'once', date: TUE })] }, [MON], []],
    ['a recurring task again on its next due day', { tasks: [task({ recur: 'weekdays' })] }, [MON, TUE],
      ['Scheduled task: "Take the pills" at 09:30', 'Scheduled task: "Take the pills" at 09:30']],
    ['routine step on Mondays and Wednesdays only', { routines: [routine({ days: [1, 3] })] }, [MON, TUE, WED],
      ['Routine: "Stretch" (Morning) at 09:30', 'Routine: "Stretch" (Morning) at 09:30']],
    ['routine step ticked today', { routines: [routine({ completions: { [MON]: { rt_1: true } } })] }, [MON], []],
    ['deleted routine', { routines: [routine({ deleted: true, deletedAt: '2026-02-01' })] }, [MON], []],
    ['deleted step', { routines: [routine({}, [{ id: 'rt_1', name: 'Stretch', scheduledTime: '09:30', deleted: true }])] }, [MON], []],
  ];
  for (const [name, workspace, days, expected] of cases) {
    const v = await startAt(days[0] + 'T09:29:50', workspace);
    for (const day of days) {
      v.tick(day + 'T09:30:00');
      v.tick(day + 'T09:30:30');
    }
    assert.deepEqual(v.reminders(), expected, name);
  }
});

test('an alarm task rings as an alarm; a step from an import that carries "alarm" too', async () => {
  const v = await startAt(MON + 'T09:29:50', {
    tasks: [task({ alertMode: 'alarm' })],
    routines: [routine({}, [{ id: 'rt_1', name: 'Stretch', scheduledTime: '09:30', alertMode: 'alarm' }])],
  });
  v.tick(MON + 'T09:30:01');
  assert.deepEqual(v.sounds, [['Take the pills', 'alarm'], ['Stretch', 'alarm']]);
});

test('the start of a day is announced once, also across restarts; a run past midnight announces the transition', async () => {
  const tasks = [task({ scheduledTime: undefined }), task({ id: '2', name: 'Once', recur: 'once', date: MON, completions: { [MON]: true } })];
  const first = await startAt(MON + 'T08:00:00', { tasks });
  assert.deepEqual(first.history(), ['Day Started: Monday, March 2 — 2 tasks planned for today']);
  assert.deepEqual(first.native, [['Day Started', 'Monday, March 2 — 2 tasks planned for today.']]);
  const again = await startAt(MON + 'T12:00:00', savedState(first));
  assert.equal(again.history().filter((h) => h.startsWith('Day Started')).length, 1);
  again.tick(TUE + 'T00:00:05');
  assert.equal(again.history().at(-1), 'Day Transition: Tuesday, March 3 — 1 task for today (1/2 completed yesterday)');
  assert.equal(again.page.run('S._lastDayNotifDate'), TUE);
});

test('a restart within the minute of a reminder does not fire it again', async () => {
  const first = await startAt(MON + 'T09:30:05', { tasks: [task()] });
  assert.equal(first.reminders().length, 1);
  const second = await startAt(MON + 'T09:30:40', savedState(first));
  second.tick(MON + 'T09:30:50');
  assert.equal(second.reminders().length, 1);
  assert.deepEqual(second.sounds, []);
  // The record of fired reminders never carries yesterday's keys into a new day.
  second.tick(TUE + 'T09:30:00');
  assert.equal(second.reminders().length, 2);
  assert.deepEqual(second.page.run('S._firedReminders'), { day: TUE, keys: ['1700000000000_09:30'] });
});

test('with alerts off nothing is said, and switching them on replays nothing', async () => {
  const v = await startAt(MON + 'T09:29:00', { tasks: [task()] }, { settings: { notifsEnabled: false } });
  v.tick(MON + 'T09:30:10');
  assert.deepEqual([v.history(), v.sounds, v.native], [[], [], []]);
  v.page.run('settings.notifsEnabled = true');
  v.tick(MON + 'T09:31:10');
  assert.deepEqual(v.reminders(), []);
  assert.deepEqual(v.sounds, []);
});

test('clock jumps: a short skip catches the minute up once, a long jump drops it, a step back repeats nothing', async () => {
  const cases = [
    // name, ticks, expected reminder count
    ['late tick two minutes after', [MON + 'T09:29:55', MON + 'T09:32:05', MON + 'T09:32:15'], 1],
    ['jump of a quarter of an hour', [MON + 'T09:20:00', MON + 'T09:45:00'], 0],
    ['clock set back over the minute', [MON + 'T09:30:05', MON + 'T09:31:00', MON + 'T09:29:58', MON + 'T09:30:02'], 1],
  ];
  for (const [name, ticks, expected] of cases) {
    const v = await startAt(ticks[0], { tasks: [task()] });
    for (const at of ticks.slice(1)) v.tick(at);
    assert.equal(v.reminders().length, expected, name);
    assert.ok(v.reminders().every((r) => r.endsWith('at 09:30')), name);
  }
});

test('daylight-saving changes in Lisbon never fire a reminder twice', async () => {
  // 29 March 2026: 01:00 becomes 02:00; 25 October 2026: 02:00 becomes 01:00 again.
  const spring = await startAt('2026-03-29T00:55:00', { tasks: [task({ scheduledTime: '02:30' }), task({ id: '2', name: 'Never', scheduledTime: '01:30' })] });
  for (let i = 0; i < 6 * 60; i++) { spring.clock.add(10000); spring.tick(); }
  assert.deepEqual(spring.reminders(), ['Scheduled task: "Take the pills" at 02:30']);

  const autumn = await startAt('2026-10-25T00:55:00', { tasks: [task({ scheduledTime: '01:30' })] });
  for (let i = 0; i < 6 * 120; i++) { autumn.clock.add(10000); autumn.tick(); }
  assert.equal(new Date(autumn.clock.ms).getHours(), 1, 'the clock went through the repeated hour');
  assert.deepEqual(autumn.reminders(), ['Scheduled task: "Take the pills" at 01:30']);
});

test('a failing system notification costs neither the entry nor the sound', async () => {
  const v = await startAt(MON + 'T09:29:50', { tasks: [task()] }, { notifyFails: true });
  v.tick(MON + 'T09:30:00');
  await flush();
  assert.deepEqual(v.reminders(), ['Scheduled task: "Take the pills" at 09:30']);
  assert.equal(v.sounds.length, 1);
  assert.ok(v.page.warnings.some((w) => w.includes('send_notification')), v.page.warnings.join('\n'));
});

test('the tick tells the timer when the badge may have changed: once per minute, alerts on or off', async () => {
  const v = await startAt(MON + 'T09:29:50', {});
  const ticks = (settingsOn) => {
    v.page.run(`settings.notifsEnabled = ${settingsOn}`);
    const out = [];
    for (const at of ['T09:40:00', 'T09:40:10', 'T09:40:20', 'T09:41:00']) {
      v.clock.set(MON + at);
      out.push(v.page.run('checkScheduledNotifications()'));
    }
    return out;
  };
  assert.deepEqual(ticks(true), [true, false, false, true]);
  v.clock.set(TUE + 'T09:39:00');
  assert.deepEqual(ticks(false), [true, false, false, true]);
});
