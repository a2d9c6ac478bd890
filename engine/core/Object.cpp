/*
 * Gives each object its identity: construction makes the control block that refs share, and
 * destruction clears it, so they can tell the target is gone.
 */
#include "engine/core/Object.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
// Not atomic, so objects must not be created on two threads at once.
uint64_t gNextInstanceId = 1;
size_t gLiveCount = 0;
}

Object::Object() : mControl(std::make_shared<ControlBlock>()) {
  mControl->object = this;
  mControl->instanceId = gNextInstanceId++;
  ++gLiveCount;
}

Object::Object(std::string name) : Object() { mName = std::move(name); }

Object::~Object() {
  // Runs after derived destructors, so refs still resolve while those execute.
  mControl->alive = false;
  mControl->object = nullptr;
  --gLiveCount;
}

size_t Object::LiveCount() { return gLiveCount; }
uint64_t Object::LastInstanceId() { return gNextInstanceId - 1; }

bool Object::RejectIfDead(std::string_view operation) const {
  if (mControl->alive) return false;
  // Reading mName works because a zombie's memory is not yet freed.
  Log::Error("{0} called on destroyed object '{1}'", operation, mName);
  return true;
}

void FormatValue(std::string& out, const Object& o) { out.append(o.Name()); }
void FormatValue(std::string& out, const Object* o) { out.append(o ? o->Name() : std::string("null")); }

}  // namespace engine
