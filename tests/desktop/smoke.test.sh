#!/usr/bin/env bash
# The real program under Xvfb: the window opens, a second start hands over and exits, and a
# damaged data file still opens the window without being touched.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"
start_x

start_vesk
wait_for 30 one_window || { cat "$TEST_HOME"/vesk-*.log >&2; fail "no window titled Vesk appeared"; }
[ -d "$DATA_DIR" ] || fail "data folder $DATA_DIR was not created"
first=$VESK_PID
# The data, web view and cache folders are the user's alone.
for dir in "$DATA_DIR" "$DATA_DIR/webview" "${XDG_CACHE_HOME:-$HOME/.cache}/com.tevandor.vesk/webview"; do
  [ "$(stat -c %a "$dir" 2>/dev/null)" = 700 ] || fail "folder $dir has mode $(stat -c %a "$dir" 2>/dev/null), not 700"
done
# The interface starts cleanly: the web view writes console messages to our output.
sleep 3
if grep -E 'CONSOLE.*ERROR' "$TEST_HOME/vesk-1.log"; then fail "console errors at start"; fi

# A second start hands over to the running copy and ends on its own.
start_vesk
second=$VESK_PID
wait_for 10 bash -c "! kill -0 $second 2>/dev/null" || fail "the second start did not exit"
kill -0 "$first" || fail "the first copy ended"
sleep 1
one_window || fail "expected exactly one Vesk window, found $(vesk_windows | wc -l)"
kill "$first"; wait "$first" 2>/dev/null || true
wait_for 10 bash -c "[ -z \"\$(xdotool search --name '^Vesk$' 2>/dev/null)\" ]" || true

# A damaged data file: the window still opens and the file is left exactly as it was.
printf '{"sv_state": {broken' >"$DATA_DIR/vesk-data.json"
before=$(sha256sum "$DATA_DIR/vesk-data.json")
start_vesk
wait_for 30 one_window || { cat "$TEST_HOME"/vesk-*.log >&2; fail "no window with a damaged data file"; }
sleep 2
[ "$(sha256sum "$DATA_DIR/vesk-data.json")" = "$before" ] || fail "the damaged data file was changed"
kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true

# Without a session bus the data-folder lock still keeps a second copy out.
(
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$TEST_HOME/no-bus"
  rm -f "$DATA_DIR/vesk-data.json"
  start_vesk
  wait_for 30 one_window || fail "no window without a session bus"
  lone=$VESK_PID
  "$VESK_BIN" >"$TEST_HOME/second.log" 2>&1 && fail "a second copy without a bus did not refuse"
  grep -q "already running" "$TEST_HOME/second.log" || { cat "$TEST_HOME/second.log" >&2; fail "no clear message"; }
  kill "$lone"
)
echo "desktop smoke: ok"
