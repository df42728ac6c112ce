'use strict';
// Focus engine in headless Chromium (vesk-serve).
// 1. Per-second cost in the page: one second of a running session (the tick plus the display and
//    chip update, with the style and layout they cause) against an empty one-second interval's
//    callback with the same forced layout, same page, same run. Prints both and the ratio.
// 2. On Playwright's clock, the drift of a 25-minute session whose timer is throttled 4x (each firing four times later than
//    asked, plus up to 50 ms of lateness): how far the time the engine charged strays from the wall
//    clock at any tick, and how late the session ends, against a countdown that counts its ticks.
const { startVesk } = require('../tests/e2e/helpers/harness');


async function openOnClock(vesk) {
  const page = await vesk.open({ locale: 'en-US' });
  await page.clock.install({ time: new Date(2030, 0, 7, 9, 0, 0) });
  await page.reload({ waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 20000 });
  await page.clock.runFor(2000);
  return page;
}

// One second of a running session as the page pays it: the tick that charges a second and the
// display and chip updates it causes (with the style and layout they need), against the same
// call of an empty one-second interval's callback. Real time (the clock is not installed here).
async function perSecondCost(page) {
  return page.evaluate((n) => {
    startFocus('', 23, 0, 0);
    exitFocusView(); // the chip is updated every second too
    const emptyInterval = () => {};
    const second = () => { focusEngine.lastTickTime -= 1000; focusTick(); };
    const measure = (fn) => {
      const times = [];
      for (let r = 0; r < 7; r++) {
        const t0 = performance.now();
        for (let i = 0; i < n; i++) { fn(); void document.body.offsetHeight; }
        times.push((performance.now() - t0) / n);
      }
      return times.sort((a, b) => a - b)[3];
    };
    measure(second); // warm-up
    const out = { empty: measure(emptyInterval), session: measure(second) };
    endFocus();
    return out;
  }, 2000);
}

async function drift(page) {
  return page.evaluate(async () => {
    const realSetInterval = window.setInterval;
    const realClear = window.clearInterval;
    // A 4x throttled repeating timer with lateness: a chain of one-shots.
    const handles = new Map();
    let next = 1;
    window.setInterval = (fn, ms) => {
      const id = next++;
      const arm = () => handles.set(id, setTimeout(() => { arm(); fn(); }, ms * 4 + Math.random() * 50));
      arm();
      return id;
    };
    window.clearInterval = (id) => { clearTimeout(handles.get(id)); handles.delete(id); };
    window.__samples = [];
    const tick = focusTick;
    window.focusTick = () => {
      tick();
      const e = focusEngine;
      if (e.timer !== null) window.__samples.push(Math.abs((e.totalSecs * 1000 - e.remainMs) - (Date.now() - window.__start)));
    };
    window.__start = Date.now();
    window.__before = S.focusHistory.length;
    startFocus('', 0, 25, 0);
    window.__restore = () => { window.setInterval = realSetInterval; window.clearInterval = realClear; window.focusTick = tick; };
  }).then(async () => {
    await page.clock.runFor(1500000 + 8000);
    return page.evaluate(() => {
      window.__restore();
      const rec = S.focusHistory[window.__before];
      const end = rec ? Date.parse(rec.date) : NaN;
      const ticks = window.__samples.length + 1;
      return {
        chargedVsWall: Math.max(0, ...window.__samples),
        lateness: end - (window.__start + 1500000),
        ticks,
        // A countdown that subtracts one second per firing would need 1,500 firings of ~4 s.
        countingLateness: 1500 * 4000 - 1500000,
      };
    });
  });
}

(async () => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'en' } }) } });
  try {
    const plain = await vesk.openReady({ locale: 'en-US' });
    const cost = await perSecondCost(plain);
    console.log(`focus per-second cost: empty one-second interval ${(cost.empty * 1000).toFixed(1)} us, running session (tick + display + chip, with style and layout) ${(cost.session * 1000).toFixed(1)} us, ratio ${(cost.session / cost.empty).toFixed(1)}x`);
    const page = await openOnClock(vesk);
    const runs = [];
    for (let i = 0; i < 3; i++) runs.push(await drift(page));
    const charged = Math.max(...runs.map((d) => d.chargedVsWall));
    const late = runs.map((d) => (d.lateness / 1000).toFixed(2) + ' s').join(', ');
    console.log(`focus 25-min session, timer throttled 4x: charged time vs wall clock ${charged.toFixed(0)} ms at worst over ${runs[0].ticks} ticks; the end is seen ${late} after the wall-clock end (a tick-counting countdown: ${(runs[0].countingLateness / 1000).toFixed(0)} s late)`);
  } finally {
    await vesk.close();
  }
})();
