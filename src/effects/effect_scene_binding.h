// The component that ties an effect's scene nodes to the scene: up to 8 nodes, and from the second node on
// a container "effect_binding_container" under which all of them hang. It holds a reference on every node
// that does not carry the keep mark (nodes a space object owns) and lets each go with the effect.
#pragma once

#include "effects/effect_base.h"

namespace irr::scene
{
class ISceneManager;
class ISceneNode;
} // namespace irr::scene

namespace effects
{

class EffectSceneBinding final : public EffectComponent
{
public:
    static constexpr uint16_t kMaxNodes = 8;

    ~EffectSceneBinding() override;
    // The argument is the scene manager.
    void Init(const void* arg) override;

    // Holds the node (a ninth is ignored); from the second node on all nodes hang under the container.
    void AddNode(irr::scene::ISceneNode* node);
    // The container, made under the parent (none: detached) when there is none yet.
    irr::scene::ISceneNode* GetContainer(irr::scene::ISceneNode* parent);
    // The node that stands for the effect: the container, else the first node, else a new container.
    irr::scene::ISceneNode* RepresentativeNode();

    irr::scene::ISceneManager* SceneManager() const { return sceneManager_; }
    irr::scene::ISceneNode* Container() const { return container_; }
    uint16_t NodeCount() const { return count_; }
    irr::scene::ISceneNode* NodeAt(uint16_t i) const { return i < count_ ? nodes_[i] : nullptr; }

private:
    irr::scene::ISceneManager* sceneManager_ = nullptr;
    irr::scene::ISceneNode* container_ = nullptr;
    irr::scene::ISceneNode* nodes_[kMaxNodes] = {};
    uint16_t count_ = 0;
};

// The node that stands for the effect (its scene binding's), or null without a scene binding.
irr::scene::ISceneNode* EffectNode(Effect& effect);

} // namespace effects
