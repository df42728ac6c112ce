'use strict';
// Application state and persistence: settings and workspace built from the working copy, the
// restore from the data file, and the debounced, queued mirror of every persisted key.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush, createFakeClock, WITHOUT_SETTINGS } = require('../helpers/load-ui');
const { applyEdits } = require('../helpers/store-edits');

// A host that keeps what it is sent, like the data file.
function fileHost(initial = {}, extra = {}) {
  const host = fakeHost({
    store_get_all: () => initial,
    store_set_all: (args) => true,
    ...extra,
  });
  host.snapshots = () => host.named('store_set_all').map((c) => c.args.data);
  return host;
}


async function started(options) {
  const page = loadPage(options);
  await flush();
  return page;
}

test('the defaults hold the 45 fields and every use gets its own copy', async () => {
  const page = await started();
  assert.equal(page.run('Object.keys(SETTINGS_DEFAULTS).length'), 45);
  page.run('settings.customCategories.push({ id: "c1" })');
  assert.deepEqual(page.run('SETTINGS_DEFAULTS.customCategories'), []);
  assert.equal(page.run('_copySettingsDefaults().customCategories === _copySettingsDefaults().customCategories'), false);
});

test('the start language: stored setting, else the system language by prefix, else Portuguese', async () => {
  const cases = [
    // navigator.language, stored language, expected
    ['pt-BR', undefined, 'pt'],
    ['de-DE', undefined, 'pt'],
    ['es-MX', undefined, 'es'],
    ['FR-ca', undefined, 'fr'],
    ['en-GB', undefined, 'en'],
    ['en-GB', 'fr', 'fr'],
    ['es-ES', 'de', 'es'],
  ];
  for (const [language, stored, expected] of cases) {
    const storage = stored ? { sv_settings: JSON.stringify({ language: stored }) } : {};
    const page = await started({ language, storage });
    assert.equal(page.run('settings.language'), expected, `${language} / ${stored}`);
    assert.equal(page.run('SETTINGS_DEFAULTS.language'), expected);
    assert.equal(page.window.document.documentElement.lang, expected);
  }
});

test('stored settings the interface cannot show fall back to their defaults', async () => {
  const stored = {
    focusStyle: 'neon', clockStyle: 'ring', vizAnimation: 'sparkle', weekView: 'stats',
    theme: 'nord', volume: 0, firstDayOfWeek: 'sun', quickAdd: 'off',
  };
  const page = await started({ storage: { sv_settings: JSON.stringify(stored) } });
  const s = page.run('settings');
  assert.equal(s.focusStyle, 'minimal');
  assert.equal(s.clockStyle, 'ring');
  assert.equal(s.vizAnimation, 'off');
  assert.equal(s.weekView, 'compact');
  assert.equal(s.theme, 'nord');
  assert.equal(s.volume, 0, 'silence is a value, not a missing one');
  assert.equal(s.firstDayOfWeek, 'sun', 'fields without a default are kept');
  assert.equal(s.accentColor, '#6366f1');
  assert.equal(s.quickAdd, true, 'quick add is on or off, nothing else');
  assert.equal((await started({ storage: { sv_settings: JSON.stringify({ quickAdd: false }) } })).run('settings.quickAdd'), false);
  for (const weekView of ['count', 'clean', 'full', 'bogus']) {
    const p = await started({ storage: { sv_settings: JSON.stringify({ weekView }) } });
    assert.equal(p.run('settings.weekView'), weekView === 'bogus' ? 'compact' : weekView);
  }
});

test('the workspace takes each field from "sv_state" with its fallback and keeps unknown fields', async () => {
  const stored = { tasks: null, goals: [{ id: 'g_1' }], weekOffset: 0, monthOffset: null, sessions: false,
    currentView: '', selectedDay: '', _lastDayNotifDate: '2024-03-01' };
  const page = await started({ storage: { sv_state: JSON.stringify(stored) } });
  const S = page.run('S');
  assert.deepEqual(S.tasks, []);
  assert.deepEqual(S.goals, [{ id: 'g_1' }]);
  assert.equal(S.weekOffset, 0);
  assert.equal(S.monthOffset, 0);
  assert.equal(S.sessions, 0);
  assert.equal(S.currentView, 'main');
  assert.equal(S.selectedDay, null);
  assert.equal(S.ovTab, 'week');
  assert.equal(S.settingsTab, 'general');
  assert.match(S.selectedNoteDate, /^\d{4}-\d{2}-\d{2}$/);
  assert.deepEqual(S.monthNotes, {});
  assert.equal(page.run('save()'), true);
  const saved = JSON.parse(page.run("LocalStore.getItem('sv_state')"));
  assert.equal(saved._lastDayNotifDate, '2024-03-01', 'unknown fields are saved again unchanged');
  const missing = await started({ storage: { sv_state: '{}' } });
  assert.equal(missing.run('S.weekOffset'), 0);
});

test('the legacy keys are read only when "sv_state" does not exist', async () => {
  const legacy = { sv_tasks: JSON.stringify([{ id: '1' }]), sv_week_offset: '3', sv_current_view: '"goals"' };
  const page = await started({ storage: legacy });
  assert.deepEqual(page.run('S.tasks'), [{ id: '1' }]);
  assert.equal(page.run('S.weekOffset'), 3);
  assert.equal(page.run('S.currentView'), 'goals');
  const both = await started({ storage: { ...legacy, sv_state: JSON.stringify({ tasks: [] }) } });
  assert.deepEqual(both.run('S.tasks'), []);
  assert.equal(both.run('S.weekOffset'), 0);
});

test('load gives the default for missing, unparsable and null values', async () => {
  const page = await started({ storage: { a: 'not json', b: 'null', c: '0', d: '[1]' } });
  assert.equal(page.run('load("a", "def")'), 'def');
  assert.equal(page.run('load("b", "def")'), 'def');
  assert.equal(page.run('load("missing", "def")'), 'def');
  assert.equal(page.run('load("c", "def")'), 0);
  assert.deepEqual(page.run('load("d", "def")'), [1]);
});

test('ten changes within 800 ms send one snapshot of every persisted key', async () => {
  const host = fileHost();
  const page = await started({ host });
  for (let i = 0; i < 10; i++) {
    page.run(`settings.volume = ${i}; LocalStore.setItem('sv_settings', JSON.stringify(settings))`);
    page.clock.tick(70);
  }
  page.run(`LocalStore.setItem('vesk_before_import_v3', 'not json'); localStorage.setItem('other', '1')`);
  page.clock.tick(799);
  assert.equal(host.snapshots().length, 0);
  page.clock.tick(1);
  await flush();
  const snaps = host.snapshots();
  assert.equal(snaps.length, 1);
  assert.equal(snaps[0].sv_settings.volume, 9);
  assert.equal(snaps[0].vesk_before_import_v3, 'not json', 'unparsable text is sent as it is');
  assert.equal('other' in snaps[0], false);
});

test('keys that are not mirrored never schedule a sync, nor does sessionStorage', async () => {
  const host = fileHost();
  const page = await started({ host, without: WITHOUT_SETTINGS });
  page.run(`localStorage.setItem('vesk_user_dictionary_en', '["word"]');
            localStorage.removeItem('vesk_user_dictionary');
            sessionStorage.setItem('sv_state', '{}'); sessionStorage.clear()`);
  page.clock.tick(5000);
  await flush();
  assert.equal(host.snapshots().length, 0);
});

test('snapshots are sent strictly one after another, in the order they were built', async () => {
  const answers = [];
  const host = fileHost({}, {
    store_set_all: () => new Promise((resolve) => answers.push(resolve)),
  });
  const page = await started({ host });
  page.run(`LocalStore.setItem('sv_a', '1'); window.first = _syncAllToFile()`);
  page.run(`LocalStore.setItem('sv_a', '2'); window.second = _syncAllToFile()`);
  await flush();
  assert.equal(host.snapshots().length, 1, 'the second waits for the first');
  answers[0](false); // a failure counts as settled
  await flush();
  assert.deepEqual(host.snapshots().map((s) => s.sv_a), [1, 2]);
  answers[1](true);
  assert.equal(await page.ask('first'), false);
  assert.equal(await page.ask('second'), true);
});

test('after one whole snapshot each sync sends only its changes; a refused change sends everything', async () => {
  // A host holding the file and the name of the snapshot in it, as store_patch needs.
  const file = { data: {}, revision: null };
  let refuse = false;
  const host = fileHost({ sv_state: { tasks: [{ id: 'a', name: 'A' }] } }, {
    store_set_all: (args) => {
      file.data = JSON.parse(JSON.stringify(args.data));
      file.revision = args.revision || null;
      return true;
    },
    store_patch: (args) => {
      if (refuse || !file.revision || args.base !== file.revision) return false;
      applyEdits(file.data, args.edits);
      file.revision = args.revision;
      return true;
    },
  });
  const page = await started({ host });
  const pageSnapshot = () => JSON.parse(page.run('JSON.stringify(_buildSnapshot())'));
  const sync = async (code) => {
    page.run(code + '; save()');
    page.clock.tick(800);
    await flush();
    await flush();
  };
  await sync("S.tasks.push({ id: 'b', name: 'B' })");
  assert.equal(host.named('store_set_all').length, 1, 'the first write is whole');
  await sync("S.tasks[0].name = 'A2'; S.monthNotes['2026-12-13'] = '<p>x</p>'");
  await sync("S.tasks.splice(0, 1); S.sessions = 4");
  assert.equal(host.named('store_set_all').length, 1);
  assert.equal(host.named('store_patch').length, 2);
  assert.ok(JSON.stringify(host.named('store_patch')[0].args.edits).length < 200, 'only the changes travel');
  assert.deepEqual(file.data, pageSnapshot());
  refuse = true;
  await sync("S.tasks[0].name = 'B2'");
  assert.equal(host.named('store_set_all').length, 2, 'refused: the whole workspace follows');
  assert.deepEqual(file.data, pageSnapshot());
  refuse = false;
  await sync("S.tasks[0].done = true");
  assert.equal(host.named('store_patch').length, 4, 'and the next change is sent alone again');
  assert.deepEqual(file.data, pageSnapshot());
});

test('a refused write shows the lasting error once, and the next write that succeeds takes it away', async () => {
  let answer = false;
  const host = fileHost({}, { store_set_all: () => answer });
  const dismissed = [];
  const page = await started({ host, stubs: (w) => { w.dismissToast = (id) => dismissed.push(id); } });
  const errors = () => page.toasts.filter((t) => t.title === 'Unable to save');
  const shown = () => errors().map((t) => page.toasts.indexOf(t) + 1).filter((id) => !dismissed.includes(id));
  await page.ask('_syncAllToFile()');
  await page.ask('_syncAllToFile()');
  assert.equal(errors().length, 1);
  assert.equal(errors()[0].ms, 0);
  assert.equal(shown().length, 1);
  answer = true;
  assert.equal(await page.ask('_syncAllToFile()'), true);
  assert.deepEqual(shown(), [], 'the message is gone once the data is on disk');
  answer = false;
  await page.ask('_syncAllToFile()');
  assert.equal(errors().length, 2);
  assert.equal(shown().length, 1);
  answer = true;
  await page.ask('_syncAllToFile()');
  assert.deepEqual(shown(), []);
});

test('after a failed read nothing is ever sent to the host', async () => {
  const host = fileHost({}, { store_get_all: () => { throw new Error('damaged'); } });
  const page = await started({ host });
  assert.equal(page.run('store.readFailed'), true);
  page.run(`S.tasks.push({ id: '1' }); save(); LocalStore.setItem('sv_settings', '{}')`);
  page.clock.tick(2000);
  assert.equal(await page.ask('_syncAllToFile()'), false);
  page.window.document.dispatchEvent(new page.window.Event('visibilitychange'));
  await flush();
  assert.equal(host.snapshots().length, 0);
});

test('a write before the stored workspace arrives never reaches the file', async () => {
  let answer;
  const host = fileHost({}, { store_get_all: () => new Promise((resolve) => { answer = resolve; }) });
  const page = loadPage({ host, storage: { sv_state: JSON.stringify({ tasks: [{ id: 'stale' }] }) } });
  page.run(`save()`);
  page.clock.tick(3000);
  await flush();
  assert.equal(host.snapshots().length, 0);
  answer({ sv_state: { tasks: [{ id: 'file' }] } });
  await flush();
  page.run(`save()`);
  page.clock.tick(800);
  await flush();
  assert.deepEqual(host.snapshots().map((s) => s.sv_state.tasks), [[{ id: 'file' }]]);
});

test('the restore overwrites the working copy and the records under its conditions', async () => {
  // The mirror of another data folder, as the browser mode leaves it for the same address.
  const working = {
    sv_state: JSON.stringify({ goals: [{ id: 'g_local' }], currentView: 'goals', weekOffset: 4, tasks: [{ id: 'old' }] }),
    sv_sidebar_w: '400',
  };
  const file = {
    sv_state: {
      goals: { not: 'a list' }, tasks: [{ id: 'file' }], currentView: '', weekOffset: 0, dayRatings: [1],
      selectedDay: null, ovTab: 'month', extra: 7,
    },
    sv_settings: { language: 'es', focusStyle: 'zen', theme: 'light' },
    other_key: 'ignored',
  };
  const host = fileHost(file);
  const page = await started({ host, storage: working, language: 'pt-PT', without: WITHOUT_SETTINGS });
  const S = page.run('S');
  assert.deepEqual(S.goals, [], 'goals that are not a list keep their fallback; the mirror never fills in');
  assert.deepEqual(S.tasks, [{ id: 'file' }]);
  assert.equal(S.currentView, 'main', 'an empty view keeps the current one');
  assert.equal(S.weekOffset, 0, 'offsets whenever present');
  assert.deepEqual(S.dayRatings, {});
  assert.equal(S.selectedDay, null);
  assert.equal(S.ovTab, 'month');
  assert.equal(S.extra, 7);
  assert.equal(page.run('settings.language'), 'es');
  assert.equal(page.run('settings.theme'), 'light');
  assert.equal(page.run('settings.focusStyle'), 'zen');
  assert.equal(page.window.document.documentElement.lang, 'es');
  const ls = page.window.localStorage;
  assert.deepEqual(JSON.parse(ls.getItem('sv_settings')), file.sv_settings);
  assert.equal(ls.getItem('sv_sidebar_w'), null, 'keys the file lacks are not carried into it');
  assert.equal(ls.getItem('other_key'), null);
  page.clock.tick(5000);
  await flush();
  assert.equal(host.snapshots().length, 0, 'restoring does not schedule a sync');
  page.run('save()');
  page.clock.tick(800);
  await flush();
  assert.deepEqual(Object.keys(host.snapshots()[0]).sort(), ['sv_settings', 'sv_state']);
});

test('the restored language becomes the active catalog; a record without one shows English', async () => {
  const cases = [
    // file's language, expected language
    ['fr', 'fr'],
    ['', 'en'],
    [undefined, 'en'],
    ['de', 'pt'],
  ];
  for (const [language, expected] of cases) {
    const page = await started({ host: fileHost({ sv_settings: { language, theme: 'nord' } }), language: 'pt-PT' });
    assert.equal(page.run('settings.language'), expected, String(language));
    assert.equal(page.run('getLocale()'), expected, String(language));
    assert.equal(page.window.document.documentElement.lang, expected);
  }
});

test('the restore takes no prototype members from the file', async () => {
  const file = JSON.parse('{"sv_state":{"__proto__":{"polluted":true},"constructor":1,"tasks":[]},' +
    '"sv_settings":{"__proto__":{"polluted":true},"theme":"nord"}}');
  const page = await started({ host: fileHost(file) });
  assert.equal(page.run('({}).polluted'), undefined);
  assert.equal(page.run('S.polluted'), undefined);
  assert.equal(page.run('settings.polluted'), undefined);
  assert.equal(page.run('typeof S.constructor'), 'function');
  assert.equal(page.run('settings.theme'), 'nord');
});

test('an empty file starts on defaults inside a host; only the plain page keeps its own copy', async () => {
  const otherFolder = {
    sv_state: JSON.stringify({ tasks: [{ id: 'other-folder' }] }),
    sv_settings: JSON.stringify({ theme: 'nord', language: 'fr' }),
    sv_sidebar_w: '500',
  };
  const host = fileHost({});
  const page = await started({ host, storage: otherFolder, language: 'en-GB', without: WITHOUT_SETTINGS });
  assert.deepEqual(page.run('S.tasks'), []);
  assert.equal(page.run('settings.theme'), 'dark');
  assert.equal(page.run('settings.language'), 'en');
  assert.equal(page.run('LocalStore.getItem("sv_sidebar_w")'), null);
  page.run(`S.tasks.push({ id: 'new' }); save()`);
  page.clock.tick(800);
  await flush();
  const sent = host.snapshots();
  assert.equal(sent.length, 1);
  assert.deepEqual(sent[0].sv_state.tasks, [{ id: 'new' }]);
  assert.equal('sv_settings' in sent[0] || 'sv_sidebar_w' in sent[0], false, 'nothing of the other folder reaches the file');

  // Without a host the browser's storage is the only copy there is.
  const plain = await started({ storage: { sv_state: JSON.stringify({ tasks: [{ id: 'kept' }] }) } });
  assert.deepEqual(plain.run('S.tasks'), [{ id: 'kept' }]);
  plain.run(`S.tasks.push({ id: 'added' }); save()`);
  plain.clock.tick(800);
  await flush();
  assert.deepEqual(JSON.parse(plain.window.localStorage.getItem('sv_state')).tasks, [{ id: 'kept' }, { id: 'added' }]);
});

test('a file in the former one-key-per-field layout rebuilds the workspace and its first save keeps it', async () => {
  const file = { sv_tasks: [{ id: 'old-task' }], sv_goals: [{ id: 'g_1' }] };
  const host = fileHost(file);
  // A stale working copy from another run must not win over the file.
  const page = await started({ host, storage: { sv_state: JSON.stringify({ tasks: [{ id: 'stale' }] }) } });
  assert.deepEqual(page.run('S.tasks'), [{ id: 'old-task' }]);
  assert.deepEqual(page.run('S.goals'), [{ id: 'g_1' }]);
  page.run('save()');
  page.clock.tick(800);
  await flush();
  const sent = host.snapshots().at(-1);
  assert.deepEqual(sent.sv_state.tasks, [{ id: 'old-task' }]);
});

test('a full local storage never stops a load or a save to the file: its copy is dropped, logged once', async () => {
  const big = 'ã'.repeat(3000);
  const file = { sv_state: { tasks: [{ id: 't1', notes: big }] }, sv_settings: { theme: 'nord', pad: big } };
  const host = fileHost(file);
  const page = await started({
    host,
    stubs(w) {
      const raw = w.Storage.prototype.setItem;
      // A storage that holds short texts only, like a full one.
      w.Storage.prototype.setItem = function setItem(key, value) {
        if (String(value).length > 1000) throw new w.DOMException('full', 'QuotaExceededError');
        return raw.call(this, key, value);
      };
    },
  });
  assert.equal(page.run('S.tasks[0].notes.length'), 3000, 'the load is complete');
  assert.equal(page.run('settings.theme'), 'nord');
  assert.equal(page.run('store.readFailed'), undefined);
  page.run(`S.tasks.push({ id: 't2', notes: '${big}' }); settings.volume = 3;
    LocalStore.setItem('sv_settings', JSON.stringify(settings))`);
  assert.equal(page.run('save()'), true);
  page.run(`LocalStore.setItem('sv_settings', JSON.stringify(settings))`);
  page.clock.tick(800);
  await flush();
  const sent = host.snapshots();
  assert.equal(sent.length, 1);
  assert.deepEqual(sent[0].sv_state.tasks.map((t) => t.id), ['t1', 't2']);
  assert.equal(sent[0].sv_settings.volume, 3, 'the in-memory copy answers even when the mirror is gone');
  assert.equal(JSON.parse(page.run('LocalStore.getItem("sv_settings")')).volume, 3);
  assert.equal(page.warnings.filter((w) => w.includes('sv_settings')).length, 1, 'logged once');
  assert.deepEqual(page.toasts, []);
});

test('clearing all data resets both records and sends a snapshot without the other keys', async () => {
  const host = fileHost({
    sv_state: { tasks: [{ id: '1' }], currentView: 'goals', _lastDayNotifDate: '2024-01-01' },
    sv_settings: { theme: 'nord', firstDayOfWeek: 'sun' },
    sv_sidebar_w: '500',
    vesk_before_import_v3: {},
  });
  const page = await started({
    host,
    storage: { vesk_user_dictionary: '[]' },
    stubs(w) {
      w.showConfirm = (opts) => { w.lastConfirm = opts; };
    },
  });
  page.run('clearAllData()');
  assert.equal(page.run('lastConfirm.type'), 'danger');
  assert.equal(page.run('lastConfirm.title'), 'Clear all data');
  assert.deepEqual(page.run('S.tasks'), [{ id: '1' }], 'nothing happens before OK');
  page.run('lastConfirm.onOk()');
  assert.deepEqual(page.run('S.tasks'), []);
  assert.equal(page.run('S.currentView'), 'main');
  assert.equal(page.run('S._lastDayNotifDate'), '2024-01-01', 'other fields stay');
  assert.equal(page.run('settings.theme'), 'dark');
  assert.equal(page.run('settings.firstDayOfWeek'), 'sun', 'fields without a default stay');
  assert.equal(page.window.localStorage.getItem('vesk_user_dictionary'), null);
  page.clock.tick(799);
  await flush();
  assert.equal(host.snapshots().length, 0, 'the writes after the clear restart the 800 ms timer');
  page.clock.tick(1);
  await flush();
  const snaps = host.snapshots();
  assert.equal(snaps.length, 1);
  assert.deepEqual(Object.keys(snaps[0]).sort(), ['sv_settings', 'sv_state']);
  assert.ok(page.toasts.some((t) => t.title === 'Data cleared'));
});

test('resetting settings twice leaves no custom category and keeps the workspace', async () => {
  const page = await started({
    stubs(w) {
      w.showConfirm = (opts) => { if (opts.type === 'warn') opts.onOk(); };
    },
  });
  page.run(`S.tasks.push({ id: 't' }); save();
    settings.theme = 'nord'; settings.timezone = 'Europe/Lisbon'; resetSettingsToDefaults()`);
  page.run(`settings.customCategories.push({ id: 'c' }); resetSettingsToDefaults()`);
  assert.deepEqual(page.run('settings.customCategories'), []);
  assert.deepEqual(page.run('SETTINGS_DEFAULTS.customCategories'), []);
  assert.equal(page.run('settings.theme'), 'dark');
  assert.equal(page.run('"timezone" in settings'), false, 'fields without a default disappear');
  assert.deepEqual(page.run('S.tasks'), [{ id: 't' }]);
  assert.deepEqual(JSON.parse(page.run("LocalStore.getItem('sv_settings')")).customCategories, []);
  assert.ok(page.toasts.some((t) => t.title === 'Settings reset successfully!'));
});

test('the page becoming hidden sends the pending changes at once', async () => {
  const host = fileHost();
  const page = await started({ host, without: ['modules/notes/'] });
  // The notes subscribe to the flush request; here the test stands in for them.
  page.run('globalThis.flushed = 0; on(EVENTS.flushRequested, () => { globalThis.flushed++; })');
  page.run(`S.tasks.push({ id: 'n' }); save()`);
  Object.defineProperty(page.window.document, 'visibilityState', { get: () => 'hidden', configurable: true });
  page.window.document.dispatchEvent(new page.window.Event('visibilitychange'));
  await flush();
  assert.equal(page.run('flushed'), 1);
  assert.deepEqual(host.snapshots().map((s) => s.sv_state.tasks), [[{ id: 'n' }]]);
  page.clock.tick(800);
  await flush();
  assert.equal(host.snapshots().length, 1, 'the pending debounce was cancelled');
  page.window.document.dispatchEvent(new page.window.Event('visibilitychange'));
  await flush();
  assert.equal(host.snapshots().length, 1, 'hiding again with nothing new writes nothing');
});

// Idle callbacks on the fake clock: they run when the test says the page is idle, or at their time-out.
function idleCallbacks(clock) {
  const pending = new Map();
  let nextId = 1;
  return {
    pending,
    install(w) {
      w.requestIdleCallback = (fn, options) => {
        const id = nextId++;
        const timer = clock.setTimeout(() => {
          pending.delete(id);
          fn({ didTimeout: true, timeRemaining: () => 0 });
        }, options && options.timeout);
        pending.set(id, { fn, timer });
        return id;
      };
      w.cancelIdleCallback = (id) => {
        const entry = pending.get(id);
        if (entry) clock.clearTimeout(entry.timer);
        pending.delete(id);
      };
    },
    idle() {
      for (const [id, entry] of [...pending]) {
        clock.clearTimeout(entry.timer);
        pending.delete(id);
        entry.fn({ didTimeout: false, timeRemaining: () => 50 });
      }
    },
  };
}

test('the debounced sync waits for an idle moment, never past the 800 ms, and a hide still sends at once', async () => {
  const clock = createFakeClock();
  const idle = idleCallbacks(clock);
  const host = fileHost();
  const page = await started({ host, clock, stubs: (w) => idle.install(w) });
  const sent = async () => { await flush(); return host.snapshots().length; };
  // Idle early: written then.
  page.run(`S.tasks.push({ id: 'a' }); save()`);
  page.clock.tick(599);
  assert.equal(idle.pending.size, 0, 'the debounce runs first');
  page.clock.tick(1);
  assert.equal(await sent(), 0, 'nothing while the page is busy');
  idle.idle();
  assert.equal(await sent(), 1);
  // Never idle: written when the debounce ends all the same.
  page.run(`S.tasks.push({ id: 'b' }); save()`);
  page.clock.tick(799);
  assert.equal(await sent(), 1);
  page.clock.tick(1);
  assert.equal(await sent(), 2);
  // Hidden while waiting for idle: sent at once, and the waiting sync is dropped.
  page.run(`S.tasks.push({ id: 'c' }); save()`);
  page.clock.tick(650);
  Object.defineProperty(page.window.document, 'visibilityState', { get: () => 'hidden', configurable: true });
  page.window.document.dispatchEvent(new page.window.Event('visibilitychange'));
  assert.equal(await sent(), 3);
  assert.equal(idle.pending.size, 0);
  page.clock.tick(1000);
  assert.equal(await sent(), 3);
  assert.deepEqual(host.snapshots()[2].sv_state.tasks.map((t) => t.id), ['a', 'b', 'c']);
});

test('an accent colour that is not a hex colour never reaches the style sheets', async () => {
  for (const [stored, expected] of [
    ['url(https://host/x)', '#6366f1'],
    ['red;background:url(/x)', '#6366f1'],
    [42, '#6366f1'],
    ['#0af', '#0af'],
    ['#12ABef', '#12ABef'],
  ]) {
    const host = fileHost({ sv_state: { tasks: [] }, sv_settings: { language: 'en', accentColor: stored } });
    const page = await started({ host, storage: { sv_settings: JSON.stringify({ accentColor: stored }) } });
    assert.equal(page.run('settings.accentColor'), expected, String(stored));
  }
});

test('leaving the page sends the last change at once, or holds the page when it is too big', async () => {
  // A browser-mode host: the last save goes out in a request that outlives the page, unless
  // its body is over the browser's limit for such requests.
  const leaving = [];
  let fits = true;
  const host = fileHost({ sv_state: { tasks: [] } });
  host.invokeOnLeave = (name, args) => {
    if (!fits) return false;
    leaving.push({ name, args: JSON.parse(JSON.stringify(args)) });
    return true;
  };
  const page = await started({ host });
  page.run('S.tasks.push({ id: "1", name: "Last one" }); save()');
  const leave = (type) => {
    const event = new page.window.Event(type, { cancelable: true });
    page.window.dispatchEvent(event);
    return event.defaultPrevented;
  };
  assert.equal(leave('beforeunload'), false);
  assert.equal(leaving.length, 1);
  assert.deepEqual(leaving[0].args.data.sv_state.tasks.map((t) => t.name), ['Last one']);
  leave('pagehide');
  assert.equal(leaving.length, 1, 'nothing new to send');

  fits = false;
  await flush();
  page.run('S.tasks.push({ id: "2", name: "Too big" }); save()');
  const before = host.snapshots().length;
  assert.equal(leave('beforeunload'), true, 'the browser should ask before leaving');
  await flush();
  assert.equal(host.snapshots().length, before + 1);
  assert.deepEqual(host.snapshots().at(-1).sv_state.tasks.map((t) => t.name), ['Last one', 'Too big']);
});

test('updateSettings stores the whole record, announces only what changed, and refuses a bad patch whole', async () => {
  const host = fileHost({ sv_settings: { language: 'en', theme: 'ocean', extra: 'kept' } });
  const page = await started({ host });
  page.run('window.__changes = []; on(EVENTS.settingsChanged, (names) => window.__changes.push(names))');
  const stored = () => page.run('LocalStore.getItem("sv_settings")');

  assert.deepEqual(page.run('updateSettings({ volume: 0, showSeconds: false, theme: "ocean" })'), { ok: true, changed: ['volume', 'showSeconds'] });
  const record = JSON.parse(stored());
  assert.equal(record.volume, 0, '0 is silence, not a missing value');
  assert.equal(record.showSeconds, false);
  assert.equal(record.extra, 'kept', 'fields the program does not know stay in the record');
  assert.equal(Object.keys(record).length, Object.keys(page.run('settings')).length, 'the whole record, as before');
  assert.deepEqual(page.run('window.__changes'), [['volume', 'showSeconds']]);

  // Nothing changed: no write and no announcement.
  const before = stored();
  page.clock.tick(1000);
  await flush();
  const sent = host.snapshots().length;
  assert.deepEqual(page.run('updateSettings({ volume: 0 })'), { ok: true, changed: [] });
  page.clock.tick(1000);
  await flush();
  assert.equal(host.snapshots().length, sent);
  assert.equal(page.run('window.__changes.length'), 1);

  const refused = [
    // patch, what the error names
    [{ volume: 101 }, 'volume'],
    [{ volume: 50.5 }, 'volume'],
    [{ volume: '50' }, 'volume'],
    [{ showSeconds: 'no' }, 'showSeconds'],
    [{ focusStyle: 'neon' }, 'focusStyle'],
    [{ vizAnimation: 'sparkles' }, 'vizAnimation'],
    [{ language: 'de' }, 'language'],
    [{ accentColor: 'red; background: url(x)' }, 'accentColor'],
    [{ timezone: 'Mars/Olympus' }, 'timezone'],
    [{ firstDayOfWeek: 'tue' }, 'firstDayOfWeek'],
    [{ focusCycles: 0 }, 'focusCycles'],
    [{ customCategories: 'work' }, 'customCategories'],
    [{ theme: '' }, 'theme'],
    [{ themme: 'dark' }, 'themme'],
    ['{"__proto__": {"polluted": true}}', '__proto__'],
    // One bad field refuses the good one beside it.
    [{ clock24h: false, volume: -1 }, 'volume'],
  ];
  for (const [patch, field] of refused) {
    // Parsed in the page, so "__proto__" arrives as an own member, as it would from a file.
    const text = typeof patch === 'string' ? patch : JSON.stringify(patch);
    const answer = page.run(`updateSettings(JSON.parse(${JSON.stringify(text)}))`);
    assert.equal(answer.ok, false, text);
    assert.match(answer.error, new RegExp(field), text);
  }
  assert.equal(page.run('updateSettings("volume")').ok, false);
  assert.equal(stored(), before, 'a refused patch changes nothing');
  assert.equal(page.run('settings.clock24h'), true);
  assert.equal(page.run('({}).polluted'), undefined);
  assert.equal(page.run('window.__changes.length'), 1);

  assert.deepEqual(page.run('updateSettings({ timezone: "Asia/Tokyo", firstDayOfWeek: "sun", customCategories: [{ id: "c1", name: "C", color: "#22c55e" }] })').ok, true);
  assert.equal(JSON.parse(stored()).timezone, 'Asia/Tokyo');
});
