#pragma once
// The scenes of the tournaments: "Tournament" (the current tournament, its ranking, the
// player's result and the panels for the previous result, the season ranking, the point
// rules and the gifts) and "PastTMSelect" (the past tournaments to play again), each loaded
// over the title.
namespace engine {
class Scene;
}

namespace kelvo {

inline constexpr const char* kTournamentSceneName = "Tournament";
inline constexpr const char* kPastTMSelectSceneName = "PastTMSelect";
void BuildTournamentScene(engine::Scene& scene);
void BuildPastTMSelectScene(engine::Scene& scene);
void RegisterTournamentScenes();

}  // namespace kelvo
