/*
 * Layout (metres, x east, z north, y up; traffic drives on the right):
 *
 *   - a 400 x 240 m paved ground (x +-200, z +-120) with barriers round its edge;
 *   - the main street along x at z = 0, 10 m wide: one 3.5 m lane each way
 *     (eastbound at z = -1.75, westbound at z = +1.75) and a 1.5 m bicycle
 *     lane outside each (z = -4.25, +4.25);
 *   - crossing 1 at x = -110, a pedestrian crossing on the main street run by
 *     a OneWaySemaphoreSystem (both directions of the main street are its way);
 *   - crossing 2 at x = 0 and crossing 3 at x = 110, where side streets
 *     (10 m, one lane each way at x = c +- 1.75) cross the main street, run
 *     by a StandardSemaphoreSystem and a TogetherArrowSemaphoreSystem; the
 *     main street is their first way, the side street the second, and the
 *     arrows let cars turn right;
 *   - at a four-way crossing each arm has its stop line 10 m from the centre
 *     and a 4 m crosswalk from 5 to 9 m; crossing 1 has its crosswalk at
 *     x = -112..-108 and stop lines at -114 and -106;
 *   - one approach (SemaphoreMovementSide) per arm: a trigger over the 8 m
 *     stop zone of the arm's incoming half and the arm's whole crosswalk,
 *     following that arm's car head and the crossing's pedestrian heads;
 *   - traffic lanes along every lane, ending at stop lines (with the
 *     approach there), straight and right-turn lanes across the crossings,
 *     and ways out at the ends of the streets that recycle to the lane
 *     starts; bicycle lanes along the main street, stopping at the same lines;
 *   - walking paths over every crosswalk with 20 pedestrians (CrossingPedestrians.h);
 *   - 6 traffic cars and 2 bicycles on the lanes, and the player's car on the
 *     pavement south-west of crossing 2 at (-24, -13), facing the crossing;
 *   - buildings on the four blocks, street lamps along the main street.
 */
#include "tools/trackgen/CrossingScene.h"

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/content/MeshBuilder.h"
#include "tools/content/MeshFile.h"
#include "tools/content/Primitives.h"
#include "tools/content/Road.h"
#include "tools/content/SceneWriter.h"
#include "tools/trackgen/CrossingPedestrians.h"
#include "tools/trackgen/TrackMeshes.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace engine::trackgen {

using content::BoxCollider;
using content::Drawn;
using content::Obj;
using content::Ref;
using content::Vec;

namespace {

constexpr float cHalfX = 200.0f, cHalfZ = 120.0f;  // the ground
constexpr float cRoadHalf = 5.0f;                  // half a street's width
constexpr float cLane = 1.75f;                     // lane centre from the street's centre
constexpr float cBikeLane = 4.25f;
constexpr float cStop = 10.0f;                     // stop line from a crossing's centre
constexpr float cWalkNear = 5.0f, cWalkFar = 9.0f;  // crosswalk from the centre
constexpr float cEnd = 185.0f;                     // main street lanes end (x)
constexpr float cSideEnd = 112.0f;                 // side street lanes end (z)
constexpr float cOneWayX = -110.0f;
constexpr float cCrossX[2] = {0.0f, 110.0f};

/// Yaw (degrees) that turns +z onto the plan direction (x, z).
float Yaw(float x, float z) { return glm::degrees(std::atan2(x, z)); }

/// Plan vectors: a heading and its right-hand side (x right, z forward, left-handed).
struct Dir {
  float x, z;
  Dir Right() const { return {z, -x}; }
  Dir operator-() const { return {-x, -z}; }
};
struct P2 {
  float x, z;
};
P2 At(P2 c, Dir h, float along, Dir r, float side) { return {c.x + h.x * along + r.x * side, c.z + h.z * along + r.z * side}; }

struct Materials {
  std::string asphalt, paving, paint, housing, red, yellow, green, pole, lampGlow, bikeFrame, rider, riderSkin;
  std::string buildings[4];
};

/// A lamp of a traffic light: housing (submesh 0) and round glass facing -z (submesh 1).
MeshData TrafficLamp(float size) {
  content::MeshBuilder b;
  b.Append(content::MakeBox(Vector3(size, size, 0.22f)));
  b.BeginSubMesh();
  MeshData lens = content::MakeCylinder(size * 0.38f, 0.04f, 20);
  content::TransformMesh(lens, glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.0f, -0.12f)) *
                                   glm::rotate(Matrix4(1.0f), glm::radians(-90.0f), Vector3(1.0f, 0.0f, 0.0f)));
  b.Append(lens);
  return b.Build("TrafficLamp");
}

/// A simple bicycle with its rider, facing +z, wheels on y = 0: frame and
/// wheels in submesh 0, clothes in 1, face and hands in 2.
MeshData BicycleModel() {
  content::MeshBuilder b;
  auto add = [&](MeshData m, const Matrix4& at) {
    content::TransformMesh(m, at);
    b.Append(m);
  };
  auto T = [](float x, float y, float z) { return glm::translate(Matrix4(1.0f), Vector3(x, y, z)); };
  const Matrix4 wheelAxis = glm::rotate(Matrix4(1.0f), glm::radians(90.0f), Vector3(0.0f, 0.0f, 1.0f)) *
                            glm::rotate(Matrix4(1.0f), glm::radians(90.0f), Vector3(1.0f, 0.0f, 0.0f));
  for (float z : {-0.52f, 0.52f}) add(content::MakeTorus(0.31f, 0.03f, 24, 8), T(0.0f, 0.34f, z) * wheelAxis);
  auto bar = [&](Vector3 a, Vector3 c, float r) {
    const Vector3 d = c - a;
    const float len = glm::length(d);
    const Vector3 axis = glm::cross(Vector3(0, 1, 0), d / len);
    Matrix4 rot(1.0f);
    if (glm::length(axis) > 1e-4f)
      rot = glm::rotate(Matrix4(1.0f), std::acos(glm::clamp(d.y / len, -1.0f, 1.0f)), glm::normalize(axis));
    add(content::MakeCylinder(r, len, 8), glm::translate(Matrix4(1.0f), (a + c) * 0.5f) * rot);
  };
  const Vector3 rearHub(0, 0.34f, -0.52f), frontHub(0, 0.34f, 0.52f), crank(0, 0.3f, -0.05f),
      seat(0, 0.85f, -0.22f), head(0, 0.88f, 0.38f);
  bar(rearHub, crank, 0.018f);
  bar(rearHub, seat, 0.018f);
  bar(crank, seat, 0.022f);
  bar(seat, head, 0.022f);
  bar(crank, head, 0.022f);
  bar(head, frontHub, 0.02f);
  add(content::MakeBox(Vector3(0.5f, 0.03f, 0.03f)), T(0.0f, 1.0f, 0.36f));  // handlebar
  add(content::MakeBox(Vector3(0.12f, 0.05f, 0.24f)), T(0.0f, 0.88f, -0.22f));  // saddle
  b.BeginSubMesh();
  // The rider: legs to the pedals, torso leaning to the bars, arms.
  bar(Vector3(0.1f, 0.9f, -0.2f), Vector3(0.12f, 0.32f, 0.02f), 0.06f);
  bar(Vector3(-0.1f, 0.9f, -0.2f), Vector3(-0.12f, 0.45f, -0.1f), 0.06f);
  bar(Vector3(0.0f, 0.95f, -0.2f), Vector3(0.0f, 1.45f, 0.05f), 0.16f);
  bar(Vector3(0.17f, 1.38f, 0.02f), Vector3(0.2f, 1.02f, 0.34f), 0.045f);
  bar(Vector3(-0.17f, 1.38f, 0.02f), Vector3(-0.2f, 1.02f, 0.34f), 0.045f);
  b.BeginSubMesh();
  add(content::MakeSphere(0.11f, 12, 8), T(0.0f, 1.62f, 0.12f));
  return b.Build("Bicycle", true);
}

class Scene {
 public:
  Scene(content::SceneWriter& w) : w(w) {}

  json Build() {
    Materials_();
    Ground();
    Streets();
    OneWayCrossing();
    FourWayCrossing(0, "StandardSemaphoreSystem", "Crossing2");
    FourWayCrossing(1, "TogetherArrowSemaphoreSystem", "Crossing3");
    Lanes();
    Traffic();
    objects.push_back(CrossingPedestrians(nextId, approach, cOneWayX, cCrossX));
    Buildings();
    StreetLamps();
    Player();
    return json{{"name", "crossing"}, {"objects", objects}};
  }

 private:
  content::SceneWriter& w;
  int nextId = 12000;
  int Id() { return ++nextId; }
  Materials m;
  json objects = json::array();
  std::string lampMesh, walkLampMesh, poleMesh, backplateMesh;
  /// Approach ids: [crossing 0..2][arm W, E, S, N] (crossing 1 has W and E only).
  int approach[3][4] = {};
  int laneCount = 0;
  json lanes = json::array();

  void Materials_() {
    const json tile = {0.25, 0.25};
    m.asphalt = w.Material("asphalt", {{"MainTexture", "generated/textures/asphalt.png"}, {"TextureScale", tile},
                                       {"Color", {0.62, 0.62, 0.64}}, {"Smoothness", 0.25}});
    m.paving = w.Material("paving", {{"MainTexture", "generated/textures/concrete.png"}, {"TextureScale", tile},
                                     {"Color", {0.82, 0.8, 0.76}}, {"Smoothness", 0.2}});
    m.paint = w.Material("paint", {{"Color", {0.9, 0.9, 0.88}}, {"Smoothness", 0.3}});
    m.housing = w.Material("housing", {{"Color", {0.08, 0.09, 0.08}}, {"Smoothness", 0.4}});
    auto glass = [&](const char* name, json colour, json glow) {
      return w.Material(std::string("glass_") + name, {{"Color", std::move(colour)}, {"Smoothness", 0.9},
                                                       {"EmissionColor", std::move(glow)}, {"Keywords", json::array()}});
    };
    m.red = glass("red", {0.25, 0.02, 0.02}, {6.0, 0.2, 0.1});
    m.yellow = glass("yellow", {0.25, 0.15, 0.02}, {5.0, 2.6, 0.1});
    m.green = glass("green", {0.02, 0.2, 0.08}, {0.2, 5.0, 1.2});
    m.pole = w.Material("pole", {{"Color", {0.3, 0.31, 0.32}}, {"Smoothness", 0.5}, {"Metallic", 0.6}});
    m.lampGlow = w.Material("street_lamp", {{"Color", {0.9, 0.88, 0.8}}, {"EmissionColor", {1.5, 1.4, 1.1}},
                                            {"Keywords", {"_EMISSION"}}});
    m.bikeFrame = w.Material("bike_frame", {{"Color", {0.1, 0.3, 0.7}}, {"Smoothness", 0.6}, {"Metallic", 0.4}});
    m.rider = w.Material("rider", {{"Color", {0.7, 0.22, 0.12}}, {"Smoothness", 0.3}});
    m.riderSkin = w.Material("rider_skin", {{"Color", {0.78, 0.6, 0.47}}, {"Smoothness", 0.3}});
    const json colours[4] = {{0.75, 0.72, 0.66}, {0.55, 0.6, 0.68}, {0.8, 0.62, 0.5}, {0.62, 0.64, 0.6}};
    for (int i = 0; i < 4; ++i)
      m.buildings[i] = w.Material("building_" + std::to_string(i),
                                  {{"MainTexture", "generated/textures/concrete.png"}, {"TextureScale", tile},
                                   {"Color", colours[i]}, {"Smoothness", 0.15}});
    lampMesh = w.Mesh(TrafficLamp(0.34f), "traffic_lamp");
    walkLampMesh = w.Mesh(TrafficLamp(0.28f), "traffic_lamp_walk");
    poleMesh = w.Mesh(content::MakeCylinder(0.07f, 3.4f, 16), "traffic_pole");
    backplateMesh = w.Mesh(content::MakeBox(Vector3(0.7f, 1.6f, 0.03f)), "traffic_backplate");
  }

  void Ground() {
    objects.push_back(Obj("Sun", Vec(0, 50, 0),
                          {{{"type", "Light"},
                            {"fields", {{"Type", "Directional"}, {"Color", {1.0, 0.95, 0.86}}, {"Intensity", 1.2},
                                        {"Shadows", true}, {"ShadowStrength", 0.8}}}}}));
    objects.back()["rotation"] = Vec(45.0f, 130.0f, 0.0f);
    objects.push_back(Obj("Environment", Vec(0, 0, 0),
                          {{{"type", "RenderEnvironment"},
                            {"fields", {{"SkyZenith", {0.16, 0.33, 0.72}}, {"SkyHorizon", {0.62, 0.74, 0.88}},
                                        {"SkyGround", {0.3, 0.29, 0.27}}, {"AmbientIntensity", 0.55}, {"Fog", "Linear"},
                                        {"FogColor", {0.62, 0.72, 0.84}}, {"FogStart", 150}, {"FogEnd", 900}}}}}));
    json camera = Obj("Main Camera", Vec(-22.0f, 7.0f, -16.0f),
                      {{{"type", "Camera"}, {"fields", {{"FieldOfView", 60}, {"NearClipPlane", 0.3}, {"FarClipPlane", 1000}}}}});
    camera["tag"] = "MainCamera";
    camera["rotation"] = Vec(16.0f, 55.0f, 0.0f);
    objects.push_back(camera);
    objects.push_back({{"name", "GroundDetection"}, {"template", "templates/GroundDetection.json"}});

    // The paved ground: 100 m tiles, solid.
    const std::string tile = w.Mesh(MakeGround(100.0f, 80.0f, 10.0f, "PavingTile"), "paving_tile");
    json tiles = json::array();
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) {
        json c = Drawn(tile, m.paving, false);
        c.push_back({{"type", "MeshCollider"}});
        c.push_back({{"type", "MeshColliderSource"}, {"fields", {{"SubMesh", 0}}}});
        tiles.push_back(Obj("Tile_" + std::to_string(i) + "_" + std::to_string(j),
                            Vec(-150.0f + 100.0f * i, 0.0f, -80.0f + 80.0f * j), c));
      }
    objects.push_back({{"name", "Ground"}, {"children", tiles}});

    // Barriers just inside the ground's edge: 1.2 m concrete, box colliders.
    json barriers = json::array();
    const std::string concrete = w.Material("barrier", {{"MainTexture", "generated/textures/concrete.png"},
                                                        {"TextureScale", {0.25, 0.25}}, {"Smoothness", 0.2}});
    const struct {
      float x, z, sx, sz;
    } sides[] = {{0, -cHalfZ + 0.3f, 2 * cHalfX, 0.6f}, {0, cHalfZ - 0.3f, 2 * cHalfX, 0.6f},
                 {-cHalfX + 0.3f, 0, 0.6f, 2 * cHalfZ}, {cHalfX - 0.3f, 0, 0.6f, 2 * cHalfZ}};
    int n = 0;
    for (const auto& s : sides) {
      const std::string mesh = w.Mesh(MakeBlock(Vector3(s.sx, 1.2f, s.sz), "Barrier"), "barrier_" + std::to_string(n));
      json c = Drawn(mesh, concrete);
      c.push_back(BoxCollider(Vector3(s.sx, 1.2f, s.sz), Vector3(0.0f, 0.6f, 0.0f)));
      barriers.push_back(Obj("Barrier_" + std::to_string(n++), Vec(s.x, 0.0f, s.z), c));
    }
    objects.push_back({{"name", "Barriers"}, {"children", barriers}});
  }

  /// A straight piece of street from a to b (centre line), drawn 1 cm above the ground.
  json StreetPiece(const std::string& name, P2 a, P2 b, bool markings) {
    content::RoadSettings rs;
    rs.width = 2 * cRoadHalf;
    rs.lanes = 2;
    rs.edgeInset = 1.5f;  // the edge lines part the bicycle lanes
    const Vector3 line[] = {{a.x, 0.0f, a.z}, {b.x, 0.0f, b.z}};
    const MeshData strip = content::MakeRoadStrip(line, rs, name);
    json c = markings ? Drawn(w.Mesh(strip, "street_" + name), json::array({m.asphalt, m.paint}), false)
                      : Drawn(w.Mesh(SubMeshOnly(strip, 0, name), "street_" + name), m.asphalt, false);
    return Obj(name, Vec(0.0f, 0.01f, 0.0f), c);
  }

  void Streets() {
    json pieces = json::array();
    // The main street between the crossings' boxes, the side streets beyond them.
    const float xs[] = {-cHalfX, cCrossX[0] - cRoadHalf, cCrossX[0] + cRoadHalf, cCrossX[1] - cRoadHalf,
                        cCrossX[1] + cRoadHalf, cHalfX};
    for (int i = 0; i < 3; ++i)
      pieces.push_back(StreetPiece("Main_" + std::to_string(i), {xs[2 * i], 0.0f}, {xs[2 * i + 1], 0.0f}, true));
    for (int k = 0; k < 2; ++k) {
      const float c = cCrossX[k];
      pieces.push_back(StreetPiece("Box_" + std::to_string(k), {c - cRoadHalf, 0.0f}, {c + cRoadHalf, 0.0f}, false));
      pieces.push_back(StreetPiece("Side_S_" + std::to_string(k), {c, -cHalfZ}, {c, -cRoadHalf}, true));
      pieces.push_back(StreetPiece("Side_N_" + std::to_string(k), {c, cRoadHalf}, {c, cHalfZ}, true));
    }
    objects.push_back({{"name", "Streets"}, {"children", pieces}});
  }

  /// Crosswalk stripes (0.5 m, 0.5 m apart) across the street between nearEdge
  /// and farEdge before the centre, seen along heading h.
  json Crosswalk(const std::string& name, P2 centre, Dir h, float nearEdge, float farEdge) {
    const std::string stripe = w.Mesh(content::MakeBox(Vector3(0.5f, 0.01f, farEdge - nearEdge)),
                                      "crosswalk_stripe_" + std::to_string(static_cast<int>(farEdge - nearEdge)));
    json parts = json::array();
    const Dir r = h.Right();
    const float mid = 0.5f * (nearEdge + farEdge);
    for (int i = 0; i < 10; ++i) {
      const P2 p = At(centre, h, -mid, r, -cRoadHalf + 0.5f + i);
      json o = Obj("Stripe_" + std::to_string(i), Vec(p.x, 0.025f, p.z), Drawn(stripe, m.paint, false));
      o["rotation"] = Vec(0.0f, Yaw(h.x, h.z), 0.0f);
      parts.push_back(o);
    }
    return {{"name", name}, {"position", Vec(0, 0, 0)}, {"children", parts}};
  }
  /// The stop line across the incoming half of a street, `distance` before the centre.
  json StopLine(const std::string& name, P2 centre, Dir h, float distance) {
    const std::string bar = w.Mesh(content::MakeBox(Vector3(cRoadHalf, 0.01f, 0.4f)), "stop_line");
    const P2 p = At(centre, h, -distance - 0.2f, h.Right(), 0.5f * cRoadHalf);
    json o = Obj(name, Vec(p.x, 0.025f, p.z), Drawn(bar, m.paint, false));
    o["rotation"] = Vec(0.0f, Yaw(h.x, h.z), 0.0f);
    return o;
  }

  json Lamp(const char* name, int id, float y, const std::string& mesh, const std::string& glass) {
    json o = Obj(name, Vec(0.0f, y, 0.0f), Drawn(mesh, json::array({m.housing, glass})));
    o["id"] = id;
    return o;
  }
  /// A car head on its pole at p facing drivers that travel along h; returns the head's id.
  int CarHead(json& into, const std::string& name, P2 p, Dir h, bool arrow) {
    const int head = Id(), r = Id(), y = Id(), g = Id(), a = Id();
    json fields = {{"mshR", Ref(r)}, {"mshY", Ref(y)}, {"mshG", Ref(g)}, {"mshA", Ref(a)}};
    json headObj = Obj("CarHead", Vec(0.0f, 0.0f, 0.1f), {{{"type", "ViewCarSemaphore"}, {"fields", fields}}});
    headObj["id"] = head;
    headObj["children"] = json::array({Lamp("Red", r, 3.25f, lampMesh, m.red), Lamp("Yellow", y, 2.9f, lampMesh, m.yellow),
                                       Lamp("Green", g, 2.55f, lampMesh, m.green),
                                       Lamp("Arrow", a, 2.2f, lampMesh, arrow ? m.green : m.housing)});
    json pole = Obj(name, Vec(p.x, 0.0f, p.z));
    pole["rotation"] = Vec(0.0f, Yaw(h.x, h.z), 0.0f);
    // A black backplate behind the lamps, as real heads have, so the head reads from afar.
    pole["children"] = json::array({Obj("Pole", Vec(0.0f, 1.7f, 0.0f), Drawn(poleMesh, m.pole)),
                                    Obj("Backplate", Vec(0.0f, 2.72f, 0.24f), Drawn(backplateMesh, m.housing)), headObj});
    into.push_back(pole);
    return head;
  }
  /// A pedestrian head on a short pole at p, its lamps facing along `facing`.
  int PeopleHead(json& into, const std::string& name, P2 p, Dir facing) {
    const int head = Id(), r = Id(), g = Id();
    json headObj = Obj("PeopleHead", Vec(0.0f, 0.0f, 0.1f),
                       {{{"type", "ViewPeopleSemaphore"}, {"fields", {{"mshR", Ref(r)}, {"mshG", Ref(g)}}}}});
    headObj["id"] = head;
    headObj["children"] = json::array({Lamp("Red", r, 2.35f, walkLampMesh, m.red), Lamp("Green", g, 2.05f, walkLampMesh, m.green)});
    json pole = Obj(name, Vec(p.x, 0.0f, p.z));
    pole["rotation"] = Vec(0.0f, Yaw(-facing.x, -facing.z), 0.0f);  // the glass faces -z
    pole["children"] = json::array({Obj("Pole", Vec(0.0f, 1.2f, 0.0f), Drawn(poleMesh, m.pole)), headObj});
    pole["children"][0]["scale"] = Vec(1.0f, 0.72f, 1.0f);
    into.push_back(pole);
    return head;
  }
  /// An approach for drivers travelling along h into the crossing at c: the
  /// stop zone of the incoming half and the arm's whole crosswalk.
  int Approach(json& into, const std::string& name, P2 c, Dir h, float nearEdge, float farEdge, float stopLine,
               int carHead, const std::vector<int>& peopleHeads) {
    const int id = Id();
    json people = json::array();
    for (int p : peopleHeads) people.push_back(Ref(p));
    json o = Obj(name, Vec(c.x, 1.5f, c.z),
                 {BoxCollider(Vector3(cRoadHalf, 3.0f, 8.0f), Vector3(0.5f * cRoadHalf, 0.0f, -stopLine - 3.8f), true),
                  BoxCollider(Vector3(2 * cRoadHalf, 3.0f, farEdge - nearEdge), Vector3(0.0f, 0.0f, -0.5f * (nearEdge + farEdge)), true),
                  {{"type", "SemaphoreMovementSide"},
                   {"fields", {{"carSemaphores", json::array({Ref(carHead)})}, {"peopleSemaphores", people}}}}});
    // The boxes are in the approach's frame: its yaw turns +z onto h, which puts +x on h's right.
    o["rotation"] = Vec(0.0f, Yaw(h.x, h.z), 0.0f);
    o["id"] = id;
    into.push_back(o);
    return id;
  }

  static json Timing(float green) {
    return {{"yellowTime", 2.0}, {"greenTime", green}, {"redTime", 1.0}, {"peopleTime", 6.0},
            {"flickRate", 0.5}, {"maxFlickCount", 3}};
  }

  void OneWayCrossing() {
    json children = json::array();
    const P2 c{cOneWayX, 0.0f};
    const Dir east{1, 0}, west{-1, 0};
    // The crosswalk spans x = -112..-108: 2 m either side of the centre; stop lines 4 m out.
    const int headE = CarHead(children, "LightEast", At(c, east, -4.0f, east.Right(), 6.0f), east, false);
    const int headW = CarHead(children, "LightWest", At(c, west, -4.0f, west.Right(), 6.0f), west, false);
    const Dir north{0, 1}, south{0, -1};
    const int p1 = PeopleHead(children, "WalkSouth", {c.x + 2.6f, -6.2f}, north);
    const int p2 = PeopleHead(children, "WalkNorth", {c.x - 2.6f, 6.2f}, south);
    approach[0][0] = Approach(children, "ApproachFromWest", c, east, -2.0f, 2.0f, 4.0f, headE, {p1, p2});
    approach[0][1] = Approach(children, "ApproachFromEast", c, west, -2.0f, 2.0f, 4.0f, headW, {p1, p2});
    children.push_back(Crosswalk("Crosswalk", c, east, -2.0f, 2.0f));
    children.push_back(StopLine("StopLineFromWest", c, east, 4.0f));
    children.push_back(StopLine("StopLineFromEast", c, west, 4.0f));
    json fields = Timing(12.0f);
    fields["firstWayCarLights"] = json::array({Ref(headE), Ref(headW)});
    fields["allPeopleLights"] = json::array({Ref(p1), Ref(p2)});
    json root = Obj("Crossing1", Vec(c.x, 0.0f, c.z),
                    {{{"type", "OneWaySemaphoreSystem"}, {"fields", fields}},
                     BoxCollider(Vector3(4.0f, 3.0f, 2 * cRoadHalf), Vector3(0.0f, 1.5f, 0.0f), true)});
    // Children are placed in world coordinates: the root sits at the crossing, so shift back.
    for (json& ch : children) Shift(ch, -c.x, -c.z);
    root["children"] = children;
    objects.push_back(root);
  }

  static void Shift(json& o, float dx, float dz) {
    if (!o.contains("position")) return;
    o["position"][0] = o["position"][0].get<float>() + dx;
    o["position"][2] = o["position"][2].get<float>() + dz;
  }

  void FourWayCrossing(int k, const char* type, const std::string& name) {
    json children = json::array();
    const P2 c{cCrossX[k], 0.0f};
    const Dir heads[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};  // travelling from W, from E, from S, from N
    const char* arm[4] = {"FromWest", "FromEast", "FromSouth", "FromNorth"};
    int car[4];
    for (int i = 0; i < 4; ++i)
      car[i] = CarHead(children, std::string("Light") + arm[i], At(c, heads[i], -cStop, heads[i].Right(), 6.0f),
                       heads[i], true);
    // Pedestrian heads at both ends of each crosswalk, facing across.
    std::vector<int> people;
    for (int i = 0; i < 4; ++i) {
      const Dir h = heads[i], r = h.Right();
      const float mid = -0.5f * (cWalkNear + cWalkFar);
      people.push_back(PeopleHead(children, std::string("Walk") + arm[i] + "R", At(c, h, mid - 2.6f, r, 6.2f), -r));
      people.push_back(PeopleHead(children, std::string("Walk") + arm[i] + "L", At(c, h, mid + 2.6f, r, -6.2f), r));
    }
    for (int i = 0; i < 4; ++i) {
      approach[k + 1][i] = Approach(children, std::string("Approach") + arm[i], c, heads[i], cWalkNear, cWalkFar, cStop,
                                    car[i], people);
      children.push_back(Crosswalk(std::string("Crosswalk") + arm[i], c, heads[i], cWalkNear, cWalkFar));
      children.push_back(StopLine(std::string("StopLine") + arm[i], c, heads[i], cStop));
    }
    json fields = Timing(8.0f);
    fields["firstWayCarLights"] = json::array({Ref(car[0]), Ref(car[1])});
    fields["secondWayCarLights"] = json::array({Ref(car[2]), Ref(car[3])});
    json all = json::array();
    for (int p : people) all.push_back(Ref(p));
    fields["allPeopleLights"] = all;
    fields["arrowTime"] = 4.0;
    fields["blockFirstWay"] = true;
    json root = Obj(name, Vec(c.x, 0.0f, c.z),
                    {{{"type", type}, {"fields", fields}},
                     BoxCollider(Vector3(2 * cStop, 3.0f, 2 * cStop), Vector3(0.0f, 1.5f, 0.0f), true)});
    for (json& ch : children) Shift(ch, -c.x, -c.z);
    root["children"] = children;
    objects.push_back(root);
  }

  // --- Lanes ---
  int Lane(const std::string& name, const std::vector<P2>& pts, float limit, bool onArrow = false) {
    const int id = Id();
    json points = json::array();
    for (const P2& p : pts) points.push_back(Vec(p.x, 0.0f, p.z));
    json fields = {{"Points", points}, {"SpeedLimit", limit}, {"OnArrow", onArrow}, {"Next", json::array()}};
    json o = Obj(name, Vec(0, 0, 0), {{{"type", "TrafficLane"}, {"fields", fields}}});
    o["id"] = id;
    lanes.push_back(o);
    return id;
  }
  json& LaneFields(int id) {
    for (json& l : lanes)
      if (l["id"] == id) return l["components"][0]["fields"];
    return lanes[0]["components"][0]["fields"];
  }
  void Link(int from, int to) { LaneFields(from)["Next"].push_back(Ref(to)); }
  void StopAt(int lane, int approachId) { LaneFields(lane)["Approach"] = Ref(approachId); }
  void RespawnAt(int lane, int to) { LaneFields(lane)["Respawn"] = Ref(to); }

  /// A right turn from heading h into heading h.Right() at the crossing c: a
  /// quarter circle about the corner from the stop line to the exit's start.
  std::vector<P2> RightTurn(P2 c, Dir h) {
    const Dir r = h.Right();
    const P2 corner = At(c, h, -cStop, r, cStop);
    const float radius = cStop - cLane;
    std::vector<P2> pts;
    for (int i = 0; i <= 8; ++i) {
      const float phi = glm::radians(90.0f * i / 8.0f);
      pts.push_back({corner.x - r.x * radius * std::cos(phi) + h.x * radius * std::sin(phi),
                     corner.z - r.z * radius * std::cos(phi) + h.z * radius * std::sin(phi)});
    }
    return pts;
  }

  int carLane[6] = {};  // the lanes the traffic cars start on
  int bikeLane[2] = {};

  void Lanes() {
    constexpr float cCity = 12.0f, cTurn = 5.0f, cCrossing = 10.0f;
    const float z = cLane;
    const float c2 = cCrossX[0], c3 = cCrossX[1];
    // Eastbound main street.
    const int e0 = Lane("East_0", {{-cEnd, -z}, {cOneWayX - 4.0f, -z}}, cCity);
    const int e1 = Lane("East_1", {{cOneWayX - 4.0f, -z}, {c2 - cStop, -z}}, cCity);
    const int e2x = Lane("East_2_Across", {{c2 - cStop, -z}, {c2 + cStop, -z}}, cCrossing);
    const int e2 = Lane("East_2", {{c2 + cStop, -z}, {c3 - cStop, -z}}, cCity);
    const int e3x = Lane("East_3_Across", {{c3 - cStop, -z}, {c3 + cStop, -z}}, cCrossing);
    const int e3 = Lane("East_Out", {{c3 + cStop, -z}, {cEnd, -z}}, cCity);
    // Westbound main street.
    const int w0 = Lane("West_0", {{cEnd, z}, {c3 + cStop, z}}, cCity);
    const int w0x = Lane("West_0_Across", {{c3 + cStop, z}, {c3 - cStop, z}}, cCrossing);
    const int w1 = Lane("West_1", {{c3 - cStop, z}, {c2 + cStop, z}}, cCity);
    const int w1x = Lane("West_1_Across", {{c2 + cStop, z}, {c2 - cStop, z}}, cCrossing);
    const int w2 = Lane("West_2", {{c2 - cStop, z}, {cOneWayX + 4.0f, z}}, cCity);
    const int w3 = Lane("West_Out", {{cOneWayX + 4.0f, z}, {-cEnd, z}}, cCity);
    Link(e0, e1), Link(e1, e2x), Link(e2x, e2), Link(e2, e3x), Link(e3x, e3);
    Link(w0, w0x), Link(w0x, w1), Link(w1, w1x), Link(w1x, w2), Link(w2, w3);
    StopAt(e0, approach[0][0]), StopAt(e1, approach[1][0]), StopAt(e2, approach[2][0]);
    StopAt(w0, approach[2][1]), StopAt(w1, approach[1][1]), StopAt(w2, approach[0][1]);
    RespawnAt(e3, e0), RespawnAt(w3, w0);
    // Side streets: northbound at x = c + 1.75, southbound at c - 1.75.
    int nOut[2], sOut[2];
    for (int k = 0; k < 2; ++k) {
      const float c = cCrossX[k];
      const std::string s = std::to_string(k + 2);
      const int nIn = Lane("North_" + s + "_In", {{c + z, -cSideEnd}, {c + z, -cStop}}, cCity);
      const int nX = Lane("North_" + s + "_Across", {{c + z, -cStop}, {c + z, cStop}}, cCrossing);
      nOut[k] = Lane("North_" + s + "_Out", {{c + z, cStop}, {c + z, cSideEnd}}, cCity);
      const int sIn = Lane("South_" + s + "_In", {{c - z, cSideEnd}, {c - z, cStop}}, cCity);
      const int sX = Lane("South_" + s + "_Across", {{c - z, cStop}, {c - z, -cStop}}, cCrossing);
      sOut[k] = Lane("South_" + s + "_Out", {{c - z, -cStop}, {c - z, -cSideEnd}}, cCity);
      Link(nIn, nX), Link(nX, nOut[k]), Link(sIn, sX), Link(sX, sOut[k]);
      StopAt(nIn, approach[k + 1][2]), StopAt(sIn, approach[k + 1][3]);
      RespawnAt(nOut[k], nIn), RespawnAt(sOut[k], sIn);
      // Right turns from the side street onto the main street.
      const int nR = Lane("North_" + s + "_Right", RightTurn({c, 0.0f}, {0, 1}), cTurn, true);
      const int sR = Lane("South_" + s + "_Right", RightTurn({c, 0.0f}, {0, -1}), cTurn, true);
      Link(nIn, nR), Link(sR, k == 0 ? w2 : w1);
      Link(sIn, sR), Link(nR, k == 0 ? e2 : e3);
    }
    // Right turns from the main street into the side streets.
    const int eR2 = Lane("East_2_Right", RightTurn({c2, 0.0f}, {1, 0}), cTurn, true);
    const int eR3 = Lane("East_3_Right", RightTurn({c3, 0.0f}, {1, 0}), cTurn, true);
    const int wR3 = Lane("West_3_Right", RightTurn({c3, 0.0f}, {-1, 0}), cTurn, true);
    const int wR2 = Lane("West_2_Right", RightTurn({c2, 0.0f}, {-1, 0}), cTurn, true);
    Link(e1, eR2), Link(eR2, sOut[0]), Link(e2, eR3), Link(eR3, sOut[1]);
    Link(w0, wR3), Link(wR3, nOut[1]), Link(w1, wR2), Link(wR2, nOut[0]);
    carLane[0] = e0, carLane[1] = e1, carLane[2] = w0, carLane[3] = w1, carLane[4] = e2, carLane[5] = w2;
    // Bicycle lanes along the main street, stopping at the same lines.
    const float b = cBikeLane;
    const int be0 = Lane("Bike_East_0", {{-cEnd, -b}, {cOneWayX - 4.0f, -b}}, 6.0f);
    const int be1 = Lane("Bike_East_1", {{cOneWayX - 4.0f, -b}, {c2 - cStop, -b}}, 6.0f);
    const int be2 = Lane("Bike_East_2", {{c2 - cStop, -b}, {c3 - cStop, -b}}, 6.0f);
    const int be3 = Lane("Bike_East_Out", {{c3 - cStop, -b}, {cEnd, -b}}, 6.0f);
    const int bw0 = Lane("Bike_West_0", {{cEnd, b}, {c3 + cStop, b}}, 6.0f);
    const int bw1 = Lane("Bike_West_1", {{c3 + cStop, b}, {c2 + cStop, b}}, 6.0f);
    const int bw2 = Lane("Bike_West_2", {{c2 + cStop, b}, {cOneWayX + 4.0f, b}}, 6.0f);
    const int bw3 = Lane("Bike_West_Out", {{cOneWayX + 4.0f, b}, {-cEnd, b}}, 6.0f);
    Link(be0, be1), Link(be1, be2), Link(be2, be3), Link(bw0, bw1), Link(bw1, bw2), Link(bw2, bw3);
    StopAt(be0, approach[0][0]), StopAt(be1, approach[1][0]), StopAt(be2, approach[2][0]);
    StopAt(bw0, approach[2][1]), StopAt(bw1, approach[1][1]), StopAt(bw2, approach[0][1]);
    RespawnAt(be3, be0), RespawnAt(bw3, bw0);
    bikeLane[0] = be0, bikeLane[1] = bw0;
    objects.push_back({{"name", "TrafficLanes"}, {"children", lanes}});
  }

  void Traffic() {
    // Six cars of the three templates: two on each side of crossing 1 and
    // around crossings 2 and 3, with their turn choices staggered.
    const struct {
      const char* name;
      const char* model;
      int lane;
      float x, z, yaw;
      int choice;
    } cars[] = {
        {"Traffic_0", "Hatchback", 0, -150.0f, -cLane, 90.0f, 0}, {"Traffic_1", "SportsCar", 1, -60.0f, -cLane, 90.0f, 1},
        {"Traffic_2", "Suv", 1, -35.0f, -cLane, 90.0f, 0},        {"Traffic_3", "Hatchback", 2, 160.0f, cLane, -90.0f, 1},
        {"Traffic_4", "SportsCar", 3, 60.0f, cLane, -90.0f, 0},   {"Traffic_5", "Suv", 3, 35.0f, cLane, -90.0f, 1},
    };
    json group = json::array();
    for (const auto& c : cars) {
      json o = {{"name", c.name},
                {"template", std::string("generated/templates/") + c.model + ".json"},
                {"position", Vec(c.x, 0.0f, c.z)},
                {"rotation", Vec(0.0f, c.yaw, 0.0f)},
                {"components",
                 {{{"type", "TrafficCar"}, {"fields", {{"Lane", Ref(carLane[c.lane])}, {"Choice", c.choice}}}},
                  {{"type", "TrafficCarControl"}}}}};
      group.push_back(o);
    }
    // Two bicycles with riders, kinematic on the bicycle lanes.
    const std::string bikeMesh = w.Mesh(BicycleModel(), "bicycle");
    const float bikes[2][3] = {{-165.0f, -cBikeLane, 90.0f}, {150.0f, cBikeLane, -90.0f}};
    for (int i = 0; i < 2; ++i) {
      json body = Obj("Model", Vec(0, 0, 0), Drawn(bikeMesh, json::array({m.bikeFrame, m.rider, m.riderSkin})));
      json frame = Obj("Frame", Vec(0, 0, 0), {BoxCollider(Vector3(0.6f, 1.7f, 1.75f), Vector3(0.0f, 0.85f, 0.0f))});
      json o = Obj("Bicycle_" + std::to_string(i), Vec(bikes[i][0], 0.0f, bikes[i][1]),
                   {{{"type", "RigidBody"}, {"fields", {{"Mass", 90.0}, {"IsKinematic", true}}}},
                    {{"type", "Bicycle"}, {"fields", {{"Lane", Ref(bikeLane[i])}}}}});
      o["rotation"] = Vec(0.0f, bikes[i][2], 0.0f);
      o["children"] = json::array({body, frame});
      group.push_back(o);
    }
    objects.push_back({{"name", "Traffic"}, {"children", group}});
  }

  void Buildings() {
    // One block on each side of the streets between and beyond the crossings, 12 m back from the kerb.
    const struct {
      float x, z, sx, sy, sz;
    } blocks[] = {{-160, -60, 40, 16, 50}, {-60, -55, 60, 24, 40}, {55, -60, 50, 12, 50}, {160, -55, 40, 30, 40},
                  {-160, 60, 40, 22, 50},  {-55, 60, 50, 14, 50},  {55, 55, 50, 28, 40}, {160, 60, 40, 18, 50}};
    json out = json::array();
    int i = 0;
    for (const auto& b : blocks) {
      const std::string mesh = w.Mesh(MakeBlock(Vector3(b.sx, b.sy, b.sz), "Block"), "block_" + std::to_string(i));
      json c = Drawn(mesh, m.buildings[i % 4]);
      c.push_back(BoxCollider(Vector3(b.sx, b.sy, b.sz), Vector3(0.0f, 0.5f * b.sy, 0.0f)));
      out.push_back(Obj("Building_" + std::to_string(i++), Vec(b.x, 0.0f, b.z), c));
    }
    objects.push_back({{"name", "Buildings"}, {"children", out}});
  }

  void StreetLamps() {
    const std::string post = w.Mesh(content::MakeCylinder(0.09f, 7.0f, 12), "lamp_post");
    const std::string head = w.Mesh(content::MakeBox(Vector3(0.35f, 0.15f, 0.9f)), "lamp_head");
    json out = json::array();
    int i = 0;
    for (float x = -170.0f; x <= 170.0f; x += 40.0f) {
      for (int side = -1; side <= 1; side += 2) {
        if (std::fabs(x - cCrossX[0]) < 15.0f || std::fabs(x - cCrossX[1]) < 15.0f) continue;
        const float zz = side * (cRoadHalf + 1.0f);
        json lamp = Obj("StreetLamp_" + std::to_string(i++), Vec(x, 0.0f, zz));
        json glow = Obj("Head", Vec(0.0f, 6.9f, -side * 0.45f), Drawn(head, m.lampGlow, false));
        lamp["children"] = json::array({Obj("Post", Vec(0.0f, 3.5f, 0.0f), Drawn(post, m.pole)), glow});
        out.push_back(lamp);
      }
    }
    objects.push_back({{"name", "StreetLamps"}, {"children", out}});
  }

  void Player() {
    json timeScale = {{"name", "TimeScale"},
                      {"id", 9001},
                      {"components",
                       {{{"type", "LayoutRect"},
                         {"fields", {{"AnchorMin", {0.5, 1.0}}, {"AnchorMax", {0.5, 1.0}}, {"Pivot", {0.5, 1.0}},
                                     {"AnchoredPosition", {0.0, -24.0, 0.0}}, {"SizeDelta", {600.0, 64.0}}}}},
                        {{"type", "Label"},
                         {"fields", {{"Text", "Time scale: 1"}, {"FontSize", 40}, {"Color", {1.0, 0.86, 0.3, 1.0}},
                                     {"RaycastTarget", false}}}}}}};
    objects.push_back({{"name", "Hud"},
                       {"components",
                        {{{"type", "Canvas"}},
                         {{"type", "CanvasScaler"},
                          {"fields", {{"ScaleMode", "ScaleWithScreenSize"}, {"ReferenceResolution", {1920.0, 1080.0}},
                                      {"MatchWidthOrHeight", 0.5}}}}}},
                       {"children", {timeScale}}});
    objects.push_back({{"name", "GameController"},
                       {"components", {{{"type", "GameController"}, {"fields", {{"TimeScaleText", Ref(9001)}}}}}}});
    // The player's car waits on the pavement south-west of crossing 2, clear of
    // the crosswalks, facing the crossing's centre.
    const float yaw = Yaw(24.0f, 13.0f);
    objects.push_back({{"name", "Respawn"}, {"tag", "Respawn"}, {"position", Vec(-24.0f, 0.0f, -13.0f)},
                       {"rotation", Vec(0.0f, yaw, 0.0f)}});
    objects.push_back({{"name", "Car"},
                       {"tag", "Player"},
                       {"template", "generated/templates/Hatchback.json"},
                       {"position", Vec(-24.0f, 0.0f, -13.0f)},
                       {"rotation", Vec(0.0f, yaw, 0.0f)}});
    // The replay's trackside cameras: on the pavement at the south-east and
    // north-west corners of each crossing, 5 m up, and half way between them.
    std::vector<Vector3> points;
    for (float x : {cOneWayX, cCrossX[0], cCrossX[1]}) {
      points.emplace_back(x + 8.0f, 5.0f, -8.0f);
      points.emplace_back(x - 8.0f, 5.0f, 8.0f);
    }
    for (float x : {-170.0f, -55.0f, 55.0f, 170.0f}) points.emplace_back(x, 5.0f, x < 0.0f ? 8.0f : -8.0f);
    objects.push_back(content::ReplayCameras(points));
  }
};

}  // namespace

void WriteCrossingScene(content::SceneWriter& out) {
  const std::string trackFolder = out.folder;
  out.folder = "crossing";
  Scene scene(out);
  const json s = scene.Build();
  out.Text("scenes/crossing.json", s.dump(1) + "\n");
  out.folder = trackFolder;
}

}  // namespace engine::trackgen
