#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build
# and a build of the project's code with AddressSanitizer and UBSan.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ROOT/scripts/deps.sh"

# Tests never see the real home folder.
SANDBOX="$(mktemp -d -t orvane-home.XXXXXX)"
trap 'rm -rf "$SANDBOX"' EXIT

# Most tests build a whole engine, and the page faults of its buffers' first
# touch were a third of the normal run's CPU time. With malloc's memory on
# transparent huge pages a test that builds engines takes a half to a fifth
# of the faults, and the run a quarter less CPU time (the sanitizer's
# allocator ignores the setting).
run_tests() {
  local dir="$1"
  ( cd "$ROOT/$dir" &&
    env HOME="$SANDBOX/home" XDG_DATA_HOME="$SANDBOX/data" XDG_CONFIG_HOME="$SANDBOX/config" \
        TMPDIR="$SANDBOX/tmp" GLIBC_TUNABLES="glibc.malloc.hugetlb=1" \
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" \
        LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure --no-tests=error -j "$JOBS" )
}

run_benchmarks() {
  local list="$ROOT/$1/benchmarks.txt"
  [ -f "$list" ] || return 0
  while IFS= read -r bench; do
    [ -n "$bench" ] || continue
    echo "== smoke run: $(basename "$bench")"
    env HOME="$SANDBOX/home" XDG_DATA_HOME="$SANDBOX/data" XDG_CONFIG_HOME="$SANDBOX/config" \
        TMPDIR="$SANDBOX/tmp" \
        xvfb-run -a "$bench" --benchmark_min_time=0.01 > "$SANDBOX/bench.log" 2>&1 \
      || { cat "$SANDBOX/bench.log"; echo "benchmark failed: $bench"; return 1; }
  done < "$list"
}

mkdir -p "$SANDBOX/home" "$SANDBOX/data" "$SANDBOX/config" "$SANDBOX/tmp"

# Options are given explicitly: run.sh shares build/ and turns tests off there.
echo "== normal build"
configure_and_build build -DORVANE_SANITIZE=OFF -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=ON -DORVANE_BUILD_APP=ON
run_tests build
run_benchmarks build

echo "== sanitizer build"
configure_and_build build-san -DORVANE_SANITIZE=ON -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF -DORVANE_BUILD_APP=OFF
run_tests build-san

echo "== all tests passed"
