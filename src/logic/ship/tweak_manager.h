// The active tweaks window: the effects acting on the player's ship, soonest-ending first, with icon, name,
// amount and time left. While the window is shown it hands its rows over every frame with the times counted
// down; the server hears once when the window opens and once when it closes.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "gui/widgets/qvgui_table.h"
#include "managers/tweak_manager.h"

#include <cstdint>
#include <string_view>
#include <vector>

class ShipWindowHost;

class TweakManager final : public managers::TweakManager
{
public:
    static constexpr const char* kDialog = "activeTweaksDialog";
    static constexpr std::string_view kTableValue = "table_activebuffs_all";

    // One effect: its type is the buff id read as a signed byte.
    struct Tweak
    {
        int8_t type = 0;
        float amount = 0;
        bool percent = false;
        // Game-clock milliseconds; -1 for an effect without end.
        int64_t expires = -1;
    };

    static const qvgui::WindowDeclaration& Window();

    TweakManager(qvgui::BindingRegistry& registry, ShipWindowHost& host);
    ~TweakManager() override;
    TweakManager(const TweakManager&) = delete;
    TweakManager& operator=(const TweakManager&) = delete;

    // managers::TweakManager
    void SetTweaks(std::vector<std::pair<uint8_t, managers::BuffEntry>> tweaks) override;
    void RefreshTweaks() override { BuildTweakTable(); }
    // A return to the login screen forgets that the server was told of an open window.
    void OnLogicEvent(int32_t event) override;

    const std::vector<Tweak>& Tweaks() const { return tweaks_; }
    bool ReportedOpen() const { return reportedOpen_; }
    void BuildTweakTable();

    // Named slots.
    void TweakManagerNewFrame();
    void HideCustomTweak();

private:
    void ReportOpen(bool open);

    qvgui::BindingRegistry& registry_;
    ShipWindowHost& host_;
    qvgui::WindowKit kit_;
    sigslot::signal1<qvgui::QVGUITable::RowList&> table_;
    std::vector<Tweak> tweaks_;
    // The table's rows of the effects, in the same order.
    std::vector<qvgui::QVGUITable::RowPtr> rows_;
    // Per row: the step its time text was last made for (none yet: kNoStep, which TimeLeftStep never gives).
    static constexpr int64_t kNoStep = -2;
    std::vector<int64_t> shownSteps_;
    // The list handed to the table, kept between frames.
    qvgui::QVGUITable::RowList emitted_;
    static constexpr size_t kTimeLeftCell = 3;
    bool reportedOpen_ = false;
};
