// Small node animators: a constant turn in degrees per second, a constant scroll of the first material's
// texture, and a refraction record that follows its node. The two timed ones measure the time between their
// own calls and ignore a step that runs backwards or spans more than 100 seconds, so that a paused or
// restarted clock never makes a node jump. The creator adds one to its node and drops its own reference.
#pragma once

#include <ISceneNodeAnimator.h>
#include <vector3d.h>

namespace rendering
{

class RefractionNode;

// The seconds since the previous call (0 for a backward step or one above 100 s); now becomes the previous.
float AnimatorStep(irr::u32& previous, irr::u32 now);

class IncrementalRotationAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    explicit IncrementalRotationAnimator(const irr::core::vector3df& speed) : speed_(speed) {}
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override;
    const irr::core::vector3df& Speed() const { return speed_; }

private:
    irr::core::vector3df speed_;
    // The first call starts the clock: it turns nothing.
    irr::u32 previous_ = 0xFFFFFFFFu;
};

class TextureScrollAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    TextureScrollAnimator(float speedU, float speedV) : speedU_(speedU), speedV_(speedV) {}
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override;
    float Total() const { return total_; }

private:
    float total_ = 0.0f;
    float speedU_;
    float speedV_;
    irr::u32 previous_ = 0xFFFFFFFFu;
};

// Keeps the record on its node: a world refraction (kind 1) at the node's absolute position, any other at
// the node's screen point. Holds a reference to the record; without one it removes itself.
class RefractionFollowAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    explicit RefractionFollowAnimator(RefractionNode* record);
    ~RefractionFollowAnimator() override;
    RefractionFollowAnimator(const RefractionFollowAnimator&) = delete;
    RefractionFollowAnimator& operator=(const RefractionFollowAnimator&) = delete;
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }

private:
    RefractionNode* record_;
};

} // namespace rendering
