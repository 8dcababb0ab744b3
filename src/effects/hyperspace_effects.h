// The screen effects of a wormhole jump: three one-shot nodes under the scene's root, drawn after the
// main view. With the post processor the jump in warps the finished picture through the screen-warp
// shader and the detailed jump out scatters refraction sprites over it; otherwise a ring of 512 streaks
// around the screen centre under a dark veil plays, outwards for the jump out and inwards for the jump in.
// Each node queues itself for deletion when it has run out.
#pragma once

#include "rendering/screen_quad.h"
#include "rendering/sprites.h"

#include <ISceneNode.h>

#include <array>
#include <cstdint>

namespace effects
{

inline constexpr float kJumpInSeconds = 0.8f;
inline constexpr float kJumpOutSeconds = 0.5f;
inline constexpr int32_t kHyperspaceStreaks = 512;

// The screen warp's strength at the jump-in effect's elapsed seconds: 1 at the start, 0 from 0.8 s on.
float JumpInWarpFactor(float elapsed);
// The low-detail effect's ring factor g: 1 - elapsed / duration, clamped to 0..1.
float LowDetailRingFactor(float elapsed, float duration);

// Shared by the three nodes: under the root, pass 512, its own box, the clock step of each draw.
class HyperspaceNode : public irr::scene::ISceneNode
{
public:
    explicit HyperspaceNode(irr::scene::ISceneManager* sceneManager);
    void OnRegisterSceneNode() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box_; }
    bool Finished() const { return finished_; }

protected:
    // Seconds since the previous draw (or the construction); takes the clock.
    float StepSeconds();
    // Queues the node for deletion once.
    void Finish();

private:
    int64_t lastUpdate_;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    bool finished_ = false;
};

// Jump in with the post processor: the back buffer through the screen-warp material for 0.8 s.
class CHyperSpaceEffect : public HyperspaceNode
{
public:
    explicit CHyperSpaceEffect(irr::scene::ISceneManager* sceneManager);
    void render() override;
    float Elapsed() const { return elapsed_; }
    CScreenQuad& Quad() { return quad_; }

private:
    CScreenQuad quad_;
    float elapsed_ = 0.0f;
};

// Jump out at high detail: one refraction sprite asked of the post processor every frame after the first
// 10 ms, at a random screen position, for 0.5 s.
class CHyperSpaceOutEffectHigh : public HyperspaceNode
{
public:
    explicit CHyperSpaceOutEffectHigh(irr::scene::ISceneManager* sceneManager);
    void render() override;
    float Elapsed() const { return elapsed_; }
    // Screen position of a sprite from two random entries (a for the height, b for the width).
    static irr::core::vector3df SpritePosition(int32_t a, int32_t b, irr::core::dimension2du screen);

private:
    float elapsed_ = 0.0f;
    float spawnTime_ = 0.0f;
};

// Low detail, either direction: reversed it counts down from the duration, so the ring grows from its
// base radii and the veil darkens; otherwise the ring shrinks back as the veil clears.
class CHyperSpaceEffectLow : public HyperspaceNode
{
public:
    CHyperSpaceEffectLow(float duration, irr::scene::ISceneManager* sceneManager, bool reversed);
    void render() override;
    float Elapsed() const { return elapsed_; }
    float Duration() const { return duration_; }
    bool Reversed() const { return reversed_; }
    float Angle(int32_t i) const { return angles_[i]; }
    float Radius(int32_t i) const { return radii_[i]; }
    // Where streak i lies for the ring factor g, in normalized device coordinates.
    irr::core::vector3df StreakPosition(int32_t i, float g) const;

private:
    CSprite sprite_;
    std::array<float, kHyperspaceStreaks> angles_{};
    std::array<float, kHyperspaceStreaks> radii_{};
    float elapsed_;
    float duration_;
    bool reversed_;
};

// The jump request's effect: the detailed jump out with a post processor above graphics level 1, else the
// low-detail one reversed over 0.5 s. The scene holds the node.
void StartHyperspaceOut(irr::scene::ISceneManager* sceneManager, bool postProcessor, int32_t graphicsLevel);
// The jump result's effect: the screen warp, or the low-detail one over the run time.
void StartHyperspaceIn(irr::scene::ISceneManager* sceneManager);
void StartHyperspaceLow(irr::scene::ISceneManager* sceneManager, float duration, bool reversed);

} // namespace effects
