#!/usr/bin/env bash
# Clicks through the application's real window, round after round, with
# OpenGL off and on, and prints how many clicks took effect only after the
# pointer moved again (taken late) or never (missed), with response times.
#   scripts/click-stress.sh [ROUNDS] [MODE]
#   ROUNDS  500 by default (build/ must be built)
#   MODE    opengl_off or opengl_on: that mode only (both by default), so the
#           two can run side by side
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ROUNDS="${1:-500}"
FILTER="*${2:-}*"
PROGRAM="$ROOT/build/tests/app/standalone/click_stress_end_to_end_tests"
[ -x "$PROGRAM" ] || { echo "build the tests first (scripts/test.sh or cmake --build build)"; exit 1; }

SANDBOX="$(mktemp -d -t orvane-clicks.XXXXXX)"
trap 'rm -rf "$SANDBOX"' EXIT
mkdir -p "$SANDBOX/home" "$SANDBOX/data" "$SANDBOX/config" "$SANDBOX/tmp"

env HOME="$SANDBOX/home" XDG_DATA_HOME="$SANDBOX/data" XDG_CONFIG_HOME="$SANDBOX/config" TMPDIR="$SANDBOX/tmp" \
    ORVANE_CLICK_ROUNDS="$ROUNDS" \
    xvfb-run -a -s "-screen 0 1600x1200x24" "$PROGRAM" --gtest_filter="$FILTER" | grep -E "rounds|taken only|missed|OK|FAILED"
