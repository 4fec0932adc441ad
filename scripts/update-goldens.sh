#!/usr/bin/env bash
# Rewrites the golden images under tests/gui/golden from this build's
# drawing. Run by a person after reviewing a change by eye; CI never does.
#   scripts/update-goldens.sh [build dir] [ctest -R pattern]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

DIR="${1:-build}"
PATTERN="${2:-.}"
SANDBOX="$(mktemp -d -t orvane-goldens.XXXXXX)"
trap 'rm -rf "$SANDBOX"' EXIT
mkdir -p "$SANDBOX/home" "$SANDBOX/data" "$SANDBOX/config" "$SANDBOX/tmp"

cmake --build "$ROOT/$DIR" -j "$JOBS"
( cd "$ROOT/$DIR" &&
  env -u DISPLAY -u WAYLAND_DISPLAY ORVANE_UPDATE_GOLDENS=1 HOME="$SANDBOX/home" XDG_DATA_HOME="$SANDBOX/data" \
      XDG_CONFIG_HOME="$SANDBOX/config" TMPDIR="$SANDBOX/tmp" \
      ctest --output-on-failure -R "$PATTERN" -j "$JOBS" )
git -C "$ROOT" status --short tests/gui/golden
