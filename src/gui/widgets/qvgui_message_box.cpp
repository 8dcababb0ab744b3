/*
 * Builds a window around a message, an optional icon and up to four answer buttons, and reports
 * the answer to the parent. The constructor, setCustomSize and deserializeAttributes store their
 * input and then call refreshControls, which measures the content, sizes and centres the box, and
 * creates, moves or removes the children. Input enters through OnEvent, which matches clicked
 * buttons itself and hands keys to onKey; both finish in answer, which notifies the parent and
 * removes the box. A key answers in two steps joined by Pressed: going down it pushes a button in,
 * coming up it answers.
 */
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_modal_screen.h"

#include "services/message_box.h"
#include "gui/toolkit/held_reference.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_static_text.h"
#include "gui/widgets/pictures/qvgui_image.h"

#include <IAttributes.h>
#include <IGUISkin.h>
#include <ITexture.h>

#include <algorithm>

namespace qvgui
{

using irr::core::rect;

namespace
{

// A second Return key some keyboards send; it confirms like Return.
constexpr irr::EKEY_CODE kSecondReturnKey = static_cast<irr::EKEY_CODE>(169);
constexpr s32 kErrorBoxWindowFlags = EQVWF_TITLE_BAR;

bool isReturn(irr::EKEY_CODE key)
{
    return key == irr::KEY_RETURN || key == kSecondReturnKey;
}

// The held reference keeps the element alive through remove(); the drop after it may be the last
// one, so the pointer is cleared at once. Null is accepted and does nothing.
void dropAndRemove(IGUIElement*& element)
{
    if (!element)
        return;
    element->remove();
    element->drop();
    element = nullptr;
}

} // namespace

QVGUIMessageBox::QVGUIMessageBox(QVGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text,
                                 s32 buttonFlags, IGUIElement* parent, s32 id, const rect<s32>& rectangle,
                                 irr::video::ITexture* icon, s32 windowFlags)
    : QVGUIWindow(environment, parent, id, rectangle, windowFlags, kMessageBoxType), Toolkit(environment),
      ButtonFlags(buttonFlags), MessageText(text ? text : L"")
{
    Toolkit->setFocus(nullptr);
    // The window keeps its references on them; they go with the box.
    getMaximizeButton()->remove();
    getMinimizeButton()->remove();
    setText(caption ? caption : L"");
    // The box must hold the focus before refreshControls runs, because that method passes the
    // focus on to a button only when the box itself has it. The icon also has to be stored first,
    // since the layout measures it.
    Toolkit->setFocus(this);
    replaceHeld(IconTexture, icon);
    refreshControls();
}

// Releases the references taken with grab() when the children were created. Children that were not
// asked for are null and are skipped.
QVGUIMessageBox::~QVGUIMessageBox()
{
    for (IGUIElement* element : std::initializer_list<IGUIElement*>{MessageTextElement, OkButton,
                                                                    CancelButton, YesButton, NoButton, Icon})
        if (element)
            element->drop();
    if (IconTexture)
        IconTexture->drop();
}

// Does nothing without an OK button. The next refreshControls puts the skin's caption back, so a
// custom text has to be set after it.
void QVGUIMessageBox::setOkText(const stringw& text)
{
    if (OkButton)
        OkButton->setText(text);
}

void QVGUIMessageBox::setCancelText(const stringw& text)
{
    if (CancelButton)
        CancelButton->setText(text);
}

void QVGUIMessageBox::setCustomSize(bool use, s32 width, s32 height)
{
    UseCustomSize = use;
    CustomWidth = width;
    CustomHeight = height;
    refreshControls();
}

// --- layout -----------------------------------------------------------------------------------------------

void QVGUIMessageBox::placeButton(IQVGUIButton*& button, s32 flag, const char* name,
                                  irr::gui::EGUI_DEFAULT_TEXT caption, rect<s32>& area, s32 step)
{
    if (!(ButtonFlags & flag))
    {
        // A reference to a button pointer cannot bind to IGUIElement*&, so a copy is passed; that
        // clears only the copy, and the member has to be cleared separately or the destructor
        // would drop the button again.
        IGUIElement* element = button;
        dropAndRemove(element);
        button = nullptr;
        return;
    }
    if (!button)
    {
        button = Toolkit->addCustomButton(area, this, -1, L"", L"");
        button->setIdName(name);
        button->setSubElement(true);
        button->grab();
    }
    else
    {
        button->setRelativePosition(area);
    }
    if (irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType))
        button->setText(skin->getDefaultText(caption));
    // The area moves on only for a button that exists, so the row has no holes: with Yes and No
    // alone, Yes takes the first place.
    area += irr::core::position2di(step, 0);
}

// Safe to repeat: existing children are moved and missing ones created. Without a skin there are
// no sizes to work from, and everything stays as it was.
void QVGUIMessageBox::refreshControls()
{
    irr::gui::IGUISkin* skin = Services->getSkinOfType(kImageSkinType);
    if (!skin)
        return;
    const s32 buttonHeight = skin->getSize(irr::gui::EGDS_BUTTON_HEIGHT);
    const s32 buttonWidth = skin->getSize(irr::gui::EGDS_BUTTON_WIDTH);
    const s32 titleHeight = skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH) + 2;
    const s32 gap = skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH);

    if (!MessageTextElement)
    {
        MessageTextElement = Toolkit->addCustomStaticText(
            MessageText.c_str(),
            rect<s32>(gap, gap + titleHeight, RelativeRect.getWidth() - gap, RelativeRect.getHeight() - gap),
            false, true, this, -1, false);
        MessageTextElement->setSubElement(true);
        MessageTextElement->grab();
    }
    else
    {
        // A provisional rectangle for measuring the text; the final one is set below, once the
        // text and icon sizes are known.
        MessageTextElement->setRelativePosition(AbsoluteClippingRect);
        MessageTextElement->setText(MessageText);
    }
    const s32 textHeight = MessageTextElement->getTextHeight();
    const s32 textWidth = MessageTextElement->getTextWidth() + 6;

    const s32 iconHeight = IconTexture ? static_cast<s32>(IconTexture->getOriginalSize().Height) : 0;
    const s32 contentHeight = std::max(textHeight, iconHeight) + gap;
    s32 contentWidth = 0;
    if (IconTexture)
    {
        const s32 iconWidth = static_cast<s32>(IconTexture->getOriginalSize().Width);
        s32 iconTop = titleHeight + gap;
        // The lower of icon and text is centred on the other: a 32 high icon beside 52 high text
        // moves down by 10. The opposite case is handled where textRect is built.
        if (iconHeight < textHeight)
            iconTop += (textHeight - iconHeight) / 2;
        const irr::core::position2di iconPosition(gap, iconTop);
        if (Icon)
        {
            Icon->setRelativePosition(
                rect<s32>(iconPosition, irr::core::dimension2di(iconWidth, iconHeight)));
        }
        else
        {
            Icon = Toolkit->addCustomImage(IconTexture, iconPosition, true, this, -1, L"");
            Icon->setSubElement(true);
            Icon->grab();
        }
        contentWidth = gap + iconWidth;
    }
    else if (Icon)
    {
        IGUIElement* element = Icon;
        dropAndRemove(element);
        Icon = nullptr;
    }

    // With a gap of 15, a 32 wide icon and a textWidth of 106, the icon spans 15 to 47, the text
    // 62 to 168, and contentWidth becomes 47 + 30 + 106 = 183, leaving one gap at the right.
    rect<s32> textRect;
    textRect.UpperLeftCorner.X = gap + contentWidth;
    textRect.UpperLeftCorner.Y = gap + titleHeight;
    if (textHeight < iconHeight)
        textRect.UpperLeftCorner.Y += (iconHeight - textHeight) / 2;
    textRect.LowerRightCorner.X = textRect.UpperLeftCorner.X + textWidth;
    textRect.LowerRightCorner.Y = textRect.UpperLeftCorner.Y + textHeight;
    MessageTextElement->setRelativePosition(textRect);
    contentWidth += 2 * gap + textWidth;

    const s32 count = ((ButtonFlags & EQVMBF_OK) ? 1 : 0) + ((ButtonFlags & EQVMBF_CANCEL) ? 1 : 0) +
                      ((ButtonFlags & EQVMBF_YES) ? 1 : 0) + ((ButtonFlags & EQVMBF_NO) ? 1 : 0);
    // Two buttons 80 wide with a gap of 15 need 160 + 30 + 15 = 205: the buttons, a margin at each
    // side and the space between them.
    s32 rowWidth = count * buttonWidth + 2 * gap;
    if (count > 1)
        rowWidth += (count - 1) * gap;

    s32 width = std::max(contentWidth, rowWidth);
    s32 height = titleHeight + contentHeight + buttonHeight + 2 * gap;
    // A custom size replaces only the outer rectangle; the text, icon and button row are still
    // placed from the measured sizes.
    if (UseCustomSize)
    {
        width = CustomWidth;
        height = CustomHeight;
    }
    const rect<s32> parentRect =
        Parent ? Parent->getAbsolutePosition() : Services->getRootGUIElement()->getAbsolutePosition();
    // The position is relative to the parent, so only the parent's size counts. It turns negative
    // when the box is larger: 300 in a parent of 100 starts at -100.
    const s32 left = (parentRect.getWidth() - width) / 2;
    const s32 top = (parentRect.getHeight() - height) / 2;
    setRelativePosition(rect<s32>(left, top, left + width, top + height));
    // The box has just taken its size: its close button follows the right edge, or it would sit outside the
    // box.
    placeTitleButtons();

    // Centres the row under wider content: for a content width of 305 and a row of 205 it starts
    // at 15 + 50 = 65. Otherwise it starts one gap from the left.
    s32 buttonLeft = gap;
    if (contentWidth > rowWidth)
        buttonLeft += (contentWidth - rowWidth) / 2;
    const s32 buttonTop = titleHeight + contentHeight + gap;
    rect<s32> area(buttonLeft, buttonTop, buttonLeft + buttonWidth, buttonTop + buttonHeight);
    const s32 step = buttonWidth + gap;
    placeButton(OkButton, EQVMBF_OK, "OkButton", irr::gui::EGDT_MSG_BOX_OK, area, step);
    placeButton(CancelButton, EQVMBF_CANCEL, "CancelButton", irr::gui::EGDT_MSG_BOX_CANCEL, area, step);
    placeButton(YesButton, EQVMBF_YES, "YesButton", irr::gui::EGDT_MSG_BOX_YES, area, step);
    placeButton(NoButton, EQVMBF_NO, "NoButton", irr::gui::EGDT_MSG_BOX_NO, area, step);

    // The first existing button in this order gets the focus. Once a button has it, a later
    // refresh leaves the focus alone.
    if (Toolkit->getFocus() == this)
        for (IQVGUIButton* button : {OkButton, CancelButton, YesButton, NoButton})
            if (button)
            {
                Toolkit->setFocus(button);
                break;
            }
}

// --- input ------------------------------------------------------------------------------------------------

bool QVGUIMessageBox::answer(irr::gui::EGUI_EVENT_TYPE answerEvent, IQVGUIButton* button)
{
    notifyParent(answerEvent);
    if (button)
        button->button_clicked.emit();
    remove();
    return true;
}

bool QVGUIMessageBox::onKey(const irr::SEvent::SKeyInput& key)
{
    // A key whose button is missing leaves Pressed unchanged, so it starts no answer.
    auto press = [this](IQVGUIButton* button)
    {
        if (!button)
            return;
        button->setPressed(true);
        Pressed = true;
    };
    IQVGUIButton* close = getCloseButton()->isVisible() ? getCloseButton() : nullptr;
    if (key.PressedDown)
    {
        if (key.Key == irr::KEY_RETURN)
        {
            // OK answers once, on the release; Return without OK stands for Yes.
            press(OkButton ? OkButton : YesButton);
        }
        else if (key.Key == irr::KEY_KEY_Y)
        {
            press(YesButton);
        }
        else if (key.Key == irr::KEY_KEY_N)
        {
            press(NoButton);
        }
        else if (key.Key == irr::KEY_ESCAPE)
        {
            // Escape takes back a key still held: Return down, Escape down, Return up leaves the
            // box open, because the release finds Pressed false.
            if (Pressed)
            {
                for (IQVGUIButton* button : {OkButton, YesButton, NoButton})
                    if (button)
                        button->setPressed(false);
                Pressed = false;
            }
            else
            {
                press(CancelButton ? CancelButton : (close ? close : NoButton));
            }
        }
        // The press is not consumed, so OnEvent still passes it to the window.
        return false;
    }
    // A release without a press seen here is ignored, such as that of a Return already held down
    // when the box opened.
    if (!Pressed)
        return false;
    if (OkButton && isReturn(key.Key))
        return answer(irr::gui::EGET_MESSAGEBOX_OK, OkButton);
    // Escape reports a cancel even when the close or No button stands in for a missing Cancel
    // button; the N key reports No instead.
    if ((CancelButton || close || NoButton) && key.Key == irr::KEY_ESCAPE)
        return answer(irr::gui::EGET_MESSAGEBOX_CANCEL,
                      CancelButton ? CancelButton : (close ? close : NoButton));
    if (YesButton && (key.Key == irr::KEY_KEY_Y || isReturn(key.Key)))
        return answer(irr::gui::EGET_MESSAGEBOX_YES, YesButton);
    if (NoButton && key.Key == irr::KEY_KEY_N)
        return answer(irr::gui::EGET_MESSAGEBOX_NO, NoButton);
    return false;
}

bool QVGUIMessageBox::OnEvent(const irr::SEvent& event)
{
    if (!isEnabled())
        return QVGUIWindow::OnEvent(event);
    // Every answer removes the box while it handles the event.
    HeldReference self(this);
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED)
    {
        // Missing buttons are null, so the caller is checked first; otherwise an event without a
        // caller would match a missing button and answer for it.
        const IGUIElement* caller = event.GUIEvent.Caller;
        if (caller && caller == OkButton)
            return answer(irr::gui::EGET_MESSAGEBOX_OK, nullptr);
        if (caller && (caller == CancelButton || caller == getCloseButton()))
            return answer(irr::gui::EGET_MESSAGEBOX_CANCEL, nullptr);
        if (caller && caller == YesButton)
            return answer(irr::gui::EGET_MESSAGEBOX_YES, nullptr);
        if (caller && caller == NoButton)
            return answer(irr::gui::EGET_MESSAGEBOX_NO, nullptr);
    }
    if (event.EventType == irr::EET_KEY_INPUT_EVENT && onKey(event.KeyInput))
        return true;
    return QVGUIWindow::OnEvent(event);
}

// --- attributes -------------------------------------------------------------------------------------------

void QVGUIMessageBox::serializeAttributes(irr::io::IAttributes* out,
                                          irr::io::SAttributeReadWriteOptions* options) const
{
    QVGUIWindow::serializeAttributes(out, options);
    out->addBool("OkayButton", ButtonFlags & EQVMBF_OK);
    out->addBool("CancelButton", ButtonFlags & EQVMBF_CANCEL);
    out->addBool("YesButton", ButtonFlags & EQVMBF_YES);
    out->addBool("NoButton", ButtonFlags & EQVMBF_NO);
    out->addTexture("Texture", IconTexture);
    out->addString("MessageText", MessageText.c_str());
    out->addBool("UseCustomSize", UseCustomSize);
    // The sizes travel as floats and are cast back on reading; whole numbers up to 16,777,216
    // survive this exactly.
    out->addFloat("CustomWidth", static_cast<irr::f32>(CustomWidth));
    out->addFloat("CustomHeight", static_cast<irr::f32>(CustomHeight));
}

void QVGUIMessageBox::deserializeAttributes(irr::io::IAttributes* in,
                                            irr::io::SAttributeReadWriteOptions* options)
{
    // The flags are rebuilt from nothing, so a button whose attribute is false disappears in the
    // refreshControls call at the end. That call has to follow all the reads, because it lays out
    // the flags, icon, text and size read here.
    ButtonFlags = (in->getAttributeAsBool("OkayButton") ? EQVMBF_OK : 0) |
                  (in->getAttributeAsBool("CancelButton") ? EQVMBF_CANCEL : 0) |
                  (in->getAttributeAsBool("YesButton") ? EQVMBF_YES : 0) |
                  (in->getAttributeAsBool("NoButton") ? EQVMBF_NO : 0);
    UseCustomSize = in->getAttributeAsBool("UseCustomSize");
    if (UseCustomSize)
    {
        CustomWidth = static_cast<s32>(in->getAttributeAsFloat("CustomWidth"));
        CustomHeight = static_cast<s32>(in->getAttributeAsFloat("CustomHeight"));
    }
    replaceHeld(IconTexture, in->getAttributeAsTexture("Texture"));
    MessageText = in->getAttributeAsStringW("MessageText");
    QVGUIWindow::deserializeAttributes(in, options);
    refreshControls();
}

// Shows the message with a single OK button and returns the result of ShowMessageBox unchanged.
s32 ShowErrorBox(const stringw& message)
{
    return ShowMessageBox({.text = message.c_str(),
                           .caption = L"Quorvane Error",
                           .buttons = kMessageBoxOk,
                           .style = kErrorBoxWindowFlags});
}

} // namespace qvgui
