#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and generates the one locale the
# tests need besides C (de_DE.UTF-8, whose decimal point is ','); does nothing when all are
# present.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t packages < <(grep -v '^\s*#' scripts/packages.txt | tr -s ' \t' '\n' | grep -v '^$')
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
# Named in /etc/locale.gen, so that the locales package keeps it when it regenerates the
# locales on an upgrade.
test_locale='de_DE.UTF-8 UTF-8'
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale ${test_locale%% *}"
  if grep -q "^# *$test_locale\$" /etc/locale.gen 2>/dev/null; then
    "${sudo[@]}" sed -i "s/^# *$test_locale\$/$test_locale/" /etc/locale.gen
  elif ! grep -q "^$test_locale\$" /etc/locale.gen 2>/dev/null; then
    echo "$test_locale" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
fi
