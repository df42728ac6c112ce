'use strict';
// vesk-serve hands its interface and commands only to the page opened from its own address.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { startServe, stopServe } = require('./helpers/harness');

function request(url, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      let data = '';
      res.on('data', (c) => { data += c; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data }));
    });
    req.setTimeout(5000, () => req.destroy(new Error('timeout')));
    req.on('error', reject);
    if (body) req.setHeader('Content-Length', Buffer.byteLength(body));
    if (body) req.write(body);
    req.end();
  });
}

test('vesk-serve refuses requests without its token or from another origin', async (t) => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-serve-'));
  const { child, url } = await startServe(dataDir, path.join(dataDir, 'commands.log'));
  t.after(async () => { await stopServe(child); fs.rmSync(dataDir, { recursive: true, force: true }); });

  const { origin, searchParams } = new URL(url);
  assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{48}$/);
  const token = searchParams.get('token');
  const invoke = (headers, command = 'store_get_path') => request(`${origin}/__vesk/invoke`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: JSON.stringify({ command, args: {} }),
  });

  const openSession = async (headers = { 'X-Vesk-Token': token }) => {
    const answer = await request(`${origin}/__vesk/session`, { method: 'POST', headers });
    return answer.status === 200 ? JSON.parse(answer.body).session : answer.status;
  };

  await t.test('the files carry no secret and the token never goes into a cookie', async () => {
    const doc = await request(`${origin}/`);
    assert.strictEqual(doc.status, 200);
    assert.strictEqual(doc.headers['set-cookie'], undefined);
    assert.strictEqual((await request(url)).headers['set-cookie'], undefined);
    assert.match(doc.headers['content-security-policy'], /script-src 'self';/);
    assert.match(doc.headers['content-security-policy'], /script-src-attr 'none'/);
    assert.match(doc.headers['content-security-policy'], /frame-ancestors 'none'/);
    assert.strictEqual(doc.headers['referrer-policy'], 'no-referrer');
    const hostJs = await request(`${origin}/__vesk/host.js`, { headers: { 'Sec-Fetch-Site': 'same-site' } });
    assert.strictEqual(hostJs.status, 200);
    assert.ok(!hostJs.body.includes(token), 'the host script must not hold the token');
    assert.strictEqual((await request(`${origin}/styles/base.css?v=1.0.1`)).status, 200);
    assert.strictEqual((await request(`${origin}/missing.js`)).status, 404);
  });

  await t.test('only the newest page session may run commands', async () => {
    assert.strictEqual(await openSession({}), 403);
    assert.strictEqual(await openSession({ 'X-Vesk-Token': 'wrong' }), 403);
    const first = await openSession();
    const ok = await invoke({ 'X-Vesk-Token': token, 'X-Vesk-Session': first });
    assert.strictEqual(ok.status, 200);
    assert.strictEqual((await invoke({ 'X-Vesk-Token': token })).status, 409);
    const second = await openSession();
    const stale = await invoke({ 'X-Vesk-Token': token, 'X-Vesk-Session': first });
    assert.strictEqual(stale.status, 409);
    assert.deepStrictEqual(JSON.parse(stale.body), { ok: false, superseded: true, error: 'Vesk is open in another tab' });
    const save = (seq, title) => request(`${origin}/__vesk/invoke`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Vesk-Token': token, 'X-Vesk-Session': second, 'X-Vesk-Seq': String(seq) },
      body: JSON.stringify({ command: 'store_set_all', args: { data: { sv_state: { tasks: [{ id: '1', title }] } } } }),
    });
    assert.deepStrictEqual(JSON.parse((await save(2, 'newer')).body), { ok: true, value: true });
    // A save sent earlier that arrives later never replaces the newer one.
    assert.deepStrictEqual(JSON.parse((await save(1, 'older')).body), { ok: true, value: false });
    const file = JSON.parse(fs.readFileSync(path.join(dataDir, 'vesk-data.json'), 'utf8'));
    assert.strictEqual(file.sv_state.tasks[0].title, 'newer');
  });

  await t.test('idle connections cannot keep commands out', async () => {
    const net = require('node:net');
    const { port } = new URL(origin);
    const idle = [];
    for (let i = 0; i < 70; i++) {
      const socket = net.connect(Number(port), '127.0.0.1');
      socket.on('error', () => {});
      socket.write('G');
      idle.push(socket);
    }
    await new Promise((resolve) => setTimeout(resolve, 300));
    const session = await openSession();
    const ok = await invoke({ 'X-Vesk-Token': token, 'X-Vesk-Session': session });
    assert.strictEqual(ok.status, 200);
    // A head that never completes is dropped after a few seconds, however slowly it trickles.
    const last = idle[idle.length - 1];
    const started = Date.now();
    const trickle = setInterval(() => last.write('E'), 1000);
    await new Promise((resolve) => last.once('close', resolve));
    clearInterval(trickle);
    assert.ok(Date.now() - started < 8000);
    for (const socket of idle) socket.destroy();
  });

  await t.test('a command without the token is refused before its body is read', async () => {
    const net = require('node:net');
    const { port } = new URL(origin);
    const answer = await new Promise((resolve, reject) => {
      const socket = net.connect(Number(port), '127.0.0.1', () => {
        socket.write(`POST /__vesk/invoke HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
          'Content-Type: application/json\r\nContent-Length: 100000000\r\n\r\n');
      });
      let data = '';
      socket.setTimeout(5000, () => { socket.destroy(); reject(new Error('no answer before the body')); });
      socket.on('data', (c) => { data += c; });
      socket.on('end', () => resolve(data));
      socket.on('error', reject);
    });
    assert.match(answer, /^HTTP\/1\.1 403 /);
  });

  await t.test('commands need the token header and our own origin', async () => {
    const session = await openSession();
    const ours = { 'X-Vesk-Session': session };
    assert.strictEqual((await invoke({})).status, 403);
    assert.strictEqual((await invoke({ 'X-Vesk-Token': 'wrong', ...ours })).status, 403);
    assert.strictEqual((await invoke({ 'X-Vesk-Token': token, Origin: 'http://evil.example', ...ours })).status, 403);
    assert.strictEqual((await invoke({ 'X-Vesk-Token': token, Host: 'evil.example', ...ours })).status, 403);
    const ok = await invoke({ 'X-Vesk-Token': token, Origin: origin, ...ours });
    assert.strictEqual(ok.status, 200);
    assert.deepStrictEqual(JSON.parse(ok.body), { ok: true, value: path.join(dataDir, 'vesk-data.json') });
    const unknown = JSON.parse((await invoke({ 'X-Vesk-Token': token, ...ours }, 'format_disk')).body);
    assert.deepStrictEqual(unknown, { ok: false, error: 'Unknown command: format_disk' });
  });
});

test('a data folder nobody may write opens read-only instead of ending vesk-serve', async (t) => {
  const { spawn } = require('node:child_process');
  const { SERVE_BIN } = require('./helpers/harness');
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-serve-ro-'));
  const content = JSON.stringify({ sv_state: { tasks: [{ id: '1', name: 'Kept' }] } });
  fs.writeFileSync(path.join(dataDir, 'vesk-data.json'), content, { mode: 0o644 });
  fs.chmodSync(dataDir, 0o555);
  // Root may write anywhere: run it as an ordinary user then.
  const asRoot = process.getuid && process.getuid() === 0;
  const command = asRoot ? 'setpriv' : SERVE_BIN;
  const args = [...(asRoot ? ['--reuid=65534', '--regid=65534', '--clear-groups', SERVE_BIN] : []), '--data-dir', dataDir, '--port', '0'];
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  t.after(async () => {
    await stopServe(child);
    fs.chmodSync(dataDir, 0o755);
    fs.rmSync(dataDir, { recursive: true, force: true });
  });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    child.stdout.on('data', (c) => { out += c; if (out.includes('\n')) resolve(out.split('\n')[0].trim()); });
    child.stderr.on('data', (c) => { err += c; });
    child.on('exit', (code) => reject(new Error(`vesk-serve exited (${code}): ${err}`)));
    setTimeout(() => reject(new Error('no address')), 10000);
  });
  const { origin, searchParams } = new URL(url);
  const token = searchParams.get('token');
  const session = JSON.parse((await request(`${origin}/__vesk/session`, { method: 'POST', headers: { 'X-Vesk-Token': token } })).body).session;
  const call = async (command, args = {}) => JSON.parse((await request(`${origin}/__vesk/invoke`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Vesk-Token': token, 'X-Vesk-Session': session, 'X-Vesk-Seq': '1' },
    body: JSON.stringify({ command, args }),
  })).body);
  assert.deepStrictEqual(await call('store_get_status'), { ok: true, value: { readOnly: true } });
  assert.deepStrictEqual(await call('store_get_all'), { ok: true, value: JSON.parse(content) });
  assert.deepStrictEqual(await call('store_set_all', { data: { sv_state: { tasks: [] } } }), { ok: true, value: false });
  assert.strictEqual(fs.readFileSync(path.join(dataDir, 'vesk-data.json'), 'utf8'), content);
});
