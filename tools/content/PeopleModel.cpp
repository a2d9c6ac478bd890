#include "tools/content/PeopleModel.h"

#include <cmath>

#include "tools/content/DetMath.h"
#include "tools/content/MeshBuilder.h"

namespace engine::content {

namespace {

constexpr int cSegments = 10;  ///< around every ring
constexpr double cTwoPi = 6.283185307179586;

/// One ring of a loft: half-widths along x and z at height y (m), moved
/// forward by z; `back` colours the half that faces -z (hair round the back of
/// the head), otherwise `color` goes all the way round.
struct Ring {
  float y, rx, rz;
  Color color;
  float z = 0.0f;
  bool hasBack = false;
  Color back{};
};

Vector4 V4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

/// A closed tube through rings of increasing y, capped at both ends, into
/// the builder, with a colour per vertex. `at` moves it in the part's frame.
void Loft(MeshBuilder& mb, std::vector<Vector4>& colors, const std::vector<Ring>& rings, const Vector3& at = Vector3(0.0f)) {
  const uint32_t base = mb.VertexCount();
  for (const Ring& r : rings) {
    for (int k = 0; k < cSegments; ++k) {
      const double a = cTwoPi * k / cSegments;
      const float c = static_cast<float>(DetCos(a)), s = static_cast<float>(DetSin(a));
      const Vector3 p = at + Vector3(r.rx * c, r.y, r.z + r.rz * s);
      mb.AddVertex(p, Vector3(c, 0.0f, s), Vector2(static_cast<float>(k) / cSegments, 0.0f));
      colors.push_back(V4(r.hasBack && s < -0.25f ? r.back : r.color));
    }
  }
  const auto v = [&](size_t ring, int k) { return base + static_cast<uint32_t>(ring * cSegments + (k % cSegments)); };
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    for (int k = 0; k < cSegments; ++k) mb.AddQuad(v(i, k), v(i + 1, k), v(i + 1, k + 1), v(i, k + 1));
  const Ring& lo = rings.front();
  const Ring& hi = rings.back();
  const uint32_t bottom = mb.AddVertex(at + Vector3(0.0f, lo.y, lo.z), Vector3(0, -1, 0), Vector2(0.5f, 0.0f));
  colors.push_back(V4(lo.color));
  const uint32_t top = mb.AddVertex(at + Vector3(0.0f, hi.y, hi.z), Vector3(0, 1, 0), Vector2(0.5f, 1.0f));
  colors.push_back(V4(hi.color));
  const size_t last = rings.size() - 1;
  for (int k = 0; k < cSegments; ++k) {
    mb.AddTriangle(bottom, v(0, k), v(0, k + 1));
    mb.AddTriangle(top, v(last, k + 1), v(last, k));
  }
}

/// A box between two corners (m) in one colour: shoes.
void Block(MeshBuilder& mb, std::vector<Vector4>& colors, const Vector3& lo, const Vector3& hi, const Color& color) {
  const Vector3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
                        {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  // Faces as corner quads listed clockwise seen from outside, with their normals.
  const int faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 5, 6, 2}};
  const Vector3 normals[6] = {{0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    uint32_t idx[4];
    for (int i = 0; i < 4; ++i) {
      idx[i] = mb.AddVertex(c[faces[f][i]], normals[f], Vector2(0.0f));
      colors.push_back(V4(color));
    }
    mb.AddQuad(idx[0], idx[1], idx[2], idx[3]);
  }
}

MeshData Finish(MeshBuilder& mb, const std::vector<Vector4>& colors, const std::string& name) {
  MeshData mesh = mb.Build(name, true);
  mesh.SetColors(colors);
  return mesh;
}

}  // namespace

PersonModel GeneratePerson(const PersonParams& p) {
  const float s = p.height / 1.75f;
  const float g = p.girth;
  const Color& skin = p.skin;
  const Color& shirt = p.shirt;
  const Color& legs = p.trousers;
  PersonModel model;
  model.height = p.height;
  auto part = [&](const char* name, const char* parent, Vector3 at) -> PersonPart& {
    PersonPart& pp = model.parts.emplace_back();
    pp.name = name;
    pp.parent = parent;
    pp.position = at;
    return pp;
  };
  const float eps = 0.004f;  // a colour edge: two rings this far apart

  {  // Hips: the pelvis in the trousers (or a skirt flaring to the knees).
    PersonPart& hips = part("Hips", "", Vector3(0.0f, 0.96f * s, 0.0f));
    MeshBuilder mb;
    std::vector<Vector4> col;
    std::vector<Ring> rings;
    if (p.skirt) rings.push_back({-0.44f * s, 0.21f * g, 0.17f * g, legs});
    rings.push_back({-0.10f * s, 0.15f * g, 0.105f * g, legs});
    rings.push_back({-0.02f * s, 0.165f * g, 0.11f * g, legs});
    rings.push_back({0.06f * s, 0.158f * g, 0.105f * g, legs});
    rings.push_back({0.10f * s, 0.148f * g, 0.10f * g, legs});
    Loft(mb, col, rings);
    hips.mesh = Finish(mb, col, "Hips");
    hips.capsuleRadius = 0.12f * g;
    hips.capsuleHeight = std::max(0.26f * s, 2.0f * hips.capsuleRadius + 0.01f);
    hips.capsuleCenter = Vector3(0.0f, 0.0f, 0.0f);
  }
  {  // Chest: waist to shoulders in the shirt, then the neck.
    PersonPart& chest = part("Chest", "Hips", Vector3(0.0f, 0.08f * s, 0.0f));
    MeshBuilder mb;
    std::vector<Vector4> col;
    Loft(mb, col,
         {{0.0f, 0.145f * g, 0.10f * g, shirt},
          {0.12f * s, 0.15f * g, 0.108f * g, shirt, 0.005f},
          {0.27f * s, 0.175f * g, 0.122f * g, shirt, 0.012f},
          {0.37f * s, 0.188f * g, 0.115f * g, shirt, 0.006f},
          {0.43f * s, 0.16f * g, 0.095f * g, shirt},
          {0.455f * s, 0.07f * g, 0.065f * g, shirt},
          {0.455f * s + eps, 0.052f, 0.05f, skin},
          {0.50f * s, 0.048f, 0.047f, skin}});
    chest.mesh = Finish(mb, col, "Chest");
    chest.capsuleRadius = 0.135f * g;
    chest.capsuleHeight = 0.44f * s;
    chest.capsuleCenter = Vector3(0.0f, 0.23f * s, 0.0f);
    chest.twist = 20.0f;
    chest.swingForward = 25.0f;
    chest.swingSide = 15.0f;
  }
  {  // Head: jaw, face and a cap of hair that also covers the back.
    PersonPart& head = part("Head", "Chest", Vector3(0.0f, 0.50f * s, 0.0f));
    MeshBuilder mb;
    std::vector<Vector4> col;
    const Color& hair = p.hair;
    Loft(mb, col,
         {{0.0f, 0.045f, 0.045f, skin},
          {0.03f, 0.068f, 0.075f, skin, 0.012f},
          {0.075f, 0.092f, 0.102f, skin, 0.006f, true, hair},
          {0.135f, 0.098f, 0.108f, skin, 0.004f, true, hair},
          {0.15f, 0.1f, 0.11f, hair},
          {0.195f, 0.09f, 0.10f, hair, -0.004f},
          {0.225f, 0.052f, 0.058f, hair, -0.006f},
          {0.235f, 0.012f, 0.012f, hair}});
    // The nose, so the face has a front.
    Block(mb, col, Vector3(-0.012f, 0.085f, 0.095f), Vector3(0.012f, 0.115f, 0.125f), skin);
    head.mesh = Finish(mb, col, "Head");
    head.capsuleRadius = 0.105f;
    head.capsuleHeight = 0.25f;
    head.capsuleCenter = Vector3(0.0f, 0.12f, 0.0f);
    head.twist = 40.0f;
    head.swingForward = 30.0f;
    head.swingSide = 20.0f;
  }
  for (int side = 0; side < 2; ++side) {
    const bool left = side == 0;
    const float x = left ? -1.0f : 1.0f;
    const std::string sfx = left ? "L" : "R";
    {  // Upper arm: hangs from the shoulder; short sleeves end above the elbow.
      PersonPart& arm = part("", "Chest", Vector3(x * (0.185f * g + 0.025f), 0.40f * s, 0.0f));
      arm.name = "UpperArm" + sfx;
      MeshBuilder mb;
      std::vector<Vector4> col;
      const Color& lower = p.longSleeves ? shirt : skin;
      Loft(mb, col,
           {{-0.30f * s, 0.04f * g, 0.042f * g, lower},
            {-0.16f * s, 0.046f * g, 0.048f * g, lower},
            {-0.16f * s + eps, 0.056f * g, 0.058f * g, shirt},
            {-0.03f * s, 0.06f * g, 0.06f * g, shirt},
            {0.035f, 0.045f * g, 0.045f * g, shirt}});
      arm.mesh = Finish(mb, col, arm.name);
      arm.capsuleRadius = 0.05f * g;
      arm.capsuleHeight = 0.32f * s;
      arm.capsuleCenter = Vector3(0.0f, -0.14f * s, 0.0f);
      arm.twist = 30.0f;
      arm.swingForward = 80.0f;
      arm.swingSide = 60.0f;
    }
    {  // Forearm and hand: no body of its own, it rides on the upper arm's.
      PersonPart& fore = part("", ("UpperArm" + sfx).c_str(), Vector3(0.0f, -0.30f * s, 0.0f));
      fore.name = "Forearm" + sfx;
      fore.body = false;
      MeshBuilder mb;
      std::vector<Vector4> col;
      const Color& sleeve = p.longSleeves ? shirt : skin;
      Loft(mb, col,
           {{-0.30f * s, 0.018f, 0.03f, skin},
            {-0.26f * s, 0.03f, 0.045f, skin},
            {-0.22f * s, 0.028f, 0.035f, skin},
            {-0.20f * s, 0.03f * g, 0.032f * g, sleeve},
            {-0.08f * s, 0.038f * g, 0.04f * g, sleeve},
            {0.02f, 0.04f * g, 0.042f * g, sleeve}});
      fore.mesh = Finish(mb, col, fore.name);
    }
    {  // Thigh: from the hip joint to the knee.
      PersonPart& thigh = part("", "Hips", Vector3(x * 0.09f * g, -0.05f * s, 0.0f));
      thigh.name = "Thigh" + sfx;
      MeshBuilder mb;
      std::vector<Vector4> col;
      const Color& c = p.skirt ? skin : legs;
      Loft(mb, col,
           {{-0.46f * s, 0.05f * g, 0.052f * g, c},
            {-0.30f * s, 0.062f * g, 0.066f * g, c, 0.005f},
            {-0.06f * s, 0.08f * g, 0.085f * g, c},
            {0.04f, 0.07f * g, 0.075f * g, c}});
      thigh.mesh = Finish(mb, col, thigh.name);
      thigh.capsuleRadius = 0.07f * g;
      thigh.capsuleHeight = 0.44f * s;
      thigh.capsuleCenter = Vector3(0.0f, -0.23f * s, 0.0f);
      thigh.twist = 15.0f;
      thigh.swingForward = 60.0f;
      thigh.swingSide = 25.0f;
    }
    {  // Shin and shoe.
      PersonPart& shin = part("", ("Thigh" + sfx).c_str(), Vector3(0.0f, -0.45f * s, 0.0f));
      shin.name = "Shin" + sfx;
      MeshBuilder mb;
      std::vector<Vector4> col;
      const Color& c = p.skirt ? skin : legs;
      Loft(mb, col,
           {{-0.42f * s, 0.038f * g, 0.04f * g, c},
            {-0.28f * s, 0.046f * g, 0.055f * g, c, -0.005f},
            {-0.08f * s, 0.05f * g, 0.055f * g, c},
            {0.03f, 0.052f * g, 0.056f * g, c}});
      Block(mb, col, Vector3(-0.048f, -0.475f * s, -0.06f), Vector3(0.048f, -0.40f * s, 0.16f), p.shoes);
      shin.mesh = Finish(mb, col, shin.name);
      shin.capsuleRadius = 0.05f * g;
      shin.capsuleHeight = 0.44f * s;
      shin.capsuleCenter = Vector3(0.0f, -0.24f * s, 0.0f);
      shin.twist = 5.0f;
      shin.swingForward = 70.0f;
      shin.swingSide = 5.0f;
    }
  }
  return model;
}

std::string PartPath(const PersonModel& model, const std::string& part) {
  for (const PersonPart& p : model.parts) {
    if (p.name != part) continue;
    return p.parent.empty() ? p.name : PartPath(model, p.parent) + "/" + p.name;
  }
  return part;
}

PersonClip WalkClip() {
  // One stride of both legs: 1.05 s at 1.35 m/s is 0.71 m a step. Phase 0 is
  // the left heel striking: left thigh forward, right arm forward.
  const float pi = 3.14159265f;
  PersonClip c{"Walk", 1.05f, {}};
  auto& ch = c.channels;
  ch.push_back({"Hips/ThighL", false, 0, 0.0f, -24.0f, 0.0f});
  ch.push_back({"Hips/ThighR", false, 0, 0.0f, 24.0f, 0.0f});
  // Knees bend most while the leg swings through (3/4 of the cycle for the left).
  ch.push_back({"Hips/ThighL/ShinL", false, 0, 25.0f, 22.0f, -0.5f * pi});
  ch.push_back({"Hips/ThighR/ShinR", false, 0, 25.0f, 22.0f, 0.5f * pi});
  ch.push_back({"Hips/Chest/UpperArmL", false, 0, 0.0f, 18.0f, 0.0f});
  ch.push_back({"Hips/Chest/UpperArmR", false, 0, 0.0f, -18.0f, 0.0f});
  ch.push_back({"Hips/Chest/UpperArmL", false, 2, -6.0f, 0.0f, 0.0f});
  ch.push_back({"Hips/Chest/UpperArmR", false, 2, 6.0f, 0.0f, 0.0f});
  ch.push_back({"Hips/Chest/UpperArmL/ForearmL", false, 0, -20.0f, 10.0f, 0.0f});
  ch.push_back({"Hips/Chest/UpperArmR/ForearmR", false, 0, -20.0f, -10.0f, 0.0f});
  // The body bobs twice a stride, lowest as each heel strikes; the pelvis
  // turns with the leading leg and the chest against it.
  ch.push_back({"Hips", true, 1, 0.0f, -0.02f, 0.0f, 2});
  ch.push_back({"Hips", false, 1, 0.0f, 6.0f, 0.0f});
  ch.push_back({"Hips/Chest", false, 1, 0.0f, -9.0f, 0.0f});
  ch.push_back({"Hips/Chest", false, 0, 4.0f, 0.0f, 0.0f});
  ch.push_back({"Hips/Chest/Head", false, 1, 0.0f, 4.0f, 0.0f});
  ch.push_back({"Hips/Chest/Head", false, 0, -3.0f, 0.0f, 0.0f});
  return c;
}

PersonClip IdleClip() {
  const float pi = 3.14159265f;
  PersonClip c{"Idle", 4.0f, {}};
  auto& ch = c.channels;
  ch.push_back({"Hips/Chest", false, 0, 0.0f, 1.5f, 0.0f});  // breathing
  ch.push_back({"Hips/Chest/UpperArmL", false, 2, -5.0f, 0.0f, 0.0f});
  ch.push_back({"Hips/Chest/UpperArmR", false, 2, 5.0f, 0.0f, 0.0f});
  ch.push_back({"Hips/Chest/UpperArmL/ForearmL", false, 0, -10.0f, 0.0f, 0.0f});
  ch.push_back({"Hips/Chest/UpperArmR/ForearmR", false, 0, -10.0f, 0.0f, 0.0f});
  ch.push_back({"Hips/Chest/Head", false, 1, 0.0f, 10.0f, 0.5f * pi});  // looking round
  ch.push_back({"Hips/Chest/Head", false, 0, -2.0f, 0.0f, 0.0f});
  return c;
}

}  // namespace engine::content
