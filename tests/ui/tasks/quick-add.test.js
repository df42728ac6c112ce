'use strict';
// Quick add reads a day, a time, #category, !priority and a repetition from a new task's name in
// the four languages, and leaves alone what only looks like them. Today is a Tuesday.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn } = require('../helpers/load-ui');

const TODAY = '2026-12-15';
const WORK = { pt: 'Trabalho', en: 'Work', es: 'Trabajo', fr: 'Travail' };

const { window } = loadUi({ only: (src) => /modules\/tasks\/quick-add\.js$/.test(src) });

function read(lang, text, today = TODAY) {
  const categories = [
    { id: 'work', name: WORK[lang] },
    { id: 'study', name: 'Study' },
    { id: 'cat_1', name: 'Side projects' },
  ];
  const args = JSON.stringify({ lang, today, categories });
  const tokens = JSON.parse(JSON.stringify(evalIn(window, `parseQuickAdd(${JSON.stringify(text)}, ${args})`)));
  const name = evalIn(window, `quickAddName(${JSON.stringify(text)}, ${JSON.stringify(tokens)})`);
  const found = {};
  for (const tok of tokens) found[tok.kind] = tok.value;
  return { name, found };
}

// [language, name as typed, name added, what it sets]
const RECOGNISED = [
  ['pt', 'Ligar à Ana amanhã 9h #trabalho', 'Ligar à Ana', { date: '2026-12-16', time: '09:00', category: 'work' }],
  ['pt', 'Reunião na sexta-feira às 10h30 !urgente', 'Reunião', { date: '2026-12-18', time: '10:30', priority: 'high' }],
  ['pt', 'Ligar na segunda 9h', 'Ligar', { date: '2026-12-21', time: '09:00' }],
  ['pt', 'Pagar renda 3 de março !baixa', 'Pagar renda', { date: '2027-03-03', priority: 'low' }],
  ['pt', 'Ginásio todas as segundas 18h', 'Ginásio', { recur: 'mon', time: '18:00' }],
  ['pt', 'Relatório todos os dias úteis #work', 'Relatório', { recur: 'weekdays', category: 'work' }],
  ['pt', 'Regar as plantas todos os dias', 'Regar as plantas', { recur: 'daily' }],
  ['pt', 'Ligar, amanhã, ao João', 'Ligar, ao João', { date: '2026-12-16' }],
  ['en', 'Call Ana tomorrow 9pm #work', 'Call Ana', { date: '2026-12-16', time: '21:00', category: 'work' }],
  ['en', 'Party on Saturday at 9:30 pm !urgent #Side-projects', 'Party', { date: '2026-12-19', time: '21:30', priority: 'high', category: 'cat_1' }],
  ['en', 'Lunch with Bo today 12pm', 'Lunch with Bo', { date: '2026-12-15', time: '12:00' }],
  ['en', 'Pay rent March 3 !low', 'Pay rent', { date: '2027-03-03', priority: 'low' }],
  ['en', 'Gym every Monday 7am', 'Gym', { recur: 'mon', time: '07:00' }],
  ['en', 'Standup weekdays 9:30', 'Standup', { recur: 'weekdays', time: '09:30' }],
  ['en', 'Water plants every day', 'Water plants', { recur: 'daily' }],
  ['es', 'Llamar a Ana mañana a las 9h #trabajo', 'Llamar a Ana', { date: '2026-12-16', time: '09:00', category: 'work' }],
  ['es', 'Correr mañana por la mañana', 'Correr por la mañana', { date: '2026-12-16' }],
  ['es', 'Reunión el viernes 10:30 !alta', 'Reunión', { date: '2026-12-18', time: '10:30', priority: 'high' }],
  ['es', 'Pagar 3 de marzo', 'Pagar', { date: '2027-03-03' }],
  ['es', 'Gimnasio todos los lunes 19h', 'Gimnasio', { recur: 'mon', time: '19:00' }],
  ['es', 'Informe de lunes a viernes', 'Informe', { recur: 'weekdays' }],
  ['fr', 'Appeler Ana demain 9h #travail', 'Appeler Ana', { date: '2026-12-16', time: '09:00', category: 'work' }],
  ['fr', 'Réunion vendredi à 10h30 !haute', 'Réunion', { date: '2026-12-18', time: '10:30', priority: 'high' }],
  ['fr', 'Aujourd’hui lire 21h', 'lire', { date: '2026-12-15', time: '21:00' }],
  ['fr', 'Payer le 3 mars', 'Payer', { date: '2027-03-03' }],
  ['fr', 'Sport tous les lundis 18h', 'Sport', { recur: 'mon', time: '18:00' }],
  ['fr', 'Courir tous les jours', 'Courir', { recur: 'daily' }],
];

test('recognised words set the form and leave the name, in each language', () => {
  for (const [lang, text, name, found] of RECOGNISED) {
    assert.deepEqual(read(lang, text), { name, found }, `${lang}: ${text}`);
  }
});

// Names whose words only look like tokens, or are ambiguous: added exactly as typed.
const LOOK_ALIKES = [
  ['en', 'Fix #1 priority'],
  ['en', 'Mayday drill'],
  ['en', 'Write to ana@tomorrow.io at once'],
  ['en', 'Read https://example.com/notes#today'],
  ['en', 'Enjoy the sun'],
  ['en', 'Call at 9'],
  ['en', 'Plan the day after tomorrow'],
  ['en', 'Meet Friday 13'],
  ['en', 'Go in 2 days'],
  ['en', 'Read John 3:16'],
  ['en', 'Game Saturday and Sunday'],
  ['en', '!important #unknown tag'],
  ['en', 'Study 3/4 of the book'],
  ['pt', 'às 9 da manhã'],
  ['pt', 'Rever a segunda versão'],
  ['pt', 'Estudar 2h'],
  ['pt', 'depois de amanhã comprar pão'],
  ['pt', 'comprar pão 20/12'],
  ['pt', 'Enviar a ana.9h@mail.pt'],
  ['pt', '#1 prioridade'],
  ['pt', 'amanhã'],
  ['es', 'Pasado mañana'],
  ['es', 'Estudiar durante 2h'],
  ['fr', 'Après-demain courir'],
  ['fr', 'Lire pendant 2h'],
];

test('names that only look like tokens are added as typed', () => {
  for (const [lang, text] of LOOK_ALIKES) {
    assert.deepEqual(read(lang, text), { name: text, found: {} }, `${lang}: ${text}`);
  }
});

test('a repetition keeps the day words in the name, and relative days count from the given today', () => {
  assert.deepEqual(read('en', 'Gym every Monday tomorrow'), { name: 'Gym tomorrow', found: { recur: 'mon' } });
  assert.deepEqual(read('pt', 'Pagar 3 de março', '2027-03-10'), { name: 'Pagar', found: { date: '2028-03-03' } });
  assert.deepEqual(read('pt', 'Ligar amanhã', '2026-12-31'), { name: 'Ligar', found: { date: '2027-01-01' } });
  assert.deepEqual(read('en', 'Party Feb 29', '2027-03-01'), { name: 'Party Feb 29', found: {} }, 'a day the year lacks stays text');
  assert.deepEqual(read('en', 'Call Ana tomorrow', 'not a day'), { name: 'Call Ana tomorrow', found: {} });
});
