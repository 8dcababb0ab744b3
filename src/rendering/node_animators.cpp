/*
 * Moves nodes by elapsed time rather than by frame: the rotation and scroll animators both take
 * their seconds from AnimatorStep, each with its own previous time. The refraction animator needs
 * no clock and copies its node's position into a shared record.
 */
#include "rendering/node_animators.h"

#include "rendering/game_view.h"
#include "rendering/post_processor.h"

#include <ISceneNode.h>
#include <SMaterial.h>

namespace rendering
{

namespace
{
constexpr float kLongestStepSeconds = 100.0f;
constexpr int32_t kWorldRefraction = 1;
} // namespace

// From 1000 to 1016 ms the step is 0.016 s; a gap of 150 s gives 0, and so does a first call whose
// previous time is 0xFFFFFFFF.
float AnimatorStep(irr::u32& previous, irr::u32 now)
{
    float dt = 0.0f;
    if (now >= previous)
    {
        dt = static_cast<float>(now - previous) * 0.001f;
        if (dt > kLongestStepSeconds)
            dt = 0.0f;
    }
    // Stored even when the step was rejected, so the next call measures from the new clock.
    previous = now;
    return dt;
}

void IncrementalRotationAnimator::animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs)
{
    const float dt = AnimatorStep(previous_, timeMs);
    if (node != nullptr)
        node->setRotation(node->getRotation() + speed_ * dt);
}

irr::scene::ISceneNodeAnimator* IncrementalRotationAnimator::createClone(irr::scene::ISceneNode*,
                                                                        irr::scene::ISceneManager*)
{
    return new IncrementalRotationAnimator(speed_);
}

void TextureScrollAnimator::animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs)
{
    // The offset is computed from the running total, not added to the matrix: 0.1 per second after
    // 5 s gives 0.5.
    total_ += AnimatorStep(previous_, timeMs);
    if (node == nullptr || node->getMaterialCount() == 0)
        return;
    irr::core::matrix4& matrix = node->getMaterial(0).getTextureMatrix(0);
    matrix.setTextureTranslate(speedU_ * total_, speedV_ * total_);
}

irr::scene::ISceneNodeAnimator* TextureScrollAnimator::createClone(irr::scene::ISceneNode*,
                                                                  irr::scene::ISceneManager*)
{
    return new TextureScrollAnimator(speedU_, speedV_);
}

RefractionFollowAnimator::RefractionFollowAnimator(RefractionNode* record) : record_(record)
{
    if (record_ != nullptr)
        record_->grab();
}

RefractionFollowAnimator::~RefractionFollowAnimator()
{
    if (record_ != nullptr)
        record_->drop();
}

void RefractionFollowAnimator::animateNode(irr::scene::ISceneNode* node, irr::u32)
{
    if (node == nullptr)
        return;
    if (record_ == nullptr)
    {
        // This may release the last reference to the animator, so no member may be touched
        // afterwards.
        node->removeAnimator(this);
        return;
    }
    const irr::core::vector3df at = node->getAbsolutePosition();
    if (record_->kind == kWorldRefraction)
    {
        record_->position = at;
        return;
    }
    const irr::core::position2di screen = WorldToScreen(at);
    record_->position = irr::core::vector3df(static_cast<float>(screen.X), static_cast<float>(screen.Y), 0.0f);
}

} // namespace rendering
