#!/usr/bin/env bash
# The stored workspace reaches the page whole and exact both ways the window offers: in one
# message through the web extension beside the program, and, where the web process has no such
# extension, as a response of the app scheme. Texts outside ASCII (accents, an emoji, line and
# paragraph separators, quotes and backslashes) come back unchanged when the page saves.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"
start_x

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PROGRAM=$VESK_BIN
# The same program without the extension: a copy alone in a folder of its own.
ALONE=$TEST_HOME/alone/vesk
mkdir -p "$(dirname "$ALONE")" && cp "$PROGRAM" "$ALONE"

write_workspace() {
  mkdir -p "$DATA_DIR"
  node -e '
    const { workspace } = require(process.argv[1] + "/tests/e2e/helpers/workspace");
    const record = workspace({ tasks: 40 });
    record.sv_state.tasks[0].name = "Ação 😀 «aspas» \"citação\" \\ barra \u2028 linha \u2029 fim";
    record.sv_state.currentView = "focus";  // not a view: the window opens the main view and saves
    require("fs").writeFileSync(process.argv[2], JSON.stringify(record));
  ' "$ROOT" "$DATA_DIR/vesk-data.json"
  cp "$DATA_DIR/vesk-data.json" "$TEST_HOME/before.json"
}

stored_view() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["sv_state"]["currentView"])' "$DATA_DIR/vesk-data.json" 2>/dev/null
}
saved() { [ "$(stored_view)" = main ]; }

# Processes started by `pid`, at any depth.
descendants() {
  local child
  for child in $(pgrep -P "$1" || true); do echo "$child"; descendants "$child"; done
}
extension_loaded() {
  local pid
  for pid in $(descendants "$VESK_PID"); do
    grep -q vesk-store-delivery "/proc/$pid/maps" 2>/dev/null && return 0
  done
  return 1
}

run_with() {  # run_with <program> <route name> <extension expected: yes|no>
  write_workspace
  VESK_BIN=$1 start_vesk
  wait_for 60 saved || { cat "$TEST_HOME"/vesk-*.log >&2; fail "$2: the change never reached the data file"; }
  if [ "$3" = yes ]; then
    extension_loaded || fail "$2: the web process did not load the extension"
  elif extension_loaded; then
    fail "$2: the extension was loaded although none is beside the program"
  fi
  kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
  python3 - "$TEST_HOME/before.json" "$DATA_DIR/vesk-data.json" <<'PY' || fail "$2: the saved workspace differs from the stored one"
import json, sys
before, after = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:])
assert before["sv_state"]["tasks"] == after["sv_state"]["tasks"], "tasks differ"
assert before["sv_state"]["monthNotes"] == after["sv_state"]["monthNotes"], "notes differ"
PY
  echo "$2: ok"
}

run_with "$PROGRAM" "one message" yes
run_with "$ALONE" "app scheme" no
