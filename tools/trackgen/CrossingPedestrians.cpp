/*
 * Turns crossing positions and approach ids into one JSON group holding the walking paths and the
 * people bound to them. Each path takes a fresh scene id first, and its people then refer to that
 * id. Crosswalk entries tie a stretch of a path to an approach by id, so the approaches must have
 * their ids before this runs.
 */
#include "tools/trackgen/CrossingPedestrians.h"

#include <string>
#include <vector>

namespace engine::trackgen {

namespace {

using json = nlohmann::json;

constexpr int cTemplates = 6;  // generated/templates/Pedestrian1..6.json (contentgen)
constexpr float cRing = 7.5f;  // the loop's distance from a crossing's centre, on the 5..9 m crosswalks, clear of the lamp poles (m)
constexpr float cKerb = 5.6f;  // where a crosswalk segment starts: 0.6 m outside the 10 m street

json Vec(float x, float y, float z) { return json::array({x, y, z}); }
// A single string-keyed pair makes nlohmann build an object here, not an array.
json Ref(int id) { return {{"ref", id}}; }

json Templates() {
  json t = json::array();
  for (int i = 1; i <= cTemplates; ++i) t.push_back("generated/templates/Pedestrian" + std::to_string(i) + ".json");
  return t;
}

json Path(int id, const std::string& name, const std::vector<std::pair<float, float>>& points, bool loop,
          const json& crosswalks) {
  json pts = json::array();
  for (const auto& [x, z] : points) pts.push_back(Vec(x, 0.0f, z));
  return {{"id", id},
          {"name", name},
          {"components",
           {{{"type", "WalkPath"},
             {"fields",
              {{"Points", pts}, {"Lanes", 2}, {"LaneWidth", 1.2f}, {"Loop", loop}, {"Crosswalks", crosswalks},
               {"Templates", Templates()}}}}}}};
}

// Templates are dealt out in turn: index 0 gets Pedestrian1, index 5 Pedestrian6, and index 6
// starts again at Pedestrian1.
json Person(int index, int path, int lane, float x, float z) {
  return {{"name", "Pedestrian_" + std::to_string(index)},
          {"template", "generated/templates/Pedestrian" + std::to_string(index % cTemplates + 1) + ".json"},
          {"position", Vec(x, 0.0f, z)},
          {"overrides",
           json::array({{{"path", ""},
                         {"type", "Walker"},
                         {"fields", {{"Path", Ref(path)}, {"Lane", lane}, {"StartDistance", -1.0f}}}}})}};
}

}  // namespace

json CrossingPedestrians(int& nextId, const int approach[3][4], float oneWayX, const float fourWayX[2]) {
  json children = json::array();
  int person = 0;
  for (int k = 0; k < 2; ++k) {
    const float c = fourWayX[k];
    const float r = cRing, e = cKerb;
    // Clockwise seen from above, from the south-west corner's west kerb: the
    // first and last segments are sidewalk, so both lanes start on one.
    const std::vector<std::pair<float, float>> loop = {
        {c - r, -r + 0.7f}, {c - r, -e}, {c - r, e},  {c - r, r},  {c - e, r},  {c + e, r},  {c + r, r},
        {c + r, e},         {c + r, -e}, {c + r, -r}, {c + e, -r}, {c - e, -r}, {c - r, -r}};
    // Row 0 belongs to the one-way crossing, so four-way crossing k reads row k + 1.
    const int* a = approach[k + 1];  // W, E, S, N
    // From and To are indices into `loop`, so adding or removing a point means renumbering them.
    // The loop meets the arms in the order W, N, E, S, hence a[0], a[3], a[1], a[2]. Points 4 and
    // 5, for example, lie at z = +7.5 and span the north arm.
    const json crosswalks = json::array({{{"From", 1}, {"To", 2}, {"Approach", Ref(a[0])}},
                                         {{"From", 4}, {"To", 5}, {"Approach", Ref(a[3])}},
                                         {{"From", 7}, {"To", 8}, {"Approach", Ref(a[1])}},
                                         {{"From", 10}, {"To", 11}, {"Approach", Ref(a[2])}}});
    // Incremented before use, since `nextId` holds the last id given out; the caller's counter
    // moves on too.
    const int id = ++nextId;
    children.push_back(Path(id, "WalkPath_Crossing" + std::to_string(k + 2), loop, true, crosswalks));
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    // Eight people per crossing, numbered 0 to 15 over both; the one-way path continues from 16.
    for (const auto& cn : corners)
      for (int lane = 0; lane < 2; ++lane) children.push_back(Person(person++, id, lane, c + cn[0] * r, cn[1] * r));
  }
  {
    const float x = oneWayX;
    const int id = ++nextId;
    children.push_back(Path(id, "WalkPath_Crossing1", {{x, -25.0f}, {x, -cKerb}, {x, cKerb}, {x, 25.0f}}, false,
                            json::array({{{"From", 1}, {"To", 2}, {"Approach", Ref(approach[0][0])}}})));
    // Lane, then z. Each start lies beyond the kerbs at z = -5.6 and 5.6, so nobody begins on the
    // crosswalk.
    const float starts[4][2] = {{0, -18.0f}, {1, -12.0f}, {0, 14.0f}, {1, 20.0f}};
    for (const auto& s : starts) children.push_back(Person(person++, id, static_cast<int>(s[0]), x, s[1]));
  }
  return {{"name", "Pedestrians"}, {"children", children}};
}

}  // namespace engine::trackgen
