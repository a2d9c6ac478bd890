/*
 * citygen: writes the city level into the build's assets/generated/ (run by
 * the build after contentgen and trackgen, whose textures, car templates and
 * shared level pieces it uses):
 *
 *   scenes/city.json         the scene (listed as "city")
 *   scenes/city_busy.json    the same with 27 traffic cars instead of 16 ("city_busy", for performance runs)
 *   city/streets.json        the street graph as data: crossings with their
 *                            approaches and lamp heads, car and bicycle lanes,
 *                            walking paths, car, bicycle and walker slots
 *   city/meshes/NAME.mesh    buildings, blocks, lamps, markings
 *   city/materials/NAME.json
 *   city/park.terrain        the park's painted terrain
 *
 * Everything follows from the seed (--seed, default 1): which interior
 * crossing gets which controller, where the mid-block crossings and the park
 * are, every building's size, height and lit windows. Layout and units are
 * those of StreetGraph.h: five streets each way, 100 m apart, two lanes each
 * way; blocks with 4 m sidewalks on a 15 cm kerb; barriers round the outer
 * sidewalk; a ring of taller buildings beyond them.
 *
 * Usage: citygen [--out DIR] [--seed N]   (DIR is assets/generated)
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/TerrainAsset.h"
#include "tools/citygen/CityMeshes.h"
#include "tools/citygen/StreetGraph.h"
#include "tools/content/CarCatalogue.h"
#include "tools/content/MeshBuilder.h"
#include "tools/content/MeshFile.h"
#include "tools/content/Primitives.h"
#include "tools/content/Road.h"
#include "tools/content/SceneWriter.h"
#include "tools/trackgen/TrackMeshes.h"
#include "tools/trackgen/TrackTerrain.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace engine;
using namespace engine::citygen;
using engine::content::BoxCollider;
using engine::content::Drawn;
using engine::content::Obj;
using engine::content::Texture;
using engine::content::Vec;

namespace {

// Shared by the builders below: meshes, materials and text files go through it, and failures are
// counted in its errors field, which main reads at the end to choose the exit code. Its root is
// replaced by main when --out is given, so that must be settled before the first asset is written.
content::SceneWriter gScene{"assets/generated", "city", "citygen"};
// Next free scene object id. Ids are handed out in call order, so adding or moving a GiveId call
// renumbers the objects after it, in both scene files and in city/streets.json. Starting well
// above 0 also lets AiCar use 0 to mean that a car has no route.
int gNextId = 20000;

// Wraps children under a plain parent without an id or a transform. A json value holds its own
// copy of what is put in it, so ids and late edits must be written to the children before they are
// grouped; a change to the original afterwards does not reach the scene.
json Group(const std::string& name, json children) { return {{"name", name}, {"children", std::move(children)}}; }
// Writes the next id into the object and returns the same number, so the caller can make
// references to it. Call it before the object is pushed into a parent, since the pushed copy would
// otherwise lack the id. Calling it twice on one object replaces the first id and leaves earlier
// references dangling.
int GiveId(json& o) {
  o["id"] = gNextId;
  return gNextId++;
}

// Yaw in degrees, clockwise from +z like YawOf: (0,0,1) gives 0 and (1,0,0) gives 90. The
// arguments go in as x, z and not the usual y, x order because the angle is measured from the z
// axis.
float YawTowards(const Vector3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

// --- Materials shared by several builders ---
struct Materials {
  // What gScene.Material returned for each material, kept so that the builders can name a material
  // without writing it again.
  std::string asphalt, sidewalk, kerb, paintWhite, paintYellow, barrier, metal, bulb;
  std::string housing, glassRed, glassYellow, glassGreen;
  std::string windowWarm, windowCool, windowDark;
  // Wall tints of the buildings. The block buildings and the skyline both pick with % 6, so a
  // change to the number of tints has to be carried into those two places as well.
  std::vector<std::string> facades;
  std::string grassBed;
};

Materials MakeMaterials() {
  Materials m;
  // Textured meshes carry uv in metres, so a scale of 0.25 repeats the texture once in 4 m
  // whatever the size of the mesh; the sidewalk's 0.5 repeats it once in 2 m.
  const json tile4 = {0.25, 0.25};
  m.asphalt = gScene.Material("asphalt", {{"MainTexture", Texture("asphalt")}, {"TextureScale", tile4},
                                   {"Color", {0.78, 0.78, 0.8}}, {"Smoothness", 0.25}});
  m.sidewalk = gScene.Material("sidewalk", {{"MainTexture", Texture("concrete")}, {"TextureScale", {0.5, 0.5}},
                                     {"Color", {0.86, 0.84, 0.8}}, {"Smoothness", 0.15}});
  m.kerb = gScene.Material("kerb", {{"MainTexture", Texture("concrete")}, {"TextureScale", tile4},
                             {"Color", {0.62, 0.62, 0.63}}, {"Smoothness", 0.2}});
  m.paintWhite = gScene.Material("paint_white", {{"Color", {0.88, 0.88, 0.85}}, {"Smoothness", 0.3}});
  m.paintYellow = gScene.Material("paint_yellow", {{"Color", {0.9, 0.62, 0.05}}, {"Smoothness", 0.3}});
  m.barrier = gScene.Material("barrier", {{"MainTexture", Texture("concrete")}, {"TextureScale", tile4},
                                   {"Color", {0.9, 0.88, 0.84}}, {"Smoothness", 0.2}});
  m.metal = gScene.Material("lamp_metal", {{"Color", {0.2, 0.22, 0.24}}, {"Smoothness", 0.5}, {"Metallic", 0.6}});
  // The glow colour is stored but the keyword list is left empty, where the devil's material lists
  // _EMISSION. This bulb and the two lit window materials are the ones passed to DayNightSwitch as
  // NightMaterials, so their glow is a matter of the time of day and not fixed here.
  m.bulb = gScene.Material("lamp_bulb", {{"Color", {0.8, 0.78, 0.7}}, {"Smoothness", 0.9},
                                  {"EmissionColor", {6.0, 4.6, 2.6}}, {"Keywords", json::array()}});
  m.housing = gScene.Material("traffic_housing", {{"Color", {0.08, 0.09, 0.08}}, {"Smoothness", 0.4}});
  // The three glasses differ in their dark base colour and their glow. As with the street lamp's
  // bulb, the glow is written with an empty keyword list, so the file describes an unlit lamp that
  // already knows its lit colour.
  auto glass = [](const char* name, json colour, json glow) {
    return gScene.Material(std::string("traffic_glass_") + name, {{"Color", std::move(colour)}, {"Smoothness", 0.9},
                                                           {"EmissionColor", std::move(glow)}, {"Keywords", json::array()}});
  };
  m.glassRed = glass("red", {0.25, 0.02, 0.02}, {6.0, 0.2, 0.1});
  m.glassYellow = glass("yellow", {0.25, 0.15, 0.02}, {5.0, 2.6, 0.1});
  m.glassGreen = glass("green", {0.02, 0.2, 0.08}, {0.2, 5.0, 1.2});
  m.windowWarm = gScene.Material("window_warm", {{"Color", {0.1, 0.12, 0.15}}, {"Smoothness", 0.92}, {"Metallic", 0.3},
                                          {"EmissionColor", {1.25, 0.9, 0.45}}, {"Keywords", json::array()}});
  m.windowCool = gScene.Material("window_cool", {{"Color", {0.1, 0.12, 0.15}}, {"Smoothness", 0.92}, {"Metallic", 0.3},
                                          {"EmissionColor", {0.8, 0.9, 1.05}}, {"Keywords", json::array()}});
  m.windowDark = gScene.Material("window_dark", {{"Color", {0.08, 0.1, 0.13}}, {"Smoothness", 0.92}, {"Metallic", 0.3}});
  const json tints[] = {{0.78, 0.74, 0.66}, {0.6, 0.64, 0.7}, {0.82, 0.64, 0.52}, {0.66, 0.68, 0.64},
                        {0.9, 0.86, 0.78}, {0.55, 0.5, 0.48}};
  // The loop bound matches the six tints above; the index is also part of the material's name, so
  // reordering the tints recolours the buildings without changing any reference.
  for (int i = 0; i < 6; ++i)
    m.facades.push_back(gScene.Material("facade_" + std::to_string(i), {{"MainTexture", Texture("concrete")},
                                                                 {"TextureScale", tile4}, {"Color", tints[i]},
                                                                 {"Smoothness", 0.15}}));
  return m;
}

// --- Traffic lights ---

/// A lamp of a head: housing (submesh 0) and round glass (submesh 1, the slot the heads light) facing -z.
MeshData TrafficLamp(float size) {
  content::MeshBuilder b;
  b.Append(content::MakeBox(Vector3(size, size, 0.22f)));
  b.BeginSubMesh();
  // The glass is a flat disc: radius 0.38 of the housing, so 0.13 m in a 0.34 m lamp, which leaves
  // a rim of housing round it.
  MeshData lens = content::MakeCylinder(size * 0.38f, 0.04f, 16);
  // The rightmost matrix acts first: the cylinder is turned from the y axis to the z axis, then
  // moved to z = -0.12. Being 0.04 m thick it spans z from -0.14 to -0.10. Swapping the two
  // factors would turn the offset as well and push the disc up or down instead of forward.
  content::TransformMesh(lens, glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.0f, -0.12f)) *
                                   glm::rotate(Matrix4(1.0f), glm::radians(-90.0f), Vector3(1.0f, 0.0f, 0.0f)));
  // Appended after BeginSubMesh, so the glass becomes submesh 1. The material lists in Lamp follow
  // the same order, housing first and glass second; changing one without the other would paint the
  // housing with glass.
  b.Append(lens);
  return b.Build("TrafficLamp");
}

// Mesh references shared by all the heads. They have to be filled in before the first
// CrossingObject call, because the strings are copied into the objects there.
struct TrafficMeshes {
  std::string lamp, walkLamp, pole, walkPole;
};

// One lamp at height y in its head's frame. The id comes back through the reference parameter
// because the head's component needs it to point at this lamp, and the head is built after its
// lamps.
json Lamp(const char* name, int& id, float y, const std::string& mesh, const Materials& m, const std::string& glass) {
  json o = Obj(name, Vector3(0.0f, y, 0.0f), Drawn(mesh, json::array({m.housing, glass}), false));
  id = GiveId(o);
  return o;
}

/// A car head on its pole: red, yellow, green and the arrow below; returns the head's id.
json CarHead(const std::string& name, const Head& h, const TrafficMeshes& t, const Materials& m, int& headId) {
  // These are filled in by the Lamp calls before the head reads them. A braced list is evaluated
  // from left to right, so the ids follow the order red, yellow, green, arrow. The heights step by
  // 0.35 m with 0.34 m housings, which leaves 1 cm between neighbours.
  int r, y, g, a;
  json lamps = json::array({Lamp("Red", r, 3.25f, t.lamp, m, m.glassRed), Lamp("Yellow", y, 2.9f, t.lamp, m, m.glassYellow),
                            Lamp("Green", g, 2.55f, t.lamp, m, m.glassGreen), Lamp("Arrow", a, 2.2f, t.lamp, m, m.glassGreen)});
  // The semaphore component sits on this child and not on the pole, so headId names the child. It
  // is moved 0.1 m along -z, the side the glass faces; with the pole turned to the traffic's
  // heading, that side looks back at the approaching drivers.
  json head = Obj("CarHead", Vector3(0.0f, 0.0f, -0.1f),
                  {{{"type", "ViewCarSemaphore"},
                    {"fields", {{"mshR", content::Ref(r)}, {"mshY", content::Ref(y)}, {"mshG", content::Ref(g)}, {"mshA", content::Ref(a)}}}}});
  headId = GiveId(head);
  head["children"] = lamps;
  // The two entries returned by Drawn are spliced in one by one so that the collider can stand in
  // the same component list. The box is 3.4 m high and centred at 1.7 m, so it stands on the
  // pole's base like the pole mesh.
  json pole = Obj(name, h.position,
                  {Drawn(t.pole, m.housing)[0], Drawn(t.pole, m.housing)[1],
                   BoxCollider(Vector3(0.2f, 3.4f, 0.2f), Vector3(0.0f, 1.7f, 0.0f))});
  pole["rotation"] = Vec(0.0f, h.yaw, 0.0f);
  pole["children"] = json::array({head});
  return pole;
}

// The pedestrian version of CarHead with two smaller lamps and no yellow or arrow. The steps are
// 0.30 m for 0.28 m housings, a gap of 2 cm. As there, the lamps are made first so that the head
// can refer to their ids, and headId is the child that carries the component.
json PeopleHead(const std::string& name, const Head& h, const TrafficMeshes& t, const Materials& m, int& headId) {
  int r, g;
  json lamps = json::array({Lamp("Red", r, 2.45f, t.walkLamp, m, m.glassRed), Lamp("Green", g, 2.15f, t.walkLamp, m, m.glassGreen)});
  json head = Obj("PeopleHead", Vector3(0.0f, 0.0f, -0.1f),
                  {{{"type", "ViewPeopleSemaphore"}, {"fields", {{"mshR", content::Ref(r)}, {"mshG", content::Ref(g)}}}}});
  headId = GiveId(head);
  head["children"] = lamps;
  json pole = Obj(name, h.position,
                  {Drawn(t.walkPole, m.housing)[0], Drawn(t.walkPole, m.housing)[1],
                   BoxCollider(Vector3(0.16f, 2.7f, 0.16f), Vector3(0.0f, 1.35f, 0.0f))});
  pole["rotation"] = Vec(0.0f, h.yaw, 0.0f);
  pole["children"] = json::array({head});
  return pole;
}

// The names go into object names and into city/streets.json, so changing a spelling changes the
// data that readers of that file see. The return after the switch covers a value outside the enum.
const char* HeadingName(Heading h) {
  switch (h) {
    case Heading::North: return "North";
    case Heading::East: return "East";
    case Heading::South: return "South";
    case Heading::West: return "West";
  }
  return "North";
}

/// Ids of each crossing's approach objects and lamp heads, for the street data.
struct CrossingIds {
  // Ids of the objects made for one crossing. The vectors run parallel to those of the Crossing:
  // carHeads[i] belongs to c.carHeads[i] and approaches[i] to c.approaches[i], so the indices
  // stored in the graph can be used here directly. CrossingObject appends, so it must be given an
  // empty record.
  int controller = 0;
  std::vector<int> carHeads, peopleHeads, approaches;
};

json CrossingObject(const Crossing& c, size_t index, const TrafficMeshes& t, const Materials& m, uint32_t seed,
                    CrossingIds& ids) {
  // Heads come first, then approaches, then the controller, because each step refers to ids made
  // by the one before. A four-way crossing yields four car heads, eight pedestrian heads and four
  // approaches; a mid-block one yields two, two and two.
  json children = json::array();
  for (size_t i = 0; i < c.carHeads.size(); ++i) {
    int id = 0;
    json pole = CarHead("CarLight_" + std::to_string(i), c.carHeads[i], t, m, id);
    // CarHead wrote the world position, but the pole becomes a child of the crossing, so the
    // position is replaced by the offset from the crossing's centre. Without this the centre would
    // be added twice. The pedestrian poles get the same treatment below.
    pole["position"] = Vec(c.carHeads[i].position - c.centre);
    children.push_back(pole);
    ids.carHeads.push_back(id);
  }
  for (size_t i = 0; i < c.peopleHeads.size(); ++i) {
    int id = 0;
    json pole = PeopleHead("WalkLight_" + std::to_string(i), c.peopleHeads[i], t, m, id);
    pole["position"] = Vec(c.peopleHeads[i].position - c.centre);
    children.push_back(pole);
    ids.peopleHeads.push_back(id);
  }
  // Approach volumes: the stop zone of one direction with its crosswalk, on the ignore-ray-cast layer.
  for (const Approach& a : c.approaches) {
    // The approach stores indices into the crossing's own head list, and ids.peopleHeads was
    // filled in that order, so they translate straight to object ids. The two approaches of a
    // mid-block crossing name the same pair of heads in opposite order.
    json people = json::array({content::Ref(ids.peopleHeads[static_cast<size_t>(a.peopleHeads[0])]),
                               content::Ref(ids.peopleHeads[static_cast<size_t>(a.peopleHeads[1])])});
    // The object sits at the crossing's centre without rotation; the two trigger boxes carry the
    // offsets instead. That works because their sizes were already laid out along the world axes
    // for the heading, with x and z exchanged for east and west.
    json o = Obj(std::string("Approach_") + HeadingName(a.heading), Vector3(0.0f),
                 json::array({BoxCollider(a.stopSize, a.stopCentre - c.centre, true),
                              BoxCollider(a.crosswalkSize, a.crosswalkCentre - c.centre, true),
                              {{"type", "SemaphoreMovementSide"},
                               {"fields", {{"carSemaphores", {content::Ref(ids.carHeads[static_cast<size_t>(a.carHead)])}},
                                           {"peopleSemaphores", people}}}}}));
    o["layer"] = 2;
    // The id is taken after the components are complete and before the push. Lanes, walking paths
    // and the street data later look approaches up by this position in the list.
    ids.approaches.push_back(GiveId(o));
    children.push_back(o);
  }
  json first = json::array(), second = json::array(), people = json::array();
  // Splits the car heads by phase. At a four-way crossing heads 0 to 3 face north, east, south and
  // west traffic, so 0 and 2 go to the first way and 1 and 3 to the second. At a mid-block
  // crossing both heads are in the first way and the second list stays empty.
  for (size_t i = 0; i < c.carHeads.size(); ++i) (c.carHeads[i].firstWay ? first : second).push_back(content::Ref(ids.carHeads[i]));
  for (int id : ids.peopleHeads) people.push_back(content::Ref(id));
  // Phase lengths vary a little by crossing so the city's lights do not all switch together.
  const float jitter = Hash01(seed, 5, static_cast<uint32_t>(index));
  json fields = {{"firstWayCarLights", first},  {"allPeopleLights", people},
                 {"yellowTime", 2.0},           {"greenTime", 9.0 + 4.0 * jitter},
                 {"redTime", 1.0},              {"peopleTime", 7.0},
                 {"flickRate", 0.5},            {"maxFlickCount", 3}};
  // A one-way controller has no second street, so the second list and the choice of the way to
  // block are left out of its fields. The separate arrow time is written just for the standard
  // kind.
  if (c.kind != ControllerKind::OneWay) {
    fields["secondWayCarLights"] = second;
    fields["blockFirstWay"] = Hash01(seed, 6, static_cast<uint32_t>(index)) < 0.5f;
    if (c.kind == ControllerKind::Standard) fields["arrowTime"] = 4.0;
  }
  // The crossing box is 3 m high and centred at 1.5 m, so it reaches from the road surface
  // upwards. This box is a trigger like those of the approaches and shares their layer.
  json o = Obj(c.name, c.centre,
               json::array({{{"type", ControllerTypeName(c.kind)}, {"fields", fields}},
                            BoxCollider(c.boxSize, Vector3(0.0f, 1.5f, 0.0f), true)}));
  o["layer"] = 2;
  ids.controller = GiveId(o);
  o["children"] = children;
  return o;
}

// --- Pedestrians ---

constexpr int cPedestrians = 60;

/// A pedestrian from the generated people (Pedestrian1 .. Pedestrian6
/// templates: tagged "People", kinematic root with its trigger, Walker,
/// PeopleController, ragdoll and hit reaction), its Walker put on a lane.
json Pedestrian(const std::string& name, int kind, const Vector3& at, float yaw, int pathId, int lane, float distance) {
  // Kind counts from 0 while the templates count from 1, so kind 0 takes Pedestrian1. The position
  // and yaw must agree with the path, lane and distance, which describe the same place along the
  // path; the walker slots supply all of them together.
  json o = {{"name", name},
            {"template", "generated/templates/Pedestrian" + std::to_string(kind + 1) + ".json"},
            {"position", Vec(at)},
            {"rotation", Vec(0.0f, yaw, 0.0f)}};
  // An override changes fields of a component that the template already has, where TrafficCar
  // below adds new components. The empty path stands for the template's root object.
  o["overrides"] = json::array({{{"path", ""},
                                 {"type", "Walker"},
                                 {"fields", {{"Path", content::Ref(pathId)}, {"Lane", lane}, {"StartDistance", distance}}}}});
  return o;
}

/// The tornado's keeper: a 2.2 m figure with horns, facing +z.
MeshData DevilMesh() {
  content::MeshBuilder b;
  MeshData body = content::MakeCapsule(0.32f, 1.9f, 12, 4);
  // The capsule is built round its own centre, so it is raised by half its height to put the feet
  // at y = 0. The head is moved up and a little forward in the same way.
  content::TransformMesh(body, glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.95f, 0.0f)));
  b.Append(body);
  MeshData head = content::MakeSphere(0.2f, 12, 8);
  content::TransformMesh(head, glm::translate(Matrix4(1.0f), Vector3(0.0f, 2.0f, 0.05f)));
  b.Append(head);
  for (float side : {-1.0f, 1.0f}) {
    MeshData horn = content::MakeCylinder(0.04f, 0.3f, 8);
    // Turned first, then moved. The angle takes the sign of the side, so the horns lean away from
    // each other: for side 1 the turn of -25 degrees about z tips the top towards +x.
    content::TransformMesh(horn, glm::translate(Matrix4(1.0f), Vector3(0.12f * side, 2.25f, 0.05f)) *
                                     glm::rotate(Matrix4(1.0f), glm::radians(-25.0f * side), Vector3(0.0f, 0.0f, 1.0f)));
    b.Append(horn);
  }
  return b.Build("Devil");
}

// --- Traffic ---

constexpr int cTrafficCars = 16;      ///< city
constexpr int cBusyTrafficCars = 27;  ///< city_busy: with the race, drift and pursuit cars, 30 cars driven by the game
constexpr int cBicycles = 4;
/// Everyday cars of the catalogue for the traffic, in turn.
constexpr const char* cTrafficModels[] = {"Hatchback", "FamilySaloon", "CityCar", "Estate", "CompactSuv", "Van",
                                          "ExecSaloon", "PeopleCarrier", "Pickup", "Suv", "WorkPickup", "SportSaloon"};

/// The lanes as TrafficLane objects (ids returned in lane order); points in world space.
json LaneObjects(const std::string& prefix, const std::vector<Lane>& lanes, const std::vector<CrossingIds>& crossingIds,
                 std::vector<int>& ids) {
  // The whole block of ids is reserved before any lane is written, because a lane may lead into
  // one that comes later in the list. With a first id of 21000, a lane whose next holds 7 refers
  // to 21007 before that object exists. The next indices must therefore point into this same
  // vector.
  const int first = gNextId;
  gNextId += static_cast<int>(lanes.size());
  json out = json::array();
  for (size_t i = 0; i < lanes.size(); ++i) {
    const Lane& l = lanes[i];
    json points = json::array(), next = json::array();
    for (const Vector3& p : l.points) points.push_back(Vec(p));
    for (int n : l.next) next.push_back(content::Ref(first + n));
    json fields = {{"Points", points}, {"Next", next}, {"OnArrow", l.onArrow}, {"SpeedLimit", l.speedLimit}};
    // Stretches that end at a signalled crossing get the approach they must obey. The ways across
    // and the turns carry -1 and are written without the field. The crossings must have been built
    // already, or the id lists read here would be empty.
    if (l.endCrossing >= 0 && l.endApproach >= 0)
      fields["Approach"] = content::Ref(crossingIds[static_cast<size_t>(l.endCrossing)].approaches[static_cast<size_t>(l.endApproach)]);
    json o = Obj(prefix + std::to_string(i), Vector3(0.0f), {{{"type", "TrafficLane"}, {"fields", fields}}});
    o["id"] = first + static_cast<int>(i);
    // Appended in lane order, so the caller can turn a slot's lane index into an object id; the
    // vector passed in should start empty.
    ids.push_back(first + static_cast<int>(i));
    out.push_back(o);
  }
  return out;
}

// The car itself comes from a template; the two components listed here put it into traffic.
// Position and yaw come from the slot, which lies on the lane named by laneId, so the two have to
// be taken from the same slot. No id is given, because nothing refers to a traffic car.
json TrafficCar(const std::string& name, const std::string& model, const Slot& s, int laneId, int choice) {
  return {{"name", name},
          {"template", "generated/templates/" + model + ".json"},
          {"position", Vec(s.position)},
          {"rotation", Vec(0.0f, s.yaw, 0.0f)},
          {"components",
           {{{"type", "TrafficCar"}, {"fields", {{"Lane", content::Ref(laneId)}, {"Choice", choice}}}},
            {{"type", "TrafficCarControl"}}}}};
}

json Bicycle(const std::string& name, const Slot& s, int laneId, int choice) {
  json body = Obj("Model", Vector3(0.0f),
                  Drawn("generated/crossing/meshes/bicycle.mesh",
                        json::array({"generated/crossing/materials/bike_frame.json", "generated/crossing/materials/rider.json",
                                     "generated/crossing/materials/rider_skin.json"})));
  // The collider sits on its own child, apart from the drawn model. The box is 1.7 m high and
  // centred at 0.85 m, so it stands on the road.
  json frame = Obj("Frame", Vector3(0.0f), json::array({BoxCollider(Vector3(0.6f, 1.7f, 1.75f), Vector3(0.0f, 0.85f, 0.0f))}));
  // The root carries a kinematic body, which forces do not push: its movement has to come from
  // code and not from the physics step.
  json o = Obj(name, s.position,
               {{{"type", "RigidBody"}, {"fields", {{"Mass", 90.0}, {"IsKinematic", true}}}},
                {{"type", "Bicycle"}, {"fields", {{"Lane", content::Ref(laneId)}, {"Choice", choice}}}}});
  o["rotation"] = Vec(0.0f, s.yaw, 0.0f);
  o["children"] = json::array({body, frame});
  return o;
}

// --- AI routes ---

struct Waypoint {
  Vector3 p;
  // Free width for overtaking on either side of the point and the speed limit there. RouteObject
  // copies them into the waypoint fields; LoopRoute narrows the zones from 2 on the straights to
  // 0.5 at the apex.
  float left, right, limit;
};

/// A clockwise loop of right turns through the corner nodes, 3.5 m right of
/// the street centre lines (between the two lanes of the travel direction):
/// for each corner a braking point, the two tangent points and the apex of
/// an 8 m arc, then the straight to the next corner.
std::vector<Waypoint> LoopRoute(const std::vector<Vector3>& corners, float straightLimit) {
  std::vector<Waypoint> out;
  const size_t n = corners.size();
  for (size_t k = 0; k < n; ++k) {
    const Vector3 c = corners[k];
    // The corners form a ring, so the one before the first is the last; adding n before the modulo
    // keeps the unsigned index from wrapping. Neighbouring corners must differ, since a zero
    // vector cannot be normalised.
    const Vector3 dIn = glm::normalize(c - corners[(k + n - 1) % n]);
    const Vector3 dOut = glm::normalize(corners[(k + 1) % n] - c);
    // At a right turn dOut points to the right of dIn, and -dIn to the right of dOut. The incoming
    // line is therefore shifted by dOut * 3.5 and the outgoing one by -dIn * 3.5. Corners listed
    // anticlockwise would put the route on the left-hand side. The arc's centre lies 3.5 + 8 =
    // 11.5 m from the corner along both directions.
    const float side = 0.5f * cRoadHalf, radius = 8.0f, centre = side + radius;
    // The apex is the arc's centre moved 8 m back towards the corner along the diagonal. That is 8
    // * 0.7071 = 5.66 m on either axis, so it lies 11.5 - 5.66 = 5.84 m along dOut and as far
    // against dIn.
    const Vector3 apex = c + (centre - radius * 0.7071f) * (dOut - dIn);
    // The first point is placed half way along the leg, so half of it must exceed the 40 m of the
    // braking point or the points would run backwards. The 400 m perimeter legs put it 200 m
    // before the corner and the 100 m park legs 50 m before, so legs of 80 m or less would break
    // the order.
    const float legIn = glm::length(c - corners[(k + n - 1) % n]);
    // Straight: a point a third of the way, then braking 40 m before the corner.
    out.push_back({c - dIn * (legIn * 0.5f) + dOut * side, 2.0f, 2.0f, straightLimit});
    // Half the straight's limit: 13 on the race route and 9 on the drift route. The limits of the
    // three corner points that follow are fixed and do not scale with the straight.
    out.push_back({c - dIn * 40.0f + dOut * side, 1.5f, 1.5f, 0.5f * straightLimit});
    // Entry tangent point, 11.5 m before the corner and 3.5 m to the right. Its distance to the
    // arc's centre is exactly the 8 m radius, so the straight runs into the arc without a kink;
    // the exit point mirrors it.
    out.push_back({c - dIn * centre + dOut * side, 1.0f, 1.0f, 9.0f});
    out.push_back({apex, 0.5f, 0.5f, 8.5f});
    out.push_back({c + dOut * centre - dIn * side, 1.0f, 1.0f, 10.0f});
  }
  return out;
}

json RouteObject(const std::string& name, const std::vector<Waypoint>& route, const std::string& config, int& routeId) {
  // Waypoints become child objects and the path refers to them by id, in driving order. The parent
  // stands at the origin unrotated, so their local positions equal the world positions of the
  // route. LoopedPath joins the last one back to the first.
  json children = json::array(), waypoints = json::array();
  for (size_t i = 0; i < route.size(); ++i) {
    json w = Obj("Waypoint_" + std::to_string(i), route[i].p);
    const int id = GiveId(w);
    children.push_back(w);
    waypoints.push_back({{"Point", content::Ref(id)}, {"OvertakeZoneLeft", route[i].left},
                         {"OvertakeZoneRight", route[i].right}, {"SpeedLimit", route[i].limit}});
  }
  json o = Obj(name, Vector3(0.0f),
               json::array({{{"type", "AIPath"},
                             {"fields", {{"LoopedPath", true}, {"AIConfigAsset", config}, {"Waypoints", waypoints}}}}}));
  // Returned to the caller so that a car can be bound to this route; cars that use it have to be
  // built after this call.
  routeId = GiveId(o);
  o["children"] = children;
  return o;
}

json AiCar(const std::string& name, const std::string& model, const Vector3& at, float yaw, const std::string& driver,
           const std::string& config, int routeId) {
  json fields = {{"AIConfigAsset", config}};
  // A route id of 0 means that the car follows no route, as for the pursuer, and the field is then
  // left out. Real ids start at 20000, so the two cannot be confused.
  if (routeId) fields["AIPath"] = content::Ref(routeId);
  return {{"name", name},
          {"template", "generated/templates/" + model + ".json"},
          {"position", Vec(at)},
          {"rotation", Vec(0.0f, yaw, 0.0f)},
          {"components", {{{"type", driver}, {"fields", fields}}}}};
}

// --- Street data ---

json StreetData(const StreetGraph& g, const std::vector<CrossingIds>& ids, const std::vector<int>& walkPathIds) {
  // Scene object ids and graph indices are both written here. The fields object, carHead and
  // peopleHeads hold ids from the scene, while crossing, approach, endCrossing and the lane links
  // are positions in the arrays of this same file. Both id lists must run in the order of the
  // graph's own vectors.
  json crossings = json::array();
  for (size_t i = 0; i < g.crossings.size(); ++i) {
    const Crossing& c = g.crossings[i];
    json approaches = json::array();
    for (size_t a = 0; a < c.approaches.size(); ++a) {
      const Approach& ap = c.approaches[a];
      approaches.push_back({{"object", ids[i].approaches[a]},
                            {"heading", HeadingName(ap.heading)},
                            {"carHead", ids[i].carHeads[static_cast<size_t>(ap.carHead)]},
                            {"peopleHeads", {ids[i].peopleHeads[static_cast<size_t>(ap.peopleHeads[0])],
                                             ids[i].peopleHeads[static_cast<size_t>(ap.peopleHeads[1])]}},
                            {"stopCentre", Vec(ap.stopCentre)},
                            {"stopSize", Vec(ap.stopSize)},
                            {"crosswalkCentre", Vec(ap.crosswalkCentre)},
                            {"crosswalkSize", Vec(ap.crosswalkSize)}});
    }
    crossings.push_back({{"name", c.name},
                         {"controller", ControllerTypeName(c.kind)},
                         {"object", ids[i].controller},
                         {"centre", Vec(c.centre)},
                         {"approaches", approaches}});
  }
  // Used for cars and bicycles alike. The next values stay plain indices into the list being
  // written, so those of a bicycle lane count within bicycleLanes, where the scene objects hold
  // references for the same links.
  auto laneData = [&](const std::vector<Lane>& v) {
    json out = json::array();
    for (const Lane& l : v) {
      json pts = json::array();
      for (const Vector3& p : l.points) pts.push_back(Vec(p));
      out.push_back({{"points", pts}, {"heading", HeadingName(l.heading)}, {"lane", l.laneIndex}, {"stretch", l.stretch},
                     {"onArrow", l.onArrow}, {"speedLimit", l.speedLimit}, {"next", l.next},
                     {"endCrossing", l.endCrossing}, {"endApproach", l.endApproach}});
    }
    return out;
  };
  json lanes = laneData(g.lanes);
  json paths = json::array();
  for (size_t i = 0; i < g.walkPaths.size(); ++i) {
    const WalkPath& w = g.walkPaths[i];
    json pts = json::array();
    for (const Vector3& p : w.points) pts.push_back(Vec(p));
    paths.push_back({{"object", walkPathIds[i]}, {"points", pts}, {"crosswalkFrom", cCrosswalkFrom},
                     {"crossing", w.crossing}, {"approach", w.approach}});
  }
  // Car and bicycle slots share this form: index points into lanes for the first and bicycleLanes
  // for the second. Walkers need the path, the lane on it and the distance instead, so they have
  // their own writer below.
  auto slots = [](const std::vector<Slot>& v) {
    json out = json::array();
    for (const Slot& s : v) out.push_back({{"position", Vec(s.position)}, {"yaw", s.yaw}, {"index", s.lane}});
    return out;
  };
  auto walkerSlots = [](const std::vector<Slot>& v) {
    json out = json::array();
    for (const Slot& s : v)
      out.push_back({{"position", Vec(s.position)}, {"path", s.lane}, {"lane", s.walkLane}, {"distance", s.distance}});
    return out;
  };
  return {{"seed", g.seed},       {"crossings", crossings},          {"lanes", lanes},
          {"bicycleLanes", laneData(g.bicycleLanes)}, {"walkPaths", paths},   {"carSlots", slots(g.carSlots)},
          {"bicycleSlots", slots(g.bicycleSlots)}, {"walkerSlots", walkerSlots(g.walkerSlots)}};
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  gScene.root = "assets/generated";
  uint32_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option counts only when a value follows it, and ++i consumes that value. A trailing --out
    // or --seed without one drops through to the usage message and exit code 2.
    if (arg == "--out" && i + 1 < argc) {
      gScene.root = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long v = std::strtoul(argv[++i], &end, 10);
      // The end pointer stops at the first character that is not part of the number, so a value
      // such as 12x is refused instead of being read as 12.
      if (!end || *end || v > 0xffffffffUL) {
        std::fprintf(stderr, "citygen: --seed: %s is not a number from 0 to 4294967295\n", argv[i]);
        return 2;
      }
      seed = static_cast<uint32_t>(v);
    } else {
      std::fprintf(stderr, "usage: citygen [--out DIR] [--seed N]\n");
      return 2;
    }
  }

  // The graph is complete before any object is made. Everything below reads from it, which keeps
  // painted lines, lamp heads, lanes and walkers in agreement.
  const StreetGraph g = BuildStreetGraph(seed);
  const Materials m = MakeMaterials();
  // Outer edge of the perimeter sidewalk: 200 + 7 + 4 = 211 m from the middle of the city. Outer
  // strips, barriers and skyline are placed from it.
  const float edge = CityEdge();
  const int last = cStreets - 1;
  json objects = json::array();

  // --- Day and night: sun, sky and fog of each; the night adds the street-lamp lights ---
  json sun = Obj("Sun", Vector3(0, 80, 0),
                 {{{"type", "Light"},
                   {"fields", {{"Type", "Directional"}, {"Color", {1.0, 0.95, 0.86}}, {"Intensity", 1.25},
                               {"Shadows", true}, {"ShadowStrength", 0.8}}}}});
  sun["rotation"] = Vec(48.0f, 125.0f, 0.0f);
  json dayEnv = Obj("Environment", Vector3(0.0f),
                    {{{"type", "RenderEnvironment"},
                      {"fields", {{"SkyZenith", {0.18, 0.36, 0.74}}, {"SkyHorizon", {0.66, 0.76, 0.88}},
                                  {"SkyGround", {0.3, 0.29, 0.27}}, {"AmbientIntensity", 0.6}, {"Fog", "Linear"},
                                  {"FogColor", {0.66, 0.74, 0.84}}, {"FogStart", 180}, {"FogEnd", 900}}}}});
  json day = Group("Day", json::array({sun, dayEnv}));
  // The id is taken now, though the group joins the scene much later; the inserted copy carries it
  // along and the DayNight object refers to it.
  const int dayId = GiveId(day);
  json moon = Obj("Moon", Vector3(0, 80, 0),
                  {{{"type", "Light"},
                    {"fields", {{"Type", "Directional"}, {"Color", {0.55, 0.62, 0.85}}, {"Intensity", 0.22},
                                {"Shadows", true}, {"ShadowStrength", 0.5}}}}});
  moon["rotation"] = Vec(60.0f, -40.0f, 0.0f);
  json nightEnv = Obj("Environment", Vector3(0.0f),
                      {{{"type", "RenderEnvironment"},
                        {"fields", {{"SkyZenith", {0.01, 0.015, 0.04}}, {"SkyHorizon", {0.06, 0.07, 0.12}},
                                    {"SkyGround", {0.03, 0.03, 0.03}}, {"AmbientIntensity", 0.16}, {"Fog", "Linear"},
                                    {"FogColor", {0.05, 0.06, 0.1}}, {"FogStart", 120}, {"FogEnd", 700}}}}});
  // Kept apart from the lamp posts so that one switch of the Night group turns the lights on or
  // off together. The group is therefore assembled after the street lamp loop and not here.
  json lampLights = json::array();  // filled with the lamps below

  // --- Ground: one box collider under 100 m asphalt tiles ---
  const float groundHalf = 300.0f;
  const std::string tileMesh = gScene.Mesh(trackgen::MakeGround(100.0f, 100.0f, 10.0f, "AsphaltTile"), "asphalt_tile");
  json tiles = json::array();
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      tiles.push_back(Obj("Tile_" + std::to_string(i) + "_" + std::to_string(j),
                          Vector3(-250.0f + 100.0f * static_cast<float>(i), 0.0f, -250.0f + 100.0f * static_cast<float>(j)),
                          Drawn(tileMesh, m.asphalt, false)));
  json ground = Obj("Ground", Vector3(0.0f),
                    json::array({BoxCollider(Vector3(2.0f * groundHalf, 2.0f, 2.0f * groundHalf), Vector3(0.0f, -1.0f, 0.0f))}));
  ground["children"] = tiles;
  objects.push_back(ground);

  // --- Markings: lane lines between the crossings, crosswalks, stop lines ---
  const float segment = cPitch - 2.0f * cRoadHalf;
  // The lines leave out 6 m at either end: the crosswalk (4), the gap to it (1) and another metre.
  // That gives 86 - 12 = 74 m, so they stop 13 m from the crossing's centre, 1 m before the point
  // where the lanes end.
  const float lineLength = segment - 2.0f * (cCrosswalk + cStopGap + 1.0f);
  content::RoadSettings four;
  four.width = 2.0f * cRoadHalf;
  four.lanes = 4;
  four.markingWidth = 0.15f;
  four.edgeLines = false;
  const Vector3 piece[] = {{0.0f, 0.0f, -0.5f * lineLength}, {0.0f, 0.0f, 0.5f * lineLength}};
  // The road strip is built whole, but just submesh 1, its markings, is kept; the asphalt already
  // comes from the ground tiles, and a second surface at the same height would flicker against it.
  const std::string linesMesh =
      gScene.Mesh(trackgen::SubMeshOnly(content::MakeRoadStrip(piece, four, "Road"), 1, "LaneMarkings"), "lane_markings");
  // Half runs for streets with a mid-block crosswalk: from -18.5 + 2 to 18.5 - 2, so 33 m long.
  const Vector3 halfPiece[] = {{0.0f, 0.0f, -0.25f * lineLength + 2.0f}, {0.0f, 0.0f, 0.25f * lineLength - 2.0f}};
  const std::string halfLinesMesh =
      gScene.Mesh(trackgen::SubMeshOnly(content::MakeRoadStrip(halfPiece, four, "Road"), 1, "LaneMarkingsHalf"),
           "lane_markings_half");
  const std::string centreLine = gScene.Mesh(trackgen::MakeBlock(Vector3(0.15f, 0.005f, lineLength), "CentreLine"), "centre_line");
  const std::string crosswalkMesh = gScene.Mesh(MakeCrosswalk(2.0f * cRoadHalf, cCrosswalk), "crosswalk");
  const std::string stopLineMesh = gScene.Mesh(MakeStopLine(cRoadHalf), "stop_line");
  json marks = json::array();
  // Tells whether stretch k of a street holds a mid-block crossing: the same orientation, the same
  // street line within 0.1 m, and a position between the two nodes. The centre is written just on
  // success. The marks can still be placed from the stretch's own middle, because these crossings
  // lie exactly half way between two nodes.
  auto isMidBlock = [&](bool northSouth, int street, int k, Vector3& centre) {
    for (const Crossing& c : g.crossings) {
      if (!c.midBlock || c.northSouth != northSouth) continue;
      const float s = northSouth ? c.centre.x : c.centre.z, along = northSouth ? c.centre.z : c.centre.x;
      if (std::fabs(s - StreetAt(street)) < 0.1f && along > StreetAt(k) && along < StreetAt(k + 1)) {
        centre = c.centre;
        return true;
      }
    }
    return false;
  };
  for (int orientation = 0; orientation < 2; ++orientation) {
    const bool ns = orientation == 0;
    for (int s = 0; s < cStreets; ++s)
      for (int k = 0; k < last; ++k) {
        const float along = 0.5f * (StreetAt(k) + StreetAt(k + 1));
        const Vector3 mid = ns ? Vector3(StreetAt(s), 0.0f, along) : Vector3(along, 0.0f, StreetAt(s));
        // The marking meshes lie along z, as a north-south street does, so those on east-west
        // streets are turned by 90 degrees.
        const float yaw = ns ? 0.0f : 90.0f;
        const std::string tag = std::to_string(orientation) + "_" + std::to_string(s) + "_" + std::to_string(k);
        Vector3 crossingAt;
        const Vector3 axis = ns ? Vector3(0, 0, 1) : Vector3(1, 0, 0);
        if (isMidBlock(ns, s, k, crossingAt)) {
          // Two half-length runs either side of the mid-block crosswalk.
          for (int half = 0; half < 2; ++half) {
            // A quarter of 74 + 4 + 4 puts each run's middle 20.5 m from the crossing. Its 33 m
            // then reach from 4 to 37 m: clear of the crosswalk and its stop line on the inner
            // end, and ending where the full-length lines end on the outer one.
            const float offset = (half ? 1.0f : -1.0f) * 0.25f * (lineLength + cCrosswalk + 4.0f);
            json o = Obj("Lines_" + tag + "_" + std::to_string(half), mid + axis * offset, Drawn(halfLinesMesh, m.paintWhite, false));
            o["rotation"] = Vec(0.0f, yaw, 0.0f);
            marks.push_back(o);
          }
        } else {
          json o = Obj("Lines_" + tag, mid, Drawn(linesMesh, m.paintWhite, false));
          o["rotation"] = Vec(0.0f, yaw, 0.0f);
          marks.push_back(o);
        }
        json centre = Obj("Centre_" + tag, mid, Drawn(centreLine, m.paintYellow, false));
        centre["rotation"] = Vec(0.0f, yaw, 0.0f);
        marks.push_back(centre);
      }
  }
  for (const Crossing& c : g.crossings) {
    for (size_t w = 0; w < c.crosswalks.size(); ++w) {
      // Stripes run along the street: bars across it, laid along z for a north-south street.
      json o = Obj(c.name + "_Crosswalk_" + std::to_string(w), c.crosswalks[w], Drawn(crosswalkMesh, m.paintWhite, false));
      o["rotation"] = Vec(0.0f, c.crosswalkAlongX[w] ? 0.0f : 90.0f, 0.0f);
      marks.push_back(o);
    }
    for (const Approach& a : c.approaches) {
      const Vector3 d = Dir(a.heading);
      // The painted line is centred 2 + 0.5 = 2.5 m before the crosswalk's centre, in the middle
      // of the 1 m gap. The lanes end 3 m before that centre, so the stopping point is just behind
      // the paint.
      const float back = 0.5f * cCrosswalk + cStopGap * 0.5f;
      // The crosswalk's centre belongs to a trigger box raised to 1.5 m, so its height is taken
      // off to lay the line on the road. The shift of 3.5 m to the right centres the 7 m line on
      // the half of the road used by this heading.
      const Vector3 at = a.crosswalkCentre - Vector3(0.0f, a.crosswalkCentre.y, 0.0f) - d * back +
                         RightOf(a.heading) * (0.5f * cRoadHalf);
      json o = Obj(c.name + "_Stop_" + HeadingName(a.heading), at, Drawn(stopLineMesh, m.paintWhite, false));
      o["rotation"] = Vec(0.0f, YawOf(a.heading), 0.0f);
      marks.push_back(o);
    }
  }
  objects.push_back(Group("Markings", marks));

  // --- Blocks: sidewalk slabs on the kerb, kerb stones, buildings; the park ---
  const float blockSize = segment;  // 86 m between kerbs
  const std::string slabMesh = gScene.Mesh(trackgen::MakeBlock(Vector3(blockSize, cKerbHeight, blockSize), "Sidewalk"), "sidewalk");
  // One centimetre higher than the slab: the kerb lies inside the slab's edge, and two tops at the
  // same height would flicker against each other.
  const std::string kerbMesh = gScene.Mesh(trackgen::MakeBlock(Vector3(blockSize, cKerbHeight + 0.01f, 0.3f), "Kerb"), "kerb");
  const std::string stripMesh =
      gScene.Mesh(trackgen::MakeBlock(Vector3(blockSize, cKerbHeight, cSidewalk), "SidewalkStrip"), "sidewalk_strip");
  json blocks = json::array(), buildings = json::array();
  // The lawn fills the block inside its sidewalk ring: 86 - 8 = 78 m.
  const float parkExtent = blockSize - 2.0f * cSidewalk;
  const TerrainData park = MakeParkTerrain(parkExtent, 1.6f, 65, 128);
  std::error_code ec;
  // The terrain is saved straight into this directory, so it must exist first. The error code is
  // not examined here; if the directory cannot be made, saving fails and adds to the error count,
  // which makes main return 1.
  fs::create_directories(gScene.root / "city", ec);
  if (!SaveTerrainFile(park, gScene.root / "city/park.terrain")) ++gScene.errors;
  // Set when the loop reaches the park's block. The graph picks column and row from 1 and 2, which
  // the loop over 0 to 3 passes once, so the lawn, the gate, the tornado and its keeper can rely
  // on it afterwards.
  Vector3 parkCentre(0.0f);
  for (int bj = 0; bj < last; ++bj)
    for (int bi = 0; bi < last; ++bi) {
      const Vector3 centre(0.5f * (StreetAt(bi) + StreetAt(bi + 1)), 0.0f, 0.5f * (StreetAt(bj) + StreetAt(bj + 1)));
      const std::string tag = std::to_string(bi) + "_" + std::to_string(bj);
      const bool isPark = bi == g.parkBlock[0] && bj == g.parkBlock[1];
      json block = Obj("Block_" + tag, centre);
      json parts = json::array();
      if (isPark) {
        // Four sidewalk strips round the lawn instead of one slab.
        for (int s = 0; s < 4; ++s) {
          // Strips centred 41 m out and 4 m wide cover 39 to 43 m from the block's middle. The
          // lawn reaches to 39 m, so they meet without a gap.
          const float off = 0.5f * (blockSize - cSidewalk);
          const Vector3 at = s == 0 ? Vector3(0, 0, -off) : s == 1 ? Vector3(0, 0, off) : s == 2 ? Vector3(-off, 0, 0) : Vector3(off, 0, 0);
          json strip = Obj("Sidewalk_" + std::to_string(s), at, Drawn(stripMesh, m.sidewalk, false));
          strip["components"].push_back(BoxCollider(Vector3(blockSize, cKerbHeight, cSidewalk), Vector3(0, 0.5f * cKerbHeight, 0)));
          if (s >= 2) strip["rotation"] = Vec(0.0f, 90.0f, 0.0f);
          parts.push_back(strip);
        }
        parkCentre = centre;
      } else {
        block["components"] = Drawn(slabMesh, m.sidewalk, false);
        block["components"].push_back(BoxCollider(Vector3(blockSize, cKerbHeight, blockSize), Vector3(0, 0.5f * cKerbHeight, 0)));
      }
      for (int s = 0; s < 4; ++s) {
        // Half the kerb's 0.3 m thickness inwards, so its outer face is flush with the block's
        // edge at 43 m.
        const float off = 0.5f * blockSize - 0.15f;
        const Vector3 at = s == 0 ? Vector3(0, 0, -off) : s == 1 ? Vector3(0, 0, off) : s == 2 ? Vector3(-off, 0, 0) : Vector3(off, 0, 0);
        json kerb = Obj("Kerb_" + std::to_string(s), at, Drawn(kerbMesh, m.kerb, false));
        if (s >= 2) kerb["rotation"] = Vec(0.0f, 90.0f, 0.0f);
        parts.push_back(kerb);
      }
      block["children"] = parts;
      blocks.push_back(block);
      if (isPark) continue;
      // Four lots of 37 m, 4 m apart, inside the sidewalk; one building on each.
      const float lot = 0.5f * (blockSize - 2.0f * cSidewalk - 4.0f);
      // A lot is 0.5 * (86 - 8 - 4) = 37 m and its centre lies 20.5 m from the block's middle.
      // Footprints stay below 36 m, so a building keeps to its own lot.
      for (int lj = 0; lj < 2; ++lj)
        for (int li = 0; li < 2; ++li) {
          // A number unique to the lot, from 0 to 63: column 2, row 1, lj 1, li 0 gives (1 * 4 +
          // 2) * 4 + 2 = 26. It depends on the position and not on a running count, so skipping
          // the park's block does not change the draws of the other buildings.
          const uint32_t key = static_cast<uint32_t>((bj * last + bi) * 4 + lj * 2 + li);
          const float w = 24.0f + 12.0f * Hash01(seed, 10, key), d = 24.0f + 12.0f * Hash01(seed, 11, key);
          const float hPick = Hash01(seed, 12, key);
          // Heights: low houses, mid-rise, towers (more of them near the centre).
          const bool central = (bi == 1 || bi == 2) && (bj == 1 || bj == 2);
          // One draw picks the class and a second the height within it. Near the centre 30 % are
          // low, 25 % mid-rise and 45 % towers; elsewhere the shares are 30, 50 and 20 %.
          const float height = hPick < 0.3f ? 9.0f + 6.0f * Hash01(seed, 13, key)
                               : hPick < (central ? 0.55f : 0.8f) ? 18.0f + 12.0f * Hash01(seed, 13, key)
                                                                  : 36.0f + 30.0f * Hash01(seed, 13, key);
          BuildingShape shape;
          shape.floorHeight = 3.2f;
          // Rounded down to whole storeys, so that the roof falls on a floor line: 20 m becomes 6
          // storeys or 19.2 m, and the lowest draw of 9 m becomes 2 storeys or 6.4 m.
          shape.size = Vector3(w, std::floor(height / shape.floorHeight) * shape.floorHeight, d);
          shape.windowSpacing = 2.6f + 0.8f * Hash01(seed, 14, key);
          shape.litShare = 0.35f + 0.35f * Hash01(seed, 15, key);
          // Gives each building its own window pattern. Keys stay below 64, far less than the
          // multiplier, so lots of one city differ; overflow simply wraps, as unsigned arithmetic
          // does.
          shape.seed = seed * 7919u + key;
          const std::string name = "building_" + tag + "_" + std::to_string(lj * 2 + li);
          const std::string mesh = gScene.Mesh(MakeBuilding(shape, name), name);
          const Vector3 at = centre + Vector3((li ? 0.5f : -0.5f) * (lot + 4.0f), cKerbHeight, (lj ? 0.5f : -0.5f) * (lot + 4.0f));
          // The hash is below 1, so the product gives an index from 0 to 5; the modulo is a second
          // bound on it.
          const std::string facade = m.facades[static_cast<size_t>(Hash01(seed, 16, key) * 6.0f) % 6];
          const std::string window = Hash01(seed, 17, key) < 0.7f ? m.windowWarm : m.windowCool;
          json b = Obj("Building_" + tag + "_" + std::to_string(lj * 2 + li), at,
                       Drawn(mesh, json::array({facade, window, m.windowDark})));
          // The building's base is at y = 0 of its object, which stands on the sidewalk's height,
          // so the box is centred at half the height.
          b["components"].push_back(BoxCollider(shape.size, Vector3(0.0f, 0.5f * shape.size.y, 0.0f)));
          buildings.push_back(b);
        }
    }
  // Outer sidewalk strips beyond the perimeter streets.
  const std::string outerStrip = gScene.Mesh(trackgen::MakeBlock(Vector3(2.0f * edge, cKerbHeight, cSidewalk), "OuterSidewalk"), "outer_sidewalk");
  for (int s = 0; s < 4; ++s) {
    // The strip's middle: 211 - 2 = 209 m. It covers 207 to 211 m, from the kerb of the perimeter
    // street to the barrier.
    const float off = edge - 0.5f * cSidewalk;
    const Vector3 at = s == 0 ? Vector3(0, 0, -off) : s == 1 ? Vector3(0, 0, off) : s == 2 ? Vector3(-off, 0, 0) : Vector3(off, 0, 0);
    json strip = Obj("OuterSidewalk_" + std::to_string(s), at, Drawn(outerStrip, m.sidewalk, false));
    strip["components"].push_back(BoxCollider(Vector3(2.0f * edge, cKerbHeight, cSidewalk), Vector3(0, 0.5f * cKerbHeight, 0)));
    if (s >= 2) strip["rotation"] = Vec(0.0f, 90.0f, 0.0f);
    blocks.push_back(strip);
  }
  objects.push_back(Group("Blocks", blocks));

  // The skyline beyond the barriers: a ring of tall blocks from a few shared shapes.
  std::vector<std::string> ringMeshes;
  std::vector<Vector3> ringSizes;
  // Four shapes of 10, 16, 22 and 28 storeys, 32 to 89.6 m high. The ring shares them, so its 44
  // buildings cost four meshes and not 44.
  for (int k = 0; k < 4; ++k) {
    BuildingShape shape;
    shape.floorHeight = 3.2f;
    shape.size = Vector3(34.0f, 3.2f * static_cast<float>(10 + 6 * k), 24.0f);
    shape.windowSpacing = 3.0f;
    shape.litShare = 0.5f;
    shape.seed = seed * 31u + static_cast<uint32_t>(k);
    ringSizes.push_back(shape.size);
    ringMeshes.push_back(gScene.Mesh(MakeBuilding(shape, "skyline_" + std::to_string(k)), "skyline_" + std::to_string(k)));
  }
  {
    int n = 0;
    for (int s = 0; s < 4; ++s)
      for (float t = -edge; t <= edge + 0.1f; t += 42.0f, ++n) {
        // Centred 20 m beyond the edge with a depth of 24 m, so the near face stands 8 m behind
        // the city's edge, clear of the barriers. Along a side t runs from -211 in steps of 42 m,
        // giving 11 buildings. They are drawn without a collider, unlike the buildings on the
        // blocks.
        const float out = edge + 20.0f;
        const Vector3 at = s == 0 ? Vector3(t, 0, -out) : s == 1 ? Vector3(-t, 0, out) : s == 2 ? Vector3(-out, 0, -t) : Vector3(out, 0, t);
        const float yaw = s < 2 ? 0.0f : 90.0f;
        const size_t k = static_cast<size_t>(Hash01(seed, 20, static_cast<uint32_t>(n)) * 4.0f) % 4;
        json b = Obj("Skyline_" + std::to_string(n), at,
                     Drawn(ringMeshes[k], json::array({m.facades[(k + static_cast<size_t>(s)) % 6], m.windowWarm, m.windowDark})));
        b["rotation"] = Vec(0.0f, yaw, 0.0f);
        buildings.push_back(b);
      }
  }
  objects.push_back(Group("Buildings", buildings));

  // The park: painted terrain (grass, sand, dirt) inside its sidewalk ring.
  {
    // The file was saved under gScene.root, while the scene names it with the prefix generated/.
    // The two agree when the output directory is the one the game finds under that name, as with
    // the default assets/generated.
    const std::string asset = "generated/city/park.terrain";
    // The strongest painted layer of each alphamap cell, as a grid of indices. The ground entity
    // reads it with StepX and StepZ, the size of one cell: 78 m over 128 cells is about 0.61 m.
    const std::vector<uint8_t> dominant = trackgen::DominantLayers(park);
    // The object is placed at the lawn's south-west corner and not at its middle, since the
    // terrain extends from its origin. The order grass, sand, dirt is shared by the painted
    // layers, the renderer's textures and the TextureIndex values; changing it in one place would
    // give sand the look or the grip of something else.
    json t = Obj("Park", parkCentre - Vector3(0.5f * parkExtent, 0.0f, 0.5f * parkExtent),
                 {{{"type", "TerrainCollider"}, {"fields", {{"Terrain", asset}}}},
                  {{"type", "TerrainRenderer"},
                   {"fields", {{"Terrain", asset}, {"Layers", {Texture("grass"), Texture("sand"), Texture("dirt")}},
                               {"LayerTileSize", {4.0, 4.0, 4.0}}, {"Smoothness", 0.1}}}},
                  {{"type", "TerrainGroundEntity"},
                   {"fields", {{"DefaultType", "Ground"},
                               {"GroundConfigs", {{{"Caption", "Grass"}, {"TextureIndex", 0}, {"GroundType", "Ground"}},
                                                  {{"Caption", "Sand"}, {"TextureIndex", 1}, {"GroundType", "Sand"}},
                                                  {{"Caption", "Dirt"}, {"TextureIndex", 2}, {"GroundType", "Dirt"}}}},
                               {"DominateTextures", dominant},
                               {"StepX", park.Size().x / static_cast<float>(park.AlphamapWidth())},
                               {"StepZ", park.Size().z / static_cast<float>(park.AlphamapHeight())}}}}});
    objects.push_back(t);
  }

  // --- Street lamps: two per side of every street between crossings, arms over the road ---
  {
    const std::string lampMesh = gScene.Mesh(MakeStreetLamp(), "street_lamp");
    json lamps = json::array();
    int n = 0;
    for (int orientation = 0; orientation < 2; ++orientation) {
      const bool ns = orientation == 0;
      for (int s = 0; s < cStreets; ++s)
        for (int k = 0; k < last; ++k)
          for (int side = -1; side <= 1; side += 2)
            for (int q = 0; q < 2; ++q) {
              // A quarter and three quarters along the 86 m between crossing boxes: 28.5 and 71.5
              // m from the node. Across, the post stands 0.8 m behind the kerb.
              const float along = StreetAt(k) + cRoadHalf + (q ? 0.75f : 0.25f) * segment;
              const float across = StreetAt(s) + static_cast<float>(side) * (cRoadHalf + 0.8f);
              const Vector3 at = ns ? Vector3(across, cKerbHeight, along) : Vector3(along, cKerbHeight, across);
              const Vector3 toRoad = ns ? Vector3(-static_cast<float>(side), 0, 0) : Vector3(0, 0, -static_cast<float>(side));
              // The lamp's arm reaches along its own -z, so its +z has to look away from the road.
              // For the east side of a north-south street toRoad is -x, the yaw is 90, and the arm
              // then points to -x, over the carriageway.
              const float yaw = YawTowards(-toRoad);
              json lamp = Obj("StreetLamp_" + std::to_string(n), at, Drawn(lampMesh, json::array({m.metal, m.bulb})));
              lamp["rotation"] = Vec(0.0f, yaw, 0.0f);
              lamp["components"].push_back(BoxCollider(Vector3(0.25f, 6.0f, 0.25f), Vector3(0.0f, 3.0f, 0.0f)));
              lamps.push_back(lamp);
              // A world position, because the light belongs to the Night group and not to the
              // lamp. It repeats the arm's 1.4 m reach and hangs 0.3 m below the bulb, outside the
              // glass. A change to the lamp's shape has to be followed here.
              const Vector3 bulb = at + toRoad * 1.4f + Vector3(0.0f, StreetLampBulb().y - 0.3f, 0.0f);
              lampLights.push_back(Obj("LampLight_" + std::to_string(n), bulb,
                                       {{{"type", "Light"},
                                         {"fields", {{"Type", "Point"}, {"Color", {1.0, 0.8, 0.55}}, {"Intensity", 2.2},
                                                     {"Range", 18.0}}}}}));
              // Numbers lamp and light alike, so StreetLamp_n and LampLight_n belong together. Two
              // orientations, five streets, four stretches, two sides and two positions make 160.
              ++n;
            }
    }
    objects.push_back(Group("StreetLamps", lamps));
  }
  json night = Group("Night", json::array({moon, nightEnv, Group("StreetLampLights", lampLights)}));
  // The scene starts by day; DayNightSwitch holds both groups by id and can reach this one while
  // it is inactive.
  night["active"] = false;
  const int nightId = GiveId(night);
  // Night goes in first and day second, so day ends up at index 0. Inserting at the front moves
  // everything behind it, so this has to happen before trafficAt is recorded further down.
  objects.insert(objects.begin(), night);
  objects.insert(objects.begin(), day);
  objects.push_back({{"name", "DayNight"},
                     {"components",
                      {{{"type", "DayNightSwitch"},
                        {"fields", {{"DayObjects", {content::Ref(dayId)}},
                                    {"NightObjects", {content::Ref(nightId)}},
                                    {"NightMaterials", {m.windowWarm, m.windowCool, m.bulb}}}}}}}});

  // --- Barriers round the outer sidewalk (box colliders) ---
  {
    constexpr float cHeight = 1.2f, cThick = 0.6f;
    // Longer than the city's side by one thickness at either end, 422 + 1.2 = 423.2 m, so the four
    // walls overlap at the corners and leave no gap.
    const std::string barrierMesh = gScene.Mesh(trackgen::MakeBlock(Vector3(2.0f * edge + 2.0f * cThick, cHeight, cThick), "Barrier"), "barrier");
    json walls = json::array();
    for (int s = 0; s < 4; ++s) {
      const float off = edge + 0.5f * cThick;
      const Vector3 at = s == 0 ? Vector3(0, cKerbHeight, -off) : s == 1 ? Vector3(0, cKerbHeight, off)
                                : s == 2 ? Vector3(-off, cKerbHeight, 0) : Vector3(off, cKerbHeight, 0);
      json w = Obj("Barrier_" + std::to_string(s), at, Drawn(barrierMesh, m.barrier));
      w["components"].push_back(BoxCollider(Vector3(2.0f * edge + 2.0f * cThick, cHeight, cThick), Vector3(0.0f, 0.5f * cHeight, 0.0f)));
      if (s >= 2) w["rotation"] = Vec(0.0f, 90.0f, 0.0f);
      walls.push_back(w);
    }
    objects.push_back(Group("Barriers", walls));
  }

  // --- Crossings ---
  TrafficMeshes t;
  t.lamp = gScene.Mesh(TrafficLamp(0.34f), "traffic_lamp");
  t.walkLamp = gScene.Mesh(TrafficLamp(0.28f), "traffic_lamp_walk");
  t.pole = gScene.Mesh(content::MakeCylinder(0.07f, 3.4f, 12), "traffic_pole");
  t.walkPole = gScene.Mesh(content::MakeCylinder(0.06f, 2.7f, 12), "traffic_pole_walk");
  {
    MeshData pole = content::MakeCylinder(0.07f, 3.4f, 12);
    // The cylinder is built round its centre; raising it by half of 3.4 m puts its foot at y = 0
    // and lines it up with the pole's collider. The pedestrian pole is raised by 1.35 m for the
    // same reason.
    content::TransformMesh(pole, glm::translate(Matrix4(1.0f), Vector3(0.0f, 1.7f, 0.0f)));
    t.pole = gScene.Mesh(pole, "traffic_pole");
    MeshData walkPole = content::MakeCylinder(0.06f, 2.7f, 12);
    content::TransformMesh(walkPole, glm::translate(Matrix4(1.0f), Vector3(0.0f, 1.35f, 0.0f)));
    t.walkPole = gScene.Mesh(walkPole, "traffic_pole_walk");
  }
  // One record for each crossing, at the crossing's index. The loop below fills them, and the
  // walking paths, both sets of lanes and the street data read them, so those steps must stay
  // after it.
  std::vector<CrossingIds> crossingIds(g.crossings.size());
  json crossings = json::array();
  for (size_t i = 0; i < g.crossings.size(); ++i) {
    json c = CrossingObject(g.crossings[i], i, t, m, seed, crossingIds[i]);
    c["position"] = Vec(g.crossings[i].centre + Vector3(0.0f, 0.0f, 0.0f));
    // Heads stand on the sidewalk: lift their poles by the kerb.
    for (json& child : c["children"])
      if (child["name"].get<std::string>().rfind("Approach_", 0) != 0) child["position"][1] = cKerbHeight;
    crossings.push_back(c);
  }
  objects.push_back(Group("Crossings", crossings));

  // --- Walking paths over the crosswalks, each asking its approach when to cross ---
  std::vector<int> walkPathIds;
  {
    json paths = json::array();
    for (size_t i = 0; i < g.walkPaths.size(); ++i) {
      const WalkPath& w = g.walkPaths[i];
      json points = json::array();
      for (const Vector3& p : w.points) points.push_back(Vec(p));
      const int approach = crossingIds[static_cast<size_t>(w.crossing)].approaches[static_cast<size_t>(w.approach)];
      json o = Obj("WalkPath_" + std::to_string(i), Vector3(0.0f),
                   {{{"type", "WalkPath"},
                     {"fields", {{"Points", points}, {"Lanes", 2}, {"LaneWidth", 1.2}, {"Loop", false},
                                 {"Crosswalks", {{{"From", cCrosswalkFrom}, {"To", cCrosswalkFrom + 1},
                                                  {"Approach", content::Ref(approach)}}}}}}}});
      // Collected in path order, so a walker slot's path index finds the object. The path is
      // pushed without its Templates, which are added once the template people have their ids.
      walkPathIds.push_back(GiveId(o));
      paths.push_back(o);
    }
    // Pedestrians on walker slots spread over the city by the seed. The spawn
    // points copy six pristine people (one of each kind) kept under an
    // inactive group: a pedestrian in the crowd can be hit (its parts handed
    // to its ragdoll) and removed, so none of them may serve as a template.
    std::vector<size_t> order(g.walkerSlots.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The draw gives each slot a fixed random key, and equal keys fall back to the index. That
    // makes the order complete, so the result does not depend on how the library's sort treats
    // ties.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const float ka = Hash01(seed, 30, static_cast<uint32_t>(a)), kb = Hash01(seed, 30, static_cast<uint32_t>(b));
      return ka < kb || (ka == kb && a < b);
    });
    json crowd = json::array(), templateRefs = json::array();
    // Takes the first 60 slots of the shuffled order. There are 39 paths, four for each of nine
    // crossings and one for each of three mid-blocks, with four slots on each, so 156 to choose
    // from. The six kinds follow in turn, ten of each.
    for (size_t n = 0; n < order.size() && crowd.size() < static_cast<size_t>(cPedestrians); ++n) {
      const Slot& s = g.walkerSlots[order[n]];
      json p = Pedestrian("Pedestrian_" + std::to_string(crowd.size()), static_cast<int>(crowd.size() % 6), s.position,
                          s.yaw, walkPathIds[static_cast<size_t>(s.lane)], s.walkLane, s.distance);
      crowd.push_back(p);
    }
    json templates = json::array();
    for (int kind = 0; kind < 6; ++kind) {
      json t = {{"name", "PedestrianTemplate_" + std::to_string(kind)},
                {"template", "generated/templates/Pedestrian" + std::to_string(kind + 1) + ".json"}};
      // The id is given before the push so that the stored copy has it too.
      templateRefs.push_back(content::Ref(GiveId(t)));
      templates.push_back(t);
    }
    json templateGroup = Group("PedestrianTemplates", templates);
    templateGroup["active"] = false;
    objects.push_back(templateGroup);
    // Index 0 is the path's single component, WalkPath. This has to come after the template ids
    // exist and before Group takes its copy of the paths.
    for (json& p : paths) p["components"][0]["fields"]["Templates"] = templateRefs;
    objects.push_back(Group("WalkPaths", paths));
    objects.push_back(Group("Pedestrians", crowd));
  }

  // --- Traffic: lanes from the street graph, cars and bicycles on their slots ---
  std::vector<int> laneIds, bikeLaneIds;
  // Each call reserves its own block of ids, and the references between lanes stay inside that
  // block. The approaches referred to here were made with the crossings above.
  objects.push_back(Group("TrafficLanes", LaneObjects("Lane_", g.lanes, crossingIds, laneIds)));
  objects.push_back(Group("BicycleLanes", LaneObjects("BicycleLane_", g.bicycleLanes, crossingIds, bikeLaneIds)));
  // Builds the Traffic group for a given number of cars; called once for each scene. It hands out
  // no ids, so the second call neither repeats nor shifts any. Cars take the slots in their
  // shuffled order, so the 16 cars of the normal scene are also the first 16 of the busy one.
  auto trafficGroup = [&](int cars) {
    json group = json::array();
    // The second condition stops at the last slot. The 12 streets between interior crossings carry
    // two lanes each way, which gives at least 48 slots, so 27 cars find room; a larger number
    // could be cut short without a message.
    for (int n = 0; n < cars && n < static_cast<int>(g.carSlots.size()); ++n) {
      const Slot& s = g.carSlots[static_cast<size_t>(n)];
      group.push_back(TrafficCar("Traffic_" + std::to_string(n), cTrafficModels[static_cast<size_t>(n) % std::size(cTrafficModels)], s,
                                 laneIds[static_cast<size_t>(s.lane)], n % 3));
    }
    for (int n = 0; n < cBicycles && n < static_cast<int>(g.bicycleSlots.size()); ++n) {
      const Slot& s = g.bicycleSlots[static_cast<size_t>(n)];
      group.push_back(Bicycle("Bicycle_" + std::to_string(n), s, bikeLaneIds[static_cast<size_t>(s.lane)], n % 2));
    }
    return Group("Traffic", group);
  };
  // Position of the Traffic group in the list, used at the end to exchange it for the busy one.
  // Objects may be appended after this point, but one inserted before it would make the exchange
  // hit the wrong entry.
  const size_t trafficAt = objects.size();
  objects.push_back(trafficGroup(cTrafficCars));

  // --- Camera, ground types, HUD, game controller, the player's car ---
  json camera = Obj("Main Camera", Vector3(0.0f, 4.0f, -10.5f),
                    {{{"type", "Camera"}, {"fields", {{"FieldOfView", 60}, {"NearClipPlane", 0.3}, {"FarClipPlane", 1200}}}}});
  camera["tag"] = "MainCamera";
  camera["rotation"] = Vec(12.0f, 0.0f, 0.0f);
  objects.push_back(camera);
  objects.push_back({{"name", "GroundDetection"}, {"template", "templates/GroundDetection.json"}});
  json timeScale = {{"name", "TimeScale"},
                    {"components",
                     {{{"type", "LayoutRect"},
                       {"fields", {{"AnchorMin", {0.5, 1.0}}, {"AnchorMax", {0.5, 1.0}}, {"Pivot", {0.5, 1.0}},
                                   {"AnchoredPosition", {0.0, -24.0, 0.0}}, {"SizeDelta", {600.0, 64.0}}}}},
                      {{"type", "Label"},
                       {"fields", {{"Text", "Time scale: 1"}, {"FontSize", 40}, {"Color", {1.0, 0.86, 0.3, 1.0}},
                                   {"RaycastTarget", false}}}}}}};
  // Taken before the label is copied into the Hud's children; the GameController object refers to
  // the label by this id.
  const int timeScaleId = GiveId(timeScale);
  objects.push_back({{"name", "Hud"},
                     {"components",
                      {{{"type", "Canvas"}},
                       {{"type", "CanvasScaler"},
                        {"fields", {{"ScaleMode", "ScaleWithScreenSize"}, {"ReferenceResolution", {1920.0, 1080.0}},
                                    {"MatchWidthOrHeight", 0.5}}}}}},
                     {"children", {timeScale}}});
  objects.push_back({{"name", "GameController"},
                     {"components", {{{"type", "GameController"}, {"fields", {{"TimeScaleText", content::Ref(timeScaleId)}}}}}}});
  // Start: the south perimeter street, kerb-side lane, heading east, with
  // 350 m of street ahead past three side streets (no traffic lanes there;
  // the race car laps the other way on the far side of the centre line).
  const Vector3 start(StreetAt(0) + 50.0f, 0.0f, StreetAt(0) - 1.5f * cLaneWidth);
  // The same point and yaw as the GMYeni object below, which holds the player's cars. Move them
  // together through start: x is -200 + 50 = -150 and z is -200 - 5.25 = -205.25.
  objects.push_back({{"name", "Respawn"}, {"tag", "Respawn"}, {"position", Vec(start)}, {"rotation", Vec(0.0f, 90.0f, 0.0f)}});
  // The player's cars, all inactive; GMYeni activates the one chosen in the menu.
  json cars = json::array();
  // Read from the output directory, so the car catalogue must have been generated there
  // beforehand. The cars become children in catalogue order, with the index in their names.
  const std::vector<content::CatalogueCar> catalogue = content::LoadCarCatalogue(gScene.root);
  for (size_t i = 0; i < catalogue.size(); ++i)
    cars.push_back({{"name", "Car" + std::to_string(i) + " " + catalogue[i].name},
                    {"tag", "Player"},
                    {"active", false},
                    {"template", catalogue[i].templatePath}});
  objects.push_back({{"name", "GMYeni"}, {"position", Vec(start)}, {"rotation", Vec(0.0f, 90.0f, 0.0f)},
                     {"components", {{{"type", "GMYeni"}}}}, {"children", cars}});
  // Pause and end panel with the ad gate, slow-motion buttons, the ad service.
  objects.push_back({{"name", "LevelShell"}, {"template", "generated/templates/LevelShell.json"}});
  // The replay's trackside cameras, 5 m up on the sidewalk: at the north-east
  // corner of every crossing and half way along each block to the north of it.
  std::vector<Vector3> replayCameras;
  // 7 + 2 = 9 m from the street's centre line, the middle of the sidewalk. The loops give 25
  // cameras at crossings and 20 between them, 45 in all.
  const float kerb = cRoadHalf + 0.5f * cSidewalk;
  for (int i = 0; i < cStreets; ++i)
    for (int j = 0; j < cStreets; ++j) {
      replayCameras.emplace_back(StreetAt(i) + kerb, 5.0f, StreetAt(j) + kerb);
      if (j < last) replayCameras.emplace_back(StreetAt(i) + kerb, 5.0f, 0.5f * (StreetAt(j) + StreetAt(j + 1)));
    }
  objects.push_back(content::ReplayCameras(replayCameras));

  // --- AI: a race route round the perimeter, a drift route round the park, a pursuit car ---
  const std::string raceConfig = "ai/RaceAI.json";
  const float lo = StreetAt(0), hi = StreetAt(last);
  int raceRoute = 0, driftRoute = 0;
  // Listed clockwise seen from above, north-west, north-east, south-east, south-west, as LoopRoute
  // needs: its offset to the right depends on right turns. The park loop below uses the same
  // order.
  const std::vector<Vector3> perimeter = {{lo, 0, hi}, {hi, 0, hi}, {hi, 0, lo}, {lo, 0, lo}};
  objects.push_back(RouteObject("RaceRoute", LoopRoute(perimeter, 26.0f), raceConfig, raceRoute));
  // The four streets bounding the park's block. The column is 1 or 2, so the loop lies on interior
  // streets: column 1 gives x from -100 to 0. Driving clockwise with the offset to the right keeps
  // the route on the park's side of the road.
  const float px0 = StreetAt(g.parkBlock[0]), px1 = StreetAt(g.parkBlock[0] + 1);
  const float pz0 = StreetAt(g.parkBlock[1]), pz1 = StreetAt(g.parkBlock[1] + 1);
  const std::vector<Vector3> parkLoop = {{px0, 0, pz1}, {px1, 0, pz1}, {px1, 0, pz0}, {px0, 0, pz0}};
  objects.push_back(RouteObject("DriftRoute", LoopRoute(parkLoop, 18.0f), "ai/DriftAI.json", driftRoute));
  {
    // Boost zones in the middle of the west and east perimeter straights.
    json zones = json::array();
    // The route runs north on the west side and south on the east, so its line lies 3.5 m inside
    // the street's centre on both. Each box is 9 m wide round that line and covers the 7 m of one
    // direction with a metre to spare on either side.
    const float xs[] = {lo + 0.5f * cRoadHalf, hi - 0.5f * cRoadHalf};
    for (int k = 0; k < 2; ++k) {
      json z = Obj(k ? "BoostZone_East" : "BoostZone_West", Vector3(xs[k], 1.5f, 0.0f),
                   json::array({BoxCollider(Vector3(cRoadHalf + 2.0f, 3.0f, 40.0f), Vector3(0.0f), true),
                                {{"type", "AITrigger"}, {"fields", {{"BoostProbability", 0.5}}}}}));
      z["layer"] = 2;
      zones.push_back(z);
    }
    objects.push_back(Group("AIBoostZones", zones));
  }
  // The race car on the west straight heading north, the drift car on the
  // park loop's west side, the pursuer parked on the north perimeter street,
  // heading west, until the player comes near.
  // They wait under an AIBekletCs, inactive, and start driving one second into the scene.
  json aiCars = json::array();
  // Placed on the route itself: 3.5 m right of the centre line and facing north, the direction in
  // which the loop runs on this side. A start facing the other way would oppose the order of the
  // waypoints.
  aiCars.push_back(AiCar("AIRacer", "SportsCar", Vector3(lo + 0.5f * cRoadHalf, 0.0f, -60.0f), 0.0f, "RaceAIControl",
                         raceConfig, raceRoute));
  aiCars.push_back(AiCar("AIDrifter", "Hatchback", Vector3(px0 + 0.5f * cRoadHalf, 0.0f, 0.5f * (pz0 + pz1)), 0.0f,
                         "DriftAIControl", "ai/DriftAI.json", driftRoute));
  // Route id 0, so no AIPath is written. At yaw 270 the right-hand side is +z, which is why the
  // kerb lane is reached by adding 5.25 m to the street's centre.
  aiCars.push_back(AiCar("AIPursuer", "Suv", Vector3(StreetAt(3) + 50.0f, 0.0f, hi + 1.5f * cLaneWidth), 270.0f,
                         "PursuitAIControl", "ai/PursuitAI.json", 0));
  // Has to run before the cars are copied into the AIRelease object on the next line, or they
  // would start active.
  for (json& car : aiCars) car["active"] = false;
  objects.push_back({{"name", "AIRelease"}, {"components", {{{"type", "AIBekletCs"}}}}, {"children", aiCars}});

  // --- A moving prop: a barrier gate sliding 6 m to and fro across the park's south entrance ---
  {
    const std::string gateMesh = gScene.Mesh(trackgen::MakeBlock(Vector3(6.0f, 1.0f, 0.3f), "Gate"), "gate");
    // Half a metre inside the sidewalk ring: -43 + 4 + 0.5 = -38.5 m from the park's middle. The
    // gate is 6 m wide and its centre travels from -3 to 3, so it covers -6 to 0 at one end and 0
    // to 6 at the other.
    const Vector3 from = parkCentre + Vector3(-3.0f, cKerbHeight, -0.5f * blockSize + cSidewalk + 0.5f);
    const Vector3 to = from + Vector3(6.0f, 0.0f, 0.0f);
    json gate = Obj("MovingGate", from,
                    {Drawn(gateMesh, m.paintYellow)[0], Drawn(gateMesh, m.paintYellow)[1],
                     BoxCollider(Vector3(6.0f, 1.0f, 0.3f), Vector3(0.0f, 0.5f, 0.0f)),
                     {{"type", "RigidBody"}, {"fields", {{"Mass", 400.0}, {"IsKinematic", true}, {"UseGravity", false}}}},
                     {{"type", "MoveRB"},
                      {"fields", {{"StartPosition", Vec(from)}, {"EndPosition", Vec(to)}, {"Speed", 1.5},
                                  {"UseRBMovePosition", true}}}}});
    objects.push_back(gate);
  }

  // --- The fire tornado in the park: a column of fire and smoke emitters ---
  {
    json column = json::array();
    for (int k = 0; k < 5; ++k) {
      // Five emitters stacked at 0.5, 2.7, 4.9, 7.1 and 9.3 m. Size, speed and cone angle grow
      // with height, so the column widens upwards. The lower three burn orange and the upper two
      // turn to smoky brown.
      const float y = 0.5f + 2.2f * static_cast<float>(k);
      const float size = 1.0f + 0.5f * static_cast<float>(k);
      // At 40 particles a second living 1.4 seconds, about 56 exist at once, well within the limit
      // of 120.
      json e = Obj("Fire_" + std::to_string(k), Vector3(0.0f, y, 0.0f),
                   {{{"type", "ParticleSystem"},
                     {"fields", {{"MaxParticles", 120}, {"PlayOnCreation", true}, {"Looping", true},
                                 {"EmissionRate", 40.0}, {"StartLifetime", 1.4}, {"StartSpeed", 2.5 + 0.4 * k},
                                 {"StartSize", size},
                                 {"StartColor", k < 3 ? json{1.0, 0.55, 0.12, 0.9} : json{0.5, 0.32, 0.22, 0.7}},
                                 {"ColorOverLifetimeStart", {1.0, 1.0, 1.0, 1.0}},
                                 {"ColorOverLifetimeEnd", {0.3, 0.1, 0.05, 0.0}},
                                 {"SizeOverLifetimeStart", 0.8}, {"SizeOverLifetimeEnd", 1.8},
                                 {"GravityModifier", -0.15}, {"ConeAngle", 12.0 + 6.0 * k}}}}});
      column.push_back(e);
    }
    json tornado = Obj("FireTornado", parkCentre + Vector3(12.0f, 0.5f, 12.0f));
    tornado["children"] = column;
    objects.push_back(tornado);
    // Its keeper: a red figure beside it that stares at the player's car,
    // screams a second into the scene and puts the fire out four seconds later.
    const std::string devilMesh = gScene.Mesh(DevilMesh(), "devil");
    const std::string devilSkin = gScene.Material("devil", {{"Color", {0.55, 0.05, 0.03}}, {"Smoothness", 0.4},
                                                     {"EmissionColor", {0.6, 0.05, 0.0}}, {"Keywords", {"_EMISSION"}}});
    json devil = Obj("DevilReis", parkCentre + Vector3(8.0f, 0.3f, 9.0f),
                     {Drawn(devilMesh, devilSkin)[0], Drawn(devilMesh, devilSkin)[1],
                      {{"type", "AudioSource"},
                       {"fields", {{"Clip", "generated/sounds/people_cry.wav"}, {"Pitch", 0.55}, {"Volume", 1.0},
                                   {"SpatialBlend", 1.0}, {"MinDistance", 8.0}, {"MaxDistance", 150.0}}}}});
    // The component added on the next line refers to the object it sits on, to reach the
    // AudioSource there. The id therefore has to exist first, and the component is pushed
    // afterwards, before the object is copied into the scene.
    const int screamId = GiveId(devil);
    devil["components"].push_back({{"type", "DevilReisSc"}, {"fields", {{"screamSound", content::Ref(screamId)}}}});
    objects.push_back(devil);
  }

  // Written once the crossings and walking paths have their ids, which it repeats next to the
  // graph's numbers. Both scenes share this file, as their ids are the same.
  gScene.Text("city/streets.json", StreetData(g, crossingIds, walkPathIds).dump(1) + "\n");
  gScene.Text("scenes/city.json", json{{"name", "city"}, {"objects", objects}}.dump(1) + "\n");

  // city_busy: the same city with 27 traffic cars instead of 16, so that 30
  // cars driven by the game (27 traffic, the race, drift and pursuit AI), 60
  // pedestrians and every crossing run together: the performance scene.
  {
    // A full copy with one entry replaced. Lanes, routes and approaches keep their ids, so the
    // references made by the new traffic group hold in this scene as well.
    json busy = objects;
    busy[trafficAt] = trafficGroup(cBusyTrafficCars);
    gScene.Text("scenes/city_busy.json", json{{"name", "city_busy"}, {"objects", busy}}.dump(1) + "\n");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Checked once at the end, so a failed asset does not stop the remaining files from being
  // written. Exit code 1 means that something could not be produced, 2 that the arguments were
  // wrong.
  if (gScene.errors) {
    std::fprintf(stderr, "citygen: %d errors\n", gScene.errors);
    return 1;
  }
  std::printf("citygen: city (seed %u: %zu crossings, %zu lanes, %zu walking paths) written to %s in %.2f s\n", seed,
              g.crossings.size(), g.lanes.size(), g.walkPaths.size(), gScene.root.string().c_str(), seconds);
  return 0;
}
