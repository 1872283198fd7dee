#!/usr/bin/env bash
# Cross-builds the magazine for 64-bit Windows and leaves build-windows/vora.exe,
# one file with everything inside (the resources, the music library, the runtime).
#
# Installs what it needs (mingw-w64 with posix threads, wine, make), builds
# libopenmpt from Debian's source package for mingw (static, no optional
# dependencies) once and keeps it in build-windows/libopenmpt/, then builds with
# the windows preset of CMakePresets.json (cmake/mingw-w64.cmake). The source
# package is fetched with a source list of the build's own, made from the archive
# this machine is configured with; the machine's apt configuration is never changed.
#
# Usage: scripts/build-windows.sh [--tests] [--release] [--out DIR] [-DNAME=VALUE...]
#   --tests        also builds the unit tests
#   --release      also leaves build-windows/vora-VERSION-windows-x64.zip (vora.exe,
#                  README.txt, the licences) and its SHA-256 beside it (.sha256)
#   --out DIR      builds into DIR instead of build-windows/ (libopenmpt stays there)
#   -DNAME=VALUE   handed to CMake, e.g. -DVORA_ISSUE_DIR=... (scripts/pack-issue.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
jobs=${JOBS:-$(nproc)}
tests=OFF
release=0
cmake_args=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --tests) tests=ON ;;
    --release) release=1 ;;
    --out) out=$(realpath -m "${2:?--out needs a folder}"); shift ;;
    -D*) cmake_args+=("$1") ;;
    *) echo "usage: $0 [--tests] [--release] [--out DIR] [-DNAME=VALUE...]" >&2; exit 2 ;;
  esac
  shift
done
mkdir -p "$out"

scripts/install-deps.sh --windows

# --- libopenmpt for mingw, built once --------------------------------------------
openmpt=$root/build-windows/libopenmpt
prefix=$openmpt/prefix
if [[ ! -f $prefix/lib/libopenmpt.a || ! -f $openmpt/done ]]; then
  rm -rf "$openmpt"
  mkdir -p "$openmpt/apt/lists/partial" "$openmpt/apt/cache/archives/partial"
  # deb-src lines for the archive the machine installs from: every "deb" entry of
  # sources.list and of the deb822 .sources files, as the same URI, suite and
  # components with their signing key.
  srclist=$openmpt/apt/sources.list
  : >"$srclist"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$srclist"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no") {
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (a = 1; a <= n; a++) for (b = 1; b <= m; b++)
            print "deb-src " (key != "" ? "[signed-by=" key "] " : "") u[a] " " s[b] " " comps
        }
        types = uris = suites = comps = key = enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      {
        k = tolower($0); sub(/:.*/, "", k)
        v = $0; sub(/^[^:]*:[[:space:]]*/, "", v); sub(/[[:space:]]+$/, "", v)
        if (k == "types") types = v; else if (k == "uris") uris = v
        else if (k == "suites") suites = v; else if (k == "components") comps = v
        else if (k == "signed-by") key = v; else if (k == "enabled") enabled = tolower(v)
      }
      END { flush() }' "$f" >>"$srclist"
  done
  if [[ ! -s $srclist ]]; then
    echo "build-windows: no deb entries in the machine's apt sources" >&2
    exit 1
  fi
  apt_private=(-o Dir::Etc::SourceList="$srclist" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$openmpt/apt/lists" -o Dir::Cache="$openmpt/apt/cache"
               -o APT::Sandbox::User=root)
  echo "build-windows: fetching the libopenmpt source package"
  apt-get "${apt_private[@]}" update -qq
  (cd "$openmpt" && apt-get "${apt_private[@]}" source -qq libopenmpt >/dev/null)
  src=$(find "$openmpt" -maxdepth 1 -type d -name 'libopenmpt-*' | head -n1)
  [[ -n $src ]] || { echo "build-windows: the source package did not unpack" >&2; exit 1; }
  echo "build-windows: building libopenmpt for mingw (a few minutes, once)"
  (cd "$src" && ./configure --host=x86_64-w64-mingw32 \
      CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix \
      CFLAGS=-O2 CXXFLAGS=-O2 --prefix="$prefix" \
      --disable-shared --enable-static --disable-openmpt123 --disable-examples \
      --disable-tests --disable-doxygen-doc \
      --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
      --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sndfile \
      --without-flac >"$openmpt/configure.log" 2>&1 &&
    make -j"$jobs" >"$openmpt/make.log" 2>&1 && make install >"$openmpt/install.log" 2>&1) || {
    echo "build-windows: the libopenmpt build failed; see $openmpt/*.log" >&2
    exit 1
  }
  rm -rf "$src"
  touch "$openmpt/done"
fi

# --- the magazine ------------------------------------------------------------------
# The windows preset: cmake/mingw-w64.cmake, Release, the libopenmpt above; in
# the folder --out names, when it names one.
cmake --preset windows -B "$out" -DVORA_TESTS=$tests "${cmake_args[@]}" >"$out/configure.log" ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j"$jobs"
echo "build-windows: $out/vora.exe"

# --- the release zip ---------------------------------------------------------------
if (( release )); then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
  [[ -n $version ]] || { echo "build-windows: no project version in the cache" >&2; exit 1; }
  # The project's licence is the top folder's LICENSE; the runtime's and
  # libopenmpt's notices travel with the code they cover.
  [[ -f $root/LICENSE ]] || { echo "build-windows: no LICENSE in $root" >&2; exit 1; }
  zip=$out/vora-$version-windows-x64.zip
  stamp=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
  python3 "$root/tools/make_windows_zip.py" "$zip" "$version" "$stamp" \
    "vora.exe=$out/vora.exe" \
    "README.txt=$root/docs/windows/README.txt" \
    "LICENSE.txt=$root/LICENSE" \
    "licences/libopenmpt.txt=$prefix/share/doc/libopenmpt/LICENSE" \
    "licences/mingw-w64-runtime.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright" \
    "licences/gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright"
  (cd "$out" && sha256sum "$(basename "$zip")" >"$(basename "$zip").sha256")
  echo "build-windows: $zip"
fi
