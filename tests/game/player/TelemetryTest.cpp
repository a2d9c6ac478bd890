// Telemetry rows of the player's car: the exact header with the wheel
// columns, one row per fixed step on fixed-step time, the car choice, the car
// source's values and an unwritable path.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../vehicle/VehicleFixture.h"
#include "engine/core/Log.h"
#include "game/player/Telemetry.h"

namespace rovan_test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, because the first getline fails, so callers
// check the size before they index. The newline that ends the last row adds no empty entry, so the
// size minus the header is the number of rows.
std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// "a,,b" gives three cells, but a trailing comma adds none, so "a," gives one. An empty last
// column would therefore show up as a short row.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  for (std::string cell; std::getline(ss, cell, ',');) out.push_back(cell);
  return out;
}

class TelemetryTest : public VehicleTest {
 protected:
  TelemetryTest() { fs::create_directories(mDir); }
  ~TelemetryTest() override {
    // The source is set through a static call and would outlast the test, so it is cleared here to
    // keep one test's values out of the next.
    Rovan::Telemetry::SetCarSource(nullptr);
    fs::remove_all(mDir);
  }
  // The process id keeps test processes that run at the same time out of each other's directory.
  fs::path mDir = fs::temp_directory_path() / ("rovan-telemetry-" + std::to_string(::getpid()));
};

TEST_F(TelemetryTest, OneRowPerFixedStepWithTheExactHeaderAndWheelColumns) {
  Ground();
  Rovan::VehicleController& car = TestCar(engine::Vector3(0, 0.05f, 0), 90.0f);
  const fs::path file = mDir / "drive.csv";
  Rovan::Telemetry* t = Rovan::Telemetry::Start(rt, file);
  ASSERT_NE(t, nullptr);
  // 0.05 s frames: 2.5 fixed steps each on average, so rows follow steps, not frames.
  rt.RunFrames(20, 0.05f);
  // The file is read back through a separate stream, so buffered rows have to be written out
  // first.
  t->Flush();

  const std::vector<std::string> lines = Lines(file);
  // The header loop below is written for four wheels, so a car with another count stops the test
  // here.
  ASSERT_EQ(car.Wheels.size(), 4u);
  std::string header = Rovan::Telemetry::cHeader;
  for (int i = 0; i < 4; ++i) {
    const std::string w = "w" + std::to_string(i);
    header += "," + w + "_rpm," + w + "_fslip," + w + "_sslip," + w + "_grounded," + w + "_susp";
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], header);
  // rfind with position 0 can match only at the start, which makes this a prefix check. It spells
  // the names out, so a changed cHeader fails here although the comparison above would still pass.
  EXPECT_EQ(lines[0].rfind("time,pos_x,pos_y,pos_z,yaw,speed,engine_rpm,gear,throttle,brake,steer_angle,"
                           "velocity_angle,abs_active,tcs,grounded,w0_rpm,",
                           0),
            0u);
  EXPECT_EQ(static_cast<int>(lines.size()) - 1, t->Rows());
  EXPECT_EQ(t->Rows(), 50);  // 1 s of game time at 0.02 s steps
  const size_t columns = Cells(header).size();
  // 15 car columns and 4 wheels with 5 columns each make 35 cells. The assert stops at the first
  // row of another length, before fixed indexes are used on the cells.
  for (size_t i = 1; i < lines.size(); ++i) ASSERT_EQ(Cells(lines[i]).size(), columns) << "row " << i;

  const std::vector<std::string> first = Cells(lines[1]), last = Cells(lines.back());
  // The first row already carries 0.02, not 0, and the 50th carries 50 * 0.02 = 1.0.
  EXPECT_NEAR(std::stof(first[0]), 0.02f, 1e-4f);
  EXPECT_NEAR(std::stof(last[0]), 1.0f, 1e-4f);
  EXPECT_NEAR(std::stof(last[4]), 90.0f, 1.0f) << "yaw in degrees";
  EXPECT_EQ(last[14], "1") << "settled on its wheels";
  // Columns 0 to 14 belong to the car, so wheel 0 starts at 15: offset 3 is w0_grounded and offset
  // 4 is w0_susp.
  EXPECT_EQ(last[15 + 3], "1") << "w0 grounded";
  EXPECT_GT(std::stof(last[15 + 4]), 0.0f) << "w0 suspension position";
}

// Each field gets a different value, so two swapped columns cannot go unnoticed.
struct FixedCarValues : Rovan::ITelemetryCarSource {
  bool Read(const Rovan::VehicleController&, Rovan::CarTelemetryValues& out) const override {
    out.engineRpm = 3100.0f;
    out.gear = -1;
    out.throttle = 0.5f;
    out.brake = 0.25f;
    out.steerAngle = -12.0f;
    out.absActive = true;
    out.tcs = 0.75f;
    return true;
  }
};

TEST_F(TelemetryTest, TheCarSourceFillsTheCarColumnsAndThePlayerCarIsChosen) {
  Ground();
  TestCar(engine::Vector3(-5, 0.05f, 0));
  Rovan::VehicleController& player = TestCar(engine::Vector3(5, 0.05f, 0));
  player.SetIsPlayerVehicle(true);
  // Static, because the registered pointer is cleared only in the fixture's destructor, after the
  // test body and its locals are gone.
  static const FixedCarValues source;
  Rovan::Telemetry::SetCarSource(&source);
  const fs::path file = mDir / "car.csv";
  Rovan::Telemetry* t = Rovan::Telemetry::Start(rt, file);
  ASSERT_NE(t, nullptr);
  Step(3);
  t->Flush();
  const std::vector<std::string> lines = Lines(file);
  // The header and one row for each of the three steps.
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> row = Cells(lines.back());
  EXPECT_NEAR(std::stof(row[1]), 5.0f, 0.05f) << "the flagged car, not the first";
  // Text is compared here, not numbers, so the decimals are fixed too: one for the engine speed,
  // four for throttle, brake and tcs, three for the steering angle.
  EXPECT_EQ(row[6], "3100.0");
  EXPECT_EQ(row[7], "-1");
  EXPECT_EQ(row[8], "0.5000");
  EXPECT_EQ(row[9], "0.2500");
  EXPECT_EQ(row[10], "-12.000");
  EXPECT_EQ(row[12], "1");
  EXPECT_EQ(row[13], "0.7500");
}

// pos_x of each data row.
std::vector<float> RowXs(const fs::path& file) {
  std::vector<float> xs;
  const std::vector<std::string> lines = Lines(file);
  // Index 0 is the header, and cell 1 is pos_x. A missing or empty file gives no values, which the
  // callers catch by checking the number of rows.
  for (size_t i = 1; i < lines.size(); ++i) xs.push_back(std::stof(Cells(lines[i])[1]));
  return xs;
}

TEST_F(TelemetryTest, RowsFollowTheBoundCarFromTheNextStepAndStayWithItWhenNobodyIsBound) {
  Ground();
  Rovan::VehicleController& left = TestCar(engine::Vector3(-5, 0.05f, 0));
  Rovan::VehicleController& right = TestCar(engine::Vector3(5, 0.05f, 0));
  left.SetIsPlayerVehicle(true);
  const fs::path file = mDir / "follow.csv";
  Rovan::Telemetry* t = Rovan::Telemetry::Start(rt, file);
  ASSERT_NE(t, nullptr);
  Step(3);
  // What a rebind does (N, F2): the old car is released, the next one bound.
  left.SetIsPlayerVehicle(false);
  right.SetIsPlayerVehicle(true);
  Step(3);
  // Nobody bound (the player got out): the car last bound goes on being recorded.
  right.SetIsPlayerVehicle(false);
  // 60 steps of 0.02 s are 1.2 s, so the recording is checked for more than a second with nobody
  // bound.
  Step(60);
  // Bound again to the first car.
  left.SetIsPlayerVehicle(true);
  Step(2);
  t->Flush();
  const std::vector<float> xs = RowXs(file);
  // 3 + 3 + 60 + 2 steps. Rows 0 to 2 are the left car, 3 to 65 the right one, bound and then
  // released, and 66 to 67 the left one again.
  ASSERT_EQ(xs.size(), 68u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(xs[i], -5.0f, 0.1f) << "row " << i;
  for (int i = 3; i < 66; ++i) EXPECT_NEAR(xs[i], 5.0f, 0.1f) << "row " << i;
  for (int i = 66; i < 68; ++i) EXPECT_NEAR(xs[i], -5.0f, 0.1f) << "row " << i;
}

TEST_F(TelemetryTest, ANamedCarIsRecordedWhoeverDrivesItAndAMissingNameIsReportedOnce) {
  Ground();
  Rovan::VehicleController& bound = TestCar(engine::Vector3(-5, 0.05f, 0));
  bound.Owner().SetName("Bound car");
  bound.SetIsPlayerVehicle(true);
  TestCar(engine::Vector3(5, 0.05f, 0)).Owner().SetName("Parked car");
  {
    // This capture ends with its block, so the counts further down see only the second writer's
    // messages.
    engine::LogCapture log;
    const fs::path file = mDir / "named.csv";
    Rovan::Telemetry* t = Rovan::Telemetry::Start(rt, file, "Parked car");
    ASSERT_NE(t, nullptr);
    Step(5);
    t->Flush();
    const std::vector<float> xs = RowXs(file);
    ASSERT_EQ(xs.size(), 5u);
    for (float x : xs) EXPECT_NEAR(x, 5.0f, 0.1f) << "the named car, not the player's";
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Telemetry: recording Parked car"), 1);
  }
  engine::LogCapture log;
  const fs::path file = mDir / "later.csv";
  Rovan::Telemetry* t = Rovan::Telemetry::Start(rt, file, "Late car");
  ASSERT_NE(t, nullptr);
  // 120 steps are 2.4 s, long enough for a message repeated every second to break the count of one
  // below.
  Step(120);
  EXPECT_EQ(t->Rows(), 0) << "no rows while the named car is not in the scene";
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Telemetry: no vehicle named \"Late car\""), 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Bound car, Parked car"), 1) << "the scene's vehicles are listed";
  // A car that appears later is found within a second.
  TestCar(engine::Vector3(0, 0.05f, 20)).Owner().SetName("Late car");
  // 50 steps of 0.02 s make up the full second allowed for finding the car.
  Step(50);
  EXPECT_GT(t->Rows(), 0);
  t->Flush();
  // The late car stands at x = 0 and the others at -5 and 5, so one row from a wrong car fails.
  // The row count checked above keeps this loop from passing on an empty file.
  for (float x : RowXs(file)) EXPECT_NEAR(x, 0.0f, 0.1f);
}

TEST_F(TelemetryTest, AnUnwritablePathIsReportedAndNoWriterIsAdded) {
  engine::LogCapture log;
  // Only mDir exists, so the open fails on the absent parent directories, which Start is expected
  // not to create.
  EXPECT_EQ(Rovan::Telemetry::Start(rt, mDir / "missing" / "dir" / "x.csv"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Telemetry: cannot write"), 1);
  Step(2);  // and the run goes on
}

}  // namespace
}  // namespace rovan_test
