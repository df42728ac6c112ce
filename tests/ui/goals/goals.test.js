'use strict';
// The goals page on the real document: creating a goal, milestones and the "unlocked" notice,
// completing and reopening, linked tasks that never move the percentage, deleting, cover image
// rules, damaged stored goals that render and are written back untouched, and keyboard focus.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadSeededPage } = require('../helpers/load-ui');

const NOW = '2026-03-10T10:00:00';
const TODAY = '2026-03-10';

async function app(state = {}, settings = {}) {
  const data = { sv_state: { tasks: [], goals: [], ...state }, sv_settings: { language: 'en', ...settings } };
  const page = await loadSeededPage(data, NOW);
  page.key = (el, key) => el.dispatchEvent(new page.window.KeyboardEvent('keydown', { key, bubbles: true }));
  page.run('openGoals()');
  return page;
}

test('a goal from the form: refused without a name, stored whole, opened and offered to the task form', async () => {
  const page = await app();
  page.run('toggleGoalCreateForm(true)');
  page.$('#goal-create-btn').click();
  assert.equal(page.stored().goals.length, 0);
  assert.ok(page.$('#goal-name').classList.contains('input-error'));

  page.$('#goal-name').value = '  Run a marathon ';
  page.$('#goal-desc').value = '   ';
  page.$('#goal-deadline').value = '2026-06-01';
  page.key(page.$('#goal-name'), 'Enter');
  page.$('#goal-name').value = 'Learn Portuguese';
  page.$('#goal-create-btn').click();
  const goals = page.stored().goals;
  const createdAt = new Date(NOW).getTime();
  assert.deepEqual(goals[0], { id: 'g_' + createdAt, name: 'Run a marathon', type: 'none', deadline: '2026-06-01', subGoals: [], createdAt });
  assert.equal(goals[1].id, 'g_' + (createdAt + 1), 'two goals made in the same millisecond get different ids');
  assert.ok(page.$('#goal-create-form').classList.contains('hidden'));
  assert.equal(page.$('#goal-workspace .gw-name').textContent, 'Learn Portuguese');
  assert.deepEqual(page.$$('#inp-goal option').map((o) => o.textContent), ['No goal', 'Run a marathon', 'Learn Portuguese']);
  assert.deepEqual(page.toasts.filter((x) => x.type === 'goal').map((x) => x.msg), ['Run a marathon', 'Learn Portuguese']);
});

test('milestones: ticking moves the percentage, the last one announces the goal once per tick, the goal stays open', async () => {
  const page = await app({ goals: [{ id: 'g_1', name: 'Marathon', type: 'none', subGoals: [], createdAt: 1 }] });
  page.run('expandGoal("g_1")');
  for (const name of ['10 km', 'Shoes', 'Long run']) {
    page.$('#goal-ws-sub-input').value = name;
    page.key(page.$('#goal-ws-sub-input'), 'Enter');
  }
  const subs = page.stored().goals[0].subGoals;
  assert.deepEqual(subs.map((s) => s.name), ['10 km', 'Shoes', 'Long run']);
  assert.equal(new Set(subs.map((s) => s.id)).size, 3, 'milestone ids are unique within one millisecond');
  assert.ok(subs.every((s) => /^sg_\d+$/.test(s.id) && s.done === false));

  const checks = () => page.$$('#goal-workspace [data-action="ms-toggle"]');
  checks()[0].focus();
  checks()[0].click();
  assert.equal(page.doc.activeElement, checks()[0], 'the keyboard stays on the milestone it ticked');
  checks()[1].click();
  assert.equal(page.$('#goal-workspace .gw-big').textContent, '67%');
  // The announcement is a toast and a notice (which shows its own toast).
  const unlocked = () => page.toasts.filter((x) => x.title === 'Goal unlocked!').map((x) => [x.type, x.msg]);
  assert.deepEqual(unlocked(), []);
  checks()[2].click();
  assert.deepEqual(unlocked(), [['goal', 'All sub-goals of "Marathon" are completed.'], ['goal', 'All sub-goals of "Marathon" have been completed.']]);
  checks()[2].click();
  checks()[2].click();
  assert.equal(unlocked().length, 4, 'unticking and ticking the last one announces it again');
  assert.equal(page.stored().goals[0].completed, undefined);
  assert.equal(page.$('#goal-workspace .gw-status').textContent, 'In progress');

  // Removing a milestone leaves the keyboard on its neighbour.
  page.$$('#goal-workspace [data-action="ms-delete"]')[2].click();
  assert.equal(page.stored().goals[0].subGoals.length, 2);
  assert.equal(page.doc.activeElement, checks()[1]);
});

test('completing ticks every milestone, reopening keeps them, and linked tasks never move the percentage', async () => {
  const page = await app({
    goals: [{ id: 'g_1', name: 'Paper', type: 'none', subGoals: [{ id: 'sg_1', name: 'Draft', done: true }, { id: 'sg_2', name: 'Review', done: false }, { id: 'sg_3', name: 'Submit', done: false }], createdAt: 1 }],
    tasks: [{ id: '1', name: 'Write', recur: 'daily', createdAt: '2026-01-01', goalId: 'g_1', completions: {} }],
  });
  page.run('expandGoal("g_1")');
  page.$('#goal-workspace [data-action="task-toggle"]').click();
  assert.equal(page.stored().tasks[0].completions[TODAY], true);
  assert.equal(page.$('#goal-workspace .gw-big').textContent, '33%');
  assert.equal(page.$('#goal-workspace .gw-pill').textContent, 'Done');

  page.$('#goal-workspace .gw-actions [data-action="complete"]').click();
  let goal = page.stored().goals[0];
  assert.equal(goal.completed, true);
  assert.equal(goal.completedAt, new Date(NOW).toISOString());
  assert.ok(goal.subGoals.every((s) => s.done === true));
  page.$('#goal-workspace .gw-actions [data-action="complete"]').click();
  goal = page.stored().goals[0];
  assert.equal(goal.completed, false);
  assert.ok(!('completedAt' in goal));
  assert.ok(goal.subGoals.every((s) => s.done === true));
  assert.equal(page.$('#goal-workspace .gw-big').textContent, '100%');
});

test('deleting asks, keeps the tasks without their link and drops the goal from the task form', async () => {
  const page = await app({
    goals: [{ id: 'g_1', name: 'A', type: 'none', subGoals: [] }, { id: 'g_2', name: 'B', type: 'none', subGoals: [] }],
    tasks: [{ id: '1', name: 'T', date: TODAY, goalId: 'g_1' }, { id: '2', name: 'U', date: TODAY, goalId: 'g_2' }],
  });
  page.run('updateGoalsSelect(); document.getElementById("inp-goal").value = "g_2"');
  page.$('.goal-card[data-goal-id="g_1"] [data-action="delete"]').click();
  assert.equal(page.confirms[0].msg, 'Delete "A"? Associated tasks will not be deleted, but will lose their link.');
  const s = page.stored();
  assert.deepEqual(s.goals.map((g) => g.id), ['g_2']);
  assert.deepEqual(s.tasks.map((t) => t.goalId), [undefined, 'g_2']);
  assert.deepEqual(page.$$('#inp-goal option').map((o) => o.value), ['', 'g_2']);
  assert.equal(page.run('document.getElementById("inp-goal").value'), 'g_2', 'the form keeps its choice');
});

test('damaged goals render without an error and are written back as they were', async () => {
  const damaged = [
    { id: 'g_1', name: 5, subGoals: 'none', deadline: 'garbage', image: 'javascript:alert(1)', completed: 'yes', createdAt: 'soon' },
    { id: 'g_2', name: '<img src=x onerror=alert(1)>', desc: 7, category: 'gone_cat', image: 'data:image/png;base64,AAA" onerror="alert(1)', subGoals: [null, 3, { id: 'sg_x', name: 9, done: 'true' }], deadline: '2026-xx-01' },
    { name: 'no id' },
    'not a goal',
    null,
    { id: 'g_ok', name: 'Fine', type: 'none', subGoals: [{ id: 'sg_1', name: 'One', done: false }] },
  ];
  const page = await app({ goals: damaged });
  const errors = [];
  page.window.addEventListener('error', (e) => errors.push(e.message));
  assert.equal(page.$$('.goal-card').length, 3);
  for (const id of ['g_1', 'g_2', 'g_ok']) {
    page.run(`expandGoal("${id}"); openGoalStats("${id}"); setGoalStatsFilter("tasks"); closeGoalStatsModal(); collapseExpandedGoal()`);
  }
  assert.deepEqual(errors, []);
  const srcs = page.$$('img').map((i) => i.getAttribute('src'));
  assert.deepEqual(srcs, [], 'no cover that is not an image data URL reaches a src');
  assert.equal(page.$$('[onerror]').length, 0);
  assert.equal(page.$('.goal-card[data-goal-id="g_1"] .gc-name').textContent, '5');
  assert.equal(page.$('.goal-card[data-goal-id="g_1"] .gc-deadline').textContent, 'No deadline');

  // Focus passing over the fields of a damaged goal changes nothing.
  page.run('expandGoal("g_2")');
  const deadline = page.$('#goal-ws-deadline');
  deadline.focus();
  deadline.blur();
  page.run('toggleSubGoal("g_ok", "sg_1")');
  const after = page.stored().goals;
  assert.deepEqual(after.slice(0, 5), damaged.slice(0, 5));
  assert.equal(after[5].subGoals[0].done, true);
});

test('cover images: non-images are ignored, big ones refused, a picture becomes the pending cover', async () => {
  const page = await app();
  const w = page.window;
  const pick = (file) => {
    const input = page.$('#goal-image-input');
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    page.run('selectGoalImage(document.getElementById("goal-image-input"))');
  };
  pick(new w.File(['hello'], 'a.txt', { type: 'text/plain' }));
  pick({ type: 'image/png', size: 3 * 1024 * 1024 + 1, name: 'big.png' });
  assert.deepEqual(page.toasts.map((x) => x.title), ['Image too large']);
  pick(new w.File([new Uint8Array([137, 80, 78, 71])], 'a.png', { type: 'image/png' }));
  for (let i = 0; i < 20 && !page.run('_pendingGoalImage'); i++) await new Promise((r) => setTimeout(r, 5));
  assert.equal(page.run('_pendingGoalImage'), 'data:image/png;base64,iVBORw==');
  assert.equal(page.$('#goal-image-preview img').getAttribute('alt'), 'Goal preview');
  page.$('#goal-name').value = 'With cover';
  page.run('addGoal()');
  assert.equal(page.stored().goals[0].image, 'data:image/png;base64,iVBORw==');
  assert.ok(page.$('#goal-image-preview').classList.contains('hidden'));
});

test('list: filter tabs, search with its empty state, and the summary over all goals', async () => {
  const page = await app({
    goals: [
      { id: 'g_1', name: 'Marathon', category: 'work', subGoals: [], deadline: '2026-03-09' },
      { id: 'g_2', name: 'Books', completed: true, subGoals: [] },
    ],
  });
  const names = () => page.$$('.goal-card .gc-name').map((e) => e.textContent);
  assert.equal(page.$('#goals-summary').textContent, '1 In progress1 Completed');
  assert.equal(page.$('.goal-card .gc-deadline').textContent, '1d overdue');
  page.$('#goals-tabs [data-goal-filter="completed"]').click();
  assert.deepEqual(names(), ['Books']);
  page.$('#goals-tabs [data-goal-filter="all"]').click();
  page.run('onGoalSearchInput("WORK")');
  assert.deepEqual(names(), ['Marathon']);
  page.run('onGoalSearchInput("swim")');
  assert.equal(page.$('.gl-empty h3').textContent, 'No goals found');
  page.$('.gl-empty [data-action="clear-search"]').click();
  assert.deepEqual(names(), ['Marathon', 'Books']);
});
