#!/usr/bin/env bash
# Runs a command on the display of $DISPLAY with a window manager on it, as every desktop has:
# starts openbox, waits until it announces itself (_NET_SUPPORTING_WM_CHECK on the root window
# naming a window that names itself the same way), runs the command, and ends openbox again.
# Exits with the command's status; 1 when openbox does not come up within 20 s.
#
#     xvfb-run -a -s "-screen 0 1280x800x24 -noreset" bash scripts/with-openbox.sh ctest ...
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [argument...]" >&2; exit 2; }
log=$(mktemp)
# A home of its own: openbox reads its settings from there and writes its state into it.
wm_home=$(mktemp -d)
HOME=$wm_home openbox --sm-disable >"$log" 2>&1 &
wm=$!
end_wm() {
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  rm -rf "$log" "$wm_home"
}
trap end_wm EXIT

# The window that _NET_SUPPORTING_WM_CHECK names on a window: its id, or nothing.
check_window() { xprop "$@" _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'; }
ready=0
for _ in $(seq 200); do
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox ended before it managed the display:"; cat "$log"; exit 1
  fi
  named=$(check_window -root)
  if [ -n "$named" ] && [ "$(check_window -id "$named")" = "$named" ]; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ $ready -ne 1 ]; then
  echo "openbox did not announce itself on $DISPLAY within 20 s:"; cat "$log"; exit 1
fi
"$@"
