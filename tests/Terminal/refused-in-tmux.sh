#!/bin/sh
# Runs the application program `palewick` in a detached tmux session over a data folder that
# another program holds, as a person would start a second copy: the "already running" alert shows
# on the terminal's screen and waits for the person; Return dismisses it; the screen closes and
# the alert's two texts stay on the terminal, and the program ends with status 1. The holding
# program runs beside the session, without a terminal, and is killed at the end. Looks at the
# screen again and again, never waiting for a fixed time. Exits 77 (skipped) without tmux.
set -u
program="$1"
. "$(dirname "$0")/tmux-session.sh"

# The first program holds the data folder for an hour of real time, unless it is killed.
printf 'updater refuse "held"\npalewick start\nadvance 1h\n' >"$work/hold.scenario"
PALEWICK_DATA_DIR="$work/data" PALEWICK_DEFAULTS_DIR="$work/first-defaults" \
  "$program" --pace 1 "$work/hold.scenario" </dev/null >/dev/null 2>"$work/first.log" &
first=$!
trap 'kill $first 2>/dev/null' EXIT
deadline=$(( $(date +%s) + patience ))
until grep -q "not checking for updates: held" "$work/first.log" 2>/dev/null; do
  [ "$(date +%s)" -gt "$deadline" ] && fail "the first program did not start"
  sleep 0.1
done

start_session 80 24 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PALEWICK_DATA_DIR='$work/data' \
     PALEWICK_DEFAULTS_DIR='$work/defaults' \
     $program 2>'$work/log'; echo \$? >'$work/status'; \
   tmux wait-for -S $channel-ended; tmux wait-for $channel-close"

await "│ +Palewick is already running +│" "no alert on the screen"
echo "$screen" | grep -q "Look for it in the menu bar\." || fail "the alert has no informative text"
echo "$screen" | grep -q "\[ OK \]" || fail "the alert has no button"
echo "$screen" | tail -1 | grep -q "Return default" || fail "no help line for the alert"
[ -f "$work/status" ] && fail "the program ended before the alert was dismissed"

tm send-keys -t "$session" Enter
timeout "$patience" tmux -L "$socket" wait-for "$channel-ended" 2>/dev/null
[ -f "$work/status" ] || { screen=$(tm capture-pane -p -t "$session" 2>/dev/null); fail "Return did not dismiss the alert"; }
[ "$(cat "$work/status")" = 1 ] || fail "the program ended with status $(cat "$work/status")"
# The screen has closed; the terminal shows the alert's texts as lines of their own.
screen=$(tm capture-pane -p -t "$session" 2>/dev/null)
echo "$screen" | grep -q "^Palewick is already running$" || fail "the alert's message is not on the terminal"
echo "$screen" | grep -q "^Look for it in the menu bar\.$" || fail "the alert's informative text is not on the terminal"
echo "$screen" | grep -q "│" && fail "the program's screen is still shown"
tmux -L "$socket" wait-for -S "$channel-close" 2>/dev/null
kill $first 2>/dev/null
wait $first 2>/dev/null
finish
