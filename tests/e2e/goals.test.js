'use strict';
// Goal journey against vesk-serve: a goal with three milestones made and ticked from the
// keyboard, a task linked to it from the new-task form and completed on the day list (the
// percentage stays), and everything found again after a restart.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

const ENGLISH = JSON.stringify({ sv_settings: { language: 'en' } });

async function pick(page, selectId, value) {
  await page.click(`.custom-dropdown[data-select-id="${selectId}"] .cd-trigger`);
  await page.click(`.cd-menu.cd-open .cd-option[data-value="${value}"]`);
}

test('a goal with milestones and a linked task survives a restart; finishing the task leaves the percentage', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': ENGLISH } });
  t.after(() => vesk.close());
  let page = await vesk.openReady({ locale: 'en-US' });

  await page.click('#nav-goals');
  await page.click('#goal-new-btn');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'goal-name');
  await page.keyboard.type('Run a half marathon');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#goal-workspace .gw-name');
  for (const name of ['Run 10 km', 'Buy shoes', 'Long run of 16 km']) {
    await page.fill('#goal-ws-sub-input', name);
    await page.press('#goal-ws-sub-input', 'Enter');
  }
  // Tick the first two from the keyboard: Tab goes from a check over its remove button to the next check.
  await page.focus('#goal-workspace [data-action="ms-toggle"]');
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-action')), 'ms-toggle');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.querySelector('#goal-workspace .gw-big').textContent === '67%');
  const focusRing = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  assert.notEqual(focusRing, 'none', 'the focused milestone shows where the keyboard is');

  // Link a task from the new-task form and complete it on the day list.
  await page.click('#nav-tasks');
  await page.fill('#task-input', 'Morning run');
  const goalId = await page.evaluate(() => S.goals[0].id);
  await pick(page, 'inp-goal', goalId);
  await page.click('#task-add-btn');
  await page.waitForFunction((id) => S.tasks.some((x) => x.goalId === id), goalId);
  assert.equal(await page.inputValue('#inp-goal'), goalId, 'the form keeps its goal for the next task');
  await page.click('#task-list .task-row[data-task-id] [data-action="toggle"]');
  await page.waitForFunction(() => document.querySelector('#task-list .task-row.done'));

  await page.click('#nav-goals');
  await page.waitForSelector('#goal-workspace .gw-task.done');
  assert.equal(await page.textContent('#goal-workspace .gw-big'), '67%');
  await page.click('#goal-workspace [data-action="back"]');
  assert.equal(await page.textContent('.goal-card .gc-pct'), '67%');
  assert.match(await page.textContent('.goal-card .gc-meta'), /2 of 3 milestones completed · 1 task/);
  assert.ok(await vesk.waitForDataFile((d) => d.sv_state && d.sv_state.tasks.some((x) => x.goalId === goalId && Object.keys(x.completions || {}).length)));

  await vesk.restart();
  page = await vesk.openReady({ locale: 'en-US' });
  assert.equal(await page.isVisible('#view-goals'), true, 'the goals page is where the user left');
  assert.equal(await page.textContent('.goal-card .gc-name'), 'Run a half marathon');
  assert.equal(await page.textContent('.goal-card .gc-pct'), '67%');
  await page.click('.goal-card .gc-open');
  assert.deepEqual(await page.$$eval('#goal-workspace .gw-ms', (els) => els.map((e) => [e.textContent.replace('×', '').trim(), e.classList.contains('done')])),
    [['Run 10 km', true], ['Buy shoes', true], ['Long run of 16 km', false]]);
  assert.equal(await page.textContent('#goal-workspace .gw-task-name'), 'Morning run');
  await page.click('#goal-workspace [data-action="stats"]');
  assert.match(await page.textContent('#goal-stats-body .gs-kpis'), /67%.*2 of 3 milestones completed.*1 of 1 completed today/s);
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#modal-goal-stats'), false);
  assert.deepEqual(page.consoleErrors, []);
});
