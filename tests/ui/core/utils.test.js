'use strict';
// Date keys, weeks (including across a daylight-saving change), durations and escaping.
// Lisbon moves its clocks on the last Sundays of March and October.
process.env.TZ = 'Europe/Lisbon';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn, fixNow } = require('../helpers/load-ui');

/** i18n, catalogs and utils, with "now" fixed at `nowIso` (local time) and optional settings. */
function page({ nowIso = '2025-03-09T10:00:00', lang = 'en', settings } = {}) {
  const { window } = loadUi({
    only: (src) => src.includes('i18n.js') || src.includes('core/events.js') || src.includes('locales/') || src.includes('utils.js'),
    beforeScripts(w) {
      fixNow(w, nowIso);
      if (settings) w.settings = settings;
    },
  });
  evalIn(window, `activateLocale(${JSON.stringify(lang)})`);
  // The state module, left out here, normally hands utils its preference.
  evalIn(window, 'setFirstDayOfWeekReader(() => globalThis.settings && globalThis.settings.firstDayOfWeek)');
  return (code) => evalIn(window, code);
}

function weekKeys(run, offset, extra = '') {
  return [...run(`${extra}; getWeekDays(${offset}).map(fmtDate)`)];
}

test('the system zone is the one the test runs in', () => {
  const run = page();
  assert.equal(run('getSystemTimezone()'), 'Europe/Lisbon');
  assert.equal(run('getAppTimezone()'), 'Europe/Lisbon');
});

test('fmtDate and today write local DateKeys', () => {
  const run = page({ nowIso: '2025-03-05T23:59:00' });
  assert.equal(run('fmtDate(new Date(2025, 2, 5))'), '2025-03-05');
  assert.equal(run('today()'), '2025-03-05');
  assert.equal(run('fmtDate(new Date(2025, 11, 31, 23, 59))'), '2025-12-31');
  assert.equal(run('(() => { const d = new Date(2025, 0, 1); d.setFullYear(987); return fmtDate(d); })()'), '987-01-01');
});

test('a Sunday: the week runs Monday to that Sunday, or starts on it', () => {
  const run = page({ nowIso: '2025-03-09T08:00:00' });
  assert.deepEqual(weekKeys(run, 0), ['2025-03-03', '2025-03-04', '2025-03-05', '2025-03-06', '2025-03-07', '2025-03-08', '2025-03-09']);
  for (const first of ['"sun"', '0', '"0"']) {
    const keys = weekKeys(run, 0, `globalThis.settings = { firstDayOfWeek: ${first} }`);
    assert.equal(keys[0], '2025-03-09', `firstDayOfWeek ${first}`);
  }
  assert.equal(weekKeys(run, 0, 'globalThis.settings = { firstDayOfWeek: "mon" }')[0], '2025-03-03');
  assert.equal(weekKeys(run, 1, 'globalThis.settings = {}')[0], '2025-03-10');
  assert.equal(weekKeys(run, -1)[0], '2025-02-24');
});

test('every day of the week sits at 12:00', () => {
  const run = page();
  assert.deepEqual([...run('getWeekDays(0).map((d) => d.getHours() * 60 + d.getMinutes())')], [720, 720, 720, 720, 720, 720, 720]);
});

test('offsets that are not safe whole numbers up to 2600 give the current week', () => {
  const run = page({ nowIso: '2025-03-12T09:00:00' });
  const current = weekKeys(run, 0);
  for (const bad of ['2601', '-2601', '1.5', '"abc"', 'NaN', 'Infinity', 'undefined', 'null', '9007199254740993']) {
    assert.deepEqual(weekKeys(run, bad), current, `offset ${bad}`);
  }
  assert.equal(weekKeys(run, '"2"')[0], '2025-03-24', 'a numeric text counts');
  assert.equal(weekKeys(run, 2600)[0], run('fmtDate(new Date(2025, 2, 10 + 7 * 2600))'));
});

test('across a daylight-saving change the seven days are consecutive calendar days', () => {
  const expectSpring = ['2025-03-24', '2025-03-25', '2025-03-26', '2025-03-27', '2025-03-28', '2025-03-29', '2025-03-30'];
  // From inside the week, and from the week before through the offset.
  assert.deepEqual(weekKeys(page({ nowIso: '2025-03-30T20:00:00' }), 0), expectSpring);
  const before = page({ nowIso: '2025-03-20T12:00:00' });
  assert.deepEqual(weekKeys(before, 1), expectSpring);
  assert.deepEqual([...before('getWeekDays(1).map((d) => d.getHours())')], [12, 12, 12, 12, 12, 12, 12]);
  const autumn = weekKeys(page({ nowIso: '2025-10-26T23:30:00' }), 0, 'globalThis.settings = { firstDayOfWeek: "sun" }');
  assert.deepEqual(autumn, ['2025-10-26', '2025-10-27', '2025-10-28', '2025-10-29', '2025-10-30', '2025-10-31', '2025-11-01']);
  // Many weeks away, across several changes.
  const far = weekKeys(page({ nowIso: '2025-03-30T01:30:00' }), 52);
  assert.deepEqual(far, ['2026-03-23', '2026-03-24', '2026-03-25', '2026-03-26', '2026-03-27', '2026-03-28', '2026-03-29']);
});

test('fmtMins', () => {
  const run = page();
  const cases = [[0, '0m'], [1, '1m'], [45, '45m'], [59, '59m'], [60, '1h'], [61, '1h 1m'], [90, '1h 30m'], [120, '2h'], [600, '10h']];
  for (const [mins, text] of cases) assert.equal(run(`fmtMins(${mins})`), text, String(mins));
});

test('fmtDurationFromSecs in English and Portuguese', () => {
  const en = page();
  const cases = [
    [3601, '1 hour 1 sec'], [3660, '1 hour 1 min'], [3661, '1 hour 1 min'], [59.6, '1 min'], [59.4, '59 sec'],
    [0, '0 sec'], [-12, '0 sec'], [125, '2 min 5 sec'], [120, '2 min'], [7200, '2 hours'], [7260, '2 hours 1 min'], ['"x"', '0 sec'],
  ];
  for (const [secs, text] of cases) assert.equal(en(`fmtDurationFromSecs(${secs})`), text, String(secs));
  const pt = page({ lang: 'pt' });
  assert.equal(pt('fmtDurationFromSecs(3601)'), '1 hora 1 s');
  assert.equal(pt('fmtDurationFromSecs(7265)'), '2 horas 1 min');
});

test('getDaysShort follows the active language, Sunday first', () => {
  assert.deepEqual([...page()('getDaysShort()')], ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']);
  assert.deepEqual([...page({ lang: 'pt' })('getDaysShort()')], ['Dom', 'Seg', 'Ter', 'Qua', 'Qui', 'Sex', 'Sáb']);
});

test('escHtml and escAttr', () => {
  const run = page();
  const cases = [
    ['escHtml(0)', ''], ['escHtml(null)', ''], ['escHtml(undefined)', ''], ['escHtml(false)', ''], ['escHtml(5)', '5'],
    ['escHtml(\'<a href="x">y</a>\')', '&lt;a href=&quot;x&quot;&gt;y&lt;/a&gt;'],
    ['escHtml("&lt;")', '&amp;lt;'],
    ['escHtml("it\'s")', "it's"],
    ['escAttr("it\'s <b>")', 'it&#39;s &lt;b&gt;'],
    ['escAttr(0)', ''],
  ];
  for (const [code, expected] of cases) assert.equal(run(code), expected, code);
});

test('patchKeyedChildren reaches the new order keeping unchanged rows and moving as few as it can', () => {
  const run = page();
  // [rows before, rows after, rows moved]; a row is "key" (markup = key) or "key*" (changed markup).
  const cases = [
    ['a b c d e', 'b c d e a', 1],
    ['a b c d e', 'e a b c d', 1],
    ['a b c d e', 'a c b d e', 1],
    ['a b c d e', 'e d c b a', 4],
    ['a b c d e', 'a b c d e', 0],
    ['a b c d e', 'a c e', 0],
    ['a b c', 'x a y b z c', 0],
    ['a b c d', 'd c* b a', 3], // c is kept, brought to its new text in place
    ['', 'a b', 0],
    ['a b', '', 0],
  ];
  for (const [before, after, moves] of cases) {
    const out = JSON.parse(run(`(() => {
      const box = document.createElement('div');
      const rows = (list) => list.split(' ').filter(Boolean).map((k) => ({ key: k.replace('*', ''), html: '<p>' + k + '</p>' }));
      patchKeyedChildren(box, rows(${JSON.stringify(before)}));
      const old = new Map(Array.from(box.children).map((el) => [el.textContent, el]));
      let moved = 0;
      const insert = box.insertBefore.bind(box);
      box.insertBefore = (node, ref) => { if (node.parentNode === box) moved++; return insert(node, ref); };
      patchKeyedChildren(box, rows(${JSON.stringify(after)}));
      const kept = Array.from(box.children).filter((el) => old.get(el.textContent) === el).map((el) => el.textContent);
      return JSON.stringify({ order: Array.from(box.children).map((el) => el.textContent).join(' '), moved, kept: kept.join(' ') });
    })()`));
    const label = before + ' -> ' + after;
    assert.equal(out.order, after, label);
    assert.equal(out.moved, moves, label + ': moves');
    const unchanged = after.split(' ').filter((k) => k && !k.endsWith('*') && before.split(' ').includes(k));
    assert.equal(out.kept, unchanged.join(' '), label + ': kept rows');
  }
});

test('patchKeyedChildren brings a changed row up to date in place, keeping the focus and typed text', () => {
  const run = page();
  const out = JSON.parse(run(`(() => {
    const box = document.createElement('div');
    document.body.appendChild(box);
    const row = (cls, label, extra) => '<div class="row ' + cls + '" data-k="1"><button title="' + label + '">' + label + '</button><input class="sub">' + (extra || '') + '</div>';
    patchKeyedChildren(box, [{ key: 'a', html: row('open', 'Tick') }, { key: 'b', html: row('open', 'Other', '<b>x</b><i>y</i>') }, { key: 'c', html: '<p>c</p>' }]);
    const first = box.children[0];
    const second = box.children[1];
    const third = box.children[2];
    first.querySelector('button').focus();
    first.querySelector('input').value = 'typed';
    first.setAttribute('data-stale', 'x');
    patchKeyedChildren(box, [{ key: 'a', html: row('done', 'Untick') }, { key: 'b', html: row('open', 'Other', '<em>new</em>') }, { key: 'c', html: '<div>c</div>' }]);
    return JSON.stringify({
      kept: box.children[0] === first,
      cls: first.className,
      title: first.querySelector('button').title,
      text: first.querySelector('button').textContent,
      stale: first.hasAttribute('data-stale'),
      focused: document.activeElement === first.querySelector('button'),
      typed: first.querySelector('input').value,
      reshaped: box.children[1] === second && second.innerHTML === '<button title="Other">Other</button><input class="sub"><em>new</em>',
      retagged: box.children[2] !== third && box.children[2].outerHTML === '<div>c</div>',
    });
  })()`));
  assert.deepEqual(out, { kept: true, cls: 'row done', title: 'Untick', text: 'Untick', stale: false, focused: true, typed: 'typed', reshaped: true, retagged: true });
});
