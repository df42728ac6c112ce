#!/usr/bin/env bash
# The desktop services of the real host, driven by the probe page's scripted commands under a
# private session bus with a test notification service and tray watcher: clipboard round trip,
# minimum size, notifications under Vesk's name, links, autostart, the identity files, and the
# window that hides on close and comes back from the tray.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
VESK_BIN=${VESK_PROBE_BIN:?VESK_PROBE_BIN must point at the built vesk-probe}
source "$(dirname "$0")/lib/session.sh"
start_x
start_fake_desktop

mkdir -p "$DATA_DIR"
cat >"$DATA_DIR/vesk-data.json" <<'JSON'
{"sv_script": [
  {"measure": true},
  {"cmd": "write_clipboard", "args": {"text": "Olá, área de transferência 🌍"}},
  {"cmd": "read_clipboard"},
  {"cmd": "write_clipboard", "args": {"text": "a\u0000b"}},
  {"cmd": "set_window_size", "args": {"width": 700, "height": 400, "center": false}},
  {"wait": 1000},
  {"measure": true},
  {"cmd": "set_window_size", "args": {"width": 1000, "height": 640}},
  {"wait": 1000},
  {"measure": true},
  {"cmd": "send_notification", "args": {"title": "Lembrete", "body": "Beber água às 10:00"}},
  {"cmd": "send_notification", "args": {"title": "Sem corpo"}},
  {"cmd": "open_external_url", "args": {"url": "file:///C:/notes.txt"}},
  {"cmd": "open_external_url", "args": {"url": "nota sem esquema"}},
  {"cmd": "set_window_theme_color", "args": {"hexColor": "#1a2b3c", "isDark": false}},
  {"cmd": "autostart_set", "args": {"enable": true}},
  {"cmd": "autostart_is_enabled"},
  {"cmd": "autostart_set", "args": {"enable": false}},
  {"cmd": "autostart_set", "args": {"enable": false}},
  {"cmd": "autostart_is_enabled"},
  {"cmd": "autostart_set", "args": {"enable": true}}
]}
JSON

answers_recorded() { grep -q '"sv_answers"' "$DATA_DIR/vesk-data.json" 2>/dev/null; }
start_vesk
wait_for 45 answers_recorded || { cat "$TEST_HOME"/vesk-*.log >&2; fail "the probe page recorded no answers"; }

/usr/bin/python3 - "$DATA_DIR/vesk-data.json" <<'PY' || fail "command answers"
import json, sys
a = json.load(open(sys.argv[1]))["sv_answers"]
expected = [
    {"w": 1400, "h": 900},
    {"ok": True, "value": True},
    {"ok": True, "value": "Olá, área de transferência 🌍"},
    {"ok": True, "value": False},
    {"ok": True, "value": True},
    {"w": 800, "h": 520},
    {"ok": True, "value": True},
    {"w": 1000, "h": 640},
    {"ok": True, "value": True},
    {"ok": False, "error": "Missing argument `body` for send_notification"},
    {"ok": False, "error": "Unsupported URL scheme"},
    {"ok": False, "error": "Invalid URL"},
    {"ok": True, "value": True},
    {"ok": True, "value": True},
    {"ok": True, "value": True},
    {"ok": True, "value": True},
    {"ok": True, "value": True},
    {"ok": True, "value": False},
    {"ok": True, "value": True},
]
bad = [(i, e, g) for i, (e, g) in enumerate(zip(expected, a)) if e != g]
if bad or len(a) != len(expected):
    for i, e, g in bad:
        print("step %d: expected %s, got %s" % (i, e, g), file=sys.stderr)
    sys.exit(1)
PY

# The notification reached the service under Vesk's own name, entry and icon.
/usr/bin/python3 - "$FAKE_DIR/notify.jsonl" "$DATA_DIR/icon.png" <<'PY' || fail "notification"
import json, sys
got = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
assert len(got) == 1, got
n = got[0]
assert (n["app_name"], n["summary"], n["body"]) == ("Vesk", "Lembrete", "Beber água às 10:00"), n
assert n["desktop_entry"] == "com.tevandor.vesk" and n["app_icon"] == sys.argv[2], n
PY

# Identity: a 512 x 512 PNG, an icon container, and the launcher entry naming this executable.
/usr/bin/python3 - "$DATA_DIR" <<'PY' || fail "identity files"
import struct, sys
png = open(sys.argv[1] + "/icon.png", "rb").read()
assert png[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", png[16:24]) == (512, 512)
ico = open(sys.argv[1] + "/icon.ico", "rb").read()
assert struct.unpack("<HHH", ico[:6]) == (0, 1, 7)
PY
probe_real=$(readlink -f "$VESK_BIN")
grep -qxF "Exec=\"$probe_real\"" "$XDG_DATA_HOME/applications/com.tevandor.vesk.desktop" ||
  fail "launcher entry does not name $probe_real"
grep -qxF "Exec=\"$probe_real\"" "$XDG_CONFIG_HOME/autostart/com.tevandor.vesk.desktop" ||
  fail "autostart entry does not hold the quoted executable"

# Closing hides the window; the process stays; the tray's "Abrir Vesk" brings it back.
window=$(vesk_windows | head -1)
[ -n "$window" ] || fail "no visible window"
/usr/bin/python3 "$FAKE" close "$window"
wait_for 10 bash -c '[ -z "$(xdotool search --onlyvisible --name "^Vesk$" 2>/dev/null)" ]' ||
  fail "the window did not hide on close"
sleep 1
kill -0 "$VESK_PID" || fail "closing the window ended the program"
wait_for 10 tray_registered || fail "no tray item registered"
/usr/bin/python3 "$FAKE" tray "$FAKE_DIR" "Abrir Vesk" || fail "tray click"
wait_for 10 one_window || fail "the tray's Abrir Vesk did not show the window"
kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
echo "desktop services: ok"
