'use strict';
// Renders the week grid and the day list in headless Chromium (vesk-serve, seeded data file):
// 5,000 tasks with 100 completions on every day of the past year, against 50 tasks, same run.
// Prints the median time of one full render of both panels (including style and layout) and the ratio.
const { startVesk } = require('../tests/e2e/helpers/harness');

const RUNS = 40;

function key(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

function dayFromToday(n) {
  const now = new Date();
  return key(new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 12));
}

// `daily` repeating tasks each completed on every day of the past year (so `daily` completions a
// day), and the rest one-offs spread over two years around today, a third of them done.
function workspace(total, daily) {
  const cats = ['work', 'study', 'personal', ''];
  const tasks = [];
  const past = [];
  for (let n = -365; n < 0; n++) past.push(dayFromToday(n));
  for (let i = 0; i < daily; i++) {
    const completions = {};
    for (const k of past) completions[k] = true;
    tasks.push({ id: 'd' + i, name: 'Habit ' + i, recur: 'daily', mins: 15, category: cats[i % 4], createdAt: dayFromToday(-400), completions, scheduledTime: i % 5 === 0 ? '07:' + String(i % 60).padStart(2, '0') : undefined });
  }
  for (let i = tasks.length; i < total; i++) {
    const date = dayFromToday((i % 730) - 365);
    tasks.push({ id: 't' + i, name: 'Task number ' + i, recur: 'once', date, mins: (i % 8) * 15, category: cats[i % 4], priority: ['high', 'normal', 'low'][i % 3], createdAt: date, completions: i % 3 === 0 ? { [date]: true } : {}, notes: i % 7 === 0 ? 'Some notes for ' + i : undefined, subtasks: i % 11 === 0 ? [{ id: 'st_' + i, name: 'Step', done: false }] : undefined });
  }
  return JSON.stringify({ sv_settings: { language: 'en', weekView: 'compact' }, sv_state: { tasks } });
}

async function measure(data) {
  const vesk = await startVesk({ files: { 'vesk-data.json': data } });
  try {
    const page = await vesk.open({ locale: 'en-US' });
    await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 20000 });
    await page.waitForSelector('#splash', { state: 'detached', timeout: 10000 });
    return await page.evaluate((runs) => {
      const times = [];
      for (let i = 0; i < runs + 5; i++) {
        const t0 = performance.now();
        renderWeekGrid();
        renderToday();
        void document.body.offsetHeight; // style and layout belong to the render's cost
        const t1 = performance.now();
        if (i >= 5) times.push(t1 - t0);
      }
      times.sort((a, b) => a - b);
      return {
        median: times[Math.floor(times.length / 2)],
        p90: times[Math.floor(times.length * 0.9)],
        rows: document.querySelectorAll('#task-list .task-row').length,
        items: S.tasks.length,
      };
    }, RUNS);
  } finally {
    await vesk.close();
  }
}

(async () => {
  const small = await measure(workspace(50, 1));
  const large = await measure(workspace(5000, 100));
  const fmt = (r) => `median ${r.median.toFixed(2)} ms, p90 ${r.p90.toFixed(2)} ms (${r.items} tasks, ${r.rows} rows drawn)`;
  console.log(`main view render, baseline 50 tasks:        ${fmt(small)}`);
  console.log(`main view render, 5,000 tasks, 100 done/day: ${fmt(large)}`);
  console.log(`ratio 5,000 / 50: ${(large.median / small.median).toFixed(2)}x; frame budget 16 ms: ${large.median <= 16 ? 'met' : 'missed'}`);
})().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
