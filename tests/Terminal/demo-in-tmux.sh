#!/bin/sh
# Runs `tools/demo` in a detached tmux session, so in a terminal: the morning plays (very fast here,
# DEMO_PACE) on the terminal's screen with the status item in the menu bar, the application goes on
# after it until the person quits it through the status menu (F9, Alt-q), and the demo then ends
# with status 0, having written its pictures and named its log. Waits by looking at the screen,
# never for a fixed time. Exits 77 (skipped) without tmux.
set -u
demo="$1"
program="$2"
. "$(dirname "$0")/tmux-session.sh"

start_session 200 66 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color TMPDIR='$work' PALEWICK_DATA_DIR= \
     PALEWICK_DEFAULTS_DIR= PALEWICK_PROGRAM='$program' DEMO_PACE=100000 \
     '$demo'; echo \"demo status \$?\"; tmux wait-for -S $channel-ended; \
   tmux wait-for $channel-close"

# The last window of the morning, gray on the screen once the application has started again.
# The morning's work takes its time in slow builds (sanitizers): up to three minutes.
await "┌─.*youtube\.com/watch\?v=afternoon" "the morning did not reach its end" 180
echo "$screen" | head -1 | grep -q "\[Palewick\] *$" || fail "no status item"
tm send-keys -t "$session" F9
await "Quit Palewick" "F9 did not open the status menu"
tm send-keys -t "$session" M-q
timeout 15 tmux -L "$socket" wait-for "$channel-ended" 2>/dev/null
# What the demo wrote once the screen had closed.
screen=$(tm capture-pane -p -J -S -300 -t "$session" 2>/dev/null)
echo "$screen" | grep -q "^demo status 0$" || fail "the demo did not end with status 0"
echo "$screen" | grep -q "5-restarted.png" || fail "the pictures were not written"
echo "$screen" | grep -q "log lines: " || fail "the log file is not named"
echo "$screen" | grep -q "checks failed" && fail "checks failed"
tm wait-for -S "$channel-close"
tm kill-server 2>/dev/null
rm -rf "$work"
echo "ok"
