#!/usr/bin/env bash
# The tray's "Sair do Vesk" with the real interface: the program ends once the file is written,
# a key left in the web view's storage by an earlier page never reaches the file (the file is the
# authority; a typed change reaching it at quit is shown by notes.test.sh), and after a start
# whose data file could not be read the program stays open and the file is left alone.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
: "${VESK_PROBE_BIN:?VESK_PROBE_BIN must point at the built vesk-probe}"
source "$(dirname "$0")/lib/session.sh"
start_x
start_fake_desktop

# The probe page shares the interface's local storage (same origin): leave a key there that the
# data file does not hold.
mkdir -p "$DATA_DIR"
echo '{"sv_script": [{"setLocal": {"sv_quit_marker": "{\"nota\":\"texto por guardar\"}"}}]}' \
  >"$DATA_DIR/vesk-data.json"
VESK_RUNS=$((VESK_RUNS + 1))
"$VESK_PROBE_BIN" >"$TEST_HOME/probe.log" 2>&1 &
probe=$!
STARTED_PIDS+=("$probe")
wait_for 30 grep -q '"sv_answers"' "$DATA_DIR/vesk-data.json" || fail "the probe page did not run"
kill "$probe"; wait "$probe" 2>/dev/null || true
/usr/bin/python3 -c 'import json,sys; sys.exit("sv_quit_marker" in json.load(open(sys.argv[1])))' \
  "$DATA_DIR/vesk-data.json" || fail "the marker reached the file too early"

quit_until_gone() {  # quit_until_gone <pid> <seconds>: clicks the quit item until the process ends
  local pid=$1 deadline=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    /usr/bin/python3 "$FAKE" tray "$FAKE_DIR" "Sair do Vesk" 2>/dev/null || true
    sleep 1
  done
}

start_vesk
wait_for 30 one_window || fail "no window"
wait_for 10 tray_registered 1 || fail "no tray item"
quit_until_gone "$VESK_PID" 40 || fail "Sair do Vesk did not end the program"
wait "$VESK_PID"; status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
/usr/bin/python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert "sv_quit_marker" not in d, d' \
  "$DATA_DIR/vesk-data.json" || fail "a stale local copy reached the data file"

# A data file that cannot be read (and no backup): quitting would need a write, which is disabled, so it stays.
rm -f "$DATA_DIR/vesk-data.json.bak"
printf '{"sv_state": {broken' >"$DATA_DIR/vesk-data.json"
before=$(sha256sum "$DATA_DIR/vesk-data.json")
start_vesk
wait_for 30 one_window || fail "no window with a damaged file"
wait_for 10 tray_registered 2 || fail "no tray item on the second start"
quit_until_gone "$VESK_PID" 6 && { cat "$TEST_HOME"/vesk-*.log >&2; fail "the program quit although nothing could be saved"; }
kill -0 "$VESK_PID" || fail "the program ended"
[ "$(sha256sum "$DATA_DIR/vesk-data.json")" = "$before" ] || fail "the damaged data file was changed"
kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
echo "desktop quit: ok"
