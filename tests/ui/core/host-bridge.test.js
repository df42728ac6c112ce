'use strict';
// The host bridge: wrappers that never reject and take neutral answers, and the initial load
// with its three outcomes, the once-only ready event and the lasting load-error toast.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

function load({ host, clipboard } = {}) {
  return loadPage({
    host,
    stubs(w) {
      if (clipboard) Object.defineProperty(w.navigator, 'clipboard', { value: clipboard, configurable: true });
    },
  });
}

const LOAD_TITLE = 'Loading your data';

test('outside the host: ready at once with an empty store, and every wrapper answers neutrally', async () => {
  const page = load();
  assert.deepEqual(page.events, ['ready']);
  assert.deepEqual(page.run('store.initialData'), {});
  assert.equal(page.run('"readFailed" in store'), false);
  const answers = await page.ask(`Promise.all([
    store.setAll({ sv_state: {} }), store.clear(), store.getPath(), appNotify.send('a', 'b'),
    autostartBridge.isEnabled(), autostartBridge.set(true), appWindow.setSize(800, 600),
    appWindow.setThemeColor('#000', true), readClipboardText(), writeClipboardText('x'),
  ])`);
  assert.deepEqual(answers, [false, false, '', false, false, false, false, false, '', false]);
  page.clock.tick(6000);
  assert.deepEqual(page.events, ['ready'], 'fired once');
  assert.equal(page.toasts.length, 0, 'no load warning outside the host');
});

test('the host answer becomes initialData, the event fires once and the caption follows the theme', async () => {
  const host = fakeHost({
    store_get_all: () => ({ sv_settings: { theme: 'light' } }),
    set_window_theme_color: () => true,
  });
  const page = load({ host });
  assert.deepEqual(page.events, [], 'not before the answer');
  await flush();
  assert.deepEqual(page.events, ['ready']);
  assert.deepEqual(page.run('store.initialData'), { sv_settings: { theme: 'light' } });
  assert.equal(page.run('store.readFailed'), undefined);
  const colours = host.named('set_window_theme_color').map((c) => c.args);
  assert.ok(colours.some((a) => a.hexColor === '#fff' && a.isDark === false), JSON.stringify(colours));
  page.clock.tick(6000);
  assert.deepEqual(page.events, ['ready']);
  assert.equal(page.toasts.length, 0);
});

test('an empty answer is an empty object', async () => {
  for (const answer of [null, '', 0, [1, 2]]) {
    const page = load({ host: fakeHost({ store_get_all: () => answer }) });
    await flush();
    assert.deepEqual(page.run('store.initialData'), {}, JSON.stringify(answer));
    assert.deepEqual(page.events, ['ready']);
  }
});

test('a failed read sets readFailed, shows the lasting toast once and still fires ready', async () => {
  const host = fakeHost({ store_get_all: () => { throw new Error('Data file is damaged'); } });
  const page = load({ host });
  await flush();
  assert.equal(page.run('store.readFailed'), true);
  assert.deepEqual(page.run('store.initialData'), {});
  assert.deepEqual(page.events, ['ready']);
  assert.equal(page.toasts.length, 1);
  assert.equal(page.toasts[0].title, LOAD_TITLE);
  assert.equal(page.toasts[0].ms, 0, 'stays until clicked');
  assert.ok(page.warnings.some((w) => w.startsWith('[Vesk] store_get_all failed:') && w.includes('damaged')));
  page.clock.tick(6000);
  assert.equal(page.toasts.length, 1, 'the 5 s warning does not repeat it');
});

test('a synchronous throw of the channel sets readFailed without a toast', async () => {
  const host = { invoke() { throw new Error('channel closed'); } };
  const page = load({ host });
  assert.deepEqual(page.events, ['ready']);
  assert.equal(page.run('store.readFailed'), true);
  assert.deepEqual(page.run('store.initialData'), {});
  assert.ok(page.warnings.some((w) => w.startsWith('[Vesk] Synchronous invoke error:')));
  page.clock.tick(6000);
  assert.equal(page.toasts.length, 0);
});

test('no answer within 5 s shows the lasting toast, and the late answer still initialises', async () => {
  let answer;
  const host = fakeHost({ store_get_all: () => new Promise((resolve) => { answer = resolve; }) });
  const page = load({ host });
  page.clock.tick(4999);
  assert.equal(page.toasts.length, 0);
  page.clock.tick(1);
  assert.equal(page.toasts.length, 1);
  assert.equal(page.toasts[0].title, LOAD_TITLE);
  assert.equal(page.toasts[0].ms, 0);
  assert.equal(page.run('_appInitialized'), false, 'inside the host nothing starts without the data');
  answer({});
  await flush();
  assert.deepEqual(page.events, ['ready']);
  assert.equal(page.run('_appInitialized'), true);
  assert.equal(page.run('store.readFailed'), undefined);
});

test('wrappers send their arguments in the host form', async () => {
  const host = fakeHost({
    store_get_all: () => ({}),
    set_window_size: () => true,
    set_window_theme_color: () => true,
    autostart_set: () => true,
    send_notification: () => true,
  });
  const page = load({ host });
  await flush();
  host.calls.length = 0;
  const cases = [
    ['appWindow.setSize(1000, 700)', 'set_window_size', { width: 1000, height: 700, center: true }],
    ['appWindow.setSize(1000, 700, 0)', 'set_window_size', { width: 1000, height: 700, center: true }],
    ['appWindow.setSize(1000, 700, false)', 'set_window_size', { width: 1000, height: 700, center: false }],
    ['appWindow.setThemeColor("#111", 1)', 'set_window_theme_color', { hexColor: '#111', isDark: true }],
    ['autostartBridge.set("yes")', 'autostart_set', { enable: true }],
    ['appNotify.send("T", "B")', 'send_notification', { title: 'T', body: 'B' }],
  ];
  for (const [code, name, args] of cases) {
    host.calls.length = 0;
    assert.equal(await page.ask(code), true, code);
    assert.deepEqual(host.calls, [{ name, args }], code);
  }
});

test('failed commands answer neutrally with a warning, and never reject', async () => {
  // Every command but the load is unknown to this host, as in the registry before it exists.
  const host = fakeHost({ store_get_all: () => ({}) });
  const page = load({ host });
  await flush();
  const { warnings } = page;
  const answers = await page.ask(`Promise.all([
    store.setAll({}), store.clear(), store.getPath(), appNotify.send('a', 'b'),
    autostartBridge.isEnabled(), autostartBridge.set(false),
    appWindow.setSize(1, 2), appWindow.setThemeColor('#000', true),
  ])`);
  assert.deepEqual(answers, [false, false, '', false, false, false, false, false]);
  for (const name of ['store_set_all', 'store_clear', 'store_get_path', 'send_notification', 'set_window_size',
    'set_window_theme_color']) {
    assert.ok(warnings.some((w) => w.startsWith(`[Vesk] ${name} error:`)), name);
  }
});

test('the clipboard falls back to the document clipboard when the host fails or refuses', async () => {
  const written = [];
  const clipboard = {
    readText: async () => 'from document',
    writeText: async (text) => { written.push(text); },
  };
  const cases = [
    // host handlers, expected read, expected write answer, document writes
    [{ read_clipboard: () => 'from host', write_clipboard: () => true }, 'from host', true, []],
    [{ read_clipboard: () => { throw new Error('no'); }, write_clipboard: () => false }, 'from document', true, ['42']],
    [{}, 'from document', true, ['42']],
  ];
  for (const [handlers, read, writeAnswer, docWrites] of cases) {
    written.length = 0;
    const page = load({ host: fakeHost({ store_get_all: () => ({}), ...handlers }), clipboard });
    await flush();
    assert.equal(await page.ask('readClipboardText()'), read);
    assert.equal(await page.ask('writeClipboardText(42)'), writeAnswer);
    assert.deepEqual(written, docWrites);
  }
  // Everything fails: empty text and false, still no rejection.
  const failing = { readText: async () => { throw new Error('denied'); }, writeText: async () => { throw new Error('denied'); } };
  const page = load({ host: fakeHost({ store_get_all: () => ({}) }), clipboard: failing });
  await flush();
  assert.equal(await page.ask('readClipboardText()'), '');
  assert.equal(await page.ask('writeClipboardText()'), false);
});
