// The scene manager's light manager: before each mesh or animated-mesh node is drawn only the nearest
// lights that reach it are on, up to a maximum; after the frame every light is on again. The lights'
// positions, reaches and types are read once per frame, when the scene manager hands over its list.
#pragma once

#include <ISceneManager.h>
#include <ISceneNode.h>
#include <ILightManager.h>
#include <irrArray.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace irr
{
class IrrlichtDevice;
}

class CQVLightManager : public irr::scene::ILightManager
{
public:
    CQVLightManager(irr::IrrlichtDevice* device, irr::u32 maximumLights);

    void OnPreRender(irr::core::array<irr::scene::ISceneNode*>& lightList) override;
    void OnPostRender() override;
    void OnRenderPassPreRender(irr::scene::E_SCENE_NODE_RENDER_PASS) override {}
    void OnRenderPassPostRender(irr::scene::E_SCENE_NODE_RENDER_PASS) override {}
    void OnNodePreRender(irr::scene::ISceneNode* node) override;
    void OnNodePostRender(irr::scene::ISceneNode*) override {}

    void SetMaxLights(irr::u32 maximum) { maximumLights_ = maximum; }
    // Returns the new disabled state.
    bool SetLightsEnabled(bool enabled) { return disabled_ = !enabled; }

    // A new device: no light list until its first frame.
    void Reset(irr::IrrlichtDevice* device, irr::u32 maximumLights)
    {
        device_ = device, lights_ = nullptr, maximumLights_ = maximumLights, disabled_ = false;
        frameLights_.clear(), blocks_.clear(), directional_.clear(), lit_.clear(), byX_.clear();
        pointLights_ = 0;
        greatestReachSquared_ = 0.0f;
    }

    irr::u32 MaxLights() const { return maximumLights_; }
    bool Disabled() const { return disabled_; }

private:
    // A light as this frame's list holds it, with whether it is on now and whether the node being drawn
    // keeps it on; its position and reach squared are read once, when it goes into a block.
    struct FrameLight
    {
        irr::scene::ISceneNode* node;
        bool on;
        bool chosen;
        irr::core::vector3df position;
        float reachSquared;
    };
    // A light in reach of the node being drawn: its key in the high half, its index in the list in the low
    // half. Keys are never negative or not a number, so their bits order them as the floats do and one
    // comparison orders two candidates by key, then by index.
    using Candidate = uint64_t;
    static Candidate MakeCandidate(float key, irr::u32 index)
    {
        return static_cast<uint64_t>(std::bit_cast<uint32_t>(key)) << 32 | index;
    }
    static float KeyOf(Candidate candidate)
    {
        return std::bit_cast<float>(static_cast<uint32_t>(candidate >> 32));
    }
    static irr::u32 IndexOf(Candidate candidate) { return static_cast<irr::u32>(candidate); }
    // The lights that are not directional, four to a block with one vector per coordinate, so that a
    // node's distances to four of them are worked out at once; the last block's unused places are 0.
    // The lights are in order of x; a block also holds its least and greatest x.
    using Float4 = float __attribute__((vector_size(16)));
    struct LightBlock
    {
        Float4 x, y, z, reachSquared, indexKey;
        irr::u32 index[4];
        float leastX, greatestX;
    };

    // Switches a light of this frame on or off unless it is so already; a light node turns its driver
    // light with its visibility.
    static void Switch(FrameLight& light, bool on);
    // The nearest lights in reach of the node being drawn, nearest first, while they are chosen: kept in
    // locals, with a 0 before the first place that no candidate is below, so a move up stops there.
    struct Nearest
    {
        Candidate* place;
        size_t count;
        size_t maximum;
    };
    // Keeps the candidate among the nearest lights up to the maximum, and answers the largest key that
    // can still join them.
    static float Choose(Nearest& nearest, Candidate candidate);
    // Puts the placeable lights of frameX_ into byX_ in order of x, starting from last frame's order: lights
    // rarely pass each other between frames.
    void SortByX(size_t placeable);
    // Offers the lights of a block that may join the nearest ones; answers the largest key that still can.
    [[gnu::always_inline]] static inline float OfferBlock(const LightBlock& block, const irr::core::vector3df& at,
                                                          float worst, Nearest& nearest);

    irr::IrrlichtDevice* device_;
    irr::core::array<irr::scene::ISceneNode*>* lights_ = nullptr;
    irr::u32 maximumLights_;
    bool disabled_ = false;
    std::vector<FrameLight> frameLights_;
    std::vector<LightBlock> blocks_;
    size_t pointLights_ = 0;
    // The largest reach squared of this frame's lights: a light farther off in x alone is out of reach.
    float greatestReachSquared_ = 0.0f;
    // The lights that go into blocks with their x, in order of x.
    struct LightX
    {
        float x;
        irr::u32 index;
    };
    std::vector<LightX> byX_;
    // This frame's x of each light (NaN for those left out of the blocks), and whether it is placed yet.
    std::vector<float> frameX_;
    std::vector<char> placed_;
    std::vector<irr::u32> directional_;
    // The lights that are on: every light of the list only needs looking at when it is in reach.
    std::vector<irr::u32> lit_;
    // The room of the nearest lights: the 0 that ends a move up, then the maximum's places.
    std::vector<Candidate> chosen_;
};

// The maximum for this frame: 8 above graphics level 0, else 4; halved when the lighting detail factor f
// is above 0.2, 1 above 0.5 and 0 from 1.0 on.
irr::u32 LightLimit(int32_t graphicsLevel, float detailFactor);

// The game's light manager (null before the set-up made it): made once, installed in the scene manager,
// kept for the process.
CQVLightManager* GetLightManager();
void InstallLightManager(irr::IrrlichtDevice* device, int32_t graphicsLevel);
