// The target options panel's manager: it builds the floating panel on first use and asks the server for the
// current target's options whenever the panel is shown or the target changes; the panel's widget lays out
// one button per option.
#pragma once

#include "managers/target_options_manager.h"

#include <cstdint>
#include <optional>

// The floating panel and the target as the application has them; tests put doubles here.
class TargetOptionsHost
{
public:
    struct Target
    {
        int32_t id = 0;
        bool friendly = false;
    };

    virtual ~TargetOptionsHost() = default;
    // Builds the panel's dialog (hidden); false when it cannot be built.
    virtual bool BuildPanel() = 0;
    virtual bool PanelShown() = 0;
    // The widget: whether it waits for no answer (true) or for the server's options (false).
    virtual void SetReceived(bool received) = 0;
    virtual void RebuildButtons() = 0;
    virtual std::optional<Target> CurrentTarget() = 0;
};

namespace TargetOptions
{

class TargetOptionsManager final : public managers::TargetOptions::TargetOptionsManager
{
public:
    explicit TargetOptionsManager(TargetOptionsHost& host) : host_(host) {}
    ~TargetOptionsManager() override;
    TargetOptionsManager(const TargetOptionsManager&) = delete;
    TargetOptionsManager& operator=(const TargetOptionsManager&) = delete;

    // Builds the panel once; false while it cannot be built.
    bool GetFloatingTargetOptions();
    // Asks for the current target's options while the panel is shown, unless told not to ask; the widget
    // then waits for the answer or shows that none comes.
    void RequestTargetOptions(bool dontAsk);

    // managers::TargetOptions::TargetOptionsManager
    // The panel as the HUD shows it, also where another part built it.
    bool FloatingPanelShown() override { return host_.PanelShown(); }
    void SetOptionsReceived() override { host_.SetReceived(true); }
    void RebuildButtons() override { host_.RebuildButtons(); }

private:
    TargetOptionsHost& host_;
    bool built_ = false;
};

} // namespace TargetOptions
