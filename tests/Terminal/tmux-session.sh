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
# How long a wait lasts before it fails: it ends as soon as the screen shows what is expected, so
# a long patience costs a passing test nothing and spares a loaded or sanitized build a false
# failure.
patience=40
screen=""
tm() { tmux -L "$socket" "$@"; }
fail() {
  echo "FAIL: $1"; echo "--- screen:"; echo "$screen"
  echo "--- log:"; cat "$work/log" 2>/dev/null
  tm kill-server 2>/dev/null; rm -rf "$work"; exit 1
}
# Starts the session, COLUMNS by ROWS, running COMMAND; a server that fails to start on a loaded
# machine is tried twice more before the test is skipped.
start_session() {
  for attempt in 1 2 3; do
    tm -f /dev/null new-session -d -s "$session" -x "$1" -y "$2" "$3" && return 0
    tm kill-server 2>/dev/null
    sleep "$attempt"
  done
  echo "tmux could not start"; rm -rf "$work"; exit 77
}
# Waits until the screen shows what `grep -E` finds for $1, capturing it again every tenth of a
# second; fails with $2 once $3 seconds ($patience by default) have passed without it. A capture may
# catch the terminal in the middle of a drawing: once it shows what is expected, the screen is
# captured again until two captures in a row are the same (for a second at most, the screen of a
# scenario playing fast may never stand still), and $screen is the last of them.
await() {
  deadline=$(( $(date +%s) + ${3:-$patience} ))
  while :; do
    screen=$(tm capture-pane -p -t "$session" 2>/dev/null)
    if echo "$screen" | grep -Eq -- "$1"; then
      settled=0
      while [ $settled -lt 10 ]; do
        sleep 0.1
        again=$(tm capture-pane -p -t "$session" 2>/dev/null)
        [ "$again" = "$screen" ] && return 0
        echo "$again" | grep -Eq -- "$1" || break
        screen="$again"
        settled=$((settled + 1))
      done
      [ $settled -ge 10 ] && return 0
    fi
    [ "$(date +%s)" -gt "$deadline" ] && fail "$2"
    sleep 0.1
  done
}
# Waits until the screen no longer shows what `grep -E` finds for $1; as await.
await_gone() {
  deadline=$(( $(date +%s) + ${3:-$patience} ))
  while :; do
    screen=$(tm capture-pane -p -t "$session" 2>/dev/null)
    echo "$screen" | grep -Eq -- "$1" || return 0
    [ "$(date +%s)" -gt "$deadline" ] && fail "$2"
    sleep 0.1
  done
}
# Sends Alt-q and waits for the program to end, which must be with status 0 (the session's shell
# writes it to $work/status and then signals $channel-ended).
quit_with_alt_q() {
  tm send-keys -t "$session" M-q
  timeout "$patience" tmux -L "$socket" wait-for "$channel-ended" 2>/dev/null
  [ -f "$work/status" ] || { screen=$(tm capture-pane -p -t "$session" 2>/dev/null); fail "Alt-q did not quit"; }
  [ "$(cat "$work/status")" = 0 ] || fail "the program ended with status $(cat "$work/status")"
}
# Ends a test that passed: the tmux server and the work folder go.
finish() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
  echo "ok"
}
