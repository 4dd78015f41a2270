// URLs, request heads and the reply reader, without sockets.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/HttpWire.h"

namespace http = engine::http;

namespace {

TEST(HttpUrl, ParsesHttpAndHttpsOnly) {
  // The defaults let a refused URL be written as just its text and false; the remaining fields are
  // compared for accepted URLs alone.
  struct Case {
    const char* text;
    bool ok;
    bool https = false;
    // The host comes out in lower case and, for an IPv6 address, without its brackets:
    // "Example.COM" gives "example.com" and "[::1]" gives "::1".
    const char* host = "";
    // Filled in from the scheme when the URL names none, 80 or 443. The rows with 0 and 65536 sit
    // just outside the accepted range on either side.
    int port = 0;
    // What goes on the request line. An empty path becomes "/", so "?q=1" turns into "/?q=1", and
    // a fragment is dropped. Bytes above ASCII are percent-encoded, while a raw space or line
    // break makes the whole URL invalid, which keeps it from adding lines to the request head.
    const char* target = "";
    // Names the port just when it differs from the scheme's default: ":8765" stays and ":80" on
    // http goes. IPv6 brackets are put back.
    const char* hostHeader = "";
  } cases[] = {
      {"http://127.0.0.1:8765/kelvo/api/login", true, false, "127.0.0.1", 8765, "/kelvo/api/login", "127.0.0.1:8765"},
      {"HTTPS://Example.COM/a?b=c#frag", true, true, "example.com", 443, "/a?b=c", "example.com"},
      {"http://example.com", true, false, "example.com", 80, "/", "example.com"},
      {"http://example.com?q=1", true, false, "example.com", 80, "/?q=1", "example.com"},
      {"http://example.com:80/x", true, false, "example.com", 80, "/x", "example.com"},
      {"http://[::1]:9000/x", true, false, "::1", 9000, "/x", "[::1]:9000"},
      {"http://h/caf\xC3\xA9", true, false, "h", 80, "/caf%C3%A9", "h"},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/hostname", false},
      {"not a url", false},
      {"http://", false},
      {"http://user:pw@host/", false},
      {"http://host:0/", false},
      {"http://host:65536/", false},
      {"http://host:8x/", false},
      {"http://ho st/", false},
      {"http://host/a b", false},
      {"http://host/a\r\nX-Injected: 1", false},
      {"http://[::1/x", false},
      {"http://h\xC3\xA9/x", false},
  };
  for (const auto& c : cases) {
    std::string error;
    auto url = http::ParseUrl(c.text, &error);
    // ASSERT stops the test on a mismatch, because url is dereferenced below for the accepted
    // rows.
    ASSERT_EQ(url.has_value(), c.ok) << c.text << " " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(url->https, c.https) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->target, c.target) << c.text;
    EXPECT_EQ(url->HostHeader(), c.hostHeader) << c.text;
  }
}

TEST(HttpUrl, LocationsResolveAgainstTheUrlThatAnswered) {
  std::string error;
  // The port, the directory and the query each matter to a row below: "next.ogg" replaces the last
  // path segment and drops "?v=2", "../" also removes "w1", and "?v=3" keeps the path and changes
  // just the query.
  const auto base = http::ParseUrl("http://a.example:81/music/w1/track.ogg?v=2", &error);
  ASSERT_TRUE(base) << error;
  struct Case {
    const char* location;
    const char* resolved;
  } cases[] = {
      {"https://cdn.example/t.ogg", "https://cdn.example/t.ogg"},
      {"//cdn.example/t.ogg", "http://cdn.example/t.ogg"},
      {"/other", "http://a.example:81/other"},
      {"next.ogg", "http://a.example:81/music/w1/next.ogg"},
      {"../w2/x.ogg?k=1", "http://a.example:81/music/w2/x.ogg?k=1"},
      {"?v=3", "http://a.example:81/music/w1/track.ogg?v=3"},
      {"  ftp://a.example/x ", "ftp://a.example/x"},
  };
  for (const auto& c : cases) {
    // Resolving trims surrounding spaces but does not judge the scheme: the ftp location comes
    // back as it is, and ParseUrl() is the step that refuses it.
    EXPECT_EQ(http::ResolveLocation(*base, c.location), c.resolved) << c.location;
  }
}

TEST(HttpRequest, HeadNamesTheHostAndTheBodyLength) {
  std::string error;
  const auto url = http::ParseUrl("http://127.0.0.1:8765/kelvo/api/x?y=1", &error);
  ASSERT_TRUE(url);
  // The length counts the body's bytes, 7 for "a=1&b=2", and the body follows the blank line
  // directly.
  EXPECT_EQ(http::BuildRequest("POST", *url, "application/x-www-form-urlencoded", "a=1&b=2"),
            "POST /kelvo/api/x?y=1 HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nAccept: */*\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\na=1&b=2");
  // With an empty content type and body, neither Content-Type nor Content-Length is written.
  EXPECT_EQ(http::BuildRequest("GET", *url, {}, {}),
            "GET /kelvo/api/x?y=1 HTTP/1.1\r\nHost: 127.0.0.1:8765\r\nAccept: */*\r\n\r\n");
}

// What a ReplyReader reported after Read() had fed it, copied out so that it can be compared once
// the reader is gone.
struct Outcome {
  http::ReplyReader::State state;
  int status = 0;
  std::string body;
  bool keepAlive = false;
  // Bytes the reader accepted, head and framing included, not just those of the body.
  std::size_t used = 0;
  std::string error;
};

// Feeds `bytes` in pieces of `step` bytes (0: all at once), then ends the connection if
// `close`.
Outcome Read(const std::string& bytes, std::size_t step, bool close, http::ReplyReader::Limits limits = {}) {
  http::ReplyReader reader(limits);
  Outcome out;
  // Set before the first Feed(), since body pieces are handed over while the bytes arrive and not
  // collected by the reader. Returning true lets it go on.
  reader.onBody = [&](std::string_view piece) {
    out.body.append(piece);
    return true;
  };
  std::size_t at = 0;
  while (at < bytes.size() && !reader.finished()) {
    // The last piece may be shorter: 20 bytes in steps of 7 are fed as 7, 7 and 6.
    const std::size_t n = step == 0 ? bytes.size() - at : std::min(step, bytes.size() - at);
    const std::size_t used = reader.Feed(bytes.data() + at, n);
    out.used += used;
    // Taking less than offered means that the reader ended inside this piece, and the rest does
    // not belong to its reply.
    if (used < n) break;
    at += n;
  }
  // End() decides what a closed connection means: a body without a length is complete at that
  // point, while one cut short of its length or last chunk has failed.
  if (close && !reader.finished()) reader.End();
  out.state = reader.state();
  out.status = reader.status();
  out.keepAlive = reader.keepAlive();
  out.error = reader.error();
  return out;
}

TEST(HttpReply, FramingsAndRefusals) {
  using S = http::ReplyReader::State;
  // Longer than the reader's default limit for a head, so the "head too large" row fails however
  // the bytes are split.
  const std::string big(70 * 1024, 'h');
  struct Case {
    const char* name;
    std::string bytes;
    bool close;  // the server closes after these bytes
    S state;
    int status;
    // For failed rows this is what had been handed over before the failure. "abcd" of 10 announced
    // bytes stays delivered, and a chunk of size 2 holding "abc" gives "ab" before the missing
    // line end is noticed.
    std::string body;
    // True just when the reply ended by its own framing and nothing spoke against reuse. It is
    // false after each failure, after a body that ran until the close, with "Connection: close",
    // and when both a length and chunked framing were given.
    bool keepAlive;
  } cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, S::Done, 200, "hello", true},
      {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", false, S::Done, 200, "hi", true},
      {"chunked with extensions and trailers",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=v\r\nhello\r\n6\r\n world\r\n0\r\nX-Sum: 1\r\n\r\n",
       false, S::Done, 200, "hello world", true},
      {"chunk sizes in any case", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\nA \r\n0123456789\r\n0\r\n\r\n",
       false, S::Done, 200, "01234567890123456789", true},
      {"until the connection ends", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end", true, S::Done, 200, "to the end", false},
      {"HTTP/1.0 without a length", "HTTP/1.0 200 OK\r\n\r\nold", true, S::Done, 200, "old", false},
      {"HTTP/1.0 keep-alive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\nx", false, S::Done, 200, "x", true},
      {"connection close with a length", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx", false, S::Done, 200, "x", false},
      {"interim replies skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok",
       false, S::Done, 201, "ok", true},
      {"no content", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", false, S::Done, 204, "", true},
      {"not modified", "HTTP/1.1 304 Not Modified\r\n\r\n", false, S::Done, 304, "", true},
      {"equal repeated lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2, 2\r\n\r\nab", false, S::Done, 200, "ab", true},
      {"both framings: chunked wins, no reuse", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nz\r\n0\r\n\r\n",
       false, S::Done, 200, "z", false},
      {"other transfer coding runs to the end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nraw", true, S::Done, 200, "raw", false},
      {"closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd", true, S::Failed, 200, "abcd", false},
      {"closed mid-chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\nabc", true, S::Failed, 200, "abc", false},
      {"closed before the last chunk's trailer end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n", true, S::Failed, 200, "", false},
      {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-Le", true, S::Failed, 0, "", false},
      {"closed before any byte", "", true, S::Failed, 0, "", false},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, S::Failed, 0, "", false},
      {"HTTP/2 preface", "HTTP/2 200\r\n\r\n", false, S::Failed, 0, "", false},
      {"status out of range", "HTTP/1.1 999 What\r\n\r\n", false, S::Failed, 999, "", false},
      {"protocol switch", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n", false, S::Failed, 101, "", false},
      {"folded header", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  continued\r\nContent-Length: 0\r\n\r\n", false, S::Failed, 200, "", false},
      {"header without a colon", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", false, S::Failed, 200, "", false},
      {"space before the colon", "HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\nx", false, S::Failed, 200, "", false},
      {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", false, S::Failed, 200, "", false},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, S::Failed, 200, "", false},
      {"absurd length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", false, S::Failed, 200, "", false},
      {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, S::Failed, 200, "", false},
      {"overlong chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFF\r\n", false, S::Failed, 200, "", false},
      {"chunk longer than announced", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", false, S::Failed, 200, "ab", false},
      {"head too large", "HTTP/1.1 200 OK\r\nX-Big: " + big + "\r\n\r\n", false, S::Failed, 0, "", false},
      {"control character in a value", std::string("HTTP/1.1 200 OK\r\nX-A: a\x01") + "b\r\nContent-Length: 0\r\n\r\n", false, S::Failed, 200, "", false},
  };
  for (const auto& c : cases) {
    // Every split of the stream gives the same result: one piece, single bytes, pieces of 7.
    for (std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      // Single bytes put a call boundary at each position, for example between CR and LF or inside
      // a chunk size, so the reader has to keep its place between calls.
      const Outcome o = Read(c.bytes, step, c.close);
      EXPECT_EQ(o.state, c.state) << c.name << " step " << step << ": " << o.error;
      // A failed row with status 0 makes no claim about the status, so it is not compared there.
      if (c.state == S::Done || c.status != 0) {
        EXPECT_EQ(o.status, c.status) << c.name << " step " << step;
      }
      EXPECT_EQ(o.body, c.body) << c.name << " step " << step;
      EXPECT_EQ(o.keepAlive, c.keepAlive) << c.name << " step " << step;
      if (c.state == S::Failed) {
        EXPECT_FALSE(o.error.empty()) << c.name;
      }
    }
  }
}

TEST(HttpReply, StopsAtTheEndOfItsReplyAndOnRequest) {
  // Bytes after a complete reply are not taken: the connection is not reused for them.
  const std::string two = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\n";
  // The first reply is 38 bytes of head and the 2 bytes "ok". All of the text is offered in one
  // call, and used must come out as 40, leaving the start of the second reply untouched.
  const Outcome o = Read(two, 0, false);
  EXPECT_EQ(o.state, http::ReplyReader::State::Done);
  EXPECT_EQ(o.used, two.find("okHTTP") + 2);

  // The head callback may refuse the reply (a redirect, a reply larger than allowed) before
  // any body byte is read, and the body callback may stop it in the middle.
  http::ReplyReader reader;
  // Returning false refuses the reply. Headers can already be read inside this callback, and their
  // names are matched without regard to case: "LOCATION" finds "Location". A reply without the
  // header would compare unequal and go on.
  reader.onHead = [&] { return reader.Header("LOCATION") != std::optional<std::string>("/next"); };
  reader.Feed(std::string_view("HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 3\r\n\r\nabc"));
  EXPECT_EQ(reader.state(), http::ReplyReader::State::Stopped);
  EXPECT_EQ(reader.status(), 302);
  EXPECT_EQ(reader.bodyBytes(), 0u);

  http::ReplyReader capped;
  std::string got;
  // The first piece makes 3 of 4 allowed bytes; the second would make 6, so it is refused as a
  // whole and got stays "abc" instead of being filled up to "abcd".
  capped.onBody = [&](std::string_view piece) {
    if (got.size() + piece.size() > 4) return false;
    got.append(piece);
    return true;
  };
  capped.Feed(std::string_view("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n"));
  EXPECT_EQ(capped.state(), http::ReplyReader::State::Stopped);
  EXPECT_EQ(got, "abc");
}

}  // namespace
