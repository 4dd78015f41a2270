// Reply bodies: any bytes decode to a record or to nothing, and a record survives its JSON form.
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/net/WebRequestData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto d = kelvo::WebRequestData::FromJson(body);
  if (!d) return 0;
  const auto j = d->ToJson();
  auto again = kelvo::WebRequestData::FromJson(j.dump());
  if (!again || again->ToJson() != j) std::abort();
  return 0;
}
