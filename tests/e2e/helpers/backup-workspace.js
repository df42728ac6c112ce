'use strict';
// The largest workspace a backup must carry back: 5,000 tasks of which 150 daily habits ticked
// over three years, focus records, routines and goals, a year of day notes with pasted images,
// general notes and day ratings. Every member passes the backup's validation and the note
// sanitiser unchanged, so an export followed by an import gives the same data back.
// Deterministic for a given size.

const { dayFromToday, words } = require('./workspace');

function image(seed, chars) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  let x = (seed * 2654435761) >>> 0;
  const block = [];
  for (let i = 0; i < 4096; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    block.push(alphabet[x >>> 26]);
  }
  return 'data:image/png;base64,' + block.join('').repeat(Math.ceil(chars / 4096)).slice(0, chars);
}

const YEARS = 3;

function tasks(count) {
  const past = [];
  for (let n = -365 * YEARS; n < 0; n++) past.push(dayFromToday(n));
  const list = [];
  for (let i = 0; i < 150; i++) {
    const completions = {};
    const completionTimestamps = {};
    past.forEach((k, j) => {
      if ((i + j) % 5 !== 0) {
        completions[k] = true;
        completionTimestamps[k] = k + 'T08:30:00.000Z';
      }
    });
    list.push({
      id: String(1600000000000 + i), name: 'Hábito: ' + words(i, 3), recur: ['daily', 'weekdays', 'mon', 'weekend'][i % 4],
      mins: 15, category: 'health', priority: 'normal', createdAt: past[0] + 'T09:00:00.000Z', completions, completionTimestamps,
    });
  }
  for (let i = list.length; i < count; i++) {
    const date = dayFromToday((i % (365 * YEARS)) - 365 * (YEARS - 1));
    const done = i % 3 === 0 && date < dayFromToday(0);
    list.push({
      id: String(1700000000000 + i), name: words(i, 4) + ' ' + i, recur: 'once', date, mins: (i % 8) * 15,
      category: ['work', 'study', 'personal'][i % 3], priority: ['high', 'normal', 'low'][i % 3],
      completions: done ? { [date]: true } : {}, notes: i % 7 === 0 ? 'Não esquecer: ' + words(i, 12) + '.' : '',
      subtasks: i % 11 === 0 ? [{ id: 'st_' + i, name: words(i + 1, 2), done: false }] : [],
    });
  }
  return list;
}

/**
 * A backup document ({ signature, version, state, settings }) whose compact JSON is about
 * `targetBytes` (the pasted images make up the rest).
 */
function largeBackupDocument({ targetBytes = 0 } = {}) {
  const focusHistory = [];
  for (let n = 0; n < 6000; n++) {
    focusHistory.push({ date: new Date(Date.UTC(2023, 0, 1, 9) + n * 4 * 3600e3).toISOString(), taskId: String(1700000000000 + 150 + (n % 4850)), taskName: words(n, 3), duration: 25 });
  }
  const routines = [];
  for (let r = 0; r < 10; r++) {
    const completions = {};
    for (let n = -365 * YEARS; n < 0; n += 1) completions[dayFromToday(n)] = ['rt_' + r + '_0'];
    routines.push({ id: 'r_' + r, name: 'Rotina ' + r, days: [1, 3, 5], tasks: [{ id: 'rt_' + r + '_0', name: words(r, 2) }], completions });
  }
  const goals = [];
  for (let g = 0; g < 20; g++) {
    goals.push({ id: 'g_' + g, name: 'Objetivo ' + g, type: 'none', deadline: dayFromToday(30 + g), subGoals: [{ id: 'sg_' + g, name: words(g, 3), done: g % 2 === 0 }] });
  }
  const monthNotes = {};
  const dayRatings = {};
  for (let n = -365; n < 0; n++) {
    monthNotes[dayFromToday(n)] = '<p>' + words(n + 400, 40) + '</p><p>Ação: ' + words(n + 401, 20) + '</p>';
    dayRatings[dayFromToday(n)] = 1 + ((n + 400) % 5);
  }
  const generalNotes = [];
  for (let g = 0; g < 30; g++) {
    generalNotes.push({ id: 'gn_' + g, title: 'Nota ' + g, html: '<p>' + words(g, 200) + '</p>', pinned: g < 3, updatedAt: 1767000000000 + g });
  }
  const notifications = [];
  for (let n = 0; n < 50; n++) notifications.push({ type: 'reminder', title: 'Lembrete', msg: words(n, 5), time: 1767000000000 + n, read: true });
  const state = {
    tasks: tasks(5000), goals, routines, templates: [], focusHistory, generalNotes, monthNotes, dayRatings, notifications,
    sessions: focusHistory.length, sessionCount: focusHistory.length, totalFocusTime: focusHistory.length * 25,
    weekOffset: 0, monthOffset: 0, selectedNoteDate: dayFromToday(0), selectedDay: null, currentView: 'main',
    selectedGeneralNote: null, ovTab: 'week', settingsTab: 'data',
  };
  const doc = { signature: 'VESK_BACKUP_V3', app: 'Vesk', version: 3, exportDate: new Date().toISOString(), state, settings: { language: 'pt', theme: 'sepia', volume: 40 } };
  let size = Buffer.byteLength(JSON.stringify(doc));
  for (let n = 1; size < targetBytes; n++) {
    const chars = Math.min(512 * 1024, Math.max(1024, targetBytes - size - 200));
    const key = dayFromToday(-n);
    monthNotes[key] += '<p><img src="' + image(n, chars) + '"></p>';
    size += chars + 30;
  }
  return doc;
}

module.exports = { largeBackupDocument };
