/*
 * Checks the scene life cycle: a registered builder function fills a scene when it is loaded, and
 * the operation returned by an asynchronous call reports progress as frames are stepped. Marker
 * shows when Awake runs in relation to the builder, and GameObject::Find shows which objects
 * survive a change of scene.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Marker : Component {
  int* awoken;
  // Assigned by the builder after AddComponent has returned, so Awake can see it only if it is
  // held back until the builder has finished.
  GameObject* wired = nullptr;
  bool sawWired = false;
  explicit Marker(int* a) : awoken(a) {}
  void Awake() override {
    ++*awoken;
    sawWired = wired != nullptr;
  }
};

TEST(SceneTest, AdditiveLoadHeldActivationNotificationsAndUnload) {
  Engine e;
  int awoken = 0;
  SceneManager::Register("Level", [&](Scene&) {
    auto* root = GameObject::Create("Root");
    auto* m = root->AddComponent<Marker>(&awoken);
    m->wired = GameObject::Create("Wired", root->transform());  // wired after AddComponent
  });
  std::vector<std::string> loaded, unloaded;
  SceneManager::sceneLoaded().Connect([&](Scene* s) { loaded.push_back(s->name()); });
  SceneManager::sceneUnloaded().Connect([&](Scene* s) { unloaded.push_back(s->name()); });

  auto op = SceneManager::LoadSceneAsync("Level");
  ASSERT_TRUE(op);
  // Holds the load just before activation: however many frames pass, progress stays at 0.9, isDone
  // stays false and no Awake runs. Setting it back to true lets the next step finish the load.
  op->allowSceneActivation = false;
  e.RunFrames(5, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(awoken, 0);
  op->allowSceneActivation = true;
  e.Step(1.0f / 60.0f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(loaded, (std::vector<std::string>{"Level"}));
  EXPECT_EQ(awoken, 1);
  auto* root = GameObject::Find("Root");
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->GetComponent<Marker>()->sawWired) << "Awake waits until the builder is done";
  EXPECT_EQ(root->scene(), SceneManager::GetSceneByName("Level"));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level");

  auto un = SceneManager::UnloadSceneAsync("Level");
  e.Step(1.0f / 60.0f);
  EXPECT_TRUE(un->isDone);
  EXPECT_EQ(unloaded, (std::vector<std::string>{"Level"}));
  EXPECT_EQ(GameObject::Find("Root"), nullptr);
  EXPECT_EQ(SceneManager::GetSceneByName("Level"), nullptr);
}

TEST(SceneTest, SingleLoadKeepsPersistentObjects) {
  Engine e;
  SceneManager::Register("A", [](Scene&) { GameObject::Create("InA"); });
  SceneManager::Register("B", [](Scene&) { GameObject::Create("InB"); });
  SceneManager::LoadSceneNow("A");
  auto* keeper = GameObject::Create("Keeper");
  // Has to happen before B is loaded, since a Single load removes the objects of the scenes it
  // replaces.
  GameObject::DontDestroyOnLoad(keeper);
  SceneManager::LoadSceneNow("B", LoadSceneMode::Single);
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(GameObject::Find("InA"), nullptr);
  EXPECT_NE(GameObject::Find("InB"), nullptr);
  EXPECT_NE(GameObject::Find("Keeper"), nullptr);
  // The kept object does not make its holder count as a second scene.
  EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST(SceneTest, UnknownSceneIsAnErrorNotACrash) {
  Engine e;
  // An unknown name gives a null operation, so callers have to test the result before using it.
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
  EXPECT_EQ(SceneManager::UnloadSceneAsync("Nope"), nullptr);
}

}  // namespace
