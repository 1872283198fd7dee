#!/usr/bin/env bash
# Installs what is missing, builds the magazine (plain and with sanitizers) and
# runs every test: formatting, unit tests, end-to-end tests in tmux, short fuzz
# runs, the Debian package under lintian, the Windows build under wine and, as
# root, a fresh Debian 12 root. Every stage says how long it took; a table of
# them comes before the last line, `stages: N passed, N failed`.
#
# Uses every core (nproc, which honours taskset); JOBS=N and E2E_JOBS=N change
# the builds' and the end-to-end workers' counts.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
export LC_ALL=C.UTF-8
jobs=${JOBS:-$(nproc)}
export JOBS=$jobs
# The end-to-end tests spend most of their time waiting for screens drawn at
# reading pace, so two workers a core keep the cores busy; more than eight would
# only crowd a large machine.
e2e_jobs=${E2E_JOBS:-$((jobs * 2 < 8 ? jobs * 2 : 8))}

failed=0
passed=0
timings=()
took() {  # took NAME SECONDS: remembers a duration for the table at the end
  timings+=("$(printf '%6d s  %s' "$2" "$1")")
}
timed() {  # timed NAME COMMAND...: a step that must work for the rest to run
  local name=$1 start=$SECONDS; shift
  echo "=== $name"
  if ! "$@"; then
    echo "--- $name: FAILED ($((SECONDS - start)) s); nothing else can run"
    echo "stages: $passed passed, $((failed + 1)) failed"
    exit 1
  fi
  echo "--- $name: ok ($((SECONDS - start)) s)"
  took "$name" $((SECONDS - start))
}
step() {  # step NAME COMMAND...: runs one stage and counts it
  local name=$1 start=$SECONDS; shift
  echo "=== $name"
  if "$@"; then passed=$((passed + 1)); echo "--- $name: ok ($((SECONDS - start)) s)"
  else failed=$((failed + 1)); echo "--- $name: FAILED ($((SECONDS - start)) s)"; fi
  took "$name" $((SECONDS - start))
}
total_start=$SECONDS

timed "packages" scripts/install-deps.sh --test
# The builds of CMakePresets.json: check (build/: the magazine, its unit tests
# and benchmarks), asan (build-asan/: the unit tests the test command runs and
# the sanitizer build the end-to-end tests drive), tsan (build-tsan/: the music
# library's tests). The fuzz and Windows builds are made by their stages.
timed "build (check, asan, tsan)" scripts/build.sh check asan tsan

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
end_to_end() {
  # pytest-3 (tests/e2e/conftest.py): the tests that must run alone run alone;
  # --no-skip: everything the tests need is installed here, so a skip fails.
  pytest-3 --bin build/vora --asan-bin build-asan/vora -n "$e2e_jobs" --no-skip \
    --durations=25
}

step "formatting" format_check
step "python lint" python_lint
step "shell lint" shell_lint
step "unit tests (sanitizers)" ctest --test-dir build-asan --output-on-failure -j"$jobs"
step "music library (ThreadSanitizer)" music_tsan
step "end-to-end tests" end_to_end
step "fuzz (short runs)" scripts/fuzz.sh 15
# The package from the check build already in build/: no second build.
step "Debian package (lintian)" scripts/package.sh --lint check

# The Windows build, cross-built with mingw-w64 (libopenmpt's build is kept in
# build-windows/), its unit tests under wine and the magazine driven on a wine
# console with exact key records, music recorded from a null sink; the release
# zip (needs the LICENSE at the top) is made on the way.
windows_check() {
  bash scripts/build-windows.sh --tests --release || return 1
  export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all
  [[ -d $WINEPREFIX ]] || wineboot --init >/dev/null 2>&1 || return 1
  ctest --test-dir build-windows --output-on-failure -j"$((jobs < 4 ? jobs : 4))" || return 1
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

echo "=== time by stage ($jobs cores, $e2e_jobs end-to-end workers)"
printf '%s\n' "${timings[@]}"
printf '%6d s  %s\n' $((SECONDS - total_start)) "all"
echo "stages: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
