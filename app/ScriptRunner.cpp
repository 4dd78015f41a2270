#include "app/ScriptRunner.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace app {
namespace {
double Now() { return engine::Engine::Current().time().unscaledTime; }

bool ParseFloat(const std::string& s, float& out) {
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return end && *end == 0 && !s.empty();
}

// Screen point (bottom-left origin) at the centre of an object: its rectangle, or where the
// main camera sees it.
std::optional<glm::vec2> CentreOf(engine::GameObject* g) {
  if (auto* rt = g->GetComponent<engine::RectTransform>()) return rt->screenRect().center();
  if (engine::Camera* cam = engine::Camera::main()) {
    const glm::vec3 s = cam->WorldToScreenPoint(g->transform()->position());
    if (s.z > 0) return glm::vec2(s.x, s.y);
  }
  return std::nullopt;
}

glm::vec2 FromTopLeft(float x, float y) { return {x, float(engine::Screen::height()) - y}; }
}  // namespace

ScriptRunner::ScriptRunner(std::string path, engine::RendererBase* renderer, ScriptHooks hooks)
    : path_(std::move(path)), renderer_(renderer), hooks_(std::move(hooks)) {}

bool ScriptRunner::Load() {
  std::ifstream f(path_);
  if (!f) {
    error_ = path_ + ": cannot read the script";
    return false;
  }
  static const std::vector<std::pair<std::string, int>> verbs = {
      {"wait", 1},       {"wait-phase", 1}, {"wait-until-active", 1}, {"tap", 1},
      {"drag", 5},       {"hold", 2},       {"shot", 2},       {"screenshot", 1},        {"expect-text", 1},
      {"expect-phase", 1}, {"print", 1}};
  std::string text;
  int n = 0;
  while (std::getline(f, text)) {
    ++n;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream in(text);
    Line l{n, {}, {}, {}};
    if (!(in >> l.verb) || l.verb[0] == '#') continue;
    std::string a;
    while (in >> a) l.args.push_back(a);
    int want = -1;
    for (auto& [v, count] : verbs)
      if (v == l.verb) want = count;
    if (want < 0) {
      error_ = path_ + ":" + std::to_string(n) + ": unknown command '" + l.verb + "'";
      return false;
    }
    const bool enough = l.verb == "expect-text" ? l.args.size() >= 1 : int(l.args.size()) == want;
    if (!enough) {
      error_ = path_ + ":" + std::to_string(n) + ": '" + l.verb + "' takes " + std::to_string(want) +
               " argument" + (want == 1 ? "" : "s") + ": " + text;
      return false;
    }
    if (l.verb == "expect-text") {
      // The expected text is the rest of the line after the path, as written.
      const size_t at = text.find(l.args[0]);
      std::string rest = text.substr(at + l.args[0].size());
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.erase(rest.begin());
      l.rest = rest;
    }
    for (const char* numeric : {"wait", "drag", "shot"})
      if (l.verb == numeric)
        for (auto& s : l.args) {
          float v;
          if (!ParseFloat(s, v)) {
            error_ = path_ + ":" + std::to_string(n) + ": '" + s + "' is not a number";
            return false;
          }
        }
    lines_.push_back(std::move(l));
  }
  return true;
}

void ScriptRunner::Fail(const Line& l, const std::string& why) {
  error_ = path_ + ":" + std::to_string(l.number) + ": " + l.verb + ": " + why;
  finished_ = true;
}

std::string ScriptRunner::PhaseList() const {
  std::string s;
  if (hooks_.phases)
    for (auto& p : hooks_.phases()) s += (s.empty() ? "" : ", ") + p;
  return s.empty() ? "(none)" : s;
}

void ScriptRunner::Tick() {
  while (!finished_ && next_ < lines_.size()) {
    const Line& l = lines_[next_];
    if (!started_) {
      started_ = true;
      startTime_ = Now();
      stage_ = 0;
    }
    if (!Step(l)) return;
    started_ = false;
    ++next_;
  }
  if (next_ >= lines_.size()) finished_ = true;
}

bool ScriptRunner::Step(const Line& l) {
  const double elapsed = Now() - startTime_;
  auto waitedTooLong = [&] {
    if (elapsed <= waitLimitSeconds) return false;
    return true;
  };
  auto phaseIs = [&](const std::string& name) {
    if (!hooks_.phases) return false;
    for (auto& p : hooks_.phases())
      if (p == name) return true;
    return false;
  };
  if (l.verb == "wait") {
    float s;
    ParseFloat(l.args[0], s);
    return elapsed + 1e-6 >= s;
  }
  if (l.verb == "wait-phase") {
    if (phaseIs(l.args[0])) return true;
    if (waitedTooLong()) Fail(l, "still '" + PhaseList() + "' after " + std::to_string(int(waitLimitSeconds)) + " s");
    return false;
  }
  if (l.verb == "expect-phase") {
    if (!phaseIs(l.args[0])) Fail(l, "expected " + l.args[0] + ", the phase is " + PhaseList());
    return true;
  }
  if (l.verb == "wait-until-active") {
    if (engine::GameObject::Find(l.args[0])) return true;
    if (waitedTooLong()) Fail(l, l.args[0] + " is not active after " + std::to_string(int(waitLimitSeconds)) + " s");
    return false;
  }
  if (l.verb == "tap") {
    if (stage_ == 0) {
      engine::GameObject* g = engine::GameObject::Find(l.args[0]);
      if (!g) {
        Fail(l, l.args[0] + " is not there or not active");
        return true;
      }
      auto c = CentreOf(g);
      if (!c) {
        Fail(l, l.args[0] + " is not on the screen");
        return true;
      }
      engine::Input::QueuePointer(engine::PointerEventType::Down, -1, *c);
      engine::Input::QueuePointer(engine::PointerEventType::Up, -1, *c);
      stage_ = 1;
      return false;  // the events go in with the next frame
    }
    return true;
  }
  if (l.verb == "hold") {
    float seconds = 0;
    if (!ParseFloat(l.args[1], seconds) || seconds < 0) {
      Fail(l, "'" + l.args[1] + "' is not a number of seconds");
      return true;
    }
    if (stage_ == 0) {
      engine::GameObject* g = engine::GameObject::Find(l.args[0]);
      auto c = g ? CentreOf(g) : std::nullopt;
      if (!c) {
        Fail(l, l.args[0] + " is not there, not active or not on the screen");
        return true;
      }
      holdAt_ = *c;
      engine::Input::QueuePointer(engine::PointerEventType::Down, -1, holdAt_);
      stage_ = 1;
      return false;
    }
    if (stage_ == 1) {
      if (elapsed + 1e-6 < seconds) return false;
      engine::Input::QueuePointer(engine::PointerEventType::Up, -1, holdAt_);
      stage_ = 2;
      return false;
    }
    return true;
  }
  if (l.verb == "drag") {
    float v[5];
    for (int i = 0; i < 5; ++i) ParseFloat(l.args[size_t(i)], v[i]);
    const glm::vec2 a = FromTopLeft(v[0], v[1]), b = FromTopLeft(v[2], v[3]);
    if (stage_ == 2) return true;
    if (stage_ == 0) {
      if (engine::EventSystem* es = engine::EventSystem::current()) {
        engine::GameObject* top = es->RaycastTop(a);
        KLOG_DEBUG("script", "drag starts over '{}'", top ? top->Path() : "nothing");
      }
      engine::Input::QueuePointer(engine::PointerEventType::Down, -1, a);
      stage_ = 1;
      return false;
    }
    const float t = v[4] > 0 ? std::min(1.0f, float(elapsed / v[4])) : 1.0f;
    engine::Input::QueuePointer(engine::PointerEventType::Move, -1, a + (b - a) * t);
    if (t < 1.0f) return false;
    if (stage_ == 1) {
      engine::Input::QueuePointer(engine::PointerEventType::Up, -1, b);
      stage_ = 2;
      return false;
    }
    return true;
  }
  if (l.verb == "shot") {
    float yaw, power;
    ParseFloat(l.args[0], yaw);
    ParseFloat(l.args[1], power);
    if (!hooks_.shot) {
      Fail(l, "no hole is being played");
      return true;
    }
    const std::string why = hooks_.shot(yaw, power);
    if (!why.empty()) Fail(l, why);
    return true;
  }
  if (l.verb == "screenshot") {
    if (stage_ == 0) {
      if (!renderer_ || renderer_->headless()) {
        Fail(l, "screenshots need a window (leave out --headless)");
        return true;
      }
      captureDone_ = captureOk_ = false;
      renderer_->CaptureScreenshot(l.args[0], [this](bool ok) {
        captureDone_ = true;
        captureOk_ = ok;
      });
      stage_ = 1;
      return false;
    }
    if (!captureDone_) return false;
    if (!captureOk_) Fail(l, "cannot write " + l.args[0]);
    else std::printf("script: wrote %s\n", l.args[0].c_str());
    return true;
  }
  if (l.verb == "expect-text" || l.verb == "print") {
    engine::GameObject* g = engine::GameObject::Find(l.args[0]);
    if (l.verb == "print") {
      if (!g) {
        std::printf("%s: not there or not active\n", l.args[0].c_str());
      } else {
        const glm::vec3 p = g->transform()->position();
        const glm::vec3 e = g->transform()->eulerAngles();
        std::printf("%s: active, position (%.3f, %.3f, %.3f), angles (%.2f, %.2f, %.2f)", l.args[0].c_str(),
                    p.x, p.y, p.z, e.x, e.y, e.z);
        if (auto* t = g->GetComponent<engine::Text>()) std::printf(", text \"%s\"", t->text.c_str());
        std::printf("\n");
      }
      std::fflush(stdout);
      return true;
    }
    if (!g) {
      Fail(l, l.args[0] + " is not there or not active");
      return true;
    }
    auto* t = g->GetComponent<engine::Text>();
    if (!t) Fail(l, l.args[0] + " has no text");
    else if (t->text != l.rest) Fail(l, "expected \"" + l.rest + "\", found \"" + t->text + "\"");
    return true;
  }
  Fail(l, "unknown command");
  return true;
}

}  // namespace app
