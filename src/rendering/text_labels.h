// Short texts drawn in the 3D scene beside space objects: ship name tags, the text beside a unit's order and
// floating texts that drift away, grow and fade. A label is a camera-facing text with an optional dark
// background quad and an optional icon, all under one node that keeps its own orientation and hangs under
// a node of the object's scene graph while shown. Users never make labels: AcquireStaticText and
// AcquireAnimatedText hand out a fresh one in the released state, Release gives it back, and the label
// itself is destroyed at a later acquisition of its class. Once a logic frame UpdateAllTexts lets every live
// label follow the camera zoom, the player's view of its object and the lag killer; a floating label also
// runs its animation and releases itself at its end. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SpaceObject;

namespace irr
{
namespace gui
{
class IGUIFont;
} // namespace gui
namespace scene
{
class CPreventRotationsNode;
class ISceneNode;
} // namespace scene
} // namespace irr

namespace rendering
{

class ExtBillboardSceneNode;
class ExtendedBillboardTextSceneNode;

// The kinds of keyed labels: at most one label of a kind per object.
inline constexpr int32_t kTextKeyNone = 0;
inline constexpr int32_t kTextKeyOrder = 1;
inline constexpr int32_t kTextKeyNameTag = 2;
// While the input action "hide labels" is held, no label shows and live ones are released.
inline constexpr int32_t kHideLabelsAction = 54;
// A Show finding more live labels than this fails: at most one more is live.
inline constexpr std::size_t kLiveTextLimit = 100;
inline constexpr uint32_t kDefaultTextColour = 0xFFC0F8FD;

// The extent of text plus icon in the label's plane, which the team flag image places itself by.
struct TextBounds
{
    float left = 0, top = 0, right = 0, bottom = 0;
};

class BaseText
{
public:
    virtual ~BaseText();
    BaseText(const BaseText&) = delete;
    BaseText& operator=(const BaseText&) = delete;

    // Hangs the label under parent (null: the object's indicator node) with the text and lays it out; with a
    // key other than 0 it replaces the object's label of that key. False, with the label released, for an
    // empty text, a missing parent, too many live labels, a floating text merged into an equal one or the
    // hide-labels action held. sob must not be null.
    virtual bool Show(const std::wstring& text, SpaceObject* sob, int32_t key,
                      irr::scene::ISceneNode* parent = nullptr);
    // Detaches and resets the label and queues it for destruction; nothing for a released label.
    virtual void Release();
    // Follows the zoom, the player's view of the object and the lag killer; whether it is shown this frame.
    virtual bool Update();

    // The game view's zoom x 0.001, at most 1.5.
    double GetZoomScale() const;
    TextBounds GetBounds() const { return bounds_; }
    bool IsVisible() const { return visible_; }
    double GetAlpha() const { return alpha_; }
    int32_t& GetKey() { return key_; }
    // The values below count from the next Show (colour, icon, background) or update (the rest).
    void SetColour(uint32_t colour) { colour_ = colour; }
    void SetScale(float scale) { SetScaleXY(scale, scale); }
    void SetScaleXY(float x, float y);
    void SetText(const std::wstring& text) { text_ = text; }
    void SetYOffset(int32_t offset) { yOffset_ = offset; }
    void SetIcon(const std::wstring& name, int32_t width, int32_t height);
    // Font n of the interface's skin (its default font when it has none for n); none at all: unchanged.
    void SetFont(int32_t n);
    void SetBackgroundAlpha(float alpha) { backgroundAlpha_ = alpha; }
    void SetVisible(bool on);
    // The text node shows the text, followed by " x" and the count once equal floating texts merged.
    void UpdateText();

    bool IsReleased() const { return released_; }
    bool IsShown() const { return shown_; }
    const std::wstring& Text() const { return text_; }
    int32_t Count() const { return count_; }
    int32_t ObjectId() const { return objectId_; }
    float BaseAlpha() const { return baseAlpha_; }
    irr::scene::CPreventRotationsNode* RootNode() const { return rootNode_; }
    ExtendedBillboardTextSceneNode* TextNode() const { return textNode_; }
    ExtBillboardSceneNode* BackgroundNode() const { return backgroundNode_; }
    ExtBillboardSceneNode* IconNode() const { return iconNode_; }

protected:
    BaseText();
    // The parts of Release every class shares; false for a label released already.
    bool ReleaseBase();
    // The text's size in the font, with the count suffix or without it.
    void Measure(bool withCount, float& width, float& height) const;
    // Places and sizes the text and background at the zoom, and with the icon the icon, widening the bounds.
    void LayOut(float width, float height, float zoom, bool withIcon);
    // A Show that fails: the label is released (back in its class's queue); false.
    bool Refuse();
    // The label's object looked up again by id (null when it left the registry).
    SpaceObject* FindObject() const;

    bool visible_ = false;
    int32_t key_ = 0;
    irr::scene::CPreventRotationsNode* rootNode_ = nullptr;
    ExtendedBillboardTextSceneNode* textNode_ = nullptr;
    ExtBillboardSceneNode* backgroundNode_ = nullptr;
    ExtBillboardSceneNode* iconNode_ = nullptr;
    irr::gui::IGUIFont* font_ = nullptr;
    bool shown_ = false;
    bool inPool_ = false;
    float baseAlpha_ = 0.0f;
    std::wstring text_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    int32_t yOffset_ = 0;
    int32_t count_ = 1;
    uint32_t colour_ = kDefaultTextColour;
    int32_t objectId_ = 0;
    std::wstring iconName_;
    int32_t iconWidth_ = 0;
    int32_t iconHeight_ = 0;
    float backgroundAlpha_ = 0.0f;
    float travelOriginY_ = 0.0f;
    TextBounds bounds_;
    double alpha_ = 0.0;
    bool released_ = false;
    bool holdHidden_ = false;
    SpaceObject* sob_ = nullptr;
};

// A label that stays until its owner (or a newer label of its key and object) releases it.
class StaticText : public BaseText
{
public:
    void Release() override;

private:
    StaticText() = default;
    friend StaticText* AcquireStaticText();
};

// Animation flags of a floating text.
inline constexpr int32_t kTextTravels = 0x1;
inline constexpr int32_t kTextGrows = 0x2;
inline constexpr int32_t kTextShrinks = 0x4;
inline constexpr int32_t kTextBlinks = 0x8;

// A floating text: waits its turn among its object's floating texts, then animates for its duration and
// releases itself; an equal text shown before it starts is merged into it (" x2", " x3", ...).
class AnimatedText : public BaseText
{
public:
    bool Show(const std::wstring& text, SpaceObject* sob, int32_t key,
              irr::scene::ISceneNode* parent = nullptr) override;
    void Release() override;
    bool Update() override;

    void SetExclusive(bool exclusive) { exclusive_ = exclusive; }
    void SetFlags(int32_t flags) { flags_ = flags; }
    void SetDuration(uint32_t ms) { duration_ = ms; }
    // Kept below 1: the fade divides by the part of the duration after its start.
    void SetFadeStart(float fraction);
    void SetTravelDistance(uint32_t distance) { travelDistance_ = distance; }
    bool IsStarted() const { return started_; }

private:
    AnimatedText() = default;
    friend AnimatedText* AcquireAnimatedText();

    int32_t flags_ = kTextTravels;
    uint32_t startTime_ = 0;
    uint32_t duration_ = 2000;
    float fadeStart_ = 0.2f;
    uint32_t travelDistance_ = 50;
    bool exclusive_ = false;
    bool started_ = false;
    bool blinkOff_ = false;
};

// A fresh label in the released state (destroying the released labels of its class first); null when the
// engine has no scene.
StaticText* AcquireStaticText();
AnimatedText* AcquireAnimatedText();
// Once a logic frame: updates the live labels (less often while the CPU lags) and unlinks released ones.
void UpdateAllTexts();
// Releases the object's label of that key, when it has one.
void ReleaseKeyedText(int32_t key, int32_t objectId);
// The labels shown and not yet unlinked, in the order shown.
const std::vector<BaseText*>& LiveTexts();
// The reset of the game status: every live label is released, then every released one destroyed; the
// objects' keyed labels and floating-text turns are forgotten.
void ReleaseAllTexts();
// Gives back the icon textures kept for the run (at the end of the run).
void DropIconTextures();

// Fills the order feedback's text hooks and the game status reset's label step.
void InstallTextLabelServices();

// What the labels ask of the effects above them; an empty entry is skipped.
struct TextLabelHooks
{
    // The object's team flag image (its "flgi" attachment): drops its attachment entry and is destroyed.
    void (*dropFlagImage)(void* flagImage) = nullptr;
};
TextLabelHooks& GetTextLabelHooks();

} // namespace rendering
