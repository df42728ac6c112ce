'use strict';
// Long work in slices: the same answer as running it whole, pauses only once a slice has run
// long, failures passed on; and the sliced JSON writers match JSON.stringify and a deep copy.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadUi, evalIn } = require('../helpers/load-ui');

const { window } = loadUi({ only: (src) => /modules\/core\/slices\.js/.test(src) });
const [runSliced, runWhole, jsonTextSteps, jsonCopySteps, jsonByteSizeSteps] = ['runSliced', 'runWhole', 'jsonTextSteps', 'jsonCopySteps', 'jsonByteSizeSteps'].map((n) => evalIn(window, n));

function* busy(steps, ms) {
  let sum = 0;
  for (let i = 0; i < steps; i++) {
    const until = Date.now() + ms;
    while (Date.now() < until);
    sum += i;
    yield i / steps;
  }
  return sum;
}

test('sliced work gives what whole work gives, pausing only when a slice runs long', async () => {
  const pauses = [];
  assert.equal(await runSliced(busy(200, 1), (p) => pauses.push(p)), runWhole(busy(200, 0)));
  assert.ok(pauses.length >= 5, `paused ${pauses.length} times`);
  assert.ok(pauses.every((p, i) => i === 0 || p > pauses[i - 1]), 'progress only moves on');
  const quick = [];
  assert.equal(await runSliced(busy(10, 0), (p) => quick.push(p)), 45);
  assert.deepEqual(quick, [], 'small work never pauses');
  await assert.rejects(runSliced((function* () { yield; throw new Error('refused'); })()), /refused/);
});

test('the sliced JSON writers agree with JSON.stringify, a deep copy and the UTF-8 length', () => {
  const values = [
    { tasks: [{ id: 'a', name: 'Ação', when: new Date(0), skip: undefined, fn: () => 1 }, undefined, null], n: 1.5, s: 'é😀\u2028' },
    [[1, [2, [3, [4, { deep: [5] }]]]], 'x'],
    'plain',
    7,
    null,
  ];
  for (const value of values) {
    const text = JSON.stringify(value);
    assert.equal(runWhole(jsonTextSteps(value)), text);
    assert.equal(JSON.stringify(runWhole(jsonCopySteps(value))), text);
    assert.equal(runWhole(jsonByteSizeSteps(value)), Buffer.byteLength(text));
  }
  const original = { list: [{ a: [1] }] };
  const copy = runWhole(jsonCopySteps(original));
  copy.list[0].a.push(2);
  assert.deepEqual(original.list[0].a, [1], 'the copy shares nothing');
});
