// The request path: the reference server's cost per signed request (in-process, no socket),
// and a whole signed round trip through the engine's HTTP client over loopback.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "engine/net/HttpClient.h"
#include "game/base/DeploySettings.h"
#include "server/kelvo-server/GameServer.h"

namespace {

namespace fs = std::filesystem;

// Runs a game server on a temporary data folder, with one registered user, for both benchmarks.
// The server and the signing code share one copy of the deploy settings, so the signatures made
// here are built from the settings the server was given.
struct BenchServer {
  BenchServer() {
    dir = fs::temp_directory_path() / ("kelvo-bench-net-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, so the run starts with an
    // empty data folder.
    fs::remove_all(dir);
    kelvo::server::ServerOptions opt;
    opt.port = 0;
    opt.dataDir = dir.string();
    opt.settings = kelvo::DeploySettings::Current();
    // Must be set before the first Body() call below, which signs with it.
    settings = opt.settings;
    server = std::make_unique<kelvo::server::GameServer>(opt);
    server->Start();
    auto r = server->HandleApi("newuid.php", Body({{"os", "bench"}, {"dvname", "bench"}, {"lang_jp", "0"}}));
    // Falls back to "1" when the reply carries no userid.
    uid = r.value("userid", std::string("1"));
  }
  ~BenchServer() {
    // The client goes down before the server it talks to, and the server before the folder it was
    // given for its data.
    engine::HttpClient::Instance().Shutdown();
    server.reset();
    fs::remove_all(dir);
  }
  std::string Body(kelvo::server::FormFields f) const {
    return kelvo::server::EncodeForm(kelvo::server::SignFields(std::move(f), settings, kelvo::server::NewNonce()));
  }
  fs::path dir;
  kelvo::DeploySettings settings;
  std::unique_ptr<kelvo::server::GameServer> server;
  std::string uid;
};

void BM_ServerSignedRequest(benchmark::State& state) {
  BenchServer s;
  for (auto _ : state) {
    // Signing is kept out of the measured time; each request gets its own nonce.
    state.PauseTiming();
    const std::string body = s.Body({{"diu", s.uid}, {"score", "3000"}, {"score4", "30000"}});
    state.ResumeTiming();
    auto r = s.server->HandleApi("entryrank4.php", body);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ServerSignedRequest)->Unit(benchmark::kMicrosecond);

void BM_LoopbackRoundTrip(benchmark::State& state) {
  BenchServer s;
  auto& http = engine::HttpClient::Instance();
  const std::string url = s.server->ApiURL() + "getrank4.php";
  for (auto _ : state) {
    // Here signing counts, since the whole round trip is measured.
    auto fields = kelvo::server::SignFields({{"diu", s.uid}}, s.settings, kelvo::server::NewNonce());
    bool done = false;
    http.PostForm(url, engine::HttpFields(fields.begin(), fields.end()), std::chrono::seconds(6),
                  [&](const engine::HttpResponse& r) { done = r.ok(); });
    while (!done) {
      http.WaitForCompletion(std::chrono::milliseconds(50));
      http.Poll();
    }
  }
}
BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
