#pragma once
// Opens a web address in the user's browser (store page, help pages, policy pages).
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// True for an absolute http:// or https:// address with a host and no spaces or control
// characters; everything else (file:, javascript:, custom schemes, option-like text) is refused.
bool IsOpenableUrl(std::string_view url);

// Opens `url` with xdg-open, started directly with an argument vector (no shell) and not waited
// for. Returns false for a refused address or when xdg-open cannot be started; the reason is
// logged. With a test hook set, the hook receives the address instead and its result is
// returned.
bool OpenUrl(const std::string& url);

// Replaces the launcher (tests, headless runs); an empty function restores xdg-open.
// The hook is only called for addresses that IsOpenableUrl accepts.
void SetOpenUrlHook(std::function<bool(const std::string&)> hook);

}  // namespace engine
