#!/bin/sh
# Runs the application program `palewick` in a detached tmux session over privacy.scenario, as a
# person who once refused Chrome would: the setup window's "Open System Settings" opens the
# desktop's privacy settings, listing the browsers under Automation with a switch each; turning
# Chrome's on and closing them, the setup window shows Chrome allowed. Then "Check for Updates…"
# from the main menu shows the update framework's alert with its one button, and Command-Q
# quits. Looks at the screen again and again, never waiting for a fixed time. Exits 77
# (skipped) without tmux.
set -u
program="$1"
scenario="$2"
. "$(dirname "$0")/tmux-session.sh"

start_session 189 63 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color PALEWICK_DATA_DIR='$work/data' \
     PALEWICK_DEFAULTS_DIR='$work/defaults' \
     $program '$scenario' 2>'$work/log'; echo \$? >'$work/status'; \
   tmux wait-for -S $channel-ended"

await "Google Chrome .*Not .*\[ Open System Settings \]" "no setup window with Chrome refused"
# The first control of the window is Chrome's button.
tm send-keys -t "$session" Tab Space
await "Privacy & Security" "Open System Settings opened nothing"
echo "$screen" | grep -q "Safari  *\[ ON\]" || fail "Safari is not listed as allowed"
echo "$screen" | grep -q "Google Chrome  *\[OFF\]" || fail "Chrome is not listed as refused"
# The pane's focus starts on its first switch, Safari's; Chrome's is the next.
tm send-keys -t "$session" Tab Space
await "Google Chrome  *\[ ON\]" "Space did not turn Chrome's switch on"
tm send-keys -t "$session" Escape
await_gone "Privacy & Security" "Escape did not close the privacy settings"
await "Google Chrome  *Allowed" "the setup window does not show Chrome allowed"

# The application menu's second item.
tm send-keys -t "$session" F10
await "Check for Updates…" "F10 did not open the application menu"
tm send-keys -t "$session" Down Enter
await "Updates are not checked on this machine" "Check for Updates… showed no alert"
echo "$screen" | grep -q "\[ OK \]" || fail "the alert has no OK button"
tm send-keys -t "$session" Enter
await_gone "Updates are not checked" "Return did not dismiss the alert"

quit_with_alt_q
finish
