#!/usr/bin/env bash
# Installs every Debian package Vexa needs to build, test and run. Safe to run again:
# it installs only what is missing and does nothing else when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git dpkg-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev nlohmann-json3-dev
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libpugixml-dev libcurl4-openssl-dev
  qt6-base-dev fonts-dejavu-core fonts-liberation2
  mate-backgrounds
  libvips-tools imagemagick
  clang libclang-rt-14-dev clang-format
  xvfb xauth qt6-qpa-plugins openbox trayer xdotool x11-utils desktop-file-utils
  at-spi2-core python3-pyatspi python3-dbus python3-gi
  libx11-dev libxext-dev x11-xserver-utils
  libical-dev python3-icalendar
  libcpp-httplib-dev libsecret-1-dev curl gnome-keyring nginx libnginx-mod-http-js wrk
  lintian fakeroot python3
  cups cups-client cups-filters libcups2-dev poppler-utils
  dbus dbus-daemon dconf-gsettings-backend dconf-service libglib2.0-bin gsettings-desktop-schemas xfconf libxfconf-0-3 nodejs
  g++-mingw-w64-i686 libz-mingw-w64-dev
  wine wine64 wine32:i386
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  # The test servers (nginx) are started by the tests themselves: no package may start a system service.
  policy=/usr/sbin/policy-rc.d
  own_policy=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$policy"
    own_policy=1
  fi
  status=0
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || status=$?
  if [ "$own_policy" = 1 ]; then "${sudo_cmd[@]}" rm -f "$policy"; fi
  [ "$status" = 0 ] || exit "$status"
elif [ "${need_update:-0}" = 1 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
fi
