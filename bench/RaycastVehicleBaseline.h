#pragma once
// The peer every car step is measured against: Bullet's own btRaycastVehicle,
// one per car (a 1300 kg box chassis on four ray wheels, rear-driven, steered
// into steady circles), on a flat box ground (or one the caller passes) in a plain Bullet world. Returns
// the cost of one vehicle's share of a fixed step (us), timed over `steps`
// steps after a warm-up, so a benchmark can print its own figure against it
// in the same run.
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

namespace rovan_bench {

// `ground` replaces the flat box (a benchmark measuring a mesh ground passes
// its own shape and where it stands); the world does not take ownership.
inline double RaycastVehicleStepUs(int cars, float spacing, int warmup = 50, int steps = 100, float dt = 0.02f,
                                   btCollisionShape* ground = nullptr,
                                   const btTransform& groundAt = btTransform::getIdentity()) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btBoxShape boxShape(btVector3(2000.0f, 0.5f, 2000.0f));
  btRigidBody groundBody(0.0f, nullptr, ground ? ground : &boxShape);
  groundBody.setWorldTransform(ground ? groundAt : btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(&groundBody);

  btBoxShape chassisShape(btVector3(0.9f, 0.25f, 2.1f));
  btVector3 inertia;
  chassisShape.calculateLocalInertia(1300.0f, inertia);
  btDefaultVehicleRaycaster raycaster(&world);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 27.0f;  // per unit chassis mass: 35 kN/m on a 1300 kg car
  tuning.m_suspensionDamping = 3.5f;
  tuning.m_suspensionCompression = 3.0f;
  tuning.m_maxSuspensionTravelCm = 30.0f;
  tuning.m_frictionSlip = 1.0f;
  constexpr float cSteer = 8.0f * 3.14159265f / 180.0f;
  constexpr float cDrive = 120.0f / 0.35f;  // 120 N m per rear wheel of 0.35 m
  const btVector3 wheelAt[4] = {{-0.8f, -0.2f, 1.35f}, {0.8f, -0.2f, 1.35f}, {-0.8f, -0.2f, -1.35f}, {0.8f, -0.2f, -1.35f}};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
  int side = 1;
  while (side * side < cars) ++side;
  for (int c = 0; c < cars; ++c) {
    const btVector3 p((c % side - side / 2) * spacing, 0.72f, (c / side - side / 2) * spacing);
    auto body = std::make_unique<btRigidBody>(1300.0f, nullptr, &chassisShape, inertia);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
    body->setLinearVelocity(btVector3(0, 0, 10.0f));
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    auto v = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
    v->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < 4; ++i)
      v->addWheel(wheelAt[i], btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.35f, tuning, i < 2);
    v->setSteeringValue(-cSteer, 0);
    v->setSteeringValue(-cSteer, 1);
    v->applyEngineForce(cDrive, 2);
    v->applyEngineForce(cDrive, 3);
    world.addAction(v.get());
    bodies.push_back(std::move(body));
    vehicles.push_back(std::move(v));
  }
  for (int i = 0; i < warmup; ++i) world.stepSimulation(dt, 0);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) world.stepSimulation(dt, 0);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (auto& v : vehicles) world.removeAction(v.get());
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeRigidBody(&groundBody);
  return s / (static_cast<double>(cars) * steps) * 1e6;
}

}  // namespace rovan_bench
