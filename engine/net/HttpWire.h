#pragma once
// The bytes of HTTP/1.1 as the client sees them: URLs (http and https only), the request it
// writes, and an incremental reader of the server's reply. No sockets here: the client feeds
// received bytes in, so the reader is testable (and fuzzable) on its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::http {

struct Url {
  bool https = false;
  std::string host;    // lower case; an IPv6 address without its brackets
  int port = 0;        // always set (80 / 443 when the URL names none)
  std::string target;  // path and query as sent in the request line ("/" at least)
  bool ipLiteral = false;

  // host[:port] for the Host header (the port only when it is not the scheme's own).
  std::string HostHeader() const;
  // "http://host:port": the key under which connections to this server are kept.
  std::string Origin() const;
  // The URL without its query, for log lines (queries may carry tokens).
  std::string ForLog() const;
};

// Parses an absolute http or https URL. On failure returns nothing and sets *error.
// Bytes above 0x7F in the path and query are sent percent-encoded; spaces and control
// characters are refused, as are user names in the URL.
std::optional<Url> ParseUrl(std::string_view text, std::string* error);

// The absolute URL a Location header names, relative to the URL that answered (RFC 3986
// reference resolution without dot-segment removal in the base).
std::string ResolveLocation(const Url& base, std::string_view location);

// The request head (and body) for one transfer.
std::string BuildRequest(std::string_view method, const Url& url, std::string_view contentType,
                         std::string_view body);

// Reads one reply from a byte stream: status line, headers, then the body framed by
// Content-Length, chunked transfer coding or the end of the connection. Interim 1xx replies
// are skipped. Body bytes are handed to `onBody` as they arrive; nothing of the body is kept.
class ReplyReader {
 public:
  struct Limits {
    std::size_t maxHead = 64 * 1024;  // status line and headers together (also trailers)
    std::size_t maxHeaders = 200;
    std::size_t maxChunkLine = 1024;  // a chunk-size line with its extensions
  };
  // Called once the head is read; false stops the reader (Stopped).
  std::function<bool()> onHead;
  // Called with each piece of the body; false stops the reader (Stopped).
  std::function<bool(std::string_view)> onBody;

  enum class State { Head, Body, Done, Failed, Stopped };

  ReplyReader() = default;
  explicit ReplyReader(Limits limits) : limits_(limits) {}

  // The reply to a request that has no body in its answer (HEAD).
  void ExpectNoBody() { noBody_ = true; }

  // Feeds received bytes. Returns how many were used: all of them, except once the reply is
  // Done (the rest belongs to no reply we asked for) or the reader failed or was stopped.
  std::size_t Feed(const char* data, std::size_t size);
  std::size_t Feed(std::string_view bytes) { return Feed(bytes.data(), bytes.size()); }
  // The connection ended: completes a body that runs to the end of the connection, fails
  // any other unfinished reply.
  void End();

  State state() const { return state_; }
  bool done() const { return state_ == State::Done; }
  bool finished() const { return state_ == State::Done || state_ == State::Failed || state_ == State::Stopped; }
  const std::string& error() const { return error_; }
  // No byte of a reply arrived yet.
  bool nothingReceived() const { return received_ == 0; }

  int status() const { return status_; }
  int minorVersion() const { return minor_; }
  // The value of a header (name in any case); the values of repeated headers joined by ", ".
  std::optional<std::string> Header(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
  // Body length the server announced, when it did.
  std::optional<std::uint64_t> contentLength() const { return contentLength_; }
  std::uint64_t bodyBytes() const { return bodyBytes_; }
  // The connection may carry another request after this reply.
  bool keepAlive() const { return keepAlive_ && done(); }

 private:
  enum class Framing { None, Length, Chunked, UntilClose };
  enum class ChunkStep { Size, Data, DataEnd, Trailer };

  void Fail(std::string why);
  bool HeadComplete();  // parses head_; false when failed or stopped
  std::size_t FeedBody(const char* data, std::size_t size);
  bool Deliver(const char* data, std::size_t size);

  Limits limits_;
  State state_ = State::Head;
  std::string error_;
  bool noBody_ = false;
  std::uint64_t received_ = 0;

  std::string head_;         // bytes of the head read so far
  std::size_t scanFrom_ = 0; // where the search for the head's end resumes
  int status_ = 0;
  int minor_ = 1;
  std::vector<std::pair<std::string, std::string>> headers_;  // names in lower case
  std::optional<std::uint64_t> contentLength_;
  bool keepAlive_ = false;

  Framing framing_ = Framing::None;
  std::uint64_t remaining_ = 0;  // Length: body bytes to come; Chunked: bytes of this chunk
  ChunkStep chunk_ = ChunkStep::Size;
  std::string line_;             // the chunk-size or trailer line being read
  std::size_t trailerBytes_ = 0;
  std::uint64_t bodyBytes_ = 0;
};

}  // namespace engine::http
