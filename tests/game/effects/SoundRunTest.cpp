// End to end through the command line: the test track with its cars' sounds
// runs without a sound device, with OpenAL finding none and with the null
// backend forced, saying which backend it uses and logging no error.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunCommand.h"

namespace {

TEST(SoundRun, TheTestTrackRunsWithoutASoundDevice) {
  struct Case {
    const char* env;
    const char* says;
  };
  const Case cases[] = {
      {"ALSOFT_DRIVERS=no-such-driver", "Audio: no sound device could be opened; using the null backend"},
      {"ROVAN_AUDIO=null", "Audio: null backend (ROVAN_AUDIO=null)"},
  };
  for (const Case& c : cases) {
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u ROVAN_AUDIO SDL_AUDIODRIVER=dummy ROVAN_RENDERER=null ") +
                                c.env + " ROVAN_ASSET_DIR=" ROVAN_SOURCE_ASSETS " ROVAN_BUILD_ASSET_DIR=" ROVAN_BUILD_ASSETS
                                " " ROVAN_EXE " --scene test_track --headless --seconds 2";
    const rovan_test::RunResult r = rovan_test::RunCommand(command);
    ASSERT_EQ(r.status, 0) << c.env << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.env << "\n" << r.output;
    EXPECT_NE(r.output.find("Player for Car is initialized"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("sounds/"), std::string::npos) << "a clip failed to load:\n" << r.output;
    EXPECT_EQ(r.output.find("SFX"), std::string::npos) << r.output;
  }
}

}  // namespace
