'use strict';
// Main-thread work of the interactions that must fit a frame, in headless Chromium (vesk-serve,
// generated workspaces of 1,000 / 5,000 / 20,000 tasks): PageDown on the week, picking a day,
// ticking a task, filtering, and one debounced sync to the data file. Each figure is the median
// of the renderer's main-thread task time (DevTools "TaskDuration") from the input to the second
// frame after it, against the same interaction on a 50-task workspace measured in this run.
const { startVesk } = require('../tests/e2e/helpers/harness');
const { workspace } = require('../tests/e2e/helpers/workspace');

const RUNS = 9;
const SIZES = [50, 1000, 5000, 20000];

async function taskTime(client) {
  const { metrics } = await client.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
}

const twoFrames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function median(client, page, action, settleMs = 0) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    await sleep(60);
    const t0 = await taskTime(client);
    await action(i);
    if (settleMs) await sleep(settleMs);
    await twoFrames(page);
    times.push((await taskTime(client)) - t0);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

async function measure(tasks) {
  const data = JSON.stringify(workspace({ tasks }));
  const vesk = await startVesk({ files: { 'vesk-data.json': data } });
  try {
    const page = await vesk.open({ locale: 'pt-PT' });
    await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 60000 });
    await page.waitForSelector('#splash', { state: 'detached', timeout: 30000 });
    const client = await page.context().newCDPSession(page);
    await client.send('Performance.enable');
    const r = { tasks, bytes: data.length };
    await page.focus('.day-card');
    r.pageDown = await median(client, page, (i) => page.keyboard.press(i % 2 ? 'PageUp' : 'PageDown'));
    r.pickDay = await median(client, page, (i) => page.click(`.day-card:nth-child(${(i % 6) + 1}) .dc-head`));
    await page.click('.day-card:nth-child(3) .dc-head');
    r.tick = await median(client, page, () => page.click('#task-list .task-row .task-check'));
    r.filter = await median(client, page, (i) => page.fill('#today-filter', i % 2 ? '' : 'rev'), 80);
    await page.fill('#today-filter', '');
    // One debounced sync: the work of the 1.2 s after a change, less that of an idle 1.2 s.
    await sleep(1500);
    const idle = await median(client, page, () => sleep(1200));
    const sync = await median(client, page, () => page.evaluate(() => save()).then(() => sleep(1200)));
    r.sync = Math.max(0, sync - idle);
    return r;
  } finally {
    await vesk.close();
  }
}

(async () => {
  const results = [];
  for (const n of SIZES) results.push(await measure(n));
  const base = results[0];
  const keys = ['pageDown', 'pickDay', 'tick', 'filter', 'sync'];
  console.log('main-thread work per interaction, median of ' + RUNS + ' (ms); ratio against ' + base.tasks + ' tasks');
  console.log('tasks'.padStart(7) + '  size MB  ' + keys.map((k) => k.padStart(16)).join(''));
  for (const r of results) {
    const cells = keys.map((k) => (r[k].toFixed(1) + ' (' + (base[k] > 0 ? (r[k] / base[k]).toFixed(1) : '-') + 'x)').padStart(16));
    console.log(String(r.tasks).padStart(7) + (r.bytes / 1e6).toFixed(1).padStart(9) + '  ' + cells.join(''));
  }
  console.log('frame budget 16 ms (interactions), sync budget 100 ms');
})().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
