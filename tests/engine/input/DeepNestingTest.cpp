// Every JSON loader refuses a value nested deeper than the engine's limit with
// one "nested too deeply" line naming the file and place, and goes on: no
// stack overflow, however deep the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "engine/core/AssetDatabase.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputTimeline.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string Deep(size_t levels, bool objects) {
  std::string s;
  s.reserve(levels * (objects ? 6 : 2) + 2);
  for (size_t i = 0; i < levels; ++i) s += objects ? "{\"a\":" : "[";
  s += "0";
  for (size_t i = 0; i < levels; ++i) s += objects ? "}" : "]";
  return s;
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

struct Loader {
  const char* name;
  const char* file;        ///< Relative to the test's directory.
  const char* before;      ///< Text around the deep value.
  const char* after;
  std::function<void(const fs::path& dir)> load;
};

TEST(DeepNesting, EveryLoaderRefusesItWithFileAndPlace) {
  const fs::path dir = fs::temp_directory_path() / ("rovan-deep-" + std::to_string(::getpid()));
  const Loader loaders[] = {
      {"prefs.json", "data/prefs.json", "{\"version\": 1, \"future\": ", "}",
       [](const fs::path& d) {
         Prefs prefs(d / "data/prefs.json");
         EXPECT_FALSE(prefs.HasKey("future"));
         EXPECT_FALSE(fs::exists(d / "data/prefs.json"));  // moved aside before anyone reads it
       }},
      {"template", "assets/templates/Deep.json", "{\"template\": {\"name\": \"Deep\", \"components\": ", "}}",
       [](const fs::path& d) {
         Runtime rt;
         rt.Assets().SetRoot(d / "assets");
         EXPECT_EQ(rt.Assets().Load<Template>("templates/Deep.json"), nullptr);
       }},
      {"scene", "assets/scenes/deep.json", "{\"objects\": [{\"name\": \"A\", \"children\": ", "}]}",
       [](const fs::path& d) {
         Runtime rt;
         rt.Assets().SetRoot(d / "assets");
         EXPECT_FALSE(rt.Assets().LoadSceneInto("scenes/deep.json", rt.ActiveScene()));
         EXPECT_TRUE(rt.ActiveScene().Roots().empty());
       }},
      {"settings asset", "assets/resources/Settings.json", "{\"type\": \"Settings\", \"fields\": ", "}",
       [](const fs::path& d) {
         Runtime rt;
         rt.Assets().SetRoot(d / "assets");
         EXPECT_EQ(rt.Assets().LoadResource("Settings"), nullptr);
       }},
      {"input timeline", "drive.json", "{\"events\": [{\"t\": 0, \"key\": ", "}]}",
       [](const fs::path& d) {
         InputTimeline timeline;
         EXPECT_FALSE(InputTimeline::LoadFile(d / "drive.json", nullptr, timeline));
         EXPECT_TRUE(timeline.events.empty());
       }},
      {"input bindings", "assets/input.json", "{\"axes\": ", "}",
       [](const fs::path& d) {
         InputConfig config;
         EXPECT_FALSE(InputConfig::LoadFile(d / "assets/input.json", config));
         EXPECT_FALSE(config.axes.empty());  // the built-in bindings
       }},
  };
  for (const Loader& loader : loaders) {
    for (const size_t levels : {size_t{10'000}, size_t{100'000}, size_t{1'000'000}}) {
      for (const bool objects : {false, true}) {
        SCOPED_TRACE(std::string(loader.name) + ", " + std::to_string(levels) + (objects ? " objects" : " arrays"));
        fs::remove_all(dir);
        const fs::path file = dir / loader.file;
        Write(file, std::string(loader.before) + "\n  " + Deep(levels, objects) + "\n" + loader.after);
        LogCapture capture;
        loader.load(dir);
        // One line names the file and the problem (the place is checked below).
        EXPECT_GE(capture.Count(LogLevel::Error, "nested too deeply"), 1);
        EXPECT_GE(capture.Count(LogLevel::Error, file.string()), 1);
        EXPECT_LE(capture.Count(LogLevel::Error), 3);
      }
    }
  }
  fs::remove_all(dir);
}

TEST(DeepNesting, ThePlaceIsTheFirstBracketBeyondTheLimitAndStringsDoNotCount) {
  nlohmann::json j;
  const std::string brackets(100, '[');
  // Brackets inside strings (and escaped quotes) are text, not nesting.
  const std::string text = "{\"s\": \"" + brackets + "\\\"" + brackets + "\",\n \"v\": " + Deep(cMaxJsonDepth - 1, false) + "}";
  EXPECT_TRUE(ParseJson(text, "ok.json", j).ok);
  const JsonParseResult r = ParseJson("{\n  \"v\": " + Deep(cMaxJsonDepth + 5, false) + "}", "deep.json", j);
  ASSERT_FALSE(r.ok);
  // The top-level object is level 1, so the array opening level 65 is the 64th '[' on line 2,
  // whose first '[' is in column 8.
  EXPECT_EQ(r.error, "deep.json:2:" + std::to_string(7 + cMaxJsonDepth) + ": nested too deeply (more than 64 levels)");
  const JsonParseResult bad = ParseJson("{\"a\": 1,\n \"b\": }", "bad.json", j);
  ASSERT_FALSE(bad.ok);
  EXPECT_EQ(bad.error.rfind("bad.json:2:", 0), 0u) << bad.error;
  // A message quotes a bad value by its kind, never by dumping it.
  ASSERT_TRUE(ParseJson(Deep(40, false), "x", j).ok);
  EXPECT_EQ(JsonBrief(j), "an array of 1 elements");
  EXPECT_EQ(JsonBrief(nlohmann::json(std::string(100, 'x'))).size(), 40u);
}

}  // namespace
}  // namespace engine
