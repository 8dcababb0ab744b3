#include "app/text_label_setup.h"

#include "app/manager_table.h"
#include "chat/chat_hooks.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/qvgui_environment.h"
#include "messages/message_hooks.h"
#include "rendering/text_labels.h"
#include "visage/visage_scene_hooks.h"

#include <algorithm>

namespace
{

// The skin's floating-text colour of the index; white without the skin.
uint32_t FloatingTextColour(int32_t index)
{
    qvgui::QVGUIEnvironment* environment = GetGUIEnvironment();
    const auto* skin = environment != nullptr ? dynamic_cast<const qvgui::QVGUIQuorvaneSkin*>(
                                                    environment->getSkinOfType(qvgui::kQuorvaneSkinType))
                                              : nullptr;
    return skin != nullptr ? skin->getFloatingTextColor(static_cast<irr::u32>(index)).color : 0xFFFFFFFF;
}

// A floating message from the server rises over its object.
void ShowFloatingText(SpaceObject& target, const std::wstring& text, const FloatingTextLook& look)
{
    rendering::AnimatedText* label = rendering::AcquireAnimatedText();
    if (label == nullptr)
        return;
    label->SetColour(FloatingTextColour(look.colourIndex));
    // A negative lifetime from the wire ends the text at once rather than after some fifty days.
    label->SetDuration(static_cast<uint32_t>(std::max(look.lifetime, 0)));
    label->SetScale(look.scale);
    label->SetYOffset(look.heightOffset);
    label->SetFlags(look.style);
    label->SetTravelDistance(static_cast<uint32_t>(std::max(look.riseDistance, 0)));
    label->Show(text, &target, rendering::kTextKeyNone);
}

// The chat's "attachedtext" list: each live label's visible (1), shown (2) and released (4) flags.
std::vector<chat::AttachedTextLabel> AttachedTextLabels()
{
    std::vector<chat::AttachedTextLabel> labels;
    for (const rendering::BaseText* label : rendering::LiveTexts())
        labels.push_back({(label->IsVisible() ? 1 : 0) | (label->IsShown() ? 2 : 0) | (label->IsReleased() ? 4 : 0),
                          label->Text()});
    return labels;
}

// A ship's name tag: a static label under the ship's node; the keyed map lets a newer tag of the ship replace
// it. While the tags' action is held, only the icon at 0 by 0 with an empty text (which the label refuses).
void ShowShipNameTag(irr::scene::ISceneNode* parent, const ShipNameTag& tag)
{
    const auto found = sobs.find(tag.objectId);
    if (found == sobs.end() || found->second == nullptr)
        return;
    rendering::StaticText* label = rendering::AcquireStaticText();
    if (label == nullptr)
        return;
    const std::wstring icon = WidenBytes(tag.icon);
    if (tag.bare)
    {
        label->SetIcon(icon, 0, 0);
        label->Show(L"", found->second, tag.key, parent);
        return;
    }
    label->SetColour(tag.colour);
    label->SetIcon(icon, tag.iconWidth, tag.iconHeight);
    label->SetFont(tag.fontSize);
    label->SetBackgroundAlpha(0.0f);
    label->SetYOffset(tag.yOffset);
    label->Show(WidenBytes(tag.text), found->second, tag.key, parent);
}

} // namespace

void InstallTextLabelHooks()
{
    rendering::InstallTextLabelServices();
    GetServerMessageHooks().showFloatingText = &ShowFloatingText;
    chat::GetChatHooks().attachedTextLabels = &AttachedTextLabels;
    GetShipNameTagHooks().showShipNameTag = &ShowShipNameTag;
}
