// The ranking screen of the game program against this server, seeded with 300 players: two
// levels cleared from the title send the player's score, the ranking screen numbers and formats
// the player's row, the name is cut to 16 characters and set back to the default name, and the
// top-100 and my-rank buttons fetch their lists. Afterwards the server holds the score and the
// name the screen sent last.
#include <sys/wait.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

#include "ServerFixture.h"
#include "server/kelvo-server/Admin.h"
#include "server/kelvo-server/Storage.h"

namespace {

class RankingScript : public ServerFixture {
 protected:
  // The script's screenshot lines need a window; the test runs it without one.
  std::string ScriptWithoutScreenshots() {
    std::ifstream in(KELVO_SOURCE_DIR "/tests/server/kelvo-server/ranking_script.txt");
    const auto path = dir_ / "script.txt";
    std::ofstream out(path);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("screenshot", 0) != 0) out << line << "\n";
    return path.string();
  }
};

TEST_F(RankingScript, ClearsTwoLevelsThenReadsAndRenamesOnTheRankingScreen) {
  const auto [first, last] = kelvo::server::AdminSeedBoard(server_->db(), 300, 1, std::time(nullptr));
  ASSERT_EQ(last - first, 299);
  const std::string url = "http://127.0.0.1:" + std::to_string(server_->port());
  const auto data = dir_ / "game";
  // Arguments here are fixed strings of this test and its own folder, never outside input.
  const std::string cmd = "KELVO_APP_SERVER_URL='" + url + "/kelvo/api/' KELVO_CONFIG_URL_BASE='" + url +
                          "/ap/adorder/' KELVO_SOUND_SERVER_URL='" + url + "/sound/' '" KELVO_BINARY_DIR
                          "/app/kelvoshot' --headless --data-dir '" + data.string() +
                          "' --content-dir '" KELVO_SOURCE_DIR "/content' --script '" + ScriptWithoutScreenshots() +
                          "' 2>&1";
  std::string output;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  const int status = pclose(p);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("MyRow/Rank: active"), std::string::npos) << output;

  // The new player is the one after the seeded ones.
  auto lease = server_->db();
  kelvo::server::Database& db = *lease;
  const std::int64_t me = last + 1;
  EXPECT_EQ(db.QueryInt("SELECT score4 FROM rank4 WHERE uid = ?", {me}, -1), 6 * 10000 + 9998);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM users WHERE uid = ? AND lbname = ''", {me}), 1);
}

}  // namespace
