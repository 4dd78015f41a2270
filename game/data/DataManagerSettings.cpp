// DataManager: settings and counters, one key each in the encrypted preference store, and the
// in-memory retry counter.
#include <array>

#include "engine/base/Log.h"
#include "engine/crypto/Random.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Device.h"
#include "engine/store/PreferenceStore.h"
#include "game/base/DeploySettings.h"
#include "game/data/DataManager.h"
#include "game/data/SettingsStore.h"

namespace kelvo {
namespace {

// Holds the player's settings and counters as members of DataManager and mirrors them under one
// key each in the preference store behind store_. Start-up reads them in two steps, because
// LoadSettingsAfterRecord needs the loaded player record, while the URL, the counters and the
// record's password do not. Afterwards the members are what the game reads, and each setter
// changes the member and writes its key in the same call. The rest works out the dates of the
// reward panels, refills the daily free tickets, counts retries in memory only and compares the ad
// removal time with the clock.
constexpr const char* kKeyAppSVURL = "KeyAppSVURL";
constexpr const char* kKeyUserID = "KeyUserID";
constexpr const char* kKeyPlayCnt = "KeyPlayCnt";
constexpr const char* kKeySEVolume = "KeySEVolume";
constexpr const char* kKeyBGMVolume = "KeyBGMVolume";
constexpr const char* kKeyAdsRewardOn = "KeyAdsRewardOn";
constexpr const char* kKeyBannerCount = "KeyBannerCount";
constexpr const char* kKeyInsteCount = "KeyInsteCount";
constexpr const char* kKeyHasVideoReward = "KeyHasVideoReward";
constexpr const char* kCountAdBanner = "CountAdBanner";
constexpr const char* kCountAdRect = "CountAdRect";
constexpr const char* kCountAdInste = "CountAdInste";
constexpr const char* kCountAdReward = "CountAdReward";
constexpr const char* kKeyStoreReview = "KeyStoreReview";
constexpr const char* kKeyPDataWP = "KeyPDataWP";
constexpr const char* kKeyNoConfirmRedo = "KeyNoConfirmRedo";
constexpr const char* kKeyRedoButtonHide = "KeyRedoButtonHide";
constexpr const char* kKeyBGLowQuality = "KeyBGLowQuality";
constexpr const char* kKeyEnergySaving = "KeyEnergySaving";
constexpr const char* kKeyRec = "KeyRec";
constexpr const char* kKeyRecDisp = "KeyRecDisp";
constexpr const char* kKeyOnOffShotAdjust = "KeyOnOffShotAdjust";
constexpr const char* kKeyFlagPowerRange = "KeyFlagPowerRange";
constexpr const char* kKeySkipRwdDay = "KeySkipRwdDay";
constexpr const char* kKeyNewMarkOfCourse = "KeyNewMarkOfCourse";
constexpr const char* kKeyLanguage = "KeyLanguage";
constexpr const char* kKeyNumRewardedAdsUsed = "KeyNumRewardedAdsUsed";
constexpr const char* kRwdPanelShotSupportYMD = "RwdPanelShotSupportYMD";
constexpr const char* kRwdPanelUnlimited1SRYMD = "RwdPanelUnlimited1SRYMD";
constexpr const char* kRwdPanelSSNoThanksStep = "RwdPanelSSNoThanksStep";
constexpr const char* kRwdPanelULNoThanksStep = "RwdPanelULNoThanksStep";
constexpr const char* kRwdFreeTicketTimesLeft = "RwdFreeTicketTimesLeft";
constexpr const char* kRwdFreeTicketResetYMD = "RwdFreeTicketResetYMD";

using KT = DataManager::KeyType;
// Lists each key with the type it is stored as, which must match the Read and Write calls that use
// it. The size is written out: a 34th row does not compile until 33 is raised, and a removed row
// would leave a blank entry at the end unless it is lowered.
constexpr std::array<DataManager::KeyInfo, 33> kAllKeys = {{
    {kKeyAppSVURL, KT::String},          {kKeyUserID, KT::String},
    {kKeyPlayCnt, KT::Int},              {kKeySEVolume, KT::Float},
    {kKeyBGMVolume, KT::Float},          {kKeyAdsRewardOn, KT::Bool},
    {kKeyBannerCount, KT::Int},          {kKeyInsteCount, KT::Int},
    {kKeyHasVideoReward, KT::Bool},      {kCountAdBanner, KT::Int},
    {kCountAdRect, KT::Int},             {kCountAdInste, KT::Int},
    {kCountAdReward, KT::Int},           {kKeyStoreReview, KT::Int},
    {kKeyPDataWP, KT::String},           {kKeyNoConfirmRedo, KT::Bool},
    {kKeyRedoButtonHide, KT::Bool},      {kKeyBGLowQuality, KT::Bool},
    {kKeyEnergySaving, KT::Bool},        {kKeyRec, KT::Bool},
    {kKeyRecDisp, KT::Bool},             {kKeyOnOffShotAdjust, KT::Bool},
    {kKeyFlagPowerRange, KT::Int},       {kKeySkipRwdDay, KT::Int},
    {kKeyNewMarkOfCourse, KT::Bool},     {kKeyLanguage, KT::Int},
    {kKeyNumRewardedAdsUsed, KT::Int},   {kRwdPanelShotSupportYMD, KT::Int},
    {kRwdPanelUnlimited1SRYMD, KT::Int}, {kRwdPanelSSNoThanksStep, KT::Int},
    {kRwdPanelULNoThanksStep, KT::Int},  {kRwdFreeTicketTimesLeft, KT::Int},
    {kRwdFreeTicketResetYMD, KT::Int},
}};

}  // namespace

// The span refers to a constant table, so it stays valid for the whole run.
std::span<const DataManager::KeyInfo> DataManager::AllKeys() { return kAllKeys; }

std::string DataManager::PreferenceFilePath(const std::string& persistentFolder) {
  return SettingsStore::PreferenceFilePath(persistentFolder);
}

std::string DataManager::PreferenceKeyFilePath(const std::string& persistentFolder) {
  return SettingsStore::PreferenceKeyFilePath(persistentFolder);
}

void DataManager::OpenDefaultStore() {
  // ownedStore_ keeps the store alive and store_ is the plain pointer that all reads and writes go
  // through. Both are set together, because assigning ownedStore_ releases the store it held
  // before. folders_ must be filled in first.
  ownedStore_ = SettingsStore::OpenInFolder(folders_.persistent, folders_.syncWrites);
  store_ = ownedStore_.get();
}

// ---- store access ----------------------------------------------------------------------------

int32_t DataManager::ReadInt(const char* key, int32_t def) const { return SettingsStore(store_).ReadInt(key, def); }
// A SettingsStore is made around store_ for each access, so a change of store_ takes effect from
// the next read or write.
float DataManager::ReadFloat(const char* key, float def) const { return SettingsStore(store_).ReadFloat(key, def); }
std::string DataManager::ReadString(const char* key, const std::string& def) const {
  return SettingsStore(store_).ReadString(key, def);
}
bool DataManager::ReadBool(const char* key, bool def) const { return SettingsStore(store_).ReadBool(key, def); }
void DataManager::WriteInt(const char* key, int32_t v) { SettingsStore(store_).WriteInt(key, v); }
void DataManager::WriteFloat(const char* key, float v) { SettingsStore(store_).WriteFloat(key, v); }
void DataManager::WriteString(const char* key, const std::string& v) { SettingsStore(store_).WriteString(key, v); }

// ---- start-up ---------------------------------------------------------------------------------

void DataManager::LoadSettingsBeforeRecord() {
  // A default address set before this call is kept; the deploy settings only fill in an empty one.
  // This has to come first, as the next line uses it for a player with no stored address.
  if (DefaultAppSVURL.empty()) DefaultAppSVURL = DeploySettings::Current().appServerURL;
  AppSVURL = ReadString(kKeyAppSVURL, DefaultAppSVURL);
  UserID = ReadString(kKeyUserID, "");
  PlayCnt = ReadInt(kKeyPlayCnt, 0);
  // Counts this start. It must follow the read of PlayCnt: a stored 7 becomes 8, whereas counting
  // first would write over the stored number.
  AddPlayCnt();
  SEVolume = ReadFloat(kKeySEVolume, 0.7f);
  BGMVolume = ReadFloat(kKeyBGMVolume, 0.7f);
  AdsRewardOn = ReadBool(kKeyAdsRewardOn, true);
  BannerCount = ReadInt(kKeyBannerCount, 0);
  InsteCount = ReadInt(kKeyInsteCount, 0);
  HasVideoRwd = ReadBool(kKeyHasVideoReward, false);
  CountAdBanner = ReadInt(kCountAdBanner, 0);
  CountAdRect = ReadInt(kCountAdRect, 0);
  CountAdInste = ReadInt(kCountAdInste, 0);
  CountAdReward = ReadInt(kCountAdReward, 0);
  StoreReviewYMD = ReadInt(kKeyStoreReview, 0);
  // 0 means that no day was stored yet, so the first run records today and later runs keep that
  // day.
  if (StoreReviewYMD == 0) SetAndSaveKeyStoreReview(engine::Clock::Today().DateKey());
}

void DataManager::LoadPasswordOfRecord() {
  PDataWP = ReadString(kKeyPDataWP, "");
  // A missing key and an empty stored value are treated alike: a new GUID is made and written at
  // once, so that later starts read back the same password.
  if (PDataWP.empty()) {
    PDataWP = engine::Guid::New().ToStringN();
    WriteString(kKeyPDataWP, PDataWP);
  }
}

// Call this once playerData is loaded, because the default of NewMarkOfCourse is taken from its
// loginDays.
void DataManager::LoadSettingsAfterRecord() {
  flagNoConfirmRedo = ReadBool(kKeyNoConfirmRedo, false);
  flagRedoButtonHide = ReadBool(kKeyRedoButtonHide, false);
  flagBGLowQuality = ReadBool(kKeyBGLowQuality, true);
  flagEnergySaving = ReadBool(kKeyEnergySaving, false);
  flagRec = ReadBool(kKeyRec, false);
  flagRecDisp = ReadBool(kKeyRecDisp, true);
  // Recording always starts off; only its setters turn it on during a run.
  flagRec = false;
  flagRecDisp = false;
  onOffShotAdjust = ReadBool(kKeyOnOffShotAdjust, false);
  flagPowerRange = ReadInt(kKeyFlagPowerRange, 0);
  SkipRwdDayYYYYMMDD = ReadInt(kKeySkipRwdDay, 0);
  // A player from an earlier version (more than one login day) is shown the new course mode.
  NewMarkOfCourse = ReadBool(kKeyNewMarkOfCourse, playerData.loginDays != 1);
  FlagLanguage = ReadInt(kKeyLanguage, -1);
  // -1 means that no language was chosen. The one found from the device is not written to the
  // store, so the game goes on following the device at each start until SetAndSaveKeyLanguage
  // stores a choice.
  if (FlagLanguage == -1) FlagLanguage = LanguageFromDeviceTag(engine::SystemLanguageTag());
  NumRewardedAdsUsed = ReadInt(kKeyNumRewardedAdsUsed, 0);
  RwdPanelShotSupportYMD = ReadInt(kRwdPanelShotSupportYMD, 0);
  RwdPanelUnlimited1SRYMD = ReadInt(kRwdPanelUnlimited1SRYMD, 0);
  RwdPanelSSNoThanksStep = ReadInt(kRwdPanelSSNoThanksStep, 0);
  RwdPanelULNoThanksStep = ReadInt(kRwdPanelULNoThanksStep, 0);
  RwdFreeTicketTimesLeft = ReadInt(kRwdFreeTicketTimesLeft, 0);
  RwdFreeTicketResetYMD = ReadInt(kRwdFreeTicketResetYMD, 0);
}

int32_t DataManager::LanguageFromDeviceTag(std::string_view tag) {
  switch (engine::SystemLanguageFromTag(tag)) {
    case engine::SystemLanguage::Japanese: return kLanguageJapanese;
    case engine::SystemLanguage::French: return kLanguageFrench;
    case engine::SystemLanguage::German: return kLanguageGerman;
    case engine::SystemLanguage::Spanish: return kLanguageSpanish;
    case engine::SystemLanguage::Portuguese: return kLanguagePortuguese;
    case engine::SystemLanguage::ChineseSimplified: return kLanguageChineseSimplified;
    case engine::SystemLanguage::ChineseTraditional: return kLanguageChineseTraditional;
    case engine::SystemLanguage::Korean: return kLanguageKorean;
    // A device language without its own case falls back to English.
    default: return kLanguageEnglish;
  }
}

// ---- setters: property and key at once ------------------------------------------------------

void DataManager::SetAppSVURL(std::string url) {
  AppSVURL = std::move(url);
  // Writes the member, not the parameter, because url has already been moved from.
  WriteString(kKeyAppSVURL, AppSVURL);
}
void DataManager::SetUserID(std::string id) {
  UserID = std::move(id);
  WriteString(kKeyUserID, UserID);
}
// The increment comes before the write, so the member and the stored value are the same number
// afterwards.
void DataManager::AddPlayCnt() { WriteInt(kKeyPlayCnt, ++PlayCnt); }
// The assignment is itself the argument: the member takes the new value first and that same value
// is stored. The setters below use the same form.
void DataManager::SetAndSaveSEVolume(float v) { WriteFloat(kKeySEVolume, SEVolume = v); }
void DataManager::SetAndSaveBGMVolume(float v) { WriteFloat(kKeyBGMVolume, BGMVolume = v); }
void DataManager::SetAdsReward(bool on) { WriteBool(kKeyAdsRewardOn, AdsRewardOn = on); }
void DataManager::CountUpBannerCount() { WriteInt(kKeyBannerCount, ++BannerCount); }
void DataManager::CountUpInterstitialCount() { WriteInt(kKeyInsteCount, ++InsteCount); }
// Can only switch the flag on; nothing here sets it back to false.
void DataManager::SaveHasVideoRewardFlag() { WriteBool(kKeyHasVideoReward, HasVideoRwd = true); }
void DataManager::SetAndSaveCountAdBanner(int32_t n) { WriteInt(kCountAdBanner, CountAdBanner = n); }
void DataManager::SetAndSaveCountAdRect(int32_t n) { WriteInt(kCountAdRect, CountAdRect = n); }
void DataManager::SetAndSaveCountAdInste(int32_t n) { WriteInt(kCountAdInste, CountAdInste = n); }
void DataManager::SetAndSaveCountAdReward(int32_t n) { WriteInt(kCountAdReward, CountAdReward = n); }
void DataManager::SetAndSaveKeyStoreReview(int32_t day) { WriteInt(kKeyStoreReview, StoreReviewYMD = day); }
void DataManager::SetAndSaveKeyNoConfirmRedo(bool on) { WriteBool(kKeyNoConfirmRedo, flagNoConfirmRedo = on); }
void DataManager::SetAndSaveKeyRedoButtonHide(bool on) { WriteBool(kKeyRedoButtonHide, flagRedoButtonHide = on); }
void DataManager::SetAndSaveKeyBGLowQuality(bool on) { WriteBool(kKeyBGLowQuality, flagBGLowQuality = on); }
void DataManager::SetAndSaveKeyEnergySaving(bool on) { WriteBool(kKeyEnergySaving, flagEnergySaving = on); }
void DataManager::SetAndSaveKeyRec(bool on) { WriteBool(kKeyRec, flagRec = on); }
void DataManager::SetAndSaveKeyRecDisp(bool on) { WriteBool(kKeyRecDisp, flagRecDisp = on); }
void DataManager::SetAndSaveKeyOnOffShotAdjust(bool on) { WriteBool(kKeyOnOffShotAdjust, onOffShotAdjust = on); }
void DataManager::SetAndSaveKeyFlagPowerRange(int32_t n) { WriteInt(kKeyFlagPowerRange, flagPowerRange = n); }
void DataManager::SetAndSaveKeyNewMarkOfCourse(bool on) { WriteBool(kKeyNewMarkOfCourse, NewMarkOfCourse = on); }
void DataManager::SetAndSaveKeyLanguage(int32_t n) { WriteInt(kKeyLanguage, FlagLanguage = n); }
void DataManager::PlusAndSaveKeyNumRewardedAdsUsed() { WriteInt(kKeyNumRewardedAdsUsed, ++NumRewardedAdsUsed); }

// A reset sets the next time 12 hours ahead and starts the steps over. Otherwise the wait depends
// on how often the panel was turned down before, and the step then moves on.
void DataManager::SetAndSaveRwdPanelShotSupportYMDandStep(bool reset) {
  if (reset) {
    RwdPanelShotSupportYMD = engine::Clock::Now().AddHours(12).Key8Hour();
    RwdPanelSSNoThanksStep = 0;
  } else {
    // The date is worked out from the step before it is raised: step 0 gives 3 days and leaves
    // step 1, so the next refusal gives 7 days. Raising it first would skip the 3-day wait.
    RwdPanelShotSupportYMD = CalcNextTargetYMD(RwdPanelSSNoThanksStep);
    ++RwdPanelSSNoThanksStep;
  }
  // Date and step are written together, so that after a restart the stored step still belongs to
  // the stored date.
  WriteInt(kRwdPanelShotSupportYMD, RwdPanelShotSupportYMD);
  WriteInt(kRwdPanelSSNoThanksStep, RwdPanelSSNoThanksStep);
}

// Follows the same rule as the shot support panel but with its own date and step, so refusing one
// panel does not lengthen the wait of the other.
void DataManager::SetAndSaveRwdPanelUnlimited1SRYMDandStep(bool reset) {
  if (reset) {
    RwdPanelUnlimited1SRYMD = engine::Clock::Now().AddHours(12).Key8Hour();
    RwdPanelULNoThanksStep = 0;
  } else {
    RwdPanelUnlimited1SRYMD = CalcNextTargetYMD(RwdPanelULNoThanksStep);
    ++RwdPanelULNoThanksStep;
  }
  WriteInt(kRwdPanelUnlimited1SRYMD, RwdPanelUnlimited1SRYMD);
  WriteInt(kRwdPanelULNoThanksStep, RwdPanelULNoThanksStep);
}

// Turns the number of earlier refusals into the next date, with waits of 3, 7 and 14 days, then 1
// and 3 months. From step 5 on it stays at one year, so the step may keep growing without a limit.
// The result is a Key8Hour key, the same form that the reset branches of the callers store.
int32_t DataManager::CalcNextTargetYMD(int32_t step) {
  const engine::DateTime now = engine::Clock::Now();
  switch (step) {
    case 0: return now.AddDays(3).Key8Hour();
    case 1: return now.AddDays(7).Key8Hour();
    case 2: return now.AddDays(14).Key8Hour();
    case 3: return now.AddMonths(1).Key8Hour();
    case 4: return now.AddMonths(3).Key8Hour();
    default: return now.AddYears(1).Key8Hour();
  }
}

// More than a getter: the first call on a new day refills the tickets and stores the result.
int32_t DataManager::GetFreeTicketsTimesLeft() {
  const int32_t today = engine::Clock::Now().DateKey();
  // The default date 0 lies before any real day, so a new player gets tickets at the first call.
  // If the device clock is set back, the stored day is later than today and no refill happens
  // until the clock passes it.
  if (RwdFreeTicketResetYMD < today) {
    // Sets 3 rather than adding 3, so unused tickets do not carry over: one left from yesterday
    // still gives 3 today.
    RwdFreeTicketTimesLeft = 3;
    RwdFreeTicketResetYMD = today;
    WriteInt(kRwdFreeTicketTimesLeft, RwdFreeTicketTimesLeft);
    WriteInt(kRwdFreeTicketResetYMD, RwdFreeTicketResetYMD);
    // Without an open store the save is skipped, and a failed save is only logged; the caller gets
    // the number of tickets either way.
    if (store_) {
      if (auto saved = store_->Save(); !saved) KLOG_ERROR("data", "saving settings: {}", saved.error());
    }
  }
  return RwdFreeTicketTimesLeft;
}

// Call it only after GetFreeTicketsTimesLeft has returned more than 0. That call does the day's
// refill first, and the number is not held at zero here.
void DataManager::UsedRwdFreeTickets() { WriteInt(kRwdFreeTicketTimesLeft, --RwdFreeTicketTimesLeft); }

// ---- retry counter and names ------------------------------------------------------------------

void DataManager::CountUpRetry(int32_t level) {
  // Level 0 stands for the current hole, here and in GetRetryCount, so both must be called while
  // currentHoleNumber is the hole that is meant.
  if (level == 0) level = currentHoleNumber;
  ++dicCountRetryLevel[level];
}

int32_t DataManager::GetRetryCount(int32_t level) const {
  if (level == 0) level = currentHoleNumber;
  // Uses find rather than the index operator, so asking about a level adds no entry for it.
  auto it = dicCountRetryLevel.find(level);
  return it == dicCountRetryLevel.end() ? 1 : it->second;
}

std::string DataManager::DummyUserName(int64_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Exactly 8 base-36 digits (the lowest ones for larger ids), of which the last 6 are shown.
  uint64_t v = id < 0 ? uint64_t(0) - uint64_t(id) : uint64_t(id);
  char digits[8];
  // Fills the array from the right, lowest digit first, and always runs eight times, so small ids
  // are padded with zeros on the left.
  for (int i = 7; i >= 0; --i) {
    digits[i] = kDigits[v % 36];
    v /= 36;
  }
  // The length 6 has to be given because the array has no terminating zero.
  return "User-" + std::string(digits + 2, 6);
}

// Without player data this is false, so no ads are reported as on before the record is there.
bool DataManager::IsAdsOn() const {
  return hasPlayerData && playerData.DtRemoveAdsTime < engine::Clock::Now();
}

// Not the exact opposite of IsAdsOn: it does not look at hasPlayerData, and at the very moment the
// ad-free time ends both are false.
bool DataManager::IsAdsFree() const { return engine::Clock::Now() < playerData.DtRemoveAdsTime; }

}  // namespace kelvo
