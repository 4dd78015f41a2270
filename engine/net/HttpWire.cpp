/*
 * Turns URL text into a checked Url, writes requests from it, resolves redirect targets against
 * it, and reads a reply from bytes handed over in pieces of any size. The reader is a state
 * machine: Feed gathers the head up to its empty line, HeadComplete parses it and picks the body
 * framing, and FeedBody passes the body on through Deliver. What must survive between two calls
 * sits in members, so a reply may be cut at any byte. End has to be called when the connection
 * closes, because a body without a length is complete only then.
 */
#include "engine/net/HttpWire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace engine::http {

namespace {

// Works on A to Z alone, whatever the locale; bytes above 0x7F pass through unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// Returns a view into the caller's characters, so the text behind it must outlive the result. Only
// space and tab count; a stray CR stays and can be refused later.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// RFC 9110 token characters (header names).
bool IsTokenChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  // strchr also finds the terminator of its string, so a zero byte would pass as a token character
  // without the last test.
  return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != 0;
}

// The comma-separated elements of a header value, trimmed, empty ones dropped.
std::vector<std::string_view> ListElements(std::string_view value) {
  // The elements are views into the header value, which the caller must keep alive while using
  // them. "gzip, ,chunked" gives "gzip" and "chunked"; "," gives an empty list, which callers have
  // to handle.
  std::vector<std::string_view> out;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view item = TrimSpaces(value.substr(0, comma));
    if (!item.empty()) out.push_back(item);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return out;
}

// True when a colon ends a leading run of scheme characters: "mailto:x" has a scheme, while "/a:b"
// has none because the slash comes first.
bool HasScheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// RFC 3986 5.2.4: removes "." and ".." segments from a path.
std::string RemoveDotSegments(std::string_view in) {
  // Moves one segment at a time from the input to the output, and ".." takes the last one back.
  // "/a/b/../c" builds "/a/b", is cut to "/a" at "/../", and ends as "/a/c".
  std::string out;
  while (!in.empty()) {
    if (in.substr(0, 3) == "../") {
      in.remove_prefix(3);
    } else if (in.substr(0, 2) == "./") {
      in.remove_prefix(2);
    } else if (in.substr(0, 3) == "/./") {
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.substr(0, 4) == "/../" || in == "/..") {
      in = in.size() == 3 ? std::string_view("/") : in.substr(3);
      // Drops the last segment together with its slash. With nothing left to drop the output stays
      // empty, so "/../x" becomes "/x" and cannot climb above the root.
      const std::size_t slash = out.rfind('/');
      out.resize(slash == std::string::npos ? 0 : slash);
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      // The search starts at 1 to step over the segment's own leading slash, which moves along
      // with the segment.
      const std::size_t next = in.find('/', 1);
      out.append(in.substr(0, next));
      in = next == std::string_view::npos ? std::string_view() : in.substr(next);
    }
  }
  return out;
}

}  // namespace

std::string Url::HostHeader() const {
  // Only an IPv6 address can hold a colon here, since ParseUrl cuts a host name at its first one.
  // Host "::1" with https gives "[::1]" on port 443 and "[::1]:8443" on port 8443.
  std::string out = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != (https ? 443 : 80)) out += ":" + std::to_string(port);
  return out;
}

std::string Url::Origin() const {
  const std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return std::string(https ? "https://" : "http://") + h + ":" + std::to_string(port);
}

std::string Url::ForLog() const {
  return std::string(https ? "https://" : "http://") + HostHeader() + target.substr(0, target.find('?'));
}

std::optional<Url> ParseUrl(std::string_view text, std::string* error) {
  // The error pointer may be null; the reason is then dropped and the caller sees only the empty
  // result.
  auto fail = [&](std::string why) -> std::optional<Url> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // This check covers the whole text before anything is cut out of it, so no line break can reach
  // the request line or the Host header through the host or target.
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7F) return fail("malformed URL (a space or control character in it)");
  }
  const std::size_t sep = text.find("://");
  // The part passed on includes the colon, because HasScheme succeeds only on finding one.
  if (sep == std::string_view::npos || !HasScheme(text.substr(0, sep + 1))) {
    return fail("malformed URL (not an absolute http or https URL)");
  }
  Url url;
  const std::string scheme = LowerCopy(text.substr(0, sep));
  if (scheme == "https") {
    url.https = true;
  } else if (scheme != "http") {
    return fail("unsupported protocol '" + scheme + "' (http and https only)");
  }
  std::string_view rest = text.substr(sep + 3);
  const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authorityEnd);
  rest.remove_prefix(authorityEnd);
  if (authority.find('@') != std::string_view::npos) return fail("malformed URL (user names in URLs are not supported)");

  std::string_view portText;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("malformed URL (unclosed IPv6 address)");
    // inet_pton needs a terminated string, which a view into the URL does not give; hence the
    // copy.
    const std::string v6(authority.substr(1, close - 1));
    in6_addr probe{};
    if (::inet_pton(AF_INET6, v6.c_str(), &probe) != 1) return fail("malformed URL (bad IPv6 address)");
    url.host = LowerCopy(v6);
    url.ipLiteral = true;
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("malformed URL (text after the IPv6 address)");
      portText = after.substr(1);
    }
  } else {
    // Without a colon, substr up to npos takes the whole authority as host and portText stays
    // empty.
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    for (unsigned char c : host) {
      if (!std::isalnum(c) && c != '-' && c != '.' && c != '_') {
        return fail(c >= 0x80 ? "malformed URL (non-ASCII host names are not supported)"
                              : "malformed URL (bad character in the host name)");
      }
    }
    url.host = LowerCopy(host);
    in_addr probe{};
    url.ipLiteral = ::inet_pton(AF_INET, url.host.c_str(), &probe) == 1;
  }
  if (url.host.empty()) return fail("malformed URL (no host)");
  url.port = url.https ? 443 : 80;
  if (!portText.empty()) {
    // At most five digits keeps stoi within an int: "99999" converts and is then refused by the
    // range check, while "100000" stops here.
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return fail("malformed URL (bad port)");
    }
    url.port = std::stoi(std::string(portText));
    if (url.port < 1 || url.port > 65535) return fail("malformed URL (port out of range)");
  }
  // The fragment is for the client alone and is never sent.
  rest = rest.substr(0, rest.find('#'));
  static const char* hex = "0123456789ABCDEF";
  if (rest.empty() || rest.front() != '/') url.target = "/";
  for (unsigned char c : rest) {
    // Each byte is encoded by itself, so a two-byte UTF-8 letter C3 A9 becomes "%C3%A9". A percent
    // sign already in the URL is copied as it is, so existing escapes are not encoded twice.
    if (c >= 0x80) {
      url.target.push_back('%');
      url.target.push_back(hex[c >> 4]);
      url.target.push_back(hex[c & 15]);
    } else {
      url.target.push_back(static_cast<char>(c));
    }
  }
  return url;
}

// Goes from the most absolute form to the most relative, so each test may rely on the earlier ones
// having failed. The result is text only: ParseUrl still has to check it, for instance to refuse a
// scheme other than http or https.
std::string ResolveLocation(const Url& base, std::string_view location) {
  location = TrimSpaces(location);
  if (HasScheme(location)) return std::string(location);
  const std::string scheme = base.https ? "https:" : "http:";
  if (location.substr(0, 2) == "//") return scheme + std::string(location);
  const std::string origin = scheme + "//" + base.HostHeader();
  const std::string_view basePath = std::string_view(base.target).substr(0, base.target.find('?'));
  // An empty location, like a bare fragment below, names the base itself, query included. It must
  // be handled before the calls to front(), which need a character.
  if (location.empty()) return origin + base.target;
  // A location that is only a query replaces the base's query and keeps its path: "/a/b?x=1" with
  // "?y=2" gives "/a/b?y=2".
  if (location.front() == '?') return origin + std::string(basePath) + std::string(location);
  if (location.front() == '#') return origin + base.target;
  // Splits off the query and fragment first, so that dots and slashes inside them are not taken
  // for path segments.
  const std::size_t queryAt = std::min(location.find_first_of("?#"), location.size());
  std::string path;
  if (location.front() == '/') {
    path = std::string(location.substr(0, queryAt));
  } else {
    // Replaces what follows the base path's last slash: "/a/b" with "../d?z" joins to "/a/../d",
    // which is reduced to "/d" before "?z" is put back.
    const std::size_t slash = basePath.rfind('/');
    path = std::string(basePath.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) +
           std::string(location.substr(0, queryAt));
  }
  return origin + RemoveDotSegments(path) + std::string(location.substr(queryAt));
}

std::string BuildRequest(std::string_view method, const Url& url, std::string_view contentType,
                         std::string_view body) {
  std::string out;
  out.reserve(128 + url.target.size() + body.size());
  out.append(method).append(" ").append(url.target).append(" HTTP/1.1\r\n");
  out.append("Host: ").append(url.HostHeader()).append("\r\n");
  out.append("Accept: */*\r\n");
  if (!contentType.empty()) out.append("Content-Type: ").append(contentType).append("\r\n");
  // A POST with an empty body still announces "Content-Length: 0", so the server knows not to wait
  // for one. Other methods without a body send no length.
  if (!body.empty() || method == "POST") out.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
  out.append("\r\n");
  out.append(body);
  return out;
}

std::optional<std::string> ReplyReader::Header(std::string_view name) const {
  // Values are joined in order of arrival, so code that splits the result with ListElements sees
  // one list whether the server sent one line or several. Two lines "5" and "5" read as "5, 5". A
  // header that came with an empty value still gives a result, unlike an absent one.
  std::optional<std::string> out;
  for (const auto& [key, value] : headers_) {
    if (!EqualsNoCase(key, name)) continue;
    if (out) {
      out->append(", ").append(value);
    } else {
      out = value;
    }
  }
  return out;
}

void ReplyReader::Fail(std::string why) {
  // Leaving Head or Body makes Feed's loop end, but callers must still return at once so that they
  // do not overwrite the state.
  state_ = State::Failed;
  error_ = std::move(why);
}

// One call may cross from head to body, or over an interim reply into the real head. Each round
// either uses bytes or leaves the two reading states, so the loop ends.
std::size_t ReplyReader::Feed(const char* data, std::size_t size) {
  std::size_t used = 0;
  while (used < size && (state_ == State::Head || state_ == State::Body)) {
    if (state_ == State::Body) {
      const std::size_t n = FeedBody(data + used, size - used);
      received_ += n;
      used += n;
      continue;
    }
    const std::size_t before = head_.size();
    // The subtraction cannot wrap: a head that reaches maxHead without its end fails below, so at
    // the start of a round head_ is shorter than the limit.
    const std::size_t take = std::min(size - used, limits_.maxHead - before);
    head_.append(data + used, take);
    // The head ends at an empty line: a line feed followed by another, or by CR LF.
    std::size_t end = std::string::npos;
    // Only a line feed with its followers already present can match, so an end split between two
    // calls is found when the rest arrives.
    for (std::size_t i = head_.find('\n', scanFrom_); i != std::string::npos; i = head_.find('\n', i + 1)) {
      if (i + 1 < head_.size() && head_[i + 1] == '\n') {
        end = i + 2;
        break;
      }
      if (i + 2 < head_.size() && head_[i + 1] == '\r' && head_[i + 2] == '\n') {
        end = i + 3;
        break;
      }
    }
    if (end == std::string::npos) {
      used += take;
      received_ += take;
      // Steps back over a possible partial end. If 100 bytes are held and the last two are LF CR,
      // the LF is at 98 and the next search starts at 97, so it is seen again; starting at 100
      // would miss it.
      scanFrom_ = head_.size() >= 3 ? head_.size() - 3 : 0;
      if (head_.size() >= limits_.maxHead) {
        Fail("reply head larger than " + std::to_string(limits_.maxHead) + " bytes");
      }
      continue;
    }
    // Counts only this round's bytes that belong to the head. With 100 bytes held, 50 appended and
    // the end at 120, 20 are used, and the other 30 are cut from head_ and read again by the next
    // round as body or next head.
    used += end - before;
    received_ += end - before;
    head_.resize(end);
    HeadComplete();
  }
  return used;
}

// Fills in version, status and headers, then decides framing and connection reuse before calling
// onHead, so the callback can already read them. Feed ignores the result and goes by state_.
bool ReplyReader::HeadComplete() {
  std::vector<std::string_view> lines;
  {
    std::string_view all(head_);
    while (!all.empty()) {
      const std::size_t lf = all.find('\n');
      std::string_view line = all.substr(0, lf);
      // A line may end in a bare LF or in CR LF, matching what Feed accepts as the end of the
      // head.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
      if (lf == std::string_view::npos) break;
      all.remove_prefix(lf + 1);
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    Fail("empty reply head");
    return false;
  }
  const std::string_view statusLine = lines[0];
  // Checks fixed positions: in "HTTP/1.1 200 OK" index 7 is the minor version, 8 a space, 9 to 11
  // the status and 12 a space. "HTTP/1.1 200" with nothing after it is accepted, being exactly 12
  // long.
  if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || !std::isdigit(static_cast<unsigned char>(statusLine[7])) ||
      statusLine[8] != ' ' || !std::isdigit(static_cast<unsigned char>(statusLine[9])) ||
      !std::isdigit(static_cast<unsigned char>(statusLine[10])) ||
      !std::isdigit(static_cast<unsigned char>(statusLine[11])) || (statusLine.size() > 12 && statusLine[12] != ' ')) {
    Fail("not an HTTP/1.x reply");
    return false;
  }
  minor_ = statusLine[7] - '0';
  status_ = (statusLine[9] - '0') * 100 + (statusLine[10] - '0') * 10 + (statusLine[11] - '0');
  headers_.clear();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // front() has a character to read: Feed cuts the head at its first empty line, and the
    // trailing empty ones were popped above.
    if (line.front() == ' ' || line.front() == '\t') {
      Fail("folded header line in the reply");
      return false;
    }
    // The whole part before the colon must be token characters, so "Name : x" is refused for its
    // space.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); })) {
      Fail("malformed header line in the reply");
      return false;
    }
    const std::string_view value = TrimSpaces(line.substr(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return (u < 0x20 && u != '\t') || u == 0x7F;
        })) {
      Fail("control character in a reply header");
      return false;
    }
    if (headers_.size() >= limits_.maxHeaders) {
      Fail("more than " + std::to_string(limits_.maxHeaders) + " reply headers");
      return false;
    }
    headers_.emplace_back(LowerCopy(line.substr(0, colon)), std::string(value));
  }
  // Only now, because the lines and the status line are views into head_; headers_ holds its own
  // copies. An interim reply also needs the buffer empty for the head that follows.
  head_.clear();
  scanFrom_ = 0;

  if (status_ < 100 || status_ > 599) {
    Fail("reply status " + std::to_string(status_) + " out of range");
    return false;
  }
  if (status_ == 101) {
    Fail("the server switched protocols");
    return false;
  }
  if (status_ < 200) {
    // An interim reply (100 Continue, 103 Early Hints): the real one follows.
    headers_.clear();
    // state_ is still Head, so Feed goes on to read the next head, with the size limit counted
    // afresh.
    status_ = 0;
    return true;
  }

  bool close = false, keepAliveToken = false;
  if (auto connection = Header("connection")) {
    for (std::string_view t : ListElements(*connection)) {
      if (EqualsNoCase(t, "close")) close = true;
      if (EqualsNoCase(t, "keep-alive")) keepAliveToken = true;
    }
  }
  // "close" wins over everything. Otherwise 1.1 connections persist by default, and 1.0 ones only
  // when the server says keep-alive.
  keepAlive_ = !close && (minor_ >= 1 || keepAliveToken);

  const auto te = Header("transfer-encoding");
  const auto cl = Header("content-length");
  // Has to come first: the answer to HEAD may announce "Content-Length: 500" without sending a
  // byte of it, and waiting for them would hang the transfer.
  if (noBody_ || status_ == 204 || status_ == 304) {
    framing_ = Framing::None;
  } else if (te) {
    const auto codings = ListElements(*te);
    // Only a final "chunked" marks where the body ends, as in "gzip, chunked"; the chunks then
    // carry gzip data, which is handed on undecoded. With any other last coding the end of the
    // connection is the only mark.
    if (!codings.empty() && EqualsNoCase(codings.back(), "chunked")) {
      framing_ = Framing::Chunked;
      chunk_ = ChunkStep::Size;
    } else {
      framing_ = Framing::UntilClose;
      keepAlive_ = false;
    }
    // A reply with both framings may have been meant for someone else's reading: never reuse.
    if (cl) keepAlive_ = false;
  } else if (cl) {
    std::optional<std::uint64_t> length;
    for (std::string_view item : ListElements(*cl)) {
      // Eighteen digits stay below 2 to the 64th, so stoull cannot throw.
      if (item.size() > 18 || !std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Fail("malformed Content-Length in the reply");
        return false;
      }
      const std::uint64_t v = std::stoull(std::string(item));
      // Repeats that agree, such as "5, 5", are accepted; "5, 6" leaves the body's end uncertain
      // and fails.
      if (length && *length != v) {
        Fail("conflicting Content-Length values in the reply");
        return false;
      }
      length = v;
    }
    if (!length) {
      Fail("malformed Content-Length in the reply");
      return false;
    }
    contentLength_ = length;
    framing_ = Framing::Length;
    remaining_ = *length;
  } else {
    framing_ = Framing::UntilClose;
    keepAlive_ = false;
  }

  // Set before onHead, so that a refusal can turn it into Stopped and the line after the callback
  // into Done.
  state_ = State::Body;
  if (onHead && !onHead()) {
    state_ = State::Stopped;
    return false;
  }
  // A reply without body bytes must finish here, since no further Feed may come to finish it.
  if (framing_ == Framing::None || (framing_ == Framing::Length && remaining_ == 0)) state_ = State::Done;
  return true;
}

// Returns false once the callback refuses. Callers check this before setting Done, or they would
// overwrite Stopped.
bool ReplyReader::Deliver(const char* data, std::size_t size) {
  if (size == 0) return true;
  bodyBytes_ += size;
  if (onBody && !onBody(std::string_view(data, size))) {
    state_ = State::Stopped;
    return false;
  }
  return true;
}

std::size_t ReplyReader::FeedBody(const char* data, std::size_t size) {
  switch (framing_) {
    case Framing::None:
      state_ = State::Done;
      return 0;
    case Framing::UntilClose:
      Deliver(data, size);
      return size;
    case Framing::Length: {
      // Compared in 64 bits, as the remaining length may exceed size_t on a 32-bit system; the
      // smaller of the two fits. Bytes past the body are left unused.
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining_));
      remaining_ -= take;
      if (Deliver(data, take) && remaining_ == 0) state_ = State::Done;
      return take;
    }
    case Framing::Chunked:
      break;
  }
  // Steps through Size, Data, DataEnd and Size again until a zero size leads to Trailer. "5",
  // "hello", an empty line, "0" and an empty line, each with its line end, deliver five bytes and
  // reach Done.
  std::size_t used = 0;
  while (used < size && state_ == State::Body) {
    const char* p = data + used;
    const std::size_t left = size - used;
    if (chunk_ == ChunkStep::Data) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, remaining_));
      remaining_ -= take;
      used += take;
      if (!Deliver(p, take)) break;
      if (remaining_ == 0) chunk_ = ChunkStep::DataEnd;
      continue;
    }
    // The other steps read a line.
    const void* lf = std::memchr(p, '\n', left);
    // Without a line feed the whole rest is a partial line; it is kept in line_ and completed by a
    // later call.
    const std::size_t lineBytes = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : left;
    // After chunk data only a CR may stand before the line feed, hence a limit of 1. The limits
    // are checked before appending, so line_ cannot grow past them.
    const std::size_t limit = chunk_ == ChunkStep::DataEnd ? 1 : chunk_ == ChunkStep::Size ? limits_.maxChunkLine : limits_.maxHead;
    if (line_.size() + lineBytes > limit) {
      Fail(chunk_ == ChunkStep::DataEnd ? "chunk data not followed by a line end"
           : chunk_ == ChunkStep::Size  ? "chunk-size line too long"
                                        : "reply trailers too large");
      break;
    }
    line_.append(p, lineBytes);
    used += lineBytes;
    if (!lf) break;
    ++used;  // the line feed
    std::string_view line(line_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (chunk_ == ChunkStep::DataEnd) {
      if (!line.empty()) {
        Fail("chunk data not followed by a line end");
        break;
      }
      chunk_ = ChunkStep::Size;
    } else if (chunk_ == ChunkStep::Size) {
      // Anything after a semicolon is an extension and is ignored: "1A;x=y" is a chunk of 26
      // bytes.
      const std::string_view digits = TrimSpaces(line.substr(0, line.find(';')));
      // Fifteen hex digits stay below 2 to the 60th, so the conversion cannot overflow.
      if (digits.empty() || digits.size() > 15 ||
          !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
        Fail("malformed chunk size in the reply");
        break;
      }
      remaining_ = std::stoull(std::string(digits), nullptr, 16);
      chunk_ = remaining_ == 0 ? ChunkStep::Trailer : ChunkStep::Data;
    } else {  // Trailer
      // Adds up all trailer lines with their line feeds, so many short ones meet the same limit as
      // a long one. Trailers are read past and do not enter headers_.
      trailerBytes_ += line_.size() + 1;
      if (line.empty()) {
        state_ = State::Done;
      } else if (trailerBytes_ > limits_.maxHead) {
        Fail("reply trailers too large");
        break;
      }
    }
    // The next line is appended to line_, so what was just parsed must go first.
    line_.clear();
  }
  return used;
}

// Does nothing when the reply is already Done, Failed or Stopped, so it may be called at any
// close.
void ReplyReader::End() {
  if (state_ == State::Body && framing_ == Framing::UntilClose) {
    state_ = State::Done;
    keepAlive_ = false;
    return;
  }
  if (state_ == State::Head) {
    // received_ also counts interim replies, so a close after "100 Continue" is reported as one
    // inside the head.
    Fail(received_ == 0 ? "the server closed the connection without replying"
                        : "the connection closed inside the reply head");
  } else if (state_ == State::Body) {
    if (framing_ == Framing::Length) {
      // The length is set whenever framing is Length, so it can be read without a test.
      Fail("the connection closed after " + std::to_string(bodyBytes_) + " of " +
           std::to_string(*contentLength_) + " body bytes");
    } else {
      Fail("the connection closed inside a chunked body (after " + std::to_string(bodyBytes_) + " bytes)");
    }
  }
}

}  // namespace engine::http
