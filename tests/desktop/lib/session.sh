# Shared set-up for desktop tests: a private X server, a temporary HOME, and clean-up of only
# the processes this test started. Source it, then call `start_x`.
# Run the test body under `dbus-run-session` for a private session bus.
set -euo pipefail

: "${VESK_BIN:?VESK_BIN must point at the built vesk}"
TEST_HOME=$(mktemp -d /tmp/vesk-desktop-XXXXXX)
export HOME=$TEST_HOME XDG_DATA_HOME=$TEST_HOME/.local/share XDG_CONFIG_HOME=$TEST_HOME/.config \
  XDG_CACHE_HOME=$TEST_HOME/.cache XDG_RUNTIME_DIR=$TEST_HOME/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export NO_AT_BRIDGE=1 GDK_BACKEND=x11 LIBGL_ALWAYS_SOFTWARE=1
DATA_DIR=$XDG_DATA_HOME/com.tevandor.vesk
STARTED_PIDS=()

cleanup() {
  for pid in "${STARTED_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 0.3
  for pid in "${STARTED_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  # A web process that outlives its parent for a moment may still be writing its cache.
  rm -rf "$TEST_HOME" 2>/dev/null || { sleep 1; rm -rf "$TEST_HOME" || true; }
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

start_x() {  # start_x [WIDTHxHEIGHT], 1920x1080 unless given
  local fifo=$TEST_HOME/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1920x1080}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  STARTED_PIDS+=($!)
  local display
  read -r -t 10 display <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=":$display"
}

# Starts vesk in the background; its PID is in VESK_PID and its output in $TEST_HOME/vesk-N.log.
VESK_RUNS=0
start_vesk() {
  VESK_RUNS=$((VESK_RUNS + 1))
  stdbuf -oL "$VESK_BIN" >"$TEST_HOME/vesk-$VESK_RUNS.log" 2>&1 &
  VESK_PID=$!
  STARTED_PIDS+=("$VESK_PID")
}

# Visible top-level windows titled exactly "Vesk".
vesk_windows() { xdotool search --onlyvisible --name '^Vesk$' 2>/dev/null || true; }

wait_for() {  # wait_for <seconds> <command...>
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

one_window() { [ "$(vesk_windows | wc -l)" -eq 1 ]; }

# A notification service and a tray watcher of the test's own on the session bus; what they
# receive lands in $FAKE_DIR. Needs python3 with the dbus and gi modules (Debian's).
FAKE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fake_desktop.py
FAKE_DIR=$TEST_HOME/fake-desktop
start_fake_desktop() {
  mkdir -p "$FAKE_DIR"
  /usr/bin/python3 "$FAKE" serve "$FAKE_DIR" >"$FAKE_DIR/serve.log" 2>&1 &
  STARTED_PIDS+=($!)
  wait_for 10 test -e "$FAKE_DIR/services.ready" || { cat "$FAKE_DIR/serve.log" >&2; fail "fake desktop services did not start"; }
}
# True once at least <n> tray items (default 1) have registered.
tray_registered() { [ "$(cat "$FAKE_DIR/tray.jsonl" 2>/dev/null | wc -l)" -ge "${1:-1}" ]; }
