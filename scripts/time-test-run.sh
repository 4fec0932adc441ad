#!/usr/bin/env bash
# Times scripts/test.sh as CI meets it: a fresh clone of HEAD, an empty
# compile cache, on the named cores only, optionally beside busy loops on the
# same cores. Prints test.sh's stage list and the run's CPU time; the whole
# log stays in the work folder.
#   scripts/time-test-run.sh [--cores LIST] [--busy N] [--keep] [test.sh options]
#   --cores LIST   taskset's core list (default 0,1); test.sh runs as many
#                  jobs as the list has cores
#   --busy N       N loops "while :; do :; done" on the same cores (default 0)
#   --keep         keep the work folder (clone, cache, log)
# The README's cost table came from runs of this, e.g.
#   scripts/time-test-run.sh --cores 0,1            # two quiet cores
#   scripts/time-test-run.sh --cores 0,1 --busy 2   # beside two busy loops
#   scripts/time-test-run.sh --cores 0-7            # eight cores
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

CORES=0,1
BUSY=0
KEEP=0
PASS=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    --cores) CORES="$2"; shift ;;
    --busy) BUSY="$2"; shift ;;
    --keep) KEEP=1 ;;
    *) PASS+=("$1") ;;
  esac
  shift
done

WORK="$(mktemp -d -t orvane-timing.XXXXXX)"
LOOPS=()
finish() {
  for pid in ${LOOPS[@]+"${LOOPS[@]}"}; do kill "$pid" 2>/dev/null || true; done
  if [ "$KEEP" = 1 ]; then echo "kept: $WORK"; else rm -rf "$WORK"; fi
}
trap finish EXIT

git clone -q "$ROOT" "$WORK/clone"
mkdir -p "$WORK/ccache"
echo "timing $(git -C "$WORK/clone" log --oneline -1) on cores $CORES beside $BUSY busy loops"
for _ in $(seq 1 "$BUSY"); do
  taskset -c "$CORES" bash -c 'while :; do :; done' &
  LOOPS+=($!)
done

# test.sh takes as many jobs as the cores it may run on (nproc).
status=0
env -u ORVANE_JOBS CCACHE_DIR="$WORK/ccache" \
  taskset -c "$CORES" /usr/bin/time -f "run: %e s, CPU %U s user %S s system" -o "$WORK/time.txt" \
  "$WORK/clone/scripts/test.sh" ${PASS[@]+"${PASS[@]}"} > "$WORK/test.log" 2>&1 || status=$?
sed -n '/^== stages/,$p' "$WORK/test.log"
cat "$WORK/time.txt"
if [ "$status" -ne 0 ]; then
  tail -50 "$WORK/test.log"
  echo "test.sh failed ($status); log: $WORK/test.log"
  KEEP=1
fi
exit "$status"
