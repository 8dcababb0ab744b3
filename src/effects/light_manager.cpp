#include "effects/light_manager.h"

#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <limits>

namespace
{
CQVLightManager* lightManager = nullptr;

} // namespace

void CQVLightManager::Switch(FrameLight& light, bool on)
{
    if (light.on == on)
        return;
    light.on = on;
    light.node->setVisible(on);
}

CQVLightManager::CQVLightManager(irr::IrrlichtDevice* device, irr::u32 maximumLights)
    : device_(device), maximumLights_(maximumLights)
{
}

void CQVLightManager::OnPreRender(irr::core::array<irr::scene::ISceneNode*>& lightList)
{
    using namespace irr::scene;
    lights_ = &lightList;
    frameLights_.clear();
    frameLights_.reserve(lightList.size());
    for (irr::u32 k = 0; k < lightList.size(); ++k)
    {
        auto* light = static_cast<ILightSceneNode*>(lightList[k]);
        const float radius = light->getRadius();
        frameLights_.push_back({light->getAbsolutePosition(), radius * radius, light,
                                light->getLightType() == irr::video::ELT_DIRECTIONAL, light->isVisible()});
    }
}

void CQVLightManager::OnPostRender()
{
    if (disabled_ || lights_ == nullptr)
        return;
    for (FrameLight& light : frameLights_)
        Switch(light, true);
}

void CQVLightManager::OnNodePreRender(irr::scene::ISceneNode* node)
{
    using namespace irr::scene;
    if (lights_ == nullptr || disabled_ || node == nullptr)
        return;
    if (node->getType() != ESNT_MESH && node->getType() != ESNT_ANIMATED_MESH)
        return;
    const irr::core::vector3df at = node->getAbsolutePosition();
    candidates_.clear();
    for (irr::u32 k = 0; k < frameLights_.size(); ++k)
    {
        FrameLight& light = frameLights_[k];
        if (light.directional)
        {
            candidates_.push_back({std::numeric_limits<float>::max(), k});
            continue;
        }
        // The index keeps lights at the same distance apart.
        const float key = static_cast<float>(light.position.getDistanceFromSQ(at)) + static_cast<float>(k);
        if (light.radiusSquared <= key)
        {
            Switch(light, false);
            continue;
        }
        candidates_.push_back({key, k});
    }
    // Only which lights come first matters, not their order among themselves; equal keys go by index.
    const size_t on = std::min<size_t>(maximumLights_, candidates_.size());
    if (on < candidates_.size())
        std::nth_element(candidates_.begin(), candidates_.begin() + static_cast<std::ptrdiff_t>(on),
                         candidates_.end(), [](const Candidate& a, const Candidate& b) {
                             return a.key < b.key || (a.key == b.key && a.index < b.index);
                         });
    for (size_t i = 0; i < candidates_.size(); ++i)
        Switch(frameLights_[candidates_[i].index], i < on);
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
