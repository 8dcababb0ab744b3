/*
 * Draws one full-screen noise quad for each interference field that covers the reference point.
 * The scene calls render each frame; it picks the docked base or the player's ship as reference,
 * asks every object for its field strength there, and turns that into the overlay's alpha.
 * Overlapping fields blend over one another in the order of the object map.
 */
#include "effects/interference_effect.h"

#include "effects/effect_node_common.h"
#include "game/game_status.h"
#include "model/objects/interference.h"
#include "model/objects/space_base.h"
#include "model/objects/space_object.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <optional>

namespace effects
{
namespace
{
bool noiseTried = false;
irr::video::ITexture* noise = nullptr;
} // namespace

irr::u32 InterferenceAlpha(double strength)
{
    // A strength of 0.5 gives 127 and full strength 254, so the noise never quite covers the
    // picture.
    return static_cast<irr::u32>(static_cast<float>(strength) * 254.0f);
}

CInterferenceEffect::CInterferenceEffect(irr::scene::ISceneManager* sceneManager)
    : ISceneNode(sceneManager->getRootSceneNode(), sceneManager, -1), driver_(sceneManager->getVideoDriver())
{
    setAutomaticCulling(irr::scene::EAC_OFF);
    if (driver_ != nullptr)
    {
        // Held until the destructor, so the pointer stays valid for the node's whole life.
        driver_->grab();
        LoadOnce(driver_, "Textures/Misc/noise.png", noiseTried, noise);
    }
}

CInterferenceEffect::~CInterferenceEffect()
{
    if (driver_ != nullptr)
        driver_->drop();
}

void CInterferenceEffect::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_TRANSPARENT_EFFECT, 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

void CInterferenceEffect::render()
{
    // Cleared before the early returns, so a frame without overlays does not report the previous
    // count.
    lastOverlays_ = 0;
    if (driver_ == nullptr)
        return;
    driver_->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
    driver_->setTransform(irr::video::ETS_PROJECTION, irr::core::IdentityMatrix);
    // The docked base takes precedence; the ship's position counts only when there is none.
    SpaceObject* reference = GetDockedBase();
    if (reference == nullptr)
        reference = GetPlayerShip();
    if (reference == nullptr)
        return;
    const int32_t x = reference->m_ix;
    const int32_t y = reference->m_iy;
    for (const auto& [id, object] : sobs)
    {
        const std::optional<double> strength = object != nullptr ? InterferenceAt(*object, x, y) : std::nullopt;
        if (!strength.has_value())
            continue;
        // Reading the interference data relies on the strength check above. The field's own alpha
        // is replaced.
        irr::video::SColor colour(object->m_interference->colour);
        colour.setAlpha(InterferenceAlpha(*strength));
        irr::video::SMaterial& material = quad_.getMaterial();
        material.Lighting = false;
        material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
        material.MaterialTypeParam = PackedBlend(kBlendAlpha);
        material.setTexture(0, noise);
        quad_.setColour(colour);
        quad_.render(driver_);
        ++lastOverlays_;
    }
}

void CreateInterferenceEffect(irr::scene::ISceneManager* sceneManager)
{
    if (sceneManager != nullptr)
        (new CInterferenceEffect(sceneManager))->drop();
}

} // namespace effects
