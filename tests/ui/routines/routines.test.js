'use strict';
// Routine changes on the real document: ticking and unticking, "Complete all" and "Reopen",
// creating routines and steps (with the minutes limit), deleting with and without history, the
// page's cards and filters, the day lists' routine rows, and damaged records left untouched.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadSeededPage } = require('../helpers/load-ui');

const MON = '2026-03-16';
const TUE = '2026-03-17';

async function app(state = {}, settings = {}, now = '2026-03-17T10:00:00') {
  const data = { sv_state: { tasks: [], routines: [], ...state }, sv_settings: { language: 'en', ...settings } };
  const page = await loadSeededPage(data, now);
  page.frame = () => page.clock.tick(16);
  page.card = (id) => page.$$('.routine-card').find((c) => c.getAttribute('data-routine-id') === id);
  page.run('openRoutines()');
  return page;
}

const steps3 = () => [{ id: 'rt_1', name: 'Water' }, { id: 'rt_2', name: 'Stretch' }, { id: 'rt_3', name: 'Plan' }];

test('ticking and unticking leaves false; deleting that step then removes it completely', async () => {
  const page = await app({ routines: [{ id: 'r_1', name: 'Morning', days: [], tasks: steps3(), completions: {} }] });
  page.run(`toggleRoutineTask("r_1", "rt_1", "${MON}"); toggleRoutineTask("r_1", "rt_1", "${MON}")`);
  assert.deepEqual(page.stored().routines[0].completions, { [MON]: { rt_1: false } });
  assert.deepEqual(page.toasts.map((x) => [x.title, x.msg]), [['Completed!', '"Water"'], ['Routine step reopened', '']], 'unticking only offers its Undo');
  page.run(`toggleRoutineTask("r_1", "", "${MON}")`);
  page.run('deleteRoutineTask("r_1", "rt_1")');
  const r = page.stored().routines[0];
  assert.deepEqual(r.tasks.map((s) => s.id), ['rt_2', 'rt_3']);
  assert.deepEqual(r.completions, { [MON]: { _self: true } }, 'its keys go; other keys stay');
  page.run(`toggleRoutineTask("r_1", "rt_2", "${MON}"); deleteRoutineTask("r_1", "rt_3")`);
  assert.deepEqual(page.stored().routines[0].completions, { [MON]: { _self: true, rt_2: true } });
});

test('a step ticked on Monday and deleted on Tuesday keeps its Monday', async () => {
  const page = await app({ routines: [{ id: 'r_1', name: 'Morning', days: [], tasks: steps3(), completions: { [MON]: { rt_2: true } } }] });
  page.run('deleteRoutineTask("r_1", "rt_2")');
  const step = page.stored().routines[0].tasks[1];
  assert.deepEqual(step, { id: 'rt_2', name: 'Stretch', deleted: true, deletedAt: TUE });
  const ids = (day) => page.run(`getActiveRoutineTasksForDate(null, "${day}").map((i) => i.routineTaskId + (i._done ? "+" : ""))`);
  assert.deepEqual(ids(MON), ['rt_1', 'rt_2+', 'rt_3']);
  assert.deepEqual(ids(TUE), ['rt_1', 'rt_3']);
  assert.deepEqual(page.$$('.rc-step-name').map((e) => e.textContent), [], 'collapsed');
  page.card('r_1').querySelector('[data-action="expand"]').click();
  assert.deepEqual(page.$$('.rc-step-name').map((e) => e.textContent), ['Water', 'Plan']);
});

test('"Complete all" ticks the rest, "Reopen" unticks all; a routine without steps flips itself', async () => {
  const page = await app({
    routines: [
      { id: 'r_1', name: 'Morning', days: [], tasks: steps3(), completions: { [TUE]: { rt_1: true, rt_2: true } } },
      { id: 'r_2', name: 'Journal', days: [], tasks: [], completions: {} },
    ],
  });
  const btn = () => page.card('r_1').querySelector('[data-action="complete-all"]');
  assert.equal(btn().textContent, 'Complete all');
  btn().focus();
  btn().click();
  assert.deepEqual(page.stored().routines[0].completions[TUE], { rt_1: true, rt_2: true, rt_3: true });
  assert.equal(btn().textContent, 'Reopen');
  assert.equal(page.doc.activeElement, btn(), 'the keyboard stays on the button');
  assert.equal(page.card('r_1').querySelector('.rc-status').textContent, 'Completed ✓');
  btn().click();
  assert.deepEqual(page.stored().routines[0].completions[TUE], { rt_1: false, rt_2: false, rt_3: false });
  assert.equal(page.card('r_2').querySelector('[data-action="complete-all"]'), null, 'no tick button without steps');
  page.run('toggleAllRoutineTasks("r_2")');
  assert.deepEqual(page.stored().routines[1].completions, { [TUE]: { _self: true } });
  assert.equal(page.toasts.at(-1).title, 'Routine updated');
});

test('creating a routine and its steps from the page, ids unique within one millisecond', async () => {
  const page = await app();
  page.$('#routine-new-btn').click();
  page.$('#routine-create-btn').click();
  assert.equal(page.stored().routines.length, 0);
  page.$('#routine-name').value = 'Gym';
  page.$('#routine-create-form [data-preset="weekdays"]').click();
  for (const d of ['2', '4', '5']) page.$(`#routine-create-form [data-day="${d}"]`).click();
  page.$('#routine-create-form [data-color="#ef4444"]').click();
  assert.equal(page.$('#routine-color').value, '#ef4444');
  page.$('#routine-name').dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  page.$('#routine-name').value = 'Read';
  page.run('onRoutineCustomColorChange("#123456")');
  assert.equal(page.$$('#routine-create-form .rt-swatch.active').length, 0);
  page.run('toggleRoutineCreateForm(true)');
  page.$('#routine-create-btn').click();
  const now = new Date('2026-03-17T10:00:00').getTime();
  const [gym, read] = page.stored().routines;
  assert.deepEqual(gym, { id: 'r_' + now, name: 'Gym', days: [1, 3], color: '#ef4444', startDate: TUE, createdAt: now, tasks: [], completions: {} });
  assert.equal(read.id, 'r_' + (now + 1));
  assert.deepEqual(read.days, []);
  assert.equal(read.color, '#123456');

  // Steps: Enter submits; the minutes field keeps its own limits.
  const form = () => page.card(gym.id).querySelector('.rc-add');
  form().querySelector('.rc-add-name').value = 'Squats';
  form().querySelector('.rc-add-mins').value = '481';
  page.run(`addRoutineTask("${gym.id}")`);
  assert.equal(page.stored().routines[0].tasks.length, 0, 'more than 480 minutes is refused');
  assert.equal(form().querySelector('.rc-add-name').value, 'Squats', 'a refused step keeps what was typed');
  form().querySelector('.rc-add-mins').value = '20';
  form().querySelector('.rt-time-val').value = '18:30';
  form().querySelector('.rc-add-name').dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  form().querySelector('.rc-add-name').value = 'Run';
  page.run(`addRoutineTask("${gym.id}")`);
  const steps = page.stored().routines[0].tasks;
  assert.deepEqual(steps[0], { id: 'rt_' + now, name: 'Squats', duration: 20, scheduledTime: '18:30', notes: '', startDate: TUE, createdAt: now });
  assert.deepEqual(steps[1], { id: 'rt_' + (now + 1), name: 'Run', duration: 0, notes: '', startDate: TUE, createdAt: now });
  assert.equal(page.doc.activeElement, form().querySelector('.rc-add-name'), 'the focus returns to the step name');
  assert.equal(page.card(gym.id).querySelector('.rc-status').textContent, 'Inactive today');
});

test('deleting: with history only marked, without history removed; asking follows the setting', async () => {
  const routines = [
    { id: 'r_1', name: 'Kept', days: [], tasks: [], completions: { [MON]: { _self: true } } },
    { id: 'r_2', name: 'Fresh', days: [], tasks: [], completions: { [MON]: { _self: false } } },
  ];
  const page = await app({ routines });
  page.card('r_1').querySelector('[data-action="expand"]').click();
  page.card('r_1').querySelector('[data-action="delete-routine"]').click();
  page.run('deleteRoutine("r_2")');
  assert.equal(page.confirms.length, 2);
  assert.equal(page.confirms[0].msg, 'Delete "Kept"? Associated tasks will no longer appear.');
  const stored = page.stored().routines;
  assert.deepEqual(stored, [{ ...routines[0], deleted: true, deletedAt: TUE }]);
  assert.equal(page.$('.rl-empty').textContent, 'No routines created. Create one above.');
  assert.deepEqual(page.run(`getActiveRoutineTasksForDate(null, "${MON}").map((i) => i.id + i._done)`), ['r:r_1:_selftrue']);

  const quiet = await app({ routines: [{ id: 'r_3', name: 'Q', tasks: [] }] }, { confirmDelete: false });
  quiet.run('deleteRoutine("r_3")');
  assert.equal(quiet.confirms.length, 0);
  assert.deepEqual(quiet.stored().routines, []);
});

test('the page: Mon/Wed routine inactive on a Tuesday, filters, search and expand-all', async () => {
  const page = await app({
    routines: [
      { id: 'a', name: 'Gym', days: [1, 3], tasks: [{ id: 's1', name: 'Squats' }] },
      { id: 'b', name: 'Journal', days: [], tasks: [] },
      { id: 'c', name: 'Stretch', days: [2], tasks: [{ id: 's2', name: 'Neck' }], completions: { [TUE]: { s2: true } } },
    ],
  });
  const shown = () => page.$$('.routine-card .rc-name').map((e) => e.textContent);
  assert.equal(page.card('a').querySelector('.rc-status').textContent, 'Inactive today');
  assert.deepEqual([...page.card('a').querySelectorAll('.rc-wd.on')].map((e) => e.textContent), ['Mon', 'Wed']);
  assert.equal(page.card('b').querySelector('.rc-status').textContent, '0/0 today');
  assert.deepEqual(page.$$('#routines-summary .rs-value').map((e) => e.textContent), ['2', '1/1', '3']);
  page.$('#routines-tabs [data-routine-filter="today"]').click();
  assert.deepEqual(shown(), ['Journal', 'Stretch']);
  page.$('#routine-expand-all').click();
  assert.equal(page.$('#routine-expand-all').textContent, 'Collapse all');
  assert.equal(page.$$('.routine-card.expanded').length, 2);
  page.$('#routines-tabs [data-routine-filter="completed"]').click();
  assert.deepEqual(shown(), ['Stretch'], 'a routine without steps is never "completed"');
  page.$('#routines-tabs [data-routine-filter="all"]').click();
  page.run('onRoutineSearchInput("SQU")');
  assert.deepEqual(shown(), ['Gym']);
  page.run('onRoutineSearchInput("zzz")');
  assert.equal(page.$('.rl-empty').textContent, 'No routines found with current filters.');
});

test('routine rows in the day list tick through the routine, and vanish when routines are hidden', async () => {
  const page = await app({ routines: [{ id: 'r_1', name: 'Morning', color: '#10b981', days: [], tasks: steps3() }], selectedDay: null }, {}, '2026-03-17T10:00:00');
  page.run("renderAll()");
  page.frame();
  const rows = () => page.$$('#task-list .routine-row .task-name').map((e) => e.textContent);
  assert.deepEqual(rows(), ['Water', 'Stretch', 'Plan']);
  page.$('#task-list .routine-row [data-action="toggle"]').click();
  page.frame();
  assert.deepEqual(page.stored().routines[0].completions, { [TUE]: { rt_1: true } });
  assert.equal(page.$('#today-count').textContent, '1/3');
  const card = page.doc.getElementById('dc-' + TUE);
  card.querySelectorAll('.wk-item')[0].click();
  page.frame();
  assert.deepEqual(page.stored().routines[0].completions[TUE], { rt_1: true, rt_2: true });
  page.run('settings.weekShowRoutines = false; renderAll()');
  page.frame();
  assert.deepEqual(rows(), []);
  assert.equal(page.doc.getElementById('dc-' + TUE).querySelectorAll('.wk-item').length, 0);
});

test('damaged routines render without an error and untouched ones are written back as they were', async () => {
  const damaged = [
    { id: 'r_1', name: 12, days: 'weekdays', tasks: 'none', completions: 'x', color: 'url(javascript:alert(1))' },
    { id: 'r_2', name: '<b>bold</b>', days: [1, 'x', 12], tasks: [null, 5, { id: 'rt_x', name: 7, duration: 'long', scheduledTime: 'noon' }], completions: { [TUE]: 'yes' } },
    'not a routine',
    null,
    { id: 'r_ok', name: 'Fine', days: [], tasks: [{ id: 'rt_1', name: 'One' }], completions: {} },
  ];
  const page = await app({ routines: damaged });
  const errors = [];
  page.window.addEventListener('error', (e) => errors.push(e.message));
  page.run('toggleAllRoutinesExpand(); renderRoutines(); renderAll()');
  page.frame();
  assert.deepEqual(errors, []);
  assert.equal(page.$$('.routine-card').length, 3);
  assert.equal(page.card('r_2').querySelector('.rc-name').textContent, '<b>bold</b>');
  assert.ok(page.$$('.routine-card').every((c) => /^--rc:#[0-9a-f]{6};?$/i.test(c.getAttribute('style'))), 'only hex colours reach a style');
  page.run(`toggleRoutineTask("r_ok", "rt_1", "${TUE}")`);
  const after = page.stored().routines;
  assert.deepEqual(after.slice(0, 4), damaged.slice(0, 4));
  assert.deepEqual(after[4].completions, { [TUE]: { rt_1: true } });
});
