/*
 * Pins the exact text that Format produces for numbers, placeholders and escapes, and shows that
 * LogCapture sees log messages after their arguments are filled in.
 */
#include <gtest/gtest.h>

#include "engine/core/Format.h"
#include "engine/core/Log.h"

using namespace engine;

TEST(Format, FloatsShowSevenSignificantDigits) {
  const float f = 1.0f - 0.1f - 0.1f;  // 0.79999995 in float
  // Values are stored as double, and isFloat casts them back so that the float overload is tested.
  // Seven digits print plainly, as in 1234567, while 1e7 switches to an exponent.
  struct Case { double value; bool isFloat; const char* text; };
  const Case cases[] = {
      {f, true, "0.8"},          {0.5, true, "0.5"},       {2.0, true, "2"},
      {-3.25, true, "-3.25"},    {1234567.0, true, "1234567"}, {1e7, true, "1E+07"},
      {0.0001, true, "0.0001"},  {1e-6, true, "1E-06"},    {0.1, false, "0.1"},
      {-0.0, true, "0"},
  };
  for (const Case& c : cases) {
    const std::string got = c.isFloat ? Format("{0}", static_cast<float>(c.value)) : Format("{0}", c.value);
    EXPECT_EQ(got, c.text) << c.value;
  }
}

TEST(Format, CompositePlaceholdersAndEscapes) {
  EXPECT_EQ(Format("[{0}] {1} of {0}", "A", 3), "[A] 3 of A");
  EXPECT_EQ(Format("{{0}} {0}", 1), "{0} 1");
  EXPECT_EQ(Format("{1}", 1), "{1}");  // missing argument stays literal
  EXPECT_EQ(Format("Time scale: {0}", 0.3f + 0.5f), "Time scale: 0.8");
  EXPECT_EQ(Format("{0} {1}", true, 'x'), "True x");
}

TEST(Log, CaptureSeesExactTextsAndLevels) {
  // Must exist before the messages are logged.
  LogCapture capture;
  Log::Info("Player for {0} is initialized", "Car");
  Log::Error("[{0}] trailer without TrailerSupportObject", "Truck");
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "Player for Car is initialized"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "[Truck] trailer without TrailerSupportObject"));
  // Counts by level, so the Info message is not included.
  EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}
