'use strict';
// The spell checker and the context menu in headless Chromium (vesk-serve). First, Portuguese
// checks of 400 distinct misspellings (each scans the vocabulary with the edit distance) against
// the same words answered again from the cache. Then opening the note editor's context menu on a
// misspelt word against a baseline that builds and removes the same number of plain buttons.
// Prints medians and ratios.
const { startVesk } = require('../tests/e2e/helpers/harness');

async function main() {
  const vesk = await startVesk({ files: { 'vesk-data.json': JSON.stringify({ sv_settings: { language: 'pt' } }) } });
  try {
    const page = await vesk.openReady();
    const r = await page.evaluate(() => {
      const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
      const base = ['trabalhu', 'calendariu', 'reuniaum', 'tarefax', 'semanna', 'projetu', 'importantee', 'definisoes'];
      const words = [];
      for (let i = 0; words.length < 400; i++) words.push(base[i % base.length] + String.fromCharCode(97 + Math.floor(i / base.length) % 26) + (i >= 208 ? 'z' : ''));
      // Timed in batches: a cached answer is far below the clock's resolution.
      const batch = (list) => {
        const t0 = performance.now();
        for (const w of list) VeskSpell.getSuggestions(w);
        return (performance.now() - t0) / list.length;
      };
      const fresh = batch(words);
      const cached = median([batch(words), batch(words), batch(words)]);
      setView('notes');
      const editor = document.getElementById('month-note-editor');
      editor.innerHTML = '<p>Uma informacao importante</p>';
      const p = editor.querySelector('p');
      const rect = p.getBoundingClientRect();
      const opens = [];
      let rows = 0;
      for (let i = 0; i < 30; i++) {
        const t0 = performance.now();
        p.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: rect.left + 40, clientY: rect.top + rect.height / 2 }));
        const menu = document.querySelector('.vesk-context-menu');
        void menu.offsetHeight;
        opens.push(performance.now() - t0);
        rows = menu.querySelectorAll('button').length;
        closeContextMenu();
      }
      const plain = [];
      for (let i = 0; i < 30; i++) {
        const t0 = performance.now();
        const box = document.createElement('div');
        for (let k = 0; k < rows; k++) {
          const b = document.createElement('button');
          b.textContent = 'Item ' + k;
          box.appendChild(b);
        }
        document.body.appendChild(box);
        void box.offsetHeight;
        plain.push(performance.now() - t0);
        box.remove();
      }
      return { fresh, cached, open: median(opens), plain: median(plain), rows };
    });
    const ratio = (a, b) => (b > 0 ? (a / b).toFixed(1) : 'n/a');
    console.log(`spell check, uncached: ${r.fresh.toFixed(3)} ms per word; from the cache: ${r.cached.toFixed(4)} ms (ratio ${ratio(r.fresh, r.cached)})`);
    console.log(`note editor menu (${r.rows} buttons): ${r.open.toFixed(2)} ms to open; plain buttons: ${r.plain.toFixed(2)} ms (ratio ${ratio(r.open, r.plain)})`);
  } finally {
    await vesk.close();
  }
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 1;
});
