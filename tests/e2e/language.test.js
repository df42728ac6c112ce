'use strict';
// Switching the language from the settings list turns every marked element into that language
// and back, icons intact, and the choice survives a restart.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

// Every marked element: its key, the text shown (or the attribute it fills) and its icon count.
function markedTexts(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('[data-i18n]')].map((el) => {
      const attr = el.getAttribute('data-i18n-attr');
      return {
        key: el.getAttribute('data-i18n'),
        text: attr ? el.getAttribute(attr) : el.textContent.trim(),
        want: t(el.getAttribute('data-i18n')),
        icons: el.querySelectorAll('svg').length,
      };
    })
  );
}

async function chooseLanguageByPointer(page, name) {
  await page.click('#view-settings .cd-trigger');
  await page.click(`.cd-menu.cd-open .cd-option:text-is("${name}")`);
}

test('the settings list switches every marked text, and back, and the choice survives a restart', async (t) => {
  const vesk = await startVesk();
  t.after(() => vesk.close());
  const page = await vesk.openReady();

  await page.click('#nav-settings');
  await chooseLanguageByPointer(page, 'Português');
  const pt = await markedTexts(page);
  assert.ok(pt.length > 20);
  for (const m of pt) assert.equal(m.text, m.want, `pt ${m.key}`);

  await chooseLanguageByPointer(page, 'Français');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
  const fr = await markedTexts(page);
  for (const m of fr) assert.equal(m.text, m.want, `fr ${m.key}`);
  assert.equal(await page.textContent('#nav-tasks'), 'Tâches');
  assert.deepEqual(fr.map((m) => m.icons), pt.map((m) => m.icons), 'icons stay beside their labels');
  assert.equal(await page.getAttribute('#nav-goals', 'aria-label'), 'Objectifs');
  assert.match(await page.textContent('#toast-container'), /Langue[\s\S]*Français/);
  assert.match(await page.textContent('#date-label'), /^[A-Z][a-zé]+ \d+ [a-zéû]+$/, 'the date follows the language');

  // Back to Portuguese with the keyboard.
  await page.focus('#view-settings .cd-trigger');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Home');
  await page.keyboard.press('Enter');
  assert.deepEqual(await markedTexts(page), pt);

  await chooseLanguageByPointer(page, 'English');
  // The setting reaches the data file, and the file decides the language of the next start.
  for (let i = 0; i < 60; i++) {
    const file = vesk.readDataFile();
    if (file && file.sv_settings && file.sv_settings.language === 'en') break;
    await page.waitForTimeout(100);
  }
  assert.equal(vesk.readDataFile().sv_settings.language, 'en');
  await vesk.restart();
  const again = await vesk.openReady();
  assert.equal(await again.evaluate(() => getLocale()), 'en');
  assert.equal(await again.textContent('#nav-tasks'), 'Tasks');
  assert.equal(await again.evaluate(() => document.getElementById('setting-language').value), 'en');
  assert.deepEqual(again.consoleErrors, []);
});
