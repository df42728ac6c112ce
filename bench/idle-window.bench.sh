#!/usr/bin/env bash
# CPU of an idle window over 60 s under Xvfb: Vesk on the main view with a generated 5,000-task
# workspace, visible and then hidden to the tray, against a bare WebKitGTK window (bench/
# bare_window.py) measured in the same run. Counts the program and its web processes.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export VESK_BIN=${VESK_BIN:-$ROOT/build/vesk}
source "$ROOT/tests/desktop/lib/session.sh"
trap 'cleanup; exit 0' EXIT  # a benchmark never fails the run
SECONDS_IDLE=${IDLE_SECONDS:-60}
start_x

# CPU seconds (user + system) of a process and all its descendants.
tree_cpu() {
  local pids
  pids=$(ps -e -o pid=,ppid= | awk -v root="$1" '{ parent[$1] = $2 } END {
    for (p in parent) { q = p; while (q && q != root && q in parent && q != 1) q = parent[q]; if (q == root) print p } print root }')
  local hz total=0
  hz=$(getconf CLK_TCK)
  for p in $pids; do
    [ -r "/proc/$p/stat" ] || continue
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$p/stat")))
  done
  echo "$total $hz" | awk '{ printf "%.2f", $1 / $2 }'
}
idle_cpu() {  # idle_cpu <pid>: CPU seconds over SECONDS_IDLE
  local a b
  a=$(tree_cpu "$1"); sleep "$SECONDS_IDLE"; b=$(tree_cpu "$1")
  echo "$a $b" | awk '{ printf "%.2f", $2 - $1 }'
}

/usr/bin/python3 "$ROOT/bench/bare_window.py" >"$TEST_HOME/bare.log" 2>&1 &
bare=$!; STARTED_PIDS+=("$bare")
wait_for 60 grep -q painted "$TEST_HOME/bare.log" || { echo "bare window did not paint"; exit 0; }
sleep 10
bare_cpu=$(idle_cpu "$bare")
kill "$bare"; wait "$bare" 2>/dev/null || true

mkdir -p "$DATA_DIR"
node -e 'const { workspace } = require(process.argv[1] + "/tests/e2e/helpers/workspace");
  require("fs").writeFileSync(process.argv[2], JSON.stringify(workspace({ tasks: 5000 })));' "$ROOT" "$DATA_DIR/vesk-data.json"
start_vesk
wait_for 60 one_window || { echo "no Vesk window"; exit 0; }
sleep 40  # the start (load, first render) is over before the idle minute begins
visible_cpu=$(idle_cpu "$VESK_PID")
window=$(vesk_windows | head -1)
/usr/bin/python3 "$FAKE" close "$window" >/dev/null 2>&1 || xdotool windowunmap "$window"
sleep 5
hidden_cpu=$(idle_cpu "$VESK_PID")

ratio() { echo "$1 $2" | awk '{ if ($2 > 0) printf "%.1fx", $1 / $2; else print "-" }'; }
echo "idle CPU seconds over ${SECONDS_IDLE} s (program and web processes):"
echo "  bare WebKitGTK window:     $bare_cpu"
echo "  Vesk, main view, visible:  $visible_cpu  ($(ratio "$visible_cpu" "$bare_cpu"); aim 3x)"
echo "  Vesk, hidden to the tray:  $hidden_cpu  ($(ratio "$hidden_cpu" "$bare_cpu"); aim 2x)"
