'use strict';
// The day items of every day of a year with 200 routines and 5,000 tasks, against the plain
// task-only day items of the same year, measured in the same page of headless Chromium
// (vesk-serve). Prints the median time of each year, what routines add per day, and the ratio.
const { startVesk } = require('../tests/e2e/helpers/harness');

const RUNS = 21;

// Runs in the page: 100 repeating habits done on every day of the past year and one-offs over two
// years (5,000 tasks), and 200 routines with 0 to 6 steps (some deleted), various weekdays and
// starts, every fifth routine deleted with history, check-offs on a third of the past days.
function seed() {
  const key = (d) => fmtDate(d);
  const now = new Date();
  const day = (n) => new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 12);
  const cats = ['work', 'study', 'personal', ''];
  const tasks = [];
  for (let i = 0; i < 100; i++) {
    const completions = {};
    for (let n = -365; n < 0; n++) completions[key(day(n))] = true;
    tasks.push({ id: 'd' + i, name: 'Habit ' + i, recur: ['daily', 'weekdays', 'mon', 'weekend'][i % 4], createdAt: key(day(-400)), mins: 15, category: cats[i % 4], completions });
  }
  for (let i = tasks.length; i < 5000; i++) {
    const date = key(day((i % 730) - 365));
    tasks.push({ id: 't' + i, name: 'Task ' + i, recur: 'once', date, createdAt: date, mins: 30, category: cats[i % 4], completions: i % 3 ? {} : { [date]: true } });
  }
  const routines = [];
  const dayChoices = [[], [1, 3], [1, 2, 3, 4, 5], [6, 0], [2, 4], [0]];
  for (let r = 0; r < 200; r++) {
    const steps = [];
    for (let s = 0; s < r % 7; s++) {
      const step = { id: 'rt_' + r + '_' + s, name: 'Step ' + s, duration: 5 * s, notes: '', startDate: key(day(-300 + s * 20)), createdAt: 1 };
      if (s % 2) step.scheduledTime = '07:' + String(10 + s);
      if (s === 5) step.deleted = true;
      steps.push(step);
    }
    const completions = {};
    for (let n = -300; n < 0; n += 3) {
      const m = {};
      if (steps.length) for (const st of steps) m[st.id] = n % 2 === 0;
      else m._self = true;
      completions[key(day(n))] = m;
    }
    const routine = { id: 'r_' + r, name: 'Routine ' + r, days: dayChoices[r % dayChoices.length], color: '#10b981', startDate: key(day(-(r % 365))), createdAt: 1, tasks: steps, completions };
    if (r % 5 === 4) routine.deleted = true;
    routines.push(routine);
  }
  S.tasks = tasks;
  S.routines = routines;
  window.__year = [];
  for (let i = 0; i < 365; i++) window.__year.push(new Date(now.getFullYear(), 0, 1 + i, 12));
}

function measureYear(withRoutines) {
  let items = 0;
  const t0 = performance.now();
  for (const d of window.__year) items += activeTasksForDate(d, withRoutines).length;
  return { ms: performance.now() - t0, items };
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

(async () => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'en' } }) } });
  try {
    const page = await vesk.openReady({ locale: 'en-US' });
    await page.evaluate(seed);
    await page.evaluate(`(${measureYear})(true); (${measureYear})(false);`); // warm both paths
    const plain = [];
    const mixed = [];
    let plainItems = 0;
    let mixedItems = 0;
    // Alternating the two keeps machine noise from favouring either.
    for (let i = 0; i < RUNS; i++) {
      const a = await page.evaluate(`(${measureYear})(false)`);
      const b = await page.evaluate(`(${measureYear})(true)`);
      plain.push(a.ms);
      mixed.push(b.ms);
      plainItems = a.items;
      mixedItems = b.items;
    }
    const p = median(plain);
    const m = median(mixed);
    // On a shared machine the fastest run of each is the steadiest figure; the ratio is the
    // median of the ratios of runs taken side by side.
    const pMin = Math.min(...plain);
    const mMin = Math.min(...mixed);
    const ratio = median(plain.map((x, i) => mixed[i] / x));
    console.log(`day items of a year, tasks only (5,000 tasks):       median ${p.toFixed(1)} ms, fastest ${pMin.toFixed(1)} ms (${plainItems} items)`);
    console.log(`day items of a year, with 200 routines, same tasks:  median ${m.toFixed(1)} ms, fastest ${mMin.toFixed(1)} ms (${mixedItems} items)`);
    console.log(`routines add ${((ratio - 1) * 100).toFixed(1)}% (fastest runs: ${(((mMin - pMin) / 365) * 1000).toFixed(1)} µs a day); ratio ${ratio.toFixed(2)}x; goal at most 1.50x: ${ratio <= 1.5 ? 'met' : 'missed'}`);
  } finally {
    await vesk.close();
  }
})().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
