# Shared by run.sh and test.sh: configure and build one tree.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# ORVANE_JOBS caps the parallel jobs, e.g. when several builds share a machine.
JOBS="${ORVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Compiles: two more than the cores, as ninja runs from three cores up. On a
# host shared with other work each process gets its share: with only as many
# compiles as cores, two busy neighbours took half of them and a two-core
# build ran three times as long. At most one per 2 GB available, the largest
# test batch's peak.
BUILD_JOBS="${ORVANE_JOBS:-}"
if [ -z "$BUILD_JOBS" ]; then
  BUILD_JOBS=$((JOBS + 2))
  available_kb="$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)"
  if [ -n "$available_kb" ] && [ $((available_kb / 2097152)) -lt "$BUILD_JOBS" ]; then
    BUILD_JOBS=$((available_kb / 2097152))
    [ "$BUILD_JOBS" -ge 1 ] || BUILD_JOBS=1
  fi
fi

# ccache: let the normal and the sanitizer tree, and fresh clones, share objects.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# juce_core expands __DATE__/__TIME__ (Time::getCompilationDate, unused here);
# without this ccache never caches it and both trees recompile it every time.
# The GUI code shares a precompiled header, whose users ccache caches only
# with the pch_defines and include_file_* sloppiness.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,pch_defines,include_file_mtime,include_file_ctime}"
# Without this ccache hashes the 200-300 MB precompiled header afresh for
# every source that uses it: a hit took 3 s and a miss twice the compile.
export CCACHE_INODECACHE=true

# configure_and_build <build dir> [cmake options...]
configure_and_build() {
  local dir="$1"; shift
  # Line tables only: stacks and profiles keep their functions and lines, and
  # a fresh two-core build is a fifth shorter than with full debug info.
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@"
  cmake --build "$ROOT/$dir" -j "$BUILD_JOBS"
}
