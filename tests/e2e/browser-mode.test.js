'use strict';
// The browser mode as an attacker and a hurried user meet it: the last change before a reload
// reaches the file, only the newest tab writes, the page runs no inline handler, and values
// from the data file cannot make the page fetch anything.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { startVesk } = require('./helpers/harness');

async function addTask(page, name) {
  await page.fill('#task-input', name);
  await page.click('#task-add-btn');
}

async function waitReady(page) {
  await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 10000 });
}

test('a task added just before a reload is in the file and on the reloaded page', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await page.waitForTimeout(1000); // the start-up's own writes
  const titles = (data) => ((data && data.sv_state && data.sv_state.tasks) || []).map((task) => task.name);

  for (const delay of [0, 50, 100, 200, 400]) {
    const name = `Reload after ${delay} ms`;
    await addTask(page, name);
    if (delay) await page.waitForTimeout(delay);
    await page.reload({ waitUntil: 'domcontentloaded' });
    await waitReady(page);
    const data = await vesk.waitForDataFile((d) => titles(d).includes(name), 3000);
    assert.ok(data, `${name}: not in the file, which holds ${JSON.stringify(titles(vesk.readDataFile()))}`);
    const shown = await page.evaluate(() => S.tasks.map((task) => task.name));
    assert.ok(shown.includes(name), `${name}: not on the reloaded page (${shown})`);
  }
  // The reloaded page took the token from its tab, not from the address bar.
  assert.doesNotMatch(page.url(), /token=/);
  assert.deepEqual(page.consoleErrors.filter((e) => !e.includes('404')), []);
});

test('only the newest tab writes; an older one is told and its snapshot never lands', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const tabA = await vesk.openReady();
  await tabA.waitForTimeout(1000);
  const tabB = await tabA.context().newPage();
  await tabB.goto(vesk.url, { waitUntil: 'domcontentloaded' });
  await waitReady(tabB);

  const notice = await tabA.evaluate(() => t('session_superseded', 'Vesk is open in another tab'));
  await tabA.getByText(notice).first().waitFor({ state: 'visible', timeout: 5000 });
  await addTask(tabA, 'A one');
  await addTask(tabA, 'A two');
  await addTask(tabB, 'B one');
  await tabA.close({ runBeforeUnload: true });
  await tabB.close({ runBeforeUnload: true });
  const data = await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.tasks.length > 0, 3000);
  assert.deepEqual(data.sv_state.tasks.map((task) => task.name), ['B one']);

  // In another browser (no shared channel) the host alone refuses the older page.
  const tabC = await vesk.openReady();
  const tabD = await vesk.openReady();
  await addTask(tabC, 'C one');
  await tabC.getByText(notice).first().waitFor({ state: 'visible', timeout: 5000 });
  await tabC.waitForTimeout(1200);
  assert.deepEqual(vesk.readDataFile().sv_state.tasks.map((task) => task.name), ['B one']);
  assert.equal(await tabD.evaluate(() => store.readFailed === true), false);
});

test('the page runs no inline handler and fetches nothing named by the data file', async (t) => {
  const vesk = await startVesk({
    files: {
      'vesk-data.json': JSON.stringify({
        sv_state: { tasks: [] },
        sv_settings: { language: 'en', accentColor: 'url(/accent-probe)' },
      }),
    },
  });
  t.after(() => vesk.close());
  const page = await vesk.open();
  const requested = [];
  page.on('request', (r) => requested.push(r.url()));
  await waitReady(page);
  await page.evaluate(() => {
    document.body.insertAdjacentHTML('beforeend', '<img id="probe" src="/missing-probe.png" onerror="window.__inlineRan = true">');
  });
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.__inlineRan === true), false);
  assert.deepEqual(requested.filter((url) => url.includes('accent-probe')), []);
  assert.equal(await page.evaluate(() => settings.accentColor), '#6366f1');
});

test('an unreadable data file is kept aside and named in a lasting notice', async (t) => {
  const older = JSON.stringify({ sv_state: { tasks: [{ id: '1', text: 'From the backup' }] }, sv_settings: { language: 'en' } });
  const vesk = await startVesk({
    files: { 'vesk-data.json': '\uFEFF{"sv_state": {"tasks": [', 'vesk-data.json.bak': older },
  });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  const kept = fs.readdirSync(vesk.dataDir).filter((name) => name.startsWith('vesk-data.json.damaged-'));
  assert.equal(kept.length, 1);
  assert.equal(fs.readFileSync(path.join(vesk.dataDir, kept[0]), 'utf8'), '\uFEFF{"sv_state": {"tasks": [');
  await page.getByText(kept[0], { exact: false }).first().waitFor({ state: 'visible', timeout: 5000 });
  assert.deepEqual(await page.evaluate(() => S.tasks.map((task) => task.text)), ['From the backup']);
});
