#!/usr/bin/env bash
# Builds the Debian package of the magazine: build/vora_<version>_<arch>.deb,
# which installs with apt (`apt-get install ./build/vora_*.deb`).
#   scripts/package.sh [--lint] [PRESET]
# PRESET is the build in build/ the package is made from: plain (the default) or
# check (what the test command has built there already, so nothing is built twice).
# --lint also checks the package with lintian: no error and no warning may remain.
set -euo pipefail
cd "$(dirname "$0")/.."
lint=0
preset=plain
for arg in "$@"; do
  case $arg in
    --lint) lint=1 ;;
    plain | check) preset=$arg ;;
    *) echo "usage: $0 [--lint] [plain|check]" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh --package
scripts/build.sh "$preset"
rm -f build/vora_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/vora_*.deb)
echo "$deb"

# The changelog's newest entry names the version the package carries.
logged=$(dpkg-parsechangelog -l packaging/changelog -S Version)
packaged=$(dpkg-deb -f "$deb" Version)
if [[ $logged != "$packaged" ]]; then
  echo "package.sh: packaging/changelog says $logged, the package is $packaged" >&2
  exit 1
fi
if [[ $lint -eq 1 ]]; then
  # Tags at the info level are shown but do not fail.
  lintian --fail-on error,warning --display-info "$deb" 2>&1 |
    { grep -v '^running with root privileges' || true; }
  echo "lintian: no error, no warning in $deb"
fi
