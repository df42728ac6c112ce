#!/usr/bin/env bash
# What the desktop web view allows the interface, seen by vesk-probe (the real host with a
# stand-in page): a secure context with WebCrypto, local storage that survives a restart, audio
# without a click, inline scripts refused by the content policy, typed argument errors.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
VESK_BIN=${VESK_PROBE_BIN:?VESK_PROBE_BIN must point at the built vesk-probe}
source "$(dirname "$0")/lib/session.sh"
start_x

probe_field() {  # probe_field <name>: the value the page recorded, as JSON
  python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["sv_probe"][sys.argv[2]]))' \
    "$DATA_DIR/vesk-data.json" "$1"
}
expect() {  # expect <field> <json value>
  local got
  got=$(probe_field "$1")
  [ "$got" = "$2" ] || fail "$1: expected $2, got $got"
}
recorded() { [ -f "$DATA_DIR/vesk-data.json" ] && grep -q "\"runsBefore\":$1" "$DATA_DIR/vesk-data.json"; }

for run in 0 1; do
  start_vesk
  wait_for 30 recorded "$run" || { cat "$TEST_HOME"/vesk-*.log >&2; fail "the probe page recorded nothing (run $run)"; }
  kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
done

expect secureContext true
expect cryptoWorks true
expect audioState '"running"'
expect inlineScriptRan false
expect styleApplied '"rgb(1, 2, 3)"'
expect runsBefore 1
expect argumentError '"Invalid argument `data` for store_set_all: expected an object"'
expect loneSurrogate '"\ufffd"'
echo "desktop web view: ok"
