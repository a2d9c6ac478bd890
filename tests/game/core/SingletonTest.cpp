// Scene singletons through the real frame loop: registration in the creation
// call, replacement after destruction, the duplicate rule, keeping across loads.
#include <gtest/gtest.h>

#include "../GameTestSupport.h"
#include "game/core/Singleton.h"

using engine::SceneObject;

namespace {

class Director : public Rovan::Singleton<Director> {
 public:
  int awakened = 0;

 protected:
  void AwakeSingleton() override { ++awakened; }
};

/// Another component on the same object: it must survive a duplicate's removal.
class Sidecar : public engine::Behaviour {};

class SingletonTest : public rovan_test::GameTest {};

TEST_F(SingletonTest, DestroyedInstanceIsReplacedAndLiveOneRemovesDuplicates) {
  EXPECT_FALSE(Director::Instance());

  auto& first = Object("First").AddComponent<Director>();
  EXPECT_EQ(Director::Instance().Get(), &first);
  EXPECT_EQ(first.awakened, 1);

  rt.Destroy(first);
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(Director::Instance());  // never cleared, but tests empty once destroyed

  auto& second = Object("Second").AddComponent<Director>();
  EXPECT_EQ(Director::Instance().Get(), &second);
  EXPECT_EQ(second.awakened, 1);

  SceneObject& thirdObject = Object("Third");
  thirdObject.AddComponent<Sidecar>();
  engine::Ref<Director> third = &thirdObject.AddComponent<Director>();
  EXPECT_EQ(third->awakened, 0);
  EXPECT_EQ(Director::Instance().Get(), &second);
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(third);  // the duplicate's component only
  EXPECT_TRUE(thirdObject.IsAlive());
  EXPECT_NE(thirdObject.GetComponent<Sidecar>(), nullptr);
  EXPECT_EQ(Director::Instance().Get(), &second);

  // Two on one object: the later one goes, never the registered first one.
  engine::Ref<Director> twin = &second.Owner().AddComponent<Director>();
  rt.RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(twin);
  EXPECT_TRUE(Director::Instance());
  EXPECT_EQ(Director::Instance().Get(), &second);
}

TEST_F(SingletonTest, KeptAcrossLoadsWhenAuthoredSoAndTheNextScenesOwnGoes) {
  engine::Ref<Director> next;
  rt.SetBuildScenes({{"a", "", [this](engine::Scene& s) {
                        auto& o = s.CreateObject("Kept");
                        AddAuthored<Director>(o, {{"dontDestroyOnLoad", true}});
                      }},
                     {"b", "", [&next](engine::Scene& s) { next = &s.CreateObject("Local").AddComponent<Director>(); }}});
  ASSERT_TRUE(rt.LoadScene("a"));
  rt.RunFrame(1.0f / 60.0f);
  engine::Ref<Director> kept = Director::Instance();
  ASSERT_TRUE(kept);

  ASSERT_TRUE(rt.LoadScene("b"));
  rt.RunFrames(2, 1.0f / 60.0f);
  EXPECT_TRUE(kept);
  EXPECT_EQ(Director::Instance(), kept);
  EXPECT_EQ(kept->Owner().GetScene(), &rt.PersistentScene());
  EXPECT_FALSE(next);  // the second scene's own one found a live instance
}

}  // namespace
