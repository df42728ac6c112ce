#!/usr/bin/env bash
# The real window plays a focus session's alarm without any click: a two-second session typed
# from the keyboard ends with the audio output "running" at its first alarm, no console error
# (Xvfb has no sound device, so the alarm is silent), and the record in the data file.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"
start_x

mkdir -p "$DATA_DIR"
printf '{"sv_settings":{"language":"en"}}' >"$DATA_DIR/vesk-data.json"
start_vesk
wait_for 30 one_window || { cat "$TEST_HOME"/vesk-*.log >&2; fail "no window titled Vesk appeared"; }
win=$(vesk_windows | head -n1)
sleep 3
xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"

keys() { xdotool key --delay 120 "$@"; sleep 0.4; }
# F opens the picker on the task list; Tab reaches hours, then minutes, then seconds.
keys f
keys Tab Tab ctrl+a 0 Tab ctrl+a 2
keys Return

recorded() { grep -q '"durationSecs":2' "$DATA_DIR/vesk-data.json" 2>/dev/null; }
wait_for 20 recorded || { cat "$TEST_HOME"/vesk-1.log >&2; fail "the two-second session was not recorded"; }
grep -q 'audio output at first alarm: running' "$TEST_HOME/vesk-1.log" \
  || { cat "$TEST_HOME"/vesk-1.log >&2; fail "the audio output was not running at the first alarm"; }
if grep -E 'CONSOLE.*ERROR' "$TEST_HOME/vesk-1.log"; then fail "console errors while playing without a sound device"; fi
kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
# The web content process ends shortly after the window; let it finish writing its caches.
wait_for 10 bash -c "[ -z \"\$(xdotool search --name '^Vesk$' 2>/dev/null)\" ]" || true
sleep 2
echo "desktop focus audio: ok"
