#!/usr/bin/env bash
# What the demo catalogue's main window costs at rest: on a private Xvfb (managed by openbox
# unless --bare), the program of the release preset against the demo catalogue served as
# scripts/demo.sh serves it, in a new home that has seen the tour, the pointer parked in the
# screen's corner. Once the window has settled, for each case (the plug-ins page, the settings
# page, minimised, covered by another window) it prints the processor time and the wake-ups
# (scheduler time slices) of every thread over SECONDS, read from /proc/PID/task/*/schedstat
# before and after (no tracer attached, which would cost processor time itself), and the
# resident memory at the end. The settings are the defaults (the GPU setting on, so the software
# drawer where Mesa is the only OpenGL); --opengl allows the OpenGL drawer on Mesa's software
# renderer (QUARRIO_ALLOW_SOFTWARE_GL=1).
#
#   scripts/at-rest.sh [--bare] [--opengl] [-s SECONDS]      # SECONDS: 30 by default
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

bare=0
opengl=0
seconds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --bare) bare=1 ;;
    --opengl) opengl=1 ;;
    -s) seconds=$2; shift ;;
    *) echo "Usage: scripts/at-rest.sh [--bare] [--opengl] [-s SECONDS]" >&2; exit 2 ;;
  esac
  shift
done

cmake --preset release >/dev/null
cmake --build --preset release --target CorvantaManager demo_catalog >/dev/null
program="$repo/build/release/app/ui/program/CorvantaManager"
tool="$repo/build/release/tools/demo_catalog/demo_catalog"

work=$(mktemp -d /tmp/quarrio-at-rest.XXXXXX)
pids=()
finish() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

# --- the display, its window manager, the catalogue and its server ------------------------------
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 number <&"$displayfd" || { echo "at-rest: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
if [ "$bare" -eq 0 ]; then
  HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
fi
"$tool" write "$work/catalog" >/dev/null
"$tool" serve "$work/catalog" --ca "$work/ca.pem" --port-file "$work/port" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 300); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
[ -s "$work/port" ] || { echo "at-rest: the catalogue server did not start" >&2; exit 1; }
port=$(cat "$work/port")

# --- the program, in a home that has seen the tour ------------------------------------------------
home="$work/home"
data="$home/.local/share/Corvanta/Downloader"
mkdir -p "$data" "$home/.config" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
# The GPU setting keeps its default (on): with Mesa's software renderer only --opengl lets it draw.
printf '<?xml version="1.0" encoding="utf-8"?>\n<QuarrioPackagesSettings TourVersion="1"/>\n' \
  >"$data/SettingsPackage.xml"
gl_environment=()
[ "$opengl" -eq 1 ] && gl_environment=(QUARRIO_ALLOW_SOFTWARE_GL=1)
(cd "$home" && exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_DATA_HOME="$home/.local/share" \
  XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" DISPLAY="$DISPLAY" \
  QUARRIO_DOWNLOAD_SERVER="127.0.0.1:$port" QUARRIO_WEB_SERVER="127.0.0.1:$port" QUARRIO_CA_FILE="$work/ca.pem" \
  "${gl_environment[@]}" "$program") >"$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "at-rest: the main window did not show" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool mousemove 1279 799

# Processor seconds and time slices of every thread over the stretch, then the resident memory.
snapshot() {
  for task in /proc/"$pid"/task/*; do
    echo "${task##*/} $(cat "$task/schedstat")"
  done | sort
}
measure() {
  local case=$1
  sleep 5  # settled: the last paint of the change is long done
  local before after
  before=$(snapshot)
  sleep "$seconds"
  after=$(snapshot)
  echo "$case ($seconds s):"
  join <(echo "$before") <(echo "$after") |
    awk '{ seconds = ($5 - $2) / 1e9; total += seconds; wakes = $7 - $4 }
         wakes == 0 && seconds == 0 { ++still; next }
         { printf "  thread %-8s %.4f s, %d wake-ups\n", $1, seconds, wakes }
         END { printf "  all threads %.4f s (%d more threads not woken)\n", total, still }'
  echo "  resident $(awk '/VmRSS/ { printf "%.1f MB", $2 / 1024 }' /proc/"$pid"/status)"
}

echo "CorvantaManager $pid on $DISPLAY ($([ "$bare" -eq 1 ] && echo bare || echo openbox)," \
  "$([ "$opengl" -eq 1 ] && echo 'OpenGL on Mesa' || echo 'default settings'))"
sleep 5
measure "plug-ins page"
# The page tabs lie at the window's top at scale 1: the settings tab in the right half.
xdotool mousemove --window "$window" 620 41 click 1 mousemove 1279 799
measure "settings page"
xdotool mousemove --window "$window" 200 41 click 1 mousemove 1279 799
if [ "$bare" -eq 1 ]; then
  xdotool windowunmap "$window"
  measure "unmapped"
  xdotool windowmap "$window"
else
  xdotool windowminimize "$window"
  measure "minimised"
  xdotool windowactivate "$window"
fi
# Another program's window over the whole screen, the main window shown below it.
xmessage -geometry 1280x800+0+0 "over the window" &
pids+=($!)
measure "covered"
