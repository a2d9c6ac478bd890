/*
 * trackgen: writes the test track into the build's assets/generated/ (run by
 * the build after contentgen, whose textures and car model it uses):
 *
 *   scenes/test_track.json               the scene (listed as "test_track")
 *   scenes/ai_test.json                  the same world with six race AI cars and no player ("ai_test")
 *   scenes/crossing.json                 three crossings with traffic ("crossing", CrossingScene.cpp)
 *   crossing/meshes, crossing/materials  its streets, lights, bicycles and buildings
 *   track/meshes/NAME.mesh               tiles, patches, slopes, ramp, wall, blocks, markings
 *   track/materials/NAME.json            surface, paint and car materials
 *   track/terrain.terrain                the painted terrain patch
 *   track/templates/saloon_model.json    the car's visual model (parts from cars/saloon/car.json)
 *
 * Layout (metres, x right, z forward, the car at the origin facing +z): a
 * 1 km square of asphalt in 100 m tiles centred on the origin, a four-lane
 * straight along z through the origin that runs on as a 100 m wide strip to
 * z = 2500 (a top-speed run of the fastest car and its stop), a cross
 * straight along x at z = 300; concrete barriers 1.2 m high round the whole
 * edge of the asphalt; the skid pad (painted circle of radius 50) centred at (-260, 60);
 * the 20 % and 30 % slopes at x = 120 and 150 from z = 80; a jump ramp at
 * (60, 40); sand, gravel, grass and dirt patches either side of the straight
 * at z = 30 and 65; a concrete wall at (-40, 220); four building blocks
 * beyond z = 330; the terrain patch with its minimum corner at (-200, 130);
 * a pedestrian crossing's traffic light right of the straight at (8.5, 20),
 * its lamps facing the start line; a trailer parked behind the hatchback and
 * a motorbike beside the sports car.
 *
 * Usage: trackgen --out DIR (DIR is assets/generated).
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/TerrainAsset.h"
#include "tools/content/MeshBuilder.h"
#include "tools/content/MeshFile.h"
#include "tools/content/Primitives.h"
#include "tools/content/Road.h"
#include "tools/content/SceneWriter.h"
#include "tools/trackgen/CrossingScene.h"
#include "tools/trackgen/TrackAI.h"
#include "tools/trackgen/TrackMeshes.h"
#include "tools/trackgen/TrackTerrain.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace engine;
using namespace engine::trackgen;
using engine::content::Drawn;
using engine::content::Obj;
using engine::content::Texture;
using engine::content::Vec;

namespace {

content::SceneWriter gScene{"assets/generated", "track", "trackgen"};

/// Drawn and colliding with its own triangles (submesh 0).
json Solid(const std::string& mesh, const std::string& material, bool castShadows = true) {
  json c = Drawn(mesh, material, castShadows);
  c.push_back({{"type", "MeshCollider"}});
  c.push_back({{"type", "MeshColliderSource"}, {"fields", {{"SubMesh", 0}}}});
  return c;
}

int SubMeshCount(const std::string& generatedRelative) {
  MeshData mesh;
  std::string error;
  if (!content::ReadMeshFile((gScene.root / generatedRelative).string(), mesh, error)) {
    std::fprintf(stderr, "trackgen: %s\n", error.c_str());
    ++gScene.errors;
    return 1;
  }
  return static_cast<int>(mesh.SubMeshCount());
}

/// The car's visual model as a template: one child per part of cars/saloon/car.json.
void WriteCarModel() {
  std::ifstream in(gScene.root / "cars/saloon/car.json");
  json car;
  try {
    in >> car;
  } catch (const json::exception& e) {
    std::fprintf(stderr, "trackgen: cars/saloon/car.json: %s\n", e.what());
    ++gScene.errors;
    return;
  }
  auto colour = [](const json& c) { return json::array({c[0], c[1], c[2], 1.0}); };
  json children = json::array();
  for (const json& part : car["parts"]) {
    const std::string role = part["role"];
    json o = {{"name", part["name"]}, {"position", part["position"]}, {"rotation", part["rotation"]}};
    if (!part.contains("mesh")) {
      children.push_back(o);  // the seat point: a pose only
      continue;
    }
    std::string material;
    if (role == "body" || role == "door" || role == "bonnet" || role == "bootLid") {
      material = gScene.Material("car_paint", {{"Color", colour(part["color"])}, {"Smoothness", 0.85}, {"Metallic", 0.2}});
    } else if (role == "bumper") {
      material = gScene.Material("car_bumper", {{"Color", colour(part["color"])}, {"Smoothness", 0.6}});
    } else if (role == "window") {
      material = gScene.Material("car_glass", {{"Color", {0.04, 0.05, 0.06}}, {"Smoothness", 0.95}});
    } else if (role == "headLamp" || role == "reverseLamp") {
      material = gScene.Material("car_lamp_" + role, {{"Color", {0.85, 0.85, 0.8}}, {"Smoothness", 0.9},
                                               {"EmissionColor", {4.0, 3.9, 3.5}}, {"Keywords", json::array()}});
    } else if (role == "brakeLamp") {
      material = gScene.Material("car_lamp_brake", {{"Color", {0.45, 0.03, 0.03}}, {"Smoothness", 0.9},
                                             {"EmissionColor", {5.0, 0.15, 0.08}}, {"Keywords", json::array()}});
    } else if (role == "indicator") {
      material = gScene.Material("car_lamp_indicator", {{"Color", {0.7, 0.35, 0.05}}, {"Smoothness", 0.9},
                                                 {"EmissionColor", {4.0, 1.8, 0.1}}, {"Keywords", json::array()}});
    } else if (role == "wheelTyre") {
      material = gScene.Material("car_tyre", {{"Color", {0.03, 0.03, 0.03}}, {"Smoothness", 0.15}});
    } else if (role == "wheelRim") {
      material = gScene.Material("car_rim", {{"Color", {0.7, 0.7, 0.72}}, {"Smoothness", 0.8}, {"Metallic", 0.8}});
    } else {
      material = gScene.Material("car_trim", {{"Color", {0.08, 0.08, 0.08}}, {"Smoothness", 0.4}});
    }
    const std::string mesh = part["mesh"];
    json materials = json::array();
    for (int i = SubMeshCount(mesh); i > 0; --i) materials.push_back(material);
    o["components"] = json::array({{{"type", "MeshFilter"}, {"fields", {{"Mesh", "generated/" + mesh}}}},
                                   {{"type", "MeshRenderer"}, {"fields", {{"Materials", materials}}}}});
    children.push_back(o);
  }
  json root = {{"name", "SaloonModel"}, {"children", children}};
  gScene.Text("track/templates/saloon_model.json", json{{"template", root}}.dump(1) + "\n");
}


/// A lamp of a traffic light: a housing box (submesh 0) and its round glass
/// (submesh 1, the slot the lamp heads light) facing -z.
MeshData TrafficLamp(float size) {
  // The box must be appended before BeginSubMesh and the lens after it, because lampObject lists
  // its materials in that order, housing first and glass second.
  content::MeshBuilder b;
  b.Append(content::MakeBox(Vector3(size, size, 0.22f)));
  b.BeginSubMesh();
  MeshData lens = content::MakeCylinder(size * 0.38f, 0.04f, 20);
  // The matrix on the right acts first: the cylinder is turned so that its y axis points to -z,
  // then moved forward. In the other order the shift would be turned as well and push the lens
  // down by 0.12 instead. The box is 0.22 deep, so half its depth is 0.11 and the lens centre lies
  // 0.01 beyond that.
  content::TransformMesh(lens, glm::translate(Matrix4(1.0f), Vector3(0.0f, 0.0f, -0.12f)) *
                                   glm::rotate(Matrix4(1.0f), glm::radians(-90.0f), Vector3(1.0f, 0.0f, 0.0f)));
  b.Append(lens);
  return b.Build("TrafficLamp");
}

/// A one-way crossing on a pole: a car head (red, yellow, green, arrow from the
/// top) and a pedestrian head (red, green) below it, run by a
/// OneWaySemaphoreSystem on the root. Ids 9100.. are its references.
json TrafficLight(const Vector3& at) {
  const std::string lamp = gScene.Mesh(TrafficLamp(0.34f), "traffic_lamp");
  const std::string walkLamp = gScene.Mesh(TrafficLamp(0.28f), "traffic_lamp_walk");
  const std::string pole = gScene.Mesh(content::MakeCylinder(0.07f, 3.4f, 16), "traffic_pole");
  const std::string housing = gScene.Material("traffic_housing", {{"Color", {0.08, 0.09, 0.08}}, {"Smoothness", 0.4}});
  auto glassOf = [](const char* name, json colour, json glow) {
    return gScene.Material(std::string("traffic_glass_") + name, {{"Color", std::move(colour)}, {"Smoothness", 0.9},
                                                           {"EmissionColor", std::move(glow)}, {"Keywords", json::array()}});
  };
  const std::string red = glassOf("red", {0.25, 0.02, 0.02}, {6.0, 0.2, 0.1});
  const std::string yellow = glassOf("yellow", {0.25, 0.15, 0.02}, {5.0, 2.6, 0.1});
  const std::string green = glassOf("green", {0.02, 0.2, 0.08}, {0.2, 5.0, 1.2});
  auto lampObject = [&](const char* name, int id, float y, const std::string& mesh, const std::string& glass) {
    json o = Obj(name, Vec(0.0f, y, 0.0f),
                 json::array({{{"type", "MeshFilter"}, {"fields", {{"Mesh", mesh}}}},
                              {{"type", "MeshRenderer"}, {"fields", {{"Materials", {housing, glass}}}}}}));
    o["id"] = id;
    return o;
  };
  json carHead = Obj("CarHead", Vec(0.0f, 0.0f, -0.1f),
                     {{{"type", "ViewCarSemaphore"},
                       {"fields", {{"mshR", {{"ref", 9101}}}, {"mshY", {{"ref", 9102}}}, {"mshG", {{"ref", 9103}}},
                                   {"mshA", {{"ref", 9104}}}}}}});
  carHead["id"] = 9100;
  carHead["children"] = json::array({lampObject("Red", 9101, 3.25f, lamp, red), lampObject("Yellow", 9102, 2.9f, lamp, yellow),
                                     lampObject("Green", 9103, 2.55f, lamp, green),
                                     lampObject("Arrow", 9104, 2.2f, lamp, green)});
  json walkHead = Obj("PeopleHead", Vec(0.0f, 0.0f, -0.1f),
                      {{{"type", "ViewPeopleSemaphore"},
                        {"fields", {{"mshR", {{"ref", 9111}}}, {"mshG", {{"ref", 9112}}}}}}});
  walkHead["id"] = 9110;
  walkHead["children"] = json::array({lampObject("Red", 9111, 1.45f, walkLamp, red),
                                      lampObject("Green", 9112, 1.15f, walkLamp, green)});
  json light = Obj("TrafficLight", Vec(at.x, at.y, at.z),
                   {{{"type", "OneWaySemaphoreSystem"},
                     {"fields", {{"firstWayCarLights", {{{"ref", 9100}}}}, {"allPeopleLights", {{{"ref", 9110}}}},
                                 {"yellowTime", 2.0}, {"greenTime", 8.0}, {"redTime", 1.0}, {"peopleTime", 6.0},
                                 {"flickRate", 0.5}, {"maxFlickCount", 3}}}}});
  light["children"] = json::array({Obj("Pole", Vec(0.0f, 1.7f, 0.0f), Drawn(pole, housing)), carHead, walkHead});
  return light;
}

// Tiles of the long straight beyond the square (z = 500 .. 2500).
constexpr int cStraightTiles = 20;

/// Barriers along the edge of the asphalt: the square (+-500) and the
/// straight's strip (x +-50 up to z = 2500), 100 m concrete blocks (50 m
/// where a side is not a whole number of hundreds), 1.2 m high and 0.6 m
/// thick, standing just inside the edge. Box colliders: no wheel ray or car
/// hull meets a kilometre-long shape.
json Barriers(const std::string& material) {
  constexpr float cHeight = 1.2f, cThick = 0.6f;
  const std::string long100 = gScene.Mesh(MakeBlock(Vector3(100.0f, cHeight, cThick), "Barrier"), "barrier_100");
  const std::string short50 = gScene.Mesh(MakeBlock(Vector3(50.0f, cHeight, cThick), "Barrier"), "barrier_50");
  // Sides from a to b, with the inside to their left seen from above going from a to b.
  const float sides[][4] = {{-500, -500, 500, -500}, {500, -500, 500, 500}, {500, 500, 50, 500},
                            {50, 500, 50, 2500},     {50, 2500, -50, 2500}, {-50, 2500, -50, 500},
                            {-50, 500, -500, 500},   {-500, 500, -500, -500}};
  json blocks = json::array();
  for (const auto& side : sides) {
    const Vector3 a(side[0], 0.0f, side[1]), b(side[2], 0.0f, side[3]);
    const float length = glm::length(b - a);
    const Vector3 along = (b - a) / length;
    const Vector3 inward(-along.z, 0.0f, along.x);  // along turned 90 degrees towards the inside
    const float yaw = glm::degrees(std::atan2(along.x, along.z)) - 90.0f;  // the block's x axis along the side
    for (float from = 0.0f; from < length - 1.0f;) {
      const float piece = length - from >= 100.0f ? 100.0f : 50.0f;
      const Vector3 centre = a + along * (from + piece * 0.5f) + inward * (cThick * 0.5f);
      json o = Obj("Barrier_" + std::to_string(blocks.size()), Vec(centre.x, 0.0f, centre.z),
                   Drawn(piece == 100.0f ? long100 : short50, material));
      o["rotation"] = Vec(0.0f, yaw, 0.0f);
      o["components"].push_back({{"type", "BoxCollider"},
                                 {"fields", {{"Size", {piece, cHeight, cThick}}, {"Center", {0.0, cHeight * 0.5, 0.0}}}}});
      blocks.push_back(o);
      from += piece;
    }
  }
  return {{"name", "Barriers"}, {"children", blocks}};
}

/// Where the replay's trackside cameras stand: poles every 75 m on the right
/// of the main straight (x = 12, clear of its 14 m road) from behind the
/// start line to the square's far side, every 150 m beside the long
/// straight, and a 125 m grid over the rest of the square, 6 m up, leaving
/// out the points inside a building block or over the terrain patch.
std::vector<Vector3> TracksideCameraPoints(const float (&buildingPos)[4][2], const Vector3 (&buildingSizes)[4]) {
  std::vector<Vector3> points;
  for (float z = -75.0f; z <= 450.0f; z += 75.0f) points.emplace_back(12.0f, 5.0f, z);
  for (float z = 575.0f; z < 2500.0f; z += 150.0f) points.emplace_back(40.0f, 5.0f, z);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      const float x = -437.5f + 125.0f * static_cast<float>(i), z = -437.5f + 125.0f * static_cast<float>(j);
      bool clear = !(x > -200.0f && x < -80.0f && z > 130.0f && z < 250.0f);  // the terrain patch
      for (int b = 0; b < 4; ++b) {
        const float hx = buildingSizes[b].x * 0.5f + 3.0f, hz = buildingSizes[b].z * 0.5f + 3.0f;
        if (std::fabs(x - buildingPos[b][0]) < hx && std::fabs(z - buildingPos[b][1]) < hz) clear = false;
      }
      if (clear) points.emplace_back(x, 6.0f, z);
    }
  }
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  gScene.root = "assets/generated";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      gScene.root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: trackgen [--out DIR]\n");
      return 2;
    }
  }

  // --- Materials (uv in metres: TextureScale 1 / metres per repeat) ---
  const json tile4 = {0.25, 0.25};
  const std::string asphalt = gScene.Material("asphalt", {{"MainTexture", Texture("asphalt")}, {"TextureScale", tile4},
                                                   {"Color", {0.9, 0.9, 0.9}}, {"Smoothness", 0.25}});
  const std::string skidpad = gScene.Material("skidpad", {{"MainTexture", Texture("asphalt")}, {"TextureScale", tile4},
                                                   {"Color", {0.55, 0.57, 0.6}}, {"Smoothness", 0.45}});
  const std::string paintWhite = gScene.Material("paint_white", {{"Color", {0.85, 0.85, 0.82}}, {"Smoothness", 0.3}});
  const std::string paintYellow = gScene.Material("paint_yellow", {{"Color", {0.9, 0.62, 0.05}}, {"Smoothness", 0.3}});
  const std::string concrete = gScene.Material("concrete", {{"MainTexture", Texture("concrete")}, {"TextureScale", tile4},
                                                     {"Smoothness", 0.2}});
  const std::string rampPaint = gScene.Material("ramp", {{"MainTexture", Texture("concrete")}, {"TextureScale", tile4},
                                                  {"Color", {0.95, 0.72, 0.2}}, {"Smoothness", 0.2}});
  const char* surfaces[] = {"sand", "gravel", "grass", "dirt"};
  std::string surfaceMaterial[4];
  for (int i = 0; i < 4; ++i)
    surfaceMaterial[i] = gScene.Material(surfaces[i], {{"MainTexture", Texture(surfaces[i])}, {"TextureScale", tile4},
                                                {"Smoothness", 0.1}});
  const json buildingColours[] = {{0.75, 0.72, 0.66}, {0.55, 0.6, 0.68}, {0.8, 0.62, 0.5}, {0.62, 0.64, 0.6}};

  // --- Meshes ---
  const std::string tileMesh = gScene.Mesh(MakeGround(100.0f, 100.0f, 10.0f, "AsphaltTile"), "asphalt_tile");
  content::RoadSettings four;
  four.width = 14.0f;
  four.lanes = 4;
  four.markingWidth = 0.15f;
  const Vector3 piece[] = {{0.0f, 0.0f, -50.0f}, {0.0f, 0.0f, 50.0f}};
  const std::string linesMesh =
      gScene.Mesh(SubMeshOnly(content::MakeRoadStrip(piece, four, "Road"), 1, "LaneMarkings"), "lane_markings");
  const std::string padMesh = gScene.Mesh(MakeDisk(60.0f, 0.012f, 0.5f, 0.01f, 160, "SkidPad"), "skidpad");
  const std::string ringMesh = gScene.Mesh(MakeRing(50.0f, 0.3f, 0.004f, 256, "SkidPadCircle"), "skidpad_circle");
  const std::string innerRingMesh = gScene.Mesh(MakeRing(44.0f, 0.15f, 0.004f, 256, "SkidPadInner"), "skidpad_inner");
  const std::string patchMesh = gScene.Mesh(MakePatch(24.0f, 24.0f, 0.03f, 0.6f, 0.01f, "Patch"), "patch");
  const std::string slope20 = gScene.Mesh(MakeHill(12.0f, 5.0f, 0.2f, 15.0f, "Slope20"), "slope_20");
  const std::string slope30 = gScene.Mesh(MakeHill(12.0f, 5.0f, 0.3f, 15.0f, "Slope30"), "slope_30");
  const std::string ramp = gScene.Mesh(MakeWedge(5.0f, 8.0f, 1.2f, "Ramp"), "ramp");
  const std::string wall = gScene.Mesh(MakeBlock(Vector3(60.0f, 3.0f, 0.6f), "Wall"), "wall");
  const Vector3 buildingSizes[] = {{30, 14, 20}, {40, 22, 25}, {25, 30, 25}, {35, 10, 30}};
  const float buildingPos[][2] = {{90, 380}, {-110, 420}, {200, 470}, {-300, 340}};

  // --- Terrain ---
  const TerrainData terrain = MakeTrackTerrain(120.0f, 7.0f, 129, 128);
  std::error_code ec;
  fs::create_directories(gScene.root / "track", ec);
  if (!SaveTerrainFile(terrain, gScene.root / "track/terrain.terrain")) ++gScene.errors;
  const std::string terrainAsset = "generated/track/terrain.terrain";

  WriteCarModel();

  // --- Scene ---
  json objects = json::array();
  objects.push_back(Obj("Sun", Vec(0, 50, 0),
                        {{{"type", "Light"},
                          {"fields",
                           {{"Type", "Directional"}, {"Color", {1.0, 0.95, 0.86}}, {"Intensity", 1.25}, {"Shadows", true},
                            {"ShadowStrength", 0.85}}}}}));
  objects.back()["rotation"] = Vec(42.0f, 115.0f, 0.0f);
  objects.push_back(Obj("Environment", Vec(0, 0, 0),
                        {{{"type", "RenderEnvironment"},
                          {"fields",
                           {{"SkyZenith", {0.16, 0.33, 0.72}}, {"SkyHorizon", {0.62, 0.74, 0.88}},
                            {"SkyGround", {0.3, 0.29, 0.27}}, {"AmbientIntensity", 0.55}, {"Fog", "Linear"},
                            {"FogColor", {0.62, 0.72, 0.84}}, {"FogStart", 250}, {"FogEnd", 1800}}}}}));
  json camera = Obj("Main Camera", Vec(0.0f, 4.0f, -10.5f),
                    {{{"type", "Camera"}, {"fields", {{"FieldOfView", 60}, {"NearClipPlane", 0.3}, {"FarClipPlane", 2000}}}}});
  camera["tag"] = "MainCamera";
  camera["rotation"] = Vec(12.0f, 0.0f, 0.0f);
  objects.push_back(camera);
  objects.push_back({{"name", "GroundDetection"}, {"template", "templates/GroundDetection.json"}});

  json tiles = json::array();
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      tiles.push_back(Obj("Tile_" + std::to_string(i) + "_" + std::to_string(j),
                          Vec(-450.0f + 100.0f * static_cast<float>(i), 0.0f, -450.0f + 100.0f * static_cast<float>(j)),
                          Solid(tileMesh, asphalt, false)));
  // The long straight: one tile wide, on from the square's far edge.
  for (int j = 0; j < cStraightTiles; ++j)
    tiles.push_back(Obj("Straight_Tile_" + std::to_string(j),
                        Vec(0.0f, 0.0f, 550.0f + 100.0f * static_cast<float>(j)), Solid(tileMesh, asphalt, false)));
  objects.push_back({{"name", "Asphalt"}, {"children", tiles}});

  json lines = json::array();
  for (int j = 0; j < 10; ++j) {
    const float c = -450.0f + 100.0f * static_cast<float>(j);
    lines.push_back(Obj("Straight_" + std::to_string(j), Vec(0.0f, 0.0f, c), Drawn(linesMesh, paintWhite, false)));
    json cross = Obj("Cross_" + std::to_string(j), Vec(c, 0.0f, 300.0f), Drawn(linesMesh, paintWhite, false));
    cross["rotation"] = Vec(0.0f, 90.0f, 0.0f);
    lines.push_back(cross);
  }
  for (int j = 0; j < cStraightTiles; ++j)
    lines.push_back(Obj("Straight_" + std::to_string(10 + j), Vec(0.0f, 0.0f, 550.0f + 100.0f * static_cast<float>(j)),
                        Drawn(linesMesh, paintWhite, false)));
  objects.push_back({{"name", "Markings"}, {"children", lines}});
  objects.push_back(Barriers(concrete));

  json pad = Obj("SkidPad", Vec(-260.0f, 0.0f, 60.0f), Solid(padMesh, skidpad, false));
  pad["children"] = json::array({Obj("Circle", Vec(0.0f, 0.012f, 0.0f), Drawn(ringMesh, paintWhite, false)),
                                 Obj("Inner", Vec(0.0f, 0.012f, 0.0f), Drawn(innerRingMesh, paintYellow, false))});
  objects.push_back(pad);

  objects.push_back(Obj("Slope20", Vec(120.0f, 0.0f, 80.0f), Solid(slope20, concrete)));
  objects.push_back(Obj("Slope30", Vec(150.0f, 0.0f, 80.0f), Solid(slope30, concrete)));
  objects.push_back(Obj("Ramp", Vec(60.0f, 0.0f, 40.0f), Solid(ramp, rampPaint)));
  json wallObject = Obj("Wall", Vec(-40.0f, 0.0f, 220.0f), Solid(wall, concrete));
  wallObject["rotation"] = Vec(0.0f, 20.0f, 0.0f);
  objects.push_back(wallObject);
  json blocks = json::array();
  for (int i = 0; i < 4; ++i) {
    const std::string mesh = gScene.Mesh(MakeBlock(buildingSizes[i], "Block"), "block_" + std::to_string(i));
    const std::string material =
        gScene.Material("block_" + std::to_string(i), {{"MainTexture", Texture("concrete")}, {"TextureScale", tile4},
                                                {"Color", buildingColours[i]}, {"Smoothness", 0.15}});
    blocks.push_back(Obj("Block_" + std::to_string(i), Vec(buildingPos[i][0], 0.0f, buildingPos[i][1]),
                         Solid(mesh, material)));
  }
  objects.push_back({{"name", "Buildings"}, {"children", blocks}});
  objects.push_back(TrafficLight(Vector3(8.5f, 0.0f, 20.0f)));

  // Ground types the wheels will feel: grass counts as "Ground".
  const char* groundTypes[] = {"Sand", "Gravel", "Ground", "Dirt"};
  const float patchPos[][2] = {{-30, 30}, {30, 30}, {-30, 65}, {30, 65}};
  json patches = json::array();
  for (int i = 0; i < 4; ++i) {
    json c = Solid(patchMesh, surfaceMaterial[i], false);
    c.push_back({{"type", "ObjectGroundEntity"}, {"fields", {{"GroundType", groundTypes[i]}}}});
    std::string name = surfaces[i];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    patches.push_back(Obj(name + "Patch", Vec(patchPos[i][0], 0.0f, patchPos[i][1]), c));
  }
  objects.push_back({{"name", "Patches"}, {"children", patches}});

  const std::vector<uint8_t> dominant = DominantLayers(terrain);
  json terrainObject = Obj(
      "Terrain", Vec(-200.0f, 0.02f, 130.0f),
      {{{"type", "TerrainCollider"}, {"fields", {{"Terrain", terrainAsset}}}},
       {{"type", "TerrainRenderer"},
        {"fields",
         {{"Terrain", terrainAsset},
          {"Layers", {Texture("grass"), Texture("dirt"), Texture("sand"), Texture("gravel")}},
          {"LayerTileSize", {4.0, 4.0, 4.0, 4.0}},
          {"Smoothness", 0.1}}}},
       {{"type", "TerrainGroundEntity"},
        {"fields",
         {{"DefaultType", "Ground"},
          {"GroundConfigs",
           {{{"Caption", "Grass"}, {"TextureIndex", 0}, {"GroundType", "Ground"}},
            {{"Caption", "Dirt"}, {"TextureIndex", 1}, {"GroundType", "Dirt"}},
            {{"Caption", "Sand"}, {"TextureIndex", 2}, {"GroundType", "Sand"}},
            {{"Caption", "Gravel"}, {"TextureIndex", 3}, {"GroundType", "Gravel"}}}},
          {"DominateTextures", dominant},
          {"StepX", terrain.Size().x / static_cast<float>(terrain.AlphamapWidth())},
          {"StepZ", terrain.Size().z / static_cast<float>(terrain.AlphamapHeight())}}}}});
  objects.push_back(terrainObject);
  objects.push_back(content::ReplayCameras(TracksideCameraPoints(buildingPos, buildingSizes)));

  // Driving: the game controller binds the player rig to the first car tagged
  // "Player" (the hatchback on the start line) and N cycles through all three;
  // "Respawn" is where a car from the settings would be placed when none is
  // tagged. The cars stand side by side facing +z, 5 m apart.
  // The time-scale read-out the controller shows while the scale is not 1.
  json timeScale = {{"name", "TimeScale"},
                    {"id", 9001},
                    {"components",
                     {{{"type", "LayoutRect"},
                       {"fields",
                        {{"AnchorMin", {0.5, 1.0}}, {"AnchorMax", {0.5, 1.0}}, {"Pivot", {0.5, 1.0}},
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
                     {"components", {{{"type", "GameController"}, {"fields", {{"TimeScaleText", {{"ref", 9001}}}}}}}}});
  // The pause panel (with its replay view), the slow-motion buttons and the ad service.
  objects.push_back({{"name", "LevelShell"}, {"template", "generated/templates/LevelShell.json"}});
  objects.push_back({{"name", "Respawn"}, {"tag", "Respawn"}, {"position", Vec(0, 0, 0)}});
  const struct {
    const char* name;
    const char* model;
    float x;
  } cars[] = {{"Car", "Hatchback", 0.0f}, {"SportsCar", "SportsCar", -5.0f}, {"Suv", "Suv", 5.0f}};
  for (const auto& car : cars) {
    objects.push_back({{"name", car.name},
                       {"tag", "Player"},
                       {"template", std::string("generated/templates/") + car.model + ".json"},
                       {"position", Vec(car.x, 0, 0)}});
  }

  // A motorbike beside the sports car, tagged "Player" so N reaches it.
  objects.push_back({{"name", "Bike"},
                     {"tag", "Player"},
                     {"template", "generated/templates/Bike.json"},
                     {"position", Vec(-10.0f, 0, 0)}});

  // The player on foot: hidden while the game controller's rig drives the
  // hatchback, it steps out beside the driver's door when the player leaves
  // a car (F) and can walk to any car and get in (F while looking at it).
  objects.push_back({{"name", "Character"}, {"template", "generated/templates/Character.json"}, {"position", Vec(-2.5f, 0.9f, -3.0f)}});

  // A trailer parked on its leg 8.5 m behind the hatchback, facing the same
  // way: reverse the hatchback about 4 m and press T to couple it.
  objects.push_back({{"name", "Trailer"}, {"template", "generated/templates/Trailer.json"}, {"position", Vec(0, 0, -8.5f)}});

  // AI: the world without the player's side (rig, HUD, cars, trailer) is the ai_test
  // scene's ground; both scenes get the route and its boost zones.
  json aiWorld = json::array();
  for (const json& o : objects) {
    const std::string name = o.value("name", "");
    if (name != "GameController" && name != "Hud" && name != "LevelShell" && name != "Respawn" && name != "Trailer" &&
        name != "Character" && o.value("tag", "") != "Player")
      aiWorld.push_back(o);
    // Without a player rig the camera stays put: behind the AI grid, looking west along the route.
    if (name == "Main Camera") {
      aiWorld.back()["position"] = Vec(-88.0f, 7.0f, -25.0f);
      aiWorld.back()["rotation"] = Vec(14.0f, -90.0f, 0.0f);
    }
  }
  const std::string raceConfig = "ai/RaceAI.json";
  for (json* scene : {&objects, &aiWorld}) {
    scene->push_back(AiRoute(raceConfig));
    scene->push_back(AiBoostZones());
  }
  // On the test track: a race and a drift car on the route's south straight
  // (heading west, x = -90 west of the start line), and a pursuit car waiting
  // north of building 0, out of sight of the start, until the player comes near.
  const std::string tmpl = "generated/templates/";
  objects.push_back(AiCar("AIRacer", tmpl + "SportsCar.json", -125.0f, -25.0f, -90.0f, "RaceAIControl", raceConfig));
  objects.push_back(AiCar("AIDrifter", tmpl + "Hatchback.json", -140.0f, -25.0f, -90.0f, "DriftAIControl",
                          "ai/DriftAI.json"));
  objects.push_back(AiCar("AIPursuer", tmpl + "Suv.json", 90.0f, 402.0f, 180.0f, "PursuitAIControl",
                          "ai/PursuitAI.json"));
  // ai_test: six race cars on a grid of two columns, 12 m between rows; no player.
  const char* models[] = {"Hatchback", "SportsCar", "Suv"};
  for (int i = 0; i < 6; ++i) {
    const float x = -112.0f - 12.0f * static_cast<float>(i / 2), z = i % 2 ? -22.0f : -28.0f;
    aiWorld.push_back(AiCar("AIRacer" + std::to_string(i + 1), tmpl + models[i % 3] + ".json", x, z, -90.0f,
                            "RaceAIControl", raceConfig));
  }
  gScene.Text("scenes/ai_test.json", json{{"name", "ai_test"}, {"objects", aiWorld}}.dump(1) + "\n");

  gScene.Text("scenes/test_track.json", json{{"name", "test_track"}, {"objects", objects}}.dump(1) + "\n");
  WriteCrossingScene(gScene);
  if (gScene.errors) std::fprintf(stderr, "trackgen: %d errors\n", gScene.errors);
  else std::printf("trackgen: test track written to %s\n", gScene.root.string().c_str());
  return gScene.errors ? 1 : 0;
}
