#pragma once
// The drawing subsystems. `Renderer` opens an SDL2 window with an OpenGL 3.3 core context,
// turns window events into engine::Input and draws every enabled camera's view in depth order,
// then the 2D overlay (the UI). `NullRenderer` keeps the same scene graph and input path with
// no window (headless runs, tests, tools). Both can write what the screen shows to a PNG.
#include "engine/core/Engine.h"
#include "engine/render/Bitmap.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct WindowOptions {
  int width = 540;   // portrait by default
  int height = 960;
  std::string title = "Kelvoshot";
  bool resizable = true;
  bool hidden = false;  // tests and screenshots may draw without showing the window
};

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int camerasDrawn = 0;
  bool shadowPass = false;
  int castersOnCpu = 0;  // moving casters whose shadow depths were drawn on the CPU
};

class RendererBase : public Subsystem {
 public:
  virtual bool headless() const = 0;
  // Copies the last drawn frame (RGBA8, first row at the top). False when nothing is drawn.
  virtual bool ReadScreen(Bitmap& out) = 0;
  // Writes the screen to `path` as PNG at the end of the current (or next) frame, after it is
  // drawn. `done` hears whether it worked.
  void CaptureScreenshot(std::string path, std::function<void(bool)> done = {});
  // Asks that the next frame drawn can be read back with ReadScreen (a visible window is
  // otherwise drawn into straight, which leaves nothing to read). Call it before the frame is
  // drawn, e.g. before awaiting the end of the frame.
  void RequestReadableFrame() { readableRequested_ = true; }
  const RenderStats& stats() const { return stats_; }

  void OnEndOfFrame() override;

 protected:
  // Whether the frame being drawn must stay readable: a screenshot is waiting for it or a
  // readable frame was asked for.
  bool frameMustBeReadable() const { return readableRequested_ || !captures_.empty(); }
  // Called by a renderer once a frame is drawn.
  void FrameDrawn() { readableRequested_ = false; }
  RenderStats stats_;

 private:
  bool readableRequested_ = false;
  struct Capture {
    std::string path;
    std::function<void(bool)> done;
  };
  std::vector<Capture> captures_;
};

class NullRenderer : public RendererBase {
 public:
  explicit NullRenderer(int width = 540, int height = 960);
  bool headless() const override { return true; }
  bool ReadScreen(Bitmap& out) override;
  void OnInput() override;
};

class Renderer : public RendererBase {
 public:
  explicit Renderer(const WindowOptions& options = {});
  ~Renderer() override;

  // False when the window or the GL context could not be made; error() says why.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // Whether a display can be opened (tries the video system); why not in `why`.
  static bool DisplayAvailable(std::string* why = nullptr);

  bool headless() const override { return false; }
  bool ReadScreen(Bitmap& out) override;
  void SetWindowSize(int width, int height);
  std::string glInfo() const;

  void OnInput() override;
  void OnRender() override;

  struct GL;  // the GL state, known only to the renderer's source

 private:
  std::unique_ptr<GL> gl_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace engine
