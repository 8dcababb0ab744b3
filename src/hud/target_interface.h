// The action interface of the player's current target (one per process, registered under "target"): each
// frame it publishes what the target panel shows as bound values under "TargetManager" (name, shield,
// energy, distance, ship, hull class, level, glory, infamy and a description), sizes the information box
// to the description, and refreshes an open target-options panel. A right click flies to the target.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "hud/action_interface.h"

#include <string>

class SpaceObject;

namespace qvgui
{

class IElementEnvironment;

class TargetInterface final : public IActionInterface, public SlotHolder
{
public:
    static constexpr const char* kName = "TargetManager";
    static constexpr irr::s32 kDefaultMaxDescriptionHeight = 600;
    static constexpr const char* kInfoBoxDialog = "targetInfoBox";
    static constexpr irr::s32 kInfoBoxTextId = 100;

    static const WindowDeclaration& Window();

    // The environment finds the information box; none leaves it unsized.
    TargetInterface(BindingRegistry& registry, IElementEnvironment* environment);
    ~TargetInterface() override;

    float getProgress() override { return shieldFraction_; }
    float getProgress2() override { return energyFraction_; }
    irr::core::stringw getBottomText() override { return targetName_; }
    void activateSecondary() override;
    // The frame's work: nothing without a player ship; refreshes the open options panel, then the values.
    void update() override;

    // The values for a target (none: the empty description and no bars).
    void UpdateForTarget(SpaceObject* target);
    // The description of a target, emitting the values each line carries.
    std::wstring Describe(SpaceObject* target);

private:
    void SizeInfoBox();
    void Emit(const char* name, const std::wstring& text);

    IElementEnvironment* environment_;
    WindowKit kit_;
    float shieldFraction_ = 0.f;
    float energyFraction_ = 0.f;
    irr::core::stringw targetName_;
    const SpaceObject* lastTarget_ = nullptr;
    int64_t lastPreviewTime_ = 0;
    irr::s32 maxDescriptionHeight_ = kDefaultMaxDescriptionHeight;
};

} // namespace qvgui
