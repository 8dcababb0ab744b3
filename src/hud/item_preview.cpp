/*
 * Shows either a sprite or a private model graph in one rectangle. The setters record a mode with
 * its type code or visage and skin, then force a refresh to build the picture; draw refreshes
 * unforced, so a visage that reaches the cache later is picked up there. CurrentBuilt tells draw
 * what stands ready, and release gives back the sprite bank and the graph together. Each preview
 * is in a process-wide set for its lifetime, so one call can drop all their visage pointers.
 */
#include "hud/item_preview.h"

#include "core/process_values.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "model/items/item.h"
#include "model/objects/space_object.h"
#include "net/client_messages/flight_messages.h"
#include "rendering/object_scene_graph.h"
#include "rendering/single_object_view.h"
#include "visage/object_effect_state.h"
#include "visage/visage.h"
#include "visage/visage_cache.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

#include <cmath>
#include <set>
#include <utility>

namespace qvgui
{

namespace
{

constexpr const char* kLargeIconBank = "items_large";
constexpr s32 kLargeIconRow = 2;

std::set<QVGUIItemPreview*>& AllPreviews()
{
    // Created on first use. It holds bare pointers, which stay valid because the constructor adds
    // and the destructor removes each preview.
    static std::set<QVGUIItemPreview*> previews;
    return previews;
}

// Animated hulls play their pose: looping ones at their speed, the others rest on their first frame. The
// walk ends at the first animated part whose node is not an animated mesh yet.
void StartAnimatedParts(uint32_t handle)
{
    uint32_t graphs[kMaxCollectedGraphs];
    const int count = CollectGraphNodes(handle, graphs);
    for (int i = 0; i < count; ++i)
    {
        const ObjectEffectState* part = FindObjectEffectState(graphs[i]);
        if (part == nullptr || (part->flags & kEffectHullAnimated) == 0)
            continue;
        irr::scene::ISceneNode* node = GetGraphMainNode(graphs[i]);
        // This type test is what makes the static_cast below valid.
        if (node == nullptr || node->getType() != irr::scene::ESNT_ANIMATED_MESH)
            return;
        auto* mesh = static_cast<irr::scene::IAnimatedMeshSceneNode*>(node);
        const bool loops = (part->flags & kEffectHullLooping) != 0;
        if (loops)
            mesh->setLoopMode(true);
        mesh->setAnimationSpeed(loops ? part->animationSpeed : 0.0f);
    }
}

} // namespace

QVGUIItemPreview::QVGUIItemPreview(IElementEnvironment* environment, IGUIElement* parent,
                                   const irr::core::recti& rectangle)
    : QVGUIElement(kItemPreviewType, environment, parent, -1, rectangle)
{
    AllPreviews().insert(this);
}

QVGUIItemPreview::~QVGUIItemPreview()
{
    // Leaves the set first, so ReleaseAllVisages cannot reach a preview that is going away.
    AllPreviews().erase(this);
    release();
}

void QVGUIItemPreview::ReleaseAllVisages()
{
    // The loop walks the set itself, so nothing called from it may destroy the preview being
    // visited.
    for (QVGUIItemPreview* preview : AllPreviews())
        preview->releaseVisage();
}

void QVGUIItemPreview::releaseVisage()
{
    // The model goes before the pointer to the visage it was built from; an icon is left alone.
    if (CurrentBuilt == kBuiltModel)
        release();
    ShownVisage = nullptr;
}

void QVGUIItemPreview::release()
{
    replaceHeld(IconBank, static_cast<QVGUISpriteBank*>(nullptr));
    IconIndex = -1;
    // The exchange clears the member before the graph is released, so a second release finds
    // nothing to give back.
    if (ModelHandle != kNoGraph)
        ReleaseObjectSceneGraph(std::exchange(ModelHandle, kNoGraph));
    CurrentBuilt = kBuiltNothing;
}

// Needs a non-null ShownVisage. On failure CurrentBuilt stays at kBuiltNothing, as release set it,
// so the next draw tries again.
bool QVGUIItemPreview::buildModel()
{
    release();
    // A stand-in object, so that the builders apply the skin but bind nothing to an object.
    SpaceObject placeholder;
    placeholder.m_previewMark = true;
    placeholder.m_properlyRemoved = true;
    placeholder.LendVisageSkin(Skin);
    const uint32_t handle = ShownVisage->Attach(&placeholder, nullptr, kNoVisageGraph, -1);
    // The skin is lent for the Attach call alone and taken back before the placeholder goes out of
    // scope.
    placeholder.LendVisageSkin(nullptr);
    GraphRecord* graph = FindGraphRecord(handle);
    if (graph == nullptr)
        return false;
    ModelHandle = handle;
    StartAnimatedParts(handle);
    irr::scene::ISceneNode* root = GetGraphRootNode(handle);
    // Taken from its parent, the root is no longer drawn with the world; drawModel fetches it by
    // handle instead.
    if (root != nullptr)
        root->remove();
    irr::scene::ISceneNode* turning = GetRoleNode(graph, kRoleOrientation);
    if (turning != nullptr)
    {
        irr::scene::ISceneNodeAnimator* animator =
            turning->getSceneManager()->createRotationAnimator(rendering::kPreviewRotation);
        turning->addAnimator(animator);
        // The node took its own reference in addAnimator, so the one from creation is given up
        // here.
        animator->drop();
    }
    return true;
}

void QVGUIItemPreview::requestVisage() const
{
    CSMrequestvisage({.visageId = VisageId, .objectId = -1}).Send();
}

// --- what to show -------------------------------------------------------------------------------------------

void QVGUIItemPreview::setItem(const Item* item)
{
    if (!item)
    {
        clearPreview();
        return;
    }
    if (item->m_type != kShipItemTypeCode)
    {
        setImage(item->m_type);
        return;
    }
    // Clearing first puts the mode at kNothing, so the early returns of setVisage and setImage
    // cannot skip the rebuild.
    clearPreview();
    VisageId = item->m_extraInt;
    if (Visage* visage = FindCachedVisage(VisageId))
    {
        setVisage(visage, nullptr);
        return;
    }
    setImage(kShipItemTypeCode);
    requestVisage();
}

void QVGUIItemPreview::setImage(int32_t typeCode)
{
    if (CurrentMode == kIcon && TypeCode == typeCode)
        return;
    CurrentMode = kIcon;
    TypeCode = typeCode;
    refresh(true);
}

void QVGUIItemPreview::setPreview(int32_t visageId, VisageSkin* skin)
{
    if (CurrentMode == kVisage && VisageId == visageId && Skin == skin)
        return;
    CurrentMode = kVisage;
    VisageId = visageId;
    // Dropped so that refresh looks up the new id instead of showing the former visage.
    ShownVisage = nullptr;
    Skin = skin;
    refresh(true);
}

void QVGUIItemPreview::setVisage(Visage* visage, VisageSkin* skin)
{
    if (CurrentMode == kVisage && ShownVisage == visage && Skin == skin)
        return;
    CurrentMode = kVisage;
    // VisageId is not touched here; setItem sets it beforehand, so a look-up after releaseVisage
    // finds the same visage.
    ShownVisage = visage;
    Skin = skin;
    refresh(true);
}

void QVGUIItemPreview::clearPreview()
{
    if (CurrentMode == kNothing)
        return;
    CurrentMode = kNothing;
    refresh(true);
}

void QVGUIItemPreview::refresh(bool forced)
{
    if (!IsVisible || CurrentMode == kNothing)
    {
        release();
        return;
    }
    if (CurrentMode == kIcon)
    {
        // Only a forced call builds an icon; setImage forces one when the type code changes.
        if (!forced)
            return;
        release();
        if (TypeCode < 0 || TypeCode >= kItemIconRowSize)
            return;
        auto* environment = dynamic_cast<QVGUIEnvironment*>(Services);
        QVGUISpriteBank* bank = environment ? environment->getToolkitSpriteBank(kLargeIconBank) : nullptr;
        // The rows lie one after another: type code 3 reads entry 2 * kItemIconRowSize + 3. The
        // range test above keeps the read inside the row, and a negative entry means no icon.
        const s32 index = IconIndexTable[kLargeIconRow * kItemIconRowSize + TypeCode];
        if (bank && index >= 0)
        {
            replaceHeld(IconBank, bank);
            IconIndex = index;
            CurrentBuilt = kBuiltIcon;
        }
        return;
    }
    // A visage.
    if (!ShownVisage && VisageId >= 0)
        ShownVisage = FindCachedVisage(VisageId);
    if (ShownVisage)
    {
        if (CurrentBuilt == kBuiltModel && !forced)
            return;
        if (buildModel())
            CurrentBuilt = kBuiltModel;
        return;
    }
    if (VisageId < 0)
    {
        release();
        return;
    }
    if (forced)
    {
        // Sent on forced calls only, so the unforced ones from draw do not repeat the message
        // every frame. A former model stays until the next unforced refresh releases it.
        requestVisage();
        return;
    }
    if (CurrentBuilt != kWaiting)
    {
        release();
        CurrentBuilt = kWaiting;
    }
}

void QVGUIItemPreview::draw()
{
    if (!IsVisible)
        return;
    refresh(false);
    irr::video::IVideoDriver* driver = Services->getEngineEnvironment()->getVideoDriver();
    if (CurrentBuilt == kWaiting && driver)
    {
        const irr::core::position2di centre = AbsoluteRect.getCenter();
        // One turn takes 1000 units of GameClock. At 125 the angle is about 0.785, 8 * 0.707 is
        // cut to 5, and the line runs from (-5, -5) to (5, 5) around the centre.
        const double angle = static_cast<double>(GameClock % 1000) * 0.0062831854;
        const s32 dx = static_cast<s32>(8 * std::cos(angle));
        const s32 dy = static_cast<s32>(8 * std::sin(angle));
        driver->draw2DLine({centre.X - dx, centre.Y - dy}, {centre.X + dx, centre.Y + dy},
                           irr::video::SColor(0x60FFFFFF));
    }
    else if (CurrentBuilt == kBuiltIcon && IconBank)
    {
        IconBank->draw2DSpriteInRect(static_cast<irr::u32>(IconIndex), AbsoluteRect, &AbsoluteClippingRect,
                                     irr::video::SColor(0xFFFFFFFF), 0, 0, false, true);
    }
    else if (CurrentBuilt == kBuiltModel)
        drawModel();
    IGUIElement::draw();
}

void QVGUIItemPreview::drawModel()
{
    rendering::SingleObjectView* view = rendering::GetSingleObjectView();
    irr::scene::ISceneNode* root = GetGraphRootNode(ModelHandle);
    if (view == nullptr || root == nullptr || ShownVisage == nullptr)
        return;
    // The root hangs outside the scene, so its positions are brought up to date here, before the
    // transform and the drawing that rely on them.
    rendering::UpdateSubtreePositions(root);
    ShownVisage->UpdateTransform(ModelHandle, nullptr);
    // Seen at 45 degrees, into the preview's own rectangle of the screen.
    const rendering::ViewSettings settings{irr::core::vector3df(0.0f, 1.4142135f, -1.4142135f).normalize(),
                                           AbsoluteRect, {}, false, 0};
    // Must stay alive until RenderObject has run, since the view is shared and the settings belong
    // to this preview.
    const rendering::ScopedViewSettings scoped(*view, settings);
    view->RenderObject(ModelHandle);
}

} // namespace qvgui
