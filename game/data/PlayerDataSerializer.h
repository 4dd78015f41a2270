#pragma once
// The stored form of the player record: every field by name in CBOR (through nlohmann-json),
// enciphered with the password-based cipher, as one line of Base64. A field that is absent
// keeps its empty value, so records written by earlier versions load; a field that is present
// with the wrong type makes the record unreadable rather than half-read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Result.h"
#include "game/data/PlayerData.h"

namespace kelvo {

nlohmann::json PlayerDataToJson(const PlayerData& p);
engine::Result<PlayerData> PlayerDataFromJson(const nlohmann::json& j);

std::vector<uint8_t> SerializePlayerData(const PlayerData& p);
engine::Result<PlayerData> DeserializePlayerData(const std::vector<uint8_t>& bytes);

// Serialise, encipher with `password`, Base64.
std::string EncodePlayerData(const PlayerData& p, std::string_view password);
// The reverse; the error says which step failed.
engine::Result<PlayerData> DecodePlayerData(std::string_view base64, std::string_view password);

}  // namespace kelvo
