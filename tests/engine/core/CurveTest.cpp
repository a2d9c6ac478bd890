/*
 * Checks AnimationCurve from three sides: evaluation between and beyond its keys, editing the key
 * list, and reading or writing it as JSON. Expected values are worked out by hand from the cubic
 * Hermite form, with slopes scaled by the segment's length. ReadCurve is held to a lenient
 * contract, reporting a problem yet storing the keys it could read, while the nlohmann conversion
 * throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Curve.h"

using namespace engine;
using nlohmann::json;

namespace {
// An infinite tangent marks a stepped segment, and either sign counts: stepIn below uses the
// negative one.
constexpr float cInf = std::numeric_limits<float>::infinity();
}

TEST(Curve, EvaluationTable) {
  const AnimationCurve none;
  // A single key makes the curve constant, so its slopes of 3 must not tilt it on either side.
  const AnimationCurve single({Keyframe{1, 5, 3, 3}});
  const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 10);
  // Flat ends give 3t^2 - 2t^3; at 0.25 that is 0.1875 - 0.03125 = 0.15625, the value in the
  // table.
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // Slopes are per unit time and must be scaled by the 2 s span: slope 1 on both ends is the line y = t.
  const AnimationCurve wide({Keyframe{0, 0, 1, 1}, Keyframe{2, 2, 1, 1}});
  // The left value 1 holds right up to the next key, and at exactly t = 1 the curve already reads
  // 3.
  const AnimationCurve stepOut({Keyframe{0, 1, 0, cInf}, Keyframe{1, 3, 0, 0}});
  const AnimationCurve stepIn({Keyframe{0, 1, 0, 0}, Keyframe{1, 3, -cInf, 0}});
  // Given out of order; three segments' search.
  const AnimationCurve torque({Keyframe{3, 10, 0, 0}, Keyframe{0, 0, 10, 10}, Keyframe{1, 10, 0, 0}});

  // The curve is held by reference, so the curves above must outlive the table.
  struct Case { const char* name; const AnimationCurve& curve; float t, want; };
  const Case cases[] = {
      {"no key", none, -1, 0},        {"no key", none, 3, 0},
      {"one key", single, -10, 5},    {"one key", single, 1, 5},       {"one key", single, 10, 5},
      {"before", line, -1, 0},        {"first", line, 0, 0},           {"between", line, 0.5f, 2.5f},
      {"between", line, 1, 5},        {"last", line, 2, 10},           {"after", line, 3, 10},
      {"ease", ease, 0.5f, 0.5f},     {"ease", ease, 0.25f, 0.15625f}, {"wide", wide, 0.5f, 0.5f},
      {"wide", wide, 1.5f, 1.5f},     {"step out", stepOut, 0.99f, 1}, {"step out", stepOut, 1, 3},
      {"step in", stepIn, 0.5f, 1},   {"sorted", torque, 2, 10},       {"sorted", torque, 3.5f, 10},
      {"sorted", torque, 0.5f, 6.25f},  // Hermite: 0.5*h10*10 + 10*h01 = 1.25 + 5
      {"NaN", line, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  // A NaN result would fail too, because a NaN difference never lies within the tolerance.
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.want, 1e-5f) << c.name << " at " << c.t;
}

TEST(Curve, KeysStaySortedAndUnique) {
  AnimationCurve c;
  // AddKey returns the index where the key landed: 2 is alone at 0, time 0 goes in front of it at
  // 0, and 1 lands between them at 1.
  EXPECT_EQ(c.AddKey(2, 20), 0);
  EXPECT_EQ(c.AddKey(0, 0), 0);
  EXPECT_EQ(c.AddKey(1, 10), 1);
  EXPECT_EQ(c.AddKey(1, 99), -1);  // same time: rejected, curve unchanged
  ASSERT_EQ(c.Length(), 3);
  // Still 10, so the rejected 99 did not overwrite the existing key.
  EXPECT_EQ(c.Keys()[1].value, 10);
  EXPECT_EQ(c.StartTime(), 0);
  EXPECT_EQ(c.EndTime(), 2);
  c.RemoveKey(7);  // out of range: ignored
  c.RemoveKey(0);
  EXPECT_EQ(c.Keys().front().time, 1);
  EXPECT_EQ(AnimationCurve::Linear(1, 4, 1, 9).Evaluate(0), 4);  // zero span: constant v0
}

TEST(Curve, JsonRoundTripAndCompactForm) {
  const AnimationCurve c({Keyframe{0, 0.1f, 0, cInf}, Keyframe{1.5f, -2, 3, 0.25f}});
  const json j = c;
  // JSON has no number for infinity, so the tangent travels as a string.
  EXPECT_EQ(j["keys"][0]["outTangent"], "Infinity");
  EXPECT_EQ(j["keys"][0]["value"].dump(), "0.1");  // shortest digits, not 0.10000000149
  // The comparison goes through text, so both the digits and the infinite tangent must survive
  // exactly.
  EXPECT_EQ(json::parse(j.dump()).get<AnimationCurve>(), c);

  // [[t, v], ...] is a polyline: tangents are the neighbouring slopes.
  const auto compact = json::parse("[[0, 0], [1, 10], [3, 0]]").get<AnimationCurve>();
  ASSERT_EQ(compact.Length(), 3);
  // The slopes are (10 - 0) / 1 = 10 and (0 - 10) / 2 = -5. The middle key takes one on each side,
  // and an end key uses its only slope for both.
  const Keyframe want[] = {{0, 0, 10, 10}, {1, 10, 10, -5}, {3, 0, -5, -5}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(compact.Keys()[i], want[i]) << i;
  EXPECT_FLOAT_EQ(compact.Evaluate(0.5f), 5);
  EXPECT_FLOAT_EQ(compact.Evaluate(2), 5);
  // Also inside the keys form, and mixed with explicit keys; tangents optional.
  const auto mixed = json::parse(R"({"keys": [[2, 4], {"time": 0, "value": 0}, [0.5, 1, 0, "-Infinity"]]})")
                         .get<AnimationCurve>();
  ASSERT_EQ(mixed.Length(), 3);
  // Sorting puts the times in the order 0, 0.5, 2, so the four-element key is at index 1.
  EXPECT_EQ(mixed.Keys()[1].outTangent, -cInf);
  EXPECT_FLOAT_EQ(mixed.Evaluate(1.0f), 1);  // step holds the left value
}

TEST(Curve, BadJsonNamesThePlaceAndKeepsWhatItCan) {
  // keysKept counts the keys that survive the error: an unknown field is reported but its key
  // stays, while a key with a bad, missing or repeated time is dropped.
  struct Case { const char* text; const char* fragment; int keysKept; };
  const Case cases[] = {
      {R"({"keys": [{"time": "a", "value": 1}, {"time": 1, "value": 2}]})", "keys[0].time: expected a number, got string", 1},
      {R"({"keys": [{"value": 1}]})", "keys[0]: missing \"time\"", 0},
      {R"({"keys": [{"time": 0, "value": 1, "slope": 2}]})", "keys[0]: unknown field \"slope\"", 1},
      {R"([[0, 1], [0, 2]])", "[1].time: 0 repeats an earlier key's time", 1},
      {R"([[0, 1, 2]])", "[0]: expected a key object, [time, value] or [time, value, in, out], got an array of 3", 0},
      {R"({"keys": [[0, 1]], "extra": 1})", "unknown field \"extra\"", 1},
  };
  for (const Case& c : cases) {
    AnimationCurve curve;
    std::string error;
    EXPECT_FALSE(ReadCurve(json::parse(c.text), curve, error)) << c.text;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(curve.Length(), c.keysKept) << c.text;
  }
  // Not a curve at all: the default stays.
  AnimationCurve fallback = AnimationCurve::Linear(0, 1, 1, 2);
  std::string error;
  EXPECT_FALSE(ReadCurve(json("fast"), fallback, error));
  EXPECT_NE(error.find("got string"), std::string::npos) << error;
  EXPECT_EQ(fallback.Length(), 2);
  // Unlike ReadCurve, the conversion has no error string to fill, so it throws.
  EXPECT_THROW(json::parse(R"({"keys": 3})").get<AnimationCurve>(), json::type_error);
}
