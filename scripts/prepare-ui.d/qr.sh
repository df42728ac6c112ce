#!/usr/bin/env bash
# The QR Code encoder (qrcode-generator, MIT) and its licence, from node_modules into ui/modules/phone/qr/.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=node_modules/qrcode-generator
dest=ui/modules/phone/qr
if [ ! -f "$src/dist/qrcode.js" ]; then
  echo "prepare-ui: $src is missing; run scripts/setup" >&2
  exit 1
fi
mkdir -p "$dest"
cp "$src/dist/qrcode.js" "$dest/qrcode.js"
# The package ships its licence only as the header of the source file; keep it beside the copy.
if [ -f "$src/LICENSE" ]; then
  cp "$src/LICENSE" "$dest/LICENSE"
else
  awk 'NR==1 || /^\/\// {print; if (NR>1 && /^\/\/-+$/) exit; next} {exit}' "$src/dist/qrcode.js" > "$dest/LICENSE"
fi
