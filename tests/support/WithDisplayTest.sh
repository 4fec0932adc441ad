#!/usr/bin/env bash
# scripts/with-display.sh: each run gets an X server of its own (1600x1200),
# reachable only by the run, stopped when it ends, and the command's exit
# status comes back.
set -u
launcher="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# Two runs at once: each notes its display and screen size, then waits for
# the other so that both servers are up together.
probe() {
  local name="$1"
  "$launcher" bash -c '
    echo "$DISPLAY" > "$1/$2.display"
    xdotool getdisplaygeometry > "$1/$2.geometry"
    touch "$1/$2.up"
    for _ in $(seq 100); do [ -e "$1/$3.up" ] && break; sleep 0.1; done
    xset q > /dev/null' probe "$scratch" "$name" "$3"
}
probe a b b & first=$!
probe b a a & second=$!
wait "$first" || fail "the first run failed"
wait "$second" || fail "the second run failed"

a="$(cat "$scratch/a.display" 2>/dev/null)"
b="$(cat "$scratch/b.display" 2>/dev/null)"
[ -n "$a" ] && [ -n "$b" ] || fail "no DISPLAY given: '$a' '$b'"
[ "$a" != "$b" ] || fail "both runs got the display $a"
[ "$a" != "${DISPLAY:-none}" ] || fail "the run got the caller's display $a"
for run in a b; do
  geometry="$(cat "$scratch/$run.geometry" 2>/dev/null)"
  [ "$geometry" = "1600 1200" ] || fail "run $run: screen '$geometry', not 1600 1200"
done

# Gone with the run: no server answers on the display any more.
if [ -n "$a" ] && DISPLAY="$a" XAUTHORITY=/dev/null xset q > /dev/null 2>&1; then
  fail "the display $a still answers after its run"
fi

# Only the run holds the display's cookie.
"$launcher" bash -c 'XAUTHORITY=/dev/null xset q > /dev/null 2>&1' && fail "the display accepts a client without its cookie"

# The server outlives its clients: once the last one leaves it does not reset
# (a client connecting during a reset can be left waiting forever, as a
# plug-in's message thread was). A setting the first client leaves is still
# there for the next. The wait shows that no reset comes, so it is fixed.
kept="$("$launcher" bash -c 'xset s 1234 && sleep 1 && xset q' | grep -o 'timeout: *[0-9]*' | tr -s ' ')"
[ "$kept" = "timeout: 1234" ] || fail "the server reset after its last client left ('$kept')"

# The command's exit status, also the skipped-run one.
for status in 0 1 3 77; do
  "$launcher" bash -c "exit $status"
  got=$?
  [ "$got" -eq "$status" ] || fail "exit $status came back as $got"
done

exit "$failed"
