#pragma once
// WebRequestData: the reply record of every game-server request, filled from the reply's JSON
// object by field name. A key absent from the reply (or of another JSON type) leaves its field
// empty: 0, empty text, empty list. errcd 0 means success.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace kelvo {

struct WebRequestData {
  int32_t errcd = 0;
  std::string error_msg;
  std::string userid;
  int32_t kind = 0;
  std::string tick;
  std::string runtime;
  int32_t score = 0;
  int32_t userrank = 0;
  std::vector<int32_t> list_userid;
  std::vector<int32_t> list_score;
  std::vector<std::string> list_username;
  std::vector<int32_t> list_rank;
  std::vector<std::string> resultcsv;
  int32_t val = 0;
  std::string code;
  std::string lbname;
  std::string msg;
  int32_t num = 0;
  std::vector<int32_t> list_point;
  std::vector<std::string> list_csv;
  std::vector<int32_t> list_season_info;
  int32_t score4 = 0;
  std::string usable_ball;

  // Decodes a reply body. Nothing when the body is not a JSON object (an empty body, an HTML
  // page, a list): callers treat that like a failed transfer.
  static std::optional<WebRequestData> FromJson(std::string_view body);
  // Every field under its name (for code that reads replies as JSON objects).
  nlohmann::json ToJson() const;
};

// One request parameter: a form field name and its text value.
struct ParamsKeyAndValue {
  std::string key;
  std::string value;
};

}  // namespace kelvo
