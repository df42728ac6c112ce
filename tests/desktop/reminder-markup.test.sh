#!/usr/bin/env bash
# A task whose name looks like markup reaches a notification service that reads body markup as
# the text the user typed: no link, no image, and a "&" or a stray "<" that do not break the body.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"
start_x
start_fake_desktop

# The first minute that still has 45 s left after now: the reminder fires within it.
read -r due deadline_s < <(/usr/bin/python3 -c '
import datetime, time
now = datetime.datetime.now()
due = (now + datetime.timedelta(seconds=45)).replace(second=0, microsecond=0)
print(due.strftime("%H:%M"), int(time.time() + (due - now).total_seconds()) + 60)')
mkdir -p "$DATA_DIR"
NAME='<a href="file:///etc/passwd">x</a> Tom & Jerry <i'
/usr/bin/python3 - "$DATA_DIR/vesk-data.json" "$NAME" "$due" <<'PY'
import json, sys
path, name, due = sys.argv[1:]
json.dump({"sv_settings": {"language": "en"},
           "sv_state": {"tasks": [{"id": "1767261600000", "name": name, "recur": "daily",
                                   "createdAt": "2026-01-01T10:00:00.000Z", "scheduledTime": due}]}},
          open(path, "w", encoding="utf-8"))
PY

reminded() {
  grep -q '"summary": "Scheduled task"' "$FAKE_DIR/notify.jsonl" 2>/dev/null
}
start_vesk
wait_for $((deadline_s - $(date +%s) + 20)) reminded || { cat "$TEST_HOME"/vesk-*.log >&2; fail "no reminder"; }
/usr/bin/python3 - "$FAKE_DIR/notify.jsonl" "$NAME" "$due" <<'PY' || fail "the reminder's body"
import json, sys
from xml.sax.saxutils import escape
from xml.dom.minidom import parseString
got = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
rem = [n for n in got if n["summary"] == "Scheduled task"]
assert len(rem) == 1, got
body = rem[0]["body"]
want = escape('"%s" at %s' % (sys.argv[2], sys.argv[3]))
assert body == want, (body, want)
# What a markup-reading service makes of it: one text, no element.
doc = parseString("<b>" + body + "</b>")
assert [c.nodeType for c in doc.documentElement.childNodes] == [doc.TEXT_NODE], body
assert doc.documentElement.firstChild.data == '"%s" at %s' % (sys.argv[2], sys.argv[3])
PY
kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
echo "reminder with markup characters: ok"
