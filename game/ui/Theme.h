#pragma once
// The one look of every screen: colours, font patterns, text sizes and the common measures of
// dialogs, on the 1080 x 1920 reference canvas. Screens take their colours and sizes from here
// instead of keeping their own copies, so a gold is the same gold on the title, the result
// screens and every dialog.
//
// How to use it: include this header and write `theme::kGold`, `theme::kFontBold`,
// `theme::kTextBody` (or `using namespace kelvo::theme;` inside a builder's anonymous
// namespace). A colour that only one picture uses (a flag's red, a world's grass) may stay
// where it is drawn; anything a player sees on two screens belongs here.
#include <glm/glm.hpp>

namespace kelvo::theme {

// ---- colours ---------------------------------------------------------------------------------
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kInk{0.1f, 0.12f, 0.2f, 1.0f};        // text on light panels
inline constexpr glm::vec4 kMuted{0.42f, 0.46f, 0.56f, 1.0f};    // secondary text, notes
inline constexpr glm::vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};       // tickets, stars, rewards
inline constexpr glm::vec4 kOrange{0.99f, 0.55f, 0.1f, 1.0f};    // the main action (Play, Next)
inline constexpr glm::vec4 kBlue{0.16f, 0.55f, 0.95f, 1.0f};     // ordinary buttons
inline constexpr glm::vec4 kHeader{0.13f, 0.42f, 0.86f, 1.0f};   // a dialog's title band
inline constexpr glm::vec4 kGreen{0.2f, 0.72f, 0.38f, 1.0f};     // yes, shop, open
inline constexpr glm::vec4 kRed{0.93f, 0.3f, 0.32f, 1.0f};       // close, erase, warnings
inline constexpr glm::vec4 kSlate{0.35f, 0.42f, 0.55f, 1.0f};    // no, back, quiet buttons
inline constexpr glm::vec4 kPanel{0.95f, 0.96f, 0.99f, 1.0f};    // a dialog's panel
inline constexpr glm::vec4 kPanelRow{0.88f, 0.9f, 0.95f, 1.0f};  // rows and wells inside a panel
inline constexpr glm::vec4 kShade{0.02f, 0.05f, 0.14f, 0.62f};   // the dim behind a dialog
inline constexpr glm::vec4 kHud{0.04f, 0.07f, 0.16f, 0.55f};     // bars over the 3D view
inline constexpr glm::vec4 kPanelDark{0.06f, 0.1f, 0.22f, 0.97f};  // panels over a hole (result screens)
inline constexpr glm::vec4 kTextOutline{0.0f, 0.0f, 0.0f, 0.45f};

// ---- font patterns (LanguageManager keys; each language has its own font for them) ------------
inline constexpr const char* kFontRegular = "NotoSansRegular";
inline constexpr const char* kFontBold = "NotoSansBold";
inline constexpr const char* kFontLogo = "BoldStrkShadow";

// ---- text sizes (reference canvas units) ---------------------------------------------------------
inline constexpr int kTextTitle = 60;    // a dialog's title
inline constexpr int kTextButton = 48;   // a button's caption
inline constexpr int kTextBody = 40;     // messages and rows
inline constexpr int kTextCaption = 34;  // captions under pictures, small buttons
inline constexpr int kTextNote = 28;     // notes and fine print

// ---- dialog measures --------------------------------------------------------------------------------
inline constexpr float kDialogWidth = 960.0f;      // the usual panel width (fits 1080 with margins)
inline constexpr float kTitleBandHeight = 124.0f;
inline constexpr float kCloseButtonSize = 100.0f;
inline constexpr float kButtonHeight = 120.0f;     // a full-width button in a panel
inline constexpr float kRowHeight = 110.0f;        // a settings row, a list row
inline constexpr float kPanelMargin = 40.0f;       // from a panel's edge to its content

// ---- panel animation (the confirm and choice panels inside a dialog) --------------------------------
inline constexpr float kPanelFadeSeconds = 0.3f;
inline constexpr float kPanelScaleSeconds = 0.35f;
inline constexpr float kPanelScaleDelay = 0.1f;

}  // namespace kelvo::theme
