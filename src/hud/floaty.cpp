/*
 * Shows objects lying outside the container's area as small round-the-edge markers with a live
 * picture, a relation colour and an arrow toward the object. updateEdgeKey looks the object up by
 * id, projects it and yields a key, a position along the container's border; placeOnEdge then
 * glides the marker toward that point, and draw paints it there. ScreenPoint and Bounds count y
 * downward from the top, while PositionX and PositionY count y upward from the bottom, so code
 * crossing between them flips with Screen.Height. The picture is double-buffered between Picture
 * and the cache's texture, which swap once a new rendering is finished.
 */
#include "hud/floaty.h"

#include "core/config.h"
#include "core/fast_random.h"
#include "core/process_values.h"
#include "core/profiler.h"
#include "game/game_status.h"
#include "gui/toolkit/qvgui_environment.h"
#include "hud/floaty_container.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "model/objects/spaceship.h"
#include "rendering/game_view.h"
#include "rendering/rendering_manager.h"
#include "rendering/selection/picking.h"
#include "rendering/selection/target_markers.h"
#include "rendering/single_object_view.h"
#include "rendering/sprites.h"

#include <IVideoDriver.h>

#include <cmath>

namespace qvgui
{

namespace
{

constexpr const char* kFrameTexture = "UI/Images/Floaty/combined_floaty_frame.png";
constexpr const char* kBackgroundTexture = "UI/Images/Floaty/combined_floaty_background.png";
constexpr const char* kArrowTexture = "UI/Images/Floaty/combined_floaty_arrow.png";
constexpr float kDegreesPerRadian = 57.29577951308232f;
// The render-target format: 32-bit with alpha.
constexpr irr::video::ECOLOR_FORMAT kPictureFormat = irr::video::ECF_A8R8G8B8;

// While this is null, ProjectForFloaty falls back to WorldToScreen.
FloatyProjection gProjection = nullptr;

// Maps relations 0 to 3 to opaque colours. Any other value clears known, which makes draw paint
// nothing for that object.
irr::video::SColor RelationColour(int8_t relation, bool& known)
{
    known = true;
    switch (relation)
    {
    case 0:
        return {255, 192, 248, 253};
    case 1:
        return {255, 255, 95, 129};
    case 2:
        return {255, 11, 216, 138};
    case 3:
        return {255, 0, 154, 213};
    default:
        known = false;
        return {};
    }
}

// The three shared textures, loaded once without mip maps.
irr::video::ITexture* SharedTexture(irr::video::IVideoDriver& driver, const char* file)
{
    // Looking for a loaded texture first means the driver-wide mip map flag is touched only when
    // the file still has to be loaded.
    if (irr::video::ITexture* loaded = driver.findTexture(file))
        return loaded;
    const bool mipMaps = driver.getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS);
    // The flag affects every texture created afterwards, so its previous value is saved and put
    // back right after the load.
    driver.setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    irr::video::ITexture* texture = driver.getTexture(file);
    driver.setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);
    return texture;
}

// One quad of the floaty in normalised device coordinates, turned by degrees about its centre.
void DrawQuad(irr::video::IVideoDriver& driver, CSprite& sprite, irr::video::ITexture* texture,
              irr::video::SColor colour, float degrees)
{
    if (texture == nullptr)
        return;
    sprite.material.setTexture(0, texture);
    for (irr::video::S3DVertex& vertex : sprite.vertices)
        vertex.Color = colour;
    static const irr::u16 kIndices[6] = {0, 1, 2, 3, 4, 5};
    irr::core::matrix4 scale;
    scale.setScale(irr::core::vector3df(sprite.scaleX, sprite.scaleY, 1.0f));
    irr::core::matrix4 turn;
    turn.setRotationDegrees(irr::core::vector3df(0, 0, degrees));
    // Irrlicht applies the right-hand matrix first, so the quad is turned while still square and
    // then scaled. scaleX and scaleY differ on a non-square screen; scaling first would skew the
    // turned arrow.
    irr::core::matrix4 world = scale * turn;
    world.setTranslation(sprite.position);
    // With identity projection and view, the world matrix alone places the quad, so the sprite's
    // position is read directly in the range -1 to 1.
    driver.setTransform(irr::video::ETS_PROJECTION, irr::core::IdentityMatrix);
    driver.setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
    driver.setTransform(irr::video::ETS_WORLD, world);
    driver.setMaterial(sprite.material);
    driver.drawIndexedTriangleList(sprite.vertices, 6, kIndices, 2);
}

} // namespace

void SetFloatyProjection(FloatyProjection projection)
{
    gProjection = projection;
}

irr::core::position2di ProjectForFloaty(float x, float y)
{
    if (gProjection != nullptr)
        return gProjection(x, y);
    return WorldToScreen(irr::core::vector3df(x, y, 0));
}

// Renders the object into the cache's texture, either at once from drawPicture or later from the
// queue. The object is looked up by id again here because it may have disappeared since the draw
// was queued.
void RttCacheFloaty::draw()
{
    SpaceObject* object = LookUpSob(objectId);
    rendering::SingleObjectView* view = rendering::GetSingleObjectView();
    if (object == nullptr || texture == nullptr || driver_ == nullptr)
        return;
    driver_->setRenderTarget(texture, true, true, irr::video::SColor(0));
    // Without a view or a scene object the texture has still been cleared, so the result is an
    // empty, fully transparent picture.
    if (view != nullptr && object->GetSceneObjectId() >= 0)
    {
        profiler::Mark("(RenderGui)->floatie->draw->1.4", true);
        view->RenderObject(static_cast<uint32_t>(object->GetSceneObjectId()));
        profiler::Mark("(RenderGui)->floatie->draw->1.4", false);
    }
    // Back to the normal target without clearing it, since drawPicture can call this in the middle
    // of a frame and what is already painted there must survive.
    driver_->setRenderTarget(nullptr, false, false);
}

QVGUIFloaty::QVGUIFloaty(IElementEnvironment* environment, IGUIElement* parent, SpaceObject& object,
                         E_FLOATY_TYPE kind)
    : QVGUIElement(kFloatyType, environment, parent, -1, irr::core::recti(0, 0, 0, 0)), ObjectId(object.m_id),
      Kind(kind)
{
    if (auto* gui = dynamic_cast<QVGUIEnvironment*>(environment))
        Driver = gui->getVideoDriver();
    if (Driver != nullptr)
        Driver->grab();
    // A ship with an alias shows that in the tooltip; other objects, and ships whose alias is
    // empty, show their plain name.
    const auto* ship = dynamic_cast<const Spaceship*>(&object);
    const std::string& name = ship != nullptr && !ship->m_alias.empty() ? ship->m_alias : object.m_name;
    setToolTipText(irr::core::stringw(name.c_str()).c_str());
    // Starts hidden; updateEdgeKey shows the floaty once its object is found to be off the visible
    // area.
    setVisible(false);
    updateScreenMetrics();
}

// The driver reference taken in the constructor is dropped last, because removing Picture still
// needs the driver. The cache is released whether or not there is a driver.
QVGUIFloaty::~QVGUIFloaty()
{
    if (Driver != nullptr)
    {
        if (Picture != nullptr)
            Driver->removeTexture(Picture);
        if (Cache != nullptr)
            Cache->Release();
        Driver->drop();
    }
    else if (Cache != nullptr)
        Cache->Release();
}

// Takes the size from the driver, or from the root element when there is none. Both the y flip and
// the conversion to device coordinates in draw depend on Screen being current.
void QVGUIFloaty::updateScreenMetrics()
{
    if (Driver != nullptr)
    {
        const irr::core::dimension2du size = Driver->getScreenSize();
        Screen = {static_cast<s32>(size.Width), static_cast<s32>(size.Height)};
    }
    else if (IGUIElement* root = Services->getRootGUIElement())
        Screen = {root->getAbsolutePosition().getWidth(), root->getAbsolutePosition().getHeight()};
}

// Builds the border from the parent's absolute rectangle, or the root element's if there is no
// parent. It is rebuilt on every call, so a moved or resized container takes effect at once.
FloatyEdge QVGUIFloaty::edge() const
{
    const IGUIElement* container = Parent != nullptr ? Parent : Services->getRootGUIElement();
    const irr::core::recti area = container != nullptr ? container->getAbsolutePosition() : irr::core::recti();
    return {area.UpperLeftCorner.X, area.UpperLeftCorner.Y, area.LowerRightCorner.X, area.LowerRightCorner.Y,
            Screen.Height};
}

float QVGUIFloaty::getEdgeLength() const
{
    return edge().length();
}

float QVGUIFloaty::updateEdgeKey()
{
    // Hidden unless the key puts it on the edge; set once, so that a floaty that stays shown frame after
    // frame is not hidden and shown again (with the signals of each) in between.
    bool onEdge = false;
    const float key = findEdgeKey(onEdge);
    setVisible(onEdge);
    return key;
}

// Returns the object's key and sets onEdge, or returns -1 and leaves onEdge as the caller set it.
// The key is taken along the line from the docked base, or else the player's ship, to the object.
// EdgeKey is not reset when the object is gone or inside the area, so use the return value to tell
// whether there is a key.
float QVGUIFloaty::findEdgeKey(bool& onEdge)
{
    SpaceObject* reference = GetDockedBase();
    if (reference == nullptr)
        reference = GetPlayerShip();
    SpaceObject* object = LookUpSob(ObjectId);
    if (object == nullptr)
        return -1;
    // State flag 8 overrides the player's setting for this kind of floaty, and a missing
    // configuration counts as shown.
    const bool kindShown = object->HasStateFlag8() || GetConfig() == nullptr || GetConfig()->GetShowFloaties(Kind);
    if (reference == nullptr || !IsFriendlyToPlayer(*object) || !object->m_shown || object->HasStateFlag4() ||
        !kindShown)
    {
        EdgeKey = -1;
        return -1;
    }
    ScreenPoint = ProjectForFloaty(static_cast<float>(object->m_x), static_cast<float>(object->m_y));
    const FloatyEdge area = edge();
    if (area.contains(ScreenPoint.X, ScreenPoint.Y))
    {
        // Zero marks the position as stale, so when the object next leaves the area placeOnEdge
        // jumps to the new point instead of gliding from the old one.
        LastPlacement = 0;
        return -1;
    }
    onEdge = true;
    const irr::core::position2di from =
        ProjectForFloaty(static_cast<float>(reference->m_x), static_cast<float>(reference->m_y));
    EdgeKey = area.keyToward(static_cast<float>(from.X), static_cast<float>(from.Y), static_cast<float>(ScreenPoint.X),
                             static_cast<float>(ScreenPoint.Y));
    return EdgeKey;
}

// Moves the floaty part of the way to the key's point, in proportion to the time since the last
// placement. It needs the visibility set by updateEdgeKey, and a key that WrapEdgeKey rejects
// leaves the position alone.
void QVGUIFloaty::placeOnEdge(float key)
{
    if (!IsVisible)
        return;
    const FloatyEdge area = edge();
    if (!WrapEdgeKey(key, area.length()))
        return;
    float factor = 1;
    if (LastPlacement != 0)
    {
        // 100 clock units give a factor of about 0.36, so a floaty at x 100 heading for 200 moves
        // to 136. A second call at the same clock value gives 0 and changes nothing.
        factor = static_cast<float>(GameClock - LastPlacement) * 0.003600036f;
        if (factor <= 0)
            return;
        // The cap stops an overshoot after a long gap: 500 units would otherwise give 1.8 and
        // carry the floaty past its target. It is reached after about 278 units.
        factor = std::min(factor, 1.0f);
    }
    float x = 0;
    float y = 0;
    area.pointOf(key, x, y);
    PositionX += factor * (x - PositionX);
    PositionY += factor * (y - PositionY);
    LastPlacement = GameClock;
    updateBounds();
}

// Adds the offset between the points of EdgeKey and the given key, which keeps any lag left over
// from gliding. EdgeKey, LastPlacement and Bounds stay as they are, so Bounds follows only at the
// next updateBounds.
void QVGUIFloaty::shiftAlongEdge(float key)
{
    const FloatyEdge area = edge();
    float toX = 0;
    float toY = 0;
    float fromX = 0;
    float fromY = 0;
    area.exactPointOf(key, toX, toY);
    area.exactPointOf(EdgeKey, fromX, fromY);
    PositionX += toX - fromX;
    PositionY += toY - fromY;
}

// Derives the clickable rectangle from the position and returns its right side.
s32 QVGUIFloaty::updateBounds()
{
    const auto x = static_cast<s32>(PositionX);
    const auto y = static_cast<s32>(PositionY);
    const s32 half = kFloatySize / 2;
    // Flips y to count from the top. If kFloatySize were 64, position (200, 100) on a screen 1080
    // high would give left 168, top 948, right 232 and bottom 1012. Adding the full size, not half
    // twice, keeps an odd size exact.
    Bounds = irr::core::recti(x - half, Screen.Height - (y + half), x - half + kFloatySize,
                              Screen.Height - (y + half) + kFloatySize);
    return Bounds.LowerRightCorner.X;
}

bool QVGUIFloaty::isPointInside(const irr::core::position2di& point) const
{
    return point.X >= Bounds.UpperLeftCorner.X && point.X <= Bounds.LowerRightCorner.X &&
           point.Y >= Bounds.UpperLeftCorner.Y && point.Y <= Bounds.LowerRightCorner.Y;
}

// A left press inside Bounds selects through OnSpaceObjectClicked and a right press gives an order
// on the object. Returning true for the focus event is how an Irrlicht element refuses the focus.
bool QVGUIFloaty::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
        (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN ||
         event.MouseInput.Event == irr::EMIE_RMOUSE_PRESSED_DOWN) &&
        isPointInside({event.MouseInput.X, event.MouseInput.Y}))
    {
        if (SpaceObject* object = LookUpSob(ObjectId))
        {
            if (event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN)
                OnSpaceObjectClicked(object);
            else
                RtsOrderOnObject(object);
        }
        // The press is consumed even if the object no longer exists, so it does not reach whatever
        // lies behind the floaty.
        return true;
    }
    // A floaty never takes the focus.
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUSED &&
        event.GUIEvent.Caller == this)
        return true;
    return QVGUIElement::OnEvent(event);
}

// Works out the colour for background, frame and arrow: the relation colour, pulsing toward a
// highlight for the current target or a marked object, then multiplied by Tint. Returns false for
// an unknown relation.
bool QVGUIFloaty::floatyColour(const SpaceObject& object, irr::video::SColor& colour) const
{
    bool known = false;
    colour = RelationColour(static_cast<int8_t>(object.m_relation), known);
    if (!known)
        return false;
    // The sine swings between -0.1 and 0.9 and is cut off at 0, so the pulse rests briefly at its
    // low end.
    const float d = std::max(0.0f, 0.5f * std::sin(8.0f * AnimationClock) + 0.4f);
    // getInterpolated weights the current colour by d and the highlight by the rest. At d = 0 the
    // highlight shows pure; at d = 0.4 it makes up 60 percent.
    auto blend = [&](irr::video::SColor highlight) { colour = colour.getInterpolated(highlight, d); };
    if (GetTargetSob() == &object)
    {
        blend({255, 255, 215, 0});
        // This mixes into the already blended target colour, so a marked target carries both
        // highlights.
        if (FindTargetMarker(object.m_id) != nullptr)
            blend({255, 209, 255, 122});
    }
    else if (FindTargetMarker(object.m_id) != nullptr)
        blend({255, 0, 255, 89});
    const irr::video::SColorf tinted(colour);
    colour = irr::video::SColorf(tinted.r * Tint.r, tinted.g * Tint.g, tinted.b * Tint.b, tinted.a * Tint.a).toSColor();
    return true;
}

// Keeps Picture up to date: takes over a finished rendering, creates missing textures, then starts
// a new rendering when the interval has passed. Picture is never the texture being rendered into,
// so the old image stays on show until the new one is done.
void QVGUIFloaty::drawPicture(const SpaceObject& object, irr::video::IVideoDriver& driver)
{
    const auto interval = static_cast<int64_t>(FloatyPictureInterval() * 1000.0f);
    if (Cache != nullptr && Cache->drawn != 0)
    {
        std::swap(Cache->texture, Picture);
        Cache->drawn = 0;
    }
    bool immediate = false;
    auto makeTarget = [&](const char* prefix)
    {
        // Object names can repeat, so a random number is added to tell the render targets apart.
        const std::string name = prefix + object.m_name + "_" + std::to_string(FastRandomNext());
        return driver.addRenderTargetTexture(irr::core::dimension2du(kFloatySize, kFloatySize), name.c_str(),
                                             kPictureFormat);
    };
    if (Picture == nullptr)
    {
        Picture = makeTarget("floaty_");
        // Before the first paint there is no earlier image to show, so the rendering cannot wait
        // for the queue.
        immediate = !Drawn;
    }
    if (Cache == nullptr)
        Cache = new RttCacheFloaty(&driver, ObjectId);
    if (Cache->texture == nullptr)
        rendering::RttCache::SetTexture(Cache, makeTarget("floatycache_"));
    // A texture that could not be created stays null, so the next call tries again.
    if (Picture == nullptr || Cache->texture == nullptr)
        return;
    if (immediate || GameClock - LastRefresh > interval)
    {
        LastRefresh = GameClock;
        Cache->objectId = ObjectId;
        if (immediate)
        {
            Cache->draw();
            // The fresh image becomes Picture within this frame, and the unused texture goes to
            // the cache for the next queued rendering.
            std::swap(Cache->texture, Picture);
        }
        else
            rendering::RttCache::QueueDraw(Cache);
    }
}

void QVGUIFloaty::draw()
{
    SpaceObject* object = LookUpSob(ObjectId);
    if (Driver == nullptr || !IsVisible || object == nullptr)
        return;
    profiler::Mark("(RenderGui)->floatie->draw->1", true);
    irr::video::SColor colour;
    const bool coloured = floatyColour(*object, colour);
    // Advances the pulse by the time since the last render, scaled by 0.001. This happens even if
    // the relation has no colour.
    if (rendering::RenderingManager* manager = rendering::GetRenderingManager())
        AnimationClock += static_cast<float>(GameClock - manager->LastRenderTime()) * 0.001f;
    if (coloured)
    {
        CSprite sprite;
        sprite.material.MaterialType = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        sprite.material.Lighting = false;
        // In Irrlicht ECFN_NEVER turns the depth test off, so paint order alone decides what
        // covers what: background, picture, frame, then arrow.
        sprite.material.ZBuffer = irr::video::ECFN_NEVER;
        sprite.material.ZWriteEnable = false;
        sprite.material.BackfaceCulling = false;
        const auto W = static_cast<float>(Screen.Width);
        const auto H = static_cast<float>(Screen.Height);
        // Maps pixels to -1 to 1: x 480 on a width of 1920 becomes -0.5. PositionY already counts
        // upward, so it needs no flip.
        sprite.position = irr::core::vector3df(PositionX / W * 2 - 1, PositionY / H * 2 - 1, 0);
        sprite.scaleX = kFloatySize / W;
        sprite.scaleY = kFloatySize / H;
        DrawQuad(*Driver, sprite, SharedTexture(*Driver, kBackgroundTexture), colour, 0);
        // ScreenPoint.Y is flipped to match PositionY before the direction is taken. An object
        // straight above gives 90 + 270 = 360, an unturned arrow; one directly to the right gives
        // 270.
        const float angle =
            std::atan2(H - static_cast<float>(ScreenPoint.Y) - PositionY, static_cast<float>(ScreenPoint.X) - PositionX) *
                kDegreesPerRadian +
            270.0f;
        drawPicture(*object, *Driver);
        // Set after drawPicture, which reads it to recognise the first paint.
        Drawn = true;
        if (Picture != nullptr)
        {
            // The picture is shrunk to sit inside the frame and takes only Tint, not the relation
            // colour. The scale is restored afterwards for the frame and arrow.
            sprite.scaleX *= 0.9f;
            sprite.scaleY *= 0.9f;
            DrawQuad(*Driver, sprite, Picture, Tint.toSColor(), 0);
            sprite.scaleX /= 0.9f;
            sprite.scaleY /= 0.9f;
        }
        DrawQuad(*Driver, sprite, SharedTexture(*Driver, kFrameTexture), colour, 0);
        DrawQuad(*Driver, sprite, SharedTexture(*Driver, kArrowTexture), colour, angle);
    }
    profiler::Mark("(RenderGui)->floatie->draw->1", false);
}

} // namespace qvgui
