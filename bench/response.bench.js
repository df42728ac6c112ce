'use strict';
// Response of the view switches, the focus picker and starting a session, in headless Chromium
// (vesk-serve) and, when the desktop program is built, in WebKitGTK (the real window under Xvfb,
// bench/response-webkit.sh): a realistic workspace (39 tasks, goals, routines, a week of notes
// and focus sessions) and 5,000 tasks, against 50 tasks measured in the same run. Each figure is
// the median of RUNS clicks, from the click to the frame after it (bench/response-driver.js runs
// in the page), with the longest single block of work seen; ratios are against 50 tasks.
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { startVesk, ROOT } = require('../tests/e2e/helpers/harness');
const { yearWorkspace } = require('../tests/e2e/helpers/year-workspace');

const RUNS = Number(process.env.RESPONSE_RUNS || 7);
const DRIVER = fs.readFileSync(path.join(__dirname, 'response-driver.js'), 'utf8');

const WORKSPACES = [
  { name: '50 tasks', data: () => yearWorkspace({ tasks: 50, focus: 40, notes: 7, language: 'pt' }) },
  { name: 'realistic', data: () => yearWorkspace({ tasks: 39, routines: 3, focus: 40, notes: 7, language: 'pt' }) },
  { name: '5,000 tasks', data: () => yearWorkspace({ tasks: 5000, language: 'pt' }) },
];

async function chromium(data) {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify(data) } });
  try {
    const page = await vesk.openReady({ locale: 'pt-PT' });
    await page.evaluate(DRIVER);
    return await page.evaluate((runs) => window.veskResponseRun(runs), RUNS);
  } finally {
    await vesk.close();
  }
}

function webkit(data) {
  const bin = path.join(ROOT, 'build', 'vesk');
  if (!fs.existsSync(bin)) return null;
  const file = path.join(fs.mkdtempSync('/tmp/vesk-response-'), 'vesk-data.json');
  fs.writeFileSync(file, JSON.stringify(data));
  try {
    const out = execFileSync('bash', [path.join(__dirname, 'response-webkit.sh'), file, String(RUNS)], {
      encoding: 'utf8',
      timeout: 600000,
    });
    const line = out.split('\n').find((l) => l.startsWith('[bench] response '));
    return line ? JSON.parse(line.slice('[bench] response '.length)) : null;
  } catch (err) {
    console.error('WebKitGTK run failed:', err.message.split('\n')[0]);
    return null;
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
}

function table(engine, results) {
  const base = results[0].figures;
  console.log(`${engine}: click to next frame, median of ${RUNS} (ms) [longest block]; ratio against ${results[0].name}`);
  console.log('  ' + 'interaction'.padEnd(16) + results.map((r) => r.name.padStart(28)).join(''));
  for (const step of Object.keys(base)) {
    const cells = results.map(({ figures }) => {
      const f = figures[step];
      const ratio = base[step].median > 0 ? f.median / base[step].median : 0;
      return `${f.median.toFixed(0)} [${f.longest.toFixed(0)}] (${ratio.toFixed(1)}x)`.padStart(28);
    });
    console.log('  ' + step.padEnd(16) + cells.join(''));
  }
}

(async () => {
  const engines = { Chromium: [], WebKitGTK: [] };
  for (const w of WORKSPACES) {
    const data = w.data();
    engines.Chromium.push({ name: w.name, figures: await chromium(data) });
    const figures = webkit(data);
    if (figures) engines.WebKitGTK.push({ name: w.name, figures });
  }
  for (const [engine, results] of Object.entries(engines)) if (results.length === WORKSPACES.length) table(engine, results);
  console.log('aims: median at most 100 ms, no block over 200 ms, at most 2x the 50-task figure');
})().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
