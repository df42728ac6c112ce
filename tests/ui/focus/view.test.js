'use strict';
// The focus view, picker, clocks and sounds in the real page: the timer and chip texts, the
// picker's fields and task list, the keys of the focus view, the header clock writing only on a
// change and surviving an unknown zone, and the synthesiser on a recording audio stand-in.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush, createFakeClock, followClock } = require('../helpers/load-ui');

// `start`: the page's clock starts at that local time and moves with the fake timers.
async function app({ tasks = [], settings = {}, audio, start } = {}) {
  const data = { sv_state: { tasks }, sv_settings: { language: 'en', ...settings } };
  const tones = [];
  const clock = createFakeClock();
  const page = loadPage({
    withUi: true,
    clock,
    host: fakeHost({ store_get_all: () => data, store_set_all: () => true }),
    stubs: (w) => {
      if (start) followClock(w, clock, start);
      if (audio === false) return;
      // Records every oscillator: frequency, waveform and the starting gain.
      w.AudioContext = class {
        constructor() { this.state = 'running'; this.currentTime = 0; this.destination = {}; }
        resume() { this.state = 'running'; return Promise.resolve(); }
        createOscillator() {
          const o = { frequency: {}, connect() {}, start() { tones.push(o); }, stop() {} };
          return o;
        }
        createGain() {
          const g = { gain: { setValueAtTime(v) { g.level = v; }, exponentialRampToValueAtTime() {} }, connect() {} };
          return g;
        }
      };
    },
  });
  await flush();
  page.clock.tick(50);
  page.doc = page.window.document;
  page.tones = tones;
  page.key = (key, init = {}) => {
    const target = init.target || page.doc.body;
    target.dispatchEvent(new page.window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init }));
  };
  page.text = (id) => page.doc.getElementById(id).textContent;
  page.hidden = (id) => page.doc.getElementById(id).classList.contains('hidden');
  return page;
}

test('timer and chip texts', async () => {
  const p = await app();
  const cases = [[3605, true, '01:00:05'], [3599, true, '59:59'], [3599, false, '59'], [5400, false, '01:30:00'], [0, true, '00:00']];
  for (const [secs, showSeconds, want] of cases) {
    assert.equal(p.run(`formatFocusRemaining(${secs}, ${showSeconds})`), want);
  }
  assert.equal(p.run('formatFocusChip(5400)'), '90:00');
  // Styles: the given one, else the stored one, and anything unknown is minimal.
  p.run(`settings.focusStyle = 'zen'; applyFocusStyleToView()`);
  assert.equal(p.doc.getElementById('focus-timer-pane').className.match(/style-\w+/g).join(), 'style-zen');
  p.run(`applyFocusStyleToView('mono'); applyClockStyleToView('neon')`);
  assert.equal(p.doc.getElementById('focus-timer-pane').className.match(/style-\w+/g).join(), 'style-mono');
  assert.equal(p.doc.getElementById('focus-clock-pane').dataset.focusStyle, 'mono');
  assert.equal(p.doc.getElementById('focus-clock-pane').className.match(/style-\w+/g).join(), 'style-minimal');
  assert.equal(p.run('focusElapsedPercent(1500, 1000)'), 33.33);
  // A running 90-minute session seen from the main view: the chip, its tooltip and the paused look.
  p.run(`startFocus('', 1, 30, 0)`);
  assert.equal(p.text('focus-time'), '01:30:00');
  assert.equal(p.hidden('focus-bg-chip'), true, 'no chip while the focus view is shown');
  p.run('exitFocusView()');
  assert.equal(p.hidden('focus-bg-chip'), false);
  assert.equal(p.text('focus-bg-chip-time'), '90:00');
  assert.equal(p.text('toast-container').includes('"Free focus" continues in background.'), true);
  p.run('togglePause()');
  const chip = p.doc.getElementById('focus-bg-chip');
  assert.equal(chip.title, 'Free focus (90:00 · PAUSED) — Click to return');
  assert.equal(chip.classList.contains('is-paused'), true);
  chip.click();
  assert.equal(p.hidden('view-focus'), false);
  assert.equal(p.doc.getElementById('pause-btn').textContent, 'Resume');
});

test('the picker: task list, presets, clamped and wrapping fields, summary and start', async () => {
  const today = '2030-01-07';
  const tasks = [
    { id: '1', name: 'Essay', date: today, mins: 90, category: 'work' },
    { id: '2', name: 'Read', date: today, mins: 0 },
    { id: '3', name: 'Done already', date: today, mins: 10, completions: { [today]: true } },
    { id: '4', name: 'Tomorrow', date: '2030-01-08', mins: 10 },
  ];
  const p = await app({ tasks, settings: { defaultFocusMins: 0 } });
  p.run(`today = () => '${today}'; Date.prototype.getDate;`);
  p.window.taskActiveOnDate = (task) => task.date === today;
  p.run('openFocusPicker()');
  assert.equal(p.hidden('modal-focus'), false);
  const options = [...p.doc.querySelectorAll('#picker-task option')].map((o) => o.textContent);
  assert.deepEqual(options, ['-- No task (free focus) --', 'Work — Essay (1h 30m)', 'Read (Indefinite)']);
  assert.deepEqual(p.run('getFocusPickerDuration()'), { hours: 0, mins: 25, secs: 0 }, '0 stored gives 25');
  assert.equal(p.doc.querySelector('[data-preset="1500"]').getAttribute('aria-pressed'), 'true');
  p.run(`document.getElementById('picker-mins').value = '59'; adjustDuration('picker-mins', 1)`);
  assert.equal(p.doc.getElementById('picker-mins').value, '0');
  p.run(`adjustDuration('picker-hours', -1)`);
  assert.equal(p.doc.getElementById('picker-hours').value, '23');
  const mins = p.doc.getElementById('picker-mins');
  mins.value = '75';
  mins.dispatchEvent(new p.window.Event('change'));
  assert.equal(mins.value, '59');
  p.run(`setDuration(0, 0)`);
  assert.equal(p.text('picker-summary'), 'Choose a duration to begin.');
  assert.equal(p.doc.getElementById('picker-start-btn').disabled, true);
  p.run(`openFocusWithTask('2')`);
  assert.deepEqual(p.run('getFocusPickerDuration()'), { hours: 0, mins: 25, secs: 0 }, 'no estimate keeps the preset');
  p.run(`openFocusWithTask('1')`);
  assert.deepEqual(p.run('getFocusPickerDuration()'), { hours: 1, mins: 30, secs: 0 });
  assert.equal(p.text('picker-summary'), '1 hour 30 min · Essay');
  p.run(`openFocusWithTask('3')`);
  assert.equal(p.doc.getElementById('picker-task').value, '', 'a task done today is not offered');
  p.run(`openFocusWithTask('1'); setFocusPickerMode('pomodoro')`);
  assert.equal(p.text('picker-summary'), '25 min focus · 5 min break');
  assert.equal(p.text('picker-pomo-cycles'), '4 cycles');
  p.run(`setFocusPickerMode('timer')`);
  p.doc.getElementById('picker-start-btn').click();
  assert.equal(p.hidden('modal-focus'), true, 'the engine closes the dialog');
  assert.equal(p.run('focusEngine.totalSecs'), 5400);
  assert.equal(p.run('focusEngine._currentFocusTask'), '1');
});

test('focus view keys: Z toggles hide-all, Escape leaves hide-all first, then the view', async () => {
  const p = await app();
  p.run(`startFocus('', 0, 10, 0)`);
  const view = p.doc.getElementById('view-focus');
  // Tab goes round the view's own controls only: back, pause, stop, the selected tab, hide-all.
  const order = [];
  p.doc.getElementById('focus-zen-btn').focus();
  for (let i = 0; i < 5; i++) {
    p.key('Tab', { target: p.doc.activeElement });
    order.push(p.doc.activeElement.id);
  }
  assert.deepEqual(order, ['focus-back', 'pause-btn', 'focus-stop-btn', 'focus-tab-focus', 'focus-zen-btn']);
  p.key('z');
  assert.equal(view.classList.contains('zen-hidden'), true);
  assert.equal(p.doc.getElementById('focus-zen-btn').title, 'Show all');
  p.key('Z', { ctrlKey: true });
  assert.equal(view.classList.contains('zen-hidden'), true, 'Ctrl+Z is not ours');
  p.key('Escape');
  assert.equal(view.classList.contains('zen-hidden'), false);
  assert.equal(p.hidden('view-focus'), false);
  p.key('Escape');
  assert.equal(p.hidden('view-focus'), true);
  assert.equal(p.run('isFocusTimerActive()'), true, 'the session goes on');
  // The header clock opens the running session; without one it opens the clock pane.
  p.doc.getElementById('clock').click();
  assert.equal(p.hidden('focus-timer-pane'), false);
  p.run('endFocus()');
  p.doc.getElementById('clock').click();
  assert.equal(p.hidden('focus-clock-pane'), false);
  assert.equal(p.doc.getElementById('focus-tab-clock').getAttribute('aria-selected'), 'true');
});

test('the header clock writes only when its text changes and survives an unknown zone', async () => {
  const p = await app({ settings: { timezone: 'Nowhere/Atlantis' } });
  const el = p.doc.getElementById('clock-time');
  assert.match(el.textContent, /^\d\d:\d\d$/);
  let writes = 0;
  new p.window.MutationObserver((list) => { writes += list.length; }).observe(el, { childList: true, characterData: true, subtree: true });
  for (let i = 0; i < 5; i++) p.run('tickClock()');
  await flush();
  assert.equal(writes, 0);
  p.run(`settings.timezone = 'Asia/Kathmandu'; tickClock()`);
  const want = new Intl.DateTimeFormat('en-US', { hour: '2-digit', minute: '2-digit', hourCycle: 'h23', timeZone: 'Asia/Kathmandu' }).format(new Date());
  assert.equal(el.textContent, want);
});

test('the clock timer wakes each second only while the full-screen clock is in view', async () => {
  const p = await app({ start: '2024-02-15T12:00:10' });
  const wakes = () => {
    let n = 0;
    p.window.tickClock = () => { n++; };
    return () => n;
  };
  let count = wakes();
  p.clock.tick(20000);
  assert.equal(count(), 0, 'the main view: nothing before the next minute (or the next tenth of the day bar)');
  p.doc.getElementById('clock').click(); // opens the full-screen clock, seconds included
  assert.equal(p.hidden('focus-clock-pane'), false);
  count = wakes();
  p.clock.tick(5000);
  assert.ok(count() >= 5, `every second on the full-screen clock (${count()})`);
  p.run("setView('main')");
  count = wakes();
  p.clock.tick(20000);
  assert.ok(count() <= 1, `back to minutes after leaving it (${count()})`);
});

test('sounds: tone tables, volume 0 is silence, a missing volume plays at 70 %', async () => {
  const p = await app({ settings: { volume: 0 } });
  p.run(`playAlarmSound('bell'); playTick('soft')`);
  p.clock.tick(1000);
  assert.equal(p.tones.length, 0);
  const q = await app();
  q.run(`delete settings.volume; playAlarmSound('bell')`);
  q.clock.tick(1000);
  assert.deepEqual(q.tones.map((o) => [o.frequency.value, o.type]), [[523, 'sine'], [659, 'sine'], [784, 'sine']]);
  q.tones.length = 0;
  q.run(`settings.volume = 50; playTick('mechanical'); playAlarmSound('nonsense')`);
  assert.deepEqual(q.tones.map((o) => [o.frequency.value, o.type]), [[1400, 'triangle'], [880, 'sine']]);
  const rain = q.run(`alarmTones('rain', () => 0.5)`);
  assert.equal(rain.length, 11);
  assert.deepEqual(rain[9], [810, 1150, 0.05, 'sine', 0.08]);
  assert.deepEqual(q.run(`alarmTones('alarm').map((x) => x[1])`), [800, 1000, 1200, 800, 1000, 1200]);
});

test('a repeating alarm shows its stop button, repeats every 2.5 s and stops itself after 10 minutes', async () => {
  const p = await app();
  p.run(`deliverVeskSound('', 'alarm')`);
  assert.equal(p.text('vesk-alarm-stop'), 'Stop alarm · Vesk');
  p.tones.length = 0;
  p.clock.tick(2500);
  assert.equal(p.tones.length, 3, 'one more bell');
  p.run(`deliverVeskSound('Call Ann', 'alarm')`);
  assert.equal(p.doc.querySelectorAll('#vesk-alarm-stop').length, 1);
  assert.equal(p.text('vesk-alarm-stop'), 'Stop alarm · Call Ann');
  p.clock.tick(600000);
  assert.equal(p.doc.getElementById('vesk-alarm-stop'), null);
  p.clock.tick(1000); // the last play's own tones
  p.tones.length = 0;
  p.clock.tick(10000);
  assert.equal(p.tones.length, 0);
});

test('without any audio the sounds are silent and raise nothing', async () => {
  const p = await app({ audio: false });
  const errors = [];
  p.window.console.error = (...a) => errors.push(a.join(' '));
  p.run(`deliverVeskSound('x', 'alarm'); playTick('soft'); stopVeskAlarm(); previewVolume(); setFocusTicking('soft')`);
  p.clock.tick(3000);
  assert.deepEqual(errors, []);
  assert.equal(p.run('getVeskAudioState()'), 'none');
  assert.equal(p.run('settings.tickingSound'), 'soft');
});

test('notify: a 6-second toast, the notification centre and the system unless switched off', async () => {
  const p = await app();
  const pushed = [];
  const native = [];
  p.window.pushNotification = (...a) => pushed.push(a);
  p.window.nativeNotify = (...a) => native.push(a);
  p.run(`notify('success', 'Done', 'All of it')`);
  assert.deepEqual(pushed, [['success', 'Done', 'All of it']]);
  assert.deepEqual(native, [['Done', 'All of it']]);
  assert.equal(p.doc.querySelectorAll('.toast-success').length, 1);
  p.clock.tick(6000);
  p.clock.tick(300);
  assert.equal(p.doc.querySelectorAll('.toast-success').length, 0);
  p.run(`settings.notifsEnabled = false; notify('info', 'Quiet', '')`);
  assert.equal(native.length, 1);
  assert.equal(pushed.length, 2);
});
