// HTTP replies as a server (or anything answering on its port) may send them: any bytes end
// in a complete reply, a refusal or a wait for more, and where the stream is cut into reads
// changes nothing (same state, status, body, reuse verdict and, for a complete reply, the
// bytes it took).
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/net/HttpWire.h"

namespace {

struct Result {
  engine::http::ReplyReader::State state;
  int status;
  std::string body;
  bool keepAlive;
  std::size_t used;
};

// Feeds `bytes` in reads of `step` bytes (0: one read), then ends the stream when `close`.
Result Read(std::string_view bytes, std::size_t step, bool close) {
  engine::http::ReplyReader::Limits limits;
  limits.maxHead = 1024;  // small, so inputs reach the limits
  limits.maxHeaders = 16;
  limits.maxChunkLine = 64;
  engine::http::ReplyReader reader(limits);
  Result r{};
  reader.onBody = [&](std::string_view piece) {
    if (piece.empty()) std::abort();  // the reader never hands out empty pieces
    r.body.append(piece);
    return true;
  };
  std::size_t at = 0;
  while (at < bytes.size() && !reader.finished()) {
    const std::size_t n = step == 0 ? bytes.size() - at : std::min(step, bytes.size() - at);
    const std::size_t used = reader.Feed(bytes.data() + at, n);
    if (used > n) std::abort();
    r.used += used;
    if (used < n) {
      if (!reader.finished()) std::abort();  // bytes are only left over once the reply ended
      break;
    }
    at += n;
  }
  if (close && !reader.finished()) reader.End();
  r.state = reader.state();
  r.status = reader.status();
  r.keepAlive = reader.keepAlive();
  if (r.state == engine::http::ReplyReader::State::Failed && reader.error().empty()) std::abort();
  if (r.body.size() != reader.bodyBytes()) std::abort();
  return r;
}

bool Same(const Result& a, const Result& b) {
  // How many bytes a refused reply took does not matter: its connection is dropped.
  return a.state == b.state && a.status == b.status && a.body == b.body && a.keepAlive == b.keepAlive &&
         (a.state != engine::http::ReplyReader::State::Done || a.used == b.used);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the read size and whether the server closes after the bytes.
  const bool close = data[0] & 1;
  const std::size_t step = 1 + (data[0] >> 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const Result whole = Read(bytes, 0, close);
  if (!Same(whole, Read(bytes, step, close))) std::abort();
  if (size < 600 && !Same(whole, Read(bytes, 1, close))) std::abort();
  return 0;
}
