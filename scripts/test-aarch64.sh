#!/usr/bin/env bash
# Cross-builds the `aarch64` preset and runs the whole test suite under
# qemu-aarch64-static. Slow (each test runs 10-20x slower than natively), so
# it is not part of .ci/run.
# Usage: scripts/test-aarch64.sh [extra ctest arguments, e.g. -R Format]
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/setup-aarch64.sh
source scripts/headless-env.sh

jobs="$(nproc)"
cmake --preset aarch64
cmake --build --preset aarch64 -j"$jobs"
ctest --preset aarch64 -j"$jobs" "$@"
