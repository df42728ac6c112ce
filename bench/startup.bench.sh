#!/usr/bin/env bash
# Start to the first painted main view in the real window under Xvfb, for an empty workspace and
# generated ones of 5,000 tasks, 10 MB and 30 MB, against a bare WebKitGTK window (bench/
# bare_window.cpp) started just before each Vesk start. Both pages log the frame after their first
# one (Vesk only when VESK_BENCH_FIRST_FRAME is set); each figure is the median of STARTUP_RUNS.
# This is what the page believes: in WebKitGTK the web process paints the frame after the page's
# callbacks ran, and only then does it reach the window, hundreds of milliseconds later for a
# full window in software. startup-screen.bench.sh reads the screen itself.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
export VESK_BIN=${VESK_BIN:-$BUILD/vesk}
BARE_BIN=${BARE_BIN:-$BUILD/bare-window}
source "$ROOT/tests/desktop/lib/session.sh"
trap 'cleanup; exit 0' EXIT  # a benchmark never fails the run
RUNS=${STARTUP_RUNS:-5}
[ -x "$BARE_BIN" ] || { echo "no $BARE_BIN (cmake --build build --target bare-window)"; exit 0; }
start_x

now_ms() { date +%s%3N; }

# start_once <log> <command...>: ms from launch to the page's "first frame" line, or "-".
start_once() {
  local log=$1; shift
  local t0 pid frame
  : >"$log"
  t0=$(now_ms)
  stdbuf -oL "$@" >"$log" 2>&1 &
  pid=$!; STARTED_PIDS+=("$pid")
  if wait_for 120 grep -q 'first frame [0-9]' "$log"; then
    frame=$(grep -o 'first frame [0-9]*' "$log" | head -1 | awk '{ print $3 }')
    echo $((frame - t0))
  else
    echo "-"
  fi
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  sleep 1  # the web processes go with it; the next start finds the machine quiet
}

median() { tr ' ' '\n' | grep -v '^-*$' | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }

series() {  # series <log> <command...>: RUNS starts, their median
  local all="" i
  for i in $(seq "$RUNS"); do all="$all $(start_once "$@")"; done
  echo "$all" | median
}

# The machine's speed drifts over a run: each Vesk start is paired with a bare start just before
# it, and each size is compared with the bare starts of its own pairs.
paired() {  # paired: RUNS pairs; prints "<bare median> <vesk median>"
  local bare_all="" vesk_all="" i
  for i in $(seq "$RUNS"); do
    bare_all="$bare_all $(start_once "$TEST_HOME/bare.log" "$BARE_BIN")"
    vesk_all="$vesk_all $(start_once "$TEST_HOME/vesk.log" env VESK_BENCH_FIRST_FRAME=1 "$VESK_BIN")"
  done
  echo "$(echo "$bare_all" | median) $(echo "$vesk_all" | median)"
}

ratio() { echo "$1 $2" | awk '{ if ($1 ~ /^[0-9]+$/ && $2 > 0) printf "%.2fx", $1 / $2; else print "-" }'; }

series "$TEST_HOME/bare.log" "$BARE_BIN" >/dev/null  # warms the engine's files into the page cache

echo "start to first painted frame, median of $RUNS starts each (ms), against a bare WebKitGTK"
echo "window started just before each one:"
mkdir -p "$DATA_DIR"
for size in ${STARTUP_SIZES:-empty 5000 10MB 30MB}; do
  node -e '
    const { workspace } = require(process.argv[1] + "/tests/e2e/helpers/workspace");
    const opts = { empty: { tasks: 0 }, 5000: { tasks: 5000 }, "10MB": { tasks: 5000, targetBytes: 10 * 1024 * 1024 },
      "30MB": { tasks: 5000, targetBytes: 15 * 1024 * 1024, beforeImportCopy: true } }[process.argv[3]];
    require("fs").writeFileSync(process.argv[2], JSON.stringify(workspace(opts)));
  ' "$ROOT" "$DATA_DIR/vesk-data.json" "$size"
  rm -f "$DATA_DIR/vesk-data.json.bak"
  read -r bare ms < <(paired)
  aim=""
  case $size in empty) aim="; aim 1.3x" ;; 10MB) aim="; aim 1.6x" ;; esac
  printf '  Vesk, %-6s workspace: %s against %s  (%s%s)\n' "$size" "$ms" "$bare" "$(ratio "$ms" "$bare")" "$aim"
done
