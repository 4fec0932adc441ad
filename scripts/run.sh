#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ROOT/scripts/deps.sh"
configure_and_build build -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF

# A new user finds the factory wavetables; a folder that holds tables of the
# user's is left as it is.
"$ROOT/build/tools/orvane_wavetables" --install || echo "The factory wavetables were not installed."

APP="$ROOT/build/app/Orvane2"
if [ -x "$APP" ]; then
  exec "$APP" "$@"
else
  echo "Built; the application is not part of the build yet."
fi
