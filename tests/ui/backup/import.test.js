'use strict';
// Applying an import: notes pass the sanitiser, the recovery copy holds the previous data, and a
// write the data file refuses puts the workspace, the settings and the stored keys back.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

const BEFORE = {
  sv_state: { tasks: [{ id: 'old', name: 'Before import' }], sessions: 3 },
  sv_settings: { language: 'en', theme: 'dark', volume: 70 },
  vesk_before_import_v3: { signature: 'VESK_BACKUP_V3', version: 3, state: { tasks: [{ id: 'older', name: 'Older copy' }] } },
};
const INCOMING = {
  signature: 'VESK_BACKUP_V3', version: 3,
  state: {
    tasks: [{ id: 'new', name: 'Imported' }],
    monthNotes: { '2026-03-02': '<p>Day<script>window.__pwned = 1</script><img src=x onerror="window.__pwned = 2"></p>' },
    generalNotes: [{ id: 'n1', title: 'Note', html: '<b>ok</b><iframe src="https://example.invalid"></iframe>', pinned: false, updatedAt: 0 }],
  },
  settings: { language: 'en', theme: 'light', volume: 20 },
};

async function pageWith(storeWrites) {
  const host = fakeHost({ store_get_all: () => BEFORE, store_set_all: storeWrites });
  const page = loadPage({ host });
  await flush();
  return { page, host };
}

async function apply(page) {
  page.run(`window.__done = applyBackupImport(${JSON.stringify(INCOMING)})`);
  for (let i = 0; i < 20; i++) await flush();
  return page.ask('window.__done');
}

test('an applied import sanitises every note and keeps the previous data as the recovery copy', async () => {
  const { page, host } = await pageWith(() => true);
  assert.equal(await apply(page), true);
  assert.deepEqual(page.run('S.tasks.map((x) => x.name)'), ['Imported']);
  const day = page.run('S.monthNotes["2026-03-02"]');
  assert.match(day, /Day/);
  assert.doesNotMatch(day, /script|onerror/i);
  const general = page.run('S.generalNotes[0]');
  assert.doesNotMatch(general.html, /iframe/);
  assert.ok(general.updatedAt > 0, 'a zero time becomes now');
  assert.equal(page.window.__pwned, undefined);
  assert.equal(page.run('settings.theme'), 'light');
  const recovery = JSON.parse(page.run('localStorage.getItem("vesk_before_import_v3")'));
  assert.deepEqual(recovery.state.tasks.map((x) => x.name), ['Before import']);
  assert.equal(recovery.settings.volume, 70);
  // The write reached the host before the import reported success.
  const last = host.named('store_set_all').pop().args.data;
  assert.deepEqual(last.sv_state.tasks.map((x) => x.name), ['Imported']);
});

test('a write the data file refuses rolls back the workspace, the settings and the stored keys', async () => {
  const { page } = await pageWith(() => false);
  const storedBefore = page.run('["sv_state", "sv_settings", "vesk_before_import_v3"].map((k) => localStorage.getItem(k))');
  assert.equal(await apply(page), false);
  assert.deepEqual(page.run('S.tasks.map((x) => x.name)'), ['Before import']);
  assert.equal(page.run('S.sessions'), 3);
  assert.equal(page.run('settings.theme'), 'dark');
  assert.equal(page.run('settings.volume'), 70);
  const storedAfter = page.run('["sv_state", "sv_settings", "vesk_before_import_v3"].map((k) => localStorage.getItem(k))');
  assert.deepEqual(storedAfter.map((s) => JSON.parse(s)), storedBefore.map((s) => JSON.parse(s)));
  const error = page.toasts.filter((x) => x.type === 'error').pop();
  assert.equal(error.title, 'Import error');
  assert.match(error.msg, /Changes have not been saved to disk yet/);
});

test('a file over 20 MB is refused by its size without being read', async () => {
  const { page } = await pageWith(() => true);
  let read = false;
  const huge = { size: 200 * 1024 * 1024, text: () => { read = true; return Promise.resolve('{}'); } };
  assert.equal(await page.window.importBackupFile(huge), false);
  assert.equal(read, false);
  const error = page.toasts.pop();
  assert.deepEqual([error.title, error.msg], ['Import error', 'Invalid format']);
});

test('after a refused write the toasts speak the language the roll-back restored, not the document\'s', async () => {
  const host = fakeHost({ store_get_all: () => BEFORE, store_set_all: () => false });
  const page = loadPage({ host, withUi: true });
  await flush();
  const french = { ...INCOMING, settings: { ...INCOMING.settings, language: 'fr' } };
  page.run(`window.__done = applyBackupImport(${JSON.stringify(french)})`);
  for (let i = 0; i < 20; i++) await flush();
  assert.equal(await page.ask('window.__done'), false);
  assert.equal(page.run('settings.language'), 'en');
  const toasts = page.run('[...document.querySelectorAll("#toast-container .toast")].map((t) => [t.querySelector(".toast-title").textContent, (t.querySelector(".toast-msg") || {}).textContent || "", t.hasAttribute("data-lasting")])');
  const lasting = toasts.filter((x) => x[2]);
  assert.ok(lasting.length >= 1, JSON.stringify(toasts));
  for (const [title, msg] of lasting) {
    assert.equal(title, 'Unable to save');
    assert.match(msg, /Changes have not been saved/);
  }
  const error = toasts.find((x) => x[0] === 'Import error');
  assert.ok(error, JSON.stringify(toasts));
  assert.match(error[1], /Changes have not been saved to disk yet/);
});
