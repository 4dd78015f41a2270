// kelvo-thumbs: the ball thumbnails "ball_th_01" ... "ball_th_40", drawn with the game's own
// renderer from the ball templates (content/Balls/BallNN.json).
//
//   kelvo-thumbs [--content-dir D] [--out DIR] [--size PX] [--balls A-B] [--sheet FILE.png]
//
// Each ball is drawn alone in a hidden window at twice the size and scaled down (smooth
// edges). It is drawn twice, over black and over white, and the two pictures give each
// pixel's coverage, so the thumbnails have a clear background and sit on any dialog colour.
// Needs a display: run it under xvfb-run. --sheet also writes all thumbnails on one grey
// sheet (8 across) to look at.
#include "engine/base/Log.h"
#include "engine/cli/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Folders.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "game/data/ProgressTables.h"
#include "game/scenes/RegisterComponents.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// The pixel of `onBlack` / `onWhite` as colour and coverage: over black a pixel shows
// colour × alpha, over white colour × alpha + (1 − alpha).
void Unblend(const uint8_t* b, const uint8_t* w, float out[4]) {
  float alpha = 0.0f;
  for (int k = 0; k < 3; ++k) alpha += 1.0f - (static_cast<float>(w[k]) - static_cast<float>(b[k])) / 255.0f;
  alpha = std::clamp(alpha / 3.0f, 0.0f, 1.0f);
  out[3] = alpha;
  for (int k = 0; k < 3; ++k) out[k] = alpha > 0.004f ? std::clamp(b[k] / 255.0f / alpha, 0.0f, 1.0f) : 0.0f;
}

// Half size, each pixel the coverage-weighted mean of four.
engine::Bitmap Thumb(const engine::Bitmap& onBlack, const engine::Bitmap& onWhite, int size) {
  engine::Bitmap out(size, size);
  const int big = onBlack.width;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int sx = std::min(big - 1, x * 2 + dx), sy = std::min(onBlack.height - 1, y * 2 + dy);
          float p[4];
          Unblend(onBlack.at(sx, sy), onWhite.at(sx, sy), p);
          for (int k = 0; k < 3; ++k) sum[k] += p[k] * p[3];
          sum[3] += p[3];
        }
      uint8_t* o = out.at(x, y);
      for (int k = 0; k < 3; ++k)
        o[k] = static_cast<uint8_t>(sum[3] > 0 ? std::clamp(sum[k] / sum[3], 0.0f, 1.0f) * 255.0f + 0.5f : 0);
      o[3] = static_cast<uint8_t>(std::clamp(sum[3] / 4.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  engine::cli::App app{"kelvo-thumbs: ball thumbnails drawn from the ball templates"};
  std::string contentDir, outDir, sheet, range = "1-40";
  int size = 256;
  app.add_option("--content-dir", contentDir, "content folder (default: the shipped one)");
  app.add_option("--out", outDir, "where the PNGs go (default <content>/Balls/thumbs)");
  app.add_option("--size", size, "thumbnail size in pixels")->check(engine::cli::Range(32, 1024));
  app.add_option("--balls", range, "balls A-B (default 1-40)");
  app.add_option("--sheet", sheet, "also write every thumbnail on one sheet");
  if (auto code = app.parse(argc, argv)) return *code;
  for (const char* c : {"core", "physics", "game", "render"}) engine::log::Get(c).set_level(engine::log::Level::warn);

  int first = 1, last = kelvo::kNumOfBalls;
  if (std::sscanf(range.c_str(), "%d-%d", &first, &last) < 1 || first < 1 || last > kelvo::kNumOfBalls || first > last) {
    std::cerr << "kelvo-thumbs: bad --balls '" << range << "' (balls run from 1 to 40)\n";
    return 2;
  }
  if (range.find('-') == std::string::npos) last = first;
  if (!contentDir.empty()) engine::Folders::Get().content = contentDir;
  const fs::path content = engine::Folders::Get().content;
  if (outDir.empty()) outDir = (content / "Balls" / "thumbs").string();
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) {
    std::cerr << "kelvo-thumbs: cannot create " << outDir << ": " << ec.message() << "\n";
    return 1;
  }

  std::string why;
  if (!engine::Renderer::DisplayAvailable(&why)) {
    std::cerr << "kelvo-thumbs: no display (" << why << "); run it under xvfb-run\n";
    return 2;
  }
  engine::Engine engine;
  engine::InstallPhysics(engine);
  engine::WindowOptions wo;
  wo.width = wo.height = size * 2;
  wo.hidden = true;
  wo.resizable = false;
  auto* renderer = engine.AddSubsystem<engine::Renderer>(wo);
  if (!renderer->ok()) {
    std::cerr << "kelvo-thumbs: " << renderer->error() << "\n";
    return 1;
  }
  kelvo::RegisterAllComponents();

  // A small studio: the key light from the upper left, a soft ambient, the camera in front.
  auto* env = engine::GameObject::Create("Environment")->AddComponent<engine::RenderEnvironment>();
  env->settings.ambientColor = {0.50f, 0.52f, 0.58f, 1.0f};
  auto* lightObj = engine::GameObject::Create("Light");
  lightObj->transform()->SetEulerAngles({40.0f, 150.0f, 0.0f});
  auto* light = lightObj->AddComponent<engine::Light>();
  light->shadows = engine::LightShadows::None;
  auto* camObj = engine::GameObject::Create("Camera");
  camObj->transform()->SetPosition({0.0f, 0.22f, 1.10f});
  camObj->transform()->LookAt({0.0f, 0.0f, 0.0f});
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->fieldOfView = 30.0f;
  cam->nearClipPlane = 0.05f;
  cam->clearFlags = engine::CameraClearFlags::SolidColor;

  std::vector<engine::Bitmap> thumbs;
  int failed = 0;
  for (int n = first; n <= last; ++n) {
    const std::string path = fmt::format("Balls/Ball{:02}", n);
    engine::GameObject* ball = engine::Prefabs::Instantiate(path);
    if (!ball) {
      std::cerr << "kelvo-thumbs: no ball template " << path << "\n";
      ++failed;
      continue;
    }
    // Held still where the camera looks: only its looks matter here.
    if (auto* rb = ball->GetComponent<engine::Rigidbody>()) {
      rb->SetIsKinematic(true);
      rb->SetUseGravity(false);
    }
    ball->transform()->SetPosition({0.0f, 0.0f, 0.0f});
    ball->transform()->SetEulerAngles({-12.0f, 20.0f, 0.0f});
    engine::Bitmap shots[2];
    for (int k = 0; k < 2; ++k) {
      cam->backgroundColor = k == 0 ? glm::vec4(0, 0, 0, 1) : glm::vec4(1, 1, 1, 1);
      engine.Step(1.0f / 60.0f);
      if (!renderer->ReadScreen(shots[k]) || shots[k].width != size * 2 || shots[k].height != size * 2) {
        std::cerr << "kelvo-thumbs: the frame of ball " << n << " could not be read\n";
        return 1;
      }
    }
    engine::Bitmap t = Thumb(shots[0], shots[1], size);
    const fs::path file = fs::path(outDir) / fmt::format("ball_th_{:02}.png", n);
    if (!engine::WritePng(file.string(), t)) {
      std::cerr << "kelvo-thumbs: cannot write " << file << "\n";
      return 1;
    }
    thumbs.push_back(std::move(t));
    engine::GameObject::Destroy(ball);
    std::cerr << "\rball " << n << "/" << last << std::flush;
  }
  std::cerr << "\n";

  if (!sheet.empty() && !thumbs.empty()) {
    const int across = 8, pad = 8, cell = size + pad;
    const int rows = (static_cast<int>(thumbs.size()) + across - 1) / across;
    engine::Bitmap s(across * cell + pad, rows * cell + pad);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        uint8_t* p = s.at(x, y);
        p[0] = 92, p[1] = 100, p[2] = 112, p[3] = 255;
      }
    for (size_t i = 0; i < thumbs.size(); ++i) {
      const int ox = pad + static_cast<int>(i % across) * cell, oy = pad + static_cast<int>(i / across) * cell;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const uint8_t* t = thumbs[i].at(x, y);
          uint8_t* p = s.at(ox + x, oy + y);
          const float a = t[3] / 255.0f;
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] * (1 - a) + t[k] * a + 0.5f);
        }
    }
    if (!engine::WritePng(sheet, s)) {
      std::cerr << "kelvo-thumbs: cannot write " << sheet << "\n";
      return 1;
    }
  }
  std::cout << "kelvo-thumbs: " << thumbs.size() << " thumbnails (" << size << " px) in " << outDir
            << (sheet.empty() ? "" : ", sheet " + sheet) << "\n";
  return failed == 0 ? 0 : 1;
}
