#!/bin/sh
# Runs `tools/demo` without a terminal, as CI does, in a fresh work folder.
#   demo-without-terminal.sh DEMO PROGRAM RULES passes
#     the morning passes its checks (status 0) and its captions come before what they explain
#   demo-without-terminal.sh DEMO PROGRAM RULES fails
#     over a data folder whose YouTube limit is an hour, so that YouTube never turns gray, a check
#     of the morning fails and so does the demo (status 1)
set -u
demo="$1"
program="$2"
rules="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/palewick-demo-test.XXXXXX")"
fail() { echo "FAIL: $1"; echo "--- output:"; cat "$work/out"; rm -rf "$work"; exit 1; }

data=""
if [ "$4" = fails ]; then
  data="$work/data"
  mkdir -p "$data"
  sed 's/"minutes": 5,/"minutes": 60,/' "$rules" >"$data/rules.json"
  grep -q '"minutes": 60,' "$data/rules.json" || fail "the rules file has no five-minute limit"
fi
env TMPDIR="$work" PALEWICK_DATA_DIR="$data" PALEWICK_DEFAULTS_DIR= PALEWICK_PROGRAM="$program" "$demo" \
  </dev/null >"$work/out" 2>&1
status=$?
if [ "$4" = fails ]; then
  [ $status -eq 1 ] || fail "the demo ended with status $status, not 1"
  grep -q "check failed: expect gray c1" "$work/out" || fail "no failed check of YouTube's gray"
  grep -q "^[0-9]* checks failed$" "$work/out" || fail "no count of failed checks"
else
  [ $status -eq 0 ] || fail "the demo ended with status $status"
  caption=$(grep -n "^== 09:06 YouTube has had its 5 minutes today" "$work/out" | cut -d: -f1)
  gray=$(grep -n "graying window" "$work/out" | head -1 | cut -d: -f1)
  [ -n "$caption" ] || fail "no caption of YouTube's gray"
  [ -n "$gray" ] && [ "$caption" -lt "$gray" ] || fail "the caption does not come before its line"
  grep -q "^09:06:11  YouTube has had its 5 minutes today" "$work/out" ||
    fail "the picture does not carry its caption"
  [ "$(grep -c "^In the text pictures" "$work/out")" -eq 1 ] || fail "the legend is not said once"
  ls "$work"/palewick-demo-*/run-*/5-restarted.png >/dev/null 2>&1 || fail "no pictures"
  ls "$work"/palewick-demo-*/run-*/palewick.log >/dev/null 2>&1 || fail "no log file"
fi
rm -rf "$work"
echo "ok"
