#!/usr/bin/env bash
# Installs from Debian's packages what Brevix needs to build, run and test.
# Quick and silent when everything is already there.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-translations-l10n fonts-wqy-microhei
    libcurl4-openssl-dev libssl-dev ca-certificates openssl
    nlohmann-json3-dev libpcre2-dev libqrencode-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev libzbar-dev libsqlite3-dev
    python3
    xvfb xclip dbus
    dpkg-dev file desktop-file-utils appstream
    clang-format ccache
)
# Extra packages a caller may ask for.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
