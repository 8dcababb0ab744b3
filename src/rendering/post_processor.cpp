// The post processor's set-up: its targets, the chain of shader materials built one step at a time, the
// clearing of its targets and its end.
#include "rendering/post_processor.h"

#include "core/graphics_settings.h"
#include "rendering/frame_steps.h"
#include "rendering/game_view.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/materials/effect_shader_callbacks.h"
#include "rendering/materials/material_callbacks.h"
#include "rendering/materials/material_common.h"
#include "rendering/materials/screen_effect_callbacks.h"
#include "rendering/materials/shader_loader.h"
#include "rendering/materials/shader_preprocessor.h"
#include "services/available_memory.h"

#include <glog/logging.h>

#include <functional>
#include <mutex>

namespace rendering
{
namespace
{

using irr::video::ECF_A16B16G16R16F;
using irr::video::ECF_UNKNOWN;
using irr::video::IShaderConstantSetCallBack;
using materials::ShaderModel;

// A plain pointer that owns nothing. The constructor sets it, and the destructor clears it only if
// it still names the object being destroyed.
PostProcessor* currentPostProcessor = nullptr;
// The chain's step, one for the one post processor.
int32_t chainStep = 0;

// 33,554,432 bytes. BuildChain compares the available memory with it before each step and flushes
// textures only when strictly below it.
constexpr int64_t kLowTextureMemory = 32ll * 1024 * 1024;
constexpr irr::s32 kReleasedTextureMegabytes = 32;

// One row per render target. CreateTargets uses the same index for this table and for targets_, so
// a row's place decides which PostTarget it describes.
struct TargetSpec
{
    // The texture name for the first creation; recreatedName takes its place when CreateTargets is
    // called with true.
    const char* name;
    const char* recreatedName;
    // 1 full size, 2 half size, 0 fixed square of `side` in the 16-bit float format.
    int32_t sizing;
    // Read only when sizing is 0; the full and half size rows leave it at 0.
    irr::u32 side;
};

// In creation order (the PostTarget order).
constexpr TargetSpec kTargets[kPostTargetCount] = {
    {"screenRTT", "ScreenRTT.1", 1, 0},
    {"NormalRTT", "BlurRTT.1", 1, 0},
    {"NormalRTT2", "BlurRTT2.1", 1, 0},
    {"BrightnessRTT", "BrightnessRTT.1", 1, 0},
    {"BrightnessRTTBlured", "BrightnessRTTBlured.1", 1, 0},
    {"DistortRTT", "DistortRTT.1", 2, 0},
    {"MiniRTT", "MiniRTT.1", 2, 0},
    {"MiniRTT2", "MiniRTT2.1", 2, 0},
    {"luminanceRTT0", "luminanceRTT0.1", 0, 729},
    {"luminanceRTT1", "luminanceRTT1.1", 0, 243},
    {"luminanceRTT2", "luminanceRTT2.1", 0, 81},
    {"luminanceRTT3", "luminanceRTT3.1", 0, 27},
    {"luminanceRTT4", "luminanceRTT4.1", 0, 9},
    {"luminanceRTT5", "luminanceRTT5.1", 0, 3},
    {"luminanceRTT6", "luminanceRTT6.1", 0, 1},
    {"adaptLuminanceRTT0", "adaptLuminanceRTT0.1", 0, 1},
    {"adaptLuminanceRTT1", "adaptLuminanceRTT1.1", 0, 1},
    {"NormalAndDepthRTT", "NormalAndDepthRTT.1", 1, 0},
    {"ssaoRTT", "ssaoRTT.1", 1, 0},
};

// The order in which targets are cleared, and in which they are removed at the end.
constexpr PostTarget kClearOrder[] = {
    kSceneColour,   kRefractionScene, kRefractionNormals, kDistortion, kBrightPassCopy,
    kBrightPass,    kHalfScratch,     kHalfScratch2,      kLuminance0, PostTarget(kLuminance0 + 1),
    PostTarget(kLuminance0 + 2), PostTarget(kLuminance0 + 3), PostTarget(kLuminance0 + 4),
    PostTarget(kLuminance0 + 5), PostTarget(kLuminance0 + 6), kAdaptedA, kAdaptedB, kNormalAndDepth,
    kAmbientOcclusion};
// Holds each of the 19 targets once. The array's length is deduced, so the compiler does not
// notice a new PostTarget left out here, and RemoveTargets would then skip it.
constexpr PostTarget kRemoveOrder[] = {
    kAmbientOcclusion, kNormalAndDepth, kAdaptedA, kAdaptedB, kLuminance0, PostTarget(kLuminance0 + 1),
    PostTarget(kLuminance0 + 2), PostTarget(kLuminance0 + 3), PostTarget(kLuminance0 + 4),
    PostTarget(kLuminance0 + 5), PostTarget(kLuminance0 + 6), kHalfScratch2, kHalfScratch, kDistortion,
    kBrightPassCopy, kBrightPass, kRefractionNormals, kRefractionScene, kSceneColour};

// How a chain material is compiled.
enum class Way
{
    Files, // the file holds both stages
    Text,  // through the shader preprocessor
};
// The shader model: 2.0, 3.0 or what the driver reports.
enum class Targets
{
    Two,
    Three,
    // Resolved in BuildChain: model 3.0 when the driver has vertex shader 3.0, otherwise 2.0. The
    // graphics level plays no part in it.
    Detected,
};

using CallbackMaker = std::function<IShaderConstantSetCallBack*(PostProcessor*)>;

// The recipe for one material. BuildChain turns it into a compiled engine material type and stores
// that in materials_, or -1 when the preprocessor returns no text.
struct ChainEntry
{
    // The PostMaterial index of the slot in materials_ that receives the result.
    int32_t material;
    const char* file;
    // Only the pixel stage's entry point varies, so several materials can share one file;
    // BuildChain uses vertexMain for the vertex stage of every entry.
    const char* pixelEntry;
    Way way;
    Targets targets;
    // Called once each time the entry is built. It returns a new object whose first reference
    // belongs to BuildChain, which drops it after the compile.
    CallbackMaker callback;
    // An engine type, or a custom material id (1000 and above).
    int32_t base;
};

// Returns a maker, not a callback: the flags are copied into it and the object is created only
// when BuildChain reaches the entry.
CallbackMaker Quad(uint32_t flags)
{
    return [flags](PostProcessor*) { return new materials::ScreenQuadCB(flags); };
}
// As Quad, but the callback also gets a function that reads the camera's zoom whenever it is
// called, so the zoom is not frozen at the value it had when the chain was built.
CallbackMaker Zoom(uint32_t flags)
{
    return [flags](PostProcessor*)
    { return new materials::ZoomShaderCallback(flags, [] { return GameCamera.currentZoom; }); };
}

constexpr int32_t kSolid = irr::video::EMT_SOLID;
constexpr int32_t kAlpha = irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL;
constexpr int32_t kAdd = irr::video::EMT_TRANSPARENT_ADD_COLOR;
constexpr uint32_t kTimeAndTargetSize = 8204;

// The materials of one step; empty when the step's condition fails. q: the shader-model-3 ship files.
std::vector<ChainEntry> ChainStep(int32_t step, bool vertex3, bool q)
{
    // Rows follow the enum order from kShip to kShipCausticsSpecular, because step - 10 picks both
    // the row and the material. Column 0 is the file for q, column 1 the file without it.
    const char* const shipFiles[4][2] = {{"ShipMaterialP3.hlsl", "ShipMaterialP2.hlsl"},
                                         {"ShipSpecularMaterialP3.hlsl", "ShipSpecularMaterialP2.hlsl"},
                                         {"ShipCausticsMaterialP3.hlsl", "ShipCausticsMaterialP2.hlsl"},
                                         {"ShipCausticsSpecularMaterialP3.hlsl",
                                          "ShipCausticsSpecularMaterialP2.hlsl"}};
    const int32_t shaderLevel = q ? 3 : 2;
    // Captures the level by value, since the maker is returned inside the entry and runs after
    // this function's locals are gone.
    const auto ship = [shaderLevel](PostProcessor* post) -> IShaderConstantSetCallBack*
    { return new materials::ShipMaterialCB(post, shaderLevel); };
    switch (step)
    {
    case 0:
        return {{kDebugPresent, "DebugPresent.hlsl", "pixelMain", Way::Files, Targets::Two, Quad(0), kSolid}};
    case 1:
        return {{kSimplePresent, "SimplePresent.hlsl", "pixelMain", Way::Files, Targets::Two, Quad(0), kSolid}};
    case 2:
        return {{kRefBubble, "RefBubble.hlsl", "pixelMain", Way::Files, Targets::Two,
                 [](PostProcessor*) { return new materials::RefBubbleShaderCB(); }, kAlpha}};
    case 3:
        return {{kRefractionPass, "RefractionPass.hlsl", "pixelMain", Way::Files, Targets::Two, Quad(0), kSolid}};
    case 4:
        return {{kBlurH, "BlurH.hlsl", "pixelMain", Way::Files, Targets::Two, Quad(16), kSolid}};
    case 5:
        return {{kBlurV, "BlurV.hlsl", "pixelMain", Way::Files, Targets::Two, Quad(32), kSolid}};
    case 6:
        return {{kBloom, "Bloom.hlsl", "pixelMain", Way::Files, Targets::Two, Zoom(0), kSolid}};
    case 7:
        return {{kBloomAndSSAO, "BloomAndSSAO.hlsl", "pixelMain", Way::Files, Targets::Two, Zoom(0), kSolid}};
    case 8:
        return {{kBloomAndDistort, "BloomAndDistort.hlsl", "pixelMain", Way::Files, Targets::Three,
                 Zoom(kTimeAndTargetSize), kSolid}};
    case 9:
        return {{kBloomAndDistortAndSSAO, "BloomAndDistortAndSSAO.hlsl", "pixelMain", Way::Files, Targets::Three,
                 Zoom(kTimeAndTargetSize), kSolid}};
    case 10:
    case 11:
    case 12:
    case 13:
        // Step 12, for example, gives material kShip + 2, which is kShipCaustics, and row 2 of the
        // files. The file depends on q but the model on the driver alone, so below the high
        // graphics level a driver with vertex shader 3.0 compiles the P2 file for model 3.0.
        return {{kShip + step - 10, shipFiles[step - 10][q ? 0 : 1], "pixelMain", Way::Text, Targets::Detected,
                 ship, materials::ECMT_TRANSPARENT_SOLID}};
    case 14:
    case 15:
    case 16:
    {
        // Without vertex shader 3.0 these three planet slots keep the -1 written at step 0.
        // BuildChain still counts the step, so the chain goes on.
        if (!vertex3)
            return {};
        const bool specular = step == 15;
        // Step 14 makes kPlanetSolid on the solid base, 15 kPlanetSpecular on the alpha base and
        // 16 kPlanetAdditive on the additive base. Reordering those enum values would break the
        // step - 14 offset.
        return {{kPlanetSolid + step - 14, specular ? "PlanetMaterialSpecP.hlsl" : "PlanetMaterialP.hlsl",
                 "pixelMain", Way::Text, Targets::Three,
                 [specular](PostProcessor* post) { return new materials::PlanetMaterialCB(post, specular); },
                 step == 14 ? kSolid : step == 15 ? kAlpha : kAdd}};
    }
    case 17:
        // Compiled for model 2.0 and not tied to vertex3, so this planet material is attempted
        // even where steps 14 to 16 produce nothing.
        return {{kPlanetRimOnly, "PlanetRimOnlyP.hlsl", "pixelMain", Way::Text, Targets::Two,
                 [](PostProcessor* post) { return new materials::PlanetRimOnlyMaterialCB(post); }, kSolid}};
    case 18:
        return {{kScreenWarp, "ScreenWarp.hlsl", "pixelMain", Way::Files, Targets::Two,
                 [](PostProcessor*) { return new materials::ScreenWarpCB(); }, kSolid},
                {kScreenInterference, "Interference.hlsl", "pixelMain", Way::Files, Targets::Two,
                 [](PostProcessor*) { return new materials::ScreenInterferenceCB(); }, kAlpha}};
    case 19:
    {
        // This step compiles eight materials from one file through four pixel entry points: one
        // init, five iterate, one finish and one adapt.
        std::vector<ChainEntry> luminance = {
            {kLuminanceInit, "Luminance.hlsl", "pixelMainInit", Way::Files, Targets::Two, Quad(48), kSolid}};
        // Fills slots kLuminanceIterate to kLuminanceIterate + 4. The count must match the gap of
        // 5 that the enum leaves before kLuminanceFinish, or the loop would write into the wrong
        // slot.
        for (int32_t i = 0; i < 5; ++i)
            luminance.push_back({kLuminanceIterate + i, "Luminance.hlsl", "pixelMainIterate", Way::Files,
                                 Targets::Two, Quad(48), kSolid});
        luminance.push_back(
            {kLuminanceFinish, "Luminance.hlsl", "pixelMainFinish", Way::Files, Targets::Two, Quad(48), kSolid});
        luminance.push_back({kLuminanceAdapt, "Luminance.hlsl", "pixelMainAdapt", Way::Files, Targets::Two,
                             Quad(materials::ScreenQuadCB::TIME_DIFF), kSolid});
        return luminance;
    }
    case 20:
        return {{kHdr, "HDR.hlsl", "pixelMain", Way::Files, Targets::Two, Zoom(0), kSolid},
                {kHdrAndSSAO, "HDRAndSSAO.hlsl", "pixelMain", Way::Files, Targets::Two, Zoom(0), kSolid}};
    case 21:
        return {{kHdrAndDistort, "HDRAndDistort.hlsl", "pixelMain", Way::Files, Targets::Three,
                 Zoom(kTimeAndTargetSize), kSolid},
                {kHdrAndDistortAndSSAO, "HDRAndDistortAndSSAO.hlsl", "pixelMain", Way::Files, Targets::Three,
                 Zoom(kTimeAndTargetSize), kSolid}};
    case 22:
        return {{kDistortPass, "DistortPass.hlsl", "pixelMain", Way::Files, Targets::Two,
                 Quad(materials::ScreenQuadCB::GLOBAL_TIME), kSolid},
                {kDistortAndSSAOPass, "DistortAndSSAOPass.hlsl", "pixelMain", Way::Files, Targets::Two,
                 Quad(materials::ScreenQuadCB::GLOBAL_TIME), kSolid}};
    case 23:
        // The two materials share one callback class. The flag makes the bump variant also send
        // the world's inverse transpose and the pixel stage's matrices.
        return {{kNormalDepth, "NormalDepth.hlsl", "pixelMain", Way::Files, Targets::Two,
                 [](PostProcessor*) { return new NormalDepthCB(false); }, kSolid},
                {kNormalDepthBump, "NormalDepth_Bump.hlsl", "pixelMain", Way::Files, Targets::Two,
                 [](PostProcessor*) { return new NormalDepthCB(true); }, kSolid}};
    case 24:
        return {{kSSAOProcess, "SSAOProcessPass.hlsl", "pixelMain", Way::Files, Targets::Three, Quad(0), kSolid},
                {kSSAOProcessOrtho, "SSAOProcessOrthoPass.hlsl", "pixelMain", Way::Files, Targets::Three, Quad(0),
                 kSolid}};
    case 25:
        return {{kSSAOPass, "SSAOPass.hlsl", "pixelMain", Way::Files, Targets::Three, Quad(0), kSolid}};
    case 26:
        // This file is used whatever q is, unlike the ship files of steps 10 to 13, which come in
        // two versions; only the shader model follows the driver.
        return {{kShipTintedSpecular, "ShipTintedSpecularMaterialP3.hlsl", "pixelMain", Way::Text,
                 Targets::Detected, [](PostProcessor* post) { return new materials::ShipTintMaterialCB(post); },
                 materials::ECMT_TRANSPARENT_SOLID}};
    case 27:
        return {{kShipTintedGlow, "ShipTintedGlow.hlsl", "pixelMain", Way::Text, Targets::Detected,
                 [](PostProcessor*) { return new materials::ShipTintGlowMaterialCB(); },
                 materials::ECMT_TRANSPARENT_3X_DIFFUSE_ALPHA}};
    // BuildChain keeps its counter between 0 and kLastChainStep, so it does not get here. A step
    // added after 27 needs both a case above and a higher kLastChainStep.
    default:
        return {};
    }
}

// A custom material id resolved through the registry (the solid type without one).
int32_t BaseMaterialType(int32_t base)
{
    // Ids below the custom range are already engine types and need no lookup.
    if (base < materials::ECMT_FIRST)
        return base;
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    // A missing registry is treated like an id without a type: both give -1, which the next line
    // turns into the solid type.
    const int32_t type = registry != nullptr ? registry->GetMaterialType(base) : -1;
    return type >= 0 ? type : kSolid;
}

} // namespace

// One shared set, made on the first call with every hook null. It is returned by reference so that
// callers can fill the hooks in place.
PostProcessingHooks& GetPostProcessingHooks()
{
    static PostProcessingHooks hooks;
    return hooks;
}

PostProcessor* GetPostProcessor()
{
    return currentPostProcessor;
}

RefractionNode::RefractionNode(int32_t kind, irr::video::ITexture* texture, const irr::core::vector3df& position,
                               float life, float size, float rate)
    : kind(kind), position(position), life(life), size(size), rate(rate), texture(texture)
{
    // The sprite keeps its own reference for as long as it lives, and its destructor gives it
    // back. A null texture is allowed.
    if (texture != nullptr)
        texture->grab();
}

RefractionNode::~RefractionNode()
{
    if (texture != nullptr)
        texture->drop();
}

// Registers the object, takes its references, makes the targets and compiles one chain step. The
// caller must go on calling BuildChain until it returns true to get the other materials.
PostProcessor::PostProcessor(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* sceneManager,
                             const irr::core::stringc& folder, irr::core::dimension2du size)
    : sceneManager_(sceneManager), folder_(folder)
{
    // materials_ has no initialiser of its own. Filling it before the null driver return keeps
    // Material, IsShipMaterial and IsPlanetMaterial valid on an object without a driver.
    for (int32_t& material : materials_)
        material = -1;
    currentPostProcessor = this;
    SetPostProcessorScene(this);
    // The object stays registered as the current one, with null targets and every material at -1.
    if (driver == nullptr)
        return;
    driver_ = driver;
    driver_->grab();
    // Only 0 x 0 stands for the screen size; a size with a single zero side is taken as given.
    renderSize_ = size.Width == 0 && size.Height == 0 ? driver_->getScreenSize() : size;
    createdSize_ = renderSize_;
    // getTexture hands out a pointer the driver owns, so a reference is taken to keep the texture
    // alive until the destructor drops it.
    refractionBump_ = driver_->getTexture("Textures/Explosions/refbump2.png");
    if (refractionBump_ != nullptr)
        refractionBump_->grab();
    CreateTargets(false);
    ssaoNoise_ = driver_->getTexture("Textures/Misc/ssao_noise.dds");
    if (ssaoNoise_ != nullptr)
        ssaoNoise_->grab();
    driver_->setRenderTarget(irr::video::ERT_FRAME_BUFFER, false, false, irr::video::SColor(0));
    // BuildChain joins folder and file name directly, so "shaders" becomes "shaders/" and then
    // "shaders/BlurH.hlsl". An empty folder stays empty, because BuildChain takes that as having
    // no shaders to build.
    if (folder_.size() > 0 && folder_.lastChar() != '/')
        folder_ += "/";
    BuildChain();
}

PostProcessor::~PostProcessor()
{
    if (refractionBump_ != nullptr)
        refractionBump_->drop();
    if (ssaoNoise_ != nullptr)
        ssaoNoise_->drop();
    distortionNodes_.clear();
    for (BrightnessNode& entry : brightNodes_)
        if (entry.texture != nullptr)
            entry.texture->drop();
    brightNodes_.clear();
    // Dropping the last reference runs the sprite's destructor, which releases its texture in
    // turn.
    for (RefractionNode* node : refractionNodes_)
        node->drop();
    refractionNodes_.clear();
    EmptyQuadLayers();
    if (driver_ != nullptr)
    {
        // The targets must go before the driver's reference does, since RemoveTargets works
        // through driver_.
        RemoveTargets();
        driver_->drop();
    }
    // If a later post processor has registered itself meanwhile, its registration is left alone.
    if (currentPostProcessor == this)
    {
        currentPostProcessor = nullptr;
        SetPostProcessorScene(nullptr);
    }
}

void PostProcessor::CreateTargets(bool recreated)
{
    // Only the very high level gives the full and half size targets a 16-bit float format; on
    // other levels ECF_UNKNOWN leaves the choice to the driver. The fixed squares are float on
    // every level.
    const irr::video::ECOLOR_FORMAT base = FrameGraphicsLevel() == kGraphicsVeryHigh ? ECF_A16B16G16R16F : ECF_UNKNOWN;
    // The cast drops the fraction: 1366 x 769 gives 683 x 384.
    const irr::core::dimension2du half(static_cast<irr::u32>(renderSize_.Width * 0.5f),
                                       static_cast<irr::u32>(renderSize_.Height * 0.5f));
    for (int32_t i = 0; i < kPostTargetCount; ++i)
    {
        const TargetSpec& spec = kTargets[i];
        const irr::core::dimension2du size =
            spec.sizing == 1 ? renderSize_ : spec.sizing == 2 ? half : irr::core::dimension2du(spec.side, spec.side);
        targets_[i] = driver_->addRenderTargetTexture(size, recreated ? spec.recreatedName : spec.name,
                                                      spec.sizing == 0 ? ECF_A16B16G16R16F : base, 0);
    }
}

// Dereferences driver_ without a test, so the caller must make sure there is one, as the
// destructor does.
void PostProcessor::RemoveTargets()
{
    for (PostTarget which : kRemoveOrder)
        RemoveTarget(*driver_, targets_[which]);
}

// Compiles the entries of the current step, stores their types and moves the counter on. Starting
// from step 0 it takes 28 calls, the constructor's included, before the result is true.
bool PostProcessor::BuildChain()
{
    if (QueryAvailableMemory() < kLowTextureMemory && driver_ != nullptr)
        driver_->flushTextures(kReleasedTextureMegabytes);
    LOG(INFO) << "Post processor step:" << chainStep;
    irr::video::IGPUProgrammingServices* gpu = driver_ != nullptr ? driver_->getGPUProgrammingServices() : nullptr;
    // Reports completion when nothing can be built, so a caller that loops until true still ends.
    // The materials are left as they were.
    if (driver_ == nullptr || !driver_->queryFeature(irr::video::EVDF_PIXEL_SHADER_2_0) || folder_.size() == 0 ||
        gpu == nullptr)
    {
        chainStep = 0;
        return true;
    }
    const int32_t level = FrameGraphicsLevel();
    const bool vertex3 = driver_->queryFeature(irr::video::EVDF_VERTEX_SHADER_3_0);
    // The shader-model-3 ship files need both the high graphics level and the driver's support.
    const bool q = level >= kGraphicsHigh && vertex3;
    irr::io::IFileSystem* files = sceneManager_ != nullptr ? sceneManager_->getFileSystem() : nullptr;
    ShaderPreprocessor preprocessor(driver_, files);
    preprocessor.AddDriverFeatureDefines();

    // A rebuild starts from empty slots, so a step that yields nothing this time does not leave a
    // type from the previous chain behind. kLuminanceAdapt is exempt and keeps its old type until
    // step 19 writes it again.
    if (chainStep == 0)
        for (int32_t i = 0; i < kPostMaterialCount; ++i)
            if (i != kLuminanceAdapt)
                materials_[i] = -1;
    for (const ChainEntry& entry : ChainStep(chainStep, vertex3, q))
    {
        const std::string path = std::string(folder_.c_str()) + entry.file;
        const ShaderModel model = entry.targets == Targets::Three || (entry.targets == Targets::Detected && vertex3)
                                      ? ShaderModel::Three
                                      : ShaderModel::Two;
        const materials::ShaderProgramSpec spec{path.c_str(), "vertexMain", entry.pixelEntry, model};
        IShaderConstantSetCallBack* callback = entry.callback(this);
        // Looked up when the entry is built, so a custom base counts only if the registry already
        // knows it by then; otherwise the material is built on the solid type.
        const int32_t base = BaseMaterialType(entry.base);
        if (entry.way == Way::Files)
            materials_[entry.material] = materials::AddShaderMaterialFromFile(driver_, files, spec, callback, base, 0);
        else
        {
            // The preprocessor returns the finished source. Empty text stores -1 without trying to
            // compile.
            const std::string text = preprocessor.LoadShader(path);
            materials_[entry.material] =
                text.empty() ? -1 : materials::AddShaderMaterial(driver_, text, spec, callback, base, 0);
        }
        // Gives up the reference that came with the new object. This runs on every path, so a
        // callback whose shader text was empty is released too.
        callback->drop();
    }
    // Once the step of kSSAOPass is done, every layer of the shared quad is clamped, so a read
    // past the border repeats the edge texel instead of wrapping to the opposite side.
    if (chainStep == 25)
        for (irr::video::SMaterialLayer& layer : quad_.getMaterial().TextureLayer)
            layer.TextureWrapU = layer.TextureWrapV = irr::video::ETC_CLAMP_TO_EDGE;
    // After step 27 the counter reaches 28 and goes back to 0, so a further call would begin a
    // whole new build.
    if (++chainStep > kLastChainStep)
    {
        chainStep = 0;
        return true;
    }
    return false;
}

void PostProcessor::ClearTargets()
{
    if (driver_ == nullptr)
        return;
    // The clearing is done by the switch itself: the two true arguments ask for the colour and
    // depth buffers to be cleared, and nothing is drawn.
    for (PostTarget which : kClearOrder)
        driver_->setRenderTarget(targets_[which], true, true, irr::video::SColor(0));
    // Makes the frame buffer current again without clearing it, so later drawing does not land in
    // the last target.
    driver_->setRenderTarget(irr::video::ERT_FRAME_BUFFER, false, false, irr::video::SColor(0));
}

bool PostProcessor::IsShipMaterial(int32_t type) const
{
    // Slots that were not built hold -1, so without this test a type of -1 would match one of
    // them.
    if (type < 0)
        return false;
    // kShipTintedGlow is not in the list, so its type gives false here.
    for (int32_t which : {kShip, kShipSpecular, kShipCaustics, kShipTintedSpecular, kShipCausticsSpecular})
        if (materials_[which] == type)
            return true;
    return false;
}

bool PostProcessor::IsPlanetMaterial(int32_t type) const
{
    // Needed for the same reason as in IsShipMaterial, above all because steps 14 to 16 can leave
    // their slots at -1.
    if (type < 0)
        return false;
    for (int32_t which : {kPlanetSolid, kPlanetRimOnly, kPlanetSpecular, kPlanetAdditive})
        if (materials_[which] == type)
            return true;
    return false;
}

// Reads the three transforms from the driver as they stand at the call, so they belong to the
// object being drawn. The vertex stage gets all three in both variants.
void NormalDepthCB::OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32)
{
    // These four are made on the first call and shared by every NormalDepthCB, with or without
    // bump mapping.
    static materials::ShaderConstant projection("Projection");
    static materials::ShaderConstant view("View");
    static materials::ShaderConstant world("World");
    static materials::ShaderConstant worldInverseTranspose("WorldInverseTranspose");
    irr::video::IVideoDriver* driver = services->getVideoDriver();
    const irr::core::matrix4& projectionMatrix = driver->getTransform(irr::video::ETS_PROJECTION);
    const irr::core::matrix4& viewMatrix = driver->getTransform(irr::video::ETS_VIEW);
    const irr::core::matrix4& worldMatrix = driver->getTransform(irr::video::ETS_WORLD);
    // 16 is the number of floats in a 4 x 4 matrix.
    materials::SetVertex(services, projection, projectionMatrix.pointer(), 16);
    materials::SetVertex(services, view, viewMatrix.pointer(), 16);
    materials::SetVertex(services, world, worldMatrix.pointer(), 16);
    if (!bump_)
        return;
    // Normals need the inverse transpose to stay perpendicular to a surface under uneven scaling:
    // a world matrix that stretches x by 2 must scale a normal's x by 0.5.
    irr::core::matrix4 inverse;
    worldMatrix.getInverse(inverse);
    const irr::core::matrix4 inverseTranspose = inverse.getTransposed();
    materials::SetVertex(services, worldInverseTranspose, inverseTranspose.pointer(), 16);
    // The pixel stage gets projection and view but not the world matrix, and only in the bump
    // variant.
    materials::SetPixel(services, projection, projectionMatrix.pointer(), 16);
    materials::SetPixel(services, view, viewMatrix.pointer(), 16);
}

} // namespace rendering
