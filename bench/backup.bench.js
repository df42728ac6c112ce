'use strict';
// validateBackupData and mergeBackups on two 10 MB workspaces (a desk copy and a phone copy that
// renamed, added and completed some records), and the reading of a 60 MB backup file (the
// largest workspace with its images, indented as exported), against JSON.parse of the same bytes
// in the same run. The reading runs in a worker in the page; what the page's thread still does is
// take the checked document back piece by piece: the longest of those steps is reported.
const v8 = require('node:v8');

const RUNS = 15;

(async () => {
const { validateBackupData, parseBackupText, backupPieces, joinBackupPiece } = await import('../ui/modules/backup/backup-data.js');
const { mergeBackups } = await import('../ui/modules/backup/backup-merge.js');

// A workspace of about 10 MB: most of its bytes are
// note markup, as in a real one.
function workspace(seed, phone) {
  const day = (n) => new Date(Date.UTC(2025, 0, 1 + n)).toISOString().slice(0, 10);
  const tasks = [];
  for (let i = 0; i < 2500; i++) {
    const renamed = phone && i % 10 === 0;
    tasks.push({
      id: String(1735000000000 + i), name: (renamed ? 'Phone task ' : 'Task ') + i, date: day(i % 700), recur: 'once',
      mins: 30, priority: 'normal', category: ['work', 'study', 'personal'][i % 3], notes: 'Notes of task ' + i,
      completions: i % 4 ? {} : { [day(i % 700)]: true }, subtasks: [{ id: 'st_' + i, name: 'Sub ' + i, done: phone && i % 7 === 0 }],
    });
  }
  if (phone) for (let i = 0; i < 200; i++) tasks.push({ id: 'phone_' + i, name: 'Added on the phone ' + i, date: day(i) });
  const para = (n) => '<p>' + ('Day ' + n + ' planning, meetings and a long paragraph of thoughts. ').repeat(70) + '</p>';
  const monthNotes = {};
  for (let n = 0; n < 300; n++) monthNotes[day(n)] = para(n).repeat(2) + (phone && n % 25 === 0 ? '<p>Edited on the phone</p>' : '');
  const generalNotes = [];
  for (let n = 0; n < 60; n++) generalNotes.push({ id: 'gn_' + n, title: 'Note ' + n, html: para(n).repeat(25), pinned: n < 3, updatedAt: 1735000000000 + n });
  const focusHistory = [];
  for (let n = 0; n < 3000; n++) {
    const rec = { date: new Date(Date.UTC(2025, 0, 1, 9) + n * 3600e3).toISOString(), taskId: String(1735000000000 + (n % 2500)), duration: 25, durationSecs: 1500 };
    if (phone && n % 2) rec.mobileSessionId = 'm' + n;
    focusHistory.push(rec);
  }
  const routines = [];
  for (let r = 0; r < 40; r++) {
    const completions = {};
    for (let n = 0; n < 200; n += 2) completions[day(n)] = { ['rt_' + r]: (n + seed) % 3 === 0 };
    routines.push({ id: 'r_' + r, name: 'Routine ' + r, days: phone && r % 8 === 0 ? [0, 6] : [1, 3, 5], tasks: [{ id: 'rt_' + r, name: 'Step' }], completions });
  }
  return {
    signature: 'VESK_BACKUP_V3', app: 'Vesk', version: 3, exportDate: new Date().toISOString(),
    state: { tasks, goals: [], routines, templates: [], focusHistory, generalNotes, monthNotes, notifications: [], sessions: 3000, totalFocusTime: 75000, weekOffset: 0, monthOffset: 0 },
    settings: { language: 'pt', theme: 'dark', volume: 70, customCategories: ['Work', { id: 'cat_1', name: 'Home' }] },
  };
}

function median(fn) {
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const t0 = process.hrtime.bigint();
    fn();
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(RUNS / 2)];
}

const texts = [JSON.stringify(workspace(0, false)), JSON.stringify(workspace(1, true))];
const docs = texts.map((text) => JSON.parse(text));
const mb = texts.map((text) => (Buffer.byteLength(text) / 1048576).toFixed(1) + ' MB').join(' + ');

const parseMs = median(() => texts.forEach((text) => JSON.parse(text)));
const validateMs = median(() => docs.forEach((doc) => validateBackupData(doc)));
let result;
const mergeMs = median(() => { result = mergeBackups(docs[0], docs[1], 'local'); });

console.log(`workspaces: ${mb}; merge added ${result.added}, ${result.conflicts.length} conflicts`);
console.log(`JSON.parse (baseline)  ${parseMs.toFixed(1)} ms`);
console.log(`validateBackupData     ${validateMs.toFixed(1)} ms   ratio ${(validateMs / parseMs).toFixed(2)}x`);
console.log(`mergeBackups           ${mergeMs.toFixed(1)} ms   ratio ${(mergeMs / parseMs).toFixed(2)}x`);

// The 60 MB file: parsed and guarded (parseBackupText), then validated, as an import reads it.
const { largeBackupDocument } = require('../tests/e2e/helpers/backup-workspace');
const LARGE_RUNS = 5;
function medianOf(runs, fn) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    fn();
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(runs / 2)];
}
const large = JSON.stringify(largeBackupDocument({ targetBytes: 58 * 1024 * 1024 }), null, 2);
const largeParseMs = medianOf(LARGE_RUNS, () => JSON.parse(large));
const largeReadMs = medianOf(LARGE_RUNS, () => validateBackupData(parseBackupText(large)));
console.log(`backup file: ${(Buffer.byteLength(large) / 1048576).toFixed(1)} MB`);
console.log(`JSON.parse (baseline)  ${largeParseMs.toFixed(1)} ms`);
console.log(`read and validate      ${largeReadMs.toFixed(1)} ms   ratio ${(largeReadMs / largeParseMs).toFixed(2)}x   (in the worker)`);

// The page's side of the worker's reading: each piece arrives as a structured clone, is read and
// joined in a task of its own.
const checked = validateBackupData(parseBackupText(large));
const messages = Array.from(backupPieces(checked), (piece) => v8.serialize({ piece }));
let doc = null;
let longest = 0;
const t0 = process.hrtime.bigint();
for (const message of messages) {
  const start = process.hrtime.bigint();
  doc = joinBackupPiece(doc, v8.deserialize(message).piece);
  longest = Math.max(longest, Number(process.hrtime.bigint() - start) / 1e6);
}
const handOverMs = Number(process.hrtime.bigint() - t0) / 1e6;
console.log(`hand-over to the page  ${handOverMs.toFixed(1)} ms in ${messages.length} pieces; longest page step ${longest.toFixed(1)} ms   ratio ${(longest / largeParseMs).toFixed(3)}x`);
})();
