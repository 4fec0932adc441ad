#!/usr/bin/env bash
# Runs a command with a /dev/shm of its own, in a mount namespace of its own.
# JACK keeps its servers' registry (at most 8 servers), their shared memory
# and its clients' sockets there, the sockets named by client and user but
# not by server: two test programs that each open a client of one name on a
# server of their own at the same moment would take each other's socket.
# CTest starts every test program that runs JACK servers through this. Not as
# root, a user namespace that maps the user to itself comes with it; where
# neither can be made, the command runs with the machine's /dev/shm.
# Usage: with-own-shm.sh COMMAND [ARGUMENTS...]
set -u

if [ "$#" -eq 0 ]; then
  echo "usage: $(basename "$0") COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
options=(--mount)
[ "$(id -u)" -eq 0 ] || options+=(--map-current-user --keep-caps)
if unshare "${options[@]}" true 2>/dev/null; then
  exec unshare "${options[@]}" sh -c 'mount -t tmpfs -o mode=1777 orvane-shm /dev/shm && exec "$@"' sh "$@"
fi
echo "with-own-shm.sh: no mount namespace here; JACK's clients share this machine's /dev/shm" >&2
exec "$@"
