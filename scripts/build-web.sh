#!/usr/bin/env bash
# Builds the magazine as a static web page and leaves build-web/site/: the same
# C++ compiled to WebAssembly with emscripten, in an xterm.js terminal, with its
# music through libopenmpt in an audio worklet. The folder works from any static
# file server (python3 -m http.server -d build-web/site) and loads nothing from
# anywhere else.
#
# Installs what it needs (emscripten from Debian, Node.js and npm), the page's
# npm packages exactly as web/package-lock.json pins them (npm ci), then builds
# with emcmake into build-web/wasm/.
#
# Usage: scripts/build-web.sh [--out DIR] [-DNAME=VALUE...]
#   --out DIR      builds into DIR (DIR/wasm, DIR/site) instead of build-web/
#   -DNAME=VALUE   handed to CMake, e.g. -DVORA_ISSUE_DIR=... (scripts/pack-issue.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
jobs=4
cmake_args=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --out) out=$(realpath -m "${2:?--out needs a folder}"); shift ;;
    -D*) cmake_args+=("$1") ;;
    *) echo "usage: $0 [--out DIR] [-DNAME=VALUE...]" >&2; exit 2 ;;
  esac
  shift
done

scripts/install-deps.sh --web
# Debian's emscripten runs its optimizer under Node.js and finds the modules it
# needs (acorn and others) only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# --- the page's packages: xterm.js, its WebGL renderer, libopenmpt for WebAssembly --
# The packages are the same for every build: kept in build-web/ once.
npm_dir=$root/build-web/npm
mkdir -p "$npm_dir"
if ! cmp -s web/package-lock.json "$npm_dir/package-lock.json" || [[ ! -d $npm_dir/node_modules ]]; then
  cp web/package.json web/package-lock.json "$npm_dir/"
  (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
modules=$npm_dir/node_modules

# --- the program ------------------------------------------------------------------
emcmake cmake -S . -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DVORA_WERROR=ON "${cmake_args[@]}" \
  >/dev/null
cmake --build "$out/wasm" -j"$jobs" --target vora

# --- the site ---------------------------------------------------------------------
site=$out/site
rm -rf "$site"
mkdir -p "$site/licenses"
cp "$out/wasm/vora.js" "$out/wasm/vora.wasm" "$site/"
cp web/index.html web/page.js web/page.css "$site/"
cp "$modules/@xterm/xterm/lib/xterm.js" "$modules/@xterm/xterm/css/xterm.css" "$site/"
cp "$modules/@xterm/addon-webgl/lib/addon-webgl.js" "$site/"
cp "$modules/chiptune3/libopenmpt.worklet.js" "$site/"

# The licences of everything the site ships.
cp "$modules/@xterm/xterm/LICENSE" "$site/licenses/xterm.js.txt"
cp "$modules/@xterm/addon-webgl/LICENSE" "$site/licenses/xterm-addon-webgl.txt"
cp "$modules/chiptune3/LICENSE" "$site/licenses/chiptune3.txt"
cp web/licenses/libopenmpt.txt "$site/licenses/libopenmpt.txt"
cp /usr/share/doc/emscripten/copyright "$site/licenses/emscripten.txt"
cat >"$site/licenses/index.html" <<'HTML'
<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>vora: licences</title>
<style>body{background:#000;color:#aaa;font-family:monospace;margin:2em}a{color:#55f}</style>
</head><body>
<h1>What this page ships, and under which licence</h1>
<ul>
<li><a href="../">vora</a>: the magazine itself (vora.js, vora.wasm, page.js, page.css, index.html)</li>
<li><a href="xterm.js.txt">xterm.js</a> (xterm.js, xterm.css): MIT</li>
<li><a href="xterm-addon-webgl.txt">xterm.js WebGL renderer</a> (addon-webgl.js): MIT</li>
<li><a href="libopenmpt.txt">libopenmpt</a> (inside libopenmpt.worklet.js): BSD 3-clause</li>
<li><a href="chiptune3.txt">chiptune3</a> (its build of libopenmpt for audio worklets,
libopenmpt.worklet.js): MIT</li>
<li><a href="emscripten.txt">emscripten</a> (the runtime, libc++ and musl inside vora.js and
vora.wasm): MIT and the University of Illinois/NCSA licence</li>
</ul>
</body></html>
HTML

bytes=$(cat "$site"/*.js "$site"/*.wasm "$site"/*.css "$site"/*.html | wc -c)
gz=$(for f in "$site"/*.js "$site"/*.wasm "$site"/*.css "$site"/*.html; do gzip -9c "$f"; done | wc -c)
echo "build-web/site: $bytes bytes, $gz gzip-compressed"
