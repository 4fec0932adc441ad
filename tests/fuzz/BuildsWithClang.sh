#!/usr/bin/env bash
# Keeps scripts/fuzz.sh building from a fresh clone: configures the fuzzing
# tree as fuzz.sh does (clang, libFuzzer, sanitizers) in a folder of its own
# and compiles what clang treats differently from the compiler of the normal
# build: the kernels compiled once per instruction set, and one harness.
#   BuildsWithClang.sh <source folder> <work folder>
set -euo pipefail
SOURCE="$1"
WORK="$2"

for tool in clang-14 clang++-14; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/deps.sh installs it" >&2; exit 1; }
done

mkdir -p "$WORK"
# The same options as scripts/fuzz.sh.
cmake -S "$SOURCE" -B "$WORK" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DORVANE_SANITIZE=ON -DORVANE_FUZZ=ON -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF -DORVANE_BUILD_APP=OFF >/dev/null

objects=()
for kernel in "$SOURCE"/dsp/*.cpp; do
  if grep -q HWY_TARGET_INCLUDE "$kernel"; then
    objects+=("dsp/CMakeFiles/orvane_dsp.dir/$(basename "$kernel").o")
  fi
done
objects+=("tests/fuzz/CMakeFiles/fuzz_settings.dir/settings_fuzzer.cpp.o")
cmake --build "$WORK" -j "${ORVANE_JOBS:-2}" --target "${objects[@]}"
echo "the fuzzing tree configures and its kernels and a harness compile with clang"
