'use strict';
// Calls one command on a vesk-serve, as the page would: node serve-invoke.js URL COMMAND [ARGS_FILE]
// URL is the line vesk-serve printed (loopback, with its token); ARGS_FILE holds the JSON
// arguments (a file, since an envelope can be larger than a command line). Prints the answer
// object ({ ok, value } or { ok, error }) as one JSON line. Used where the test cannot reach
// the server's loopback itself (inside a network namespace).
const fs = require('node:fs');
const http = require('node:http');

const [url, command, argsFile] = process.argv.slice(2);
const { origin, searchParams, hostname } = new URL(url);
if (hostname !== '127.0.0.1') {
  process.stderr.write('serve-invoke: only a loopback vesk-serve is accepted\n');
  process.exit(2);
}
const body = JSON.stringify({ command, args: argsFile ? JSON.parse(fs.readFileSync(argsFile, 'utf8')) : {} });
// Like a page, it opens its own session first (and so becomes the one writer).
const opening = http.request(`${origin}/__vesk/session`, {
  method: 'POST',
  headers: { 'X-Vesk-Token': searchParams.get('token'), Origin: origin, 'Content-Length': 0 },
  agent: false,
}, (res) => {
  let data = '';
  res.setEncoding('utf8');
  res.on('data', (c) => { data += c; });
  res.on('end', () => {
    if (res.statusCode !== 200) {
      process.stderr.write(`serve-invoke: HTTP ${res.statusCode}: ${data}\n`);
      process.exit(1);
    }
    invoke(JSON.parse(data).session);
  });
});
opening.on('error', (e) => { process.stderr.write(`serve-invoke: ${e.message}\n`); process.exit(1); });
opening.end();

function invoke(session) {
const req = http.request(`${origin}/__vesk/invoke`, {
  method: 'POST',
  headers: {
    'Content-Type': 'application/json',
    'Content-Length': Buffer.byteLength(body),
    'X-Vesk-Token': searchParams.get('token'),
    'X-Vesk-Session': session,
    'X-Vesk-Seq': '1',
    Origin: origin,
  },
  agent: false,
}, (res) => {
  let data = '';
  res.setEncoding('utf8');
  res.on('data', (c) => { data += c; });
  res.on('end', () => {
    if (res.statusCode !== 200) {
      process.stderr.write(`serve-invoke: HTTP ${res.statusCode}: ${data}\n`);
      process.exit(1);
    }
    process.stdout.write(data.trim() + '\n');
  });
});
req.setTimeout(15000, () => req.destroy(new Error('timed out')));
req.on('error', (e) => { process.stderr.write(`serve-invoke: ${e.message}\n`); process.exit(1); });
req.end(body);
}
