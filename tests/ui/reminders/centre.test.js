'use strict';
// The notification centre: which tasks are overdue, the badge, the bounded history and how a
// damaged one is read, the centre's actions, and the alert controls.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush, fixNow } = require('../helpers/load-ui');

const TODAY = '2026-03-11';
const YESTERDAY = '2026-03-10';

async function started(workspace, { settings = {}, sent = [] } = {}) {
  const page = loadPage({
    host: fakeHost({
      // The day was announced already, so the history holds only what a test puts there.
      store_get_all: () => ({ sv_state: { _lastDayNotifDate: TODAY, ...workspace }, sv_settings: { language: 'en', ...settings } }),
      store_set_all: () => true,
      send_notification: (a) => { sent.push(a); return true; },
    }),
    withReminders: true,
    stubs: (w) => fixNow(w, TODAY + 'T15:00:00'),
  });
  await flush();
  await flush();
  return page;
}

const entry = (i) => ({ type: 'info', title: 'T' + i, msg: 'm' + i, ts: 1773230000000 + i });

test('overdue: open one-off and range tasks whose day has passed, latest due day first', async () => {
  const page = await started({
    tasks: [
      { id: 'a', name: 'Old one-off', recur: 'once', date: '2026-03-01' },
      { id: 'b', name: 'Done one-off', recur: 'once', date: YESTERDAY, completions: { [YESTERDAY]: true } },
      { id: 'c', name: 'Range ended', recur: 'range', customRecur: { start: '2026-03-01', end: YESTERDAY } },
      { id: 'd', name: 'Range done', recur: 'range', customRecur: { start: '2026-03-01', end: YESTERDAY }, rangeDone: true },
      { id: 'e', name: 'Daily', recur: 'daily', createdAt: '2026-01-01T10:00:00.000Z' },
      { id: 'f', name: 'Specific yesterday', recur: 'specific', date: YESTERDAY },
      { id: 'g', name: 'Archived', recur: 'once', date: YESTERDAY, archived: true },
      { id: 'h', name: 'Today', recur: 'once', date: TODAY },
      { id: 'i', name: 'Range open-ended', recur: 'range', customRecur: { start: '2026-03-01' } },
    ],
  });
  assert.deepEqual(page.run('_getOverdueTasks().map((o) => o.task.id + "@" + o.due)'), ['c@' + YESTERDAY, 'f@' + YESTERDAY, 'a@2026-03-01']);
});

test('the badge counts overdue tasks and history entries, red only with something overdue', async () => {
  const cases = [
    // overdue tasks, history entries, badge text or null, red, hover text
    [2, 3, '5', true, 'Notifications (2 overdue, 3 recent)'],
    [0, 3, '3', false, 'Notifications (3 recent)'],
    [1, 0, '1', true, 'Notifications (1 overdue)'],
    [0, 0, null, false, 'Notifications'],
    [0, 50, '50', false, 'Notifications (50 recent)'],
    [60, 50, '99+', true, 'Notifications (60 overdue, 50 recent)'],
  ];
  for (const [overdue, recent, text, red, hover] of cases) {
    const tasks = Array.from({ length: overdue }, (_, i) => ({ id: 'o' + i, name: 'Late ' + i, recur: 'once', date: YESTERDAY }));
    const page = await started({ tasks, notifications: Array.from({ length: recent }, (_, i) => entry(i)) });
    page.run('updateNotificationBadge()');
    const badge = page.window.document.getElementById('notif-badge');
    assert.equal(badge.classList.contains('hidden'), text === null, `${overdue}+${recent} hidden`);
    if (text) assert.equal(badge.textContent, text);
    if (text) assert.equal(!badge.classList.contains('notif-badge-calm'), red);
    const btn = page.window.document.getElementById('nav-notifications');
    assert.equal(btn.getAttribute('data-tooltip') || btn.getAttribute('title'), hover);
  }
});

test('the history keeps the 50 newest entries; a damaged one reads as what is readable of it', async () => {
  const full = await started({ notifications: Array.from({ length: 50 }, (_, i) => entry(i)) });
  full.run('pushNotification("warn", "Newest", "x")');
  const list = full.run('S.notifications');
  assert.equal(list.length, 50);
  assert.equal(list[0].title, 'Newest');
  assert.equal(list.at(-1).title, 'T48', 'the oldest entry went out');

  const tasks = [{ id: 't1', name: 'Kept', recur: 'daily', createdAt: '2026-01-01T10:00:00.000Z' }];
  for (const damaged of [{ not: 'a list' }, 'text', 42, [null, 7, 'x', [entry(2)], { type: 'info', title: 5, msg: 'm', ts: 1 }, { type: 'info', title: 'T', msg: 'm', ts: 'soon' }, entry(1)]]) {
    const page = await started({ tasks, notifications: damaged });
    page.run('updateNotificationBadge(); openNotifications()');
    const expected = Array.isArray(damaged) ? 2 : 0;
    assert.equal(page.window.document.querySelectorAll('#notif-body .notif-entry').length, expected, JSON.stringify(damaged));
    page.run('pushNotification("info", "After", "y")');
    assert.equal(page.run('S.notifications').length, expected + 1);
    assert.deepEqual(page.run('S.tasks.map((t) => t.name)'), ['Kept'], 'the rest of the workspace stays');
  }
});

test('the centre lists both sections; complete, open a day and clear act on them', async () => {
  const page = await started({
    tasks: [
      { id: 'a', name: 'Pay <rent>', recur: 'once', date: YESTERDAY },
      { id: 'r', name: 'Trip', recur: 'range', customRecur: { start: '2026-03-01', end: '2026-03-05' } },
    ],
    notifications: [entry(1), { type: 'mystery', title: 'Odd', msg: 'kind', ts: 'not a time' }],
  });
  const doc = page.window.document;
  page.run('openNotifications()');
  assert.equal(doc.getElementById('notif-panel').classList.contains('hidden'), false);
  const rows = [...doc.querySelectorAll('#notif-body .notif-overdue')];
  assert.deepEqual(rows.map((r) => r.querySelector('.notif-item-title').textContent), ['Pay <rent>', 'Trip']);
  assert.match(rows[0].querySelector('.notif-item-msg').textContent, /^Due: Tue, Mar 10$/);
  const icons = [...doc.querySelectorAll('#notif-body .notif-entry .notif-ico')].map((e) => e.textContent);
  assert.deepEqual(icons, ['i', '•']);
  assert.equal(doc.querySelectorAll('#notif-body .notif-time')[1].textContent, '', 'an unreadable time shows nothing');

  rows[0].querySelector('.notif-done-btn').click();
  assert.deepEqual(page.run('S.tasks[0].completions'), { [YESTERDAY]: true });
  assert.equal(doc.getElementById('notif-panel').classList.contains('hidden'), false, 'completing does not navigate');
  doc.querySelector('#notif-body .notif-overdue .notif-done-btn').click();
  assert.equal(page.run('S.tasks[1].rangeDone'), true);
  assert.match(doc.getElementById('notif-body').textContent, /No overdue tasks\. Great job!/);

  doc.getElementById('notif-clear').click();
  assert.deepEqual(page.run('S.notifications'), []);
  assert.match(doc.getElementById('notif-body').textContent, /No notifications yet\./);
  assert.equal(doc.getElementById('notif-badge').classList.contains('hidden'), true);

  page.run('S.tasks.push({ id: "b", name: "Late", recur: "once", date: "2026-03-02" }); renderNotifications()');
  doc.querySelector('#notif-body .notif-overdue .notif-item-title').click();
  assert.equal(page.run('S.selectedDay'), '2026-03-02');
  assert.equal(doc.getElementById('notif-panel').classList.contains('hidden'), true, 'opening the day closes the centre');

  page.run('openNotifications()');
  doc.getElementById('notif-panel').click();
  assert.equal(doc.getElementById('notif-panel').classList.contains('hidden'), true, 'the backdrop closes it');
});

test('the alert controls show the state; switching on inside the host says so', async () => {
  const sent = [];
  const page = await started({}, { settings: { notifsEnabled: false }, sent });
  const doc = page.window.document;
  const box = doc.createElement('div');
  doc.body.appendChild(box);
  page.window.renderNotificationSettings(box);
  const header = doc.getElementById('notif-btn');
  assert.equal(header.textContent.trim(), 'Alerts disabled');
  assert.ok(header.classList.contains('alerts-off'));
  assert.equal(doc.getElementById('settings-notif-status').textContent, 'Notifications disabled — enable the toggle below');
  assert.equal(doc.getElementById('nav-notifications').classList.contains('notif-dimmed'), true);

  doc.getElementById('settings-notif-btn').click();
  await flush();
  assert.equal(page.run('settings.notifsEnabled'), true);
  assert.equal(JSON.parse(page.run("LocalStore.getItem('sv_settings')")).notifsEnabled, true);
  assert.equal(header.textContent.trim(), 'Alerts active');
  assert.equal(doc.getElementById('settings-notifs-toggle').checked, true);
  assert.deepEqual(JSON.parse(JSON.stringify(sent.at(-1))), { title: 'Vesk', body: 'Notifications enabled successfully!' });
  assert.deepEqual(page.toasts.at(-1), { type: 'success', title: 'Active', msg: 'Notifications enabled successfully!', ms: undefined });

  const toggle = doc.getElementById('settings-notifs-toggle');
  toggle.checked = false;
  toggle.dispatchEvent(new page.window.Event('change'));
  assert.equal(page.run('settings.notifsEnabled'), false);
  assert.equal(header.textContent.trim(), 'Alerts disabled');
  // The language pass over the document keeps the state's label.
  page.run('_refreshStaticTexts()');
  assert.equal(header.textContent.trim(), 'Alerts disabled');
});

test('outside the host, alerts need the web permission: denied says so, granted announces', async () => {
  for (const [answer, toast, label] of [['denied', 'Denied', 'Alerts blocked'], ['granted', 'Active', 'Alerts active']]) {
    let permission = 'default';
    const page = loadPage({
      withReminders: true,
      storage: { sv_state: JSON.stringify({ _lastDayNotifDate: TODAY }), sv_settings: JSON.stringify({ language: 'en' }) },
      stubs: (w) => {
        fixNow(w, TODAY + 'T15:00:00');
        w.Notification = function Notification() {};
        Object.defineProperty(w.Notification, 'permission', { get: () => permission });
        w.Notification.requestPermission = () => { permission = answer; return Promise.resolve(answer); };
      },
    });
    page.clock.tick(2500);  // no host: the page starts on its own
    page.run('requestNotif()');
    await flush();
    await flush();
    assert.equal(page.toasts.at(-1).title, toast);
    assert.equal(page.window.document.getElementById('notif-btn').textContent.trim(), label);
  }
});
