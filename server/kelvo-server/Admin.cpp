#include "server/kelvo-server/Admin.h"

#include "server/kelvo-server/Storage.h"

#include <algorithm>

namespace kelvo::server {

bool AdminSetGift(Database& db, std::int64_t uid, const std::string& code, std::int64_t value) {
  return db.Run("UPDATE users SET gift_code = ?, gift_value = ? WHERE uid = ?", {code, value, uid}) == 1;
}

bool AdminSetBlock(Database& db, std::int64_t uid, const std::string& message) {
  return db.Run("UPDATE users SET black_msg = ? WHERE uid = ?", {message, uid}) == 1;
}

namespace {

// A small generator of our own (splitmix64), so a seed gives the same board on every build.
struct SeedRandom {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

const char* const kFirst[] = {"Happy", "Lucky", "Swift", "Quiet", "Brave", "Sunny", "Mossy", "Rolling",
                              "Tiny", "Golden", "Misty", "Clever", "Bouncy", "Calm", "Wild", "Mini"};
const char* const kSecond[] = {"Putter", "Birdie", "Eagle", "Hedgehog", "Pebble", "Comet", "Otter", "Fox",
                               "Caddie", "Marble", "Pine", "Breeze", "Owl", "Tee", "Cup", "Golfer"};
const char* const kOthers[] = {"ゴルフ好き", "ころころ", "Mini-Golf Fan", "chouette", "Kugelblitz", "홀인원", "小白球",
                               "Bola rápida"};

std::string SeedName(SeedRandom& r) {
  const int kind = r.Below(10);
  if (kind == 0) return "";  // no board name: the game shows the default name
  if (kind == 1) return kOthers[r.Below(8)];
  std::string name = std::string(kFirst[r.Below(16)]) + kSecond[r.Below(16)];
  if (r.Below(2) == 0) name += std::to_string(r.Below(100));
  return name;
}

}  // namespace

std::pair<std::int64_t, std::int64_t> AdminSeedBoard(Database& db, int count, std::uint64_t seed, std::int64_t now) {
  SeedRandom r{seed};
  std::int64_t first = 0, last = 0;
  std::int64_t prevScore4 = -1, prevScore = -1, prevCourse = -1;
  db.Transaction([&] {
    for (int i = 0; i < count; ++i) {
      const std::string name = SeedName(r);
      const std::string courseName = r.Below(3) == 0 ? SeedName(r) : name;
      const std::int64_t uid = db.QueryInt(
          "INSERT INTO users(os, dvname, created, lbname, lbname_cs) VALUES('seed', 'seed-board', ?, ?, ?) RETURNING uid",
          {now, name, courseName});
      if (i == 0) first = uid;
      last = uid;
      // Level board: stars of up to 1000 levels and a stroke bonus; now and then a tie with the
      // player before, as real boards have.
      const std::int64_t stars = 3 + r.Below(2990);
      const std::int64_t strokes = stars + r.Below(static_cast<int>(stars) + 1);
      std::int64_t score = stars * 1000 + std::clamp<std::int64_t>(1000 - strokes / 3, 0, 999);
      std::int64_t score4 = stars * 10000 + std::max<std::int64_t>(0, 10000 - strokes);
      if (prevScore4 >= 0 && r.Below(8) == 0) {
        score = prevScore;
        score4 = prevScore4;
      }
      prevScore = score;
      prevScore4 = score4;
      db.Run("INSERT INTO rank4(uid, score, score4, updated) VALUES(?, ?, ?, ?)", {uid, score, score4, now - i});
      // Course board: stars of the five courses and their strokes; about two players in three.
      if (r.Below(3) != 0) {
        const std::int64_t cs = 1 + r.Below(135);
        const std::int64_t ct = cs / 3 + 9 + r.Below(120);
        std::int64_t course = cs * 1000 + std::clamp<std::int64_t>(1000 - ct, 0, 999);
        if (prevCourse >= 0 && r.Below(8) == 0) course = prevCourse;
        prevCourse = course;
        db.Run("INSERT INTO rank_cs(uid, score, updated) VALUES(?, ?, ?)", {uid, course, now - i});
      }
    }
  });
  return {first, last};
}

std::string AdminDescribeUser(Database& db, std::int64_t uid) {
  std::string out;
  db.Query("SELECT uid, os, dvname, lbname, lbname_cs, gift_code, gift_value, black_msg FROM users WHERE uid = ?",
           {uid}, [&](const Row& st) {
             out = "uid=" + std::to_string(st.Int(0)) + " os=\"" + st.Text(1) + "\" device=\"" + st.Text(2) +
                   "\" name=\"" + st.Text(3) + "\" courseName=\"" + st.Text(4) + "\" gift=\"" + st.Text(5) +
                   "\":" + std::to_string(st.Int(6)) + " block=\"" + st.Text(7) + "\"";
           });
  return out;
}

}  // namespace kelvo::server
