// The space panel: an invisible widget over the 3D view (type 138, "spacepanel") that turns mouse input on
// empty space into game actions: picks, move orders for the player's ship or the selected ships, camera
// panning (Shift+Alt drag) and zooming, clearing the selection, and stepping a played-back recording. The
// mouse events it acts on stay unclaimed, so that other receivers still see them. Main thread only.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <cstdint>

namespace qvgui
{

constexpr s32 kSpacePanelType = 138;

class QVGUISpacePanel : public QVGUIElement
{
public:
    QVGUISpacePanel(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);

    const c8* getTypeName() const override { return "spacepanel"; }
    bool OnEvent(const irr::SEvent& event) override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // The right-click order at a screen point.
    void rightClickOrder(irr::core::position2di point);
    int32_t dragState() const { return DragState; }

    // The Alt key as the engine's key events report it (the client passes every key event here).
    static void NoteKeyEvent(const irr::SEvent& event);
    static bool AltDown();
    // The game clock of the last left and right presses on the panel.
    static int64_t LastLeftPress();
    static int64_t LastRightPress();

private:
    void leftPressed(const irr::SEvent::SMouseInput& mouse);
    void pointerMoved(const irr::SEvent::SMouseInput& mouse);
    void doubleClicked(const irr::SEvent::SMouseInput& mouse);

    irr::core::position2di Press;
    int32_t DragState = 0;
};

} // namespace qvgui
