'use strict';
// Completion per day (one-offs, ranges, sub-task cascade), archiving, moving and renaming, the
// ordering modes of the day list, the recurrence labels, and the new-task form with its feedback.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

async function app(state = {}, settings) {
  const data = { sv_state: { tasks: [], goals: [], templates: [], ...state } };
  if (settings) data.sv_settings = { language: 'en', ...settings };
  else data.sv_settings = { language: 'en' };
  const confirms = [];
  const page = loadPage({
    host: fakeHost({ store_get_all: () => data, store_set_all: () => true }),
    stubs: (w) => {
      w.showConfirm = (o) => confirms.push(o);
    },
  });
  await flush();
  page.clock.tick(50);
  page.confirms = confirms;
  return page;
}

const stored = (page) => JSON.parse(page.run('LocalStore.getItem("sv_state")')).tasks;

test('one-off completion shows on any day and reopening clears every day and time', async () => {
  const page = await app({ tasks: [{ id: '1', name: 'Call', recur: 'once', date: '2025-03-10' }] });
  page.run('toggleTaskDate("1", "2025-03-10")');
  let [task] = stored(page);
  assert.equal(task.completions['2025-03-10'], true);
  assert.match(task.completionTimestamps['2025-03-10'], /^\d{4}-\d\d-\d\dT.*Z$/);
  assert.equal(page.run('isCompleted(S.tasks[0], "2025-03-11")'), true, 'a one-off counts as done wherever shown');
  assert.deepEqual(page.toasts.at(-1), { type: 'success', title: 'Completed', msg: '"Call"', ms: undefined });
  // Moving keeps the completion.
  page.run('moveTaskToDay("1", "2025-03-14")');
  assert.equal(page.run('isCompleted(S.tasks[0], "2025-03-14")'), true);
  page.run('toggleTaskDate("1", "2025-03-14")');
  [task] = stored(page);
  assert.deepEqual([task.completions, task.completionTimestamps], [{}, {}]);
});

test('completing a day again keeps its first time; reopening a day of a repeating task clears only it', async () => {
  const page = await app({ tasks: [{ id: '1', name: 'Run', recur: 'daily', createdAt: '2025-01-01' }] });
  page.run('setCompleted(S.tasks[0], "2025-03-01", true); setCompleted(S.tasks[0], "2025-03-02", true)');
  const first = page.run('S.tasks[0].completionTimestamps["2025-03-01"]');
  page.clock.tick(5);
  page.run('setCompleted(S.tasks[0], "2025-03-01", true)');
  assert.equal(page.run('S.tasks[0].completionTimestamps["2025-03-01"]'), first);
  page.run('setCompleted(S.tasks[0], "2025-03-01", false)');
  assert.deepEqual(page.run('Object.keys(S.tasks[0].completions)'), ['2025-03-02']);
  assert.deepEqual(page.run('Object.keys(S.tasks[0].completionTimestamps)'), ['2025-03-02']);
  assert.equal(page.run('isCompleted(S.tasks[0], "2025-03-03")'), false);
  // A daily task with history moved to a day becomes a one-off that already shows as done.
  page.run('moveTaskToDay("1", "2025-04-01")');
  assert.equal(page.run('S.tasks[0].recur'), 'once');
  assert.equal(page.run('isCompleted(S.tasks[0], "2025-04-01")'), true);
  assert.equal(page.toasts.at(-1).title, 'Task moved');
  assert.match(page.toasts.at(-1).msg, /^"Run" ➔ /);
});

test('a range task has one completion for its whole span', async () => {
  const range = { id: '1', name: 'Trip', recur: 'custom', customRecur: { start: '2025-05-01', end: '2025-05-09', days: [], range: true } };
  const page = await app({ tasks: [range] });
  page.run('toggleTaskDate("1", "2025-05-03")');
  assert.deepEqual(page.run('["2025-05-01", "2025-05-09"].map((d) => isCompleted(S.tasks[0], d))'), [true, true]);
  let [task] = stored(page);
  assert.equal(task.rangeDone, true);
  assert.ok(task.rangeCompletedAt);
  assert.equal(task.completions, undefined, 'completions are left alone');
  page.run('toggleTaskDate("1", "2025-05-09")');
  [task] = stored(page);
  assert.equal(task.rangeDone, false);
  assert.equal('rangeCompletedAt' in task, false);
  assert.equal(page.run('isCompleted(S.tasks[0], "2025-05-01")'), false);
});

test('sub-tasks follow the task; unticking one reopens it, ticking all leaves it open', async () => {
  const page = await app({ tasks: [{ id: '1', name: 'Pack', recur: 'daily', createdAt: '2025-01-01' }] });
  page.run('addSubtask("1", "  socks  "); addSubtask("1", "   "); addSubtask("1", "boots"); addSubtask("nope", "x")');
  const subs = page.run('S.tasks[0].subtasks');
  assert.deepEqual(subs.map((s) => [s.name, s.done]), [['socks', false], ['boots', false]]);
  assert.notEqual(subs[0].id, subs[1].id, 'two sub-tasks added in one millisecond get distinct ids');
  assert.match(subs[0].id, /^st_\d+$/);
  const [a, b] = subs.map((s) => JSON.stringify(s.id));
  page.run('toggleTaskDate("1", "2025-03-10")');
  assert.deepEqual(page.run('S.tasks[0].subtasks.map((s) => s.done)'), [true, true]);
  page.run(`toggleSubtask("1", ${a}, "2025-03-10")`);
  assert.equal(page.run('isCompleted(S.tasks[0], "2025-03-10")'), false, 'unticking reopens the day');
  page.run(`toggleSubtask("1", ${a}, "2025-03-10")`);
  assert.equal(page.run('isCompleted(S.tasks[0], "2025-03-10")'), false, 'ticking the last one does not complete');
  page.run('toggleTaskDate("1", "2025-03-10")');
  page.run('toggleTaskDate("1", "2025-03-10")');
  assert.deepEqual(page.run('S.tasks[0].subtasks.map((s) => s.done)'), [false, false], 'reopening unticks them');
  // Deleting a sub-task while an open one remains reopens the active day.
  page.run(`S.selectedDay = "2025-03-10"; toggleTaskDate("1", "2025-03-10"); toggleSubtask("1", ${b}, "2025-03-10")`);
  page.run(`S.tasks[0].subtasks.push({ id: "st_x", name: "x", done: false }); S.tasks[0].completions["2025-03-10"] = true`);
  page.run(`deleteSubtask("1", ${a})`);
  assert.equal(page.run('isCompleted(S.tasks[0], "2025-03-10")'), false);
  assert.equal(page.run('S.tasks[0].subtasks.length'), 2);
});

test('archiving asks first with the message for its history, then removal is for good', async () => {
  const page = await app({
    tasks: [
      { id: '1', name: 'Fresh', recur: 'daily', createdAt: '2025-01-01' },
      { id: '2', name: 'Used', recur: 'daily', createdAt: '2025-01-01', completions: { '2025-02-01': true } },
    ],
  });
  page.run('deleteTask("1"); deleteTask("2"); deleteTask("404")');
  assert.equal(page.confirms.length, 2);
  assert.equal(page.confirms[0].title, 'Archive task');
  assert.equal(page.confirms[0].okLabel, 'Archive');
  assert.equal(page.confirms[0].msg, 'Archive "Fresh"? The task will no longer appear on future days.');
  assert.equal(page.confirms[1].msg, 'Archive "Used"? Previous completions will remain visible on past days.');
  assert.equal(stored(page).some((t) => t.archived), false, 'nothing changes before the answer');
  page.run('window.__ok = () => {}');
  page.confirms[1].onOk();
  let tasks = stored(page);
  assert.deepEqual(tasks.map((t) => [t.id, !!t.archived]), [['1', false], ['2', true]]);
  assert.deepEqual(tasks[1].completions, { '2025-02-01': true }, 'the history stays');
  assert.equal(page.run('activeTasksForDate("2025-02-01").length'), 1);
  assert.equal(page.toasts.at(-1).title, 'Task archived');
  page.run('deleteTask("2")');
  assert.deepEqual(stored(page).map((t) => t.id), ['1']);
  assert.deepEqual([page.toasts.at(-1).title, page.toasts.at(-1).msg], ['Task permanently removed', '"Used"']);
  // With confirmation turned off the task is archived at once.
  page.run('settings.confirmDelete = false; deleteTask("1")');
  assert.equal(stored(page)[0].archived, true);
  assert.equal(page.confirms.length, 2);
});

test('routine ids go to the routine operations only when they exist', async () => {
  const page = await app();
  page.run('toggleTaskDate("r:r_1:rt_2", "2025-03-01"); deleteTask("r:r_1")');
  page.run(`window.calls = [];
    window.toggleRoutineTask = (...a) => calls.push(["toggle", ...a]);
    window.deleteRoutine = (...a) => calls.push(["routine", ...a]);
    window.deleteRoutineTask = (...a) => calls.push(["step", ...a]);`);
  page.run('toggleTaskDate("r:r_1:rt_2", "2025-03-01"); toggleTaskDate("r:r_1", "2025-03-02"); deleteTask("r:r_1:_self"); deleteTask("r:r_1:rt_2")');
  assert.deepEqual(page.run('calls'), [
    ['toggle', 'r_1', 'rt_2', '2025-03-01'],
    ['toggle', 'r_1', '_self', '2025-03-02'],
    ['routine', 'r_1'],
    ['step', 'r_1', 'rt_2'],
  ]);
});

test('rename, priority and alert mode accept only sound values', async () => {
  const page = await app({ tasks: [{ id: '1', name: 'Old', recur: 'once', date: '2025-01-01' }] });
  for (const answer of [null, '   ', 'Old']) page.run(`renameTask("1", ${JSON.stringify(answer)})`);
  assert.equal(stored(page)[0].name, 'Old');
  page.run('renameTask("1", "  New name ")');
  assert.equal(stored(page)[0].name, 'New name');
  assert.deepEqual([page.toasts.at(-1).title, page.toasts.at(-1).msg], ['Task updated', '"New name"']);
  page.run('setTaskPriority("1", "high"); setTaskPriority("1", "extreme")');
  assert.equal(stored(page)[0].priority, 'high');
  page.run('setTaskAlertMode("1", "alarm")');
  assert.equal(stored(page)[0].alertMode, undefined, 'no alarm without a time');
  page.run('S.tasks[0].scheduledTime = "08:15"; setTaskAlertMode("1", "alarm")');
  assert.equal(stored(page)[0].alertMode, 'alarm');
});

test('the seven ordering modes, each stable', async () => {
  const page = await app();
  const items = [
    { id: 'a', name: 'beta', priority: 'low', mins: 0, scheduledTime: '14:00' },
    { id: 'b', name: 'Alpha', priority: 'high', mins: 480 },
    { id: 'c', name: 'Échelle', mins: 30, scheduledTime: '09:30' },
    { id: 'd', name: 'alpha', priority: 'weird', mins: -5 },
    { id: 'e', name: 'delta', priority: 'high', mins: '30' },
  ];
  const order = (mode) => page.run(`sortTaskItems(${JSON.stringify(items)}, ${JSON.stringify(mode)}).map((x) => x.id).join("")`);
  assert.equal(order('default'), 'abcde');
  assert.equal(order('top_to_bottom'), 'abcde');
  assert.equal(order('nonsense'), 'abcde');
  assert.equal(order('bottom_to_top'), 'edcba');
  assert.equal(order('priority'), 'becda');
  assert.equal(order('time'), 'cabde');
  assert.equal(order('duration'), 'ceb' + 'ad', 'zero, negative and absent sort last, after 480');
  assert.equal(order('alpha'), 'dbaec', 'locale-aware: lower case first, É with the e');
});

test('setTaskSort stores the mode in the settings record and the control shows its label', async () => {
  const page = await app();
  page.run('setTaskSort("duration")');
  assert.equal(JSON.parse(page.run('LocalStore.getItem("sv_settings")')).taskSort, 'duration');
  assert.equal(page.run('document.getElementById("task-sort-label").textContent'), 'By Duration');
  page.run('setTaskSort("")');
  assert.equal(page.run('settings.taskSort'), 'default');
  page.run('settings.taskSort = "odd"; updateTaskSortLabel()');
  assert.equal(page.run('document.getElementById("task-sort-label").textContent'), 'Default Order');
  page.run('toggleTaskSortMenu()');
  assert.deepEqual(page.run('[...document.querySelectorAll("#task-sort-menu .sort-item")].map((b) => b.dataset.sort + (b.classList.contains("active") ? "*" : ""))'),
    ['default*', 'top_to_bottom', 'bottom_to_top', 'priority', 'time', 'duration', 'alpha']);
  page.run('document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }))');
  assert.equal(page.run('document.getElementById("task-sort-menu").classList.contains("hidden")'), true, 'a click outside closes');
});

test('recurrence labels', async () => {
  const page = await app();
  const label = (rule) => page.run(`getCustomRecurLabel(${JSON.stringify(rule)})`);
  assert.equal(label(null), 'custom');
  assert.equal(label({ range: true, start: '2024-05-01', end: '2024-05-09' }), 'several days 05/01-05/09');
  assert.equal(label({ range: true, start: '2024-05-01' }), 'several days');
  assert.equal(label({ days: [1, 3] }), 'Mon/Wed');
  assert.equal(label({ days: [] }), 'all');
  assert.equal(label({ days: [5], start: '2024-05-01', end: '2024-06-30' }), 'Fri 05/01-06/30');
  assert.equal(label({ days: [], start: '2024-05-01' }), 'all From 05/01');
  assert.equal(label({ days: [0], end: '2024-12-24' }), 'Sun Until 12/24');
  const keys = ['once', 'daily', 'weekdays', 'weekend', 'monthly', 'yearly', 'custom', 'mon', 'sun', 'range', 'constructor', undefined];
  assert.deepEqual(keys.map((k) => page.run(`getRecurLabel(${JSON.stringify(k)})`)),
    ['', 'daily', 'weekdays', 'weekend', 'monthly', 'yearly', 'custom', 'Mon', 'Sun', '', '', '']);
});

test('short dates in recurrence labels follow the interface language', async () => {
  // 12 October must never read as 10 December: the day comes first where the language says so.
  const rule = { range: true, start: '2026-12-10', end: '2026-12-12' };
  const cases = [['en', '12/10-12/12'], ['pt', '10/12-12/12'], ['es', '10/12-12/12'], ['fr', '10/12-12/12']];
  for (const [lang, dates] of cases) {
    const page = await app({}, { language: lang });
    assert.ok(page.run(`getCustomRecurLabel(${JSON.stringify(rule)})`).endsWith(' ' + dates), lang);
  }
});

// --- The new-task form ---------------------------------------------------------------------------

function fill(page, fields) {
  for (const [id, value] of Object.entries(fields)) {
    page.run(`(() => { const el = document.getElementById(${JSON.stringify(id)}); el.value = ${JSON.stringify(value)};
      el.dispatchEvent(new Event("change", { bubbles: true })); })()`);
  }
}

test('the form builds each kind of record and files one-offs on the viewed day', async () => {
  const page = await app({ selectedDay: '2025-06-02' });
  const todayKey = page.run('today()');
  const add = (fields) => {
    fill(page, { 'task-input': 'T', ...fields });
    page.run('addTask()');
    return stored(page)[0];
  };
  let t = add({ 'task-recur': 'once', 'task-mins': '0', 'task-priority': 'high', 'task-category': 'work' });
  assert.deepEqual(
    { ...t, id: typeof t.id },
    { alertMode: 'notification', id: 'string', name: 'T', recur: 'once', mins: 0, priority: 'high', category: 'work', goalId: '', completions: {}, date: '2025-06-02', createdAt: todayKey },
  );
  assert.match(t.id, /^\d+$/);
  assert.deepEqual([page.toasts.at(-1).title, page.toasts.at(-1).msg], ['Task added', '"T" — Indefinite time']);
  assert.equal(page.run('document.getElementById("task-input").value'), '');
  assert.equal(page.run('document.getElementById("task-priority").value'), 'high', 'choices stay for the next task');

  t = add({ 'task-recur': 'specific', 'task-date': '2025-07-04', 'task-mins': '90' });
  assert.deepEqual([t.recur, t.date, t.mins], ['once', '2025-07-04', 90]);
  assert.match(page.toasts.at(-1).msg, /— 1h 30m$/);
  t = add({ 'task-recur': 'monthly', 'task-date': '2025-01-31' });
  assert.deepEqual([t.recur, t.date, t.monthlyDay, 'yearlyMonth' in t], ['monthly', '2025-01-31', 31, false]);
  t = add({ 'task-recur': 'yearly', 'task-date': '2024-02-29' });
  assert.deepEqual([t.recur, t.yearlyMonth, t.yearlyDay], ['yearly', 2, 29]);
  t = add({ 'task-recur': 'daily' });
  assert.deepEqual([t.recur, 'date' in t, t.createdAt], ['daily', false, todayKey]);
  fill(page, { 'task-recur': 'custom', 'custom-recur-start': '2025-06-01' });
  page.run('document.querySelector("#custom-recur-panel input[value=\'3\']").checked = true');
  page.run('document.querySelector("#custom-recur-panel input[value=\'0\']").checked = true');
  t = add({});
  assert.deepEqual([t.recur, t.customRecur], ['custom', { start: '2025-06-01', end: '', days: [3, 0] }]);
  assert.equal(page.run('document.getElementById("custom-recur-start").value'), '', 'the rule panel is reset');
  t = add({ 'task-recur': 'range', 'range-recur-start': '2025-06-05', 'range-recur-end': '2025-06-05' });
  assert.deepEqual([t.recur, t.customRecur], ['custom', { start: '2025-06-05', end: '2025-06-05', days: [], range: true }]);
  t = add({ 'task-recur': 'fri', 'task-time': '07:05', 'task-alert-mode': 'alarm' });
  assert.deepEqual([t.recur, t.scheduledTime, t.alertMode], ['fri', '07:05', 'alarm']);
  assert.equal(page.run('document.getElementById("task-alert-mode").value'), 'notification');
  assert.equal(page.run('document.querySelector("#task-time-trigger .time-trigger-label").textContent'), '--:--');
  // Newest first.
  assert.equal(stored(page).length, 8);
});

test('the form stops with feedback and stores nothing on bad input', async () => {
  const page = await app();
  const before = page.run('LocalStore.getItem("sv_state")');
  const cases = [
    [{ 'task-input': '   ' }, null],
    [{ 'task-input': 'R', 'task-recur': 'range', 'range-recur-start': '2025-06-05', 'range-recur-end': '' }, ['Empty customization', 'Fill in the start and end dates.']],
    [{ 'task-input': 'R', 'task-recur': 'range', 'range-recur-start': '2025-06-06', 'range-recur-end': '2025-06-05' }, ['Invalid dates', 'The start date must be before the end date.']],
    [{ 'task-input': 'A', 'task-recur': 'once', 'task-time': '', 'task-alert-mode': 'alarm' }, ['Alarm', 'Set a time for the alarm.']],
    // A custom rule whose period is inverted, or holds none of its weekdays, would never be due.
    [{ 'task-input': 'C', 'task-alert-mode': 'notification', 'task-recur': 'custom', 'custom-recur-start': '2025-06-06', 'custom-recur-end': '2025-06-05' }, ['Invalid dates', 'The start date must be before the end date.']],
    [{ 'task-input': 'C', 'task-recur': 'custom', 'custom-recur-start': '2025-06-02', 'custom-recur-end': '2025-06-03', sunday: true }, ['Invalid dates', 'No day between these dates falls on the chosen weekdays.']],
  ];
  for (const [fields, toast] of cases) {
    const count = page.toasts.length;
    const { sunday, ...rest } = fields;
    fill(page, rest);
    if (sunday) page.run('document.querySelector("#custom-recur-panel input[value=\'0\']").checked = true');
    page.run('addTask()');
    assert.equal(page.run('LocalStore.getItem("sv_state")'), before, JSON.stringify(fields));
    if (toast) assert.deepEqual([page.toasts.at(-1).type, page.toasts.at(-1).title, page.toasts.at(-1).msg], ['warn', ...toast]);
    else assert.equal(page.toasts.length, count);
  }
  page.clock.tick(900);
  fill(page, { 'task-input': '' });
  page.run('addTask()');
  assert.equal(page.run('document.getElementById("task-input").classList.contains("input-error")'), true);
  page.clock.tick(900);
  assert.equal(page.run('document.getElementById("task-input").classList.contains("input-error")'), false);
});

test('a task added while another day is shown names its first day when that day is not it', async () => {
  const page = await app({ selectedDay: '2020-03-02' });
  const todayKey = page.run('today()');
  const add = (fields) => {
    fill(page, { 'task-input': 'T', 'task-alert-mode': 'notification', ...fields });
    page.run('addTask()');
    return page.toasts.at(-1).msg;
  };
  // "Every day" counts from its creation day (today), so it is not in the past day's list.
  assert.equal(add({ 'task-recur': 'daily', 'task-mins': '25' }), `First day: ${page.run(`fmtLongDay("${todayKey}")`)}\n"T" — 25m`);
  // Due on the day shown: nothing to add.
  assert.equal(add({ 'task-recur': 'once' }), '"T" — 25m');
  // A weekday task also counts from today: its first day is today's or the next Friday.
  assert.match(add({ 'task-recur': 'fri' }), /^First day: Friday, /);
});

test('only the Add button adds; the date field follows the recurrence choice', async () => {
  const page = await app({ selectedDay: '2025-06-02' });
  fill(page, { 'task-input': 'By key' });
  page.run('document.getElementById("task-input").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }))');
  assert.equal(stored(page).length, 0);
  page.run('document.getElementById("task-add-btn").click()');
  assert.equal(stored(page)[0].name, 'By key');
  const dateShown = () => page.run('[!document.getElementById("task-date").classList.contains("hidden"), document.getElementById("task-date").value]');
  fill(page, { 'task-recur': 'monthly' });
  assert.deepEqual(dateShown(), [true, '2025-06-02']);
  fill(page, { 'task-recur': 'daily' });
  assert.deepEqual(dateShown(), [false, '']);
  fill(page, { 'task-recur': 'range' });
  assert.deepEqual(page.run('["custom-recur-panel", "range-recur-panel"].map((id) => document.getElementById(id).classList.contains("hidden"))'), [true, false]);
});

test('the goal choice lists the stored goals and keeps a choice that still exists', async () => {
  const page = await app({ goals: [{ id: 'g_1', name: 'Run a marathon' }, { id: 'g_2', name: '<b>' }] });
  assert.deepEqual(page.run('[...document.getElementById("inp-goal").options].map((o) => [o.value, o.textContent])'),
    [['', 'No goal'], ['g_1', 'Run a marathon'], ['g_2', '<b>']]);
  page.run('document.getElementById("inp-goal").value = "g_2"; S.goals.pop(); updateGoalsSelect()');
  assert.equal(page.run('document.getElementById("inp-goal").value'), '');
});
