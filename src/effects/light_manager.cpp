#include "effects/light_manager.h"

#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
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
    blocks_.clear();
    pointLights_ = 0;
    greatestReachSquared_ = 0.0f;
    directional_.clear();
    lit_.clear();
    frameLights_.reserve(lightList.size());
    // Each light's x, NaN for those left out of the blocks: directional ones and those whose x is not finite
    // (they can never be in reach).
    frameX_.assign(lightList.size(), std::numeric_limits<float>::quiet_NaN());
    size_t placeable = 0;
    for (irr::u32 k = 0; k < lightList.size(); ++k)
    {
        auto* light = static_cast<ILightSceneNode*>(lightList[k]);
        const bool on = light->isVisible();
        frameLights_.push_back({light, on, false, {}, 0.0f});
        if (on)
            lit_.push_back(k);
        if (light->getLightType() == irr::video::ELT_DIRECTIONAL)
        {
            directional_.push_back(k);
            continue;
        }
        const irr::core::vector3df position = light->getAbsolutePosition();
        if (!std::isfinite(position.X))
            continue;
        const float radius = light->getRadius();
        frameLights_.back().position = position;
        frameLights_.back().reachSquared = radius * radius;
        frameX_[k] = position.X, ++placeable;
    }
    SortByX(placeable);
    for (const LightX& entry : byX_)
    {
        const irr::core::vector3df position = frameLights_[entry.index].position;
        const float reachSquared = frameLights_[entry.index].reachSquared;
        if (reachSquared > greatestReachSquared_)
            greatestReachSquared_ = reachSquared;
        const size_t lane = pointLights_++ % 4;
        if (lane == 0)
            blocks_.emplace_back(LightBlock{}).leastX = position.X;
        LightBlock& block = blocks_.back();
        block.x[lane] = position.X;
        block.y[lane] = position.Y;
        block.z[lane] = position.Z;
        block.reachSquared[lane] = reachSquared;
        block.indexKey[lane] = static_cast<float>(entry.index);
        block.index[lane] = entry.index;
        block.greatestX = position.X;
    }
}

void CQVLightManager::SortByX(size_t placeable)
{
    const auto before = [](const LightX& a, const LightX& b)
    { return a.x < b.x || (a.x == b.x && a.index < b.index); };
    // Last frame's order still names exactly this frame's lights: each once, each with a finite x.
    placed_.assign(frameX_.size(), 0);
    bool same = byX_.size() == placeable;
    for (size_t i = 0; same && i < byX_.size(); ++i)
    {
        const irr::u32 k = byX_[i].index;
        same = k < frameX_.size() && !std::isnan(frameX_[k]) && placed_[k] == 0;
        if (same)
            byX_[i].x = frameX_[k], placed_[k] = 1;
    }
    if (!same)
    {
        byX_.clear();
        for (irr::u32 k = 0; k < frameX_.size(); ++k)
            if (!std::isnan(frameX_[k]))
                byX_.push_back({frameX_[k], k});
        std::sort(byX_.begin(), byX_.end(), before);
        return;
    }
    // Nearly in order already: an insertion sort is about one pass.
    for (size_t i = 1; i < byX_.size(); ++i)
    {
        const LightX entry = byX_[i];
        size_t at = i;
        for (; at > 0 && before(entry, byX_[at - 1]); --at)
            byX_[at] = byX_[at - 1];
        byX_[at] = entry;
    }
}

void CQVLightManager::OnPostRender()
{
    if (disabled_ || lights_ == nullptr)
        return;
    lit_.clear();
    for (irr::u32 k = 0; k < frameLights_.size(); ++k)
    {
        Switch(frameLights_[k], true);
        lit_.push_back(k);
    }
}

void CQVLightManager::OnNodePreRender(irr::scene::ISceneNode* node)
{
    using namespace irr::scene;
    if (lights_ == nullptr || disabled_ || node == nullptr)
        return;
    if (node->getType() != ESNT_MESH && node->getType() != ESNT_ANIMATED_MESH)
        return;
    const irr::core::vector3df at = node->getAbsolutePosition();
    // A light is in reach unless its radius squared is at most its key, the squared distance plus its
    // index (which keeps lights at the same distance apart). The nearest ones are kept while the lights
    // are read, from the node's x outwards, always taking next the side whose next block is nearer in x
    // (the nearest lights come early, so the keys that can still join shrink fast); a key is never below
    // the square of its x distance, so the walk ends at the first block too far off in x to reach the node
    // or to join the nearest (the other side's next block is no nearer). Four keys cost about what a box
    // test would, so a block in the window is never tested first.
    // No more can be chosen than there are lights.
    const size_t room = std::min<size_t>(maximumLights_, frameLights_.size()) + 1;
    if (chosen_.size() < room)
        chosen_.assign(room, 0);
    Nearest nearest{chosen_.data() + 1, 0, maximumLights_};
    float worst = std::numeric_limits<float>::infinity();
    const auto firstRight = std::partition_point(
        blocks_.begin(), blocks_.end(), [&](const LightBlock& block) { return block.greatestX < at.X; });
    const LightBlock* const first = blocks_.data();
    const LightBlock* const end = first + blocks_.size();
    const LightBlock* right = first + (firstRight - blocks_.begin());
    const LightBlock* left = right;
    const float inf = std::numeric_limits<float>::infinity();
    for (;;)
    {
        const float rightGap = right < end ? std::max(right->leastX - at.X, 0.0f) : inf;
        const float leftGap = left > first ? std::max(at.X - left[-1].greatestX, 0.0f) : inf;
        const bool takeRight = rightGap <= leftGap;
        const float gap = takeRight ? rightGap : leftGap;
        const float gapSquared = gap * gap;
        // Also ends a walk whose gaps are not numbers: no light is in reach of such a node.
        if (!(gapSquared < greatestReachSquared_ && gapSquared <= worst))
            break;
        worst = OfferBlock(takeRight ? *right++ : *--left, at, worst, nearest);
    }
    for (irr::u32 k : directional_)
        Choose(nearest, MakeCandidate(std::numeric_limits<float>::max(), k));
    const Candidate* const chosen = nearest.place;
    const Candidate* const chosenEnd = chosen + nearest.count;
    // Every light but the chosen ones ends off: only those on now can need switching off.
    for (const Candidate* candidate = chosen; candidate != chosenEnd; ++candidate)
        frameLights_[IndexOf(*candidate)].chosen = true;
    for (irr::u32 k : lit_)
        if (!frameLights_[k].chosen)
            Switch(frameLights_[k], false);
    lit_.clear();
    for (const Candidate* candidate = chosen; candidate != chosenEnd; ++candidate)
    {
        FrameLight& light = frameLights_[IndexOf(*candidate)];
        light.chosen = false;
        Switch(light, true);
        lit_.push_back(IndexOf(*candidate));
    }
}

// Called for every light that may join: kept inline in OfferBlock.
[[gnu::always_inline]] inline float CQVLightManager::Choose(Nearest& nearest, Candidate candidate)
{
    Candidate* const place = nearest.place;
    size_t at = nearest.count;
    if (at < nearest.maximum)
        ++nearest.count;
    else if (at == 0)
        return -std::numeric_limits<float>::infinity();
    else if (candidate >= place[--at])
        return KeyOf(place[at]);
    // The farther ones move up a place, the farthest of a full list drops out.
    for (; candidate < place[at - 1]; --at)
        place[at] = place[at - 1];
    place[at] = candidate;
    return nearest.count == nearest.maximum ? KeyOf(place[nearest.count - 1])
                                            : std::numeric_limits<float>::infinity();
}

inline float CQVLightManager::OfferBlock(const LightBlock& block, const irr::core::vector3df& at, float worst,
                                         Nearest& nearest)
{
    const Float4 dx = block.x - at.X;
    const Float4 dy = block.y - at.Y;
    const Float4 dz = block.z - at.Z;
    const Float4 key = dx * dx + dy * dy + dz * dz + block.indexKey;
    // The unused places of the last block reach nothing: their reach squared is 0.
    const auto mayJoin = (block.reachSquared > key) & (key <= worst);
    for (auto lanes = static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(mayJoin))); lanes != 0;
         lanes &= lanes - 1)
    {
        const int lane = std::countr_zero(lanes);
        if (key[lane] <= worst)
            worst = Choose(nearest, MakeCandidate(key[lane], block.index[lane]));
    }
    return worst;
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
