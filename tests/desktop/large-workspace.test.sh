#!/usr/bin/env bash
# The real window with a 30 MB data file (5,000 tasks, Portuguese notes with images, and the copy
# kept before an import; each value under the host's 20 MiB): it loads
# whole, takes a change (the stored view "focus" is not a view, so the window opens the main view
# and stores it) and the data file receives that change with every task and image kept.
if [ -z "${VESK_IN_SESSION:-}" ]; then
  VESK_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib/session.sh"
start_x

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$DATA_DIR"
node -e '
  const { workspace } = require(process.argv[1] + "/tests/e2e/helpers/workspace");
  const record = workspace({ tasks: 5000, targetBytes: 15 * 1024 * 1024, beforeImportCopy: true });
  record.sv_state.currentView = "focus";
  require("fs").writeFileSync(process.argv[2], JSON.stringify(record));
' "$ROOT" "$DATA_DIR/vesk-data.json"
images_before=$(grep -o '<img ' "$DATA_DIR/vesk-data.json" | wc -l)

stored_view() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["sv_state"]["currentView"])' "$DATA_DIR/vesk-data.json" 2>/dev/null
}
start_vesk
wait_for 60 one_window || { cat "$TEST_HOME"/vesk-*.log >&2; fail "no window titled Vesk appeared"; }
wait_for 120 bash -c '[ "$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))[\"sv_state\"][\"currentView\"])" "$0" 2>/dev/null)" = main ]' \
  "$DATA_DIR/vesk-data.json" || { cat "$TEST_HOME"/vesk-*.log >&2; fail "the change never reached the data file (view: $(stored_view))"; }
if grep -E 'QuotaExceeded|_restoreFromFile error|save failed' "$TEST_HOME"/vesk-*.log; then fail "the workspace did not load or save whole"; fi
kill "$VESK_PID"; wait "$VESK_PID" 2>/dev/null || true

python3 - "$DATA_DIR/vesk-data.json" "$images_before" <<'PY' || fail "the saved file lost part of the workspace"
import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
data = json.loads(text)
assert len(data["sv_state"]["tasks"]) == 5000, len(data["sv_state"]["tasks"])
assert text.count("<img ") == int(sys.argv[2]), (text.count("<img "), sys.argv[2])
assert any("ç" in t["name"] or "ã" in t["name"] for t in data["sv_state"]["tasks"])
PY
echo "large workspace in the desktop window: ok"
