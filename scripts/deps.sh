#!/usr/bin/env bash
# Installs every Debian package the project needs and nothing else; a second
# run installs nothing. Each later part of the project adds its packages here.
#   deps.sh        what the build and the tests need
#   deps.sh fuzz   that and what scripts/fuzz.sh needs
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config ccache patch
  # the linker (CMakeLists.txt)
  lld
  # JUCE 7.0.5 and what it compiles and links against on Linux
  juce-modules-source
  libasound2-dev libjack-jackd2-dev
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libxcomposite-dev libxrender-dev
  libfreetype-dev libgl-dev
  zlib1g-dev libpng-dev libjpeg-dev
  # OSC
  liblo-dev liblo-tools
  # tests and benchmarks (display for the tests, JACK server for later ones)
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth jackd2
  # the application's end-to-end test: keys, focus, window moves and clicks
  # through XTEST, and X key autorepeat switched off; the keys whose moment
  # the end-to-end takes measure are sent through XTEST from the test itself
  xdotool x11-xserver-utils libxtst-dev
  # a real window manager in the test display, for the window's place
  openbox
  # SIMD kernels of the note voices' filters, dispatched at run time
  libhwy-dev
  # 1-ulp vector maths functions inside those kernels (the phaser's tanh)
  libsleef-dev
  # embedded font family
  fonts-cabin
  # the plug-in tests: lilv's lv2ls and lv2info read the LV2 bundle, jalv
  # hosts it on a JACK server
  lilv-utils jalv
  # the plain LV2 host of the plug-in tests (hands the plug-in the buffers
  # a DAW does, short ones included) and the LV2 headers it uses
  liblilv-dev
  # JUCE's default sans face for plain JUCE text (it looks for DejaVu Sans
  # among a fixed list; without one it takes an arbitrary family)
  fonts-dejavu-core
  # the locale definitions the tests compile a decimal-comma locale from
  locales
  # the test that keeps scripts/fuzz.sh building: the fuzzing tree's compiler
  # and its sanitizer and libFuzzer runtimes
  clang-14 libclang-rt-14-dev
)

# scripts/fuzz.sh (not CI): ip brings up loopback in the network namespace
# the harnesses run in (clang and libFuzzer are in the list above).
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(iproute2)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)"
  if [ "$status" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps: missing packages and not root, and sudo is not available" >&2
    exit 1
  fi
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Another install may hold the package manager's locks (scripts/run.sh and
# scripts/test.sh started together on a fresh machine both come here): each
# step waits for them, up to LOCK_WAIT seconds in all. apt-get waits for
# dpkg's lock itself (DPkg::Lock::Timeout); its package lists' lock and
# debconf's are tried again every 5 seconds.
LOCK_WAIT=600
LOCK_STARTED=$SECONDS
busy() {
  local errors status
  errors="$(mktemp)"
  while :; do
    status=0
    "$@" 2> "$errors" || status=$?
    cat "$errors" >&2
    if [ "$status" -eq 0 ] || ! grep -Eq 'Could not get lock|locked by another process' "$errors"; then
      break
    fi
    if [ $((SECONDS - LOCK_STARTED)) -ge "$LOCK_WAIT" ]; then
      echo "deps: the package manager stayed busy for $LOCK_WAIT s (another install?); giving up" >&2
      break
    fi
    echo "deps: the package manager is busy (another install?); waiting, up to $LOCK_WAIT s in all" >&2
    sleep 5
  done
  rm -f "$errors"
  return "$status"
}
apt_get() {
  local left=$((LOCK_WAIT - (SECONDS - LOCK_STARTED)))
  [ "$left" -gt 0 ] || left=1
  busy "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$left" "$@"
}

# jackd2 asks whether to enable real-time priority; answer it instead of prompting.
busy sh -c 'echo "jackd2 jackd/tweak_rt_limits boolean false" | "$@" debconf-set-selections' _ "${SUDO[@]}"
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
