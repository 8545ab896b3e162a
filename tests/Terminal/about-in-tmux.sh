#!/bin/sh
# Runs palewick-terminal in a detached tmux session and checks the captured screen: the About
# window with its title bar, the browser's windows behind it, the help line; then the same after
# paging down and quitting. Waits by looking at the screen, never for a fixed time. Exits 77
# (skipped) without tmux.
set -u
program="$1"
. "$(dirname "$0")/tmux-session.sh"

start_session 100 42 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color $program; tmux wait-for -S $channel-ended"
await "Alt-q quit" "no help line"
await "Version 1\.0 \(1\)" "no version line"
echo "$screen" | grep -q "\[x\]─*About Palewick" || fail "no About window title bar"
echo "$screen" | grep -q "Bring back your focus." || fail "no tag line"
echo "$screen" | grep -q "┌─ News ─" || fail "no browser window"
echo "$screen" | grep -q "│ https://news" || fail "no address bar"
echo "$screen" | head -1 | grep -q "Palewick" || fail "no menu bar"
echo "$screen" | tail -2 | grep -q "Alt-q quit" || fail "no help line"
echo "$screen" | grep -q "Dekker & Baumgartner, 2023" && fail "the last source shows before scrolling"

tm send-keys -t "$session" NPage
await "Dekker & Baumgartner, 2023" "paging down does not reach the sources"
echo "$screen" | grep -q "Bring back your focus." && fail "the tag line still shows after paging down"
echo "$screen" | grep -q "\[x\]─*About Palewick" || fail "the title bar scrolled away"

tm send-keys -t "$session" M-q
# The server may be gone already with its only session: then the wait fails at once.
timeout 10 tmux -L "$socket" wait-for "$channel-ended" 2>/dev/null
if tm has-session -t "$session" 2>/dev/null; then
  screen=$(tm capture-pane -p -t "$session")
  fail "Alt-Q did not quit"
fi
finish
