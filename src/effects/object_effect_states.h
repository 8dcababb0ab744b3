// The per-frame visual state effects of a space object's scene graph: it fades with how well the player
// detects it, shows a shimmering shell while it cloaks, enters and leaves stasis, and an animated hull plays
// its pose animation when the object's two-state animation flag changes.
#pragma once

#include <cstdint>

class Husk;
class SpaceObject;
struct GraphRecord;
struct ObjectEffectState;

namespace irr
{
namespace scene
{
class ISceneNode;
}
namespace video
{
class IVideoDriver;
}
} // namespace irr

namespace effects
{

// The shells are clones of the main node this much larger, at this attachment index of the graph.
inline constexpr float kOverlayScale = 1.05f;
inline constexpr int kOverlayAttachment = 3;

// A visibility factor as an alpha: min(trunc(factor x 255 + 0.5), 255).
uint32_t FactorAlpha(float factor);
// How visible the object is to the player: its detection factor while in the game when the player sees it
// (1 for an object that is no husk), 0 when the player does not; 1 outside the game.
float VisibilityFactor(const SpaceObject& object);
// Alpha 0 or 1 hides or shows the node; 2 and above shows it and sets the alpha of every material's diffuse
// colour.
void SetNodeOpacity(irr::scene::ISceneNode* node, uint32_t alpha);
// The graph's shell node (attachment 3), made when missing as a clone of the main node scaled by the factor;
// null when it cannot be made.
irr::scene::ISceneNode* GetOrCreateOverlayNode(uint32_t graph, float scale);
irr::scene::ISceneNode* GetOrCreateOverlayNode(GraphRecord* graph, float scale);
// The cloak shell's materials: the husk's cloak pattern texture in its cloak colour, blended.
void ApplyCloakMaterials(irr::video::IVideoDriver* driver, irr::scene::ISceneNode* overlay, const Husk& husk);
// One frame of the object's effects on the graph at the object's clock; false when the graph is gone or
// has no effect record.
bool UpdateObjectEffects(irr::video::IVideoDriver* driver, SpaceObject& object, uint32_t graph,
                         uint32_t timeMs);

// Fills the visage's per-frame graph-state step.
void InstallObjectEffectStates();

} // namespace effects
