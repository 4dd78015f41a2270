#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SoundFileInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>

namespace {

const std::string kSounds = std::string(KELVO_SOURCE_DIR) + "/content/sounds";

TEST(SoundFileInfo, RecognisesShippedOggAndRefusesOtherFiles) {
  auto info = engine::ReadSoundFileInfo(kSounds + "/se/ButtonOn.ogg");
  EXPECT_EQ(info.kind, engine::SoundFileKind::OggVorbis);
  EXPECT_NEAR(info.seconds, 0.12f, 0.01f);
  EXPECT_NEAR(engine::ReadSoundFileInfo(kSounds + "/Title.ogg").seconds, 32.6f, 0.2f);

  const auto junk = std::filesystem::temp_directory_path() / ("kelvo_audio_junk_" + std::to_string(getpid()) + ".ogg");
  std::ofstream(junk) << "this is not a sound";
  EXPECT_EQ(engine::ReadSoundFileInfo(junk.string()).kind, engine::SoundFileKind::Unknown);
  EXPECT_EQ(engine::AudioClip::Load(junk.string()), nullptr);
  EXPECT_EQ(engine::AudioClip::Load(kSounds + "/no_such_file.ogg"), nullptr);
  std::filesystem::remove(junk);
}

struct NullAudio : ::testing::Test {
  engine::Engine e;
  engine::AudioSystem* audio = e.AddSubsystem<engine::AudioSystem>(true);
  engine::AudioSource* src = engine::GameObject::Create("player")->AddComponent<engine::AudioSource>();
  void Frames(float seconds) { e.RunFrames(static_cast<int>(seconds * 60.0f + 0.5f), 1.0f / 60.0f); }
};

TEST_F(NullAudio, SourcePlaysPausesResumesAndStops) {
  ASSERT_TRUE(audio->isNull());
  src->clip = engine::AudioClip::Load(kSounds + "/Title.ogg");
  ASSERT_TRUE(src->clip);
  src->loop = true;
  src->SetVolume(0.4f);
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  ASSERT_EQ(audio->playLog().size(), 1u);
  EXPECT_EQ(audio->playLog()[0].clip, "Title");
  EXPECT_FLOAT_EQ(audio->playLog()[0].volume, 0.4f);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_TRUE(src->isPaused());
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  Frames(40.0f);  // a looping track longer than its length is still playing
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(NullAudio, OneShotEndsAfterItsLengthAndDelayedStartWaits) {
  src->clip = engine::AudioClip::Load(kSounds + "/se/GameOver.ogg");  // 1.8 s
  src->Play();
  Frames(1.0f);
  EXPECT_TRUE(src->isPlaying());
  Frames(1.0f);
  EXPECT_FALSE(src->isPlaying());

  audio->ClearPlayLog();
  src->PlayDelayed(0.5f);
  EXPECT_TRUE(src->isPlaying());  // counts as playing while it waits
  Frames(0.25f);
  EXPECT_EQ(audio->CountPlays("GameOver"), 0);
  Frames(0.5f);
  EXPECT_EQ(audio->CountPlays("GameOver"), 1);
}

TEST_F(NullAudio, OneShotsOverlapAndStopWithTheSource) {
  auto hit = engine::AudioClip::Load(kSounds + "/se/BallHit.ogg");
  src->PlayOneShot(hit);
  src->PlayOneShot(hit);
  EXPECT_EQ(audio->CountPlays("BallHit"), 2);
  engine::Object::Destroy(src->gameObject());
  e.Step(1.0f / 60.0f);  // destruction stops what it played; nothing crashes afterwards
  Frames(0.5f);
}

TEST(SdlMixerAudio, DecodesOggThroughTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Engine e;
  auto* audio = e.AddSubsystem<engine::AudioSystem>(false);
  if (audio->isNull()) GTEST_SKIP() << "SDL2_mixer could not open even the dummy driver";
  auto clip = engine::AudioClip::Load(kSounds + "/se/ClearStar1.ogg");
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->loaded());
  EXPECT_NEAR(clip->length(), 0.9f, 0.05f);  // from the decoded samples
  auto* src = engine::GameObject::Create("p")->AddComponent<engine::AudioSource>();
  src->clip = clip;
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

// World 9's track is the one MP3 of the game: SDL2_mixer decodes it whole (a loop of some
// seconds like the other world tracks), and it keeps playing as a looped track does while the
// mixer's own thread consumes it.
TEST(SdlMixerAudio, DecodesAndPlaysTheWorldNineMp3) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string path = kSounds + "/world/World9_BGM.mp3";
  ASSERT_EQ(engine::ReadSoundFileInfo(path).kind, engine::SoundFileKind::Mp3);
  engine::Engine e;
  auto* audio = e.AddSubsystem<engine::AudioSystem>(false);
  if (audio->isNull()) GTEST_SKIP() << "SDL2_mixer could not open even the dummy driver";
  auto clip = engine::AudioClip::Load(path);
  ASSERT_TRUE(clip) << "not read as a sound file";
  ASSERT_TRUE(clip->loaded()) << "SDL2_mixer did not decode the MP3";
  EXPECT_GT(clip->length(), 10.0f);
  EXPECT_LT(clip->length(), 600.0f);
  auto* src = engine::GameObject::Create("world9")->AddComponent<engine::AudioSource>();
  src->clip = clip;
  src->loop = true;
  src->Play();
  ASSERT_TRUE(src->isPlaying());
  ASSERT_EQ(audio->CountPlays("World9_BGM"), 1);
  // Half a second of real mixing later it is still going.
  for (int i = 0; i < 30; ++i) {
    e.Step(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST(SdlMixerAudio, ClipsDecodeOnTheWorkerAndCanBeLetGo) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Engine e;
  auto* audio = e.AddSubsystem<engine::AudioSystem>(false);
  if (audio->isNull()) GTEST_SKIP() << "SDL2_mixer could not open even the dummy driver";
  using Decode = engine::AudioClip::Decode;
  auto later = engine::AudioClip::Load(kSounds + "/se/GameOver.ogg", Decode::Later);
  auto background = engine::AudioClip::Load(kSounds + "/se/BallHit.ogg", Decode::Background);
  ASSERT_TRUE(later && background);
  EXPECT_FALSE(later->loaded());  // nothing decoded until asked for
  auto* src = engine::GameObject::Create("p")->AddComponent<engine::AudioSource>();
  // A play waits for the worker, whether the decode was asked for before or not at all.
  for (const auto& clip : {background, later}) {
    src->clip = clip;
    src->Play();
    EXPECT_TRUE(src->isPlaying()) << clip->name();
    EXPECT_TRUE(clip->loaded());
  }
  EXPECT_NEAR(later->length(), 1.8f, 0.1f);
  // Letting go of a playing clip stops its voice; the next play decodes it again.
  later->UnloadAudioData();
  EXPECT_FALSE(later->loaded());
  EXPECT_FALSE(src->isPlaying());
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  // A clip dropped while its decode is under way frees what the worker made.
  engine::AudioClip::Load(kSounds + "/se/ClearParticle1.ogg", Decode::Background).reset();
}

}  // namespace
