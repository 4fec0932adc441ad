#!/usr/bin/env bash
# scripts/run.sh with no X display: one line on stderr, nothing on stdout and
# a non-zero exit, before anything is installed or built.
set -u
run_script="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

env -u DISPLAY bash "$run_script" >"$scratch/out" 2>"$scratch/err" </dev/null
status=$?

failed=0
if [ "$status" -eq 0 ]; then echo "run.sh exited 0 without a display"; failed=1; fi
if [ -s "$scratch/out" ]; then echo "run.sh wrote to stdout:"; cat "$scratch/out"; failed=1; fi
lines="$(wc -l <"$scratch/err")"
if [ "$lines" -ne 1 ] || ! grep -q "no X display" "$scratch/err"; then
  echo "run.sh should say so in one line; it wrote $lines:"; cat "$scratch/err"; failed=1
fi
exit "$failed"
