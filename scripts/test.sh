#!/usr/bin/env bash
# Set-up, dev build and the whole test suite through ctest.
# Usage: scripts/test.sh [extra ctest arguments, e.g. -R Format]
# Exits non-zero when the build or any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
source scripts/headless-env.sh

jobs="$(nproc)"
cmake --preset dev
cmake --build --preset dev -j"$jobs"
# ctest ends with its summary ("100% tests passed, 0 tests failed out of N");
# --timeout is per test, in seconds.
ctest --preset dev -j"$jobs" --timeout 300 "$@"
