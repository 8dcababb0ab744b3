// The action interface of the player's current target (one per process, registered under "target"): each
// frame it publishes what the target panel shows as bound values under "TargetManager" (name, shield,
// energy, distance, ship, hull class, level, glory, infamy and a description), sizes the information box
// to the description, and refreshes an open target-options panel. Its button shows a live picture of the
// target, redrawn a few times a second with an arrow toward the player, and a right click flies there.
#pragma once

#include "gui/toolkit/window_kit.h"
#include "hud/action_interface.h"
#include "rendering/sprites.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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
    const irr::core::stringw& getBottomText() override { return targetName_; }
    void activateSecondary() override;
    // The target's picture in the icon area, from the second redraw on.
    void drawExtra(irr::video::IVideoDriver* driver, const irr::core::recti& iconArea,
                   const irr::core::recti& clip) override;
    // The frame's work: nothing without a player ship; refreshes the open options panel, then the values.
    void update() override;

    // The values for a target (none: the empty description and no bars).
    void UpdateForTarget(SpaceObject* target);
    // Appends the description of a target, emitting the values each line carries.
    void Describe(SpaceObject* target, std::wstring& text);

    // Game-clock milliseconds between two pictures of the target: by the graphics level, slowed by the lag
    // killer.
    static int64_t PreviewInterval();
    irr::video::ITexture* previewTexture() const { return currentPreview_; }

    static constexpr std::size_t kTextValueCount = 12;

private:
    enum class TargetText : std::uint8_t;

    void SizeInfoBox();
    void Emit(TargetText which, std::wstring_view text);
    void renderPreview(irr::video::IVideoDriver& driver, SpaceObject& target, irr::s32 side);
    void drawPreview(irr::video::IVideoDriver& driver, const irr::core::recti& iconArea, irr::s32 side);

    IElementEnvironment* environment_;
    WindowKit kit_;
    float shieldFraction_ = 0.f;
    float energyFraction_ = 0.f;
    irr::core::stringw targetName_;
    // The room the description is built in, kept between frames.
    std::wstring description_;
    const SpaceObject* lastTarget_ = nullptr;
    int64_t lastPreviewTime_ = 0;
    // The picture last drawn, and the one before it, which the next picture is drawn into.
    irr::video::ITexture* currentPreview_ = nullptr;
    irr::video::ITexture* sparePreview_ = nullptr;
    // The object the current picture shows, and the driver that holds the pictures.
    int32_t previewObjectId_ = 0;
    irr::video::IVideoDriver* previewDriver_ = nullptr;
    CSprite previewSprite_;
    irr::s32 maxDescriptionHeight_ = kDefaultMaxDescriptionHeight;
    // A bar's fraction with the texts last formatted from it (bit for bit: -0 and 0 read differently).
    struct FractionTexts
    {
        std::optional<std::uint32_t> bits;
        std::wstring fraction;
        std::wstring percent;

        FractionTexts() = default;
        FractionTexts(float value, std::wstring fractionText, std::wstring percentText)
            : bits(std::bit_cast<std::uint32_t>(value)), fraction(std::move(fractionText)),
              percent(std::move(percentText))
        {
        }
        bool Holds(float value) const { return bits == std::bit_cast<std::uint32_t>(value); }
    };
    FractionTexts shieldTexts_;
    FractionTexts energyTexts_;
    std::array<bound::TextValue*, kTextValueCount> texts_{};
};

} // namespace qvgui
