'use strict';
// The data file's side of a sync that sends only changes, as the host's store_patch applies it.
const assert = require('node:assert/strict');

// Applies a sync's edits to `map` in place, by the host's rules: [path, value] sets (a missing
// member goes last), [path] removes, [path, value, true] inserts into a list.
function applyEdits(map, edits) {
  for (const [path, value, insert] of JSON.parse(JSON.stringify(edits))) {
    let parent = map;
    for (const step of path.slice(0, -1)) {
      assert.ok(parent && typeof parent === 'object' && step in parent, 'path leads nowhere: ' + JSON.stringify(path));
      parent = parent[step];
    }
    const last = path[path.length - 1];
    if (Array.isArray(parent)) {
      assert.equal(typeof last, 'number');
      if (insert) parent.splice(last, 0, value);
      else if (value === undefined) parent.splice(last, 1);
      else parent[last] = value;
    } else if (value === undefined) {
      delete parent[last];
    } else {
      parent[last] = value;
    }
  }
  return map;
}

module.exports = { applyEdits };
