/*
 * Draws a button that can stand for an action found by tag in the action registry, and turns mouse
 * and key input into signals, parent notifications and calls on that action. draw asks the action
 * for its state each frame, then paints pane, image, sprite, labels, icon, progress bars and
 * caption in that order, with the child labels on top. Input handlers change Pressed through
 * setPressed, and an accepted click goes through click and trigger: parent first, then the signal,
 * then the action. boundInterface caches the lookup, and its callers treat null as a button
 * without an action. Textures and the sprite bank are held references, replaced through
 * replaceHeld and given up in the destructor.
 */
#include "hud/action_button.h"

#include "core/fast_random.h"
#include "core/process_values.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/held_reference.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_static_text.h"
#include "gui/widgets/qvgui_tint.h"
#include "hud/action_interface.h"

#include <IAttributes.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <optional>

namespace qvgui
{

using irr::core::recti;
using irr::video::ITexture;
using irr::video::SColor;
using irr::video::SColorf;

namespace
{

// Limit for the bottom edge that drawLabelsAndIcon works out when a button grows to fit its
// wrapped bottom text.
constexpr s32 kMaxAutoSizedBottom = 400;
constexpr NamedSlot kActionButtonSlots[] = {slotOf<toggleActiveStateC>(), slotOf<enableActiveStateC>(),
                                            slotOf<disableActiveStateC>()};

// The texture must not be null; storeImage checks before calling. The original size is used
// because source rectangles for draw2DImage are given in the pixels of the loaded image, not of a
// surface the driver may have resized.
recti WholeTexture(const ITexture* texture)
{
    const irr::core::dimension2du size = texture->getOriginalSize();
    return recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
}

// Tells a stored source rectangle from a missing or empty one. isValid comes first because two
// negative sides would multiply to a positive area, and the product is taken in 64 bits because
// 65536 by 65536 no longer fits in 32.
bool IsUsableRect(const recti& area)
{
    return area.isValid() && static_cast<long long>(area.getWidth()) * area.getHeight() >= 1;
}

// Shared by the key-down and key-up branches of onKeyInput, so a press begun with one of these
// keys can also be ended by it.
bool IsActivationKey(irr::EKEY_CODE key)
{
    return key == irr::KEY_RETURN || key == irr::KEY_SPACE;
}

// Gives the top left corner for something of the given size, which is not scaled to the area. A 32
// wide image in an area from 0 to 64 starts at 32 - 16 = 16; one larger than the area sticks out
// on both sides and relies on the caller's clip rectangle.
irr::core::position2di PlaceIn(const recti& area, const irr::core::dimension2di& size, bool topLeft)
{
    if (topLeft)
        return area.UpperLeftCorner;
    const irr::core::position2di centre = area.getCenter();
    return {centre.X - size.Width / 2, centre.Y - size.Height / 2};
}

} // namespace

// Gives the x positions of the lines between segments, one fewer than there are segments. With
// left 10, width 99 and 4 segments the lines fall at 10 + 25, 10 + 50 and 10 + 75, so 35, 60 and
// 85. For 0 or 1 segments the loop does not run, so nothing is divided by zero.
std::vector<s32> SegmentDividers(s32 barLeft, s32 barWidth, s32 segments)
{
    std::vector<s32> xs;
    for (s32 i = 1; i < segments; ++i)
        xs.push_back(barLeft + static_cast<s32>(static_cast<double>(i) * (barWidth + 1) / segments));
    return xs;
}

// Centres the bar across the button and puts its top at offset below the button's top edge. A 60
// wide bar on a 100 wide button at x 200 starts at 200 + 20 = 220. drawProgressBars and the icon
// layout in draw both use it, so the icon area matches the bars as painted.
recti ProgressBarRect(const recti& button, const irr::core::dimension2di& bar, s32 offset)
{
    const s32 left = button.UpperLeftCorner.X + (button.getWidth() - bar.Width) / 2;
    const s32 top = button.UpperLeftCorner.Y + offset;
    return recti(left, top, left + bar.Width, top + bar.Height);
}

// Averages the action's colour into the tint channel by channel, where a channel of 0 means no
// opinion and keeps the tint. Tint red 255 with colour red 100 gives 177, while colour red 0
// leaves 255. The alpha of the colour is ignored.
SColorf BlendIntoTint(const SColorf& tint, SColor color)
{
    const SColor base = tintColor(tint);
    auto blend = [](u32 tintChannel, u32 channel) { return channel == 0 ? tintChannel : (tintChannel + channel) / 2; };
    const SColor blended(base.getAlpha(), blend(base.getRed(), color.getRed()),
                         blend(base.getGreen(), color.getGreen()), blend(base.getBlue(), color.getBlue()));
    SColorf result(blended);
    // Puts back the exact alpha, which the trip through 8 bit channels would have rounded.
    result.a = tint.a;
    return result;
}

// Sets up dragging and dropping so that they also work over the child labels, then makes those
// labels. They start empty, hidden and without size; drawLabelsAndIcon fills, places and shows
// them once there is an action.
QVGUIActionButton::QVGUIActionButton(IElementEnvironment* environment, IGUIElement* parent,
                                     const recti& rectangle, bool noClip)
    : QVGUIElement(kActionButtonType, environment, parent, -1, rectangle)
{
    NoClip = noClip;
    // An index into the skin's fonts, cast to EGUI_DEFAULT_FONT in getActiveFont.
    Font = 1;
    setTrackMouseOverChildren(true);
    setDraggable(true);
    setDraggableUsingChild(true);
    setAcceptsDrop(true);
    setAcceptsDropOverChild(true);
    getBindingRegistry().AddSlots(kActionButtonSlots);

    // With another kind of environment the cast gives null and no labels are made, which is why
    // later code tests the label pointers before using them.
    Toolkit = dynamic_cast<QVGUIEnvironment*>(environment);
    if (QVGUIEnvironment* toolkit = Toolkit)
    {
        auto makeLabel = [&](s32 horizontal, s32 vertical)
        {
            QVGUIStaticText* label = toolkit->addCustomStaticText(L"", recti(0, 0, 0, 0), false, false, this);
            label->setTextAlignment(horizontal, vertical);
            // The labels cover parts of the button, so they let clicks through to it.
            label->setClickThrough(true);
            label->setVisible(false);
            return label;
        };
        TopLeft = makeLabel(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
        // The horizontal LOWERRIGHT aligns the text to the right edge; the label shares its
        // rectangle with TopLeft, and only the alignment keeps the two texts apart.
        TopRight = makeLabel(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_UPPERLEFT);
        Bottom = makeLabel(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
        Bottom->setAnimateText(true);
    }
    updateAbsolutePosition();
}

QVGUIActionButton::~QVGUIActionButton()
{
    // These two loops must name each texture member that a setter can hold, so a new image member
    // needs an entry here too, or its reference outlives the button.
    for (Image* image : {&Normal, &PressedImg, &Hover, &Disabled, &Active, &Tag, &ProgressEmpty, &ProgressFilled})
        replaceHeld(image->texture, static_cast<ITexture*>(nullptr));
    for (ITexture** texture : {&ActiveImageReady, &ProgressEmptyImage2, &ProgressFilledImage2})
        replaceHeld(*texture, static_cast<ITexture*>(nullptr));
    replaceHeld(SpriteBank, static_cast<QVGUISpriteBank*>(nullptr));
    // The tag's entry goes with the button, even when another button shares the tag.
    if (!ActionTag.empty())
        ActionRegistry::Get().Remove(ActionTag.c_str());
    // The registry keeps pointers to signals that are members of this object, so they must be
    // taken out before the members are destroyed. RegisteredName is the name used at registration,
    // which still finds the entries if IdName has changed since.
    BindingRegistry& registry = getBindingRegistry();
    for (auto [name, signal] : {std::pair<const char*, sigslot::signal0*>{"button_clicked", &button_clicked},
                                {"button_right_clicked", &button_right_clicked},
                                {"button_down", &button_down},
                                {"button_up", &button_up}})
        registry.RemoveSignal({RegisteredName, name}, signal);
}

// Returns the action to talk to now, or null when the tag finds none or the one found is no longer
// alive. The result is good for immediate use only; callers ask again for each event instead of
// keeping it.
IActionInterface* QVGUIActionButton::boundInterface() const
{
    // Looked up again only when the registry or the tag has changed since the last time.
    const ActionRegistry& registry = ActionRegistry::Get();
    // Two counters mark the cache as stale: the registry's generation, and TagChanges for this
    // button's own tag. A failed lookup is cached as well, so an unknown tag costs no search per
    // frame until one of the counters moves.
    if (Bound.generation != registry.Generation() || Bound.tagChanges != TagChanges)
        Bound = {registry.Find(ActionTag.c_str()), TagChanges, registry.Generation()};
    // Asked on each call and not cached, because an action can stop being alive without either
    // counter moving.
    return Bound.action && Bound.action->IsAlive() ? Bound.action : nullptr;
}

// --- images -----------------------------------------------------------------------------------------------

void QVGUIActionButton::storeImage(Image& image, ITexture* texture, const recti* sourceRect)
{
    // The rectangle is updated even when the texture is the same, so a call can change just the
    // part of the texture that is shown. A null texture without a rectangle leaves the old
    // rectangle, which does no harm since drawImage stops at a null texture.
    if (image.texture != texture)
        replaceHeld(image.texture, texture);
    if (sourceRect)
        image.rect = *sourceRect;
    else if (texture)
        image.rect = WholeTexture(texture);
}

void QVGUIActionButton::setImage(ITexture* image, const recti& sourceRect) { storeImage(Normal, image, &sourceRect); }
void QVGUIActionButton::setImage(ITexture* image) { storeImage(Normal, image, nullptr); }
void QVGUIActionButton::setPressedImage(ITexture* image, const recti& sourceRect)
{
    storeImage(PressedImg, image, &sourceRect);
}
void QVGUIActionButton::setPressedImage(ITexture* image) { storeImage(PressedImg, image, nullptr); }
void QVGUIActionButton::setDisabledImage(ITexture* image, const recti& sourceRect)
{
    storeImage(Disabled, image, &sourceRect);
}
void QVGUIActionButton::setDisabledImage(ITexture* image) { storeImage(Disabled, image, nullptr); }
void QVGUIActionButton::setHoverImage(ITexture* image, const recti& sourceRect) { storeImage(Hover, image, &sourceRect); }
void QVGUIActionButton::setHoverImage(ITexture* image) { storeImage(Hover, image, nullptr); }
void QVGUIActionButton::setActiveImage(ITexture* image, const recti& sourceRect)
{
    storeImage(Active, image, &sourceRect);
}
void QVGUIActionButton::setActiveImage(ITexture* image) { storeImage(Active, image, nullptr); }
// This image and the two second progress images have no rectangle of their own. Drawing uses the
// one stored with the matching first image, so both textures need the same layout.
void QVGUIActionButton::setActiveImageReady(ITexture* image) { replaceHeld(ActiveImageReady, image); }
void QVGUIActionButton::setTagImage(ITexture* image, const recti& sourceRect) { storeImage(Tag, image, &sourceRect); }
void QVGUIActionButton::setTagImage(ITexture* image) { storeImage(Tag, image, nullptr); }
void QVGUIActionButton::setProgressEmptyImage(ITexture* image, const recti& sourceRect)
{
    storeImage(ProgressEmpty, image, &sourceRect);
}
void QVGUIActionButton::setProgressEmptyImage(ITexture* image) { storeImage(ProgressEmpty, image, nullptr); }
void QVGUIActionButton::setProgressFilledImage(ITexture* image, const recti& sourceRect)
{
    storeImage(ProgressFilled, image, &sourceRect);
}
void QVGUIActionButton::setProgressFilledImage(ITexture* image) { storeImage(ProgressFilled, image, nullptr); }
void QVGUIActionButton::setProgressEmptyImage2(ITexture* image) { replaceHeld(ProgressEmptyImage2, image); }
void QVGUIActionButton::setProgressFilledImage2(ITexture* image) { replaceHeld(ProgressFilledImage2, image); }

void QVGUIActionButton::setSpriteBank(QVGUISpriteBank* bank) { replaceHeld(SpriteBank, bank); }

// A state outside the array is ignored. draw reads entry 1 while the button is pressed and entry 0
// otherwise.
void QVGUIActionButton::setSprite(s32 state, s32 index, SColor color, bool loop)
{
    if (state < 0 || state >= static_cast<s32>(std::size(Sprites)))
        return;
    // Without a sprite bank the arguments are dropped and the entry goes back to its default, so
    // setSpriteBank has to be called before this.
    Sprites[state] = SpriteBank ? Sprite{index, color, loop} : Sprite{};
}

// Returns null when there is no image skin, and the caption is then not drawn.
irr::gui::IGUIFont* QVGUIActionButton::getActiveFont() const
{
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    return skin ? skin->getFont(static_cast<irr::gui::EGUI_DEFAULT_FONT>(Font)) : nullptr;
}

// --- state and input --------------------------------------------------------------------------------------

bool QVGUIActionButton::toggleActiveState()
{
    // Flips only the button's own flag. draw starts from it but takes the action's isActive
    // instead whenever an action is bound.
    LocalActive = !LocalActive;
    return LocalActive;
}

// The one place that emits button_down and button_up. Repeating the current state does nothing, so
// held keys and overlapping release paths emit one signal per real change.
void QVGUIActionButton::setPressed(bool pressed)
{
    if (pressed == Pressed)
        return;
    // Stamped on presses and releases alike, since draw passes it to the sprite as the start time
    // of its animation. The new state is stored before the signals go out, so slots already see
    // it.
    PressTime = static_cast<irr::u64>(GameClock);
    Pressed = pressed;
    if (Pressed)
        button_down.emit();
    else
        button_up.emit();
}

// Runs the click without telling the parent. The action is looked up after the signal, so a slot
// that changes the tag or the registry decides which action is activated.
void QVGUIActionButton::trigger()
{
    button_clicked.emit();
    if (IActionInterface* action = boundInterface())
        action->activate();
}

void QVGUIActionButton::click()
{
    notifyParent(irr::gui::EGET_BUTTON_CLICKED);
    trigger();
}

bool QVGUIActionButton::OnEvent(const irr::SEvent& event)
{
    return dispatchInput(event);
}

// Returning true means the event is used up. Whether the pointer is inside is judged by the
// clipped rectangle, so a part hidden by a parent does not count as the button.
bool QVGUIActionButton::onMouseInput(const irr::SEvent::SMouseInput& mouse)
{
    const bool inside = AbsoluteClippingRect.isPointInside(irr::core::position2di(mouse.X, mouse.Y));
    switch (mouse.Event)
    {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        // A press elsewhere while this button has the focus gives the focus up and reports the
        // event as unused, so that it can still be handled elsewhere.
        if (Services->hasFocus(this) && !inside)
        {
            Services->removeFocus(this);
            return false;
        }
        // A push button does not change on the press; it toggles on the release below.
        if (!IsPushButton)
            setPressed(true);
        Services->setFocus(this);
        return true;
    case irr::EMIE_LMOUSE_DOUBLE_CLICK:
        return true;
    case irr::EMIE_LMOUSE_LEFT_UP:
    {
        // Must be read before removeFocus: losing the focus makes onGuiInput release a normal
        // button, and the test for a click below would then find it already up.
        const bool wasPressed = Pressed;
        Services->removeFocus(this);
        if (!inside)
        {
            // Letting go outside cancels a normal button without a click, while a push button
            // keeps its state.
            if (!IsPushButton)
                setPressed(false);
            return true;
        }
        if (IsPushButton)
        {
            setPressed(!wasPressed);
            notifyParent(EGET_BUTTON_TOGGLED);
        }
        else
        {
            setPressed(false);
        }
        // A normal button clicks only if it was still down at the release and has a parent.
        // Leaving the button clears Pressed, so press, drag away, come back and release gives no
        // click. A push button clicks when its toggle took hold, which a slot or the parent could
        // have undone in between.
        const bool clicked = IsPushButton ? Pressed != wasPressed : wasPressed && Parent;
        if (clicked)
            click();
        return true;
    }
    // The secondary action runs on the press, not on the release, and needs both a parent and the
    // pointer inside. The parent is not notified of it.
    case irr::EMIE_RMOUSE_PRESSED_DOWN:
        Services->removeFocus(this);
        if (!Parent || !inside)
            return false;
        button_right_clicked.emit();
        if (IActionInterface* action = boundInterface())
            action->activateSecondary();
        return true;
    default:
        return false;
    }
}

// The press goes down with the key and the click comes when the key is let go. While a key is
// held, repeated key-downs change nothing on a normal button because setPressed ignores an
// unchanged state.
bool QVGUIActionButton::onKeyInput(const irr::SEvent::SKeyInput& key)
{
    if (key.PressedDown)
    {
        if (IsActivationKey(key.Key))
        {
            if (IsPushButton)
            {
                setPressed(!Pressed);
                notifyParent(EGET_BUTTON_TOGGLED);
            }
            else
            {
                setPressed(true);
            }
            return true;
        }
        // Escape takes back a press that has not become a click: with Pressed cleared, the later
        // release of the activation key finds nothing to click.
        if (key.Key == irr::KEY_ESCAPE && Pressed && !IsPushButton)
        {
            setPressed(false);
            return true;
        }
        return false;
    }
    if (IsActivationKey(key.Key) && Pressed)
    {
        // Released before the click, so button_up is emitted before button_clicked, the same order
        // as with the mouse.
        if (!IsPushButton)
            setPressed(false);
        if (Parent)
            click();
        return true;
    }
    return false;
}

bool QVGUIActionButton::onGuiInput(const irr::SEvent::SGUIEvent& gui)
{
    // Events of child elements can arrive here as well, so focus, hover and pause calls go to the
    // action only when the button itself is the caller. Dragging and dropping skip this test
    // because they also work through the labels.
    const bool aboutThis = gui.Caller == this;
    switch (gui.EventType)
    {
    case irr::gui::EGET_ELEMENT_FOCUS_LOST:
        if (aboutThis && !IsPushButton)
            setPressed(false);
        break;
    case irr::gui::EGET_ELEMENT_HOVERED:
        if (aboutThis)
            if (IActionInterface* action = boundInterface())
                action->onHoverEnter();
        break;
    case irr::gui::EGET_ELEMENT_LEFT:
        // Silently: leaving the button is no release.
        Pressed = false;
        if (aboutThis)
            if (IActionInterface* action = boundInterface())
                action->onHoverLeave();
        break;
    case EGET_ELEMENT_MOUSE_PAUSED:
        if (aboutThis)
            if (IActionInterface* action = boundInterface())
                action->onMousePaused();
        break;
    case EGET_ELEMENT_MOUSE_UNPAUSED:
        if (aboutThis)
            if (IActionInterface* action = boundInterface())
                action->onMouseUnpaused();
        break;
    case EGET_ELEMENT_DRAGGED:
        if (IActionInterface* action = boundInterface())
            action->onDragStart(this);
        break;
    case EGET_ELEMENT_DROPPED:
        if (IActionInterface* action = boundInterface())
            action->onDrop(this, gui.Element);
        break;
    default:
        break;
    }
    // The element's own handling emits the element signals.
    return false;
}

// --- drawing ----------------------------------------------------------------------------------------------

void QVGUIActionButton::drawImage(const Image& image, const recti& area, const SColorf& tint) const
{
    if (!image.texture)
        return;
    const irr::core::dimension2di size(image.rect.getWidth(), image.rect.getHeight());
    // The image is drawn at the size of its source rectangle and never stretched. It sits in the
    // middle of the area, or in the top left corner with AlignImageTopLeft, and what lies outside
    // the clip rectangle is cut off.
    const irr::core::position2di at = PlaceIn(area, size, AlignImageTopLeft);
    const SColor colour = tintColor(tint);
    const SColor corners[4] = {colour, colour, colour, colour};
    Services->getEngineEnvironment()->getVideoDriver()->draw2DImage(
        image.texture, recti(at, size), image.rect, &AbsoluteClippingRect, corners, UseAlphaChannel);
}

// Copies the action's tool tip into the element at intervals instead of each frame. An empty text
// or a null image leaves the earlier one in place, so an action cannot clear a tool tip by
// answering with nothing.
void QVGUIActionButton::refreshToolTipFrom(IActionInterface* action)
{
    const irr::u64 now = static_cast<irr::u64>(GameClock);
    if (now <= NextToolTipRefresh)
        return;
    // The next refresh is due a little over 100 ticks of the game clock later, plus a random part
    // that spreads the refreshes of many buttons over different frames.
    NextToolTipRefresh = now + 100 + static_cast<irr::u64>(FastRandomNext() % 100);
    if (ITexture* image = action->getToolTipImage())
        setToolTipImage(image);
    const irr::core::stringw body = action->getToolTipBody();
    if (!body.empty())
        setToolTipBodyText(body);
    const irr::core::stringw text = action->getToolTipText();
    if (!text.empty())
        setToolTipText(text);
}

// Fills the labels from the action and draws its icon. iconArea goes both ways: it comes in as the
// room left by the progress bars, is cut above the bottom text here, and draw then hands it to the
// action's drawExtra. That cut has to stay ahead of the early return for a missing icon.
void QVGUIActionButton::drawLabelsAndIcon(IActionInterface* action, recti& iconArea, irr::gui::IGUISkin* skin)
{
    const recti& r = AbsoluteRect;
    irr::gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
    // The line height is measured again only when the skin's font is another one.
    if (font != LineHeightFont)
    {
        // Only the pointer is compared, so measuring text is skipped on frames with the same font.
        // Without a font the height is 0.
        LineHeightFont = font;
        LineHeight = font ? static_cast<s32>(font->getDimension(L"A").Height) : 0;
    }
    const s32 h = LineHeight;
    const s32 W = r.getWidth();
    const s32 H = r.getHeight();

    // The icon: a sprite of a named bank, else the interface's texture.
    QVGUISpriteBank* bank = nullptr;
    s32 spriteIndex = action->getIconSpriteIndex();
    if (spriteIndex >= 0)
    {
        const char* bankName = action->getIconSpriteBankName();
        bank = Toolkit && bankName ? Toolkit->getToolkitSpriteBank(bankName) : nullptr;
        // An unknown bank drops the sprite, and the icon falls back to the action's texture.
        if (!bank)
            spriteIndex = -1;
    }
    ITexture* iconTexture = action->getIconTexture();
    irr::core::dimension2di iconSize(0, 0);
    if (bank && spriteIndex < static_cast<s32>(bank->getSprites().size()))
    {
        const QVGUISprite& sprite = bank->getSprites()[static_cast<u32>(spriteIndex)];
        // Both the frame list and the rectangle number are checked before use; if either fails,
        // the size stays 0 by 0 and the sprite is drawn from the centre itself.
        if (!sprite.frames.empty() && sprite.frames[0].rectNumber < bank->getPositions().size())
        {
            const recti& source = bank->getPositions()[sprite.frames[0].rectNumber];
            iconSize = {source.getWidth(), source.getHeight()};
        }
    }
    else if (iconTexture)
    {
        iconSize = {static_cast<s32>(iconTexture->getOriginalSize().Width),
                    static_cast<s32>(iconTexture->getOriginalSize().Height)};
    }

    // The labels.
    const SColor white(255, 255, 255, 255);
    // The three labels are made together in the constructor, so testing one answers for the
    // others.
    if (TopLeft)
    {
        // A tint is set only on a change: setting one walks the label's children.
        auto tintLabel = [this](QVGUIStaticText* label, const SColorf& tint)
        {
            // What setTint would make of it (a label inheriting the tint takes this button's times its own).
            SColorf wanted = tint;
            if (label->getInheritTint())
                wanted = SColorf(Tint.r * tint.r, Tint.g * tint.g, Tint.b * tint.b, Tint.a * tint.a);
            const SColorf& now = label->getTint();
            if (now.r != wanted.r || now.g != wanted.g || now.b != wanted.b || now.a != wanted.a)
                label->setTint(tint);
        };
        // Alpha is forced to 255 here, so an override colour that is partly transparent still
        // gives a solid left text, while the right text uses the colour with its own alpha.
        tintLabel(TopLeft, UseOverrideTextColor ? SColorf(SColor(255, OverrideTextColor.getRed(),
                                                                 OverrideTextColor.getGreen(),
                                                                 OverrideTextColor.getBlue()))
                                                : SColorf(white));
        TopRight->setOverrideColor(UseOverrideTextColor ? OverrideTextColor : SColor(128, 255, 255, 255));
        tintLabel(Bottom, SColorf(skin ? skin->getColor(irr::gui::EGDC_BUTTON_TEXT) : white));
        // Set only on a change: each change lays the label out again.
        auto place = [](QVGUIStaticText* label, const recti& area, const irr::core::stringw& text)
        {
            if (label->getRelativePosition() != area)
                label->setRelativePosition(area);
            if (text != label->getText())
                label->setText(text);
            if (!label->isVisible())
                label->setVisible(true);
        };
        // On a 64 by 64 button with a line height of 16, the top labels span x 5 to 59 and y 2 to
        // 18, and the bottom label spans y 40 to 56, 8 pixels above the lower edge.
        place(TopLeft, recti(5, 2, W - 5, h + 2), action->getTopLeftText());
        place(TopRight, recti(5, 2, W - 5, h + 2), action->getTopRightText());
        place(Bottom, HasBottomTextRectOverride ? BottomTextRectOverride : recti(5, H - h - 8, W - 5, H - 8),
              action->getBottomText());
    }
    refreshToolTipFrom(action);

    // With an override rectangle the bottom text wraps and the button's height follows it. A label
    // starting at y 10 with 50 pixels of text ends at 60, and the button is resized to be 60 high.
    if (Bottom && HasBottomTextRectOverride)
    {
        Bottom->setAnimateText(false);
        Bottom->setWordWrap(true);
        Bottom->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
        const recti label = Bottom->getRelativePosition();
        const s32 t = label.UpperLeftCorner.Y;
        const s32 th = Bottom->getTextHeight();
        recti own = getRelativePosition();
        const s32 bottom = t + th >= kMaxAutoSizedBottom ? kMaxAutoSizedBottom : t + th;
        own.LowerRightCorner.Y = t + th >= kMaxAutoSizedBottom ? kMaxAutoSizedBottom : own.UpperLeftCorner.Y + bottom;
        setRelativePosition(own);
        Bottom->setRelativePosition(recti(label.UpperLeftCorner.X, t, label.LowerRightCorner.X, bottom));
    }
    // Ends the icon area three quarters of a line above the label's lower edge. With a label
    // bottom of 56 and a line height of 16 that is 56 - 12 = 44 below the button's top. The
    // minimum keeps a tighter limit already set by the progress bars.
    if (Bottom && Bottom->getText()[0] != 0)
        iconArea.LowerRightCorner.Y = std::min(iconArea.LowerRightCorner.Y,
                                               r.UpperLeftCorner.Y + Bottom->getRelativePosition().LowerRightCorner.Y -
                                                   3 * h / 4);

    // The icon itself.
    if (spriteIndex < 0 && !iconTexture)
        return;
    // Without a pressed image the icon shows the press itself, by going half transparent.
    const SColor colour(Pressed && !PressedImg.texture ? 128 : 255, 255, 255, 255);
    if (spriteIndex >= 0 && bank)
    {
        // The sprite is centred whatever AlignImageTopLeft says; only a texture icon follows that
        // flag. The centring is done here because the last argument tells the sprite bank not to.
        const irr::core::position2di centre = iconArea.getCenter();
        bank->draw2DSprite(static_cast<irr::u32>(spriteIndex),
                           {centre.X - iconSize.Width / 2, centre.Y - iconSize.Height / 2}, &AbsoluteClippingRect,
                           colour, 0, 0, false, false);
    }
    else
    {
        const irr::core::position2di at = PlaceIn(iconArea, iconSize, AlignImageTopLeft);
        Services->getEngineEnvironment()->getVideoDriver()->draw2DImage(
            iconTexture, at, recti(0, 0, iconSize.Width, iconSize.Height), &AbsoluteClippingRect, colour,
            UseAlphaChannel);
    }
}

// Draws nothing without an action or without both first images. The second bar may lack images of
// its own and then borrows the first bar's, but it uses the first bar's source rectangles either
// way.
void QVGUIActionButton::drawProgressBars(IActionInterface* action, s32 segments)
{
    if (!action || !ProgressEmpty.texture || !ProgressFilled.texture)
        return;
    irr::video::IVideoDriver* driver = Services->getEngineEnvironment()->getVideoDriver();
    const irr::core::dimension2di size(ProgressFilled.rect.getWidth(), ProgressFilled.rect.getHeight());
    auto drawBar = [&](const recti& bar, ITexture* empty, ITexture* filled, const SColorf& tint, f32 fraction)
    {
        const SColor colour = tintColor(tint);
        driver->draw2DImage(empty, bar.UpperLeftCorner, ProgressEmpty.rect, &AbsoluteClippingRect, colour, true);
        recti source = ProgressFilled.rect;
        // Shortens the source instead of squeezing the picture, so the filled image is uncovered
        // from the left. An 80 pixel wide source at a fraction of 0.25 shows its first 20 pixels
        // over the full empty bar.
        source.LowerRightCorner.X =
            source.UpperLeftCorner.X + static_cast<s32>(static_cast<f32>(source.getWidth()) * fraction);
        driver->draw2DImage(filled, bar.UpperLeftCorner, source, &AbsoluteClippingRect, colour, true);
    };
    const recti bar1 = ProgressBarRect(AbsoluteRect, size, ProgressBarOffset);
    // A negative progress means no bar, while 0 draws an empty one. The segment lines belong to
    // this first bar only.
    if (Progress >= 0.f)
    {
        drawBar(bar1, ProgressEmpty.texture, ProgressFilled.texture, ProgressTint, Progress);
        for (const s32 x : SegmentDividers(bar1.UpperLeftCorner.X, bar1.getWidth(), segments))
            driver->draw2DLine({x, bar1.UpperLeftCorner.Y}, {x, bar1.LowerRightCorner.Y}, SColor(255, 0, 0, 0));
    }
    if (DrawSecondProgressBar && Progress2 >= 0.f)
        drawBar(ProgressBarRect(AbsoluteRect, size, ProgressBarOffset2),
                ProgressEmptyImage2 ? ProgressEmptyImage2 : ProgressEmpty.texture,
                ProgressFilledImage2 ? ProgressFilledImage2 : ProgressFilled.texture, ProgressTint2, Progress2);
}

void QVGUIActionButton::draw()
{
    if (!IsVisible)
        return;
    // Step 1.1: what the interface says this frame. Its questions are asked in one scope, which closes
    // before the interface draws.
    std::optional<ActionQueryScope> queries(std::in_place);
    IActionInterface* action = boundInterface();
    // The values for a button without an action; with one bound, the block below replaces them.
    bool active = LocalActive;
    bool ready = true;
    s32 segments = 0;
    SColorf tint = Tint;
    if (action)
    {
        Progress = action->getProgress();
        Progress2 = action->getProgress2();
        ready = action->isReady();
        segments = action->getSegmentCount();
        // The action decides on each frame whether the button is enabled, so a value set from
        // elsewhere lasts only until the next draw. This has to come before the image is chosen
        // below.
        setEnabled(action->isEnabled());
        active = action->isActive();
        SColor colour;
        if (action->getTintColor(colour))
            tint = BlendIntoTint(tint, colour);
    }

    // Step 1.2: the pane, one image and the state's sprite.
    const recti& r = AbsoluteRect;
    auto* skin = Services->getToolkitSkinOfType(kImageSkinType);
    if (DrawBorder && skin)
    {
        if (Pressed)
            skin->draw3DButtonPanePressed(this, r, &AbsoluteClippingRect, tint);
        else
            skin->draw3DButtonPaneStandard(this, r, &AbsoluteClippingRect, tint);
    }
    // One image is chosen, in the order disabled, pressed, active, normal. A disabled button
    // without a disabled image goes on to the next tests, and a pressed one without a pressed
    // image shows the normal image. The ready image needs the active one to be set, as it is drawn
    // with that one's rectangle.
    const bool disabled = !isEnabled() && Disabled.texture;
    if (disabled)
        drawImage(Disabled, r, tint);
    else if (Pressed)
        drawImage(PressedImg.texture ? PressedImg : Normal, r, tint);
    else if (active && Active.texture)
        drawImage(Image{ready && ActiveImageReady ? ActiveImageReady : Active.texture, Active.rect}, r, tint);
    else
        drawImage(Normal, r, tint);
    const Sprite& sprite = Sprites[Pressed ? 1 : 0];
    if (SpriteBank && sprite.index != -1)
        SpriteBank->draw2DSprite(static_cast<irr::u32>(sprite.index), r.getCenter(), &AbsoluteClippingRect,
                                 applyTint(sprite.color, tint), static_cast<irr::u32>(PressTime),
                                 static_cast<irr::u32>(GameClock), sprite.loop, true);

    // Steps 1.3 to 1.5: labels and icon.
    recti iconArea = r;
    if (action)
    {
        // Keeps the icon between the two bars. With bars 6 pixels high at offsets 10 and 50, the
        // icon gets y 16 to 50 below the button's top.
        if (DrawSecondProgressBar && ProgressFilled.texture)
        {
            const irr::core::dimension2di size(ProgressFilled.rect.getWidth(), ProgressFilled.rect.getHeight());
            const recti bar1 = ProgressBarRect(r, size, ProgressBarOffset);
            const recti bar2 = ProgressBarRect(r, size, ProgressBarOffset2);
            // Either offset may be the smaller one, so the bars are sorted by their top edge.
            // Comparing addresses then picks the other bar, which works because upper is a
            // reference and not a copy.
            const recti& upper = bar1.UpperLeftCorner.Y <= bar2.UpperLeftCorner.Y ? bar1 : bar2;
            const recti& lower = &upper == &bar1 ? bar2 : bar1;
            iconArea.clipAgainst(recti(std::min(bar1.UpperLeftCorner.X, bar2.UpperLeftCorner.X),
                                       upper.LowerRightCorner.Y,
                                       std::max(bar1.LowerRightCorner.X, bar2.LowerRightCorner.X),
                                       lower.UpperLeftCorner.Y));
        }
        // The toolkit's skin is the environment's when there is one.
        drawLabelsAndIcon(action, iconArea, skin ? skin : Services->getSkinOfType(kImageSkinType));
        // Closes the query scope before drawExtra, which also gets a clip rectangle one pixel
        // smaller on each side, so that its drawing stays off the button's edge.
        queries.reset();
        recti clip = AbsoluteClippingRect;
        clip.UpperLeftCorner += irr::core::position2di(1, 1);
        clip.LowerRightCorner -= irr::core::position2di(1, 1);
        action->drawExtra(Services->getEngineEnvironment()->getVideoDriver(), iconArea, clip);
    }
    else
    {
        queries.reset();
        // The labels may still hold text from an action that has since gone, so they are hidden.
        // The tag image is drawn only in this case, in place of the action's icon.
        for (QVGUIStaticText* label : {TopLeft, TopRight, Bottom})
            if (label)
                label->setVisible(false);
        if (Tag.texture)
            drawImage(Tag, iconArea, SColorf(Pressed && !PressedImg.texture ? SColor(128, 255, 255, 255)
                                                                             : SColor(255, 255, 255, 255)));
    }

    // Step 1.6: hover image and progress bars.
    if (Hover.texture && (ForcedHover || Hovered || Services->getHovered() == this))
        drawImage(Hover, r, HoverTint);
    drawProgressBars(action, segments);

    // Step 1.7: the caption.
    irr::gui::IGUIFont* font = Text.empty() || !skin ? nullptr : getActiveFont();
    if (font)
    {
        recti caption = r;
        // The caption moves down by 2 pixels to follow the pressed pane.
        if (Pressed)
            caption += irr::core::position2di(0, 2);
        const SColor colour = UseOverrideTextColor ? OverrideTextColor
                                                   : skin->getColor(isEnabled() ? irr::gui::EGDC_BUTTON_TEXT
                                                                                : irr::gui::EGDC_GRAY_TEXT);
        font->draw(Text, caption, applyTint(colour, tint), true, true, &AbsoluteClippingRect);
    }
    // Draws the visible children, so the labels come out above everything painted so far.
    IGUIElement::draw();
}

// --- signals and attributes -------------------------------------------------------------------------------

void QVGUIActionButton::registerSignals()
{
    // A button without a name has nothing to be found by and leaves the signals out of the
    // registry, but the base class still gets its turn.
    if (!IdName.empty())
    {
        BindingRegistry& registry = getBindingRegistry();
        const std::string name = IdName.c_str();
        // Kept for the destructor, which needs the name that was used here.
        RegisteredName = name;
        registry.AddSignal({name, "button_clicked"}, &button_clicked);
        registry.AddSignal({name, "button_right_clicked"}, &button_right_clicked);
        registry.AddSignal({name, "button_down"}, &button_down);
        registry.AddSignal({name, "button_up"}, &button_up);
    }
    QVGUIElement::registerSignals();
}

void QVGUIActionButton::unregisterSignals()
{
    BindingRegistry& registry = getBindingRegistry();
    const std::string name = IdName.c_str();
    registry.RemoveSignal({name, "button_clicked"}, &button_clicked);
    registry.RemoveSignal({name, "button_right_clicked"}, &button_right_clicked);
    registry.RemoveSignal({name, "button_down"}, &button_down);
    registry.RemoveSignal({name, "button_up"}, &button_up);
    QVGUIElement::unregisterSignals();
}

void QVGUIActionButton::serializeAttributes(irr::io::IAttributes* out,
                                            irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIElement::serializeAttributes(out, options);
    out->addBool("PushButton", IsPushButton);
    // On a normal button the pressed state lasts only as long as the press, so it is saved for
    // push buttons alone.
    if (IsPushButton)
        out->addBool("Pressed", Pressed);
    auto image = [&](const char* name, const Image& value)
    {
        out->addTexture(name, value.texture);
        out->addRect((std::string(name) + "Rect").c_str(), value.rect);
    };
    image("Image", Normal);
    image("PressedImage", PressedImg);
    image("DisabledImage", Disabled);
    // Written by hand to put the ready image in between, but under the names that readImage
    // expects, the image name and the same name with Rect added.
    out->addTexture("ActiveImage", Active.texture);
    out->addTexture("ActiveImageReady", ActiveImageReady);
    out->addRect("ActiveImageRect", Active.rect);
    image("HoverImage", Hover);
    image("TagImage", Tag);
    image("ProgressEmptyImage", ProgressEmpty);
    image("ProgressFilledImage", ProgressFilled);
    out->addTexture("ProgressEmptyImage2", ProgressEmptyImage2);
    out->addTexture("ProgressFilledImage2", ProgressFilledImage2);
    out->addBool("AlignImageTopLeft", AlignImageTopLeft);
    out->addColorf("ProgressTint", ProgressTint);
    out->addColorf("ProgressTint2", ProgressTint2);
    out->addBool("DrawSecondProgressBar", DrawSecondProgressBar);
    out->addString("ActionTag", ActionTag.c_str());
    out->addBool("Border", DrawBorder);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
    out->addBool("EnabledOverrideTextColor", UseOverrideTextColor);
    out->addColor("OverrideTextColor", OverrideTextColor);
    out->addInt("ProgressBarOffset", ProgressBarOffset);
    out->addInt("ProgressBarOffset2", ProgressBarOffset2);
    // Left out when unset, because on reading the mere presence of this attribute turns the
    // override on.
    if (HasBottomTextRectOverride)
        out->addRect("BottomTextRectOverride", BottomTextRectOverride);
    out->addInt("MousePauseTime", static_cast<s32>(getMousePauseTime()));
    out->addInt("MousePauseSize", getMousePauseSize());
}

void QVGUIActionButton::deserializeAttributes(irr::io::IAttributes* in,
                                              irr::io::SAttributeReadWriteOptions* options)
{
    QVGUIElement::deserializeAttributes(in, options);
    IsPushButton = in->getAttributeAsBool("PushButton");
    // Set directly and not through setPressed, so loading emits no button_down or button_up.
    Pressed = IsPushButton && in->getAttributeAsBool("Pressed");
    // Reads a texture and its rectangle. A missing texture clears the image, and a missing
    // rectangle reads as 0 by 0, fails IsUsableRect and makes storeImage take the whole texture.
    auto readImage = [&](const char* name, Image& image)
    {
        const recti area = in->getAttributeAsRect((std::string(name) + "Rect").c_str());
        ITexture* texture = in->existsAttribute(name) ? in->getAttributeAsTexture(name) : nullptr;
        storeImage(image, texture, IsUsableRect(area) ? &area : nullptr);
    };
    readImage("Image", Normal);
    readImage("PressedImage", PressedImg);
    readImage("DisabledImage", Disabled);
    readImage("ActiveImage", Active);
    setActiveImageReady(in->existsAttribute("ActiveImageReady") ? in->getAttributeAsTexture("ActiveImageReady")
                                                                 : nullptr);
    readImage("HoverImage", Hover);
    readImage("TagImage", Tag);
    readImage("ProgressEmptyImage", ProgressEmpty);
    readImage("ProgressFilledImage", ProgressFilled);
    // From the second progress images on, several attributes are read only if present and
    // otherwise keep their current value, unlike the images above, which are cleared when absent.
    if (in->existsAttribute("ProgressEmptyImage2"))
        setProgressEmptyImage2(in->getAttributeAsTexture("ProgressEmptyImage2"));
    if (in->existsAttribute("ProgressFilledImage2"))
        setProgressFilledImage2(in->getAttributeAsTexture("ProgressFilledImage2"));
    // These flags are read without a test for presence, so one that is missing becomes false.
    AlignImageTopLeft = in->getAttributeAsBool("AlignImageTopLeft");
    DrawBorder = in->getAttributeAsBool("Border");
    UseAlphaChannel = in->getAttributeAsBool("UseAlphaChannel");
    UseOverrideTextColor = in->getAttributeAsBool("EnabledOverrideTextColor");
    OverrideTextColor = in->getAttributeAsColor("OverrideTextColor");
    setActionTag(in->getAttributeAsString("ActionTag"));
    if (in->existsAttribute("HoverTint"))
        HoverTint = in->getAttributeAsColorf("HoverTint");
    if (in->existsAttribute("ProgressTint"))
        ProgressTint = in->getAttributeAsColorf("ProgressTint");
    if (in->existsAttribute("ProgressTint2"))
        ProgressTint2 = in->getAttributeAsColorf("ProgressTint2");
    if (in->existsAttribute("DrawSecondProgressBar"))
        DrawSecondProgressBar = in->getAttributeAsBool("DrawSecondProgressBar");
    if (in->existsAttribute("ProgressBarOffset"))
        ProgressBarOffset = in->getAttributeAsInt("ProgressBarOffset");
    if (in->existsAttribute("ProgressBarOffset2"))
        ProgressBarOffset2 = in->getAttributeAsInt("ProgressBarOffset2");
    if (in->existsAttribute("BottomTextRectOverride"))
    {
        BottomTextRectOverride = in->getAttributeAsRect("BottomTextRectOverride");
        HasBottomTextRectOverride = true;
    }
    if (in->existsAttribute("MousePauseTime"))
        setMousePauseTime(static_cast<u32>(in->getAttributeAsInt("MousePauseTime")));
    if (in->existsAttribute("MousePauseSize"))
        setMousePauseSize(in->getAttributeAsInt("MousePauseSize"));
    // Comes last so that the layout is worked out from the loaded values.
    updateAbsolutePosition();
}

} // namespace qvgui
