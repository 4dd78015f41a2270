// The configuration document and its table and list texts.
#include <string>

#include "game/net/WebConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto doc = kelvo::WebConfigData::FromJson(text);
  std::vector<int32_t> keys, values;
  kelvo::WebConfig::ParseIntervalTable(text, keys, values);
  // The two vectors are parallel, so an index valid in one must be valid in the other.
  if (keys.size() != values.size()) __builtin_trap();
  auto list = kelvo::WebConfig::ParseNetworkList(text);
  // Splitting n bytes gives at most n + 1 pieces: three separators bound four.
  if (list.size() > text.size() / 1 + 1) __builtin_trap();
  if (doc) {
    // The vectors are passed on with whatever the previous call left in them.
    for (const auto& entry : doc->intervalSecInste) kelvo::WebConfig::ParseIntervalTable(entry, keys, values);
    (void)kelvo::WebConfig::LanguageEntry(doc->titleTopMsg, size % 2 == 0);
  }
  return 0;
}
