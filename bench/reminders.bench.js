'use strict';
// The reminder scheduler's tick in headless Chromium (vesk-serve, seeded data file): 5,000 tasks
// and 200 routines of five timed steps, against an empty workspace, same run. Each tick is what
// the 10 s timer runs: the scheduler, then the badge when a new minute was processed. Prints the tick of a new minute, one of the
// five cheap ticks of the same minute, and the cost per minute (one new + five cheap).
const { startVesk } = require('../tests/e2e/helpers/harness');

const RUNS = 20;

function key(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

function dayFromToday(n) {
  const now = new Date();
  return key(new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 12));
}

const hhmm = (i) => String(Math.floor(i / 60) % 24).padStart(2, '0') + ':' + String(i % 60).padStart(2, '0');

// A fifth of the tasks repeat daily with a time of day spread over the day; the rest are one-offs
// over two years around today, a third of them done (so many past ones are overdue).
function workspace(total, routineCount) {
  const tasks = [];
  for (let i = 0; i < total; i++) {
    if (i % 5 === 0) {
      tasks.push({ id: 'd' + i, name: 'Habit ' + i, recur: 'daily', createdAt: dayFromToday(-400), scheduledTime: hhmm(i * 7), completions: {} });
    } else {
      const date = dayFromToday((i % 730) - 365);
      tasks.push({ id: 't' + i, name: 'Task ' + i, recur: 'once', date, createdAt: date, scheduledTime: i % 3 === 1 ? hhmm(i) : undefined, completions: i % 3 === 0 ? { [date]: true } : {} });
    }
  }
  const routines = [];
  for (let r = 0; r < routineCount; r++) {
    const steps = [];
    for (let s = 0; s < 5; s++) steps.push({ id: 'rt_' + r + '_' + s, name: 'Step ' + s, duration: 5, scheduledTime: hhmm(r * 5 + s), startDate: dayFromToday(-30) });
    routines.push({ id: 'r_' + r, name: 'Routine ' + r, days: r % 2 ? [1, 3, 5] : [], color: '#6366f1', startDate: dayFromToday(-30), tasks: steps, completions: {} });
  }
  return JSON.stringify({ sv_settings: { language: 'en' }, sv_state: { tasks, routines, _lastDayNotifDate: dayFromToday(0) } });
}

async function measure(data) {
  const vesk = await startVesk({ files: { 'vesk-data.json': data } });
  try {
    const page = await vesk.open({ locale: 'en-US' });
    await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 20000 });
    await page.waitForSelector('#splash', { state: 'detached', timeout: 10000 });
    return await page.evaluate((runs) => {
      // What the 10 s timer runs; the clock's resolution is coarse, so each sample times a batch.
      const BATCH = 50;
      const timerTick = () => {
        if (checkScheduledNotifications() !== false) updateNotificationBadge();
      };
      const median = (xs) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)];
      const sample = (before, fn) => {
        let spent = 0;
        for (let i = 0; i < BATCH; i++) {
          before();
          const t0 = performance.now();
          fn();
          spent += performance.now() - t0;
        }
        return spent / BATCH;
      };
      const newMinute = () => { _reminderMemory.lastEpochMinute = null; };
      const nothing = () => {};
      timerTick();  // whatever falls due in this minute fires here, once; the runs below measure the pass
      const fresh = [];
      const cheap = [];
      const badge = [];
      for (let i = 0; i < runs + 3; i++) {
        const f = sample(newMinute, timerTick);
        const c = sample(nothing, timerTick);
        const b = sample(nothing, updateNotificationBadge);
        if (i >= 3) { fresh.push(f); cheap.push(c); badge.push(b); }
      }
      return { fresh: median(fresh), cheap: median(cheap), badge: median(badge), tasks: S.tasks.length, routines: S.routines.length, overdue: _getOverdueTasks().length };
    }, RUNS);
  } finally {
    await vesk.close();
  }
}

(async () => {
  const empty = await measure(workspace(0, 0));
  const large = await measure(workspace(5000, 200));
  const perMinute = (r) => r.fresh + 5 * r.cheap;
  const fmt = (r) => `new minute ${r.fresh.toFixed(4)} ms (badge alone ${r.badge.toFixed(4)} ms), cheap tick ${r.cheap.toFixed(4)} ms, per minute ${perMinute(r).toFixed(4)} ms`;
  console.log(`reminder tick, empty workspace:                  ${fmt(empty)}`);
  console.log(`reminder tick, ${large.tasks} tasks, ${large.routines} routines (${large.overdue} overdue): ${fmt(large)}`);
  console.log(`ratio per minute large / empty: ${(perMinute(large) / Math.max(perMinute(empty), 0.001)).toFixed(1)}x`);
})().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
