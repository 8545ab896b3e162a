# Sourced by the tmux tests: a detached tmux session on a server of its own, a fresh work folder
# ($work, removed at the end), and the means to wait on the screen. The program under test
# signals $channel each time it has drawn and nothing more is due (PALEWICK_TMUX_CHANNEL), so a
# wait looks again at each drawing instead of sleeping for a fixed time. Exits 77 (skipped)
# without tmux.
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

work="$(mktemp -d "${TMPDIR:-/tmp}/palewick-tmux.XXXXXX")"
session="palewick-$$"
channel="palewick-drawn-$$"
socket="palewick-test-$$"
screen=""
tm() { tmux -L "$socket" "$@"; }
fail() {
  echo "FAIL: $1"; echo "--- screen:"; echo "$screen"
  echo "--- log:"; cat "$work/log" 2>/dev/null
  tm kill-server 2>/dev/null; rm -rf "$work"; exit 1
}
# Starts the session, COLUMNS by ROWS, running COMMAND; skips the test when tmux cannot.
start_session() {
  tm -f /dev/null new-session -d -s "$session" -x "$1" -y "$2" "$3" \
    || { echo "tmux could not start"; rm -rf "$work"; exit 77; }
}
# Waits until the screen shows what `grep -E` finds for $1, looking again each time the program
# has drawn (or after a second without a drawing); fails with $2 after $3 seconds (15 by
# default).
await() {
  tries=0
  while :; do
    screen=$(tm capture-pane -p -t "$session" 2>/dev/null)
    echo "$screen" | grep -Eq -- "$1" && return 0
    tries=$((tries + 1))
    [ $tries -gt "${3:-15}" ] && fail "$2"
    timeout 1 tmux -L "$socket" wait-for "$channel" 2>/dev/null
  done
}
