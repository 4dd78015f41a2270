#pragma once
// A title-scene fixture (or one built on it) drawn at the reference size, 1080 x 1920 in a
// hidden window (run under Xvfb), whose Shot() writes what the screen shows into
// screenshots/<folder> of the build folder for a person to look at, and checks that it is a
// drawn screen; tests check the text and panels that matter on the picture it returns.
#include <filesystem>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "tests/game/PictureChecks.h"

namespace kelvo::test {

template <class Base>
class ReferenceSizeRender : public Base {
 protected:
  explicit ReferenceSizeRender(const char* folder)
      : dir(std::filesystem::path(KELVO_BINARY_DIR) / "screenshots" / folder) {}

  void SetUp() override {
    std::string why;
    if (!engine::Renderer::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
    engine::WindowOptions o;
    o.width = 1080;
    o.height = 1920;
    o.hidden = true;
    r = this->e.template AddSubsystem<engine::Renderer>(o);
    ASSERT_TRUE(r->ok()) << r->error();
    this->e.template AddSubsystem<engine::EventSystem>();
    std::filesystem::create_directories(dir);
    Base::SetUp();
  }
  engine::Bitmap Shot(const std::string& name) {
    bool ok = false;
    r->CaptureScreenshot((dir / name).string(), [&](bool k) { ok = k; });
    this->e.Step(1 / 60.f);
    EXPECT_TRUE(ok) << name;
    if (!ok) return {};
    engine::Bitmap img = ReadShot(dir / name);
    ExpectNotBlank(img, name);
    return img;
  }
  engine::Renderer* r = nullptr;
  std::filesystem::path dir;
};

}  // namespace kelvo::test
