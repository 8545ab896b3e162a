# Sourced by the tmux tests: a detached tmux session on a server of its own, a fresh work folder
# ($work, removed at the end), and the means to wait on the screen: a wait captures the screen
# again and again until it shows what is expected or the deadline passes, never for a fixed
# time. $channel is the tests' own for the session's shell to tell that the program has ended.
# Exits 77 (skipped) without tmux.
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed"; exit 77; }

work="$(mktemp -d "${TMPDIR:-/tmp}/palewick-tmux.XXXXXX")"
session="palewick-$$"
channel="palewick-ended-$$"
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
# Waits until the screen shows what `grep -E` finds for $1, capturing it again every tenth of a
# second; fails with $2 once $3 seconds (15 by default) have passed without it.
await() {
  deadline=$(( $(date +%s) + ${3:-15} ))
  while :; do
    screen=$(tm capture-pane -p -t "$session" 2>/dev/null)
    echo "$screen" | grep -Eq -- "$1" && return 0
    [ "$(date +%s)" -gt "$deadline" ] && fail "$2"
    sleep 0.1
  done
}
# Waits until the screen no longer shows what `grep -E` finds for $1; as await.
await_gone() {
  deadline=$(( $(date +%s) + ${3:-15} ))
  while :; do
    screen=$(tm capture-pane -p -t "$session" 2>/dev/null)
    echo "$screen" | grep -Eq -- "$1" || return 0
    [ "$(date +%s)" -gt "$deadline" ] && fail "$2"
    sleep 0.1
  done
}
