#!/usr/bin/env bash
# Long fuzz runs: every target at once for SECONDS each (default 600), on a
# corpus kept in build-fuzz/corpus/<target> that grows from run to run (the
# seeds are added to it each time). Same report and exit status as scripts/fuzz.sh.
#
#   bench/fuzz_long.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
exec scripts/fuzz.sh --corpus "$(pwd)/build-fuzz/corpus" "${1:-600}"
