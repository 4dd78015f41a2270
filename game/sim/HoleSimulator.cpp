/*
 * Plays one hole in an engine of its own, frame by frame in game time, and reports what happened.
 * Setup checks the options, prepares the data folder and loads the game scene; it must succeed
 * before Run, which fires the listed shots and collects events, strokes, stars and a hash of the
 * ball's path. The parse functions turn text into shots, holes and thresholds. Data manager, game
 * controller, folders and hole overrides are shared by the whole process, so two simulators should
 * not be alive together.
 */
#include "game/sim/HoleSimulator.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Folders.h"
#include "engine/platform/Random.h"
#include "engine/time/Time.h"
#include "game/data/DataFolders.h"
#include "game/data/DataManager.h"
#include "game/data/SqliteDatabase.h"
#include "game/physics/BallBase.h"
#include "game/physics/CourseData.h"
#include "game/physics/CourseLine.h"
#include "game/physics/CourseManifest.h"
#include "game/play/BallPathRecorder.h"
#include "game/play/GameController.h"
#include "game/play/HoleCourse.h"
#include "game/play/HoleServices.h"
#include "game/scenes/CourseScenes.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/RegisterComponents.h"
#include "game/scenes/WorldScenes.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <sstream>

namespace kelvo {
namespace {

// Accepts a number only if it uses up the whole text: "1.5x" fails because the end pointer stops
// at the x. errno is cleared first since strtof sets it but does not reset it. "inf" and "nan" do
// parse, so isfinite turns them away. `out` keeps its old value on failure.
bool ParseFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno != 0 || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  // The range is checked while the value is still a long, so the cast to int cannot lose anything.
  if (end != s.c_str() + s.size() || errno != 0 || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  // getline reports no empty part after a final separator, so it is added by hand. "a," gives "a"
  // and "", which lets the callers reject a stray comma. An empty text gives no parts at all.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// Three decimals for the reported values, so 1.23456 becomes 1.235. The simulation itself goes on
// with the full values.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

// Reads items such as "45:1:10": yaw 45, power 1, wait 10 frames. Without a third part the wait
// keeps SimShot's default. An empty text is a valid, empty list. On failure the shots before the
// bad item remain in `out`, so callers must look at the result first.
bool ParseShotList(const std::string& text, std::vector<SimShot>& out, std::string* error) {
  out.clear();
  if (text.empty()) return true;
  for (const std::string& item : Split(text, ',')) {
    const auto parts = Split(item, ':');
    SimShot shot;
    if ((parts.size() != 2 && parts.size() != 3) || !ParseFloat(parts[0], shot.yaw) ||
        !ParseFloat(parts[1], shot.power) ||
        (parts.size() == 3 && (!ParseInt(parts[2], shot.wait) || shot.wait < 0))) {
      if (error) *error = fmt::format("bad shot '{}': expected YAW:POWER[:WAIT_FRAMES]", item);
      return false;
    }
    // The small margin admits a limit whose decimal text converts to a float just outside it. The
    // power is stored as read, not clamped.
    if (shot.power < kMinShotPower - 1e-5f || shot.power > kMaxShotPower + 1e-5f) {
      if (error)
        *error = fmt::format("bad shot '{}': power must lie between {} and {}", item, kMinShotPower,
                             kMaxShotPower);
      return false;
    }
    out.push_back(shot);
  }
  return true;
}

// "3-7" means course 3, hole 7. A minus sign adds a separator, so "-1-2" splits into three parts
// and fails. The course is checked before its number of holes is asked for, and the outputs are
// written only on success.
bool ParseCourseHole(const std::string& text, int& course, int& hole) {
  const auto parts = Split(text, '-');
  int c = 0, h = 0;
  if (parts.size() != 2 || !ParseInt(parts[0], c) || !ParseInt(parts[1], h)) return false;
  if (c < 1 || c > DataManager::NumOfCourses() || h < 1 || h > DataManager::NumOfHolesInCourse(c)) return false;
  course = c;
  hole = h;
  return true;
}

bool ParseThresholds(const std::string& text, StrokeThresholds& out, std::string* error) {
  const auto parts = Split(text, ',');
  // `ok` guards the loops too: with a wrong number of parts neither runs, so parts[i] stays in
  // range. Equal neighbours pass, as in 2,3,3,5, while 2,4,3,5 fails. `out` may be partly
  // overwritten on failure.
  bool ok = parts.size() == 4;
  for (size_t i = 0; ok && i < 4; ++i) ok = ParseInt(parts[i], out[i]) && out[i] >= 1 && out[i] <= 99;
  for (size_t i = 1; ok && i < 4; ++i) ok = out[i] >= out[i - 1];
  if (!ok && error)
    *error = fmt::format("bad thresholds '{}': expected four rising stroke counts A,B,C,D", text);
  return ok;
}

HoleSimulator::HoleSimulator(SimOptions options) : options_(std::move(options)) {}

HoleSimulator::~HoleSimulator() {
  // The engine goes first, because its objects may still use the databases. Then the connections
  // are closed, and only then is the folder with their files removed. A folder named in the
  // options is left alone, as tempDataDir_ is empty then. The error code keeps a failed removal
  // from throwing in the destructor.
  engine_.reset();
  if (connections_) connections_->CloseAll();
  hole_data::OfferedMissions().clear();
  if (!tempDataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDataDir_, ec);
  }
}

// Three kinds of hole are possible: a course hole, a course file or a numbered level. The numbers
// are checked before shared state is touched. Later steps can fail with the engine already built;
// the destructor clears up what exists by then.
bool HoleSimulator::Setup(std::string* error) {
  auto fail = [&](std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  };
  const bool courseMode = options_.courseNumber > 0;
  // A hole number past the course's holes is let through: the hole controller's own error path
  // (no such hole descriptor) is played that way.
  if (courseMode && (options_.courseNumber > DataManager::NumOfCourses() || options_.courseHole < 1))
    return fail(fmt::format("unknown course hole {}-{}", options_.courseNumber, options_.courseHole));
  if (!courseMode && options_.courseFile.empty() && (options_.level < 1 || options_.level > DataManager::finalLevel))
    return fail(fmt::format("unknown level {}: levels run from 1 to {}", options_.level, DataManager::finalLevel));
  // With a course file the level may be 0, since the hole then comes from the file.
  if (!options_.courseFile.empty() && (options_.level < 0 || options_.level > DataManager::finalLevel))
    return fail(fmt::format("unknown level {}: levels run from 1 to {}", options_.level, DataManager::finalLevel));

  // Seeded before anything is built, so random draws made while the scene is set up repeat with
  // the same seed too.
  engine::Random::Seed(options_.randomSeed);
  engine::Folders& folders = engine::Folders::Get();
  if (!options_.contentDir.empty()) folders.content = options_.contentDir;
  std::string dataDir = options_.dataDir;
  if (dataDir.empty()) {
    static int serial = 0;
    // Process id and serial keep the folders of parallel processes and of successive simulators
    // apart. A process id can come back, so a leftover folder of that name is emptied first.
    tempDataDir_ = (std::filesystem::temp_directory_path() /
                    fmt::format("kelvo-sim-{}-{}", static_cast<long>(getpid()), ++serial))
                       .string();
    std::filesystem::remove_all(tempDataDir_);
    dataDir = tempDataDir_;
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) return fail(fmt::format("cannot create the data folder '{}': {}", dataDir, ec.message()));

  // Only a numbered level depends on its data line, so the other two kinds skip this check. An
  // unknown template is turned into a decode error and reported the same way.
  if (!courseMode && options_.courseFile.empty()) {
    const std::string line = GetCourseDataString(options_.level);
    if (line.empty())
      return fail(fmt::format("no course data for level {} in '{}'", options_.level, folders.content.string()));
    // A line that does not decode would build a hole without a tee or a camera, which then
    // waits for ever: stop at once instead.
    CourseLineDecode decoded = DecodeCourseLine(line, CourseDataPassword());
    if (decoded.ok) {
      for (const CourseRecord& rec : decoded.records) {
        const std::string name = rec.TemplateName();
        if (!IsKnownCourseTemplate(name)) {
          decoded.ok = false;
          decoded.error = "'" + name + "' is not a course template";
          break;
        }
      }
    }
    if (!decoded.ok)
      return fail(fmt::format("the course data line of level {} cannot be read: {}", options_.level, decoded.error));
  }

  // The course is read before anything is built, so a bad file stops the run cleanly.
  std::optional<HoleCourse> course;
  if (!options_.courseFile.empty()) {
    std::string why;
    course = HoleCourse::LoadFile(options_.courseFile, &why);
    if (!course) return fail(why);
  }

  engine_ = std::make_unique<engine::Engine>();
  engine::InstallPhysics(*engine_);
  BallPathRecorder::On(*engine_);
  RegisterAllComponents();
  RegisterGameScene();
  // The hole's scenery too, loaded beside the hole as in the game. Holes played one after
  // another in this process may lie in any world: each world's file is parsed once.
  RegisterWorldScenes();
  // The normal and the energy-saving form of a world are kept as separate entries, so ten worlds
  // need 2 * 10 = 20 places for none to be dropped.
  SetKeptWorldScenes(2 * kWorldCount);
  if (courseMode) RegisterCourseScenes();

  // The data singleton lives on its own kept object, as in the base scene.
  // Created inactive so that it is pointed at its folders before it wakes and loads.
  DataFolders dataFolders;
  dataFolders.persistent = dataDir;
  dataFolders.shipped = (folders.content / "db").string();
  dataFolders.syncWrites = options_.syncData;
  // One connection per database for the whole hole instead of one per statement, holding its
  // file until the hole is closed: another program that opens the data folder's databases
  // meanwhile waits for the end of the hole.
  connections_ = std::make_shared<SqliteConnections>(/*exclusive=*/true);
  dataFolders.connections = connections_;
  DataFolders::Set(dataFolders);
  dataObject_ = engine::GameObject::Create("DataManager");
  dataObject_->SetActive(false);
  // Without this the data object would go away when the game scene is loaded below.
  engine::GameObject::DontDestroyOnLoad(dataObject_);
  DataManager* dm = dataObject_->AddComponent<DataManager>();
  dm->Configure({dataFolders, nullptr, {}});
  dataObject_->SetActive(true);  // wakes the singleton: the record is loaded
  if (DataManager::Instance != dm) return fail("the data singleton did not start");

  // Set before the scene is loaded, so the hole finds its choice in place. A course hole is named
  // by course and hole number, with the level number set to 0.
  dm->currentHoleNumber = options_.level;
  dm->currentMissionID = 0;
  if (courseMode) {
    dm->isCourse = true;
    dm->currentHoleNumber = 0;
    dm->currentCourseNumber = dm->selectedCourseNumber = options_.courseNumber;
    dm->currentCourseHoleNbr = options_.courseHole;
  }
  if (options_.missionTarget) {
    MissionData m;
    m.mid = 1;
    m.lv = options_.level;
    m.strks = *options_.missionTarget;
    m.reward = options_.missionReward;
    // Replaces the whole offer with this one mission, whose id is also chosen as the current one.
    // The list outlives the simulator, so the destructor empties it.
    hole_data::OfferedMissions() = {m};
    dm->flagRequestedMissionData = 1;
    dm->currentMissionID = m.mid;
  }

  // The overrides are static, so they are reset first; otherwise settings of an earlier hole in
  // this process would carry over.
  GameController::nextHoleOverrides = {};
  GameController::nextHoleOverrides.thresholds = options_.thresholds;
  GameController::nextHoleOverrides.worldIndex = options_.world;
  if (course) GameController::nextHoleOverrides.course = std::make_shared<const HoleCourse>(std::move(*course));

  if (!engine::SceneManager::LoadSceneNow(kGameSceneName)) return fail("the game scene could not be built");
  GameController* gc = controller();
  if (!gc) return fail("the game scene has no controller");
  // Listening starts once the scene stands, so signals sent while it was being built do not appear
  // in the events.
  Connect(gc);
  return true;
}

// Looked up anew on each call instead of being stored, so a controller that is gone shows up as
// null and callers have to check.
GameController* HoleSimulator::controller() const { return GameController::Current(); }
DataManager* HoleSimulator::data() const { return DataManager::Instance; }

// Turns the controller's signals into result fields and JSON events. The fields are set before
// Emit, so they are up to date when the callback runs. The handlers hold `this` and are attached
// to this one controller only. Sounds are just listed by name and produce no event.
void HoleSimulator::Connect(GameController* gc) {
  auto t = [] { return Round3(engine::Time::timeAsDouble()); };
  gc->events.shot.Connect([this, t](int stroke, float yaw, float power) {
    Emit({{"event", "shot"}, {"t", t()}, {"stroke", stroke}, {"yaw", Round3(yaw)}, {"power", Round3(power)}});
  });
  gc->events.rest.Connect([this, t](glm::vec3 p) {
    Emit({{"event", "rest"}, {"t", t()}, {"pos", {Round3(p.x), Round3(p.y), Round3(p.z)}}});
  });
  gc->events.outOfBounds.Connect([this, t] { Emit({{"event", "ob"}, {"t", t()}}); });
  gc->events.cupIn.Connect([this, t] {
    result_.cupIn = true;
    Emit({{"event", "cupin"}, {"t", t()}, {"strokes", GameController::Current()->currentStrokes}});
  });
  gc->events.gameOver.Connect([this, t] {
    result_.gameOver = true;
    gameOverShown_ = true;
    Emit({{"event", "gameover"}, {"t", t()}, {"strokes", GameController::Current()->currentStrokes}});
  });
  gc->events.clear.Connect([this, t](int stars, bool best, int bonus) {
    result_.cleared = true;
    clearShown_ = true;
    GameController* c = GameController::Current();
    nlohmann::json ev = {{"event", "clear"}, {"t", t()}, {"stars", stars}, {"best", best}, {"bonus", bonus}};
    if (c && c->missionData)
      ev["mission"] = {{"target", c->missionData->strks}, {"cleared", c->missionData->isCleared},
                       {"reward", c->missionData->reward}};
    if (c && c->isShowLv100ClearMsg) ev["lv100Message"] = true;
    Emit(std::move(ev));
  });
  gc->events.sound.Connect([this](const std::string& name) { result_.sounds.push_back(name); });
}

// Events are always kept in the result. The callback is set only while Run is active, so frames
// stepped outside it are recorded without being passed on.
void HoleSimulator::Emit(nlohmann::json ev) {
  result_.events.push_back(ev);
  if (onEvent_) onEvent_(ev);
}

void HoleSimulator::StepFrame() {
  engine_->Step(options_.frameSeconds);
  WatchFixedStep();
}

void HoleSimulator::WatchFixedStep() {
  // The physics step length as the hole switches it (accurate from a shot until the ball is slow).
  const float step = engine::Time::fixedDeltaTime();
  // Compares the full values and reports only a change. The event carries the rounded step, so
  // 1/60 appears as 0.017. The speed is left out when there is no ball.
  if (step != lastFixedStep_) {
    nlohmann::json ev = {{"event", "step"}, {"t", Round3(engine::Time::timeAsDouble())}, {"fixed_step", Round3(step)}};
    if (GameController* gc = controller())
      if (BallBase* b = gc->ball.Get()) ev["speed"] = Round3(glm::length(b->GetBallVelocity()));
    lastFixedStep_ = step;
    Emit(std::move(ev));
  }
}

// The limit is in game time, counted from the call. The condition is tested before each frame and
// once more after the last, so success in the final frame still counts. With a limit of zero it is
// tested without stepping.
bool HoleSimulator::RunUntil(const std::function<bool()>& pred, float maxSeconds) {
  const double end = engine::Time::timeAsDouble() + maxSeconds;
  while (engine::Time::timeAsDouble() < end) {
    if (pred()) return true;
    StepFrame();
  }
  return pred();
}

std::string HoleSimulator::PathHash() const {
  if (engine_)
    if (auto* r = engine_->GetSubsystem<BallPathRecorder>()) return r->Hash();
  // Same form as a real hash, 16 hex digits, for the case that nothing was recorded.
  return fmt::format("{:016x}", BallPathRecorder::kEmptyHash);
}

// Call once per frame. Frames count only while a shot is accepted: with a wait of 2, two calls
// return false and the third shoots. True means the shot was passed on and the caller should move
// to the next.
bool HoleSimulator::TakeShotWhenDue(const SimShot& shot) {
  GameController* gc = controller();
  if (!gc || !gc->IsAcceptingShot()) return false;
  if (framesAccepting_ < shot.wait) {
    ++framesAccepting_;
    return false;
  }
  framesAccepting_ = 0;
  // The direction has to be set first, because Shot takes the power alone.
  gc->SetBallCameraYaw(shot.yaw);
  gc->Shot(shot.power);
  // Shot may switch the physics step, and checking here reports it before the next frame is
  // stepped.
  WatchFixedStep();
  return true;
}

// Ends when the clear is shown, when the time after a game over has passed, when time runs out, or
// when the hole wants another shot and none is left. The last shot thus plays out fully.
// maxSeconds is compared with the engine's clock, so frames stepped earlier count as well.
SimResult HoleSimulator::Run(const std::function<void(const nlohmann::json&)>& onEvent) {
  onEvent_ = onEvent;
  size_t next = 0;
  double gameOverAt = -1.0;
  while (engine::Time::timeAsDouble() < options_.maxSeconds) {
    GameController* gc = controller();
    if (!gc) break;
    if (clearShown_) break;
    if (gameOverShown_) {
      // Remembers when the game over was first noticed; -1 stands for not yet.
      if (gameOverAt < 0) gameOverAt = engine::Time::timeAsDouble();
      if (engine::Time::timeAsDouble() - gameOverAt >= options_.afterGameOverSeconds) break;
    } else if (gc->IsAcceptingShot()) {
      if (next >= options_.shots.size()) break;
      if (TakeShotWhenDue(options_.shots[next])) ++next;
    }
    StepFrame();
  }
  // Dropped so that nothing the caller's function refers to is used after Run returns.
  onEvent_ = {};
  GameController* gc = controller();
  result_.state = gc ? GameStateName(gc->gameState) : "none";
  result_.strokes = gc ? gc->currentStrokes : 0;
  // Stars count only when the ball went into the cup; otherwise 0 is reported whatever the
  // controller holds.
  result_.stars = (gc && result_.cupIn) ? gc->earnStars : 0;
  result_.simSeconds = engine::Time::timeAsDouble();
  result_.ballPathHash = PathHash();
  return result_;
}

}  // namespace kelvo
