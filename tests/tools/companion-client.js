'use strict';
// A reference phone-side client for the phone link, used only by tests: it reads a pairing
// code, fetches and opens the desktop's envelope, and seals and delivers its own. Written from
// the published formats alone (pairing code, envelope, HTTP exchange), with node:crypto.
const crypto = require('node:crypto');
const http = require('node:http');

const PROTOCOL = 'VESK_SECURE_2';
const REQUEST_TIMEOUT_MS = 10000;

function b64urlEncode(bytes) {
  return Buffer.from(bytes).toString('base64url');
}

function b64urlDecode(text) {
  if (typeof text !== 'string' || !/^[A-Za-z0-9_-]*={0,2}$/.test(text)) throw new Error('not base64url');
  return Buffer.from(text.replace(/=+$/, ''), 'base64url');
}

function isPrivateIPv4(address) {
  const m = /^(\d+)\.(\d+)\.(\d+)\.(\d+)$/.exec(address);
  if (!m) return false;
  const p = m.slice(1).map(Number);
  if (p.some((x) => x > 255)) return false;
  return p[0] === 10 || (p[0] === 192 && p[1] === 168) || (p[0] === 172 && p[1] >= 16 && p[1] <= 31);
}

/** { address, port, code, key, baseUrl } of a pairing code; throws on anything invalid. */
function parsePairing(input) {
  const text = String(input).trim();
  if (!/^VESK1-[A-Za-z0-9_-]{1,240}$/.test(text)) throw new Error('invalid pairing code');
  const list = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(b64urlDecode(text.slice(6))));
  if (!Array.isArray(list) || list.length < 4) throw new Error('invalid pairing code');
  const [address, port, code, key] = list;
  if (typeof address !== 'string' || !isPrivateIPv4(address)) throw new Error('invalid pairing address');
  if (!Number.isInteger(port) || port < 1 || port > 65535) throw new Error('invalid pairing port');
  if (typeof code !== 'string' || !/^[0-9a-f]{32}$/.test(code)) throw new Error('invalid transfer code');
  if (typeof key !== 'string' || !/^[A-Za-z0-9_-]{43}$/.test(key) || b64urlDecode(key).length !== 32) {
    throw new Error('invalid connection key');
  }
  return { address, port, code, key, baseUrl: `http://${address}:${port}` };
}

function additionalData(direction) {
  return Buffer.from(`${PROTOCOL}|${direction}`, 'utf8');
}

/** Seals `plain` (text or bytes) as an envelope text. */
function seal(plain, key, direction = 'phone-to-pc') {
  const iv = crypto.randomBytes(12);
  const cipher = crypto.createCipheriv('aes-256-gcm', b64urlDecode(key), iv, { authTagLength: 16 });
  cipher.setAAD(additionalData(direction));
  const body = Buffer.concat([cipher.update(typeof plain === 'string' ? Buffer.from(plain, 'utf8') : plain), cipher.final()]);
  return JSON.stringify({
    protocol: PROTOCOL,
    direction,
    iv: b64urlEncode(iv),
    data: b64urlEncode(Buffer.concat([body, cipher.getAuthTag()])),
  });
}

/** Opens an envelope text; throws when it is not for `direction` or fails authentication. */
function open(envelopeText, key, direction = 'pc-to-phone') {
  const env = JSON.parse(envelopeText);
  if (env.protocol !== PROTOCOL || env.direction !== direction) throw new Error('incompatible envelope');
  const iv = b64urlDecode(env.iv);
  const data = b64urlDecode(env.data);
  if (iv.length !== 12 || data.length < 16) throw new Error('invalid envelope');
  const decipher = crypto.createDecipheriv('aes-256-gcm', b64urlDecode(key), iv, { authTagLength: 16 });
  decipher.setAAD(additionalData(direction));
  decipher.setAuthTag(data.subarray(data.length - 16));
  const plain = Buffer.concat([decipher.update(data.subarray(0, data.length - 16)), decipher.final()]);
  return new TextDecoder('utf-8', { fatal: true }).decode(plain);
}

/** One request on a fresh connection: { status, headers, body }. */
function request(pairing, method, path, { body, origin, code = pairing.code } = {}) {
  return new Promise((resolve, reject) => {
    const headers = { 'X-Vesk-Code': code };
    if (origin) headers.Origin = origin;
    if (body !== undefined) {
      headers['Content-Type'] = 'application/json';
      headers['Content-Length'] = Buffer.byteLength(body);
    }
    const req = http.request(
      { host: pairing.address, port: pairing.port, method, path, headers, agent: false, timeout: REQUEST_TIMEOUT_MS },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString('utf8') }));
        res.on('error', reject);
      }
    );
    req.on('timeout', () => req.destroy(new Error('request timed out')));
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

/** Fetches and opens the desktop's backup document text. */
async function fetchBackup(pairing) {
  const res = await request(pairing, 'GET', '/backup', { origin: 'capacitor://localhost' });
  if (res.status !== 200) throw new Error(`GET /backup answered ${res.status}`);
  return open(res.body, pairing.key, 'pc-to-phone');
}

/** Seals a backup document text and delivers it; resolves to the answer's status. */
async function sendBackup(pairing, documentText) {
  const res = await request(pairing, 'POST', '/incoming', {
    body: seal(documentText, pairing.key, 'phone-to-pc'),
    origin: 'capacitor://localhost',
  });
  return res.status;
}

module.exports = { parsePairing, seal, open, request, fetchBackup, sendBackup, isPrivateIPv4 };

// Command line: node companion-client.js PAIRING_CODE [--rename NAME | --wrong-code N]
// Fetches the desktop's backup, adds one task made "on the phone" (or, with --rename, renames
// the first task) and sends the document back. Prints one JSON line: { fetched, sent }.
// With --wrong-code N it only asks N times with a code that is not the transfer's and prints
// { statuses } (the server stops after its limit of refused codes).
if (require.main === module) {
  (async () => {
    const pairing = parsePairing(process.argv[2] || '');
    const option = process.argv[3];
    if (option === '--wrong-code') {
      const wrong = pairing.code.replace(/^./, (c) => (c === '0' ? '1' : '0'));
      const statuses = [];
      for (let i = 0; i < Number(process.argv[4] || 1); i++) {
        statuses.push(await request(pairing, 'GET', '/backup', { code: wrong }).then((r) => r.status, () => 0));
      }
      process.stdout.write(JSON.stringify({ statuses }) + '\n');
      return;
    }
    const doc = JSON.parse(await fetchBackup(pairing));
    const state = doc.state || doc;
    const fetched = Array.isArray(state.tasks) ? state.tasks.length : 0;
    if (option === '--rename') {
      state.tasks[0].name = String(process.argv[4] || '');
    } else {
      state.tasks = (state.tasks || []).concat([{ id: 'phone_1', name: 'Added on the phone', date: '2026-01-05' }]);
    }
    const sent = await sendBackup(pairing, JSON.stringify(doc));
    process.stdout.write(JSON.stringify({ fetched, sent }) + '\n');
  })().catch((err) => {
    process.stderr.write(`companion-client: ${err.message}\n`);
    process.exit(1);
  });
}
