'use strict';
// Backups end to end: export, clear all data, import the file and find everything again; merge
// a changed copy with the received values chosen; and an import the data file refuses is rolled
// back, leaving the workspace as it was.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');

const now = new Date();
const DAY = [now.getFullYear(), now.getMonth() + 1, now.getDate()].map((n) => String(n).padStart(2, '0')).join('-');
const START = {
  sv_state: {
    tasks: [{ id: '1767000000000', name: 'Prepare the budget', date: DAY }],
    goals: [{ id: 'g_1', name: 'Run a marathon', type: 'none' }],
    routines: [{ id: 'r_1', name: 'Morning stretch', days: [1, 3, 5], tasks: [] }],
    monthNotes: { [DAY]: '<p>Planning day</p>' },
    generalNotes: [{ id: 'n_1', title: 'Ideas', html: '<p>Garden</p>', pinned: true, updatedAt: 1767000000000 }],
    sessions: 4,
  },
  sv_settings: { language: 'en', theme: 'light' },
};

const names = (data) => data.sv_state.tasks.map((x) => x.name).sort();

async function openData(page, timeout) {
  await page.click('#nav-settings', { timeout });
  await page.click('#settings-tab-data', { timeout });
}

/** Picks `file` for import, answers the choice with `choice` (and a policy), then confirms. */
async function importFile(page, file, choice, policy) {
  const chooser = page.waitForEvent('filechooser');
  await page.click('#settings-import-btn');
  await (await chooser).setFiles(file);
  await page.waitForSelector('#backup-choice');
  if (policy) await page.evaluate((v) => { document.getElementById('backup-choice-policy').value = v; }, policy);
  const count = await page.textContent('#backup-choice-count');
  await page.click(`#backup-choice [data-choice="${choice}"]`);
  await page.waitForSelector('#modal-confirm:not(.hidden)');
  await page.click('#confirm-ok-btn');
  return count;
}

test('export, clear, import, merge a changed copy, and roll back a refused write', { timeout: 60000 }, async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify(START) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await openData(page);

  const download = page.waitForEvent('download');
  await page.click('#settings-export-btn');
  const exported = path.join(vesk.dataDir, 'exported.vesk');
  await (await download).saveAs(exported);
  assert.match((await download).suggestedFilename(), /^vesk-backup-\d{8}\.vesk$/);
  const doc = JSON.parse(fs.readFileSync(exported, 'utf8'));
  assert.equal(doc.signature, 'VESK_BACKUP_V3');

  // Clear all data, then bring everything back from the file.
  await page.click('#settings-clear-btn');
  await page.click('#confirm-ok-btn');
  assert.ok(await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.tasks.length === 0), 'cleared on disk');
  await importFile(page, exported, 'replace');
  const restored = await vesk.waitForDataFile((d) => d.sv_state.tasks.length === 1);
  assert.ok(restored, 'the import reached the data file');
  assert.deepEqual(names(restored), ['Prepare the budget']);
  assert.deepEqual(restored.sv_state.goals.map((g) => g.name), ['Run a marathon']);
  assert.deepEqual(restored.sv_state.routines.map((r) => r.name), ['Morning stretch']);
  assert.equal(restored.sv_state.monthNotes[DAY], '<p>Planning day</p>');
  assert.equal(restored.sv_state.generalNotes[0].title, 'Ideas');
  assert.equal(restored.sv_state.sessions, 4);
  assert.equal(restored.sv_settings.theme, 'light');
  assert.equal(restored.vesk_before_import_v3.state.tasks.length, 0, 'the recovery copy is the cleared workspace');
  await page.click('#settings-close');
  await page.waitForSelector('#view-main >> text=Prepare the budget');

  // A changed copy: one task renamed, one added; locally a task added since the export.
  await page.fill('#task-input', 'Call the plumber');
  await page.click('#task-add-btn');
  await page.waitForFunction(() => S.tasks.some((x) => x.name === 'Call the plumber'));
  const changed = JSON.parse(JSON.stringify(doc));
  changed.state.tasks[0].name = 'Prepare the annual budget';
  changed.state.tasks.push({ id: '1767000000999', name: 'Book the flights', date: DAY });
  const changedFile = path.join(vesk.dataDir, 'changed.vesk');
  fs.writeFileSync(changedFile, JSON.stringify(changed));
  await openData(page);
  const count = await importFile(page, changedFile, 'merge', 'incoming');
  assert.equal(count, 'New items: 1 · conflicting fields: 1.');
  const merged = await vesk.waitForDataFile((d) => d.sv_state.tasks.length === 3);
  assert.ok(merged, 'the merge reached the data file');
  assert.deepEqual(names(merged), ['Book the flights', 'Call the plumber', 'Prepare the annual budget']);

  // The data file's place taken by a folder: the host's atomic replace fails, so must the import.
  const dataFile = path.join(vesk.dataDir, 'vesk-data.json');
  const aside = dataFile + '.aside';
  fs.renameSync(dataFile, aside);
  fs.mkdirSync(dataFile);
  fs.writeFileSync(path.join(dataFile, 'keep'), '');
  const recoveryBefore = await page.evaluate(() => LocalStore.getItem('vesk_before_import_v3'));
  await importFile(page, exported, 'replace');
  await page.waitForSelector('.toast-error >> text=Invalid file: Changes have not been saved to disk yet');
  const after = await page.evaluate(() => ({
    tasks: S.tasks.map((x) => x.name).sort(),
    recovery: LocalStore.getItem('vesk_before_import_v3'),
  }));
  assert.deepEqual(after.tasks, ['Book the flights', 'Call the plumber', 'Prepare the annual budget']);
  assert.equal(after.recovery, recoveryBefore, 'the previous recovery copy is back');
  fs.rmSync(dataFile, { recursive: true });
  fs.renameSync(aside, dataFile);
  assert.deepEqual(page.consoleErrors.filter((e) => !/store_set_all|HTTP/.test(e)), []);
});

// Slow (several minutes on two cores): one run, never in a loop.
test('the largest workspace makes the round trip: export, clear, import, and the data file is the same', { timeout: 900000 }, async (t) => {
  const { largeBackupDocument } = require('./helpers/backup-workspace');
  // A 52 MB data file, its workspace one value of 50 MiB: its backup file (indented) is near the
  // 65 MiB a backup may take, and holds some 370,000 values.
  const doc = largeBackupDocument({ targetBytes: 50 * 1024 * 1024 });
  const record = { sv_settings: doc.settings, sv_state: doc.state };
  const original = JSON.stringify(record);
  const vesk = await startVesk({ files: { 'vesk-data.json': original } });
  t.after(() => vesk.close());
  const page = await vesk.open({ locale: 'pt-PT' });
  await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 60000 });
  await page.waitForSelector('#splash', { state: 'detached', timeout: 60000 });
  await openData(page, 60000);
  // The original: the data file once it holds the view just opened, and the settings as the page
  // holds them (defaults filled in), which the export carries.
  const before = await vesk.waitForDataFile((d) => d.sv_state.currentView === 'settings', 120000);
  assert.ok(before, 'the open view reached the file');
  before.sv_settings = await page.evaluate(() => JSON.parse(JSON.stringify(settings)));

  let started = Date.now();
  const download = page.waitForEvent('download', { timeout: 60000 });
  await page.click('#settings-export-btn', { timeout: 60000 });
  const exported = path.join(vesk.dataDir, 'large.vesk');
  await (await download).saveAs(exported);
  const figures = { dataFileMB: Buffer.byteLength(original) / 1048576, exportMs: Date.now() - started, backupMB: fs.statSync(exported).size / 1048576 };
  assert.ok(figures.backupMB > 50, 'a backup of the largest workspace');

  await page.click('#settings-clear-btn');
  await page.click('#confirm-ok-btn');
  assert.ok(await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.tasks.length === 0, 60000), 'cleared on disk');

  // While the backup is read and checked the page keeps painting: record the longest gap.
  await page.evaluate(() => {
    window.__gaps = { last: performance.now(), longest: 0, progress: false, longTask: 0 };
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__gaps.longTask = Math.max(window.__gaps.longTask, entry.duration);
    }).observe({ type: 'longtask' });
    const beat = () => {
      const now = performance.now();
      window.__gaps.longest = Math.max(window.__gaps.longest, now - window.__gaps.last);
      window.__gaps.last = now;
      if (document.getElementById('backup-progress')) window.__gaps.progress = true;
      window.__beat = requestAnimationFrame(beat);
    };
    window.__beat = requestAnimationFrame(beat);
  });
  started = Date.now();
  const chooser = page.waitForEvent('filechooser');
  await page.click('#settings-import-btn');
  await (await chooser).setFiles(exported);
  await page.waitForSelector('#backup-choice', { timeout: 300000 });
  figures.readMs = Date.now() - started;
  await page.click('#backup-choice [data-choice="replace"]');
  await page.waitForSelector('#modal-confirm:not(.hidden)');
  started = Date.now();
  await page.click('#confirm-ok-btn');
  const restored = await vesk.waitForDataFile((d) => d.sv_state.tasks.length === 5000, 600000);
  figures.applyMs = Date.now() - started;
  const gaps = await page.evaluate(() => { cancelAnimationFrame(window.__beat); return window.__gaps; });
  figures.longestFrameGapMs = Math.round(gaps.longest);
  figures.longestTaskMs = Math.round(gaps.longTask);
  t.diagnostic(JSON.stringify(figures));
  assert.ok(gaps.progress, 'the progress was shown');
  assert.ok(restored, 'the import reached the data file');
  assert.deepEqual(restored.sv_state, before.sv_state);
  assert.deepEqual(restored.sv_settings, before.sv_settings);
  assert.equal(restored.vesk_before_import_v3.state.tasks.length, 0, 'the recovery copy is the cleared workspace');
  await page.waitForSelector('#backup-progress', { state: 'detached', timeout: 30000 });
  // A slow machine may show the start-up's "taking longer" notice for the 52 MB file; nothing else.
  const slowStart = await page.evaluate(() => t('storage_load_error'));
  const errors = await page.locator('.toast-error').allTextContents();
  assert.deepEqual(errors.filter((text) => !text.startsWith(slowStart)), []);
  assert.deepEqual(page.consoleErrors, []);
});
