'use strict';
// Start-up: `_doInit` once on the ready event, the start view, the splash, the safety fallback
// outside the host, render batching, the window-wide keys and drops, and the teardown.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush, createFakeClock, followClock, WITHOUT_SETTINGS } = require('../helpers/load-ui');

// Records calls of the later modules' operations that `_doInit` looks for.
function recorder(names, overrides = {}) {
  const calls = [];
  return {
    calls,
    install(w) {
      for (const name of names) {
        w[name] = overrides[name] || ((...args) => { calls.push([name, ...args]); });
      }
    },
  };
}

// The note modules declare the note operations these tests stand in for.
const NOTE_MODULES = ['modules/notes/'];
// The overview module declares the overview operations these tests stand in for.
const OVERVIEW_MODULES = ['modules/overview/'];

function hostWith(data = {}) {
  return fakeHost({ store_get_all: () => data, store_set_all: () => true });
}

function stateWith(fields) {
  return { sv_state: JSON.stringify(fields) };
}

// The render stand-ins go in after the scripts: the main view's modules define the same names.
function installRenders(page, rec, names) {
  for (const name of names) page.window[name] = (...args) => { rec.calls.push([name, ...args]); };
}

test('a first start on an empty file initialises once on defaults and opens the main view', async () => {
  const rec = recorder(['setView', 'loadSettings', 'tickClock']);
  const clock = createFakeClock();
  const stubs = (w) => {
    rec.install(w);
    followClock(w, clock, '2024-02-15T12:00:30');
  };
  const page = loadPage({ host: hostWith({}), without: WITHOUT_SETTINGS, clock, stubs });
  rec.install(page.window); // the focus module defines tickClock itself
  installRenders(page, rec, ['renderToday', 'renderWeekGrid']);
  assert.equal(page.run('_appInitialized'), false);
  await flush();
  assert.equal(page.run('_appInitialized'), true);
  assert.deepEqual(rec.calls.filter((c) => c[0] === 'setView'), [['setView', 'main']]);
  page.clock.tick(2500);
  assert.equal(rec.calls.filter((c) => c[0] === 'loadSettings').length, 1, 'never twice');
  assert.equal(rec.calls.filter((c) => c[0] === 'renderToday').length, 1, 'renders batched to a frame');
  // The header clock shows minutes: its timer sleeps to the next minute instead of waking each second.
  const ticks = () => rec.calls.filter((c) => c[0] === 'tickClock').length;
  const atStart = ticks();
  assert.ok(atStart >= 1, 'drawn at start');
  // From 12:00:32.5 to 12:01:33.5 two things change: the day bar's tenth (12:00:43.2) and the minute.
  page.clock.tick(61000);
  assert.equal(ticks() - atStart, 2, 'woken when the minute or a bar turns, not every second');
});

test('the start view follows the stored view, with setView when its opener is missing', async () => {
  const cases = [
    // stored fields, openers present, expected call
    [{ currentView: 'notes', selectedNoteDate: '2024-05-06' }, ['openNotes'], ['openNotes', '2024-05-06']],
    [{ currentView: 'overview' }, ['openOverview'], ['openOverview', 'week']],
    [{ currentView: 'overview', ovTab: 'year' }, ['openOverview'], ['openOverview', 'year']],
    [{ currentView: 'general-notes' }, ['openGeneralNotes'], ['openGeneralNotes']],
    [{ currentView: 'settings' }, ['openSettings'], ['openSettings']],
    [{ currentView: 'goals' }, [], ['setView', 'goals']],
    [{ currentView: 'routines' }, [], ['setView', 'routines']],
    [{ currentView: 'focus' }, [], ['setView', 'main']],
    [{ currentView: 'constructor' }, [], ['setView', 'main']],
  ];
  for (const [fields, openers, expected] of cases) {
    const rec = recorder(['setView', ...openers]);
    const page = loadPage({ host: hostWith({ sv_state: fields }), without: [...WITHOUT_SETTINGS, ...NOTE_MODULES, ...OVERVIEW_MODULES], stubs: (w) => rec.install(w) });
    await flush();
    assert.deepEqual(rec.calls, [expected], JSON.stringify(fields));
  }
});

test('an error inside the first block skips its remaining steps but never leaves the splash', async () => {
  const rec = recorder(['applyTheme', 'setView', 'tickClock'], {
    loadSettings: () => { throw new Error('boom'); },
  });
  const page = loadPage({
    host: hostWith({}),
    without: WITHOUT_SETTINGS,
    stubs: (w) => {
      rec.install(w);
      w.loadSettings = () => { throw new Error('boom'); };
    },
  });
  rec.install(page.window);
  const errors = [];
  page.window.console.error = (...args) => errors.push(args.map(String).join(' '));
  await flush();
  assert.ok(errors.some((e) => e.startsWith('[Vesk] Error during _doInit:')));
  assert.ok(!rec.calls.some((c) => c[0] === 'applyTheme' || c[0] === 'setView'), 'the rest of the block is skipped');
  assert.ok(rec.calls.some((c) => c[0] === 'tickClock'), 'the second block still runs');
  const splash = () => page.window.document.getElementById('splash');
  assert.equal(splash().classList.contains('fade-out'), false);
  page.clock.tick(16); // the first frame paints the start view and lets the splash go
  assert.equal(splash().classList.contains('fade-out'), true);
  page.clock.tick(519);
  assert.ok(splash());
  page.clock.tick(1);
  assert.equal(splash(), null);
});

test('the frame after the start view tells the host once, also when the start failed', async () => {
  for (const failing of [false, true]) {
    const page = loadPage({
      host: hostWith({}),
      without: WITHOUT_SETTINGS,
      stubs: (w) => {
        if (failing) w.loadSettings = () => { throw new Error('boom'); };
      },
    });
    page.window.console.error = () => {};
    let shown = 0;
    page.window.document.addEventListener('vesk-start-view-shown', () => shown++);
    await flush();
    page.clock.tick(16); // the frame that draws the start view
    assert.equal(shown, 0, 'not before the start view is drawn (failing: ' + failing + ')');
    page.clock.tick(16);
    assert.equal(shown, 1, 'failing: ' + failing);
    page.clock.tick(1000);
    assert.equal(shown, 1, 'once (failing: ' + failing + ')');
  }
});

test('a confirmation left in the document is hidden at start', async () => {
  const page = loadPage({
    host: hostWith({}),
    stubs: (w) => {
      const modal = w.document.getElementById('modal-confirm') || w.document.body.appendChild(w.document.createElement('div'));
      modal.id = 'modal-confirm';
      modal.classList.remove('hidden');
    },
  });
  await flush();
  assert.equal(page.window.document.getElementById('modal-confirm').classList.contains('hidden'), true);
});

test('outside the host the safety fallback never initialises twice; inside it waits for the data', async () => {
  let inits = 0;
  const outside = loadPage({ without: WITHOUT_SETTINGS, stubs: (w) => { w.loadSettings = () => { inits++; }; } });
  assert.equal(inits, 1, 'initialised at once with an empty store');
  outside.clock.tick(2500);
  assert.equal(inits, 1);
  assert.equal(outside.warnings.some((w) => w.includes('Safety fallback')), false);

  // No host answer: the fallback must not start the interface on the stale working copy.
  const silent = fakeHost({ store_get_all: () => new Promise(() => {}) });
  const inside = loadPage({ host: silent });
  inside.clock.tick(2500);
  assert.equal(inside.run('_appInitialized'), false);
});

test('scheduleRender runs each function once per frame, in order, then the measures; later requests wait a frame', async () => {
  const page = loadPage();
  page.run(`window.log = [];
    window.a = () => { log.push('a'); scheduleRender(b); };
    window.b = () => log.push('b');
    scheduleRender(a, b); scheduleRender(a);`);
  page.clock.tick(16);
  assert.deepEqual(page.run('log'), ['a', 'b']);
  page.clock.tick(16);
  assert.deepEqual(page.run('log'), ['a', 'b', 'b']);

  // Layout reads wait for every render of their frame, even one asked for after them.
  page.run(`log.length = 0;
    window.m = () => log.push('measure');
    scheduleMeasure(m); scheduleRender(b); scheduleMeasure(m);`);
  page.clock.tick(16);
  assert.deepEqual(page.run('log'), ['b', 'measure']);
  page.run('scheduleMeasure(m)');
  page.clock.tick(16);
  assert.deepEqual(page.run('log'), ['b', 'measure', 'measure'], 'a measure alone still gets its frame');
});

test('renderAll schedules the overview only while it is shown and updates the badge at once', async () => {
  const rec = recorder(['renderOverview', 'updateNotificationBadge']);
  const page = loadPage({
    host: hostWith({}),
    without: [...WITHOUT_SETTINGS, ...OVERVIEW_MODULES],
    stubs: (w) => {
      rec.install(w);
      let ov = w.document.getElementById('view-overview');
      if (!ov) {
        ov = w.document.body.appendChild(w.document.createElement('section'));
        ov.id = 'view-overview';
      }
      ov.classList.add('hidden');
    },
  });
  installRenders(page, rec, ['renderWeekGrid', 'renderToday']);
  await flush();
  page.clock.tick(100);
  rec.calls.length = 0;
  page.run('renderAll()');
  assert.deepEqual(rec.calls.map((c) => c[0]), ['updateNotificationBadge']);
  page.clock.tick(16);
  assert.deepEqual(rec.calls.map((c) => c[0]).sort(), ['renderToday', 'renderWeekGrid', 'updateNotificationBadge']);
  rec.calls.length = 0;
  page.window.document.getElementById('view-overview').classList.remove('hidden');
  page.run('renderAll()');
  page.clock.tick(16);
  assert.ok(rec.calls.some((c) => c[0] === 'renderOverview'));
});

function key(page, init, target) {
  const w = page.window;
  const event = new w.KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  (target || w.document.body).dispatchEvent(event);
  return event.defaultPrevented;
}

test('application shortcuts: suppressed keys, saving with Ctrl+S, no reload inside the host', async () => {
  let noteFlushes = 0;
  const inside = loadPage({ host: hostWith({}), stubs: (w) => { w.flushNoteSave = () => { noteFlushes++; }; }, without: NOTE_MODULES });
  await flush();
  const outside = loadPage();
  const input = inside.window.document.body.appendChild(inside.window.document.createElement('input'));
  const cases = [
    // page, key event, target, prevented
    [inside, { key: 'F3' }, null, true],
    [inside, { key: 'p', ctrlKey: true }, null, true],
    [inside, { key: 'P', metaKey: true }, null, true],
    [inside, { key: 'u', ctrlKey: true }, null, true],
    [inside, { key: 'u', ctrlKey: true }, input, false],
    [inside, { key: 'F5' }, null, true],
    [inside, { key: 'r', ctrlKey: true }, null, true],
    [outside, { key: 'F5' }, null, false],
    [outside, { key: 'r', ctrlKey: true }, null, false],
    [inside, { key: 'S', ctrlKey: true, shiftKey: true }, null, false],
    [inside, { key: 'p', ctrlKey: true, altKey: true }, null, false],
  ];
  for (const [page, init, target, prevented] of cases) {
    assert.equal(key(page, init, target), prevented, `${page === inside ? 'inside' : 'outside'} ${JSON.stringify(init)}`);
  }
  inside.run(`S.tasks.push({ id: 'unsaved' })`);
  assert.equal(key(inside, { key: 's', ctrlKey: true }, input), true);
  assert.equal(noteFlushes, 1);
  assert.deepEqual(JSON.parse(inside.run("LocalStore.getItem('sv_state')")).tasks, [{ id: 'unsaved' }]);
});

test('Ctrl+F focuses the general notes search when that view is shown, else the new-task field', async () => {
  const page = loadPage({
    host: hostWith({}),
    stubs: (w) => {
      const d = w.document;
      const view = d.body.appendChild(d.createElement('div'));
      view.id = 'view-general-notes';
      view.hidden = true;
      const search = view.appendChild(d.createElement('input'));
      search.id = 'general-notes-search';
      const task = d.body.appendChild(d.createElement('input'));
      task.id = 'task-input';
    },
  });
  await flush();
  const d = page.window.document;
  assert.equal(key(page, { key: 'f', ctrlKey: true }), true);
  assert.equal(d.activeElement.id, 'task-input');
  d.getElementById('view-general-notes').hidden = false;
  key(page, { key: 'f', ctrlKey: true });
  assert.equal(d.activeElement.id, 'general-notes-search');
});

test('drags and drops are cancelled everywhere but inside a note editor', async () => {
  const page = loadPage({ host: hostWith({}) });
  await flush();
  const d = page.window.document;
  const editor = d.body.appendChild(d.createElement('div'));
  editor.className = 'note-editor';
  const inner = editor.appendChild(d.createElement('p'));
  for (const type of ['dragover', 'drop']) {
    const outside = new page.window.Event(type, { bubbles: true, cancelable: true });
    d.body.dispatchEvent(outside);
    assert.equal(outside.defaultPrevented, true, type);
    const within = new page.window.Event(type, { bubbles: true, cancelable: true });
    inner.dispatchEvent(within);
    assert.equal(within.defaultPrevented, false, type);
  }
});

test('the teardown saves everything and sends the snapshot when the page goes away', async () => {
  const host = hostWith({});
  const rec = recorder(['flushNoteSave', 'saveGeneralNote', 'stopFocusTimer']);
  const page = loadPage({ host, stubs: (w) => rec.install(w), without: NOTE_MODULES });
  rec.install(page.window);
  await flush();
  page.run(`S.tasks.push({ id: 'last' })`);
  page.window.dispatchEvent(new page.window.Event('pagehide'));
  await flush();
  assert.deepEqual(rec.calls.map((c) => c[0]), ['stopFocusTimer', 'flushNoteSave', 'saveGeneralNote']);
  const sent = host.named('store_set_all');
  assert.equal(sent.length, 1);
  assert.deepEqual(sent[0].args.data.sv_state.tasks, [{ id: 'last' }]);
});

test('the whole document starts without an error in either protected block', async () => {
  const page = loadPage({ host: hostWith({ sv_state: { currentView: 'goals' } }), withUi: true });
  const errors = [];
  page.window.console.error = (...args) => errors.push(args.map(String).join(' '));
  await flush();
  page.clock.tick(5000);
  assert.equal(page.run('_appInitialized'), true);
  assert.deepEqual(errors, []);
  assert.equal(page.window.document.getElementById('splash'), null);
});
