#!/usr/bin/env bash
# Fuzzes every file loader (scenes, templates, settings assets, input
# timelines, input bindings, prefs.json, meshes, textures, sound clips,
# terrains) with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer,
# SECONDS per loader, several loaders at a time.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]     (default 300 s, every target)
#   FUZZ_JOBS=N   loaders fuzzed at once (default: half the cores)
#
# Each loader starts from its corpus in tests/fuzz/corpus/<target>/ (seeds and
# every input that ever broke it) plus what earlier runs found
# (build/fuzz/corpus/<target>/). A crash, sanitizer report, leak, input slower
# than 10 s or over 2 GiB lands in build/fuzz/findings/<target>/; add it to
# tests/fuzz/corpus/<target>/ once fixed, and ctest replays it on every build
# (FuzzCorpus.<target>). Exits 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-300}"
shift || true
all=(scene template settings_asset input_timeline input_bindings prefs mesh texture sound_clip terrain)
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")

./scripts/setup.sh
# clang and its fuzzer runtime are only needed here, not by the build or the tests.
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "fuzz: installing clang and libclang-rt-dev"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends clang libclang-rt-dev
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}")

out=build/fuzz
jobs="${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ROVAN_RENDERER=null ROVAN_AUDIO=null SDL_AUDIODRIVER=dummy

run_one() {
  local t="$1"
  mkdir -p "$out/corpus/$t" "$out/findings/$t"
  "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/findings/$t/" "$out/corpus/$t" "tests/fuzz/corpus/$t" \
    >"$out/$t.log" 2>&1 || true
  local runs found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -1)
  found=$(find "$out/findings/$t" -type f | wc -l)
  printf 'fuzz: %-15s %8s runs in %s s, %s finding(s)\n' "$t" "${runs:-?}" "$seconds" "$found"
}
export -f run_one
export out seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'

total=$(find "$out/findings" -type f 2>/dev/null | wc -l)
if ((total)); then
  echo "fuzz: $total finding(s) in $out/findings/ (logs in $out/<target>.log)"
  exit 1
fi
echo "fuzz: no crash, hang, leak or sanitizer report"
