// A screen over its whole parent that tints what lies beneath, keeps the focus among its own children and
// swallows input aimed elsewhere; a blocked click makes its children's outlines blink. It is visible only
// while a child is, and goes away with its last child.
#pragma once

#include "gui/toolkit/qvgui_element.h"

namespace qvgui
{

constexpr s32 kModalScreenType = 113;
constexpr s32 kMessageBoxType = 112;

class QVGUIModalScreen : public QVGUIElement
{
public:
    // A null parent means the environment's root.
    QVGUIModalScreen(IElementEnvironment* environment, IGUIElement* parent);

    bool isVisible() const override;
    void updateAbsolutePosition() override;
    void addChild(IGUIElement* child) override;
    void removeChild(IGUIElement* child) override;
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    irr::video::SColor getModalBGColor() const { return ModalBGColor; }
    irr::u64 getMouseDownTime() const { return MouseDownTime; }

private:
    bool isOwnDescendant(const IGUIElement* element) const;
    // Refused input: starts the children's outline blink.
    void startBlink();

    irr::u64 MouseDownTime = 0;
    irr::video::SColor ModalBGColor{0xBBAAAAAA};
};

} // namespace qvgui
