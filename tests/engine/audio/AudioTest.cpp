#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundFileInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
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

TEST(SdlAudio, DecodesOggThroughTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Engine e;
  auto* audio = e.AddSubsystem<engine::AudioSystem>(false);
  if (audio->isNull()) GTEST_SKIP() << "SDL could not open even the dummy audio driver";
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

// World 9's track is the one MP3 of the game (a loop of some seconds like the other world
// tracks): it is streamed from the file, and keeps playing as a looped track does while SDL's
// audio thread consumes it.
TEST(SdlAudio, DecodesAndPlaysTheWorldNineMp3) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string path = kSounds + "/world/World9_BGM.mp3";
  ASSERT_EQ(engine::ReadSoundFileInfo(path).kind, engine::SoundFileKind::Mp3);
  engine::Engine e;
  auto* audio = e.AddSubsystem<engine::AudioSystem>(false);
  if (audio->isNull()) GTEST_SKIP() << "SDL could not open even the dummy audio driver";
  auto clip = engine::AudioClip::Load(path);
  ASSERT_TRUE(clip) << "not read as a sound file";
  ASSERT_TRUE(clip->loaded()) << "the MP3 was not read";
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

TEST(SdlAudio, ClipsDecodeOnTheWorkerAndCanBeLetGo) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  engine::Engine e;
  auto* audio = e.AddSubsystem<engine::AudioSystem>(false);
  if (audio->isNull()) GTEST_SKIP() << "SDL could not open even the dummy audio driver";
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

// What reaches the device is the decoded clips at their volumes, sample for sample: SDL's disk
// driver writes the callback's output to a file. The music (long enough to stream from its file)
// plays alone at first, an effect (decoded whole) joins it, then the music is paused.
TEST(SdlAudio, TheDeviceGetsTheDecodedClipsMixedAtTheirVolumes) {
  const auto raw = std::filesystem::temp_directory_path() / ("kelvo_audio_out_" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  const std::string musicPath = kSounds + "/Title.ogg", effectPath = kSounds + "/se/GameOver.ogg";
  int rate = 0;
  {
    engine::Engine e;
    auto* audio = e.AddSubsystem<engine::AudioSystem>(false);
    unsetenv("SDL_DISKAUDIOFILE");
    if (audio->isNull()) GTEST_SKIP() << "SDL has no disk audio driver";
    rate = 44100;  // asked for; the disk driver takes it
    auto music = engine::AudioClip::Load(musicPath);
    auto effect = engine::AudioClip::Load(effectPath);
    ASSERT_TRUE(music && effect);
    EXPECT_NEAR(music->length(), 32.6f, 0.1f);
    EXPECT_NEAR(effect->length(), 1.8f, 0.05f);
    auto wait = [&](int ms) {
      for (int t = 0; t < ms; t += 10) {
        e.Step(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    };
    engine::VoiceId m = audio->Play(music, 0.5f, true);
    wait(400);
    engine::VoiceId fx = audio->Play(effect, 0.25f, false);
    EXPECT_TRUE(audio->IsPlaying(m) && audio->IsPlaying(fx));
    wait(2200);
    EXPECT_FALSE(audio->IsAlive(fx));  // played out
    audio->Pause(m);
    EXPECT_TRUE(audio->IsAlive(m));
    EXPECT_FALSE(audio->IsPlaying(m));
    wait(300);
  }  // the device closes with the engine: the file is complete
  std::vector<int16_t> out(std::filesystem::file_size(raw) / 2);
  std::ifstream(raw, std::ios::binary).read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size() * 2));
  std::filesystem::remove(raw);
  std::string error;
  engine::PcmClip music, effect;
  ASSERT_TRUE(engine::DecodeWhole(musicPath, rate, music, error)) << error;
  ASSERT_TRUE(engine::DecodeWhole(effectPath, rate, effect, error)) << error;
  const size_t frames = out.size() / 2;
  ASSERT_GT(frames, static_cast<size_t>(rate) * 2) << "the device was not fed in real time";
  auto scaled = [](int16_t s, float gain) { return static_cast<int>(std::lrint(s * gain)); };
  // Where a clip, scaled, matches `got` for `len` frames from `at`; nullopt when nowhere.
  auto find = [&](const std::vector<int>& got, const engine::PcmClip& clip, float gain, size_t len) -> std::optional<size_t> {
    for (size_t at = 0; at + len <= frames; ++at) {
      size_t k = 0;
      while (k < len && got[(at + k) * 2] == scaled(clip.sample(k, 0), gain) &&
             got[(at + k) * 2 + 1] == scaled(clip.sample(k, 1), gain))
        ++k;
      if (k == len) return at;
    }
    return std::nullopt;
  };
  std::vector<int> got(out.begin(), out.end());
  // The music alone before the effect: its first 0.3 s, exactly.
  auto musicAt = find(got, music, 0.5f, static_cast<size_t>(rate) * 3 / 10);
  ASSERT_TRUE(musicAt) << "the streamed music is not in the output";
  // Take the music away where it played (until the pause: silence after the last sound) and the
  // effect is what is left.
  size_t musicEnd = frames;
  while (musicEnd > 0 && got[musicEnd * 2 - 2] == 0 && got[musicEnd * 2 - 1] == 0) --musicEnd;
  std::vector<int> rest = got;
  for (size_t k = 0; *musicAt + k < musicEnd && k < music.frames; ++k) {
    const size_t i = (*musicAt + k) * 2;
    rest[i] -= scaled(music.sample(k, 0), 0.5f);
    rest[i + 1] -= scaled(music.sample(k, 1), 0.5f);
  }
  auto effectAt = find(rest, effect, 0.25f, effect.frames);  // the whole effect, exactly
  ASSERT_TRUE(effectAt) << "the effect is not in the output at its volume";
  EXPECT_GT(*effectAt, *musicAt + static_cast<size_t>(rate) / 4);
  // Nothing else: before the music, after the effect until the pause, and after the pause.
  for (size_t i = 0; i < frames * 2; ++i) {
    const size_t frame = i / 2;
    const bool inEffect = frame >= *effectAt && frame < *effectAt + effect.frames;
    if (!inEffect) {
      ASSERT_EQ(rest[i], 0) << "frame " << frame;
    }
  }
  EXPECT_GT(musicEnd, *effectAt + effect.frames);  // the music went on after the effect
  EXPECT_LT(musicEnd + static_cast<size_t>(rate) / 10, frames);  // and stopped when paused
}

}  // namespace
