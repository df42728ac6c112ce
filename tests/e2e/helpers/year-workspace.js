'use strict';
// A believable year of use, generated from a fixed seed: one-off and repeating tasks with
// completions, routines with ticked steps, focus sessions at working hours, day notes, goals and
// day ratings, ending today. Used by the overview journey (screenshots) and its benchmark.

function key(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

function rng(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

/** @returns {object} a data file (sv_settings and sv_state). */
function yearWorkspace({ tasks = 400, routines = 3, focus = 600, notes = 120, seed = 7, language = 'en' } = {}) {
  const rand = rng(seed);
  const now = new Date();
  const day = (n) => new Date(now.getFullYear(), now.getMonth(), now.getDate() + n, 12);
  const cats = ['work', 'study', 'personal', ''];
  const names = ['Review report', 'Call the bank', 'Gym session', 'Read chapter', 'Plan sprint', 'Write blog post', 'Water the plants', 'Prepare slides', 'Email the team', 'Grocery run', 'Practise guitar', 'Pay invoices'];
  const out = [];
  const dailyCount = Math.max(1, Math.round(tasks * 0.02));
  for (let i = 0; i < dailyCount; i++) {
    const completions = {};
    for (let n = -365; n < 0; n++) if (rand() < 0.6) completions[key(day(n))] = true;
    out.push({ id: 'd' + i, name: ['Meditate', 'Walk 30 min', 'Journal', 'Stretch'][i % 4] + (i >= 4 ? ' ' + i : ''), recur: i % 3 === 2 ? 'weekdays' : 'daily', mins: 15 + (i % 3) * 15, category: cats[i % 4], createdAt: key(day(-380)), completions, scheduledTime: i % 2 === 0 ? ['07:00', '07:30', '08:00', '21:00'][i % 4] : undefined });
  }
  for (let i = out.length; i < tasks; i++) {
    const offset = Math.floor(rand() * 400) - 365;
    const date = key(day(offset));
    const done = offset < 0 ? rand() < 0.75 : offset === 0 ? rand() < 0.4 : false;
    const hour = 8 + Math.floor(rand() * 11);
    out.push({
      id: String(1700000000000 + i), name: names[i % names.length] + (i > names.length ? ' #' + i : ''), recur: 'once', date, createdAt: date,
      mins: [0, 15, 30, 45, 60, 90][i % 6], category: cats[i % 4], priority: ['high', 'normal', 'low'][i % 3],
      scheduledTime: rand() < 0.6 ? String(hour).padStart(2, '0') + ':' + (rand() < 0.5 ? '00' : '30') : undefined,
      completions: done ? { [date]: true } : {}, archived: done && rand() < 0.1 ? true : undefined,
    });
  }
  const rs = [];
  const colors = ['#10b981', '#f59e0b', '#6366f1', '#ec4899', '#06b6d4'];
  for (let i = 0; i < routines; i++) {
    const steps = [];
    const stepCount = i % 4 === 3 ? 0 : 2 + (i % 3);
    for (let s = 0; s < stepCount; s++) steps.push({ id: 'rt_' + i + '_' + s, name: ['Make bed', 'Drink water', 'Review plan', 'Stretch', 'Read'][s % 5], duration: 5 + s * 5, scheduledTime: i % 2 === 0 ? String(6 + s).padStart(2, '0') + ':30' : undefined, startDate: key(day(-300)), createdAt: 0 });
    const completions = {};
    for (let n = -300; n <= 0; n++) {
      if (rand() < 0.5) continue;
      const map = {};
      if (stepCount) for (const st of steps) map[st.id] = rand() < 0.8;
      else map._self = true;
      completions[key(day(n))] = map;
    }
    rs.push({ id: 'r_' + i, name: ['Morning', 'Evening wind-down', 'Workout', 'Weekly review', 'Language practice'][i % 5] + (i >= 5 ? ' ' + i : ''), days: i % 3 === 1 ? [1, 3, 5] : [], color: colors[i % colors.length], startDate: key(day(-300)), createdAt: 0, tasks: steps, completions });
  }
  const focusHistory = [];
  for (let i = 0; i < focus; i++) {
    const when = day(-Math.floor(rand() * 365));
    const hour = [9, 10, 10, 11, 14, 15, 15, 16, 21, 0][Math.floor(rand() * 10)];
    when.setHours(hour, Math.floor(rand() * 60));
    const minutes = [25, 25, 25, 50, 15, 45][Math.floor(rand() * 6)];
    focusHistory.push(i % 9 === 0 ? { taskName: 'Phone', duration: minutes, date: when.toISOString() } : { taskName: 'Deep work', duration: minutes, durationSecs: minutes * 60, date: when.toISOString(), category: cats[i % 4] });
  }
  focusHistory.sort((a, b) => (a.date < b.date ? -1 : 1));
  const monthNotes = {};
  for (let i = 0; i < notes; i++) monthNotes[key(day(-Math.floor(rand() * 365)))] = '<h2>Notes</h2><p>Went well: ' + names[i % names.length].toLowerCase() + '. Next: keep the mornings free.</p>';
  const dayRatings = {};
  for (let n = -200; n <= 0; n++) if (rand() < 0.12) dayRatings[key(day(n))] = ['positive', 'positive', 'neutral', 'negative'][Math.floor(rand() * 4)];
  const goals = [
    { id: 'g_1', name: 'Run a half marathon', type: 'none', deadline: key(day(6)), subGoals: [] },
    { id: 'g_2', name: 'Finish the course', type: 'none', deadline: key(day(12)), subGoals: [] },
    { id: 'g_3', name: 'Old goal', type: 'none', deadline: key(day(3)), completed: true, subGoals: [] },
  ];
  return { sv_settings: { language }, sv_state: { tasks: out, routines: rs, focusHistory, monthNotes, dayRatings, goals } };
}

module.exports = { yearWorkspace, key };
