#pragma once
// Plays a script of input and checks, one line at a time, between frames:
//
//   wait SECONDS                     game seconds (real seconds of the engine clock)
//   wait-phase NAME                  until the phase (or the hole's state) is NAME
//   wait-until-active OBJECT_PATH    until that object exists and is active
//   tap OBJECT_PATH                  press and release on the object's centre on screen
//   hold OBJECT_PATH SECONDS         press on the object's centre, release after SECONDS
//   drag X1 Y1 X2 Y2 SECONDS         press at (X1, Y1), move to (X2, Y2) over SECONDS, release;
//                                    screen pixels from the top-left corner, as in a screenshot
//   shot YAW POWER [FRAMES]          aim the ball camera to YAW degrees and play POWER; with
//                                    FRAMES, first wait until the hole accepts a stroke and
//                                    then FRAMES frames more (replays a stroke exactly)
//   print-hole                       prints the hole's state, strokes and ball path hash
//   play-proof [FILE.json]           plays a proof's shots ([yaw, power, frames]), each when the
//                                    hole has taken strokes for its frames, until the ball is in
//                                    the cup; a relative path is taken from the content folder;
//                                    without FILE, the shipped proof of the level in play, read
//                                    once the hole takes its first stroke
//   type OBJECT_PATH TEXT            types TEXT (the rest of the line; "..." keeps spaces) into
//                                    the input field there, which must have the keyboard focus
//   key NAME COUNT                   presses a key (Enter, Backspace, Escape, ...) COUNT times,
//                                    one press a frame
//   screenshot FILE.png              what the screen shows (needs a window)
//   expect-text OBJECT_PATH TEXT     the object's text is TEXT (the rest of the line)
//   wait-text OBJECT_PATH TEXT       until the object's text is TEXT (a reply, a countdown)
//   wait-requests                    until every request sent has had its reply handled
//   expect-phase NAME                the phase (or the hole's state) is NAME now
//   print OBJECT_PATH                prints the object's state
//
// Blank lines and lines starting with # are skipped. OBJECT_PATH is the slash-separated path
// of names from a scene root. The first failed line stops the script with an error that names
// its file and line. Waits give up after `waitLimitSeconds` of game time (and never before 15 s
// of real time, however fast the frames run).
#include <glm/glm.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class RendererBase;
}

namespace app {

struct ScriptHooks {
  // The current phase name and the hole's state name (either may be empty).
  std::function<std::vector<std::string>()> phases;
  // Plays a stroke; returns an error text when no stroke can be played now.
  std::function<std::string(float yaw, float power)> shot;
  // Whether the hole takes a stroke now.
  std::function<bool()> acceptingShot;
  // One line on the hole being played (state, strokes, ball path hash).
  std::function<std::string()> holeReport;
  // The shipped proof of the level being played, from the content folder ("" when none is).
  std::function<std::string()> levelProofFile;
};

class ScriptRunner {
 public:
  ScriptRunner(std::string path, engine::RendererBase* renderer, ScriptHooks hooks);
  // False (and error()) when the file cannot be read or has a malformed line.
  bool Load();
  // Runs lines until one has to wait for later frames. Call once before each frame.
  void Tick();
  bool finished() const { return finished_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  float waitLimitSeconds = 120.0f;

 private:
  struct Line {
    int number;
    std::string verb;
    std::vector<std::string> args;
    std::string rest;  // everything after the first argument (expect-text)
  };
  // A command: its name, how many arguments it takes (at least that many when `text`: the rest
  // of the line is one text), whether they must be numbers, and one frame of it.
  struct Verb {
    const char* name;
    int args;
    bool numbers;
    bool text;
    bool (*run)(ScriptRunner& r, const Line& l, double elapsed);  // true when the line is done
    int optional = 0;  // arguments that may follow the `args` required ones
  };
  static const std::vector<Verb>& Verbs();
  static const Verb* FindVerb(const std::string& name);

  bool Step(const Line& l);  // true when the line is done
  void Fail(const Line& l, const std::string& why);
  std::string PhaseList() const;
  bool PhaseIs(const std::string& name) const;
  bool WaitedTooLong(double elapsed) const;
  std::string StillAfterLimit() const;

  std::string path_;
  engine::RendererBase* renderer_;
  ScriptHooks hooks_;
  std::vector<Line> lines_;
  size_t next_ = 0;
  bool finished_ = false;
  std::string error_;
  // State of the line in progress.
  bool started_ = false;
  double startTime_ = 0;
  std::chrono::steady_clock::time_point startWall_{};
  static constexpr double kMinWaitWallSeconds = 15.0;
  int stage_ = 0;
  bool captureDone_ = false, captureOk_ = false;
  glm::vec2 holdAt_{0.0f};
  int framesAccepting_ = 0;
  std::vector<glm::vec3> proofShots_;  // yaw, power, frames to wait
  size_t proofNext_ = 0;
};

}  // namespace app
