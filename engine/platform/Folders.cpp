/*
 * Works out where the game keeps its files from environment variables, the user database and the
 * path of the running executable. Get() computes the defaults once and then hands out the same
 * mutable object, so later environment changes do not reach it, while edits to its fields are seen
 * by every caller. Computing a path creates nothing; EnsureCreated makes the two writable folders
 * and leaves content alone.
 */
#include "engine/platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/base/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// An empty variable counts as unset, so HOME="" moves on to the user database instead of giving an
// empty path.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

fs::path HomeDir() {
  if (const char* home = Env("HOME")) return home;
  // No HOME (services, some CI runners): ask the user database.
  struct passwd pw {};
  struct passwd* result = nullptr;
  char buf[4096];
  // getpwuid_r returns 0 with a null result when the user has no entry, hence both tests. pw_dir
  // points into buf, so it is copied into a path on return.
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr && *result->pw_dir != '\0') {
    return result->pw_dir;
  }
  std::error_code ec;
  return fs::temp_directory_path(ec);
}

// An XDG variable counts only when it holds an absolute path, as the base-directory rules say.
fs::path XdgDir(const char* var, const fs::path& fallbackUnderHome) {
  if (const char* v = Env(var)) {
    fs::path p(v);
    if (p.is_absolute()) return p / "kelvoshot";
  }
  return HomeDir() / fallbackUnderHome / "kelvoshot";
}

fs::path ExeDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path DefaultContent() {
  if (const char* v = Env("KELVO_CONTENT_DIR")) return v;
  std::error_code ec;
  const fs::path exeDir = ExeDir();
  if (!exeDir.empty()) {
    // Folds ".." as text: an executable in /opt/k/bin gives /opt/k/share/kelvoshot/content.
    fs::path installed = (exeDir / ".." / "share" / "kelvoshot" / "content").lexically_normal();
    if (fs::is_directory(installed, ec)) return installed;
  }
#ifdef KELVO_SOURCE_CONTENT_DIR
  {
    fs::path source(KELVO_SOURCE_CONTENT_DIR);
    if (fs::is_directory(source, ec)) return source;
  }
#endif
  return exeDir.empty() ? fs::path("content") : exeDir / "content";
}

}  // namespace

Folders Folders::Defaults() {
  Folders f;
  f.persistentData = XdgDir("XDG_DATA_HOME", fs::path(".local") / "share");
  f.content = DefaultContent();
  f.temporaryCache = XdgDir("XDG_CACHE_HOME", ".cache");
  return f;
}

Folders& Folders::Get() {
  static Folders folders = Defaults();
  return folders;
}

bool Folders::EnsureCreated() const {
  bool ok = true;
  for (const fs::path* p : {&persistentData, &temporaryCache}) {
    if (p->empty()) {
      KLOG_ERROR("platform", "folder path is empty");
      ok = false;
      // Carries on, so one bad folder does not keep the other from being created.
      continue;
    }
    std::error_code ec;
    fs::create_directories(*p, ec);
    if (ec || !fs::is_directory(*p)) {
      KLOG_ERROR("platform", "cannot create folder {}: {}", p->string(),
                 ec ? ec.message() : std::string("not a directory"));
      ok = false;
    }
  }
  return ok;
}

}  // namespace engine
