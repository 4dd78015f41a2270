// Every endpoint of the reference server with fuzzed, correctly signed fields: the first byte
// picks the endpoint, the rest is a form body. Any outcome but a crash or an exception is fine.
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "server/kelvo-server/GameServer.h"

namespace {

const char* kEndpoints[] = {
    "newuid.php", "loginlog.php", "checkalive.php", "checkblack.php", "getgiftcode.php", "updategiftfin.php",
    "getlogindays_usedtickets.php", "entryrank4.php", "getrank4.php", "getranklist4.php", "updatelbname4.php",
    "delrank4.php", "cs_sendscore.php", "cs_entryrank.php", "cs_getrank.php", "cs_getranklist.php",
    "cs_updatelbname4.php", "cs_delrank.php", "gettminfo_4_4.php", "entrytm_4_4.php", "deletetm.php",
    "gettmprevrank.php", "gettmgiftlist.php", "updatetmgiftfin.php", "gettmpointrank.php",
    "checktmopen_4_4.php", "getaboutpt_4_4.php", "gettmcnt.php", "writetmlog.php", "getptmlist_2_6.php",
    "getptmholeinfo.php", "ticketlog.php", "goldticketlog.php", "clearnum.php", "bestshot.php",
    "getmissionlist_4_10.php"};

std::unique_ptr<kelvo::server::GameServer> g_server;
kelvo::DeploySettings g_settings;
std::int64_t g_now = 1'800'000'000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / ("kelvo-fuzz-api-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  g_settings.hashHead = "abcd";
  g_settings.hashTail = "efghijkl";
  g_settings.appServerURL = "http://127.0.0.1:1/kelvo/api/";
  g_settings.configURLBase = "http://127.0.0.1:1/ap/adorder/";
  g_settings.soundServerURL = "http://127.0.0.1:1/sound/";
  kelvo::server::ServerOptions opt;
  opt.dataDir = dir.string();
  opt.settings = g_settings;
  opt.now = [] { return g_now; };
  g_server = std::make_unique<kelvo::server::GameServer>(opt);
  g_server->HandleApi("newuid.php", kelvo::server::EncodeForm(kelvo::server::SignFields(
                                        {{"os", "a"}, {"dvname", "b"}, {"lang_jp", "1"}}, g_settings,
                                        kelvo::server::NewNonce())));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* endpoint = kEndpoints[data[0] % (sizeof kEndpoints / sizeof *kEndpoints)];
  g_now += data[0] * 3600;  // time moves: tournaments open, end and are aggregated
  auto fields = kelvo::server::ParseForm(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!fields) return 0;
  const auto body = kelvo::server::EncodeForm(kelvo::server::SignFields(*fields, g_settings, kelvo::server::NewNonce()));
  const auto reply = g_server->HandleApi(endpoint, body);
  if (!reply.is_object() || !reply.contains("errcd")) __builtin_trap();
  if (reply["errcd"] == kelvo::server::kServerError) __builtin_trap();  // an unexpected exception
  // The reply goes out as the HTTP route sends it: the text must be made (an exception here is
  // a request the server cannot answer) and read back as the same kind of JSON object.
  const std::string text = kelvo::server::GameServer::ReplyBody(reply);
  const auto again = nlohmann::json::parse(text, nullptr, false);
  if (!again.is_object() || again.value("errcd", -1) != reply.value("errcd", -2)) __builtin_trap();
  return 0;
}
