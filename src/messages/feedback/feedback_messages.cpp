/*
 * Turns feedback messages into calls on the hooks in ServerMessageHooks, and stores target options
 * on the object they belong to. Constructors decode the payload; Action() looks objects up by id
 * only when it runs, so a message whose object is gone is dropped quietly. A hook that is not
 * connected likewise makes the message do nothing. The two marker messages differ only in what
 * they read after the common part, and share one Action().
 */
#include "messages/feedback/feedback_messages.h"

#include "core/relative_path.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "managers/target_options_manager.h"
#include "messages/message_hooks.h"
#include "model/objects/spaceship.h"

#include <glog/logging.h>

namespace
{
// The skin holds ten floating-text colours.
constexpr int8_t kFloatingTextColours = 10;
constexpr float kMarkerSize = 500.0f;
constexpr float kLabelHeightMargin = 20.0f;
} // namespace

void ShowFloatingMessage(int32_t targetId, const std::string& text, int8_t colourIndex, double scale,
                         int32_t duration)
{
    if (text.empty())
        return;
    SpaceObject* target = nullptr;
    if (targetId == 0)
    {
        target = GetDockedBase();
        if (target == nullptr)
            target = GetPlayerShip();
    }
    else if (const auto found = sobs.find(targetId); found != sobs.end())
        target = found->second;
    if (target == nullptr)
        return;
    const ServerMessageHooks& hooks = GetServerMessageHooks();
    // The type test comes first because the static_cast below is valid only for a spaceship. Ships
    // without the kPlayersShip flag, and other objects, show their text whatever the chat ignores.
    if (target->IsSpaceship() && hooks.isChatIgnored != nullptr)
    {
        const auto* ship = static_cast<const Spaceship*>(target);
        if ((ship->m_shipFlags & Spaceship::kPlayersShip) != 0 &&
            hooks.isChatIgnored(WidenBytes(ship->GetName())))
            return;
    }
    if (hooks.showFloatingText == nullptr)
        return;
    FloatingTextLook look;
    // Indexes 0 to 9 pass; -1 or 10 becomes 0.
    look.colourIndex = colourIndex >= 0 && colourIndex < kFloatingTextColours ? colourIndex : 0;
    look.lifetime = duration;
    look.scale = static_cast<float>(scale);
    float labelX = 0.0f;
    float labelHeight = 0.0f;
    target->BillboardOffset(labelX, labelHeight);
    // The margin lifts the text above the object's label, and the cast drops the fraction: a label
    // height of 35.7 gives 55. labelX is filled by the same call but not used.
    look.heightOffset = static_cast<int32_t>(labelHeight + kLabelHeightMargin);
    hooks.showFloatingText(*target, WidenBytes(text), look);
}

// The fields are read in the order the class declares them, so reordering the members in the
// header would break the decoding.
SCMvisualindicator::SCMvisualindicator(BufIn& in)
    : style_(in.ReadInt8()), lifetime_(in.ReadInt32()), texture_(in.ReadString()), colour_(in.ReadUInt32()),
      scale_(in.ReadDouble())
{
    // The unused bytes must still be passed over, because the derived constructors go on reading
    // their own fields from this position.
    in.Skip(8);
}

void SCMvisualindicator::Action()
{
    // An empty texture is the marker's own business (it hides itself); a name outside the data folder is
    // never loaded.
    if (!texture_.empty() && !IsPathInsideFolder(texture_))
    {
        LOG(WARNING) << "Refused the marker texture \"" << texture_
                     << "\" of SCMvisualindicator: it lies outside the data folder";
        return;
    }
    const auto show = GetServerMessageHooks().showFlatMarker;
    if (show == nullptr)
        return;
    FlatMarkerLook look;
    // A position message leaves followId_ at 0 and an attached one leaves x_ and y_ at 0, so one
    // look serves both.
    look.x = static_cast<float>(x_);
    look.y = static_cast<float>(y_);
    look.colour = colour_;
    look.lifetime = lifetime_;
    look.style = style_;
    look.scale = static_cast<float>(scale_);
    look.size = kMarkerSize;
    look.tilted = false;
    look.texture = texture_;
    look.followId = followId_;
    show(look);
}

SCMvisualindicatorPosition::SCMvisualindicatorPosition(BufIn& in) : SCMvisualindicator(in)
{
    x_ = in.ReadInt32();
    y_ = in.ReadInt32();
}

SCMvisualindicatorAttached::SCMvisualindicatorAttached(BufIn& in) : SCMvisualindicator(in)
{
    followId_ = in.ReadInt32();
}

SCMfloatingmsg::SCMfloatingmsg(BufIn& in) : targetId_(in.ReadInt32()), text_(in.ReadString())
{
    // Each optional field only when it is there whole; a part of one stops the reading (the rest makes the
    // message too long).
    if (in.Remaining() < sizeof(int8_t))
        return;
    colourIndex_ = in.ReadInt8();
    if (in.Remaining() < sizeof(double))
        return;
    scale_ = in.ReadDouble();
    if (in.Remaining() < sizeof(int32_t))
        return;
    duration_ = in.ReadInt32();
}

void SCMfloatingmsg::Action()
{
    ShowFloatingMessage(targetId_, text_, colourIndex_, scale_, duration_);
}

SCMrtsfeedback::SCMrtsfeedback(BufIn& in)
{
    const uint8_t count = in.ReadUInt8();
    // The set drops duplicates and sorts: ids 7, 5, 7 are kept as 5, 7. A count of 0 reads no id,
    // but the fields after it are still read and Action() then has nothing to update.
    for (uint8_t i = 0; i < count; ++i)
        ids_.insert(in.ReadInt32());
    feedback_ = in.ReadInt8();
    orderKind_ = in.ReadInt8();
    firstText_ = in.ReadString();
    secondText_ = in.ReadString();
    targetId_ = in.ReadInt32();
    x_ = in.ReadInt32();
    y_ = in.ReadInt32();
}

void SCMrtsfeedback::Action()
{
    const auto update = GetServerMessageHooks().updateOrderFeedback;
    if (update == nullptr)
        return;
    for (const int32_t id : ids_)
        update(id, feedback_, orderKind_, x_, y_, targetId_, firstText_, secondText_);
}

SCMtargetoptions::SCMtargetoptions(BufIn& in) : id_(in.ReadInt32())
{
    // A single byte left over does not start a pair; it stays unread.
    while (in.Remaining() > 1)
    {
        // Key and caption are read in separate statements because the order in which function
        // arguments are evaluated is not fixed, and two reads inside the call could swap them.
        std::string key = in.ReadString();
        std::string caption = in.ReadString();
        options_.emplace_back(std::move(key), std::move(caption));
    }
}

void SCMtargetoptions::Action()
{
    const auto found = sobs.find(id_);
    if (found == sobs.end() || found->second == nullptr)
        return;
    // The new options replace the old ones even when the message brought none. This happens before
    // the panel check, so the object has them whether or not a panel is shown.
    found->second->m_targetOptions = options_;
    using managers::TargetOptions::TargetOptionsManager;
    TargetOptionsManager* manager = TargetOptionsManager::Find();
    if (manager == nullptr || !manager->FloatingPanelShown())
        return;
    // The wait is ended before the buttons are rebuilt, and the options are already on the object
    // by then.
    manager->SetOptionsReceived();
    manager->RebuildButtons();
}
