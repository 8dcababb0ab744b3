// One object scene graph drawn on its own, with its own camera and two lights, into the current render
// target: the item preview and the objects' pictures. It borrows the main scene manager (render mode 2,
// only the graph registered) and gives back its camera, ambient light and mode. Main thread only.
#pragma once

#include <irrlicht.h>

#include <cstdint>

namespace rendering
{

class RenderingManager;

// The scene manager's render context while the view draws.
inline constexpr irr::s32 kSingleObjectMode = 2;

// What a caller sets on the view before a render (see the fields of the same names below).
struct ViewSettings
{
    irr::core::vector3df viewDirection;
    irr::core::recti projectionRect;
    irr::core::recti scissorRect;
    bool flipUp = false;
    uint32_t margin = 0;
};

// An object's own picture in a texture, the whole target: seen as the game's camera sees it, from above
// with the up vector flipped.
inline const ViewSettings kObjectPictureSettings{{0.0f, 0.0f, -1.0f}, {}, {}, true, 0};

class SingleObjectView
{
public:
    SingleObjectView(RenderingManager* renderingManager, irr::scene::ISceneManager* sceneManager);
    virtual ~SingleObjectView() = default;
    SingleObjectView(const SingleObjectView&) = delete;
    SingleObjectView& operator=(const SingleObjectView&) = delete;

    // Nothing for a handle that resolves to no graph or a graph without a root.
    void RenderObject(uint32_t handle);
    void PlaceCamera(irr::scene::ICameraSceneNode* camera, irr::scene::ISceneNode* node,
                     const irr::core::aabbox3df& box);
    void SetLights(bool on);
    // A box about the origin that frames the graph, taller upwards.
    static irr::core::aabbox3df ComputeObjectViewBox(uint32_t handle);
    static bool IsNodeInSubtree(irr::scene::ISceneNode* node, irr::scene::ISceneNode* other);

    irr::scene::ICameraSceneNode* Camera() const { return camera_; }
    ViewSettings Settings() const { return {viewDirection, projectionRect, scissorRect, flipUp, margin}; }
    void Apply(const ViewSettings& settings);

    // Set by the caller before each RenderObject.
    irr::core::vector3df viewDirection{0, 0, 1};
    // x0, y0, x1, y1 of the target in which the object appears; a rectangle of zero width or height
    // counts as none (the whole target).
    irr::core::recti projectionRect;
    irr::core::recti scissorRect;
    float fieldOfView = 0.7853982f;
    bool flipUp = false;
    uint32_t margin = 0;

private:
    RenderingManager* renderingManager_;
    irr::scene::ISceneManager* sceneManager_;
    irr::scene::ICameraSceneNode* camera_;
    irr::scene::ILightSceneNode* keyLight_;
    irr::scene::ILightSceneNode* fillLight_;
};

// The view is shared: a caller's settings hold for its renders and the earlier ones come back after them.
class ScopedViewSettings
{
public:
    ScopedViewSettings(SingleObjectView& view, const ViewSettings& settings) : view_(view), saved_(view.Settings())
    {
        view_.Apply(settings);
    }
    ~ScopedViewSettings() { view_.Apply(saved_); }
    ScopedViewSettings(const ScopedViewSettings&) = delete;
    ScopedViewSettings& operator=(const ScopedViewSettings&) = delete;

private:
    SingleObjectView& view_;
    ViewSettings saved_;
};

// How fast item previews turn their models: degrees per 10 ms about each axis (a turn about the vertical
// in 18 seconds).
inline const irr::core::vector3df kPreviewRotation{0.0f, 0.0f, 0.2f};

// Brings the absolute positions of the node and everything below it up to date.
void UpdateSubtreePositions(irr::scene::ISceneNode* node);

// The view the game set-up made, or null.
SingleObjectView* GetSingleObjectView();
void SetSingleObjectView(SingleObjectView* view);

} // namespace rendering
