'use strict';
// Journey harness: a temporary data folder, a real vesk-serve on it, and headless Chromium.
//   const vesk = await startVesk({ files: { 'vesk-data.json': '...' } });
//   const page = await vesk.open();   // fresh browser profile each time
//   await vesk.restart();             // same data folder, new server (open a new page after)
//   await vesk.openReady();           // open() and wait for the initialised interface
//   vesk.readDataFile(); await vesk.waitForDataFile(check); vesk.commands; await vesk.close();
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const test = require('node:test');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '../../..');
const SERVE_BIN = process.env.VESK_SERVE_BIN || path.join(ROOT, 'build', 'vesk-serve');
const CHROMIUM = process.env.CHROMIUM_BIN || '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required',
];

// `env` adds to the child's environment (e.g. HOME, so exports land in a test folder).
function startServe(dataDir, commandLog, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(SERVE_BIN, ['--data-dir', dataDir, '--port', '0', '--command-log', commandLog], {
      stdio: ['ignore', 'pipe', 'pipe'],
      env: env ? Object.assign({}, process.env, env) : process.env,
    });
    let out = '';
    let err = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`vesk-serve printed no address within 10 s: ${err}`));
    }, 10000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n')[0];
      if (out.includes('\n')) {
        clearTimeout(timer);
        resolve({ child, url: line.trim() });
      }
    });
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`vesk-serve exited (${code}): ${err}`));
    });
  });
}

function stopServe(child) {
  return new Promise((resolve) => {
    if (!child || child.exitCode !== null || child.signalCode !== null) return resolve();
    const timer = setTimeout(() => child.kill('SIGKILL'), 3000);
    child.once('exit', () => { clearTimeout(timer); resolve(); });
    child.kill('SIGTERM');
  });
}

// Under the test runner, one browser per test file: launching Chromium costs more than most
// journeys' steps, and each open() still gets a fresh, isolated profile. Benchmarks and other
// scripts get a browser per startVesk, closed with it.
const PER_FILE_BROWSER = !!process.env.NODE_TEST_CONTEXT;
let fileBrowser = null;
if (PER_FILE_BROWSER) {
  test.after(async () => {
    const browser = fileBrowser && (await fileBrowser.catch(() => null));
    fileBrowser = null;
    if (browser) await browser.close().catch(() => {});
  });
}
function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS });
}
function browserFor() {
  if (!PER_FILE_BROWSER) return launchBrowser();
  if (!fileBrowser) fileBrowser = launchBrowser();
  return fileBrowser;
}

async function startVesk({ files = {}, viewport = { width: 1400, height: 900 }, env } = {}) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-e2e-'));
  for (const [name, content] of Object.entries(files)) {
    fs.writeFileSync(path.join(dataDir, name), content);
  }
  const commandLog = path.join(os.tmpdir(), `vesk-commands-${path.basename(dataDir)}.log`);
  let server = await startServe(dataDir, commandLog, env);
  const browser = await browserFor();
  const contexts = [];

  const vesk = {
    dataDir,
    get url() { return server.url; },
    get origin() { return new URL(server.url).origin; },
    /** Every command name the server received, in order. */
    get commands() {
      if (!fs.existsSync(commandLog)) return [];
      return fs.readFileSync(commandLog, 'utf8').split('\n').filter(Boolean).map((name) => ({ name }));
    },
    readDataFile() {
      const file = path.join(dataDir, 'vesk-data.json');
      return fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : null;
    },
    /** `clockTime` installs Playwright's clock at that instant before the page loads. */
    async open({ locale, clockTime } = {}) {
      // A Full HD screen, so the automatic scale profile keeps the page at 100 %.
      const context = await browser.newContext({ viewport, locale, screen: { width: 1920, height: 1080 } });
      contexts.push(context);
      if (clockTime !== undefined) await context.clock.install({ time: clockTime });
      const page = await context.newPage();
      page.consoleErrors = [];
      page.on('console', (msg) => { if (msg.type() === 'error') page.consoleErrors.push(msg.text()); });
      page.on('response', (r) => { if (r.status() >= 400) page.consoleErrors.push(`HTTP ${r.status()} ${r.url()}`); });
      page.on('pageerror', (e) => page.consoleErrors.push(String(e)));
      await page.goto(server.url, { waitUntil: 'domcontentloaded' });
      return page;
    },
    /** open(), then wait until the interface has initialised and the splash is gone. */
    async openReady(options) {
      const page = await vesk.open(options);
      await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 10000 });
      await page.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
      return page;
    },
    /** The parsed data file once `check` accepts it, or null after `timeoutMs`. */
    async waitForDataFile(check, timeoutMs = 3000) {
      const started = Date.now();
      for (;;) {
        const data = vesk.readDataFile();
        if (data && check(data)) return data;
        if (Date.now() - started > timeoutMs) return null;
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },
    async restart() {
      for (const c of contexts.splice(0)) await c.close().catch(() => {});
      await stopServe(server.child);
      server = await startServe(dataDir, commandLog, env);
    },
    async close() {
      for (const c of contexts.splice(0)) await c.close().catch(() => {});
      if (!PER_FILE_BROWSER) await browser.close().catch(() => {});
      await stopServe(server.child);
      fs.rmSync(dataDir, { recursive: true, force: true });
      fs.rmSync(commandLog, { force: true });
    },
  };
  return vesk;
}

module.exports = { startVesk, startServe, stopServe, SERVE_BIN, ROOT };
