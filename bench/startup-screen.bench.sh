#!/usr/bin/env bash
# Start-up as the user sees it: the pixels of the real window under Xvfb, read from the X server
# (bench/screen_watch.cpp), for an empty workspace and generated ones of 5,000 tasks and 10 MB,
# each from a fresh profile (cold) and again with the same profile (warm). Every Vesk start is
# paired with a bare WebKitGTK window (bench/bare_window.cpp) started just before it; each start
# gets its own X server and session bus. "first" = the window's interior first shows content
# (the splash, or the themed background when it is not black); "settled" = the picture after
# which nothing changes for 1.5 s; "layout" = the same, leaving out changes to strips a few
# pixels wide (WebKitGTK's overlay scroll bars fading out). The figures are medians of the pairs'
# ratios.
# The page-log benchmark (startup.bench.sh) ends where the page believes its frame is done; the
# frame still has to be painted by the web process and copied into the window, which this one
# counts.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
VESK_BIN=${VESK_BIN:-$BUILD/vesk}
BARE_BIN=${BARE_BIN:-$BUILD/bare-window}
WATCH_BIN=${WATCH_BIN:-$BUILD/screen-watch}
RUNS=${STARTUP_RUNS:-3}
# Whether the program opens on its own still splash (VESK_SPLASH=no for a build from before it).
VESK_SPLASH=${VESK_SPLASH:-yes}
SIZES=${STARTUP_SIZES:-empty 5000 10MB}
for bin in "$VESK_BIN" "$BARE_BIN" "$WATCH_BIN"; do
  [ -x "$bin" ] || { echo "no $bin (cmake --build build --target benches)"; exit 0; }
done
WORK=$(mktemp -d /tmp/vesk-screen-XXXXXX)
STARTED_PIDS=()
cleanup() {
  for pid in "${STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK" 2>/dev/null || { sleep 1; rm -rf "$WORK" || true; }
}
trap 'cleanup; exit 0' EXIT  # a benchmark never fails the run

# watch <home> <title> <caption rows> <bg> <splash> <program...>: one start on a fresh X server and bus;
# prints the watcher's line ("mapped .. first .. settled .. black .. blank .. changes ..").
watch() {
  local home=$1 title=$2 caption=$3 bg=$4 splash=$5; shift 5
  local fifo=$WORK/displayfd display xvfb
  rm -f "$fifo"; mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb=$!; STARTED_PIDS+=("$xvfb")
  if read -r -t 10 display <"$fifo"; then
    # The pointer starts in the middle of the screen, over the window: out of the way, so no
    # hover effect counts as a change of the picture.
    DISPLAY=":$display" xdotool mousemove 0 0 2>/dev/null
    mkdir -p "$home/run" && chmod 700 "$home/run"
    HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
      XDG_RUNTIME_DIR=$home/run NO_AT_BRIDGE=1 GDK_BACKEND=x11 LIBGL_ALWAYS_SOFTWARE=1 DISPLAY=":$display" \
      timeout 120 dbus-run-session -- "$WATCH_BIN" --title "$title" --caption "$caption" --margin 16 \
      --bg "$bg" --splash "$splash" --settle 1500 --timeout 60000 -- "$@" 2>/dev/null </dev/null | grep '^mapped' || echo "mapped - first - settled -"
  else
    echo "mapped - first - settled -"
  fi
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true
}

field() { awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }
median() { grep -v '^-*$' | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9]+$/ && b ~ /^[0-9]+$/ && b > 0) printf "%.3f", a / b; else print "-" }'; }

make_workspace() {  # make_workspace <size> <data dir>
  mkdir -p "$2"
  [ "$1" = empty ] && return
  node -e '
    const { workspace } = require(process.argv[1] + "/tests/e2e/helpers/workspace");
    const opts = { 5000: { tasks: 5000 }, "10MB": { tasks: 5000, targetBytes: 10 * 1024 * 1024 } }[process.argv[3]];
    require("fs").writeFileSync(process.argv[2], JSON.stringify(workspace(opts)));
  ' "$ROOT" "$2/vesk-data.json" "$1"
}

# The engine's files into the page cache, so the first pair is not the only one that reads them.
watch "$WORK/warmup" Bare 0 111111 no "$BARE_BIN" >/dev/null

echo "start-up on screen (Xvfb, software GL): median of $RUNS pairs, each Vesk start against a bare"
echo "WebKitGTK window started just before it; ms from launch, ratios are medians of the pairs' ratios"
printf '  %-14s %-24s %-26s %-26s %s\n' "workspace" "first (Vesk/bare, ratio)" "settled (Vesk/bare, ratio)" \
  "layout (Vesk/bare, ratio)" "Vesk black/blank pictures"
for size in $SIZES; do
  for kind in cold warm; do : >"$WORK/$size-$kind"; done
  for run in $(seq "$RUNS"); do
    bare_home=$WORK/bare-$size-$run vesk_home=$WORK/vesk-$size-$run
    make_workspace "$size" "$vesk_home/.local/share/com.tevandor.vesk"
    for kind in cold warm; do  # the second start finds the profile the first one made
      b=$(watch "$bare_home" Bare 0 111111 no "$BARE_BIN")
      # Vesk opens on a still splash: its settled picture is one that comes after it.
      v=$(watch "$vesk_home" Vesk 64 000000 "$VESK_SPLASH" "$VESK_BIN")
      echo "$(echo "$b" | field first) $(echo "$v" | field first) $(echo "$b" | field settled)" \
        "$(echo "$v" | field settled) $(echo "$v" | field black) $(echo "$v" | field blank)" \
        "$(echo "$v" | field layout)" >>"$WORK/$size-$kind"
    done
    rm -rf "$bare_home" "$vesk_home"
  done
  for kind in cold warm; do
    f=$WORK/$size-$kind
    col() { awk -v c="$1" '{ print $c }' "$f" | median; }
    first_ratio=$(while read -r bf vf _; do ratio "$vf" "$bf"; echo; done <"$f" | median)
    settled_ratio=$(while read -r _ _ bs vs _; do ratio "$vs" "$bs"; echo; done <"$f" | median)
    layout_ratio=$(while read -r _ _ bs _ _ _ vl; do ratio "$vl" "$bs"; echo; done <"$f" | median)
    printf '  %-14s %-24s %-26s %-26s %s\n' "$size, $kind" \
      "$(col 2)/$(col 1) ($(printf '%.2f' "$first_ratio" 2>/dev/null || echo -)x)" \
      "$(col 4)/$(col 3) ($(printf '%.2f' "$settled_ratio" 2>/dev/null || echo -)x)" \
      "$(col 7)/$(col 3) ($(printf '%.2f' "$layout_ratio" 2>/dev/null || echo -)x)" \
      "$(awk '{ b += $5; k += $6 } END { printf "%d/%d", b, k }' "$f")"
  done
done
echo "  aims: first within 1.2x; settled within 1.5x warm, 2x cold, 2x for 10 MB; no black or blank picture"
