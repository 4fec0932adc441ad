#!/usr/bin/env bash
# Records the engine renders that tests/engine/RenderReferenceTest.cpp
# compares with, into tests/engine/RenderReferences.tsv: one line per sound
# (hash of the whole render, hashes of its eight parts, peak, RMS and a few
# samples). Run by a person, for a change that is meant to change the sound,
# and then only for the sounds that change; never by CI.
#
#   scripts/record-render-references.sh [build dir] [gtest filter]
#
# e.g. after a change to the bucket delay:
#   scripts/record-render-references.sh build '*BucketDelay*'
# The filter matches test names, Sounds/RenderReference.IsBitIdenticalToTheRecordedRender/<sound>;
# the default records every sound. Lines of other sounds are kept as they
# are. Review the change with `git diff tests/engine/RenderReferences.tsv`
# and say in the commit why those sounds changed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

DIR="${1:-build}"
FILTER="${2:-*}"
SANDBOX="$(mktemp -d -t orvane-renders.XXXXXX)"
trap 'rm -rf "$SANDBOX"' EXIT
mkdir -p "$SANDBOX/home" "$SANDBOX/data" "$SANDBOX/config" "$SANDBOX/tmp"

cmake --build "$ROOT/$DIR" -j "$JOBS" --target engine_tests
# One process, the sounds one after another: each rewrites its own line.
env ORVANE_RECORD_RENDER_REFERENCES=1 HOME="$SANDBOX/home" XDG_DATA_HOME="$SANDBOX/data" \
    XDG_CONFIG_HOME="$SANDBOX/config" TMPDIR="$SANDBOX/tmp" \
    "$ROOT/$DIR/tests/engine/engine_tests" --gtest_filter="Sounds/RenderReference.*$FILTER"
git -C "$ROOT" diff --stat tests/engine/RenderReferences.tsv
