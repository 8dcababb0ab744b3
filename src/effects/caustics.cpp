/*
 * Loads numbered texture frames for a light pattern and plays them on one texture layer of a scene
 * node. AddCausticsAnimator obtains the effect's cache from the registry, which builds it on the
 * first request, and attaches an animator to the hull. On each animation call the animator turns
 * elapsed time into a phase and sets the matching frame. Registry and animators hold separate
 * references, so a cache lives until the last of them lets go.
 */
#include "effects/caustics.h"

#include "rendering/game_view.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <ISceneNode.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <cstdio>

namespace effects
{
namespace
{
std::map<int32_t, CausticsTextureCache*>& Registry()
{
    static std::map<int32_t, CausticsTextureCache*> registry;
    return registry;
}

// Reads "count rate" from the effect's caus.txt; leaves the arguments as they are when it does not parse.
void ReadFrameFile(irr::IrrlichtDevice& device, int32_t effect, int32_t& count, float& rate)
{
    char path[64];
    std::snprintf(path, sizeof path, "Textures/Caustics/Effect%i/caus.txt", effect);
    irr::io::IReadFile* file = device.getFileSystem()->createAndOpenFile(path);
    if (file == nullptr)
        return;
    // Reading one byte less than the zeroed buffer keeps a terminator for sscanf.
    char text[1024] = {};
    file->read(text, sizeof text - 1);
    file->drop();
    int parsedCount = 0;
    float parsedRate = 0.0f;
    const int fields = std::sscanf(text, "%i %f", &parsedCount, &parsedRate);
    // The fields are taken separately: a file with just "32" sets the count and leaves the rate at
    // its default of 0, which holds the first frame.
    if (fields >= 1)
        count = parsedCount;
    if (fields >= 2)
        rate = parsedRate;
}
} // namespace

CausticsTextureCache::CausticsTextureCache(int32_t effect, irr::IrrlichtDevice* device)
{
    if (device == nullptr || device->getVideoDriver() == nullptr)
        return;
    driver_ = device->getVideoDriver();
    // The cache holds its own reference to the driver, released in the destructor after the
    // frames.
    driver_->grab();
    ReadFrameFile(*device, effect, frameCount_, frameRate_);
    // Clamps into 1 to kMaxFrames: 0 becomes 1 and 5000 becomes 1000. The lower bound also keeps
    // the divisor in animateNode's fmod from being zero.
    if (frameCount_ < 1 || frameCount_ > kMaxFrames)
        frameCount_ = frameCount_ < 1 ? 1 : kMaxFrames;
    for (int32_t i = 0; i < frameCount_; ++i)
    {
        char path[64];
        // The index has at least two digits: caus_07.png, then caus_120.png. A frame that fails to
        // load leaves a gap in the map but still counts towards the frame count.
        std::snprintf(path, sizeof path, "Textures/Caustics/Effect%i/caus_%02i.png", effect, i);
        if (irr::video::ITexture* texture = driver_->getTexture(path))
        {
            texture->grab();
            frames_[i] = texture;
        }
    }
}

CausticsTextureCache::~CausticsTextureCache()
{
    for (auto& [index, texture] : frames_)
        texture->drop();
    frames_.clear();
    if (driver_ != nullptr)
        driver_->drop();
}

irr::video::ITexture* CausticsTextureCache::Frame(uint32_t index) const
{
    const auto found = frames_.find(static_cast<int32_t>(index));
    return found != frames_.end() ? found->second : nullptr;
}

CausticsAnimator::CausticsAnimator(uint32_t layer, int32_t effect, CausticsTextureCache* cache)
    : layer_(layer), effect_(effect), cache_(cache)
{
    if (cache_ != nullptr)
        cache_->grab();
}

CausticsAnimator::~CausticsAnimator()
{
    if (cache_ != nullptr)
        cache_->drop();
}

void CausticsAnimator::animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs)
{
    if (node == nullptr || cache_ == nullptr)
        return;
    // The initial value marks an animator that has not run yet; its first call gives a step of 0
    // and so begins at the current phase.
    if (lastTime_ == 0xFFFFFFFFu)
        lastTime_ = timeMs;
    // A clock that went back counts as no time at all.
    const irr::u32 step = timeMs >= lastTime_ ? timeMs - lastTime_ : 0;
    const auto count = static_cast<float>(cache_->FrameCount());
    // The phase is counted in frames and wraps at the frame count. With 32 frames at 15 per
    // second, phase 31.5 and a step of 100 ms give 33.0, which wraps to 1.0 and shows frame 1.
    phase_ = std::fmod(phase_ + static_cast<float>(step) * 0.001f * cache_->FrameRate(), count);
    if (phase_ < 0.0f)
        phase_ = 0.0f;
    const auto frame = static_cast<uint32_t>(std::floor(phase_));
    irr::video::ITexture* texture = cache_->Frame(frame);
    // For a frame that did not load, the layer keeps the texture it already has.
    if (texture != nullptr && layer_ < irr::video::MATERIAL_MAX_TEXTURES && node->getMaterialCount() > 0)
        node->getMaterial(0).setTexture(layer_, texture);
    lastTime_ = timeMs;
}

CausticsTextureCache* GetCausticsTextureCache(int32_t effect, irr::IrrlichtDevice* device)
{
    auto& registry = Registry();
    const auto found = registry.find(effect);
    if (found != registry.end())
        return found->second;
    // The creation reference becomes the registry's, and callers must grab the cache to keep it.
    // The device matters just for this first request; later ones get the stored cache whatever
    // device they pass.
    auto* cache = new CausticsTextureCache(effect, device);
    registry[effect] = cache;
    return cache;
}

void ReleaseCausticsTextureCaches()
{
    for (auto& [effect, cache] : Registry())
        cache->drop();
    // Emptying the map removes the pointers just dropped, so a later request loads the effect
    // afresh.
    Registry().clear();
}

void AddCausticsAnimator(irr::scene::ISceneNode* hull, uint32_t layer, int32_t effect)
{
    if (hull == nullptr)
        return;
    const auto device = GetGameViewHooks().device;
    auto* animator = new CausticsAnimator(
        layer, effect, GetCausticsTextureCache(effect, device != nullptr ? device() : nullptr));
    hull->addAnimator(animator);
    // The hull grabbed the animator when it was added, so the creation reference is given up here.
    animator->drop();
}

} // namespace effects
