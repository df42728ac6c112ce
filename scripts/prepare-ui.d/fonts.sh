#!/usr/bin/env bash
# Lexend (variable weight, Latin and Latin Extended) from the npm package into ui/fonts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=node_modules/@fontsource-variable/lexend/files
if [ ! -d "$src" ]; then
  echo "prepare-ui: $src is missing; run scripts/setup first" >&2
  exit 1
fi
mkdir -p ui/fonts
cp -f "$src/lexend-latin-wght-normal.woff2" ui/fonts/lexend-latin.woff2
cp -f "$src/lexend-latin-ext-wght-normal.woff2" ui/fonts/lexend-latin-ext.woff2
