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
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-netns-'));
  let serve = null;
  t.after(async () => {
    if (serve) await stopChild(serve.child);
    tearDownNetwork();
    fs.rmSync(scratch, { recursive: true, force: true });
  });
  setUpNetwork();
  const dataDir = path.join(scratch, 'data');
  fs.mkdirSync(dataDir);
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
