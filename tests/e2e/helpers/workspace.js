'use strict';
// Realistic generated workspaces for the large-workspace journeys and the benchmarks: tasks with a
// year of completions, Portuguese day notes and general notes, and images inside notes to reach
// a target size. Deterministic for a given size, so runs compare.

function dayKey(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

function dayFromToday(n) {
  const now = new Date();
  return dayKey(new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 12));
}

const WORDS = ('reunião com a equipa sobre o orçamento revisão do relatório trimestral ligar ao João ' +
  'preparar apresentação comprar pão e café estudar alemão ginásio às sete rever notas da aula ' +
  'enviar fatura ao cliente marcar consulta no médico ler capítulo três organizar ficheiros ' +
  'praticar piano lavar a roupa planear a semana responder aos emails pagar a renda').split(' ');

function words(seed, n) {
  const out = [];
  for (let i = 0; i < n; i++) out.push(WORDS[(seed * 7 + i * 13) % WORDS.length]);
  return out.join(' ');
}

// A data URL of `bytes` characters standing for a pasted image.
function image(seed, chars) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  let body = '';
  let x = seed * 2654435761 >>> 0;
  const chunk = [];
  for (let i = 0; i < 4096; i++) {
    x = (x * 1103515245 + 12345) >>> 0;
    chunk.push(alphabet[x >>> 26]);
  }
  const block = chunk.join('');
  while (body.length < chars) body += block;
  return 'data:image/png;base64,' + body.slice(0, chars);
}

/**
 * A workspace record ({ sv_settings, sv_state }) with `tasks` tasks: a tenth repeat daily and are
 * done on most days of the past year, the rest are one-offs over two years around today. When
 * `targetBytes` is given, day notes with images are added until the JSON reaches it; with
 * `beforeImportCopy` the record also holds the copy taken before an import (doubling the file).
 */
function workspace({ tasks = 5000, targetBytes = 0, language = 'pt', beforeImportCopy = false } = {}) {
  const cats = ['work', 'study', 'personal', 'health', ''];
  const past = [];
  for (let n = -365; n < 0; n++) past.push(dayFromToday(n));
  const list = [];
  const daily = Math.min(100, Math.ceil(tasks / 10));
  for (let i = 0; i < daily; i++) {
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
      mins: 15, category: cats[i % 5], priority: 'normal', createdAt: dayFromToday(-400) + 'T09:00:00.000Z',
      completions, completionTimestamps, scheduledTime: i % 5 === 0 ? '07:' + String(i % 60).padStart(2, '0') : '',
    });
  }
  for (let i = list.length; i < tasks; i++) {
    const date = dayFromToday((i % 730) - 365);
    const done = i % 3 === 0 && date < dayFromToday(0);
    list.push({
      id: String(1700000000000 + i), name: words(i, 4) + ' ' + i, recur: 'once', date, mins: (i % 8) * 15,
      category: cats[i % 5], priority: ['high', 'normal', 'low'][i % 3], createdAt: date + 'T10:00:00.000Z',
      completions: done ? { [date]: true } : {}, completionTimestamps: done ? { [date]: date + 'T18:00:00.000Z' } : {},
      notes: i % 7 === 0 ? 'Não esquecer: ' + words(i, 12) + '.' : '',
      subtasks: i % 11 === 0 ? [{ id: 'st_' + i, name: words(i + 1, 2), done: false }] : [],
    });
  }
  const monthNotes = {};
  for (let n = -200; n < 0; n += 3) monthNotes[dayFromToday(n)] = '<p>' + words(n + 400, 40) + '</p><p>Ação: ' + words(n + 401, 20) + '</p>';
  const state = {
    tasks: list, goals: [], routines: [], templates: [], focusHistory: [], notifications: [],
    generalNotes: [{ id: 'gn_1', title: 'Ideias', content: '<p>' + words(3, 200) + '</p>', updatedAt: dayFromToday(-1) }],
    monthNotes, dayRatings: {}, sessions: 0, totalFocusTime: 0, weekOffset: 0, monthOffset: 0, currentView: 'main',
  };
  const record = { sv_settings: { language, weekView: 'compact' }, sv_state: state };
  if (targetBytes) {
    let size = Buffer.byteLength(JSON.stringify(record));
    let n = 1;
    const imageChars = 512 * 1024;
    while (size < targetBytes) {
      const chars = Math.min(imageChars, Math.max(1024, targetBytes - size - 200));
      const key = dayFromToday(-n);
      monthNotes[key] = (monthNotes[key] || '') + '<p>Fotografia do quadro:</p><p><img src="' + image(n, chars) + '"></p>';
      size += chars + 80;
      n++;
    }
  }
  if (beforeImportCopy) record.vesk_before_import_v3 = JSON.parse(JSON.stringify({ sv_state: state, sv_settings: record.sv_settings }));
  return record;
}

module.exports = { workspace, dayFromToday, dayKey, words };
