'use strict';
// The confirmation dialog and toasts in a real browser: Escape closes only the top dialog, Tab
// stays inside it, answers run once, and toasts leave on time.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

test('dialogs and toasts', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady();

  await t.test('Escape closes only the top dialog, without answering', async () => {
    await page.evaluate(() => {
      const below = document.createElement('div');
      below.id = 'modal-focus';
      below.className = 'modal-overlay';
      below.innerHTML = '<div class="modal"><button id="below-btn">x</button></div>';
      document.body.insertBefore(below, document.getElementById('modal-confirm'));
      window.answers = [];
      showConfirm({ title: 'Delete?', msg: 'Sure', onOk: () => answers.push('ok'), onCancel: () => answers.push('cancel') });
    });
    assert.ok(await page.isVisible('#modal-confirm'));
    await page.keyboard.press('Escape');
    assert.ok(!(await page.isVisible('#modal-confirm')));
    assert.ok(await page.isVisible('#modal-focus'), 'the dialog below stays open');
    await page.keyboard.press('Escape');
    assert.ok(!(await page.isVisible('#modal-focus')));
    assert.deepEqual(await page.evaluate(() => answers), []);
    await page.evaluate(() => document.getElementById('modal-focus').remove());
  });

  await t.test('Tab stays inside the dialog; the answer runs once', async () => {
    await page.evaluate(() => showConfirm({ title: 'Reset?', type: 'warn', onOk: () => answers.push('ok') }));
    const focused = () => page.evaluate(() => document.activeElement && document.activeElement.id);
    assert.equal(await focused(), 'confirm-cancel-btn', 'a question starts on the safe answer');
    const seen = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      seen.push(await focused());
    }
    assert.deepEqual(seen, ['confirm-ok-btn', 'confirm-cancel-btn', 'confirm-ok-btn', 'confirm-cancel-btn']);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(), 'confirm-ok-btn');
    await page.keyboard.press('Enter');
    assert.ok(!(await page.isVisible('#modal-confirm')));
    assert.deepEqual(await page.evaluate(() => answers), ['ok']);
  });

  await t.test('a toast leaves after its time; a lasting one stays until clicked', async () => {
    await page.evaluate(() => document.querySelectorAll('.toast').forEach((el) => el.remove()));
    await page.evaluate(() => {
      showToast('success', 'Brief', 'gone soon', 600);
      showToast('error', 'Lasting', 'line one\nline two', 0);
    });
    await page.waitForTimeout(350); // slide-in done
    const area = await page.evaluate(() => JSON.parse(JSON.stringify(document.getElementById('toast-container').getBoundingClientRect())));
    assert.equal(page.viewportSize().width - area.right, 14, '14 px from the right edge');
    // The bottom corner: at the top the toasts covered the new-task form's Add and time buttons.
    assert.equal(page.viewportSize().height - area.bottom, 14, '14 px from the bottom edge');
    const width = await page.evaluate(() => document.querySelector('.toast-error').offsetWidth);
    assert.ok(width >= 220 && width <= 300, String(width));
    await page.waitForSelector('.toast-success', { state: 'detached', timeout: 3000 });
    await page.waitForTimeout(1000);
    assert.ok(await page.isVisible('.toast-error'));
    assert.equal(await page.locator('.toast-error .toast-msg br').count(), 1);
    await page.click('.toast-error');
    await page.waitForSelector('.toast-error', { state: 'detached', timeout: 2000 });
  });

  assert.deepEqual(page.consoleErrors, []);
});
