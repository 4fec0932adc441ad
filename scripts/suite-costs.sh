#!/usr/bin/env bash
# Rewrites tests/SuiteCosts.txt, the suites that take long enough for their
# start to matter, from the times ctest recorded in a tree whose whole test
# run passed (run it on two cores, e.g. after scripts/test.sh --normal).
#   scripts/suite-costs.sh [build dir] [least seconds]   (build, 2)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TREE="${1:-$ROOT/build}"
LEAST="${2:-2}"
DATA="$TREE/Testing/Temporary/CTestCostData.txt"
[ -f "$DATA" ] || { echo "no $DATA: run the tree's tests first" >&2; exit 1; }

# Only the tests written per suite take a cost from the table, and of
# those not the ones that run alone.
suites="$(find "$TREE" -name '*_suites_tests.cmake' -exec grep -h '^set_tests_properties' {} + |
          grep -v RUN_SERIAL | sed -n 's/^set_tests_properties(\[==\[\([^]]*\)\]==\].*/\1/p' | sort -u)"
{
  echo "# Seconds each long test suite took in a two-core normal run; ctest starts"
  echo "# them first (cmake/OrvaneSuiteTests.cmake). Written by scripts/suite-costs.sh."
  # The data's lines: name, number of runs, average seconds; a "---" line
  # starts the list of tests that failed last.
  awk -v least="$LEAST" 'NR == FNR { suite[$0] = 1; next }
                         /^---/ { exit }
                         ($1 in suite) && $3 >= least { printf "%s %.1f\n", $1, $3 }' \
      <(printf '%s\n' "$suites") "$DATA" | sort -k2,2nr -k1,1
} > "$ROOT/tests/SuiteCosts.txt"
echo "$(grep -vc '^#' "$ROOT/tests/SuiteCosts.txt") suites in tests/SuiteCosts.txt"
