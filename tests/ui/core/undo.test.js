'use strict';
// The undo history: bounded to 20, redo dropped by a new action, a failing step kept in place;
// record copies put back at their places; the app's actions undone and redone in memory and in
// the stored workspace; Ctrl+Z left to text fields.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, loadSeededPage, loadPage, fakeHost, flush, fixNow } = require('../helpers/load-ui');

const { window: pure } = loadUi({ only: (src) => src.includes('modules/core/undo.js'), beforeScripts: (w) => { w.lastToastId = () => 0; } });
const run = (code) => JSON.parse(JSON.stringify(pure.eval(code)));

test('the history keeps the last 20 actions, undoes and redoes them in order, and a new action drops the redo', () => {
  const log = pure.eval(`
    (() => {
      const log = [];
      const h = createUndoHistory(20);
      const entry = (n) => ({ kind: n, undo: () => log.push("u" + n), redo: () => log.push("r" + n) });
      for (let n = 1; n <= 23; n++) h.record(entry(n));
      let steps = 0;
      while (h.undo()) steps++;
      log.push("undone " + steps);
      h.redo(); h.redo();
      log.push("size " + h.size + " redo " + h.canRedo);
      h.record(entry(99));
      log.push("after new: redo " + h.canRedo + " peek " + h.peek().kind);
      return log;
    })()`);
  const undone = Array.from(log).slice(0, 20);
  assert.deepEqual(undone, Array.from({ length: 20 }, (_, i) => 'u' + (23 - i)), 'the newest first, the three oldest gone');
  assert.deepEqual(Array.from(log).slice(20), ['undone 20', 'r4', 'r5', 'size 2 redo true', 'after new: redo false peek 99']);
});

test('an entry whose undo throws stays to be undone again', () => {
  const out = run(`
    (() => {
      const h = createUndoHistory(20);
      let fail = true;
      h.record({ kind: "x", undo: () => { if (fail) throw new Error("busy"); }, redo: () => {} });
      let threw = false;
      try { h.undo(); } catch (e) { threw = true; }
      const still = h.canUndo;
      fail = false;
      const second = h.undo() !== null;
      return [threw, still, second, h.canUndo, h.canRedo];
    })()`);
  assert.deepEqual(out, [true, true, true, false, true]);
});

test('record copies go back to their places: changed, removed, added and keyed values', () => {
  const cases = [
    // [label, list before, ids, change, expected after restore]
    ['a changed record', [{ id: 'a', n: 1 }, { id: 'b', n: 1 }], ['b'], 'list[1].n = 2', [{ id: 'a', n: 1 }, { id: 'b', n: 1 }]],
    ['a removed record returns to its place', [{ id: 'a' }, { id: 'b' }, { id: 'c' }], ['b'], 'list.splice(1, 1)', [{ id: 'a' }, { id: 'b' }, { id: 'c' }]],
    ['two removed records, numeric ids', [{ id: 1 }, { id: 2 }, { id: 3 }, { id: 4 }], [1, 3], 'list.splice(2, 1); list.splice(0, 1)', [{ id: 1 }, { id: 2 }, { id: 3 }, { id: 4 }]],
    ['an added record is taken out', [{ id: 'a' }], ['z'], 'list.push({ id: "z" })', [{ id: 'a' }]],
    ['a record that moved is put back where it was', [{ id: 'a' }, { id: 'b' }, { id: 'c' }], ['a'], 'list.push(list.shift())', [{ id: 'a' }, { id: 'b' }, { id: 'c' }]],
  ];
  for (const [label, list, ids, change, expected] of cases) {
    const out = run(`
      (() => {
        const list = ${JSON.stringify(list)};
        const snaps = snapshotRecords(list, ${JSON.stringify(ids)});
        ${change};
        return restoreRecords(list, snaps);
      })()`);
    assert.deepEqual(out, expected, label);
  }
  const map = run(`
    (() => {
      const map = { "2030-01-01": "<p>a</p>", "2030-01-02": "<p>b</p>" };
      const snaps = snapshotKeys(map, ["2030-01-01", "2030-01-03"]);
      delete map["2030-01-01"];
      map["2030-01-03"] = "<p>new</p>";
      return restoreKeys(map, snaps);
    })()`);
  assert.deepEqual(map, { '2030-01-01': '<p>a</p>', '2030-01-02': '<p>b</p>' });
});

const DAY = '2030-01-07';

const SEED = () => ({
    sv_state: {
      tasks: [
        { id: 't1', name: 'Write', recur: 'once', date: DAY, goalId: 'g1', completions: {} },
        { id: 't2', name: 'Read', recur: 'once', date: DAY, archived: true, completions: {} },
        { id: 't3', name: 'Call', recur: 'once', date: DAY, completions: {} },
      ],
      goals: [{ id: 'g1', name: 'Book', subGoals: [] }],
      monthNotes: { [DAY]: '<p>Kept</p>' },
    },
    sv_settings: { language: 'en' },
});

async function seeded() {
  const page = await loadSeededPage(SEED(), DAY + 'T09:00:00');
  page.undo = () => page.run('undoLastAction()');
  page.redo = () => page.run('redoLastAction()');
  return page;
}

test('completing, deleting, moving and deleting a goal are undone and redone in memory and in the stored workspace', async () => {
  const page = await seeded();
  const tasks = () => page.stored().tasks;
  const original = page.stored();

  page.run(`toggleTaskDate("t1", "${DAY}")`);
  assert.equal(tasks()[0].completions[DAY], true);
  assert.equal(page.undo(), true);
  assert.deepEqual(tasks()[0], original.tasks[0], 'the completion and its time stamp are gone');
  assert.equal(page.redo(), true);
  assert.equal(tasks()[0].completions[DAY], true);
  page.undo();

  page.run('deleteTask("t2")'); // archived already: removed for good
  assert.deepEqual(tasks().map((x) => x.id), ['t1', 't3']);
  page.undo();
  assert.deepEqual(tasks(), original.tasks, 'back in its place');

  page.run('moveTaskToDay("t3", "2030-01-09")');
  page.undo();
  assert.deepEqual(tasks()[2], original.tasks[2]);

  page.run('_gaRemoveGoal(findGoal("g1"))');
  assert.deepEqual([page.stored().goals, tasks()[0].goalId], [[], undefined]);
  page.undo();
  assert.deepEqual(page.stored().goals, original.goals);
  assert.equal(tasks()[0].goalId, 'g1', 'the task gets its link back');
  assert.equal(page.run('S.tasks[0].goalId'), 'g1', 'and so does the workspace in memory');

  const offers = page.toasts.filter((x) => x.title === 'Undone').map((x) => x.msg);
  assert.deepEqual(offers, ['Task completed', 'Task completed', 'Task deleted', 'Task moved', 'Goal deleted']);
});

test('renaming a task and changing its priority are undone and redone', async () => {
  const page = await seeded();
  const call = () => page.stored().tasks[2];
  page.run('renameTask("t3", "  Call Ana  ")');
  page.run('setTaskPriority("t3", "high")');
  assert.deepEqual([call().name, call().priority], ['Call Ana', 'high']);
  page.undo();
  assert.deepEqual([call().name, call().priority], ['Call Ana', undefined]);
  page.undo();
  assert.deepEqual(call(), SEED().sv_state.tasks[2]);
  page.redo();
  assert.equal(page.run('S.tasks[2].name'), 'Call Ana');
  const offers = page.toasts.filter((x) => x.title === 'Undone' || x.title === 'Redone').map((x) => x.msg);
  assert.deepEqual(offers, ['Priority changed', 'Task renamed', 'Task renamed']);
});

// The seeded workspace with the real toasts on the page.
async function withToasts() {
  const data = SEED();
  const page = loadPage({
    withUi: true,
    host: fakeHost({ store_get_all: () => data, store_set_all: () => true }),
    stubs: (w) => fixNow(w, DAY + 'T09:00:00'),
  });
  await flush();
  page.clock.tick(50);
  return page;
}

test('an action that changes nothing leaves no trace', async () => {
  const page = await seeded();
  page.run(`moveTaskToDay("t3", "${DAY}")`); // already there, already a one-off
  assert.equal(page.undo(), false);
  assert.equal(page.toasts.at(-1).title, 'Nothing to undo');
});

test('Ctrl+Z belongs to a text field; elsewhere it undoes, and Ctrl+Y redoes', async () => {
  const page = await withToasts();
  page.stored = () => JSON.parse(page.run("LocalStore.getItem('sv_state')"));

  page.run(`toggleTaskDate("t3", "${DAY}")`);
  // The Undo button sits in the action's own toast, inside the polite live region.
  const button = page.run(`[...document.querySelectorAll("#toast-container[aria-live=polite] .toast-action")]
    .map((b) => [b.closest(".toast").querySelector(".toast-title").textContent, b.textContent, b.getAttribute("aria-keyshortcuts")])`);
  assert.deepEqual(button, [['Completed', 'Undo', 'Control+Z']]);
  const key = (target, k = 'z') => page.run(`
    (() => {
      const e = new KeyboardEvent("keydown", { key: "${k}", ctrlKey: true, bubbles: true, cancelable: true });
      ${target}.dispatchEvent(e);
      return e.defaultPrevented;
    })()`);
  assert.equal(key('document.getElementById("task-input")'), false, 'the field keeps its own undo');
  assert.equal(page.stored().tasks[2].completions[DAY], true);
  assert.equal(key('document.body'), true);
  assert.deepEqual(page.stored().tasks[2].completions, {});
  assert.equal(key('document.body', 'y'), true);
  assert.equal(page.stored().tasks[2].completions[DAY], true);
});

test('a rename offers its Undo in its own toast; a priority change, which shows none, gets one', async () => {
  const page = await withToasts();
  const offered = () => page.run(`[...document.querySelectorAll("#toast-container .toast-action")]
    .map((b) => b.closest(".toast").querySelector(".toast-title").textContent)`);
  page.run('renameTask("t3", "Call Ana")');
  assert.deepEqual(offered(), ['Task updated']);
  page.run('setTaskPriority("t3", "low")');
  assert.deepEqual(offered(), ['Priority changed'], 'only the latest action keeps its button');
});
