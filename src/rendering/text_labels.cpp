/*
 * Makes, places, updates and destroys the text labels that hang on space objects. A label goes
 * from acquisition through its setters to Show, which registers it by object and key and puts it
 * on the live list; UpdateAllTexts then walks that list until the label is released. Release only
 * detaches, resets and queues a label, and the next acquisition of the same class deletes what is
 * queued, so code still running in a label keeps a valid object. The containers at file scope are
 * shared by all labels, and the destructor clears a label out of those that could still point at
 * it.
 */
#include "rendering/text_labels.h"

#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "game/game_status.h"
#include "game/lag_killer.h"
#include "gui/toolkit/qvgui_environment.h"
#include "model/objects/husk.h"
#include "model/objects/space_object.h"
#include "rendering/billboard_group.h"
#include "rendering/billboard_text_node.h"
#include "rendering/flat_plane_node.h"
#include "rendering/game_view.h"
#include "rendering/graph_services.h"
#include "rendering/materials/custom_materials.h"
#include "rendering/object_scene_graph.h"
#include "rendering/rendering_manager.h"
#include "rendering/selection/selection_hooks.h"
#include "rendering/sob_attachment_registry.h"
#include "services/game_values.h"

#include <irrlicht.h>

#include <glog/logging.h>

#include <algorithm>
#include <deque>
#include <map>

namespace rendering
{
namespace
{

using irr::core::dimension2df;
using irr::core::vector3df;
using irr::video::SColor;

constexpr int32_t kLabelFont = 14;
constexpr int32_t kLagCpuReduce = 4;
constexpr int32_t kLagClipping = 12;
constexpr int32_t kLagBillboard = 13;
// The gap between the icon and the text, in world units.
constexpr float kIconGap = 3.0f;
constexpr float kBackgroundSortBias = 10.0f;
// The backgrounds are drawn in groups placed at the scene's origin, sorted by the origin's distance: the
// text sorts in front of every quad of its pass, so that no background ever covers a label's text.
constexpr float kTextSortBias = -1.0e12f;
constexpr irr::u32 kOverlayPass = irr::scene::ESNRP_TRANSPARENT_OVERLAY;
constexpr uint32_t kBlinkPhaseMs = 250;

// Not an owning list: labels enter it in Show, and released ones stay until the next pass of
// UpdateAllTexts or their destruction.
std::vector<BaseText*> liveTexts;
std::deque<StaticText*> releasedStaticTexts;
std::deque<AnimatedText*> releasedAnimatedTexts;
// Label kind, then object id. A null entry means the same as no entry, since releases blank
// entries instead of erasing them.
std::map<int32_t, std::map<int32_t, BaseText*>> keyedTexts;
std::map<std::string, irr::video::ITexture*> iconTextureCache;
// For each object id, the end of the delay set by its last started floating text; the next one
// adds its own delay on top.
std::map<int32_t, uint32_t> animatedStartTimes;
int64_t lastTextUpdateFrame = 0;

irr::video::E_MATERIAL_TYPE LabelMaterialType(irr::video::E_MATERIAL_TYPE fallback)
{
    const materials::CustomMaterials* registry = materials::GetCustomMaterials();
    const int32_t type = registry != nullptr ? registry->GetMaterialType(materials::ECMT_TRANSPARENT_DIFFUSE_ALPHA) : -1;
    return type >= 0 ? static_cast<irr::video::E_MATERIAL_TYPE>(type) : fallback;
}

irr::video::SMaterial QuadMaterial(irr::video::E_MATERIAL_TYPE type, irr::video::E_COMPARISON_FUNC depthTest)
{
    irr::video::SMaterial material;
    material.MaterialType = type;
    material.ZBuffer = depthTest;
    material.Lighting = false;
    material.ZWriteEnable = false;
    return material;
}

irr::u32 Alpha(double value)
{
    return static_cast<irr::u32>(value);
}

// The lag killer's reductions as the labels compute them: the billboard one by the table's rule, the
// clipping and CPU ones over their plain ramps.
float BillboardReduction()
{
    return LagKillerReduction(kLagBillboard);
}
float ClippingReduction()
{
    return LevelShareReduction(kLagClipping, LagKiller.gpuLevel, 0.2f, 5);
}
float CpuReduction()
{
    return LevelShareReduction(kLagCpuReduce, LagKiller.cpuLevel, 0.06666667f, 15);
}

bool HideLabelsHeld()
{
    const auto held = selection::GetSelectionHooks().actionHeld;
    return held != nullptr && held(kHideLabelsAction);
}

// How clearly the player's ship sees the object, 0 to 1 (1 for what has no detection value).
double ViewFactor(SpaceObject& object, SpaceObject& playerShip)
{
    auto* viewer = dynamic_cast<Husk*>(&playerShip);
    auto* husk = dynamic_cast<Husk*>(&object);
    return viewer != nullptr && husk != nullptr ? DetectionFactor(*viewer, *husk) : 1.0;
}

irr::video::ITexture* IconTexture(irr::scene::ISceneManager* scene, const std::wstring& name)
{
    const std::string file = NarrowToLowBytes(name);
    if (const auto found = iconTextureCache.find(file); found != iconTextureCache.end())
        return found->second;
    irr::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    irr::video::ITexture* texture = driver != nullptr ? driver->getTexture(file.c_str()) : nullptr;
    // The cache holds its own reference, given back by DropIconTextures. A null result is cached
    // too, and that name is not tried again until the cache is cleared.
    if (texture != nullptr)
        texture->grab();
    iconTextureCache[file] = texture;
    return texture;
}

void RemoveLive(BaseText* label)
{
    liveTexts.erase(std::remove(liveTexts.begin(), liveTexts.end(), label), liveTexts.end());
}

// A node the label made: out of its parent, then the label's reference goes.
void DropNode(irr::scene::ISceneNode* node)
{
    if (node == nullptr || !node->hasLiveGuardWords())
        return;
    node->remove();
    node->drop();
}

// The object's label entry goes when it is this label's: a later label of the object may hold it now.
void ForgetAttachment(int32_t objectId, const BaseText* label)
{
    SobAttachmentRegistry& attachments = GetSobAttachmentRegistry();
    const auto entry = attachments.find({static_cast<uint32_t>(objectId), kNameLabelTag});
    if (entry != attachments.end() && entry->second == label)
        attachments.erase(entry);
}

template <class Label> void DestroyQueue(std::deque<Label*>& queue)
{
    while (!queue.empty())
    {
        Label* label = queue.back();
        queue.pop_back();
        delete label;
    }
}

template <class Label> Label* TakeBack(std::deque<Label*>& queue, Label* label)
{
    // A new label is not marked released, so this runs in full and queues it. It is taken off
    // again at once, or the next acquisition would delete a label its user still holds.
    label->Release();
    if (!queue.empty() && queue.back() == label)
        queue.pop_back();
    return label;
}

} // namespace

BaseText::BaseText()
{
    SetFont(kLabelFont);
    visible_ = true;
    irr::scene::ISceneManager* scene = GraphSceneManager();
    rootNode_ = new irr::scene::CPreventRotationsNode(scene->getRootSceneNode(), scene);
    textNode_ = new ExtendedBillboardTextSceneNode(rootNode_, scene, font_, vector3df(0, 0, 0), dimension2df(10, 10),
                                                   SColor(0xFFFFFFFF), SColor(0xFFFFFFFF));
    textNode_->setMaterialType(LabelMaterialType(irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL));
    textNode_->setMaterialFlag(irr::video::EMF_LIGHTING, false);
    textNode_->setMaterialFlag(irr::video::EMF_ZBUFFER, false);
    textNode_->setMaterialFlag(irr::video::EMF_ZWRITE_ENABLE, false);
    textNode_->setVisible(true);
    textNode_->setSortBias(kTextSortBias);
    backgroundNode_ = new ExtBillboardSceneNode(
        rootNode_, scene, QuadMaterial(irr::video::EMT_TRANSPARENT_VERTEX_ALPHA, irr::video::ECFN_LESSEQUAL),
        SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), kOverlayPass, kBackgroundSortBias);
    backgroundNode_->setSize(dimension2df(10, 10));
    iconNode_ = new ExtBillboardSceneNode(
        rootNode_, scene,
        QuadMaterial(LabelMaterialType(irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL), irr::video::ECFN_NEVER),
        SColor(0xFFFFFFFF), SColor(0xFFFFFFFF), kOverlayPass, 0.0f);
    iconNode_->setSize(dimension2df(10, 10));
    shown_ = true;
}

BaseText::~BaseText()
{
    // The three children leave first, while their parent still exists; the root, whose last
    // reference may be the label's, goes after them.
    DropNode(textNode_);
    DropNode(backgroundNode_);
    DropNode(iconNode_);
    DropNode(rootNode_);
    if (font_ != nullptr)
        font_->drop();
    RemoveLive(this);
    // Nothing keeps pointing at a destroyed label, even one destroyed while shown.
    for (auto& [key, byObject] : keyedTexts)
        for (auto& [id, label] : byObject)
            if (label == this)
                label = nullptr;
    ForgetAttachment(objectId_, this);
}

bool BaseText::ReleaseBase()
{
    // A second Release ends here; otherwise the label would be queued twice and deleted twice.
    if (released_)
        return false;
    SobAttachmentRegistry& attachments = GetSobAttachmentRegistry();
    const auto id = static_cast<uint32_t>(objectId_);
    if (const auto flag = attachments.find({id, kTeamFlagTag}); flag != attachments.end())
    {
        // The hook erases the flag's registry entry itself, so the iterator is not used after this
        // call.
        if (const auto drop = GetTextLabelHooks().dropFlagImage)
            drop(flag->second);
    }
    ForgetAttachment(objectId_, this);
    SetText(L"");
    SetScaleXY(1.0f, 1.0f);
    SetColour(kDefaultTextColour);
    if (key_ != 0 && objectId_ != 0)
        keyedTexts[key_][objectId_] = nullptr;
    objectId_ = 0;
    key_ = 0;
    SetYOffset(0);
    baseAlpha_ = 1.0f;
    SetBackgroundAlpha(0.0f);
    SetIcon(L"", 0, 0);
    travelOriginY_ = 0.0f;
    SetVisible(false);
    holdHidden_ = false;
    textNode_->setText(L"");
    rootNode_->remove();
    shown_ = false;
    released_ = true;
    sob_ = nullptr;
    return true;
}

void BaseText::Release()
{
    ReleaseBase();
}

void StaticText::Release()
{
    if (!ReleaseBase())
        return;
    // Queued instead of deleted because Release is called from inside Show and Update, which still
    // return through this object. The pointer stays valid until the next static acquisition or
    // ReleaseAllTexts.
    releasedStaticTexts.push_back(this);
    inPool_ = true;
}

void AnimatedText::Release()
{
    if (!ReleaseBase())
        return;
    duration_ = 2000;
    travelDistance_ = 50;
    fadeStart_ = 0.2f;
    started_ = false;
    exclusive_ = false;
    flags_ = kTextTravels;
    blinkOff_ = false;
    releasedAnimatedTexts.push_back(this);
}

double BaseText::GetZoomScale() const
{
    return std::min(GameCamera.currentZoom * 0.001f, 1.5f);
}

void BaseText::SetScaleXY(float x, float y)
{
    scaleX_ = x;
    scaleY_ = y;
}

void BaseText::SetIcon(const std::wstring& name, int32_t width, int32_t height)
{
    iconName_ = name;
    iconWidth_ = width;
    iconHeight_ = height;
}

void BaseText::SetFont(int32_t n)
{
    const auto environment = GetGameViewHooks().guiEnvironment;
    irr::gui::IGUIEnvironment* gui = environment != nullptr ? environment() : nullptr;
    irr::gui::IGUISkin* skin = gui != nullptr ? gui->getSkin() : nullptr;
    irr::gui::IGUIFont* font = skin != nullptr ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(n)) : nullptr;
    if (font == nullptr)
        return;
    // Taken before the old font is dropped: when both are the same font, dropping first could
    // destroy it.
    font->grab();
    if (font_ != nullptr)
        font_->drop();
    font_ = font;
}

void BaseText::SetVisible(bool on)
{
    // While a floating text waits for its start, holdHidden_ overrules every request to show it.
    if (holdHidden_)
        on = false;
    // Each call leaves baseAlpha_ at exactly 1 or 0, so AnimatedText::Update has to set its fade
    // after the base class has called this.
    baseAlpha_ = on ? 1.0f : 0.0f;
    textNode_->setVisible(on);
    backgroundNode_->setVisible(on);
    iconNode_->setVisible(on && !iconName_.empty());
    if (on)
    {
        // Irrlicht's animation walk skips hidden nodes, so a node shown now would otherwise keep
        // the absolute position it had when it was hidden.
        textNode_->updateAbsolutePosition();
        backgroundNode_->updateAbsolutePosition();
        iconNode_->updateAbsolutePosition();
    }
    visible_ = on;
}

void BaseText::UpdateText()
{
    std::wstring shown = text_;
    if (count_ >= 2)
        shown += L" x" + std::to_wstring(count_);
    textNode_->setText(shown.c_str());
}

void BaseText::Measure(bool withCount, float& width, float& height) const
{
    width = height = 0.0f;
    if (font_ == nullptr)
        return;
    std::wstring text = text_;
    if (withCount && count_ >= 2)
        text += L" x" + std::to_wstring(count_);
    const irr::core::dimension2du size = font_->getDimension(text.c_str());
    width = static_cast<float>(size.Width);
    height = static_cast<float>(size.Height);
}

void BaseText::LayOut(float width, float height, float zoom, bool withIcon)
{
    // Two font pixels make one world unit at scale and zoom 1. A 200 by 40 text at offset 0 then
    // gives w 100, h 20 and y 10, so the bounds run from -50 to 50 across and from 0 to 20: their
    // top edge lies at yOffset_.
    const float w = width * 0.5f * scaleX_ * zoom;
    const float h = height * 0.5f * scaleY_ * zoom;
    const float y = static_cast<float>(yOffset_) + h * 0.5f;
    textNode_->setSize(dimension2df(w, h));
    textNode_->setPosition(vector3df(0, y, 0));
    backgroundNode_->setPosition(vector3df(0, y, 0));
    if (backgroundAlpha_ > 0.01f)
        backgroundNode_->setSize(dimension2df(w, h));
    bounds_ = {-w / 2, y - h / 2, w / 2, y + h / 2};
    if (!withIcon)
        return;
    const float iw = static_cast<float>(iconWidth_) * zoom;
    const float ih = static_cast<float>(iconHeight_) * zoom;
    iconNode_->setSize(dimension2df(iw, ih));
    // The icon stands left of the text. Beside a text of w 100 and h 20, a 16 by 30 icon is
    // centred at -50 - 3 - 8 = -61; the left bound moves to -69 and the extra height of 10 is
    // split between top and bottom.
    iconNode_->setPosition(vector3df(-w / 2 - kIconGap - iw / 2, y, 0));
    bounds_.left -= iw + kIconGap;
    if (ih - h >= 0.0f)
    {
        bounds_.top -= (ih - h) / 2;
        bounds_.bottom += (ih - h) / 2;
    }
}

bool BaseText::Refuse()
{
    shown_ = true;
    // A label fresh from acquisition counts as released, and Release would return without queueing
    // it, leaving it owned by nobody.
    released_ = false;
    Release();
    return false;
}

SpaceObject* BaseText::FindObject() const
{
    const auto found = sobs.find(objectId_);
    return found != sobs.end() ? found->second : nullptr;
}

bool BaseText::Show(const std::wstring& text, SpaceObject* sob, int32_t key, irr::scene::ISceneNode* parent)
{
    // Refused while the hide-labels action is held; a refused label goes back to its class's queue.
    if (HideLabelsHeld())
        return Refuse();
    shown_ = true;
    released_ = false;
    if (liveTexts.size() > kLiveTextLimit)
        return Refuse();
    CHECK(sob != nullptr) << "'sob' Must be non NULL";
    if (parent == nullptr)
        parent = GetGraphNodeByRoleColumnB(static_cast<uint32_t>(sob->GetSceneObjectId()), 0);
    // The refusals all lie above the key handling, so a refused text leaves the object's earlier
    // label of that key standing.
    if (parent == nullptr || text.empty())
        return Refuse();
    if (key != 0)
    {
        BaseText*& holder = keyedTexts[key][sob->m_id];
        // The old label must go before this one is entered: its release blanks the entry for the
        // key and object, and would wipe out the newcomer if the order were reversed.
        if (holder != nullptr && holder != this)
            ReleaseKeyedText(key, sob->m_id);
        keyedTexts[key][sob->m_id] = this;
    }
    key_ = key;
    objectId_ = sob->m_id;
    SetText(text);
    parent->addChild(rootNode_);

    float width = 0, height = 0;
    Measure(true, width, height);
    const auto zoom = static_cast<float>(GetZoomScale());
    UpdateText();
    if (backgroundAlpha_ > 0.01f)
        backgroundNode_->setColor(SColor(Alpha(backgroundAlpha_ * 255.0f), 0, 0, 0));
    textNode_->setColor(SColor(colour_), SColor(colour_));
    LayOut(width, height, zoom, !iconName_.empty());
    if (!iconName_.empty())
        iconNode_->setTexture(0, IconTexture(rootNode_->getSceneManager(), iconName_));

    sob_ = sob;
    // Replaces whatever label the object had here, of any key, without releasing it; that is why a
    // release erases the entry only when it still points at the label itself.
    GetSobAttachmentRegistry()[{static_cast<uint32_t>(objectId_), kNameLabelTag}] = this;
    if (std::find(liveTexts.begin(), liveTexts.end(), this) == liveTexts.end())
        liveTexts.push_back(this);
    SetVisible(true);
    return true;
}

bool BaseText::Update()
{
    if (HideLabelsHeld())
        Release();
    if (released_)
        return false;
    // The object may be gone since the last pass, so it is looked up by id again. With id 0 the
    // pointer from Show is kept.
    sob_ = objectId_ != 0 ? FindObject() : sob_;
    if (sob_ == nullptr)
    {
        // Its object left: the label would otherwise stay live for the rest of the session.
        Release();
        return false;
    }
    SpaceObject& object = *sob_;
    bool hidden = !IsVisibleToPlayer(object);
    if (!hidden)
    {
        // From a billboard reduction of 0.95 on, only the current target's labels stay visible.
        // Below that, a label is hidden when its object lies outside the view.
        if (BillboardReduction() >= 0.95f)
            hidden = TargetId != object.m_id;
        else
            hidden = object.IsOutsideView(ClippingReduction() * 1.2f);
    }
    SpaceObject* playerShip = GetPlayerShip();
    if (key_ == kTextKeyNameTag && &object == playerShip)
        hidden = true;
    float v = hidden ? 0.0f : 1.0f;
    if (playerShip != nullptr && !hidden)
    {
        // Up to 0.01 the label vanishes; from there to 0.3 its opacity grows in proportion, so
        // 0.15 gives 0.5 and 0.3 gives 1; above that v stays at 1.
        const double f = ViewFactor(object, *playerShip);
        if (f <= 0.01)
        {
            hidden = true;
            v = 0.0f;
        }
        else if (f <= 0.3)
            v = static_cast<float>(f * 3.3333333333333335);
    }

    SColor top, bottom;
    textNode_->getColor(top, bottom);
    // baseAlpha_ is still what the previous update left, because SetVisible resets it only at the
    // end. A floating text's fade therefore reaches the colour one update later.
    const irr::u32 textAlpha = Alpha(v * 255.0f * baseAlpha_);
    top.setAlpha(textAlpha);
    bottom.setAlpha(textAlpha);
    textNode_->setColor(top, bottom);
    iconNode_->setColor(SColor(Alpha(v * 255.0f), 255, 255, 255));
    backgroundNode_->setColor(SColor(Alpha(backgroundAlpha_ * 255.0f * v), 0, 0, 0));
    alpha_ = static_cast<double>(baseAlpha_) * v;

    if (alpha_ != 0.0)
    {
        float width = 0, height = 0;
        Measure(false, width, height);
        LayOut(width, height, static_cast<float>(GetZoomScale()), true);
    }
    SetVisible(v > 0.01f);
    // A waiting floating text still gets true here although holdHidden_ keeps its nodes hidden;
    // its own Update needs that to reach the start check.
    return !hidden;
}

void AnimatedText::SetFadeStart(float fraction)
{
    fadeStart_ = std::clamp(fraction, 0.0f, 0.99f);
}

bool AnimatedText::Show(const std::wstring& text, SpaceObject* sob, int32_t key, irr::scene::ISceneNode* parent)
{
    if (HideLabelsHeld())
        return Refuse();
    // Only a text that has not started can take another in, and the match is on the text alone,
    // not on the object. This label is then refused.
    for (BaseText* other : liveTexts)
    {
        auto* floating = dynamic_cast<AnimatedText*>(other);
        if (floating == nullptr || floating == this || floating->released_ || floating->started_ ||
            floating->text_ != text)
            continue;
        ++floating->count_;
        floating->UpdateText();
        return Refuse();
    }
    if (!BaseText::Show(text, sob, key, parent))
        return false;
    float width = 0, height = 0;
    Measure(true, width, height);
    holdHidden_ = true;
    // Hidden until the animation starts.
    SetVisible(false);
    // With height 40, scale 1 and offset 10 this is -20, so the text starts at 10 - 20 = -10 and
    // with a travel distance of 50 ends at -60.
    travelOriginY_ = -(height * 0.25f * scaleY_ + static_cast<float>(yOffset_));
    return true;
}

bool AnimatedText::Update()
{
    // A waiting text does not start while its object is hidden. A started one keeps aging by the
    // clock, and if its time ran out meanwhile it is released at the first update that finds it
    // visible.
    if (!BaseText::Update())
        return false;
    const float d = static_cast<float>(duration_) * scaleX_ * 0.06666667f;
    const auto now = static_cast<uint32_t>(GameClock);
    if (!started_)
    {
        const auto due = animatedStartTimes.find(objectId_);
        // The stored delay and this text's own add up. At 2000 ms and scale 1, d is 133: after a
        // start at 1000 the stored time is 1133, and the next such text waits until the clock has
        // passed 1266.
        if (due != animatedStartTimes.end() && GameClock <= static_cast<int64_t>(due->second) + static_cast<int64_t>(d))
            return false;
        // An exclusive text also waits until no other started floating text of its object is left.
        // Waiting ones do not block it, or two exclusive texts would hold each other back.
        if (exclusive_)
            for (BaseText* other : liveTexts)
            {
                const auto* floating = dynamic_cast<const AnimatedText*>(other);
                if (floating != nullptr && floating != this && floating->objectId_ == objectId_ &&
                    floating->started_ && !floating->released_)
                    return false;
            }
        startTime_ = now;
        // Whole milliseconds, exact at any clock value.
        animatedStartTimes[objectId_] = now + static_cast<uint32_t>(d);
        holdHidden_ = false;
    }
    started_ = true;
    const uint32_t elapsed = now - startTime_;
    const float p = duration_ > 0 ? static_cast<float>(elapsed) / static_cast<float>(duration_) : 1.0f;
    if ((flags_ & kTextTravels) != 0)
        textNode_->setPosition(vector3df(
            0, static_cast<float>(yOffset_) - p * static_cast<float>(travelDistance_) + travelOriginY_, 0));
    if ((flags_ & (kTextShrinks | kTextGrows)) != 0)
    {
        float width = 0, height = 0;
        Measure(false, width, height);
        const auto zoom = static_cast<float>(GetZoomScale());
        // Shrinking wins when both flags are set. A growing text of scale 0.8 is drawn at a factor
        // of 1.3 halfway and 1.8 at the end.
        const float change = (flags_ & kTextShrinks) != 0 ? -p : p;
        const dimension2df size((scaleX_ + change) * width * 0.5f * zoom, (scaleY_ + change) * height * 0.5f * zoom);
        textNode_->setSize(size);
        if (backgroundAlpha_ > 0.01f)
            backgroundNode_->setSize(size);
    }
    irr::video::SMaterial* first = textNode_->getMaterialCount() > 0 ? &textNode_->getMaterial(0) : nullptr;
    if ((flags_ & kTextBlinks) != 0)
    {
        blinkOff_ = (elapsed / kBlinkPhaseMs) % 2 == 1;
        if (first != nullptr)
            first->MaterialTypeParam = blinkOff_ ? 0.0f : 1.0f;
    }
    const auto fadeFrom = static_cast<uint32_t>(static_cast<float>(duration_) * fadeStart_);
    // The condition also keeps elapsed - fadeFrom from wrapping below zero. At 2000 ms and a fade
    // start of 0.2 the fade begins after 400 and spans 1600, so at 1200 e is 50 and the alpha 0.5.
    // In a dark blink phase the step is skipped, or it would light the text again.
    if (GameClock > static_cast<int64_t>(startTime_) + fadeFrom && !blinkOff_)
    {
        const uint32_t span = std::max<uint32_t>(duration_ - fadeFrom, 1);
        const uint32_t e = (elapsed - fadeFrom) * 100 / span;
        baseAlpha_ = e >= 100 ? 0.0f : 1.0f - static_cast<float>(e) * 0.01f;
        if (first != nullptr)
            first->MaterialTypeParam = baseAlpha_;
    }
    if (GameClock <= static_cast<int64_t>(startTime_) + duration_)
        return true;
    Release();
    return false;
}

StaticText* AcquireStaticText()
{
    DestroyQueue(releasedStaticTexts);
    if (GraphSceneManager() == nullptr)
        return nullptr;
    StaticText* label = TakeBack(releasedStaticTexts, new StaticText());
    label->inPool_ = false;
    return label;
}

AnimatedText* AcquireAnimatedText()
{
    DestroyQueue(releasedAnimatedTexts);
    if (GraphSceneManager() == nullptr)
        return nullptr;
    return TakeBack(releasedAnimatedTexts, new AnimatedText());
}

void UpdateAllTexts()
{
    if (const RenderingManager* manager = GetRenderingManager(); manager != nullptr && !manager->ShouldRenderFrame())
        return;
    const float r = CpuReduction();
    // With a reduction of 0.5 the product is 3, so the three frames after a pass are skipped and
    // the labels update every fourth frame.
    if (r >= 0.01f && static_cast<double>(r) * 6.0 >= static_cast<double>(LogicFrameCounter - lastTextUpdateFrame))
        return;
    lastTextUpdateFrame = LogicFrameCounter;
    // A label's update may release it or others, never destroy one or show one: indices stay valid.
    for (std::size_t i = 0; i < liveTexts.size();)
    {
        BaseText* label = liveTexts[i];
        // A label released in its own Update below stays listed until the next pass. After an
        // erase the index stays, since the next label has moved into this place.
        if (label->IsReleased())
        {
            liveTexts.erase(liveTexts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        label->Update();
        ++i;
    }
}

void ReleaseKeyedText(int32_t key, int32_t objectId)
{
    const auto byKey = keyedTexts.find(key);
    if (byKey == keyedTexts.end())
        return;
    const auto entry = byKey->second.find(objectId);
    if (entry == byKey->second.end() || entry->second == nullptr)
        return;
    BaseText* label = entry->second;
    entry->second = nullptr;
    label->Release();
}

const std::vector<BaseText*>& LiveTexts()
{
    return liveTexts;
}

void ReleaseAllTexts()
{
    // A copy is walked, so the loop does not depend on what a release does to the live list.
    const std::vector<BaseText*> live = liveTexts;
    for (BaseText* label : live)
        label->Release();
    DestroyQueue(releasedStaticTexts);
    DestroyQueue(releasedAnimatedTexts);
    liveTexts.clear();
    // The objects are gone; the next session's may come back under the same ids.
    keyedTexts.clear();
    animatedStartTimes.clear();
}

void DropIconTextures()
{
    for (auto& [name, texture] : iconTextureCache)
        if (texture != nullptr)
            texture->drop();
    iconTextureCache.clear();
}

namespace
{

// A unit's order: a floating text rising over it (key 0), or the text standing beside it (key 1) until its
// order text is hidden.
selection::TextResult ShowRisingOrderText(SpaceObject& unit, const std::string& text, int32_t heightOffset)
{
    AnimatedText* label = AcquireAnimatedText();
    if (label == nullptr)
        return selection::TextResult::kNoText;
    // Settings go between acquisition and Show: the acquisition resets them, and Show reads scale
    // and offset for the layout and the starting height.
    label->SetFlags(kTextTravels | kTextGrows);
    label->SetDuration(1500);
    label->SetFadeStart(0.8f);
    label->SetScale(0.8f);
    label->SetYOffset(heightOffset);
    // A text merged into an equal waiting one also comes back as not shown. Without a key, several
    // can wait on one unit.
    return label->Show(WidenBytes(text), &unit, kTextKeyNone) ? selection::TextResult::kShown
                                                               : selection::TextResult::kNotShown;
}

selection::TextResult ShowStandingOrderText(SpaceObject& unit, const std::string& text, int32_t heightOffset)
{
    StaticText* label = AcquireStaticText();
    if (label == nullptr)
        return selection::TextResult::kNoText;
    label->SetYOffset(heightOffset);
    label->SetBackgroundAlpha(0.4f);
    // The key makes a new order text replace the unit's earlier one, and lets releaseStandingText
    // find it by unit id alone.
    return label->Show(WidenBytes(text), &unit, kTextKeyOrder) ? selection::TextResult::kShown
                                                                : selection::TextResult::kNotShown;
}

} // namespace

void InstallTextLabelServices()
{
    selection::SelectionHooks& selection = selection::GetSelectionHooks();
    selection.showRisingText = &ShowRisingOrderText;
    selection.showStandingText = &ShowStandingOrderText;
    selection.releaseStandingText = [](SpaceObject& unit) { ReleaseKeyedText(kTextKeyOrder, unit.m_id); };
    GetGameStatusHooks().resetAfterObjects.Set("textLabels", &ReleaseAllTexts);
}

TextLabelHooks& GetTextLabelHooks()
{
    static TextLabelHooks hooks;
    return hooks;
}

} // namespace rendering
