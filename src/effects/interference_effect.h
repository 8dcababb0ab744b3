// The coloured noise over the screen while the player's ship, or the base it is docked in, lies inside an
// object's interference field: one overlay per field in object id order, more opaque toward the centre.
#pragma once

#include "rendering/screen_quad.h"

#include <ISceneNode.h>

#include <cstdint>

namespace effects
{

// The overlay's alpha for a field's strength at the reference point (0..1): times 254, truncated.
irr::u32 InterferenceAlpha(double strength);

class CInterferenceEffect : public irr::scene::ISceneNode
{
public:
    // Under the scene's root; loads the noise texture once for the process.
    explicit CInterferenceEffect(irr::scene::ISceneManager* sceneManager);
    ~CInterferenceEffect() override;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

    // Overlays drawn by the last render.
    int32_t LastOverlayCount() const { return lastOverlays_; }
    const CScreenQuad& Quad() const { return quad_; }

private:
    irr::video::IVideoDriver* driver_;
    CScreenQuad quad_;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    int32_t lastOverlays_ = 0;
};

// The game set-up's one interference node; the scene holds it.
void CreateInterferenceEffect(irr::scene::ISceneManager* sceneManager);

} // namespace effects
