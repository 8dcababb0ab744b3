/*
 * Feeds the target display: it emits the current target's name, condition and description as bound
 * values, and draws a small live picture of the target. update runs UpdateForTarget, which has
 * Describe build one long text and emit slices of it as separate values, then fits the info box to
 * the result. drawExtra works apart from that, rendering the picture at intervals into two
 * textures that take turns. The two paths meet in lastPreviewTime_, which a change of target
 * resets so that the new object is pictured soon.
 */
#include "hud/target_interface.h"

#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/autopilot.h"
#include "game/game_status.h"
#include "game/lag_killer.h"
#include "gui/toolkit/qvgui_element_services.h"
#include "gui/widgets/qvgui_static_text.h"
#include "hud/hud_hooks.h"
#include "model/items/game_data_names.h"
#include "model/items/item.h"
#include "model/objects/husk.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_base.h"
#include "model/objects/spaceship.h"
#include "rendering/frame_steps.h"
#include "rendering/selection/target_markers.h"
#include "rendering/single_object_view.h"

#include <IGUIElement.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace qvgui
{

namespace
{

using enum ValueKind;
// Every name in kTextNames must also stand here as Text, because the constructor looks the values
// up in the kit built from this table.
constexpr BoundValueName kTargetValues[] = {
    {"main_target_info_text", Text}, {"main_target_info_show", Event}, {"target_name", Text},
    {"target_shield", Text},         {"target_shield_text", Text},     {"target_energy", Text},
    {"target_distance", Text},       {"target_ship", Text},            {"target_hull", Text},
    {"target_level", Text},          {"target_level_text", Text},      {"target_glory", Text},
    {"target_infamy", Text},
};
constexpr WindowDeclaration kTargetWindow{TargetInterface::kName, {}, kTargetValues};

} // namespace

// The text values the frame emits, looked up once: the kit's values never change after construction.
enum class TargetInterface::TargetText : std::uint8_t
{
    // The enumerators index texts_, which is filled from kTextNames by position, so both lists
    // must keep the same order. A new value needs an entry in each, in kTargetValues and in
    // kTextValueCount.
    kInfoText,
    kName,
    kShield,
    kShieldText,
    kEnergy,
    kDistance,
    kShip,
    kHull,
    kLevel,
    kLevelText,
    kGlory,
    kInfamy,
};

namespace
{

constexpr const char* kTextNames[TargetInterface::kTextValueCount] = {
    "main_target_info_text", "target_name",       "target_shield", "target_shield_text",
    "target_energy",         "target_distance",   "target_ship",   "target_hull",
    "target_level",          "target_level_text", "target_glory",  "target_infamy",
};

// The m_serverByte value for which AppendQualityPrefix writes nothing.
constexpr int32_t kNoQualityTier = 8;
constexpr int32_t kShipKindBot = 1;
constexpr int32_t kShipKindFighter = 2;
constexpr int32_t kShipKindMissile = 3;

void AppendWide(std::wstring& to, const std::string& text)
{
    // Each byte becomes one wide character; multibyte sequences are not decoded.
    to.append(text.begin(), text.end());
}

template <typename Number> void AppendNumber(std::wstring& to, Number value)
{
    // Large enough for any 64-bit integer, which takes at most 20 characters with its sign.
    // to_chars writes no terminator, so the returned end pointer marks the length.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    to.append(static_cast<const char*>(digits), end);
}

std::wstring Fraction(float value)
{
    // Even the largest float fits: 39 digits, the point, 6 decimals and a sign make 47 characters
    // plus the terminator. A value of -1 becomes "-1.000000".
    char text[64];
    std::snprintf(text, sizeof text, "%0.6f", static_cast<double>(value));
    return WidenSignExtendedText(text);
}

void AppendQualityPrefix(std::wstring& to, const SpaceObject& target)
{
    if (target.m_serverByte == kNoQualityTier)
        return;
    for (const char* name = QualityTierName(target.m_serverByte); *name; ++name)
        to += static_cast<wchar_t>(*name);
    to += L' ';
}

void AppendAlliedPrefix(std::wstring& to, const SpaceObject& target)
{
    if (target.m_relation > 1)
        to += L"Allied ";
}

// The map distance between two objects, in single precision, truncated.
int32_t MapDistance(const SpaceObject& from, const SpaceObject& to)
{
    // Offsets of 3 and 4 give 5; offsets of 10 and 10 give 14.14 and so 14.
    const float dx = static_cast<float>(static_cast<int32_t>(to.m_x) - static_cast<int32_t>(from.m_x));
    const float dy = static_cast<float>(static_cast<int32_t>(to.m_y) - static_cast<int32_t>(from.m_y));
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

SpaceObject* DistanceReference()
{
    // While docked, the base stands in for the ship, both for the distance shown and for the
    // arrow. The result is null only when there is neither.
    SpaceObject* base = GetDockedBase();
    return base != nullptr ? base : GetPlayerShip();
}

constexpr const char* kTargetArrowTexture = "targetarrow.png";
constexpr uint32_t kArrowColour = 0xFFFFFFFF;
constexpr float kArrowSize = 26.0f;
constexpr int32_t kSlowGuiDetail = 2;
constexpr uint32_t kLastPreviewName = 65000;

// The arrow the target's pictures show, kept for the process; a new one once it was released.
TargetMarker* PreviewArrow()
{
    if (previewArrowMarker == nullptr)
        previewArrowMarker = AcquireTargetMarker();
    return previewArrowMarker;
}

// Names that no two render targets of the driver share.
std::string NextPreviewName()
{
    // Static, so a second interface goes on counting instead of starting again with names already
    // used. After 65000 the count returns to 0.
    static uint32_t counter = 0;
    const std::string name = std::string(TargetInterface::kName) + std::to_string(counter);
    counter = counter >= kLastPreviewName ? 0 : counter + 1;
    return name;
}

} // namespace

const WindowDeclaration& TargetInterface::Window()
{
    return kTargetWindow;
}

TargetInterface::TargetInterface(BindingRegistry& registry, IElementEnvironment* environment)
    : environment_(environment), kit_(registry, kTargetWindow, this)
{
    // Looked up by position, so that Emit can go from an enumerator to its value without a search
    // by name.
    for (std::size_t i = 0; i < texts_.size(); ++i)
        texts_[i] = kit_.Text(kTextNames[i]);
    // The text's height as first laid out becomes the upper limit for SizeInfoBox. It has to be
    // read here, before SizeInfoBox changes that height for the first time.
    if (irr::gui::IGUIElement* box = environment_ ? environment_->getDialog(kInfoBoxDialog, 1) : nullptr)
        if (irr::gui::IGUIElement* text = box->getElementFromId(kInfoBoxTextId, false))
            maxDescriptionHeight_ = text->getRelativePosition().getHeight();
}

TargetInterface::~TargetInterface()
{
    // The client clears the action interfaces while the video driver is still there.
    if (previewDriver_ != nullptr)
    {
        rendering::RemoveTarget(*previewDriver_, currentPreview_);
        rendering::RemoveTarget(*previewDriver_, sparePreview_);
    }
    kit_.clear();
}

void TargetInterface::Emit(TargetText which, std::wstring_view text)
{
    // The view may be a slice from the middle of the description with no terminator behind it, so
    // its length is passed along. A value the kit did not supply is skipped.
    if (bound::TextValue* value = texts_[static_cast<std::size_t>(which)])
        value->emit(irr::core::stringw(text.data(), static_cast<irr::u32>(text.size())));
}

void TargetInterface::activateSecondary()
{
    if (SpaceObject* target = GetTargetSob())
        GoToSpaceObject(target);
}

int64_t TargetInterface::PreviewInterval()
{
    // The least time between two renders of the picture: 100 at graphics level 2, 200 at levels 0
    // and 1, 30 at any other. The lag reduction adds to it: a reduction of 0.5 at level 2 gives
    // 100 + 250 = 350.
    const int32_t level = rendering::FrameGraphicsLevel();
    const int64_t base = level == 2 ? 100 : level == 0 || level == 1 ? 200 : 30;
    return base + static_cast<int64_t>(LagKillerReduction(kSlowGuiDetail) * 500.0f);
}

void TargetInterface::drawExtra(irr::video::IVideoDriver* driver, const irr::core::recti& iconArea,
                                const irr::core::recti&)
{
    // With a player's ship present, DistanceReference below cannot return null, which is why its
    // result is used unchecked.
    SpaceObject* target = GetTargetSob();
    if (driver == nullptr || target == nullptr || GetPlayerShip() == nullptr)
        return;
    // The arrow stands beside the target only while its picture is drawn.
    TargetMarker* arrow = PreviewArrow();
    SpaceObject* reference = DistanceReference();
    arrow->Setup(kArrowColour, TargetMarker::kTowardObject, OrderTarget{.objectId = reference->m_id}, target,
                 kTargetArrowTexture, kArrowSize, 0.0f);
    SetTargetMarkerVisible(arrow, true);
    // True means the marker was released during the update, so it must not be touched again after
    // the drawing.
    const bool arrowReleased = arrow->Update();

    // The picture is square and takes the shorter side of the icon area.
    const irr::s32 side = std::min(iconArea.getWidth(), iconArea.getHeight());
    // The size asked for: a driver may round a render target's real size up.
    if (currentPreview_ != nullptr && currentPreview_->getOriginalSize() !=
                                          irr::core::dimension2du(static_cast<irr::u32>(side), static_cast<irr::u32>(side)))
    {
        // Both textures go together, since renderPreview swaps them and the two must have the same
        // size.
        rendering::RemoveTarget(*driver, currentPreview_);
        if (sparePreview_ != nullptr)
            rendering::RemoveTarget(*driver, sparePreview_);
    }
    // An id of -1 stands for no scene object and would turn into a huge index in renderPreview's
    // unsigned cast. The interval must be exceeded, not just reached.
    if (target->GetSceneObjectId() != -1 && GameClock - lastPreviewTime_ > PreviewInterval())
        renderPreview(*driver, *target, side);
    // Another object's picture is never shown under this target's name.
    if (currentPreview_ != nullptr && sparePreview_ != nullptr && previewObjectId_ == target->m_id)
        drawPreview(*driver, iconArea, side);

    if (arrowReleased)
        return;
    // Takes the target out of the arrow again, so that the marker, which outlives this call, is
    // not left set up with this object's pointer.
    DetachTargetMarkerNode(*arrow);
    arrow->Setup(kArrowColour, TargetMarker::kTowardObject, std::nullopt, nullptr, kTargetArrowTexture,
                 kArrowSize, 0.0f);
}

void TargetInterface::renderPreview(irr::video::IVideoDriver& driver, SpaceObject& target, irr::s32 side)
{
    // The last picture becomes the spare and the older texture is drawn over. On the second render
    // the spare is still empty, so the swap leaves currentPreview_ null and the lines below create
    // the second texture.
    if (currentPreview_ != nullptr)
        std::swap(currentPreview_, sparePreview_);
    if (currentPreview_ == nullptr)
        currentPreview_ = driver.addRenderTargetTexture(
            irr::core::dimension2du(static_cast<irr::u32>(side), static_cast<irr::u32>(side)),
            NextPreviewName().c_str(), irr::video::ECF_A8R8G8B8);
    rendering::SingleObjectView* view = rendering::GetSingleObjectView();
    // Leaves lastPreviewTime_ unchanged, so the next draw tries again instead of waiting out the
    // interval.
    if (currentPreview_ == nullptr || view == nullptr)
        return;
    // Clears colour and depth to a fully transparent background, so that alpha blending in
    // drawPreview lets the HUD show through around the object.
    driver.setRenderTarget(currentPreview_, true, true, irr::video::SColor(0));
    {
        // The block ends the lifetime of these view settings right after the render.
        const rendering::ScopedViewSettings picture(*view, rendering::kObjectPictureSettings);
        view->RenderObject(static_cast<uint32_t>(target.GetSceneObjectId()));
    }
    // Back to the screen without clearing it; clearing would wipe what this frame has already
    // drawn.
    driver.setRenderTarget(nullptr, false, false);
    previewDriver_ = &driver;
    // Recorded only after a finished render: drawExtra compares this id with the target's before
    // it shows the picture.
    previewObjectId_ = target.m_id;
    lastPreviewTime_ = GameClock;
}

void TargetInterface::drawPreview(irr::video::IVideoDriver& driver, const irr::core::recti& iconArea, irr::s32 side)
{
    const irr::core::dimension2du screen = driver.getScreenSize();
    // A window without area would make the divisions below divide by zero.
    if (screen.Width == 0 || screen.Height == 0)
        return;
    const auto width = static_cast<float>(screen.Width);
    const auto height = static_cast<float>(screen.Height);
    const irr::core::position2di centre = iconArea.getCenter();
    previewSprite_.material.setTexture(0, currentPreview_);
    previewSprite_.material.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    // Dividing by the screen's width and height separately keeps the picture square on a screen
    // that is not.
    previewSprite_.scaleX = 0.9f * static_cast<float>(side) / width;
    previewSprite_.scaleY = 0.9f * static_cast<float>(side) / height;
    previewSprite_.rotation = irr::core::vector3df(0, 0, 0);
    // Maps pixels to the range -1 to 1 with y pointing up: on a 1600 x 900 screen the centre (400,
    // 225) becomes (-0.5, 0.5).
    previewSprite_.position = irr::core::vector3df(2.0f * static_cast<float>(centre.X) / width - 1.0f,
                                                   2.0f * (height - static_cast<float>(centre.Y)) / height - 1.0f, 0);
    previewSprite_.DrawScreenSpace(&driver);
    // The sprite outlives the call while the texture may be removed on a later resize, so the
    // material must not keep pointing to it.
    previewSprite_.material.setTexture(0, nullptr);
}

void TargetInterface::update()
{
    // Without a player's ship nothing is emitted and the last values stay as they were.
    if (!GetPlayerShip())
        return;
    if (GetHudHooks().refreshOpenTargetOptions)
        GetHudHooks().refreshOpenTargetOptions();
    UpdateForTarget(GetTargetSob());
}

void TargetInterface::UpdateForTarget(SpaceObject* target)
{
    if (!target)
    {
        // A fraction of -1 stands for "no reading", as distinct from an empty shield at 0. The
        // other texts are not emitted here; only the description is blanked.
        shieldFraction_ = -1.f;
        energyFraction_ = -1.f;
        targetName_ = L"";
        Emit(TargetText::kInfoText, L"");
        return;
    }
    // As Describe does: only a spaceship has the spaceship's type, and the test spares a dynamic_cast per frame.
    auto* ship = target->SobType() == SOB_SPACESHIP ? static_cast<Spaceship*>(target) : nullptr;
    // A ship's alias takes precedence here, while the bound target_name, emitted in Describe, uses
    // GetName.
    targetName_ = (ship && !ship->m_alias.empty() ? ship->m_alias : target->GetName()).c_str();
    if (auto* husk = target->IsHusk() ? static_cast<Husk*>(target) : nullptr)
    {
        // The ratio needs a maximum other than zero; without one the shield falls back to the
        // husk's own fraction and the energy below to 0.
        shieldFraction_ = static_cast<float>(husk->m_maxShield != 0 ? husk->m_shield / husk->m_maxShield
                                                                    : husk->m_shieldFraction);
        energyFraction_ = husk->m_maxEnergy != 0 ? static_cast<float>(husk->m_energy / husk->m_maxEnergy) : 0.f;
    }
    else
    {
        shieldFraction_ = -1.f;
        energyFraction_ = -1.f;
    }
    // The texts of a fraction are formatted again only when it has changed.
    if (!shieldTexts_.Holds(shieldFraction_))
        shieldTexts_ = {shieldFraction_, Fraction(shieldFraction_),
                        shieldFraction_ >= 0 ? std::to_wstring(static_cast<int32_t>(shieldFraction_ * 100)) + L"%"
                                             : L" "};
    if (!energyTexts_.Holds(energyFraction_))
        energyTexts_ = {energyFraction_, Fraction(energyFraction_), {}};
    Emit(TargetText::kShield, shieldTexts_.fraction);
    Emit(TargetText::kShieldText, shieldTexts_.percent);
    Emit(TargetText::kEnergy, energyTexts_.fraction);
    // The text is built in the room of the last one; a panel entered again while it is built makes its own.
    std::wstring description = std::move(description_);
    description.clear();
    Describe(target, description);
    Emit(TargetText::kInfoText, description);
    description_ = std::move(description);
    // Must follow the emitted description, because the box is fitted to the height of the new
    // text.
    SizeInfoBox();
    if (target != lastTarget_)
    {
        // Comes after the texts and the box size, so that whoever reacts to the event finds the
        // new target's values in place.
        kit_.EmitEvent("main_target_info_show");
        lastTarget_ = target;
        // Makes the interval in drawExtra count as long past, so the new target is rendered
        // without waiting for the previous one's turn.
        lastPreviewTime_ = 0;
    }
}

// Appends line after line in display order and emits each value as soon as its stretch is written.
// Values without a line for this kind of object, such as glory for a station, are not emitted at
// all.
void TargetInterface::Describe(SpaceObject* target, std::wstring& text)
{
    if (!target)
        return;
    // Each value emitted is the stretch of the text just appended for it.
    auto emitSince = [&](TargetText which, std::size_t from)
    { Emit(which, std::wstring_view(text).substr(from)); };
    if (SpaceObject* reference = DistanceReference())
    {
        // A position rather than a pointer, since appending may move the string's buffer.
        std::size_t from = text.size();
        AppendWide(text, target->GetName());
        emitSince(TargetText::kName, from);
        text += L"\n\nDistance: ";
        if (IsFriendlyToPlayer(*target))
        {
            from = text.size();
            AppendNumber(text, MapDistance(*reference, *target));
            emitSince(TargetText::kDistance, from);
        }
        else
        {
            text += L"unknown";
            Emit(TargetText::kDistance, L"???");
        }
        text += L'\n';
    }
    // Writes the level twice, formatted and as a plain number. If level 12 is formatted as T, the
    // line reads "Level: T (12)", target_level gets "12" and target_level_text gets "T 12".
    auto levelLine = [&](int32_t level)
    {
        text += L"Level: ";
        const std::size_t title = text.size();
        AppendWide(text, FormatLevelNumber(level));
        const std::size_t titleEnd = text.size();
        text += L" (";
        const std::size_t number = text.size();
        AppendNumber(text, level);
        // Emitted before the closing bracket is appended, since the slice runs to the end of the
        // text. The same holds for the copy into levelText below.
        emitSince(TargetText::kLevel, number);
        std::wstring levelText(text, title, titleEnd - title);
        levelText += L' ';
        levelText.append(text, number);
        Emit(TargetText::kLevelText, levelText);
        text += L")\n";
    };
    switch (target->SobType())
    {
    case SOB_SPACESHIP:
    {
        auto& ship = static_cast<Spaceship&>(*target);
        AppendQualityPrefix(text, ship);
        AppendAlliedPrefix(text, ship);
        text += ship.m_role == kShipKindBot       ? L"Bot\n"
                : ship.m_role == kShipKindFighter ? L"Fighter\n"
                : ship.m_role == kShipKindMissile ? L"Missile\n"
                                                  : L"Ship\n";
        std::size_t from = text.size();
        AppendWide(text, ship.m_shipTypeName);
        emitSince(TargetText::kShip, from);
        text += L"\nHull Class: ";
        from = text.size();
        AppendWide(text, ship.m_classText);
        emitSince(TargetText::kHull, from);
        text += L'\n';
        levelLine(ship.m_level);
        // Only a ship with this flag has glory and infamy lines, and infamy appears only above
        // zero.
        if (ship.m_shipFlags & Spaceship::kPlayersShip)
        {
            text += L"Person Ship\nGlory: ";
            from = text.size();
            AppendNumber(text, ship.m_glory);
            emitSince(TargetText::kGlory, from);
            text += L'\n';
            if (ship.m_infamy > 0)
            {
                text += L"Infamy: ";
                from = text.size();
                AppendNumber(text, ship.m_infamy);
                emitSince(TargetText::kInfamy, from);
                text += L'\n';
            }
        }
        else
        {
            text += L"AI Ship\n";
        }
        break;
    }
    case SOB_SPACEBASE:
        text += L"Object: ";
        AppendQualityPrefix(text, *target);
        text += L"AI Station\n";
        // The fixed wording leaves out the quality prefix that the description carries.
        Emit(TargetText::kShip, L"AI Station");
        break;
    case SOB_USERBASE:
    case SOB_PILLBOX:
    {
        AppendQualityPrefix(text, *target);
        AppendAlliedPrefix(text, *target);
        text += target->SobType() == SOB_USERBASE ? L"Player Station\n" : L"Drone\n";
        // The type alone does not settle the class here, so the cast is checked. If it fails, the
        // slice below is empty and target_ship is emitted as an empty text.
        auto* base = dynamic_cast<UserBase*>(target);
        const std::size_t from = text.size();
        if (base)
            AppendWide(text, base->m_userText1);
        emitSince(TargetText::kShip, from);
        text += L'\n';
        if (base && base->m_userValue > 0)
            levelLine(base->m_userValue);
        break;
    }
    default:
    {
        text += L"Object: ";
        AppendQualityPrefix(text, *target);
        const std::size_t from = text.size();
        // An object without a text of its own is described by its class name.
        AppendWide(text, target->Text().empty() ? target->ClassName() : target->Text());
        emitSince(TargetText::kShip, from);
        text += L'\n';
        break;
    }
    }
    // Runs after the switch, so the team line can follow the text of any type that is a husk.
    if (auto* husk = target->IsHusk() ? static_cast<Husk*>(target) : nullptr; husk && !husk->m_teamName.empty())
    {
        text += L"Team: ";
        AppendWide(text, husk->m_teamName);
        text += L'\n';
    }
    if (auto* base = dynamic_cast<SpaceBase*>(target); base && base->m_baseFlags != 0)
    {
        text += L"Mission: ";
        // Empty before the first word and a comma afterwards: with the first and last flags set
        // the line reads "Mission: New, Complete".
        const wchar_t* separator = L"";
        for (const auto& [flag, word] : {std::pair{SpaceBase::kMissionsAvailable, L"New"},
                                         std::pair{SpaceBase::kMissionInProgress, L"In Progress"},
                                         std::pair{SpaceBase::kMissionCompleted, L"Complete"}})
            if (base->m_baseFlags & flag)
            {
                text += separator;
                text += word;
                separator = L", ";
            }
        text += L'\n';
    }
    // The bounty comes from the global TargetData, not from the object passed in.
    if (TargetData.value > 0)
    {
        text += L"Bounty: ";
        AppendNumber(text, TargetData.value);
        text += L'\n';
    }
}

void TargetInterface::SizeInfoBox()
{
    irr::gui::IGUIElement* box = environment_ ? environment_->getDialog(kInfoBoxDialog, 1) : nullptr;
    irr::gui::IGUIElement* text = box ? box->getElementFromId(kInfoBoxTextId, false) : nullptr;
    if (!text)
        return;
    // Brings the text's layout up to date before its height is read.
    text->updateAbsolutePosition();
    auto* staticText = dynamic_cast<QVGUIStaticText*>(text);
    const s32 textHeight = staticText ? staticText->getTextHeight() : text->getRelativePosition().getHeight();
    // Text taller than the original layout is held to that height, so the box cannot grow past it.
    const s32 h = std::min(textHeight, maxDescriptionHeight_);
    const irr::core::recti textRect = text->getRelativePosition();
    const s32 t = textRect.UpperLeftCorner.Y;
    irr::core::recti boxRect = box->getRelativePosition();
    // The text's top offset serves as the margin above and below: with an offset of 10 and a limit
    // of 200, a text 80 high makes the box 100 high, and one of 300 makes it 220.
    boxRect.LowerRightCorner.Y = boxRect.UpperLeftCorner.Y + 2 * t + h;
    box->setRelativePosition(boxRect);
    text->setRelativePosition(irr::core::recti(textRect.UpperLeftCorner.X, t, textRect.LowerRightCorner.X, t + h));
    // Carries the new rectangles through to the screen positions of the box and its children.
    box->updateAbsolutePosition();
}

} // namespace qvgui
