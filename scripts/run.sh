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

# A tree of its own: build/ keeps the tests scripts/test.sh configured there.
configure_and_build build-app -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF -DORVANE_BUILD_PLUGINS=ON

# The plug-ins go to the per-user folders DAWs search. Each is copied beside
# the old one and renamed over it, so a host never sees half a bundle.
install_plugin() {
  local bundle="$1" folder="$2"
  local name; name="$(basename "$bundle")"
  local fresh="$folder/.$name.new.$$" old="$folder/.$name.old.$$"
  mkdir -p "$folder"
  rm -rf "$fresh"
  cp -R "$bundle" "$fresh"
  if [ -e "$folder/$name" ]; then
    mv -T "$folder/$name" "$old"
  fi
  mv -T "$fresh" "$folder/$name"
  rm -rf "$old"
  echo "Installed $folder/$name"
}
install_plugin "$ROOT/build-app/plugins/VST3/Orvane2.vst3" "$HOME/.vst3" || echo "The VST3 plug-in was not installed." >&2
install_plugin "$ROOT/build-app/plugins/LV2/Orvane2.lv2" "$HOME/.lv2" || echo "The LV2 plug-in was not installed." >&2

# A new user finds the factory wavetables; a folder that holds tables of the
# user's is left as it is. When the install fails (a full disk: the tool has
# said which table and why) the application starts all the same.
if ! "$ROOT/build-app/tools/orvane_wavetables" --install; then
  echo "run.sh: installing the factory wavetables failed (the reason is above); Orvane2 starts all the same." >&2
fi

exec "$ROOT/build-app/entry/Orvane2" "$@"
