'use strict';
// Themed lists in a real browser: a choice made by keyboard fires one change event, the menu
// floats in the top layer next to its trigger, and opens upwards near the bottom of the window.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

const rect = (page, selector) => page.evaluate((s) => JSON.parse(JSON.stringify(document.querySelector(s).getBoundingClientRect())), selector);

test('themed lists', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await page.click('#nav-settings');

  await t.test('a choice made by keyboard fires one change event', async () => {
    await page.evaluate(() => {
      window.changes = 0;
      document.getElementById('setting-language').addEventListener('change', () => window.changes++);
    });
    const trigger = '#view-settings .cd-trigger';
    await page.focus(trigger);
    await page.keyboard.press('Enter');
    assert.equal(await page.getAttribute(trigger, 'aria-expanded'), 'true');
    assert.equal(await page.evaluate(() => document.querySelector('.cd-menu.cd-open').matches(':popover-open')), true, 'in the top layer');
    await page.waitForTimeout(250); // opening animation done
    const t1 = await rect(page, trigger);
    const m1 = await rect(page, '.cd-menu.cd-open');
    assert.ok(Math.abs(m1.top - (t1.bottom + 6)) < 1 && Math.abs(m1.left - t1.left) < 1, 'just below the trigger');
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => changes), 1);
    assert.equal(await page.evaluate(() => document.getElementById('setting-language').value), 'es');
    assert.equal(await page.textContent(trigger), 'Español');
    assert.equal(await page.evaluate(() => getLocale()), 'es');
    assert.equal(await page.getAttribute(trigger, 'aria-expanded'), 'false');
    assert.equal(await page.evaluate(() => document.activeElement.classList.contains('cd-trigger')), true);

    // Type-ahead, and Escape leaves everything as it was.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.type('fr');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => changes), 1);
    assert.equal(await page.evaluate(() => getLocale()), 'es');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.type('fr');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => changes), 2);
    assert.equal(await page.evaluate(() => getLocale()), 'fr');
  });

  await t.test('near the bottom of the window the menu opens upwards', async () => {
    await page.evaluate(() => {
      const row = document.createElement('div');
      row.style.cssText = 'position:fixed;left:40px;bottom:64px;width:120px';
      row.innerHTML = '<select id="low" class="custom-select">' +
        Array.from({ length: 30 }, (_, i) => `<option value="${i}">Option ${i}</option>`).join('') + '</select>';
      document.body.appendChild(row);
      initCustomSelects();
    });
    const trigger = '[data-select-id="low"] .cd-trigger';
    await page.click(trigger);
    await page.waitForTimeout(250); // opening animation done
    const tr = await rect(page, trigger);
    const menu = await rect(page, '.cd-menu.cd-open');
    assert.ok(Math.abs(menu.bottom - (tr.top - 6)) < 1, 'drawn above the trigger ');
    assert.equal(Math.round(menu.height), 320, 'capped at 320');
    assert.equal(Math.round(menu.width), 160, 'at least 160 wide');
    await page.mouse.click(700, 200);
    assert.equal(await page.getAttribute(trigger, 'aria-expanded'), 'false', 'a click outside closes it');
  });

  assert.deepEqual(page.consoleErrors, []);
});
