#!/usr/bin/env bash
# The WebKitGTK half of bench/response.bench.js: the real window under Xvfb on the given data
# file, driven from inside the page by bench/response-driver.js (injected through the host's
# VESK_BENCH_SCRIPT hook). Prints the driver's "[bench] response {...}" line.
#   response-webkit.sh <data file> <runs>
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export VESK_BIN=${VESK_BIN:-$ROOT/build/vesk}
source "$ROOT/tests/desktop/lib/session.sh"
start_x
mkdir -p "$DATA_DIR"
cp "$1" "$DATA_DIR/vesk-data.json"
driver=$TEST_HOME/driver.js
{
  cat "$ROOT/bench/response-driver.js"
  # Once the start view is up and the splash gone, run and report on the console (standard output).
  cat <<JS
(async () => {
  for (let i = 0; i < 600 && !(window._appInitialized && !document.getElementById("splash")); i++)
    await new Promise((r) => setTimeout(r, 100));
  await new Promise((r) => setTimeout(r, 1000));
  const out = await window.veskResponseRun(${2:-7});
  console.info("[bench] response " + JSON.stringify(out));
})().catch((err) => console.info("[bench] failed " + err));
JS
} >"$driver"
export VESK_BENCH_SCRIPT=$driver
start_vesk
wait_for 300 grep -q '^\[bench\]\|\[bench\] ' "$TEST_HOME/vesk-1.log" || { echo "no answer from the page"; exit 1; }
grep -o '\[bench\] .*' "$TEST_HOME/vesk-1.log"
