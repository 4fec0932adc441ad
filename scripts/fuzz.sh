#!/usr/bin/env bash
# Builds the harnesses of tests/fuzz with clang's libFuzzer, ASan and UBSan in
# build-fuzz/ and fuzzes them:
#   scripts/fuzz.sh                      every harness, 60 seconds each
#   scripts/fuzz.sh HARNESS [SECONDS]    one harness, several ("osc,state"), or "all"
# Every harness runs at once, one process (one core) each, at the lowest
# priority. The committed corpus (tests/fuzz/corpus/<harness>) seeds a working
# corpus in build-fuzz/corpus/<harness>, which grows; crashes, hangs and leaks
# go to build-fuzz/findings/<harness>/, the log to build-fuzz/logs/. To keep a
# finding, minimise it (the harness binary with -minimize_crash=1) and add it
# to the committed corpus, where the replay tests run it from then on.
# Not part of CI. FUZZ_JOBS sets the build's parallel jobs; FUZZ_FLAGS adds
# libFuzzer options (e.g. "-fork=1 -ignore_crashes=1" to go on past findings).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

HARNESSES=(envelope preset snapshot mapping state osc wavetable settings preferences prefvalue bankdrop tags osctexts)
WHICH="${1:-all}"
SECONDS_EACH="${2:-60}"
if [ "$WHICH" = "all" ]; then
  SELECTED=("${HARNESSES[@]}")
else
  IFS=, read -r -a SELECTED <<< "$WHICH"
  for harness in "${SELECTED[@]}"; do
    if [[ " ${HARNESSES[*]} " != *" $harness "* ]]; then
      echo "fuzz: unknown harness \"$harness\" (one of: ${HARNESSES[*]}, all)" >&2
      exit 2
    fi
  done
fi

"$ROOT/scripts/deps.sh" fuzz

BUILD="$ROOT/build-fuzz"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DORVANE_SANITIZE=ON -DORVANE_FUZZ=ON -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF -DORVANE_BUILD_APP=OFF >/dev/null
cmake --build "$BUILD" -j "${FUZZ_JOBS:-$JOBS}" --target orvane_fuzzers

# The harnesses start OSC servers (the osc and state ones): in a network
# namespace of their own where the system allows one, so no port of this
# machine is taken.
ISOLATE=()
if unshare -rn sh -c 'ip link set lo up' >/dev/null 2>&1; then
  ISOLATE=(unshare -rn sh -c 'ip link set lo up && exec "$@"' isolate)
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$BUILD/logs"
pids=()
for harness in "${SELECTED[@]}"; do
  corpus="$BUILD/corpus/$harness"
  findings="$BUILD/findings/$harness"
  mkdir -p "$corpus" "$findings"
  case "$harness" in
    wavetable) maxLen=20000 ;;
    envelope|preset|state|bankdrop) maxLen=65536 ;;
    *) maxLen=8192 ;;
  esac
  # Each run keeps its files (sandbox, settings, presets) in a folder of its own.
  sandbox="$BUILD/sandbox/$harness"
  mkdir -p "$sandbox"
  # The harness's standard output and error are closed (the product's words
  # on every bad input would fill the log); a failed check says why here.
  rm -f "$BUILD/logs/$harness.failure"
  ( cd "$sandbox" && TMPDIR="$sandbox" ORVANE_FUZZ_FAILURE_FILE="$BUILD/logs/$harness.failure" \
      nice -n 19 "${ISOLATE[@]}" "$BUILD/tests/fuzz/fuzz_$harness" \
      -max_total_time="$SECONDS_EACH" -timeout=300 -rss_limit_mb=3072 -max_len="$maxLen" \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" ${FUZZ_FLAGS:-} \
      "$corpus" "$ROOT/tests/fuzz/corpus/$harness" > "$BUILD/logs/$harness.log" 2>&1 ) &
  pids+=($!)
done

status=0
for i in "${!SELECTED[@]}"; do
  wait "${pids[$i]}" || status=1
  failure="$BUILD/logs/${SELECTED[$i]}.failure"
  [ ! -s "$failure" ] || cat "$failure" >> "$BUILD/logs/${SELECTED[$i]}.log"
done

echo "harness      result   executions   execs/s     cov      ft   seconds   findings"
for harness in "${SELECTED[@]}"; do
  log="$BUILD/logs/$harness.log"
  last() { grep -ao "$1" "$log" | awk '{print $NF}' | tail -1 || true; }
  runs="$(last 'stat::number_of_executed_units: *[0-9]*')"
  rate="$(last 'stat::average_exec_per_sec: *[0-9]*')"
  cov="$(last 'cov: [0-9]*')"
  ft="$(last 'ft: [0-9]*')"
  secs="$(grep -ao 'Done [0-9]* runs in [0-9]* second' "$log" | awk '{print $5}' | tail -1 || true)"
  # slow-unit-* files are only the slowest inputs, not findings.
  found="$(find "$BUILD/findings/$harness" -type f ! -name 'slow-unit-*' | wc -l)"
  result=clean
  if [ "$found" -gt 0 ] || ! grep -q 'Done [0-9]* runs' "$log"; then
    result=FOUND
  fi
  printf "%-12s %-7s %11s %9s %7s %7s %9s %10s\n" "$harness" "$result" "${runs:--}" "${rate:--}" "${cov:--}" "${ft:--}" \
         "${secs:--}" "$found"
done
for harness in "${SELECTED[@]}"; do
  if [ -s "$BUILD/logs/$harness.failure" ]; then
    sed -n "/./s/^/$harness: /p" "$BUILD/logs/$harness.failure" >&2
  fi
done
[ "$status" -eq 0 ] || echo "fuzz: at least one harness stopped on a finding; see build-fuzz/logs and build-fuzz/findings" >&2
exit "$status"
