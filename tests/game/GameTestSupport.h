#pragma once
// Shared helpers for the game tests: a runtime reading the repository's assets
// with the game types registered, and components created with authored fields
// the way a scene file would give them (fields loaded before the creation call).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/AssetDatabase.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Reflection.h"
#include "engine/core/Runtime.h"
#include "game/core/GameCoreTypes.h"

namespace rovan_test {

class GameTest : public ::testing::Test {
 protected:
  GameTest() {
    Rovan::RegisterGameCoreTypes();
    rt.Assets().SetRoot(ROVAN_TEST_ASSET_DIR);
  }
  engine::Runtime rt;

  engine::SceneObject& Object(const std::string& name, engine::SceneObject* parent = nullptr) {
    engine::SceneObject& o = rt.ActiveScene().CreateObject(name);
    if (parent) o.GetTransform().SetParent(&parent->GetTransform(), false);
    return o;
  }

  /// Adds T to o with fields from JSON, then runs its creation call (o is
  /// kept inactive while the fields load, as a scene file would do).
  template <class T>
  T& AddAuthored(engine::SceneObject& o, const engine::Json& fields) {
    const bool wasActive = o.ActiveSelf();
    o.SetActive(false);
    T& c = o.AddComponent<T>();
    const engine::ComponentType& type = engine::ComponentTypeOf<T>();
    engine::LoadContext ctx;
    ctx.file = "test";
    ctx.path = o.Name();
    ctx.assetLoader = [this](std::string_view path, const std::type_info& t) { return rt.Assets().Load(path, t); };
    engine::LoadFields(type.fields, type.self(&c), fields, ctx, type.name);
    EXPECT_EQ(ctx.ErrorCount(), 0) << "authored fields of " << type.name;
    o.SetActive(wasActive);
    return c;
  }
};

}  // namespace rovan_test
