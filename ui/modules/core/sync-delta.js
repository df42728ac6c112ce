// What changed in the stored keys since the last snapshot the data file accepted, as the edits
// the host's `store_patch` applies: a sync then serialises and sends only the changed records,
// not the whole workspace. Records are compared by their JSON text (text members by the string
// itself), so a change made in place is found as surely as a replaced object. An edit carries a
// copy made from that text: the write may leave after later changes, and must send what was
// compared. A change too large for edits asks for the whole snapshot instead. Whole lists and
// maps travel as JSON text already written (`RawJson`), never parsed again on the way; the walks
// are generators, so a large workspace is compared in slices (core/slices.js).

import { jsonTextSteps, runWhole } from "./slices.js";

// Above this share of a list's elements, the whole list travels instead of its edits.
const _DELTA_LIST_SHARE = 0.5;

/**
 * JSON text already written, kept as the pieces it was written in (joined only when asked: a
 * whole workspace is never copied into one text on the page's side of a browser-mode save).
 * `toJSON` gives its value, for JSON.stringify.
 */
export class RawJson {
  constructor(pieces) {
    this.pieces = Array.isArray(pieces) ? pieces : [pieces];
  }
  get text() {
    return this.pieces.join("");
  }
  toJSON() {
    return JSON.parse(this.text);
  }
}

/** The JSON text of `value`, with any `RawJson` inside lists and plain objects written as it stands. */
export function jsonText(value) {
  return runWhole(jsonPiecesSteps(value)).join("");
}

/** Steps giving jsonText as pieces, in order, without joining them: a pause after each value. */
export function* jsonPiecesSteps(value) {
  const pieces = [];
  yield* _jsonPieces(value, pieces);
  return pieces;
}

function* _jsonPieces(value, pieces) {
  if (value instanceof RawJson) {
    for (const piece of value.pieces) pieces.push(piece);
  } else if (Array.isArray(value)) {
    pieces.push("[");
    for (let i = 0; i < value.length; i++) {
      if (i > 0) pieces.push(",");
      if (value[i] === undefined) pieces.push("null");
      else yield* _jsonPieces(value[i], pieces);
    }
    pieces.push("]");
  } else if (_deltaIsMap(value)) {
    pieces.push("{");
    let first = true;
    for (const name of Object.keys(value)) {
      if (value[name] === undefined) continue;
      pieces.push((first ? "" : ",") + JSON.stringify(name) + ":");
      yield* _jsonPieces(value[name], pieces);
      first = false;
    }
    pieces.push("}");
  } else {
    pieces.push(JSON.stringify(value));
    yield;
  }
}

// Pieces between separators: [a, ",", b, ...], opened and closed.
function _joined(open, parts, close) {
  const pieces = [open];
  for (let i = 0; i < parts.length; i++) {
    if (i > 0) pieces.push(",");
    pieces.push(parts[i]);
  }
  pieces.push(close);
  return pieces;
}

// A plain object of any realm (a list, a date or a class instance is not).
function _deltaIsMap(value) {
  if (!value || typeof value !== "object" || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === null || Object.getPrototypeOf(proto) === null;
}

// The text JSON gives a member, or undefined for a member it leaves out.
function _deltaMemberText(value) {
  return JSON.stringify(value);
}

function _deltaValue(path, value, prev, out) {
  const text = _deltaMemberText(value);
  if (text === undefined) return null;
  if (out.edits && (!prev || prev.kind !== "value" || prev.text !== text)) out.edits.push([path, JSON.parse(text)]);
  return { kind: "value", text };
}

// A key compared whole, from its JSON text: a large one travels as that text.
function _deltaKey(path, text, prev, out) {
  if (text === undefined) return null;
  if (out.edits && (!prev || prev.kind !== "value" || prev.text !== text)) out.edits.push([path, new RawJson(text)]);
  return { kind: "value", text };
}

// A list: elements kept at both ends stay, the ones between are replaced, inserted or removed.
function* _deltaList(path, list, prev, out) {
  const parts = new Array(list.length);
  for (let i = 0; i < list.length; i++) {
    const text = JSON.stringify(list[i]);
    parts[i] = text === undefined ? "null" : text;
    yield;
  }
  const entry = { kind: "list", parts };
  const edits = out.edits;
  if (!edits) return entry;
  const whole = () => edits.push([path, new RawJson(_joined("[", parts, "]"))]);
  if (!prev || prev.kind !== "list") {
    whole();
    return entry;
  }
  const old = prev.parts;
  const shorter = Math.min(old.length, parts.length);
  let head = 0;
  while (head < shorter && old[head] === parts[head]) head++;
  let tail = 0;
  while (tail < shorter - head && old[old.length - 1 - tail] === parts[parts.length - 1 - tail]) tail++;
  const oldMiddle = old.length - head - tail;
  const newMiddle = parts.length - head - tail;
  const common = Math.min(oldMiddle, newMiddle);
  let changed = 0;
  for (let i = head; i < head + common; i++) if (old[i] !== parts[i]) changed++;
  const count = changed + Math.abs(newMiddle - oldMiddle);
  if (count > Math.max(8, parts.length * _DELTA_LIST_SHARE)) {
    whole();
    return entry;
  }
  for (let i = head; i < head + common; i++) {
    if (old[i] !== parts[i]) edits.push([path.concat(i), JSON.parse(parts[i])]);
    yield;
  }
  for (let i = common; i < newMiddle; i++) {
    edits.push([path.concat(head + i), JSON.parse(parts[head + i]), true]);
    yield;
  }
  for (let i = common; i < oldMiddle; i++) edits.push([path.concat(head + common)]);
  return entry;
}

// A map of records (notes by day, ratings by day): each member on its own.
function* _deltaMap(path, map, prev, out) {
  const fresh = !prev || prev.kind !== "map";
  const members = new Map();
  const before = fresh ? new Map() : prev.members;
  const edits = fresh ? null : out.edits;
  for (const name of Object.keys(map)) {
    const value = map[name];
    const last = before.get(name);
    if (typeof value === "string") {
      members.set(name, { raw: value });
      if (edits && (!last || last.raw !== value)) edits.push([path.concat(name), value]);
      continue;
    }
    const text = _deltaMemberText(value);
    yield;
    if (text === undefined) continue;
    members.set(name, { text });
    if (edits && (!last || last.text !== text)) edits.push([path.concat(name), JSON.parse(text)]);
  }
  if (edits) for (const name of before.keys()) if (!members.has(name)) edits.push([path.concat(name)]);
  const entry = { kind: "map", members };
  if (fresh && out.edits) out.edits.push([path, new RawJson(yield* _mapText(entry))]);
  return entry;
}

// A described map as JSON text pieces, a member at a time.
function* _mapText(entry) {
  const parts = [];
  for (const [name, m] of entry.members) {
    parts.push(JSON.stringify(name) + ":" + ("raw" in m ? JSON.stringify(m.raw) : m.text));
    yield;
  }
  return _joined("{", parts, "}");
}

// A described value, list, map or record as JSON text pieces.
function* _entryText(entry) {
  if (entry.kind === "value") return [entry.text];
  if (entry.kind === "list") return _joined("[", entry.parts, "]");
  if (entry.kind === "map") return yield* _mapText(entry);
  return yield* _namedPieces(entry.fields, _entryText);
}

// {"name":pieces,...} from a map of described entries.
function* _namedPieces(entries, piecesOf) {
  const pieces = ["{"];
  let first = true;
  for (const [name, entry] of entries) {
    pieces.push((first ? "" : ",") + JSON.stringify(name) + ":");
    for (const piece of yield* piecesOf(entry)) pieces.push(piece);
    first = false;
  }
  pieces.push("}");
  return pieces;
}

function* _deltaField(path, value, prev, out) {
  if (Array.isArray(value)) return yield* _deltaList(path, value, prev, out);
  if (_deltaIsMap(value)) return yield* _deltaMap(path, value, prev, out);
  return _deltaValue(path, value, prev, out);
}

// The workspace record: each field on its own.
function* _deltaRecord(path, record, prev, out) {
  const fresh = !prev || prev.kind !== "record";
  if (fresh) out.whole = true;
  const fields = new Map();
  for (const name of Object.keys(record)) {
    const entry = yield* _deltaField(path.concat(name), record[name], fresh ? null : prev.fields.get(name), out);
    if (entry) fields.set(name, entry);
  }
  if (!fresh && out.edits)
    for (const name of prev.fields.keys()) if (!fields.has(name)) out.edits.push([path.concat(name)]);
  return { kind: "record", fields };
}

/**
 * Follows the snapshot the data file holds. `diff(snapshot)` gives `{ edits, next }`, the edits
 * from the accepted snapshot to `snapshot` and what to remember once they are sent, or null when
 * no snapshot has been accepted or the change is too large (the whole one must go);
 * `describe(snapshot)` is what to remember after sending it whole. `accept(next, revision)`
 * records what was sent under the name the host now knows it by; `reset()` forgets it.
 */
export function createSyncDelta(recordKey = "sv_state") {
  let base = null;
  let revision = null;

  function* walk(snapshot, prev, out) {
    const next = new Map();
    for (const key of Object.keys(snapshot)) {
      const value = snapshot[key];
      const last = prev.get(key) || null;
      // Other keys are compared whole; their text (the copy kept before an import may be a whole
      // workspace) is still written in slices.
      const entry =
        key === recordKey && _deltaIsMap(value)
          ? yield* _deltaRecord([key], value, last, out)
          : _deltaKey([key], yield* jsonTextSteps(value), last, out);
      if (entry) next.set(key, entry);
    }
    if (out.edits) for (const key of prev.keys()) if (!next.has(key)) out.edits.push([[key]]);
    return next;
  }

  function* diffSteps(snapshot) {
    if (!base) return null;
    const out = { edits: [], whole: false };
    const next = yield* walk(snapshot, base, out);
    return out.whole ? null : { edits: out.edits, next };
  }

  // The description, and the snapshot as JSON text written from it.
  function* describeSteps(snapshot) {
    const next = yield* walk(snapshot, new Map(), { edits: null, whole: false });
    return { next, text: new RawJson(yield* _namedPieces(next, _entryText)) };
  }

  return {
    get revision() {
      return revision;
    },
    diff(snapshot) {
      return runWhole(diffSteps(snapshot));
    },
    describe(snapshot) {
      return runWhole(walk(snapshot, new Map(), { edits: null, whole: false }));
    },
    /** diff as steps for runSliced. */
    diffSteps,
    /** Steps giving { next, text }: what describe gives, and the whole snapshot's JSON text. */
    describeSteps,
    accept(next, name) {
      base = next;
      revision = name;
    },
    reset() {
      base = null;
      revision = null;
    },
  };
}
