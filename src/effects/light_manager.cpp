#include "effects/light_manager.h"

#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace
{
CQVLightManager* lightManager = nullptr;

void SwitchLight(irr::scene::ISceneNode* light, bool on)
{
    // A light node turns its driver light on or off with its visibility.
    light->setVisible(on);
}
} // namespace

CQVLightManager::CQVLightManager(irr::IrrlichtDevice* device, irr::u32 maximumLights)
    : device_(device), maximumLights_(maximumLights)
{
}

void CQVLightManager::OnPostRender()
{
    if (disabled_ || lights_ == nullptr)
        return;
    for (irr::u32 i = 0; i < lights_->size(); ++i)
        SwitchLight((*lights_)[i], true);
}

void CQVLightManager::OnNodePreRender(irr::scene::ISceneNode* node)
{
    using namespace irr::scene;
    if (lights_ == nullptr || disabled_ || node == nullptr)
        return;
    if (node->getType() != ESNT_MESH && node->getType() != ESNT_ANIMATED_MESH)
        return;
    const irr::core::vector3df at = node->getAbsolutePosition();
    std::vector<std::pair<float, ISceneNode*>> kept;
    kept.reserve(lights_->size());
    for (irr::u32 k = 0; k < lights_->size(); ++k)
    {
        ISceneNode* node = (*lights_)[k];
        auto* light = static_cast<ILightSceneNode*>(node);
        if (light->getLightType() == irr::video::ELT_DIRECTIONAL)
        {
            kept.emplace_back(std::numeric_limits<float>::max(), node);
            continue;
        }
        const float key = static_cast<float>(node->getAbsolutePosition().getDistanceFromSQ(at)) + static_cast<float>(k);
        const float radius = light->getRadius();
        if (radius * radius <= key)
        {
            SwitchLight(node, false);
            continue;
        }
        kept.emplace_back(key, node);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < kept.size(); ++i)
        SwitchLight(kept[i].second, i < maximumLights_);
}

irr::u32 LightLimit(int32_t graphicsLevel, float detailFactor)
{
    irr::u32 count = graphicsLevel > 0 ? 8 : 4;
    if (detailFactor >= 1.0f)
        return 0;
    if (detailFactor > 0.5f)
        return 1;
    if (detailFactor > 0.2f)
        count /= 2;
    return count;
}

CQVLightManager* GetLightManager()
{
    return lightManager;
}

void InstallLightManager(irr::IrrlichtDevice* device, int32_t graphicsLevel)
{
    if (device == nullptr || device->getSceneManager() == nullptr)
        return;
    // The process keeps its own reference beside the scene manager's; a later device gets the same one
    // with its light list forgotten.
    if (lightManager == nullptr)
        lightManager = new CQVLightManager(device, 0);
    lightManager->Reset(device, graphicsLevel > 0 ? 8 : 4);
    device->getSceneManager()->setLightManager(lightManager);
}
