/*
 * Queues screenshot requests and serves them at the end of the frame from a single read of the
 * screen. The null renderer has no picture to read, so its requests end with an error in the log
 * and a callback given false.
 */
#include "engine/base/Log.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace engine {

void RendererBase::CaptureScreenshot(std::string path, std::function<void(bool)> done) {
  captures_.push_back({std::move(path), std::move(done)});
}

void RendererBase::OnEndOfFrame() {
  if (captures_.empty()) return;
  // The queue is emptied before callbacks run, so a capture requested from one waits for the next
  // call.
  auto pending = std::move(captures_);
  captures_.clear();
  Bitmap img;
  const bool have = ReadScreen(img);
  for (auto& c : pending) {
    bool ok = false;
    if (!have) KLOG_ERROR("render", "no picture to capture to {}: nothing is drawn", c.path);
    else ok = WritePng(c.path, img);
    if (ok) KLOG_INFO("render", "wrote {} ({} x {})", c.path, img.width, img.height);
    if (c.done) c.done(ok);
  }
}

NullRenderer::NullRenderer(int width, int height) { Screen::SetSize(width, height); }

bool NullRenderer::ReadScreen(Bitmap&) { return false; }

void NullRenderer::OnInput() { Input::BeginFrame(); }

}  // namespace engine
