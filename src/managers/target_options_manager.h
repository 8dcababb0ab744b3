// The target-options panel: the options the server offers for the current target, one button each.
#pragma once

#include "services/logic_manager.h"

namespace managers::TargetOptions
{

class TargetOptionsManager : public ILogicHandler
{
public:
    static constexpr const char* kName = "TargetOptionsManager";

    // The manager when the logic manager holds one under kName; else null.
    static TargetOptionsManager* Find() { return LogicManager::Find<TargetOptionsManager>(kName); }

    // Whether the floating panel has been made and its dialog is shown (asking never makes it).
    virtual bool FloatingPanelShown() = 0;
    // The panel's widget: the target's options have arrived (it stops waiting for the server), and its
    // buttons are laid out again from the current target's options.
    virtual void SetOptionsReceived() = 0;
    virtual void RebuildButtons() = 0;
};

} // namespace managers::TargetOptions
