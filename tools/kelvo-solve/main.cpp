// kelvo-solve: proves levels playable with the game's own physics and scene.
//
//   kelvo-solve solve  [--levels A-B] [--jobs N] [--only-missing]   search shots, store proofs
//   kelvo-solve replay [--levels A-B] [--jobs N] [--sample K]       replay stored proofs
//   kelvo-solve window [--samples K]                                measure and store windows
//   kelvo-solve steady [--below X] [--strokes N]                     steady the weak lines
//   kelvo-solve robust [--below X] [--alts N] [--missions FILE]      search lines that hold
//
// A line's window is the share of perturbed replays (every stroke: aim ±0.5°, power ±2 %,
// and where something on the hole moves by itself the moment ±3 frames) that still hole out
// within the three-star count ("star3") and at all ("limit"); `window` stores it in the proof
// as "window". `steady` moves the last strokes of a line a little in aim, power and moment
// and keeps a move when the line still proves the level and its window grows.
//
// A proof (proofs/level_NNNN.json in the content folder) is the list of shots (yaw of the
// ball camera in degrees, power, and the frames waited after the hole accepts the stroke when
// not 0) that holes the level out within its three-star count, with
// the ball path hash of the run, and "floors":"merged" (played on merged floor colliders, as
// the hole controller builds them; proofs without it predate that). On the levels of the
// hole-in-one table a proof takes one stroke; on those of the treasure table the ball touches
// the treasure box on the way ("treasure": true). The search is greedy along the level's plan
// (proofs/levels.json from kelvo-levelgen): for each stroke it tries aims at the points of
// the path ahead (and at the treasure box while it is still to be touched) with a spread of
// powers, replays the hole from the tee with every candidate (kelvo_proofrun over
// HoleSimulator: the real "Game" scene, ball and obstacles), and keeps the shot that holes
// out or gets furthest along the path. Work is spread over worker processes.
#include "engine/base/Log.h"
#include "engine/cli/Options.h"
#include "engine/platform/Folders.h"
#include "engine/platform/Random.h"
#include "game/data/ProgressTables.h"
#include "game/play/HoleRules.h"
#include "game/scenes/CourseScenes.h"
#include "game/sim/HoleSimulator.h"
#include "tools/kelvo-solve/ProofRun.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <algorithm>
#include <bit>
#include <thread>
#include <sys/select.h>

namespace fs = std::filesystem;
using kelvo::SimShot;

namespace {

struct Eval {
  bool cupIn = false;
  bool ob = false;
  bool gameOver = false;
  glm::vec3 rest{0.0f};
  bool hasRest = false;
  int strokes = 0;
  std::string hash;
  bool hasTreasure = false;
  bool touchedTreasure = false;
  glm::vec3 treasurePos{0.0f};
  bool hasMovers = false;
};

std::string g_contentDir;

// Holes are numbered levels 1..1000 or course holes, id kCourseId + course * 100 + hole.
constexpr int kCourseId = 10000;
bool IsCourseHole(int id) { return id >= kCourseId; }
fs::path CourseHoleFile(int id) {
  const int key = id - kCourseId;
  return fs::path(g_contentDir) / "coursescenes" / ("C" + std::to_string(key / 100)) /
         ("hole" + std::to_string(key % 100) + ".json");
}
int CourseOf(int id) { return (id - kCourseId) / 100; }
int HoleInCourse(int id) { return (id - kCourseId) % 100; }
std::string HoleName(int id) {
  return IsCourseHole(id) ? "course " + std::to_string((id - kCourseId) / 100) + "-" + std::to_string((id - kCourseId) % 100)
                          : "level " + std::to_string(id);
}
std::map<int, int> g_courseStar3;  // three-star counts of the course holes

// The levels whose treasure box holds a ball, and those that give a ball for a hole-in-one:
// their proofs must touch the box, or hole out in one stroke.
bool IsTreasureLevel(int id) { return !IsCourseHole(id) && kelvo::BallNumberTreTable().count(id) > 0; }
bool IsHoleInOneLevel(int id) { return !IsCourseHole(id) && kelvo::BallNumberHoleInOneTable().count(id) > 0; }

Eval Simulate(int level, const std::vector<SimShot>& shots, float maxSeconds) {
  kelvo::SimOptions opt;
  opt.contentDir = g_contentDir;
  if (IsCourseHole(level)) {
    // Played in course mode, as the game plays it: the course scene on top of the game scene,
    // the hole in its place among the others, its thresholds from the course's star rows.
    opt.courseNumber = CourseOf(level);
    opt.courseHole = HoleInCourse(level);
  } else {
    opt.level = level;
  }
  opt.shots = shots;
  opt.maxSeconds = maxSeconds;
  Eval e;
  const kelvo::proof::RunResult r = kelvo::proof::Play(opt);
  if (!r.setupOk) {
    std::cerr << "level " << level << ": " << r.error << "\n";
    e.gameOver = true;
    return e;
  }
  e.cupIn = r.cupIn;
  e.ob = r.ob;
  e.gameOver = r.gameOver;
  e.rest = r.rest;
  e.hasRest = r.hasRest;
  e.strokes = r.strokes;
  e.hash = r.hash;
  e.hasTreasure = r.hasTreasure;
  e.touchedTreasure = r.touchedTreasure;
  e.treasurePos = r.treasurePos;
  e.hasMovers = r.hasMovers;
  return e;
}

struct Plan {
  int level = 0;
  int star3 = 0;
  bool holeInOne = false;
  std::vector<glm::vec3> path;
  std::vector<std::string> kinds;
};

std::map<int, Plan> LoadPlans(const fs::path& file) {
  std::map<int, Plan> out;
  std::ifstream in(file);
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_array()) return out;
  for (const auto& p : j) {
    Plan pl;
    pl.level = p["level"];
    pl.star3 = p["star3"];
    pl.holeInOne = p.value("holeInOne", false);
    for (const auto& q : p["path"]) {
      pl.path.push_back({q["pos"][0].get<float>(), q["pos"][1].get<float>(), q["pos"][2].get<float>()});
      pl.kinds.push_back(q["kind"]);
    }
    out[pl.level] = pl;
  }
  return out;
}

Plan PlanFromJson(const nlohmann::json& p, int id) {
  Plan pl;
  pl.level = id;
  pl.star3 = p["star3"];
  for (const auto& q : p["path"]) {
    pl.path.push_back({q["pos"][0].get<float>(), q["pos"][1].get<float>(), q["pos"][2].get<float>()});
    pl.kinds.push_back(q["kind"]);
  }
  return pl;
}

// The course holes' plans, from their files; fills g_courseStar3.
void AddCoursePlans(std::map<int, Plan>& plans) {
  for (int c = 1; c <= 5; ++c)
    for (int h = 1; h <= 9; ++h) {
      const int id = kCourseId + c * 100 + h;
      std::ifstream in(CourseHoleFile(id));
      auto j = nlohmann::json::parse(in, nullptr, false);
      if (!j.is_object() || !j.contains("plan")) continue;
      Plan pl = PlanFromJson(j["plan"], id);
      // The plan is in the hole's own coordinates; in its course scene the hole stands off
      // the origin.
      for (glm::vec3& p : pl.path) p += kelvo::CourseHoleOffset(h);
      // The game's three-star count of the hole (the file carries the same number).
      pl.star3 = kelvo::kStar3AryCourse[static_cast<size_t>(c - 1)][static_cast<size_t>(h - 1)];
      g_courseStar3[id] = pl.star3;
      plans[id] = pl;
    }
}

// Distance along the path of the point of the path nearest to `p` (minus a little for being
// off the line); a ball far below the path (fallen) scores nothing.
double Progress(const Plan& pl, glm::vec3 p) {
  double best = -1e9, along = 0.0, bestOff = 1e9;
  for (size_t i = 0; i + 1 < pl.path.size(); ++i) {
    const glm::vec2 a{pl.path[i].x, pl.path[i].z}, b{pl.path[i + 1].x, pl.path[i + 1].z}, q{p.x, p.z};
    const glm::vec2 ab = b - a;
    const float len = glm::length(ab);
    float t = len > 0 ? glm::dot(q - a, ab) / (len * len) : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float off = glm::length(a + ab * t - q);
    const float y = pl.path[i].y + (pl.path[i + 1].y - pl.path[i].y) * t;
    if (std::abs(p.y - y) < 1.5f && off < bestOff - 1e-4) {
      bestOff = off;
      best = along + t * len - 0.35 * off;
    }
    along += len;
  }
  return best;
}

int NearestIndex(const Plan& pl, glm::vec3 p) {
  int bi = 0;
  float bd = 1e9f;
  for (size_t i = 0; i < pl.path.size(); ++i) {
    const float d = glm::length(glm::vec2(pl.path[i].x - p.x, pl.path[i].z - p.z));
    if (d < bd) { bd = d; bi = static_cast<int>(i); }
  }
  return bi;
}

// Where a stroke from the ball may aim: the path points ahead of it up to and including the
// second corner after it, and the cup.
std::vector<glm::vec3> TargetsAhead(const Plan& pl, glm::vec3 ball) {
  const int from = NearestIndex(pl, ball);
  std::vector<glm::vec3> targets;
  int corners = 0;
  for (size_t i = from + 1; i < pl.path.size(); ++i) {
    targets.push_back(pl.path[i]);
    if (pl.kinds[i] == "corner" && ++corners >= 2) break;
  }
  if (targets.empty() || glm::length(targets.back() - pl.path.back()) > 0.1f) targets.push_back(pl.path.back());
  return targets;
}

float YawTo(glm::vec3 from, glm::vec3 to) { return glm::degrees(std::atan2(to.x - from.x, to.z - from.z)); }

struct Proof {
  std::vector<SimShot> shots;
  int strokes = 0;
  std::string hash;
  int sims = 0;
  bool touchedTreasure = false;
};

// Bonus on the score of a shot sequence that has touched the treasure box, when the box must
// be touched: more than the length of a lane, so the greedy search takes the box on its way.
constexpr double kTreasureBonus = 6.0;

// `alt` > 0 plays the alt-th best first shot instead of the best one (a second try when the
// greedy line fails). With `needTreasure` a sequence only counts as holed out when the ball
// touched the treasure box first (or on the way in).
std::optional<Proof> SolveLevel(const Plan& pl, int maxStrokes, int alt = 0, bool needTreasure = false) {
  std::vector<SimShot> shots;
  glm::vec3 ball = pl.path.front();
  double progress = Progress(pl, ball);
  Proof proof;
  bool touched = false;           // the committed shots have touched the box
  std::optional<glm::vec3> box;   // where the box stands, learnt from the first run
  const std::vector<float> powers = {1.5f, 2.2f, 3.0f, 4.0f, 5.0f, 6.2f, 7.5f, 9.0f, 11.0f, 13.5f, 17.85f};
  for (int stroke = 1; stroke <= maxStrokes; ++stroke) {
    const float maxSec = 12.0f * static_cast<float>(stroke) + 10.0f;
    const int from = NearestIndex(pl, ball);
    const std::vector<glm::vec3> targets = TargetsAhead(pl, ball);
    struct Cand { SimShot s; Eval e; double score; };
    std::optional<Cand> best;
    std::vector<Cand> all;
    auto counts = [&](const Eval& e) { return e.cupIn && (!needTreasure || e.touchedTreasure); };
    auto tryShot = [&](SimShot s) -> bool {
      std::vector<SimShot> seq = shots;
      seq.push_back(s);
      Eval e = Simulate(pl.level, seq, maxSec);
      ++proof.sims;
      if (e.hasTreasure && !box) box = e.treasurePos;
      double score;
      if (counts(e)) score = 1e9;
      else if (e.cupIn) score = -1e9;  // holed without the box: this line is no use
      else if (e.ob || !e.hasRest) score = progress - 2.0;
      else score = Progress(pl, e.rest) + (needTreasure && e.touchedTreasure ? kTreasureBonus : 0.0);
      if (!best || score > best->score) best = Cand{s, e, score};
      all.push_back(Cand{s, e, score});
      return counts(e);
    };
    bool holed = false;
    bool lastLeg = true;
    for (size_t i = from + 1; i + 1 < pl.path.size(); ++i) lastLeg = lastLeg && pl.kinds[i] != "corner";
    // On the last lane: a fine sweep of powers straight at the cup, where a little too much
    // runs over the hole and a little too little stops short.
    if (lastLeg && (!needTreasure || touched)) {
      const float yaw = YawTo(ball, pl.path.back());
      for (float dy : {0.0f, -0.8f, 0.8f}) {
        for (int k = 0; k < 40 && !holed; ++k) {
          const float p = 1.0f * std::pow(17.85f / 1.0f, k / 39.0f);
          holed = tryShot({yaw + dy, p});
        }
        if (holed) break;
      }
    }
    // The first run of the level tells where its treasure box is.
    if (needTreasure && !box) holed = tryShot({YawTo(ball, targets.front()), powers.front()});
    // On the last lane with the box still to be touched: the same sweep a little to the box's
    // side of the cup, where the ball brushes the box on its way in.
    if (lastLeg && needTreasure && !touched && box && !holed) {
      const float yaw = YawTo(ball, pl.path.back());
      const glm::vec2 toCup = glm::vec2(pl.path.back().x - ball.x, pl.path.back().z - ball.z);
      const glm::vec2 toBox = glm::vec2(box->x - ball.x, box->z - ball.z);
      const float sideSign = toCup.x * toBox.y - toCup.y * toBox.x > 0 ? -1.0f : 1.0f;
      for (float dy : {1.0f, 2.0f, 3.5f}) {
        for (int k = 0; k < 40 && !holed; ++k) {
          const float p = 1.0f * std::pow(17.85f / 1.0f, k / 39.0f);
          holed = tryShot({yaw + sideSign * dy, p});
        }
        if (holed) break;
      }
    }
    // The treasure box, while it is still to be touched: at its middle and at both of its
    // sides as seen from the ball (a glancing touch can still run on to the cup), at every
    // power.
    if (needTreasure && !touched && !holed) {
      if (box && !holed) {
        const float toBox = YawTo(ball, *box);
        const float dist = std::max(0.5f, glm::length(glm::vec2(box->x - ball.x, box->z - ball.z)));
        const float side = glm::degrees(std::atan2(0.55f, dist));
        for (float dy : {0.0f, -side, side})
          for (float p : powers)
            if (!holed) holed = tryShot({toBox + dy, p});
      }
    }
    // Coarse: every target at every power.
    for (const auto& t : targets) {
      if (holed) break;
      const float yaw = YawTo(ball, t);
      for (float p : powers)
        if ((holed = tryShot({yaw, p}))) break;
    }
    // Fine: around the best shot.
    if (!holed && best) {
      const SimShot c = best->s;
      for (float dy : {-6.0f, -3.0f, 3.0f, 6.0f, -1.5f, 1.5f}) {
        for (float pf : {0.85f, 1.0f, 1.15f}) {
          const float p = std::clamp(c.power * pf, kelvo::kMinShotPower, kelvo::kMaxShotPower);
          if ((holed = tryShot({c.yaw + dy, p}))) break;
        }
        if (holed) break;
      }
    }
    if (!best || best->score <= -1e8) return std::nullopt;
    if (stroke == 1 && alt > 0 && !counts(best->e)) {
      std::sort(all.begin(), all.end(), [](const Cand& a, const Cand& b) { return a.score > b.score; });
      // Skip near-copies of better shots: take the alt-th clearly different rest position.
      std::vector<Cand> distinct;
      for (const auto& c : all) {
        bool near = false;
        for (const auto& d : distinct) near = near || glm::length(c.e.rest - d.e.rest) < 1.0f;
        if (!near && !c.e.ob && !c.e.cupIn) distinct.push_back(c);
      }
      if (static_cast<size_t>(alt) < distinct.size()) best = distinct[alt];
    }
    if (std::getenv("KELVO_SOLVE_DEBUG"))
      std::fprintf(stderr, "L%d alt%d stroke %d: yaw %.1f power %.2f -> %s%s (%.1f, %.2f, %.1f) score %.2f\n", pl.level,
                   alt, stroke, best->s.yaw, best->s.power, best->e.cupIn ? "CUP" : best->e.ob ? "OB" : "rest",
                   best->e.touchedTreasure ? " +box" : "", best->e.rest.x, best->e.rest.y, best->e.rest.z, best->score);
    shots.push_back(best->s);
    touched = best->e.touchedTreasure;
    if (counts(best->e)) {
      proof.shots = shots;
      proof.strokes = best->e.strokes;
      proof.hash = best->e.hash;
      proof.touchedTreasure = best->e.touchedTreasure;
      return proof;
    }
    if (best->e.gameOver) return std::nullopt;
    if (best->e.hasRest && !best->e.ob) ball = best->e.rest;
    progress = std::max(progress, best->score);
  }
  return std::nullopt;
}

fs::path ProofPath(int level) {
  char name[32];
  if (IsCourseHole(level)) std::snprintf(name, sizeof name, "course_%03d.json", level - kCourseId);
  else std::snprintf(name, sizeof name, "level_%04d.json", level);
  return fs::path(g_contentDir) / "proofs" / name;
}

void WriteProof(const Plan& pl, const Proof& p, const nlohmann::json& window = nullptr) {
  nlohmann::json shots = nlohmann::json::array();
  // The exact floats that were played: a float written as a double reads back as itself, and
  // a rounded value would be a different shot (the physics amplifies small changes).
  // A third number is the frames waited after the hole takes the stroke, when not 0.
  for (const auto& s : p.shots) {
    nlohmann::json shot = {static_cast<double>(s.yaw), static_cast<double>(s.power)};
    if (s.wait != 0) shot.push_back(s.wait);
    shots.push_back(shot);
  }
  nlohmann::json j = {{"hole", HoleName(pl.level)}, {"level", IsCourseHole(pl.level) ? 0 : pl.level}, {"star3", pl.star3}, {"strokes", p.strokes},
                      {"shots", shots}, {"ballPathHash", p.hash}, {"holeInOne", p.strokes == 1},
                      {"floors", "merged"}};
  if (p.touchedTreasure) j["treasure"] = true;
  if (!window.is_null()) j["window"] = window;
  const fs::path path = ProofPath(pl.level);
  const fs::path tmp = path.string() + ".tmp";
  std::ofstream(tmp) << j.dump() << "\n";
  fs::rename(tmp, path);
}

struct StoredProof {
  std::vector<SimShot> shots;
  int strokes = 0;
  std::string hash;
  bool treasure = false;  // the proof touches the treasure box
};

std::optional<StoredProof> ReadProof(int level) {
  std::ifstream in(ProofPath(level));
  if (!in) return std::nullopt;
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j["shots"].is_array()) return std::nullopt;
  StoredProof p;
  for (const auto& s : j["shots"]) {
    if (!s.is_array() || s.size() < 2 || s.size() > 3 || !s[0].is_number() || !s[1].is_number()) return std::nullopt;
    if (s.size() == 3 && (!s[2].is_number_integer() || s[2].get<int>() < 0)) return std::nullopt;
    p.shots.push_back({s[0].get<float>(), s[1].get<float>(), s.size() == 3 ? s[2].get<int>() : 0});
  }
  p.strokes = j.value("strokes", 0);
  p.hash = j.value("ballPathHash", "");
  p.treasure = j.value("treasure", false);
  return p;
}

int Star3Of(int id) {
  if (IsCourseHole(id)) return g_courseStar3.count(id) ? g_courseStar3[id] : 0;
  return id >= 1 && id <= 1000 ? kelvo::kStar3Ary[static_cast<size_t>(id - 1)] : 0;
}

// What a replay of a stored proof must show: holed out with the recorded strokes, within the
// three-star count, in one stroke on a hole-in-one level, and the treasure box touched on a
// treasure level (and wherever the proof says so). Empty when all holds, else why not.
std::string CheckReplay(int id, const StoredProof& p, const Eval& e) {
  if (!e.cupIn) return "not holed";
  if (e.strokes != p.strokes) return "strokes " + std::to_string(e.strokes) + " (proof " + std::to_string(p.strokes) + ")";
  if (e.strokes > Star3Of(id)) return "strokes " + std::to_string(e.strokes) + " over star3 " + std::to_string(Star3Of(id));
  if (IsHoleInOneLevel(id) && e.strokes != 1) return "not a hole-in-one";
  if ((IsTreasureLevel(id) || p.treasure) && !e.touchedTreasure) return "treasure box not touched";
  return "";
}

// ---- windows: how much a hand may miss a line by ------------------------------------------

// A player's hand against the line: the aim within half a degree, the power within 2 %, and
// the moment of the stroke within 3 frames (only where something moves by itself).
constexpr float kYawSlack = 0.5f;
constexpr float kPowerSlack = 0.02f;
constexpr int kWaitSlack = 3;

struct Window {
  int samples = 0;
  int star3 = 0;  // perturbed replays holed within the three-star count
  int limit = 0;  // ... holed at all (the hole ends at its limit)
  bool movers = false;
  double Star3Share() const { return samples ? double(star3) / samples : 0.0; }
  double LimitShare() const { return samples ? double(limit) / samples : 0.0; }
};

// The line with every stroke moved by a random amount within the slack (`scale` times it: the
// robust search looks a little wider around a line to see where its holing region lies).
std::vector<SimShot> Perturb(const std::vector<SimShot>& shots, bool movers, engine::RandomStream& rng,
                             int scale = 1) {
  std::vector<SimShot> out = shots;
  for (SimShot& s : out) {
    s.yaw += rng.Range(-kYawSlack * scale, kYawSlack * scale);
    s.power = std::clamp(s.power * (1.0f + rng.Range(-kPowerSlack * scale, kPowerSlack * scale)), kelvo::kMinShotPower,
                         kelvo::kMaxShotPower);
    if (movers) s.wait = std::max(0, s.wait + rng.Range(-kWaitSlack * scale, kWaitSlack * scale + 1));
  }
  return out;
}

// The perturbations of a line follow from the hole and the line itself: the same line always
// meets the same ones, and a line moved by `steady` meets fresh ones, not those its search
// was scored on (which would flatter it). The search draws its own (`salt`).
uint64_t WindowSeed(int id, const std::vector<SimShot>& shots, uint64_t salt) {
  uint64_t h = 0x5eed0000ull + static_cast<uint64_t>(id);
  for (const SimShot& s : shots)
    for (uint32_t v : {std::bit_cast<uint32_t>(s.yaw), std::bit_cast<uint32_t>(s.power), static_cast<uint32_t>(s.wait)})
      h = (h ^ v) * 1099511628211ull;
  return h ^ salt;
}
constexpr uint64_t kSearchSalt = 0x9e3779b97f4a7c15ull;

// A perturbed replay that holed out within the three-star count, with the strokes it took.
struct Hit {
  std::vector<SimShot> shots;
  int strokes = 0;
};

// The share of `samples` perturbed replays of the line that hole out. `seed` replaces the
// line's own perturbations (0: WindowSeed(id, shots, salt)); `hits` collects the replays that
// held within the three-star count.
Window MeasureWindow(int id, const std::vector<SimShot>& shots, bool movers, int samples, uint64_t salt = 0,
                     int scale = 1, uint64_t seed = 0, std::vector<Hit>* hits = nullptr) {
  Window w;
  w.movers = movers;
  engine::RandomStream rng(seed != 0 ? seed : WindowSeed(id, shots, salt));
  const float maxSec = 12.0f * static_cast<float>(shots.size()) + 10.0f;
  for (int i = 0; i < samples; ++i) {
    std::vector<SimShot> p = Perturb(shots, movers, rng, scale);
    const Eval e = Simulate(id, p, maxSec);
    ++w.samples;
    if (e.cupIn) {
      ++w.limit;
      if (e.strokes <= Star3Of(id)) {
        ++w.star3;
        if (hits) hits->push_back({std::move(p), e.strokes});
      }
    }
  }
  return w;
}

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

nlohmann::json WindowJson(const Window& w) {
  return {{"samples", w.samples}, {"star3", Round3(w.Star3Share())}, {"limit", Round3(w.LimitShare())},
          {"movers", w.movers}};
}

// Adds the window to the stored proof, keeping the rest of it.
void StoreWindow(int id, const Window& w) {
  const fs::path path = ProofPath(id);
  std::ifstream in(path);
  auto j = nlohmann::json::parse(in, nullptr, false);
  in.close();
  if (!j.is_object()) return;
  j["window"] = WindowJson(w);
  const fs::path tmp = path.string() + ".tmp";
  std::ofstream(tmp) << j.dump() << "\n";
  fs::rename(tmp, path);
}

// A stored line made steadier: each of its last `shotsToMove` strokes in turn (the last one
// first) is moved a little in aim, power and, where something moves, in its moment, and the
// move is kept when the line still holes out as its proof must and more perturbed replays of
// it hole out within the three-star count. Returns the line and its window (measured with
// `samples` replays); the stored line itself when nothing did better.
struct Steadied {
  std::vector<SimShot> shots;
  Window window;
  Eval exact;
  int sims = 0;
};

Steadied Steady(int id, const StoredProof& stored, bool movers, int samples, int shotsToMove) {
  Steadied best;
  best.shots = stored.shots;
  best.window = MeasureWindow(id, best.shots, movers, samples, kSearchSalt);
  best.sims = samples;
  best.exact = Simulate(id, best.shots, 12.0f * best.shots.size() + 10.0f);
  struct Move { float yaw, power; int wait; };
  std::vector<Move> moves = {{-0.5f, 1, 0}, {0.5f, 1, 0}, {-1.0f, 1, 0}, {1.0f, 1, 0},
                             {0, 0.98f, 0}, {0, 1.02f, 0}, {0, 0.96f, 0}, {0, 1.04f, 0}};
  if (movers)
    for (int w : {-6, -3, 3, 6}) moves.push_back({0, 1, w});
  const int n = static_cast<int>(stored.shots.size());
  for (int k = n - 1; k >= std::max(0, n - shotsToMove); --k) {
    if (best.window.star3 == best.window.samples) break;
    const std::vector<SimShot> base = best.shots;
    for (const Move& m : moves) {
      std::vector<SimShot> cand = base;
      SimShot& s = cand[static_cast<size_t>(k)];
      s.yaw += m.yaw;
      s.power = std::clamp(s.power * m.power, kelvo::kMinShotPower, kelvo::kMaxShotPower);
      s.wait += m.wait;
      if (s.wait < 0) continue;
      const Eval e = Simulate(id, cand, 12.0f * cand.size() + 10.0f);
      ++best.sims;
      StoredProof asProof = stored;
      asProof.strokes = e.strokes;
      // The same strokes: a line that holes out sooner would leave strokes nobody takes.
      if (!e.cupIn || e.strokes != stored.strokes || !CheckReplay(id, asProof, e).empty()) continue;
      const Window w = MeasureWindow(id, cand, movers, samples, kSearchSalt);
      best.sims += samples;
      if (w.star3 > best.window.star3 || (w.star3 == best.window.star3 && w.limit > best.window.limit)) {
        best.shots = cand;
        best.window = w;
        best.exact = e;
      }
    }
  }
  return best;
}

// ---- robust lines: the middle of the region of shots that hole out ------------------------
//
// A line holds under a hand's slack when the slack around each of its strokes lies inside the
// region of shots that hole out. The perturbed replays that held show where that region lies
// around the line: their mean is nearer its middle than the line is (a sweep that stops at the
// first power that holes leaves the line on the region's edge, where half the hands miss).
// `Widen` moves the line to the mean of its held replays for as long as more of them hold,
// and looks twice as wide around the line when few held. Lines of one hole are compared on the
// same perturbations (one seed per hole), so a difference is the lines', not the draws'.

struct Candidate {
  std::vector<SimShot> shots;
  Window window;  // on the search's perturbations
  Eval exact;
  Window start;   // the line as it came, on the same perturbations
};

// The line played as it stands: a proof of the hole when it holes out within the three-star
// count with the hole's rules (one stroke on a hole-in-one level, the treasure box touched
// where the stored proof touched it); the strokes after the one that holed are dropped.
std::optional<Eval> PlayAsProof(int id, std::vector<SimShot>& shots, const StoredProof& rules) {
  const Eval e = Simulate(id, shots, 12.0f * shots.size() + 10.0f);
  if (!e.cupIn || e.strokes < 1 || e.strokes > static_cast<int>(shots.size())) return std::nullopt;
  StoredProof asProof = rules;
  asProof.strokes = e.strokes;
  if (!CheckReplay(id, asProof, e).empty()) return std::nullopt;
  shots.resize(static_cast<size_t>(e.strokes));
  return e;
}

uint64_t SearchSeed(int id, uint64_t round) {
  return (0x7157a11ull + static_cast<uint64_t>(id) * 0x9e3779b97f4a7c15ull) ^ (round * 0xc2b2ae3d27d4eb4full);
}

// The mean of the held replays, stroke by stroke (a replay that holed early says nothing
// about the strokes it did not take); the moment is rounded to whole frames.
std::vector<SimShot> MeanOfHits(const std::vector<SimShot>& line, const std::vector<Hit>& hits) {
  std::vector<SimShot> out = line;
  for (size_t k = 0; k < out.size(); ++k) {
    double yaw = 0, power = 0, wait = 0;
    int n = 0;
    for (const Hit& h : hits) {
      if (h.strokes <= static_cast<int>(k)) continue;
      yaw += h.shots[k].yaw;
      power += h.shots[k].power;
      wait += h.shots[k].wait;
      ++n;
    }
    if (n == 0) continue;
    out[k].yaw = static_cast<float>(yaw / n);
    out[k].power = std::clamp(static_cast<float>(power / n), kelvo::kMinShotPower, kelvo::kMaxShotPower);
    out[k].wait = std::max(0, static_cast<int>(std::lround(wait / n)));
  }
  return out;
}

std::vector<SimShot> Between(const std::vector<SimShot>& a, const std::vector<SimShot>& b, float t) {
  std::vector<SimShot> out = a;
  for (size_t k = 0; k < out.size(); ++k) {
    out[k].yaw = a[k].yaw + (b[k].yaw - a[k].yaw) * t;
    out[k].power = a[k].power + (b[k].power - a[k].power) * t;
    out[k].wait = static_cast<int>(std::lround(a[k].wait + (b[k].wait - a[k].wait) * t));
  }
  return out;
}

bool Better(const Window& a, const Window& b) { return a.star3 > b.star3 || (a.star3 == b.star3 && a.limit > b.limit); }

Candidate Widen(int id, std::vector<SimShot> line, const Eval& exact, bool movers, const StoredProof& rules, int samples,
                int rounds, int& sims) {
  Candidate best{line, {}, exact, {}};
  std::vector<Hit> hits;
  best.window = MeasureWindow(id, line, movers, samples, 0, 1, SearchSeed(id, 0), &hits);
  best.start = best.window;
  sims += samples;
  for (int round = 1; round <= rounds && best.window.star3 < best.window.samples; ++round) {
    std::vector<Hit> guide = hits;
    // Few held: where does the region lie a little further out?
    for (int scale = 2; scale <= 3 && guide.size() < 4; ++scale) {
      MeasureWindow(id, best.shots, movers, samples, 0, scale, SearchSeed(id, 100 + round * 10 + scale), &guide);
      sims += samples;
    }
    if (guide.empty()) break;
    const std::vector<SimShot> mean = MeanOfHits(best.shots, guide);
    bool moved = false;
    for (float t : {1.0f, 0.5f}) {
      std::vector<SimShot> cand = Between(best.shots, mean, t);
      if (cand == best.shots) break;
      ++sims;
      const std::optional<Eval> e = PlayAsProof(id, cand, rules);
      if (!e) continue;
      std::vector<Hit> candHits;
      const Window w = MeasureWindow(id, cand, movers, samples, 0, 1, SearchSeed(id, 0), &candHits);
      sims += samples;
      if (Better(w, best.window)) {
        best = Candidate{cand, w, *e, best.start};
        hits = std::move(candHits);
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  return best;
}

// ---- lines built for a hand ------------------------------------------------------------
//
// The greedy search takes the stroke that gets furthest, which often leaves the ball where a
// little more or less power leaves it somewhere else entirely, and the next stroke, aimed from
// where the ball lay, misses. This search builds the line stroke by stroke on a set of
// perturbed hands ("particles", each with its own slack drawn per stroke, the same draws at
// every depth): a stroke that ends the hole is scored by the share of the particles it holes
// out, and one that does not by how far the particles get, less how widely they scatter, so
// a lay-up that every hand leaves in the same place beats a long roll that scatters.

std::vector<Eval> PerturbedRuns(int id, const std::vector<SimShot>& shots, bool movers, int samples, uint64_t seed,
                                int& sims) {
  std::vector<Eval> out;
  const float maxSec = 12.0f * static_cast<float>(shots.size()) + 10.0f;
  for (int i = 0; i < samples; ++i) {
    engine::RandomStream rng(seed + 7919ull * static_cast<uint64_t>(i + 1));
    out.push_back(Simulate(id, Perturb(shots, movers, rng), maxSec));
    ++sims;
  }
  return out;
}

std::optional<std::vector<SimShot>> SolveForHand(const Plan& pl, int maxStrokes, bool movers, int samples, int& sims) {
  const int id = pl.level;
  const uint64_t seed = SearchSeed(id, 7);
  const std::vector<float> powers = {1.5f, 2.2f, 3.0f, 4.0f, 5.0f, 6.2f, 7.5f, 9.0f, 11.0f, 13.5f, 17.85f};
  constexpr double kScatterCost = 1.5;  // progress (m) given up per metre of scatter
  std::vector<SimShot> shots;
  glm::vec3 ball = pl.path.front();
  double bestShare = -1.0;
  std::vector<SimShot> bestLine;
  for (int stroke = 1; stroke <= maxStrokes; ++stroke) {
    const float maxSec = 12.0f * static_cast<float>(stroke) + 10.0f;
    const int from = NearestIndex(pl, ball);
    const std::vector<glm::vec3> targets = TargetsAhead(pl, ball);
    struct Cand { SimShot s; Eval e; double score; };
    std::vector<Cand> holed, rolled;
    auto tryShot = [&](SimShot s) {
      std::vector<SimShot> seq = shots;
      seq.push_back(s);
      const Eval e = Simulate(id, seq, maxSec);
      ++sims;
      if (e.cupIn) holed.push_back({s, e, 0.0});
      else if (!e.ob && e.hasRest && !e.gameOver) rolled.push_back({s, e, Progress(pl, e.rest)});
    };
    bool lastLeg = true;
    for (size_t i = from + 1; i + 1 < pl.path.size(); ++i) lastLeg = lastLeg && pl.kinds[i] != "corner";
    if (lastLeg) {
      const float yaw = YawTo(ball, pl.path.back());
      for (float dy : {0.0f, -0.8f, 0.8f})
        for (int k = 0; k < 40; ++k) tryShot({yaw + dy, 1.0f * std::pow(17.85f, k / 39.0f)});
    }
    for (const auto& t : targets)
      for (float p : powers) tryShot({YawTo(ball, t), p});
    // Strokes that end the hole: the middle ones of each run of powers that holes (the edges
    // are where hands miss), scored on the particles.
    std::vector<Cand> finish;
    for (size_t i = 0; i < holed.size(); ++i) {
      size_t j = i;
      while (j + 1 < holed.size() && holed[j + 1].s.yaw == holed[i].s.yaw && holed[j + 1].s.power > holed[j].s.power) ++j;
      finish.push_back(holed[(i + j) / 2]);
      i = j;
    }
    if (finish.size() > 8) finish.resize(8);
    for (const Cand& c : finish) {
      std::vector<SimShot> seq = shots;
      seq.push_back(c.s);
      int held = 0;
      for (const Eval& e : PerturbedRuns(id, seq, movers, samples, seed, sims))
        held += e.cupIn && e.strokes <= Star3Of(id);
      const double share = double(held) / samples;
      if (share > bestShare) bestShare = share, bestLine = seq;
    }
    if (bestShare >= 0.75 || stroke == maxStrokes || rolled.empty()) break;
    // Otherwise lay up: the furthest distinct rests, scored on the particles.
    std::sort(rolled.begin(), rolled.end(), [](const Cand& a, const Cand& b) { return a.score > b.score; });
    std::vector<Cand> distinct;
    for (const Cand& c : rolled) {
      bool near = false;
      for (const Cand& d : distinct) near = near || glm::length(c.e.rest - d.e.rest) < 1.0f;
      if (!near) distinct.push_back(c);
      if (distinct.size() >= 6) break;
    }
    const double here = Progress(pl, ball);
    std::optional<Cand> pick;
    for (Cand c : distinct) {
      std::vector<SimShot> seq = shots;
      seq.push_back(c.s);
      const std::vector<Eval> runs = PerturbedRuns(id, seq, movers, samples, seed, sims);
      double sum = 0;
      glm::vec3 mean{0.0f};
      int n = 0;
      for (const Eval& e : runs) {
        if (e.cupIn || e.ob || !e.hasRest) {
          sum += e.cupIn ? Progress(pl, pl.path.back()) : here - 2.0;
          continue;
        }
        sum += Progress(pl, e.rest);
        mean += e.rest;
        ++n;
      }
      double scatter = 0;
      if (n > 0) {
        mean /= static_cast<float>(n);
        for (const Eval& e : runs)
          if (!e.cupIn && !e.ob && e.hasRest) scatter += glm::dot(e.rest - mean, e.rest - mean);
        scatter = std::sqrt(scatter / n);
      }
      c.score = sum / runs.size() - kScatterCost * scatter;
      if (!pick || c.score > pick->score) pick = c;
    }
    if (!pick || pick->score <= here) break;
    shots.push_back(pick->s);
    ball = pick->e.rest;
  }
  if (bestLine.empty()) return std::nullopt;
  return bestLine;
}

// The fewest strokes a mission of the catalogue a new server starts with
// (server/kelvo-server/DefaultMissions.inc, rows "{mid, week, level, strokes, ball, reward},")
// asks for on each level it names: a level's line may not take more, or the mission could
// not be reached by playing its proof.
std::map<int, int> ReadMissionLimits(const fs::path& path) {
  std::map<int, int> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    int mid = 0, week = 0, level = 0, strokes = 0;
    if (std::sscanf(line.c_str(), " {%d , %d , %d , %d", &mid, &week, &level, &strokes) != 4 || strokes < 1) continue;
    auto [it, fresh] = out.emplace(level, strokes);
    if (!fresh) it->second = std::min(it->second, strokes);
  }
  return out;
}

// Runs `work(level)` for every level over `jobs` worker processes; each worker prints one
// line per level "level N ok|FAIL ..." on stdout; the parent shows a progress bar and
// returns how many failed.
template <class F>
int RunParallel(const std::vector<int>& levels, int jobs, const char* what, F work) {
  jobs = std::max(1, std::min<int>(jobs, static_cast<int>(levels.size())));
  std::vector<int> pipes;
  std::vector<pid_t> pids;
  for (int w = 0; w < jobs; ++w) {
    int fd[2];
    if (pipe(fd) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fd[0]);
      // The workers' own logging would garble the progress bar.
      if (!std::getenv("KELVO_SOLVE_DEBUG"))
        if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 2);
      for (size_t i = w; i < levels.size(); i += jobs) {
        const std::string line = work(levels[i]) + "\n";
        if (write(fd[1], line.data(), line.size()) < 0) break;
      }
      close(fd[1]);
      _exit(0);
    }
    close(fd[1]);
    pipes.push_back(fd[0]);
    pids.push_back(pid);
  }
  const auto start = std::chrono::steady_clock::now();
  int done = 0, failed = 0;
  std::vector<std::string> bufs(jobs);
  std::vector<bool> open(jobs, true);
  int openCount = jobs;
  while (openCount > 0) {
    fd_set set;
    FD_ZERO(&set);
    int maxfd = 0;
    for (int w = 0; w < jobs; ++w)
      if (open[w]) { FD_SET(pipes[w], &set); maxfd = std::max(maxfd, pipes[w]); }
    if (select(maxfd + 1, &set, nullptr, nullptr, nullptr) < 0) break;
    for (int w = 0; w < jobs; ++w) {
      if (!open[w] || !FD_ISSET(pipes[w], &set)) continue;
      char buf[4096];
      const ssize_t got = read(pipes[w], buf, sizeof buf);
      if (got <= 0) { open[w] = false; --openCount; close(pipes[w]); continue; }
      bufs[w].append(buf, static_cast<size_t>(got));
      size_t nl;
      while ((nl = bufs[w].find('\n')) != std::string::npos) {
        const std::string line = bufs[w].substr(0, nl);
        bufs[w].erase(0, nl + 1);
        ++done;
        if (line.find(" ok") == std::string::npos) ++failed;
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int width = 30, fill = static_cast<int>(width * done / static_cast<double>(levels.size()));
        std::cerr << "\r\033[K";
        std::cout << line << "\n";
        std::cerr << what << " [" << std::string(fill, '#') << std::string(width - fill, '.') << "] " << done << "/"
                  << levels.size() << "  failed " << failed << "  " << static_cast<int>(secs) << " s" << std::flush;
      }
    }
  }
  for (pid_t p : pids) waitpid(p, nullptr, 0);
  std::cerr << "\n";
  return failed;
}

std::vector<int> ParseRange(const std::string& text) {
  std::vector<int> out;
  const auto dash = text.find('-');
  const int a = std::stoi(text.substr(0, dash));
  const int b = dash == std::string::npos ? a : std::stoi(text.substr(dash + 1));
  for (int i = a; i <= b; ++i) out.push_back(i);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  engine::cli::App app{"kelvo-solve: proofs that the levels can be holed out"};
  std::string range = "1-1000";
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool onlyMissing = false;
  int sample = 0;
  bool courses = false;
  std::string ids;
  app.add_option("--content-dir", g_contentDir, "content folder");
  app.add_option("--levels", range, "levels A-B (default 1-1000)");
  app.add_option("--jobs", jobs, "worker processes");
  app.add_option("--ids", ids, "explicit holes: 19,21,C203 (C<course><hole:02> for course holes)");
  app.add_flag("--courses", courses, "the 45 course holes (content/coursescenes) instead of levels");
  auto* solve = app.add_subcommand("solve", "search shots and store proofs");
  solve->add_flag("--only-missing", onlyMissing, "skip levels that already have a proof that replays");
  int tries = 2;
  solve->add_option("--tries", tries, "greedy searches per hole, each from another first shot (default 2)")
      ->check(engine::cli::Range(1, 8));
  auto* replay = app.add_subcommand("replay", "replay the stored proofs");
  replay->add_option("--sample", sample, "replay every K-th level only");
  int samples = 32;
  auto* window = app.add_subcommand("window", "measure each stored line's window and store it in its proof");
  window->add_option("--samples", samples, "perturbed replays per line (default 32)")->check(engine::cli::Range(1, 1000));
  double below = 0.0;
  int searchSamples = 16, shotsToMove = 2;
  auto* steady = app.add_subcommand("steady", "move the strokes of weak lines to where more perturbed replays hole out");
  steady->add_option("--below", below, "only lines whose stored window is below this share (default: all)");
  steady->add_option("--samples", samples, "perturbed replays of the final window (default 32)")->check(engine::cli::Range(1, 1000));
  steady->add_option("--search-samples", searchSamples, "perturbed replays per tried line (default 16)")
      ->check(engine::cli::Range(1, 1000));
  steady->add_option("--strokes", shotsToMove, "how many of the last strokes are moved (default 2)")->check(engine::cli::Range(1, 7));
  int alts = 2, rounds = 6;
  bool handLines = false;
  auto* robust = app.add_subcommand(
      "robust", "search lines that hold under a hand's slack: the stored line and fresh greedy ones, each moved to "
                "the middle of the region that holes out; the line holding most perturbed replays is stored");
  robust->add_option("--below", below, "only lines whose stored window is below this share (default: all)");
  robust->add_option("--samples", samples, "perturbed replays of the final window (default 32)")->check(engine::cli::Range(1, 1000));
  robust->add_option("--search-samples", searchSamples, "perturbed replays per tried line (default 16)")
      ->check(engine::cli::Range(1, 1000));
  robust->add_option("--alts", alts, "fresh greedy lines tried beside the stored one (default 2)")->check(engine::cli::Range(0, 8));
  robust->add_flag("--for-hand", handLines,
                   "also build a line stroke by stroke on perturbed hands (lay-ups that every hand leaves in one place)");
  robust->add_option("--rounds", rounds, "moves towards the middle per line (default 6)")->check(engine::cli::Range(0, 50));
  std::string missionsFile;
  robust->add_option("--missions", missionsFile,
                     "mission catalogue whose stroke targets a line must keep to (default: "
                     "server/kelvo-server/DefaultMissions.inc beside the content folder, when there)");
  app.require_subcommand(1);
  if (auto code = app.parse(argc, argv)) return *code;
  engine::log::SetVerbose(false);
  for (const char* c : {"core", "physics", "game", "data", "audio", "render", "world", "sim"})
    engine::log::Get(c).set_level(engine::log::Level::off);
  // Every simulated hole opens a fresh player record; keep those in memory-backed storage
  // when there is some (the records are thrown away after each run).
  if (fs::exists("/dev/shm") && !std::getenv("KELVO_SOLVE_KEEP_TMPDIR")) setenv("TMPDIR", "/dev/shm", 1);
  if (g_contentDir.empty()) g_contentDir = engine::Folders::Get().content.string();

  std::vector<int> levels;
  try {
    levels = ParseRange(range);
  } catch (const std::exception&) {
    std::cerr << "kelvo-solve: bad --levels '" << range << "' (expected A-B)\n";
    return 2;
  }
  if (courses) {
    levels.clear();
    for (int c = 1; c <= 5; ++c)
      for (int h = 1; h <= 9; ++h) levels.push_back(kCourseId + c * 100 + h);
  }
  if (!ids.empty()) {
    levels.clear();
    std::stringstream list(ids);
    std::string item;
    try {
      while (std::getline(list, item, ','))
        if (!item.empty()) levels.push_back(item[0] == 'C' ? kCourseId + std::stoi(item.substr(1)) : std::stoi(item));
    } catch (const std::exception&) {
      std::cerr << "kelvo-solve: bad --ids '" << ids << "'\n";
      return 2;
    }
  }
  if (sample > 1) {
    std::vector<int> s;
    for (size_t i = 0; i < levels.size(); i += static_cast<size_t>(sample)) s.push_back(levels[i]);
    levels = s;
  }
  const auto start = std::chrono::steady_clock::now();
  int failed = 0;
  if (*solve) {
    auto plans = LoadPlans(fs::path(g_contentDir) / "proofs" / "levels.json");
    AddCoursePlans(plans);
    if (plans.empty()) {
      std::cerr << "kelvo-solve: no plans in " << g_contentDir << "/proofs/levels.json (run kelvo-levelgen)\n";
      return 2;
    }
    failed = RunParallel(levels, jobs, "solve", [&](int level) -> std::string {
      auto it = plans.find(level);
      if (it == plans.end()) return HoleName(level) + " FAIL no plan";
      if (onlyMissing) {
        if (auto stored = ReadProof(level)) {
          Eval e = Simulate(level, stored->shots, 12.0f * stored->shots.size() + 10.0f);
          if (CheckReplay(level, *stored, e).empty()) {
            // Still good in today's physics: written again with today's path hash and flags.
            Proof kept;
            kept.shots = stored->shots;
            kept.strokes = e.strokes;
            kept.hash = e.hash;
            kept.touchedTreasure = e.touchedTreasure;
            // The line is the same, so is its window.
            std::ifstream in(ProofPath(level));
            const auto old = nlohmann::json::parse(in, nullptr, false);
            WriteProof(it->second, kept, old.is_object() && old.contains("window") ? old["window"] : nlohmann::json());
            return HoleName(level) + " ok kept strokes " + std::to_string(e.strokes);
          }
        }
      }
      std::optional<Proof> p;
      // A hole-in-one level is proven in one stroke; a treasure level through its box.
      const int maxStrokes = IsHoleInOneLevel(level) ? 1 : it->second.star3;
      const bool needTreasure = IsTreasureLevel(level);
      for (int alt = 0; alt < tries && !p; ++alt) p = SolveLevel(it->second, maxStrokes, alt, needTreasure);
      if (!p)
        return HoleName(level) + " FAIL star3 " + std::to_string(it->second.star3) +
               (needTreasure ? " with the treasure box" : "") + (maxStrokes == 1 ? " in one stroke" : "");
      WriteProof(it->second, *p);
      return HoleName(level) + " ok strokes " + std::to_string(p->strokes) + " star3 " +
             std::to_string(it->second.star3) + " sims " + std::to_string(p->sims);
    });
  } else if (*window) {
    std::map<int, Plan> coursePlans;
    AddCoursePlans(coursePlans);
    failed = RunParallel(levels, jobs, "window", [&](int level) -> std::string {
      auto stored = ReadProof(level);
      if (!stored) return HoleName(level) + " FAIL no proof";
      const Eval e = Simulate(level, stored->shots, 12.0f * stored->shots.size() + 10.0f);
      if (const std::string why = CheckReplay(level, *stored, e); !why.empty()) return HoleName(level) + " FAIL " + why;
      const Window w = MeasureWindow(level, stored->shots, e.hasMovers, samples);
      StoreWindow(level, w);
      char line[160];
      std::snprintf(line, sizeof line, " ok window %.3f limit %.3f strokes %d%s", w.Star3Share(), w.LimitShare(),
                    e.strokes, w.movers ? " movers" : "");
      return HoleName(level) + line;
    });
  } else if (*steady) {
    auto plans = LoadPlans(fs::path(g_contentDir) / "proofs" / "levels.json");
    AddCoursePlans(plans);
    failed = RunParallel(levels, jobs, "steady", [&](int level) -> std::string {
      auto stored = ReadProof(level);
      if (!stored) return HoleName(level) + " FAIL no proof";
      auto plan = plans.find(level);
      if (plan == plans.end()) return HoleName(level) + " FAIL no plan";
      std::ifstream in(ProofPath(level));
      const auto j = nlohmann::json::parse(in, nullptr, false);
      const double before = j.is_object() && j.contains("window") ? j["window"].value("star3", 0.0) : -1.0;
      if (below > 0 && before >= below) return HoleName(level) + " ok kept window " + std::to_string(before);
      const Eval e = Simulate(level, stored->shots, 12.0f * stored->shots.size() + 10.0f);
      if (const std::string why = CheckReplay(level, *stored, e); !why.empty()) return HoleName(level) + " FAIL " + why;
      Steadied st = Steady(level, *stored, e.hasMovers, searchSamples, shotsToMove);
      const Window w = MeasureWindow(level, st.shots, e.hasMovers, samples);
      Proof p;
      p.shots = st.shots;
      p.strokes = st.exact.strokes;
      p.hash = st.exact.hash;
      p.touchedTreasure = st.exact.touchedTreasure;
      WriteProof(plan->second, p, WindowJson(w));
      char line[200];
      std::snprintf(line, sizeof line, " ok window %.3f -> %.3f limit %.3f sims %d%s", before, w.Star3Share(),
                    w.LimitShare(), st.sims + samples, st.shots == stored->shots ? " unchanged" : " moved");
      return HoleName(level) + line;
    });
  } else if (*robust) {
    auto plans = LoadPlans(fs::path(g_contentDir) / "proofs" / "levels.json");
    AddCoursePlans(plans);
    if (missionsFile.empty()) {
      const fs::path beside = fs::path(g_contentDir).parent_path() / "server" / "kelvo-server" / "DefaultMissions.inc";
      if (fs::exists(beside)) missionsFile = beside.string();
    }
    std::map<int, int> missionLimits;
    if (!missionsFile.empty()) {
      if (!fs::exists(missionsFile)) {
        std::cerr << "kelvo-solve: no mission catalogue at " << missionsFile << "\n";
        return 2;
      }
      missionLimits = ReadMissionLimits(missionsFile);
      std::cerr << "kelvo-solve: " << missionLimits.size() << " levels named by missions in " << missionsFile
                << " keep to their stroke targets\n";
    }
    failed = RunParallel(levels, jobs, "robust", [&](int level) -> std::string {
      auto stored = ReadProof(level);
      if (!stored) return HoleName(level) + " FAIL no proof";
      auto plan = plans.find(level);
      if (plan == plans.end()) return HoleName(level) + " FAIL no plan";
      std::ifstream in(ProofPath(level));
      const auto j = nlohmann::json::parse(in, nullptr, false);
      const double before = j.is_object() && j.contains("window") ? j["window"].value("star3", 0.0) : -1.0;
      if (below > 0 && before >= below) return HoleName(level) + " ok kept window " + std::to_string(before);
      const Eval e = Simulate(level, stored->shots, 12.0f * stored->shots.size() + 10.0f);
      if (const std::string why = CheckReplay(level, *stored, e); !why.empty()) return HoleName(level) + " FAIL " + why;
      int sims = 1;
      std::vector<std::pair<std::vector<SimShot>, Eval>> lines = {{stored->shots, e}};
      std::vector<std::string> origin = {"stored line"};
      int maxStrokes = IsHoleInOneLevel(level) ? 1 : plan->second.star3;
      if (auto m = missionLimits.find(level); m != missionLimits.end()) {
        if (stored->strokes > m->second)
          return HoleName(level) + " FAIL the stored line takes " + std::to_string(stored->strokes) +
                 " strokes, a mission asks for " + std::to_string(m->second);
        maxStrokes = std::min(maxStrokes, m->second);
      }
      if (handLines > 0 && !IsTreasureLevel(level) && !stored->treasure) {
        if (auto hand = SolveForHand(plan->second, maxStrokes, e.hasMovers, 12, sims)) {
          std::vector<SimShot> shots = *hand;
          ++sims;
          if (auto pe = PlayAsProof(level, shots, *stored)) lines.push_back({shots, *pe}), origin.push_back("hand line");
        }
      }
      for (int alt = 0; alt < alts; ++alt) {
        std::optional<Proof> p = SolveLevel(plan->second, maxStrokes, alt, IsTreasureLevel(level) || stored->treasure);
        if (!p) continue;
        sims += p->sims;
        std::vector<SimShot> shots = p->shots;
        ++sims;
        if (auto pe = PlayAsProof(level, shots, *stored)) {
          bool known = false;
          for (const auto& l : lines) known = known || l.first == shots;
          if (!known) lines.push_back({shots, *pe}), origin.push_back("greedy line");
        }
      }
      std::optional<Candidate> best;
      Window storedSearch;
      size_t from = 0;
      for (size_t i = 0; i < lines.size(); ++i) {
        Candidate c = Widen(level, lines[i].first, lines[i].second, e.hasMovers, *stored, searchSamples, rounds, sims);
        if (i == 0) storedSearch = c.start;  // the stored line on the search's perturbations
        if (!best || Better(c.window, best->window)) best = std::move(c), from = i;
      }
      // The best line was picked on the search's perturbations, which flatters it: it replaces
      // the stored line only when it also holds more on a second set neither was picked on.
      if (best->shots != stored->shots) {
        const Window a = MeasureWindow(level, stored->shots, e.hasMovers, searchSamples, 0, 1, SearchSeed(level, 1));
        const Window b = MeasureWindow(level, best->shots, e.hasMovers, searchSamples, 0, 1, SearchSeed(level, 1));
        sims += 2 * searchSamples;
        storedSearch.samples += a.samples, storedSearch.star3 += a.star3, storedSearch.limit += a.limit;
        best->window.samples += b.samples, best->window.star3 += b.star3, best->window.limit += b.limit;
      }
      char line[240];
      // A line within a sixteenth of the replays of the stored one is as good as it: keep the
      // stored line rather than trade it for noise.
      Window needed = storedSearch;
      needed.star3 += std::max(1, storedSearch.samples / 16) - 1;
      if (best->shots == stored->shots || !Better(best->window, needed) || best->exact.strokes > maxStrokes) {
        std::snprintf(line, sizeof line, " ok window %.3f unchanged (search %d/%d) sims %d", before, storedSearch.star3,
                      storedSearch.samples, sims);
        return HoleName(level) + line;
      }
      const Window w = MeasureWindow(level, best->shots, e.hasMovers, samples);
      Proof p;
      p.shots = best->shots;
      p.strokes = best->exact.strokes;
      p.hash = best->exact.hash;
      p.touchedTreasure = best->exact.touchedTreasure;
      WriteProof(plan->second, p, WindowJson(w));
      std::snprintf(line, sizeof line,
                    " ok window %.3f -> %.3f limit %.3f (search %d/%d -> %d/%d) strokes %d %s sims %d moved", before,
                    w.Star3Share(), w.LimitShare(), storedSearch.star3, storedSearch.samples, best->window.star3,
                    best->window.samples, p.strokes, origin[from].c_str(), sims + samples);
      return HoleName(level) + line;
    });
  } else {
    std::map<int, Plan> coursePlans;
    AddCoursePlans(coursePlans);
    failed = RunParallel(levels, jobs, "replay", [&](int level) -> std::string {
      auto stored = ReadProof(level);
      if (!stored) return HoleName(level) + " FAIL no proof";
      Eval e = Simulate(level, stored->shots, 12.0f * stored->shots.size() + 10.0f);
      if (const std::string why = CheckReplay(level, *stored, e); !why.empty()) return HoleName(level) + " FAIL " + why;
      return HoleName(level) + " ok strokes " + std::to_string(e.strokes) + (e.touchedTreasure ? " treasure" : "") +
             (e.hash == stored->hash ? "" : " (path hash " + e.hash + ", stored " + stored->hash + ")");
    });
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cerr << "kelvo-solve: " << levels.size() - failed << " of " << levels.size() << " levels ok, " << failed
            << " failed, " << std::round(secs) << " s on " << jobs << " processes\n";
  return failed == 0 ? 0 : 1;
}
