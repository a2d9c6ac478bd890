// Timed sequences through the real frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

struct Host : Behaviour {
  std::vector<std::string> log;
  void Mark(const std::string& s) { log.push_back(s + "@" + std::to_string(GetTime().FrameCount())); }
  void OnUpdate() override { Mark("update"); }
  void OnLateUpdate() override { Mark("late"); }

  Sequence Steps() {
    Mark("begin");
    co_await NextFrame();
    Mark("next");
    co_await EndOfFrame();
    Mark("eof");
    co_await Seconds(0.0f);
    Mark("zero");
    co_await NextFrame();
    Mark("end");
  }
  Sequence Forever(int* counter) {
    while (true) {
      ++*counter;
      co_await NextFrame();
    }
  }
  Sequence Timed(float seconds, std::vector<int>* frames) {
    while (true) {
      co_await Seconds(seconds);
      frames->push_back(static_cast<int>(GetTime().FrameCount()));
    }
  }
  Sequence Instant(int* counter) {
    ++*counter;
    co_return;
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  Runtime rt;
  Host& host = rt.ActiveScene().CreateObject("Host").AddComponent<Host>();
};

TEST_F(SequenceTest, WaitsResumeAtTheirPointsInTheFrame) {
  rt.RunFrame(0.01f);  // frame 1
  host.log.clear();
  host.StartSequence(host.Steps());
  EXPECT_EQ(host.log, (std::vector<std::string>{"begin@1"}));  // synchronous up to the first wait
  host.log.clear();
  rt.RunFrame(0.01f);  // frame 2
  rt.RunFrame(0.01f);  // frame 3
  rt.RunFrame(0.01f);  // frame 4
  const std::vector<std::string> expected = {
      "update@2", "next@2", "late@2", "eof@2",   // next frame resumes after updates; end of frame the same frame
      "update@3", "zero@3", "late@3",            // Seconds(0) still waits one frame
      "update@4", "end@4",  "late@4"};
  EXPECT_EQ(host.log, expected);
}

TEST_F(SequenceTest, ScaledSecondsAreTimedFromTheWaitWithoutCarryingOvershoot) {
  std::vector<int> frames;
  rt.RunFrame(0.01f);
  host.StartSequence(host.Timed(0.025f, &frames));
  rt.RunFrames(10, 0.01f);  // frames 2..11
  // 0.025 s waits at 0.01 s frames complete every third frame (overshoot is dropped).
  EXPECT_EQ(frames, (std::vector<int>{4, 7, 10}));

  frames.clear();
  rt.GetTime().SetScale(0.5f);
  rt.RunFrames(12, 0.01f);  // game time advances 0.005 per frame: a wait takes 5 frames
  EXPECT_EQ(frames.size(), 2u);
}

TEST_F(SequenceTest, StoppingAndHostLifetime) {
  int count = 0;
  SequenceHandle h = host.StartSequence(host.Forever(&count));
  EXPECT_TRUE(h.Running());
  rt.RunFrames(3, 0.01f);
  EXPECT_EQ(count, 4);

  host.SetEnabled(false);  // disabling the host does not stop it
  rt.RunFrame(0.01f);
  EXPECT_EQ(count, 5);
  host.SetEnabled(true);

  host.Owner().SetActive(false);  // deactivating does
  EXPECT_FALSE(h.Running());
  host.Owner().SetActive(true);
  rt.RunFrames(2, 0.01f);
  EXPECT_EQ(count, 5);  // and it does not come back

  SequenceHandle h2 = host.StartSequence(host.Forever(&count));
  host.StopSequence(h2);
  host.StopSequence(h2);  // stale: harmless
  SequenceHandle empty;
  host.StopSequence(empty);
  int instant = 0;
  SequenceHandle done = host.StartSequence(host.Instant(&instant));
  EXPECT_EQ(instant, 1);
  EXPECT_FALSE(done.Running());
  host.StopSequence(done);  // finished: harmless
  rt.RunFrame(0.01f);
  EXPECT_EQ(count, 6);  // h2 ran its first segment only
}

TEST_F(SequenceTest, StartingOnAnInactiveHostFailsWithAnError) {
  int count = 0;
  host.Owner().SetActive(false);
  LogCapture capture;
  SequenceHandle h = host.StartSequence(host.Forever(&count));
  EXPECT_FALSE(h.Running());
  EXPECT_EQ(count, 0);
  EXPECT_EQ(capture.Count(LogLevel::Error, "not active in the hierarchy"), 1);
}

TEST_F(SequenceTest, DestroyingTheHostStopsItsSequences) {
  int count = 0;
  SequenceHandle h = host.StartSequence(host.Forever(&count));
  rt.Destroy(host.Owner());
  rt.RunFrame(0.01f);
  EXPECT_FALSE(h.Running());
  rt.RunFrames(2, 0.01f);
  EXPECT_EQ(count, 1);
}

}  // namespace
