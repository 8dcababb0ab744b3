// Moving light patterns over ship hulls: an effect is a numbered folder of texture frames with a text file
// giving the frame count and rate. A cache loads one effect once and is shared through a process-wide
// registry; an animator steps its node's material through the frames.
#pragma once

#include <IReferenceCounted.h>
#include <ISceneNodeAnimator.h>

#include <cstdint>
#include <map>

namespace irr
{
class IrrlichtDevice;
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace effects
{

// The frames of one caustics effect, loaded through the device's file system and driver.
class CausticsTextureCache : public irr::IReferenceCounted
{
public:
    // Frame counts above this (and below 1) are not trusted: they would name too many files.
    static constexpr int32_t kMaxFrames = 1000;

    // A null device gives a cache without driver and frames.
    CausticsTextureCache(int32_t effect, irr::IrrlichtDevice* device);
    ~CausticsTextureCache() override;
    CausticsTextureCache(const CausticsTextureCache&) = delete;
    CausticsTextureCache& operator=(const CausticsTextureCache&) = delete;

    int32_t FrameCount() const { return frameCount_; }
    float FrameRate() const { return frameRate_; }
    // The frame's texture, null when it did not load.
    irr::video::ITexture* Frame(uint32_t index) const;

private:
    std::map<int32_t, irr::video::ITexture*> frames_;
    irr::video::IVideoDriver* driver_ = nullptr;
    int32_t frameCount_ = 1;
    float frameRate_ = 0.0f;
};

// Steps material 0 of its node through the cache's frames at the effect's rate.
class CausticsAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    // Grabs the cache (which may be null: the animator then does nothing).
    CausticsAnimator(uint32_t layer, int32_t effect, CausticsTextureCache* cache);
    ~CausticsAnimator() override;
    CausticsAnimator(const CausticsAnimator&) = delete;
    CausticsAnimator& operator=(const CausticsAnimator&) = delete;

    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }

    float Phase() const { return phase_; }
    int32_t Effect() const { return effect_; }

private:
    uint32_t layer_;
    int32_t effect_;
    CausticsTextureCache* cache_;
    irr::u32 lastTime_ = 0xFFFFFFFFu;
    float phase_ = 0.0f;
};

// The registry's cache of the effect, loaded on first use; the registry holds one reference.
CausticsTextureCache* GetCausticsTextureCache(int32_t effect, irr::IrrlichtDevice* device);
// Drops every cache of the registry; animators keep theirs alive.
void ReleaseCausticsTextureCaches();
// A caustics animator for the effect on the hull (which holds it), with the registry's cache.
void AddCausticsAnimator(irr::scene::ISceneNode* hull, uint32_t layer, int32_t effect);

} // namespace effects
