#!/usr/bin/env bash
# On screens smaller than the default window (a 1366 x 768 laptop, a 1400 x 900 screen) the
# window opens whole within the screen, caption and borders included, and keeps its minimum.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"

screen=${1:-}
if [ -z "$screen" ]; then
  # One private X server per screen size, each in a session of its own.
  for size in 1366x768 1400x900; do
    VESK_IN_SESSION= bash "$0" "$size" || exit 1
  done
  echo "desktop small screen: ok"
  exit 0
fi

start_x "$screen"
start_vesk
wait_for 30 one_window || { cat "$TEST_HOME"/vesk-*.log >&2; fail "no window titled Vesk appeared"; }
sleep 2
win=$(vesk_windows | head -n 1)
# The whole frame: xwininfo's absolute corner and size, widened by any frame the window has.
read -r x y w h < <(xwininfo -id "$win" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
# With client-side decorations and no compositor GTK keeps an invisible resize margin around the
# visible frame and places the frame, not the margin, on the screen: a window at -5,-5 has 5 px
# of margin on each side. What must fit is the frame inside it (caption included).
m=0
[ "$x" -lt 0 ] && m=$((-x))
[ "$y" -lt "$((-m))" ] && m=$((-y))
x=$((x + m)); y=$((y + m)); w=$((w - 2 * m)); h=$((h - 2 * m))
sw=${screen%x*}; sh=${screen#*x}
echo "screen $screen: window at $x,$y size ${w}x$h"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] || fail "the window starts off-screen at $x,$y on $screen"
[ $((x + w)) -le "$sw" ] || fail "the window's right edge ($((x + w))) is off a $screen screen"
[ $((y + h)) -le "$sh" ] || fail "the window's bottom edge ($((y + h))) is off a $screen screen"
[ "$w" -ge 800 ] && [ "$h" -ge 520 ] || fail "the window (${w}x$h) is below its minimum"
kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true
