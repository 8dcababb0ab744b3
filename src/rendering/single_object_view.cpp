/*
 * Fits a camera and a pair of directional lights around one object graph and renders just that
 * graph through the scene manager the rest of the program uses. RenderObject drives everything: it
 * lifts and animates the graph, gets a box from ComputeObjectViewBox, hands it to PlaceCamera,
 * switches the lights on, registers the nodes by hand and runs the passes. Whatever shared state
 * it changes is saved first and put back at the end, so the save and restore steps must stay
 * paired. The settings are read from the view's public fields, so they have to be in place before
 * the render.
 */
#include "rendering/single_object_view.h"

#include "core/process_values.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/ambient_colour.h"

#include <cmath>

namespace rendering
{
namespace
{

using irr::core::vector3df;

// The frame the model is fitted in (model_orientation, child_container): column A's index 4.
constexpr int kFrameIndex = 4;

// Not owned: setting another view or null just replaces the pointer, and the previous view is not
// deleted.
SingleObjectView* currentView = nullptr;

// True only when all four coordinates are 0, which is how a default rectangle says "not set". An
// empty rectangle elsewhere, such as 5,5,5,5, is not zero, so PlaceCamera checks width and height
// separately.
bool IsZero(const irr::core::recti& rect)
{
    return rect.UpperLeftCorner.X == 0 && rect.UpperLeftCorner.Y == 0 && rect.LowerRightCorner.X == 0 &&
           rect.LowerRightCorner.Y == 0;
}

void SetLightData(irr::scene::ILightSceneNode* light, const irr::video::SColorf& diffuse,
                  const irr::video::SColorf& specular)
{
    light->setLightType(irr::video::ELT_DIRECTIONAL);
    irr::video::SLight& data = light->getLightData();
    data.DiffuseColor = diffuse;
    data.SpecularColor = specular;
}

} // namespace

// The parent goes first because a child's absolute position is computed from its parent's. The
// starting node must not be null; null children are skipped.
void UpdateSubtreePositions(irr::scene::ISceneNode* node)
{
    node->updateAbsolutePosition();
    for (irr::scene::ISceneNode* child : node->getChildren())
        if (child != nullptr)
            UpdateSubtreePositions(child);
}

SingleObjectView* GetSingleObjectView()
{
    return currentView;
}

void SetSingleObjectView(SingleObjectView* view)
{
    currentView = view;
}

SingleObjectView::SingleObjectView(RenderingManager* renderingManager, irr::scene::ISceneManager* sceneManager)
    : renderingManager_(renderingManager), sceneManager_(sceneManager)
{
    irr::scene::ISceneNode* root = sceneManager_->getRootSceneNode();
    // The last argument keeps the new camera from becoming the active one; RenderObject activates
    // it only while it draws.
    camera_ = sceneManager_->addCameraSceneNode(root, vector3df(), vector3df(), -1, false);
    keyLight_ = sceneManager_->addLightSceneNode(root, vector3df(), irr::video::SColorf(1, 1, 1, 1), 100.0f, -1);
    fillLight_ = sceneManager_->addLightSceneNode(root, vector3df(), irr::video::SColorf(1, 1, 1, 1), 100.0f, -1);
    // The lights hang under the shared root, so they stay hidden between renders to keep them out
    // of the ordinary scene.
    keyLight_->setVisible(false);
    fillLight_->setVisible(false);
}

// The field of view is not part of ViewSettings, so it is neither changed here nor restored by
// ScopedViewSettings.
void SingleObjectView::Apply(const ViewSettings& settings)
{
    viewDirection = settings.viewDirection;
    projectionRect = settings.projectionRect;
    scissorRect = settings.scissorRect;
    flipUp = settings.flipUp;
    margin = settings.margin;
}

// Uses half the recorded size when the graph has one, otherwise a radius taken from the bounding
// box, which stays a cube from -1 to 1 if no frame node is found. For that cube the diagonal is
// 3.464, times 0.8660254 gives 3, so the result runs from -3.6 to 3.6 in X and Y and from -3.6 to
// 4.32 in Z.
irr::core::aabbox3df SingleObjectView::ComputeObjectViewBox(uint32_t handle)
{
    GraphRecord* graph = FindGraphRecord(handle);
    vector3df half;
    if (graph != nullptr && (graph->flags & kGraphSizeSet) != 0)
        half = GetGraphSize(handle) * 0.5f;
    else
    {
        irr::core::aabbox3df box(-1, -1, -1, 1, 1, 1);
        if (graph != nullptr && (graph->type == 1 || graph->type == 2))
            if (irr::scene::ISceneNode* frame = GetGraphNodeByRoleColumnA(handle, kFrameIndex))
            {
                box = irr::core::aabbox3df(-1, -1, -1, 1, 1, 1);
                ComputeSubtreeBoundingBox(box, frame);
            }
        const float r = (box.MaxEdge - box.MinEdge).getLength() * 0.8660254f;
        half = vector3df(r, r, r);
    }
    return irr::core::aabbox3df(-1.2f * half.X, -1.2f * half.Y, -1.2f * half.Z, 1.2f * half.X, 1.2f * half.Y,
                                1.44f * half.Z);
}

// Depth-first search that counts the node itself as part of its subtree. The equality test comes
// before the null test, so two null arguments give true.
bool SingleObjectView::IsNodeInSubtree(irr::scene::ISceneNode* node, irr::scene::ISceneNode* other)
{
    if (node == other)
        return true;
    if (node == nullptr)
        return false;
    for (irr::scene::ISceneNode* child : node->getChildren())
        if (child != nullptr && IsNodeInSubtree(child, other))
            return true;
    return false;
}

// Backs the camera away from the box centre along viewDirection until both height and width fit;
// the box's depth only shifts the centre. viewDirection is not normalised here, so a length other
// than 1 scales the distance. The node's absolute position must already be up to date.
void SingleObjectView::PlaceCamera(irr::scene::ICameraSceneNode* camera, irr::scene::ISceneNode* node,
                                   const irr::core::aabbox3df& box)
{
    const irr::core::dimension2du size = sceneManager_->getVideoDriver()->getCurrentRenderTargetSize();
    const auto width = static_cast<float>(size.Width);
    const auto height = static_cast<float>(size.Height);
    const float aspect = height > 0 ? width / height : 1.0f;
    const float fov = fieldOfView;
    const float fovH = fov * aspect;
    camera->setAspectRatio(aspect);
    camera->setFOV(fov);
    camera->setUpVector(flipUp ? vector3df(0, -1, 0) : vector3df(0, 1, 0));
    camera->setNearValue(0.1f);
    camera->setFarValue(100000.0f);
    const irr::core::recti& r = projectionRect;
    // A rectangle of no width or height would divide by zero: it counts as none.
    const bool useRect = !IsZero(r) && r.getWidth() != 0 && r.getHeight() != 0;
    // A smaller rectangle needs a proportionally greater distance. With a 45 degree field of view,
    // a box 7.2 high needs about 8.69; if the rectangle covers 100 of 200 rows, sy is 2 and the
    // distance doubles to about 17.38.
    const float sx = useRect ? width / static_cast<float>(r.getWidth()) : 1.0f;
    const float sy = useRect ? height / static_cast<float>(r.getHeight()) : 1.0f;
    const float dV = 0.5f / std::tan(fov / 2) * (box.MaxEdge.Y - box.MinEdge.Y) * sy;
    const float dH = 0.5f / std::tan(fovH / 2) * (box.MaxEdge.X - box.MinEdge.X) * sx;
    const float distance = std::max(dV, dH);
    const vector3df centre = box.getCenter() + node->getAbsolutePosition();
    camera->setTarget(centre);
    camera->setPosition(centre - viewDirection * distance);
    camera->updateAbsolutePosition();
    // The camera is kept between renders, so an offset left by an earlier rectangle has to be
    // cleared when none applies now.
    if (useRect)
    {
        const auto w = static_cast<irr::s32>(size.Width);
        const auto h = static_cast<irr::s32>(size.Height);
        const irr::s32 midX = (r.UpperLeftCorner.X + r.LowerRightCorner.X) / 2;
        const irr::s32 midY = (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2;
        // The rectangle's middle on a scale from -1 to 1 across the target, with Y reversed
        // because pixel rows count downwards. On a 400 by 400 target, the rectangle 0,0,100,100
        // has its middle at 50,50 and gives -0.75, 0.75.
        const vector3df offset(static_cast<float>(midX * 2 - w) / width, static_cast<float>(h - midY * 2) / height, 0);
        camera->setProjectionMatrix(camera->getProjectionMatrix(), false);
        camera->setProjectionOffset(offset);
    }
    else if (!camera->getProjectionOffset().equals(vector3df(0, 0, 0), 0.000001f))
        camera->setProjectionOffset(vector3df(0, 0, 0));
}

// Switching on also overwrites the scene's ambient light, and switching off only hides the lights.
// The caller has to save the ambient light beforehand and restore it itself.
void SingleObjectView::SetLights(bool on)
{
    keyLight_->setVisible(on);
    fillLight_->setVisible(on);
    if (!on)
        return;
    SetLightData(keyLight_, irr::video::SColorf(0.45f, 0.45f, 0.45f, 1), irr::video::SColorf(0.15f, 0.15f, 0.15f, 1));
    SetLightData(fillLight_, irr::video::SColorf(0.25f, 0.25f, 0.25f, 1), irr::video::SColorf(0.1f, 0.1f, 0.1f, 1));
    // A directional light shines along its rotated +Z axis, so this one points along about (0.71,
    // 0, -0.71) and the fill light along (0, 0.71, -0.71).
    keyLight_->setRotation(vector3df(135, 0, 90));
    keyLight_->setPosition(vector3df(0, 0, 90));
    fillLight_->setRotation(vector3df(-135, 0, 0));
    fillLight_->getLightData().Position = vector3df(0, 0, 50);
    sceneManager_->setAmbientLight(irr::video::SColorf(irr::video::SColor(GetScaledAmbientColor(1))));
    // Registration takes a light's direction from its absolute transformation, and these nodes are
    // not animated here, so the new rotations must be applied now.
    keyLight_->updateAbsolutePosition();
    fillLight_->updateAbsolutePosition();
}

// The early return comes before any shared state is changed, so nothing needs restoring there.
void SingleObjectView::RenderObject(uint32_t handle)
{
    PostProcessor* post = GetPostProcessor();
    GraphRecord* graph = handle != 0xFFFFFFFF ? FindGraphRecord(handle) : nullptr;
    irr::scene::ISceneNode* root = graph != nullptr ? GetOrCreateRoleNode(graph, 0) : nullptr;
    if (root == nullptr || renderingManager_ == nullptr)
        return;
    irr::video::IVideoDriver* driver = sceneManager_->getVideoDriver();
    const vector3df savedPosition = root->getPosition();
    // The shift must precede the position walk below; the camera follows it because PlaceCamera
    // adds the root's absolute position.
    root->setPosition(savedPosition + vector3df(0, 0, 100));
    irr::scene::ISceneNode* model = GetGraphMainNode(handle);
    const irr::s32 savedMode = sceneManager_->getRenderContext();
    sceneManager_->setRenderContext(kSingleObjectMode);
    const bool useScissor = !IsZero(scissorRect);
    const bool savedVisible = root->isVisible();
    // Irrlicht skips invisible nodes when animating and registering, so a hidden object has to be
    // shown for the length of the render.
    root->setVisible(true);
    root->OnAnimate(static_cast<irr::u32>(GameClock));
    // The scene manager's animation step would bring the absolute positions up to date; here the graph's
    // own walk does.
    UpdateSubtreePositions(root);

    irr::core::aabbox3df box = ComputeObjectViewBox(handle);
    // The margin is in world units and widens only X and Y, the extents that set the camera
    // distance: a margin of 2 turns -3.6 to 3.6 into -5.6 to 5.6.
    const auto m = static_cast<float>(margin);
    box.MinEdge.X -= m;
    box.MinEdge.Y -= m;
    box.MaxEdge.X += m;
    box.MaxEdge.Y += m;
    irr::scene::ICameraSceneNode* savedCamera = sceneManager_->getActiveCamera();
    // Replacing the active camera makes the scene manager drop its reference, so this one keeps
    // the old camera alive until it is active again.
    if (savedCamera != nullptr)
        savedCamera->grab();
    PlaceCamera(camera_, root, box);
    sceneManager_->setActiveCamera(camera_);
    // Has to be read before SetLights(true) replaces it.
    const irr::video::SColorf savedAmbient = sceneManager_->getAmbientLight();
    renderingManager_->ResetDriverState();
    renderingManager_->DrawActiveCamera();

    SetLights(true);
    // Registering by hand puts only the two lights and this graph into the render lists. The
    // lights must already be visible and turned.
    keyLight_->OnRegisterSceneNode();
    fillLight_->OnRegisterSceneNode();
    root->OnRegisterSceneNode();
    if (useScissor)
    {
        driver->setScissorRect(scissorRect);
        driver->enableScissorTest(true);
    }
    renderingManager_->RenderStandardPasses(true, false, nullptr);
    if (post != nullptr && model != nullptr)
    {
        sceneManager_->clearLists(0xFFFF);
        sceneManager_->setSceneNodeRenderPass(irr::scene::ESNRP_NONE);
        bool drawn = false;
        // A copy of the list, so the loop does not depend on the post processor's own list staying
        // unchanged while nodes are drawn.
        const std::vector<BrightnessNode> entries = post->BrightNodes();
        for (const BrightnessNode& entry : entries)
            if (entry.node != nullptr && (entry.node == model || IsNodeInSubtree(root, entry.node)))
            {
                post->DrawBrightNode(entry);
                drawn = true;
            }
        if (drawn)
        {
            sceneManager_->clearLists(0xFFFF);
            sceneManager_->setSceneNodeRenderPass(irr::scene::ESNRP_NONE);
        }
    }
    if (useScissor)
        driver->enableScissorTest(false);
    // Empties the lists so that nodes registered for this picture do not carry over into the next
    // render.
    sceneManager_->clearLists(0xFFFF);
    SetLights(false);

    // The old camera must be active again before DrawActiveCamera runs below, and its extra
    // reference is released only after that switch.
    sceneManager_->setActiveCamera(savedCamera);
    if (savedCamera != nullptr)
        savedCamera->drop();
    sceneManager_->setAmbientLight(savedAmbient);
    renderingManager_->DrawActiveCamera();
    renderingManager_->ResetDriverState();
    root->setVisible(savedVisible);
    sceneManager_->setRenderContext(savedMode);
    root->setPosition(savedPosition);
}

} // namespace rendering
