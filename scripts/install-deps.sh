#!/usr/bin/env bash
# Installs the Debian packages the magazine needs to build, run and test.
# Usage: scripts/install-deps.sh [--test] [--package] [--windows] [--web]
#   --test adds what the test suite uses, --package what making the Debian package needs,
#   --windows what the Windows build and its tests under wine use (scripts/build-windows.sh),
#   --web what the web page's build and its browser tests use (scripts/build-web.sh)
set -euo pipefail

# lrzsz: sz sends a remote caller's saves (ZMODEM), rz receives them in the tests.
build_packages=(build-essential cmake pkg-config python3 libopenmpt-dev libsdl2-dev lrzsz
                libtomlplusplus-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang clang-format
               libclang-rt-14-dev tmux screen pulseaudio pulseaudio-utils sox openmpt123 locales
               xvfb xterm xdotool imagemagick fontconfig fonts-dejavu-core mmdebstrap
               openssh-server openssh-client telnet nasm dosbox pyflakes3 shellcheck mount
               python3-pytest python3-pytest-xdist python3-pytest-timeout lintian
               python3-selenium chromium chromium-driver)

package_packages=(file dpkg-dev)

windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                  mingw-w64-x86-64-dev wine wine64 make dpkg-dev cmake googletest python3
                  pulseaudio pulseaudio-utils xvfb)

# Node.js runs emscripten's optimizer and npm installs the page's packages; a
# Node.js from elsewhere that brings its own npm is kept.
web_packages=(emscripten nodejs cmake make python3 gzip chromium chromium-driver python3-selenium)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)

wanted=("${build_packages[@]}")
for arg in "$@"; do
  case $arg in
    --test) wanted+=("${test_packages[@]}" "${package_packages[@]}") ;;
    --package) wanted+=("${package_packages[@]}") ;;
    --windows) wanted+=("${windows_packages[@]}") ;;
    --web) wanted+=("${web_packages[@]}") ;;
    *) echo "usage: $0 [--test] [--package] [--windows] [--web]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
