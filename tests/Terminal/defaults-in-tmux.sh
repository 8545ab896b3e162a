#!/bin/sh
# Runs the application program `palewick` twice in a detached tmux session over one data folder
# and one folder of user defaults, as a person would over two days. The first run: the setup
# window opens, Command-W (Alt-w) closes it, Alt-, opens the settings, two sites are typed into
# the add box (the second one's page is the one shown), then Command-Q. The second run: the setup
# window stays closed, "Open at Login" is still checked in the status menu, and its "Settings…"
# opens the second site's page again. Looks at the screen again and again, never waiting for a
# fixed time. Exits 77 (skipped) without tmux.
set -u
program="$1"
. "$(dirname "$0")/tmux-session.sh"

mkdir -p "$work/data"
run_program() {
  start_session 160 50 \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PALEWICK_DATA_DIR='$work/data' \
       PALEWICK_DEFAULTS_DIR='$work/defaults' \
       $program 2>>'$work/log'; echo \$? >'$work/status'; \
     tmux wait-for -S $channel-ended; tmux wait-for $channel-close"
}
# Quits with Command-Q and waits for the program's status 0.
quit_program() {
  rm -f "$work/status"
  tm send-keys -t "$session" M-q
  timeout "$patience" tmux -L "$socket" wait-for "$channel-ended" 2>/dev/null
  [ -f "$work/status" ] || { screen=$(tm capture-pane -p -t "$session" 2>/dev/null); fail "Alt-q did not quit$1"; }
  [ "$(cat "$work/status")" = 0 ] || fail "the program ended with status $(cat "$work/status")$1"
}
add_site() {
  tm send-keys -t "$session" -l "$1.org"
  tm send-keys -t "$session" Enter
  await "│ $1\.org +│" "the site $1.org has no row in the sidebar"
}

run_program
await "Set Up Palewick" "the setup window did not open at the first start"
tm send-keys -t "$session" M-w
tm send-keys -t "$session" M-,
await "like youtube\.com\]" "Alt-, did not open the settings"
echo "$screen" | grep -q "Set Up Palewick" && fail "Alt-w did not close the setup window"
# The add box's field has the focus.
add_site a
add_site b
await "─b\.org─" "the second site's page is not the one shown"
quit_program " the first time"

# The second run in a session of its own beside the first, whose shell keeps the server up.
session="$session-again"
run_program
await "\[Palewick\] *$" "no status item after the restart"
echo "$screen" | grep -q "Set Up Palewick" && fail "the setup window opened again"
tm send-keys -t "$session" F9
await "Open at Login" "F9 did not open the status menu"
echo "$screen" | grep -q "✓ Open at Login" || fail "the login item was lost with the restart"
# Up from the first item goes round to "Quit Palewick", once more to "Settings…".
tm send-keys -t "$session" Up Up Enter
await "─b\.org─" "the settings did not open on the page shown last"
echo "$screen" | grep -q "Remove from list" || fail "no site page"
quit_program " after the restart"
finish
