#!/usr/bin/env bash
# The interface's modules, bundled by esbuild into the one script the page loads (ui/dist/).
set -euo pipefail
cd "$(dirname "$0")/../.."
exec node scripts/bundle-ui.mjs
