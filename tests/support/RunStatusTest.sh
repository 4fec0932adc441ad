#!/usr/bin/env bash
# A test run's exit status: 0 when everything ran and passed, the skipped-run
# status (77, ctest's SKIP_RETURN_CODE) when nothing failed but a test
# skipped, a failure's status whatever else skipped.
set -u
probe="$1"
failed=0
while read -r filter expected; do
  "$probe" --gtest_filter="$filter" > /dev/null 2>&1
  got=$?
  if [ "$got" -ne "$expected" ]; then
    echo "FAILED: $filter ended with $got, not $expected"
    failed=1
  fi
done <<'CASES'
RunStatusProbe.Passes 0
RunStatusProbe.Skips 77
RunStatusProbe.Passes:RunStatusProbe.Skips 77
RunStatusProbe.Fails 1
RunStatusProbe.Skips:RunStatusProbe.Fails 1
RunStatusProbe.Nothing 0
CASES
exit "$failed"
