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
# The content generators run natively: the generated files are the same on
# both architectures (the content tests check that under the emulator).
cmake --preset dev
cmake --build --preset dev -j"$jobs" --target contentgen trackgen
cmake --preset aarch64 -DROVAN_HOST_TOOLS_DIR="$PWD/build/dev/tools"
cmake --build --preset aarch64 -j"$jobs"
ctest --preset aarch64 -j"$jobs" "$@"
