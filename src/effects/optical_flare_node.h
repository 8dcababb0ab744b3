// One cell of the 4 x 2 flare atlas as a camera-facing billboard drawn additively with the optical-flare
// material, optionally spinning. The billboard is set up lazily, the first time the node is animated while
// it has a parent and is not culled.
#pragma once

#include <ISceneNode.h>

#include <cstdint>

namespace rendering
{
class ExtendedBillboardSceneNode;
}

namespace effects
{

inline constexpr const char* kOpticalFlareTexture = "Textures/Particles/optical_flares_128_4x2.png";

class OpticalFlareSceneNode : public irr::scene::ISceneNode
{
public:
    // Without a parent; the scene manager is the billboard's (and the node's once it has a parent).
    explicit OpticalFlareSceneNode(irr::scene::ISceneManager* sceneManager);
    ~OpticalFlareSceneNode() override;

    void OnRegisterSceneNode() override;
    void OnAnimate(irr::u32 timeMs) override;
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override;

    void setFlareSize(float width, float height) { width_ = width, height_ = height; }
    void setFlareColour(float r, float g, float b, float a) { colour_[0] = r, colour_[1] = g, colour_[2] = b, colour_[3] = a; }
    // One of the atlas's 8 cells (taken at set-up).
    void setAtlasCell(uint32_t cell) { cell_ = cell % 8; }
    // Rotation units per second.
    void setRotationSpeed(float speed) { rotationSpeed_ = speed; }
    void setMaterialParameter(float value);

    bool IsSetUp() const { return setUp_; }
    float Rotation() const { return rotation_; }
    rendering::ExtendedBillboardSceneNode* Billboard() const { return billboard_; }

private:
    void SetUp();

    rendering::ExtendedBillboardSceneNode* billboard_ = nullptr;
    irr::core::aabbox3df box_{-1, -1, -1, 1, 1, 1};
    irr::u32 renderPass_ = 32;
    float width_ = 1.f, height_ = 1.f;
    float colour_[4] = {1.f, 1.f, 1.f, 1.f};
    bool setUp_ = false;
    float materialParameter_ = 0.f;
    uint32_t cell_ = 0;
    float rotation_ = 0.f;
    float rotationSpeed_ = 0.f;
    irr::u32 lastAnimation_ = 0;
};

} // namespace effects
