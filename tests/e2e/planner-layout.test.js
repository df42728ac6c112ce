'use strict';
// What a new user sees of the planner's layout, in the real browser: toasts never cover the form,
// the time picker shows its footer, no themed list is cut in the widest languages, the Add button
// keeps its line, every week presentation shows its count, and the narrow week panel keeps its
// month readable.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startVesk } = require('./helpers/harness');

async function pick(page, selectId, value) {
  await page.click(`.custom-dropdown[data-select-id="${selectId}"] .cd-trigger`);
  await page.click(`.cd-menu.cd-open .cd-option[data-value="${value}"]`);
}

const overlaps = (a, b) => a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;

test('toasts stay clear of the form, at most three, clamped to a few lines', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'pt' } }) } });
  t.after(() => vesk.close());
  for (const viewport of [{ width: 1400, height: 900 }, { width: 800, height: 520 }]) {
    const page = await vesk.openReady();
    await page.setViewportSize(viewport);
    const before = await page.evaluate(() => S.tasks.length);
    const names = ['Um', 'Dois', 'Três', 'x'.repeat(300)];
    for (const name of names) {
      await page.fill('#task-input', name);
      await page.click('#task-add-btn');
    }
    await page.waitForFunction((n) => S.tasks.length === n, before + 4);
    const boxes = await page.evaluate(() => {
      const r = (el) => { const b = el.getBoundingClientRect(); return { left: b.left, right: b.right, top: b.top, bottom: b.bottom, height: b.height }; };
      return {
        toasts: [...document.querySelectorAll('#toast-container .toast:not(.toast-leaving)')].map(r),
        controls: [...document.querySelectorAll('#task-form input:not([type=hidden]), #task-form button, #task-form .cd-trigger')].filter((e) => e.getClientRects().length).map(r),
        lineHeight: parseFloat(getComputedStyle(document.querySelector('#toast-container .toast:last-child .toast-msg')).lineHeight),
        lastMsg: r(document.querySelector('#toast-container .toast:last-child .toast-msg')),
      };
    });
    assert.ok(boxes.toasts.length <= 3, `${boxes.toasts.length} toasts on screen`);
    for (const toast of boxes.toasts) {
      for (const c of boxes.controls) assert.ok(!overlaps(toast, c), `a toast covers a form control at ${JSON.stringify(viewport)}`);
    }
    assert.ok(boxes.lastMsg.height <= boxes.lineHeight * 3 + 1, `a long name gives ${boxes.lastMsg.height}px of message`);
    // A fifth add right away still adds: the click reaches the Add button, not a toast.
    await page.fill('#task-input', 'Cinco');
    await page.click('#task-add-btn');
    await page.waitForFunction((n) => S.tasks.length === n, before + 5);
    await page.close();
  }
});

test('the time picker shows its footer and takes one Tab stop per column', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'fr' } }) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  for (const viewport of [{ width: 1400, height: 900 }, { width: 800, height: 520 }]) {
    await page.setViewportSize(viewport);
    await page.click('#task-time-trigger');
    const fit = await page.evaluate(() => {
      const pop = document.querySelector('.time-picker').getBoundingClientRect();
      return ['.tp-clear', '.tp-ok', '.tp-alert-btn'].map((sel) => {
        const b = document.querySelector('.time-picker ' + sel).getBoundingClientRect();
        return { sel, inside: b.top >= pop.top && b.bottom <= pop.bottom + 0.5 && b.bottom <= innerHeight };
      });
    });
    for (const f of fit) assert.ok(f.inside, `${f.sel} is cut off at ${JSON.stringify(viewport)}`);
    await page.keyboard.press('Escape');
  }
  // Keyboard: the chosen hour, the chosen minute, the two alert buttons, Clear, OK.
  await page.setViewportSize({ width: 1400, height: 900 });
  await page.focus('#task-time-trigger');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.time-picker');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-hh')), '09');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await page.inputValue('#task-time'), '11:00', 'the arrows choose within the column');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('data-mm')), '00');
  await page.keyboard.press('End');
  let tabs = 0;
  while (!(await page.evaluate(() => document.activeElement.classList.contains('tp-ok'))) && tabs < 10) {
    await page.keyboard.press('Tab');
    tabs++;
  }
  assert.equal(tabs, 4, 'alert type (2), Clear time, OK');
  await page.keyboard.press('Enter');
  assert.equal(await page.inputValue('#task-time'), '11:59');
  // The chosen entry is not covered by a scroll bar: the lists show none.
  await page.click('#task-time-trigger');
  const bars = await page.$$eval('.tp-col-list', (ls) => ls.map((l) => l.offsetWidth - l.clientWidth - 0));
  assert.deepEqual(bars, [0, 0]);
});

test('no themed list cuts its longest option in any language, and Add keeps its line', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': '{}' } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  for (const lang of ['pt', 'en', 'es', 'fr']) {
    await page.evaluate((l) => changeLanguage(l), lang);
    for (const recur of ['once', 'specific', 'monthly', 'yearly']) {
      await pick(page, 'task-recur', recur);
      const cut = await page.evaluate(() => {
        const out = [];
        for (const box of document.querySelectorAll('#task-form .custom-dropdown, #week-nav .custom-dropdown')) {
          const sel = box.querySelector('select');
          const label = box.querySelector('.cd-label');
          for (const opt of sel.options) {
            label.textContent = opt.textContent;
            if (label.scrollWidth > label.clientWidth + 1) out.push(sel.id + ': ' + opt.textContent);
          }
          label.textContent = sel.options[sel.selectedIndex].textContent;
        }
        const add = document.getElementById('task-add-btn').getBoundingClientRect();
        const others = [...document.querySelectorAll('#task-add-row .cd-trigger, #task-time-trigger')].map((e) => e.getBoundingClientRect());
        const alone = !others.some((o) => Math.abs(o.top - add.top) < 4);
        return { out, alone };
      });
      assert.deepEqual(cut.out, [], `${lang} ${recur}`);
      if (recur === 'once') {
        // The open menus too: no row is cut.
        for (const id of ['task-recur', 'task-mins', 'task-category', 'task-priority', 'inp-goal']) {
          await page.click(`.custom-dropdown[data-select-id="${id}"] .cd-trigger`);
          const rows = await page.$$eval('.cd-menu.cd-open .cd-option', (els) => els.filter((e) => e.scrollWidth > e.clientWidth + 1).map((e) => e.textContent));
          assert.deepEqual(rows, [], `${lang} ${id} menu`);
          await page.keyboard.press('Escape');
        }
      }
      assert.equal(cut.alone, false, `the Add button is alone on its line (${lang}, ${recur})`);
    }
  }
  // The narrowest week panel still shows the month and the year in full.
  await page.evaluate(() => { document.getElementById('week-panel').style.width = '260px'; });
  for (const lang of ['fr', 'pt']) {
    await page.evaluate((l) => changeLanguage(l), lang);
    const labels = await page.$$eval('#week-nav .cd-label', (ls) => ls.map((l) => ({ text: l.textContent, w: l.clientWidth, need: l.scrollWidth })));
    for (const l of labels) assert.ok(l.w > 0 && l.need <= l.w + 1, `${lang}: "${l.text}" shown in ${l.w}px`);
  }
});

test('the highlighted option reads at 4.5:1 or more in all 30 themes, selected or not', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': '{}' } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  const themes = await page.evaluate(() => Object.keys(THEME_PALETTES));
  assert.equal(themes.length, 30);
  const worst = [];
  for (const theme of themes) {
    await page.evaluate((id) => { settings.theme = id; applyTheme(id); }, theme);
    await page.click('.custom-dropdown[data-select-id="task-priority"] .cd-trigger');
    // The selected row highlighted, then a row that is not selected.
    for (const step of ['', 'ArrowDown']) {
      if (step) await page.keyboard.press(step);
      const ratio = await page.evaluate(() => {
        const row = document.querySelector('.cd-menu.cd-open .cd-option.cd-active');
        const rgb = (c) => c.match(/[\d.]+/g).map(Number);
        const hex = (c) => '#' + rgb(c).slice(0, 3).map((n) => Math.round(n).toString(16).padStart(2, '0')).join('');
        const menu = rgb(getComputedStyle(row.parentElement).backgroundColor);
        const own = rgb(getComputedStyle(row).backgroundColor);
        const a = own.length > 3 ? own[3] : 1;
        const bg = '#' + [0, 1, 2].map((i) => Math.round(own[i] * a + menu[i] * (1 - a)).toString(16).padStart(2, '0')).join('');
        return contrastRatio(hex(getComputedStyle(row).color), bg);
      });
      worst.push([theme + (step ? '' : ' (selected)'), ratio]);
    }
    await page.keyboard.press('Escape');
  }
  const failing = worst.filter(([, r]) => r < 4.5).map(([id, r]) => id + ' ' + r.toFixed(2));
  assert.deepEqual(failing, []);
});

test('every week presentation shows its count; a full-view name is cut last', async (t) => {
  const day = (n) => { const d = new Date(); d.setDate(d.getDate() + n); return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); };
  const tasks = [{ id: '1', name: 'Prepare the slides for the Thursday review', recur: 'daily', createdAt: '2020-01-01', mins: 45, scheduledTime: '10:00', category: 'work' },
    { id: '2', name: 'Done', date: day(0), completions: { [day(0)]: true } }];
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'fr' }, sv_state: { tasks } }) } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  for (const mode of ['count', 'clean', 'compact', 'full']) {
    await page.evaluate((m) => { settings.weekView = m; renderWeekGrid(); }, mode);
    const count = await page.$eval(`#dc-${day(0)} .dc-count`, (el) => ({ text: el.textContent, shown: el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden' }));
    assert.deepEqual(count, { text: '1/2', shown: true }, mode);
  }
  // In the full view the name gets its room before the time, recurrence and duration do.
  // Any day but today (yesterday is in the week before on a Monday): only the daily task there.
  const widths = await page.$eval('.day-card:not(.is-today) .wk-full-item', (row) => ({
    name: row.querySelector('.wk-name').scrollWidth - row.querySelector('.wk-name').clientWidth,
    meta: [...row.querySelectorAll('.wk-meta')].map((m) => m.clientWidth),
  }));
  assert.ok(widths.name <= 1 || widths.meta.every((w) => w === 0), `name cut by ${widths.name}px while the badges take ${widths.meta}`);
});

test('the highlighted option of a list stands out at 3:1 or more', async (t) => {
  const vesk = await startVesk({ files: { 'vesk-data.json': '{}' } });
  t.after(() => vesk.close());
  const page = await vesk.openReady();
  await page.click('.custom-dropdown[data-select-id="task-priority"] .cd-trigger');
  await page.keyboard.press('ArrowDown');
  const ratio = await page.evaluate(() => {
    const row = document.querySelector('.cd-menu.cd-open .cd-option.cd-active');
    const ring = getComputedStyle(row).boxShadow.match(/rgba?\([^)]*\)/)[0];
    const menu = getComputedStyle(row.parentElement).backgroundColor;
    const hex = (c) => '#' + c.match(/\d+/g).slice(0, 3).map((n) => Number(n).toString(16).padStart(2, '0')).join('');
    return contrastRatio(hex(ring), hex(menu));
  });
  assert.ok(ratio >= 3, `indicator ${ratio.toFixed(2)}:1`);
});
