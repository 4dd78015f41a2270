// Log lines as they reach the log file: their layout, which levels each category lets through,
// single values written as they are, and whole lines when several threads write at once.
#include "engine/base/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Captures what is logged while it lives; Lines() ends the capture.
class LogCapture {
 public:
  // The process id in the name keeps test programs running at the same time from writing to one
  // file.
  LogCapture() : path_(fs::temp_directory_path() / ("kelvo_log_" + std::to_string(::getpid()) + ".txt")) {
    engine::log::SetLogFile(path_.string());
  }
  ~LogCapture() {
    // A test that leaves through a failed ASSERT may not have called Lines(), so the capture is
    // ended here too. The error code form of remove keeps a missing file from throwing out of the
    // destructor.
    engine::log::SetLogFile("");
    std::error_code ec;
    fs::remove(path_, ec);
  }
  std::vector<std::string> Lines() {
    // The capture ends before the file is read, so call this once, after the last line to be
    // checked.
    engine::log::SetLogFile("");
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  fs::path path_;
};

// "[hh:mm:ss.mmm] [category] [level] " before the text.
std::string TextAfterHead(const std::string& line, const std::string& category, const std::string& level) {
  // Category and level go into the pattern unescaped, so they must be plain words without regex
  // characters.
  const std::regex head(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] \[)" + category + R"(\] \[)" + level + R"(\] )");
  std::smatch m;
  // A line without the expected head comes back inside a marker text, so the caller's comparison
  // fails and prints the whole line.
  if (!std::regex_search(line, m, head)) return "<no head in: " + line + ">";
  return m.suffix();
}

TEST(Log, LinesNameTimeCategoryAndLevelAndLevelsFilter) {
  engine::log::SetVerbose(false);
  auto& log = engine::log::Get("logtest");
  LogCapture capture;
  log.trace("hidden {}", 1);
  log.debug("hidden {}", 2);
  log.info("info {} and {:.2f}", "text", 1.5);
  log.warn("warn {}", 3);
  log.error("error {}", 4);
  log.critical("critical {}", 5);
  engine::log::SetVerbose(true);
  log.debug("shown when verbose");
  engine::log::SetVerbose(false);
  // Off holds back even critical, the highest level used here.
  log.set_level(engine::log::Level::off);
  log.critical("never");
  log.set_level(engine::log::Level::warn);
  log.info("below warn");
  log.warn("at warn");
  // The warn level set above would otherwise stay on this shared category and swallow the info
  // lines of the next test.
  engine::log::SetVerbose(false);  // every category back to info

  const auto lines = capture.Lines();
  struct Want {
    const char* level;
    const char* text;
  } const want[] = {{"info", "info text and 1.50"}, {"warning", "warn 3"},          {"error", "error 4"},
                    {"critical", "critical 5"},     {"debug", "shown when verbose"}, {"warning", "at warn"}};
  // Ten calls were made and four must be dropped: the trace, the first debug, "never" and "below
  // warn". The count has to match before the loop indexes want.
  ASSERT_EQ(lines.size(), std::size(want));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(TextAfterHead(lines[i], "logtest", want[i].level), want[i].text);
  }
}

TEST(Log, OneValueAloneIsWrittenAsItIs) {
  auto& log = engine::log::Get("logtest");
  LogCapture capture;
  const std::string braces = "a {} b {{c}}";
  // A lone argument is a value and not a format string, so its braces stay. Only with further
  // arguments, as in the last call, does {{}} turn into {}.
  log.info(braces);
  log.info("literal {0} kept");
  log.info(42);
  log.info("{{}} means {}", "braces");
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(TextAfterHead(lines[0], "logtest", "info"), braces);
  EXPECT_EQ(TextAfterHead(lines[1], "logtest", "info"), "literal {0} kept");
  EXPECT_EQ(TextAfterHead(lines[2], "logtest", "info"), "42");
  EXPECT_EQ(TextAfterHead(lines[3], "logtest", "info"), "{} means braces");
}

TEST(Log, ThreadsWritingAtOnceLeaveWholeLines) {
  LogCapture capture;
  constexpr int kThreads = 4, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      auto& log = engine::log::Get("thread" + std::to_string(t));
      // The long tail of x makes it likelier that two threads mixing their output would leave a
      // visibly broken line.
      for (int i = 0; i < kLines; ++i) log.info("line {} of thread {} {}", i, t, std::string(60, 'x'));
    });
  }
  // Every thread must be done before Lines() ends the capture, or late lines would be missing.
  for (auto& th : threads) th.join();
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
  std::vector<int> next(kThreads, 0);
  // Thread numbers are matched as a single digit, so kThreads can't go above ten.
  const std::regex whole(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\] \[thread(\d)\] \[info\] line (\d+) of thread (\d) x{60}$)");
  for (const auto& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
    const int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[3]), t);
    // The expected number rises with each line of that thread, so a lost, repeated or swapped line
    // fails here.
    EXPECT_EQ(std::stoi(m[2]), next[t]++) << "each thread's lines in its order";
  }
}

}  // namespace
