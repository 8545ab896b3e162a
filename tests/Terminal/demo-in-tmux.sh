#!/bin/sh
# Runs `tools/demo` in a detached tmux session, so in a terminal, as a person would: the morning
# plays on the terminal's screen with the status item in the menu bar and its captions on a row
# above the key line; early in the morning the person chooses "Show in color for" 30 minutes in
# the status menu, which makes the morning go otherwise than its checks expect, then speeds the
# rest up with F8; the morning plays to its end, the person quits through the status menu (F9,
# Alt-q), and the demo ends with status 0, saying that the run went otherwise because of the
# person, what was shown, and where its pictures, text pictures and log are. Waits by looking at
# the screen, never for a fixed time. Exits 77 (skipped) without tmux.
set -u
demo="$1"
program="$2"
. "$(dirname "$0")/tmux-session.sh"

start_session 200 66 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color TMPDIR='$work' PALEWICK_DATA_DIR= \
     PALEWICK_DEFAULTS_DIR= PALEWICK_PROGRAM='$program' DEMO_PACE=20 \
     '$demo'; echo \"demo status \$?\"; tmux wait-for -S $channel-ended; \
   tmux wait-for $channel-close"

# The highlighted items of the open menus (shown the other way round), one a line, without a
# submenu's arrow.
highlighted() {
  e=$(printf '\033')
  tm capture-pane -e -p -t "$session" 2>/dev/null | grep -ao "${e}\[7m  [^${e}]*" |
    sed "s/^${e}\[7m  //; s/[ ▸]*$//"
}
# Presses Down in the open menu until $1 is highlighted, each time waiting for the highlight to
# move.
highlight() {
  presses=0
  while ! highlighted | grep -qx -- "$1"; do
    [ $presses -ge 10 ] && fail "\"$1\" was never highlighted"
    before=$(highlighted)
    tm send-keys -t "$session" Down
    presses=$((presses + 1))
    deadline=$(( $(date +%s) + patience ))
    while [ "$(highlighted)" = "$before" ]; do
      [ "$(date +%s)" -gt "$deadline" ] && fail "Down did not move the highlight from $before"
      sleep 0.1
    done
  done
}

# The morning's first minutes: the caption of the tab switch to YouTube on its row.
await "^ 09:01 The first Chrome window switches to YouTube" "no caption of the tab switch" 60
echo "$screen" | head -1 | grep -q "\[Palewick\] *$" || fail "no status item"
echo "$screen" | grep -q "┌─ YouTube ─" || fail "no page title in the YouTube window's title bar"
echo "$screen" | grep -q "│ https://www.youtube.com/watch?v=morning " ||
  fail "no address bar in the YouTube window"
tm send-keys -t "$session" F9
await "Show in color for" "F9 did not open the status menu"
highlight "Show in color for"
tm send-keys -t "$session" Right
await "30 minutes" "the color submenu did not open"
highlight "30 minutes"
tm send-keys -t "$session" Enter
await_gone "Quit Palewick" "choosing did not close the menu"
# The rest of the morning as fast as the pace keys make it.
tm send-keys -t "$session" F8 F8 F8 F8 F8 F8 F8 F8 F8 F8 F8 F8
# Its end, the application started again; slow builds (sanitizers) take their time.
await "^ 09:47 The morning is over" "the morning did not reach its end" 180
tm send-keys -t "$session" F9
await "Quit Palewick" "F9 did not open the status menu"
tm send-keys -t "$session" M-q
timeout "$patience" tmux -L "$socket" wait-for "$channel-ended" 2>/dev/null
# What the demo wrote once the screen had closed.
screen=$(tm capture-pane -p -J -S -300 -t "$session" 2>/dev/null)
echo "$screen" | grep -q "^demo status 0$" || fail "the demo did not end with status 0"
echo "$screen" | grep -q "went otherwise than the scenario tells because of what you did" ||
  fail "no word that the person made the morning go otherwise"
echo "$screen" | grep -q "checks failed" && fail "the person's choice failed the demo"
echo "$screen" | grep -q "^What was shown:$" || fail "no summary of what was shown"
echo "$screen" | grep -q "^  09:06 YouTube has had its 5 minutes today" || fail "no caption in it"
echo "$screen" | grep -q "5-restarted.png" || fail "the pictures were not named"
echo "$screen" | grep -q "log lines: " || fail "the log file is not named"
echo "$screen" | grep -q "^screen 1 (" && fail "the text pictures went to the terminal"
texts=$(ls "$work"/palewick-demo-*/run-*/screens.txt 2>/dev/null | head -1)
[ -n "$texts" ] || fail "no file of text pictures"
grep -q "^== 09:06 YouTube has had its 5 minutes today" "$texts" || fail "no caption in $texts"
grep -q "^screen 1 (1512x982)" "$texts" || fail "no text picture in $texts"
tm wait-for -S "$channel-close"
finish
