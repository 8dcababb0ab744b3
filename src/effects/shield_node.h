// A small shield bar in screen space over a friendly space object, shown for two seconds after its shields
// were hit and fading over them: a dark background (red below a third) with rounded ends and a fill by the
// shield fraction in the object's relation colour.
#pragma once

#include <ISceneNode.h>
#include <SColor.h>

#include <cstdint>

class SpaceObject;

class CShieldSceneNode : public irr::scene::ISceneNode
{
public:
    // Under the object's indicator node, named "shield", 10 units up.
    CShieldSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager, SpaceObject* object);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }

    // What a bar looks like at a time since the hit; nothing drawn (false) after 2000 ms or without a hit.
    struct Look
    {
        float fade = 0.0f;
        irr::video::SColor background;
        irr::video::SColor fill;
    };
    static bool LookAt(int64_t sinceHitMs, double shieldFraction, uint8_t relation, Look& look);
    float Fade() const { return fade_; }

private:
    int32_t barHeight_ = 6;
    SpaceObject* object_;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    float fade_ = 0.0f;
};

namespace effects
{
// The shield node of a hull's graph under the parent; the parent holds it.
irr::scene::ISceneNode* MakeShieldNode(irr::scene::ISceneNode* parent, SpaceObject& object);
} // namespace effects
