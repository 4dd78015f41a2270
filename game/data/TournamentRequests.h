#pragma once
// The tournament requests whose replies change the player's data, shared by the hole and the
// screens: sending the best (an accepted best sets flagSendOK and saves the record, so a best
// that never reached the server — no reply, a killed game — is still unsent at the next start
// and is sent again first) and fetching a past tournament's hole.
#include <cstdint>
#include <functional>

namespace kelvo {

class DataManager;
struct WebRequestData;

namespace tournament {

// `done` gets the reply (nullptr: none) after the record was updated. False when nothing could
// be sent (no request layer or no user id); `done` is then not called.
bool SendScore(DataManager& dm, std::function<void(const WebRequestData* reply)> done);

// Marks past-tournament play of `key` and asks for its hole: the hole data stays empty until a
// good reply fills the number, the course line and the world (a failed reply leaves it empty).
void RequsetAndSetPastTMHoleInfo(DataManager& dm, int32_t key);

}  // namespace tournament
}  // namespace kelvo
