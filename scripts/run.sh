#!/usr/bin/env bash
# Installs what is missing, builds and starts the application (it needs an
# X display).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The application is a window on an X display (XWayland counts).
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no X display (DISPLAY is not set); start Orvane2 from a graphical desktop." >&2
  exit 1
fi

"$ROOT/scripts/deps.sh"

if ! xset q >/dev/null 2>&1; then
  echo "run.sh: the X display \"$DISPLAY\" cannot be reached; start Orvane2 from a graphical desktop." >&2
  exit 1
fi

configure_and_build build -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF

# A new user finds the factory wavetables; a folder that holds tables of the
# user's is left as it is.
"$ROOT/build/tools/orvane_wavetables" --install || echo "The factory wavetables were not installed."

exec "$ROOT/build/app/Orvane2" "$@"
