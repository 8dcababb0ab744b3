/*
 * Grows a random branching ribbon into vertex and index lists, packs them into a mesh buffer and
 * draws that buffer under a changing transform. SetRayFrame() supplies the ends, box, alpha and
 * colours; OnAnimate() turns the ends into a length, an angle and a matrix, and builds the ribbon
 * when there is none. render() and renderBrightPass() draw the same buffer with different
 * materials. Before the first OnAnimate() there is no buffer, so drawing does nothing. The two
 * textures are file-wide, shared between nodes.
 */
#include "effects/lightning_node.h"

#include "core/fast_random.h"
#include "effects/effect_node_common.h"
#include "rendering/materials/custom_materials.h"

#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <cmath>
#include <vector>

namespace irr::scene
{
namespace
{
bool innerTried = false;
video::ITexture* inner = nullptr;
bool glowTried = false;
video::ITexture* glow = nullptr;

constexpr f32 kShaderWidth = 25.0f;
constexpr f32 kPlainWidth = 2.0f;
constexpr f32 kBranchChance = 0.03f;
constexpr f32 kMaxBranchLength = 400.0f;

// The first three lists run in step, one entry per vertex. A bolt and its branches append to the
// same lists, so indices count from the start of the whole bolt.
struct BoltLists
{
    std::vector<core::vector3df> positions;
    std::vector<video::SColor> colours;
    std::vector<core::vector2df> coordinates;
    std::vector<u32> indices;
};

// Corrects by one turn at most, which is enough for the atan2 angles passed in: -90 becomes 270.
f32 WrapDegrees(f32 angle)
{
    if (angle < 0.0f)
        angle += 360.0f;
    else if (angle >= 360.0f)
        angle -= 360.0f;
    return angle;
}

void SubdivideBolt(BoltLists& lists, const core::vector3df& start, const core::vector3df& end, f32 w, bool taper,
                   bool fade, f32 a0)
{
    // Ends the recursion: each level of branches is narrower, so a width of 2 gives 1.3, 0.81,
    // 0.467, 0.227, 0.059 and then a negative one.
    if (w <= 0.0f || a0 <= 0.0f)
        return;
    const core::vector3df d = end - start;
    // For a bolt along x this is the y axis, so the ribbon lies in the xy plane.
    const core::vector3df p = core::vector3df(-d.Y, d.X, d.Z).normalize();
    // One vertex pair per 25 units: a length of 510 gives 20 pairs and 19 quads. At least two
    // pairs keep the division by n - 1 valid.
    const s32 n = std::max(static_cast<s32>(d.getLength() * 0.04f), 2);
    const f32 step = 1.0f / static_cast<f32>(n - 1);
    const core::vector3df h = p * w;
    f32 o = 0.0f;
    f32 a = a0;
    std::vector<std::pair<f32, core::vector3df>> branches;
    for (s32 i = 0; i < n; ++i)
    {
        const f32 b = 1.0f - static_cast<f32>(i) * step;
        const core::vector3df position = start + d * (1.0f - b);
        // The sideways offset is a random walk of up to 20 units a step; the first pair stays on
        // the start point.
        if (i > 0)
            o = o + 20.0f - 40.0f * RandomFloat();
        core::vector3df q = p * o;
        // b falls from 1 to 0, so this factor stays near 1 for most of the way (0.996 at the
        // middle) and reaches 0 at the last pair, which brings the ribbon back to its exact end.
        if (taper)
            q *= 1.0f - std::pow(b - 1.0f, 8.0f);
        const core::vector3df centre = position + q;
        lists.positions.push_back(centre - h);
        lists.positions.push_back(centre + h);
        const video::SColor colour(static_cast<u32>(a * 255.0f), 255, 255, 255);
        lists.colours.push_back(colour);
        lists.colours.push_back(colour);
        // The texture runs forwards over one quad and backwards over the next, so neighbouring
        // quads meet without a seam.
        const f32 v = static_cast<f32>(i % 2);
        lists.coordinates.emplace_back(0.0f, v);
        lists.coordinates.emplace_back(1.0f, v);
        if (i > 0)
        {
            // The last four vertices are the previous pair and this one. That holds only while no
            // other ribbon is appended in between, so branches are collected here and built after
            // the loop.
            const u32 k = static_cast<u32>(lists.positions.size());
            for (u32 index : {k - 4, k - 3, k - 1, k - 4, k - 1, k - 2})
                lists.indices.push_back(index);
        }
        if (RandomFloat() < kBranchChance)
            branches.emplace_back(a, centre);
        // Set after the pair is written, so alpha lags one pair behind: the first two pairs both
        // have a0 and the last still has step * a0.
        if (fade)
            a = b * a0;
    }
    const f32 narrower = 0.7f * w - 0.1f;
    for (const auto& [alpha, from] : branches)
    {
        core::vector3df e = end - from;
        const f32 distance = e.getLength();
        e.normalize();
        const f32 length = RandomFloat() * std::min(distance, kMaxBranchLength);
        // A branch heads for this ribbon's end, turned by up to 45 degrees either way about z.
        const f32 t = (RandomFloat() * 90.0f - 45.0f) * core::DEGTORAD;
        const core::vector3df to = from + core::vector3df(std::cos(t) * e.X * length - std::sin(t) * e.Y * length,
                                                          std::sin(t) * e.X * length + std::cos(t) * e.Y * length,
                                                          e.Z * length);
        SubdivideBolt(lists, from, to, narrower, false, true, alpha);
    }
}
} // namespace

SMeshBuffer* BuildLightningBolt(bool taper, f32 length, f32 width)
{
    BoltLists lists;
    // A bolt either tapers back to its end or fades out along its length, never both. Its branches
    // always fade.
    SubdivideBolt(lists, core::vector3df(0, 0, 0), core::vector3df(length, 0, 0), width, taper, !taper, 1.0f);
    auto* buffer = new SMeshBuffer();
    buffer->Vertices.reallocate(static_cast<u32>(lists.positions.size()));
    for (size_t k = 0; k < lists.positions.size(); ++k)
        buffer->Vertices.push_back(video::S3DVertex(lists.positions[k], core::vector3df(0, 0, -1), lists.colours[k],
                                                    lists.coordinates[k]));
    buffer->Indices.reallocate(static_cast<u32>(lists.indices.size()));
    for (u32 index : lists.indices)
        buffer->Indices.push_back(static_cast<u16>(index & 0xFFFF));
    buffer->recalculateBoundingBox();
    return buffer;
}

CLightningNode::CLightningNode(ISceneNode* parent, ISceneManager* sceneManager,
                               const materials::CustomMaterials* materials)
    : IRayNode(parent, sceneManager, -1), materials_(materials), material_(effects::RayMaterial())
{
    brightMaterial_ = effects::BrightPassMaterial(material_);
    setAutomaticCulling(EAC_BOX);
    video::IVideoDriver* driver = sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr;
    effects::LoadOnce(driver, "Textures/Lasers/lightningInner.png", innerTried, inner);
    effects::LoadOnce(driver, "Textures/Lasers/lightningGlow.png", glowTried, glow);
}

CLightningNode::~CLightningNode()
{
    if (bolt_ != nullptr)
        bolt_->drop();
}

// New ends and alpha reach the transform and the shader parameter at the next OnAnimate().
void CLightningNode::SetRayFrame(const LaserRayFrame& frame)
{
    setEnds(frame.start, frame.end);
    setBoundingBox(frame.box);
    setAlpha(frame.intensity);
    material_.AmbientColor = video::SColor(frame.colour1);
    material_.DiffuseColor = video::SColor(frame.colour2);
}

void CLightningNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<E_SCENE_NODE_RENDER_PASS>(32), 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

void CLightningNode::OnAnimate(u32 timeMs)
{
    ISceneNode::OnAnimate(timeMs);
    const core::vector3df d = end_ - start_;
    currentLength_ = std::min(d.getLength(), kMaxLength);
    const f32 yaw = WrapDegrees(std::atan2(d.X, d.Z) * core::RADTODEG);
    // 0 is level and straight up is -90, wrapped to 270.
    const f32 pitch = WrapDegrees(std::atan2(std::sqrt(d.X * d.X + d.Z * d.Z), d.Y) * core::RADTODEG - 90.0f);
    rotation_ = core::vector3df(pitch, yaw, 0.0f);
    material_.MaterialTypeParam2 = alpha_;
    // A bolt made at length 0 could not be stretched: it is made again once the distance is known.
    if (built_ && builtLength_ <= 0.0f && currentLength_ > 0.0f)
    {
        bolt_->drop();
        bolt_ = nullptr;
        built_ = false;
    }
    if (!built_)
    {
        built_ = true;
        builtLength_ = currentLength_;
        // Taper and width are fixed here, so setTaper() and setShaders() must come before the
        // first OnAnimate() to shape the ribbon.
        bolt_ = BuildLightningBolt(taper_, builtLength_, shaders_ ? kShaderWidth : kPlainWidth);
        bolt_->setHardwareMappingHint(EHM_DYNAMIC, EBT_VERTEX_AND_INDEX);
    }
    const f32 stretch = builtLength_ > 0.0f ? currentLength_ / builtLength_ : 1.0f;
    // Yaw only picks the side. Ends 100 right and 100 up give yaw 90 and pitch 315, so -315, which
    // is 45 degrees; 100 left and 100 up give yaw 270 and 495, which is 135.
    const f32 turnDegrees = rotation_.Y < 180.0f ? -rotation_.X : rotation_.X + 180.0f;
    if (stretch != stretch_ || turnDegrees != turnDegrees_)
    {
        stretch_ = stretch;
        turnDegrees_ = turnDegrees;
        core::matrix4 scale;
        scale.setScale(core::vector3df(stretch, 1.0f, 1.0f));
        core::matrix4 turn;
        turn.setRotationDegrees(core::vector3df(0.0f, 0.0f, turnDegrees));
        // The stretch applies first, along the ribbon's own x, so its width is unchanged; the
        // other order would skew a turned bolt.
        turnAndStretch_ = turn * scale;
    }
}

core::matrix4 CLightningNode::BoltTransform() const
{
    return AbsoluteTransformation * turnAndStretch_;
}

void CLightningNode::DrawBolt(const video::SMaterial& material)
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (driver == nullptr || bolt_ == nullptr)
        return;
    driver->setTransform(video::ETS_WORLD, BoltTransform());
    driver->setMaterial(material);
    driver->drawMeshBuffer(bolt_);
}

void CLightningNode::render()
{
    if (alpha_ <= 0.0f)
        return;
    material_.setTexture(0, inner);
    if (shaders_)
    {
        material_.MaterialType =
            static_cast<video::E_MATERIAL_TYPE>(CustomType(materials_, materials::ECMT_LASER_NEW_LIGHTNING));
        material_.MaterialTypeParam = effects::PackedBlend(effects::kBlendAlpha);
        material_.setTexture(1, glow);
    }
    else
    {
        material_.MaterialType = video::EMT_ONETEXTURE_BLEND;
        material_.MaterialTypeParam = effects::PackedBlend(effects::kBlendAdditiveTextureAlpha);
        // Cleared because the shader branch may have set the glow in an earlier frame.
        material_.setTexture(1, nullptr);
    }
    DrawBolt(material_);
}

bool CLightningNode::renderBrightPass()
{
    if (alpha_ > 0.0f)
        DrawBolt(brightMaterial_);
    return true;
}

} // namespace irr::scene
