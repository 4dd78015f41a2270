/*
 * Carries out the operator's work on the game database: setting a user's gift or block message,
 * filling the ranking tables with made-up players, exporting and importing all data, and
 * maintaining missions. Each function takes an open Database and reports through its return value,
 * with exceptions for an unusable import file or name. Export and import share a line format: a
 * head line with the schema version, then for each table an object naming its columns, followed by
 * one array per row. Import depends on that order, since a row is checked against the table line
 * before it.
 */
#include "server/kelvo-server/Admin.h"

#include <nlohmann/json.hpp>

#include <istream>
#include <ostream>
#include <algorithm>
#include <stdexcept>

#include "server/kelvo-server/Storage.h"

#include <algorithm>

namespace kelvo::server {

// The number of changed rows is the test: an unknown uid changes none and gives false.
bool AdminSetGift(Database& db, std::int64_t uid, const std::string& code, std::int64_t value) {
  return db.Run("UPDATE users SET gift_code = ?, gift_value = ? WHERE uid = ?", {code, value, uid}) == 1;
}

// False means that no user has this uid, as in AdminSetGift.
bool AdminSetBlock(Database& db, std::int64_t uid, const std::string& message) {
  return db.Run("UPDATE users SET black_msg = ? WHERE uid = ?", {message, uid}) == 1;
}

namespace {

// A small generator of our own (splitmix64), so a seed gives the same board on every build.
struct SeedRandom {
  std::uint64_t state;
  std::uint64_t Next() {
    // The state advances by a fixed odd step and the result is mixed from a copy, so the sequence
    // depends on the seed alone. The unsigned arithmetic is meant to wrap.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must be at least 1, because 0 would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

const char* const kFirst[] = {"Happy", "Lucky", "Swift", "Quiet", "Brave", "Sunny", "Mossy", "Rolling",
                              "Tiny", "Golden", "Misty", "Clever", "Bouncy", "Calm", "Wild", "Mini"};
const char* const kSecond[] = {"Putter", "Birdie", "Eagle", "Hedgehog", "Pebble", "Comet", "Otter", "Fox",
                               "Caddie", "Marble", "Pine", "Breeze", "Owl", "Tee", "Cup", "Golfer"};
const char* const kOthers[] = {"ゴルフ好き", "ころころ", "Mini-Golf Fan", "chouette", "Kugelblitz", "홀인원", "小白球",
                               "Bola rápida"};

std::string SeedName(SeedRandom& r) {
  // One name in ten is empty and one in ten comes from the fixed list; the rest join two words,
  // and half of those get a number from 0 to 99. The literal 8 and 16 below must match the array
  // lengths.
  const int kind = r.Below(10);
  if (kind == 0) return "";  // no board name: the game shows the default name
  if (kind == 1) return kOthers[r.Below(8)];
  std::string name = std::string(kFirst[r.Below(16)]) + kSecond[r.Below(16)];
  if (r.Below(2) == 0) name += std::to_string(r.Below(100));
  return name;
}

}  // namespace

// Adds count made-up users with their ranking rows in a single transaction and returns the first
// and last uid, or 0 and 0 when count is not positive. The users carry the os value 'seed', which
// tells them apart from others.
std::pair<std::int64_t, std::int64_t> AdminSeedBoard(Database& db, int count, std::uint64_t seed, std::int64_t now) {
  SeedRandom r{seed};
  std::int64_t first = 0, last = 0;
  // -1 stands for no earlier score, so the first player can't be given a tie.
  std::int64_t prevScore4 = -1, prevScore = -1, prevCourse = -1;
  db.Transaction([&] {
    for (int i = 0; i < count; ++i) {
      const std::string name = SeedName(r);
      // About one player in three draws a separate name for the course board; the others use the
      // same name on both.
      const std::string courseName = r.Below(3) == 0 ? SeedName(r) : name;
      const std::int64_t uid = db.QueryInt(
          "INSERT INTO users(os, dvname, created, lbname, lbname_cs) VALUES('seed', 'seed-board', ?, ?, ?) RETURNING uid",
          {now, name, courseName});
      if (i == 0) first = uid;
      last = uid;
      // Level board: stars of up to 1000 levels and a stroke bonus; now and then a tie with the
      // player before, as real boards have.
      const std::int64_t stars = 3 + r.Below(2990);
      // Strokes lie between one and two per star. With 300 stars and 450 strokes, score is 300 *
      // 1000 + 850 = 300850 and score4 is 300 * 10000 + 9550 = 3009550. The bonus stays below the
      // worth of one star, so more stars always rank higher and strokes only decide between
      // equals.
      const std::int64_t strokes = stars + r.Below(static_cast<int>(stars) + 1);
      std::int64_t score = stars * 1000 + std::clamp<std::int64_t>(1000 - strokes / 3, 0, 999);
      std::int64_t score4 = stars * 10000 + std::max<std::int64_t>(0, 10000 - strokes);
      // Both scores are copied together, so a tie on one scale is a tie on the other. As the copy
      // becomes the previous score in turn, a tie can run over several players.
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
        // For 90 stars and a draw of 21 this is 30 + 9 + 21 = 60 strokes, and the course score
        // becomes 90 * 1000 + 940 = 90940.
        const std::int64_t ct = cs / 3 + 9 + r.Below(120);
        std::int64_t course = cs * 1000 + std::clamp<std::int64_t>(1000 - ct, 0, 999);
        if (prevCourse >= 0 && r.Below(8) == 0) course = prevCourse;
        // Players without a course row leave this untouched, so a tie is with the last player who
        // has one.
        prevCourse = course;
        db.Run("INSERT INTO rank_cs(uid, score, updated) VALUES(?, ?, ?)", {uid, course, now - i});
      }
    }
  });
  return {first, last};
}

// Returns one line of text, or an empty string when the uid is unknown, since the row callback
// then never runs.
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

namespace {

using nlohmann::json;

// Table and column names come from the database's own catalogue or from an export file; only
// plain lower-case names pass, and they are quoted as identifiers.
std::string Ident(const std::string& name) {
  // Identifiers can't be bound as ? parameters and have to be pasted into the SQL text, so
  // anything outside this narrow set is refused with an exception.
  if (name.empty() || name.size() > 63 ||
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
    throw std::runtime_error("unexpected name in the database: " + name);
  }
  return "\"" + name + "\"";
}

// With a null each it lists the quoted column names; otherwise it repeats each once per column, so
// three columns and "?" give "?, ?, ?".
std::string Join(const std::vector<std::string>& cols, const char* each) {
  std::string out;
  for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? ", " : "") + std::string(each == nullptr ? Ident(cols[i]) : each);
  return out;
}

constexpr const char* kMigrationTable = "schema_migrations";

}  // namespace

// Writes one JSON value per line to out and the row counts to progress, and returns the total
// number of rows. The migration table is left out, because its content describes the database
// rather than the game's data; only the version goes into the head line.
std::int64_t AdminExport(Database& db, std::ostream& out, std::ostream& progress) {
  std::int64_t total = 0;
  db.Transaction([&] {  // one consistent picture while the server may be running
    out << json{{"kelvo-server-export", 1}, {"schema", db.QueryInt("SELECT MAX(version) FROM schema_migrations", {})}}.dump()
        << "\n";
    for (const auto& table : db.Tables()) {
      if (table == kMigrationTable) continue;
      // The same column list serves the table line and the SELECT, so the values in each row stand
      // in the order the file announces.
      const auto cols = db.Columns(table);
      out << json{{"table", table}, {"columns", cols}}.dump() << "\n";
      std::int64_t rows = 0;
      db.Query("SELECT " + Join(cols, nullptr) + " FROM " + Ident(table), {}, [&](const Row& r) {
        json row = json::array();
        for (std::size_t c = 0; c < cols.size(); ++c) {
          // NULL is kept apart from an empty string; every other value is written as text,
          // whatever its column type, which is the form AdminImport accepts.
          if (r.IsNull(static_cast<int>(c))) {
            row.push_back(nullptr);
          } else {
            row.push_back(r.Text(static_cast<int>(c)));
          }
        }
        // Bytes that are not valid UTF-8 become replacement characters, where the default handler
        // would throw and end the export. Line breaks inside a value are escaped by JSON, so a row
        // stays on one line.
        out << row.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
        ++rows;
      });
      progress << "export: " << table << " " << rows << " rows\n";
      total += rows;
    }
  });
  return total;
}

// Reads a file written by AdminExport into a database without users and returns the number of rows
// added. Anything unexpected throws, and messages about table and row lines give the line number.
std::int64_t AdminImport(Database& db, std::istream& in, std::ostream& progress) {
  std::string line;
  if (!std::getline(in, line)) throw std::runtime_error("empty file");
  // Parsing without exceptions gives a discarded value for malformed text; it is not an object, so
  // the next test catches it too.
  const json head = json::parse(line, nullptr, false);
  if (!head.is_object() || head.value("kelvo-server-export", 0) != 1) throw std::runtime_error("not a kelvo-server export");
  std::int64_t total = 0;
  db.Transaction([&] {
    db.Lock("schema");
    const auto version = db.QueryInt("SELECT MAX(version) FROM schema_migrations", {});
    // An older file is accepted: its table lines name their columns, and columns it doesn't know
    // are left out of the INSERT.
    if (head.value("schema", 0) > version) {
      throw std::runtime_error("the file has schema version " + std::to_string(head.value("schema", 0)) +
                               ", newer than this database's " + std::to_string(version));
    }
    if (db.QueryInt("SELECT COUNT(*) FROM users", {}) > 0) {
      throw std::runtime_error("the database already has users; import into a new one");
    }
    const auto tables = db.Tables();
    std::string table, insert;
    std::size_t width = 0;
    // Counting starts at 1 because the head line has already been read.
    std::int64_t rows = 0, lineNo = 1;
    // Reports the table just finished. It runs at each new table line and once after the loop for
    // the last table; before the first one there is nothing to report.
    auto done = [&] {
      if (!table.empty()) progress << "import: " << table << " " << rows << " rows\n";
    };
    while (std::getline(in, line)) {
      ++lineNo;
      if (line.empty()) continue;
      const json j = json::parse(line, nullptr, false);
      if (j.is_object()) {
        done();
        table = j.value("table", "");
        // The file may fill only tables this database has, and never the migration table, which
        // must go on describing this database's own schema.
        if (table == kMigrationTable || std::find(tables.begin(), tables.end(), table) == tables.end()) {
          throw std::runtime_error("line " + std::to_string(lineNo) + ": no table " + table + " here");
        }
        std::vector<std::string> cols = j.value("columns", std::vector<std::string>());
        const auto have = db.Columns(table);
        for (const auto& c : cols) {
          if (std::find(have.begin(), have.end(), c) == have.end()) {
            throw std::runtime_error("line " + std::to_string(lineNo) + ": no column " + table + "." + c + " here");
          }
        }
        width = cols.size();
        // Rows already in the table are removed, so the file's content replaces them and can't
        // collide with their keys. Tables the file doesn't name keep theirs.
        db.Run("DELETE FROM " + Ident(table));
        insert = "INSERT INTO " + Ident(table) + "(" + Join(cols, nullptr) + ") VALUES(" + Join(cols, "?") + ")";
        rows = 0;
        continue;
      }
      // Also catches a malformed line, a row before any table line, and a row with more or fewer
      // values than the table line has columns.
      if (!j.is_array() || j.size() != width || table.empty()) {
        throw std::runtime_error("line " + std::to_string(lineNo) + ": not a row of " + (table.empty() ? "a table" : table));
      }
      std::vector<DbValue> values;
      for (const auto& v : j) {
        if (v.is_null()) {
          values.emplace_back(nullptr);
        } else if (v.is_string()) {
          values.emplace_back(v.get<std::string>());
        } else {
          throw std::runtime_error("line " + std::to_string(lineNo) + ": values are text or null");
        }
      }
      db.Run(insert, values);
      ++rows;
      ++total;
    }
    done();
    // Comes after the last insert, because the imported rows bring their own uids instead of
    // drawing new ones.
    db.ResetIdentities();
  });
  return total;
}

// Returns the reason a mission can't be stored, or an empty string when all fields are in range.
// Only the first problem found is reported.
std::string MissionRowProblem(const MissionRow& m) {
  if (m.mid < 1 || m.mid > 2147483647) return "the mission number must be 1 or more";
  if (m.week < -1 || m.week > 6) return "the day must be -1 (any day) or 0 (Sunday) to 6 (Saturday)";
  if (m.lv < 1 || m.lv > 1000) return "the level must be 1 to 1000";
  if (m.strks < 1 || m.strks > 99) return "the strokes must be 1 to 99";
  if (m.ball < 0 || m.ball > 40) return "the ball must be 0 (any) or 1 to 40";
  if (m.reward < 0 || m.reward > 1000) return "the reward must be 0 to 1000 tickets";
  return "";
}

// Checks the ranges before touching the database. An existing mission is not overwritten: the
// conflict clause then adds no row, and the count of 0 becomes false. The reason goes to why,
// which may be null and is left unchanged on success.
bool AdminAddMission(Database& db, const MissionRow& m, std::string* why) {
  if (std::string p = MissionRowProblem(m); !p.empty()) {
    if (why) *why = p;
    return false;
  }
  const int added = db.Run(
      "INSERT INTO missions(mid, week, lv, strks, ball, reward) VALUES(?,?,?,?,?,?) ON CONFLICT(mid) DO NOTHING",
      {m.mid, m.week, m.lv, m.strks, m.ball, m.reward});
  if (added != 1 && why) *why = "mission " + std::to_string(m.mid) + " exists already";
  return added == 1;
}

// False means there was no mission with this number.
bool AdminRemoveMission(Database& db, std::int64_t mid) {
  return db.Run("DELETE FROM missions WHERE mid = ?", {mid}) == 1;
}

std::vector<MissionRow> AdminListMissions(Database& db) {
  std::vector<MissionRow> out;
  // The columns are read by position, so the SELECT list and the field order of MissionRow must be
  // changed together.
  db.Query("SELECT mid, week, lv, strks, ball, reward FROM missions ORDER BY mid", {}, [&](const Row& r) {
    out.push_back({r.Int(0), r.Int(1), r.Int(2), r.Int(3), r.Int(4), r.Int(5)});
  });
  return out;
}

std::string DescribeMission(const MissionRow& m) {
  return "mid=" + std::to_string(m.mid) + " week=" + std::to_string(m.week) + " level=" + std::to_string(m.lv) +
         " strokes=" + std::to_string(m.strks) + " ball=" + std::to_string(m.ball) +
         " reward=" + std::to_string(m.reward);
}

}  // namespace kelvo::server
