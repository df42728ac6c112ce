// What changed in the stored keys since the last snapshot the data file accepted, as the edits
// the host's `store_patch` applies: a sync then serialises and sends only the changed records,
// not the whole workspace. Records are compared by their JSON text (text members by the string
// itself), so a change made in place is found as surely as a replaced object. An edit carries a
// copy made from that text: the write may leave after later changes, and must send what was
// compared. A change too large for edits asks for the whole snapshot instead.

// Above this share of a list's elements, the whole list travels instead of its edits.
const _DELTA_LIST_SHARE = 0.5;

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

// A list: elements kept at both ends stay, the ones between are replaced, inserted or removed.
function _deltaList(path, list, prev, out) {
  const parts = new Array(list.length);
  for (let i = 0; i < list.length; i++) {
    const text = JSON.stringify(list[i]);
    parts[i] = text === undefined ? "null" : text;
  }
  const entry = { kind: "list", parts };
  const edits = out.edits;
  if (!edits) return entry;
  const whole = () => edits.push([path, JSON.parse("[" + parts.join(",") + "]")]);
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
  for (let i = head; i < head + common; i++)
    if (old[i] !== parts[i]) edits.push([path.concat(i), JSON.parse(parts[i])]);
  for (let i = common; i < newMiddle; i++) edits.push([path.concat(head + i), JSON.parse(parts[head + i]), true]);
  for (let i = common; i < oldMiddle; i++) edits.push([path.concat(head + common)]);
  return entry;
}

// A map of records (notes by day, ratings by day): each member on its own.
function _deltaMap(path, map, prev, out) {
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
    if (text === undefined) continue;
    members.set(name, { text });
    if (edits && (!last || last.text !== text)) edits.push([path.concat(name), JSON.parse(text)]);
  }
  if (edits) for (const name of before.keys()) if (!members.has(name)) edits.push([path.concat(name)]);
  if (fresh && out.edits) {
    const copy = {};
    for (const [name, m] of members) copy[name] = "raw" in m ? m.raw : JSON.parse(m.text);
    out.edits.push([path, copy]);
  }
  return { kind: "map", members };
}

function _deltaField(path, value, prev, out) {
  if (Array.isArray(value)) return _deltaList(path, value, prev, out);
  if (_deltaIsMap(value)) return _deltaMap(path, value, prev, out);
  return _deltaValue(path, value, prev, out);
}

// The workspace record: each field on its own.
function _deltaRecord(path, record, prev, out) {
  const fresh = !prev || prev.kind !== "record";
  if (fresh) out.whole = true;
  const fields = new Map();
  for (const name of Object.keys(record)) {
    const entry = _deltaField(path.concat(name), record[name], fresh ? null : prev.fields.get(name), out);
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

  function walk(snapshot, prev, out) {
    const next = new Map();
    for (const key of Object.keys(snapshot)) {
      const value = snapshot[key];
      const last = prev.get(key) || null;
      const entry =
        key === recordKey && _deltaIsMap(value)
          ? _deltaRecord([key], value, last, out)
          : _deltaValue([key], value, last, out);
      if (entry) next.set(key, entry);
    }
    if (out.edits) for (const key of prev.keys()) if (!next.has(key)) out.edits.push([[key]]);
    return next;
  }

  return {
    get revision() {
      return revision;
    },
    diff(snapshot) {
      if (!base) return null;
      const out = { edits: [], whole: false };
      const next = walk(snapshot, base, out);
      return out.whole ? null : { edits: out.edits, next };
    },
    describe(snapshot) {
      return walk(snapshot, new Map(), { edits: null, whole: false });
    },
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
