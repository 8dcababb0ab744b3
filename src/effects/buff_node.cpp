/*
 * Keeps a turning node of icon billboards under a space object's main node and pulses their
 * opacity together. MakeBuffNode creates the node and binds it to the graph's buff role, where
 * FindBuffNode and RemoveBuffNode reach it by graph handle. AddIcon loads a texture and hands it
 * to AddBuffBillboard, which sets the material up so that the colour stays fixed while the diffuse
 * alpha varies. Each render then runs Pulse, which writes that alpha into the children. The masks
 * are merely stored and compared here; setting them adds or removes no icon.
 */
#include "effects/buff_node.h"

#include "effects/effect_node_common.h"
#include "model/objects/space_object.h"
#include "rendering/object_scene_graph.h"

#include <IBillboardSceneNode.h>
#include <ISceneManager.h>
#include <ISceneNodeAnimator.h>
#include <IVideoDriver.h>

#include <atomic>
#include <cmath>

namespace
{
std::atomic<int32_t> liveBuffNodes{0};
// The buff role's attachment index in an object graph.
constexpr int kBuffAttachment = 1;
constexpr irr::s32 kBillboardId = 9999;
// Irrlicht's rotation animator takes degrees per 10 ms, so 0.33 is 33 degrees a second, a full
// turn in about 11 seconds.
constexpr float kTurnSpeed = 0.33f;
} // namespace

CBuffSceneNode::CBuffSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager)
    : ISceneNode(parent, sceneManager, -1)
{
    ++liveBuffNodes;
}

CBuffSceneNode::~CBuffSceneNode()
{
    --liveBuffNodes;
}

int32_t CBuffSceneNode::LiveCount()
{
    return liveBuffNodes.load();
}

void CBuffSceneNode::AddBuffBillboard(irr::video::ITexture* texture, irr::video::SColor colour,
                                      const irr::core::vector3df& position)
{
    if (texture == nullptr || SceneManager == nullptr)
        return;
    // A new icon restarts the climb for the icons already there too, since the direction is shared
    // by the whole node.
    pulseRising_ = true;
    irr::scene::IBillboardSceneNode* billboard =
        SceneManager->addBillboardSceneNode(this, irr::core::dimension2df(10, 10), position, kBillboardId, colour,
                                            colour);
    if (billboard == nullptr)
        return;
    billboard->setMaterialType(irr::video::EMT_ONETEXTURE_BLEND);
    irr::video::SMaterial& first = billboard->getMaterial(0);
    first.MaterialTypeParam = effects::PackedBlend(effects::kBlendAlpha);
    // With ECM_NONE the lighting takes the material's own colours instead of the vertex colours;
    // otherwise the diffuse alpha written by Pulse would have no effect.
    first.ColorMaterial = irr::video::ECM_NONE;
    billboard->setMaterialFlag(irr::video::EMF_ZWRITE_ENABLE, false);
    billboard->setMaterialTexture(0, texture);
    billboard->setMaterialFlag(irr::video::EMF_LIGHTING, true);
    for (irr::u32 i = 0; i < billboard->getMaterialCount(); ++i)
    {
        // Black ambient and diffuse leave the emissive term to supply the colour whatever lights
        // are near, while the diffuse alpha supplies the opacity. It starts at 255 and holds until
        // the first Pulse.
        irr::video::SMaterial& material = billboard->getMaterial(i);
        material.AmbientColor = irr::video::SColor(0x00000000);
        material.DiffuseColor = irr::video::SColor(0xFF000000);
        material.EmissiveColor = colour;
    }
}

void CBuffSceneNode::OnRegisterSceneNode()
{
    // The node draws nothing itself; it registers so that render() is called and the pulse
    // advances. The base call below registers the children, which draw the icons.
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(40), 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

irr::u32 CBuffSceneNode::Pulse(irr::u32 realTimeMs)
{
    const irr::u32 m = realTimeMs % 1000;
    // A remainder smaller than the last one means a new second has begun, so the direction flips.
    // At most one flip happens per call, which relies on calls coming less than a second apart.
    if (lastMillisecond_ > m)
        pulseRising_ = !pulseRising_;
    lastMillisecond_ = m;
    // Rising at m = 250 gives sqrt(0.25) * 255 = 127 after truncation; falling at m = 250 gives v
    // = 750 and 220. With a fade of 0.5 the 127 becomes 63. As m stays below 1000, the unsigned
    // subtraction cannot wrap.
    const irr::u32 v = pulseRising_ ? m : 1000 - m;
    const auto a = static_cast<irr::u32>(std::sqrt(static_cast<double>(v) * 0.001) * 255.0);
    const auto alpha = static_cast<irr::u32>(static_cast<float>(a) * alphaScale_);
    for (irr::scene::ISceneNode* child : Children)
        if (child->getMaterialCount() > 0)
            child->getMaterial(0).DiffuseColor.setAlpha(alpha);
    return alpha;
}

void CBuffSceneNode::render()
{
    const SobServices& services = GetSobServices();
    Pulse(static_cast<irr::u32>(services.realTimeMs != nullptr ? services.realTimeMs() : 0));
}

bool CBuffSceneNode::ShowsMasks(uint64_t first, uint64_t second) const
{
    // Each mask is split into its low and high 32 bits in the same order as in SetMasks, so
    // 0x0000000100000002 compares as 2, 1. A new node holds zeros and therefore already shows two
    // empty masks.
    return shownFlags_ == std::array<uint32_t, 4>{static_cast<uint32_t>(first), static_cast<uint32_t>(first >> 32),
                                                  static_cast<uint32_t>(second), static_cast<uint32_t>(second >> 32)};
}

void CBuffSceneNode::SetMasks(uint64_t first, uint64_t second)
{
    shownFlags_ = {static_cast<uint32_t>(first), static_cast<uint32_t>(first >> 32), static_cast<uint32_t>(second),
                   static_cast<uint32_t>(second >> 32)};
}

void CBuffSceneNode::ClearIcons()
{
    // Removes the billboards but keeps the node's animator, stored masks and pulse state.
    removeAll();
}

void CBuffSceneNode::AddIcon(const std::string& texture, uint32_t argb, float x, float y, float z)
{
    irr::video::IVideoDriver* driver = SceneManager != nullptr ? SceneManager->getVideoDriver() : nullptr;
    if (driver == nullptr)
        return;
    // A texture that fails to load arrives as null, and AddBuffBillboard then adds nothing.
    AddBuffBillboard(driver->getTexture(texture.c_str()), irr::video::SColor(argb), irr::core::vector3df(x, y, z));
}

namespace effects
{

CBuffSceneNode* FindBuffNode(int32_t graph)
{
    if (graph == -1)
        return nullptr;
    // The cast gives null when the role holds a node of another class.
    return dynamic_cast<CBuffSceneNode*>(
        GetGraphNodeByRoleColumnB(static_cast<uint32_t>(graph), kBuffAttachment));
}

CBuffSceneNode* MakeBuffNode(SpaceObject& object, bool upright)
{
    const int32_t graph = object.GetSceneObjectId();
    irr::scene::ISceneNode* main = graph != -1 ? GetGraphMainNode(static_cast<uint32_t>(graph)) : nullptr;
    if (main == nullptr || main->getSceneManager() == nullptr)
        return nullptr;
    auto* node = new CBuffSceneNode(main, main->getSceneManager());
    const bool bound = ReplaceChecked(static_cast<uint32_t>(graph), kBuffAttachment, node);
    // The parent (and the graph, when it took the node) hold it now.
    node->drop();
    if (!bound)
    {
        // After the drop above the parent's reference is what keeps the node alive, so removing it
        // from the parent deletes it. It must not be used afterwards.
        node->remove();
        return nullptr;
    }
    const irr::core::vector3df speed = upright ? irr::core::vector3df(0, kTurnSpeed, 0)
                                               : irr::core::vector3df(0, 0, kTurnSpeed);
    if (irr::scene::ISceneNodeAnimator* turn = main->getSceneManager()->createRotationAnimator(speed))
    {
        node->addAnimator(turn);
        turn->drop();
    }
    // The animator adds its turn to the current rotation, so this 90 degree tilt about x persists
    // while y advances.
    if (upright)
        node->setRotation(irr::core::vector3df(90, 0, 0));
    node->setVisible(true);
    return node;
}

void RemoveBuffNode(int32_t graph)
{
    if (graph != -1)
        ReplaceChecked(static_cast<uint32_t>(graph), kBuffAttachment, nullptr);
}

} // namespace effects
