#!/usr/bin/env bash
# Keeps scripts/fuzz.sh building from a fresh clone: configures the fuzzing
# tree as fuzz.sh does (clang, libFuzzer, sanitizers) in a folder of its own
# and compiles what clang treats differently from the compiler of the normal
# build: the kernels compiled once per instruction set, and one harness.
# Each is compiled alone, with its own command from the tree (a build target
# would first build all of JUCE), unoptimised and without the sanitizers:
# clang refuses the same code either way, and instrumented, one kernel takes
# a quarter of an hour.
#   BuildsWithClang.sh <source folder> <work folder>
set -euo pipefail
SOURCE="$1"
WORK="$2"

for tool in clang-14 clang++-14 ninja; do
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

compile() {
  local object="$1" command
  command="$(ninja -C "$WORK" -t commands -s "$object" \
             | sed -e 's/ -fsanitize=[^ ]*//g' -e 's/ -fno-sanitize-recover=[^ ]*//g' -e 's/ -O1 / -O0 /g')"
  [ -n "$command" ] || { echo "no command for $object" >&2; return 1; }
  mkdir -p "$WORK/$(dirname "$object")"
  ( cd "$WORK" && eval "$command" ) || { echo "clang cannot compile $object" >&2; return 1; }
  echo "compiled $object"
}
export -f compile
export WORK
printf '%s\n' "${objects[@]}" | xargs -P "${ORVANE_JOBS:-2}" -I{} bash -c 'compile "$@"' _ {}
echo "the fuzzing tree configures and its kernels and a harness compile with clang"
