#!/usr/bin/env bash
# Installs the Debian 12 packages Quillock needs to build, test and run, but only
# those that are missing, so that a second run takes a moment.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang-format lld
  libbotan-2-dev libpugixml-dev libicu-dev libcurl4-openssl-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libx11-dev libxtst-dev libxss-dev libxres-dev libxkbcommon-dev libatspi2.0-dev at-spi2-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils dbus-daemon poppler-utils
  # the accessibility-bus tests: a GTK 3 test program
  python3-gi gir1.2-gtk-3.0
  dpkg-dev
  # the pictures embedded into the program
  oxygen-icon-theme
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo -n); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
