'use strict';
// Persistence journeys against vesk-serve: the data file is the authority at every start, each
// change reaches it within about a second, and a damaged file is never written over.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');
const { workspace } = require('./helpers/workspace');

// Polls the data file until `check` accepts it; returns the file and the time it took.

test('a first start shows the main view, and a change reaches the file and survives a restart', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());

  const page = await vesk.openReady();
  assert.equal(await page.isVisible('#view-main'), true);
  await page.waitForSelector('#splash', { state: 'detached', timeout: 5000 });
  assert.equal(await page.evaluate(() => S.currentView), 'main');

  const writes = () => vesk.commands.filter((c) => c.name === 'store_set_all' || c.name === 'store_patch').length;
  await page.waitForTimeout(1000); // let the start-up's own writes settle
  const before = writes();
  await page.evaluate(() => {
    S.tasks.push({ id: '1700000000000', text: 'Water the plants' });
    save();
    settings.theme = 'nord';
    LocalStore.setItem('sv_settings', JSON.stringify(settings));
  });
  // One debounced snapshot 800 ms after the last change, then the host's write.
  const asked = Date.now();
  const data = await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.tasks.length === 1, 2000);
  const ms = data ? Date.now() - asked : -1;
  assert.ok(ms >= 0, `the change never reached the file: ${JSON.stringify(data)}`);
  assert.ok(ms < 1500, `took ${ms} ms`);
  assert.equal(data.sv_settings.theme, 'nord');
  await page.waitForTimeout(300);
  assert.equal(writes(), before + 1, 'two quick changes, one write');

  // A fresh browser profile has no working copy: everything comes from the file.
  await vesk.restart();
  const again = await vesk.openReady();
  assert.deepEqual(await again.evaluate(() => S.tasks.map((task) => task.text)), ['Water the plants']);
  assert.equal(await again.evaluate(() => settings.theme), 'nord');
  assert.deepEqual(again.consoleErrors.filter((e) => !e.includes('404')), []);
});

test('a damaged data file shows the lasting load error and is never written', async (t) => {
  const damaged = '{"sv_state": {"tasks": [';
  const vesk = await startVesk({ files: { 'vesk-data.json': damaged } });
  t.after(() => vesk.close());
  const file = path.join(vesk.dataDir, 'vesk-data.json');

  const page = await vesk.openReady();
  assert.equal(await page.evaluate(() => store.readFailed), true);
  const toast = page.getByText(await page.evaluate(() => t('storage_load_error', 'Loading your data')));
  await toast.first().waitFor({ state: 'visible', timeout: 5000 });

  await page.evaluate(() => {
    S.tasks.push({ id: '1', text: 'lost on purpose' });
    save();
    LocalStore.setItem('sv_settings', JSON.stringify(settings));
    return _syncAllToFile();
  });
  await page.waitForTimeout(1500);
  assert.equal(await toast.first().isVisible(), true, 'the toast has no time-out');
  await page.close({ runBeforeUnload: true }); // the teardown syncs too

  assert.deepEqual(vesk.commands.filter((c) => c.name === 'store_set_all' || c.name === 'store_patch'), []);
  assert.equal(fs.readFileSync(file, 'utf8'), damaged);
});

test('F5 and Ctrl+R do not reload the document inside the host', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  let navigations = 0;
  page.on('framenavigated', () => { navigations++; });
  await page.evaluate(() => {
    window.__marker = 'still here';
    window.__prevented = [];
    document.addEventListener('keydown', (e) => window.__prevented.push([e.key, e.defaultPrevented]));
  });
  await page.keyboard.press('F5');
  await page.keyboard.press('Control+r');
  await page.waitForTimeout(300);
  assert.equal(navigations, 0);
  assert.equal(await page.evaluate(() => window.__marker), 'still here');
  const prevented = await page.evaluate(() => window.__prevented.filter(([key]) => key !== 'Control'));
  assert.deepEqual(prevented, [['F5', true], ['r', true]]);
});

test('after the first write each sync sends only its changes, and the file ends as a whole write would leave it', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify(workspace({ tasks: 300 })) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await page.waitForSelector('#splash', { state: 'detached', timeout: 10000 });
  const named = (name) => vesk.commands.filter((c) => c.name === name).length;
  const snapshot = () => page.evaluate(() => JSON.parse(JSON.stringify(_buildSnapshot())));
  const settle = async () => {
    await page.evaluate(() => _syncAllToFile());
    return vesk.readDataFile();
  };

  await page.click('#task-list .task-row .task-check');
  await settle();
  const wholeWrites = named('store_set_all');
  await page.evaluate(() => {
    S.tasks.unshift({ id: '1800000000000', name: 'Primeira' });
    S.tasks.splice(40, 2);
    S.tasks[10].name = 'Renomeada em sítio';
    S.monthNotes[today()] = '<p>Nota de hoje</p>';
    save();
  });
  await settle();
  await page.click('#task-list .task-row .task-check');
  const file = await settle();
  assert.equal(named('store_set_all'), wholeWrites, 'no whole write after the first');
  assert.ok(named('store_patch') >= 2);
  assert.deepEqual(file, await snapshot());

  await vesk.restart();
  const again = await vesk.openReady();
  assert.equal(await again.evaluate(() => S.tasks[0].name), 'Primeira');
  assert.equal(await again.evaluate(() => S.tasks.length), 299);
});
