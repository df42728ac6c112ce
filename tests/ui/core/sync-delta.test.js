'use strict';
// createSyncDelta: applying its edits to the accepted snapshot, the way the host's store_patch
// does, must give exactly the new snapshot, whatever changed and however it changed.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn } = require('../helpers/load-ui');
const { applyEdits } = require('../helpers/store-edits');

const { window } = loadUi({ only: (src) => /modules\/core\/(slices|sync-delta)\.js/.test(src) });
const createSyncDelta = evalIn(window, 'createSyncDelta');

const text = (value) => JSON.parse(JSON.stringify(value));

function workspace() {
  const tasks = [];
  for (let i = 0; i < 40; i++) tasks.push({ id: 't' + i, name: 'Task ' + i, completions: { '2026-12-01': i % 2 === 0 } });
  return {
    sv_settings: { theme: 'dark', language: 'pt' },
    sv_state: { tasks, monthNotes: { '2026-12-01': '<p>a</p>', '2026-12-02': '<p>b</p>' }, dayRatings: { '2026-12-01': 3 }, sessions: 2, currentView: 'main' },
  };
}

// Each change is made in place on the live workspace, as the interface does.
const changes = [
  ['tick a task in place', (w) => { w.sv_state.tasks[5].completions['2026-12-13'] = true; }],
  ['add a task at the end', (w) => { w.sv_state.tasks.push({ id: 'new', name: 'Novo' }); }],
  ['add a task at the start', (w) => { w.sv_state.tasks.unshift({ id: 'first', name: 'Primeiro' }); }],
  ['delete a task in the middle', (w) => { w.sv_state.tasks.splice(17, 1); }],
  ['delete three and change one', (w) => { w.sv_state.tasks.splice(3, 3); w.sv_state.tasks[10].name = 'Renomeada'; }],
  ['move a task down', (w) => { const [t] = w.sv_state.tasks.splice(2, 1); w.sv_state.tasks.splice(6, 0, t); }],
  ['reverse the list (too many edits: the list goes whole)', (w) => { w.sv_state.tasks.reverse(); }],
  ['empty the list', (w) => { w.sv_state.tasks.length = 0; }],
  ['edit, add and remove notes', (w) => {
    w.sv_state.monthNotes['2026-12-01'] += '<p>mais</p>';
    delete w.sv_state.monthNotes['2026-12-02'];
    w.sv_state.monthNotes['2026-12-13'] = '<p>hoje</p>';
  }],
  ['a rating changes in place', (w) => { w.sv_state.dayRatings['2026-12-01'] = 5; }],
  ['a field appears, another goes, a number changes', (w) => { w.sv_state.goals = [{ id: 'g' }]; delete w.sv_state.currentView; w.sv_state.sessions = 3; }],
  ['a list becomes a map', (w) => { w.sv_state.goals = { g: 1, h: 'x' }; }],
  ['members JSON leaves out', (w) => { w.sv_state.tasks.push({ id: 'x', extra: undefined }); w.sv_state.monthNotes.fn = () => 1; w.sv_state.tasks.push(undefined); }],
  ['another key changes, one goes', (w) => { w.sv_settings.theme = 'light'; delete w.sv_routines; }],
  ['another key appears', (w) => { w.sv_routines = [{ id: 'r' }]; }],
  ['the record becomes something else', (w) => { w.sv_state = [1]; }],
  ['and a record again (the whole snapshot goes)', (w) => { w.sv_state = { tasks: [] }; }, 'whole'],
];

test('the edits turn the accepted snapshot into the new one, change after change', () => {
  const delta = createSyncDelta();
  const live = workspace();
  assert.equal(delta.diff(live), null, 'nothing accepted yet: the whole snapshot goes');
  delta.accept(delta.describe(live), 'r0');
  let host = text(live);
  let n = 0;
  for (const [name, change, expected] of changes) {
    change(live);
    const result = delta.diff(live);
    if (expected === 'whole') {
      assert.equal(result, null, name);
      delta.accept(delta.describe(live), 'r' + ++n);
      host = text(live);
      continue;
    }
    assert.ok(result, name);
    host = applyEdits(host, result.edits);
    assert.deepEqual(host, text(live), name);
    delta.accept(result.next, 'r' + ++n);
    assert.equal(delta.revision, 'r' + n);
  }
  const unchanged = delta.diff(live);
  assert.equal(unchanged && unchanged.edits.length, 0, 'nothing changed: no edits');
});

test('an edit carries what was compared, not what the record became before it was sent', () => {
  const delta = createSyncDelta();
  const live = workspace();
  delta.accept(delta.describe(live), 'r0');
  live.sv_state.tasks[1].name = 'A';
  const first = delta.diff(live);
  delta.accept(first.next, 'r1');
  live.sv_state.tasks[1].name = 'B'; // changed again while the first write waits its turn
  assert.equal(JSON.parse(JSON.stringify(first.edits))[0][1].name, 'A');
  const second = delta.diff(live);
  assert.equal(second.edits.length, 1);
  assert.equal(second.edits[0][1].name, 'B');
});

test('after reset the whole snapshot goes again', () => {
  const delta = createSyncDelta();
  const live = workspace();
  delta.accept(delta.describe(live), 'r0');
  delta.reset();
  assert.equal(delta.revision, null);
  assert.equal(delta.diff(live), null);
});

test('a whole snapshot written in steps is the text JSON.stringify gives, and raw text travels as it stands', () => {
  const live = workspace();
  live.sv_state.monthNotes['2026-12-03'] = 'Ação "citada" \u2028 😀';
  live.sv_state.tasks.push(undefined, { id: 'f', fn: () => 1, when: new Date(0) });
  live.vesk_before_import_v3 = { signature: 'VESK_BACKUP_V3', state: { tasks: [{ id: 'old', name: 'Antiga' }] } };
  const delta = createSyncDelta();
  const steps = delta.describeSteps(live);
  let step;
  let pauses = 0;
  while (!(step = steps.next()).done) pauses++;
  assert.ok(pauses > 40, 'the work has places to pause');
  assert.equal(step.value.text.text, JSON.stringify(live));
  const RawJson = evalIn(window, 'RawJson');
  const jsonText = evalIn(window, 'jsonText');
  const args = { base: 'r1', edits: [[['sv_state', 'tasks'], new RawJson('[{"id":"a"}]')], [['sv_a']], [['sv_b', 2], 'x', true]] };
  assert.equal(jsonText(args), JSON.stringify(args));
});
