'use strict';
// Day notes in headless Chromium (vesk-serve): typing latency (from the input event to the next
// frame) in a 200 KB note against a 2 KB note, and opening and autosaving a 1 MB note against a
// 2 KB note, all in the same run. Prints medians and ratios.
const { startVesk } = require('../tests/e2e/helpers/harness');

const KEYS = 40;
const SAVES = 5;

function noteOf(bytes) {
  const block = '<h2>Section</h2><p>Some <b>bold</b> text, <span style="color: rgb(239, 68, 68);">red</span> and a '
    + '<a href="https://example.org">link</a>.</p><ul class="note-checklist"><li class="note-todo-item"><span class="note-checkbox"></span>item</li></ul>'
    + '<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>';
  let out = '';
  while (out.length < bytes) out += block;
  return out;
}

function median(values) {
  const s = values.slice().sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

async function typing(page, html) {
  await page.evaluate((h) => {
    S.monthNotes[S.selectedNoteDate] = h;
    document.getElementById('month-note-editor').blur();
    renderMonthNotes();
  }, html);
  await page.click('#month-note-editor');
  await page.keyboard.press('Control+End');
  const times = [];
  for (let i = 0; i < KEYS; i++) {
    await page.evaluate(() => {
      const ed = document.getElementById('month-note-editor');
      window.__lat = new Promise((resolve) => {
        ed.addEventListener('input', () => {
          const t0 = performance.now();
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
        }, { once: true });
      });
    });
    await page.keyboard.type('a');
    times.push(await page.evaluate(() => window.__lat));
  }
  await page.evaluate(() => flushNoteSave());
  return median(times);
}

// Opening the day sanitises the stored note (everything entering the editor passes the
// sanitiser); each autosave after an edit is then timed: a letter added to a paragraph in the
// middle of the note, then saveSelectedNote() and flushNoteSave().
async function saving(page, html) {
  return page.evaluate(({ h, runs }) => {
    const ed = document.getElementById('month-note-editor');
    S.monthNotes[S.selectedNoteDate] = h;
    ed.blur();
    const t0 = performance.now();
    renderMonthNotes();
    const open = performance.now() - t0;
    ed.focus();
    const paragraphs = ed.querySelectorAll('p');
    const times = [];
    for (let i = 0; i < runs; i++) {
      const p = paragraphs[(Math.floor(paragraphs.length / 2) + i) % paragraphs.length];
      p.firstChild.appendData('x');
      const t1 = performance.now();
      saveSelectedNote();
      flushNoteSave();
      times.push(performance.now() - t1);
    }
    times.sort((a, b) => a - b);
    return { open, save: times[Math.floor(times.length / 2)] };
  }, { h: html, runs: SAVES });
}

(async () => {
  const vesk = await startVesk();
  try {
    const page = await vesk.openReady();
    await page.click('#nav-notes');
    await page.waitForSelector('#month-note-editor');
    const small = noteOf(2 * 1024);
    const typeSmall = await typing(page, small);
    const typeBig = await typing(page, noteOf(200 * 1024));
    const saveSmall = await saving(page, small);
    const saveBig = await saving(page, noteOf(1024 * 1024));
    console.log(`typing, input to next frame: 2 KB note ${typeSmall.toFixed(2)} ms, 200 KB note ${typeBig.toFixed(2)} ms (median of ${KEYS}), ratio ${(typeBig / typeSmall).toFixed(2)}`);
    console.log(`opening the day (whole note through the sanitiser): 2 KB note ${saveSmall.open.toFixed(2)} ms, 1 MB note ${saveBig.open.toFixed(2)} ms, ratio ${(saveBig.open / saveSmall.open).toFixed(1)}`);
    console.log(`autosave after an edit (sanitiser on what changed): 2 KB note ${saveSmall.save.toFixed(2)} ms, 1 MB note ${saveBig.save.toFixed(2)} ms (median of ${SAVES}), ratio ${(saveBig.save / saveSmall.save).toFixed(1)}`);
  } finally {
    await vesk.close();
  }
})();
