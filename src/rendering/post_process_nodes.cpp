// The nodes that take part in the post processor's passes: bright-pass nodes drawn again with changed
// materials, distortion nodes, and the refraction sprites that grow and go on their own.
#include "core/process_values.h"
#include "core/graphics_settings.h"
#include "game/lag_killer.h"
#include "rendering/frame_steps.h"
#include "rendering/game_view.h"
#include "rendering/post_processor.h"
#include "rendering/rendering_manager.h"
#include "rendering/sprites.h"

#include <glog/logging.h>

#include <algorithm>

namespace rendering
{
namespace
{

using irr::scene::ISceneNode;
using irr::video::SColor;
using irr::video::SMaterial;

// Both indices are looked up once, when the namespace's constants are initialised, so the calls to
// LagKillerReduction below pass a number and search for no name while a frame is drawn.
const int32_t kDistortionReduction = LagKillerTypeIndex("distortion");
const int32_t kRefractionReduction = LagKillerTypeIndex("refraction");
// A marker compared with an entry's whole colour word: on a match the glow takes its emissive from
// the node's first material. It lies one step of blue below opaque white, so 0xFFFFFFFF still
// works as an ordinary colour.
constexpr irr::u32 kEmissiveFromMaterial = 0xFFFFFFFE;
// The game clock of the last refraction sprite made (one for the process).
int64_t lastRefractionTime = INT64_MIN / 2;

// Follows the parent links up to the topmost node and compares that with the root. A node taken
// out of the scene can stay in the pass lists while its animator lives; its walk then ends at some
// other node and the passes skip it. The node must not be null, and the root itself counts as a
// match.
bool HangsUnderRoot(ISceneNode* node, ISceneNode* root)
{
    ISceneNode* top = node;
    while (top->getParent() != nullptr)
        top = top->getParent();
    return top == root;
}

// Switches to the perspective camera for a node that asks for it, and back at the end of the scope.
class PerspectiveScope
{
public:
    // The flag is read once and kept, so the destructor undoes exactly what the constructor did
    // even if the drawing in between changes the node's flag.
    explicit PerspectiveScope(ISceneNode* node) : on_(node->getPerspectiveFlag())
    {
        if (on_)
            DoPerspective(true);
    }
    ~PerspectiveScope()
    {
        if (on_)
            DoPerspective(false);
    }
    // A copy would run the destructor a second time and switch the perspective camera off twice.
    PerspectiveScope(const PerspectiveScope&) = delete;
    PerspectiveScope& operator=(const PerspectiveScope&) = delete;

private:
    bool on_;
};

// tintedGlow is negative when its shader is not there, so it is compared only from 0 upwards. The
// caller asks after the materials were changed, so the type that counts is the one the bright mode
// set.
bool IsTransparentForBrightPass(int32_t type, int32_t tintedGlow)
{
    return type == irr::video::EMT_ONETEXTURE_BLEND || type == irr::video::EMT_TRANSPARENT_ADD_COLOR ||
           type == irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL || type == irr::video::EMT_TRANSPARENT_VERTEX_ALPHA ||
           (tintedGlow >= 0 && type == tintedGlow);
}

// What a bright mode may change of one material, kept to be put back after the drawing.
struct SavedMaterial
{
    irr::video::E_MATERIAL_TYPE type;
    irr::f32 param;
    SColor diffuse;
    SColor emissive;
    SColor specular;
    // Copied without grab(), so the texture has to stay alive until Restore has run.
    irr::video::ITexture* texture;
    bool lighting;
    irr::u8 zbuffer;
    irr::u8 colourMaterial;

    // Of the texture layers only layer 0 is copied. A bright mode that starts to change another
    // layer or another field needs it added here and in Restore, or the change stays on the node
    // after the pass.
    explicit SavedMaterial(const SMaterial& m)
        : type(m.MaterialType), param(m.MaterialTypeParam), diffuse(m.DiffuseColor), emissive(m.EmissiveColor),
          specular(m.SpecularColor), texture(m.TextureLayer[0].Texture), lighting(m.Lighting), zbuffer(m.ZBuffer),
          colourMaterial(m.ColorMaterial)
    {
    }
    void Restore(SMaterial& m) const
    {
        m.MaterialType = type;
        m.MaterialTypeParam = param;
        m.DiffuseColor = diffuse;
        m.EmissiveColor = emissive;
        m.SpecularColor = specular;
        m.TextureLayer[0].Texture = texture;
        m.Lighting = lighting;
        m.ZBuffer = zbuffer;
        m.ColorMaterial = colourMaterial;
    }
};

// Runs once for each material of the node, after DrawBrightNode has saved them all. The two shader
// numbers can be cast directly, because DrawBrightNode has already returned if the one its mode
// needs is negative. A mode without a case of its own leaves the material as it is.
void ChangeForBrightPass(SMaterial& m, const BrightnessNode& entry, ISceneNode* node, int32_t rimOnly,
                         int32_t tintedGlow)
{
    using namespace irr::video;
    switch (entry.mode)
    {
    case 0:
    case 9:
        // The bright pass does not clear depth, and less-or-equal lets a second drawing of the
        // same surface pass where its depth equals the stored one. A strict less would reject it.
        m.ZBuffer = ECFN_LESSEQUAL;
        break;
    case 1:
        // Every material gets the second layer of material 0, not its own. No mode writes layer 1,
        // so the value read is the same for each index; a null layer leaves the material without a
        // texture.
        m.TextureLayer[0].Texture = node->getMaterial(0).TextureLayer[1].Texture;
        break;
    case 2:
    case 3:
        m.ZBuffer = ECFN_LESSEQUAL;
        m.Lighting = true;
        break;
    case kBrightGlowTexture:
    {
        m.Lighting = true;
        m.ZBuffer = ECFN_LESSEQUAL;
        // Additive blending: the source is weighted by its alpha, which is the vertex alpha times
        // the texture alpha, and added to the target. A channel of 200 at alpha 0.5 adds 100 to
        // what is there.
        m.MaterialType = EMT_ONETEXTURE_BLEND;
        m.MaterialTypeParam = pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE, EMFN_MODULATE_1X,
                                                    EAS_VERTEX_COLOR | EAS_TEXTURE);
        m.ColorMaterial = ECM_NONE;
        m.TextureLayer[0].Texture = entry.texture;
        // With the marker, the emissive is the diffuse colour of material 0, or its emissive at
        // full alpha when that diffuse is black: diffuse (255, 0, 0, 0) with emissive (40, 200,
        // 60, 10) gives (255, 200, 60, 10). Later materials read material 0 after its own turn,
        // but its diffuse red, green and blue are untouched, so they get the same hue.
        if (entry.colour.color == kEmissiveFromMaterial)
        {
            const SMaterial& first = node->getMaterial(0);
            const SColor diffuse = first.DiffuseColor;
            m.EmissiveColor = diffuse.getRed() || diffuse.getGreen() || diffuse.getBlue()
                                  ? diffuse
                                  : SColor(255, first.EmissiveColor.getRed(), first.EmissiveColor.getGreen(),
                                           first.EmissiveColor.getBlue());
        }
        else
            m.EmissiveColor = entry.colour;
        // Tripled with a cap: 60 becomes 180 and 100 becomes 255. Without the cap, 300 would not
        // fit the eight bits of alpha and would wrap to 44.
        m.DiffuseColor.setAlpha(std::min<irr::u32>(255, m.DiffuseColor.getAlpha() * 3));
        m.SpecularColor = entry.colour;
        break;
    }
    case kBrightColour:
        m.SpecularColor = entry.colour;
        m.EmissiveColor = entry.colour;
        break;
    case kBrightRay:
        m.MaterialType = EMT_TRANSPARENT_ADD_COLOR;
        break;
    case 8:
        m.MaterialType = static_cast<E_MATERIAL_TYPE>(rimOnly);
        m.ZBuffer = ECFN_LESSEQUAL;
        break;
    // Lit and coloured much like the glow texture mode, but the shader takes the place of the
    // blend function, so MaterialTypeParam and the diffuse alpha stay as the node had them.
    case 10:
        m.MaterialType = static_cast<E_MATERIAL_TYPE>(tintedGlow);
        m.Lighting = true;
        m.ZBuffer = ECFN_LESSEQUAL;
        m.ColorMaterial = ECM_NONE;
        m.TextureLayer[0].Texture = entry.texture;
        m.EmissiveColor = entry.colour;
        m.SpecularColor = entry.colour;
        break;
    default:
        break;
    }
}

// The node's own version for a glow or distortion pass, or its ordinary render.
void RenderForPass(ISceneNode* node)
{
    // The hook reports whether it drew the node itself. With no hook, or when it answers false,
    // the node's render() does the work, so a node is not drawn by both.
    const auto own = GetPostProcessingHooks().renderOwnPass;
    if (own == nullptr || !own(node))
        node->render();
}

} // namespace

// Orders the entries by mode, then by node address, which is the order FindBrightNode searches in.
// Adding appends and clears the flag; removing keeps the order, so it leaves the flag alone.
void PostProcessor::SortBrightNodes()
{
    if (brightSorted_)
        return;
    // std::less is used because a plain < between pointers to unrelated objects has no guaranteed
    // order. The comparison must stay the same as the one in FindBrightNode, or the binary search
    // misses entries.
    std::stable_sort(brightNodes_.begin(), brightNodes_.end(), [](const BrightnessNode& a, const BrightnessNode& b)
                     { return a.mode != b.mode ? a.mode < b.mode : std::less<ISceneNode*>()(a.node, b.node); });
    brightSorted_ = true;
}

// Finds the entry for a node and mode pair, or end(). It may sort first, which moves entries, so
// iterators and references taken before the call must not be used after it.
std::vector<BrightnessNode>::iterator PostProcessor::FindBrightNode(ISceneNode* node, int32_t mode)
{
    SortBrightNodes();
    const auto found = std::lower_bound(brightNodes_.begin(), brightNodes_.end(), std::make_pair(mode, node),
                                        [](const BrightnessNode& entry, const std::pair<int32_t, ISceneNode*>& key)
                                        {
                                            return entry.mode != key.first
                                                       ? entry.mode < key.first
                                                       : std::less<ISceneNode*>()(entry.node, key.second);
                                        });
    // lower_bound gives the first entry that is not less than the key, which may be another one:
    // with (1, A), (4, B), (4, D) a search for (4, C) stops at (4, D). Hence the test for
    // equality.
    return found != brightNodes_.end() && found->mode == mode && found->node == node ? found : brightNodes_.end();
}

// The node is not grabbed: the animator attached here takes the entry out when it is destroyed.
// The texture is grabbed and is released in RemoveBrightPassNode. One node may be listed under
// several modes, but a repeated node and mode pair is ignored, along with its new texture and
// colour. A null node ends the process.
void PostProcessor::AddBrightPassNode(ISceneNode* node, int32_t mode, irr::video::ITexture* texture, SColor colour)
{
    CHECK(node != nullptr) << "'node' Must be non NULL";
    if (mode == kBrightRay)
    {
        // Ray mode accepts a node only when the hook confirms it; with no hook installed, no ray
        // node is taken.
        const PostProcessingHooks& hooks = GetPostProcessingHooks();
        if (hooks.isRayNode == nullptr || !hooks.isRayNode(node))
            return;
    }
    if (FindBrightNode(node, mode) != brightNodes_.end())
        return;
    if (texture != nullptr)
        texture->grab();
    auto* animator = new PostProcessNodeAnimator(node, mode);
    node->addAnimator(animator);
    // addAnimator takes its own reference, so dropping the one from new leaves the node as the
    // owner and ties the animator's life to the node's.
    animator->drop();
    brightNodes_.push_back({true, node, mode, texture, colour});
    brightSorted_ = false;
    const irr::core::vector3df position = node->getPosition();
    VLOG(1) << "Added bright pass node name = " << node->getName() << "  " << node << " type = " << mode
            << " count now = " << brightNodes_.size() << ", parent = " << node->getParent() << ", pos = ("
            << position.X << ", " << position.Y << ", " << position.Z << ").";
}

// A missing entry is an ordinary case: an explicit removal leaves the animator on the node, and
// its destructor calls here again later.
void PostProcessor::RemoveBrightPassNode(ISceneNode* node, int32_t mode)
{
    const auto found = FindBrightNode(node, mode);
    if (found == brightNodes_.end())
        return;
    if (found->texture != nullptr)
        found->texture->drop();
    brightNodes_.erase(found);
}

// Reaches only the node's glow texture entry; its entries under other modes keep drawing. A
// disabled entry stays in the list, and DrawBrightPass passes over it.
void PostProcessor::SetBrightPassNodeEnabled(ISceneNode* node, bool enabled)
{
    const auto found = FindBrightNode(node, kBrightGlowTexture);
    if (found != brightNodes_.end())
        found->enabled = enabled;
}

void PostProcessor::AddDistortionNode(ISceneNode* node)
{
    // A refused node is not remembered. If the graphics level rises or the reduction falls later,
    // the caller has to add it again.
    if (FrameGraphicsLevel() != kGraphicsVeryHigh || LagKillerReduction(kDistortionReduction) >= 0.99f)
        return;
    if (std::find(distortionNodes_.begin(), distortionNodes_.end(), node) != distortionNodes_.end())
        return;
    distortionNodes_.push_back(node);
    auto* animator = new PostProcessNodeAnimator(node, 0);
    node->addAnimator(animator);
    animator->drop();
}

void PostProcessor::RemoveDistortionNode(ISceneNode* node)
{
    const auto found = std::find(distortionNodes_.begin(), distortionNodes_.end(), node);
    if (found != distortionNodes_.end())
        distortionNodes_.erase(found);
}

// Runs when the node lets go of the animator, which may be during the node's own destruction. That
// works because both removals use node_ only as a key to compare and never call into it.
PostProcessNodeAnimator::~PostProcessNodeAnimator()
{
    // There is nothing to clean up when the post processor has gone before the scene's nodes.
    if (PostProcessor* post = GetPostProcessor())
    {
        post->RemoveDistortionNode(node_);
        post->RemoveBrightPassNode(node_, mode_);
    }
}

// Returns null when the sprite is refused, so callers must test the result. The list holds the
// reference from new and drops it in DrawRefractionNodes once the life is below zero; a caller
// that keeps the pointer longer needs a reference of its own.
RefractionNode* PostProcessor::AddRefractionNode(int32_t kind, irr::video::ITexture* texture,
                                                 const irr::core::vector3df& position, float life, float size,
                                                 float rate)
{
    if (suspended)
        return nullptr;
    const float reduction = LagKillerReduction(kRefractionReduction);
    if (reduction >= 0.99f)
        return nullptr;
    // The least gap between two sprites, in game milliseconds: 50 with no reduction, 775 at 0.5
    // and 1355 at 0.9.
    const auto interval = static_cast<int64_t>(reduction * 1450.0f + 50.0f);
    // The gap is shared by sprites of both kinds. The start value of half INT64_MIN lets the first
    // sprite through without overflowing the subtraction, and a refused call does not restart the
    // wait.
    if (GameClock - lastRefractionTime < interval)
        return nullptr;
    lastRefractionTime = GameClock;
    auto* node = new RefractionNode(kind, texture, position, life, size, rate);
    refractionNodes_.push_back(node);
    return node;
}

void PostProcessor::DrawRefractionNodes()
{
    ProfiledStep setUp(driver_, "(postupdate)->1.3.1", true);
    TargetTexture(targets_[kRefractionNormals], SColor(255, 127, 127, 127));
    CSprite screenSprite;
    CSimpleSprite worldSprite;
    // Without the bubble shader the normals stay flat: the nodes still age and go.
    const bool drawBubbles = materials_[kRefBubble] >= 0;
    for (SMaterial* material : {&screenSprite.material, &worldSprite.material})
    {
        if (drawBubbles)
            material->MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(materials_[kRefBubble]);
        // Bubbles may overlap, and without depth writes an earlier one does not hide a later one.
        material->ZWriteEnable = false;
    }
    const RenderingManager* manager = GetRenderingManager();
    // The clock counts milliseconds, so 16 of them make 0.016 seconds. Without a manager no time
    // passes and the sprites do not age.
    const float dt = manager != nullptr ? static_cast<float>(GameClock - manager->LastRenderTime()) * 0.001f : 0.0f;
    const float aspect = renderSize_.Height > 0 ? static_cast<float>(renderSize_.Width) / renderSize_.Height : 1.0f;
    irr::scene::ICameraSceneNode* camera = sceneManager_ != nullptr ? sceneManager_->getActiveCamera() : nullptr;
    setUp.Close();

    ProfiledStep loop(driver_, "(postupdate)->1.3.2", true);
    // There is no increment in the header: erasing moves the next node to index i, and stepping on
    // would skip it.
    for (std::size_t i = 0; i < refractionNodes_.size();)
    {
        ProfiledStep one(driver_, "(postupdate)->1.3.2.1", true);
        RefractionNode* node = refractionNodes_[i];
        if (node->life < 0.0f)
        {
            node->drop();
            refractionNodes_.erase(refractionNodes_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // As life runs from 1 to 0 the sprite grows from nothing to its full size while its
        // strength fades. At life 0.25, c is 0.75, the scale is 0.75 of the size and the strength
        // is 1 - 0.5625 = 0.4375. At exactly 0 it is still drawn, at full size and no strength.
        const float c = 1.0f - node->life;
        const float s = node->size * (1.0f - node->life);
        {
            ProfiledStep draw(driver_, "(postupdate)->1.3.2.2", true);
            if (drawBubbles && node->kind == 1)
            {
                worldSprite.material.TextureLayer[0].Texture = node->texture;
                worldSprite.position = node->position;
                worldSprite.scale = irr::core::vector3df(s, s, 1.0f);
                worldSprite.material.MaterialTypeParam2 = 1.0f - c * c;
                worldSprite.Draw(driver_, camera);
            }
            else if (drawBubbles)
            {
                // For these sprites the position is in pixels from the top left and is turned into
                // the range -1 to 1 with Y upwards: at 1920 by 1080, (480, 270) becomes (-0.5,
                // 0.5). Multiplying the height by the aspect ratio keeps the sprite round on a
                // wide target.
                screenSprite.material.TextureLayer[0].Texture = node->texture;
                screenSprite.position =
                    irr::core::vector3df(2.0f * node->position.X / renderSize_.Width - 1.0f,
                                         2.0f * (1.0f - node->position.Y / renderSize_.Height) - 1.0f, 0.0f);
                screenSprite.scaleX = s;
                screenSprite.scaleY = s * aspect;
                screenSprite.material.MaterialTypeParam2 = 1.0f - c * c;
                screenSprite.DrawScreenSpace(driver_);
            }
        }
        ProfiledStep age(driver_, "(postupdate)->1.3.2.3", true);
        // Ageing follows the drawing, so a new sprite is shown once at its starting life. The rate
        // is life lost per second: a life of 1 at rate 0.5 lasts two seconds.
        if (manager != nullptr)
            node->life -= node->rate * dt;
        ++i;
    }
}

void PostProcessor::DrawDistortionNodes()
{
    ProfiledStep step(driver_, "(postupdate)->1.8", true);
    TargetTexture(targets_[kDistortion], SColor(0));
    ISceneNode* root = sceneManager_->getRootSceneNode();
    for (ISceneNode* node : distortionNodes_)
    {
        if (!HangsUnderRoot(node, root) || IsNodeOutsideView(node) || !node->isTrulyVisible())
            continue;
        PerspectiveScope perspective(node);
        RenderForPass(node);
    }
}

void PostProcessor::DrawBrightPass(irr::video::ITexture* target)
{
    ProfiledStep step(driver_, "(postupdate)->1.5", true);
    // The colour is cleared but the depth is kept, because several modes test against it with
    // less-or-equal.
    driver_->setRenderTarget(target, true, false, SColor(0));
    ISceneNode* root = sceneManager_->getRootSceneNode();
    // Copied: drawing a node may animate it and so change the list.
    const std::vector<BrightnessNode> entries = brightNodes_;
    for (const BrightnessNode& entry : entries)
    {
        if (!entry.node->isVisible() || !HangsUnderRoot(entry.node, root))
            continue;
        // Opened before the view test, so the test and the drawing both run under the node's own
        // perspective.
        PerspectiveScope perspective(entry.node);
        if (IsNodeOutsideView(entry.node) || !entry.enabled)
            continue;
        DrawBrightNode(entry);
    }
}

// Saves the node's materials, changes them for the mode, draws, and puts them back. Nothing may
// return between the saving and the restoring, or the scene's next frame would draw the node with
// its bright materials.
void PostProcessor::DrawBrightNode(const BrightnessNode& entry)
{
    ISceneNode* node = entry.node;
    // The rim and tinted-glow modes draw only through their shaders: without them the node adds no light.
    const int32_t modeShader =
        entry.mode == 8 ? materials_[kPlanetRimOnly] : entry.mode == 10 ? materials_[kShipTintedGlow] : 0;
    if (modeShader < 0)
        return;
    const PostProcessingHooks& hooks = GetPostProcessingHooks();
    ProfiledStep change(driver_, "(postupdate)->1.5.12", true);
    std::vector<SavedMaterial> saved;
    const irr::u32 count = node->getMaterialCount();
    saved.reserve(count);
    // All copies are made before the first change. If a node answers two indices with the same
    // material, saving and changing in one loop would store the changed values the second time.
    for (irr::u32 i = 0; i < count; ++i)
        saved.emplace_back(node->getMaterial(i));
    const bool wasVisible = node->isVisible();
    for (irr::u32 i = 0; i < count; ++i)
        ChangeForBrightPass(node->getMaterial(i), entry, node, materials_[kPlanetRimOnly], materials_[kShipTintedGlow]);
    if (entry.mode == kBrightRay && hooks.setRayBrightPass != nullptr)
        hooks.setRayBrightPass(node, true);
    if (entry.mode == 7 || entry.mode == 8)
        node->setVisible(true);
    change.Close();

    ProfiledStep draw(driver_, "(postupdate)->1.6.12", true);
    if (node->isTrulyVisible())
    {
        const bool nearShift = entry.mode == kBrightGlowTexture || entry.mode == 10;
        irr::scene::ICameraSceneNode* camera =
            sceneManager_ != nullptr ? sceneManager_->getActiveCamera() : nullptr;
        float nearValue = 0.0f;
        if (nearShift && camera != nullptr)
        {
            // A larger near value lowers the depth computed for a given point, so the glow wins
            // against the surface it lies on. With near 1 and far 1000, a point at distance 10 has
            // depth 0.9009; with near 1.01 it has 0.8999. The camera is rendered to hand the new
            // projection to the driver.
            nearValue = camera->getNearValue();
            camera->setNearValue(nearValue + (entry.colour.color == kEmissiveFromMaterial ? 0.02f : 0.01f));
            camera->render();
        }
        if (hooks.isParticleNode == nullptr || !hooks.isParticleNode(node))
            node->OnAnimate(static_cast<irr::u32>(GameClock));
        // Irrlicht's mesh nodes draw only the buffers whose transparency suits the current render
        // pass, so a blended material needs the transparent pass set around the call. Material 0
        // decides for the whole node.
        const bool transparent =
            sceneManager_ != nullptr && count > 0 && IsTransparentForBrightPass(node->getMaterial(0).MaterialType, materials_[kShipTintedGlow]);
        irr::scene::E_SCENE_NODE_RENDER_PASS pass = irr::scene::ESNRP_NONE;
        if (transparent)
        {
            pass = sceneManager_->getSceneNodeRenderPass();
            sceneManager_->setSceneNodeRenderPass(irr::scene::ESNRP_TRANSPARENT);
        }
        {
            PerspectiveScope perspective(node);
            RenderForPass(node);
        }
        if (transparent)
            sceneManager_->setSceneNodeRenderPass(pass);
        if (nearShift && camera != nullptr)
        {
            camera->setNearValue(nearValue);
            camera->render();
        }
    }
    // Every field a mode changed comes back as it was, the visibility too.
    for (irr::u32 i = 0; i < count && i < node->getMaterialCount(); ++i)
        saved[i].Restore(node->getMaterial(i));
    // Placed outside the visibility test, so the hook is switched off even when the node was not
    // drawn.
    if (entry.mode == kBrightRay && hooks.setRayBrightPass != nullptr)
        hooks.setRayBrightPass(node, false);
    if (entry.mode == 7 || entry.mode == 8)
        node->setVisible(wasVisible);
}

} // namespace rendering
