#pragma once
/*
 * Low-poly people for the crowd: a body of eleven parts (hips, chest, head,
 * upper arms, forearms, thighs, shins) built from lofted rings with their
 * colours in the vertex colours (skin, shirt, trousers, shoes, hair), so every
 * person shares one white material. Each part's mesh is in its own frame,
 * whose origin is the joint it turns about (the hip joint for a thigh, the
 * neck for the head), with the limb hanging along -y and the face towards +z.
 * Parts that carry a ragdoll body say so and give the capsule that stands for
 * them and the swing and twist their joint allows; forearms ride on the
 * upper arms' bodies.
 *
 * Also the walk and idle clips for these parts (additive, so one controller
 * serves every build). Used by contentgen for the pedestrian templates; the
 * on-foot character may build its body from the same parts.
 */
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace engine::content {

struct PersonParams {
  float height = 1.75f;  ///< m, soles to crown
  float girth = 1.0f;    ///< widths and depths x this (0.8 slim .. 1.3 heavy)
  Color skin{0.85f, 0.67f, 0.53f, 1.0f};
  Color hair{0.20f, 0.13f, 0.08f, 1.0f};
  Color shirt{0.25f, 0.40f, 0.70f, 1.0f};
  Color trousers{0.18f, 0.18f, 0.22f, 1.0f};
  Color shoes{0.10f, 0.08f, 0.07f, 1.0f};
  bool longSleeves = false;
  bool skirt = false;  ///< hips and thighs in the trousers colour down to the knee, bare shins
};

struct PersonPart {
  std::string name;    ///< "Hips", "Chest", "Head", "UpperArmL", "ForearmL", "ThighL", "ShinL", ...
  std::string parent;  ///< "" for the hips (child of the person's root)
  Vector3 position{0.0f};  ///< joint, in the parent part's frame (the root's for the hips), m
  MeshData mesh;
  bool body = true;  ///< carries a ragdoll rigid body and capsule
  // Capsule in the part's frame (m): along y.
  float capsuleRadius = 0.05f;
  float capsuleHeight = 0.3f;
  Vector3 capsuleCenter{0.0f};
  // Joint to the parent's body (degrees): twist about the bone, swing either side.
  float twist = 20.0f;
  float swingForward = 30.0f;  ///< about the part's x axis
  float swingSide = 30.0f;     ///< about the part's z axis
};

struct PersonModel {
  std::vector<PersonPart> parts;  ///< parents before children
  float height = 1.75f;
};

PersonModel GeneratePerson(const PersonParams& params);

/// One animation channel: an Euler-degree rotation (or position offset, m) of
/// a part, as a function sampled over the clip.
struct ClipChannel {
  std::string path;      ///< "Hips/Chest/UpperArmL" below the person's root
  bool position = false;  ///< position offset instead of rotation
  int axis = 0;           ///< 0 x, 1 y, 2 z
  float mean = 0.0f, amplitude = 0.0f, phase = 0.0f;  ///< mean + amplitude * cos(harmonic * 2 pi t / length - phase)
  int harmonic = 1;
};

struct PersonClip {
  std::string name;
  float length = 1.0f;  ///< s
  std::vector<ClipChannel> channels;
};

/// The walk cycle (authored for cWalkClipSpeed) and the idle breathing and looking round.
inline constexpr float cWalkClipSpeed = 1.35f;  ///< m/s at which the walk clip's feet do not slide
PersonClip WalkClip();
PersonClip IdleClip();
/// Full path of a part below the root ("Hips/Chest/Head").
std::string PartPath(const PersonModel& model, const std::string& part);

}  // namespace engine::content
