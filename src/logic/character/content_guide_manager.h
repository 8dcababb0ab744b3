// The content guides window: the short guides the server picks for the player, each with its text, the
// recommended levels, one or two pictures and a wiki page. The manager asks for the list on a schedule of
// the calendar clock while the player is in the game, and whenever the window is shown; the bottom bar's
// guide button blinks while the list has changed since the window was last shown.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/content_guide_manager.h"

#include <irrString.h>

#include <cstdint>
#include <string>
#include <string_view>

class ContentGuideManager final : public managers::ContentGuideManager
{
public:
    static constexpr std::string_view kTableValue = "table_guides_all";
    static constexpr const char* kDefaultPicture = "UI/Images/MissionGivers1.png";
    // Requests while no list has arrived, and the least time between requests made for progress.
    static constexpr int64_t kRetrySeconds = 60;
    // Requests once a list has arrived and the player has not progressed.
    static constexpr int64_t kRefreshSeconds = 1200;
    // Bit of the server's high feature word that shows the bottom bar's guide button.
    static constexpr uint32_t kGuideButtonFeature = 1u << 30;

    static const qvgui::WindowDeclaration& Window();

    explicit ContentGuideManager(qvgui::BindingRegistry& registry);
    ~ContentGuideManager() override;
    ContentGuideManager(const ContentGuideManager&) = delete;
    ContentGuideManager& operator=(const ContentGuideManager&) = delete;

    void SetGuides(std::map<int32_t, ContentGuide> guides) override;
    // The main loop's step, every pass: the request schedule, the blinking and the guide button.
    void RequestGuides();
    // The return to the login screen: the list and its signature are forgotten, the next login asks at once.
    void ResetToLogin();
    // The game state's reset: the list is forgotten.
    void ResetGameStatus();

    // Named slots.
    void ContentGuideRevealed();
    void OnContentGuideTableSelect(const irr::core::stringw& data);
    void OnWikiButton();

    // "UI/Images/" and the name when it is a relative name inside the data folder; else the default picture.
    static std::string GuidePicture(const std::string& name);

    int32_t SelectedKey() const { return selectedKey_; }
    bool NewGuides() const { return newGuides_; }

private:
    const ContentGuide* SelectedGuide() const;
    void ShowGuide();
    void RefreshGuideTable();
    void Request(int64_t now);

    qvgui::BindingRegistry& registry_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;
    std::map<int32_t, ContentGuide> guides_;
    bool guidesReceived_ = false;
    int32_t selectedKey_ = -1;
    std::string guideSignature_;
    bool newGuides_ = false;
    int64_t lastBlinkSecond_ = 0;
    int32_t lastExperience_ = -1;
    int32_t lastSkillPoints_ = -1;
    int64_t lastRequestTime_ = 0;
};
