#!/usr/bin/env bash
# Runs a command beside a private desktop keyring: a new session bus (dbus-run-session) on which
# gnome-keyring-daemon's Secret Service runs, its login keyring made and unlocked with a test
# password fed on standard input, all in a temporary home that is removed afterwards. Nothing of
# the caller's own session (bus, keyring, display) is reachable from the command.
#
#     bash scripts/with-keyring.sh [--locked | --no-keyring] command [argument...]
#
# --locked locks the login keyring again before the command starts; --no-keyring starts the bus
# without any Secret Service on it (a headless machine's session). The only activatable service
# on the bus is a stand-in for the keyring's unlock prompt: it never shows anything, it only
# leaves the file $HOME/keyring-prompt-asked and fails, so a test sees whether a prompt was asked
# for. The command finds QUARRIO_TEST_KEYRING=unlocked, =locked or =none in its environment. Exits with
# the command's exit code.
set -euo pipefail

if [ "${1:-}" != --inner ]; then
  state=unlocked
  case "${1:-}" in
    --locked) state=locked; shift ;;
    --no-keyring) state=none; shift ;;
  esac
  [ $# -gt 0 ] || { echo "usage: with-keyring.sh [--locked | --no-keyring] command [argument...]" >&2; exit 2; }
  home=$(mktemp -d "${TMPDIR:-/tmp}/quarrio-keyring-XXXXXX")
  trap 'rm -rf "$home"' EXIT
  mkdir -m 0700 "$home/runtime" "$home/services"
  cat >"$home/services/prompter.sh" <<'EOF'
#!/bin/sh
: >"$HOME/keyring-prompt-asked"
exit 1
EOF
  chmod 0755 "$home/services/prompter.sh"
  for name in org.gnome.keyring.SystemPrompter org.gnome.keyring.PrivatePrompter; do
    printf '[D-BUS Service]\nName=%s\nExec=%s\n' "$name" "$home/services/prompter.sh" \
      >"$home/services/$name.service"
  done
  cat >"$home/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home/runtime</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$home/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u GNOME_KEYRING_CONTROL -u DBUS_SESSION_BUS_ADDRESS \
    HOME="$home" XDG_RUNTIME_DIR="$home/runtime" XDG_DATA_HOME="$home/.local/share" \
    XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" QUARRIO_TEST_KEYRING="$state" \
    dbus-run-session --config-file="$home/bus.conf" -- bash "$script" --inner "$@" </dev/null || status=$?
  exit $status
fi
shift
[ "$QUARRIO_TEST_KEYRING" != none ] || exec "$@"

# The daemon forks and claims its bus name a moment later; the command must not start before,
# or its first call would find no keyring.
printf '%s' "quarrio test keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
owned=0
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    owned=1
    break
  fi
  sleep 0.05
done
[ $owned -eq 1 ] || { echo "with-keyring.sh: the keyring daemon did not start" >&2; exit 1; }
if [ "$QUARRIO_TEST_KEYRING" = locked ]; then
  dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
    org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/aliases/default >/dev/null
fi
"$@"
