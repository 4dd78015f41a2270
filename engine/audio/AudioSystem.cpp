// The audio system's constructor on its own: it is what opens the sound card through SDL, so a
// program that plays sounds headless or not at all (the hole simulator, tools) links neither SDL
// nor the decoders, nor the libraries they load at start.
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Log.h"

namespace engine {

AudioSystem::AudioSystem(bool headless) {
  if (!headless) {
    auto sdl = std::make_unique<SdlAudioBackend>();
    if (sdl->Open()) {
      backend_ = std::move(sdl);
      null_ = false;
    }
  }
  if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
  KLOG_INFO("audio", "audio backend: {}", backend_->name());
}

}  // namespace engine
