#include "effects/star_field.h"

#include "core/fast_random.h"
#include "game/lag_killer.h"
#include "model/objects/sob_services.h"

#include <EngineHooks.h>
#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>

namespace effects
{
namespace
{

using irr::core::vector3df;
using irr::video::SColor;

constexpr float kDepthLayerInset = 50.f;
// A table value whose remainder by 50 is at most this puts its star at a random depth.
constexpr int32_t kRandomDepthResidues = 25;
constexpr float kRebuildNeverAbove = 0.99f;
constexpr float kDrawNeverAbove = 0.9f;
constexpr float kReduceAbove = 0.01f;
const SColor kAmbientWhite(255, 255, 255, 255);
const SColor kEmissiveGrey(0x55, 0x55, 0x55, 0x55);
const vector3df kFieldRotation(-20.f, 0.f, 0.f);

struct StarFieldState
{
    StarFieldSceneNode* current = nullptr;
    irr::scene::ISceneManager* scene = nullptr;
    SColor colour{0xFFFFFFFF};
    bool rebuildPending = false;
    bool enabled = false;
    uint32_t recycleCursor = 0;
};

StarFieldState& State()
{
    static StarFieldState state;
    return state;
}

StarFieldHooks hooks;

// Takes the current field out of the scene and lets it go. Made without a camera it holds a reference of
// its own until told it has no parent.
void DropField(StarFieldState& state)
{
    if (state.current == nullptr)
        return;
    state.current->setParent(nullptr);
    state.current->drop();
    state.current = nullptr;
}

float StarDetailReduction()
{
    return LagKillerReduction(kStarFieldDetailEntry);
}

// Depth below the box's top, as the generation and the recycling draw it: about half of the stars at a
// random depth, the rest in the brightest layer just inside the top face.
float DrawDepth(float depthExtent)
{
    if (FastRandomNext() % 50 <= kRandomDepthResidues)
        return RandomFloat() * depthExtent;
    return depthExtent - kDepthLayerInset;
}

irr::u32 Scaled(irr::u32 channel, float g, float floor)
{
    return static_cast<irr::u32>(std::lround(static_cast<float>(channel) * g + floor * (1.f - g)));
}

// Every channel, alpha included, of the colour times g, plus the floor times (1 - g).
SColor Shade(SColor colour, float g, float floor)
{
    return SColor(Scaled(colour.getAlpha(), g, floor), Scaled(colour.getRed(), g, floor),
                  Scaled(colour.getGreen(), g, floor), Scaled(colour.getBlue(), g, floor));
}

float DepthShade(float depth, float depthExtent)
{
    return std::clamp(depth / depthExtent, 0.f, 1.f);
}

} // namespace

StarFieldHooks& GetStarFieldHooks()
{
    return hooks;
}

StarFieldSceneNode::StarFieldSceneNode(irr::scene::ISceneManager* manager, irr::scene::ISceneNode* parent,
                                       uint32_t starCount, SColor colour)
    : ISceneNode(parent, manager, -1), stars_(new irr::scene::SMeshBuffer()), colour_(colour), colourCopy_(colour)
{
    materials_[0].MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    materials_[0].Lighting = false;
    materials_[0].ZWriteEnable = false;

    irr::video::SMaterial& drawing = materials_[1];
    drawing.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    drawing.PointCloud = true;
    drawing.NormalizeNormals = true;
    drawing.Lighting = false;
    drawing.ZWriteEnable = false;
    drawing.BackfaceCulling = false;
    drawing.AmbientColor = kAmbientWhite;
    drawing.EmissiveColor = kEmissiveGrey;

    RefreshFocus();
    GenerateStars(starCount);
    stars_->setHardwareMappingHint(irr::scene::EHM_DYNAMIC, irr::scene::EBT_VERTEX_AND_INDEX);
    setAutomaticCulling(irr::scene::EAC_OFF);
}

StarFieldSceneNode::~StarFieldSceneNode()
{
    stars_->drop();
}

irr::core::aabbox3df StarFieldSceneNode::StarBox() const
{
    return {focus_ + vector3df(kStarBoxMin[0], kStarBoxMin[1], kStarBoxMin[2]),
            focus_ + vector3df(kStarBoxMax[0], kStarBoxMax[1], kStarBoxMax[2])};
}

void StarFieldSceneNode::RefreshFocus()
{
    vector3df point;
    if (hooks.focusPoint != nullptr && hooks.focusPoint(point))
    {
        focus_ = point;
        return;
    }
    updateAbsolutePosition();
    focus_ = getAbsolutePosition();
}

void StarFieldSceneNode::GenerateStars(uint32_t count)
{
    const irr::core::aabbox3df box = StarBox();
    const vector3df extent = box.getExtent();
    stars_->Vertices.reallocate(count);
    stars_->Indices.reallocate(count * 3);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float depth = DrawDepth(extent.Z);
        const float x = RandomFloat() * extent.X;
        const float y = RandomFloat() * extent.Y;
        const SColor shade = Shade(colour_, DepthShade(depth, extent.Z), 0.f);
        const vector3df normal(2.f * RandomFloat() - 1.f, 2.f * RandomFloat() - 1.f, 2.f * RandomFloat() - 1.f);
        stars_->Vertices.push_back(irr::video::S3DVertex(box.MinEdge + vector3df(x, y, depth), normal, shade,
                                                         irr::core::vector2df(0.f, 0.f)));
        // Each star is a triangle of its own, drawn as a point: a triangle of three stars that crossed an
        // edge of the view would be cut there, and a point drawn at every cut.
        for (int corner = 0; corner < 3; ++corner)
            stars_->Indices.push_back(static_cast<irr::u16>(i));
    }
    stars_->recalculateBoundingBox();
}

bool StarFieldSceneNode::RecycleStars()
{
    StarFieldState& state = State();
    const uint32_t count = stars_->Vertices.size();
    if (state.recycleCursor >= count)
        state.recycleCursor = 0;
    const irr::core::aabbox3df box = StarBox();
    const vector3df extent = box.getExtent();
    const uint32_t end = std::min(count, state.recycleCursor + kStarsRecycledPerFrame);
    bool moved = false;
    for (uint32_t i = state.recycleCursor; i < end; ++i)
    {
        irr::video::S3DVertex& star = stars_->Vertices[i];
        if (box.isPointInside(star.Pos)) // the faces count as inside
            continue;
        const float depth = DrawDepth(extent.Z);
        const float y = RandomFloat() * extent.Y;
        const float x = RandomFloat() * extent.X;
        star.Color = Shade(colour_, DepthShade(depth, extent.Z), static_cast<float>(kRecycledStarFloor));
        star.Pos = box.MinEdge + vector3df(x, y, depth);
        moved = true;
    }
    state.recycleCursor = end >= count ? 0 : end;
    return moved;
}

void StarFieldSceneNode::OnRegisterSceneNode()
{
    // Registered whether visible or not: render decides.
    SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_SOLID, 0.f);
    ISceneNode::OnRegisterSceneNode();
}

void StarFieldSceneNode::OnAnimate(irr::u32 timeMs)
{
    RefreshFocus();
    if (RecycleStars())
    {
        // The driver's copy of the stars is stale: it makes a new one at the next draw.
        stars_->setDirty(irr::scene::EBT_VERTEX);
        if (irr::video::IVideoDriver* driver = SceneManager->getVideoDriver())
            driver->removeHardwareBuffer(stars_);
    }
    ISceneNode::OnAnimate(timeMs);
}

void StarFieldSceneNode::render()
{
    if (StarDetailReduction() > kDrawNeverAbove || !IsVisible)
        return;
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (driver == nullptr)
        return;
    driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
    // The stars show depth through the game view's perspective camera.
    irr::hooks::Hooks.DoPerspective(true);
    driver->setMaterial(materials_[1]);
    driver->drawMeshBuffer(stars_);
    irr::hooks::Hooks.DoPerspective(false);
}

irr::video::SMaterial& StarFieldSceneNode::getMaterial(irr::u32 index)
{
    return materials_[index < 2 ? index : 0];
}

uint32_t StarFieldSceneNode::StarCount() const
{
    return stars_->Vertices.size();
}

const irr::video::S3DVertex& StarFieldSceneNode::Star(uint32_t index) const
{
    return stars_->Vertices[index];
}

uint32_t StarFieldSize()
{
    const float reduction = StarDetailReduction();
    uint32_t count = kStarCount;
    if (reduction > kReduceAbove)
        count = static_cast<uint32_t>(std::trunc(static_cast<float>(count) * (1.f - reduction)));
    const SobServices& services = GetSobServices();
    if (services.effectsDetailLevel != nullptr && services.effectsDetailLevel() > 0)
        count *= 2;
    return count;
}

SColor StarFieldColour()
{
    return State().colour;
}

void RebuildStarField(bool rebuild, SColor colour)
{
    if (StarDetailReduction() > kRebuildNeverAbove)
        return;
    StarFieldState& state = State();
    state.colour = colour;
    if (!rebuild)
    {
        state.rebuildPending = true;
        return;
    }
    state.rebuildPending = false;
    DropField(state);
    if (!state.enabled || state.scene == nullptr)
        return;
    state.current = new StarFieldSceneNode(state.scene, state.scene->getActiveCamera(), StarFieldSize(), colour);
    state.current->setRotation(kFieldRotation);
}

void RunPendingStarFieldRebuild()
{
    if (State().rebuildPending)
        RebuildStarField(true, State().colour);
}

void SetStarFieldSceneManager(irr::scene::ISceneManager* manager)
{
    State().scene = manager;
}

void EnableStarField()
{
    State().enabled = true;
}

StarFieldSceneNode* CurrentStarField()
{
    return State().current;
}

bool StarFieldRebuildPending()
{
    return State().rebuildPending;
}

void ReleaseStarField()
{
    StarFieldState& state = State();
    DropField(state);
    state = StarFieldState{};
}

} // namespace effects
