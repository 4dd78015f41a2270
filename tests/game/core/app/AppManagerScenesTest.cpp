/*
 * Drives the application manager's scene handling with simulated frames: moves between scenes
 * behind the fade layer, world scene names and lookups, the music source lookup, and delayed
 * unloading. The move tests sample the layer's alpha, the callback counters and the loaded scenes
 * at chosen moments. Load order is read from the fixture's event list, where the new scene has to
 * appear before the old one goes. Static lookups are tested without building a manager, since they
 * depend only on the scene manager's state.
 */
#include "AppFixture.h"
#include "game/physics/OnOffByFrameRate.h"

using kelvo::AppManager;

TEST_F(AppFixture, MoveSceneWithFadeOutAndFadeIn) {
  MakeApp();
  engine::SceneManager::LoadSceneNow("Old");
  engine::GameObject* oldRoot = engine::GameObject::Find("OldRoot");
  int fadeOutCalls = 0, fadeInCalls = 0;
  // Starts as true, so only a callback that really ran and found no New scene can make the later
  // check pass.
  bool newLoadedAtFadeOutEnd = true;
  app->MoveScene("New", "Old", true, [&] { ++fadeInCalls; }, true, [&] {
    ++fadeOutCalls;
    newLoadedAtFadeOutEnd = engine::SceneManager::GetSceneByName("New") != nullptr;
  });
  // The layer is switched on inside the call, while still transparent; the alpha starts to rise
  // with the frames that follow.
  EXPECT_TRUE(app->fadeLayerShown());
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 0.0f);
  Seconds(0.2f);
  EXPECT_GT(app->GetAlphaFadeCanvas(), 0.2f);
  EXPECT_LT(app->GetAlphaFadeCanvas(), 0.8f);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("New"), nullptr);  // held back until covered
  // The fade-out takes 0.45 s (a frame or two more for the frames it starts in).
  ASSERT_TRUE(e.RunUntil([&] { return fadeOutCalls == 1; }, 0.6f));
  // No frame is stepped before MoveScene, so the time since the engine started gives a lower bound
  // for the fade-out.
  EXPECT_GE(e.time().unscaledTime, 0.45);
  EXPECT_FALSE(newLoadedAtFadeOutEnd);
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 1.0f);
  // Six frames are enough to load New, make it active and unload Old, yet too few for the fade-in
  // to finish.
  Seconds(0.1f);
  ASSERT_NE(engine::SceneManager::GetSceneByName("New"), nullptr);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "New");
  EXPECT_EQ(fadeInCalls, 0);
  // The old scene went dark at the end of the fade-out and was unloaded after the new one loaded.
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Old"), nullptr);
  EXPECT_LT(IndexOf("load:New"), IndexOf("unload:Old"));
  (void)oldRoot;
  // About 0.4 s after the fade-out the fade-in is still running; the next 0.3 s takes it to about
  // 0.7 s, by when it must be over.
  Seconds(0.3f);
  EXPECT_EQ(fadeInCalls, 0);
  EXPECT_GT(app->GetAlphaFadeCanvas(), 0.0f);
  Seconds(0.3f);
  EXPECT_EQ(fadeInCalls, 1);
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 0.0f);
  EXPECT_FALSE(app->fadeLayerShown());
  EXPECT_EQ(fadeOutCalls, 1);
}

TEST_F(AppFixture, OldSceneObjectsGoDarkAtTheEndOfTheFadeOut) {
  MakeApp();
  engine::SceneManager::LoadSceneNow("Old");
  engine::GameObject* oldRoot = engine::GameObject::Find("OldRoot");
  ASSERT_NE(oldRoot, nullptr);
  bool activeAtCallback = false;
  app->MoveScene("New", "Old", true, {}, true, [&] { activeAtCallback = oldRoot->activeSelf(); });
  // The run stops in the frame where the callback sees an active root. If the root were dark
  // already, the flag would stay false and the run would end at 0.6 s.
  e.RunUntil([&] { return activeAtCallback; }, 0.6f);
  EXPECT_TRUE(activeAtCallback);  // the callback runs first
  // Old may already be unloaded when the run stops, and its root destroyed with it, so the pointer
  // is read only while the scene is still found.
  if (engine::SceneManager::GetSceneByName("Old")) { EXPECT_FALSE(oldRoot->activeSelf()); }
}

TEST_F(AppFixture, MoveSceneWithoutFadeOutCoversAtOnceAndSkipsTheFadeOutCallback) {
  MakeApp();
  engine::SceneManager::LoadSceneNow("Old");
  engine::GameObject* oldRoot = engine::GameObject::Find("OldRoot");
  int fadeOutCalls = 0;
  bool oldActiveWhenNewLoaded = false;
  // Records the old root's state at the moment New reports loaded. Old is unloaded after that, so
  // the pointer is still valid here.
  int conn = engine::SceneManager::sceneLoaded().Connect([&](engine::Scene* s) {
    if (s->name() == "New") oldActiveWhenNewLoaded = oldRoot->activeSelf();
  });
  app->MoveScene("New", "Old", false, {}, true, [&] { ++fadeOutCalls; });
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 1.0f);
  EXPECT_TRUE(app->fadeLayerShown());
  Seconds(0.1f);
  ASSERT_NE(engine::SceneManager::GetSceneByName("New"), nullptr);
  EXPECT_TRUE(oldActiveWhenNewLoaded);  // not deactivated without a fade-out
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Old"), nullptr);
  EXPECT_LT(IndexOf("load:New"), IndexOf("unload:Old"));
  Seconds(1.0f);
  EXPECT_EQ(fadeOutCalls, 0);
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 0.0f);
  // The listener holds references to locals of this test, so it must be gone before they are.
  engine::SceneManager::sceneLoaded().Disconnect(conn);
}

TEST_F(AppFixture, WithoutFadeInTheScreenStaysCoveredUntilFadeInScreen) {
  MakeApp();
  engine::SceneManager::LoadSceneNow("Old");
  int fadeInCalls = 0;
  // The fade-in callback is passed together with a false fade-in flag: it is not called, neither
  // after the load nor by the later FadeInScreen, which runs its own callback.
  app->MoveScene("New", "Old", true, [&] { ++fadeInCalls; }, false);
  Seconds(3.0f);
  ASSERT_NE(engine::SceneManager::GetSceneByName("New"), nullptr);
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 1.0f);
  EXPECT_TRUE(app->fadeLayerShown());
  EXPECT_EQ(fadeInCalls, 0);
  int screenCalls = 0;
  app->FadeInScreen([&] { ++screenCalls; });
  // The fade is still visible after 0.3 s and finished by 0.5 s, which brackets its length.
  Seconds(0.3f);
  EXPECT_GT(app->GetAlphaFadeCanvas(), 0.0f);
  Seconds(0.2f);
  EXPECT_EQ(screenCalls, 1);
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 0.0f);
  EXPECT_FALSE(app->fadeLayerShown());
  EXPECT_EQ(fadeInCalls, 0);
}

TEST_F(AppFixture, MoveSceneToAnUnknownSceneLeavesTheScreenAlone) {
  MakeApp();
  app->MoveScene("NoSuchScene", "", true);
  EXPECT_FALSE(app->fadeLayerShown());
  EXPECT_FLOAT_EQ(app->GetAlphaFadeCanvas(), 0.0f);
}

// The expected names follow (level - 1) / 20 % 10: level 20 gives 0, 21 gives 1, 45 gives 2, 200
// gives 9, and 201 wraps to 0. Level 1000 gives 49 % 10 = 9. Energy saving puts an E before the
// digit.
TEST(WorldScenes, NamesByLevelAndEnergySaving) {
  struct Case {
    int level;
    bool eco;
    const char* scene;
  } cases[] = {{1, false, "World0"},   {20, false, "World0"}, {21, false, "World1"}, {201, false, "World0"},
               {200, false, "World9"}, {1000, false, "World9"}, {45, true, "WorldE2"}, {45, false, "World2"}};
  for (const Case& c : cases) EXPECT_EQ(AppManager::WorldSceneNameForLevel(c.level, c.eco), c.scene) << c.level;
  EXPECT_EQ(AppManager::GetWorldSceneNameWithWorldIndex(7), "World7");
  EXPECT_EQ(AppManager::GetWorldSceneNameEcoWithWorldIndex(7), "WorldE7");
}

TEST_F(AppFixture, WorldSceneLookupsSeeLoadingAndLoadedScenes) {
  EXPECT_FALSE(AppManager::IsWorldSceneExist(""));
  engine::SceneManager::LoadSceneNow("Old");
  // An empty name asks for any world scene, and Old does not count as one.
  EXPECT_FALSE(AppManager::IsWorldSceneExist(""));
  auto op = engine::SceneManager::LoadSceneAsync("World3");
  EXPECT_TRUE(AppManager::IsWorldSceneExist(""));  // loading counts
  EXPECT_TRUE(AppManager::IsWorldSceneExist("World3"));
  EXPECT_FALSE(AppManager::IsWorldSceneExist("World4"));
  // Until the load is done the scene exists for IsWorldSceneExist but has no name here; six frames
  // later it has.
  EXPECT_EQ(AppManager::CurrentLoadedWorldSceneName(), "");
  Seconds(0.1f);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(AppManager::CurrentLoadedWorldSceneName(), "World3");
  AppManager::SetActiveWorldScene();
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "World3");
}

TEST_F(AppFixture, WorldAudioSourceFromTheWorldSceneOrTheKeptCourseSource) {
  MakeApp();
  // Starts at a value no lookup here returns, so the -1 shows that the index is written even when
  // no source is found.
  int index = 99;
  EXPECT_EQ(app->GetWorldAudioSource(index), nullptr);
  EXPECT_EQ(index, -1);

  engine::SceneManager::LoadSceneNow("World3");
  auto* music = engine::GameObject::Find("World3Root")->AddComponent<engine::AudioSource>();
  EXPECT_EQ(app->GetWorldAudioSource(index), music);
  EXPECT_EQ(index, 3);

  // Course mode: the active course scene's source is kept across scene changes.
  kelvo::AppPorts::memory().isCourse = true;
  engine::Scene* course = engine::SceneManager::LoadSceneNow("C3");
  // The course source is looked up in the active scene, so C3 has to be made active while World3
  // stays loaded.
  engine::SceneManager::SetActiveScene(course);
  auto* courseMusic = engine::GameObject::Find("C3Root")->AddComponent<engine::AudioSource>();
  EXPECT_EQ(app->GetWorldAudioSource(index), courseMusic);
  // A course source reports 11 and not the number in its scene's name; World3 above reported 3.
  EXPECT_EQ(index, 11);
  engine::SceneManager::UnloadSceneAsync("C3");
  Seconds(0.1f);
  index = -5;
  EXPECT_EQ(app->GetWorldAudioSource(index), courseMusic);
  EXPECT_EQ(index, 11);
  app->DestroyAudioSourceForCourse();
  // The frame lets a destruction that waits for the end of the frame take place before the field
  // is checked.
  e.Step(1.0f / 60.0f);
  EXPECT_FALSE(app->audioSourceForCourse);
}

TEST_F(AppFixture, UnloadSceneOfAnUnknownNameOnlyLogs) {
  MakeApp();
  // Nothing is expected of these two calls except that they return and leave the test running.
  app->UnloadScene("");
  app->UnloadScene("NotLoaded");
  engine::SceneManager::LoadSceneNow("Old");
  app->UnloadSceneDelay(0.5f, "Old");
  // Checks both sides of the 0.5 s delay: Old is still there at 0.3 s and gone at 0.7 s.
  Seconds(0.3f);
  EXPECT_NE(engine::SceneManager::GetSceneByName("Old"), nullptr);
  Seconds(0.4f);
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Old"), nullptr);
}

TEST_F(AppFixture, FrameRateSwitchesAreFoundInactiveOnesIncluded) {
  engine::SceneManager::LoadSceneNow("World3");
  engine::GameObject::Find("World3Root")->AddComponent<kelvo::OnOffByFrameRate>();
  auto* hidden = engine::GameObject::Create("Hidden");
  hidden->AddComponent<kelvo::OnOffByFrameRate>();
  hidden->SetActive(false);
  // One switch is on the world scene's root, the other on the object that was deactivated after it
  // got its component.
  EXPECT_EQ(AppManager::GetOnOffByFrameRates().size(), 2u);
}
