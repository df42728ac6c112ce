'use strict';
// Loads the real interface into one jsdom window: the document's markup, then every module that
// ui/modules/core/main.js imports, in the order the bundle evaluates them, each run as a classic script
// with its import and export keywords taken out. The bundle joins the modules into one scope the
// same way, so top-level names stay reachable from the tests, and a test can stand in for a module
// by leaving it out (`only`) and installing its own functions on the window first.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { JSDOM } = require('jsdom');

const UI_DIR = path.resolve(__dirname, '../../../ui');
const ENTRY = 'modules/core/main.js';
// The window getters are the page's; here the names are already global.
const PUBLIC_SURFACE = 'modules/core/public-surface.js';

const IMPORT_RE = /^import\s+(?:[^;'"]*?\s+from\s+)?["']([^"']+)["'];?[ \t]*$/gm;

/** The modules under ui/ in evaluation order (depth first, imports before importers), entry last. */
function modulePaths() {
  const order = [];
  const seen = new Set();
  const visit = (rel) => {
    if (seen.has(rel)) return;
    seen.add(rel);
    const code = fs.readFileSync(path.join(UI_DIR, rel), 'utf8');
    for (const m of code.matchAll(IMPORT_RE)) {
      if (!m[1].startsWith('.')) continue; // a library: installed on the window by loadUi
      visit(path.posix.normalize(path.posix.join(path.posix.dirname(rel), m[1])));
    }
    order.push(rel);
  };
  visit(ENTRY);
  return order;
}

/** A module as a classic script: imports become blank lines (line numbers stay), exports plain declarations. */
function asClassicScript(code) {
  return code
    .replace(IMPORT_RE, (whole) => whole.replace(/[^\n]/g, ''))
    .replace(/^export\s+(?=(?:async\s+)?function\b|const\b|let\b|var\b|class\b)/gm, '');
}

// Stand-ins that must answer like the real function: ui.js's element lookup.
const STAND_INS = { $: (window) => (id) => window.document.getElementById(id) };

/** The libraries the modules import by package name, as the bundle would provide them. */
function installLibraries(window) {
  window.DOMPurify = require('dompurify');
  window.qrcode = require('qrcode-generator');
  window.chronoEn = require('chrono-node/en');
  window.chronoEs = require('chrono-node/es');
  window.chronoFr = require('chrono-node/fr');
  window.chronoPt = require('chrono-node/pt');
}

/**
 * @param {object} [options]
 * @param {object} [options.host]       installed as window.veskHost before any script runs
 * @param {object} [options.storage]    key -> string, written to localStorage before scripts run
 * @param {(window) => void} [options.beforeScripts]  e.g. to install fakes
 * @param {(src: string) => boolean} [options.only]  evaluate only the scripts it accepts
 * @param {FakeClock} [options.clock]  from createFakeClock(): replaces the page's timers and frames
 * @returns {{ window: Window, dom: JSDOM, scripts: string[] }}
 */
function loadUi(options = {}) {
  const html = fs.readFileSync(path.join(UI_DIR, 'index.html'), 'utf8');
  const dom = new JSDOM(html, {
    url: 'https://vesk.test/index.html',
    runScripts: 'outside-only',
    pretendToBeVisual: true,
  });
  const { window } = dom;
  if (options.clock) options.clock.install(window);
  // jsdom reports a 0 x 0 screen; the automatic scale profile reads it, so give it a Full HD one.
  for (const [name, value] of Object.entries({ width: 1920, height: 1080, availWidth: 1920, availHeight: 1040 })) {
    Object.defineProperty(window.screen, name, { value, configurable: true });
  }
  if (options.host) window.veskHost = options.host;
  for (const [key, value] of Object.entries(options.storage || {})) {
    window.localStorage.setItem(key, value);
  }
  if (options.beforeScripts) options.beforeScripts(window);
  installLibraries(window);
  const context = dom.getInternalVMContext();
  const all = modulePaths().filter((src) => src !== ENTRY && src !== PUBLIC_SURFACE);
  const scripts = all.filter((src) => !options.only || options.only(src));
  // A module left out answers every call of its functions with undefined, unless the test stood
  // in for one of them on the window.
  for (const src of all.filter((s) => !scripts.includes(s))) {
    const code = fs.readFileSync(path.join(UI_DIR, src), 'utf8');
    for (const m of code.matchAll(/^export (?:async )?function ([\w$]+)/gm)) {
      if (!(m[1] in window)) window[m[1]] = STAND_INS[m[1]] ? STAND_INS[m[1]](window) : () => undefined;
    }
  }
  // One script, as the bundle is one scope: a function declared in any module exists before the
  // first module runs. Each module starts on a known line so that errors can be traced back.
  const parts = scripts.map((src) => asClassicScript(fs.readFileSync(path.join(UI_DIR, src), 'utf8')));
  // Then the start-up of main.js: each loaded module's install function, in its order.
  const installers = fs.readFileSync(path.join(UI_DIR, ENTRY), 'utf8').match(/^install\w+(?=\(\);$)/gm) || [];
  for (const name of installers) parts.push(`if (typeof ${name} === 'function') ${name}();`);
  new vm.Script(parts.join('\n'), { filename: 'ui-modules.js' }).runInContext(context);
  return { window, dom, scripts };
}

/**
 * Timers under the test's control: setTimeout/setInterval/requestAnimationFrame of the page run
 * only when `tick(ms)` moves the clock past them (a frame is a 16 ms timer).
 * @typedef {ReturnType<typeof createFakeClock>} FakeClock
 */
function createFakeClock() {
  let now = 0;
  let nextId = 1;
  const timers = new Map();
  const add = (fn, ms, every) => {
    const id = nextId++;
    const delay = Math.max(0, Number(ms) || 0);
    timers.set(id, { fn, at: now + delay, every: every ? Math.max(1, delay) : 0 });
    return id;
  };
  const clock = {
    get now() { return now; },
    pending() { return timers.size; },
    setTimeout: (fn, ms, ...args) => add(() => fn(...args), ms, false),
    setInterval: (fn, ms, ...args) => add(() => fn(...args), ms, true),
    clearTimeout: (id) => { timers.delete(id); },
    clearInterval: (id) => { timers.delete(id); },
    requestAnimationFrame: (fn) => add(() => fn(now), 16, false),
    cancelAnimationFrame: (id) => { timers.delete(id); },
    /** Advances the clock by `ms`, running every timer that falls due, in time order. */
    tick(ms) {
      const target = now + ms;
      for (;;) {
        let dueId = null;
        let due = null;
        for (const [id, timer] of timers) {
          if (timer.at <= target && (!due || timer.at < due.at)) { dueId = id; due = timer; }
        }
        if (!due) break;
        now = due.at;
        if (due.every) due.at += due.every; else timers.delete(dueId);
        due.fn();
      }
      now = target;
    },
    install(window) {
      for (const name of ['setTimeout', 'setInterval', 'clearTimeout', 'clearInterval',
        'requestAnimationFrame', 'cancelAnimationFrame']) {
        window[name] = clock[name];
      }
    },
  };
  return clock;
}

/**
 * A stand-in for the injected host: `invoke` answers from `handlers[name](args)` (a value, a
 * promise, or a throw that becomes a rejection with the error text, as the real host does), and
 * unknown names fail like the registry. Every call is recorded in `calls`.
 */
function fakeHost(handlers = {}) {
  const calls = [];
  return {
    calls,
    handlers,
    invoke(name, args) {
      calls.push({ name, args: JSON.parse(JSON.stringify(args === undefined ? {} : args)) });
      const handler = handlers[name];
      if (!handler) return Promise.reject('Unknown command: ' + name);
      try {
        // A real host answers with text the page parses: each answer is a fresh copy.
        return Promise.resolve(handler(args)).then((v) => (v === undefined ? v : JSON.parse(JSON.stringify(v))));
      } catch (err) {
        return Promise.reject(String(err && err.message ? err.message : err));
      }
    },
    named(name) {
      return calls.filter((c) => c.name === name);
    },
  };
}

/** Lets pending promise callbacks (host answers) run. */
function flush() {
  return new Promise((resolve) => setImmediate(resolve));
}

/**
 * A page for the start-up and persistence tests: fake timers, toasts and warnings recorded, and
 * the real ui.js and toast.js left out unless `withUi` (its toasts and dialogs are other tests' business), and
 * the reminder modules left out unless `withReminders` (their start-of-day entry saves at start).
 * @param {object} [options]  host, storage: as loadUi; `stubs(window)` installs more fakes;
 *   `language` sets navigator.language; `withUi` keeps ui.js; `withReminders` keeps reminders;
 *   `without` lists module folders to leave out (a stub of a function that a loaded module
 *   declares would be replaced by it).
 */
function loadPage(options = {}) {
  const clock = options.clock || createFakeClock();
  const toasts = [];
  const warnings = [];
  const events = [];
  const { window } = loadUi({
    clock,
    host: options.host,
    storage: options.storage,
    only: (src) =>
      (options.withUi || !/modules\/core\/(ui|toast)\.js$/.test(src)) &&
      (options.withReminders || !src.includes('modules/reminders/')) &&
      !(options.without || []).some((prefix) => src.startsWith(prefix)),
    beforeScripts(w) {
      w.console.warn = (...args) => warnings.push(args.map(String).join(' '));
      w.showToast = (type, title, msg, ms) => {
        toasts.push({ type, title, msg, ms });
        return toasts.length;
      };
      // The toast number the undo history gives its Undo button to; ui.js replaces both when kept.
      w.lastToastId = () => toasts.length;
      w.addToastAction = () => true;
      // The palettes belong to the theme module; the caption colour needs only their bg.
      w.THEME_PALETTES = { dark: { bg: '#000' }, light: { bg: '#fff' }, sepia: { bg: '#f4ecd8' } };
      if (options.language) {
        Object.defineProperty(w.navigator, 'language', { get: () => options.language, configurable: true });
      }
      w.document.addEventListener('host-bridge-ready', () => events.push('ready'));
      if (options.stubs) options.stubs(w);
    },
  });
  // The foundation reaches toasts and confirmations through presenters that ui.js installs; with
  // ui.js left out they lead to the stand-ins above (looked up at each call, as a test may swap them).
  if (!options.withUi) {
    evalIn(window, 'setToastPresenter((...a) => showToast(...a), (id) => typeof dismissToast === "function" && dismissToast(id)); setConfirmPresenter((o) => showConfirm(o));');
  }
  // Values cross from the page's realm as plain JSON, so deepEqual compares shapes only.
  const plain = (v) => {
    const json = JSON.stringify(v);
    return json === undefined ? undefined : JSON.parse(json);
  };
  return {
    window, clock, toasts, warnings, events,
    run: (code) => plain(evalIn(window, code)),
    ask: async (code) => plain(await evalIn(window, code)),
  };
}

/** Freezes the page's "now" at `nowIso` (local time); dates built from values stay real. */
function fixNow(window, nowIso) {
  const RealDate = window.Date;
  const fixed = new RealDate(nowIso).getTime();
  class FixedDate extends RealDate {
    constructor(...args) {
      if (args.length === 0) super(fixed);
      else super(...args);
    }
    static now() { return fixed; }
  }
  window.Date = FixedDate;
}

/** Makes the page's "now" start at `startIso` (local time) and move with the fake `clock`. */
function followClock(window, clock, startIso) {
  const RealDate = window.Date;
  const start = new RealDate(startIso).getTime() - clock.now;
  class ClockDate extends RealDate {
    constructor(...args) {
      if (args.length === 0) super(start + clock.now);
      else super(...args);
    }
    static now() { return start + clock.now; }
  }
  window.Date = ClockDate;
}

/**
 * A page started from a data file holding `data`, its "now" frozen at `nowIso`, every confirmation
 * accepted and recorded in `confirms`; with `doc`, `$`, `$$` and `stored()` (the mirrored state).
 */
async function loadSeededPage(data, nowIso) {
  const confirms = [];
  const page = loadPage({
    host: fakeHost({ store_get_all: () => data, store_set_all: () => true }),
    stubs: (w) => {
      fixNow(w, nowIso);
      w.showConfirm = (o) => { confirms.push(o); o.onOk(); };
    },
  });
  await flush();
  page.clock.tick(50);
  page.doc = page.window.document;
  page.confirms = confirms;
  page.$ = (sel) => page.doc.querySelector(sel);
  page.$$ = (sel) => [...page.doc.querySelectorAll(sel)];
  page.stored = () => JSON.parse(page.run("LocalStore.getItem('sv_state')"));
  return page;
}

// The settings modules apply the stored look at start; tests of start-up itself leave them out.
const WITHOUT_SETTINGS = ['modules/settings/appearance.js', 'modules/settings/settings-view.js'];

/** The page's `VeskSecure`, alone, on Node's WebCrypto. */
function loadVeskSecure() {
  const { window } = loadUi({
    only: (src) => src.includes('modules/phone/secure-transfer.js'),
    beforeScripts(w) {
      Object.defineProperty(w, 'crypto', { value: globalThis.crypto, configurable: true });
      w.TextEncoder = TextEncoder;
      w.TextDecoder = TextDecoder;
    },
  });
  return evalIn(window, 'VeskSecure');
}

/** Runs code in the page's global scope (sees top-level const/let of the modules). */
function evalIn(window, code) {
  return window.eval(code);
}

module.exports = {
  loadUi, evalIn, fixNow, followClock, loadVeskSecure, modulePaths, UI_DIR, createFakeClock, fakeHost, flush, loadPage,
  loadSeededPage, WITHOUT_SETTINGS,
};
