#!/usr/bin/env bash
# The VST3 wrapper's cost, like for like: the processor's own block
# (app_bench) against the same block through JUCE's VST3 hosting and the
# plug-in wrapper (plugin_host_bench): same light sound, 32 held notes,
# 48 kHz, 256-sample blocks. Built trees only: app_bench, plugin_host_bench
# and orvane_bench_one_processor (run.sh or test.sh builds them).
#
# On a shared machine one run of each says little:
# - The two run in interleaved rounds (A B, B A, A B ...), so a drift in the
#   load hits both alike.
# - They are judged by per-thread CPU time, which preemption does not grow.
#   "render CPU" is the calling thread's with the voice workers' (the block's
#   whole work, the wrapper's included, nothing else); "thread CPU" the
#   calling thread's alone. Process CPU adds every other thread (the
#   plug-in's message thread polls every millisecond); wall time adds
#   preemption.
# - With voice workers, a loaded machine preempts them and the calling thread
#   spins waiting for them: their CPU time scatters. So each round runs twice:
#   "alone", with every voice rendered on the calling thread (the programs see
#   one processor; the clean comparison), and "pooled", as by default.
# - The statistics shrug off disturbed rounds: the minimum, the mean of the
#   middle half, and the median of the per-pair ratios.
#
# Usage: scripts/plugin-overhead.sh [build dir] [rounds] [seconds per run]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
ROUNDS="${2:-8}"
SECONDS_PER_RUN="${3:-1}"
DIRECT="$BUILD/bench/app/app_bench"
HOSTED="$BUILD/bench/plugin/plugin_host_bench"
ONE_PROCESSOR="$BUILD/bench/plugin/liborvane_bench_one_processor.so"
for file in "$DIRECT" "$HOSTED" "$ONE_PROCESSOR"; do
  [[ -f "$file" ]] || { echo "missing $file: build app_bench, plugin_host_bench and orvane_bench_one_processor" >&2; exit 1; }
done

OUT="$(mktemp -d -t orvane-overhead.XXXXXX)"
trap 'rm -rf "$OUT"' EXIT
mkdir -p "$OUT/home" "$OUT/data" "$OUT/config" "$OUT/tmp"

run() {   # run <program> <json file> [library to preload]
  env HOME="$OUT/home" XDG_DATA_HOME="$OUT/data" XDG_CONFIG_HOME="$OUT/config" TMPDIR="$OUT/tmp" \
      ${3:+LD_PRELOAD="$3"} \
    "$1" --benchmark_filter='^blockWith32HeldNotes/' --benchmark_min_time="$SECONDS_PER_RUN" \
         --benchmark_format=json --benchmark_out="$2" --benchmark_out_format=json >/dev/null 2>"$2.err" \
    || { echo "$1 failed:" >&2; cat "$2.err" >&2; exit 1; }
}

for ((r = 0; r < ROUNDS; r++)); do
  for mode in alone pooled; do
    preload=""
    [[ $mode == alone ]] && preload="$ONE_PROCESSOR"
    if ((r % 2 == 0)); then
      run "$DIRECT" "$OUT/$mode-direct-$r.json" "$preload"
      run "$HOSTED" "$OUT/$mode-hosted-$r.json" "$preload"
    else
      run "$HOSTED" "$OUT/$mode-hosted-$r.json" "$preload"
      run "$DIRECT" "$OUT/$mode-direct-$r.json" "$preload"
    fi
  done
  echo "round $((r + 1)) of $ROUNDS done" >&2
done

python3 - "$OUT" "$ROUNDS" <<'PY'
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])

def read(path):
    runs = [b for b in json.load(open(path))["benchmarks"] if b["name"].startswith("blockWith32HeldNotes")]
    if not runs:
        sys.exit(f"{path}: no block benchmark ran")
    b = runs[0]
    if b.get("error_occurred"):
        sys.exit(f"{path}: {b.get('error_message')}")
    return {"render CPU": b["render_cpu_us"], "thread CPU": b["thread_cpu_us"], "process CPU": b["cpu_time"],
            "wall": b["real_time"], "level": b["level"]}

def middle_mean(values):
    v = sorted(values)
    cut = len(v) // 4
    return statistics.mean(v[cut:len(v) - cut])

print(f"{rounds} interleaved rounds, 48 kHz, 256-sample blocks, 32 held notes (us per block)")
for mode, title in (("alone", "every voice on the calling thread (no voice workers)"),
                    ("pooled", "as by default, with the voice workers")):
    direct = [read(f"{out}/{mode}-direct-{r}.json") for r in range(rounds)]
    hosted = [read(f"{out}/{mode}-hosted-{r}.json") for r in range(rounds)]
    print()
    print(f"== {title}")
    print(f"levels: direct {direct[0]['level']:.6f}, through VST3 {hosted[0]['level']:.6f}")
    print(f"{'measure':<12} {'statistic':<20} {'direct':>9} {'VST3':>9} {'ratio':>7}")
    for key in ("render CPU", "thread CPU", "process CPU", "wall"):
        a = [d[key] for d in direct]
        b = [h[key] for h in hosted]
        pairs = statistics.median(y / x for x, y in zip(a, b))
        print(f"{key:<12} {'minimum':<20} {min(a):9.1f} {min(b):9.1f} {min(b) / min(a):7.3f}")
        print(f"{'':<12} {'mean of middle half':<20} {middle_mean(a):9.1f} {middle_mean(b):9.1f} {middle_mean(b) / middle_mean(a):7.3f}")
        print(f"{'':<12} {'median pair ratio':<20} {'':>9} {'':>9} {pairs:7.3f}")
        print(f"{'':<12} {'spread (max/min)':<20} {max(a) / min(a):9.2f} {max(b) / min(b):9.2f}")
PY
