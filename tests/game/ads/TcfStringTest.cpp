// The TC string the consent form writes, decoded by the IAB's reference JavaScript library
// (@iabtechlabtcf/core from the npm registry, installed into the build folder on first use):
// its purposes and vendors are the choice's, and they agree with the per-purpose strings.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Clock.h"
#include "game/ads/ConsentForm.h"
#include "game/ads/ConsentStore.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// Runs cmd through the shell and collects its standard output; error output is included only if
// the command itself redirects it. A process that did not exit normally, such as one ended by a
// signal, is reported as status -1.
std::string RunCommand(const std::string& cmd, int* status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose waits for the child and gives a wait status, not the plain exit code, so the macros
  // have to unpack it.
  const int st = pclose(p);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

bool Have(const char* program) {
  int st = 0;
  RunCommand(std::string("command -v ") + program + " >/dev/null 2>&1", &st);
  return st == 0;
}

// The folder holding node_modules/@iabtechlabtcf/core, installed when missing.
std::string DecoderModules(std::string* why) {
  const fs::path prefix = fs::path(KELVO_BINARY_DIR) / "npm-tcf";
  const fs::path modules = prefix / "node_modules";
  // The package's own manifest is taken as proof of an earlier install, and npm is not run again.
  if (fs::exists(modules / "@iabtechlabtcf" / "core" / "package.json")) return modules.string();
  int st = 0;
  const std::string log = RunCommand("npm install --no-audit --no-fund --silent --prefix '" + prefix.string() +
                                  "' @iabtechlabtcf/core@1.5.22 2>&1",
                              &st);
  // The log holds npm's error text too, since the command redirects it. The empty path is what the
  // caller tests for failure.
  if (st != 0) {
    *why = "npm install @iabtechlabtcf/core failed: " + log;
    return "";
  }
  return modules.string();
}

// A set drops order and repeats, so the comparisons are by membership alone.
std::set<int> Ids(const nlohmann::json& a) {
  std::set<int> s;
  for (const auto& v : a) s.insert(v.get<int>());
  return s;
}

// Ids start at 1 while positions start at 0: "1100001" gives {1, 2, 7}.
std::set<int> FromText(const std::string& s) {
  std::set<int> out;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '1') out.insert(int(i) + 1);
  return out;
}

TEST(TcfString, TheReferenceDecoderReadsEachChoice) {
  if (!Have("node") || !Have("npm"))
    GTEST_SKIP() << "node and npm are not installed (scripts/deps.sh installs them): the TC string is not decoded";
  std::string why;
  const std::string modules = DecoderModules(&why);
  ASSERT_FALSE(modules.empty()) << why;

  // The time is set before any string is written, so the creation time inside it can be compared
  // exactly.
  engine::Clock::SetTestNow(engine::DateTime::FromParts(2026, 12, 23, 9, 30, 0));
  struct Case {
    ConsentChoice choice;
    const char* name;
    std::set<int> purposes, purposesLI;
    bool vendor755;
  };
  const Case cases[] = {
      {ConsentChoice::ConsentAll, "all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {2, 7, 8, 9, 10, 11}, true},
      {ConsentChoice::BasicAdsOnly, "basic", {1, 2, 7, 9, 10}, {}, true},
      {ConsentChoice::DoNotConsent, "none", {}, {}, false},
  };
  std::string args;
  // Each choice gets its own store, kept until the decoder has answered, so that decoded line i
  // can be checked against store i.
  std::vector<std::unique_ptr<ConsentStore>> stores;
  for (const Case& c : cases) {
    stores.push_back(ConsentStore::InMemory());
    WriteConsentChoice(*stores.back(), c.choice);
    const std::string tc = stores.back()->GetString(tcf::kTCString, "");
    ASSERT_FALSE(tc.empty()) << c.name;
    // Only the URL-safe base64 alphabet is allowed. A dot would start a further segment, so this
    // also demands a single one, and the string can sit in single quotes on the command line.
    EXPECT_EQ(tc.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
    args += " '" + tc + "'";
  }
  int st = 0;
  const std::string out =
      RunCommand("node '" + std::string(KELVO_SOURCE_DIR) + "/tests/game/ads/tcf-decode.cjs' '" + modules + "'" + args, &st);
  ASSERT_EQ(st, 0) << out;
  std::istringstream lines(out);
  // Relies on the script printing one line of JSON for each string, in the order of the arguments.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const auto d = nlohmann::json::parse(line);
    ASSERT_FALSE(d.contains("error")) << d.dump();
    EXPECT_EQ(d["version"], 2);
    EXPECT_EQ(d["cmpId"], kTcfCmpId);
    // The equality above would also hold if the constant were 0 or 1, so those are ruled out here.
    EXPECT_GT(d["cmpId"].get<int>(), 1);
    EXPECT_EQ(d["cmpVersion"], kTcfCmpVersion);
    EXPECT_EQ(d["policyVersion"], 4);
    EXPECT_EQ(d["consentLanguage"], "EN");
    // The decoder's time is in milliseconds, the clock's in seconds.
    EXPECT_EQ(d["created"].get<int64_t>(), engine::Clock::UnixSeconds() * 1000);
    EXPECT_EQ(Ids(d["purposeConsents"]), c.purposes);
    EXPECT_EQ(Ids(d["purposeLegitimateInterests"]), c.purposesLI);
    const std::set<int> vendors = Ids(d["vendorConsents"]);
    EXPECT_EQ(vendors.count(755) == 1, c.vendor755);
    // The string and the per-purpose and per-vendor keys say the same.
    ConsentStore& s = *stores[i];
    EXPECT_EQ(FromText(s.GetString(tcf::kPurposeConsents, "")), c.purposes);
    EXPECT_EQ(FromText(s.GetString(tcf::kPurposeLegitimateInterests, "")), c.purposesLI);
    // Compares the whole vendor set, where the check on 755 looks at one member.
    EXPECT_EQ(FromText(s.GetString(tcf::kVendorConsents, "")), vendors);
    EXPECT_EQ(FromText(s.GetString(tcf::kVendorLegitimateInterests, "")), Ids(d["vendorLegitimateInterests"]));
    EXPECT_EQ(s.GetInt(tcf::kCmpSdkID, 0), kTcfCmpId);
    EXPECT_EQ(s.GetInt(tcf::kGdprApplies, 0), 1);
  }
  engine::Clock::ClearTest();
}

}  // namespace
}  // namespace kelvo
