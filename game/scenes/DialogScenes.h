#pragma once
// The scenes of the selection dialogs: "LevelSelect", "BallSelect", "CoursesDialog" and the
// ranking screen "RankList", each loaded over the screen that opens it.
namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kLevelSelectSceneName = "LevelSelect";
inline constexpr const char* kBallSelectSceneName = "BallSelect";
void BuildLevelSelectScene(engine::Scene& scene);
void BuildBallSelectScene(engine::Scene& scene);
inline constexpr const char* kCoursesDialogSceneName = "CoursesDialog";
inline constexpr const char* kRankListSceneName = "RankList";
void BuildCoursesDialogScene(engine::Scene& scene);
void BuildRankListScene(engine::Scene& scene);
void RegisterDialogScenes();

}  // namespace kelvo
