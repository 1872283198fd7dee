#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: build-fuzz/, clang with libFuzzer, ASan and UBSan)
# and runs every target at once for SECONDS each (default 15), each on a fresh
# copy of its committed seed corpus (tests/fuzz/corpus/<target>, made by
# bench/fuzz_campaign.py; the hand-made seeds of tests/fuzz/make_corpus.sh where
# a target has none), with its input length limit (tests/fuzz/targets.txt) and
# its dictionary (tests/fuzz/dict/). Inputs and scratch files live on the memory
# file system /dev/shm where there is one. Prints one line per target with its
# runs, runs a second and coverage, and a final
#   fuzz: N passed, N failed
# and exits non-zero when any target found a crash, a hang or a leak, or when
# the build failed. A failing target's input is kept in build-fuzz/fuzz-artifacts/.
#
#   scripts/fuzz.sh [SECONDS]
#   scripts/fuzz.sh --corpus DIR [SECONDS]   keep and grow the corpus in DIR/<target>
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)

keep_corpus=""
if [[ "${1:-}" == "--corpus" ]]; then
  keep_corpus=${2:?--corpus needs a directory}
  shift 2
fi
seconds=${1:-15}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [[ $seconds -lt 1 ]]; then
  echo "usage: $0 [--corpus DIR] [SECONDS]" >&2
  exit 2
fi

build=$root/build-fuzz
declare -A max_len=()
targets=()
while read -r name len; do
  [[ -z $name || $name == \#* ]] && continue
  targets+=("$name")
  max_len[$name]=$len
done <"$root/tests/fuzz/targets.txt"

# --- build (the fuzz preset: clang, libFuzzer, ASan and UBSan) ---
mkdir -p "$build/fuzz-logs"
if ! cmake --preset fuzz >"$build/fuzz-logs/configure.log" 2>&1; then
  cat "$build/fuzz-logs/configure.log"
  echo "fuzz: 0 passed, ${#targets[@]} failed (configure)"
  exit 1
fi
if ! cmake --build --preset fuzz -j"${JOBS:-$(nproc)}" >"$build/fuzz-logs/build.log" 2>&1; then
  tail -n 40 "$build/fuzz-logs/build.log"
  echo "fuzz: 0 passed, ${#targets[@]} failed (build)"
  exit 1
fi

# --- corpus ---
scratch=${TMPDIR:-/tmp}
[[ -d /dev/shm && -w /dev/shm ]] && scratch=/dev/shm
work=$(mktemp -d "$scratch/vora-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! "$root/tests/fuzz/make_corpus.sh" "$work/seeds" >/dev/null; then
  echo "fuzz: 0 passed, ${#targets[@]} failed (corpus)"
  exit 1
fi
corpus_of() {  # the directory target $1 runs on
  if [[ -n $keep_corpus ]]; then echo "$keep_corpus/$1"; else echo "$work/corpus/$1"; fi
}
for t in "${targets[@]}"; do
  dir=$(corpus_of "$t")
  mkdir -p "$dir"
  committed=$root/tests/fuzz/corpus/$t
  if compgen -G "$committed/*" >/dev/null; then
    cp -f "$committed"/* "$dir/"
  else
    cp -f "$work/seeds/$t"/* "$dir/" 2>/dev/null || true
  fi
done

# --- run, all targets at once ---
# Undefined behaviour ends the run like a crash (by default UBSan only reports
# and goes on, and libFuzzer would not notice).
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
artifacts=$build/fuzz-artifacts
pids=()
for t in "${targets[@]}"; do
  rm -rf "${artifacts:?}/$t"
  mkdir -p "$artifacts/$t" "$work/tmp/$t"
  log=$build/fuzz-logs/$t.log
  # libFuzzer stops by itself after SECONDS; the outer limit only ends a run
  # that hangs outside an input (loading the corpus, a stuck exit).
  TMPDIR=$work/tmp/$t timeout --kill-after=10 $((seconds + 120)) \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${max_len[$t]}" -dict="$root/tests/fuzz/dict/$t.dict" \
    -print_final_stats=1 -artifact_prefix="$artifacts/$t/" "$(corpus_of "$t")" \
    </dev/null >"$log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"
  rc=$?
  log=$build/fuzz-logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  if [[ $rc -eq 0 ]]; then
    passed=$((passed + 1))
    echo "fuzz_$t: ok, ${runs:-?} runs in ${seconds}s, ${rate:-?} runs/s, ${cov:-cov: ?}"
  else
    failed=$((failed + 1))
    what=$(grep -m1 -E 'ERROR: |check failed|runtime error|SUMMARY' "$log" || true)
    echo "fuzz_$t: FAILED (exit $rc) ${what:-see the log}; log $log, inputs in $artifacts/$t/"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
