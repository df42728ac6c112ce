#!/usr/bin/env bash
# What the desktop web view allows the interface, seen by vesk-probe (the real host with a
# stand-in page): a secure context with WebCrypto, local storage that survives a restart, audio
# without a click, inline scripts refused by the content policy, a worker of the interface's own
# origin, arguments sent as JSON pieces, typed argument errors, and the web view's spell checker
# switched on in the interface language.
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

# The page the probe tries to leave for, on loopback: it empties the data file if it can.
mkdir -p "$TEST_HOME/elsewhere"
cat >"$TEST_HOME/elsewhere/elsewhere.html" <<'HTML'
<!DOCTYPE html><title>Elsewhere</title>
<script>window.veskHost && veskHost.invoke("store_clear", {});</script>
HTML
python3 -m http.server 47651 --bind 127.0.0.1 --directory "$TEST_HOME/elsewhere" >/dev/null 2>&1 &
STARTED_PIDS+=($!)
wait_for 10 bash -c 'exec 3<>/dev/tcp/127.0.0.1/47651' 2>/dev/null || fail "port 47651 is not free for the stand-in page"

for run in 0 1; do
  start_vesk
  wait_for 30 recorded "$run" || { cat "$TEST_HOME"/vesk-*.log >&2; fail "the probe page recorded nothing (run $run)"; }
  kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
done

# The probe then tried to leave the interface and clear the file from the other page.
sleep 2
[ -n "$(probe_field secureContext)" ] || fail "a page outside the interface reached the host"
expect secureContext true
expect cryptoWorks true
expect audioState '"running"'
expect inlineScriptRan false
expect inlineHandlerRan false
expect styleApplied '"rgb(1, 2, 3)"'
expect workerAnswer 4
probe_field textArguments | grep -q 'vesk-data.json"$' || fail "arguments sent as pieces did not arrive: $(probe_field textArguments)"
expect runsBefore 1
expect argumentError '"Invalid argument `data` for store_set_all: expected an object"'
expect loneSurrogate '"\ufffd"'
grep -q "spell checking in pt_PT" "$TEST_HOME/vesk-1.log" || fail "the web view's spell checker is not on in pt_PT"
echo "desktop web view: ok"
