#pragma once
// The scenes of the long-term progress dialogs: "MissionList", "AchievementDialog" and
// "LoginBonusDialog", each loaded over the screen that opens it.
namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kMissionListSceneName = "MissionList";
inline constexpr const char* kAchievementSceneName = "AchievementDialog";
inline constexpr const char* kLoginBonusSceneName = "LoginBonusDialog";
void BuildMissionListScene(engine::Scene& scene);
void BuildAchievementScene(engine::Scene& scene);
void BuildLoginBonusScene(engine::Scene& scene);
void RegisterProgressScenes();

}  // namespace kelvo
