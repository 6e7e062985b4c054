#!/usr/bin/env bash
# The main job from a clean clone: installs what is missing, builds the release preset, writes
# the demo catalogue, serves it over HTTPS on 127.0.0.1 with a throw-away certificate authority,
# runs "CorvantaManager /silent" (with --window: the program with its window on $DISPLAY) in a
# new temporary home against it, prints every installed file
# with its size and MD5, the exit code and the log's path, and stops the server.
#
# As root the program runs as nobody (through setpriv), copied into the temporary folder, with
# the folder owned by nobody: a root run would install into the machine's own folders.
# The exit status is the program's.
#
#   scripts/demo.sh            # the silent run
#   scripts/demo.sh --window   # the program with its main window on $DISPLAY instead; once the
#                              # window is closed, the same listing and manifest check
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

window=0
case "${1:-}" in
  '') ;;
  --window) window=1 ;;
  *) echo "Usage: scripts/demo.sh [--window]" >&2; exit 2 ;;
esac
if [ "$window" -eq 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "demo: --window needs a display, and DISPLAY is not set." >&2
  echo "The end-to-end check drives the window on X servers of its own instead:" >&2
  echo "  cmake --build --preset release --target MainWindowDisplay_test" >&2
  echo "  LIBGL_ALWAYS_SOFTWARE=1 ctest --preset release -L private-x -R MainWindowDisplay" >&2
  echo "(screenshots in build/release/test-output/ui/)" >&2
  exit 1
fi

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target CorvantaManager demo_catalog

program="$repo/build/release/app/ui/program/CorvantaManager"
tool="$repo/build/release/tools/demo_catalog/demo_catalog"
for built in "$program" "$tool"; do
  [ -x "$built" ] || { echo "demo: $built was not built" >&2; exit 1; }
done

work=$(mktemp -d /tmp/quarrio-demo.XXXXXX)
chmod 755 "$work"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
    echo "Server stopped."
  fi
}
trap stop_server EXIT

# --- the catalogue and its server ---------------------------------------------------------------
"$tool" write "$work/catalog"
"$tool" serve "$work/catalog" --ca "$work/ca.pem" --port-file "$work/port" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 300); do
  [ -s "$work/port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/port" ] || { echo "demo: the catalogue server did not start" >&2; exit 1; }
port=$(cat "$work/port")
echo "Catalogue served at https://127.0.0.1:$port/ (certificate authority $work/ca.pem)"

# --- a new home -----------------------------------------------------------------------------------
home="$work/home"
mkdir -p "$home/.local/share" "$home/.config" "$home/Downloads" "$home/Documents" "$home/Music" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
cat >"$home/.config/user-dirs.dirs" <<'EOF'
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_DOCUMENTS_DIR="$HOME/Documents"
XDG_MUSIC_DIR="$HOME/Music"
EOF

run=("$program")
if [ "$(id -u)" -eq 0 ]; then
  cp "$program" "$work/CorvantaManager"
  chown -R nobody:nogroup "$work/home" "$work/runtime" "$work/tmp" "$work/CorvantaManager" "$work/ca.pem"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$work/CorvantaManager")
fi

arguments=(/silent)
display_environment=()
if [ "$window" -eq 1 ]; then
  arguments=()
  display_environment=(DISPLAY="$DISPLAY")
  # The display's cookie, for the account the program runs as (none when the server asks none).
  cookie="$work/xauthority"
  : >"$cookie"
  xauth extract "$cookie" "$DISPLAY" 2>/dev/null || true
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$cookie"
  display_environment+=(XAUTHORITY="$cookie")
fi

echo
echo "Running: CorvantaManager ${arguments[*]:-with its window on $DISPLAY} (home $home)"
set +e
(cd "$home" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_DATA_HOME="$home/.local/share" \
  XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp" \
  QUARRIO_DOWNLOAD_SERVER="127.0.0.1:$port" QUARRIO_WEB_SERVER="127.0.0.1:$port" QUARRIO_CA_FILE="$work/ca.pem" \
  "${display_environment[@]}" "${run[@]}" "${arguments[@]}")
code=$?
set -e
echo

# --- what the run left ----------------------------------------------------------------------------
echo "Installed files (size, MD5):"
found=0
for format in vst vst3 aax; do
  folder="$home/.$format"
  [ -d "$folder" ] || continue
  while IFS= read -r -d '' file; do
    printf '  %-60s %10s  %s\n' "${file#"$home"/}" "$(stat -c %s "$file")" "$(md5sum <"$file" | cut -d' ' -f1)"
    found=$((found + 1))
  done < <(find "$folder" -type f -print0 | sort -z)
done
[ "$found" -gt 0 ] || echo "  (none)"

# Every file the catalogue's manifest names, with its size and MD5.
missing=0
while IFS=$'\t' read -r format relative size md5 _; do
  case "$format" in ''|'#'*) continue ;; esac
  lower=$(tr 'A-Z' 'a-z' <<<"$format")
  file="$home/.$lower/$relative"
  if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" != "$size" ] || [ "$(md5sum <"$file" | cut -d' ' -f1)" != "$md5" ]; then
    echo "  not installed as the catalogue says: .$lower/$relative"
    missing=$((missing + 1))
  fi
done <"$work/catalog/manifest.tsv"
[ "$missing" -eq 0 ] && echo "All files of the catalogue's manifest are installed with their size and MD5."

echo "Exit code: $code"
echo "Log: $home/.local/share/Corvanta/Downloader/log.txt"
stop_server
exit "$code"
