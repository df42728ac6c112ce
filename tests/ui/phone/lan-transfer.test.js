'use strict';
// The "Connect phone" dialog's lifecycle against a fake host: closing while the server starts
// leaves none running, Escape closes it wherever the focus is, and a server that ended (its time
// limit or the refused codes) is reported once polling sees it.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadPage, fakeHost, flush } = require('../helpers/load-ui');

function pageWith(handlers) {
  const host = fakeHost(Object.assign({ store_get_all: () => ({ sv_settings: { language: 'en' } }), store_set_all: () => true, lan_transfer_stop: () => null }, handlers));
  const page = loadPage({
    host,
    stubs: (w) => {
      Object.defineProperty(w, 'crypto', { value: globalThis.crypto, configurable: true });
      w.TextEncoder = TextEncoder;
      w.TextDecoder = TextDecoder;
    },
  });
  return { page, host, doc: page.window.document };
}

async function settle(n = 30) {
  for (let i = 0; i < n; i++) await flush();
}

// Sealing runs on the real WebCrypto, off the event loop: wait for its result, up to 10 s.
async function until(check) {
  const deadline = Date.now() + 10000;
  while (!check() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 10));
}

const STARTED = { address: '192.168.1.20', port: 45000, code: '0'.repeat(32), expires_seconds: 600 };

test('closing with Escape while the server starts leaves no server running', async () => {
  // The server runs from the moment the start answers until a stop arrives.
  let release;
  let running = false;
  const { page, doc } = pageWith({
    lan_transfer_start: (args) => new Promise((r) => { release = () => { running = true; r(Object.assign({}, STARTED, { code: args.code })); }; }),
    lan_transfer_stop: () => { running = false; return null; },
  });
  await settle();
  page.run('openLanTransfer()');
  doc.getElementById('phone-link-start').click();
  await until(() => typeof release === 'function');
  assert.equal(doc.getElementById('phone-link-start').textContent, 'Preparing…');
  assert.equal(typeof release, 'function', 'the start was asked for');
  doc.body.focus();
  doc.body.dispatchEvent(new page.window.KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  assert.equal(doc.getElementById('phone-link'), null, 'the dialog is gone');
  release();
  await settle();
  assert.equal(running, false);
});

test('a server that ended is reported as such, and the code box is hidden', async () => {
  let active = true;
  const { page, doc } = pageWith({
    lan_transfer_start: (args) => Object.assign({}, STARTED, { code: args.code }),
    lan_transfer_take: () => ({ active, payload: null }),
  });
  await settle();
  page.run('openLanTransfer()');
  const closeText = () => doc.getElementById('phone-link-close').textContent;
  assert.equal(closeText(), 'Close', 'no connection to close yet');
  doc.getElementById('phone-link-start').click();
  await until(() => doc.querySelector('#phone-link-qr svg'));
  assert.ok(doc.querySelector('#phone-link-qr svg'), 'the pairing code is drawn');
  assert.equal(closeText(), 'Close connection');
  assert.equal(doc.getElementById('phone-link-countdown').textContent, '10:00');
  assert.equal(doc.getElementById('phone-link-start').textContent, 'Generate new code');
  active = false;
  page.clock.tick(1500);
  await settle();
  assert.equal(doc.getElementById('phone-link-status').textContent, 'Connection ended. Prepare a new connection.');
  assert.ok(doc.getElementById('phone-link-code').classList.contains('hidden'));
  assert.equal(doc.querySelector('#phone-link-qr svg'), null);
  assert.equal(closeText(), 'Close');
});

test('without a host the dialog says to open the desktop app', async () => {
  const page = loadPage({});
  await settle();
  page.run('openLanTransfer()');
  const doc = page.window.document;
  doc.getElementById('phone-link-start').click();
  await settle();
  assert.equal(page.run('document.getElementById("phone-link-status").textContent'), page.run('t("phone_link_native")'));
});

test('a workspace too large for the phone is named with its size and the limit, and nothing is sealed', async () => {
  let started = false;
  const { page, doc } = pageWith({ lan_transfer_start: () => { started = true; return STARTED; } });
  await settle();
  page.run('S.monthNotes = { "2026-01-05": "<p>" + "x".repeat(23 * 1024 * 1024) + "</p>" }');
  page.run('openLanTransfer()');
  doc.getElementById('phone-link-start').click();
  await settle();
  assert.equal(doc.getElementById('phone-link-status').textContent,
    'Your data takes 30.7 MB once sealed, more than the 28 MB the phone link can carry. Move it with a backup file instead: “Export data”.');
  assert.equal(started, false);
  assert.ok(doc.getElementById('phone-link-code').classList.contains('hidden'));
  assert.equal(doc.getElementById('phone-link-start').textContent, 'Prepare connection');
});
