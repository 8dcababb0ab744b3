// The scene side of the laser visage: by its kind a beam, a bundle of lightning bolts or both, with muzzle
// flashes, each driven every frame by an animator that fades it over the shot. The beam and bolt nodes come
// from the effects through the visage hooks: without them a beam laser builds nothing and a bolt bundle an
// empty container. Engine builds only.
#include "visage/kinds/indexed_kinds.h"

#include "core/fast_random.h"
#include "model/objects/effect.h"
#include "model/objects/sob_services.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/frame_steps.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/post_processor.h"
#include "visage/visage_builders.h"
#include "visage/visage_scene_hooks.h"

#include <ISceneManager.h>
#include <ISceneNodeAnimator.h>
#include <IVideoDriver.h>
#include <irrMath.h>

#include <algorithm>
#include <cmath>
#include <string>

using irr::core::vector3df;
using irr::scene::ISceneNode;

namespace
{

// Laser graphs are created with this value in place of the flags that the other kinds share.
constexpr uint16_t kLaserGraphFlags = 0x0100;
constexpr int32_t kLaserPass = 40;
constexpr float kMuzzleSortBias = -10.0f;
// Source alpha added, modulate 1x, alpha from the vertex colour and the texture.
constexpr irr::u32 kLaserAdditiveBlend = 0x3161;
// In seconds. The factor 5 in the flash's fade is one over this period, so the two must be changed
// together.
constexpr float kTwistPeriod = 0.2f;
// Caps a twisting flash at alpha 51 of 255.
constexpr float kTwistAlphaLimit = 0.2f;
constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

// The laser of an object id, null once it has gone.
const Laser* FindLaser(int32_t id)
{
    // The cast also gives null when the id now belongs to an object that is not a laser, so
    // callers need a single null test.
    const auto find = GetSobServices().findSob;
    return find != nullptr ? dynamic_cast<const Laser*>(find(id)) : nullptr;
}

vector3df EndOffset(const Laser& laser)
{
    // Relative to the graph's origin: the animators subtract a node's local position from it
    // directly.
    return {static_cast<float>(laser.m_endX), static_cast<float>(laser.m_endY), static_cast<float>(laser.m_endZ)};
}

// Whether the laser's graph stands where its object is: its nodes wait for the object's first step, wherever
// that puts them (the world's origin too).
bool Placed(const Laser& laser)
{
    return TestGraphFlags(static_cast<uint32_t>(laser.GetSceneObjectId()), kGraphPlaced);
}

irr::core::aabbox3df Spanning(const vector3df& start, const vector3df& end)
{
    // Starts as a single point and grows to take in the other, so the box is right whichever way
    // the shot runs along each axis.
    irr::core::aabbox3df box(start);
    box.addInternalPoint(end);
    return box;
}

// What the three animators share: the laser by id (looked up each frame: the graph's nodes outlive their
// object until the flush), a share of the visage, and the shot's clock. Each drives the node it is
// attached to.
class LaserClockAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    LaserClockAnimator(int32_t laserId, LaserVisage& visage, float duration)
        : laserId_(laserId), visage_(&visage), duration_(duration)
    {
        // The share that visage_ gives back.
        visage.Grab();
    }
    // An animator is tied to one laser and one running clock, so it offers no copy.
    ISceneNodeAnimator* createClone(ISceneNode*, irr::scene::ISceneManager*) override { return nullptr; }

protected:
    // One time step: the rest of the shot's strength, 1 until 0.8 s before its end.
    float Step()
    {
        // The first step counts as a microsecond, so a long frame before the shot appears does not
        // eat into it. It also makes the elapsed time non-zero, which is how later steps know to
        // use the real frame time.
        const float dt = elapsed_ == 0.0f ? 1e-6f : VisageFrameSeconds()();
        // The raw time may run one step past the end while the clamped one stops at the duration.
        // Because each step starts from the clamped value, the raw time does not grow without
        // bound after the shot.
        rawElapsed_ = elapsed_ + dt;
        elapsed_ = std::min(rawElapsed_, duration_);
        // For a 2 s shot, 1.1 s in leaves 0.9 and gives 1, while 1.3 s in gives 0.7. A 0.5 s shot
        // stays below 1 from the start.
        const float rest = duration_ - elapsed_;
        return rest > 0.8f ? 1.0f : rest;
    }
    const Laser* Shot() const { return FindLaser(laserId_); }

    int32_t laserId_;
    // Keeps the visage alive as long as the animator, since width and colours are read from it
    // each frame.
    VisageRef visage_;
    float elapsed_ = 0.0f;
    float rawElapsed_ = 0.0f;
    float duration_;
};

class LaserAnimator : public LaserClockAnimator
{
public:
    using LaserClockAnimator::LaserClockAnimator;

    // Draws the beam for one frame. The early return comes before Step, so the shot's clock stands
    // still until the graph has been placed and the beam's growth is not lost while it waits.
    void animateNode(ISceneNode* node, irr::u32) override
    {
        auto* ray = dynamic_cast<LaserRay*>(node);
        const Laser* laser = Shot();
        if (ray == nullptr || laser == nullptr || !Placed(*laser))
            return;
        const float rest = Step();
        // The cast holds because the constructor accepts nothing but a LaserVisage.
        const auto& visage = static_cast<const LaserVisage&>(*visage_);
        LaserRayFrame frame;
        frame.intensity = std::clamp(rest, 0.0f, 1.0f);
        // The beam shoots out to full length within 0.2 s: at 0.1 s it reaches half way.
        const float grown = std::clamp(elapsed_ * 5.0f, 0.0f, 1.0f);
        frame.start = vector3df(0.0f, 0.0f, 0.0f);
        // The ray is drawn in the node's own space, so the node's offset is taken off the end
        // point before the growth is applied.
        frame.end = (EndOffset(*laser) - node->getPosition()) * grown;
        frame.box = Spanning(frame.start, frame.end);
        frame.width = static_cast<float>(visage.width * 3.0);
        frame.colour1 = visage.colour1;
        frame.colour2 = visage.colour2;
        ray->SetRayFrame(frame);
    }
};

class LightningAnimator : public LaserClockAnimator
{
public:
    LightningAnimator(int32_t laserId, LaserVisage& visage, float duration, bool halfway)
        : LaserClockAnimator(laserId, visage, duration), halfway_(halfway)
    {
    }

    // Unlike the beam and the flashes, a bolt does not wait for the graph to be placed; its clock
    // runs from the first frame that finds the laser.
    void animateNode(ISceneNode* node, irr::u32) override
    {
        auto* ray = dynamic_cast<LaserRay*>(node);
        const Laser* laser = Shot();
        if (ray == nullptr || laser == nullptr)
            return;
        const float rest = Step();
        const auto& visage = static_cast<const LaserVisage&>(*visage_);
        LaserRayFrame frame;
        // Bolts stay invisible for the first 0.1 s and then appear at the strength Step gives.
        frame.intensity = rawElapsed_ <= 0.1f ? 0.0f : std::clamp(rest, 0.0f, 1.0f);
        vector3df target = EndOffset(*laser);
        // A bolt that accompanies a beam ends at the middle of the shot; with an end offset of 100
        // it stops at 50.
        if (halfway_)
            target *= 0.5f;
        frame.start = vector3df(0.0f, 0.0f, 0.0f);
        frame.end = target - node->getPosition();
        frame.box = Spanning(frame.start, frame.end);
        frame.width = static_cast<float>(visage.width * 2.0);
        frame.colour1 = visage.colour1;
        frame.colour2 = visage.colour2;
        ray->SetRayFrame(frame);
    }

private:
    bool halfway_;
};

class MuzzleAnimator : public LaserClockAnimator
{
public:
    // The twist clock starts at a random point up to 0.1 s, so the flashes of one bundle do not
    // change roll in the same frame. The first change falls between 0.2 and 0.3 s.
    MuzzleAnimator(int32_t laserId, LaserVisage& visage, float duration, float sizeScale, bool aim, bool twist)
        : LaserClockAnimator(laserId, visage, duration),
          lastTwist_(static_cast<float>(FastRandomRange(0.0, 0.1))), sizeScale_(sizeScale), aim_(aim), twist_(twist)
    {
    }

    void animateNode(ISceneNode* node, irr::u32) override
    {
        auto* flash = dynamic_cast<rendering::ExtendedBillboardSceneNode*>(node);
        const Laser* laser = Shot();
        if (flash == nullptr || laser == nullptr || !Placed(*laser))
            return;
        const float rest = Step();
        // The period restarts for flashes that do not twist as well, but it affects the roll and
        // strength of twisting ones only.
        if (rawElapsed_ - lastTwist_ > kTwistPeriod)
        {
            lastTwist_ = rawElapsed_;
            if (twist_)
                flash->setRoll(RandomFloat() * 360.0f);
        }
        float strength = std::clamp(rest, 0.0f, 1.0f);
        // A twisting flash flickers: its strength falls from 1 to 0 over each period, fades out
        // over the shot's last 0.2 s and is then capped. In mid-shot, 0.1 s after a twist gives
        // 0.5, capped to 0.2 and so alpha 51; 0.18 s after gives 0.1 and alpha 25.
        if (twist_)
            strength = std::min(std::clamp((kTwistPeriod - (rawElapsed_ - lastTwist_)) * 5.0f, 0.0f, 1.0f) *
                                    std::clamp(rest * 5.0f, 0.0f, 1.0f),
                                kTwistAlphaLimit);
        const auto& visage = static_cast<const LaserVisage&>(*visage_);
        irr::video::SColor colour(visage.colour1);
        colour.setAlpha(static_cast<irr::u32>(strength * 255.0f));
        flash->setColor(colour, colour);
        // Width 0.5 at scale 1 gives a square of 30 units.
        const float size = static_cast<float>(visage.width * 3.0 * 20.0) * sizeScale_;
        flash->setSize(irr::core::dimension2df(size, size));
        if (aim_)
        {
            // Turns the flash to lie along the shot, measured from the place it was given in the
            // previous frame. The pitch is the climb above the horizontal plane, and its sign
            // follows the side the shot heads to. An end at (-10, 10, 0) from the flash has
            // heading 270 and pitch 315, so roll 315; at (10, 10, 0) the heading is 90 and the
            // roll -315.
            const vector3df p = flash->getPosition();
            const vector3df e = EndOffset(*laser);
            const double dx = e.X - p.X;
            const double dy = e.Y - p.Y;
            const double dz = e.Z - p.Z;
            const double heading = std::fmod(std::atan2(dx, dz) * kRadiansToDegrees + 360.0, 360.0);
            const double pitch =
                std::fmod(std::atan2(std::sqrt(dz * dz + dx * dx), dy) * kRadiansToDegrees - 90.0 + 360.0, 360.0);
            flash->setRoll(static_cast<float>(heading > 180.0 ? pitch : -pitch));
        }
        const double u = visage.width * 3.0;
        // Jitters the flash by up to the visage's width along each axis. The position is set
        // afresh and not added to, so the flash does not drift from its parent's origin.
        flash->setPosition(vector3df(static_cast<float>(FastRandomRange(-u, u) / 3.0),
                                     static_cast<float>(FastRandomRange(-u, u) / 3.0),
                                     static_cast<float>(FastRandomRange(-u, u) / 3.0)));
    }

private:
    float lastTwist_;
    float sizeScale_;
    bool aim_;
    bool twist_;
};

void AddAnimator(ISceneNode& node, irr::scene::ISceneNodeAnimator* animator)
{
    // The node takes its own reference, so the one from new is dropped and the animator then lives
    // as long as the node keeps it. Pass only freshly made animators.
    node.addAnimator(animator);
    animator->drop();
}

irr::video::ITexture* LaserTexture(irr::scene::ISceneManager& scene, const std::string& name, int32_t number)
{
    irr::video::IVideoDriver* driver = scene.getVideoDriver();
    // For example, "laserGlow" with number 4 gives "Textures/Lasers/laserGlow4.png".
    const std::string path = "Textures/Lasers/" + name + std::to_string(number) + ".png";
    return driver != nullptr ? driver->getTexture(path.c_str()) : nullptr;
}

void AddRayGlow(ISceneNode* node)
{
    // Without a post-processor the node is still drawn, just without its glow.
    if (rendering::PostProcessor* postProcessor = rendering::GetPostProcessor())
        postProcessor->AddBrightPassNode(node, rendering::kBrightRay, nullptr, irr::video::SColor(0xFFFFFFFF));
}

// The flashes' size by the firing object's two sizes; 1 when it is not known.
float MuzzleScale(const Laser& laser)
{
    const auto find = GetSobServices().findSob;
    const SpaceObject* source = find != nullptr ? find(laser.m_startObjectId) : nullptr;
    if (source == nullptr)
        return 1.0f;
    // Sizes of 100 and 100 give 0.2. The limits are reached at sums of 50 and 2000, so tiny
    // sources keep a visible flash and huge ones do not swamp the view.
    return std::clamp(static_cast<float>(source->m_size + source->m_size2) * 0.001f, 0.05f, 2.0f);
}

// The kinds: bolts and their duration, the beam's textures and settings, the flashes.
struct LaserKindRow
{
    // The defaults describe the plain beam with one aimed flash; RowOf changes just what differs
    // from that.
    int32_t bolts = 0;
    // Makes the bolts last twice the visage's duration, where a plain bundle lasts it once.
    bool boltsLastDouble = false;
    bool beam = false;
    int32_t beamTexture = 4;
    BeamSettings beamSettings;
    int32_t flashes = 1;
    int32_t flashTexture = 1;
    bool flashShader = true;
    bool flashAim = true;
    bool flashTwist = false;
    // When false, the graph's follow-orientation flag is cleared at the end of the build.
    bool keepsOrientation = false;
};

LaserKindRow RowOf(int32_t kind)
{
    LaserKindRow row;
    // Sets the bolt count together with the usual flashes of a bundle: five, twisting, not aimed
    // and without the shader. Cases call it first, because anything they set before it would be
    // overwritten.
    const auto bundle = [&row](int32_t bolts)
    {
        row.bolts = bolts;
        row.flashes = 5;
        row.flashTexture = 3;
        row.flashShader = false;
        row.flashAim = false;
        row.flashTwist = true;
    };
    switch (kind)
    {
    case 1: bundle(3); break;
    case 2: bundle(4); break;
    case 5: bundle(5); break;
    case 7:
        bundle(1);
        row.boltsLastDouble = true;
        break;
    case 9:
        // The same as kind 7, but with no flashes.
        bundle(1);
        row.boltsLastDouble = true;
        row.flashes = 0;
        break;
    case 3:
        // The one kind with both bolts and a beam. It keeps the bundle's five twisting flashes,
        // which then hang on the beam.
        bundle(1);
        row.beam = true;
        row.beamTexture = 3;
        row.beamSettings.phaseSpeed = 2.0f;
        row.beamSettings.glowWidth = 12.0f;
        row.keepsOrientation = true;
        break;
    case 6:
        row.beam = true;
        row.beamTexture = 6;
        row.beamSettings.coreDrawn = false;
        row.beamSettings.healingGlow = true;
        row.beamSettings.glowStart = 0.0f;
        row.beamSettings.glowEnd = -0.1f;
        row.beamSettings.glowWidth = 12.0f;
        row.flashTexture = 0;
        row.flashAim = false;
        break;
    case 8:
        row.beam = true;
        row.beamTexture = 3;
        row.beamSettings.phaseSpeed = 0.7f;
        break;
    // Any other number, negative ones included, falls back to the plain beam.
    default:
        row.beam = true;
        break;
    }
    return row;
}

} // namespace

// Returns the beam with a reference the caller must drop once something else holds the node;
// CreateSceneNode does so both with and without a parent. Null means there is no scene, no hook or
// no node.
ISceneNode* LaserVisage::CreateBeam(ISceneNode* parent, const Laser& laser, int32_t core, int32_t glow,
                                    int32_t bulge, int32_t level, bool shader, const BeamSettings& given)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    const auto make = GetVisageEffectHooks().makeBeamNode;
    if (scene == nullptr || make == nullptr)
        return nullptr;
    // Works on a copy: the kind's speeds and glow sizes pass through, while textures and drawing
    // switches are filled in here.
    BeamSettings settings = given;
    settings.core = LaserTexture(*scene, "laser", core);
    settings.glow = LaserTexture(*scene, "laserGlow", glow);
    settings.glowBulge = LaserTexture(*scene, "laserGlowBulge", bulge);
    settings.shaderEffects = shader;
    settings.shaderCore = level > 1;
    settings.glowDrawn = true;
    ISceneNode* beam = make(parent, settings);
    if (beam == nullptr)
        return nullptr;
    AddRayGlow(beam);
    AddAnimator(*beam, new LaserAnimator(laser.m_id, *this, static_cast<float>(duration) / 1000.0f));
    return beam;
}

ISceneNode* LaserVisage::CreateLightning(ISceneNode* parent, const Laser& laser, bool halfway, bool shader,
                                         float boltDuration)
{
    const auto make = GetVisageEffectHooks().makeLightningNode;
    // The last argument tells the effect whether the shot has an end object, with id 0 standing
    // for none. As with a beam, the caller drops the returned node.
    ISceneNode* bolt = make != nullptr ? make(parent, laser.m_id, shader, laser.m_endObjectId != 0) : nullptr;
    if (bolt == nullptr)
        return nullptr;
    AddAnimator(*bolt, new LightningAnimator(laser.m_id, *this, boltDuration, halfway));
    AddRayGlow(bolt);
    return bolt;
}

// Builds one flash under a ray node. Unlike the beam and the bolt, the result is held by its
// parent alone and must not be dropped by the caller.
ISceneNode* LaserVisage::CreateMuzzle(ISceneNode* parent, const Laser& laser, int32_t texture, bool shader,
                                      float flashDuration, bool aim, bool twist, float sizeScale)
{
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (scene == nullptr)
        return nullptr;
    auto* flash = new rendering::ExtendedBillboardSceneNode(parent, scene, -1, vector3df(0.0f, 0.0f, 0.0f),
                                                            irr::core::dimension2df(1.0f, 1.0f), 0xFFFFFFFF,
                                                            0xFFFFFFFF, kLaserPass);
    irr::video::ITexture* image = LaserTexture(*scene, "laserMuzzle", texture);
    // Every material gets the image, but the blend and depth settings below go to the first one
    // only.
    for (irr::u32 i = 0; i < flash->getMaterialCount(); ++i)
        flash->getMaterial(i).setTexture(0, image);
    irr::video::SMaterial& material = flash->getMaterial(0);
    material.ZBuffer = irr::video::ECFN_NEVER;
    material.ZWriteEnable = false;
    material.Lighting = false;
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    // The plain blend is set first as the fallback. It stays when no shader is wanted, when there
    // is no registry or when the registry gives a negative type.
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    if (shader && registry != nullptr)
        SetKnownMaterialType(material, registry->GetMaterialType(materials::ECMT_LASER_MUZZLE));
    // With source alpha weighting what is added, the animator dims the flash just by lowering the
    // alpha of its colour.
    material.MaterialTypeParam = irr::core::FR(kLaserAdditiveBlend);
    material.ColorMaterial = irr::video::ECM_DIFFUSE;
    flash->setSortBias(kMuzzleSortBias);
    AddRayGlow(flash);
    auto* animator =
        new MuzzleAnimator(laser.m_id, *this, flashDuration, sizeScale, aim, twist);
    // Gives each twisting flash its own angle from the start, since the animator does not turn it
    // until its first period is over.
    if (twist)
        flash->setRoll(RandomFloat() * 360.0f);
    AddAnimator(*flash, animator);
    // The parent holds the flash.
    flash->drop();
    return flash;
}

// Creates the graph first, then the nodes by the kind's row, and gives the top node to the graph.
// With bolts the top is an empty container; without them it is the beam itself, and a beam that
// cannot be made takes the graph down with it.
uint32_t LaserVisage::CreateSceneNode(SpaceObject* sob, Visage* parentVisage, uint32_t, int32_t minimumLevel)
{
    // The cast also turns away a null object.
    const auto* laser = dynamic_cast<const Laser*>(sob);
    irr::scene::ISceneManager* scene = GraphSceneManager();
    if (GraphicsLevelBelow(minimumLevel) || laser == nullptr || scene == nullptr)
        return kNoVisageGraph;
    const int32_t level = rendering::FrameGraphicsLevel();
    const bool shader = level > 1;
    const float seconds = static_cast<float>(duration) / 1000.0f;
    const LaserKindRow row = RowOf(laserKind);
    const float scale = MuzzleScale(*laser);
    const uint32_t handle = CreateObjectSceneGraph(scene, nullptr, kGraphTypeObject, kLaserGraphFlags);
    ISceneNode* top = nullptr;
    if (row.bolts > 0)
    {
        top = scene->addEmptySceneNode(nullptr, -1);
        top->setName("laser_visage_container");
        // Seconds, and at least 1. Beside a beam it is exactly 1; a duration of 800 ms gives 1.6
        // when doubled and 1 when not, and a plain bundle of 1500 ms lasts 1.5.
        const float boltDuration = row.beam ? 1.0f
                                   : row.boltsLastDouble ? std::max(static_cast<float>(duration) * 0.002f, 1.0f)
                                                         : std::max(seconds, 1.0f);
        ISceneNode* lastBolt = nullptr;
        // The container holds each bolt once it is made, so the creation reference is dropped at
        // once. The last bolt that was really made is remembered to carry the flashes.
        for (int32_t i = 0; i < row.bolts; ++i)
            if (ISceneNode* bolt = CreateLightning(top, *laser, row.beam, shader, boltDuration))
            {
                lastBolt = bolt;
                bolt->drop();
            }
        ISceneNode* flashParent = lastBolt;
        // The beam takes over as the flashes' parent. If it cannot be made, the parent becomes
        // null and no flashes are built, even though there are bolts.
        if (row.beam)
            if ((flashParent = CreateBeam(top, *laser, row.beamTexture, row.beamTexture, row.beamTexture, level, shader,
                                          row.beamSettings)) != nullptr)
                flashParent->drop();
        // The flashes are children of a ray, so they move and disappear with it.
        for (int32_t i = 0; flashParent != nullptr && i < row.flashes; ++i)
            CreateMuzzle(flashParent, *laser, row.flashTexture, row.flashShader && shader, row.beam ? 1.0f : boltDuration,
                         row.flashAim, row.flashTwist, scale);
    }
    else
    {
        // With no parent to hold it, the beam lives on its creation reference until the graph has
        // taken it, so that reference is not dropped here.
        top = CreateBeam(nullptr, *laser, row.beamTexture, row.beamTexture, row.beamTexture, level, shader,
                         row.beamSettings);
        for (int32_t i = 0; top != nullptr && i < row.flashes; ++i)
            CreateMuzzle(top, *laser, row.flashTexture, row.flashShader && shader, 1.0f, row.flashAim, row.flashTwist,
                         scale);
    }
    if (top == nullptr)
    {
        // The graph was created before the nodes, so it has to be given back when there is nothing
        // to put in it.
        ReleaseObjectSceneGraph(handle);
        return kNoVisageGraph;
    }
    // Must come before the drop below; in the other order a beam without a parent would lose its
    // last reference and be destroyed.
    SetGraphRole5Node(handle, top);
    // A beam without a parent is made by the effects: the graph holds it now. The container is the scene
    // manager's, which hands it over with the role.
    if (row.bolts == 0)
        top->drop();
    // Kind 3 alone keeps the flag as the graph was created with it.
    if (!row.keepsOrientation)
        SetGraphFlags(handle, kGraphFollowsOrientation, false);
    SetupNode(handle, sob, parentVisage, 0);
    return handle;
}
