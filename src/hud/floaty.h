// A floaty: a 50 by 50 badge on the border of the floaty container for one space object outside the
// visible part of the flight view, on the line from the player to the object, with a live picture of the
// object, a frame and background in its relation colour and an arrow toward it. A left click selects the
// object, a right click orders the selected ships toward it. Made only by the floaty container's code
// (type 131, type name "floatie"); layouts never hold floaties and the layout saver skips them.
#pragma once

#include "gui/toolkit/qvgui_element.h"
#include "hud/floaty_edge.h"
#include "rendering/rtt_cache.h"

#include <cstdint>

class SpaceObject;

namespace irr::video
{
class IVideoDriver;
class ITexture;
} // namespace irr::video

namespace qvgui
{

constexpr s32 kFloatyType = 131;

// The kinds of floaty; the kind decides which setting may hide it.
enum E_FLOATY_TYPE : int32_t
{
    EFT_NONE = 0,
    EFT_TARGET = 1,
    EFT_AI_BASE = 2,
    EFT_TEAM_BASE = 3,
    EFT_WORMHOLE = 4,
    EFT_SUN = 5,
    EFT_SLAVE = 6,
    EFT_DRONE = 7,
};

// Where an object's map position (x, y) lies on the screen; the game camera's projection unless a test
// sets its own (null: the camera's).
using FloatyProjection = irr::core::position2di (*)(float x, float y);
void SetFloatyProjection(FloatyProjection projection);
irr::core::position2di ProjectForFloaty(float x, float y);

// The floaty's picture of its object, drawn into its texture by the frame's cache queue.
class RttCacheFloaty : public rendering::RttCache
{
public:
    RttCacheFloaty(irr::video::IVideoDriver* driver, int32_t objectId)
        : RttCache(driver), objectId(objectId), driver_(driver)
    {
    }
    // Into the texture, cleared first; the screen is the target again afterwards.
    void draw() override;

    int32_t objectId;

private:
    irr::video::IVideoDriver* driver_;
};

class QVGUIFloaty : public QVGUIElement
{
public:
    QVGUIFloaty(IElementEnvironment* environment, IGUIElement* parent, SpaceObject& object, E_FLOATY_TYPE kind);
    ~QVGUIFloaty() override;

    const c8* getTypeName() const override { return "floatie"; }
    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;
    bool isPointInside(const irr::core::position2di& point) const override;

    // Recomputes visibility and the key; -1 when the floaty is not to be shown.
    virtual float updateEdgeKey();
    // Moves by the difference between the edge points of key and of the current key.
    virtual void shiftAlongEdge(float key);
    // Glides toward the edge point of key (at once when never placed).
    virtual void placeOnEdge(float key);
    virtual float getEdgeLength() const;
    virtual const irr::core::recti& getBounds() const { return Bounds; }
    // The bounds from the position; answers their right edge.
    virtual s32 updateBounds();
    virtual irr::core::position2di getScreenPoint() const { return ScreenPoint; }
    virtual E_FLOATY_TYPE getFloatyType() const { return Kind; }

    // The screen size and the container's rectangle, read again (the container's size changed).
    void updateScreenMetrics();
    int32_t objectId() const { return ObjectId; }
    float edgeKey() const { return EdgeKey; }
    irr::core::vector2df position() const { return {PositionX, PositionY}; }
    // The relation colour after the pulse and tint of the frame, or none for a relation outside 0 to 3.
    bool floatyColour(const SpaceObject& object, irr::video::SColor& colour) const;

private:
    FloatyEdge edge() const;
    // The key of this frame; `onEdge` tells whether the floaty is to be shown on the edge.
    float findEdgeKey(bool& onEdge);
    void drawPicture(const SpaceObject& object, irr::video::IVideoDriver& driver);

    int32_t ObjectId;
    E_FLOATY_TYPE Kind;
    irr::video::IVideoDriver* Driver = nullptr;
    irr::core::dimension2di Screen;
    irr::core::position2di ScreenPoint;
    float PositionX = 0;
    float PositionY = 0;
    float EdgeKey = -1;
    irr::core::recti Bounds;
    int64_t LastPlacement = 0;
    int64_t LastRefresh = 0;
    float AnimationClock = 0;
    bool Drawn = false;
    irr::video::ITexture* Picture = nullptr;
    RttCacheFloaty* Cache = nullptr;
};

} // namespace qvgui
