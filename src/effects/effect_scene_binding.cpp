#include "effects/effect_scene_binding.h"

#include <ISceneManager.h>
#include <ISceneNode.h>

namespace effects
{
namespace
{
bool Owned(irr::scene::ISceneNode* node)
{
    return !node->getKeepMark();
}
} // namespace

void EffectSceneBinding::Init(const void* arg)
{
    sceneManager_ = static_cast<irr::scene::ISceneManager*>(const_cast<void*>(arg));
}

EffectSceneBinding::~EffectSceneBinding()
{
    for (uint16_t i = 0; i < count_; ++i)
    {
        irr::scene::ISceneNode* node = nodes_[i];
        if (node == nullptr || !node->hasLiveGuardWords() || !Owned(node))
            continue;
        node->remove();
        node->drop();
    }
    count_ = 0;
    if (container_ != nullptr && container_->hasLiveGuardWords())
    {
        if (Owned(container_))
        {
            container_->remove();
            container_->drop();
        }
    }
    container_ = nullptr;
}

void EffectSceneBinding::AddNode(irr::scene::ISceneNode* node)
{
    if (node == nullptr || count_ >= kMaxNodes)
        return;
    nodes_[count_++] = node;
    if (Owned(node))
        node->grab();
    if (count_ > 1 && container_ == nullptr)
        GetContainer(nodes_[0]->getParent())->addChild(nodes_[0]);
    // Also the first node, when the container came before it (an effect attached to its object's graph
    // before its particle system's node was made).
    if (container_ != nullptr)
    {
        container_->addChild(node);
        node->updateAbsolutePosition();
    }
}

irr::scene::ISceneNode* EffectSceneBinding::GetContainer(irr::scene::ISceneNode* parent)
{
    if (container_ != nullptr || sceneManager_ == nullptr)
        return container_;
    // Made under the root when no parent is given (a parentless node would hold a reference on itself).
    container_ = sceneManager_->addEmptySceneNode(parent != nullptr ? parent : sceneManager_->getRootSceneNode(), -1);
    if (container_ == nullptr)
        return nullptr;
    container_->setName("effect_binding_container");
    if (Owned(container_))
        container_->grab();
    if (parent == nullptr)
        container_->remove();
    return container_;
}

irr::scene::ISceneNode* EffectSceneBinding::RepresentativeNode()
{
    if (container_ != nullptr)
        return container_;
    if (count_ > 0)
        return nodes_[0];
    return GetContainer(nullptr);
}

irr::scene::ISceneNode* EffectNode(Effect& effect)
{
    auto* binding = effect.Find<EffectSceneBinding>(kSceneBindingPool);
    return binding != nullptr ? binding->RepresentativeNode() : nullptr;
}

} // namespace effects
