#pragma once
// Deploy settings: the values a build is deployed with (request signing strings, server
// addresses, the course-data password, publisher pages). One JSON file,
// content/settings/deploy.json, is read by the game, the tools and the reference server alike.
//
// References returned by Current() stay valid until the next SetCurrent().
//
// Precedence, lowest first: the file, then environment variables, then command-line flags.
//   environment: KELVO_<KEY> with the key in upper snake case (KELVO_APP_SERVER_URL) or as
//                written (KELVO_appServerURL); list keys take comma-separated values.
//   flags:       --deploy key=value (repeatable) and --settings FILE, by convention of every
//                program; they reach ApplyOverride() / Load().
// The settings file itself may be chosen by KELVO_SETTINGS.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

struct DeploySettings {
  std::string courseDataPassword;  // 18 printable ASCII characters
  std::string hashHead;            // request signing strings: 4 and 8 characters,
  std::string hashTail;            //   lower-case letters and digits
  std::string appServerURL;        // game server base URL, ends with "/kelvo/api/"
  std::string configURLBase;       // configuration host base URL, ends with "/ap/adorder/"
  std::string soundServerURL;      // world music tracks, ends with "/"
  std::string storePageURL;
  std::string hintPageURL;
  std::vector<std::string> policyPageURLs;  // English, French, German, Spanish (the pages about ads without personal data)

  // Every key of the file, in file order.
  static const std::vector<std::string_view>& Keys();
  // "appServerURL" -> "KELVO_APP_SERVER_URL".
  static std::string EnvName(std::string_view key);

  // Reads the keys present in a JSON object; absent keys keep their current value. Unknown
  // keys are reported in `error` and make the call fail, so a typo is not silently ignored.
  bool LoadJson(std::string_view text, std::string* error);
  bool LoadFile(const std::string& path, std::string* error);
  // Environment overrides; `getenv` is replaceable for tests.
  void ApplyEnvironment(const std::function<const char*(const char*)>& getenv = {});
  // One "key=value" override (the value of a --deploy flag).
  bool ApplyOverride(std::string_view keyEqualsValue, std::string* error);
  bool Set(std::string_view key, std::string_view value, std::string* error);
  std::optional<std::string> Get(std::string_view key) const;

  // Problems that would break the feature using a value (wrong length, missing trailing "/").
  std::vector<std::string> Validate() const;

  // File, then environment, then overrides. An empty `file` means DefaultPath().
  static std::optional<DeploySettings> Load(const std::string& file,
                                            const std::vector<std::string>& overrides,
                                            std::string* error);
  // KELVO_SETTINGS, else <KELVO_CONTENT_DIR>/settings/deploy.json, else
  // content/settings/deploy.json below the working folder or one of its parents, else the one
  // in the programs' own content folder (engine::Folders).
  static std::string DefaultPath();
  static std::string PathInContent(const std::string& contentDir);

  // The process-wide settings. Loaded from DefaultPath() on first use unless set before.
  static const DeploySettings& Current();
  static void SetCurrent(DeploySettings settings);
};

}  // namespace kelvo
