'use strict';
// Views, toasts, the confirmation dialog, the dialog keyboard rules and the sidebar divider.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, flush } = require('../helpers/load-ui');

async function ready(options = {}) {
  const page = loadPage({ withUi: true, ...options });
  page.clock.tick(10);
  await flush();
  page.run('activateLocale("en")');
  page.doc = page.window.document;
  page.el = (id) => page.doc.getElementById(id);
  page.key = (target, key, init = {}) => {
    const ev = new page.window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(ev);
    return ev;
  };
  return page;
}

test('$ caches elements, looks a removed one up again and never caches a missing one', async () => {
  const p = await ready();
  const $ = (id) => p.window.eval(`$(${JSON.stringify(id)})`);
  assert.equal($('toast-container'), p.el('toast-container'));
  assert.equal($('later'), null);
  const later = p.doc.createElement('div');
  later.id = 'later';
  p.doc.body.appendChild(later);
  assert.equal($('later'), later);
  later.remove();
  const again = p.doc.createElement('div');
  again.id = 'later';
  p.doc.body.appendChild(again);
  assert.equal($('later'), again);
});

test('setView shows one page, marks its header button and remembers the view', async () => {
  const p = await ready();
  const shown = () => [...p.doc.querySelectorAll('.view')].filter((v) => !v.classList.contains('hidden')).map((v) => v.id);
  const active = () => [...p.doc.querySelectorAll('#app-header .active')].map((b) => b.id);
  p.run('setView("goals")');
  assert.deepEqual(shown(), ['view-goals']);
  assert.deepEqual(active(), ['nav-goals']);
  assert.equal(JSON.parse(p.run('LocalStore.getItem("sv_state")')).currentView, 'goals');
  p.run('setView("general-notes")');
  assert.deepEqual(shown(), ['view-general-notes']);
  assert.deepEqual(active(), ['nav-notes']);
  p.run('openTasks()');
  assert.deepEqual(shown(), ['view-main']);
  assert.deepEqual(active(), ['nav-tasks']);
  assert.equal(p.el('nav-tasks').getAttribute('aria-current'), 'page');
});

test('header buttons use the view opener when it exists, else show the page', async () => {
  const p = await ready();
  p.el('nav-routines').click();
  assert.ok(!p.el('view-routines').classList.contains('hidden'));
  let opened = 0;
  p.window.openSettings = () => { opened++; };
  p.el('nav-settings').click();
  assert.equal(opened, 1);
  assert.ok(p.el('view-settings').classList.contains('hidden'));
});

test('toasts: numbering, icons, escaping, line breaks and timings', async () => {
  const p = await ready();
  const n1 = p.run('showToast("success", "Done", "ok", 0)');
  const n2 = p.run('showToast()');
  assert.equal(n2, n1 + 1);
  const [t1, t2] = p.doc.querySelectorAll('#toast-container .toast');
  assert.ok(t1.querySelector('.toast-icon svg'));
  assert.ok(t2.classList.contains('toast-info'), 'type defaults to info');
  assert.equal(t2.querySelector('.toast-title'), null, 'an empty title is left out');

  p.run('showToast("nope", "a\\nb", "<img src=x onerror=alert(1)>", 0)');
  const t3 = p.doc.querySelector('#toast-container .toast:last-child');
  assert.equal(t3.querySelector('.toast-icon'), null, 'another type shows no icon');
  assert.equal(t3.querySelector('.toast-title').innerHTML, 'a<br>b');
  assert.equal(t3.querySelector('img'), null);
  assert.equal(t3.querySelector('.toast-msg').textContent, '<img src=x onerror=alert(1)>');

  // 5000 ms (the default): leaving at 5 s, gone 280 ms later. Duration 0 stays.
  p.clock.tick(5000);
  assert.ok(t2.classList.contains('toast-leaving'));
  assert.ok(t2.isConnected);
  p.clock.tick(279);
  assert.ok(t2.isConnected);
  p.clock.tick(1);
  assert.ok(!t2.isConnected);
  p.clock.tick(600000);
  assert.ok(t1.isConnected && !t1.classList.contains('toast-leaving'));
  t1.click();
  p.clock.tick(280);
  assert.ok(!t1.isConnected, 'a click dismisses');
  p.run('dismissToast(424242)');

  const b = p.run('showBanner("Saved")');
  const banner = p.doc.querySelector(`[data-toast-id="${b}"]`);
  assert.ok(banner.classList.contains('toast-info'));
  assert.equal(banner.querySelector('.toast-title'), null);

  assert.equal(p.el('toast-container').getAttribute('role'), 'status');
  p.el('toast-container').remove();
  assert.equal(p.run('showToast("info", "x")'), -1);
});

test('toasts: at most three on screen, the oldest passing ones go first', async () => {
  const p = await ready();
  const lasting = p.run('showToast("error", "Storage", "failed", 0)');
  for (let i = 1; i <= 4; i++) p.run(`showToast("success", "Added ${i}")`);
  const shown = () => [...p.doc.querySelectorAll('#toast-container .toast')].map((el) => el.querySelector('.toast-title').textContent);
  assert.deepEqual(shown(), ['Storage', 'Added 3', 'Added 4']);
  assert.ok(p.doc.querySelector(`[data-toast-id="${lasting}"]`), 'the lasting storage error stays');
});

test('confirmation: one pending pair, labels, styles; a replaced question never answers', async () => {
  const p = await ready();
  p.run('globalThis.calls = []');
  p.run('showConfirm({ title: "First", msg: "m", onOk: () => calls.push("ok1"), onCancel: () => calls.push("cancel1") })');
  p.run('showConfirm({ title: "<b>Second</b>", msg: "x", type: "warn", okLabel: "Go", onOk: () => calls.push("ok2") })');
  const modal = p.el('modal-confirm');
  assert.ok(!modal.classList.contains('hidden'));
  assert.equal(modal.getAttribute('aria-hidden'), 'false');
  assert.equal(p.el('confirm-title').textContent, '<b>Second</b>');
  assert.equal(p.el('confirm-ok-btn').textContent, 'Go');
  assert.equal(p.el('confirm-cancel-btn').textContent, 'Cancel');
  assert.ok(p.el('confirm-ok-btn').classList.contains('btn-warn'));
  p.el('confirm-ok-btn').click();
  assert.deepEqual([...p.run('calls')], ['ok2']);
  assert.ok(modal.classList.contains('hidden'));
  assert.equal(modal.getAttribute('aria-hidden'), 'true');
  p.run('confirmOk(); confirmCancel()');
  assert.deepEqual([...p.run('calls')], ['ok2'], 'nothing pending after an answer');

  p.run('showConfirm({ type: "bogus", onCancel: () => calls.push("cancel3") })');
  assert.equal(p.el('confirm-ok-btn').textContent, 'Confirm');
  assert.ok(p.el('confirm-icon').classList.contains('confirm-icon-danger'));
  p.el('confirm-cancel-btn').click();
  assert.deepEqual([...p.run('calls')], ['ok2', 'cancel3']);

  p.el('confirm-msg').remove();
  p.run('showConfirm({ title: "Broken" })');
  assert.ok(modal.classList.contains('hidden'), 'a dialog with a missing part is never shown');
});

test('Escape hides only the top dialog and calls no callback', async () => {
  const p = await ready();
  const other = p.doc.createElement('div');
  other.id = 'modal-focus';
  other.className = 'modal-overlay';
  other.innerHTML = '<div class="modal"><button id="f1">a</button></div>';
  p.doc.body.insertBefore(other, p.el('modal-confirm'));
  p.run('setView("settings"); globalThis.calls = []');
  p.run('showConfirm({ onOk: () => calls.push("ok"), onCancel: () => calls.push("cancel") })');
  p.key(p.doc.body, 'Escape');
  assert.ok(p.el('modal-confirm').classList.contains('hidden'));
  assert.ok(!other.classList.contains('hidden'), 'the dialog below stays');
  assert.ok(!p.el('view-settings').classList.contains('hidden'), 'the view stays');
  p.run('confirmOk()');
  assert.deepEqual([...p.run('calls')], []);
  p.key(p.doc.body, 'Escape');
  assert.ok(other.classList.contains('hidden'));
});

test('Tab stays inside the shown dialog', async () => {
  const p = await ready();
  p.run('showConfirm({ title: "t" })');
  const cancel = p.el('confirm-cancel-btn');
  const ok = p.el('confirm-ok-btn');
  ok.focus();
  let ev = p.key(ok, 'Tab');
  assert.ok(ev.defaultPrevented);
  assert.equal(p.doc.activeElement, cancel);
  ev = p.key(cancel, 'Tab', { shiftKey: true });
  assert.ok(ev.defaultPrevented);
  assert.equal(p.doc.activeElement, ok);
  cancel.focus();
  ev = p.key(cancel, 'Tab');
  assert.ok(!ev.defaultPrevented, 'Tab between inner elements is left to the browser');
  p.el('nav-tasks').focus();
  ev = p.key(p.el('nav-tasks'), 'Tab');
  assert.ok(ev.defaultPrevented);
  assert.equal(p.doc.activeElement, cancel, 'focus outside the dialog is brought back in');
});

test('"N" focuses the new-task field unless typed into a field; "F" opens the focus picker', async () => {
  const p = await ready();
  const form = p.doc.createElement('div');
  form.innerHTML = '<input id="task-input"><textarea id="notes"></textarea><div id="ed" contenteditable="true"></div>';
  p.el('today-panel').appendChild(form);
  p.run('window.__pickerAsked = 0; on(EVENTS.focusPickerRequested, () => { window.__pickerAsked++; })');
  const picker = () => p.run('window.__pickerAsked');

  let ev = p.key(p.el('task-input'), 'n');
  assert.ok(!ev.defaultPrevented, 'typing an "n" in the name field types it');
  for (const id of ['notes', 'ed']) assert.ok(!p.key(p.el(id), 'N').defaultPrevented, id);

  p.doc.activeElement.blur();
  ev = p.key(p.doc.body, 'N');
  assert.ok(ev.defaultPrevented);
  assert.equal(p.doc.activeElement, p.el('task-input'));

  p.doc.activeElement.blur();
  assert.ok(p.key(p.doc.body, 'f').defaultPrevented);
  assert.equal(picker(), 1);
  assert.equal(p.el('modal-focus').classList.contains('hidden'), false, 'the app answers with the picker');
  p.run('closeModal()');
  p.key(p.doc.body, 'f', { ctrlKey: true });
  assert.equal(picker(), 1, 'Ctrl+F does not open the focus picker');
  assert.ok(!p.key(p.el('notes'), 'F').defaultPrevented);
  assert.equal(picker(), 1);
});

function pointer(p, type, x) {
  const ev = new p.window.MouseEvent(type, { bubbles: true, cancelable: true, clientX: x, button: 0 });
  p.el('main-splitter').dispatchEvent(ev);
}

test('sidebar divider: stored width, limits, reversed layout, double-click', async () => {
  for (const [stored, width] of [['400', '400px'], ['700', ''], ['239', ''], ['620', '620px'], ['abc', ''], ['300.5', '']]) {
    const p = await ready({ storage: { sv_sidebar_w: stored } });
    p.run('initSidebarResizer()');
    assert.equal(p.el('week-panel').style.width, width, `stored ${stored}`);
  }

  const p = await ready();
  p.run('initSidebarResizer(); initSidebarResizer()');
  p.el('week-panel').style.width = '340px';
  pointer(p, 'pointerdown', 500);
  assert.ok(p.el('main-splitter').classList.contains('dragging'));
  pointer(p, 'pointermove', 560.4);
  assert.equal(p.el('week-panel').style.width, '400px');
  pointer(p, 'pointermove', 100);
  assert.equal(p.el('week-panel').style.width, '260px');
  pointer(p, 'pointermove', 1500);
  assert.equal(p.el('week-panel').style.width, '600px');
  pointer(p, 'pointerup', 1500);
  assert.ok(!p.el('main-splitter').classList.contains('dragging'));
  assert.equal(p.run('LocalStore.getItem("sv_sidebar_w")'), '600');

  p.run('settings.mainLayout = "reversed"');
  pointer(p, 'pointerdown', 500);
  pointer(p, 'pointermove', 450);
  assert.equal(p.el('week-panel').style.width, '600px', 'moving left widens a panel on the right');
  pointer(p, 'pointermove', 600);
  assert.equal(p.el('week-panel').style.width, '500px');
  pointer(p, 'pointercancel', 600);
  assert.equal(p.run('LocalStore.getItem("sv_sidebar_w")'), '500');

  p.el('main-splitter').dispatchEvent(new p.window.MouseEvent('dblclick', { bubbles: true }));
  assert.equal(p.el('week-panel').style.width, '340px');
  assert.equal(p.run('LocalStore.getItem("sv_sidebar_w")'), null);
});

test('sidebar divider by keyboard: a focusable separator that the arrows move', async () => {
  const p = await ready();
  p.run('initSidebarResizer()');
  const split = p.el('main-splitter');
  assert.equal(split.getAttribute('tabindex'), '0');
  assert.equal(split.getAttribute('role'), 'separator');
  assert.ok(split.getAttribute('aria-label'));
  p.el('week-panel').style.width = '340px';
  const key = (k, extra = {}) => split.dispatchEvent(new p.window.KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...extra }));
  const cases = [['ArrowRight', {}, '356px'], ['ArrowLeft', {}, '340px'], ['ArrowRight', { shiftKey: true }, '404px'], ['Home', {}, '260px'], ['ArrowLeft', {}, '260px'], ['End', {}, '600px']];
  for (const [k, extra, width] of cases) {
    key(k, extra);
    assert.equal(p.el('week-panel').style.width, width, k);
    assert.equal(split.getAttribute('aria-valuenow'), width.replace('px', ''));
  }
  assert.equal(p.run('LocalStore.getItem("sv_sidebar_w")'), '600');
  p.run('settings.mainLayout = "reversed"');
  key('ArrowRight');
  assert.equal(p.el('week-panel').style.width, '584px', 'a panel on the right narrows as the divider moves right');
});
