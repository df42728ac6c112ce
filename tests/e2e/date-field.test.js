'use strict';
// The date fields follow the interface language: a date typed in Portuguese (dd/mm/aaaa) or US
// English (mm/dd/yyyy) reaches the stored task as a DateKey, a day the calendar lacks is refused
// with a message and keeps the text, and the month calendar works from the keyboard.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

async function pick(page, selectId, value) {
  await page.click(`.custom-dropdown[data-select-id="${selectId}"] .cd-trigger`);
  await page.click(`.cd-menu.cd-open .cd-option[data-value="${value}"]`);
}

async function addSpecific(page, name, typed) {
  await pick(page, 'task-recur', 'specific');
  await page.fill('#task-date', '');
  await page.type('#task-date', typed);
  await page.fill('#task-input', name);
  await page.click('#task-add-btn');
}

// What the field shows (its `value` reads the DateKey).
const shownText = (page, id) =>
  page.evaluate((x) => Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').get.call(document.getElementById(x)), id);

const storedDate = (vesk, name) =>
  vesk.waitForDataFile((d) => d.sv_state && d.sv_state.tasks.some((x) => x.name === name), 15000).then((d) =>
    d ? d.sv_state.tasks.find((x) => x.name === name).date : null,
  );

for (const [lang, locale, typed, shown, placeholder] of [
  ['pt', 'pt-PT', '5/3/2031', '05/03/2031', 'dd/mm/aaaa'],
  ['en', 'en-US', '3/5/2031', '03/05/2031', 'mm/dd/yyyy'],
]) {
  test(`a date typed in ${lang} is stored as a DateKey; an impossible day is refused and kept`, async (t) => {
    const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: lang } }) } });
    t.after(() => vesk.close());
    const page = await vesk.openReady({ locale });

    await addSpecific(page, 'Dentist', typed);
    assert.equal(await storedDate(vesk, 'Dentist'), '2031-03-05');
    assert.equal(await page.getAttribute('#task-date', 'placeholder'), placeholder);

    // 31 February: the message names the problem, nothing is added, the text stays to be fixed.
    const bad = lang === 'pt' ? '31/02/2031' : '02/31/2031';
    await addSpecific(page, 'Never', bad);
    await page.waitForSelector('#task-date-error:not([hidden])');
    assert.match(await page.textContent('#task-date-error'), lang === 'pt' ? /não existe/ : /not in the calendar/);
    assert.equal(await shownText(page, 'task-date'), bad);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'task-date');
    assert.equal(await page.evaluate(() => S.tasks.some((x) => x.name === 'Never')), false);

    // The calendar: opened from the keyboard on the typed day, one day on, Enter chooses it.
    await page.fill('#task-date', shown);
    await page.focus('#task-date');
    await page.keyboard.press('Alt+ArrowDown');
    await page.waitForSelector('#date-calendar:not([hidden]) .date-calendar-day[aria-selected="true"]');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.date), '2031-03-05');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#date-calendar', { state: 'hidden' });
    assert.equal(await shownText(page, 'task-date'), lang === 'pt' ? '06/03/2031' : '03/06/2031');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'task-date');
    // Arrow up on the year part moves a year.
    await page.evaluate(() => document.getElementById('task-date').setSelectionRange(8, 8));
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.evaluate(() => document.getElementById('task-date').value), '2032-03-06');
    assert.deepEqual(page.consoleErrors, []);
  });
}

test('the field follows a language switch and the full-screen clock follows the seconds switch', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'en' } }) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady({ locale: 'en-US' });

  await pick(page, 'task-recur', 'specific');
  await page.fill('#task-date', '03/05/2031');
  await page.evaluate(() => changeLanguage('fr'));
  assert.equal(await shownText(page, 'task-date'), '05/03/2031');
  assert.equal(await page.getAttribute('#task-date', 'placeholder'), 'jj/mm/aaaa');
  await page.evaluate(() => changeLanguage('en'));

  // Settings: seconds off in the Focus & Clock tab; the clock drops them at once and the file keeps it.
  await page.click('#nav-settings');
  await page.click('#settings-tab-focus');
  assert.match(await page.textContent('#settings-tz-active'), /\S/, 'the zone in use is shown');
  await page.click('#clock');
  await page.waitForFunction(() => /^\d\d:\d\d:\d\d/.test(document.getElementById('focus-clock-time').textContent));
  await page.evaluate(() => exitFocusView());
  await page.click('#nav-settings');
  await page.click('#settings-tab-focus');
  await page.click('label:has(#setting-showSeconds)');
  assert.ok(await vesk.waitForDataFile((d) => d.sv_settings && d.sv_settings.showSeconds === false, 15000));
  await page.click('#clock');
  await page.waitForFunction(() => /^\d\d:\d\d( [AP]M)?$/.test(document.getElementById('focus-clock-time').textContent));
  assert.deepEqual(page.consoleErrors, []);
});
