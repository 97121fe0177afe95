#!/usr/bin/env bash
# Installs what the project needs on a Debian machine. Quiet and idempotent:
# apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
  libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev libsdl2-dev fontconfig
  fonts-dseg fonts-liberation
  espeak-ng sox ffmpeg
  xvfb xdotool
)
wants() { [[ " $* " == *" $want "* ]]; }
# The test command also fuzzes, with Clang's libFuzzer: `setup.sh test`.
want=test; if wants "$@"; then
  packages+=(clang libclang-rt-dev)  # libFuzzer and the sanitizer runtimes
fi
# The Windows build (scripts/windows.sh): `setup.sh windows` (both: `setup.sh test windows`). The 32-bit Wine
# comes from the i386 architecture, added when the machine lacks it.
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
want=windows; if wants "$@"; then
  packages+=(g++-mingw-w64-i686 wine wine32:i386 zip)
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
fi

# One query for all of them: the packages installed, one a line (dpkg-query
# exits non-zero when any of them is unknown here, as on a fresh machine).
installed=" $( (dpkg-query -W -f='${Package}\t${Status}\n' "${packages[@]}" 2>/dev/null || true) |
              awk -F'\t' '$2 == "install ok installed" { printf "%s ", $1 }') "
missing=()
for package in "${packages[@]}"; do
  # dpkg-query names a package of another architecture without its suffix.
  [[ $installed == *" $package "* || $installed == *" ${package%:*} "* ]] || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
