// An icon button standing for one message of the game server: the icon shows the kind of message, the
// tooltip a title with an optional countdown and a body, it flashes until the player has rested the mouse
// on it, and a press released on it publishes "showNotification" with its texts.
#pragma once

#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_widget_signals.h"

namespace qvgui
{

constexpr s32 kNotificationFactoryType = 144;

class QVGUINotification : public QVGUIButton
{
public:
    static constexpr s32 kIconCount = 18;
    // The icon files of the types 1 to 18, under the data folder.
    static const char* const kIconFiles[kIconCount];
    static const irr::video::SColorf kHighlight;

    QVGUINotification(IElementEnvironment* environment, IGUIElement* parent,
                      const irr::core::recti& rectangle, const stringw& title, const stringw& body);
    ~QVGUINotification() override;

    void setTitle(const stringw& title);
    void setBody(const stringw& body);
    // The icon of the type's low byte (1 to 18; others keep the images); the notification is unacknowledged.
    void setNotificationType(s32 type);
    // 0 or negative as a signed number: no countdown.
    void setTimer(irr::u64 milliseconds);
    stringw getTitle() const { return Title; }
    // Alternates the tint between white and the highlight colour; the new HighlightNext.
    bool toggleFlash();

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void registerSignals() override;
    void unregisterSignals() override;

    s32 getNotificationType() const { return NotificationType; }
    bool isAcknowledged() const { return Acknowledged != 0; }
    irr::u64 getExpiryTime() const { return ExpiryTime; }

    sigslot::signal4<const stringw&, const stringw&, bool, s32> showNotification;

private:
    NamedSignals ownSignals() { return {{"showNotification", &showNotification}}; }
    // Writes the effective tint directly (not the element's own tint).
    void showTint(const irr::video::SColorf& tint);

    stringw Title;
    stringw Body;
    // A new notification counts as acknowledged (no flashing) until its type is set.
    s32 Acknowledged = 1;
    s32 NotificationType = 0;
    f32 FlashPhase = 0.f;
    bool HighlightNext = false;
    irr::u64 ExpiryTime = 0;
};

} // namespace qvgui
