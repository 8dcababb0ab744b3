/*
 * Turns a beam's ends, width, colours and intensity into camera-facing triangles and draws them.
 * Each render first scales the colours, then rebuilds the vertices from them, then draws the glow
 * and after it the core. The bright pass rebuilds nothing: it draws the vertices and colours that
 * the last render left, so it has to come after render in a frame. The laser shape and noise
 * textures are shared by all beams, while the core, glow and bulge textures are set per node.
 */
#include "effects/beam_node.h"

#include "effects/effect_node_common.h"
#include "rendering/materials/custom_materials.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

namespace irr::scene
{
namespace
{
using effects::NormalisedOrKept;

bool sharedTried = false;
video::ITexture* laserShape = nullptr;
bool noiseTried = false;
video::ITexture* noise = nullptr;

// Builds 15 triangles. The loop joins five pairs of vertices into four strips along the beam (24
// indices), and the list adds seven triangles for the tip (21 indices), 45 in total. The first
// six, 2 0 1 and 2 1 3, also form a plain quad, which DrawQuad relies on.
constexpr std::array<u16, CBeamNode::kIndexCount> MakeIndices()
{
    std::array<u16, CBeamNode::kIndexCount> indices{};
    size_t k = 0;
    for (u16 b = 0; b <= 6; b += 2)
        for (u16 index : {u16(b + 2), b, u16(b + 1), u16(b + 2), u16(b + 1), u16(b + 3)})
            indices[k++] = index;
    for (u16 index : {2, 4, 10, 10, 4, 6, 11, 10, 12, 0, 2, 11, 6, 8, 12, 2, 10, 11, 10, 6, 12})
        indices[k++] = index;
    return indices;
}
constexpr std::array<u16, CBeamNode::kIndexCount> kIndices = MakeIndices();

void SetVertex(video::S3DVertex& vertex, const core::vector3df& position, video::SColor colour, float u = 0.0f,
               float v = 0.0f)
{
    vertex.Pos = position;
    vertex.Normal = core::vector3df(0, 0, 0);
    vertex.Color = colour;
    vertex.TCoords = core::vector2df(u, v);
}

// Keeps texture filtering at the quad's border from blending in the opposite edge of the image.
void ClampToEdge(video::SMaterialLayer& layer)
{
    layer.TextureWrapU = video::ETC_CLAMP_TO_EDGE;
    layer.TextureWrapV = video::ETC_CLAMP_TO_EDGE;
}
} // namespace

CBeamNode::CBeamNode(ISceneNode* parent, ISceneManager* sceneManager, const materials::CustomMaterials* materials)
    : IRayNode(parent, sceneManager, -1), materials_(materials), material_(effects::RayMaterial())
{
    // Derived once from the untouched ray material, so the textures and blend modes that render
    // later puts into material_ do not reach it.
    brightMaterial_ = effects::BrightPassMaterial(material_);
    setName("beam");
    // The core starts as invisible, zero-sized geometry until the first render fills it.
    const video::SColor transparent(0);
    for (u32 i = 0; i < kCoreVertexCount; ++i)
        SetVertex(core_[i], core::vector3df(0, 0, 0), transparent);
    video::IVideoDriver* driver = sceneManager != nullptr ? sceneManager->getVideoDriver() : nullptr;
    effects::LoadOnce(driver, "Textures/Lasers/lasershape.png", sharedTried, laserShape);
    effects::LoadOnce(driver, "Textures/Misc/noise.png", noiseTried, noise);
    // Culling tests the box given to setBoundingBox. Moving the ends does not update that box, so
    // whoever sets them must supply one that encloses the beam.
    setAutomaticCulling(EAC_BOX);
}

const std::array<u16, CBeamNode::kIndexCount>& CBeamNode::Indices()
{
    return kIndices;
}

video::ITexture* CBeamNode::LaserShapeTexture()
{
    return laserShape;
}

video::ITexture* CBeamNode::NoiseTexture()
{
    return noise;
}

// The pointers are stored without taking a reference, so the textures must stay alive as long as
// the node may render.
void CBeamNode::setTextures(video::ITexture* core, video::ITexture* glow, video::ITexture* bulge)
{
    coreTexture_ = core;
    glowTexture_ = glow;
    bulgeTexture_ = bulge;
}

void CBeamNode::SetRayFrame(const LaserRayFrame& frame)
{
    setEnds(frame.start, frame.end);
    setBoundingBox(frame.box);
    setWidth(frame.width);
    // The first colour goes to the glow, the second to the core.
    setColours(video::SColor(frame.colour1), video::SColor(frame.colour2));
    setIntensity(frame.intensity);
}

void CBeamNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<E_SCENE_NODE_RENDER_PASS>(32), 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

// Returns before touching the current colours when the intensity is zero or less, so they may then
// be stale; renderBrightPass therefore tests the intensity as well.
bool CBeamNode::UpdateColours()
{
    if (intensity_ <= 0.0f)
        return false;
    const float f = passFactor_ * intensity_;
    currentGlow_ = effects::ScaleColour(glowColour_, f);
    currentCore_ = effects::ScaleColour(coreColour_, f);
    // The dimmer colour decides for both. Brightnesses of 40 and 120 give both an alpha of 40,
    // while 40 and 4 drop the whole beam, glow included.
    const u32 b = std::min(effects::Brightness(currentGlow_), effects::Brightness(currentCore_));
    if (b < 5)
        return false;
    currentGlow_.setAlpha(b);
    currentCore_.setAlpha(b);
    return true;
}

void CBeamNode::UpdateGeometry()
{
    const core::vector3df d = NormalisedOrKept(end_ - start_);
    // Becomes the vector from the camera to the beam's start in world space; without an active
    // camera it is simply the start's world position.
    core::vector3df eye = start_;
    AbsoluteTransformation.transformVect(eye);
    if (ICameraSceneNode* camera = SceneManager->getActiveCamera())
        eye -= camera->getAbsolutePosition();
    const core::vector3df v = NormalisedOrKept(eye);
    // The cross product is perpendicular to both the beam and the view, which turns the ribbon
    // towards the camera. Scaled by the width, s is one step sideways: with a width of 0.5 the
    // inner core rails lie 0.5 from the axis and the outer ones 1.0.
    const core::vector3df s = NormalisedOrKept(d.crossProduct(v)) * width_;
    const video::SColor clear(0);
    // Must match the test in render and renderBrightPass, or they would draw vertices that were
    // not rebuilt this frame.
    if (!(newCore_ && shaders_))
    {
        // Even vertices lie at the end and odd ones at the start, in rails running from +2s to
        // -2s. The outer rails are transparent, so the core fades out sideways.
        SetVertex(core_[0], end_ + s * 2.0f, clear);
        SetVertex(core_[1], start_ + s * 2.0f, clear);
        SetVertex(core_[2], end_ + s, currentGlow_);
        SetVertex(core_[3], start_ + s, currentGlow_);
        SetVertex(core_[4], end_, currentCore_);
        SetVertex(core_[5], start_, currentCore_);
        SetVertex(core_[6], end_ - s, currentGlow_);
        SetVertex(core_[7], start_ - s, currentGlow_);
        SetVertex(core_[8], end_ - s * 2.0f, clear);
        SetVertex(core_[9], start_ - s * 2.0f, clear);
        // The tip reaches 2 and then 4 units past the end along the beam, whatever the width, and
        // fades to transparent at its far corners.
        SetVertex(core_[10], end_ + d * 2.0f, currentGlow_);
        SetVertex(core_[11], end_ + d * 4.0f + s, clear);
        SetVertex(core_[12], end_ + d * 4.0f - s, clear);
    }
    else
    {
        SetVertex(newCoreQuad_[0], end_ + s * 2.0f, currentCore_, 1, 0);
        SetVertex(newCoreQuad_[1], start_ + s * 2.0f, currentGlow_, 0, 0);
        SetVertex(newCoreQuad_[2], end_ - s * 2.0f, currentGlow_, 1, 1);
        SetVertex(newCoreQuad_[3], start_ - s * 2.0f, currentCore_, 0, 1);
    }
    if (glowEnabled_)
    {
        // Without shaders the glow lies a little nearer the camera than the core.
        const core::vector3df a = shaders_ ? start_ : start_ - v * 0.1f;
        const core::vector3df e = shaders_ ? end_ : end_ - v * 0.1f;
        // With the default factor of 6 and a width of 0.5, the glow reaches 3.0 to either side of
        // the axis.
        const core::vector3df g = s * glowWidthFactor_;
        SetVertex(glowQuad_[0], e + g, currentGlow_, 1, 0);
        SetVertex(glowQuad_[1], a + g, currentGlow_, 0, 0);
        SetVertex(glowQuad_[2], e - g, currentGlow_, 1, 1);
        SetVertex(glowQuad_[3], a - g, currentGlow_, 0, 1);
    }
}

void CBeamNode::DrawQuad(video::IVideoDriver& driver, const std::array<video::S3DVertex, 4>& quad)
{
    driver.drawVertexPrimitiveList(quad.data(), 4, kIndices.data(), 2, video::EVT_STANDARD, EPT_TRIANGLES,
                                   video::EIT_16BIT);
}

void CBeamNode::DrawCore(video::IVideoDriver& driver)
{
    driver.drawVertexPrimitiveList(core_.data(), kCoreVertexCount, kIndices.data(), kIndexCount / 3,
                                   video::EVT_STANDARD, EPT_TRIANGLES, video::EIT_16BIT);
}

void CBeamNode::render()
{
    // Has to come before UpdateGeometry, which copies the current colours into the vertices.
    if (!UpdateColours())
        return;
    UpdateGeometry();
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (driver == nullptr)
        return;
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    if (glowEnabled_)
    {
        // One material serves each draw in turn, so all three texture slots are set every time;
        // otherwise a texture from the previous draw would carry over.
        material_.setTexture(0, glowTexture_);
        material_.setTexture(1, shaders_ ? noise : nullptr);
        material_.setTexture(2, shaders_ ? laserShape : nullptr);
        if (shaders_)
            ClampToEdge(material_.TextureLayer[2]);
        material_.MaterialType = static_cast<video::E_MATERIAL_TYPE>(
            shaders_ ? CustomType(materials_, materials::ECMT_LASER_BEAM_GLOW) : video::EMT_ONETEXTURE_BLEND);
        material_.MaterialTypeParam = effects::PackedBlend(effects::kBlendAlpha);
        driver->setMaterial(material_);
        DrawQuad(*driver, glowQuad_);

        // The bulge draw reuses the glow quad in the core's colour. The quad keeps that colour for
        // the bright pass, and the next UpdateGeometry sets the glow colour again.
        for (video::S3DVertex& vertex : glowQuad_)
            vertex.Color = currentCore_;
        material_.setTexture(0, bulgeTexture_);
        material_.setTexture(1, shaders_ ? noise : nullptr);
        material_.setTexture(2, nullptr);
        material_.MaterialType = static_cast<video::E_MATERIAL_TYPE>(
            shaders_ ? CustomType(materials_, materials::ECMT_LASER_BEAM_GLOW_BULGE) : video::EMT_ONETEXTURE_BLEND);
        material_.MaterialTypeParam = effects::PackedBlend(effects::kBlendAlpha);
        driver->setMaterial(material_);
        DrawQuad(*driver, glowQuad_);
    }
    if (newCore_ && shaders_)
    {
        material_.setTexture(0, coreTexture_);
        material_.setTexture(1, noise);
        material_.setTexture(2, laserShape);
        ClampToEdge(material_.TextureLayer[2]);
        material_.MaterialType =
            static_cast<video::E_MATERIAL_TYPE>(CustomType(materials_, materials::ECMT_LASER_BEAM_NEW_CORE));
        material_.MaterialTypeParam = effects::PackedBlend(effects::kBlendAdditiveTextureAlpha);
        driver->setMaterial(material_);
        DrawQuad(*driver, newCoreQuad_);
        return;
    }
    // The ribbon core has no texture; its shape comes from the vertex alphas alone, hence the
    // blend based on vertex alpha.
    material_.setTexture(0, nullptr);
    material_.setTexture(1, nullptr);
    material_.setTexture(2, nullptr);
    material_.MaterialType = static_cast<video::E_MATERIAL_TYPE>(
        shaders_ ? CustomType(materials_, materials::ECMT_LASER_BEAM_CORE) : video::EMT_ONETEXTURE_BLEND);
    material_.MaterialTypeParam = effects::PackedBlend(effects::kBlendAdditiveVertexAlpha);
    driver->setMaterial(material_);
    DrawCore(*driver);
}

bool CBeamNode::renderBrightPass()
{
    // Repeats the limits of UpdateColours, so a beam that render skipped is skipped here as well.
    const u32 b = std::min(effects::Brightness(currentGlow_), effects::Brightness(currentCore_));
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (intensity_ <= 0.0f || b < 5 || driver == nullptr)
        return true;
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    driver->setMaterial(brightMaterial_);
    if (glowEnabled_)
    {
        DrawQuad(*driver, glowQuad_);
        if (!shaders_)
            DrawQuad(*driver, glowQuad_);
    }
    if (newCore_ && shaders_)
        DrawQuad(*driver, newCoreQuad_);
    else
        DrawCore(*driver);
    return true;
}

} // namespace irr::scene
