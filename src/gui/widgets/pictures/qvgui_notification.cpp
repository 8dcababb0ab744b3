/*
 * Keeps the state behind a flashing message button and turns it into tint, tooltip text and one
 * published signal. Setting the type marks the message unacknowledged, which makes draw() toggle
 * the tint until OnEvent() sees the mouse rest on the button. setTimer() stores an absolute time
 * on GameClock, and draw() compares it with that clock to rebuild the tooltip. The signal is a
 * member, so its registry entry has to go before the object does.
 */
#include "gui/widgets/pictures/qvgui_notification.h"

#include "core/number_text.h"
#include "core/process_values.h"
#include "gui/text/wide_text.h"
#include "gui/toolkit/held_reference.h"
#include "gui/widgets/qvgui_data_texture.h"
#include "services/game_values.h"

#include <cstdint>

namespace qvgui
{

namespace
{

const irr::video::SColorf kUntinted(1.f, 1.f, 1.f, 1.f);

} // namespace

const char* const QVGUINotification::kIconFiles[kIconCount] = {
    "UI/Images/Notification/exclamation.png", "UI/Images/Notification/clock.png",
    "UI/Images/Notification/palace.png",      "UI/Images/Notification/crown.png",
    "UI/Images/Notification/event.png",       "UI/Images/Notification/invasion1.png",
    "UI/Images/Notification/invasion2.png",   "UI/Images/Notification/trade1.png",
    "UI/Images/Notification/trade2.png",      "UI/Images/Notification/destroyed1.png",
    "UI/Images/Notification/destroyed2.png",  "UI/Images/Notification/dailyreward.png",
    "UI/Images/Notification/dom0.png",        "UI/Images/Notification/universe.png",
    "UI/Images/Notification/christmas.png",   "UI/Images/Notification/easter.png",
    "UI/Images/Notification/halloween.png",   "UI/Images/Notification/alarm.png"};

const irr::video::SColorf QVGUINotification::kHighlight(252.f / 255.f, 191.f / 255.f, 101.f / 255.f, 1.f);

QVGUINotification::QVGUINotification(IElementEnvironment* environment, IGUIElement* parent,
                                     const irr::core::recti& rectangle, const stringw& title,
                                     const stringw& body)
    : QVGUIButton(environment, parent, -1, false, rectangle), Title(title), Body(body)
{
    showTint(kUntinted);
}

QVGUINotification::~QVGUINotification()
{
    // Uses the name saved at registration, so the entry is still found if IdName has changed
    // since.
    removeNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
}

void QVGUINotification::showTint(const irr::video::SColorf& tint)
{
    Tint = tint;
}

void QVGUINotification::setTitle(const stringw& title)
{
    Title = title;
    setToolTipText(title);
}

void QVGUINotification::setBody(const stringw& body)
{
    Body = body;
    setToolTipBodyText(body);
}

void QVGUINotification::setNotificationType(s32 type)
{
    // Type 0x0103 selects icon 3, which is index 2 (palace.png), while NotificationType keeps the
    // full value.
    const s32 icon = type & 0xff;
    if (icon >= 1 && icon <= kIconCount)
        if (irr::video::ITexture* texture =
                loadDataTexture(Services, widen(kIconFiles[icon - 1]), "QVGUINotification"))
        {
            // One texture serves all three states, so hover and press show through the tint alone.
            // If loading fails, the previous images stay.
            setImage(texture);
            setPressedImage(texture);
            setHoveredImage(texture);
        }
    NotificationType = type;
    Acknowledged = 0;
}

void QVGUINotification::setTimer(irr::u64 milliseconds)
{
    // The signed test stops a value such as -1, passed as a huge unsigned number, from becoming an
    // expiry time. A timer of 5000 set at clock 20000 expires at 25000.
    if (static_cast<std::int64_t>(milliseconds) <= 0)
        ExpiryTime = 0;
    else
        ExpiryTime = static_cast<irr::u64>(GameClock) + milliseconds;
}

bool QVGUINotification::toggleFlash()
{
    // HighlightNext starts false, so the first toggle paints white and the second paints the
    // highlight.
    showTint(HighlightNext ? kHighlight : kUntinted);
    HighlightNext = !HighlightNext;
    return HighlightNext;
}

bool QVGUINotification::OnEvent(const irr::SEvent& event)
{
    // A handler of the signal may release this button, yet members are still read after the emit.
    HeldReference hold(this);
    // Has to be read before the base class handles the event, because the release shows only as a
    // change between the two readings.
    const bool wasPressed = isPressed();
    QVGUIButton::OnEvent(event);
    // Only a press released on the notification opens it: a release elsewhere, a focus loss or Escape
    // also let the button go, but the player did not choose it.
    const bool released = wasPressed && !isPressed();
    const bool releasedInside = event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
                                event.MouseInput.Event == irr::EMIE_LMOUSE_LEFT_UP &&
                                AbsoluteClippingRect.isPointInside({event.MouseInput.X, event.MouseInput.Y});
    if (released && releasedInside)
        showNotification.emit(Title, Body, ExpiryTime != 0, getID());
    if (Acknowledged == 0 && isMousePaused())
        Acknowledged = 1;
    return true;
}

void QVGUINotification::draw()
{
    if (!IsVisible)
        return;
    if (Acknowledged == 0)
    {
        FlashPhase += FrameDeltaSeconds;
        if (FlashPhase > 1.f)
        {
            // Keeping the remainder holds the average at one toggle a second: 0.98 plus a 0.05 s
            // frame leaves 0.03.
            FlashPhase -= 1.f;
            toggleFlash();
        }
    }
    else
        showTint(kUntinted);
    // Comes after the flash and rest tints so that hovering overrides both.
    if (isHovered())
        showTint(kHighlight);
    if (ExpiryTime != 0)
    {
        const irr::u64 now = static_cast<irr::u64>(GameClock);
        // The comparison guards the unsigned subtraction, which would wrap to a huge duration once
        // the expiry has passed.
        const stringw remaining =
            ExpiryTime >= now ? widen(FormatDurationMs(static_cast<std::int64_t>(ExpiryTime - now)).c_str())
                              : stringw(L"0");
        // Built from the untouched Title each frame, so countdowns do not pile up in the text.
        setToolTipText(Title + L"  " + remaining);
    }
    QVGUIButton::draw();
}

void QVGUINotification::registerSignals()
{
    if (!IdName.empty())
    {
        RegisteredName = IdName.c_str();
        addNamedSignals(getBindingRegistry(), RegisteredName, ownSignals());
    }
    QVGUIButton::registerSignals();
}

void QVGUINotification::unregisterSignals()
{
    removeNamedSignals(getBindingRegistry(), IdName.c_str(), ownSignals());
    QVGUIButton::unregisterSignals();
}

} // namespace qvgui
