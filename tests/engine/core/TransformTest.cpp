// World poses read through the transform cache after every kind of edit that
// can leave a cached value stale: each case reads the whole chain first (so
// every cache is filled), edits, and compares every world getter with the
// chain recomputed from the local values.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Instantiate.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

// Recurses up to the root and composes translation, rotation and scale from local values alone,
// with the parent on the left. It calls no world getter, so a stale cache cannot leak into the
// reference the tests compare against.
Matrix4 ChainMatrix(const Transform& t) {
  Matrix4 local = glm::translate(Matrix4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
                  glm::scale(Matrix4(1.0f), t.LocalScale());
  return t.Parent() ? ChainMatrix(*t.Parent()) * local : local;
}

// Normalizes at each level below the root, so rounding does not build up along the chain.
Quaternion ChainRotation(const Transform& t) {
  return t.Parent() ? glm::normalize(ChainRotation(*t.Parent()) * t.LocalRotation()) : t.LocalRotation();
}

// Multiplies scales component by component and ignores rotation. For mid as built below, (2, 1,
// 0.5) times (1, 3, 1) gives (2, 3, 0.5).
Vector3 ChainScale(const Transform& t) { return t.Parent() ? ChainScale(*t.Parent()) * t.LocalScale() : t.LocalScale(); }

// The results are dropped because the calls matter only for filling the caches. A getter missing
// here might have nothing cached before the edit, so its staleness could go untested.
void ReadAll(const Transform& t) {
  (void)t.Position();
  (void)t.Rotation();
  (void)t.LossyScale();
  (void)t.LocalToWorldMatrix();
  (void)t.WorldToLocalMatrix();
}

void ExpectNear(const Vector3& got, const Vector3& want, const char* what, const char* edit) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " after " << edit;
}

void ExpectMatchesChain(const Transform& t, const char* edit) {
  const Matrix4 m = ChainMatrix(t);
  const Matrix4 got = t.LocalToWorldMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], m[c][r], 1e-4f) << t.Name() << " matrix after " << edit;
  // glm stores matrices by column, so column 3 holds the translation.
  ExpectNear(t.Position(), Vector3(m[3]), "position", edit);
  const Quaternion q = ChainRotation(t);
  // A quaternion and its negative are the same rotation, so the sign of the dot product is dropped
  // before comparing with 1.
  EXPECT_NEAR(std::fabs(glm::dot(t.Rotation(), q)), 1.0f, 1e-5f) << t.Name() << " rotation after " << edit;
  ExpectNear(t.LossyScale(), ChainScale(t), "scale", edit);
  const Vector3 p(3.0f, -1.0f, 2.0f);
  // Sends a point out through the reference matrix and expects the transform's own inverse to
  // bring it back, so no inverse has to be computed here.
  ExpectNear(t.InverseTransformPoint(Vector3(m * Vector4(p, 1.0f))), p, "inverse point", edit);
  ExpectNear(t.TransformDirection(Vector3(0, 0, 1)), q * Vector3(0, 0, 1), "forward", edit);
}

// The pointers refer to objects in the scene of rt, so they must not be used after this struct is
// gone.
struct Chain {
  Runtime rt;
  Transform* root;
  Transform* mid;
  Transform* leaf;
  Transform* other;
  Chain() {
    Scene& s = rt.ActiveScene();
    root = &s.CreateObject("Root").GetTransform();
    mid = &s.CreateObject("Mid").GetTransform();
    leaf = &s.CreateObject("Leaf").GetTransform();
    other = &s.CreateObject("Other").GetTransform();
    mid->SetParent(root, false);
    leaf->SetParent(mid, false);
    root->SetLocalPosition(Vector3(1, 2, 3));
    root->SetLocalEulerAngles(Vector3(10, 20, 30));
    // An uneven scale above rotated children shears leaf's world matrix, so the matrix cannot be
    // rebuilt from world position, rotation and scale alone.
    root->SetLocalScale(Vector3(2, 1, 0.5f));
    mid->SetLocalPosition(Vector3(0, 1, 4));
    mid->SetLocalEulerAngles(Vector3(0, 90, 0));
    mid->SetLocalScale(Vector3(1, 3, 1));
    leaf->SetLocalPosition(Vector3(0.5f, 0, -2));
    leaf->SetLocalEulerAngles(Vector3(-30, 0, 15));
    other->SetLocalPosition(Vector3(-5, 0, 7));
    other->SetLocalEulerAngles(Vector3(0, -45, 0));
  }
};

TEST(TransformCache, WorldValuesFollowEveryEdit) {
  struct Case {
    const char* edit;
    std::function<void(Chain&)> apply;
  };
  const Case cases[] = {
      {"root position write", [](Chain& c) { c.root->SetPosition(Vector3(9, -1, 4)); }},
      {"root turn in world space", [](Chain& c) { c.root->Rotate(Vector3(0, 1, 0), 37.0f, Space::World); }},
      {"mid scale change", [](Chain& c) { c.mid->SetLocalScale(Vector3(0.5f, 2, 4)); }},
      {"mid world pose write", [](Chain& c) { c.mid->SetPositionAndRotation(Vector3(2, 2, 2), math::Euler(Vector3(5, 6, 7))); }},
      {"mid re-parented, world pose kept", [](Chain& c) { c.mid->SetParent(c.other); }},
      {"mid re-parented, local pose kept", [](Chain& c) { c.mid->SetParent(c.other, false); }},
      {"leaf made a root", [](Chain& c) { c.leaf->SetParent(nullptr); }},
      {"leaf written, mid read, root written",
       [](Chain& c) {
         // Only mid is read after this write, so leaf may still be out of date when the root
         // changes.
         c.leaf->SetLocalPosition(Vector3(1, 1, 1));
         ReadAll(*c.mid);
         c.root->SetLocalPosition(Vector3(0, 5, 0));
       }},
      {"root written twice, leaf read between",
       [](Chain& c) {
         c.root->Translate(Vector3(0, 0, 3));
         ReadAll(*c.leaf);
         // The read of leaf has refilled the caches since the first write, so this second write
         // has to invalidate them again.
         c.root->SetLocalRotation(math::Euler(Vector3(0, 0, 80)));
       }},
      {"mid destroyed",
       [](Chain& c) {
         c.rt.Destroy(c.mid->Owner());
         c.rt.FlushDestruction();
       }},
  };
  for (const Case& k : cases) {
    // A new chain for each case keeps one edit from affecting the next.
    Chain c;
    for (Transform* t : {c.root, c.mid, c.leaf, c.other}) ReadAll(*t);
    k.apply(c);
    for (Transform* t : {c.root, c.mid, c.leaf}) ExpectMatchesChain(*t, k.edit);
  }
}

TEST(TransformCache, ACopyStartsFromItsOwnChain) {
  Chain c;
  // Fills the source's caches before copying, so a copy that took them over would report the
  // original's place.
  ReadAll(*c.leaf);
  SceneObject* copy = Instantiate(c.root->Owner(), c.other);
  Transform* copyLeaf = copy->GetTransform().Find("Mid/Leaf");
  ASSERT_NE(copyLeaf, nullptr);
  ExpectMatchesChain(*copyLeaf, "copying the chain under another parent");
  // The check above has just read the copy, so this change must reach a filled cache three levels
  // further down.
  c.other->SetLocalScale(Vector3(1, 2, 1));
  ExpectMatchesChain(*copyLeaf, "scaling the copy's new parent");
}

}  // namespace
