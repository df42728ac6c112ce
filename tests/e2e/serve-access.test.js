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

  await t.test('the document needs the token and sets a same-site cookie', async () => {
    assert.strictEqual((await request(`${origin}/`)).status, 403);
    assert.strictEqual((await request(`${origin}/?token=${'0'.repeat(48)}`)).status, 403);
    const doc = await request(url);
    assert.strictEqual(doc.status, 200);
    assert.match(doc.headers['content-security-policy'], /script-src 'self';/);
    assert.match(String(doc.headers['set-cookie']), /vesk_token=.*HttpOnly; SameSite=Strict/);
    const cookie = `vesk_token=${token}`;
    assert.strictEqual((await request(`${origin}/styles/base.css?v=1.0.1`, { headers: { Cookie: cookie } })).status, 200);
    assert.strictEqual((await request(`${origin}/styles/base.css`)).status, 403);
    assert.strictEqual((await request(`${origin}/missing.js`, { headers: { Cookie: cookie } })).status, 404);
    assert.match(doc.headers['content-security-policy'], /frame-ancestors 'none'/);
    // The host script carries the token: only our own page may load it.
    const hostJs = (site) => request(`${origin}/__vesk/host.js`, { headers: { Cookie: cookie, 'Sec-Fetch-Site': site } });
    assert.strictEqual((await hostJs('same-origin')).status, 200);
    assert.strictEqual((await hostJs('same-site')).status, 403);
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
    assert.strictEqual((await invoke({})).status, 403);
    assert.strictEqual((await invoke({ 'X-Vesk-Token': 'wrong' })).status, 403);
    assert.strictEqual((await invoke({ 'X-Vesk-Token': token, Origin: 'http://evil.example' })).status, 403);
    assert.strictEqual((await invoke({ 'X-Vesk-Token': token, Host: 'evil.example' })).status, 403);
    const ok = await invoke({ 'X-Vesk-Token': token, Origin: origin });
    assert.strictEqual(ok.status, 200);
    assert.deepStrictEqual(JSON.parse(ok.body), { ok: true, value: path.join(dataDir, 'vesk-data.json') });
    const unknown = JSON.parse((await invoke({ 'X-Vesk-Token': token }, 'format_disk')).body);
    assert.deepStrictEqual(unknown, { ok: false, error: 'Unknown command: format_disk' });
  });
});
