#!/usr/bin/env bash
# Installs what is missing, builds the magazine (plain and with sanitizers) and
# runs every test: formatting, unit tests, end-to-end tests in tmux, short fuzz runs.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
export LC_ALL=C.UTF-8

scripts/install-deps.sh --test || exit 1
scripts/build.sh --tests --asan --tsan --check || exit 1

failed=0
passed=0
step() {  # step NAME COMMAND...: runs one stage and counts it
  local name=$1; shift
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); echo "--- $name: ok"
  else failed=$((failed + 1)); echo "--- $name: FAILED"; fi
}

format_check() {
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}
python_lint() {
  git ls-files '*.py' | xargs pyflakes3
}
shell_lint() {
  git ls-files '*.sh' | xargs shellcheck
}
music_tsan() {  # any report ThreadSanitizer makes fails the run
  TSAN_OPTIONS="halt_on_error=1 exitcode=66" build-tsan/tests/musiclib/musiclib_test
}

step "formatting" format_check
step "python lint" python_lint
step "shell lint" shell_lint
step "unit tests (sanitizers)" ctest --test-dir build-asan --output-on-failure -j"$(nproc)"
step "music library (ThreadSanitizer)" music_tsan
step "end-to-end tests" python3 tests/e2e/run_all.py --bin build/vora --asan-bin build-asan/vora
step "fuzz (short runs)" scripts/fuzz.sh 15

# The Windows build, cross-built with mingw-w64 (libopenmpt's build is kept in
# build-windows/), its unit tests under wine and the magazine driven on a wine
# console with exact key records, music recorded from a null sink.
windows_check() {
  bash scripts/build-windows.sh --tests || return 1
  export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all
  [[ -d $WINEPREFIX ]] || wineboot --init >/dev/null 2>&1 || return 1
  ctest --test-dir build-windows --output-on-failure -j4 || return 1
  python3 tests/windows/test_windows.py build-windows
}
step "Windows build under wine" windows_check

# The web page: the same program built with emscripten into build-web/site/.
step "web page build" bash scripts/build-web.sh

# The README's start command and the Debian package on a machine that has never
# seen the project: a fresh Debian 12 root (needs root, as CI has; about 2 minutes).
if [[ -n ${VORA_IN_FRESH_ROOT:-} ]]; then
  echo "=== fresh Debian 12 root: this run is inside one already"
elif [[ $(id -u) -eq 0 ]]; then
  step "fresh Debian 12 root" scripts/prove-fresh.sh
else
  echo "=== fresh Debian 12 root: not run (needs root: sudo scripts/prove-fresh.sh)"
fi

echo "stages: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
