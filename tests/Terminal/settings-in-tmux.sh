#!/bin/sh
# Runs the application program `palewick` in a detached tmux session over a fresh data folder,
# without a scenario, and works its settings as a person would: the status menu opened with F9,
# "Settings…" chosen with its key (Alt-,), a site typed into the settings' add box (which has the
# focus, in reverse video) and Return, the site's row in the sidebar, the rule written to the
# data folder; its Days picker opened with Space and worked with the arrows and Return; the
# window closed and opened again with the focus back in the field; then
# Command-Q (Alt-q), through the main menu of the active application, ending the program with
# status 0. Waits by looking at the screen, never for a fixed time. Exits 77 (skipped) without
# tmux.
set -u
program="$1"
. "$(dirname "$0")/tmux-session.sh"

mkdir -p "$work/data"
start_session 160 50 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PALEWICK_DATA_DIR='$work/data' \
     PALEWICK_DEFAULTS_DIR='$work/defaults' \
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

# The window opens with the focus in the add box's field, in reverse video; the site typed
# shows in it.
field=$(tm capture-pane -e -p -t "$session" | grep "like youtube")
printf '%s' "$field" | grep -q "$(printf '\033')\[[0-9;]*7m\[" \
  || fail "the focused field does not show in reverse video"
tm send-keys -t "$session" -l "example.org"
await "\[example\.org +\] \[ Add \]" "the add box did not take the typing"
tm send-keys -t "$session" Enter
await "│ example\.org +│" "the added site has no row in the sidebar"
deadline=$(( $(date +%s) + patience ))
until grep -q '"example.org"' "$work/data/rules.json" 2>/dev/null; do
  [ "$(date +%s)" -gt "$deadline" ] && { screen=$(tm capture-pane -p -t "$session"); fail "the site was not written to rules.json"; }
  sleep 0.1
done
screen=$(tm capture-pane -p -t "$session")

# The site's "Days" picker, five controls on: Space opens its list without changing the rule,
# the arrow moves in it and Return chooses.
tm send-keys -t "$session" Tab Tab Tab Tab Tab Space
await "│ *Weekends *│" "Space did not open the Days picker's list"
echo "$screen" | grep -q "\[Every day ▾\]" || fail "opening the list changed the choice"
tm send-keys -t "$session" Down Enter
await "\[Weekdays ▾\]" "Return did not choose the highlighted day choice"
await_gone "│ *Weekends *│" "the list stayed open after the choice"

# The focus moved on, the window closed (Command-W) and opened again: the focus is back in
# the field, so typing goes there at once.
tm send-keys -t "$session" M-w
await_gone "like youtube" "Alt-w did not close the settings"
tm send-keys -t "$session" F9
await "Settings…" "F9 did not open the status menu again"
tm send-keys -t "$session" M-,
await "like youtube\.com\]" "Alt-, did not open the settings again"
tm send-keys -t "$session" -l "example.net"
await "\[example\.net +\] \[ Add \]" "typing after reopening did not reach the field"

# Command-Q, the main menu's, while the settings are in front.
quit_with_alt_q
finish
