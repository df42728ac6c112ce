'use strict';
// The backup document's validation: hostile and malformed documents are refused with one clear
// text before anything reads them deeply; valid edge cases pass, offsets normalised.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn } = require('../helpers/load-ui');

// The document's rules and the few helpers they use (texts, today's date).
const { window } = loadUi({ only: (src) => /modules\/backup\/backup-data\.js|modules\/core\/(i18n|utils|events)\.js|locales\//.test(src) });
evalIn(window, 'activateLocale("en")');
const parseBackupText = evalIn(window, 'parseBackupText');
const validateBackupData = evalIn(window, 'validateBackupData');
const buildExportState = evalIn(window, 'buildExportState');

// Reads a backup text the way the import does.
const check = (text) => validateBackupData(parseBackupText(text));
const task = (extra) => Object.assign({ id: '1767000000000', name: 'Write report' }, extra);
const doc = (state, more) => JSON.stringify(Object.assign({ signature: 'VESK_BACKUP_V3', version: 3, state }, more));
const withTask = (extra) => doc({ tasks: [task(extra)] });

function nested(depth) {
  return '{"tasks":[],"x":' + '['.repeat(depth) + ']'.repeat(depth) + '}';
}

test('hostile and malformed documents are refused with their reason', () => {
  const manyValues = JSON.stringify({ tasks: [], filler: new Array(200000).fill(0) });
  const cases = [
    ['not JSON', '{tasks: [', /Invalid format/],
    ['an empty file', '', /Invalid format/],
    ['a top-level array', '[]', /Invalid format/],
    ['version 4', doc({ tasks: [] }, { version: 4 }), /Invalid format/],
    ['another signature', doc({ tasks: [] }, { signature: 'VESK_BACKUP_V2' }), /Invalid format/],
    ['__proto__ inside a task', '{"tasks":[{"id":"1","name":"a","__proto__":{"polluted":true}}]}', /Invalid format/],
    ['constructor in the settings', doc({ tasks: [] }, { settings: { constructor: 1 } }), /Invalid format/],
    ['nesting 10,000 deep', nested(10000), /Backup too complex/],
    ['nesting 81 deep', nested(81), /Backup too complex/],
    ['200,000 values', manyValues, /Backup too complex/],
    ['no task list', doc({ goals: [] }), /Invalid format/],
    ['a task id with a space', withTask({ id: 'a b' }), /Invalid format/],
    ['two tasks with one id', doc({ tasks: [task(), task()] }), /Invalid format/],
    ['a task without a name', doc({ tasks: [{ id: '1' }] }), /Invalid format/],
    ['the 30th of February', withTask({ date: '2026-02-30' }), /Invalid format/],
    ['a custom rule ending on the 30th of February', withTask({ customRecur: { end: '2026-02-30' } }), /Invalid format/],
    ['weekday 7', withTask({ days: [1, 7] }), /Invalid format/],
    ['a colour that is CSS', withTask({ color: 'url(x)' }), /Invalid format/],
    ['a script address as image', doc({ tasks: [], goals: [task({ image: 'javascript:alert(1)' })] }), /Invalid format/],
    ['an https image with a quote', doc({ tasks: [], goals: [task({ coverImage: 'https://a/"onerror' })] }), /Invalid format/],
    ['a sub-task with a bad id', withTask({ subtasks: [{ id: '', name: 'x' }] }), /Invalid format/],
    ['a negative session count', doc({ tasks: [], sessions: -1 }), /Invalid format/],
    ['a selected day that is no date', doc({ tasks: [], selectedDay: '13/12/2026' }), /Invalid format/],
    ['a notification without text', doc({ tasks: [], notifications: [{ title: 't' }] }), /Invalid format/],
    ['a notification type with markup', doc({ tasks: [], notifications: [{ title: 't', msg: 'm', type: '<b>' }] }), /Invalid format/],
    ['a general note pinned as text', doc({ tasks: [], generalNotes: [{ id: 'n1', title: '', html: '', pinned: 'yes', updatedAt: 1 }] }), /Invalid format/],
    ['a day note under a bad key', doc({ tasks: [], monthNotes: { '2026-13-01': 'x' } }), /Invalid format/],
    ['a focus record with no duration', doc({ tasks: [], focusHistory: [{ date: '2026-01-01' }] }), /Invalid format/],
    ['an unknown language', doc({ tasks: [] }, { settings: { language: 'de' } }), /Invalid format/],
    ['a volume of 10,001', doc({ tasks: [] }, { settings: { volume: 10001 } }), /Invalid format/],
    ['an empty category name', doc({ tasks: [] }, { settings: { customCategories: [''] } }), /Invalid format/],
    // Numbers bounded to what they mean.
    ['1e308 sessions', doc({ tasks: [] }).replace('"tasks":[]', '"tasks":[],"sessions":1e308'), /Invalid format/],
    ['half a session', doc({ tasks: [], sessionCount: 2.5 }), /Invalid format/],
    ['a focus total of a million years', doc({ tasks: [], totalFocusTime: 6e11 }), /Invalid format/],
    ['a focus session longer than a day', doc({ tasks: [], focusHistory: [{ date: '2026-01-01', duration: 1441 }] }), /Invalid format/],
    ['a note changed after the last day a date can hold', doc({ tasks: [], generalNotes: [{ id: 'n1', title: '', html: '', pinned: false, updatedAt: 1e300 }] }), /Invalid format/],
  ];
  for (const [name, text, reason] of cases) {
    assert.throws(() => check(text), reason, name);
  }
});

test('valid edge cases pass, and the offsets are normalised', () => {
  const bare = check('{"tasks":[{"id":"t1","name":"Only tasks"}]}');
  assert.deepEqual(Object.keys(bare), ['tasks']);

  const cases = [
    ['version as the signature text', doc({ tasks: [] }, { version: 'VESK_BACKUP_V3' })],
    ['version 1, no signature', JSON.stringify({ version: 1, tasks: [] })],
    ['a leap day', withTask({ date: '2024-02-29', deadline: '' })],
    ['an image as data', doc({ tasks: [], goals: [task({ image: 'data:image/PNG;base64,iVBO Rw0=' })] })],
    ['a four-digit colour and empty members', withTask({ color: '#abcd', category: '', goalId: null })],
    ['category objects and names', doc({ tasks: [] }, { settings: { customCategories: ['Work', { id: 'cat_1', name: 'Home' }] } })],
    ['nesting 80 deep', nested(80)],
  ];
  for (const [name, text] of cases) assert.doesNotThrow(() => check(text), name);

  const prefs = check(doc({ tasks: [] }, { settings: { volume: 900, customFontSize: 2, focusCycles: 40, focusWorkMins: 50 } })).settings;
  assert.deepEqual([prefs.volume, prefs.customFontSize, prefs.focusCycles, prefs.focusWorkMins], [100, 11, 12, 50]);

  const offsets = check(doc({ tasks: [], monthOffset: 5000, weekOffset: 12 })).state;
  assert.equal(offsets.monthOffset, 0);
  assert.equal(offsets.weekOffset, 12);
  assert.equal(check(doc({ tasks: [], weekOffset: '-3' })).state.weekOffset, -3);
});

test('an empty workspace exports every listed member with its default, and reads back', () => {
  const state = JSON.parse(JSON.stringify(buildExportState({})));
  for (const list of ['tasks', 'goals', 'focusHistory', 'generalNotes', 'routines', 'templates', 'notifications']) {
    assert.deepEqual(state[list], [], list);
  }
  assert.deepEqual([state.monthNotes, state.dayRatings], [{}, {}]);
  for (const n of ['sessions', 'totalFocusTime', 'weekOffset', 'monthOffset', 'sessionCount']) assert.equal(state[n], 0, n);
  assert.match(state.selectedNoteDate, /^\d{4}-\d{2}-\d{2}$/);
  assert.equal(state.selectedDay, null);
  assert.doesNotThrow(() => check(doc(state)));
});

test('the number of values allowed grows with the document, so a heavy workspace reads back', () => {
  // 150 habits ticked on 1,100 days each: 165,000 values, in about 3 MB.
  const completions = {};
  for (let i = 0; i < 1100; i++) completions[new Date(Date.UTC(2023, 0, 1 + i)).toISOString().slice(0, 10)] = true;
  const tasks = Array.from({ length: 150 }, (_, i) => task({ id: 'h' + i, completions }));
  assert.equal(check(doc({ tasks })).state.tasks.length, 150);
  // The same count packed two bytes a value is still refused.
  assert.throws(() => check(JSON.stringify({ tasks: [], filler: new Array(165000).fill(0) })), /Backup too complex/);
});

test('the sliced reading refuses and accepts what the whole reading does', async () => {
  const read = evalIn(window, 'readBackupDocument');
  const pauses = [];
  const pause = async (fraction) => { pauses.push(fraction); };
  const completions = {};
  for (let i = 0; i < 1100; i++) completions['k' + i] = true;
  const big = doc({ tasks: Array.from({ length: 150 }, (_, i) => task({ id: 'h' + i, completions })) });
  assert.equal((await read(big, pause)).state.tasks.length, 150);
  assert.ok(pauses.length > 2 && pauses.every((f, i) => f >= 0 && f <= 1 && (i === 0 || f >= pauses[i - 1])), 'progress only moves on');
  await assert.rejects(read('{"tasks":[{"id":"1","name":"a","__proto__":{}}]}', pause), /Invalid format/);
  await assert.rejects(read(nested(81), pause), /Backup too complex/);
  await assert.rejects(read(withTask({ date: '2026-02-30' }), pause), /Invalid format/);
});
