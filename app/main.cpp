// kelvoshot: the game's entry point.
//
// Builds the engine, opens the window (or the null renderer with --headless), starts the
// first scene and runs frames until the window closes or --max-frames is reached. Frames are
// paced to Time::targetFrameRate on real time; screenshot and benchmark runs step at a fixed
// 1/60 s without waiting, so what they capture does not depend on the machine's speed.
#include "app/DemoScene.h"
#include "app/GameHooks.h"
#include "app/ScriptRunner.h"
#include "engine/audio/Audio.h"
#include "engine/net/NetSubsystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/DeploySettings.h"
#include "game/scenes/RegisterComponents.h"
#include "game/scenes/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Folders.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/RenderJson.h"
#include "engine/ui/EventSystem.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool ParseSize(const std::string& s, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
  w = a, h = b;
  return true;
}

bool HaveProgram(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// With no display, a screenshot run starts itself again inside a virtual X server.
[[noreturn]] void ReexecUnderXvfb(int argc, char** argv, int w, int h) {
  setenv("KELVO_UNDER_XVFB", "1", 1);
  const std::string screen = "-screen 0 " + std::to_string(std::max(w, 640) + 64) + "x" +
                             std::to_string(std::max(h, 480) + 64) + "x24";
  std::vector<char*> args;
  std::string xr = "xvfb-run", a = "-a", s = "-s";
  args.push_back(xr.data());
  args.push_back(a.data());
  args.push_back(s.data());
  args.push_back(const_cast<char*>(screen.c_str()));
  // The path of this program, resolved now: inside xvfb-run /proc/self is another process.
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self = n > 0 ? std::string(buf, size_t(n)) : std::string(argv[0]);
  args.push_back(self.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::fprintf(stderr, "kelvoshot: cannot start xvfb-run for the screenshot\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Kelvoshot, a 3D mini-golf game"};
  bool headless = false, verbose = false, bench = false, demo = false;
  long maxFrames = -1;
  std::string dataDir, contentDir, screenshot, sizeText = "540x960";
  float afterSeconds = 1.0f;
  app.add_flag("--headless", headless, "Run without window or audio");
  app.add_option("--max-frames", maxFrames, "Stop after this many frames");
  app.add_option("--data-dir", dataDir, "Folder for the player's saved data");
  app.add_option("--content-dir", contentDir, "Folder of the shipped game content");
  app.add_flag("--verbose", verbose, "Print debug output");
  app.add_option("--screenshot", screenshot, "Write what the screen shows to this PNG file, then exit");
  app.add_option("--size", sizeText, "Window size WxH (default 540x960, portrait)");
  app.add_option("--after-seconds", afterSeconds, "Game seconds to run before the screenshot (default 1)")
      ->check(CLI::Range(0.0f, 600.0f));
  bool shadows = true;
  int msaa = 0;
  app.add_option("--shadows", shadows, "Soft shadows on or off (default on)");
  app.add_option("--msaa", msaa, "Multisample anti-aliasing: 0, 2, 4 or 8 samples (default 0)")
      ->check(CLI::IsMember({0, 2, 4, 8}));
  std::string scriptPath;
  app.add_option("--script", scriptPath, "Play a script of input and checks (see app/ScriptRunner.h)");
  app.add_flag("--bench", bench, "Draw frames as fast as possible and print the frame rate");
  int level = 0;
  app.add_option("--level", level, "Open this level (1 to 1000) straight away, skipping the title")
      ->check(CLI::Range(1, 1000));
  std::string courseFile;
  app.add_option("--course", courseFile, "With --level: play this course (JSON form) as that level")
      ->check(CLI::ExistingFile);
  app.add_flag("--demo", demo, "Show the renderer's demo scene instead of the game");
  CLI11_PARSE(app, argc, argv);
  engine::log::SetVerbose(verbose);

  int width = 540, height = 960;
  if (!ParseSize(sizeText, width, height)) {
    std::fprintf(stderr, "kelvoshot: --size must look like 540x960 (64 to 8192 each), not '%s'\n", sizeText.c_str());
    return 2;
  }
  if (!dataDir.empty()) engine::Folders::Get().persistentData = dataDir;
  if (!contentDir.empty()) engine::Folders::Get().content = contentDir;
  // The deploy settings ship with the content: read them from the content folder the game uses
  // (an explicit KELVO_SETTINGS or KELVO_CONTENT_DIR still wins), not from wherever the game was
  // started — otherwise a run from another folder has no course key and no server addresses.
  if (!std::getenv("KELVO_SETTINGS") && !std::getenv("KELVO_CONTENT_DIR")) {
    const std::string settingsFile = kelvo::DeploySettings::PathInContent(engine::Folders::Get().content.string());
    std::error_code ec;
    if (std::filesystem::exists(settingsFile, ec)) {
      std::string why;
      auto settings = kelvo::DeploySettings::Load(settingsFile, {}, &why);
      if (!settings) {
        std::fprintf(stderr, "kelvoshot: %s\n", why.c_str());
        return 2;
      }
      kelvo::DeploySettings::SetCurrent(std::move(*settings));
    }
  }
  if (headless && !screenshot.empty()) {
    std::fprintf(stderr, "kelvoshot: --screenshot needs drawing; leave out --headless\n");
    return 2;
  }

  if (!headless) {
    std::string why;
    if (!engine::Renderer::DisplayAvailable(&why)) {
      const bool underXvfb = std::getenv("KELVO_UNDER_XVFB") != nullptr;
      if ((!screenshot.empty() || bench) && !underXvfb && HaveProgram("xvfb-run"))
        ReexecUnderXvfb(argc, argv, width, height);
      std::fprintf(stderr,
                   "kelvoshot: no display to open a window on (%s); run with --headless, or under a "
                   "virtual display such as xvfb-run\n",
                   why.empty() ? "DISPLAY is not set" : why.c_str());
      return 2;
    }
  }
  KLOG_INFO("app", "kelvoshot starting");

  engine::Engine engine;
  engine::RendererBase* renderer = nullptr;
  if (headless) {
    renderer = engine.AddSubsystem<engine::NullRenderer>(width, height);
  } else {
    engine::WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.hidden = !screenshot.empty() || bench;
    auto* r = engine.AddSubsystem<engine::Renderer>(wo);
    if (!r->ok()) {
      std::fprintf(stderr, "kelvoshot: %s\n", r->error().c_str());
      return 2;
    }
    renderer = r;
  }
  engine.AddSubsystem<engine::EventSystem>();
  engine::QualitySettings::SetShadows(shadows);
  engine::QualitySettings::SetAntiAliasing(msaa);
  engine::RegisterRenderComponents();
  // Sound through the sound card (silent headless), HTTP replies once a frame, the physics world.
  engine.AddSubsystem<engine::AudioSystem>(headless);
  engine.AddSubsystem<engine::NetSubsystem>();
  engine.AddSubsystem<engine::PhysicsWorld>();

  if (demo) {
    app::RegisterDemoScene();
    engine::SceneManager::LoadSceneNow(app::kDemoSceneName, engine::LoadSceneMode::Single);
  } else {
    // The game: the first scene, then the base scene with the singletons, then the title.
    engine::Folders::Get().EnsureCreated();
    kelvo::RegisterAllComponents();
    kelvo::LaunchFirstScene();
  }

  std::unique_ptr<app::ScriptRunner> script;
  if (!scriptPath.empty()) {
    app::ScriptHooks hooks = demo ? app::ScriptHooks{} : app::GameScriptHooks();
    script = std::make_unique<app::ScriptRunner>(scriptPath, renderer, hooks);
    if (!script->Load()) {
      std::fprintf(stderr, "kelvoshot: %s\n", script->error().c_str());
      return 2;
    }
  }

  using Clock = std::chrono::steady_clock;
  const bool fixedStep = !screenshot.empty() || bench || headless || !scriptPath.empty();
  long frames = 0;
  int result = 0;
  bool shotDone = false;
  const auto started = Clock::now();
  auto last = started;
  while (!engine.quitRequested) {
    if (maxFrames >= 0 && frames >= maxFrames) break;
    const int fps = std::max(1, engine::Time::targetFrameRate());
    float dt = 1.0f / float(fps);
    if (!fixedStep) {
      const auto now = Clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
      if (frames == 0 || dt <= 0) dt = 1.0f / float(fps);
    }
    if (!screenshot.empty() && !shotDone && engine.time().unscaledTime + dt >= afterSeconds - 1e-6) {
      renderer->CaptureScreenshot(screenshot, [&](bool ok) {
        shotDone = true;
        result = ok ? 0 : 1;
        if (ok) std::printf("kelvoshot: wrote %s (%d x %d)\n", screenshot.c_str(), engine::Screen::width(),
                            engine::Screen::height());
      });
    }
    if (level > 0 && !demo && app::OpenLevelWhenReady(level, courseFile)) level = 0;
    if (script) {
      script->Tick();
      if (script->finished()) {
        if (script->failed()) {
          std::fprintf(stderr, "kelvoshot: %s\n", script->error().c_str());
          result = 1;
        } else {
          std::printf("kelvoshot: script done after %ld frames\n", frames);
        }
        break;
      }
    }
    const auto frameStart = Clock::now();
    engine.Step(dt);
    ++frames;
    if (shotDone) break;
    if (bench && maxFrames < 0 && frames >= 600) break;
    if (!fixedStep) {
      const auto target = frameStart + std::chrono::duration<double>(1.0 / fps);
      std::this_thread::sleep_until(target);
    }
  }
  if (bench) {
    const double secs = std::chrono::duration<double>(Clock::now() - started).count();
    const auto& st = renderer->stats();
    std::printf("{\"frames\": %ld, \"seconds\": %.3f, \"fps\": %.1f, \"width\": %d, \"height\": %d, "
                "\"drawCalls\": %d, \"triangles\": %d}\n",
                frames, secs, secs > 0 ? double(frames) / secs : 0.0, engine::Screen::width(),
                engine::Screen::height(), st.drawCalls, st.triangles);
  }
  if (!screenshot.empty() && !shotDone) {
    std::fprintf(stderr, "kelvoshot: the run ended before the screenshot was taken\n");
    return 1;
  }
  KLOG_INFO("app", "kelvoshot stopping after {} frames", frames);
  return result;
}
