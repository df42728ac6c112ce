#!/usr/bin/env bash
# The window's own title bar takes the colours of the stored theme: the real program started on
# a data file with the light theme, then with a dark one, its header bar sampled on screen.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"
start_x

# The colour of the title bar: a pixel of the header band, left of the centred title.
caption_colour() {
  local win x y w
  win=$(vesk_windows | head -n 1)
  [ -n "$win" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$win")"
  x=$((X + WIDTH / 4)); y=$((Y + 12))
  import -window root -crop "1x1+${x}+${y}" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1
}

expect_caption() {  # expect_caption <theme> <#RRGGBB>
  local theme=$1 want=$2 got=""
  mkdir -p "$DATA_DIR"
  printf '{"sv_settings":{"theme":"%s","language":"en"}}' "$theme" >"$DATA_DIR/vesk-data.json"
  start_vesk
  wait_for 30 one_window || { cat "$TEST_HOME"/vesk-*.log >&2; fail "no window ($theme)"; }
  # The host paints the caption as in the last run (black the first time); the interface
  # recolours it once the file is read.
  local deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    got=$(caption_colour || true)
    [ "${got^^}" = "${want^^}" ] && break
    sleep 0.5
  done
  [ "${got^^}" = "${want^^}" ] || fail "$theme: title bar $got, expected $want"
  kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
}

expect_caption light "#FFFFFF"
# Kept for the next start, whose window and splash open in it.
[ "$(cat "$XDG_CACHE_HOME/com.tevandor.vesk/window-look" 2>/dev/null)" = "#ffffff light" ] ||
  fail "the light theme's look was not kept: $(cat "$XDG_CACHE_HOME/com.tevandor.vesk/window-look" 2>&1)"
expect_caption solar_amber "#120C06"
echo "theme caption: ok"
