#pragma once
// The effect and music volume controls of the settings screen. Each sits on an object with a
// slider: at start it shows the stored volume (the music control also applies it); on every
// change it applies the value, stores it, and shows its "on" image above 0, the "off" image at
// 0. Raising the music volume above 0 starts the title music.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class Slider;
}

namespace kelvo {

class VolumeSettingButton : public engine::Component {
 public:
  engine::Slider* slider = nullptr;
  engine::GameObject* objOn = nullptr;   // image shown while the volume is above 0
  engine::GameObject* objOff = nullptr;  // image shown at volume 0

  void Start() override;
  // What a slider change does (also called by tests).
  void OnValueChanged(float v);

 protected:
  virtual float Stored() const = 0;
  virtual void Apply(float v) = 0;
  virtual void Store(float v) = 0;
  virtual bool AppliesAtStart() const { return false; }
  void ShowOnOff(float v);
};

class SESettingButton : public VolumeSettingButton {
 protected:
  float Stored() const override;
  void Apply(float v) override;
  void Store(float v) override;
};

class BGMSettingButton : public VolumeSettingButton {
 protected:
  float Stored() const override;
  void Apply(float v) override;
  void Store(float v) override;
  bool AppliesAtStart() const override { return true; }
};

}  // namespace kelvo
