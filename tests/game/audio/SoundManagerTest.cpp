/*
 * Drives the sound manager through simulated frames and judges it by the audio system's play log
 * and the state of the music players. Time moves only through Step and Seconds, so delays and
 * fades can be checked shortly before and after they are due. World music is supplied by placing a
 * file named World3.ogg in the cache, which matches the fixture's index 3 and makes a download
 * unnecessary.
 */
#include "SoundFixture.h"
#include "game/core/AppManager.h"

#include <fstream>

using kelvo::SEID;

TEST_F(SoundFixture, ClipRequestsPlayOncePerFrameWhileIdRequestsAlwaysPlay) {
  auto clip = snd->audioClipSEs[static_cast<size_t>(SEID::BallHit)];
  snd->PlaySE(clip);
  snd->PlaySE(clip);
  EXPECT_EQ(audio->CountPlays("BallHit"), 1);
  // A new frame lifts the limit on clip requests, so the next one counts.
  e.Step(1.0f / 60.0f);
  snd->PlaySE(clip);
  EXPECT_EQ(audio->CountPlays("BallHit"), 2);

  snd->PlaySE(SEID::Ti);
  snd->PlaySE(SEID::Ti);
  snd->PlaySE(SEID::Ti);
  EXPECT_EQ(audio->CountPlays("Ti"), 3);

  snd->SetVolumeSE(0.0f);
  EXPECT_FALSE(snd->IsSEOn);
  snd->PlaySE(SEID::Ti);
  // The step rules out the once-per-frame limit as the cause of the silence, leaving only the zero
  // volume.
  e.Step(1.0f / 60.0f);
  snd->PlaySE(clip);
  EXPECT_EQ(audio->CountPlays("Ti"), 3);
  EXPECT_EQ(audio->CountPlays("BallHit"), 2);
}

// Effects are looked up by casting the id to an index, so the order of the clips must match the
// enum. Comparing names catches two swapped clips, which a count would miss.
TEST_F(SoundFixture, AllSixteenEffectsAndTheTitleTrackAreShipped) {
  ASSERT_EQ(snd->audioClipSEs.size(), static_cast<size_t>(kelvo::kSEIDCount));
  for (int i = 0; i < kelvo::kSEIDCount; ++i) {
    ASSERT_TRUE(snd->audioClipSEs[static_cast<size_t>(i)]) << kelvo::SEIDName(static_cast<SEID>(i));
    EXPECT_EQ(snd->audioClipSEs[static_cast<size_t>(i)]->name(), kelvo::SEIDName(static_cast<SEID>(i)));
  }
  ASSERT_TRUE(snd->audioClipBGM_Title);
}

TEST_F(SoundFixture, TitleMusicStartsAfterTheSampleDelayAndFadesOut) {
  snd->PlayBGMTitle();
  // 30 frames end at 0.5 s, before the delay is over; the six after them reach 0.6 s, just past
  // it.
  Seconds(0.5f);
  EXPECT_EQ(audio->CountPlays("Title"), 0);  // 25000 samples at 44.1 kHz = 0.567 s
  Seconds(0.1f);
  EXPECT_EQ(audio->CountPlays("Title"), 1);
  snd->PlayBGMTitle();  // already playing: no second start
  Seconds(1.0f);
  EXPECT_EQ(audio->CountPlays("Title"), 1);
  snd->StopBGMTitle();
  // Checked in mid-fade: the track still plays but is already quieter. By 0.9 s after the stop it
  // has ended.
  Seconds(0.4f);
  EXPECT_TRUE(snd->audioSourceBGMTitle->isPlaying());
  EXPECT_LT(snd->audioSourceBGMTitle->volume(), 0.6f);
  Seconds(0.5f);
  EXPECT_FALSE(snd->audioSourceBGMTitle->isPlaying());
}

TEST_F(SoundFixture, MusicVolumeZeroStartsNothingAnywhere) {
  kelvo::AppPorts::memory().bgmVolume = 0.0f;
  snd->SetVolume();
  EXPECT_FALSE(snd->IsBGMOn);
  // A cached world track exists, so only the volume can keep it silent.
  std::filesystem::create_directories(cache / "soundcache");
  // Any readable track will do here, as long as it carries the name of world 3.
  std::filesystem::copy_file(std::filesystem::path(KELVO_SOURCE_DIR) / "content/sounds/se/OB.ogg",
                             cache / "soundcache/World3.ogg");
  // The phase is static and outlives the fixture, so the test sets it to Launch at its end.
  kelvo::AppManager::currentGamePhase = kelvo::GamePhase::Game;
  snd->PlayBGMTitle();
  snd->PlayInGameBGM();
  snd->FadeInBGM();
  snd->FadeInBGMForAds();
  Seconds(2.0f);
  // Looks at the whole log, so a start of any clip would fail the test, not just the title's.
  EXPECT_EQ(audio->playLog().size(), 0u);

  // Raising the volume (the settings slider) lets the title music start.
  snd->SetVolumeBGM(0.7f);
  snd->PlayBGMTitle();
  Seconds(1.0f);
  EXPECT_EQ(audio->CountPlays("Title"), 1);
  kelvo::AppManager::currentGamePhase = kelvo::GamePhase::Launch;
}

TEST_F(SoundFixture, CachedWorldTrackPlaysWithoutNetworkAndFadesPauseAndRestart) {
  std::filesystem::create_directories(cache / "soundcache");
  std::filesystem::copy_file(std::filesystem::path(KELVO_SOURCE_DIR) / "content/sounds/Title.ogg",
                             cache / "soundcache/World3.ogg");
  kelvo::AppPorts::memory().bgmVolume = 0.8f;
  snd->PlayInGameBGM();
  EXPECT_FALSE(snd->isDownloading());
  ASSERT_TRUE(world->isPlaying());
  EXPECT_EQ(world->clip->name(), "World3");
  EXPECT_FLOAT_EQ(world->volume(), 0.8f);

  snd->PauseInGameBGM();
  // The pause takes effect at the end of a fade, so the test allows 1.1 s for it.
  Seconds(1.1f);
  EXPECT_TRUE(world->isPaused());
  snd->RestartInGameBGM();
  // Playback is back at once, but the volume is only checked after time for the fade-in.
  EXPECT_TRUE(world->isPlaying());
  Seconds(1.1f);
  EXPECT_NEAR(world->volume(), 0.8f, 1e-4f);

  snd->StopBGMForAds();
  // No frame is stepped before this check: the stop for ads has to silence the music immediately.
  EXPECT_FLOAT_EQ(world->volume(), 0.0f);
  snd->PlayInGameBGM();  // playing but silent: volume restored
  EXPECT_FLOAT_EQ(world->volume(), 0.8f);

  snd->StopInGameBGM();
  Seconds(1.1f);
  EXPECT_FALSE(world->isPlaying());
}

TEST_F(SoundFixture, FadeOnADestroyedWorldPlayerSkipsTheStep) {
  std::filesystem::create_directories(cache / "soundcache");
  std::filesystem::copy_file(std::filesystem::path(KELVO_SOURCE_DIR) / "content/sounds/Title.ogg",
                             cache / "soundcache/World3.ogg");
  // Taken before the music starts, so that the later check can ask for an exact return to this
  // number.
  const size_t tweensBefore = e.tweens().count();
  snd->PlayInGameBGM();
  snd->FadeOutBGM();
  e.Step(1.0f / 60.0f);
  EXPECT_GT(e.tweens().count(), tweensBefore);  // the fade is under way
  engine::Object::Destroy(world->gameObject());
  // The provider hands out this pointer, so it must not keep the address of the destroyed player.
  world = nullptr;
  Seconds(1.0f);  // the fade's owner went away; nothing touches it
  EXPECT_EQ(e.tweens().count(), tweensBefore) << "the fade of the destroyed player is dropped";
  // The music goes on with the next player of the world.
  world = engine::GameObject::Create("WorldMusic2")->AddComponent<engine::AudioSource>();
  snd->PlayInGameBGM();
  e.Step(1.0f / 60.0f);
  EXPECT_TRUE(world->isPlaying());
}

TEST_F(SoundFixture, UnreadableCachedTrackLeavesTheWorldSilent) {
  std::filesystem::create_directories(cache / "soundcache");
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // manager reads them.
  std::ofstream(cache / "soundcache/World3.ogg") << "garbage";
  snd->PlayInGameBGM();
  EXPECT_FALSE(world->isPlaying());
  // The broken file does not set off a new download either.
  EXPECT_FALSE(snd->isDownloading());
}

TEST_F(SoundFixture, SecondSoundManagerDestroysItself) {
  auto* second = engine::GameObject::Create("SoundManager2")->AddComponent<kelvo::SoundManager>();
  (void)second;
  // The duplicate's object is looked up only after a frame, which gives its removal time to take
  // effect.
  e.Step(1.0f / 60.0f);
  EXPECT_EQ(kelvo::SoundManager::Instance, snd);
  EXPECT_EQ(engine::GameObject::Find("SoundManager2"), nullptr);
}

#include "engine/ui/UIBuilder.h"
#include "game/audio/SoundSettingButtons.h"

TEST_F(SoundFixture, MusicSliderRaisedFromZeroStartsTheTitleMusic) {
  kelvo::AppPorts::memory().bgmVolume = 0.0f;
  kelvo::AppPorts::memory().seVolume = 0.5f;
  auto* canvas = engine::ui::CreateCanvas("Settings");
  engine::Slider* bgmSlider = engine::ui::CreateSlider(canvas->transform(), "BGM", 0, 1, 0);
  auto* bgm = bgmSlider->gameObject()->AddComponent<kelvo::BGMSettingButton>();
  bgm->objOn = engine::GameObject::Create("on", bgmSlider->transform());
  bgm->objOff = engine::GameObject::Create("off", bgmSlider->transform());
  // Created at 0 on purpose: the control must load the stored 0.5 into the slider, not write the 0
  // back.
  engine::Slider* seSlider = engine::ui::CreateSlider(canvas->transform(), "SE", 0, 1, 0);
  seSlider->gameObject()->AddComponent<kelvo::SESettingButton>();
  e.Step(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(seSlider->value(), 0.5f);  // the stored volume shows at start
  EXPECT_FALSE(snd->IsBGMOn);                 // the music control applied its 0
  EXPECT_TRUE(bgm->objOff->activeSelf());
  EXPECT_FALSE(bgm->objOn->activeSelf());
  // Longer than the title's 0.567 s start delay, so a count of 0 means that nothing was started,
  // not that it is still waiting.
  Seconds(1.0f);
  EXPECT_EQ(audio->CountPlays("Title"), 0);

  // Moving the slider updates the stored volume and the on/off objects without a frame in between.
  bgmSlider->SetValue(0.6f);
  EXPECT_FLOAT_EQ(kelvo::AppPorts::memory().bgmVolume, 0.6f);
  EXPECT_TRUE(bgm->objOn->activeSelf());
  Seconds(1.0f);
  EXPECT_EQ(audio->CountPlays("Title"), 1);
  seSlider->SetValue(0.0f);
  EXPECT_FALSE(snd->IsSEOn);
  EXPECT_FLOAT_EQ(kelvo::AppPorts::memory().seVolume, 0.0f);
}
