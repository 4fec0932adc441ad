#!/usr/bin/env bash
# Exports a one-track Ardour session again and again with ardour7-export and
# counts the runs that finish, hang or abort. The session is made here: a
# MIDI track playing eight seconds of chords into the instrument.
#   scripts/ardour-export-loop.sh PLUGIN RUNS [OUT]
#   PLUGIN  lv2 or vst3 (the bundles in build/plugins/), or ace (Ardour's own
#           ACE Reasonable Synth)
#   RUNS    exports to make, one at a time
#   OUT     a folder for the logs and the hung runs' backtraces (a new
#           temporary one by default)
# By hand only: it needs Ardour 7 (Debian's `ardour`) and gdb, which the
# project does not install. A run still going after HANG_SECONDS (60) counts
# as hung: gdb writes every thread's backtrace, then the run is killed.
# PLUGINS names another folder of bundles (LV2/ and VST3/ in it); KEEP=1
# keeps the scratch home with the session.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PLUGIN="${1:?lv2, vst3 or ace}"
RUNS="${2:?number of exports}"
OUT="${3:-$(mktemp -d -t orvane-export.XXXXXX)}"
HANG_SECONDS="${HANG_SECONDS:-60}"
PLUGINS="${PLUGINS:-$ROOT/build/plugins}"
for tool in ardour7-lua ardour7-export gdb python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install ardour gdb)"; exit 1; }
done

mkdir -p "$OUT"
SANDBOX="$(mktemp -d -t orvane-export-home.XXXXXX)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$SANDBOX"' EXIT
export HOME="$SANDBOX/home" XDG_CONFIG_HOME="$SANDBOX/config" XDG_DATA_HOME="$SANDBOX/data" TMPDIR="$SANDBOX/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$TMPDIR"
unset DISPLAY

# Ardour's Lua offers no VST3 plug-in (its own scanner runs only from the
# window), so a VST3 session is made with the LV2 and its processor turned
# into the VST3 as the window writes it; ardour7-export then loads the VST3
# from the scanner's cache.
mkdir -p "$HOME/.lv2"
case "$PLUGIN" in
  lv2)  cp -r "$PLUGINS/LV2/Orvane2.lv2" "$HOME/.lv2/"; NAME="Orvane2" ;;
  vst3) cp -r "$PLUGINS/LV2/Orvane2.lv2" "$HOME/.lv2/"; NAME="Orvane2"
        mkdir -p "$HOME/.vst3"; cp -r "$PLUGINS/VST3/Orvane2.vst3" "$HOME/.vst3/"
        # Ardour takes the scanner's cache only when it is newer than the
        # module by a second at least; otherwise the track plays nothing.
        sleep 1.1
        LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Orvane2.vst3" >"$OUT/scan.log" 2>&1 || true ;;
  ace)  NAME="ACE Reasonable Synth" ;;
  *)    echo "unknown plug-in $PLUGIN"; exit 1 ;;
esac

# The session: Ardour makes the track and inserts the instrument...
SESSION="$SANDBOX/session"
cat >"$SANDBOX/make.lua" <<EOF
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
local s = create_session ("$SESSION", "onetrack", 48000)
assert (s, "no session")
local audio, midi = ARDOUR.DataType ("audio"), ARDOUR.DataType ("midi")
local tracks = s:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (audio, 2), true, ARDOUR.PluginInfo (),
                                 nil, nil, 1, "Synth", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
for t in tracks:iter () do
  local p = ARDOUR.LuaAPI.new_plugin (s, "$NAME", ARDOUR.PluginType.LV2, "")
  assert (not p:isnil (), "no plug-in $NAME")
  t:add_processor_by_index (p, 0, nil, true)
end
s:save_state ("", false, false, false, false, false)
close_session ()
EOF
# (ardour7-lua now and then fails to register the track's ports: tried again.)
made=0
for attempt in 1 2 3; do
  rm -rf "$SESSION"
  if ardour7-lua "$SANDBOX/make.lua" >"$OUT/make.log" 2>&1; then made=1; break; fi
done
[ "$made" = 1 ] || { echo "the session was not made: $OUT/make.log"; exit 1; }

# ...and the region, its MIDI file and the session range are written into
# the session file (Ardour's Lua offers no way to make a MIDI region).
python3 - "$SESSION" onetrack 8 "$PLUGIN" "$HOME/.cache/ardour7/vst" <<'EOF'
import pathlib, re, struct, sys, xml.etree.ElementTree as ET
folder, name, seconds, plugin, vst3cache = pathlib.Path(sys.argv[1]), sys.argv[2], float(sys.argv[3]), sys.argv[4], pathlib.Path(sys.argv[5])
rate, ppq = 48000, 1920
events = []
for beat in range(int(seconds * 2)):             # 120 BPM: a chord a beat, held half a beat
    for n in (48, 55, 60, 64):
        events += [(beat * ppq, bytes([0x90, n + beat % 8, 100])), (beat * ppq + ppq // 2, bytes([0x80, n + beat % 8, 0]))]
events.sort(key=lambda e: (e[0], e[1][0] == 0x90))
def vlq(v):
    out = [v & 0x7f]
    while v > 0x7f:
        v >>= 7
        out.insert(0, 0x80 | (v & 0x7f))
    return bytes(out)
track, last = b"", 0
for t, m in events:
    track, last = track + vlq(t - last) + m, t
track += b"\x00\xff\x2f\x00"
smf = b"MThd" + struct.pack(">IHHH", 6, 0, 1, ppq) + b"MTrk" + struct.pack(">I", len(track)) + track
next(folder.glob("interchange/*/midifiles")).joinpath("notes.mid").write_bytes(smf)

path = folder / (name + ".ardour")
tree = ET.parse(path)
root = tree.getroot()
first = max(int(e.get("id")) for e in root.iter() if (e.get("id") or "").isdigit()) + 1000
length = int(seconds * rate)
ET.SubElement(root.find("Sources"), "Source", {"name": "notes.mid", "type": "midi", "flags": "", "id": str(first),
                                               "captured-for": "Synth", "origin": ""})
ET.SubElement(root.find("Playlists").find("Playlist"), "Region", {
    "name": "notes", "muted": "0", "opaque": "1", "locked": "0", "whole-file": "0", "import": "0", "external": "0",
    "start": "0", "length": str(length), "position": "0", "layering-index": "0", "id": str(first + 1), "type": "midi",
    "source-0": str(first), "master-source-0": str(first)})
ET.SubElement(root.find("Locations"), "Location", {"id": str(first + 2), "name": "session", "start": "0",
                                                   "end": str(length + rate), "flags": "IsSessionRange",
                                                   "locked": "0", "timestamp": "0", "cue": "0"})
if plugin == "vst3":
    uid = re.search(r'uid="([0-9A-F]{32})"', next(vst3cache.glob("*.v3i")).read_text()).group(1)
    for processor in root.iter("Processor"):
        if processor.get("type") == "lv2" and processor.get("name") == "Orvane2":
            processor.set("type", "vst3")
            processor.set("unique-id", uid)
            for child in [c for c in processor if c.tag == "lv2"]:
                processor.remove(child)
tree.write(path, xml_declaration=True, encoding="UTF-8")
EOF
cp -r "$SESSION" "$SANDBOX/pristine"

PEAK='import array, struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"data")
size = struct.unpack("<I", data[at + 4:at + 8])[0]
print("%.3f" % max((abs(x) for x in array.array("f", data[at + 8:at + 8 + size])), default=0.0))'
ok=0 hung=0 failed=0
for ((run = 1; run <= RUNS; ++run)); do
  rm -rf "$SESSION"; cp -r "$SANDBOX/pristine" "$SESSION"
  log="$OUT/run-$run.log"
  ardour7-export -b float -o "$SANDBOX/out.wav" "$SESSION" onetrack >"$log" 2>&1 &
  pid=$!
  for ((tick = 0; tick < HANG_SECONDS * 10; ++tick)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    gdb -p "$pid" -batch -ex "thread apply all bt" >"$OUT/hang-$run.txt" 2>&1 || true
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    hung=$((hung + 1)); result="hung"
  else
    rc=0; wait "$pid" || rc=$?
    if [ "$rc" -eq 0 ] && [ -s "$SANDBOX/out.wav" ]; then
      # The peak says whether the instrument played at all.
      ok=$((ok + 1)); result="ok, peak $(python3 -c "$PEAK" "$SANDBOX/out.wav")"
    else failed=$((failed + 1)); result="rc $rc"; fi
  fi
  rm -f "$SANDBOX/out.wav"
  echo "run $run: $result" | tee -a "$OUT/runs.txt"
done
echo "$PLUGIN: $RUNS runs, $ok finished, $hung hung, $failed failed (logs in $OUT)" | tee -a "$OUT/runs.txt"
