/*
 * Plays the sound effects, the title music and the music of the current world. Effects and title
 * music use sources on this object, while the world's source is fetched from a provider at each
 * call, since it can come and go with the course. Volume changes over time go through FadeSource,
 * which allows one fade per source. A world track is played from the source's clip, else from the
 * cached file, else it is downloaded first. IsSEOn and IsBGMOn, set from the volumes, make most of
 * the play and stop methods return early.
 */
#include "game/audio/SoundManager.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/base/AppFrame.h"
#include "game/base/AppManagerPorts.h"
#include "game/base/DeploySettings.h"
#include "game/base/GamePhase.h"

#include <chrono>

namespace kelvo {

SoundManager* SoundManager::Instance = nullptr;
std::function<engine::AudioSource*(int&)> SoundManager::worldAudioSourceProvider;

namespace {
// Indexed by SEID value, so the order must match that enum. The same names are the file names
// under "se" and the keys for PlaySE by name.
const char* const kSEIDNames[kSEIDCount] = {
    "ButtonOn",   "ButtonBack",      "BallHit",          "BallCupIn",
    "OB",         "ClearStar1",      "ClearStar2",       "ClearStar3",
    "GameOver",   "TreasureBoxOpen", "TreasureParticle", "ClearParticle1",
    "ClearParticle2", "ClearParticle3", "ButtonUp",     "Ti"};

float BGMVolumeSetting() { return AppPorts::Get().BGMVolume(); }
}  // namespace

const char* SEIDName(SEID id) {
  const auto i = static_cast<int>(id);
  return i >= 0 && i < kSEIDCount ? kSEIDNames[i] : "?";
}

// The world index from the source provider selects the entry, and the entry is both the name on
// the server and the name in the cache. Moving one gives a world another track.
const std::vector<std::string>& SoundManager::soundFileNameWorldBGM() {
  static const std::vector<std::string> names = {
      "World0.ogg", "World1.ogg", "World2.ogg",     "World3.ogg",      "World4.ogg",
      "World5.ogg", "World6.ogg", "World7.ogg",     "World8.ogg",      "World9_BGM.mp3",
      "farm_9311.ogg", "island_8428.ogg", "suburb_12942_2.ogg"};
  return names;
}

void SoundManager::Awake() {
  if (Instance && Instance != this) {
    KLOG_INFO("audio", "a second SoundManager destroys itself");
    engine::Object::Destroy(gameObject());
    // Leaves before Instance is touched, so the first manager stays in charge.
    return;
  }
  Instance = this;
  // The object to keep across scene loads is the topmost parent; keeping just this child would not
  // hold on to the hierarchy above it.
  engine::GameObject* root = gameObject();
  while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
  engine::GameObject::DontDestroyOnLoad(root);
  if (!audioSourceSE) audioSourceSE = gameObject()->AddComponent<engine::AudioSource>();
  if (!audioSourceBGMTitle) {
    audioSourceBGMTitle = gameObject()->AddComponent<engine::AudioSource>();
    audioSourceBGMTitle->loop = true;
  }
  // The clip is still null here if LoadClipsFrom has not run; that method then sets it on the
  // source itself, so either order works.
  if (audioSourceBGMTitle && !audioSourceBGMTitle->clip) audioSourceBGMTitle->clip = audioClipBGM_Title;
}

void SoundManager::Start() {
  SetVolume();
  for (auto& clip : audioClipSEs)
    if (clip) clip->PrepareAudioData();
}

void SoundManager::OnDestroy() {
  if (download_ != engine::kNoRequest) engine::HttpClient::Instance().Cancel(download_);
  download_ = engine::kNoRequest;
  // A duplicate being destroyed must not clear the pointer to the surviving manager.
  if (Instance == this) Instance = nullptr;
}

// The effects decode on the audio worker while the title is built; the title music (half a
// minute, megabytes decoded) only when the title plays it, and it is let go once it stops.
void SoundManager::LoadClipsFrom(const std::filesystem::path& soundsDir) {
  using Decode = engine::AudioClip::Decode;
  // A missing effect leaves a null in its slot, so the later ones keep their index.
  audioClipSEs.assign(kSEIDCount, nullptr);
  for (int i = 0; i < kSEIDCount; ++i) {
    audioClipSEs[static_cast<size_t>(i)] = engine::AudioClip::Load(
        (soundsDir / "se" / (std::string(kSEIDNames[i]) + ".ogg")).string(), Decode::Background);
    if (!audioClipSEs[static_cast<size_t>(i)]) KLOG_WARN("audio", "effect {} is missing", kSEIDNames[i]);
  }
  audioClipBGM_Title = engine::AudioClip::Load((soundsDir / "Title.ogg").string(), Decode::Later);
  if (audioSourceBGMTitle) audioSourceBGMTitle->clip = audioClipBGM_Title;
}

void SoundManager::SetVolume() {
  SetVolumeSE(AppPorts::Get().SEVolume());
  SetVolumeBGM(BGMVolumeSetting());
}

void SoundManager::SetVolumeSE(float v) {
  if (audioSourceSE) audioSourceSE->SetVolume(v);
  IsSEOn = v > 0;
}

// Touches the title source alone; the world's source takes the setting when it is next played or
// faded in.
void SoundManager::SetVolumeBGM(float v) {
  if (audioSourceBGMTitle) audioSourceBGMTitle->SetVolume(v);
  IsBGMOn = v > 0;
}

float SoundManager::GetVolumeSE() const { return audioSourceSE ? audioSourceSE->volume() : 0.0f; }

void SoundManager::PlaySE(SEID id) {
  if (!IsSEOn || !audioSourceSE) return;
  const auto i = static_cast<size_t>(id);
  // A negative id turns into a huge size_t, so this one comparison covers both ends.
  if (i >= audioClipSEs.size() || !audioClipSEs[i]) return;
  audioSourceSE->PlayOneShot(audioClipSEs[i]);
}

void SoundManager::PlaySE(const engine::AudioClipPtr& clip) {
  if (!IsSEOn || !audioSourceSE || !clip) return;
  // The set holds the clips of one frame only.
  const auto frame = static_cast<uint64_t>(engine::Time::frameCount());
  if (frame != hashFrame_) {
    hashClips.clear();
    hashFrame_ = frame;
  }
  // A clip already in the set was played this frame, so several hits at once sound as one and do
  // not add up in loudness. The SEID overload does not pass through this filter.
  if (!hashClips.insert(clip.get()).second) return;
  audioSourceSE->PlayOneShot(clip);
}

void SoundManager::PlaySE(const std::string& name) {
  for (int i = 0; i < kSEIDCount; ++i)
    if (name == kSEIDNames[i]) {
      // Goes to the clip overload, so playing by name is also limited to once per frame and clip.
      if (static_cast<size_t>(i) < audioClipSEs.size()) PlaySE(audioClipSEs[static_cast<size_t>(i)]);
      return;
    }
  KLOG_WARN("audio", "no sound effect named {}", name);
}

void SoundManager::StopSE() {
  if (audioSourceSE) audioSourceSE->Stop();
}

void SoundManager::PlayBGMTitle() {
  if (!IsBGMOn || !audioSourceBGMTitle || audioSourceBGMTitle->isPlaying()) return;
  if (!audioSourceBGMTitle->clip) audioSourceBGMTitle->clip = audioClipBGM_Title;
  if (audioSourceBGMTitle->clip) audioSourceBGMTitle->clip->PrepareAudioData();  // ready by the delay's end
  // The advertisement fades start on this source whether or not it plays; one still running would
  // overwrite the volume set next.
  engine::Tweens::CancelAll(audioSourceBGMTitle);
  audioSourceBGMTitle->SetVolume(BGMVolumeSetting());
  // Samples divided by samples per second gives the delay in seconds.
  audioSourceBGMTitle->PlayDelayed(kTitleDelaySamples / kReferenceRate);
}

void SoundManager::StopBGMTitle() {
  if (!IsBGMOn || !audioSourceBGMTitle || !audioSourceBGMTitle->isPlaying()) return;
  engine::Ref<engine::AudioSource> src(audioSourceBGMTitle);
  FadeSource(audioSourceBGMTitle, 0.0f, 0.8f, [src] {
    if (auto* s = src.Get()) {
      s->Stop();
      // Frees the decoded data once the music has stopped; PlayBGMTitle prepares it again.
      if (s->clip) s->clip->UnloadAudioData();
    }
  });
}

engine::AudioSource* SoundManager::WorldSource(int& index) const {
  // Stays -1 without a provider, an index that CacheOrDownloadAudioAndPlay refuses.
  index = -1;
  return worldAudioSourceProvider ? worldAudioSourceProvider(index) : nullptr;
}

// Starts from the present volume, so a fade that replaces another goes on without a jump. The old
// one is cancelled first, or two would write the volume in turn. The source is held by a checked
// reference because it may be destroyed before the fade ends; done must make the same check for
// whatever it uses.
void SoundManager::FadeSource(engine::AudioSource* src, float to, float seconds, std::function<void()> done) {
  if (!src) return;
  engine::Tweens::CancelAll(src);
  engine::Ref<engine::AudioSource> ref(src);
  auto b = engine::Tweens::Value(src->volume(), to, seconds,
                                 [ref](float v) {
                                   if (auto* s = ref.Get()) s->SetVolume(v);
                                 },
                                 src);
  b.SetRealtime(true);
  if (done) b.OnComplete(std::move(done));
}

void SoundManager::PlayInGameBGM() {
  if (!IsBGMOn) return;
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (!src) return;
  if (!src->isPlaying()) {
    src->SetVolume(BGMVolumeSetting());
    // A source without a cached track stays silent until the download ends and its reply starts
    // the music.
    CacheOrDownloadAudioAndPlay(src, index);
  } else if (src->volume() < 0.01f) {
    src->SetVolume(BGMVolumeSetting());
  }
}

void SoundManager::StopInGameBGM() {
  if (!IsBGMOn) return;
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (!src || !src->isPlaying()) return;
  src->SetVolume(BGMVolumeSetting());
  engine::Ref<engine::AudioSource> ref(src);
  FadeSource(src, 0.0f, 1.0f, [ref] {
    if (auto* s = ref.Get()) s->Stop();
    // Runs when the fade is over, as the hook may take away the source that is still sounding. It
    // is called even if the source has gone meanwhile.
    if (const auto& destroy = AppFrame::Get().DestroyAudioSourceForCourse) destroy();
  });
}

// Stops with no fade, and calls the hook even when there is no source. The cancel keeps a fade
// begun earlier from going on after the stop.
void SoundManager::StopInGameBGMForced() {
  if (!IsBGMOn) return;
  int index = -1;
  if (engine::AudioSource* src = WorldSource(index)) {
    engine::Tweens::CancelAll(src);
    src->Stop();
  }
  if (const auto& destroy = AppFrame::Get().DestroyAudioSourceForCourse) destroy();
}

void SoundManager::PauseInGameBGM() {
  if (!IsBGMOn) return;
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (!src || !src->isPlaying()) return;
  src->SetVolume(BGMVolumeSetting());
  engine::Ref<engine::AudioSource> ref(src);
  FadeSource(src, 0.0f, 1.0f, [ref] {
    if (auto* s = ref.Get()) s->Pause();
  });
}

void SoundManager::RestartInGameBGM() {
  if (!IsBGMOn) return;
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (!src || src->isPlaying()) return;
  // Silenced before UnPause so that the first moment is not heard at full volume; the fade then
  // brings it up over one second.
  src->SetVolume(0.0f);
  src->UnPause();
  FadeSource(src, BGMVolumeSetting(), 1.0f);
}

// Lowers the volume but does not pause, so the track runs on unheard, unlike PauseInGameBGM. The
// checks wait for the end of the frame, and so see what the rest of the frame did to the source.
engine::Task SoundManager::FadeOutBGMTask() {
  co_await engine::EndOfFrame();
  if (!IsBGMOn) co_return;
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (src && src->isPlaying()) FadeSource(src, 0.0f, 0.3f);
}

engine::Task SoundManager::FadeInBGMTask() {
  co_await engine::EndOfFrame();
  if (!IsBGMOn) co_return;
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (!src) co_return;
  // Ends a fade-out that may still be running, which would pull the volume down again. The volume
  // is then set in one step, with no fade.
  engine::Tweens::CancelAll(src);
  if (src->isPlaying()) {
    src->SetVolume(BGMVolumeSetting());
    src->UnPause();
  } else if (IsInGamePhase(CurrentGamePhase())) {
    src->SetVolume(BGMVolumeSetting());
    CacheOrDownloadAudioAndPlay(src, index);
  }
}

engine::Task SoundManager::FadeOutBGMForAdsTask() {
  co_await engine::EndOfFrame();
  if (!IsBGMOn) co_return;
  // No check for playing is needed: FadeSource ignores a null source, and fading a silent one is
  // not heard.
  FadeSource(audioSourceBGMTitle, 0.0f, 0.5f);
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (src && src->isPlaying()) FadeSource(src, 0.0f, 0.5f);
}

engine::Task SoundManager::FadeInBGMForAdsTask() {
  co_await engine::EndOfFrame();
  if (!IsBGMOn) co_return;
  FadeSource(audioSourceBGMTitle, BGMVolumeSetting(), 0.5f);
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (!src) co_return;
  if (src->isPlaying()) {
    // The setting is read afresh here, as it may have changed since IsBGMOn was last set.
    FadeSource(src, BGMVolumeSetting(), 0.5f);
  } else if (IsInGamePhase(CurrentGamePhase()) && BGMVolumeSetting() > 0) {
    CacheOrDownloadAudioAndPlay(src, index);
  }
}

void SoundManager::FadeOutBGM() { StartCoroutine(FadeOutBGMTask()); }
void SoundManager::FadeInBGM() { StartCoroutine(FadeInBGMTask()); }
void SoundManager::FadeOutBGMForAds() { StartCoroutine(FadeOutBGMForAdsTask()); }
void SoundManager::FadeInBGMForAds() { StartCoroutine(FadeInBGMForAdsTask()); }

// The immediate form of FadeOutBGMForAds: no wait for the end of the frame and no fade. Playback
// goes on at volume 0, so FadeInBGMForAds can bring it back.
void SoundManager::StopBGMForAds() {
  if (!IsBGMOn) return;
  if (audioSourceBGMTitle) {
    engine::Tweens::CancelAll(audioSourceBGMTitle);
    audioSourceBGMTitle->SetVolume(0.0f);
  }
  int index = -1;
  engine::AudioSource* src = WorldSource(index);
  if (src && src->isPlaying()) {
    engine::Tweens::CancelAll(src);
    src->SetVolume(0.0f);
  }
}

void SoundManager::PlayFile(engine::AudioSource* player, const std::filesystem::path& path) {
  auto clip = engine::AudioClip::Load(path.string());
  if (!clip) {
    KLOG_ERROR("audio", "cannot read the cached track {}", path.string());
    return;
  }
  // The clip stays on the player, so the next request for this source plays it without looking at
  // the cache.
  player->clip = clip;
  player->loop = true;
  player->Play();
}

void SoundManager::CacheOrDownloadAudioAndPlay(engine::AudioSource* player, int worldIndex) {
  if (!player) return;
  if (player->clip) {
    player->Play();
    return;
  }
  const auto& files = soundFileNameWorldBGM();
  // Turns away the -1 of a missing provider as well as worlds beyond the list; with 13 names, 0 to
  // 12 pass.
  if (worldIndex < 0 || worldIndex >= static_cast<int>(files.size())) return;
  const std::string& file = files[static_cast<size_t>(worldIndex)];
  const auto path = cacheFileMng.PathOf(file);
  if (cacheFileMng.Exists(file)) {
    PlayFile(player, path);
    return;
  }
  if (download_ != engine::kNoRequest) return;  // one download at a time; the next call retries
  const auto dat = cacheFileMng.DownloadPathOf(file);
  std::error_code ec;
  // Clears a partial file left by an earlier run that ended during a download.
  std::filesystem::remove(dat, ec);
  std::string url = DeploySettings::Current().soundServerURL;
  // Lets the setting be written with or without a closing slash: "host/snd" and "host/snd/" both
  // lead to "host/snd/World0.ogg".
  if (!url.empty() && url.back() != '/') url += '/';
  url += file;
  KLOG_INFO("audio", "downloading {} to {}", url, dat.string());
  engine::Ref<SoundManager> self(this);
  engine::Ref<engine::AudioSource> target(player);
  download_ = engine::HttpClient::Instance().Download(
      url, dat.string(),
      std::chrono::milliseconds(static_cast<long>(downloadTimeoutSeconds * 1000.0f)),
      [self, target, path, dat, url](const engine::HttpResponse& r) {
        SoundManager* me = self.Get();
        // Cleared before the outcome is looked at, so that a failure does not block later
        // downloads.
        if (me) me->download_ = engine::kNoRequest;
        std::error_code e;
        if (!r.ok()) {
          KLOG_ERROR("audio", "download of {} failed: status {} {}{}", url, r.status, r.error,
                     r.timedOut ? " (timed out)" : "");
          std::filesystem::remove(dat, e);
          return;
        }
        // The final name appears only after a complete download, so Exists does not report a
        // partial file as a cached track.
        std::filesystem::rename(dat, path, e);
        if (e) {
          KLOG_ERROR("audio", "cannot move {} to {}: {}", dat.string(), path.string(), e.message());
          std::filesystem::remove(dat, e);
          return;
        }
        // Playing needs both the manager and the source; if either is gone, the file still stays
        // in the cache for next time.
        if (me && target.Get()) me->PlayFile(target.Get(), path);
      });
}

}  // namespace kelvo
