#pragma once
// The application services one hole calls: the phase, world scenes, fades, scene reloads,
// localised texts, analytics, sound effects, advertisements and the play logs. Hole play
// reaches them only through these functions, so the controller's code does not change when
// a service moves or grows.
#include "game/base/GamePhase.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kelvo {

namespace hole_app {

GamePhase CurrentPhase();
void SetPhase(GamePhase phase);

void LoadWebConfig();
// Clears the fade layer that covers the screen while a hole is prepared.
void FadeInScreen(std::function<void()> done = {});
// Reloads "Game" (retry, next hole), optionally fading in by itself.
void ReloadGame(bool useFadeIn, std::function<void()> endFadeOut = {});

// World scenes: "World" + index, "WorldE" + index for the energy-saving variants.
std::string GetWorldSceneName(int holeNumber);
std::string GetWorldSceneNameEco(int holeNumber);
std::string GetWorldSceneNameWithWorldIndex(int index);
std::string GetWorldSceneNameEcoWithWorldIndex(int index);
// The first loaded scene whose name contains "World"; "" if none.
std::string CurrentLoadedWorldSceneName();
void SetActiveWorldScene();
void UnloadScene(const std::string& name);

std::string GetLocalizedStr(const std::string& key);
void LogEventLevelEnd(int level, bool success);

void PlaySE(const std::string& name);
// Starts the screen recording when the recording setting is on.
void StartRecording(std::function<void()> previewAvailable);
void StartGameMusic();

// Advertisements around a hole.
void ReportFirstGame();
void PreloadAds();
void HideBanner();
void PreloadRectangle();
// Whether an interstitial is due for a player with this many stars (and preloads it if so).
bool IsInterstitialDue(int totalStars);
// The rectangle and the interstitial: false when none was shown (closed: when the interstitial
// goes away).
bool ShowRectangle();
bool ShowInterstitial(std::function<void()> closed);
// Rewarded videos: one is loaded; one may be offered (the remote switch is on and one is
// loaded); showing one (false when none started; done tells whether it was watched to the
// end); the notice that none is ready.
bool RewardAdReady();
bool RewardAdOffered();
bool ShowRewardAd(std::function<void(bool rewarded)> done);
void ShowRewardAdNotReady();

}  // namespace hole_app
}  // namespace kelvo

#include <glm/glm.hpp>
#include <optional>
#include <vector>

namespace kelvo {

class DataManager;
struct CourseToBuild;
struct MissionData;

namespace hole_data {

// The data singleton of the running game (nullptr before the base scene made it).
DataManager* DM();

// What the hole's course builder lays out for the play selection: the current level, a
// course-mode hole (prebuilt in its course scene) or a tournament hole's own line. Nothing
// without the data service.
std::optional<CourseToBuild> CourseToBuildNow();

// Timed boosts active now.
bool HaveNoTicket();
bool HaveShotSupport();
// The mission being played (`currentMissionID`), and the mission button's text.
std::optional<MissionData> GetMissionData();
std::string GetMissionCountInfo();
// The missions on offer today (filled by the mission list).
std::vector<MissionData>& OfferedMissions();
void ClearMission();
void AddTicketFree(int count);
// Game and shot logs.
void InsertGameLog();
void InsertShotLog(int numOfRedo, int stroke, const glm::vec3& pos, float shotPower, float direction);
void UpdateGameLog(int strokes, int stars, int numOfRedo);
void DeleteShotLog();
void SendClearNumLog(int strokes);
void SendBestShotLog(int strokes);

}  // namespace hole_data
}  // namespace kelvo
