/*
 * Checks a web address and passes it to an installed hook or to xdg-open. OpenUrl validates first,
 * so neither receives an address that IsOpenableUrl refuses. The hook is process-wide state behind
 * a mutex, and xdg-open runs as a child process that a detached thread waits for. A true result
 * from the launcher therefore means that xdg-open started, not that a page appeared.
 */
#include "engine/platform/OpenUrl.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"

extern char** environ;

namespace engine {
namespace {

constexpr size_t kMaxUrlLength = 8192;

struct Hook {
  std::mutex mutex;
  std::function<bool(const std::string&)> fn;
};

Hook& H() {
  static Hook h;
  return h;
}

// Only `s` is folded to lower case, so `prefix` must already be lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool Launch(const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  char prog[] = "xdg-open";
  std::string arg = url;
  char* argv[] = {prog, arg.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, which is why rc and not errno goes to strerror
  // below.
  const int rc = posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    KLOG_WARN("platform", "cannot start xdg-open: {}", std::strerror(rc));
    return false;
  }
  // Reap the launcher in the background so it does not linger as a zombie; the caller does
  // not wait for the browser.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  for (unsigned char c : url) {
    // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and refused
    // here as control characters.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  size_t rest;
  if (StartsWithNoCase(url, "https://")) rest = 8;
  else if (StartsWithNoCase(url, "http://")) rest = 7;
  else return false;
  // A host must follow: something before the first '/', '?' or '#', and not only user info.
  const std::string_view tail = url.substr(rest);
  const std::string_view authority = tail.substr(0, tail.find_first_of("/?#"));
  const size_t at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    KLOG_WARN("platform", "refusing to open address '{}'", url.substr(0, 200));
    return false;
  }
  std::function<bool(const std::string&)> hook;
  {
    // The hook is copied under the lock and called after it is released, so a hook may itself call
    // SetOpenUrlHook without deadlock.
    std::lock_guard lock(H().mutex);
    hook = H().fn;
  }
  if (hook) return hook(url);
  KLOG_INFO("platform", "opening {}", url);
  return Launch(url);
}

void SetOpenUrlHook(std::function<bool(const std::string&)> hook) {
  std::lock_guard lock(H().mutex);
  H().fn = std::move(hook);
}

}  // namespace engine
