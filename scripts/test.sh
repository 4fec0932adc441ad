#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build
# (build/) and a build of the project's code with AddressSanitizer and UBSan
# (build-san/).
#   scripts/test.sh [--normal | --sanitizer] [-R regex] [-E regex]
#   --normal, --sanitizer  only that tree
#   -R, -E                 only the tests whose ctest name matches (does not
#                          match) the regex, e.g. --normal -R SlotBehaviour;
#                          the benchmarks' smoke run is left out then
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

usage() {
  sed -n '5,9s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
  exit 2
}
TREES="normal sanitizer"
SELECT=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    --normal) TREES="normal" ;;
    --sanitizer) TREES="sanitizer" ;;
    -R|-E) [ "$#" -ge 2 ] || usage; SELECT+=("$1" "$2"); shift ;;
    *) usage ;;
  esac
  shift
done

"$ROOT/scripts/deps.sh"

# Tests never see the real home folder.
SANDBOX="$(mktemp -d -t orvane-home.XXXXXX)"
BESIDE=""
cleanup() {
  [ -z "$BESIDE" ] || stop_build_beside
  rm -rf "$SANDBOX"
}
trap cleanup EXIT

# Each stage says how long it took, and the run ends with the list.
STARTED=$SECONDS
STAGE_STARTED=$SECONDS
STAGES=()
stage_done() {
  local seconds=$((SECONDS - STAGE_STARTED))
  STAGES+=("$(printf '%-44s %3d min %02d s' "$1" $((seconds / 60)) $((seconds % 60)))")
  echo "== $1: $((seconds / 60)) min $((seconds % 60)) s"
  STAGE_STARTED=$SECONDS
}

# Most tests build a whole engine, and the page faults of its buffers' first
# touch were a third of the normal run's CPU time. With malloc's memory on
# transparent huge pages a test that builds engines takes a half to a fifth
# of the faults, and the run a quarter less CPU time (the sanitizer's
# allocator ignores the setting).
#
# Every test program that opens a window starts an X server of its own
# (scripts/with-display.sh, through ctest); the others get none, not even the
# desktop's.
run_tests() {
  local dir="$1"
  ( cd "$ROOT/$dir" &&
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$SANDBOX/home" XDG_DATA_HOME="$SANDBOX/data" XDG_CONFIG_HOME="$SANDBOX/config" \
        TMPDIR="$SANDBOX/tmp" GLIBC_TUNABLES="glibc.malloc.hugetlb=1" \
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
        LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        ctest --output-on-failure --no-tests=error -j "$JOBS" ${SELECT[@]+"${SELECT[@]}"} )
}

# The benchmarks' smoke runs, $JOBS at a time: a smoke run only shows that
# each benchmark runs, and most use one core. Each has a home of its own, so
# none sees another's files.
run_benchmarks() {
  local list="$ROOT/$1/benchmarks.txt"
  [ -f "$list" ] && [ "${#SELECT[@]}" -eq 0 ] || return 0
  mkdir -p "$SANDBOX/bench"
  grep -v '^$' "$list" | SANDBOX="$SANDBOX" ROOT="$ROOT" xargs -d '\n' -P "$JOBS" -I{} bash -c '
    bench="$1"
    own="$SANDBOX/bench/$(basename "$bench")"
    mkdir -p "$own/home" "$own/data" "$own/config" "$own/tmp"
    if env HOME="$own/home" XDG_DATA_HOME="$own/data" XDG_CONFIG_HOME="$own/config" TMPDIR="$own/tmp" \
           "$ROOT/scripts/with-display.sh" "$bench" --benchmark_min_time=0.01 > "$own.log" 2>&1; then
      echo "== smoke run: $(basename "$bench")"
    else
      cat "$own.log"; echo "benchmark failed: $bench"; exit 1
    fi' _ {}
}

SANITIZER_OPTIONS=(-DORVANE_SANITIZE=ON -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF -DORVANE_BUILD_APP=OFF)

# The sanitizer tree builds while the normal tree's tests run, on what they
# leave idle: many tests wait on an X server, a JACK period or a child. The
# build runs as SCHED_IDLE (and idle for the disk), so it gets a core only
# when no test process wants one, and a test never waits for it. It stays in this
# session: where the kernel groups the scheduling by session (autogroup,
# Debian's default), a build in a session of its own had a group's share, as
# much CPU as all the tests together, idle class or not. It stops when the normal
# tests and benchmarks are done, and the sanitizer stage goes on from where
# it got to at the usual priority (an idle build would wait for ever beside
# a busy machine's other work). It compiles half as many at once as the
# tests run, at least two where there are two cores: the tests leave about
# half the cores idle, and the compiles' memory comes on top of the tests'.
# ORVANE_BUILD_BESIDE_TESTS=0 builds the trees one after the other.
start_build_beside() {
  [ "${ORVANE_BUILD_BESIDE_TESTS:-1}" = 1 ] || return 0
  local log="$SANDBOX/sanitizer-build-beside.log"
  local jobs=$(( JOBS / 2 ))
  [ "$jobs" -ge 2 ] || jobs=$(( JOBS < 2 ? 1 : 2 ))
  # Job control: the build is a process group of its own, stopped as one.
  set -m
  bash -c '
    source "$1/scripts/common.sh"; jobs="$2"; shift 2
    # Configuring waits for nothing: only the compiles go idle.
    cmake -S "$ROOT" -B "$ROOT/build-san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" &&
    exec ionice -c 3 chrt --idle 0 cmake --build "$ROOT/build-san" -j "$jobs"' \
    _ "$ROOT" "$jobs" "${SANITIZER_OPTIONS[@]}" \
    > "$log" 2>&1 < /dev/null &
  BESIDE=$!
  set +m
  echo "== sanitizer build started beside the normal tests (log: $log)"
}
stop_build_beside() {
  [ -n "$BESIDE" ] || return 0
  kill -TERM -- "-$BESIDE" 2>/dev/null || true
  wait "$BESIDE" 2>/dev/null || true
  # ninja (in the group) leaves once the compiles it stopped have ended.
  while kill -0 -- "-$BESIDE" 2>/dev/null; do sleep 0.2; done
  BESIDE=""
}

mkdir -p "$SANDBOX/home" "$SANDBOX/data" "$SANDBOX/config" "$SANDBOX/tmp"

if [[ " $TREES " == *" normal "* ]]; then
  echo "== normal build"
  configure_and_build build -DORVANE_SANITIZE=OFF -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=ON -DORVANE_BUILD_APP=ON
  stage_done "normal build"
  [[ " $TREES " != *" sanitizer "* ]] || start_build_beside
  echo "== normal tests"
  run_tests build
  stage_done "normal tests"
  if [ -f "$ROOT/build/benchmarks.txt" ] && [ "${#SELECT[@]}" -eq 0 ]; then
    echo "== benchmarks' smoke runs"
    run_benchmarks build
    stage_done "benchmarks' smoke runs"
  fi
  stop_build_beside
fi

if [[ " $TREES " == *" sanitizer "* ]]; then
  echo "== sanitizer build"
  configure_and_build build-san "${SANITIZER_OPTIONS[@]}"
  stage_done "sanitizer build$([[ " $TREES " != *" normal "* ]] || echo " (what was left)")"
  echo "== sanitizer tests"
  run_tests build-san
  stage_done "sanitizer tests"
fi

echo "== stages"
printf '   %s\n' "${STAGES[@]}"
total=$((SECONDS - STARTED))
echo "== all tests passed in $((total / 60)) min $((total % 60)) s"
