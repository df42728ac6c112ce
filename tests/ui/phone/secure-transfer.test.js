'use strict';
// VeskSecure: the envelope's format and refusals, the 28 MiB envelope limit, and the pairing code's
// reading rules, on the real module file with Node's WebCrypto; the reference phone client
// (node:crypto) opens what the module seals and the other way round.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { loadVeskSecure } = require('../helpers/load-ui');
const companion = require('../../tools/companion-client');

const VeskSecure = loadVeskSecure();
const INCOMPATIBLE = { message: 'Transferência incompatível. Atualiza as duas aplicações.' };
const INVALID = { message: 'Transferência inválida.' };
const BAD_CODE = { message: 'Código de ligação inválido.' };
const CODE = '0123456789abcdef0123456789abcdef';

function b64url(bytes) {
  return Buffer.from(bytes).toString('base64url');
}

test('an envelope has the four members in order, fresh nonces, and opens with the same key', async () => {
  const key = VeskSecure.makeKey();
  assert.match(key, /^[A-Za-z0-9_-]{43}$/);
  assert.equal(Buffer.from(key, 'base64url').length, 32);
  assert.notEqual(VeskSecure.makeKey(), key);
  const text = '{"tasks":[{"name":"Café ☕ 🚀"}]}';
  const a = await VeskSecure.encrypt(text, key);
  const b = await VeskSecure.encrypt(text, key);
  const env = JSON.parse(a);
  assert.deepEqual(Object.keys(env), ['protocol', 'direction', 'iv', 'data']);
  assert.equal(env.protocol, 'VESK_SECURE_2');
  assert.equal(env.direction, 'pc-to-phone');
  assert.match(env.iv, /^[A-Za-z0-9_-]{16}$/);
  assert.match(env.data, /^[A-Za-z0-9_-]+$/);
  assert.equal(Buffer.from(env.data, 'base64url').length, Buffer.byteLength(text) + 16, 'ciphertext then tag');
  assert.notEqual(JSON.parse(b).iv, env.iv);
  assert.notEqual(JSON.parse(b).data, env.data);
  assert.equal(await VeskSecure.decrypt(a, key), text);
  // The phone's side reads it with the published parameters, and its envelopes open here.
  assert.equal(companion.open(a, key, 'pc-to-phone'), text);
  const fromPhone = companion.seal(text, key, 'phone-to-pc');
  assert.equal(await VeskSecure.decrypt(fromPhone, key, 'phone-to-pc'), text);
});

test('decrypt refuses other directions, keys, altered bytes and bad nonces', async () => {
  const key = VeskSecure.makeKey();
  const env = await VeskSecure.encrypt('hello', key, 'pc-to-phone');
  // The direction is checked before any decryption, so even a wrong key gets this message.
  await assert.rejects(VeskSecure.decrypt(env, VeskSecure.makeKey(), 'phone-to-pc'), INCOMPATIBLE);
  await assert.rejects(VeskSecure.decrypt(env.replace('VESK_SECURE_2', 'VESK_SECURE_1'), key), INCOMPATIBLE);
  // Rewriting the direction does not help: it is bound in as additional data.
  const swapped = JSON.stringify({ ...JSON.parse(env), direction: 'phone-to-pc' });
  await assert.rejects(VeskSecure.decrypt(swapped, key, 'phone-to-pc'), INVALID);
  await assert.rejects(VeskSecure.decrypt(env, VeskSecure.makeKey()), INVALID);
  const parsed = JSON.parse(env);
  const data = Buffer.from(parsed.data, 'base64url');
  data[0] ^= 1;
  await assert.rejects(VeskSecure.decrypt(JSON.stringify({ ...parsed, data: b64url(data) }), key), INVALID);
  for (const n of [11, 13]) {
    const iv = b64url(crypto.randomBytes(n));
    await assert.rejects(VeskSecure.decrypt(JSON.stringify({ ...parsed, iv }), key), INVALID, `${n}-byte iv`);
  }
  await assert.rejects(VeskSecure.decrypt('not json', key), INVALID);
  // A 16-byte key would silently mean AES-128; only the 32-byte connection key is used.
  await assert.rejects(VeskSecure.encrypt('x', b64url(crypto.randomBytes(16))), INVALID);
  // Padding is accepted when reading.
  assert.equal(await VeskSecure.decrypt(env, key + '='), 'hello');
});

test('a plaintext that is not UTF-8 fails to open', async () => {
  const key = VeskSecure.makeKey();
  const env = companion.seal(Buffer.from([0x7b, 0xc3, 0x28, 0x7d]), key, 'pc-to-phone');
  await assert.rejects(VeskSecure.decrypt(env, key), INVALID);
});

test('the largest plaintext seals into an envelope of exactly 28 MiB, counted in UTF-8 bytes', async () => {
  const key = VeskSecure.makeKey();
  const LIMIT = VeskSecure.MAX_PLAIN_BYTES;
  assert.ok(LIMIT > 20 * 1024 * 1024, 'more than the former 20 MiB');
  const exact = await VeskSecure.encrypt('a'.repeat(LIMIT), key);
  assert.equal(Buffer.byteLength(exact), 28 * 1024 * 1024);
  assert.equal(VeskSecure.envelopeBytes(LIMIT), 28 * 1024 * 1024);
  assert.equal(Buffer.from(JSON.parse(exact).data, 'base64url').length, LIMIT + 16);
  const TOO_LARGE = { message: 'Os dados excedem o limite de 28 MB do envelope.' };
  await assert.rejects(VeskSecure.encrypt('a'.repeat(LIMIT + 1), key), TOO_LARGE);
  // Half as many characters, but two bytes each, plus one.
  await assert.rejects(VeskSecure.encrypt('é'.repeat(Math.floor(LIMIT / 2)) + 'aa', key), TOO_LARGE);
  for (const n of [0, 1, 2, 3, 1000]) {
    assert.equal(VeskSecure.envelopeBytes(n), Buffer.byteLength(await VeskSecure.encrypt('a'.repeat(n), key)), `${n} bytes`);
  }
});

test('a pairing code reads back to the server address, code and key', () => {
  const key = VeskSecure.makeKey();
  const pairing = VeskSecure.pairing('192.168.1.20', 51234, CODE, key);
  assert.ok(pairing.startsWith('VESK1-'));
  assert.deepEqual(JSON.parse(Buffer.from(pairing.slice(6), 'base64url')), ['192.168.1.20', 51234, CODE, key]);
  assert.deepEqual({ ...VeskSecure.parse(`  ${pairing}\n`) }, { baseUrl: 'http://192.168.1.20:51234', code: CODE, key });
  const longest = VeskSecure.pairing('172.31.255.255', 65535, CODE, key);
  assert.ok(longest.length - 6 < 240, `${longest.length - 6} characters after the prefix`);
  assert.equal(companion.parsePairing(longest).baseUrl, 'http://172.31.255.255:65535');
});

test('parse refuses what is not a valid pairing code', () => {
  const key = VeskSecure.makeKey();
  const encode = (list) => 'VESK1-' + b64url(Buffer.from(JSON.stringify(list)));
  const cases = {
    'address 172.15.0.1': encode(['172.15.0.1', 80, CODE, key]),
    'address 172.32.0.1': encode(['172.32.0.1', 80, CODE, key]),
    'address 192.169.0.1': encode(['192.169.0.1', 80, CODE, key]),
    'address 10.0.0.256': encode(['10.0.0.256', 80, CODE, key]),
    'public address': encode(['8.8.8.8', 80, CODE, key]),
    'loopback': encode(['127.0.0.1', 80, CODE, key]),
    'port 0': encode(['10.0.0.1', 0, CODE, key]),
    'port 65536': encode(['10.0.0.1', 65536, CODE, key]),
    'fractional port': encode(['10.0.0.1', 80.5, CODE, key]),
    'port as text': encode(['10.0.0.1', '80', CODE, key]),
    'code in capitals': encode(['10.0.0.1', 80, CODE.toUpperCase(), key]),
    'short code': encode(['10.0.0.1', 80, CODE.slice(1), key]),
    'key of 44 characters': encode(['10.0.0.1', 80, CODE, key + 'A']),
    'key with +': encode(['10.0.0.1', 80, CODE, '+' + key.slice(1)]),
    'key with /': encode(['10.0.0.1', 80, CODE, '/' + key.slice(1)]),
    'three members': encode(['10.0.0.1', 80, CODE]),
    'not an array': encode({ a: 1 }),
    'not JSON': 'VESK1-' + b64url(Buffer.from('hello')),
    'other prefix': encode(['10.0.0.1', 80, CODE, key]).replace('VESK1-', 'VESK2-'),
    'empty payload': 'VESK1-',
    'padding': encode(['10.0.0.1', 80, CODE, key]) + '=',
    'too long': 'VESK1-' + 'A'.repeat(241),
    'not text': null,
  };
  for (const [name, input] of Object.entries(cases)) {
    assert.throws(() => VeskSecure.parse(input), BAD_CODE, name);
  }
  // Extra members after the fourth are ignored.
  assert.equal(VeskSecure.parse(encode(['10.1.2.3', 80, CODE, key, 'extra'])).code, CODE);
});
