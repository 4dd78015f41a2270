#pragma once
// AppOpenAdHolder: keeps at most one loaded app-open advertisement with its load time, a
// loading flag, a showing flag and the time one was last shown (all in universal time), and
// shows it when the game returns from the background after a long enough absence.
// The advertising manager checks its gates before calling in.
#include <memory>
#include <string>

#include "engine/base/Object.h"
#include "engine/platform/DateTime.h"

namespace kelvo {

class AdNetworkAdapter;
class AdsServices;
class AppOpenAd;

class AppOpenAdHolder {
 public:
  // An advertisement older than this is not shown and is replaced by the next load.
  static constexpr int kMaxAgeHours = 4;

  AppOpenAdHolder();

  // Requests a new advertisement from `network` when none is loading, the held one is not
  // fresh, the player is not in an advertising-free period, both configured timings are set
  // and the last show lies at least the configured interval back.
  void Load(AdNetworkAdapter* network, AdsServices& services);
  void OnBackground();
  // Shows the held advertisement when the game was away long enough, it is fresh and none
  // is showing.
  void OnForeground(AdsServices& services);

  bool HasAd() const;
  bool IsAdAvailable() const;  // held and younger than kMaxAgeHours
  bool isLoading() const { return s_->isLoading; }
  bool isShowing() const { return s_->isShowing; }
  engine::DateTime loadTime() const { return s_->loadTime; }
  engine::DateTime lastShownTime() const { return s_->lastShownTime; }
  engine::DateTime backgroundTime() const { return s_->backgroundTime; }

 private:
  struct State {
    std::shared_ptr<AppOpenAd> ad;
    engine::DateTime loadTime;
    bool isLoading = false;
    bool isShowing = false;
    engine::DateTime lastShownTime = engine::DateTime::MinValue();
    engine::DateTime backgroundTime = engine::DateTime::MinValue();
    bool wentToBackground = false;
    engine::Ref<AdNetworkAdapter> network;
    AdsServices* services = nullptr;
  };
  static bool Fresh(const State& s);
  static void LoadWith(const std::shared_ptr<State>& s);
  std::shared_ptr<State> s_;
};

}  // namespace kelvo
