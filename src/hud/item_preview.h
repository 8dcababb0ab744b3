// The item preview: the large icon of an item, or the slowly turning model of a ship's or character's
// visage, which it asks the server for while the visage cache lacks it (a small turning line shows
// meanwhile). The model is a graph of its own, out of the scene, that the shared single object view draws
// into the preview's rectangle. The item tooltip, the login screen's character list, the ship information
// and paint-job windows place it; a new data version makes every preview look its visage up again.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "rendering/object_scene_graph.h"
#include "visage/character_preview.h"

class Item;
class Visage;

namespace qvgui
{

class QVGUISpriteBank;

constexpr s32 kItemPreviewType = 132;
// The type code of ship items, whose preview is their ship's visage.
constexpr int32_t kShipItemTypeCode = 3;

class QVGUIItemPreview : public QVGUIElement, public ICharacterPreview
{
public:
    enum Mode
    {
        kNothing = 0,
        kIcon = 1,
        kVisage = 2,
    };
    enum Built
    {
        kBuiltNothing = 0,
        kWaiting = 1,
        kBuiltIcon = 2,
        kBuiltModel = 3,
    };

    QVGUIItemPreview(IElementEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUIItemPreview() override;

    const c8* getTypeName() const override { return "itempreview"; }
    void draw() override;

    // None clears; a ship item shows its ship's visage when cached, else the ship icon while it asks.
    void setItem(const Item* item);
    void setImage(int32_t typeCode);
    void setPreview(int32_t visageId, VisageSkin* skin) override;
    void setVisage(Visage* visage, VisageSkin* skin);
    void clearPreview() override;

    // Unforced: whatever the mode needs now; forced: built again from the mode.
    void refresh(bool forced);
    // Forgets the visage, so the next refresh looks it up (and asks for it) again.
    void releaseVisage();
    // Every preview of the process forgets its visage (a new data version).
    static void ReleaseAllVisages();

    Mode mode() const { return CurrentMode; }
    Built built() const { return CurrentBuilt; }
    s32 iconIndex() const { return IconIndex; }
    // The graph of the model shown, kNoGraph while none.
    uint32_t modelHandle() const { return ModelHandle; }

private:
    void release();
    void requestVisage() const;
    bool buildModel();
    void drawModel();

    Mode CurrentMode = kNothing;
    Built CurrentBuilt = kBuiltNothing;
    int32_t TypeCode = 0;
    int32_t VisageId = -1;
    Visage* ShownVisage = nullptr;
    VisageSkin* Skin = nullptr;
    QVGUISpriteBank* IconBank = nullptr;
    s32 IconIndex = -1;
    uint32_t ModelHandle = kNoGraph;
};

} // namespace qvgui
