/*
 * Fills the panel from the current target and handles clicks on it. onNewFrame calls
 * rebuildButtons when a rebuild is pending or the size has changed; that pass reuses or recreates
 * one record per option, stacks the rows downward and fits the parent window to them. OnEvent
 * turns a clicked button's id back into its record, which sends the command or copies a link. A
 * sent command clears Received; until it is set again, rebuilds show the waiting line and leave
 * rows with unchanged labels alone.
 */
#include "hud/target_options.h"

#include "core/process_values.h"
#include "game/game_status.h"
#include "game/targeting.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_static_text.h"
#include "model/objects/space_object.h"
#include "model/objects/spaceship.h"
#include "net/client_messages/flight_messages.h"

#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IOSOperator.h>

namespace qvgui
{

namespace
{

constexpr s32 kTitleFont = 5;
constexpr s32 kStatusFont = 6;
constexpr const char* kCopyApLink = "Copy AP Link";
constexpr NamedSlot kTargetOptionsSlots[] = {slotOf<TargetOptionsNewFrameC>()};

// Stations, player stations and drones offer the autopilot link.
bool OffersApLink(const SpaceObject& target)
{
    return target.IsSpaceBase();
}

// Without a font the width counts as 0, which ends the trimming loop in layOut at once instead of
// eating the whole text.
s32 TextWidth(QVGUIStaticText* text)
{
    irr::gui::IGUIFont* font = text->getActiveFont();
    return font ? static_cast<s32>(font->getDimension(text->getText()).Width) : 0;
}

} // namespace

std::string AutopilotLinkCommand(const std::string& galaxy, int32_t objectId)
{
    return "/ap \"" + galaxy + "\" :" + std::to_string(objectId);
}

// --- one option ---------------------------------------------------------------------------------------------

QVGUITargetOptions::TargetOptionButton::TargetOptionButton(QVGUITargetOptions& owner, bool copiesApLink)
    : Owner(owner), CopiesApLink(copiesApLink)
{
    auto* environment = dynamic_cast<QVGUIEnvironment*>(owner.getElementEnvironment());
    Label = environment->addCustomStaticText(L"", irr::core::recti(), false, false, &owner, -1, false);
    Button = static_cast<QVGUIButton*>(environment->addCustomButton(irr::core::recti(), &owner, -1, L"", L""));
    Label->grab();
    Button->grab();
}

QVGUITargetOptions::TargetOptionButton::~TargetOptionButton()
{
    for (IGUIElement* element : {static_cast<IGUIElement*>(Label), static_cast<IGUIElement*>(Button)})
    {
        // remove gives up the panel's reference and drop the one taken in the constructor. In this
        // order the element is still alive when remove runs.
        element->remove();
        element->drop();
    }
}

void QVGUITargetOptions::TargetOptionButton::layOut(s32 index, const Option& option, const irr::core::recti& area)
{
    // While the server's answer is awaited, a row with the same label is left as it is, so its
    // button keeps the pressed state it has. The new area is not applied either.
    if (!Owner.Received && Held && Held->second == option.second)
        return;
    Held = std::make_unique<Option>(option);
    std::wstring shown(option.second.begin(), option.second.end());
    bool pressed = false;
    // A trailing star marks an option to be drawn pressed: "Follow*" shows as "Follow" with the
    // button held down.
    if (!shown.empty() && shown.back() == L'*')
    {
        shown.pop_back();
        pressed = true;
    }
    Label->setText(shown.c_str());
    // Cuts from the end until the text fits nine tenths of the row, 180 pixels in a row 200 wide.
    // The label is set again each time because TextWidth measures the element's own text.
    while (!shown.empty() && TextWidth(Label) > area.getWidth() * 9 / 10)
    {
        shown.pop_back();
        Label->setText(shown.c_str());
    }
    Button->setText(shown.c_str());
    Button->setID(index);
    Button->setRelativePosition(area);
    Button->setVisible(true);
    Button->setEnabled(true);
    Button->setToolTipText(irr::core::stringw(option.second.c_str()));
    Button->setIsPushButton(true);
    Button->setPressed(pressed);
    Label->setID(index);
    Label->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
    Label->setWordWrap(false);
    Label->setRelativePosition(area);
    Label->setVisible(true);
}

void QVGUITargetOptions::TargetOptionButton::clicked(const SpaceObject& target)
{
    // The link works locally: nothing is sent, and Received stays as it was.
    if (CopiesApLink)
    {
        auto* environment = dynamic_cast<QVGUIEnvironment*>(Owner.getElementEnvironment());
        irr::IOSOperator* os = environment ? environment->getOSOperator() : nullptr;
        if (!os)
            return;
        os->copyToClipboard(AutopilotLinkCommand(CurrentGalaxyName, target.m_id).c_str());
        return;
    }
    if (!Held)
        return;
    CSMretargetoption(target.m_ownerId, target.m_id, Held->first).Send();
    Owner.Received = false;
    if (GetTargetingHooks().requestTargetOptions)
        GetTargetingHooks().requestTargetOptions();
}

// --- the panel ----------------------------------------------------------------------------------------------

QVGUITargetOptions::QVGUITargetOptions(IElementEnvironment* environment, IGUIElement* parent,
                                       const irr::core::recti& rectangle)
    : QVGUIElement(kTargetOptionsType, environment, parent, -1, rectangle)
{
    BindingRegistry& registry = getBindingRegistry();
    registry.AddSlots(kTargetOptionsSlots);
    registry.ConnectToHolder(&bound::NewFrame, this, "TargetOptionsNewFrame");
}

QVGUITargetOptions::~QVGUITargetOptions()
{
    // Disconnecting first keeps a new frame from reaching a panel being torn down. The three texts
    // are null if no rebuild ever ran.
    disconnect_all();
    Records.clear();
    for (QVGUIStaticText* text : {TitleText, NameText, StatusText})
        if (text)
        {
            text->remove();
            text->drop();
        }
}

QVGUIStaticText* QVGUITargetOptions::makeText(irr::gui::EGUI_ALIGNMENT horizontal, irr::gui::EGUI_ALIGNMENT vertical)
{
    auto* environment = dynamic_cast<QVGUIEnvironment*>(Services);
    QVGUIStaticText* text = environment->addCustomStaticText(L"", irr::core::recti(), false, true, this, -1, false);
    text->setTextAlignment(horizontal, vertical);
    text->grab();
    return text;
}

void QVGUITargetOptions::onNewFrame()
{
    // A fresh panel has one rebuild pending and a laid-out size of 0 by 0, so a real size raises
    // the count to 2 and at least two frames lay it out. One rebuild runs per frame, and none
    // without a parent.
    if (AbsoluteRect.getWidth() != LaidOutWidth || AbsoluteRect.getHeight() != LaidOutHeight)
        ++PendingRebuilds;
    if (PendingRebuilds != 0 && Parent)
    {
        rebuildButtons();
        --PendingRebuilds;
    }
}

void QVGUITargetOptions::rebuildButtons()
{
    const s32 W = AbsoluteRect.getWidth();
    // Noted before the parent window is resized below. If that changes this element's height too,
    // the next frame sees the difference and lays out again; H does not depend on the height, so
    // this settles.
    LaidOutWidth = W;
    LaidOutHeight = AbsoluteRect.getHeight();
    for (u32 i = 0; i < Children.size(); ++i)
        Children[i]->setVisible(true);

    SpaceObject* target = GetTargetSob();
    // Only a target friendly to the player is named; another reads "[No Target]", though its
    // options are still listed.
    const bool seen = target && IsFriendlyToPlayer(*target);
    std::string name = "[No Target]";
    if (seen)
    {
        auto* ship = dynamic_cast<Spaceship*>(target);
        name = ship && !ship->m_alias.empty() ? ship->m_alias : target->GetName();
    }
    if (!TitleText)
    {
        TitleText = makeText(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
        TitleText->setFont(kTitleFont);
        NameText = makeText(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
        StatusText = makeText(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_LOWERRIGHT);
    }
    const s32 h1 = TitleText->getTextHeight();
    const s32 h2 = NameText->getTextHeight();
    auto placeLine = [&](QVGUIStaticText* text, const wchar_t* value, const irr::core::recti& area)
    {
        text->setText(value);
        text->setVisible(true);
        text->setRelativePosition(area);
        text->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_UPPERLEFT);
        text->setWordWrap(false);
    };
    placeLine(TitleText, L"Target Options", irr::core::recti(0, 0, W, h1));
    placeLine(NameText, irr::core::stringw(name.c_str()).c_str(), irr::core::recti(0, h1, W, h1 + h2));
    const s32 line = TitleText->getTextHeight();
    s32 y = NameText->getRelativePosition().LowerRightCorner.Y + 5;

    std::vector<Option> options;
    if (target)
    {
        options = target->m_targetOptions;
        // The link has to come last: the record made for the final index is the one that copies.
        if (OffersApLink(*target))
            options.emplace_back("", kCopyApLink);
    }
    // Records survive while the number of options stays the same, which is what lets layOut skip
    // unchanged rows.
    if (!target || Records.size() != options.size())
        Records.clear();
    s32 lastHeight = 0;
    for (std::size_t i = 0; i < options.size(); ++i)
    {
        if (Records.size() < i + 1)
            Records.push_back(std::make_unique<TargetOptionButton>(
                *this, target && OffersApLink(*target) && i + 1 == options.size()));
        const irr::core::recti area(0, y, W, y + line + 2);
        Records[i]->layOut(static_cast<s32>(i), options[i], area);
        y = area.LowerRightCorner.Y;
        lastHeight = area.getHeight();
    }
    // With a title 20 and a name 16 high, rows start at 41 and are 22 high, so two options end at
    // 85 and H is 85 + 11 = 96. Without options H is 20 + 16 + 8 = 44.
    s32 H = options.empty() ? h1 + h2 + h2 / 2 : y + lastHeight / 2;

    if (!Received && target)
    {
        StatusText->setFont(kStatusFont);
        StatusText->setText(L"Waiting for server");
        const s32 h3 = StatusText->getTextHeight();
        StatusText->setRelativePosition(irr::core::recti(0, H, W, H + h3));
        StatusText->setVisible(true);
        StatusText->setOverrideColor(irr::video::SColor(0xFFFFFF00));
        H += h3 + h3 / 2;
    }
    else
    {
        StatusText->setVisible(false);
    }
    // The floating panel fits its window to the content.
    if (Parent && Parent != Services->getRootGUIElement())
    {
        // Only the bottom edge moves, so the window keeps its place and width.
        irr::core::recti window = Parent->getRelativePosition();
        window.LowerRightCorner.Y = window.UpperLeftCorner.Y + H;
        Parent->setRelativePosition(window);
    }
}

bool QVGUITargetOptions::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        const irr::SEvent::SGUIEvent& gui = event.GUIEvent;
        if (gui.EventType == irr::gui::EGET_BUTTON_CLICKED && gui.Caller)
        {
            const s32 id = gui.Caller->getID();
            SpaceObject* target = GetTargetSob();
            // Ids are record indices, but a caller may carry another one, such as -1, so the range
            // is checked. After the click the event still goes on to the base class.
            if (target && id >= 0 && static_cast<std::size_t>(id) < Records.size())
                Records[static_cast<std::size_t>(id)]->clicked(*target);
        }
        else if (gui.EventType == irr::gui::EGET_SCROLL_BAR_CHANGED)
        {
            rebuildButtons();
            return true;
        }
    }
    else if (event.EventType == irr::EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == irr::EMIE_RMOUSE_PRESSED_DOWN)
    {
        return true;
    }
    return QVGUIElement::OnEvent(event);
}

} // namespace qvgui
