'use strict';
// The whole phone link across a real (virtual) local network: vesk-serve in one network
// namespace, the reference phone client in another, joined by a veth pair with private
// addresses. The desktop side seals and opens with the real VeskSecure module; the server finds
// its private address by itself. Nothing leaves the two namespaces this test creates.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync, execFileSync } = require('node:child_process');
const { SERVE_BIN, ROOT } = require('./helpers/harness');
const { loadVeskSecure } = require('../ui/helpers/load-ui');

const TOOLS = path.join(ROOT, 'tests', 'tools');
const tag = String(process.pid % 100000);
const NS_DESKTOP = `vesk-pc-${tag}`;
const NS_PHONE = `vesk-phone-${tag}`;
const DESKTOP_ADDR = '10.213.0.1';
const PHONE_ADDR = '10.213.0.2';

function ip(...args) {
  execFileSync('ip', args, { stdio: ['ignore', 'ignore', 'pipe'] });
}

function canCreateNamespaces() {
  const probe = `vesk-probe-${tag}`;
  const r = spawnSync('ip', ['netns', 'add', probe], { stdio: 'ignore' });
  if (r.status !== 0) return false;
  spawnSync('ip', ['netns', 'del', probe], { stdio: 'ignore' });
  return true;
}

function setUpNetwork() {
  const vethPc = `vkpc${tag}`;
  const vethPhone = `vkph${tag}`;
  ip('netns', 'add', NS_DESKTOP);
  ip('netns', 'add', NS_PHONE);
  // No IPv6 inside: its addresses settle seconds after the link is up, and Chromium aborts every
  // request in flight (ERR_NETWORK_CHANGED) when they do.
  for (const ns of [NS_DESKTOP, NS_PHONE]) {
    ip('netns', 'exec', ns, 'sysctl', '-qw', 'net.ipv6.conf.all.disable_ipv6=1', 'net.ipv6.conf.default.disable_ipv6=1');
  }
  ip('link', 'add', vethPc, 'type', 'veth', 'peer', 'name', vethPhone);
  ip('link', 'set', vethPc, 'netns', NS_DESKTOP);
  ip('link', 'set', vethPhone, 'netns', NS_PHONE);
  for (const [ns, dev, addr] of [[NS_DESKTOP, vethPc, DESKTOP_ADDR], [NS_PHONE, vethPhone, PHONE_ADDR]]) {
    ip('-n', ns, 'link', 'set', 'lo', 'up');
    ip('-n', ns, 'addr', 'add', `${addr}/24`, 'dev', dev);
    ip('-n', ns, 'link', 'set', dev, 'up');
  }
  // The desktop finds its address by routing towards a documentation address (connect only,
  // nothing sent), so its namespace needs a default route; it leads to the phone's side only.
  ip('-n', NS_DESKTOP, 'route', 'add', 'default', 'via', PHONE_ADDR);
  // Both ends report UP before anything starts, so no link change lands in the middle of a test.
  for (const [ns, dev] of [[NS_DESKTOP, vethPc], [NS_PHONE, vethPhone]]) {
    for (let i = 0; i < 50; i++) {
      const link = spawnSync('ip', ['-n', ns, '-o', 'link', 'show', 'dev', dev], { encoding: 'utf8' });
      if (/ state UP /.test(link.stdout || '')) break;
      spawnSync('sleep', ['0.1']);
    }
  }
}

function tearDownNetwork() {
  // Deleting a namespace also removes its end of the veth pair, and with it the other end.
  for (const ns of [NS_DESKTOP, NS_PHONE]) spawnSync('ip', ['netns', 'del', ns], { stdio: 'ignore' });
}

function startServeIn(ns, dataDir) {
  return new Promise((resolve, reject) => {
    const child = spawn('ip', ['netns', 'exec', ns, SERVE_BIN, '--data-dir', dataDir, '--port', '0'], {
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let err = '';
    const timer = setTimeout(() => reject(new Error(`vesk-serve printed no address: ${err}`)), 10000);
    child.stdout.on('data', (c) => {
      out += c;
      if (out.includes('\n')) {
        clearTimeout(timer);
        resolve({ child, url: out.split('\n')[0].trim() });
      }
    });
    child.stderr.on('data', (c) => { err += c; });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`vesk-serve exited (${code}): ${err}`)); });
  });
}

function stopChild(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    const timer = setTimeout(() => child.kill('SIGKILL'), 3000);
    child.once('exit', () => { clearTimeout(timer); resolve(); });
    child.kill('SIGTERM');
  });
}

/** Runs a command on the desktop's vesk-serve from inside its namespace. */
// The two namespaces and a scratch folder with an empty data folder, all gone after the test;
// `stopFirst` ends what runs inside them before that.
function namespacesAndFolder(t, prefix, stopFirst) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  t.after(async () => {
    await stopFirst();
    tearDownNetwork();
    fs.rmSync(scratch, { recursive: true, force: true });
  });
  setUpNetwork();
  const dataDir = path.join(scratch, 'data');
  fs.mkdirSync(dataDir);
  return { scratch, dataDir };
}

function invoke(url, command, args, scratch) {
  const argsFile = path.join(scratch, `args-${command}.json`);
  fs.writeFileSync(argsFile, JSON.stringify(args || {}));
  const out = execFileSync('ip', ['netns', 'exec', NS_DESKTOP, process.execPath, path.join(TOOLS, 'serve-invoke.js'), url, command, argsFile], {
    encoding: 'utf8', timeout: 20000, maxBuffer: 64 * 1024 * 1024,
  });
  return JSON.parse(out);
}

function phone(...args) {
  return spawnSync('ip', ['netns', 'exec', NS_PHONE, process.execPath, ...args], { encoding: 'utf8', timeout: 30000 });
}

const skip = process.getuid && process.getuid() !== 0
  ? 'network namespaces need root (ip netns add)'
  : !fs.existsSync(SERVE_BIN)
    ? `vesk-serve is not built at ${SERVE_BIN}`
    : !canCreateNamespaces()
      ? 'network namespaces cannot be created here (ip netns add failed)'
      : false;

test('a phone in another namespace fetches the workspace and sends its own back', { skip, timeout: 120000 }, async (t) => {
  let serve = null;
  const { scratch, dataDir } = namespacesAndFolder(t, 'vesk-netns-', async () => {
    if (serve) await stopChild(serve.child);
  });
  serve = await startServeIn(NS_DESKTOP, dataDir);

  const VeskSecure = loadVeskSecure();
  const backup = {
    signature: 'VESK_BACKUP_V3', app: 'Vesk', version: 3, exportDate: new Date().toISOString(),
    state: { tasks: [{ id: '1767000000000', name: 'Desk task', date: '2026-01-05' }] }, settings: { language: 'pt' },
  };
  const key = VeskSecure.makeKey();
  const code = require('node:crypto').randomBytes(16).toString('hex');
  const payload = await VeskSecure.encrypt(JSON.stringify(backup), key, 'pc-to-phone');

  const started = invoke(serve.url, 'lan_transfer_start', { payload, code }, scratch);
  assert.equal(started.ok, true, started.error);
  assert.deepEqual(Object.keys(started.value), ['address', 'port', 'code', 'expires_seconds']);
  assert.equal(started.value.address, DESKTOP_ADDR, 'the private address of the outgoing interface');
  assert.equal(started.value.code, code);
  assert.equal(started.value.expires_seconds, 600);

  const pairing = VeskSecure.pairing(started.value.address, started.value.port, code, key);
  const first = phone(path.join(TOOLS, 'companion-client.js'), pairing);
  assert.equal(first.status, 0, first.stderr);
  assert.deepEqual(JSON.parse(first.stdout), { fetched: 1, sent: 200 });
  // One delivery per collection: the phone's second envelope waits for the first to be taken.
  const second = phone(path.join(TOOLS, 'companion-client.js'), pairing);
  assert.equal(second.status, 0, second.stderr);
  assert.deepEqual(JSON.parse(second.stdout), { fetched: 1, sent: 409 });

  const taken = invoke(serve.url, 'lan_transfer_take', {}, scratch);
  assert.equal(taken.ok, true);
  assert.equal(taken.value.active, true);
  const received = JSON.parse(await VeskSecure.decrypt(taken.value.payload, key, 'phone-to-pc'));
  assert.deepEqual(received.state.tasks.map((x) => x.name), ['Desk task', 'Added on the phone']);
  // The desktop's own envelope, replayed to it, is refused by the interface: wrong direction.
  await assert.rejects(VeskSecure.decrypt(payload, key, 'phone-to-pc'), /incompatível/);

  assert.deepEqual(invoke(serve.url, 'lan_transfer_stop', {}, scratch), { ok: true, value: null });
  assert.deepEqual(invoke(serve.url, 'lan_transfer_take', {}, scratch), { ok: true, value: { active: false, payload: null } });
  const after = phone(path.join(TOOLS, 'companion-client.js'), pairing);
  assert.notEqual(after.status, 0, 'the server is gone after stop');
});

test('the Connect phone dialog: the phone renames a task, the user merges it; wrong codes end the link', { skip, timeout: 120000 }, async (t) => {
  const { chromium } = require('playwright-core');
  let serve = null;
  let browser = null;
  const { scratch, dataDir } = namespacesAndFolder(t, 'vesk-netns-dialog-', async () => {
    if (browser) await browser.close().catch(() => {});
    if (serve) await stopChild(serve.child);
  });
  fs.writeFileSync(path.join(dataDir, 'vesk-data.json'), JSON.stringify({
    sv_state: { tasks: [{ id: '1767000000000', name: 'Desk task', date: '2026-01-05' }] },
    sv_settings: { language: 'en' },
  }));
  serve = await startServeIn(NS_DESKTOP, dataDir);
  // The browser runs inside the desktop's namespace, where vesk-serve listens on loopback.
  const wrapper = path.join(scratch, 'chromium-in-namespace.sh');
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec ip netns exec ${NS_DESKTOP} ${process.env.CHROMIUM_BIN || '/usr/bin/chromium'} "$@"\n`, { mode: 0o755 });
  browser = await chromium.launch({
    executablePath: wrapper, headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await page.goto(serve.url);
  await page.waitForFunction(() => typeof _appInitialized !== 'undefined' && _appInitialized, null, { timeout: 10000 });
  await page.click('#nav-settings');
  await page.click('#settings-tab-data');

  const prepare = async () => {
    await page.click('#settings-phone-btn');
    await page.click('#phone-link-start');
    await page.waitForSelector('#phone-link-qr svg');
    assert.equal(await page.textContent('#phone-link-status'), 'Waiting for your phone. Valid for 10 minutes. Incoming data requires confirmation.');
    assert.match(await page.textContent('#phone-link-countdown'), /^(10:00|09:5\d)$/);
    return page.evaluate(() => _lt.pairing);
  };

  const pairing = await prepare();
  // The desk changes after the workspace was sealed: a merge keeps this, a replace would not.
  await page.evaluate(() => { S.tasks.push({ id: '1767000000500', name: 'Added on the desk meanwhile' }); save(); });
  const sent = phone(path.join(TOOLS, 'companion-client.js'), pairing, '--rename', 'Desk task, edited on the phone');
  assert.equal(sent.status, 0, sent.stderr);
  assert.deepEqual(JSON.parse(sent.stdout), { fetched: 1, sent: 200 });
  await page.waitForSelector('#backup-choice', { timeout: 5000 });
  assert.equal(await page.$('#phone-link'), null, 'the dialog closed when the workspace arrived');
  assert.equal(await page.textContent('#backup-choice-count'), 'New items: 0 · conflicting fields: 1.');
  await page.evaluate(() => { document.getElementById('backup-choice-policy').value = 'incoming'; });
  await page.click('#backup-choice [data-choice="merge"]');
  await page.click('#confirm-ok-btn');
  const file = path.join(dataDir, 'vesk-data.json');
  // The desk's own change may reach the file first: wait for the merged workspace itself.
  const merged = ['Desk task, edited on the phone', 'Added on the desk meanwhile'];
  let names = [];
  for (let i = 0; i < 60 && names.join('\n') !== merged.join('\n'); i++) {
    await new Promise((r) => setTimeout(r, 100));
    names = JSON.parse(fs.readFileSync(file, 'utf8')).sv_state.tasks.map((x) => x.name);
  }
  assert.deepEqual(names, merged);

  // Eight wrong codes stop the server; the next poll says the connection ended.
  const second = await prepare();
  assert.ok(await page.isVisible('#phone-link [data-lt="recovery"]'), 'the recovery copy can be restored');
  const wrong = phone(path.join(TOOLS, 'companion-client.js'), second, '--wrong-code', '8');
  assert.equal(wrong.status, 0, wrong.stderr);
  assert.deepEqual(JSON.parse(wrong.stdout).statuses, new Array(8).fill(401));
  await page.waitForFunction(() => document.getElementById('phone-link-status').textContent === 'Connection ended. Prepare a new connection.', null, { timeout: 5000 });
  assert.equal(await page.isVisible('#phone-link-qr svg'), false);
  await page.click('#phone-link [data-lt="close"]');
  assert.equal(await page.$('#phone-link'), null);
});
