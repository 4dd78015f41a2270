/*
 * Plays a text script against the running engine, a command at a time. Load checks the whole file
 * against the table in Verbs before anything is played; after that Tick runs once before each
 * frame and steps through lines until one needs a later frame. Commands are plain functions
 * without state of their own, so they keep their progress in the runner's members, which they can
 * share because only one line is in progress at a time. Input is queued and reaches the game with
 * the coming frame. A command that fails calls Fail, which records the error and ends the script.
 */
#include "app/ScriptRunner.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/HttpClient.h"
#include "engine/render/Camera.h"
#include "engine/render/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "engine/platform/Folders.h"
#include "engine/ui/InputField.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {
namespace {
// Unscaled time, so slowing or pausing the game's time scale does not stretch the waits.
double Now() { return engine::Engine::Current().time().unscaledTime; }

// The whole string must be a number: "1.5" passes, "1.5s" and an empty string do not. `out` is
// written even on failure, so callers have to look at the result unless Load has already checked
// the argument.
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
    // A point behind the camera can still project to screen coordinates, so only a positive depth
    // counts.
    if (s.z > 0) return glm::vec2(s.x, s.y);
  }
  return std::nullopt;
}

// Flips y because scripts count from the top and the input from the bottom: on a screen 1080 high,
// y = 100 becomes 980.
glm::vec2 FromTopLeft(float x, float y) { return {x, float(engine::Screen::height()) - y}; }
}  // namespace

// The renderer is not owned and may be null; only the screenshot command uses it, and it fails
// without one.
ScriptRunner::ScriptRunner(std::string path, engine::RendererBase* renderer, ScriptHooks hooks)
    : path_(std::move(path)), renderer_(renderer), hooks_(std::move(hooks)) {}

// Stops at the first bad line. The good lines before it stay in lines_ and finished_ is not set,
// so the caller has to check the result before it calls Tick.
bool ScriptRunner::Load() {
  std::ifstream f(path_);
  if (!f) {
    error_ = path_ + ": cannot read the script";
    return false;
  }
  std::string text;
  int n = 0;
  while (std::getline(f, text)) {
    // Blank and comment lines are counted too, so that the numbers in errors match the file.
    ++n;
    // Files with Windows line ends leave a carriage return here. It would end up in `rest`, and
    // the text comparisons would then not match.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream in(text);
    Line l{n, {}, {}, {}};
    // Reading the verb fails on a blank line, which skips it. Leading spaces are passed over, so
    // an indented # is a comment as well.
    if (!(in >> l.verb) || l.verb[0] == '#') continue;
    std::string a;
    while (in >> a) l.args.push_back(a);
    const Verb* verb = FindVerb(l.verb);
    if (!verb) {
      error_ = path_ + ":" + std::to_string(n) + ": unknown command '" + l.verb + "'";
      return false;
    }
    const int want = verb->args;
    const int given = int(l.args.size());
    // Text commands have only a lower limit, since their text may hold many words. Others accept
    // up to `optional` more: shot takes 2 or 3 arguments, play-proof 0 or 1.
    const bool enough = verb->text ? given >= want : given >= want && given <= want + verb->optional;
    if (!enough) {
      error_ = path_ + ":" + std::to_string(n) + ": '" + l.verb + "' takes " + std::to_string(want) +
               " argument" + (want == 1 ? "" : "s") + ": " + text;
      return false;
    }
    if (verb->text) {
      // The expected text is the rest of the line after the path, as written.
      const size_t at = text.find(l.args[0]);
      // Cut from the raw line because splitting into args loses the spacing: a text with two
      // spaces between its words keeps both. With nothing after the path, `rest` is empty and
      // expect-text then expects an empty text.
      std::string rest = text.substr(at + l.args[0].size());
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.erase(rest.begin());
      l.rest = rest;
    }
    // Optional arguments are checked too, so the commands marked `numbers` can ignore ParseFloat's
    // result later.
    if (verb->numbers)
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

// Setting finished_ is what stops the script, so after this call a command may return either true
// or false. failed() follows from error_ being filled.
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

// Several lines can run in one call, as long as each is done at once. A line that returns false
// stays at next_ and is run again in the next call.
void ScriptRunner::Tick() {
  while (!finished_ && next_ < lines_.size()) {
    const Line& l = lines_[next_];
    // The clocks and the stage are reset at a line's first step, so every line measures its own
    // time and starts at stage 0.
    if (!started_) {
      started_ = true;
      startTime_ = Now();
      startWall_ = std::chrono::steady_clock::now();
      stage_ = 0;
    }
    if (!Step(l)) return;
    started_ = false;
    ++next_;
  }
  // Reached in the same call as the last line's end, and at once for a script without commands.
  if (next_ >= lines_.size()) finished_ = true;
}

// The limit is in game time, which a headless run without pacing goes through thousands of
// times faster than real time: 120 s of frames can pass before a busy machine's server has
// answered one request. So a wait also lasts at least kMinWaitWallSeconds of real time.
bool ScriptRunner::WaitedTooLong(double elapsed) const {
  // Both limits must be passed. With a limit of 120 s, 121 s of game time in 2 s of real time
  // keeps waiting, and gives up once 15 s of real time are over. In a run at normal speed the game
  // time is the one that decides.
  if (elapsed <= waitLimitSeconds) return false;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - startWall_).count() >= kMinWaitWallSeconds;
}

bool ScriptRunner::PhaseIs(const std::string& name) const {
  if (!hooks_.phases) return false;
  for (auto& p : hooks_.phases())
    if (p == name) return true;
  return false;
}

std::string ScriptRunner::StillAfterLimit() const {
  return " after " + std::to_string(int(waitLimitSeconds)) + " s";
}

// One entry per command: its name, its arguments and what a frame of it does (true when the
// line is done). `elapsed` counts the seconds since the line started; `stage_` is the line's
// progress between frames. A new command is one more entry (and a line in the header's list).
const std::vector<ScriptRunner::Verb>& ScriptRunner::Verbs() {
  // Built on the first call and not changed afterwards, so the pointers FindVerb returns stay
  // valid. The lambdas capture nothing, which lets them convert to the plain function pointer in
  // Verb.
  static const std::vector<Verb> verbs = {
      {"wait", 1, true, false,
       [](ScriptRunner&, const Line& l, double elapsed) {
         float s;
         ParseFloat(l.args[0], s);
         // The small tolerance absorbs rounding in the summed frame times; without it, a sum just
         // short of the target would cost one more frame.
         return elapsed + 1e-6 >= s;
       }},
      {"wait-phase", 1, false, false,
       [](ScriptRunner& r, const Line& l, double elapsed) {
         if (r.PhaseIs(l.args[0])) return true;
         if (r.WaitedTooLong(elapsed)) r.Fail(l, "still '" + r.PhaseList() + "'" + r.StillAfterLimit());
         return false;
       }},
      {"expect-phase", 1, false, false,
       [](ScriptRunner& r, const Line& l, double) {
         if (!r.PhaseIs(l.args[0])) r.Fail(l, "expected " + l.args[0] + ", the phase is " + r.PhaseList());
         return true;
       }},
      {"wait-until-active", 1, false, false,
       [](ScriptRunner& r, const Line& l, double elapsed) {
         if (engine::GameObject::Find(l.args[0])) return true;
         if (r.WaitedTooLong(elapsed)) r.Fail(l, l.args[0] + " is not active" + r.StillAfterLimit());
         return false;
       }},
      {"tap", 1, false, false,
       [](ScriptRunner& r, const Line& l, double) {
         // The second call comes after the frame that took the events, so the next script line
         // already sees the tap's effect.
         if (r.stage_ != 0) return true;
         engine::GameObject* g = engine::GameObject::Find(l.args[0]);
         if (!g) {
           r.Fail(l, l.args[0] + " is not there or not active");
           return true;
         }
         auto c = CentreOf(g);
         if (!c) {
           r.Fail(l, l.args[0] + " is not on the screen");
           return true;
         }
         engine::Input::QueuePointer(engine::PointerEventType::Down, -1, *c);
         engine::Input::QueuePointer(engine::PointerEventType::Up, -1, *c);
         r.stage_ = 1;
         return false;  // the events go in with the next frame
       }},
      {"hold", 2, false, false,
       [](ScriptRunner& r, const Line& l, double elapsed) {
         float seconds = 0;
         // The first argument is a path, so this command is not marked `numbers` and Load has not
         // checked the seconds.
         if (!ParseFloat(l.args[1], seconds) || seconds < 0) {
           r.Fail(l, "'" + l.args[1] + "' is not a number of seconds");
           return true;
         }
         if (r.stage_ == 0) {
           engine::GameObject* g = engine::GameObject::Find(l.args[0]);
           auto c = g ? CentreOf(g) : std::nullopt;
           if (!c) {
             r.Fail(l, l.args[0] + " is not there, not active or not on the screen");
             return true;
           }
           // Kept for the release, which then happens where the press was, even if the object has
           // moved meanwhile.
           r.holdAt_ = *c;
           engine::Input::QueuePointer(engine::PointerEventType::Down, -1, r.holdAt_);
           r.stage_ = 1;
           return false;
         }
         if (r.stage_ == 1) {
           if (elapsed + 1e-6 < seconds) return false;
           engine::Input::QueuePointer(engine::PointerEventType::Up, -1, r.holdAt_);
           // One more frame passes before the line ends, so that the release has gone in when the
           // next line starts.
           r.stage_ = 2;
           return false;
         }
         return true;
       }},
      {"drag", 5, true, false,
       [](ScriptRunner& r, const Line& l, double elapsed) {
         float v[5];
         for (int i = 0; i < 5; ++i) ParseFloat(l.args[size_t(i)], v[i]);
         const glm::vec2 a = FromTopLeft(v[0], v[1]), b = FromTopLeft(v[2], v[3]);
         if (r.stage_ == 2) return true;
         if (r.stage_ == 0) {
           // Only for the log: it shows which object lies under the start point and does not
           // affect the drag.
           if (engine::EventSystem* es = engine::EventSystem::current()) {
             engine::GameObject* top = es->RaycastTop(a);
             KLOG_DEBUG("script", "drag starts over '{}'", top ? top->Path() : "nothing");
           }
           engine::Input::QueuePointer(engine::PointerEventType::Down, -1, a);
           r.stage_ = 1;
           return false;
         }
         // The share of the way covered: 0.5 s into a 2 s drag gives 0.25. With 0 seconds it is 1
         // at once, which avoids the division and sends a single move to the end point.
         const float t = v[4] > 0 ? std::min(1.0f, float(elapsed / v[4])) : 1.0f;
         engine::Input::QueuePointer(engine::PointerEventType::Move, -1, a + (b - a) * t);
         if (t < 1.0f) return false;
         // The move to `b` has just been queued, so the release follows at the same point in the
         // same frame.
         engine::Input::QueuePointer(engine::PointerEventType::Up, -1, b);
         r.stage_ = 2;
         return false;
       }},
      {"shot", 2, true, false,
       [](ScriptRunner& r, const Line& l, double elapsed) {
         float yaw, power;
         ParseFloat(l.args[0], yaw);
         ParseFloat(l.args[1], power);
         if (!r.hooks_.shot) {
           r.Fail(l, "no hole is being played");
           return true;
         }
         if (l.args.size() == 3) {
           // Counted in frames (a line runs once before each frame), as the simulator counts.
           float frames = 0;
           ParseFloat(l.args[2], frames);
           // Cleared at the line's first step because play-proof and earlier shots use the same
           // counter.
           if (r.stage_ == 0) r.framesAccepting_ = 0;
           r.stage_ = 1;
           if (!r.hooks_.acceptingShot || !r.hooks_.acceptingShot()) {
             if (r.WaitedTooLong(elapsed)) r.Fail(l, "the hole takes no stroke" + r.StillAfterLimit());
             return false;
           }
           // With FRAMES 3, three accepting frames are counted and the stroke is played on the
           // fourth; with 0 it is played on the first. If the hole stops accepting in between, the
           // count pauses and does not start over.
           if (r.framesAccepting_ < int(frames)) {
             ++r.framesAccepting_;
             return false;
           }
         }
         const std::string why = r.hooks_.shot(yaw, power);
         if (!why.empty()) r.Fail(l, why);
         return true;
       },
       1},
      {"print-hole", 0, false, false,
       [](ScriptRunner& r, const Line&, double) {
         std::printf("%s\n", r.hooks_.holeReport ? r.hooks_.holeReport().c_str() : "hole: none");
         // Flushed so that the line shows up at once when the output goes to a pipe or a file.
         std::fflush(stdout);
         return true;
       }},
      {"play-proof", 0, false, false,
       [](ScriptRunner& r, const Line& l, double elapsed) {
         if (r.stage_ == 0) {
           // Stage 0 finds and reads the proof and runs until that has worked; stage 1 plays it.
           // The argument is optional, and without it the name comes from the level in play.
           std::string name = l.args.empty() ? std::string() : l.args[0];
           if (name.empty()) {
             // The level in play: known once its hole takes the first stroke.
             if (!r.hooks_.acceptingShot || !r.hooks_.acceptingShot()) {
               if (r.WaitedTooLong(elapsed)) r.Fail(l, "no hole took a stroke" + r.StillAfterLimit());
               return false;
             }
             name = r.hooks_.levelProofFile ? r.hooks_.levelProofFile() : std::string();
             if (name.empty()) {
               r.Fail(l, "no numbered level is being played");
               return true;
             }
           }
           std::filesystem::path file = name;
           if (file.is_relative()) file = engine::Folders::Get().content / file;
           std::ifstream in(file);
           // Parsing without exceptions gives a discarded value on bad JSON, which is not an
           // object. An unreadable file, bad JSON and a missing list therefore all end in the "no
           // shots" error below.
           nlohmann::json doc = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
           r.proofShots_.clear();
           r.proofNext_ = 0;
           r.framesAccepting_ = 0;
           if (doc.is_object() && doc["shots"].is_array())
             for (const auto& s : doc["shots"])
               if (s.is_array() && s.size() >= 2 && s[0].is_number() && s[1].is_number())
                 r.proofShots_.push_back(
                     {s[0].get<float>(), s[1].get<float>(), s.size() >= 3 && s[2].is_number() ? s[2].get<float>() : 0});
           if (r.proofShots_.empty()) {
             r.Fail(l, "no shots in " + file.string());
             return true;
           }
           // Checked once here, so that stage 1 can call both hooks without testing them again.
           if (!r.hooks_.shot || !r.hooks_.acceptingShot) {
             r.Fail(l, "no hole is being played");
             return true;
           }
           r.stage_ = 1;
         }
         // Looked at before anything else, so a ball in the cup ends the line successfully even
         // when shots are left over.
         if (r.PhaseIs("BallInCup")) return true;
         const size_t played = r.proofNext_, all = r.proofShots_.size();
         if (r.PhaseIs("GameOver")) {
           r.Fail(l, "game over after " + std::to_string(played) + " of " + std::to_string(all) + " shots");
           return true;
         }
         if (r.hooks_.acceptingShot()) {
           // The hole asks for another stroke but none is left, so the last one has come to rest
           // without reaching the cup.
           if (played == all) {
             r.Fail(l, "all " + std::to_string(all) + " shots played and the ball is not in the cup");
             return true;
           }
           // Each stroke waits the frames its proof gives after the hole takes strokes again.
           const glm::vec3 s = r.proofShots_[r.proofNext_];
           if (r.framesAccepting_ < int(s.z)) {
             ++r.framesAccepting_;
             return false;
           }
           // The count starts anew for the next stroke. The line goes on after a successful stroke
           // and ends here only when the stroke was refused.
           r.framesAccepting_ = 0;
           ++r.proofNext_;
           const std::string why = r.hooks_.shot(s.x, s.y);
           if (!why.empty()) r.Fail(l, why);
           return !why.empty();
         }
         // The time runs from the start of the line, not from the last stroke, and is checked only
         // while the hole takes no stroke.
         if (r.WaitedTooLong(elapsed))
           r.Fail(l, "the ball is not in the cup after " + std::to_string(played) + " shots (" + r.PhaseList() + ")");
         return r.failed();
       },
       1},
      {"type", 1, false, true,
       [](ScriptRunner& r, const Line& l, double) {
         if (r.stage_ == 0) {
           engine::GameObject* g = engine::GameObject::Find(l.args[0]);
           auto* field = g ? g->GetComponent<engine::InputField>() : nullptr;
           // The text is queued to the input as a whole and not to this field, so the field must
           // hold the focus to receive it.
           if (!field || !field->isFocused()) {
             r.Fail(l, l.args[0] + " is not an input field with the keyboard focus");
             return true;
           }
           std::string text = l.rest;
           // Removes one pair of quotes, so that spaces at either end of the text can be written.
           // expect-text and wait-text compare the text with its quotes.
           if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
           engine::Input::QueueText(text);
           r.stage_ = 1;
           return false;  // the text goes in with the next frame
         }
         return true;
       }},
      {"key", 2, false, false,
       [](ScriptRunner& r, const Line& l, double) {
         static const std::vector<std::pair<std::string, engine::Key>> keys = {
             {"Enter", engine::Key::Enter},   {"Backspace", engine::Key::Backspace}, {"Escape", engine::Key::Escape},
             {"Delete", engine::Key::Delete}, {"Tab", engine::Key::Tab}};
         const engine::Key* key = nullptr;
         for (auto& [name, k] : keys)
           if (name == l.args[0]) key = &k;
         char* end = nullptr;
         const long count = std::strtol(l.args[1].c_str(), &end, 10);
         // The count must be a whole number from 1 up: "0", "2x" and "1.5" are refused.
         if (!key || !end || *end || count < 1) {
           r.Fail(l, "want a key (Enter, Backspace, Escape, Delete, Tab) and a count, not '" + l.args[0] + " " +
                         l.args[1] + "'");
           return true;
         }
         // One press a frame: even stages press, odd stages release.
         if (r.stage_ >= 2 * count) return true;
         // A count of 2 sends press, release, press, release at stages 0 to 3, each in its own
         // frame, and the call at stage 4 ends the line.
         engine::Input::QueueKey(*key, r.stage_ % 2 == 0);
         ++r.stage_;
         return false;
       }},
      {"screenshot", 1, false, false,
       [](ScriptRunner& r, const Line& l, double) {
         if (r.stage_ == 0) {
           if (!r.renderer_ || r.renderer_->headless()) {
             r.Fail(l, "screenshots need a window (leave out --headless)");
             return true;
           }
           // Cleared before the request, so that a result from an earlier screenshot is not taken
           // for this one.
           r.captureDone_ = r.captureOk_ = false;
           // The callback keeps a reference to the runner, which therefore has to live until the
           // capture is done.
           r.renderer_->CaptureScreenshot(l.args[0], [&r](bool ok) {
             r.captureDone_ = true;
             r.captureOk_ = ok;
           });
           r.stage_ = 1;
           return false;
         }
         if (!r.captureDone_) return false;
         if (!r.captureOk_) r.Fail(l, "cannot write " + l.args[0]);
         else std::printf("script: wrote %s\n", l.args[0].c_str());
         return true;
       }},
      {"expect-text", 1, false, true,
       [](ScriptRunner& r, const Line& l, double) {
         engine::GameObject* g = engine::GameObject::Find(l.args[0]);
         if (!g) {
           r.Fail(l, l.args[0] + " is not there or not active");
           return true;
         }
         auto* t = g->GetComponent<engine::Text>();
         if (!t) r.Fail(l, l.args[0] + " has no text");
         else if (t->text != l.rest) r.Fail(l, "expected \"" + l.rest + "\", found \"" + t->text + "\"");
         return true;
       }},
      {"wait-text", 1, false, true,
       [](ScriptRunner& r, const Line& l, double elapsed) {
         // Until the object shows the text (a server's reply, a countdown).
         engine::GameObject* g = engine::GameObject::Find(l.args[0]);
         auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
         if (t && t->text == l.rest) return true;
         // A missing object or one without text counts as "not yet"; the difference shows only in
         // the error.
         if (r.WaitedTooLong(elapsed))
           r.Fail(l, g ? "still \"" + (t ? t->text : std::string()) + "\"" + r.StillAfterLimit()
                       : l.args[0] + " is not there or not active" + r.StillAfterLimit());
         return false;
       }},
      {"wait-requests", 0, false, false,
       [](ScriptRunner& r, const Line& l, double elapsed) {
         // Until every request sent has had its reply handled: what the screen sent the server
         // (a new name, a score) is then stored there, whatever the script does next.
         const std::size_t n = engine::HttpClient::Instance().Pending();
         // With nothing pending the line ends at once, so it belongs after the line that causes
         // the request.
         if (n == 0) return true;
         if (r.WaitedTooLong(elapsed)) r.Fail(l, std::to_string(n) + " requests still unanswered" + r.StillAfterLimit());
         return false;
       }},
      {"print", 1, false, false,
       [](ScriptRunner&, const Line& l, double) {
         engine::GameObject* g = engine::GameObject::Find(l.args[0]);
         // A missing object is only reported in the output; this command does not fail the script.
         if (!g) {
           std::printf("%s: not there or not active\n", l.args[0].c_str());
         } else {
           const glm::vec3 p = g->transform()->position();
           const glm::vec3 e = g->transform()->eulerAngles();
           std::printf("%s: active, position (%.3f, %.3f, %.3f), angles (%.2f, %.2f, %.2f)", l.args[0].c_str(), p.x,
                       p.y, p.z, e.x, e.y, e.z);
           if (auto* t = g->GetComponent<engine::Text>()) std::printf(", text \"%s\"", t->text.c_str());
           std::printf("\n");
         }
         std::fflush(stdout);
         return true;
       }},
  };
  return verbs;
}

const ScriptRunner::Verb* ScriptRunner::FindVerb(const std::string& name) {
  for (const Verb& v : Verbs())
    if (name == v.name) return &v;
  return nullptr;
}

bool ScriptRunner::Step(const Line& l) {
  const Verb* verb = FindVerb(l.verb);
  // Load has already refused unknown commands, so this guards only against a line that came in
  // another way.
  if (!verb) {
    Fail(l, "unknown command");
    return true;
  }
  return verb->run(*this, l, Now() - startTime_);
}

}  // namespace app
