/*
 * Carries a volume between a slider, the sound manager and the stored settings. The base class
 * holds the shared flow, and the two subclasses supply where the value is read, applied and kept.
 * Start() seeds the slider before it connects the handler; from then on each change runs through
 * OnValueChanged().
 */
#include "game/audio/SoundSettingButtons.h"

#include "engine/ui/Slider.h"
#include "game/audio/SoundManager.h"
#include "game/base/AppManagerPorts.h"
#include "game/data/DataManager.h"

namespace kelvo {

void VolumeSettingButton::Start() {
  if (!slider) slider = GetComponent<engine::Slider>();
  const float v = Stored();
  if (slider) {
    slider->SetValueWithoutNotify(v);
    // The handler keeps a checked reference, so a slider that outlives this button calls nothing.
    engine::Ref<VolumeSettingButton> self(this);
    slider->onValueChanged.Connect([self](float x) {
      if (auto* b = self.Get()) b->OnValueChanged(x);
    });
  }
  if (AppliesAtStart()) Apply(v);
  ShowOnOff(v);
}

void VolumeSettingButton::OnValueChanged(float v) {
  Apply(v);
  Store(v);
  ShowOnOff(v);
}

void VolumeSettingButton::ShowOnOff(float v) {
  if (objOn) objOn->SetActive(v > 0);
  // Written as the exact opposite of the test above, so one image shows and the other hides for
  // whatever value comes in.
  if (objOff) objOff->SetActive(!(v > 0));
}

float SESettingButton::Stored() const { return AppPorts::Get().SEVolume(); }
void SESettingButton::Apply(float v) {
  if (SoundManager::Instance) SoundManager::Instance->SetVolumeSE(v);
}
void SESettingButton::Store(float v) {
  // Without a data service the value goes to the in-memory record that the default ports read.
  if (DataManager::Instance) DataManager::Instance->SetAndSaveSEVolume(v);
  else AppPorts::memory().seVolume = v;
}

float BGMSettingButton::Stored() const { return AppPorts::Get().BGMVolume(); }
void BGMSettingButton::Apply(float v) {
  if (!SoundManager::Instance) return;
  SoundManager::Instance->SetVolumeBGM(v);
}
void BGMSettingButton::Store(float v) {
  if (DataManager::Instance) DataManager::Instance->SetAndSaveBGMVolume(v);
  else AppPorts::memory().bgmVolume = v;
  if (v > 0 && SoundManager::Instance) SoundManager::Instance->PlayBGMTitle();
}

}  // namespace kelvo
