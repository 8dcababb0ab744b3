// The record of an object's visual state effects (detection fade, cloak, stasis, hull pose animation), kept
// as extra data of its scene graph. The visage code makes it and chooses the effects; the effects step it
// every frame.
#pragma once

#include <cstdint>

struct GraphRecord;

// Bits of ObjectEffectState::flags.
inline constexpr uint8_t kEffectDetectionFade = 0x01;
inline constexpr uint8_t kEffectCloak = 0x02;
inline constexpr uint8_t kEffectStasis = 0x04;
// The graph's main node is an animated mesh with a pose animation, and that animation loops.
inline constexpr uint8_t kEffectHullAnimated = 0x08;
inline constexpr uint8_t kEffectHullLooping = 0x10;

// Cloak phases.
inline constexpr uint8_t kCloakVisible = 0;
inline constexpr uint8_t kCloakCloaked = 1;
inline constexpr uint8_t kCloakCloaking = 2;
inline constexpr uint8_t kCloakUncloaking = 3;

inline constexpr uint8_t kNoAnimationState = 0xFF;
inline constexpr uint32_t kNoOverlayGraph = 0xFFFFFFFFu;

struct ObjectEffectState
{
    uint8_t flags = 0;
    // The object's two-state animation flag as last applied.
    uint8_t animationState = kNoAnimationState;
    uint8_t cloakPhase = kCloakVisible;
    // The object's stasis state as last applied.
    uint8_t stasisState = 0;
    // Frames per second of the pose animation.
    float animationSpeed = 0.0f;
    // The object's clock (ms) when the current cloak transition began.
    uint32_t phaseStart = 0;
    // The graph whose overlay node the cloak or stasis effect last set up.
    uint32_t overlayGraph = kNoOverlayGraph;
};
static_assert(sizeof(ObjectEffectState) == 16);

// The graph's record, made on first use; null for an invalid handle.
ObjectEffectState* GetObjectEffectState(uint32_t handle);
// The record when the graph has one, else null.
ObjectEffectState* FindObjectEffectState(uint32_t handle);
ObjectEffectState* FindObjectEffectState(GraphRecord* graph);
