// Contact pairs of a step: gathering from Bullet's manifolds, enter/stay/exit
// bookkeeping and delivery of trigger and collision callbacks.
#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorldNative.h"

namespace engine {

namespace {

/// Bullet keeps points up to its breaking threshold (2 cm); only closer ones count.
constexpr float cContactDistance = 0.005f;  // m
// Triggers need touch or overlap: with a 3 mm gap a solid pair still counts as in contact, a
// trigger pair does not.
constexpr float cTriggerDistance = 0.0f;    // m

// Walks by index and reads the size again each time, so a callback may add components without
// invalidating the loop. Each behaviour's state is checked just before its call, so one disabled
// by an earlier callback is skipped.
template <class F>
void DeliverTo(SceneObject& o, F&& f) {
  if (!o.ActiveInHierarchy()) return;
  const auto& comps = o.Components();
  for (size_t i = 0; i < comps.size(); ++i) {
    if (!comps[i]->Type().behaviour) continue;  // colliders and bodies hear nothing
    auto* b = static_cast<Behaviour*>(comps[i].get());
    if (b->IsActiveAndEnabled() && !b->IsDestroyRequested()) f(*b);
  }
}

/// Scripts on the collider's own object, then on its attached body's object if different.
template <class F>
void DeliverSide(Collider& self, F&& f) {
  if (!self.InWorld()) return;  // disabled or destroyed: its side hears nothing
  SceneObject& o = self.Owner();
  RigidBody* body = self.AttachedRigidBody();
  DeliverTo(o, f);
  // Skipped when the body sits on the collider's own object, whose scripts would otherwise hear
  // the event twice.
  if (body && &body->Owner() != &o) DeliverTo(body->Owner(), f);
}

// Orders pairs by first id, then second: (1, 9) comes before (2, 3). Sorting and both merges in
// DispatchContacts rely on this same order.
bool KeyLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) { return a0 != a1 ? a0 < a1 : b0 < b1; }

}  // namespace

// Flattens the manifolds into one record per point, sorts them by collider pair, then groups each
// run into a CurPair. DispatchContacts reads the result, so this has to run first in a step.
void PhysicsWorld::GatherContacts() {
  Impl& im = *mImpl;
  im.raw.clear();
  btDispatcher& d = mNative->dispatcher;
  const int manifolds = d.getNumManifolds();
  uint32_t order = 0;
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* pm = d.getManifoldByIndexInternal(m);
    const int n = pm->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = pm->getBody0();
    const btCollisionObject* o1 = pm->getBody1();
    // Neither side moved nor was collided: the pair is carried over unchanged (DispatchContacts).
    if (RestedThroughStep(o0) && RestedThroughStep(o1)) continue;
    for (int i = 0; i < n; ++i) {
      const btManifoldPoint& p = pm->getContactPoint(i);
      Collider* c0 = ResolveCollider(o0, p.m_index0);
      Collider* c1 = ResolveCollider(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // A mover on either side makes the pair a trigger pair, with the stricter distance and
      // trigger callbacks.
      const bool trigger = c0->IsTrigger() || c1->IsTrigger() || c0->IsMover() || c1->IsMover();
      if (p.getDistance() > (trigger ? cTriggerDistance : cContactDistance)) continue;
      Impl::RawContact rc;
      // std::sort is not stable, so this counter keeps a pair's points in the order they were
      // gathered.
      rc.order = order++;
      // m_normalWorldOnB points from body 1 into body 0.
      const Vector3 n0 = FromBt(p.m_normalWorldOnB);
      // The collider with the smaller id becomes a, so a pair has the same key whichever way round
      // Bullet stores it. The normal is turned to point from b into a, and the point is the one on
      // a's surface.
      if (c0->mId < c1->mId) {
        rc.a = c0, rc.b = c1, rc.pointA.normal = n0, rc.pointA.point = FromBt(p.getPositionWorldOnA());
      } else {
        rc.a = c1, rc.b = c0, rc.pointA.normal = -n0, rc.pointA.point = FromBt(p.getPositionWorldOnB());
      }
      rc.ida = rc.a->mId;
      rc.idb = rc.b->mId;
      rc.pointA.separation = p.getDistance();
      rc.impulse = p.getAppliedImpulse();
      im.raw.push_back(rc);
    }
  }
  std::sort(im.raw.begin(), im.raw.end(), [](const Impl::RawContact& x, const Impl::RawContact& y) {
    if (x.ida != y.ida || x.idb != y.idb) return KeyLess(x.ida, x.idb, y.ida, y.idb);
    return x.order < y.order;
  });
  im.cur.clear();
  im.points.clear();
  for (size_t i = 0; i < im.raw.size(); ++i) {
    const Impl::RawContact& rc = im.raw[i];
    // A key change starts a new pair, so points from several manifolds of the same two colliders
    // merge. Keys (1,4), (1,4), (2,3) give two pairs, with first 0 and 2 and counts 2 and 1.
    if (im.cur.empty() || im.cur.back().ida != rc.ida || im.cur.back().idb != rc.idb) {
      const bool trigger = rc.a->IsTrigger() || rc.b->IsTrigger() || rc.a->IsMover() || rc.b->IsMover();
      im.cur.push_back({rc.ida, rc.idb, rc.a, rc.b, trigger, static_cast<uint32_t>(im.points.size()), 0, Vector3(0.0f)});
    }
    Impl::CurPair& pair = im.cur.back();
    im.points.push_back(rc.pointA);
    ++pair.count;
    // Sums the normal impulses as a vector acting on a; friction is not included.
    pair.impulseA += rc.pointA.normal * rc.impulse;
  }
}

// Compares this step's pairs with the previous step's to choose enter, stay or exit, calls the
// scripts, then stores the pairs for the next step.
void PhysicsWorld::DispatchContacts() {
  Impl& im = *mImpl;
  enum class Phase { Enter, Stay, Exit };
  im.next.clear();

  auto trigger = [](Collider& a, Collider& b, Phase ph) {
    DeliverSide(a, [&](Behaviour& s) {
      if (ph == Phase::Enter) s.OnTriggerEnter(b);
      else if (ph == Phase::Stay) s.OnTriggerStay(b);
      else s.OnTriggerExit(b);
    });
    DeliverSide(b, [&](Behaviour& s) {
      if (ph == Phase::Enter) s.OnTriggerEnter(a);
      else if (ph == Phase::Stay) s.OnTriggerStay(a);
      else s.OnTriggerExit(a);
    });
  };
  // The pair is null on exit, which leaves the contacts empty and the impulse and relative
  // velocity zero.
  auto collision = [&](Collider& a, Collider& b, const Impl::CurPair* pair, Phase ph) {
    Collision rec;
    auto fill = [](Collision& r, Collider& self, Collider& other) {
      r.collider = &other;
      r.thisCollider = &self;
      r.rigidBody = other.AttachedRigidBody();
      r.sceneObject = r.rigidBody ? &r.rigidBody->Owner() : &other.Owner();
    };
    // Both velocities are read before any script runs, so a callback on a cannot alter what b is
    // told.
    const Vector3 va = a.AttachedRigidBody() ? a.AttachedRigidBody()->mPreStepVelocity : Vector3(0.0f);
    const Vector3 vb = b.AttachedRigidBody() ? b.AttachedRigidBody()->mPreStepVelocity : Vector3(0.0f);
    std::span<ContactPoint> pts;
    // A view into im.points, not a copy, so scripts may use the contacts only during the callback.
    if (pair) pts = std::span<ContactPoint>(im.points.data() + pair->first, pair->count);
    auto call = [&](Behaviour& s) {
      if (ph == Phase::Enter) s.OnCollisionEnter(rec);
      else if (ph == Phase::Stay) s.OnCollisionStay(rec);
      else s.OnCollisionExit(rec);
    };
    fill(rec, a, b);
    rec.contacts = pts;
    rec.impulse = pair ? pair->impulseA : Vector3(0.0f);
    rec.relativeVelocity = pair ? vb - va : Vector3(0.0f);
    DeliverSide(a, call);
    // The other side sees normals, impulse and relative velocity flipped.
    for (ContactPoint& p : pts) p.normal = -p.normal;
    fill(rec, b, a);
    rec.impulse = -rec.impulse;
    rec.relativeVelocity = -rec.relativeVelocity;
    DeliverSide(b, call);
    // Restores the shared points after the flip for b. Only normals are flipped: b sees the same
    // positions, on a's surface.
    for (ContactPoint& p : pts) p.normal = -p.normal;
  };

  // Merge the previous step's sorted pairs with this step's.
  size_t i = 0, k = 0;
  const size_t nc = im.cur.size(), np = im.prev.size();
  // Triggers first, then collisions: two passes over the same merge.
  for (int pass = 0; pass < 2; ++pass) {
    const bool wantTrigger = pass == 0;
    // Both passes walk the full lists, and each pair is acted on in the pass matching its trigger
    // flag. With current (1,2), (2,5) and previous (1,2), (1,3), the first stays, (1,3) exits or
    // rests, and (2,5) enters.
    i = 0, k = 0;
    while (i < nc || k < np) {
      const Impl::CurPair* c = i < nc ? &im.cur[i] : nullptr;
      const Impl::PrevPair* p = k < np ? &im.prev[k] : nullptr;
      if (c && (!p || KeyLess(c->ida, c->idb, p->ida, p->idb))) {
        if (c->trigger == wantTrigger) {
          if (wantTrigger) trigger(*c->a, *c->b, Phase::Enter);
          else collision(*c->a, *c->b, c, Phase::Enter);
        }
        ++i;
      } else if (p && (!c || KeyLess(p->ida, p->idb, c->ida, c->idb))) {
        Impl::PrevPair& gone = im.prev[k];
        // A collider that no longer exists makes its Ref null, and the pair ends without an exit
        // callback.
        if (gone.trigger == wantTrigger && gone.a.Get() && gone.b.Get()) {
          Collider& a = *gone.a.Get();
          Collider& b = *gone.b.Get();
          // GatherContacts skips manifolds whose two sides rested, so a missing pair may still be
          // touching. Without this test, sleeping bodies would get a false exit.
          if (a.InWorld() && b.InWorld() && RestedThroughStep(a) && RestedThroughStep(b)) {
            gone.resting = true;  // no stay while both rest; the pair goes on
          } else if (wantTrigger) {
            trigger(a, b, Phase::Exit);
          } else {
            collision(a, b, nullptr, Phase::Exit);
          }
        }
        ++k;
      } else {
        if (c->trigger == wantTrigger) {
          if (wantTrigger) trigger(*c->a, *c->b, Phase::Stay);
          else collision(*c->a, *c->b, c, Phase::Stay);
        }
        ++i, ++k;
      }
    }
  }
  // This step's pairs and the resting ones carried over, in key order.
  i = 0, k = 0;
  while (i < nc || k < np) {
    // Pairs not marked resting have either ended or are already in cur. A resting one is never in
    // cur, so no key is added twice.
    if (k < np && !im.prev[k].resting) {
      ++k;
      continue;
    }
    if (i < nc && (k == np || KeyLess(im.cur[i].ida, im.cur[i].idb, im.prev[k].ida, im.prev[k].idb))) {
      const Impl::CurPair& c = im.cur[i++];
      // Stored as Refs, since a collider may be destroyed before the next step looks at the pair.
      im.next.push_back({c.ida, c.idb, Ref<Collider>(c.a), Ref<Collider>(c.b), c.trigger, false});
    } else {
      Impl::PrevPair& p = im.prev[k++];
      // Cleared so that the next step decides afresh whether the pair rests.
      p.resting = false;
      im.next.push_back(std::move(p));
    }
  }
  // The new list is already in key order, as the next merge needs. Swapping keeps both buffers'
  // capacity for reuse.
  im.prev.swap(im.next);
}

}  // namespace engine
