'use strict';
// General-note search as the user types, in headless Chromium (vesk-serve): 2,000 notes of about
// 5 KB each; each keystroke redraws the list through the real search field. The baseline, in the
// same page and run, is a plain lower-case `includes` over the same texts with no drawing at all.
// Prints medians per keystroke and the ratio; the first drawing (which builds the search index) is
// printed apart.
const { startVesk } = require('../tests/e2e/helpers/harness');

const NOTES = 2000;
const QUERY = 'passaporte azul';

async function main() {
  const vesk = await startVesk();
  try {
    const page = await vesk.openReady();
    const result = await page.evaluate(({ count, query }) => {
      const words = ['mesa', 'livro', 'janela', 'rio', 'tarde', 'cidade', 'ponte', 'caderno', 'vento', 'luz'];
      const notes = [];
      for (let i = 0; i < count; i++) {
        let html = '';
        while (html.length < 5000) {
          const w = words[(html.length + i) % words.length];
          html += '<p>Nota ' + i + ' com <b>' + w + '</b> e mais texto sobre ' + w + ' ao fim da tarde.</p>';
        }
        if (i % 97 === 0) html += '<p>Levar o passaporte azul</p>';
        notes.push({ id: 'n' + i, title: 'Nota ' + i, html, pinned: i % 50 === 0, updatedAt: 1700000000000 + i });
      }
      S.generalNotes = notes;
      const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
      let t0 = performance.now();
      openGeneralNotes();
      const first = performance.now() - t0;
      const field = document.getElementById('general-notes-search');
      const typed = [];
      for (let round = 0; round < 3; round++) {
        for (let k = 1; k <= query.length; k++) {
          field.value = query.slice(0, k);
          t0 = performance.now();
          field.dispatchEvent(new Event('input', { bubbles: true }));
          typed.push(performance.now() - t0);
        }
        field.value = '';
        field.dispatchEvent(new Event('input', { bubbles: true }));
      }
      const shown = document.querySelectorAll('#general-notes-list .general-note-card').length;
      const texts = notes.map((n) => n.title + ' ' + n.html);
      const plain = [];
      let hits = 0;
      for (let round = 0; round < 3; round++) {
        for (let k = 1; k <= query.length; k++) {
          const q = query.slice(0, k).toLowerCase();
          t0 = performance.now();
          hits = texts.filter((s) => s.toLowerCase().includes(q)).length;
          plain.push(performance.now() - t0);
        }
      }
      field.value = query;
      field.dispatchEvent(new Event('input', { bubbles: true }));
      const found = document.querySelectorAll('#general-notes-list .general-note-card').length;
      return { first, typed: median(typed), plain: median(plain), shown, found, hits };
    }, { count: NOTES, query: QUERY });
    console.log(`general notes: ${NOTES} notes of ~5 KB, query "${QUERY}" typed one letter at a time`);
    console.log(`  first drawing (builds the index): ${result.first.toFixed(1)} ms, ${result.shown} cards`);
    console.log(`  search + redraw per keystroke (median): ${result.typed.toFixed(2)} ms, ${result.found} found`);
    console.log(`  plain includes per keystroke (median, no drawing): ${result.plain.toFixed(2)} ms, ${result.hits} found`);
    console.log(`  ratio search/includes: ${(result.typed / result.plain).toFixed(2)}x`);
  } finally {
    await vesk.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
