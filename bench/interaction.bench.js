'use strict';
// Main-thread work of the interactions that must fit a frame, in headless Chromium (vesk-serve,
// generated workspaces of 1,000 / 5,000 / 20,000 tasks, and of 5,000 tasks with notes up to
// 10 MB): PageDown on the week, picking a day, ticking a task, filtering, and one debounced sync
// to the data file. Each figure is the median
// of the renderer's main-thread task time (DevTools "TaskDuration") from the input to the frame
// after it, against the same interaction on a 50-task workspace measured in this run. Input goes
// straight through the DevTools protocol: Playwright's own actionability checks run scripts in
// the page that would count as the interaction's work. "none" is a click on an inert spot: the
// cost of the input and the frame wait themselves.
const { startVesk } = require('../tests/e2e/helpers/harness');
const { workspace } = require('../tests/e2e/helpers/workspace');

const RUNS = 9;
// "tasks" or "tasks+MB": the second adds day notes with images up to that many megabytes.
const SIZES = (process.env.BENCH_SIZES || '50,1000,5000,20000,5000+10').split(',').map((size) => {
  const [tasks, mb] = size.split('+').map(Number);
  return { tasks, targetBytes: mb ? mb * 1e6 : 0 };
});

async function taskTime(client) {
  const { metrics } = await client.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
}

// The next frame has been produced once a task queued from its animation-frame callback runs.
const nextFrame = (client) =>
  client.send('Runtime.evaluate', {
    expression: 'new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)))',
    awaitPromise: true,
  });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function centreOf(page, selector) {
  const target = page.locator(selector).first();
  await target.scrollIntoViewIfNeeded();
  const box = await target.boundingBox();
  if (!box) throw new Error('not on screen: ' + selector);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function click(client, { x, y }) {
  await client.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
  await client.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
}

async function press(client, key) {
  const code = { PageDown: 34, PageUp: 33 }[key];
  const base = { key, code: key, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code };
  await client.send('Input.dispatchKeyEvent', Object.assign({ type: 'rawKeyDown' }, base));
  await client.send('Input.dispatchKeyEvent', Object.assign({ type: 'keyUp' }, base));
}

// The debounced sync of the last change is not the interaction's work (it has its own column):
// each interaction starts once no sync is pending.
const syncSettled = (page) =>
  page.waitForFunction(() => typeof _syncScheduled !== 'function' || !_syncScheduled(), null, { polling: 50, timeout: 30000 });

// `prepare(i)` runs untimed (finding where to click); `action(i, prepared)` is timed.
async function median(client, action, { page = null, prepare = async () => null, settleMs = 0, gapMs = 120 } = {}) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    if (page) await syncSettled(page);
    await sleep(gapMs);
    const prepared = await prepare(i);
    const t0 = await taskTime(client);
    await action(i, prepared);
    if (settleMs) await sleep(settleMs);
    await nextFrame(client);
    times.push((await taskTime(client)) - t0);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

async function measure({ tasks, targetBytes }) {
  const data = JSON.stringify(workspace({ tasks, targetBytes }));
  const vesk = await startVesk({ files: { 'vesk-data.json': data } });
  try {
    const page = await vesk.open({ locale: 'pt-PT' });
    await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 60000 });
    await page.waitForSelector('#splash', { state: 'detached', timeout: 30000 });
    const client = await page.context().newCDPSession(page);
    await client.send('Performance.enable');
    const r = { tasks, bytes: data.length };
    const inert = await centreOf(page, '#task-form .form-label');
    r.none = await median(client, (i, at) => click(client, at), { prepare: async () => inert });
    await page.focus('.day-card');
    r.pageDown = await median(client, (i) => press(client, i % 2 ? 'PageUp' : 'PageDown'), { page });
    r.pickDay = await median(client, (i, at) => click(client, at), {
      page,
      prepare: (i) => centreOf(page, `.day-card:nth-child(${(i % 6) + 1}) .dc-head`),
      gapMs: 500, // the chosen card grows: let it settle before finding the next one
    });
    await page.click('.day-card:nth-child(3) .dc-head');
    // Past the held-rows delay, so each tick meets the list as a user would after a pause.
    r.tick = await median(client, (i, at) => click(client, at), {
      page,
      prepare: () => centreOf(page, '#task-list .task-row .task-check'),
      gapMs: 2000,
    });
    const filterTo = (text) =>
      client.send('Runtime.evaluate', {
        expression: `(() => { const f = document.getElementById('today-filter'); f.value = ${JSON.stringify(text)}; f.dispatchEvent(new Event('input', { bubbles: true })); })()`,
      });
    // Typed into the field, so the field has the focus as it would under the user's keys.
    await page.focus('#today-filter');
    r.filter = await median(client, (i) => filterTo(i % 2 ? '' : 'rev'), { page, settleMs: 80 });
    await filterTo('');
    // One debounced sync: the work of the 1.2 s after a change, less that of an idle 1.2 s.
    await sleep(1500);
    const idle = await median(client, () => sleep(1200));
    const sync = await median(client, () => client.send('Runtime.evaluate', { expression: 'save()' }).then(() => sleep(1200)));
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
  const keys = ['none', 'pageDown', 'pickDay', 'tick', 'filter', 'sync'];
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
