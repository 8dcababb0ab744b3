/*
 * Shows one atlas cell through a child billboard, which this node configures, spins and registers
 * for drawing. Setters store values, OnAnimate calls SetUp once the node has a parent and passes
 * culling, and SetUp copies the values to the billboard. Until then OnRegisterSceneNode registers
 * nothing. Size, colour and cell are read in SetUp alone, so they have to be set before it runs.
 */
#include "effects/optical_flare_node.h"

#include "rendering/extended_billboard_node.h"
#include "rendering/materials/custom_materials.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <bit>

namespace effects
{
namespace
{
// Source factor one, destination factor one, modulate 1x.
constexpr uint32_t kOneOneBlend = 0x111;
constexpr float kBillboardSortBias = 0.5f;
constexpr irr::u32 kAtlasColumns = 4;
} // namespace

OpticalFlareSceneNode::OpticalFlareSceneNode(irr::scene::ISceneManager* sceneManager)
    : ISceneNode(nullptr, sceneManager, -1)
{
    // The billboard child draws; the node's own registration is taken but listed nowhere, so the
    // transparent pass neither sorts nor calls its empty render.
    IsDrawable = false;
    if (sceneManager != nullptr)
        billboard_ = new rendering::ExtendedBillboardSceneNode(this, sceneManager, -1, {0, 0, 0}, {1, 1}, 0xFFFFFFFF,
                                                               0xFFFFFFFF, static_cast<int32_t>(renderPass_));
}

OpticalFlareSceneNode::~OpticalFlareSceneNode()
{
    if (billboard_ != nullptr)
    {
        // Two references are released: remove detaches the billboard from this parent and gives up
        // the parent's, drop gives up the one from new.
        billboard_->remove();
        billboard_->drop();
    }
}

void OpticalFlareSceneNode::setMaterialParameter(float value)
{
    materialParameter_ = value;
    // Before set-up the value is just stored and SetUp passes it on; afterwards it goes straight
    // to the material.
    if (setUp_ && billboard_ != nullptr)
        billboard_->getMaterial(0).MaterialTypeParam2 = value;
}

void OpticalFlareSceneNode::OnRegisterSceneNode()
{
    if (!setUp_ || !IsVisible)
        return;
    SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(renderPass_));
    // The base call registers the children, which is how the billboard gets drawn; the early
    // return above therefore hides it too.
    ISceneNode::OnRegisterSceneNode();
}

void OpticalFlareSceneNode::OnAnimate(irr::u32 timeMs)
{
    if (!setUp_ && Parent != nullptr && SceneManager != nullptr && !SceneManager->isCulled(this))
        SetUp();
    if (rotationSpeed_ != 0.f)
    {
        // The first animated frame counts as zero elapsed time, so the flare does not jump by the
        // whole clock value.
        if (lastAnimation_ == 0)
            lastAnimation_ = timeMs;
        // Milliseconds times units per second: 40 ms at speed 90 adds 3.6.
        rotation_ += static_cast<float>(timeMs - lastAnimation_) * rotationSpeed_ * 0.001f;
        if (billboard_ != nullptr)
            billboard_->setRoll(rotation_);
    }
    // Kept current even while the speed is 0, so a spin started later begins from the last frame.
    lastAnimation_ = timeMs;
    ISceneNode::OnAnimate(timeMs);
}

const irr::core::aabbox3df& OpticalFlareSceneNode::getBoundingBox() const
{
    // Static because a reference is returned, which must outlive the call.
    static const irr::core::aabbox3df empty(0, 0, 0, 0, 0, 0);
    return billboard_ != nullptr ? billboard_->getBoundingBox() : empty;
}

void OpticalFlareSceneNode::SetUp()
{
    if (billboard_ == nullptr)
        return;
    billboard_->setParent(this);
    billboard_->setSize({width_, height_});
    const irr::video::SColor colour = irr::video::SColorf(colour_[0], colour_[1], colour_[2], colour_[3]).toSColor();
    billboard_->setColor(colour, colour);
    billboard_->setRoll(rotation_);
    billboard_->setSortBias(kBillboardSortBias);
    irr::video::SMaterial& material = billboard_->getMaterial(0);
    if (materials::CustomMaterials* custom = materials::GetCustomMaterials())
    {
        const int32_t type = custom->GetMaterialType(materials::ECMT_OPTICAL_FLARE);
        // With no custom material or a negative type, the billboard keeps the material type it
        // had.
        if (type >= 0)
            material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
    }
    material.setTexture(0, SceneManager->getVideoDriver()->getTexture(kOpticalFlareTexture));
    // Stores the integer's bit pattern in the float parameter; a plain conversion would store
    // 273.0, which has different bits.
    material.MaterialTypeParam = std::bit_cast<float>(kOneOneBlend);
    material.MaterialTypeParam2 = materialParameter_;
    // An additive flare must not write depth, or it would hide things drawn behind it later.
    material.ZWriteEnable = false;
    material.Lighting = false;
    // Cell 6 gives column 2 and row 1, so the unit corner (0, 0) maps to (0.5, 0.5) and (1, 1) to
    // (0.75, 1).
    const irr::u32 column = cell_ % kAtlasColumns;
    const irr::u32 row = cell_ / kAtlasColumns;
    for (irr::u32 corner = 0; corner < 4; ++corner)
    {
        const irr::core::vector2df& unit = rendering::kQuadTexCoords[corner];
        billboard_->setVertexTCoords(corner, {0.25f * (static_cast<float>(column) + unit.X),
                                              0.5f * (static_cast<float>(row) + unit.Y)});
    }
    setUp_ = true;
}

} // namespace effects
