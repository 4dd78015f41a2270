#pragma once
// Command-line options of the programs (the game, the server, the tools). The parser (CLI11) is
// compiled once, into this library: a program's main.cpp sees only these declarations. The
// names follow CLI11's, so an option reads the same as in its documentation:
//
//   engine::cli::App app{"kelvo-thumbs: ball thumbnails"};
//   app.add_option("--size", size, "thumbnail size in pixels")->check(engine::cli::Range(32, 1024));
//   if (auto code = app.parse(argc, argv)) return *code;
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace engine::cli {

// What an option's value must be.
struct Check {
  enum class Kind { IntRange, RealRange, Member, ExistingFile, Positive };
  Kind kind;
  double low = 0.0, high = 0.0;
  std::vector<int> members;
};
// A whole number from low to high, both included.
Check Range(int low, int high);
// A number from low to high, both included.
Check Range(double low, double high);
// One of these whole numbers.
Check IsMember(std::vector<int> members);
// The name of a file that exists.
inline const Check ExistingFile{Check::Kind::ExistingFile, 0.0, 0.0, {}};
// A number above zero.
inline const Check PositiveNumber{Check::Kind::Positive, 0.0, 0.0, {}};

class Option {
 public:
  explicit Option(CLI::Option* option) : option_(option) {}
  Option* required(bool required = true);
  Option* check(const Check& check);
  // Shows the value the variable holds now as the default in the help text.
  Option* capture_default_str();
  // This option only together with that one / never together with that one.
  Option* needs(Option* other);
  Option* excludes(Option* other);
  // How often the option was given.
  std::size_t count() const;

 private:
  CLI::Option* option_;
};

class App {
 public:
  explicit App(std::string description);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // "--name", "-n,--name", or a positional "name". Reads the value into `value`, which keeps
  // what it holds when the option is not given. Supported: whole and real numbers, text, paths,
  // booleans and lists of text or whole numbers.
  template <class T>
  Option* add_option(std::string name, T& value, std::string help = {});
  Option* add_flag(std::string name, bool& value, std::string help = {});
  App* add_subcommand(std::string name, std::string help = {});
  // At least (and with a positive n, at most) n subcommands must be given.
  App* require_subcommand(int n = -1);
  // An option that a subcommand does not know is tried as one of this program's, so the
  // program's options may follow the subcommand's name.
  App* fallthrough(bool on = true);
  // True when this subcommand was given.
  bool parsed() const;
  explicit operator bool() const { return parsed(); }

  // Parses the command line. Nothing when the program goes on; otherwise the code to exit with,
  // after the help text or the error was printed.
  std::optional<int> parse(int argc, const char* const* argv);
  // The same, but an error is handed to onError (its message) rather than printed; --help is
  // still printed, and exits with 0.
  std::optional<int> parse(int argc, const char* const* argv,
                           const std::function<int(const std::string& message)>& onError);

 private:
  explicit App(CLI::App* app);
  Option* Keep(CLI::Option* option);

  std::unique_ptr<CLI::App> owned_;  // the root's parser; subcommands point into it
  CLI::App* app_;
  std::vector<std::unique_ptr<Option>> options_;
  std::vector<std::unique_ptr<App>> subcommands_;
};

}  // namespace engine::cli
