#!/usr/bin/env bash
# Measures what the standalone application costs while nobody touches it:
# CPU (% of one core), thread wake-ups per second (voluntary context
# switches, all threads and the busiest ones) and RSS, on an X server and a
# JACK dummy server of its own, with a fresh home (the blank preset).
#   scripts/idle-cpu.sh [SECONDS] [CASE...]
#   SECONDS  the span measured, after the start has settled (30 by default)
#   CASE     blank-off blank-on blank-default lfo-off lfo-on lfo-default
#            (all six by default); "lfo" switches the LFO of MODULATION3 on,
#            "on" forces OpenGL (also on a software renderer), "off" forces
#            it off in settings.xml, "default" leaves the choice to the editor.
# It takes displays :91 and up and JACK servers of its own; when other runs
# share the machine, run it in a private mount and network namespace (its own
# /dev/shm for JACK, its own loopback) and pin it to cores the others leave.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SECONDS_MEASURED="${1:-30}"
shift || true
CASES=("$@")
[ "${#CASES[@]}" -gt 0 ] || CASES=(blank-off blank-on blank-default lfo-off lfo-on lfo-default)
PROGRAM="$ROOT/build/entry/Orvane2"
[ -x "$PROGRAM" ] || { echo "build the application first (cmake --build build --target Orvane2)"; exit 1; }
SETTLE=8
# The power button of MODULATION3 (an LFO in the blank preset), in the
# editor's coordinates.
LFO_POWER_X=802
LFO_POWER_Y=297

SANDBOX="$(mktemp -d -t orvane-idle.XXXXXX)"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$SANDBOX"
}
trap cleanup EXIT

# utime+stime of a process or task, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "$1/stat" 2>/dev/null || echo 0; }
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "$1/status" 2>/dev/null || echo 0; }

# "tid name ticks voluntary" for every thread of a process (the main thread
# is JUCE's message thread; JACK's process thread carries the client's name).
snapshot() {
  local pid="$1" task
  for task in /proc/"$pid"/task/*; do
    local name
    name="$(tr ' ' '_' < "$task/comm")"
    [ "${task##*/}" = "$pid" ] && name="message-thread"
    echo "${task##*/} $name $(ticks "$task") $(switches "$task")"
  done
}

HZ="$(getconf CLK_TCK)"
printf '%-14s %7s %9s %9s  %s\n' case "cpu%" "wakes/s" "rss MB" "busiest threads (cpu%, wakes/s)"
display=90
for case in "${CASES[@]}"; do
  display=$((display + 1))
  dir="$SANDBOX/$case"
  mkdir -p "$dir/home/.config/Orvane2" "$dir/data/ZEK/Orvane-2" "$dir/tmp"
  cat > "$dir/home/.config/Orvane2/Orvane2.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioDeviceState" val="&lt;DEVICESETUP deviceType=&quot;JACK&quot; audioOutputDeviceName=&quot;system&quot; audioInputDeviceName=&quot;&quot; audioDeviceRate=&quot;48000.0&quot; audioDeviceBufferSize=&quot;256&quot;/&gt;"/>
</PROPERTIES>
EOF
  gl_env=()
  case "$case" in
    *-off) echo '<?xml version="1.0" encoding="UTF-8"?><settings><VALUE name="opengl_disabled" val="1"/></settings>' > "$dir/data/ZEK/Orvane-2/settings.xml" ;;
    *-on)  echo '<?xml version="1.0" encoding="UTF-8"?><settings><VALUE name="opengl_disabled" val="0"/></settings>' > "$dir/data/ZEK/Orvane-2/settings.xml"
           gl_env=(ORVANE2_OPENGL_ON_SOFTWARE_RENDERER=1) ;;
    *-default) ;;
    *) echo "unknown case $case"; exit 2 ;;
  esac

  Xvfb ":$display" -screen 0 1600x1200x24 -nolisten tcp > "$dir/xvfb.log" 2>&1 &
  xvfb=$!; PIDS+=("$xvfb")
  jackd --no-realtime -n "idle$display" -t 10000 -d dummy -r 48000 -p 256 > "$dir/jackd.log" 2>&1 &
  jack=$!; PIDS+=("$jack")
  sleep 1.5
  env DISPLAY=":$display" JACK_DEFAULT_SERVER="idle$display" HOME="$dir/home" XDG_DATA_HOME="$dir/data" \
      XDG_CONFIG_HOME="$dir/home/.config" TMPDIR="$dir/tmp" ${gl_env[@]+"${gl_env[@]}"} \
      "$PROGRAM" > "$dir/app.log" 2>&1 &
  app=$!; PIDS+=("$app")

  window=""
  for _ in $(seq 100); do
    window="$(DISPLAY=":$display" xdotool search --onlyvisible --name Orvane 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$case: no window"; cat "$dir/app.log"; exit 1; }
  sleep "$SETTLE"
  rss=$(awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$app/status")

  if [[ "$case" == lfo-* ]]; then
    eval "$(DISPLAY=":$display" xdotool getwindowgeometry --shell "$window")"
    # The editor sits at the bottom of the window, under the menu bar.
    top=$((Y + HEIGHT - 682))
    DISPLAY=":$display" xdotool mousemove $((X + LFO_POWER_X)) $((top + LFO_POWER_Y)) click 1 mousemove 5 5
    sleep 2
    DISPLAY=":$display" import -window root "$dir/shot.png" 2>/dev/null && cp "$dir/shot.png" "${IDLE_SHOT_DIR:-$dir}/idle-$case.png" 2>/dev/null || true
  fi

  before="$(snapshot "$app")"
  total_before=$(ticks "/proc/$app")
  sleep "$SECONDS_MEASURED"
  after="$(snapshot "$app")"
  total_after=$(ticks "/proc/$app")

  cpu=$(awk -v a="$total_before" -v b="$total_after" -v hz="$HZ" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }')
  threads="$(join <(sort <<<"$before") <(sort <<<"$after") |
    awk -v hz="$HZ" -v s="$SECONDS_MEASURED" '{ printf "%s %.1f %.0f\n", $2, 100 * ($6 - $3) / hz / s, ($7 - $4) / s }')"
  wakes=$(awk '{ w += $3 } END { printf "%.0f", w }' <<<"$threads")
  busiest=$(sort -k3 -n -r <<<"$threads" | head -4 | awk '{ printf "%s(%s%%, %s) ", $1, $2, $3 }')
  printf '%-14s %7s %9s %9s  %s\n' "$case" "$cpu" "$wakes" "$rss" "$busiest"

  kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true
  kill "$jack" "$xvfb" 2>/dev/null || true; wait "$jack" "$xvfb" 2>/dev/null || true
  PIDS=()
done
