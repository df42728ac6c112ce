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

// The import hands the page back between its slices: move the page's clock along meanwhile.
async function settle(page, n = 40) {
  for (let i = 0; i < n; i++) {
    page.clock.tick(50);
    await flush();
  }
}

async function apply(page, doc = INCOMING) {
  page.run(`window.__done = applyBackupImport(${JSON.stringify(doc)})`);
  await settle(page);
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
  const recovery = JSON.parse(page.run('LocalStore.getItem("vesk_before_import_v3")'));
  assert.deepEqual(recovery.state.tasks.map((x) => x.name), ['Before import']);
  assert.equal(recovery.settings.volume, 70);
  // The write reached the host before the import reported success.
  const last = host.named('store_set_all').pop().args.data;
  assert.deepEqual(last.sv_state.tasks.map((x) => x.name), ['Imported']);
});

test('a write the data file refuses rolls back the workspace, the settings and the stored keys', async () => {
  const { page } = await pageWith(() => false);
  const storedBefore = page.run('["sv_state", "sv_settings", "vesk_before_import_v3"].map((k) => LocalStore.getItem(k))');
  assert.equal(await apply(page), false);
  assert.deepEqual(page.run('S.tasks.map((x) => x.name)'), ['Before import']);
  assert.equal(page.run('S.sessions'), 3);
  assert.equal(page.run('settings.theme'), 'dark');
  assert.equal(page.run('settings.volume'), 70);
  const storedAfter = page.run('["sv_state", "sv_settings", "vesk_before_import_v3"].map((k) => LocalStore.getItem(k))');
  assert.deepEqual(storedAfter.map((s) => JSON.parse(s)), storedBefore.map((s) => JSON.parse(s)));
  const error = page.toasts.filter((x) => x.type === 'error').pop();
  assert.equal(error.title, 'Import error');
  assert.match(error.msg, /Changes have not been saved to disk yet/);
});

test('a file over the limit is refused as too large, the limit named, without being read', async () => {
  const { page } = await pageWith(() => true);
  let read = false;
  const huge = { size: 66 * 1024 * 1024, text: () => { read = true; return Promise.resolve('{}'); } };
  assert.equal(await page.window.importBackupFile(huge), false);
  assert.equal(read, false);
  const error = page.toasts.pop();
  assert.deepEqual([error.title, error.msg], ['Import error', 'The file is too large (66 MB). A backup can be up to 65 MB.']);
  assert.equal(page.window.document.getElementById('backup-progress'), null);
});

test('a 22 MB backup is read and checked, with its progress shown, and reaches the choice', async () => {
  const { page } = await pageWith(() => true);
  const notes = {};
  for (let i = 0; i < 22; i++) notes[`2026-01-${String(i + 1).padStart(2, '0')}`] = '<p>' + 'x'.repeat(1024 * 1024) + '</p>';
  const text = JSON.stringify({ signature: 'VESK_BACKUP_V3', version: 3, state: { tasks: [], monthNotes: notes } });
  page.window.__file = { size: text.length, text: () => Promise.resolve(text) };
  page.run('window.__done = importBackupFile(window.__file)');
  const doc = page.window.document;
  assert.equal(doc.getElementById('backup-progress-text').textContent, 'Reading the backup…');
  await settle(page);
  assert.ok(doc.getElementById('backup-choice'), 'the choice is shown');
  assert.equal(doc.getElementById('backup-progress'), null, 'the progress is gone');
  assert.deepEqual(page.toasts, []);
});

test('numbers out of their meaning refuse the backup; unknown setting texts take their default', async () => {
  const { page } = await pageWith(() => true);
  page.run(`window.__done = _bkImportText(${JSON.stringify(JSON.stringify({ state: { tasks: [] } }).replace('"tasks":[]', '"tasks":[],"sessions":1e308'))})`);
  await settle(page);
  assert.equal(await page.ask('window.__done'), false);
  assert.deepEqual(page.toasts.pop().msg, 'Invalid file: Invalid format');

  const odd = {
    state: { tasks: [] },
    settings: { language: 'en', theme: 'constructor', resolution: '__defineGetter__', alarmSound: 'hasOwnProperty', fontSize: 'huge',
      tickingSound: 'soft', mainLayout: 'reversed', firstDayOfWeek: 'tue', volume: 900, customScale: 10 },
  };
  page.run(`window.__done = applyBackupImport(validateBackupData(${JSON.stringify(odd)}))`);
  await settle(page);
  assert.equal(await page.ask('window.__done'), true);
  assert.deepEqual(page.run('[settings.theme, settings.resolution, settings.alarmSound, settings.fontSize]'), ['dark', 'auto', 'bell', 'large']);
  assert.deepEqual(page.run('[settings.tickingSound, settings.mainLayout, "firstDayOfWeek" in settings]'), ['soft', 'reversed', false]);
  assert.deepEqual(page.run('[settings.volume, settings.customScale]'), [100, 70], 'brought into the ranges the settings offer');
});

test('after a refused write the toasts speak the language the roll-back restored, not the document\'s', async () => {
  const host = fakeHost({ store_get_all: () => BEFORE, store_set_all: () => false });
  const page = loadPage({ host, withUi: true });
  await flush();
  const french = { ...INCOMING, settings: { ...INCOMING.settings, language: 'fr' } };
  page.run(`window.__done = applyBackupImport(${JSON.stringify(french)})`);
  await settle(page);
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

test('an import that does not fit the data file beside the copy kept before it says so, and nothing changes', async () => {
  // 35 MB of notes on each side: 70 MB (66.8 MiB) together, over the 64 MiB the data file holds.
  const note = '<p>' + 'n'.repeat(35 * 1000 * 1000) + '</p>';
  const before = { sv_state: { tasks: [{ id: 'a', name: 'Before import' }], monthNotes: { '2026-03-01': note } }, sv_settings: { language: 'en' } };
  const host = fakeHost({ store_get_all: () => before, store_set_all: () => false });
  const page = loadPage({ host });
  await flush();
  const doc = { signature: 'VESK_BACKUP_V3', version: 3, state: { tasks: [{ id: 'b', name: 'Imported' }], monthNotes: { '2026-03-02': note } } };
  page.window.__doc = doc;
  page.run('window.__done = applyBackupImport(window.__doc)');
  await settle(page);
  assert.equal(await page.ask('window.__done'), false);
  assert.deepEqual(page.run('S.tasks.map((x) => x.name)'), ['Before import']);
  assert.equal(page.run('"vesk_before_import_v3" in _buildSnapshot()'), false, 'no recovery copy left behind');
  const error = page.toasts.filter((x) => x.type === 'error').pop();
  assert.equal(error.title, 'Import error');
  assert.match(error.msg, /^This backup and the copy of your current data kept before importing need 6\d(\.\d)? MB together; the data file holds up to 64 MB\. Nothing was changed\./);
});
