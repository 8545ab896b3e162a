#!/bin/sh
# Runs the application program `palewick` in a detached tmux session of 80 by 24 over a screen of
# 189 by 61 cells (tests/Terminal/small-terminal.scenario) and checks the captured screens: the
# view goes to the window that opens far from the top left corner, the menu bar shows where the
# view stands, the key line fits in its two rows; Shift-Left moves the view; the settings,
# opened from the status menu (F9, Alt-,), come into view; the terminal grown to 100 by 30 is
# followed. Then Alt-q quits while the scenario still plays, and the terminal is given back as
# it was. Waits by looking at the screen, never for a fixed time. Exits 77 (skipped) without
# tmux.
set -u
program="$1"
scenario="$2"
. "$(dirname "$0")/tmux-session.sh"

mkdir -p "$work/data"
start_session 80 24 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PALEWICK_DATA_DIR='$work/data' \
     PALEWICK_DEFAULTS_DIR='$work/data' $program --pace 10 '$scenario' 2>'$work/log'; \
   echo \$? >'$work/status'; stty -a >'$work/stty'; tmux wait-for -S $channel-ended"

await "┌─ Far ─" "the view did not go to the window far away"
echo "$screen" | head -1 | grep -Eq "view [0-9]+-[0-9]+/189 x [0-9]+-[0-9]+/61" ||
  fail "the menu bar does not show where the view stands"
echo "$screen" | grep -q "┌─ Near ─" && fail "the window near the corner still shows"
keys=$(echo "$screen" | tail -2)
echo "$keys" | grep -q "F9 status menu" || fail "the key line does not name F9"
echo "$keys" | grep -q "S-Arrows pan" || fail "the key line does not say how to pan"
echo "$keys" | grep -q "…" && fail "the key line is cut"
mark=$(echo "$screen" | head -1 | grep -Eo "view [0-9]+")

tm send-keys -t "$session" S-Left
await_gone "$mark" "Shift-Left did not move the view"

# The status menu hangs from the menu bar whatever the view; its keys as typed here.
tm send-keys -t "$session" F9
await "Quit Palewick +Alt-q" "F9 did not open the status menu with its keys"
tm send-keys -t "$session" M-,
await "Palewick Settings" "the settings did not come into view"
echo "$screen" | grep -q "\[x\]" || fail "the settings window's title bar is not in view"

tm resize-window -t "$session" -x 100 -y 30
await "view [0-9]+-[0-9]+/189 x [0-9]+-[0-9]+/61" "no view mark after the resize"
rows=$(tm capture-pane -p -t "$session" | wc -l)
[ "$rows" -eq 30 ] || fail "the screen has $rows rows after the resize"
await "view [0-9]+-100/189|view [0-9]+-[0-9]{3}/189" "the view did not follow the wider terminal"
tm capture-pane -p -t "$session" | tail -2 | grep -q "Alt-q quit" ||
  { screen=$(tm capture-pane -p -t "$session"); fail "no key line at the bottom after the resize"; }

# Alt-q while the scenario still plays: the program ends and gives the terminal back.
quit_with_alt_q
grep -q " onlcr" "$work/stty" || { screen=$(cat "$work/stty"); fail "the terminal was not given back"; }
finish
