#!/usr/bin/env bash
# Builds the engine and preset tests with ThreadSanitizer (the project's own
# code) and runs the threaded-render tests, the real-time tests and the state
# restored on a host's thread while the audio runs.
# Separate from test.sh: a third instrumented tree does not fit its budget.
# Usage: scripts/tsan.sh [ctest -R regex]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

FILTER="${1:-VoiceWorkers|VoiceGroupPool|RealTime|Render|ThreadedStateRestore|MidiIntoTheEngine}"
JOBS="${TSAN_JOBS:-$JOBS}"   # TSAN_JOBS=2 on a shared machine
# Left out: the library's real-time test counts the audio thread's waits,
# which TSan's own runtime adds.
EXCLUDE="LibraryRealTime"

SANDBOX="$(mktemp -d -t orvane-tsan.XXXXXX)"
trap 'rm -rf "$SANDBOX"' EXIT
mkdir -p "$SANDBOX/home" "$SANDBOX/data" "$SANDBOX/config" "$SANDBOX/tmp"

cmake -S "$ROOT" -B "$ROOT/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      -DORVANE_TSAN=ON -DORVANE_SANITIZE=OFF -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF -DORVANE_BUILD_APP=OFF
cmake --build "$ROOT/build-tsan" -j "$JOBS" --target engine_tests presets_tests

# A high-entropy address layout can collide with TSan's shadow memory; the
# tests run without address randomisation for that reason.
( cd "$ROOT/build-tsan" &&
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$SANDBOX/home" XDG_DATA_HOME="$SANDBOX/data" XDG_CONFIG_HOME="$SANDBOX/config" \
      TMPDIR="$SANDBOX/tmp" \
      TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/scripts/tsan.supp" \
      setarch "$(uname -m)" -R \
      ctest --output-on-failure --no-tests=error -j "$JOBS" -R "$FILTER" -E "$EXCLUDE" )

echo "== ThreadSanitizer: no race reported"
