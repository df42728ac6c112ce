'use strict';
// Desktop integration: the save-then-quit handshake started by the tray, and the settings row
// for starting with the system.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush, WITHOUT_SETTINGS } = require('../helpers/load-ui');

function deferred() {
  let resolve;
  const promise = new Promise((r) => { resolve = r; });
  return { promise, resolve };
}


async function quitPage({ saveResult = true, withTitleFocus = false } = {}) {
  const host = fakeHost({ store_get_all: () => ({}), store_set_all: () => true, quit_app: () => null });
  const page = loadPage({ host, without: WITHOUT_SETTINGS });
  await flush();
  const steps = [];
  const sync = deferred();
  const w = page.window;
  w.flushNoteSave = () => steps.push('flushNoteSave');
  w.saveGeneralNote = () => steps.push('saveGeneralNote');
  w.save = () => { steps.push('save'); return saveResult; };
  w._syncAllToFile = () => { steps.push('sync'); return sync.promise; };
  const origInvoke = host.invoke.bind(host);
  host.invoke = (name, args) => { steps.push(name); return origInvoke(name, args); };
  if (withTitleFocus) {
    const title = w.document.createElement('input');
    title.id = 'general-note-title';
    w.document.body.appendChild(title);
    title.focus();
  }
  return { page, host, steps, sync };
}

test('quit flushes, saves, waits for the file write however long, then asks the host to quit', async () => {
  const { page, steps, sync } = await quitPage();
  const done = page.window.veskQuitAfterSave();
  await flush();
  page.clock.tick(10 * 60 * 1000);  // no time-out anywhere
  await flush();
  assert.deepEqual(steps, ['flushNoteSave', 'save', 'sync'], 'nothing quits before the write answers');
  sync.resolve(true);
  assert.equal(await done, true);
  assert.deepEqual(steps, ['flushNoteSave', 'save', 'sync', 'quit_app']);
});

test('quit stays open when the save or the file write fails', async () => {
  for (const [saveResult, syncResult, expected] of [
    [false, true, ['flushNoteSave', 'save']],
    [true, false, ['flushNoteSave', 'save', 'sync']],
  ]) {
    const { page, steps, sync } = await quitPage({ saveResult });
    sync.resolve(syncResult);
    assert.equal(await page.window.veskQuitAfterSave(), false);
    assert.deepEqual(steps, expected);
  }
});

test('quit saves the general note only when its title field has the focus', async () => {
  const focused = await quitPage({ withTitleFocus: true });
  focused.sync.resolve(true);
  await focused.page.window.veskQuitAfterSave();
  assert.deepEqual(focused.steps.slice(0, 3), ['flushNoteSave', 'saveGeneralNote', 'save']);
  const elsewhere = await quitPage();
  elsewhere.sync.resolve(true);
  await elsewhere.page.window.veskQuitAfterSave();
  assert.ok(!elsewhere.steps.includes('saveGeneralNote'));
});

test('with the real store: unsaved changes reach the host before quit_app, a failed read never quits', async () => {
  const host = fakeHost({ store_get_all: () => ({ sv_state: { tasks: [] } }), store_set_all: () => true, quit_app: () => null });
  const page = loadPage({ host });
  await flush();
  page.run(`LocalStore.setItem('sv_unsaved', ${JSON.stringify(JSON.stringify({ note: 'olá' }))})`);
  assert.equal(await page.window.veskQuitAfterSave(), true);
  const names = host.calls.map((c) => c.name);
  const lastWrite = names.lastIndexOf('store_set_all');
  assert.ok(lastWrite >= 0 && names.indexOf('quit_app') > lastWrite, names.join(','));
  assert.deepEqual(host.calls[lastWrite].args.data.sv_unsaved, { note: 'olá' });

  const broken = fakeHost({ store_get_all: () => { throw new Error('Store unavailable'); }, store_set_all: () => true, quit_app: () => null });
  const page2 = loadPage({ host: broken });
  await flush();
  assert.equal(await page2.window.veskQuitAfterSave(), false);
  const sent = broken.calls.map((c) => c.name);
  assert.ok(!sent.includes('store_set_all') && !sent.includes('quit_app'), sent.join(','));
});

function settingsRow(w) {
  const existing = w.document.getElementById('setting-autostart');
  if (existing) return { section: w.document.getElementById('settings-autostart-section'), box: existing };
  const section = w.document.createElement('div');
  section.className = 'settings-section';
  section.id = 'settings-autostart-section';
  section.innerHTML = '<input type="checkbox" id="setting-autostart">';
  w.document.body.appendChild(section);
  return { section, box: w.document.getElementById('setting-autostart') };
}

test('the autostart row shows only inside the host and reflects the stored state', async () => {
  const host = fakeHost({ store_get_all: () => ({}), autostart_is_enabled: () => true, autostart_set: () => true });
  const page = loadPage({ host });
  await flush();
  const { section, box } = settingsRow(page.window);
  await page.window.initAutostartSetting();
  assert.equal(section.hidden, false);
  assert.equal(box.checked, true);

  const browser = loadPage({});
  await flush();
  const row = settingsRow(browser.window);
  await browser.window.initAutostartSetting();
  assert.equal(row.section.hidden, true);
  assert.equal(browser.window.isDesktopApp(), false);
});

test('toggling autostart tells the user the outcome and keeps the check box as chosen', async () => {
  let answer = true;
  const host = fakeHost({ store_get_all: () => ({}), autostart_is_enabled: () => false, autostart_set: () => answer });
  const page = loadPage({ host });
  await flush();
  const { box } = settingsRow(page.window);
  await page.window.initAutostartSetting();
  box.checked = true;
  box.dispatchEvent(new page.window.Event('change'));
  await flush();
  await flush();
  assert.deepEqual(host.named('autostart_set').map((c) => c.args), [{ enable: true }]);
  await page.window.toggleAutostart(false);
  answer = false;
  await page.window.toggleAutostart(true);
  assert.deepEqual(page.toasts.map((x) => [x.type, x.msg]), [
    ['success', page.run("t('autostart_enabled_msg', 'Vesk will open when your computer starts.')")],
    ['success', page.run("t('autostart_disabled_msg', 'Autostart disabled.')")],
    ['warning', page.run("t('autostart_failed_msg', 'Could not change autostart settings.')")],
  ]);
  assert.equal(box.checked, true, 'the choice stays');
});
