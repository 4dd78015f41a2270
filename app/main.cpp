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
#include "engine/base/Log.h"
#include "engine/cli/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/net/NetSubsystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Folders.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/RenderJson.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "game/base/DeploySettings.h"
#include "game/scenes/RegisterComponents.h"
#include "game/scenes/Scenes.h"
#include "game/scenes/TitleScene.h"
#include "game/title/TitleController.h"

#include <fstream>
#include <sstream>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <sstream>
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

// What the command line asks for.
struct Options {
  bool headless = false, verbose = false, bench = false, demo = false, realTime = false;
  long maxFrames = -1;
  std::string dataDir, contentDir, screenshot, sizeText = "540x960";
  float afterSeconds = 1.0f;
  bool shadows = true;
  int msaa = 0;
  std::string scriptPath;
  int level = 0;
  std::string courseFile;
  int courseNumber = 0, courseHole = 0;  // --course-hole C-H
  std::string tmLogFile;
  int width = 540, height = 960;
};

// Reads the command line into `o`; an exit status when the program stops here (help, bad input).
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  engine::cli::App app{"Kelvoshot, a 3D mini-golf game"};
  app.add_flag("--headless", o.headless, "Run without window or audio");
  app.add_option("--max-frames", o.maxFrames, "Stop after this many frames");
  app.add_option("--data-dir", o.dataDir, "Folder for the player's saved data");
  app.add_option("--content-dir", o.contentDir, "Folder of the shipped game content");
  app.add_flag("--verbose", o.verbose, "Print debug output");
  app.add_option("--screenshot", o.screenshot, "Write what the screen shows to this PNG file, then exit");
  app.add_option("--size", o.sizeText, "Window size WxH (default 540x960, portrait)");
  app.add_option("--after-seconds", o.afterSeconds, "Game seconds to run before the screenshot (default 1)")
      ->check(engine::cli::Range(0.0f, 600.0f));
  app.add_option("--shadows", o.shadows, "Soft shadows on or off (default on)");
  app.add_option("--msaa", o.msaa, "Multisample anti-aliasing: 0, 2, 4 or 8 samples (default 0)")
      ->check(engine::cli::IsMember({0, 2, 4, 8}));
  app.add_option("--script", o.scriptPath, "Play a script of input and checks (see app/ScriptRunner.h)");
  app.add_flag("--bench", o.bench, "Draw frames as fast as possible and print the frame rate");
  app.add_option("--level", o.level, "Open this level (1 to 1000) straight away, skipping the title")
      ->check(engine::cli::Range(1, 1000));
  app.add_option("--course", o.courseFile, "With --level: play this course (JSON form) as that level")
      ->check(engine::cli::ExistingFile);
  std::string courseHoleText;
  app.add_option("--course-hole", courseHoleText,
                 "Play hole H of course C in course mode straight away (C-H, e.g. 1-1), skipping the title");
  app.add_flag("--demo", o.demo, "Show the renderer's demo scene instead of the game");
  app.add_option("--tm-log", o.tmLogFile,
                 "A tournament play log (JSON, as kelvo-server admin tournament log prints it) that the "
                 "title's settings button opens in the game viewer")
      ->check(engine::cli::ExistingFile);
  app.add_flag("--real-time", o.realTime,
               "Pace frames to real time also headless and with a script, so that waits on the server "
               "last as long as on a device");
  if (auto code = app.parse(argc, argv)) return *code;
  if (!courseHoleText.empty()) {
    char dash = 0;
    std::istringstream in(courseHoleText);
    if (!(in >> o.courseNumber >> dash >> o.courseHole) || dash != '-' || !in.eof() || o.courseNumber < 1 ||
        o.courseNumber > 5 || o.courseHole < 1 || o.courseHole > 9) {
      std::fprintf(stderr, "kelvoshot: --course-hole must look like 1-1 (course 1 to 5, hole 1 to 9), not '%s'\n",
                   courseHoleText.c_str());
      return 2;
    }
    if (o.level > 0) {
      std::fprintf(stderr, "kelvoshot: --course-hole and --level cannot be used together\n");
      return 2;
    }
  }
  if (!ParseSize(o.sizeText, o.width, o.height)) {
    std::fprintf(stderr, "kelvoshot: --size must look like 540x960 (64 to 8192 each), not '%s'\n", o.sizeText.c_str());
    return 2;
  }
  return std::nullopt;
}

// The folders, and the deploy settings that ship with the content: read from the content folder
// the game uses (an explicit KELVO_SETTINGS or KELVO_CONTENT_DIR still wins), not from wherever
// the game was started — otherwise a run from another folder has no course key and no server
// addresses. False (after saying why) when the settings file is there but unreadable.
bool UseFolders(const Options& o) {
  if (!o.dataDir.empty()) engine::Folders::Get().persistentData = o.dataDir;
  if (!o.contentDir.empty()) engine::Folders::Get().content = o.contentDir;
  if (std::getenv("KELVO_SETTINGS") || std::getenv("KELVO_CONTENT_DIR")) return true;
  const std::string settingsFile = kelvo::DeploySettings::PathInContent(engine::Folders::Get().content.string());
  std::error_code ec;
  if (!std::filesystem::exists(settingsFile, ec)) return true;
  std::string why;
  auto settings = kelvo::DeploySettings::Load(settingsFile, {}, &why);
  if (!settings) {
    std::fprintf(stderr, "kelvoshot: %s\n", why.c_str());
    return false;
  }
  kelvo::DeploySettings::SetCurrent(std::move(*settings));
  return true;
}

// False (after saying why) when a window is wanted and there is no display; a screenshot or
// benchmark run then starts itself again under xvfb-run when it can.
bool DisplayReady(int argc, char** argv, const Options& o) {
  if (o.headless) return true;
  std::string why;
  if (engine::Renderer::DisplayAvailable(&why)) return true;
  const bool underXvfb = std::getenv("KELVO_UNDER_XVFB") != nullptr;
  if ((!o.screenshot.empty() || o.bench) && !underXvfb && HaveProgram("xvfb-run"))
    ReexecUnderXvfb(argc, argv, o.width, o.height);
  std::fprintf(stderr,
               "kelvoshot: no display to open a window on (%s); run with --headless, or under a "
               "virtual display such as xvfb-run\n",
               why.empty() ? "DISPLAY is not set" : why.c_str());
  return false;
}

// The renderer (a window, or none with --headless) and the frame's other subsystems; null
// (after saying why) when the window cannot be opened.
engine::RendererBase* AddSubsystems(engine::Engine& engine, const Options& o) {
  engine::RendererBase* renderer = nullptr;
  if (o.headless) {
    renderer = engine.AddSubsystem<engine::NullRenderer>(o.width, o.height);
  } else {
    engine::WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.hidden = !o.screenshot.empty();  // a benchmark draws to a window on screen, as a player sees it
    auto* r = engine.AddSubsystem<engine::Renderer>(wo);
    if (!r->ok()) {
      std::fprintf(stderr, "kelvoshot: %s\n", r->error().c_str());
      return nullptr;
    }
    renderer = r;
  }
  engine.AddSubsystem<engine::EventSystem>();
  engine::QualitySettings::SetShadows(o.shadows);
  engine::QualitySettings::SetAntiAliasing(o.msaa);
  engine::RegisterRenderComponents();
  // Sound through the sound card (silent headless), HTTP replies once a frame, the physics world.
  engine.AddSubsystem<engine::AudioSystem>(o.headless);
  engine.AddSubsystem<engine::NetSubsystem>();
  engine.AddSubsystem<engine::PhysicsWorld>();
  return renderer;
}

void StartScenes(const Options& o) {
  if (o.demo) {
    app::RegisterDemoScene();
    engine::SceneManager::LoadSceneNow(app::kDemoSceneName, engine::LoadSceneMode::Single);
  } else {
    // The game: the first scene, then the base scene with the singletons, then the title.
    engine::Folders::Get().EnsureCreated();
    kelvo::RegisterAllComponents();
    if (!o.tmLogFile.empty()) {
      // The title's development setting: its settings button opens this log in the viewer.
      std::ifstream in(o.tmLogFile);
      std::stringstream text;
      text << in.rdbuf();
      std::string log = text.str();
      engine::SceneManager::sceneLoaded().Connect([log](engine::Scene* s) {
        if (!s || s->name() != kelvo::kTitleSceneName) return;
        for (engine::GameObject* g : s->GetRootGameObjects())
          if (auto* title = g->GetComponentInChildren<kelvo::TitleController>(true)) title->strTmLog = log;
      });
    }
    kelvo::LaunchFirstScene();
  }
}

// What a run mode adds to the frame loop: work before each frame, a test after it (false stops
// the loop either way) and, once the loop ends, its exit status (none: nothing to add).
struct RunMode {
  std::function<bool(float dt)> beforeFrame;
  std::function<bool()> afterFrame;
  std::function<std::optional<int>()> finish;
};

// --screenshot: captures once the game clock reaches --after-seconds, then stops.
RunMode ScreenshotMode(engine::Engine& engine, engine::RendererBase* renderer, const Options& o) {
  struct State {
    bool done = false;
    int status = 0;
  };
  auto st = std::make_shared<State>();
  RunMode m;
  m.beforeFrame = [&engine, renderer, &o, st](float dt) {
    if (!st->done && engine.time().unscaledTime + dt >= o.afterSeconds - 1e-6) {
      renderer->CaptureScreenshot(o.screenshot, [&o, st](bool ok) {
        st->done = true;
        st->status = ok ? 0 : 1;
        if (ok) std::printf("kelvoshot: wrote %s (%d x %d)\n", o.screenshot.c_str(), engine::Screen::width(),
                            engine::Screen::height());
      });
    }
    return true;
  };
  m.afterFrame = [st] { return !st->done; };
  m.finish = [st]() -> std::optional<int> {
    if (!st->done) {
      std::fprintf(stderr, "kelvoshot: the run ended before the screenshot was taken\n");
      return 1;
    }
    return st->status;
  };
  return m;
}

// --level, --course-hole: opens the level or the course hole as soon as the game can.
RunMode LevelMode(Options& o) {
  RunMode m;
  m.beforeFrame = [&o](float) {
    if (o.level > 0 && app::OpenLevelWhenReady(o.level, o.courseFile)) o.level = 0;
    if (o.courseNumber > 0 && app::OpenCourseHoleWhenReady(o.courseNumber, o.courseHole)) o.courseNumber = 0;
    return true;
  };
  return m;
}

// --script: plays the script a line at a time before each frame; its end stops the run.
RunMode ScriptMode(app::ScriptRunner& script, const long& frames) {
  auto status = std::make_shared<int>(0);
  RunMode m;
  m.beforeFrame = [&script, &frames, status](float) {
    script.Tick();
    if (!script.finished()) return true;
    if (script.failed()) {
      std::fprintf(stderr, "kelvoshot: %s\n", script.error().c_str());
      *status = 1;
    } else {
      std::printf("kelvoshot: script done after %ld frames\n", frames);
    }
    return false;
  };
  m.finish = [status]() -> std::optional<int> { return *status; };
  return m;
}

// --bench: 600 frames unless --max-frames says otherwise, then the frame rate as JSON, with the
// 10th, 50th and 90th percentile of the frame times and of the CPU time the process spent on
// each frame (all its threads), after the first 120 frames (the scene being built). On a busy
// machine the frame time mostly measures other programs; the CPU time a frame much less so.
RunMode BenchMode(engine::RendererBase* renderer, const Options& o, const long& frames) {
  using Clock = std::chrono::steady_clock;
  auto cpuNow = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
  };
  struct State {
    Clock::time_point started = Clock::now(), last = started;
    double lastCpu = 0;
    std::vector<float> frameMs, cpuMs;
  };
  auto st = std::make_shared<State>();
  RunMode m;
  m.afterFrame = [&o, &frames, st, cpuNow] {
    const auto now = Clock::now();
    const double cpu = cpuNow();
    if (frames > 120) {
      st->frameMs.push_back(std::chrono::duration<float, std::milli>(now - st->last).count());
      st->cpuMs.push_back(float(cpu - st->lastCpu));
    }
    st->last = now;
    st->lastCpu = cpu;
    return !(o.maxFrames < 0 && frames >= 600);
  };
  m.finish = [renderer, &frames, st]() -> std::optional<int> {
    const double secs = std::chrono::duration<double>(Clock::now() - st->started).count();
    const auto& rs = renderer->stats();
    auto pcts = [](std::vector<float>& ms) {
      std::sort(ms.begin(), ms.end());
      auto at = [&ms](double p) { return ms.empty() ? 0.0 : double(ms[size_t(p * double(ms.size() - 1))]); };
      char text[96];
      std::snprintf(text, sizeof text, "{\"p10\": %.2f, \"p50\": %.2f, \"p90\": %.2f}", at(0.1), at(0.5), at(0.9));
      return std::string(text);
    };
    std::printf("{\"frames\": %ld, \"seconds\": %.3f, \"fps\": %.1f, \"width\": %d, \"height\": %d, "
                "\"drawCalls\": %d, \"triangles\": %d, \"frameMs\": %s, \"cpuMs\": %s}\n",
                frames, secs, secs > 0 ? double(frames) / secs : 0.0, engine::Screen::width(),
                engine::Screen::height(), rs.drawCalls, rs.triangles, pcts(st->frameMs).c_str(),
                pcts(st->cpuMs).c_str());
    return std::nullopt;
  };
  return m;
}

// KELVO_TEST_NOW=YYYY-MM-DDTHH:MM:SS starts the local clock at that instant (tests and demos of a
// change of day); the clock then moves on with the frames played. False (after saying why) when
// the value is not such an instant.
bool UseTestClock(bool& on) {
  on = false;
  const char* now = std::getenv("KELVO_TEST_NOW");
  if (!now || !*now) return true;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  char tail = 0;
  const bool parsed = std::sscanf(now, "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) == 6;
  if (!parsed || y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > engine::DateTime::DaysInMonth(y, mo) ||
      h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59) {
    std::fprintf(stderr, "kelvoshot: KELVO_TEST_NOW must look like 2026-12-25T09:30:00, not '%s'\n", now);
    return false;
  }
  engine::Clock::SetTestNow(engine::DateTime::FromParts(y, mo, d, h, mi, sec));
  on = true;
  return true;
}

RunMode TestClockMode() {
  RunMode m;
  m.beforeFrame = [](float dt) {
    engine::Clock::AdvanceTest(engine::TimeSpan::FromSeconds(dt));
    return true;
  };
  return m;
}

// Runs frames until the window closes, --max-frames is reached or a mode stops the loop. Frames
// are paced to Time::targetFrameRate on real time unless `fixedStep`.
void RunFrames(engine::Engine& engine, const Options& o, bool fixedStep, const std::vector<RunMode>& modes,
               long& frames) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!engine.quitRequested) {
    if (o.maxFrames >= 0 && frames >= o.maxFrames) break;
    const int fps = std::max(1, engine::Time::targetFrameRate());
    float dt = 1.0f / float(fps);
    if (!fixedStep) {
      const auto now = Clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
      if (frames == 0 || dt <= 0) dt = 1.0f / float(fps);
    }
    bool go = true;
    for (const RunMode& m : modes)
      if (go && m.beforeFrame) go = m.beforeFrame(dt);
    if (!go) break;
    const auto frameStart = Clock::now();
    engine.Step(dt);
    if (++frames == 1) KLOG_INFO("app", "first frame drawn");  // start-up timing reads this line
    for (const RunMode& m : modes)
      if (m.afterFrame && !m.afterFrame()) go = false;
    if (!go) break;
    if (!fixedStep) std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(1.0 / fps));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (auto stop = ParseOptions(argc, argv, o)) return *stop;
  engine::log::SetVerbose(o.verbose);
  if (!UseFolders(o)) return 2;
  bool testClock = false;
  if (!UseTestClock(testClock)) return 2;
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "kelvoshot: --screenshot needs drawing; leave out --headless\n");
    return 2;
  }
  if (!DisplayReady(argc, argv, o)) return 2;
  KLOG_INFO("app", "kelvoshot starting");

  engine::Engine engine;
  engine::RendererBase* renderer = AddSubsystems(engine, o);
  if (!renderer) return 2;
  StartScenes(o);

  std::unique_ptr<app::ScriptRunner> script;
  if (!o.scriptPath.empty()) {
    app::ScriptHooks hooks = o.demo ? app::ScriptHooks{} : app::GameScriptHooks();
    script = std::make_unique<app::ScriptRunner>(o.scriptPath, renderer, hooks);
    if (!script->Load()) {
      std::fprintf(stderr, "kelvoshot: %s\n", script->error().c_str());
      return 2;
    }
  }

  // The modes in the order their work runs before a frame.
  long frames = 0;
  std::vector<RunMode> modes;
  if (testClock) modes.push_back(TestClockMode());
  if (!o.screenshot.empty()) modes.push_back(ScreenshotMode(engine, renderer, o));
  if (!o.demo) modes.push_back(LevelMode(o));
  if (script) modes.push_back(ScriptMode(*script, frames));
  if (o.bench) modes.push_back(BenchMode(renderer, o, frames));
  const bool fixedStep = !o.realTime && (!o.screenshot.empty() || o.bench || o.headless || script);
  RunFrames(engine, o, fixedStep, modes, frames);

  int result = 0;
  for (const RunMode& m : modes)
    if (m.finish)
      if (std::optional<int> status = m.finish()) result = std::max(result, *status);
  KLOG_INFO("app", "kelvoshot stopping after {} frames", frames);
  return result;
}
