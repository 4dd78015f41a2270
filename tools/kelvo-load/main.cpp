// kelvo-load: drives a kelvo-server (or the front before several) with the game's signed
// requests and reports what it saw, then checks that every acknowledged write is in the
// database.
//   kelvo-load --url http://127.0.0.1:8765 [--connections N] [--seconds S] [--pause MS] [--slow N]
//              [--settings FILE] [--db FILE|postgresql://...] [--json]
// Each connection is one player on a kept-alive connection: a new user first, then a mix of
// login logs, ticket logs, level scores, ranking lists, tournament information and
// tournament scores, one request after the other. Slow clients (--slow) each hold a
// connection open by sending a byte every 2 s, and open a new one whenever the server closes
// theirs. Only 127.0.0.1 and other loopback addresses are accepted as targets.

#include <utility>  // before Boost.Asio: its awaitable.hpp uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "engine/cli/Options.h"
#include "game/base/DeploySettings.h"
#include "server/kelvo-server/GameServer.h"
#include "server/kelvo-server/Storage.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using nlohmann::json;
using namespace kelvo::server;

namespace {

struct Acked {  // writes the server acknowledged, to look for afterwards
  std::set<std::int64_t> users;
  std::map<std::int64_t, int> logins;                       // uid -> acknowledged login logs
  std::set<std::pair<std::int64_t, std::string>> tickets;  // (uid, tick)
  std::map<std::int64_t, std::int64_t> score4;              // uid -> best acknowledged
  std::set<std::pair<std::int64_t, std::int64_t>> entries;  // (keyno, uid)
};

struct Slow {  // a request answered after more than 100 ms
  double at;      // seconds into the run when it was sent
  double ms;
  bool first;     // the first request on its connection
};

struct Stats {
  std::vector<double> ms;  // latency of every answered request
  std::vector<Slow> slow;
  std::map<std::string, int> errors;
  std::int64_t requests = 0;
  Acked acked;
  void Merge(Stats& o) {
    ms.insert(ms.end(), o.ms.begin(), o.ms.end());
    slow.insert(slow.end(), o.slow.begin(), o.slow.end());
    for (auto& [k, v] : o.errors) errors[k] += v;
    requests += o.requests;
    acked.users.insert(o.acked.users.begin(), o.acked.users.end());
    for (auto& [k, v] : o.acked.logins) acked.logins[k] += v;
    acked.tickets.insert(o.acked.tickets.begin(), o.acked.tickets.end());
    for (auto& [k, v] : o.acked.score4) acked.score4[k] = std::max(acked.score4[k], v);
    acked.entries.insert(o.acked.entries.begin(), o.acked.entries.end());
  }
};

struct Run {
  tcp::endpoint target;
  std::string host, apiPath;
  kelvo::DeploySettings settings;
  Clock::time_point start, end;
  std::mutex mu;
  Stats total;
  std::atomic<int> slowReconnects{0};
  std::atomic<std::int64_t> tick{638700000000000000};
  std::chrono::milliseconds pause{0};  // between one player's requests: 0 flat out
};

struct Call {
  std::string endpoint;
  FormFields fields;
};

// The reply object of an answered request; null (and an error noted) when it was refused.
json Reply(int status, const std::string& body, const std::string& endpoint, Stats& st) {
  if (status != 200) {
    ++st.errors["HTTP " + std::to_string(status)];
    return json();
  }
  json j = json::parse(body, nullptr, false);
  const int errcd = j.is_object() ? j.value("errcd", -1) : -1;
  if (errcd != 0) {
    ++st.errors[endpoint + " errcd " + std::to_string(errcd)];
    return json();
  }
  return j;
}

// Prepares the signed request (outside the coroutine, see NextCall).
http::request<http::string_body> Prepare(Run& run, const Call& c) {
  http::request<http::string_body> req{http::verb::post, run.apiPath + c.endpoint, 11};
  req.set(http::field::host, run.host);
  req.set(http::field::content_type, "application/x-www-form-urlencoded");
  req.keep_alive(true);
  req.body() = EncodeForm(SignFields(c.fields, run.settings, NewNonce()));
  req.prepare_payload();
  return req;
}

net::awaitable<json> Send(Run& run, beast::tcp_stream& stream, beast::flat_buffer& buf, Stats& st, const Call& c,
                          bool first) {
  http::request<http::string_body> req = Prepare(run, c);
  const auto t0 = Clock::now();
  stream.expires_after(std::chrono::seconds(30));
  co_await http::async_write(stream, req, net::use_awaitable);
  http::response<http::string_body> res;
  co_await http::async_read(stream, buf, res, net::use_awaitable);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  st.ms.push_back(ms);
  if (ms > 100) st.slow.push_back({std::chrono::duration<double>(t0 - run.start).count(), ms, first});
  ++st.requests;
  const bool keep = res.keep_alive();
  json j = Reply(res.result_int(), res.body(), c.endpoint, st);
  if (!keep) throw beast::system_error(beast::error_code(net::error::connection_reset));
  co_return j;
}

// What one player knows between requests.
struct PlayerState {
  std::mt19937 rng;
  std::string uid;
  std::int64_t keyno = 0, best = 0;
  enum Kind { kFirstUser, kUser, kLogin, kTicket, kScore, kList, kInfo, kEntry } kind = kFirstUser;
  std::string tick;
};

// The next request of the mix (kept out of the coroutine: GCC 12 mishandles braced lists of
// string literals inside one).
Call NextCall(Run& run, PlayerState& p) {
  using K = PlayerState::Kind;
  if (p.uid.empty()) {
    p.kind = K::kFirstUser;
    return {"newuid.php", {{"os", "Linux"}, {"dvname", "load"}, {"lang_jp", "2"}}};
  }
  const int pick = static_cast<int>(p.rng() % 100);
  if (pick < 5) {
    p.kind = K::kUser;
    return {"newuid.php", {{"os", "Linux"}, {"dvname", "load"}, {"lang_jp", "1"}}};
  }
  if (pick < 25) {
    p.kind = K::kLogin;
    return {"loginlog.php", {{"diu", p.uid}, {"play_cnt", "3"}, {"ticket", "5"}, {"level_clear", "12"}, {"stars", "30"}}};
  }
  if (pick < 30) {
    p.kind = K::kTicket;
    p.tick = std::to_string(run.tick++);
    return {"ticketlog.php", {{"diu", p.uid}, {"k", "2"}, {"ti", p.tick}, {"ap", "1"}, {"af", "0"}}};
  }
  if (pick < 50) {
    p.kind = K::kScore;
    p.best += 1 + static_cast<std::int64_t>(p.rng() % 50);
    return {"entryrank4.php", {{"diu", p.uid}, {"score", std::to_string(p.best / 10)}, {"score4", std::to_string(p.best)}}};
  }
  if (pick < 70) {
    p.kind = K::kList;
    return {"getranklist4.php", {{"diu", p.rng() % 2 ? p.uid : "0"}, {"limit", "100"}}};
  }
  if (pick < 85 || p.keyno == 0) {
    p.kind = K::kInfo;
    return {"gettminfo_4_4.php", {{"jp", "2"}, {"versionstr", "4.4.0"}}};
  }
  p.kind = K::kEntry;
  const int strk = 1 + static_cast<int>(p.rng() % 9);
  return {"entrytm_4_4.php",
          {{"jp", "2"}, {"keyno", std::to_string(p.keyno)}, {"diu", p.uid}, {"strk", std::to_string(strk)},
           {"total", std::to_string(strk + 5)}, {"ballid", "1"}, {"cntreset", "0"}, {"cntstart", "1"}, {"cntredo", "0"}}};
}

// Notes what an answered request wrote (null reply: refused, nothing to note).
void Noted(PlayerState& p, const json& r, Stats& st) {
  using K = PlayerState::Kind;
  if (r.is_null()) return;
  const std::int64_t u = p.uid.empty() ? 0 : std::stoll(p.uid);
  switch (p.kind) {
    case K::kFirstUser:
      p.uid = r.value("userid", "");
      st.acked.users.insert(std::stoll(p.uid));
      break;
    case K::kUser:
      st.acked.users.insert(std::stoll(r.value("userid", "0")));
      break;
    case K::kLogin:
      ++st.acked.logins[u];
      break;
    case K::kTicket:
      st.acked.tickets.insert({u, p.tick});
      break;
    case K::kScore:
      st.acked.score4[u] = std::max(st.acked.score4[u], p.best);
      break;
    case K::kInfo:
      if (r.contains("resultcsv") && !r["resultcsv"].empty()) {
        const std::string row = r["resultcsv"][0];
        p.keyno = std::stoll(row.substr(0, row.find(',')));
      }
      break;
    case K::kEntry:
      st.acked.entries.insert({p.keyno, u});
      break;
    case K::kList:
      break;
  }
}

void Failed(Stats& st, const std::string& what) { ++st.errors["connection: " + what]; }

// One player on one kept-alive connection (a new one after an error) until the end.
net::awaitable<void> Player(Run& run, int index) {
  Stats st;
  PlayerState p;
  p.rng.seed(static_cast<unsigned>(index * 7919 + 1));
  if (run.pause.count() > 0) {
    // Players arrive over the first pause, not all in the same instant.
    net::steady_timer arrive(co_await net::this_coro::executor);
    arrive.expires_after(std::chrono::milliseconds(p.rng() % (run.pause.count() + 1)));
    co_await arrive.async_wait(net::use_awaitable);
  }
  while (Clock::now() < run.end) {
    beast::tcp_stream stream(co_await net::this_coro::executor);
    beast::flat_buffer buf;
    try {
      stream.expires_after(std::chrono::seconds(10));
      co_await stream.async_connect(run.target, net::use_awaitable);
      stream.socket().set_option(tcp::no_delay(true));
      net::steady_timer timer(co_await net::this_coro::executor);
      bool first = true;
      while (Clock::now() < run.end) {
        const Call c = NextCall(run, p);
        const json r = co_await Send(run, stream, buf, st, c, first);
        first = false;
        Noted(p, r, st);
        if (run.pause.count() > 0) {
          // A player's pace: the pause varies from half to one and a half times the setting.
          timer.expires_after(run.pause / 2 + std::chrono::milliseconds(p.rng() % (run.pause.count() + 1)));
          co_await timer.async_wait(net::use_awaitable);
        }
      }
    } catch (const std::exception& e) {
      if (Clock::now() < run.end) Failed(st, e.what());
    }
  }
  std::lock_guard lock(run.mu);
  run.total.Merge(st);
}

std::string SlowHead(const Run& run) {
  return "POST " + run.apiPath + "checkalive.php HTTP/1.1\r\nHost: " + run.host +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n";
}

// A client that never finishes its request: a byte every 2 s.
net::awaitable<void> SlowClient(Run& run) {
  net::steady_timer timer(co_await net::this_coro::executor);
  while (Clock::now() < run.end) {
    tcp::socket sock(co_await net::this_coro::executor);
    try {
      co_await sock.async_connect(run.target, net::use_awaitable);
      const std::string head = SlowHead(run);
      for (std::size_t i = 0; i < head.size() && Clock::now() < run.end; ++i) {
        co_await net::async_write(sock, net::buffer(&head[i], 1), net::use_awaitable);
        timer.expires_after(std::chrono::seconds(2));
        co_await timer.async_wait(net::use_awaitable);
      }
    } catch (const std::exception&) {
    }
    if (Clock::now() < run.end) ++run.slowReconnects;
  }
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// Acknowledged writes missing from the database.
std::int64_t LostWrites(const std::string& location, const Acked& a) {
  auto storage = OpenStorage(location, 1);
  auto db = storage->Acquire();
  std::int64_t lost = 0;
  for (auto uid : a.users) lost += db->QueryInt("SELECT COUNT(*) FROM users WHERE uid = ?", {uid}) == 1 ? 0 : 1;
  for (auto& [uid, n] : a.logins) {
    lost += std::max<std::int64_t>(0, n - db->QueryInt("SELECT COUNT(*) FROM logins WHERE uid = ?", {uid}));
  }
  for (auto& [uid, tick] : a.tickets) {
    lost += db->QueryInt("SELECT COUNT(*) FROM ticket_logs WHERE uid = ? AND tick = ?", {uid, tick}) == 1 ? 0 : 1;
  }
  for (auto& [uid, s] : a.score4) lost += db->QueryInt("SELECT score4 FROM rank4 WHERE uid = ?", {uid}, -1) >= s ? 0 : 1;
  for (auto& [k, uid] : a.entries) {
    lost += db->QueryInt("SELECT COUNT(*) FROM tm_entries WHERE keyno = ? AND uid = ?", {k, uid}) == 1 ? 0 : 1;
  }
  return lost;
}

}  // namespace

int main(int argc, char** argv) {
  engine::cli::App app{"Load test for kelvo-server: signed requests of the game's mix, latency, errors, lost writes"};
  std::string url = "http://127.0.0.1:8765", settingsFile, dbLocation;
  int connections = 100, slow = 0, threads = 4;
  double seconds = 10;
  bool asJson = false;
  app.add_option("--url", url, "server or front to load (loopback only)")->capture_default_str();
  app.add_option("--connections", connections, "players, each on its own kept-alive connection")->capture_default_str();
  app.add_option("--seconds", seconds, "how long to run")->capture_default_str();
  int pauseMs = 0;
  app.add_option("--pause", pauseMs, "milliseconds a player waits between requests (about; 0: flat out)")
      ->capture_default_str();
  app.add_option("--slow", slow, "slow clients held open throughout")->capture_default_str();
  app.add_option("--threads", threads, "client threads")->capture_default_str();
  app.add_option("--settings", settingsFile, "deploy settings with the signing strings (default the shipped ones)");
  app.add_option("--db", dbLocation, "the server's database, to check that acknowledged writes are there");
  app.add_flag("--json", asJson, "print the result as one JSON object");
  if (auto code = app.parse(argc, argv)) return *code;
  if (connections < 1 || connections > 5000 || slow < 0 || slow > 5000 || seconds <= 0 || seconds > 600) {
    std::cerr << "kelvo-load: connections 1..5000, slow 0..5000, seconds up to 600\n";
    return 2;
  }

  Run run;
  run.pause = std::chrono::milliseconds(std::max(0, pauseMs));
  std::string error;
  auto settings = kelvo::DeploySettings::Load(settingsFile, {}, &error);
  if (!settings) {
    std::cerr << "kelvo-load: " << error << "\n";
    return 2;
  }
  run.settings = *settings;
  run.apiPath = UrlPath(run.settings.appServerURL);
  // http://host:port
  const auto scheme = url.find("://");
  std::string hostport = url.substr(scheme == std::string::npos ? 0 : scheme + 3);
  hostport = hostport.substr(0, hostport.find('/'));
  const auto colon = hostport.rfind(':');
  run.host = hostport;
  beast::error_code ec;
  const auto address = net::ip::make_address(hostport.substr(0, colon), ec);
  if (ec || !address.is_loopback() || colon == std::string::npos) {
    std::cerr << "kelvo-load: --url must be http://<loopback address>:<port>\n";
    return 2;
  }
  run.target = tcp::endpoint(address, static_cast<unsigned short>(std::stoi(hostport.substr(colon + 1))));

  net::io_context ioc(threads);
  const auto start = Clock::now();
  run.start = start;
  run.end = start + std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
  for (int i = 0; i < slow; ++i) net::co_spawn(net::make_strand(ioc), SlowClient(run), net::detached);
  for (int i = 0; i < connections; ++i) net::co_spawn(net::make_strand(ioc), Player(run, i), net::detached);
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back([&] { ioc.run(); });
  for (auto& t : pool) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  Stats& s = run.total;
  std::int64_t errors = 0;
  for (auto& [k, v] : s.errors) errors += v;
  std::int64_t lost = -1, boardRows = -1;
  if (!dbLocation.empty()) {
    lost = LostWrites(dbLocation, s.acked);
    // The level board's size afterwards: its ranking lists count and skip rows of it, so their
    // cost grows with it from run to run on the same database.
    boardRows = OpenStorage(dbLocation, 1)->Acquire()->QueryInt("SELECT COUNT(*) FROM rank4", {});
  }
  std::vector<double> ms = s.ms;
  // Where the slow answers were: on new connections (the connection's setup) or kept-alive
  // ones, and in which tenths of a second of the run (a stall of the whole server shows as one
  // window with many of them).
  std::int64_t slowFirst = 0;
  std::map<std::int64_t, int> slowAt;
  for (const Slow& w : s.slow) {
    slowFirst += w.first ? 1 : 0;
    ++slowAt[static_cast<std::int64_t>(w.at * 10)];
  }
  std::vector<std::pair<int, std::int64_t>> worst;
  for (auto& [tenth, n] : slowAt) worst.push_back({n, tenth});
  std::sort(worst.rbegin(), worst.rend());
  json worstAt = json::array();
  for (std::size_t i = 0; i < worst.size() && i < 3; ++i) {
    worstAt.push_back({{"at_s", static_cast<double>(worst[i].second) / 10}, {"count", worst[i].first}});
  }
  json out = {{"connections", connections},
              {"pause_ms", pauseMs},
              {"slow", slow},
              {"seconds", std::round(elapsed * 10) / 10},
              {"requests", s.requests},
              {"rps", std::round(static_cast<double>(s.requests) / elapsed)},
              {"p50_ms", std::round(Percentile(ms, 0.50) * 100) / 100},
              {"p99_ms", std::round(Percentile(ms, 0.99) * 100) / 100},
              {"max_ms", ms.empty() ? 0.0 : std::round(*std::max_element(ms.begin(), ms.end()) * 100) / 100},
              {"errors", errors},
              {"lost_writes", lost},
              {"board_rows", boardRows},
              {"slow_reconnects", run.slowReconnects.load()},
              {"over_100ms", {{"count", s.slow.size()}, {"first_on_connection", slowFirst}, {"busiest", worstAt}}}};
  if (asJson) {
    std::cout << out.dump() << "\n";
  } else {
    std::cout << "requests " << s.requests << " in " << out["seconds"] << " s: " << out["rps"] << " requests/s\n"
              << "latency p50 " << out["p50_ms"] << " ms, p99 " << out["p99_ms"] << " ms, max " << out["max_ms"] << " ms\n"
              << "errors " << errors << ", lost writes " << (lost < 0 ? std::string("not checked (no --db)") : std::to_string(lost))
              << ", level board " << boardRows << " rows, slow clients " << slow << " (reconnected " << run.slowReconnects << " times)\n"
              << "answers over 100 ms: " << s.slow.size() << " (" << slowFirst << " the first on their connection)\n";
    for (auto& [k, v] : s.errors) std::cout << "  " << v << " x " << k << "\n";
  }
  return errors == 0 && lost <= 0 ? 0 : 1;
}
