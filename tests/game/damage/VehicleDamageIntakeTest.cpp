// The damage controller's start-up (what it gathers, what it ignores), its
// collision intake (the strength gate, contacts, mass factor, impulse force)
// and the bounded queue drained a few records per fixed step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DamageRig.h"
#include "engine/core/Log.h"
#include "game/damage/MoveableDO.h"

using engine::Vector3;
using Rovan::DamageData;
using Rovan::VehicleDamageController;

namespace rovan_test {
namespace {

// These tests drive the damage controller from outside and check what it gathers, queues and
// applies. Rig builds a vehicle and runs a callback in which a test adds objects or changes
// settings for start-up to see. Damage then enters either through CheckCollision with a Report,
// which passes the strength gate, or through AddDamageToQueue with a ready record, which does not.
// A beginning collision (stay false) is worked off inside the call, while a continuing one (stay
// true) waits in the queue until Step, so tests that inspect records mostly pass true and read
// them with Queued. Applied dents show up as a changed Version of the front panel's mesh.
class DamageIntakeTest : public DamageRigTest {
 protected:
  /// A collision report: count contacts on the front panel (0.1 m apart along
  /// x, normal -z into the rig), the given relative velocity and impulse.
  engine::Collision Report(int count, const Vector3& relativeVelocity, const Vector3& impulse = Vector3(0.0f),
                           engine::RigidBody* other = nullptr) {
    // Each call replaces the fixture's list, so a test comparing against contacts sees the points
    // of its latest report. A count of 3 gives points at x = 0, 0.1 and 0.2, all at z = 1.
    contacts.clear();
    for (int i = 0; i < count; ++i)
      contacts.push_back({Vector3(0.1f * static_cast<float>(i), 0.0f, 1.0f), Vector3(0, 0, -1), 0.0f});
    engine::Collision c;
    c.rigidBody = other;
    c.contacts = contacts;
    c.relativeVelocity = relativeVelocity;
    c.impulse = impulse;
    return c;
  }
  /// The queued records, oldest first (drains the queue through copies).
  static std::vector<DamageData> Queued(const VehicleDamageController& dc) {
    // Dequeuing from a copy leaves the controller's own records waiting, so a later Step still
    // applies them.
    Rovan::DamageDataQueue copy = dc.DamageQueue();
    std::vector<DamageData> out;
    while (!copy.Empty()) out.push_back(copy.Dequeue());
    return out;
  }
  // Contact points of the latest Report, kept after the call so that record i can be compared with
  // contact i.
  std::vector<engine::ContactPoint> contacts;
};

TEST_F(DamageIntakeTest, StartUpGathersMeshesPartsAndTheCentreAndHonoursTheIgnoreLists) {
  engine::SceneObject *ignored = nullptr, *below = nullptr, *skipped = nullptr, *unreadable = nullptr,
                      *shared = nullptr, *ignoredCollider = nullptr, *hull = nullptr, *off = nullptr;
  Rovan::DamageableObject* part = nullptr;
  Rovan::MoveableDO *wheel = nullptr, *offWheel = nullptr;
  // The lists and objects have to be in place when start-up gathers them, so they are set in the
  // callback and not on the returned controller.
  VehicleDamageController& dc = Rig([&](VehicleDamageController& c) {
    engine::SceneObject& r = c.Owner();
    // An ignore object keeps its own mesh deformable; what lies below it is not.
    ignored = &MeshObject("Ignored", r, Vector3(0, 3, 0), Grid(1.0f, 3));
    below = &MeshObject("Below", *ignored, Vector3(0, 1, 0), Grid(1.0f, 3));
    c.IgnoreFindInChildsMeshesAndColliders.emplace_back(ignored);
    skipped = &MeshObject("Skipped", r, Vector3(0, -3, 0), Grid(1.0f, 3));
    c.IgnoreDeformMeshes.emplace_back(skipped->GetComponent<engine::MeshFilter>());
    unreadable = &MeshObject("Unreadable", r, Vector3(0, -3, 0), Grid(1.0f, 3));
    // Deforming needs the vertex data, so a mesh that cannot be read has to be passed over; it is
    // missing from the expected names below.
    MeshOf(*unreadable).SetReadable(false);
    // A mesh with its own collider, and a collider without a visual.
    shared = &MeshObject("Shared", r, Vector3(2, 0, 0), Grid(1.0f, 3, 0.2f));
    shared->AddComponent<engine::MeshCollider>().SetConvex(true);
    // A listed collider is neither given the visual's copy nor taken on its own.
    ignoredCollider = &MeshObject("IgnoredCollider", r, Vector3(-2, 0, 0), Grid(1.0f, 3, 0.2f));
    auto& listed = ignoredCollider->AddComponent<engine::MeshCollider>();
    listed.SetConvex(true);
    c.IgnoreDeformColliders.emplace_back(&listed);
    hull = &Object("Hull", &r);
    auto& hullCollider = hull->AddComponent<engine::MeshCollider>();
    hullCollider.SetConvex(true);
    auto source = std::make_shared<engine::PhysicsMeshSource>();
    // A tetrahedron: four corners and four triangles. Its corners sum to (1, 1, 1), which is its
    // share in the expected centre further down.
    source->positions = {Vector3(0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    source->indices = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
    hullCollider.SetMesh(source);
    // Inactive: its mesh is not deformed, its movable part is still pushed.
    off = &MeshObject("Off", r, Vector3(0, 0, 3), Grid(1.0f, 3));
    offWheel = &Part<Rovan::MoveableDO>("OffWheel", *off, Vector3(0));
    off->SetActive(false);
    part = &Part("Part", r, Vector3(0, 0, 1));
    wheel = &Part<Rovan::MoveableDO>("Wheel", r, Vector3(1, 0, 1));
  });
  ASSERT_TRUE(dc.IsStarted());
  EXPECT_EQ(dc.TR(), &dc.GetTransform());
  EXPECT_EQ(dc.RB(), dc.GetComponent<engine::RigidBody>());

  std::vector<std::string> names;
  for (const Rovan::DamageMeshData& m : dc.DamageableMeshes()) names.push_back(m.Transform->Owner().Name());
  // Objects appear in the order they were created, and the checks below rely on it: index 3 is
  // Shared, 4 is IgnoredCollider, 5 is Hull. Below, Skipped, Unreadable and Off are absent, each
  // for a different reason.
  EXPECT_EQ(names, (std::vector<std::string>{"Front", "Back", "Ignored", "Shared", "IgnoredCollider", "Hull"}));
  const auto meshes = dc.DamageableMeshes();
  // The visual with a collider: the collider now uses the vehicle's copy of the instance.
  EXPECT_EQ(meshes[3].Mesh.Get(), &MeshOf(*shared));
  EXPECT_TRUE(shared->GetComponent<engine::MeshFilter>()->HasInstance());
  ASSERT_NE(meshes[3].ColliderMesh, nullptr);
  EXPECT_EQ(shared->GetComponent<engine::MeshCollider>()->Mesh().get(), meshes[3].ColliderMesh.get());
  // Being listed only removes the collider from the record; the visual of the same object is still
  // deformable, and the collider is left without a mesh.
  EXPECT_TRUE(meshes[4].Collider.IsEmpty());
  EXPECT_EQ(ignoredCollider->GetComponent<engine::MeshCollider>()->Mesh(), nullptr);
  // The collider-only mesh keeps its shared mesh until it is dented.
  EXPECT_TRUE(meshes[5].Mesh.IsEmpty());
  EXPECT_NE(hull->GetComponent<engine::MeshCollider>()->Mesh().get(), meshes[5].ColliderMesh.get());
  // The corners can be read although the record does not own them yet.
  EXPECT_EQ(meshes[5].Positions().size(), 4u);
  EXPECT_FALSE(meshes[5].Owned());
  // No instance means that no mesh copy was made for an object that start-up passed over.
  EXPECT_FALSE(below->GetComponent<engine::MeshFilter>()->HasInstance());
  EXPECT_FALSE(skipped->GetComponent<engine::MeshFilter>()->HasInstance());

  // The two lists treat inactive objects differently: offWheel is left out of the damageable parts
  // but stays in the movable ones, where it comes first because it was created before wheel.
  ASSERT_EQ(dc.DamageableObjects().size(), 2u);
  EXPECT_EQ(dc.DamageableObjects()[0].DamageableObject.Get(), part);
  EXPECT_EQ(dc.DamageableObjects()[1].DamageableObject.Get(), wheel);
  ASSERT_EQ(dc.MoveObjects().size(), 2u);
  EXPECT_EQ(dc.MoveObjects()[0].Get(), offWheel);
  EXPECT_EQ(dc.MoveObjects()[1].Get(), wheel);

  // Mean of every vertex plus its object's local position: the panels (289
  // each) balance at the origin; Ignored (9 at y = 3), Shared and
  // IgnoredCollider (18 each at x = +-2, half of them at z = -0.2) and Hull
  // (mean (0.25, 0.25, 0.25) of 4) pull it.
  const float n = 289.0f * 2 + 9 + 18 + 18 + 4;
  // Sums over the vertices: Ignored gives 9 * 3 = 27 in y, the x shares of Shared and
  // IgnoredCollider (+36 and -36) cancel, and their 18 rear vertices give 18 * -0.2 = -3.6 in z.
  // With n = 627 the centre is about (0.0016, 0.0447, -0.0041).
  const Vector3 expected = (Vector3(0, 27, 0) + Vector3(0, 0, -3.6f) + Vector3(1, 1, 1)) / n;
  EXPECT_NEAR(dc.LocalCenterPoint().x, expected.x, 1e-5f);
  EXPECT_NEAR(dc.LocalCenterPoint().y, expected.y, 1e-5f);
  EXPECT_NEAR(dc.LocalCenterPoint().z, expected.z, 1e-5f);
}

TEST_F(DamageIntakeTest, WithoutDeformableMeshesItLogsOnceAndStillDamagesParts) {
  // The capture has to exist before Rig, because the error is logged during start-up.
  engine::LogCapture log;
  Rovan::DamageableObject* part = nullptr;
  VehicleDamageController& dc = Rig([&](VehicleDamageController& c) { part = &Part("Part", c.Owner(), Vector3(0, 0, 1)); },
                                    false);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, VehicleDamageController::cNoMeshesError), 1);
  EXPECT_TRUE(dc.DamageableMeshes().empty());
  EXPECT_EQ(dc.LocalCenterPoint(), Vector3(0.0f));
  // The hit lands exactly where the part sits, so its health must drop even though there is no
  // mesh to dent.
  dc.AddDamageToQueue(Hit(Vector3(0, 0, 1), Vector3(0, 0, -20), Vector3(0, 0, -1)));
  Step();
  EXPECT_LT(part->Health, 100.0f);
}

TEST_F(DamageIntakeTest, TheStrengthGateDecidesWhatIsQueuedAndWhichForceARecordCarries) {
  struct Case {
    const char* name;
    bool stay;
    float speed, impulse, damageFactor;
    bool accepted;
    Vector3 force;  // of the first record, when accepted
  };
  // The gate compares strength times DamageFactor with 1: 1.9 * 0.5 = 0.95 is refused, 2.1 * 0.5 =
  // 1.05 passes. The factor does not scale the stored force, which stays 2.1. The impulse counts
  // only for continuing contacts, where the stronger of the two wins: 3000 N s becomes 3.0 and
  // beats 0.5 m/s, 1000 becomes 1.0 and loses to 2.0 m/s, and 90000 would be 90 but is capped at
  // 35.
  const Case cases[] = {
      {"beginning at 0.9 m/s", false, 0.9f, 0.0f, 1.0f, false, {}},
      {"beginning at 1.1 m/s", false, 1.1f, 0.0f, 1.0f, true, {0, 0, -1.1f}},
      {"beginning with a large impulse but slow", false, 0.5f, 3000.0f, 1.0f, false, {}},
      {"continuing, slow but a 3000 N s impulse", true, 0.5f, 3000.0f, 1.0f, true, {0, 0, -3.0f}},
      {"continuing, faster than the impulse", true, 2.0f, 1000.0f, 1.0f, true, {0, 0, -2.0f}},
      {"continuing, the impulse is capped", true, 0.5f, 90000.0f, 1.0f, true, {0, 0, -35.0f}},
      {"1.9 m/s with DamageFactor 0.5", false, 1.9f, 0.0f, 0.5f, false, {}},
      {"2.1 m/s with DamageFactor 0.5", false, 2.1f, 0.0f, 0.5f, true, {0, 0, -2.1f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<DamageData> applied;
    VehicleDamageController& dc = Rig([&](VehicleDamageController& c) { c.DamageFactor = k.damageFactor; });
    // A beginning collision has left the queue by the time CheckCollision returns, so its record
    // can only be caught through this event.
    dc.OnDamageAction.Add([&](DamageData d) { applied.push_back(d); });
    const uint64_t version = MeshOf(*front).Version();
    dc.CheckCollision(Report(1, Vector3(0, 0, -k.speed), Vector3(0, 0, -k.impulse)), k.stay);
    const std::vector<DamageData> queued = Queued(dc);
    // A refused collision must leave no trace: nothing waiting, nothing applied and no mesh
    // change.
    if (!k.accepted) {
      EXPECT_TRUE(queued.empty());
      EXPECT_TRUE(applied.empty());
      EXPECT_EQ(MeshOf(*front).Version(), version);
      continue;
    }
    // A beginning collision is applied (and the dent uploaded) at once; a
    // continuing contact waits for the next fixed step.
    const DamageData& d = k.stay ? queued.at(0) : applied.at(0);
    EXPECT_NEAR(d.DamageForce.z, k.force.z, 1e-4f);
    EXPECT_EQ(d.SurfaceNormal, Vector3(0, 0, -1));
    EXPECT_EQ(queued.size(), k.stay ? 1u : 0u);
    // The version must change for a beginning collision and must not for a continuing one, whose
    // dent is still waiting.
    EXPECT_EQ(MeshOf(*front).Version() != version, !k.stay);
  }
}

TEST_F(DamageIntakeTest, ACollisionIsSplitIntoAtMostMaxContactPointsRecords) {
  VehicleDamageController& dc = Rig();
  dc.CheckCollision(Report(8, Vector3(0, 0, -5)), true);
  const std::vector<DamageData> queued = Queued(dc);
  ASSERT_EQ(queued.size(), 3u);
  for (size_t i = 0; i < queued.size(); ++i) {
    EXPECT_EQ(queued[i].DamagePoint, contacts[i].point);
    // Three records share one collision, so each carries a third and the total stays that of a
    // single hit, however many contacts were reported.
    EXPECT_FLOAT_EQ(queued[i].DamageMultiplier, 1.0f / 3.0f);
  }
}

TEST_F(DamageIntakeTest, AContinuingForcePointingOutOfTheVehicleIsTurnedAround) {
  VehicleDamageController& dc = Rig();
  // The other body moves away (+z) through the front contact: the record pushes in.
  dc.CheckCollision(Report(1, Vector3(0, 0, 4)), true);
  const std::vector<DamageData> queued = Queued(dc);
  ASSERT_EQ(queued.size(), 1u);
  // Force and normal are turned together: the velocity +4 becomes -4 and the contact normal -z
  // becomes +z.
  EXPECT_EQ(queued[0].DamageForce, Vector3(0, 0, -4));
  EXPECT_EQ(queued[0].SurfaceNormal, Vector3(0, 0, 1));
}

TEST_F(DamageIntakeTest, LightBodiesCountWithTheRootOfTheirMassRatio) {
  struct Case {
    const char* name;
    float mass;  // kg; 0: no body
    bool kinematic;
    float massFactor;
  };
  // The names give the ratio to the rig's mass, so 50 kg being a twentieth means 1000 kg. At a
  // tenth the factor is sqrt(0.1), about 0.316, but at a fifth it is already the full 1, so the
  // root applies only to clearly light bodies. Kinematic bodies count in full whatever their mass.
  const Case cases[] = {{"a twentieth", 50.0f, false, std::sqrt(0.05f)},
                        {"a tenth", 100.0f, false, std::sqrt(0.1f)},
                        {"a fifth", 200.0f, false, 1.0f},
                        {"heavier", 5000.0f, false, 1.0f},
                        {"kinematic and light", 50.0f, true, 1.0f},
                        {"no body", 0.0f, false, 1.0f}};
  VehicleDamageController& dc = Rig();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    engine::RigidBody* other = nullptr;
    if (k.mass > 0.0f) {
      engine::SceneObject& o = Object(std::string("Other ") + k.name);
      // Keeps the body well clear of the rig, so that the Step below brings no real contact
      // between them.
      o.GetTransform().SetPosition(Vector3(0, 50, 0));
      other = &o.AddComponent<engine::RigidBody>();
      other->SetMass(k.mass);
      other->SetKinematic(k.kinematic);
    }
    dc.CheckCollision(Report(1, Vector3(0, 0, -5), Vector3(0.0f), other), true);
    const std::vector<DamageData> queued = Queued(dc);
    ASSERT_FALSE(queued.empty());
    // New records join at the end, so the last one belongs to this case.
    EXPECT_NEAR(queued.back().MassFactor, k.massFactor, 1e-5f);
    Step();  // drains the record
  }
}

TEST_F(DamageIntakeTest, TheQueueRefusesCollisionsOnlyAboveItsBound) {
  VehicleDamageController& dc = Rig();
  // Far from every mesh: the records do nothing when applied.
  const DamageData idle = Hit(Vector3(0, 100, 0), Vector3(0, -5, 0), Vector3(0, -1, 0));
  for (int i = 0; i < 200; ++i) dc.AddDamageToQueue(idle);
  // The bound is compared with the records already waiting, before the new ones are added: 200 is
  // not above 200, so this one gets in. Passing true keeps it from being applied at once, which
  // would change the count.
  dc.CheckCollision(Report(1, Vector3(0, 0, -5)), true);
  EXPECT_EQ(dc.DamageQueue().Count(), 201u);  // exactly 200 waiting: still accepted
  dc.CheckCollision(Report(2, Vector3(0, 0, -5)), true);
  EXPECT_EQ(dc.DamageQueue().Count(), 201u);  // 201 waiting: dropped
  dc.AddDamageToQueue(idle);                  // the direct path is not limited
  EXPECT_EQ(dc.DamageQueue().Count(), 202u);
}

TEST_F(DamageIntakeTest, TheQueueDrainsMaxContactPointsRecordsPerStepWithOneUploadEach) {
  VehicleDamageController& dc = Rig();
  int uploads = 0;
  for (int i = 0; i < 10; ++i) dc.AddDamageToQueue(Hit(Vector3(0, 0, 1), Vector3(0, 0, -10), Vector3(0, 0, -1)));
  std::vector<size_t> left;
  for (int step = 0; step < 5; ++step) {
    const uint64_t version = MeshOf(*front).Version();
    // The panel has 289 = 17 * 17 vertices, so (8, 8) is its middle one, right where the records
    // hit.
    const Vector3 before = Vertex(*front, 8, 8);
    Step();
    left.push_back(dc.DamageQueue().Count());
    if (MeshOf(*front).Version() != version) {
      ++uploads;
      EXPECT_NE(Vertex(*front, 8, 8), before);
    }
  }
  // Three records leave per step: 10 - 3 = 7, then 4, then 1; the fourth step takes the last one
  // and the fifth finds nothing. That makes four steps that change the mesh, the idle fifth must
  // not.
  EXPECT_EQ(left, (std::vector<size_t>{7, 4, 1, 0, 0}));
  EXPECT_EQ(uploads, 4);
}

TEST_F(DamageIntakeTest, DebugRecordsRingThroughTwentySlotsAndTheStrengthIsLogged) {
  engine::LogCapture log;
  VehicleDamageController& dc = Rig([](VehicleDamageController& c) { c.EnableLogAndGizmo = true; });
  dc.CheckCollision(Report(1, Vector3(0, 0, -2)), false);
  // The index moves on before the record is written, so the first one lands in slot 1 and not in
  // slot 0.
  EXPECT_EQ(dc.CurrentGizmoIndex(), 1);
  EXPECT_EQ(dc.GizmosData()[1].Point, Vector3(0, 0, 1));
  EXPECT_EQ(dc.GizmosData()[1].Force, Vector3(0, 0, -2));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "relativeVelocity 2"));
  // Here the impulse is stronger than the speed (3 against 0.5), so the log names the impulse
  // instead of the relative velocity.
  dc.CheckCollision(Report(1, Vector3(0, 0, -0.5f), Vector3(0, 0, -3000)), true);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "impuls 3"));
  for (int i = 0; i < 19; ++i) dc.CheckCollision(Report(1, Vector3(0, 0, -2)), true);
  EXPECT_EQ(dc.CurrentGizmoIndex(), 1);  // 21 records: wrapped past 19 to 0, then 1
}

TEST_F(DamageIntakeTest, ThePhysicsDebugViewKeepsTheRingWithoutTheLogLines) {
  VehicleDamageController& dc = Rig([](VehicleDamageController&) {});
  dc.CheckCollision(Report(1, Vector3(0, 0, -2)), false);
  EXPECT_EQ(dc.CurrentGizmoIndex(), 0) << "off by default: nothing recorded";
  // This switch is static and so shared by all controllers; it has to be turned off again below,
  // or later tests in the same process would record too.
  VehicleDamageController::SetKeepDebugRecords(true);
  engine::LogCapture log;
  dc.CheckCollision(Report(1, Vector3(0, 0, -2)), false);
  VehicleDamageController::SetKeepDebugRecords(false);
  EXPECT_EQ(dc.CurrentGizmoIndex(), 1);
  EXPECT_EQ(dc.GizmosData()[1].Force, Vector3(0, 0, -2));
  EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "relativeVelocity"));
}

TEST_F(DamageIntakeTest, CopySettingsTakesTheDamageSettingsOnly) {
  // MaxDamageQueueCount and EnableLogAndGizmo are changed here as well, to prove that they are not
  // carried over.
  VehicleDamageController& source = Rig([](VehicleDamageController& c) {
    c.DamageFactor = 2.0f;
    c.MaxCollisionMagnitude = 40.0f;
    c.MaxImpulseMagnitude = 20.0f;
    c.MaxDeformRadiusInMaxMag = 2.0f;
    c.DeformMultiplier = 0.5f;
    c.MaxContactPoints = 5;
    c.DamageDistanceCurve = engine::AnimationCurve::Constant(0.0f, 1.0f, 0.7f);
    c.UseNoise = true;
    c.NoiseSize = 4;
    c.CalculateNormals = false;
    c.MaxDamageQueueCount = 7;
    c.EnableLogAndGizmo = true;
  });
  engine::SceneObject& o = Object("Other");
  auto& copy = o.AddComponent<VehicleDamageController>();
  copy.CopySettings(source);
  EXPECT_EQ(copy.DamageFactor, 2.0f);
  EXPECT_EQ(copy.MaxCollisionMagnitude, 40.0f);
  EXPECT_EQ(copy.MaxImpulseMagnitude, 20.0f);
  EXPECT_EQ(copy.MaxDeformRadiusInMaxMag, 2.0f);
  EXPECT_EQ(copy.DeformMultiplier, 0.5f);
  EXPECT_EQ(copy.MaxContactPoints, 5);
  EXPECT_EQ(copy.DamageDistanceCurve, source.DamageDistanceCurve);
  EXPECT_TRUE(copy.UseNoise);
  EXPECT_EQ(copy.NoiseSize, 4);
  EXPECT_FALSE(copy.CalculateNormals);
  // The queue bound and the debug switch belong to the single controller: the copy keeps its own
  // 200 and false, not the source's 7 and true.
  EXPECT_EQ(copy.MaxDamageQueueCount, 200);
  EXPECT_FALSE(copy.EnableLogAndGizmo);
}

}  // namespace
}  // namespace rovan_test
