// Long work in slices: a generator yields at its checkpoints, and `runSliced` drives it, handing
// the page back to the browser whenever a slice has run long enough, so it paints and takes
// input. Small work finishes within its first slice, in the same turn (no wait at all).

const SLICE_MS = 12;
// performance.now() is read once per this many checkpoints: reading it costs more than a step.
const CHECK_EVERY = 16;

function _now() {
  return typeof performance !== "undefined" ? performance.now() : Date.now();
}

// A macrotask that the page's timers do not delay. Without MessageChannel (a test's stand-in
// page, whose timers follow a fake clock) the work goes on at once, after the pending promises.
function _breathe() {
  if (typeof MessageChannel !== "function") return Promise.resolve();
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(0);
  });
}

/** Runs `steps` (an iterator) to its end at once and gives its return value. */
export function runWhole(steps) {
  for (;;) {
    const step = steps.next();
    if (step.done) return step.value;
  }
}

/**
 * Runs `steps` in slices of about SLICE_MS; resolves to its return value, rejects with what it
 * throws. `onPause(value)` runs at each pause with the value last yielded (a progress, say).
 */
export function runSliced(steps, onPause) {
  return new Promise((resolve, reject) => {
    const slice = () => {
      const start = _now();
      let n = 0;
      try {
        for (;;) {
          const step = steps.next();
          if (step.done) {
            resolve(step.value);
            return;
          }
          if (++n % CHECK_EVERY === 0 && _now() - start >= SLICE_MS) {
            if (onPause) onPause(step.value);
            _breathe().then(slice);
            return;
          }
        }
      } catch (err) {
        reject(err);
      }
    };
    slice();
  });
}

// Plain objects of any realm (lists, dates and class instances are not).
function _isPlainRecord(value) {
  if (!value || typeof value !== "object" || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === null || Object.getPrototypeOf(proto) === null;
}

/**
 * Steps giving the JSON text of `value`, exactly as JSON.stringify writes it: the lists and
 * records of its first `levels` levels item by item, each item at once.
 */
export function* jsonTextSteps(value, levels = 3) {
  if (levels <= 0 || !(Array.isArray(value) || (_isPlainRecord(value) && typeof value.toJSON !== "function"))) {
    return JSON.stringify(value);
  }
  const parts = [];
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i++) {
      const text = yield* jsonTextSteps(value[i], levels - 1);
      parts.push(text === undefined ? "null" : text);
      yield;
    }
    return "[" + parts.join(",") + "]";
  }
  for (const name of Object.keys(value)) {
    const text = yield* jsonTextSteps(value[name], levels - 1);
    if (text !== undefined) parts.push(JSON.stringify(name) + ":" + text);
    yield;
  }
  return "{" + parts.join(",") + "}";
}

/** Steps giving a deep copy of JSON data: its first `levels` levels item by item. */
export function* jsonCopySteps(value, levels = 3) {
  if (levels <= 0 || !(Array.isArray(value) || _isPlainRecord(value))) {
    const text = JSON.stringify(value);
    return text === undefined ? undefined : JSON.parse(text);
  }
  if (Array.isArray(value)) {
    const out = [];
    for (const item of value) {
      const copy = yield* jsonCopySteps(item, levels - 1);
      out.push(copy === undefined ? null : copy);
      yield;
    }
    return out;
  }
  const out = {};
  for (const name of Object.keys(value)) {
    const copy = yield* jsonCopySteps(value[name], levels - 1);
    if (copy !== undefined) out[name] = copy;
    yield;
  }
  return out;
}

/** Steps giving the size in bytes of `value`'s JSON text as UTF-8 (what the data file holds). */
export function* jsonByteSizeSteps(value) {
  const text = yield* jsonTextSteps(value, 4);
  let bytes = 0;
  for (let i = 0; text && i < text.length; i++) {
    const c = text.charCodeAt(i);
    // Each half of a surrogate pair counts 2: the pair takes 4 bytes.
    bytes += c < 0x80 ? 1 : c < 0x800 || (c >= 0xd800 && c <= 0xdfff) ? 2 : 3;
    if ((i & 0xffff) === 0) yield;
  }
  return bytes;
}
