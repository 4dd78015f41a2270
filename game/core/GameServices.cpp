/*
 * Forwards calls to whichever services still exist: each method looks its handle up again at the
 * moment of the call, so a missing service costs a null test and nothing else.
 */
#include "game/core/GameServices.h"

#include "game/ads/AdsManager.h"
#include "game/core/AppManager.h"
#include "game/data/DataManager.h"

namespace kelvo {

GameServices GameServices::Running() {
  // Filled by position, so this order has to match the order of the fields in the struct: app,
  // data, ads, sound.
  return {AppManager::Instance, DataManager::Instance, AdsManager::Instance, SoundManager::Instance};
}

void GameServices::PlaySE(SEID id) const {
  if (SoundManager* s = sound.Get()) s->PlaySE(id);
}

void GameServices::ShowBanner() const {
  if (AdsManager* a = ads.Get()) a->ShowBanner();
}

void GameServices::HideBanner() const {
  if (AdsManager* a = ads.Get()) a->HideBanner();
}

std::string GameServices::Text(const std::string& key) const {
  const AppManager* a = app.Get();
  return a ? a->GetLocalizedStr(key) : key;
}

void GameServices::ShowMessage(const std::string& message, bool isError) const {
  if (AppManager* a = app.Get()) a->ShowCommonMessageDialog(message, isError);
}

void GameServices::LogEventLevelStart(int level) const {
  if (AppManager* a = app.Get()) a->LogEventLevelStart(level);
}

}  // namespace kelvo
