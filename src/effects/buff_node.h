// The small billboards of a space object's active buffs, pulsing together: their alpha climbs from 0 to
// 255 over one second of real time along a square-root curve and falls back over the next, scaled by how
// well the player detects the object.
#pragma once

#include "model/objects/sob_services.h"

#include <ISceneNode.h>

#include <array>
#include <cstdint>

namespace irr::video
{
class ITexture;
}

class SpaceObject;

class CBuffSceneNode : public irr::scene::ISceneNode, public BuffIcons
{
public:
    CBuffSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager);
    ~CBuffSceneNode() override;

    // A 10 x 10 billboard child at the position; nothing for a null texture.
    void AddBuffBillboard(irr::video::ITexture* texture, irr::video::SColor colour,
                          const irr::core::vector3df& position);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    // The pulse at the real time (ms): the alpha it gave the billboards.
    irr::u32 Pulse(irr::u32 realTimeMs);

    bool ShowsMasks(uint64_t first, uint64_t second) const override;
    void SetMasks(uint64_t first, uint64_t second) override;
    void ClearIcons() override;
    void AddIcon(const std::string& texture, uint32_t argb, float x, float y, float z) override;
    void SetVisible(bool visible) override { setVisible(visible); }
    void SetFade(float fade) override { alphaScale_ = fade; }

    float AlphaScale() const { return alphaScale_; }
    bool PulseRising() const { return pulseRising_; }
    // The count of live buff nodes in the process.
    static int32_t LiveCount();

private:
    std::array<uint32_t, 4> shownFlags_{};
    bool pulseRising_ = true;
    irr::u32 lastMillisecond_ = 0;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    float alphaScale_ = 1.0f;
};

namespace effects
{
// The buff node of a graph (role "buffs"); null when the handle is -1 or stale or holds none.
CBuffSceneNode* FindBuffNode(int32_t graph);
// A new buff node under the object's main node, bound to its graph's buff role, turning slowly (about
// another axis, and stood up, when upright); null without a main node or when the graph refuses it.
CBuffSceneNode* MakeBuffNode(SpaceObject& object, bool upright);
// Detaches the graph's buff node.
void RemoveBuffNode(int32_t graph);
} // namespace effects
