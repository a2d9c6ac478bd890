// The libFuzzer entry point of one target, chosen at build time
// (ROVAN_FUZZ_TARGET); built by the `fuzz` preset with clang (scripts/fuzz.sh).
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const rovan_fuzz::Target* target = [] {
    const rovan_fuzz::Target* t = rovan_fuzz::FindTarget(ROVAN_FUZZ_TARGET);
    if (!t) {
      std::fprintf(stderr, "no fuzz target \"%s\"\n", ROVAN_FUZZ_TARGET);
      std::abort();
    }
    return t;
  }();
  target->run(data, size);
  return 0;
}
