'use strict';
// Dates typed in each language's pattern: reading them back into a DateKey (or saying why not),
// writing a DateKey in the pattern, the arrow-key step and the weeks of the small calendar.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const load = () => import(pathToFileURL(path.resolve(__dirname, '../../../ui/modules/controls/date-text.js')).href);
const PATTERNS = { pt: 'dd/mm/aaaa', en: 'mm/dd/yyyy', es: 'dd/mm/aaaa', fr: 'jj/mm/aaaa' };

test('each language writes 5 March 2025 in its own order and reads it back', async () => {
  const { formatDateText, parseDateText } = await load();
  const written = { pt: '05/03/2025', en: '03/05/2025', es: '05/03/2025', fr: '05/03/2025' };
  for (const [lang, pattern] of Object.entries(PATTERNS)) {
    assert.equal(formatDateText('2025-03-05', pattern), written[lang], lang);
    assert.deepEqual(parseDateText(written[lang], pattern), { key: '2025-03-05' }, lang);
  }
  assert.equal(formatDateText('2025-02-30', PATTERNS.pt), '', 'not a day: nothing to show');
  assert.equal(formatDateText('', PATTERNS.en), '');
});

test('typed text: what is read, and why the rest is refused', async () => {
  const { parseDateText } = await load();
  const cases = [
    // language, text, answer
    ['pt', '5/3/2025', { key: '2025-03-05' }],
    ['en', '3/5/2025', { key: '2025-03-05' }],
    ['fr', '05.03.2025', { key: '2025-03-05' }],
    ['es', '05-03-2025', { key: '2025-03-05' }],
    ['pt', ' 05 03 2025 ', { key: '2025-03-05' }],
    ['pt', '05032025', { key: '2025-03-05' }],
    ['en', '03052025', { key: '2025-03-05' }],
    ['en', '2025-03-05', { key: '2025-03-05' }, 'a DateKey is read in any language'],
    ['pt', '', { key: '' }],
    ['pt', '29/02/2024', { key: '2024-02-29' }, 'leap day'],
    ['pt', '29/02/2025', { error: 'day' }],
    ['en', '02/30/2025', { error: 'day' }],
    ['pt', '31/04/2025', { error: 'day' }],
    ['en', '13/01/2025', { error: 'day' }, 'no month 13: the day-first reading is not guessed'],
    ['pt', '00/01/2025', { error: 'day' }],
    ['pt', '05/03/25', { error: 'format' }, 'the year has four digits'],
    ['pt', '05/03', { error: 'format' }],
    ['pt', 'amanhã', { error: 'format' }],
    ['pt', '5/3/2025/1', { error: 'format' }],
    ['pt', '123/3/2025', { error: 'format' }],
    ['pt', '05/03/0999', { error: 'day' }],
  ];
  for (const [lang, text, want] of cases) {
    assert.deepEqual(parseDateText(text, PATTERNS[lang]), want, lang + ' ' + JSON.stringify(text));
  }
});

test('the arrow keys step the part under the caret, keeping a real day', async () => {
  const { partAtCaret, stepDateKey } = await load();
  assert.equal(partAtCaret('05/03/2025', 1, PATTERNS.pt), 'd');
  assert.equal(partAtCaret('05/03/2025', 4, PATTERNS.pt), 'm');
  assert.equal(partAtCaret('03/05/2025', 1, PATTERNS.en), 'm');
  assert.equal(partAtCaret('03/05/2025', 9, PATTERNS.en), 'y');
  const steps = [
    ['2025-03-31', 'd', 1, '2025-04-01'],
    ['2025-01-01', 'd', -1, '2024-12-31'],
    ['2025-01-31', 'm', 1, '2025-02-28'],
    ['2025-12-15', 'm', 1, '2026-01-15'],
    ['2025-01-15', 'm', -1, '2024-12-15'],
    ['2024-02-29', 'y', 1, '2025-02-28'],
    ['9999-12-31', 'd', 1, '9999-12-31'],
  ];
  for (const [key, part, delta, want] of steps) assert.equal(stepDateKey(key, part, delta), want, key + ' ' + part + delta);
});

test('the calendar weeks start on Monday or Sunday and hold every day once', async () => {
  const { monthWeeks } = await load();
  const monday = monthWeeks(2025, 6, false); // 1 June 2025 is a Sunday
  assert.deepEqual(monday[0], [null, null, null, null, null, null, '2025-06-01']);
  const sunday = monthWeeks(2025, 6, true);
  assert.equal(sunday[0][0], '2025-06-01');
  for (const weeks of [monday, sunday]) {
    assert.equal(weeks.flat().filter(Boolean).length, 30);
    assert.ok(weeks.every((w) => w.length === 7));
  }
});
