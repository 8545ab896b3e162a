#!/bin/sh
# Runs the application program `palewick` in a detached tmux session, 80 by 24, over the rules of
# the demo (YouTube five minutes a day) with tests/Terminal/gray-title.scenario: a YouTube window
# whose top edge falls inside a row of cells turns gray. Its title row shows gray on the captured
# screen (with its colors) like its body, never in the browser's color; the window below it stays
# in color. Then Alt-q quits. Waits by looking at the screen, never for a fixed time. Exits 77
# (skipped) without tmux.
set -u
program="$1"
scenario="$2"
rules="$3"
. "$(dirname "$0")/tmux-session.sh"

mkdir -p "$work/data"
cp "$rules" "$work/data/rules.json"
start_session 80 24 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PALEWICK_DATA_DIR='$work/data' \
     PALEWICK_DEFAULTS_DIR='$work/defaults' \
     $program --pace 100000 '$scenario' 2>'$work/log'; echo \$? >'$work/status'; \
   tmux wait-for -S $channel-ended"

# The gray of the 256-color terminal: dark gray on light gray.
gray="48;5;248"
deadline=$(( $(date +%s) + 30 ))
while :; do
  colors=$(tm capture-pane -e -p -t "$session" 2>/dev/null)
  title=$(echo "$colors" | grep " www\.youtube\.com .*─" | head -1)
  body=$(echo "$colors" | sed -n "/ www\.youtube\.com .*─/{n;p;q}")
  case "$body" in *"$gray"*) break ;; esac
  [ "$(date +%s)" -gt "$deadline" ] && { screen="$colors"; fail "the YouTube window did not turn gray"; }
  sleep 0.1
done
screen=$(tm capture-pane -p -t "$session")
case "$title" in *"$gray"*) ;; *) screen="$title"; fail "the gray window's title row is not gray" ;; esac
# The title row's cells are gray from its corner to its last column: no cell in another color.
echo "$title" | grep -Eq '\[4[0-7]m' && { screen="$title"; fail "the gray window's title row has colored cells"; }
other=$(echo "$colors" | grep " example\.com .*─" | head -1)
case "$other" in *"$gray"*) screen="$other"; fail "the window in color shows gray" ;; esac

tm send-keys -t "$session" F9
await "Quit Palewick" "F9 did not open the status menu"
quit_with_alt_q
finish
