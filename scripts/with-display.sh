#!/usr/bin/env bash
# Runs a command on an X display of its own: an Xvfb (1600x1200x24) started
# for it on a free display number and stopped when it ends. CTest starts every
# test program that opens a window through this, so no two test processes
# share a focus, a pointer or a keyboard; by hand it runs one such program:
#   scripts/with-display.sh build/tests/gui/slots/gui_slots_tests --gtest_filter='SlotsFocus.*'
# Usage: with-display.sh [--server-args "EXTRA XVFB ARGUMENTS"] COMMAND [ARGUMENTS...]
# The command's exit status is returned; 125 when no display could be started.
set -u

extra=()
if [ "${1:-}" = "--server-args" ]; then
  read -r -a extra <<< "${2:-}"
  shift 2
fi
if [ "$#" -eq 0 ]; then
  echo "usage: $(basename "$0") [--server-args \"ARGS\"] COMMAND [ARGUMENTS...]" >&2
  exit 2
fi

folder="$(mktemp -d "${TMPDIR:-/tmp}/orvane-display.XXXXXX")" || exit 125
server=""
stop() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$folder"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# One authority file for the server and its clients: a cookie for any host
# and display number (family "wild", no address, no number), so it is
# written before the server picks its number. The server reads every cookie
# of the file.
export XAUTHORITY="$folder/authority"
{ printf '\377\377\000\000\000\000\000\022MIT-MAGIC-COOKIE-1\000\020'
  head -c 16 /dev/urandom; } > "$XAUTHORITY" || exit 125

# -displayfd: the server takes the first free display number itself (no race
# with servers starting beside it) and writes it once clients can connect.
# -noreset: a server that resets when its last client leaves can lose a
# client connecting meanwhile, which then waits forever for the reply (a
# plug-in loaded right after another was unloaded).
mkfifo "$folder/number"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset -auth "$XAUTHORITY" "${extra[@]}" \
     3>"$folder/number" >"$folder/server.log" 2>&1 &
server=$!
number=""
read -r -t 60 number < "$folder/number"
if [ -z "$number" ]; then
  echo "with-display: Xvfb did not start:" >&2
  cat "$folder/server.log" >&2
  exit 125
fi

export DISPLAY=":$number"

"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; exit 143' TERM
trap 'kill -INT "$child" 2>/dev/null; wait "$child"; exit 130' INT
wait "$child"
exit $?
