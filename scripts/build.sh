#!/usr/bin/env bash
# Builds the magazine into build/ (and, with --asan, the sanitizer build into build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
if [[ "${1:-}" == "--asan" ]]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVORA_SANITIZE=ON >/dev/null
  cmake --build build-asan -j"$jobs"
fi
