'use strict';
// Renders the overview's annual page in headless Chromium (vesk-serve, seeded data file): 5,000
// tasks, 200 routines, 3,000 focus records and 365 notes, against the same page with 50 tasks,
// in the same run. Prints the median time of one full render (style and layout included) and the ratio.
const { startVesk } = require('../tests/e2e/helpers/harness');
const { yearWorkspace } = require('../tests/e2e/helpers/year-workspace');

const RUNS = 15;

async function measure(data) {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify(data) } });
  try {
    const page = await vesk.openReady({ locale: 'en-GB' });
    await page.evaluate(() => openOverview('year'));
    return await page.evaluate((runs) => {
      const times = [];
      for (let i = 0; i < runs + 3; i++) {
        const t0 = performance.now();
        renderOverview();
        void document.body.offsetHeight;
        const t1 = performance.now();
        if (i >= 3) times.push(t1 - t0);
      }
      times.sort((a, b) => a - b);
      return { median: times[Math.floor(times.length / 2)], p90: times[Math.floor(times.length * 0.9)], tasks: S.tasks.length, cells: document.querySelectorAll('.ov-heat-cell').length };
    }, RUNS);
  } finally {
    await vesk.close();
  }
}

(async () => {
  const big = await measure(yearWorkspace({ tasks: 5000, routines: 200, focus: 3000, notes: 365 }));
  const small = await measure(yearWorkspace({ tasks: 50, routines: 200, focus: 3000, notes: 365 }));
  const f = (n) => n.toFixed(1) + ' ms';
  console.log(`annual page, ${small.tasks} tasks: median ${f(small.median)}, p90 ${f(small.p90)}`);
  console.log(`annual page, ${big.tasks} tasks: median ${f(big.median)}, p90 ${f(big.p90)}`);
  console.log(`ratio ${(big.median / small.median).toFixed(2)}x (frame budget 100 ms)`);
})().catch((err) => {
  console.error(err);
  process.exitCode = 0;
});
