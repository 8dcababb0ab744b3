// The post processor's frame: the scene into an off-screen target, the refraction, bright-pass,
// distortion and ambient-occlusion layers the frame needs, the HDR luminance, and one composition onto the
// frame buffer.
#include "core/config.h"
#include "core/graphics_settings.h"
#include "game/lag_killer.h"
#include "rendering/frame_steps.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "services/game_values.h"

#include <glog/logging.h>

#include <algorithm>

namespace rendering
{
namespace
{

using irr::video::ITexture;
using irr::video::SColor;

const int32_t kGpuReduceAggressive = LagKillerTypeIndex("gpureduceaggressive");

constexpr const char* kCopyFailed = "Failed to copy frame buffer to base render target! Your video drivers "
                                    "might not support the AntiAliasing option.";

// Takes a pointer to a member, so one function serves every switch. Without a configuration a
// setting counts as off.
bool ClientSetting(bool ClientSettings::*setting)
{
    const Config* config = GetConfig();
    return config != nullptr && config->Settings().*setting;
}

// Point sampling of some of a material's layers for the length of a scope (when on); their filters are put
// back at its end.
class PointSampled
{
public:
    // Name each layer once: a repeated layer would be saved a second time with its filters already
    // off, and that copy is restored last. The indices and the length of the list must stay within
    // MATERIAL_MAX_TEXTURES.
    PointSampled(irr::video::SMaterial& material, std::initializer_list<irr::u32> layers, bool on)
    {
        // count_ stays 0 here, so the destructor has nothing to restore.
        if (!on)
            return;
        for (irr::u32 layer : layers)
        {
            irr::video::SMaterialLayer& filtered = material.TextureLayer[layer];
            saved_[count_++] = {&filtered, filtered.BilinearFilter, filtered.TrilinearFilter,
                                filtered.AnisotropicFilter};
            filtered.BilinearFilter = false;
            filtered.TrilinearFilter = false;
            filtered.AnisotropicFilter = 0;
        }
    }
    ~PointSampled()
    {
        for (irr::u32 i = 0; i < count_; ++i)
        {
            saved_[i].layer->BilinearFilter = saved_[i].bilinear;
            saved_[i].layer->TrilinearFilter = saved_[i].trilinear;
            saved_[i].layer->AnisotropicFilter = saved_[i].anisotropy;
        }
    }
    PointSampled(const PointSampled&) = delete;
    PointSampled& operator=(const PointSampled&) = delete;

private:
    struct Saved
    {
        // Points into the material itself, so the material has to outlive the scope.
        irr::video::SMaterialLayer* layer;
        bool bilinear;
        bool trilinear;
        irr::u8 anisotropy;
    };
    Saved saved_[irr::video::MATERIAL_MAX_TEXTURES] = {};
    irr::u32 count_ = 0;
};

} // namespace

// Compares with the target bound at the moment of the call, so the destination must be set first.
// A target scaled down to, say, 960 by 540 under a 1920 by 1080 frame buffer answers false and
// keeps its bilinear filter.
bool PostProcessor::ReadsTexelCentres(const ITexture* target)
{
    // A quad's pixel over a target of the frame buffer's size falls on a texel centre, where a bilinear read (a
    // target has no mipmaps, so trilinear is bilinear) returns that texel alone, as a point read does for a
    // quarter of a software rasteriser's work. An anisotropic read may blend neighbours there: it stays.
    const irr::video::SMaterial& material = quad_.getMaterial();
    return target != nullptr && target->getSize() == driver_->getCurrentRenderTargetSize() &&
           material.TextureLayer[0].AnisotropicFilter <= 1 && material.TextureLayer[1].AnisotropicFilter <= 1;
}

// Binds a target and clears both colour and depth, so whatever it held is lost: anything still to
// be read from it must have been read before this call.
void PostProcessor::TargetTexture(ITexture* target, SColor colour)
{
    driver_->setRenderTarget(target, true, true, colour);
}

void PostProcessor::TargetFrameBuffer()
{
    driver_->setRenderTarget(irr::video::ERT_FRAME_BUFFER, true, true, clearColour_);
}

// The quad keeps its texture pointers between draws. Emptying them stops it from holding a target
// that is about to be removed or drawn into.
void PostProcessor::EmptyQuadLayers()
{
    for (irr::video::SMaterialLayer& layer : quad_.getMaterial().TextureLayer)
        layer.Texture = nullptr;
}

// Draws the quad onto the current target, so the caller binds that first. The textures go to
// layers 0, 1, 2 and on in the order given, which must match what the shader reads. Layers past
// the end of the list keep what an earlier pass put there.
void PostProcessor::DrawQuad(std::initializer_list<ITexture*> layers, int32_t material)
{
    irr::video::SMaterial& quadMaterial = quad_.getMaterial();
    irr::u32 layer = 0;
    for (ITexture* texture : layers)
        quadMaterial.TextureLayer[layer++].Texture = texture;
    // A pass whose shader did not build copies its first layer as it is.
    quadMaterial.MaterialType =
        material < 0 ? irr::video::EMT_SOLID : static_cast<irr::video::E_MATERIAL_TYPE>(material);
    // Every pass has just cleared its target's depth, which the quad would pass everywhere: without the test a
    // software rasteriser reads no depth for the quad's pixels.
    quadMaterial.ZBuffer = irr::video::ECFN_NEVER;
    quad_.render(driver_);
}

// Update takes these once and hands them on, so all the steps of a frame agree on which layers
// exist even if a setting changes meanwhile.
PostProcessor::Flags PostProcessor::FrameFlags() const
{
    const int32_t level = FrameGraphicsLevel();
    const PostProcessingHooks& hooks = GetPostProcessingHooks();
    Flags flags;
    flags.multisample = hooks.antiAliasing != nullptr && hooks.antiAliasing() > 1 &&
                        LagKillerReduction(kGpuReduceAggressive) < 0.1f;
    // The level is tested again here because nodes can still be in the lists after it was lowered.
    // The same holds for the distortion nodes below.
    flags.refraction = level >= kGraphicsHigh && !refractionNodes_.empty();
    flags.hdr = level == kGraphicsVeryHigh && ClientSetting(&ClientSettings::hdr);
    flags.distortion = !distortionNodes_.empty() && level == kGraphicsVeryHigh;
    flags.ssao = level == kGraphicsVeryHigh && ClientSetting(&ClientSettings::ssao);
    // Counts disabled and hidden entries too, so the bright pass and its composition run even when
    // no node ends up drawn. The hdr flag has an effect only when this is above 0.
    flags.brightCount = brightNodes_.size();
    return flags;
}

// Each step feeds the next: targets are sized, the scene is drawn, the extra layers are drawn
// against it, refraction is folded in, and Compose puts the result on the frame buffer. From
// ComposeRefraction onwards kSceneColour holds the finished scene, whichever target it was first
// drawn into.
void PostProcessor::Update()
{
    if (driver_ == nullptr)
    {
        // No pass will draw the nodes gathered for this frame, so their lists are emptied instead
        // of being carried over.
        if (sceneManager_ != nullptr)
        {
            sceneManager_->clearLists(0xFFFF);
            sceneManager_->setSceneNodeRenderPass(irr::scene::ESNRP_NONE);
        }
        return;
    }
    RenderingManager* manager = GetRenderingManager();
    LOG_FIRST_N(INFO, 1) << "The 3D view is drawn through the post processor";
    ProfiledStep whole(driver_, "(postupdate)->1", true);
    ProfiledStep start(driver_, "(postupdate)->1.0", true);
    irr::scene::ICameraSceneNode* camera = sceneManager_ != nullptr ? sceneManager_->getActiveCamera() : nullptr;
    if (camera == nullptr || manager == nullptr)
        return;
    // The scene manager's mode word is 1 for the length of the update.
    struct ModeWord
    {
        irr::scene::ISceneManager* scene;
        irr::s32 saved;
        // A destructor puts the old word back however the function is left.
        ~ModeWord() { scene->setRenderContext(saved); }
    } mode{sceneManager_, sceneManager_->getRenderContext()};
    sceneManager_->setRenderContext(1);
    TargetTexture(targets_[kSceneColour], SColor(0));
    EmptyQuadLayers();
    renderSize_ = driver_->getScreenSize();
    // The stronger of the two reductions wins, with a floor of a tenth: at 1920 by 1080,
    // reductions of 0.25 and 0.5 give a scale of 0.5 and a size of 960 by 540. The size is kept in
    // a member because RecreateTargets and the refraction sprites use it as well.
    const float scale = std::max(0.1f, std::min(1.0f - LagKillerReduction(kRenderResolution),
                                                1.0f - LagKillerReduction(kRenderFull)));
    renderSize_.Width = static_cast<irr::u32>(static_cast<float>(renderSize_.Width) * scale);
    renderSize_.Height = static_cast<irr::u32>(static_cast<float>(renderSize_.Height) * scale);
    start.Close();

    // May replace the targets, so it needs renderSize_ to be final, and pointers from targets_
    // must be read after it, as base is.
    RecreateTargets();
    ProfiledStep flagStep(driver_, "(postupdate)->1.2", true);
    const Flags flags = FrameFlags();
    flagStep.Close();
    // With refraction the scene is drawn into a target of its own, because the shader cannot read
    // the scene from the same target it writes the bent picture to.
    ITexture* base = flags.refraction ? targets_[kRefractionScene] : targets_[kSceneColour];

    {
        ProfiledStep refraction(driver_, "(postupdate)->1.3", true);
        if (flags.refraction || (flags.brightCount > 0 && flags.distortion))
            TargetTexture(targets_[kRefractionScene], clearColour_);
        // The sprites change the driver's state, so the active camera is set again before the
        // scene is drawn.
        if (flags.refraction)
        {
            DrawRefractionNodes();
            manager->DrawActiveCamera();
        }
    }
    {
        ProfiledStep scene(driver_, "(postupdate)->1.4", true);
        RenderBaseScene(flags, base);
        if (flags.ssao)
        {
            ProfiledStep normalDepth(driver_, "(postupdate)->1.9", true);
            TargetTexture(targets_[kNormalAndDepth], SColor(0, 0, 0, 0));
            manager->RenderNormalDepthPass();
            manager->ResetDriverState();
            manager->DrawActiveCamera();
        }
        // Comes after the base scene, which supplies the depth that the bright nodes are tested
        // against.
        if (flags.brightCount > 0)
            DrawBrightPass(targets_[kBrightPass]);
        ComposeRefraction(flags.refraction);
        manager->DrawActiveCamera();
    }
    if (flags.distortion)
    {
        DrawDistortionNodes();
        // Source and destination may be the same target, since the picture passes through the
        // scratch target in between.
        Blur(targets_[kDistortion], targets_[kDistortion], targets_[kHalfScratch]);
    }
    if (flags.ssao)
    {
        {
            ProfiledStep occlusion(driver_, "(postupdate)->1.5", true);
            TargetTexture(targets_[kAmbientOcclusion], clearColour_);
            // Depth relates to distance differently in an orthogonal projection, so each kind of
            // camera has its own shader.
            DrawQuad({targets_[kNormalAndDepth], ssaoNoise_},
                     materials_[camera->isOrthogonal() ? kSSAOProcessOrtho : kSSAOProcess]);
        }
        // kRefractionScene can serve as scratch here because ComposeRefraction has already read
        // it. Moving this blur ahead of that step would destroy the scene.
        Blur(targets_[kAmbientOcclusion], targets_[kAmbientOcclusion], targets_[kRefractionScene]);
    }
    Compose(flags);
    EmptyQuadLayers();
}

// Draws one quad with the material that fits the flags. In each call the order of the textures is
// an agreement with that shader, so adding or moving one means changing the shader and the index
// given to bindBump.
void PostProcessor::Compose(const Flags& flags)
{
    // The bump map is mirrored while a composition reads it.
    irr::video::SMaterialLayer* bumpLayer = nullptr;
    // Returns the bump texture and, as a side effect, mirrors the layer it will sit on. The
    // argument must equal its place in the list: 5 after the scene, the two bright textures, the
    // adapted luminance and the distortion, 4 without the luminance, and 2 with only scene and
    // distortion before it.
    const auto bindBump = [this, &bumpLayer](irr::u32 layer)
    {
        bumpLayer = &quad_.getMaterial().TextureLayer[layer];
        bumpLayer->TextureWrapU = bumpLayer->TextureWrapV = irr::video::ETC_MIRROR;
        return refractionBump_;
    };
    ITexture* const* t = targets_;
    if (flags.brightCount > 0)
    {
        driver_->copyRenderTarget(t[kBrightPass], t[kBrightPassCopy], false);
        if (flags.hdr)
        {
            // Measuring comes first, as the adaptation reads its last target. Both bind targets of
            // their own, so the frame buffer is bound only after them.
            MeasureLuminance();
            AdaptLuminance();
            ProfiledStep step(driver_, "(postupdate)->1.7A.2A.5", true);
            TargetFrameBuffer();
            // AdaptLuminance has just flipped the toggle, so it now names the texture written in
            // this frame.
            ITexture* adapted = adaptToggle_ ? t[kAdaptedA] : t[kAdaptedB];
            if (flags.distortion && flags.ssao)
                DrawQuad({t[kSceneColour], t[kBrightPass], t[kBrightPassCopy], adapted, t[kDistortion], bindBump(5),
                          t[kAmbientOcclusion]},
                         materials_[kHdrAndDistortAndSSAO]);
            else if (flags.distortion)
                DrawQuad({t[kSceneColour], t[kBrightPass], t[kBrightPassCopy], adapted, t[kDistortion], bindBump(5)},
                         materials_[kHdrAndDistort]);
            else if (flags.ssao)
                DrawQuad({t[kSceneColour], t[kBrightPass], t[kBrightPassCopy], adapted, t[kAmbientOcclusion]},
                         materials_[kHdrAndSSAO]);
            else
                DrawQuad({t[kSceneColour], t[kBrightPass], t[kBrightPassCopy], adapted}, materials_[kHdr]);
        }
        else
        {
            ProfiledStep step(driver_, "(postupdate)->1.7A.2B", true);
            TargetFrameBuffer();
            if (flags.distortion && flags.ssao)
                DrawQuad({t[kSceneColour], t[kBrightPass], t[kBrightPassCopy], t[kDistortion], bindBump(4),
                          t[kAmbientOcclusion]},
                         materials_[kBloomAndDistortAndSSAO]);
            else if (flags.distortion)
                DrawQuad({t[kSceneColour], t[kBrightPass], t[kBrightPassCopy], t[kDistortion], bindBump(4)},
                         materials_[kBloomAndDistort]);
            else if (flags.ssao)
                DrawQuad({t[kSceneColour], t[kBrightPass], t[kBrightPassCopy], t[kAmbientOcclusion]},
                         materials_[kBloomAndSSAO]);
            else
            {
                // Made after the frame buffer is bound, because ReadsTexelCentres looks at the
                // current target, and before the draw that uses the filters. They return at the
                // end of this block.
                const PointSampled centres(quad_.getMaterial(), {0, 1}, ReadsTexelCentres(t[kSceneColour]));
                DrawQuad({t[kSceneColour], t[kBrightPass], t[kBrightPassCopy]}, materials_[kBloom]);
            }
        }
    }
    else if (flags.distortion)
    {
        ProfiledStep step(driver_, "(postupdate)->1.10", true);
        TargetFrameBuffer();
        if (flags.ssao)
            DrawQuad({t[kSceneColour], t[kDistortion], bindBump(2), t[kAmbientOcclusion]},
                     materials_[kDistortAndSSAOPass]);
        else
            DrawQuad({t[kSceneColour], t[kDistortion], bindBump(2)}, materials_[kDistortPass]);
    }
    else if (flags.ssao)
    {
        ProfiledStep step(driver_, "(postupdate)->1.10", true);
        TargetFrameBuffer();
        DrawQuad({t[kSceneColour], t[kAmbientOcclusion]}, materials_[kSSAOPass]);
    }
    else
    {
        ProfiledStep step(driver_, "(postupdate)->1.7B", true);
        TargetFrameBuffer();
        DrawQuad({t[kSceneColour]}, materials_[kSimplePresent]);
    }
    // One pointer is enough because at most one branch binds the bump map in a frame. Left
    // mirrored, the layer would affect later passes that put another texture on it.
    if (bumpLayer != nullptr)
        bumpLayer->TextureWrapU = bumpLayer->TextureWrapV = irr::video::ETC_CLAMP_TO_EDGE;
}

void PostProcessor::RecreateTargets()
{
    ProfiledStep step(driver_, "(postupdate)->1.1", true);
    // Asked before the sizes are compared, because a driver reset calls for new targets even at an
    // unchanged size.
    const bool reset = driver_->checkDriverReset();
    if (renderSize_ == createdSize_ && !reset)
        return;
    createdSize_ = renderSize_;
    // The quad must let go of the old targets before they are removed.
    EmptyQuadLayers();
    for (PostTarget which : {kSceneColour, kRefractionScene, kRefractionNormals, kDistortion, kBrightPass,
                             kBrightPassCopy, kHalfScratch, kHalfScratch2})
        RemoveTarget(*driver_, targets_[which]);
    // Targets from kLuminance0 to the end are removed by range. A new one placed before
    // kLuminance0 has to be named in the list above, or it keeps its old size.
    for (int32_t i = kLuminance0; i < kPostTargetCount; ++i)
        RemoveTarget(*driver_, targets_[i]);
    CreateTargets(true);
}

void PostProcessor::RenderBaseScene(const Flags& flags, ITexture* base)
{
    // Dereferenced without a test because Update has already returned if there is no manager.
    RenderingManager& manager = *GetRenderingManager();
    if (!flags.multisample)
    {
        ProfiledStep step(driver_, "(postupdate)->1.4.1(NoAA)", true);
        driver_->setRenderTarget(base, false, false, SColor(0));
        manager.RenderStandardPasses(!flags.ssao, true, base);
        manager.ResetDriverState();
        manager.DrawActiveCamera();
        return;
    }
    ProfiledStep step(driver_, "(postupdate)->1.4.1(AA)", true);
    {
        ProfiledStep draw(driver_, "(postupdate)->1.4.1.1(AA)", true);
        // In this branch the scene is drawn on the frame buffer, where the multisampling takes
        // place, and then copied into base. The passes after this one read base like any other
        // texture.
        driver_->setRenderTarget(irr::video::ERT_FRAME_BUFFER, true, true, SColor(0));
        manager.RenderStandardPasses(false, true, nullptr);
    }
    {
        ProfiledStep copy(driver_, "(postupdate)->1.4.1.2(AA)", true);
        // Logged once: the driver answers the same every frame.
        if (!driver_->copyRenderTarget(nullptr, base, false) && !copyFailureLogged_)
        {
            copyFailureLogged_ = true;
            LOG(ERROR) << kCopyFailed;
        }
    }
    ProfiledStep depth(driver_, "(postupdate)->1.4.1.3(AA)", true);
    // Keeps the colour that was just copied and clears only the depth. The copy brings no depth
    // along, so the geometry is drawn once more below for the passes that test against it.
    driver_->setRenderTarget(base, false, true, SColor(0));
    manager.ResetDriverState();
    manager.DrawActiveCamera();
    // The depth buffer again, without colour.
    irr::video::SOverrideMaterial& override = driver_->getOverrideMaterial();
    // With the colour mask overridden for every render pass, the second drawing fills in depth and
    // leaves the copied picture untouched.
    override.Material.ColorMask = irr::video::ECP_NONE;
    override.EnableFlags = irr::video::EMF_COLOR_MASK;
    override.EnablePasses = 0xFFFF;
    override.Enabled = true;
    driver_->setMaterial(override.Material);
    sceneManager_->drawPass(irr::scene::ESNRP_CAMERA, !flags.ssao);
    sceneManager_->drawPass(irr::scene::ESNRP_SOLID, !flags.ssao);
    // With ambient occlusion the lists are kept, since the normal and depth pass still has to draw
    // the same nodes.
    if (!flags.ssao)
        sceneManager_->clearLists(5174);
    sceneManager_->setSceneNodeRenderPass(irr::scene::ESNRP_NONE);
    // Left enabled, the override would keep later draws from writing any colour, the final
    // composition among them.
    override.Enabled = false;
    override.EnablePasses = 0;
}

void PostProcessor::ComposeRefraction(bool refraction)
{
    ProfiledStep step(driver_, "(postupdate)->1.4.2", true);
    // Without refraction the scene already went straight into kSceneColour, so there is nothing to
    // combine.
    if (!refraction)
        return;
    TargetTexture(targets_[kSceneColour], clearColour_);
    quad_.getMaterial().ZBuffer = irr::video::ECFN_NEVER;
    DrawQuad({targets_[kRefractionScene], targets_[kRefractionNormals]}, materials_[kRefractionPass]);
}

// Blurs along rows into scratch, then along columns into destination, which takes far fewer reads
// than one square filter of the same width. scratch must differ from both other targets. If a blur
// shader is missing, its half becomes a plain copy.
void PostProcessor::Blur(ITexture* source, ITexture* destination, ITexture* scratch)
{
    ProfiledStep step(driver_, "(postupdate)->1.7A.1", true);
    {
        ProfiledStep horizontal(driver_, "(postupdate)->1.7A.1.1", true);
        TargetTexture(scratch, clearColour_);
        DrawQuad({source}, materials_[kBlurH]);
    }
    ProfiledStep vertical(driver_, "(postupdate)->1.7A.1.2", true);
    TargetTexture(destination, clearColour_);
    DrawQuad({scratch}, materials_[kBlurV]);
}

// Passes the scene down a chain of seven consecutive targets, each read to fill the next. The
// last, kLuminance0 + 6, is what AdaptLuminance reads.
void PostProcessor::MeasureLuminance()
{
    {
        ProfiledStep init(driver_, "(postupdate)->1.7A.2A.1", true);
        TargetTexture(targets_[kLuminance0], clearColour_);
        DrawQuad({targets_[kSceneColour]}, materials_[kLuminanceInit]);
    }
    for (int32_t k = 0; k <= 5; ++k)
    {
        ProfiledStep iterate(driver_, "(postupdate)->1.7A.2A.2", true);
        TargetTexture(targets_[kLuminance0 + k + 1], clearColour_);
        // Steps 0 to 4 use five consecutive materials from kLuminanceIterate, and step 5 uses the
        // finishing one. For k = 2 the pass reads kLuminance0 + 2 and writes kLuminance0 + 3. The
        // chain breaks if these enumerators are reordered.
        DrawQuad({targets_[kLuminance0 + k]}, materials_[k < 5 ? kLuminanceIterate + k : kLuminanceFinish]);
    }
}

// Two targets take turns, since a shader cannot read the one it writes. When the toggle turns
// true, A is written from B; in the next call B is written from A. Call it once a frame at most:
// each call is one more step of adaptation and changes which target Compose reads.
void PostProcessor::AdaptLuminance()
{
    ProfiledStep step(driver_, "(postupdate)->1.7A.2A.5", true);
    adaptToggle_ = !adaptToggle_;
    ITexture* written = adaptToggle_ ? targets_[kAdaptedA] : targets_[kAdaptedB];
    ITexture* previous = adaptToggle_ ? targets_[kAdaptedB] : targets_[kAdaptedA];
    TargetTexture(written, clearColour_);
    DrawQuad({targets_[kLuminance0 + 6], previous}, materials_[kLuminanceAdapt]);
}

// Switches a material to the shader that writes normals and depth. True means the type was
// replaced; false means the material is as it was, either because it takes no part or because the
// shader is absent.
bool SelectNormalDepthMaterial(irr::video::SMaterial& material)
{
    const PostProcessor* post = GetPostProcessor();
    if (post == nullptr)
        return false;
    const int32_t type = material.MaterialType;
    switch (type)
    {
    // The plain built-in types are turned away first, so none of the lookups below are made for
    // them.
    case irr::video::EMT_SOLID:
    case irr::video::EMT_TRANSPARENT_ADD_COLOR:
    case irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL:
    case irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF:
    case irr::video::EMT_TRANSPARENT_VERTEX_ALPHA:
    case irr::video::EMT_ONETEXTURE_BLEND:
        return false;
    default:
        break;
    }
    const auto become = [&material](int32_t newType)
    {
        // Without its shader the material stays as it is.
        if (newType < 0)
            return false;
        material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(newType);
        return true;
    };
    // A texture in layer 1 selects the variant that reads a bump map; without one the plain
    // variant is used.
    if (post->IsShipMaterial(type))
        return become(post->Material(material.TextureLayer[1].Texture != nullptr ? kNormalDepthBump : kNormalDepth));
    if (post->IsPlanetMaterial(type))
        return become(post->Material(kNormalDepth));
    const PostProcessingHooks& hooks = GetPostProcessingHooks();
    // With no hook the number is -1, and the test below then matches nothing.
    const int32_t sun = hooks.sunMaterialType != nullptr ? hooks.sunMaterialType() : -1;
    if (sun >= 0 && type == sun)
        return false;
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    if (registry != nullptr)
        for (int32_t id : {materials::ECMT_TRANSPARENT_DIFFUSE_ALPHA, materials::ECMT_TRANSPARENT_SOLID})
        {
            const int32_t custom = registry->GetMaterialType(id);
            // A custom material that is not available has a negative number, which must not be
            // taken for a match.
            if (custom >= 0 && custom == type)
                return become(post->Material(kNormalDepth));
        }
    return false;
}

} // namespace rendering
