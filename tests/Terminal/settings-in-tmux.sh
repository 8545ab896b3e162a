#!/bin/sh
# Runs the application program `palewick` in a detached tmux session over a fresh data folder,
# without a scenario, and works its settings as a person would: the status menu opened with F9,
# "Settings…" chosen with its key (Alt-,), a site typed into the settings' add box and Return, the
# site's row in the sidebar, the rule written to the data folder; then Command-Q (Alt-q), through
# the main menu of the active application, ending the program with status 0. Waits by looking at
# the screen, never for a fixed time. Exits 77 (skipped) without tmux.
set -u
program="$1"
. "$(dirname "$0")/tmux-session.sh"

mkdir -p "$work/data"
start_session 160 50 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PALEWICK_DATA_DIR='$work/data' \
     $program 2>'$work/log'; echo \$? >'$work/status'; \
   tmux wait-for -S $channel-ended"

await "\[Palewick\] *$" "no status item at the right of the menu bar"
tm send-keys -t "$session" F9
await "Settings…" "F9 did not open the status menu"
tm send-keys -t "$session" M-,
await "like youtube\.com\]" "Alt-, did not open the settings with their add box"
echo "$screen" | grep -q "Quit Palewick" && fail "the status menu still shows"
# The active application's main menu in the menu bar.
echo "$screen" | head -1 | grep -q "Palewick  Edit" || fail "no main menu in the menu bar"

# Tab gives the add box's field the focus; the site typed shows in it.
tm send-keys -t "$session" Tab
tm send-keys -t "$session" -l "example.org"
await "\[example\.org +\] \[ Add \]" "the add box did not take the typing"
tm send-keys -t "$session" Enter
await "│ example\.org +│" "the added site has no row in the sidebar"
deadline=$(( $(date +%s) + 15 ))
until grep -q '"example.org"' "$work/data/rules.json" 2>/dev/null; do
  [ "$(date +%s)" -gt "$deadline" ] && { screen=$(tm capture-pane -p -t "$session"); fail "the site was not written to rules.json"; }
  sleep 0.1
done
screen=$(tm capture-pane -p -t "$session")

# Command-Q, the main menu's, while the settings are in front.
tm send-keys -t "$session" M-q
timeout 15 tmux -L "$socket" wait-for "$channel-ended" 2>/dev/null
[ -f "$work/status" ] || { screen=$(tm capture-pane -p -t "$session" 2>/dev/null); fail "Alt-q did not quit"; }
[ "$(cat "$work/status")" = 0 ] || fail "the program ended with status $(cat "$work/status")"
tm kill-server 2>/dev/null
rm -rf "$work"
echo "ok"
