#!/usr/bin/env bash
# The real interface keeps its reminders running while the window sits in the tray: the day's
# announcement arrives at start, the window is closed, and the task's reminder reaches the
# session's notification service at its minute, once, under Vesk's own name.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"
start_x
start_fake_desktop

# The reminder's minute leaves at least 35 s to start and hide the window before it.
read -r due deadline_s < <(/usr/bin/python3 -c '
import datetime, time
now = datetime.datetime.now()
due = (now + datetime.timedelta(seconds=95)).replace(second=0, microsecond=0)
print(due.strftime("%H:%M"), int(time.time() + (due - now).total_seconds()))')
mkdir -p "$DATA_DIR"
cat >"$DATA_DIR/vesk-data.json" <<JSON
{"sv_settings": {"language": "en"},
 "sv_state": {"tasks": [{"id": "1767261600000", "name": "Water the plants", "recur": "daily",
   "createdAt": "2026-01-01T10:00:00.000Z", "scheduledTime": "$due"}]}}
JSON

count() { /usr/bin/python3 - "$FAKE_DIR/notify.jsonl" "$1" <<'PY'
import json, sys
try:
    lines = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
except FileNotFoundError:
    lines = []
print(sum(1 for n in lines if n["summary"] == sys.argv[2]))
PY
}
announced() { [ "$(count "Day Started")" -ge 1 ]; }
reminded() { [ "$(count "Scheduled task")" -ge 1 ]; }

start_vesk
wait_for 60 announced || { cat "$TEST_HOME"/vesk-*.log >&2; fail "no start-of-day notification"; }
window=$(vesk_windows | head -1)
[ -n "$window" ] || fail "no visible window"
/usr/bin/python3 "$FAKE" close "$window"
wait_for 10 bash -c '[ -z "$(xdotool search --onlyvisible --name "^Vesk$" 2>/dev/null)" ]' ||
  fail "the window did not hide on close"
[ "$(date +%s)" -lt "$deadline_s" ] || fail "start-up took past the reminder's minute; nothing to prove"
[ "$(count "Scheduled task")" -eq 0 ] || fail "the reminder came before its minute"

wait_for $((deadline_s - $(date +%s) + 60)) reminded || fail "no reminder while the window was hidden"
sleep 20  # more ticks of that minute
kill -0 "$VESK_PID" || fail "the program ended"
/usr/bin/python3 - "$FAKE_DIR/notify.jsonl" "$due" <<'PY' || fail "reminder notification"
import json, sys
got = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
rem = [n for n in got if n["summary"] == "Scheduled task"]
assert len(rem) == 1, got
assert rem[0]["body"] == '"Water the plants" at %s' % sys.argv[2], rem
assert rem[0]["app_name"] == "Vesk" and rem[0]["desktop_entry"] == "com.tevandor.vesk", rem
PY
[ -z "$(vesk_windows)" ] || fail "the reminder brought the window back"
kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
echo "reminder in the tray: ok"
