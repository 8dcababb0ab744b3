// The galaxy plate: a small clickable plate with a map icon that names a galaxy (by default the player's
// current one) under its map layer's name and id. It emits "clicked" and "right_clicked" for the layouts'
// bindings; named slots switch its active look and make it follow the current galaxy.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <cstdint>

namespace qvgui
{

class QVGUIActionButton;
class IQVGUIStaticText;

namespace galaxyplate
{

class QVGUIGalaxyPlate : public QVGUIElement
{
public:
    static constexpr s32 kType = 135;

    QVGUIGalaxyPlate(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUIGalaxyPlate() override;

    const c8* getTypeName() const override { return "galaxyplate"; }
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    void registerSignals() override;
    void unregisterSignals() override;
    // "Pressable" and "TrackCurrentGalaxy", after the element's own; a missing one reads false.
    void serializeAttributes(irr::io::IAttributes* out, irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in, irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // Named slots.
    void GalaxyPlateGalaxyChanged();
    void GalaxyPlateSetActive(bool active);
    void GalaxyPlateToggleActive() { toggleActive(); }
    // Inverts the active look; the new value.
    bool toggleActive();

    bool isActive() const { return active_; }
    bool isPressed() const { return pressed_; }
    int32_t shownGalaxy() const { return shownGalaxy_; }
    const wchar_t* layerNameText() const;
    const wchar_t* layerIdText() const;
    const wchar_t* galaxyNameText() const;
    QVGUIActionButton* iconButton() const { return icon_; }

    bool pressable = true;
    bool trackCurrentGalaxy = true;

    sigslot::signal0 clicked;
    sigslot::signal0 right_clicked;

private:
    void refreshTexts();
    void layOut();
    void setButtonImages();

    QVGUIActionButton* icon_ = nullptr;
    IQVGUIStaticText* layerName_ = nullptr;
    IQVGUIStaticText* layerId_ = nullptr;
    IQVGUIStaticText* galaxyName_ = nullptr;
    bool pressed_ = false;
    bool active_ = false;
    bool layoutPending_ = true;
    irr::core::recti laidOut_{0, 0, 0, 0};
    int32_t shownGalaxy_ = 0;
};

QVGUI_SLOT_CONNECTOR(GalaxyPlateGalaxyChanged, QVGUIGalaxyPlate, &QVGUIGalaxyPlate::GalaxyPlateGalaxyChanged)
QVGUI_SLOT_CONNECTOR(GalaxyPlateSetActive, QVGUIGalaxyPlate, &QVGUIGalaxyPlate::GalaxyPlateSetActive, bool)
QVGUI_SLOT_CONNECTOR(GalaxyPlateToggleActive, QVGUIGalaxyPlate, &QVGUIGalaxyPlate::GalaxyPlateToggleActive)

} // namespace galaxyplate
} // namespace qvgui
