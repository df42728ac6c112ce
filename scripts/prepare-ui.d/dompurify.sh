#!/usr/bin/env bash
# The HTML sanitiser behind every note (DOMPurify, Apache-2.0 / MPL-2.0), from node_modules into
# ui/modules/notes/vendor/ with its licence.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=node_modules/dompurify
dest=ui/modules/notes/vendor
if [ ! -f "$src/dist/purify.min.js" ]; then
  echo "prepare-ui: $src is missing; run scripts/setup" >&2
  exit 1
fi
mkdir -p "$dest"
cp "$src/dist/purify.min.js" "$dest/purify.min.js"
cp "$src/LICENSE" "$dest/LICENSE"
