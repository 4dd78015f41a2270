#pragma once
// What the application frame and the services above the lower folders offer them while they
// exist: the application manager (messages, text, fonts, analytics, its service slots), the
// data service (server address, language) and the identity service. The owner fills its entries
// when it starts and empties them when it goes, so an empty entry means "not there" and the
// caller falls back as it would without the service. The lower folders (audio, data, net, ads,
// ui) reach the frame only through here; they never include the folders above them.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Component;
}

namespace kelvo {

struct FontAsset;
class LanguageManager;

struct AppFrame {
  // --- The application manager.
  std::function<void(const std::string& message)> ShowCommonMessageDialog;
  std::function<std::string(const std::string& key)> GetLocalizedStr;
  std::function<const FontAsset*(const std::string& ptnKey)> GetFontByPtnKey;
  std::function<void()> DestroyAudioSourceForCourse;
  std::function<void(const std::string& currency, long long amount)> LogEventEarnVirtualCurrency;
  std::function<void(const std::string& currency, long long amount, int32_t kind)> LogEventSpendVirtualCurrency;
  // Its service slots (null while empty).
  std::function<engine::Component*()> webConfig;
  std::function<engine::Component*()> webRequest;
  std::function<engine::Component*()> umpManager;
  std::function<LanguageManager*()> languageManager;
  // Offers a request service to the empty `webRequest` slot of the manager on `owner`.
  std::function<void(engine::Component* owner, engine::Component* request)> OfferWebRequest;

  // --- The data service.
  std::function<std::string()> appServerURL;
  std::function<void(const std::string&)> SetAppServerURL;
  std::function<int()> flagLanguage;

  // --- The identity service.
  std::function<void()> CreateUserIDorSendLoginLog;
  // Asks the server whether it answers; `alive` is false without a reply, on an error reply or
  // while the device has no user id.
  std::function<void(std::function<void(bool alive)> done)> CheckAliveServer;

  static AppFrame& Get();
};

}  // namespace kelvo
