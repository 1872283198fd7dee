#!/usr/bin/env bash
# Packs an issue: builds the magazine with the issue in DIR inside it, as one
# standalone program for each edition, by the same road as the built-in issue
# (the CMake variable VORA_ISSUE_DIR names the folder whose files are embedded).
#
#   scripts/pack-issue.sh DIR [--linux] [--windows] [--web] [--out FOLDER]
#
# Without an edition named, every edition this tree can build is packed. The
# issue is checked first (vora --check-issue); a bad issue stops the packing
# with its report. What was made is listed at the end, each with its path:
#   out/<name>/vora-<name>        Linux
#   out/<name>/vora-<name>.exe    Windows (scripts/build-windows.sh)
#   out/<name>/web/               the browser edition's site (scripts/build-web.sh)
# where <name> is the issue folder's name (--out FOLDER puts them into FOLDER
# instead of out/<name>). The builds stay in build-pack/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() {
  echo "usage: $0 DIR [--linux] [--windows] [--web] [--out FOLDER]" >&2
  exit 2
}
[[ $# -ge 1 ]] || usage
dir=$1
shift
[[ -f $dir/issue.toml ]] || { echo "pack-issue: $dir holds no issue.toml" >&2; exit 1; }
dir=$(realpath "$dir")
name=$(basename "$dir")
# The name goes into file names: letters, digits, dot, dash and underscore.
if ! [[ $name =~ ^[A-Za-z0-9._-]+$ ]]; then
  echo "pack-issue: name the issue folder with letters, digits, . _ and - only" >&2
  exit 1
fi

linux=0 windows=0 web=0
out=$root/out/$name
while [[ $# -gt 0 ]]; do
  case $1 in
    --linux) linux=1 ;;
    --windows) windows=1 ;;
    --web) web=1 ;;
    --out) [[ $# -ge 2 ]] || usage; out=$(realpath -m "$2"); shift ;;
    *) usage ;;
  esac
  shift
done
if [[ $linux -eq 0 && $windows -eq 0 && $web -eq 0 ]]; then
  linux=1 windows=1 web=1
fi

builds=$root/build-pack
mkdir -p "$out" "$builds"
made=()
skipped=()

# --- Linux (always built: its program checks the issue) --------------------------
scripts/install-deps.sh
linux_build=$builds/$name-linux
cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DVORA_ISSUE_DIR="$dir" \
  >"$builds/$name-linux.configure.log" || { cat "$builds/$name-linux.configure.log"; exit 1; }
cmake --build "$linux_build" -j4 --target vora >"$builds/$name-linux.build.log" ||
  { tail -n 40 "$builds/$name-linux.build.log"; exit 1; }

if ! "$linux_build/vora" --check-issue "$dir"; then
  echo "pack-issue: the issue has problems (above); nothing was packed" >&2
  exit 1
fi
# The packed program carries the issue: its usage text is the issue's own.
first_usage=$("$linux_build/vora" --help </dev/null | head -n 1)
echo "pack-issue: the packed program starts with: $first_usage"

if [[ $linux -eq 1 ]]; then
  install -m 0755 "$linux_build/vora" "$out/vora-$name"
  made+=("Linux:   $out/vora-$name")
fi

# --- Windows ----------------------------------------------------------------------
if [[ $windows -eq 1 ]]; then
  win_build=$builds/$name-windows
  if bash scripts/build-windows.sh --out "$win_build" -DVORA_ISSUE_DIR="$dir" \
      >"$builds/$name-windows.log" 2>&1; then
    install -m 0755 "$win_build/vora.exe" "$out/vora-$name.exe"
    made+=("Windows: $out/vora-$name.exe")
  else
    tail -n 40 "$builds/$name-windows.log"
    echo "pack-issue: the Windows build failed (log: $builds/$name-windows.log)" >&2
    exit 1
  fi
fi

# --- the browser --------------------------------------------------------------------
if [[ $web -eq 1 ]]; then
  if [[ -f scripts/build-web.sh ]]; then
    web_build=$builds/$name-web
    if bash scripts/build-web.sh --out "$web_build" -DVORA_ISSUE_DIR="$dir" \
        >"$builds/$name-web.log" 2>&1; then
      rm -rf "$out/web"
      cp -a "$web_build/site" "$out/web"
      made+=("Browser: $out/web/ (serve the folder, open index.html)")
    else
      tail -n 40 "$builds/$name-web.log"
      echo "pack-issue: the browser build failed (log: $builds/$name-web.log)" >&2
      exit 1
    fi
  else
    skipped+=("Browser: not packed, this tree has no browser edition (scripts/build-web.sh)")
  fi
fi

echo "pack-issue: $name packed"
for line in "${made[@]}"; do echo "  $line"; done
for line in "${skipped[@]}"; do echo "  $line"; done
