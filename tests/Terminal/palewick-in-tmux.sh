#!/bin/sh
# Runs the application program `palewick` in a detached tmux session over a fresh data folder,
# without a scenario, and works it as a person would: the status item in the menu bar, its menu
# opened with F9, "Show in color for" chosen with the arrows and Return, the menu opened again
# offering to resume graying, then Command-Q (Alt-q) quitting the application, which ends the
# program with status 0. Waits by looking at the screen, never for a fixed time. Exits 77 (skipped)
# without tmux.
set -u
program="$1"
. "$(dirname "$0")/tmux-session.sh"

mkdir -p "$work/data"
start_session 120 40 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PALEWICK_DATA_DIR='$work/data' \
     PALEWICK_DEFAULTS_DIR='$work/defaults' \
     $program 2>'$work/log'; echo \$? >'$work/status'; \
   tmux wait-for -S $channel-ended"

await "\[Palewick\] *$" "no status item at the right of the menu bar"
echo "$screen" | tail -2 | grep -q "F9 status menu" || fail "no help line naming F9"

# The status menu: its first enabled item is highlighted; down to "Show in color for", into its
# submenu, Return on its first duration.
tm send-keys -t "$session" F9
await "Quit Palewick" "F9 did not open the status menu"
echo "$screen" | grep -q "No supported browser is open" || fail "no status line"
echo "$screen" | grep -q "Show in color for" || fail "no color item"
tm send-keys -t "$session" Down Right
await "[0-9]+ minutes" "the color submenu did not open"
tm send-keys -t "$session" Enter
await "F9 status menu" "choosing did not close the menu"
echo "$screen" | grep -q "Quit Palewick" && fail "the menu still shows after choosing"

tm send-keys -t "$session" F9
await "Resume graying \(color until" "the chosen item did not take effect"

# Command-Q while the menu is open: the application quits and the program ends.
quit_with_alt_q
grep -q "show in color for" "$work/log" || fail "no log line of the color choice"
finish
