#!/usr/bin/env bash
# Day notes in the real window: an exported note lands in the Downloads folder named by
# user-dirs.dirs, a second export never replaces the first, Ctrl+Z undoes bold, a checklist, a
# table and an image, and a note typed one second before "Sair do Vesk" is in the data file when
# the program ends.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"
start_x
start_fake_desktop

mkdir -p "$DATA_DIR" "$XDG_CONFIG_HOME"
IMAGE=$TEST_HOME/ponto.png
echo 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==' | base64 -d >"$IMAGE"
echo 'XDG_DOWNLOAD_DIR="$HOME/Transferências"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
DOWNLOADS="$HOME/Transferências"
echo '{"sv_state": {"tasks": [], "currentView": "notes"}, "sv_settings": {"language": "pt"}}' >"$DATA_DIR/vesk-data.json"

start_vesk
wait_for 30 one_window || fail "no window"
wait_for 10 tray_registered 1 || fail "no tray item"
win=$(vesk_windows | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
# The page's start-up ends with its first mirror of the workspace into the data file.
wait_for 60 grep -q '"monthNotes"' "$DATA_DIR/vesk-data.json" || fail "the page did not start"
sleep 2
# The editor fills the middle of the notes view.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep 0.5
xdotool type --delay 20 'Nota exportada'
wait_for 10 grep -q "Nota exportada" "$DATA_DIR/vesk-data.json" || { import -window root /tmp/notes-shots/desk.png; fail "the typed note was not saved"; }

# Export the day: from the editor, Shift+Tab walks back over image, link, table and the month export.
export_day() {
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  sleep 0.3
  for _ in 1 2 3 4 5; do xdotool key shift+Tab; sleep 0.1; done
  xdotool key space
}
export_day
wait_for 10 bash -c "ls \"$DOWNLOADS\"/vesk-nota-*.html >/dev/null 2>&1" || { cat "$TEST_HOME"/vesk-*.log >&2; fail "the export did not reach the Downloads folder"; }
first=$(ls "$DOWNLOADS"/vesk-nota-*.html | head -1)
wait_for 5 grep -q "Nota exportada" "$first" || { ls -la "$DOWNLOADS" >&2; head -c 600 "$first" >&2; fail "the exported file lacks the note"; }
grep -q '^<!DOCTYPE html>' "$first" || fail "the export is not a document"
export_day
wait_for 10 bash -c "ls \"$DOWNLOADS\"/vesk-nota-*' (1).html' >/dev/null 2>&1" || fail "a second export did not get its own name"
grep -q 'Nota exportada' "$first" || fail "the first export was changed"
grep -q 'download saved' "$TEST_HOME"/vesk-*.log || fail "the host did not report the download"

# Undo in the real window: bold, a checklist, a table and an image each come off with Ctrl+Z.
# Ctrl+S writes the file at once, so each state is read back from the data file.
day_note() {
  /usr/bin/python3 - "$DATA_DIR/vesk-data.json" <<'PY'
import json, sys
state = json.load(open(sys.argv[1]))["sv_state"]
if isinstance(state, str):
    state = json.loads(state)
print(next(iter((state.get("monthNotes") or {}).values()), ""))
PY
}
note_is() { xdotool key ctrl+s; [ "$(day_note)" = "$1" ]; }
note_matches() { xdotool key ctrl+s; day_note | grep -Eq "$1"; }
# undo_step <name> <pattern the change leaves>; the change was just made.
undo_step() {
  wait_for 5 note_matches "$2" || { day_note >&2; fail "$1 did not reach the note"; }
  xdotool key ctrl+z
  wait_for 5 note_is "$before" || { day_note >&2; fail "Ctrl+Z did not undo $1"; }
}
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep 0.3
xdotool key ctrl+End
xdotool type --delay 10 ' negrito'
wait_for 5 note_matches 'negrito' || fail "typing before bold was not saved"
before=$(day_note)
xdotool key ctrl+shift+Left ctrl+b
undo_step bold '<b>negrito</b>|font-weight: (bold|700);?">negrito'
xdotool key ctrl+End ctrl+shift+9
undo_step "the checklist" 'note-checklist'
# From the editor Shift+Tab reaches the image button, then link, then table; the table dialog
# opens on its first size, which Enter inserts.
xdotool key shift+Tab shift+Tab shift+Tab space
sleep 0.5
xdotool key Return
undo_step "the table" '<table'
xdotool key shift+Tab space
wait_for 10 bash -c "[ \$(xdotool search --onlyvisible --pid $VESK_PID --name . 2>/dev/null | wc -l) -ge 2 ]" || fail "no file chooser"
chooser=$(xdotool search --onlyvisible --pid "$VESK_PID" --name . | grep -vx "$win" | tail -1)
xdotool windowfocus --sync "$chooser"
sleep 0.5
# Ctrl+L opens the chooser's location field for the file's path.
xdotool key ctrl+l
sleep 0.3
xdotool type --delay 10 "$IMAGE"
sleep 0.5
xdotool key Return
wait_for 10 bash -c "! xdotool search --onlyvisible --pid $VESK_PID --name . | grep -qx $chooser" || { import -window root /tmp/notes-shots/chooser.png; fail "the file chooser stayed open"; }
xdotool windowfocus --sync "$win"
undo_step "the image" '<img src="data:image/png'

# A line typed one second before quitting: neither the note's autosave nor the file mirror has
# necessarily run; the quit must flush both.
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep 0.3
xdotool key ctrl+End
xdotool type --delay 10 ' antes de sair'
sleep 1
deadline=$((SECONDS + 40))
while kill -0 "$VESK_PID" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "Sair do Vesk did not end the program"
  /usr/bin/python3 "$FAKE" tray "$FAKE_DIR" "Sair do Vesk" 2>/dev/null || true
  sleep 1
done
wait "$VESK_PID" || fail "exit status $?"
grep -q 'antes de sair' "$DATA_DIR/vesk-data.json" || { cat "$DATA_DIR/vesk-data.json" | head -c 2000 >&2; fail "the note typed before quitting is not in the data file"; }
echo "desktop notes: ok"
