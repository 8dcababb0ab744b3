/*
 * Draws a fading shield bar over a friendly object by projecting a camera-facing edge above it to
 * the screen and filling 2D rectangles from there. On each render the node reads the hit time,
 * shield fraction and relation from the object, LookAt turns them into colours, and the camera
 * gives the corners. The object is held as a plain pointer, so it must outlive the node's last
 * render.
 */
#include "effects/shield_node.h"

#include "core/process_values.h"
#include "model/objects/husk.h"
#include "model/objects/sob_services.h"

#include <ICameraSceneNode.h>
#include <ISceneCollisionManager.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>

#include <algorithm>

namespace
{
// The factor 0.0005 in LookAt is 1 / 2000, so the two must change together.
constexpr int64_t kShowMs = 2000;

irr::video::SColor RelationColour(uint8_t relation)
{
    switch (relation)
    {
    case 1:
        return irr::video::SColor(0xFFD2CC70);
    case 2:
    case 3:
        return irr::video::SColor(0xFF70D270);
    default:
        return irr::video::SColor(0xFFFF70D1);
    }
}
} // namespace

CShieldSceneNode::CShieldSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
                                   SpaceObject* object)
    : ISceneNode(parent, sceneManager, -1), object_(object)
{
    setName("shield");
    setPosition(irr::core::vector3df(0, 0, 10));
}

void CShieldSceneNode::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this, static_cast<irr::scene::E_SCENE_NODE_RENDER_PASS>(128), 0.0f);
    ISceneNode::OnRegisterSceneNode();
}

bool CShieldSceneNode::LookAt(int64_t sinceHitMs, double shieldFraction, uint8_t relation, Look& look)
{
    if (sinceHitMs > kShowMs)
        return false;
    // A hit 500 ms ago gives a fade of 0.75 and so an alpha of 191.
    look.fade = static_cast<float>(kShowMs - sinceHitMs) * 0.0005f;
    if (look.fade < 0.0f)
        return false;
    const auto alpha = static_cast<irr::u32>(look.fade * 255.0f);
    // Red starts below a third and grows as the shields fall: a fraction of 0.25 gives 63, and 0
    // gives 255. From a third up the background is black.
    const auto red = static_cast<irr::u32>(std::max(0.0, 1.0 - 3.0 * shieldFraction) * 255.0);
    look.background = irr::video::SColor(alpha, red, 0, 0);
    look.fill = RelationColour(relation);
    // The relation colours are opaque, so their alpha is replaced to fade the fill with the
    // background.
    look.fill.setAlpha(alpha);
    return true;
}

void CShieldSceneNode::render()
{
    const auto* husk = dynamic_cast<const Husk*>(object_);
    // A readout time of 0 means no hit to show.
    if (husk == nullptr || husk->m_shieldReadoutTime == 0)
        return;
    const SobServices& services = GetSobServices();
    if (services.isFriendlyToPlayer == nullptr || !services.isFriendlyToPlayer(*husk))
        return;
    Look look;
    if (!LookAt(GameClock - husk->m_shieldReadoutTime, husk->m_shieldFraction, husk->m_relation, look))
        return;
    fade_ = look.fade;
    irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    irr::scene::ISceneCollisionManager* collision = SceneManager->getSceneCollisionManager();
    irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
    if (camera == nullptr || collision == nullptr || driver == nullptr)
        return;
    // The parent's position is used so that the node's own offset of 10 does not shift the bar.
    const irr::core::vector3df p = Parent != nullptr ? Parent->getAbsolutePosition() : getAbsolutePosition();
    const irr::core::vector3df forward = camera->getTarget() - camera->getPosition();
    // In Irrlicht's left-handed space this product points to the screen's left, so a below is the
    // left corner and x1 lies left of x2. Reversing the order would turn the rectangles inside
    // out.
    const irr::core::vector3df right = forward.crossProduct(camera->getUpVector()).normalize();
    const irr::core::vector3df up = right.crossProduct(forward).normalize();
    const float k = static_cast<float>(husk->m_size) * 0.5f;
    const irr::core::vector3df top = p + up * k;
    const irr::core::position2di a = collision->getScreenCoordinatesFrom3DPosition(top + right * k, camera);
    const irr::core::position2di b = collision->getScreenCoordinatesFrom3DPosition(top - right * k, camera);
    const irr::s32 x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
    const irr::s32 bottom = y2 + barHeight_;
    driver->draw2DRectangle(look.background, irr::core::recti(x1, y1, x2, bottom));
    // Each step outwards loses a pixel at top and bottom, which rounds the right end: a height of
    // 6 goes to 4, then 2.
    driver->draw2DRectangle(look.background, irr::core::recti(x2, y1 + 1, x2 + 1, bottom - 1));
    driver->draw2DRectangle(look.background, irr::core::recti(x2, y1 + 2, x2 + 2, bottom - 2));
    // With x1 = 100, x2 = 140 and a fraction of 0.5 the fill ends at 120. The rounded left end is
    // drawn in the fill colour whatever the fraction.
    const auto right_edge = static_cast<irr::s32>(x1 + (x2 - x1) * husk->m_shieldFraction);
    driver->draw2DRectangle(look.fill, irr::core::recti(x1, y1, right_edge, bottom));
    driver->draw2DRectangle(look.fill, irr::core::recti(x1 - 1, y1 + 1, x1, bottom - 1));
    driver->draw2DRectangle(look.fill, irr::core::recti(x1 - 2, y1 + 2, x1 - 1, bottom - 2));
}

namespace effects
{

irr::scene::ISceneNode* MakeShieldNode(irr::scene::ISceneNode* parent, SpaceObject& object)
{
    if (parent == nullptr || parent->getSceneManager() == nullptr)
        return nullptr;
    auto* node = new CShieldSceneNode(parent, parent->getSceneManager(), &object);
    // The parent took its own reference in the constructor, so this drop leaves the parent as the
    // holder and the returned pointer lasts as long as the parent keeps the node.
    node->drop();
    return node;
}

} // namespace effects
