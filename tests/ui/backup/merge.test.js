'use strict';
// mergeBackups: records matched by key, conflicts reported once with their paths and settled by
// the chosen side, focus records and notifications deduplicated, counters kept consistent.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn } = require('../helpers/load-ui');

const { window } = loadUi({ only: (src) => /modules\/backup\/backup-(data|merge)\.js|modules\/core\/(i18n|utils|events|slices)\.js|locales\//.test(src) });
evalIn(window, 'activateLocale("en")');
const mergeRaw = evalIn(window, 'mergeBackups');
// Values cross from the page's realm as plain JSON.
const merge = (local, incoming, prefer = 'local') => JSON.parse(JSON.stringify(mergeRaw(local, incoming, prefer)));
const side = (state, settings = {}) => ({ state, settings });

const focus = (extra) => Object.assign({ date: '2026-03-02T09:00:00.000Z', taskId: 't1', duration: 25 }, extra);
const routine = (extra) => Object.assign({ id: 'r_1', name: 'Morning', days: [1, 3, 5], completions: { '2026-03-02': ['rt_1'] } }, extra);

test('merge table: what is added, what conflicts, and which side wins', () => {
  const cases = [
    {
      name: 'disjoint tasks: the phone-only task is appended and counted',
      local: side({ tasks: [{ id: 'a', name: 'Desk' }] }),
      incoming: side({ tasks: [{ id: 'b', name: 'Phone' }] }),
      tasks: ['Desk', 'Phone'], added: 1, conflicts: [],
    },
    {
      name: 'a task renamed on both sides: one conflict, this device kept',
      local: side({ tasks: [{ id: 'a', name: 'Desk name' }] }),
      incoming: side({ tasks: [{ id: 'a', name: 'Phone name', done: true }] }),
      tasks: ['Desk name'], added: 1, conflicts: ['state.tasks[id:a].name'],
    },
    {
      name: 'the same conflict with the received value chosen',
      prefer: 'incoming',
      local: side({ tasks: [{ id: 'a', name: 'Desk name' }] }),
      incoming: side({ tasks: [{ id: 'a', name: 'Phone name' }] }),
      tasks: ['Phone name'], added: 0, conflicts: ['state.tasks[id:a].name'],
    },
    {
      name: 'identical workspaces: nothing added, nothing in conflict',
      local: side({ tasks: [{ id: 'a', name: 'Same', sub: { x: 1, y: 2 } }] }),
      incoming: side({ tasks: [{ id: 'a', name: 'Same', sub: { y: 2, x: 1 } }] }),
      tasks: ['Same'], added: 0, conflicts: [],
    },
  ];
  for (const c of cases) {
    const r = merge(c.local, c.incoming, c.prefer);
    assert.deepEqual(r.document.state.tasks.map((x) => x.name), c.tasks, c.name);
    assert.equal(r.added, c.added, c.name);
    assert.deepEqual(r.conflicts, c.conflicts, c.name);
    assert.equal(r.document.signature, 'VESK_BACKUP_V3');
  }
});

test('routines: differing days are one conflict, not a union; a deleted routine keeps its history', () => {
  const r = merge(
    side({ tasks: [], routines: [routine({ deleted: true })] }),
    side({ tasks: [], routines: [routine({ days: [0, 6], completions: { '2026-03-02': ['rt_1'], '2026-03-03': ['rt_1'] } })] }),
  );
  const merged = r.document.state.routines;
  assert.equal(merged.length, 1);
  assert.deepEqual(merged[0].days, [1, 3, 5]);
  assert.equal(merged[0].deleted, true);
  assert.deepEqual(Object.keys(merged[0].completions), ['2026-03-02', '2026-03-03']);
  assert.deepEqual(r.conflicts, ['state.routines[id:r_1].days']);
});

test('focus records: the same session from both sides is one, distinct phone sessions stay two', () => {
  const same = merge(side({ tasks: [], focusHistory: [focus()] }), side({ tasks: [], focusHistory: [focus({ mobileSessionId: 'm1' })] }));
  assert.equal(same.document.state.focusHistory.length, 1);

  const two = merge(
    side({ tasks: [], focusHistory: [focus({ mobileSessionId: 'm1' })] }),
    side({ tasks: [], focusHistory: [focus({ mobileSessionId: 'm2' })] }),
  );
  assert.equal(two.document.state.focusHistory.length, 2);
  assert.equal(two.added, 1);
});

test('counters: the larger count wins without a conflict, and never trails the history', () => {
  const plain = merge(side({ tasks: [], sessions: 5 }), side({ tasks: [], sessions: 9 }));
  assert.equal(plain.document.state.sessions, 9);
  assert.deepEqual(plain.conflicts, []);

  const history = Array.from({ length: 12 }, (_, i) => focus({ date: `2026-03-${String(i + 1).padStart(2, '0')}T09:00:00.000Z` }));
  const r = merge(side({ tasks: [], sessions: 5, totalFocusTime: 10, focusHistory: history.slice(0, 6) }),
    side({ tasks: [], sessions: 9, focusHistory: history.slice(6) }));
  assert.equal(r.document.state.sessions, 12);
  assert.equal(r.document.state.totalFocusTime, 300);
});

test('notifications: an identical one is kept once, two that differ are both kept', () => {
  const n = { type: 'info', title: 'Reminder', msg: 'Call', ts: 1 };
  const r = merge(side({ tasks: [], notifications: [n] }), side({ tasks: [], notifications: [Object.assign({}, n), Object.assign({}, n, { ts: 2 })] }));
  assert.deepEqual(r.document.state.notifications.map((x) => x.ts), [1, 2]);
  assert.deepEqual(r.conflicts, []);
});

test('settings: categories keyed by name or id, a differing value is a settings conflict', () => {
  const r = merge(
    side({ tasks: [] }, { accentColor: '#6366f1', customCategories: ['Work', { id: 'cat_1', name: 'Home' }] }),
    side({ tasks: [] }, { accentColor: '#ef4444', customCategories: ['Work', { id: 'cat_2', name: 'Gym' }], volume: 40 }),
    'incoming',
  );
  assert.equal(r.document.settings.accentColor, '#ef4444');
  assert.deepEqual(r.document.settings.customCategories.map((c) => (typeof c === 'string' ? c : c.name)), ['Work', 'Home', 'Gym']);
  assert.deepEqual(r.conflicts, ['settings.accentColor']);
  assert.equal(r.added, 2);
  // A received copy without settings merges against an empty record.
  assert.deepEqual(merge(side({ tasks: [] }, { volume: 3 }), { state: { tasks: [] } }).document.settings, { volume: 3 });
});

test('a bad policy, a hostile member or a too complex side fails before anything is merged', () => {
  assert.throws(() => mergeRaw(side({ tasks: [] }), side({ tasks: [] }), 'newest'), /Invalid conflict policy/);
  const hostile = JSON.parse('{"state":{"tasks":[{"id":"a","name":"x","__proto__":{"admin":true}}]},"settings":{}}');
  assert.throws(() => mergeRaw(side({ tasks: [] }), hostile, 'local'), /Invalid backup field/);
  let deep = [];
  for (let i = 0; i < 10000; i++) deep = [deep];
  assert.throws(() => mergeRaw(side({ tasks: [], deep }), side({ tasks: [] }), 'local'), /Backup too complex/);
  // The count bound is the most values a backup within the byte limit can hold.
  const guard = evalIn(window, 'guardBackupValuesWithin');
  assert.throws(() => guard(10, [{ list: new Array(10).fill(0) }]), /Backup too complex/);
  assert.equal(guard(12, [{ list: new Array(10).fill(0) }]), 12);
});

test('a heavy workspace of more than 150,000 values merges', () => {
  const completions = {};
  for (let i = 0; i < 1100; i++) completions[`k${i}`] = true;
  const tasks = Array.from({ length: 150 }, (_, i) => ({ id: `h${i}`, name: `Habit ${i}`, completions }));
  const r = merge(side({ tasks }), side({ tasks: tasks.concat([{ id: 'new', name: 'New' }]) }));
  assert.equal(r.document.state.tasks.length, 151);
  assert.equal(r.added, 1);
});
