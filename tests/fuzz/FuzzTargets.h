#pragma once
// One entry point per file loader, fed raw bytes: each writes them where the
// game would read such a file, loads it through the game's own loader in a
// fresh runtime, and (for scenes and templates) runs a couple of frames with
// what loaded. Shared by the libFuzzer programs (scripts/fuzz.sh) and the
// corpus replay that ctest runs on every build.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rovan_fuzz {

using TargetFn = void (*)(const uint8_t* data, size_t size);

struct Target {
  std::string_view name;  ///< Also the corpus folder: tests/fuzz/corpus/<name>/
  TargetFn run;
};

/// Every target, in a fixed order.
const Target* Targets(size_t& count);
/// The target called `name`, or null.
const Target* FindTarget(std::string_view name);

}  // namespace rovan_fuzz
