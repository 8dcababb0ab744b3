// The post processor: the off-screen targets, the full-screen quad and the shader chain that the 3D view
// is drawn through when the graphics level is above LOW, with the nodes that glow (bright pass), bend the
// picture (distortion) and the short-lived refraction sprites. The chain is compiled one step per call of
// BuildChain so that the loading screen keeps drawing. One post processor at most; main thread only.
#pragma once

#include "rendering/materials/post_processor_scene.h"
#include "rendering/screen_quad.h"

#include <irrlicht.h>

#include <cstdint>
#include <vector>

namespace rendering
{

// The chain's materials, in the order the chain builds them.
enum PostMaterial : int32_t
{
    kDebugPresent,
    kSimplePresent,
    kRefBubble,
    kRefractionPass,
    kBlurH,
    kBlurV,
    kBloom,
    kBloomAndSSAO,
    kBloomAndDistort,
    kBloomAndDistortAndSSAO,
    kShip,
    kShipSpecular,
    kShipCaustics,
    kShipCausticsSpecular,
    kPlanetSolid,
    kPlanetSpecular,
    kPlanetAdditive,
    kPlanetRimOnly,
    kScreenWarp,
    kScreenInterference,
    kLuminanceInit,
    kLuminanceIterate, // five materials, one per iteration
    kLuminanceFinish = kLuminanceIterate + 5,
    kLuminanceAdapt,
    kHdr,
    kHdrAndSSAO,
    kHdrAndDistort,
    kHdrAndDistortAndSSAO,
    kDistortPass,
    kDistortAndSSAOPass,
    kNormalDepth,
    kNormalDepthBump,
    kSSAOProcess,
    kSSAOProcessOrtho,
    kSSAOPass,
    kShipTintedSpecular,
    kShipTintedGlow,
    kPostMaterialCount,
};

// The chain's last step; BuildChain completes once its counter passes it.
inline constexpr int32_t kLastChainStep = 27;

// The render targets, in the order they are made.
enum PostTarget : int32_t
{
    kSceneColour,
    kRefractionScene, // also the blur scratch
    kRefractionNormals,
    kBrightPass,
    kBrightPassCopy,
    kDistortion,
    kHalfScratch,
    kHalfScratch2,
    kLuminance0, // seven levels, 729 down to 1 pixels square
    kAdaptedA = kLuminance0 + 7,
    kAdaptedB,
    kNormalAndDepth,
    kAmbientOcclusion,
    kPostTargetCount,
};

// Bright-pass modes (how a node's materials change for its second drawing).
inline constexpr int32_t kBrightGlowTexture = 4;
inline constexpr int32_t kBrightColour = 5;
inline constexpr int32_t kBrightRay = 6;

// A registered bright-pass node; the entry holds a reference on its texture.
struct BrightnessNode
{
    bool enabled = true;
    irr::scene::ISceneNode* node = nullptr;
    int32_t mode = 0;
    irr::video::ITexture* texture = nullptr;
    irr::video::SColor colour;
};

// A refraction sprite: kind 1 at a world position, any other kind at a pixel position of the render size.
// It grows while its life runs down and goes once its life is below 0.
class RefractionNode : public irr::IReferenceCounted
{
public:
    RefractionNode(int32_t kind, irr::video::ITexture* texture, const irr::core::vector3df& position, float life,
                   float size, float rate);
    ~RefractionNode() override;

    int32_t kind;
    irr::core::vector3df position;
    float life;
    float size;
    float rate;
    int32_t reserved = 0;
    irr::video::ITexture* texture;
};

// What the post processor reaches above its layer (effects and the device settings); an empty hook takes
// the path of a missing node or setting.
struct PostProcessingHooks
{
    // The device settings' anti-aliasing ("aa").
    int32_t (*antiAliasing)() = nullptr;
    // Whether the node is a ray node (the only kind bright mode 6 accepts), and its bright-pass flag.
    bool (*isRayNode)(irr::scene::ISceneNode* node) = nullptr;
    void (*setRayBrightPass)(irr::scene::ISceneNode* node, bool on) = nullptr;
    // Whether the node is a point-sprite particle node (not animated for the bright pass).
    bool (*isParticleNode)(irr::scene::ISceneNode* node) = nullptr;
    // The sun's material type (its registry key 0), -1 when none.
    int32_t (*sunMaterialType)() = nullptr;
    // A node's own drawing for the glow and distortion passes: true when it drew itself there (its render
    // is then not called for the pass).
    bool (*renderOwnPass)(irr::scene::ISceneNode* node) = nullptr;
};
PostProcessingHooks& GetPostProcessingHooks();

class PostProcessor : public PostProcessorScene
{
public:
    // folder: where the shader files are ("shaders"); size 0 x 0 means the screen size. A null driver
    // leaves an object that draws nothing. Runs the chain's step 0.
    PostProcessor(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* sceneManager,
                  const irr::core::stringc& folder, irr::core::dimension2du size);
    ~PostProcessor() override;
    PostProcessor(const PostProcessor&) = delete;
    PostProcessor& operator=(const PostProcessor&) = delete;

    irr::scene::ISceneManager* GetSceneManager() const override { return sceneManager_; }

    // One step of the chain; true once it is complete (or cannot be built), which starts the counter again.
    bool BuildChain();
    // Clears every target (colour and depth) to 0.
    void ClearTargets();
    // Draws the frame's 3D view through the targets onto the frame buffer.
    void Update();

    // Bright-pass, distortion and refraction registration.
    void AddBrightPassNode(irr::scene::ISceneNode* node, int32_t mode, irr::video::ITexture* texture,
                           irr::video::SColor colour);
    void RemoveBrightPassNode(irr::scene::ISceneNode* node, int32_t mode);
    void SetBrightPassNodeEnabled(irr::scene::ISceneNode* node, bool enabled);
    void AddDistortionNode(irr::scene::ISceneNode* node);
    void RemoveDistortionNode(irr::scene::ISceneNode* node);
    // The new sprite (the post processor holds it), or null when none was made.
    RefractionNode* AddRefractionNode(int32_t kind, irr::video::ITexture* texture,
                                      const irr::core::vector3df& position, float life, float size, float rate);

    void DrawBrightPass(irr::video::ITexture* target);
    void DrawBrightNode(const BrightnessNode& entry);
    void DrawDistortionNodes();
    void DrawRefractionNodes();

    int32_t Material(int32_t which) const { return materials_[which]; }
    irr::video::ITexture* Target(int32_t which) const { return targets_[which]; }
    irr::video::IVideoDriver* Driver() const { return driver_; }
    CScreenQuad& Quad() { return quad_; }
    const std::vector<BrightnessNode>& BrightNodes() const { return brightNodes_; }
    const std::vector<irr::scene::ISceneNode*>& DistortionNodes() const { return distortionNodes_; }
    const std::vector<RefractionNode*>& RefractionNodes() const { return refractionNodes_; }
    irr::core::dimension2du RenderSize() const { return renderSize_; }
    // Whether the engine material type is one of the chain's ship or planet materials.
    bool IsShipMaterial(int32_t type) const;
    bool IsPlanetMaterial(int32_t type) const;

    // Set while the main loop does not draw; no refraction sprite is made then.
    bool suspended = false;

private:
    struct Flags
    {
        bool multisample = false;
        bool refraction = false;
        bool hdr = false;
        bool distortion = false;
        bool ssao = false;
        std::size_t brightCount = 0;
    };
    Flags FrameFlags() const;
    void CreateTargets(bool recreated);
    void RemoveTargets();
    void RecreateTargets();
    void RenderBaseScene(const Flags& flags, irr::video::ITexture* base);
    void ComposeRefraction(bool refraction);
    void Compose(const Flags& flags);
    void Blur(irr::video::ITexture* source, irr::video::ITexture* destination, irr::video::ITexture* scratch);
    void MeasureLuminance();
    void AdaptLuminance();
    void TargetTexture(irr::video::ITexture* target, irr::video::SColor colour);
    void TargetFrameBuffer();
    // Draws the quad with the layers and the material.
    void DrawQuad(std::initializer_list<irr::video::ITexture*> layers, int32_t material);
    void EmptyQuadLayers();
    // Whether the quad's reads of the target at its own pixels fall on texel centres and a point read returns
    // what the layers' filter would (the bloom then point samples them).
    bool ReadsTexelCentres(const irr::video::ITexture* target);
    void SortBrightNodes();
    std::vector<BrightnessNode>::iterator FindBrightNode(irr::scene::ISceneNode* node, int32_t mode);

    irr::video::IVideoDriver* driver_ = nullptr;
    irr::scene::ISceneManager* sceneManager_;
    irr::core::stringc folder_;
    irr::video::SColor clearColour_{0};
    CScreenQuad quad_;
    int32_t materials_[kPostMaterialCount];
    irr::core::dimension2du renderSize_;
    irr::core::dimension2du createdSize_;
    irr::video::ITexture* refractionBump_ = nullptr;
    irr::video::ITexture* targets_[kPostTargetCount] = {};
    bool adaptToggle_ = true;
    irr::video::ITexture* ssaoNoise_ = nullptr;
    std::vector<irr::scene::ISceneNode*> distortionNodes_;
    std::vector<BrightnessNode> brightNodes_;
    bool brightSorted_ = true;
    std::vector<RefractionNode*> refractionNodes_;
    bool copyFailureLogged_ = false;
};

// The post processor while one exists (it sets itself), or null.
PostProcessor* GetPostProcessor();

// Takes the node out of the post processor's lists when the node lets its animators go.
class PostProcessNodeAnimator : public irr::scene::ISceneNodeAnimator
{
public:
    PostProcessNodeAnimator(irr::scene::ISceneNode* node, int32_t mode) : node_(node), mode_(mode) {}
    ~PostProcessNodeAnimator() override;
    void animateNode(irr::scene::ISceneNode*, irr::u32) override {}
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }

private:
    irr::scene::ISceneNode* node_;
    int32_t mode_;
};

// The normal-and-depth pass's material choice: true with the type written when the material is drawn.
bool SelectNormalDepthMaterial(irr::video::SMaterial& material);

// The normal-and-depth shaders' constants: the projection, view and world matrices (and, with bump
// mapping, the world's inverse transpose, with projection and view for the pixel stage too).
class NormalDepthCB : public irr::video::IShaderConstantSetCallBack
{
public:
    explicit NormalDepthCB(bool bump) : bump_(bump) {}
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32 userData) override;

private:
    bool bump_;
};

} // namespace rendering
