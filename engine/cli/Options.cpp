/*
 * Hides the CLI11 parser behind small wrappers, so callers need none of its types. A root App owns
 * the parser; options and subcommands wrap pointers that CLI11 itself owns. Options and their
 * checks are declared first, then parse writes into the bound variables and returns either nothing
 * or the code to exit with.
 */
#include "engine/cli/Options.h"

#include <CLI/CLI.hpp>

namespace engine::cli {

Check Range(int low, int high) { return {Check::Kind::IntRange, double(low), double(high), {}}; }
Check Range(double low, double high) { return {Check::Kind::RealRange, low, high, {}}; }
Check IsMember(std::vector<int> members) { return {Check::Kind::Member, 0.0, 0.0, std::move(members)}; }

Option* Option::required(bool required) {
  option_->required(required);
  return this;
}

Option* Option::check(const Check& c) {
  switch (c.kind) {
    case Check::Kind::IntRange:
      // An int passes through double unchanged. Casting back selects CLI11's whole-number range,
      // so between 1 and 5 the text 2.5 is rejected, while the real range accepts it.
      option_->check(CLI::Range(static_cast<int>(c.low), static_cast<int>(c.high)));
      break;
    case Check::Kind::RealRange:
      option_->check(CLI::Range(c.low, c.high));
      break;
    case Check::Kind::Member:
      option_->check(CLI::IsMember(c.members));
      break;
    case Check::Kind::ExistingFile:
      option_->check(CLI::ExistingFile);
      break;
    case Check::Kind::Positive:
      option_->check(CLI::PositiveNumber);
      break;
  }
  return this;
}

Option* Option::capture_default_str() {
  option_->capture_default_str();
  return this;
}
Option* Option::needs(Option* other) {
  option_->needs(other->option_);
  return this;
}
// CLI11 records an exclusion on both options, whereas needs binds only the option it is called on.
Option* Option::excludes(Option* other) {
  option_->excludes(other->option_);
  return this;
}
std::size_t Option::count() const { return option_->count(); }

App::App(std::string description)
    : owned_(std::make_unique<CLI::App>(std::move(description))), app_(owned_.get()) {}
App::App(CLI::App* app) : app_(app) {}
App::~App() = default;

// Each Option has its own allocation, so pointers handed out earlier stay valid when the vector
// grows.
Option* App::Keep(CLI::Option* option) {
  options_.push_back(std::make_unique<Option>(option));
  return options_.back().get();
}

// The variable is bound by reference and written during parse, so it has to outlive that call. A
// type without an instantiation at the end of this file fails to link.
template <class T>
Option* App::add_option(std::string name, T& value, std::string help) {
  return Keep(app_->add_option(std::move(name), value, std::move(help)));
}

Option* App::add_flag(std::string name, bool& value, std::string help) {
  return Keep(app_->add_flag(std::move(name), value, std::move(help)));
}

App* App::add_subcommand(std::string name, std::string help) {
  CLI::App* sub = app_->add_subcommand(std::move(name), std::move(help));
  // make_unique cannot reach the private constructor. The new App leaves owned_ empty because the
  // parent's parser owns sub.
  subcommands_.push_back(std::unique_ptr<App>(new App(sub)));
  return subcommands_.back().get();
}

App* App::require_subcommand(int n) {
  app_->require_subcommand(n);
  return this;
}

App* App::fallthrough(bool on) {
  app_->fallthrough(on);
  return this;
}

bool App::parsed() const { return app_->parsed(); }

// Help also arrives as a ParseError and yields an optional holding 0, so callers test whether a
// value is present, not whether it is nonzero.
std::optional<int> App::parse(int argc, const char* const* argv) {
  try {
    app_->parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app_->exit(e);
  }
  return std::nullopt;
}

// CallForHelp derives from ParseError, so its handler has to come first or help would reach
// onError. The result of onError becomes the exit code.
std::optional<int> App::parse(int argc, const char* const* argv,
                              const std::function<int(const std::string&)>& onError) {
  try {
    app_->parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app_->exit(e);
  } catch (const CLI::ParseError& e) {
    return onError(e.what());
  }
  return std::nullopt;
}

// The value types the programs read.
template Option* App::add_option(std::string, std::string&, std::string);
template Option* App::add_option(std::string, std::filesystem::path&, std::string);
template Option* App::add_option(std::string, bool&, std::string);
template Option* App::add_option(std::string, int&, std::string);
template Option* App::add_option(std::string, unsigned&, std::string);
template Option* App::add_option(std::string, long&, std::string);
template Option* App::add_option(std::string, unsigned long&, std::string);
template Option* App::add_option(std::string, long long&, std::string);
template Option* App::add_option(std::string, unsigned long long&, std::string);
template Option* App::add_option(std::string, std::uint16_t&, std::string);
template Option* App::add_option(std::string, float&, std::string);
template Option* App::add_option(std::string, double&, std::string);
template Option* App::add_option(std::string, std::vector<std::string>&, std::string);
template Option* App::add_option(std::string, std::vector<int>&, std::string);

}  // namespace engine::cli
