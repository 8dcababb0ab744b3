/*
 * Shows an object's stasis: its graphs turn half transparent under a coloured overlay while the
 * object tumbles, and at the end it turns back to its heading. UpdateStasisEffect compares the
 * object's drift mode with the kind stored in the effect state and from that enters, holds or
 * leaves the effect. Rotation is left to animators on the graph's orientation node. While they own
 * it, the flag that makes the graph follow the object's orientation is off; the exit animator sets
 * it again when its turn is complete.
 */
#include "effects/stasis_effect.h"

#include "core/fast_random.h"
#include "effects/effect_node_common.h"
#include "effects/object_effect_states.h"
#include "model/objects/husk.h"
#include "model/objects/sob_type.h"
#include "model/objects/spaceship.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "visage/object_effect_state.h"

#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <ISceneNode.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cstring>

namespace ose
{
namespace
{
constexpr irr::u32 kNoTime = 0xFFFFFFFFu;
// Progress per millisecond of one tumble step and of the whole turn back.
constexpr float kEnterRate = 0.006f;
// At speed 1 a tumble step lasts about 167 ms and the whole turn back 250 ms.
constexpr float kExitRate = 0.004f;
constexpr uint32_t kRandomSeed = 0x92d68ca2u;
// Shared by all tumbles, so each new one continues the sequence. It must not be zero: xorshift
// would then yield zero forever.
uint32_t randomState = kRandomSeed;

// A float in [2, 4) from the next xorshift number.
float NextRandom()
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    // The fixed bits are the exponent of 2.0 and the random 23 bits fill the mantissa: 0 gives
    // 2.0, 0x400000 gives 3.0.
    const uint32_t bits = 0x40000000u | (randomState & 0x7FFFFFu);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void SetNodeRotation(irr::scene::ISceneNode& node, const irr::core::quaternion& rotation)
{
    // toEuler yields radians, while scene nodes take degrees.
    irr::core::vector3df euler;
    rotation.toEuler(euler);
    node.setRotation(euler * irr::core::RADTODEG);
}

irr::core::quaternion Normalised(irr::core::quaternion q)
{
    return q.normalize();
}

void NegateAxis(irr::core::quaternion& q)
{
    q.X = -q.X;
    q.Y = -q.Y;
    q.Z = -q.Z;
}

// Advances the progress by the time since the last call (the first call counts none).
float Advance(irr::u32& lastTime, irr::u32 timeMs, float rate, float speed)
{
    if (lastTime == kNoTime)
        lastTime = timeMs;
    // The unsigned difference stays right when the millisecond clock wraps. Callers store timeMs
    // themselves after using the result; 16 ms at the enter rate and speed 1 adds 0.096.
    return static_cast<float>(timeMs - lastTime) * rate * speed;
}
} // namespace

void ResetStasisRandom()
{
    randomState = kRandomSeed;
}

irr::core::quaternion StasisRotationAnimator::TargetOrientation(const SpaceObject* object)
{
    irr::core::quaternion target;
    if (object == nullptr)
        return target;
    // The angles are radians about Z. Without an object the function has already returned the
    // identity.
    target.set(0.0f, 0.0f, static_cast<float>(-object->m_heading));
    if (object->SobType() == SOB_SPACESHIP)
    {
        const auto& ship = static_cast<const Spaceship&>(*object);
        irr::core::quaternion bank;
        // A bank angle of 1 becomes a quarter turn about X, 0.5 an eighth.
        bank.set(static_cast<float>(ship.m_bankAngle * static_cast<double>(irr::core::HALF_PI)), 0.0f, 0.0f);
        target *= bank;
    }
    return target.normalize();
}

StasisEnterRotationAnimator::StasisEnterRotationAnimator(SpaceObject* object)
    : StasisRotationAnimator(object), stepsLeft_(10 + FastRandomNext() % 3)
{
    from_ = TargetOrientation(object);
    const float r1 = NextRandom();
    const float r2 = NextRandom();
    const float r3 = NextRandom();
    // Maps [2, 4) to 45 up to 90 degrees, so each axis gets a clear turn: r = 3 gives 67.5
    // degrees.
    const auto angle = [](float r) { return (r - 2.0f) * irr::core::PI / 8.0f + irr::core::PI / 4.0f; };
    step_.set(angle(r3), angle(r2), angle(r1));
    step_.normalize();
    const irr::core::quaternion identity;
    // The first target is the step itself, counted from the identity and not from the heading, so
    // the first leg also turns the object out of its heading.
    to_ = Normalised(identity * step_);
    if (from_.dotProduct(to_) * from_.dotProduct(identity) < 0.0f)
        NegateAxis(to_);
}

void StasisEnterRotationAnimator::animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs)
{
    if (stepsLeft_ == 0 || node == nullptr)
        return;
    progress_ += Advance(lastTime_, timeMs, kEnterRate, speed_);
    // A long frame can finish several steps: 400 ms at speed 1 adds 2.4, which completes two steps
    // and leaves 0.4 for the next. Carrying the remainder keeps the pace independent of the frame
    // rate.
    while (progress_ >= 1.0f)
    {
        --stepsLeft_;
        progress_ -= 1.0f;
        if (stepsLeft_ == 0)
        {
            SetNodeRotation(*node, to_);
            // Removal drops the node's reference, which may be the last one, so no member is
            // touched after it.
            node->removeAnimator(this);
            return;
        }
        // Each step starts where the last one ended and applies the same turn again, so the tumble
        // runs on without a jump.
        from_ = to_;
        to_ = Normalised(to_ * step_);
        if (from_.dotProduct(to_) < 0.0f)
            NegateAxis(to_);
    }
    irr::core::quaternion rotation = from_;
    if (progress_ != 0.0f)
        rotation.slerp(from_, to_, progress_);
    SetNodeRotation(*node, rotation);
    lastTime_ = timeMs;
}

void StasisExitRotationAnimator::animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs)
{
    if (progress_ >= 1.0f || node == nullptr)
        return;
    // Read again on each call, so the turn ends at the present heading even if the object steers
    // meanwhile.
    const irr::core::quaternion target = TargetOrientation(object_);
    progress_ += Advance(lastTime_, timeMs, kExitRate, speed_);
    if (progress_ >= 1.0f)
    {
        SetNodeRotation(*node, target);
        // The node's id serves as the graph id. The flag returns only now; set earlier, the visage
        // and this animator would both write the rotation.
        SetGraphFlags(static_cast<uint32_t>(node->getID()), kGraphFollowsOrientation, true);
        node->removeAnimator(this);
        return;
    }
    irr::core::quaternion rotation;
    rotation.slerp(start_, target, progress_);
    SetNodeRotation(*node, rotation);
    lastTime_ = timeMs;
}

} // namespace ose

namespace effects
{
namespace
{
constexpr uint8_t kStasisKindBlue = 1;
constexpr uint8_t kStasisKindYellow = 2;

enum class StasisMode
{
    kNone,
    kEnter,
    kHold,
    kExit
};

// The custom type of the id, or -1 (logged by the registry) when it is unavailable.
int32_t CustomType(int32_t id)
{
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    return registry != nullptr ? registry->GetMaterialType(id) : -1;
}

bool Matches(int32_t type, int32_t wanted)
{
    // Without the first test, an unavailable custom type (-1) would match a material whose type is
    // also -1.
    return wanted != -1 && type == wanted;
}

// Starts the turn back to the object's heading on the graph's rotation node; without one the visage turns the
// object again at once.
void StartTurnBack(Husk& husk, uint32_t graph)
{
    irr::scene::ISceneNode* node = GetRoleNode(FindGraphRecord(graph), kRoleOrientation);
    if (node == nullptr)
    {
        SetGraphFlags(graph, kGraphFollowsOrientation, true);
        return;
    }
    irr::core::quaternion start;
    // The turn starts from the rotation the node has now, wherever the tumble left it, converted
    // from degrees to radians.
    start.set(node->getRotation() * irr::core::DEGTORAD);
    start.normalize();
    auto* animator = new ose::StasisExitRotationAnimator(&husk, start);
    node->addAnimator(animator);
    // addAnimator took its own reference, so the node alone now keeps the animator alive until it
    // removes itself.
    animator->drop();
    SetGraphFlags(graph, kGraphFollowsOrientation, false);
}

void AddStasisRefraction(rendering::PostProcessor& post, irr::video::IVideoDriver* driver, uint32_t graph)
{
    irr::scene::ISceneNode* root = GetGraphRootNode(graph);
    irr::scene::ISceneManager* scene = post.GetSceneManager();
    if (root == nullptr || scene == nullptr || driver == nullptr)
        return;
    const irr::core::position2di pixel =
        scene->getSceneCollisionManager()->getScreenCoordinatesFrom3DPosition(root->getAbsolutePosition(),
                                                                              scene->getActiveCamera());
    const irr::core::vector3df size = GetGraphSize(graph);
    // Follows the larger of width and height within limits: 100 gives 0.5, below 40 stays at 0.2
    // and above 160 at 0.8.
    const float spread = std::clamp(std::max(size.X, size.Y) * 0.005f, 0.2f, 0.8f);
    post.AddRefractionNode(
        0, driver->getTexture("Textures/Explosions/refbump.png"),
        irr::core::vector3df(static_cast<float>(pixel.X), static_cast<float>(pixel.Y), 0.0f), 1.0f, spread,
        1.0f);
}
} // namespace

void ApplyStasisMaterials(irr::scene::ISceneNode* overlay, bool blue)
{
    if (overlay == nullptr)
        return;
    const irr::video::SColor colour(blue ? kStasisBlue : kStasisYellow);
    const int32_t solid = CustomType(materials::ECMT_TRANSPARENT_SOLID);
    const int32_t specularSolid = CustomType(materials::ECMT_TRANSPARENT_SPECULAR_SOLID);
    const int32_t caustics = CustomType(materials::ECMT_TRANSPARENT_CAUSTICS_SOLID);
    const int32_t causticsSpecular = CustomType(materials::ECMT_TRANSPARENT_CAUSTICS_SPECULAR_SOLID);
    const rendering::PostProcessor* post = rendering::GetPostProcessor();
    for (irr::u32 i = 0; i < overlay->getMaterialCount(); ++i)
    {
        irr::video::SMaterial& material = overlay->getMaterial(i);
        // The old type is read before anything is overwritten, since it decides which of the two
        // set-ups below the material gets.
        const auto type = static_cast<int32_t>(material.MaterialType);
        const bool causticsHull = Matches(type, caustics) || Matches(type, causticsSpecular);
        const bool glassy = type == irr::video::EMT_ONETEXTURE_BLEND || Matches(type, solid) ||
                            Matches(type, specularSolid) || (post != nullptr && post->IsShipMaterial(type));
        material.MaterialTypeParam = PackedBlend(kBlendAlphaOneVertexTextureAlpha);
        material.ZWriteEnable = false;
        material.BackfaceCulling = false;
        material.setTexture(0, nullptr);
        if (glassy || causticsHull)
        {
            const int32_t stasis =
                causticsHull ? CustomType(materials::ECMT_TRANSPARENT_CAUSTICS_SOLID_STASIS) : -1;
            // Glassy materials, and caustics hulls whose stasis type is unavailable, use the plain
            // blend.
            material.MaterialType = stasis != -1 ? static_cast<irr::video::E_MATERIAL_TYPE>(stasis)
                                                 : irr::video::EMT_ONETEXTURE_BLEND;
            material.ColorMaterial = irr::video::ECM_NONE;
            material.ZBuffer = irr::video::ECFN_NEVER;
            // Diffuse carries only the alpha; its black adds no colour, so the tint comes from the
            // emissive colour.
            material.DiffuseColor = irr::video::SColor(colour.getAlpha(), 0, 0, 0);
            material.EmissiveColor = colour;
            continue;
        }
        material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
        material.Lighting = true;
        material.ColorMaterial = irr::video::ECM_DIFFUSE;
        material.ZBuffer = irr::video::ECFN_LESSEQUAL;
        material.AmbientColor = material.DiffuseColor = material.EmissiveColor = colour;
    }
}

void UpdateStasisEffect(Husk& husk, irr::video::IVideoDriver* driver, uint32_t graph, const uint32_t* graphs,
                        int count, ObjectEffectState& state, float visibility)
{
    const uint8_t kind = husk.m_driftMode;
    const uint8_t previous = state.stasisState;
    // Kinds the client does not know change nothing.
    if ((kind == 0 && previous == 0) || kind > kStasisKindYellow)
        return;
    // Examples of previous to present kind: 0 to 1 and 1 to 2 enter, 1 to 1 holds, 1 to 0 exits. A
    // previous value with the 0x80 bit set does nothing when the kind is 0.
    StasisMode mode = StasisMode::kExit;
    if (kind == previous)
        mode = StasisMode::kHold;
    else if (kind != 0)
        mode = StasisMode::kEnter;
    else if ((previous & 0x80) != 0)
        mode = StasisMode::kNone;
    // Runs once per stasis: the stored kind becomes 0 below, and the next call with kind 0 returns
    // at the top.
    if (mode == StasisMode::kExit)
        StartTurnBack(husk, graph);
    float factor = visibility;
    // Stasis shows at half strength whatever the caller's visibility; leaving it goes back to that
    // visibility.
    if (mode != StasisMode::kExit)
        factor = 0.5f;
    // The overlay was made for another graph, so the present one is set up as on entry. The
    // previous kind is not 0 here, so no second tumble starts.
    if (mode == StasisMode::kHold && state.overlayGraph != graph)
        mode = StasisMode::kEnter;
    if (mode == StasisMode::kNone)
        return;
    const uint32_t alpha = FactorAlpha(factor);
    rendering::PostProcessor* post = rendering::GetPostProcessor();
    SetGraphScaleFactor(graph, factor);
    for (int i = 0; i < count; ++i)
    {
        irr::scene::ISceneNode* main = GetGraphMainNode(graphs[i]);
        if (main == nullptr)
            continue;
        SetGraphScaleFactor(graphs[i], factor);
        SetNodeOpacity(main, alpha);
        irr::scene::ISceneNode* overlay = GetOrCreateOverlayNode(graphs[i], kOverlayScale);
        if (overlay == nullptr)
            continue;
        if (mode == StasisMode::kEnter)
        {
            ApplyStasisMaterials(overlay, kind == kStasisKindBlue);
            // After the materials, because setting them overwrites the colours together with their
            // alpha.
            SetNodeOpacity(overlay, alpha);
            state.overlayGraph = graph;
            SetGraphFlags(graphs[i], kGraphAnimated, false);
            if (post != nullptr)
                post->SetBrightPassNodeEnabled(main, false);
        }
        else if (mode == StasisMode::kExit)
        {
            // Undoes what entering did to this graph: the overlay goes, and animation and bright
            // pass come back.
            ReplaceChecked(graphs[i], kOverlayAttachment, nullptr);
            SetGraphFlags(graphs[i], kGraphAnimated, true);
            if (post != nullptr)
                post->SetBrightPassNodeEnabled(main, true);
        }
    }
    if (mode == StasisMode::kEnter)
    {
        if (kind == kStasisKindBlue && post != nullptr)
            AddStasisRefraction(*post, driver, graph);
        // Only a start from no stasis tumbles; a change of kind or of graph does not begin a new
        // one.
        if (previous == 0)
            if (irr::scene::ISceneNode* node = GetRoleNode(FindGraphRecord(graph), kRoleOrientation))
            {
                auto* animator = new ose::StasisEnterRotationAnimator(&husk);
                node->addAnimator(animator);
                animator->drop();
            }
        // Cleared even when no animator was added, so that a replaced graph does not snap to the
        // object's heading.
        SetGraphFlags(graph, kGraphFollowsOrientation, false);
    }
    // Stored last, as the kind the next call compares with. The early returns above leave the old
    // value in place.
    state.stasisState = kind;
}

} // namespace effects
