#pragma once
// SoundManager: the application-wide sound singleton on the base scene. It plays the effects
// (by effect id, or by clip at most once per frame), the title music, and the music of the
// world a hole is played in; world tracks are downloaded once from the sound server into the
// "soundcache" folder and played from there afterwards. Volumes come from the player's
// settings SEVolume and BGMVolume.
#include "engine/audio/AudioSource.h"
#include "engine/base/Object.h"
#include "engine/core/Component.h"
#include "engine/net/HttpClient.h"
#include "engine/time/Task.h"
#include "engine/tween/Tween.h"
#include "game/audio/CacheFileManager.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace kelvo {

enum class SEID : int32_t {
  ButtonOn = 0,
  ButtonBack = 1,
  BallHit = 2,
  BallCupIn = 3,
  OB = 4,
  ClearStar1 = 5,
  ClearStar2 = 6,
  ClearStar3 = 7,
  GameOver = 8,
  TreasureBoxOpen = 9,
  TreasureParticle = 10,
  ClearParticle1 = 11,
  ClearParticle2 = 12,
  ClearParticle3 = 13,
  ButtonUp = 14,
  Ti = 15,
};
constexpr int kSEIDCount = 16;
const char* SEIDName(SEID id);

class SoundManager : public engine::Component {
 public:
  static SoundManager* Instance;

  engine::AudioSource* audioSourceSE = nullptr;
  std::vector<engine::AudioClipPtr> audioClipSEs;  // by SEID
  engine::AudioSource* audioSourceBGMTitle = nullptr;
  engine::AudioClipPtr audioClipBGM_Title;
  std::unordered_set<const engine::AudioClip*> hashClips;  // clips started this frame
  CacheFileManager cacheFileMng{"soundcache"};
  bool IsSEOn = true;
  bool IsBGMOn = true;

  // World music file of each world index for sound.
  static const std::vector<std::string>& soundFileNameWorldBGM();
  // Time-out of a world track download; 30 s in the game, shortened by tests.
  float downloadTimeoutSeconds = 30.0f;
  // The world's music player and its world index for sound (the application manager's
  // GetWorldAudioSource); null when there is no world music.
  static std::function<engine::AudioSource*(int& worldIndexForSound)> worldAudioSourceProvider;

  // Loads the effect clips (<dir>/se/<SEID name>.ogg) and the title track (<dir>/Title.ogg).
  void LoadClipsFrom(const std::filesystem::path& soundsDir);

  void SetVolume();
  void SetVolumeSE(float v);
  void SetVolumeBGM(float v);
  float GetVolumeSE() const;
  void PlaySE(SEID id);
  void PlaySE(const engine::AudioClipPtr& clip);
  // By effect name ("BallHit"); unknown names are logged.
  void PlaySE(const std::string& name);
  void StopSE();
  void PlayBGMTitle();
  void StopBGMTitle();
  void PlayInGameBGM();
  void StopInGameBGM();
  void StopInGameBGMForced();
  void PauseInGameBGM();
  void RestartInGameBGM();
  void FadeOutBGM();
  void FadeInBGM();
  void FadeOutBGMForAds();
  void FadeInBGMForAds();
  void StopBGMForAds();
  void CacheOrDownloadAudioAndPlay(engine::AudioSource* player, int worldIndex);

  // Whether a world track download is running (tests, tools).
  bool isDownloading() const { return download_ != engine::kNoRequest; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static constexpr int kTitleDelaySamples = 25000;
  static constexpr float kReferenceRate = 44100.0f;

 private:
  engine::AudioSource* WorldSource(int& index) const;
  void FadeSource(engine::AudioSource* src, float to, float seconds, std::function<void()> done = {});
  engine::Task FadeOutBGMTask();
  engine::Task FadeInBGMTask();
  engine::Task FadeOutBGMForAdsTask();
  engine::Task FadeInBGMForAdsTask();
  void PlayFile(engine::AudioSource* player, const std::filesystem::path& path);

  uint64_t hashFrame_ = 0;
  engine::RequestId download_ = engine::kNoRequest;
};

}  // namespace kelvo
