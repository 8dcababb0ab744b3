/*
 * Turns a visage known by name into a scene graph: a factory shared by the whole process looks the
 * name up in its table and hands the visage, its object and its parent to the builder found. A
 * name without an entry goes to a fallback builder, which must be told the name just before it
 * builds. Builders answer kNoVisageGraph when they cannot build, and a visage gets the same answer
 * until the factory has been created. The warp builders make a node that measures the time between
 * its draws and emits particles to match.
 */
#include "visage/named_visage_factory.h"

#include "core/fast_random.h"
#include "core/graphics_settings.h"
#include "core/process_values.h"
#include "model/objects/sob_type.h"
#include "model/objects/space_object.h"
#include "rendering/flat_plane_node.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/node_animators.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "visage/kinds/effect_kinds.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <glog/logging.h>

#include <algorithm>
#include <string>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

constexpr uint32_t kEffectOptions = 5;
constexpr float kMarkerSize = 30.0f;
constexpr irr::u32 kAutomaticPass = 40;
// Limits what one frame can owe after a long pause: 200 ms add 400 to the budget, at most 80
// particles at kParticleCost each.
constexpr uint64_t kLongestWarpFrameMs = 200;
constexpr uint64_t kParticleCost = 5;
constexpr int32_t kDefaultWarpSize = 40;

// Null until CreateNamedVisageSceneGraphFactory or a replacement fills it;
// NamedVisage::CreateSceneNode tests for that.
std::unique_ptr<NamedVisageSceneGraphFactory> namedFactory;

// Takes the length explicitly, because the bytes need not end in a zero and may contain one.
std::string DeclarationText(const Visage& visage)
{
    const ByteBuffer& extra = visage.ExtraData();
    return std::string(reinterpret_cast<const char*>(extra.Data()), extra.Length());
}

// A flat marker of the texture named by the name it was last asked for.
class DefaultNamedVisageCreationCallback : public NameTakingCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t) override
    {
        irr::scene::ISceneManager* scene = GraphSceneManager();
        irr::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
        // A missing scene ends here too, as it leaves the driver null. The test for an empty name
        // must stay ahead of IsRelativeDataName, which reads the first character.
        if (driver == nullptr || Name().empty())
            return kNoVisageGraph;
        // The server names the file: only names inside the data folder are loaded.
        if (!IsRelativeDataName(Name()))
        {
            LOG(WARNING) << "Refused texture name for a named visage: " << Name();
            return kNoVisageGraph;
        }
        irr::video::ITexture* texture = driver->getTexture(Name().c_str());
        if (texture == nullptr)
            return kNoVisageGraph;
        auto* node = new irr::scene::CFlatPlaneSceneNode(scene, kMarkerSize);
        node->setMaterialFlag(irr::video::EMF_BACK_FACE_CULLING, false);
        node->setMaterialFlag(irr::video::EMF_ZBUFFER, true);
        // The marker is transparent, so it is tested against depth but writes none; otherwise its
        // clear parts would hide what is drawn behind it later.
        node->setMaterialFlag(irr::video::EMF_ZWRITE_ENABLE, false);
        node->setMaterialType(irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
        node->setMaterialTexture(0, texture);
        node->getMaterial(0).Lighting = false;
        node->setRotation(vector3df(90.0f, 0.0f, 0.0f));
        const uint32_t handle = BuildObjectGraph(visage, node, sob, parentVisage, kEffectOptions);
        // Gives back the reference from new; from here on the node lives by the references others
        // hold.
        node->drop();
        return handle;
    }

    // Absolute paths, drive letters, backslashes and parent steps are refused.
    static bool IsRelativeDataName(const std::string& name)
    {
        // The name must not be empty. Two dots are refused wherever they stand, so "a..b.png"
        // fails just as "../b.png" does, while "Textures/b.png" passes.
        return name.front() != '/' && name.find('\\') == std::string::npos &&
               name.find(':') == std::string::npos && name.find("..") == std::string::npos;
    }
};

class WarpVisageCreationCallback : public IVisageCreationCallback
{
public:
    explicit WarpVisageCreationCallback(bool warpIn) : warpIn_(warpIn) {}
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t) override
    {
        irr::scene::ISceneManager* scene = GraphSceneManager();
        if (scene == nullptr)
            return kNoVisageGraph;
        // The larger of the two sizes is used, so 30 and 50 give 50. Without an object the default
        // of 40 stands in.
        const int32_t size = sob != nullptr ? std::max<int32_t>(sob->m_size, sob->m_size2) : kDefaultWarpSize;
        auto* node = new WarpParticleVisageNode(scene, warpIn_, size, static_cast<uint64_t>(GameClock));
        const uint32_t handle = BuildObjectGraph(visage, node, sob, parentVisage, kEffectOptions);
        node->drop();
        return handle;
    }

private:
    bool warpIn_;
};

// The hook makes the node before any graph exists, so a missing hook or a null node can simply
// return. An empty declaration is passed on to the hook as empty text.
class EnvironmentalEffectNamedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t) override
    {
        const auto attach = GetVisageEffectHooks().attachObjectEffect;
        ISceneNode* node = attach != nullptr ? attach(sob, DeclarationText(visage)) : nullptr;
        if (node == nullptr)
            return kNoVisageGraph;
        const uint32_t handle =
            CreateObjectSceneGraph(GraphSceneManager(), nullptr, kGraphTypeObject, kVisageGraphFlags);
        SetGraphRole5Node(handle, node);
        SetGraphFlags(handle, kGraphEffectsFlag, false);
        visage.SetupNode(handle, sob, parentVisage, kEffectOptions);
        return handle;
    }
};

// Here the hook needs the graph's handle, so the graph is made first and has to be released again
// when the effect cannot be created. An empty declaration is turned away before that.
class ObjectEffectNamedVisageCreationCallback : public IVisageCreationCallback
{
public:
    uint32_t BuildSceneGraph(Visage& visage, SpaceObject* sob, Visage* parentVisage, uint32_t) override
    {
        if (visage.ExtraData().Length() == 0)
            return kNoVisageGraph;
        const uint32_t handle =
            CreateObjectSceneGraph(GraphSceneManager(), nullptr, kGraphTypeObject, kVisageGraphFlags);
        const auto create = GetVisageEffectHooks().createEffectFromDeclaration;
        if (create != nullptr && create(sob, handle, DeclarationText(visage)))
        {
            SetGraphFlags(handle, kGraphEffectsFlag, false);
            visage.SetupNode(handle, sob, parentVisage, kEffectOptions);
            return handle;
        }
        // This must come before the release, after which the root may no longer exist.
        if (ISceneNode* root = GetGraphRootNode(handle))
            root->setReleasedMark(0);
        ReleaseObjectSceneGraph(handle);
        return kNoVisageGraph;
    }
};

// One texture shared by all warp nodes, loaded at the first draw that wants it and held by one
// reference. After a failed load it stays null and the next node tries again.
irr::video::ITexture* warpBump = nullptr;

} // namespace

// Names are matched exactly, capitals included. Both warp entries use one class with opposite
// flags, and "ring" and "fx/starburst" share a builder that tells effects apart by their
// declaration text.
NamedVisageSceneGraphFactory::NamedVisageSceneGraphFactory()
{
    Register("Default", std::make_unique<DefaultNamedVisageCreationCallback>());
    Register("warpin", std::make_unique<WarpVisageCreationCallback>(true));
    Register("warpout", std::make_unique<WarpVisageCreationCallback>(false));
    Register("environmental", std::make_unique<EnvironmentalEffectNamedVisageCreationCallback>());
    Register("ring", std::make_unique<ObjectEffectNamedVisageCreationCallback>());
    Register("fx/starburst", std::make_unique<ObjectEffectNamedVisageCreationCallback>());
}

void NamedVisageSceneGraphFactory::Register(const std::string& name, std::unique_ptr<IVisageCreationCallback> builder)
{
    // A name already present gets the new builder and the old one is destroyed, so no pointer to a
    // builder may be kept across this call.
    builders_[name] = std::move(builder);
}

uint32_t NamedVisageSceneGraphFactory::BuildSceneGraph(NamedVisage& visage, SpaceObject* sob, Visage* parentVisage,
                                                       uint32_t parentHandle)
{
    IVisageCreationCallback* builder = nullptr;
    if (const auto found = builders_.find(visage.name); found != builders_.end())
        builder = found->second.get();
    else if (sob != nullptr)
    {
        // The constructor adds no "drones" entry, so that one has to come through Register. While
        // it is absent, an unknown name on a pillbox ends in the warning below.
        const auto fallback = builders_.find(sob->SobType() == SOB_PILLBOX ? "drones" : "Default");
        auto* taking =
            fallback != builders_.end() ? dynamic_cast<NameTakingCallback*>(fallback->second.get()) : nullptr;
        // The fallback builder is shared and remembers one name, so it must be told before each
        // build or it would use the name of an earlier visage. A fallback that cannot take a name
        // counts as no builder.
        if (taking != nullptr)
            taking->TakeName(visage.name);
        builder = taking;
    }
    if (builder == nullptr)
    {
        LOG(WARNING) << "No creation callback for named visage " << visage.name;
        return kNoVisageGraph;
    }
    return builder->BuildSceneGraph(visage, sob, parentVisage, parentHandle);
}

uint32_t NamedVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t parentHandle,
                                      int32_t minimumLevel)
{
    if (namedFactory == nullptr || GraphicsLevelBelow(minimumLevel))
        return kNoVisageGraph;
    return namedFactory->BuildSceneGraph(*this, sob, parentVisage, parentHandle);
}

NamedVisageSceneGraphFactory* GetNamedVisageSceneGraphFactory()
{
    return namedFactory.get();
}

void CreateNamedVisageSceneGraphFactory()
{
    // A second call changes nothing, so builders registered since the first one are kept.
    if (namedFactory == nullptr)
        namedFactory = std::make_unique<NamedVisageSceneGraphFactory>();
}

std::unique_ptr<NamedVisageSceneGraphFactory>
ReplaceNamedVisageSceneGraphFactory(std::unique_ptr<NamedVisageSceneGraphFactory> replacement)
{
    // After the swap the parameter holds the former factory, which goes back to the caller and may
    // be null. Passing null switches named visages off.
    std::swap(namedFactory, replacement);
    return replacement;
}

WarpParticleVisageNode::WarpParticleVisageNode(irr::scene::ISceneManager* manager, bool warpIn, int32_t size,
                                               uint64_t now)
    : irr::scene::ISceneNode(nullptr, manager, -1), lastTime_(now), warpIn_(warpIn), size_(size)
{
}

void WarpParticleVisageNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(kAutomaticPass));
    ISceneNode::OnRegisterSceneNode();
}

void WarpParticleVisageNode::render()
{
    const auto now = static_cast<uint64_t>(GameClock);
    if (IsVisible)
    {
        rendering::PostProcessor* postProcessor = rendering::GetPostProcessor();
        // firstDraw_ is cleared only inside this branch, so a node first drawn at a lower graphics
        // level still gets its refraction once the level is high enough.
        if (firstDraw_ && postProcessor != nullptr && rendering::FrameGraphicsLevel() >= kGraphicsHigh)
        {
            if (warpBump == nullptr)
                if (irr::video::IVideoDriver* driver = SceneManager->getVideoDriver())
                    if ((warpBump = driver->getTexture("Textures/Misc/warpBump.png")) != nullptr)
                        warpBump->grab();
            if (rendering::RefractionNode* refraction = postProcessor->AddRefractionNode(
                    1, warpBump, getAbsolutePosition(), 1.5f, static_cast<float>(size_) * 6.0f, 1.0f))
            {
                auto* follow = new rendering::RefractionFollowAnimator(refraction);
                addAnimator(follow);
                follow->drop();
            }
            firstDraw_ = false;
        }
        Emit(now);
    }
    // Also done while the node is hidden, so that hidden time is not made up for in particles
    // later.
    lastTime_ = now;
}

void WarpParticleVisageNode::Emit(uint64_t now)
{
    const auto emit = GetVisageEffectHooks().emitWarpParticle;
    // A clock that went back counts as no time; the unsigned subtraction would otherwise wrap to a
    // huge value.
    const uint64_t elapsed = std::min(now >= lastTime_ ? now - lastTime_ : 0, kLongestWarpFrameMs);
    // Two units per millisecond against a cost of 5 make one particle every 2.5 ms. A frame of 16
    // ms adds 32: six particles are emitted and 2 units are carried to the next frame, so the rate
    // does not depend on frame length.
    budget_ += 2 * elapsed;
    const vector3df at = getAbsolutePosition();
    // Drawn once per call, so all particles of one frame share a lifetime between 250 and 750.
    const auto lifetime = static_cast<uint32_t>(250.0f + RandomFloat() * 500.0f);
    while (budget_ > kParticleCost)
    {
        const float r1 = RandomFloat();
        const float r2 = RandomFloat();
        const float r3 = RandomFloat();
        if (warpIn_)
        {
            // Each part of d lies between -1 and 1 and serves as both offset and direction, so
            // particles start close to the centre and point away from it.
            const vector3df d(2 * r1 - 1, 2 * r2 - 1, 2 * r3 - 1);
            if (emit != nullptr)
                emit(at + d, d, lifetime);
        }
        else
        {
            // The start lies up to 50 from the centre on each axis and d is that offset times
            // -1/50, so it points back to the centre: a draw of 1 gives an offset of 50 and a
            // direction of -1.
            const vector3df d(1 - 2 * r1, 1 - 2 * r2, 1 - 2 * r3);
            if (emit != nullptr)
                emit(at + vector3df(100 * r1 - 50, 100 * r2 - 50, 100 * r3 - 50), d, lifetime);
        }
        // Paid even when there is no hook; otherwise the loop would never end.
        budget_ -= kParticleCost;
    }
    lastTime_ = now;
}
