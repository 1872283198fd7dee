#!/usr/bin/env bash
# Builds the magazine with the builds named in CMakePresets.json.
#   scripts/build.sh            the magazine alone in build/ (what the start command needs)
#   scripts/build.sh PRESET...  those builds, in that order:
#     plain   the magazine alone, build/
#     check   the test command's build in build/: unit tests and benchmarks,
#             warnings are errors, the libvterm cross-check required
#     asan    the same under AddressSanitizer and UndefinedBehaviorSanitizer, build-asan/
#     tsan    the music library's tests under ThreadSanitizer, build-tsan/
#     fuzz    the libFuzzer targets (clang), build-fuzz/
#   (the Windows build needs libopenmpt built for mingw first: scripts/build-windows.sh)
# The older switches still work: --tests and --check name the check build, --asan
# and --tsan the sanitizer builds. Each build uses every core (JOBS=N to change).
# When configuring fails, CMake's own words (what is missing) are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

presets=()
for arg in "$@"; do
  case $arg in
    plain | check | asan | tsan | fuzz) presets+=("$arg") ;;
    --tests | --check) presets+=(check) ;;
    --asan) presets+=(asan) ;;
    --tsan) presets+=(tsan) ;;
    *) echo "usage: $0 [plain|check|asan|tsan|fuzz]..." >&2; exit 2 ;;
  esac
done
[[ ${#presets[@]} -eq 0 ]] && presets=(plain)

built=" "
for preset in "${presets[@]}"; do
  [[ $built == *" $preset "* ]] && continue  # --tests --check name one build
  built+="$preset "
  dir=build
  [[ $preset == asan || $preset == tsan || $preset == fuzz ]] && dir=build-$preset
  mkdir -p "$dir"
  # Quiet when it works, all of it when not.
  if ! cmake --preset "$preset" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    echo "configuring $dir ($preset) failed (the lines above say what is missing)" >&2
    exit 1
  fi
  cmake --build --preset "$preset" -j"$jobs"
done
