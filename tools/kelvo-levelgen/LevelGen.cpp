#include "tools/kelvo-levelgen/LevelGen.h"

#include "game/data/ProgressTables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kelvo::levelgen {

// Obstacle kinds and the first level that may use them: the early levels teach, each kind
// arrives on its own, and later levels combine what came before.
const std::vector<ObstacleIntro> kObstacleIntro = {
    {"Block", 13},       {"Bumper", 25},      {"Roto1", 41},       {"ZoneSand", 61},
    {"AutoDoor", 81},    {"RotoWdTube", 101}, {"Booster", 121},    {"Roto2", 141},
    {"SlideWood", 161},  {"Crate", 181},      {"ZoneIce", 201},    {"Roto3", 221},
    {"Wind", 241},       {"SwitchGate", 261}, {"Roto3r", 281},     {"CrateLarge", 301},
    {"Chicken", 341},    {"Roto4", 381},      {"BoosterStrong", 421}, {"SwitchGate3", 461},
    {"Roto5", 541},
};

namespace {

const std::set<int> kHoleInOne = {8, 10, 14, 16, 22, 38, 50, 61, 68, 90, 102, 113, 122, 146, 156, 174, 298};
const std::set<int> kTreasure = {7, 20, 31, 35, 45, 48, 55, 75, 80, 91, 109, 131, 151, 227, 274};

struct Rng {
  uint64_t s;
  uint64_t Next() {  // splitmix64
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  double Real() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  bool Chance(double p) { return Real() < p; }
};

constexpr int kDx[4] = {0, 1, 0, -1};
constexpr int kDz[4] = {1, 0, -1, 0};
constexpr float kTile = 4.0f;

float Yaw(int dir) { return 90.0f * static_cast<float>(dir); }

struct Tile {
  int x = 0, z = 0;
  int dir = 0;       // direction of travel on the tile (the exit direction for corners)
  int inDir = 0;     // direction of travel entering the tile
  float h = 0.0f;    // floor height at the entry edge
  std::string kind;  // tee, straight, cornerR, cornerL, slopeUp, slopeDown, zone, cup
  std::string zone;  // ZoneSand / ZoneIce for zone tiles
};

CourseRecord Rec(std::string name, glm::vec3 pos, glm::vec3 angles = glm::vec3(0), glm::vec3 scale = glm::vec3(1)) {
  CourseRecord r;
  r.name = std::move(name);
  r.pose.position = pos;
  r.pose.angles = angles;
  r.pose.scale = scale;
  return r;
}

CourseRecord RecSub(std::string name, glm::vec3 pos, float yaw, std::vector<float> sub) {
  CourseRecord r = Rec(std::move(name), pos, {0, yaw, 0});
  r.subData = std::move(sub);
  r.hasSubData = true;
  return r;
}

glm::vec3 Centre(const Tile& t) { return {t.x * kTile, t.h, t.z * kTile}; }

// A point of the tile's frame (x across, z along the travel direction) in course space.
glm::vec3 Local(const Tile& t, float lx, float lz, float y = 0.0f) {
  const float a = glm::radians(Yaw(t.dir));
  const glm::vec3 c = Centre(t);
  return {c.x + lx * std::cos(a) + lz * std::sin(a), c.y + y, c.z - lx * std::sin(a) + lz * std::cos(a)};
}

int Round1(double v) { return static_cast<int>(std::lround(v)); }

// How far the course camera stands from its pivot (looking at it from behind, 50 degrees
// down, as the camera record below places it) so that every tile's corners are in the
// picture of the portrait course view: its 50-degree vertical field of view at 9:16, less the
// bands of the hole's panel at the top and the buttons at the bottom. A minimum keeps small
// holes from filling the screen.
float CourseCameraDistance(const std::vector<Tile>& tiles, glm::vec3 pivot, float yawDeg, float extent) {
  constexpr float kPitch = glm::radians(50.0f);
  const float tanV = std::tan(glm::radians(25.0f)) * 0.55f;                 // the free band
  const float tanH = std::tan(glm::radians(25.0f)) * (9.0f / 16.0f) * 0.85f;  // a margin at the sides
  const float yaw = glm::radians(yawDeg);
  const glm::vec3 right{std::cos(yaw), 0.0f, -std::sin(yaw)};
  const glm::vec3 ahead{std::sin(yaw), 0.0f, std::cos(yaw)};
  const glm::vec3 forward = ahead * std::cos(kPitch) - glm::vec3(0, std::sin(kPitch), 0);
  const glm::vec3 up = ahead * std::sin(kPitch) + glm::vec3(0, std::cos(kPitch), 0);
  float dist = extent * 0.9f + 6.0f;
  for (const Tile& t : tiles)
    for (float lx : {-2.1f, 2.1f})
      for (float lz : {-2.1f, 2.1f}) {
        const glm::vec3 r = glm::vec3(t.x * kTile + lx, t.h, t.z * kTile + lz) - pivot;
        const float depth = glm::dot(r, forward);
        dist = std::max(dist, std::abs(glm::dot(r, right)) / tanH - depth);
        dist = std::max(dist, std::abs(glm::dot(r, up)) / tanV - depth);
      }
  return dist;
}

}  // namespace

bool IsHoleInOneLevel(int level) { return kHoleInOne.count(level) > 0; }
bool IsTreasureLevel(int level) { return kTreasure.count(level) > 0; }

Level GenerateLevel(uint64_t seed, int number, int variant) {
  return GenerateHole(seed, number, kStar3Ary.at(static_cast<size_t>(number - 1)), variant, IsHoleInOneLevel(number),
                      IsTreasureLevel(number), 0);
}

Level GenerateHole(uint64_t seed, int number, int star3, int variant, bool holeInOne, bool treasure, uint64_t salt) {
  Level L;
  L.number = number;
  L.variant = variant;
  L.star3 = star3;
  L.holeInOne = holeInOne;
  L.treasure = treasure;
  Rng rng{seed ^ (static_cast<uint64_t>(number) * 0x100000001B3ull) ^ (static_cast<uint64_t>(variant) << 48) ^
          (salt * 0xC2B2AE3D27D4EB4Full)};
  for (int i = 0; i < 4; ++i) rng.Next();

  const int s = L.star3;
  const int n = number;
  // Turns: one stroke per lane is the plan of a three-star round; harder levels trade a turn
  // for obstacles. The first levels teach: straight lanes, then one turn, then slopes.
  int turns;
  if (L.holeInOne || s == 1 || n <= 4) turns = 0;
  else if (n <= 12) turns = 1;
  else turns = std::max(0, std::min(5, s - 1 - (s >= 4 && rng.Chance(0.5) ? 1 : 0)));
  if (variant >= 2) turns = std::max(0, turns - 1);
  bool slopes = n >= 9 && !(s == 1) && rng.Chance(n <= 12 ? 1.0 : 0.35);

  // Lane lengths in tiles (between corners), longer later on.
  const int maxLeg = n < 100 ? 3 : (n < 400 ? 4 : 5);
  std::vector<Tile> tiles;
  for (int attempt = 0; attempt < 200; ++attempt) {
    tiles.clear();
    std::set<std::pair<int, int>> used;
    int x = 0, z = 0, dir = 0;
    float h = 0.0f;
    bool ok = true;
    auto put = [&](Tile t) {
      if (used.count({t.x, t.z})) return false;
      used.insert({t.x, t.z});
      tiles.push_back(t);
      return true;
    };
    put(Tile{0, 0, 0, 0, 0.0f, "tee", ""});
    for (int leg = 0; leg <= turns && ok; ++leg) {
      int len = (leg == 0) ? rng.Int(1, maxLeg) : rng.Int(1, maxLeg);
      if (turns == 0) len = (s == 1 || L.holeInOne) ? rng.Int(1, 3) : rng.Int(2, maxLeg + 1);
      for (int k = 0; k < len && ok; ++k) {
        x += kDx[dir];
        z += kDz[dir];
        Tile t{x, z, dir, dir, h, "straight", ""};
        if (slopes && k == len - 1 && len >= 2 && rng.Chance(0.6)) {
          const bool up = h < 0.25f || rng.Chance(0.5);
          const float rise = (n >= 400 && rng.Chance(0.4)) ? 1.0f : 0.5f;
          t.kind = up ? "slopeUp" : "slopeDown";
          t.zone = rise > 0.75f ? "FloorSlope" : "FloorSlopeGentle";
          h += up ? rise : -rise;
        }
        ok = put(t);
      }
      if (!ok) break;
      if (leg < turns) {
        const bool right = rng.Chance(0.5);
        x += kDx[dir];
        z += kDz[dir];
        const int inDir = dir;
        dir = right ? (dir + 1) % 4 : (dir + 3) % 4;
        ok = put(Tile{x, z, dir, inDir, h, right ? "cornerR" : "cornerL", ""});
      }
    }
    if (!ok) continue;
    x += kDx[dir];
    z += kDz[dir];
    if (!put(Tile{x, z, dir, dir, h, "cup", ""})) continue;
    // No tile may sit beside a non-neighbour of the path (the rails would overlap).
    bool crowded = false;
    for (size_t i = 0; i < tiles.size() && !crowded; ++i)
      for (size_t j = i + 2; j < tiles.size(); ++j)
        if (std::abs(tiles[i].x - tiles[j].x) + std::abs(tiles[i].z - tiles[j].z) <= 1) {
          crowded = true;
          break;
        }
    if (!crowded) break;
    if (attempt == 199) {  // give up on turns: a straight lane always fits
      turns = 0;
      attempt = -1;
      slopes = false;
    }
  }
  L.turns = turns;

  // Obstacles on the straight tiles.
  std::vector<std::string> pool;
  for (const auto& o : kObstacleIntro)
    if (n >= o.firstLevel) pool.push_back(o.kind);
  std::vector<size_t> straightIdx;
  for (size_t i = 1; i + 1 < tiles.size(); ++i)
    if (tiles[i].kind == "straight") straightIdx.push_back(i);
  int want = 0;
  if (!pool.empty() && !L.holeInOne && s > 1) {
    want = 1 + (n > 150) + (n > 450) + (n > 900) + (s >= 5) - (s <= 2 && n < 300);
    want = std::max(0, want + rng.Int(-1, 0) - variant);
  }
  want = std::min<int>(want, static_cast<int>(straightIdx.size()));
  // A kind on its first levels shows up at once.
  std::vector<std::string> chosen;
  for (const auto& o : kObstacleIntro)
    if (n >= o.firstLevel && n < o.firstLevel + 4 && want > 0) chosen.push_back(o.kind);
  while (static_cast<int>(chosen.size()) < want) {
    // Favour the recent kinds a little.
    const size_t k = pool.size() - 1 - std::min(pool.size() - 1, static_cast<size_t>(rng.Real() * rng.Real() * pool.size()));
    chosen.push_back(pool[k]);
  }
  chosen.resize(std::min<size_t>(chosen.size(), static_cast<size_t>(want)));
  // A regenerated hole with few strokes to spare trades the hardest movers for gentler kinds
  // (the draws stay the same, so only those pieces change).
  if (variant >= 1 && s <= 3)
    for (auto& k : chosen) {
      if (k == "Roto5") k = "Roto2";
      else if (k == "Roto4") k = "Roto3";
      else if (k == "SwitchGate3") k = "SwitchGate";
    }
  for (size_t i = straightIdx.size(); i > 1; --i) std::swap(straightIdx[i - 1], straightIdx[rng.Int(0, static_cast<int>(i) - 1)]);
  std::vector<std::pair<size_t, std::string>> placed;
  for (size_t i = 0; i < chosen.size(); ++i) {
    Tile& t = tiles[straightIdx[i]];
    if (chosen[i] == "ZoneSand" || chosen[i] == "ZoneIce") {
      t.kind = "zone";
      t.zone = chosen[i];
    }
    placed.push_back({straightIdx[i], chosen[i]});
    L.obstacles.push_back(chosen[i]);
  }
  for (const auto& t : tiles)
    if (t.kind == "slopeUp" || t.kind == "slopeDown") L.obstacles.push_back(t.zone);

  // Records: floors and their rails, obstacles, tee, treasure, camera, out-of-bounds floor.
  auto& R = L.records;
  float minH = 0.0f, maxH = 0.0f;
  float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
  for (const auto& t : tiles) {
    const glm::vec3 c = Centre(t);
    const float yaw = Yaw(t.dir);
    minX = std::min(minX, c.x); maxX = std::max(maxX, c.x);
    minZ = std::min(minZ, c.z); maxZ = std::max(maxZ, c.z);
    if (t.kind == "tee") {
      R.push_back(Rec("FloorFlatRails", c, {0, yaw, 0}));
      R.push_back(Rec("RailStraight", Local(t, 0, -2.1f), {0, yaw + 90, 0}, {1, 1, 1.1f}));
      L.path.push_back({Local(t, 0, -1.0f), "tee"});
    } else if (t.kind == "straight") {
      R.push_back(Rec("FloorFlatRails", c, {0, yaw, 0}));
      L.path.push_back({c, "straight"});
    } else if (t.kind == "zone") {
      R.push_back(Rec(t.zone, c, {0, yaw, 0}));
      R.push_back(Rec("RailStraight", Local(t, -2.1f, 0), {0, yaw, 0}));
      R.push_back(Rec("RailStraight", Local(t, 2.1f, 0), {0, yaw, 0}));
      L.path.push_back({c, "zone"});
    } else if (t.kind == "slopeUp" || t.kind == "slopeDown") {
      const bool up = t.kind == "slopeUp";
      const float rise = t.zone == "FloorSlope" ? 1.0f : 0.5f;
      const float pitch = glm::degrees(std::atan2(rise, kTile));
      // The piece rises along its +Z from its back joint (at its origin's height).
      Tile placedT = t;
      glm::vec3 pos = Centre(t);
      float pieceYaw = yaw;
      if (!up) { pieceYaw = yaw + 180.0f; pos.y = t.h - rise; }
      R.push_back(Rec(t.zone, pos, {0, pieceYaw, 0}));
      // Rails along the slope, tilted with it.
      const float midY = t.h + (up ? rise : -rise) * 0.5f;
      placedT.h = midY;
      const float railPitch = up ? -pitch : pitch;
      R.push_back(Rec("RailStraight", Local(placedT, -2.1f, 0), {railPitch, yaw, 0}, {1, 1, 1.03f}));
      R.push_back(Rec("RailStraight", Local(placedT, 2.1f, 0), {railPitch, yaw, 0}, {1, 1, 1.03f}));
      L.path.push_back({Local(placedT, 0, 0), "slope"});
      minH = std::min(minH, t.h - rise);
      maxH = std::max(maxH, t.h + rise);
    } else if (t.kind == "cornerR" || t.kind == "cornerL") {
      const float cy = t.kind == "cornerR" ? Yaw(t.inDir) : Yaw(t.inDir) + 90.0f;
      R.push_back(Rec("FloorCorner", c, {0, std::fmod(cy, 360.0f), 0}));
      L.path.push_back({c, "corner"});
    } else if (t.kind == "cup") {
      R.push_back(Rec("CupEnd", c, {0, yaw, 0}));
      L.path.push_back({c, "cup"});
    }
  }
  for (const auto& [idx, kind] : placed) {
    const Tile& t = tiles[idx];
    const float yaw = Yaw(t.dir);
    const float side = rng.Chance(0.5) ? 1.0f : -1.0f;
    const float sp = 0.8f + 0.4f * static_cast<float>(rng.Real());  // speed factor
    const float delay = static_cast<float>(Round1(rng.Real() * 20)) / 10.0f;
    if (kind == "Block") R.push_back(Rec("Block", Local(t, side * 0.9f, 0.5f), {0, yaw, 0}));
    else if (kind == "Bumper") R.push_back(Rec("Bumper", Local(t, rng.Chance(0.5) ? 0.0f : side * 0.9f, 0), {0, yaw, 0}));
    else if (kind == "Crate") R.push_back(Rec("Crate", Local(t, side * 0.8f, 0.3f), {0, yaw, 0}));
    else if (kind == "CrateLarge") R.push_back(Rec("CrateLarge", Local(t, side * 1.0f, 0.0f), {0, yaw, 0}));
    else if (kind == "Chicken") R.push_back(Rec("Chicken", Local(t, 0, 0), {0, yaw, 0}));
    else if (kind == "Booster" || kind == "BoosterStrong") R.push_back(Rec(kind, Local(t, 0, 0), {0, yaw, 0}));
    else if (kind == "SwitchGate" || kind == "SwitchGate3") R.push_back(Rec(kind, Local(t, 0, 0.6f), {0, yaw, 0}));
    else if (kind == "Wind") R.push_back(Rec("Wind", Local(t, 0, 0), {0, yaw + side * 90.0f, 0}));
    else if (kind == "AutoDoor") R.push_back(RecSub("AutoDoor", Local(t, 0, 0), yaw, {1.2f, 0.5f * sp, 0.5f * sp, delay}));
    else if (kind == "SlideWood") R.push_back(RecSub("SlideWood", Local(t, 0, 0), yaw, {2.0f, 0.4f * sp, 0.4f * sp, delay}));
    else if (kind == "RotoWdTube") R.push_back(RecSub("RotoWdTube", Local(t, 0, 0), yaw, {90.0f * sp, 0, 0, 0}));
    else if (kind.rfind("Roto", 0) == 0) {
      static const std::map<std::string, float> speeds = {{"Roto1", 60}, {"Roto2", 60}, {"Roto3", 45}, {"Roto3r", -45}, {"Roto4", 40}, {"Roto5", 30}};
      const float base = speeds.count(kind) ? speeds.at(kind) : 45.0f;
      R.push_back(RecSub(kind, Local(t, 0, 0), yaw, {0, base * sp, 0, delay}));
    }
  }
  R.push_back(Rec("Tee", Local(tiles[0], 0, -1.0f)));
  if (L.treasure) {
    // On the lane before the cup, just off the line of play: a shot down the middle of the
    // lane passes it by a hair, one a little to its side brushes it and runs on to the cup.
    const Tile& before = tiles[tiles.size() - 2];
    R.push_back(Rec("TreasureBox", Local(before, (rng.Chance(0.5) ? 0.8f : -0.8f), 0.0f), {0, Yaw(before.dir) + 180.0f, 0}));
  }
  const float cx = (minX + maxX) * 0.5f, cz = (minZ + maxZ) * 0.5f;
  const float extent = std::max(maxX - minX, maxZ - minZ) * 0.5f + kTile;
  // The course camera looks down the overall direction of play from behind the tee.
  const glm::vec3 tee = Centre(tiles.front()), cup = Centre(tiles.back());
  float camYaw = glm::degrees(std::atan2(cup.x - tee.x, cup.z - tee.z));
  if (tiles.size() <= 1) camYaw = 0;
  const glm::vec3 pivot{cx, (minH + maxH) * 0.5f, cz};
  const float dist = CourseCameraDistance(tiles, pivot, camYaw, extent);
  CourseRecord cam = Rec("CourseCameraPivot", pivot, {0, camYaw, 0});
  cam.camera = CoursePose{{0, dist * 0.77f, -dist * 0.64f}, {50, 0, 0}, {1, 1, 1}};
  R.push_back(cam);
  const float ob = (extent * 2.0f + 16.0f) / 60.0f;
  R.push_back(Rec("OBFloor", {cx, minH - 3.0f, cz}, {0, 0, 0}, {ob, 1, ob}));
  return L;
}

nlohmann::json LevelPlanJson(const Level& L) {
  nlohmann::json path = nlohmann::json::array();
  for (const auto& p : L.path) path.push_back({{"pos", {p.position.x, p.position.y, p.position.z}}, {"kind", p.kind}});
  return {{"level", L.number}, {"variant", L.variant}, {"star3", L.star3}, {"turns", L.turns},
          {"holeInOne", L.holeInOne}, {"treasure", L.treasure}, {"obstacles", L.obstacles}, {"path", path}};
}

}  // namespace kelvo::levelgen
