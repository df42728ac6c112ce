'use strict';
// Loads the real interface into one jsdom window: the document's markup, then every script it
// names, in document order, as classic scripts sharing one global scope (as in the browser).
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { JSDOM } = require('jsdom');

const UI_DIR = path.resolve(__dirname, '../../../ui');

function scriptPaths(html) {
  const out = [];
  const re = /<script\s+[^>]*src="([^"?]+)(?:\?[^"]*)?"[^>]*><\/script>/g;
  let m;
  while ((m = re.exec(html))) out.push(m[1]);
  return out;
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
  const context = dom.getInternalVMContext();
  const scripts = scriptPaths(html).filter((src) => !options.only || options.only(src));
  for (const src of scripts) {
    const code = fs.readFileSync(path.join(UI_DIR, src), 'utf8');
    new vm.Script(code, { filename: src }).runInContext(context);
  }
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
 * the real ui.js left out unless `withUi` (its toasts and dialogs are other tests' business), and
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
      (options.withUi || !src.endsWith('modules/core/ui.js')) &&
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
  page.stored = () => JSON.parse(page.window.localStorage.getItem('sv_state'));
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
  loadUi, evalIn, fixNow, followClock, loadVeskSecure, scriptPaths, UI_DIR, createFakeClock, fakeHost, flush, loadPage,
  loadSeededPage, WITHOUT_SETTINGS,
};
