/*
 * Turns a server text held as bytes into a window: ShowText widens and publishes the text, raises
 * the window's visibility flag, keeps the bytes and then has FitDialog size the window. The kept
 * bytes are what CopyBlackBox later converts for the clipboard, so copying needs no access to the
 * dialog. Closing only lowers the flag, and the kept text stays.
 */
#include "logic/character/black_box_manager.h"

#include "core/utf8.h"
#include "core/wide_text_rules.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/qvgui_static_text.h"
#include "logic/character/character_host.h"

#include <glog/logging.h>

#include <algorithm>

namespace
{

#define BLACK_BOX_MANAGER_SLOTS(SLOT)                                                                        \
    SLOT(CloseBlackBox, &BlackBoxManager::CloseBlackBox)                                                   \
    SLOT(CopyBlackBox, &BlackBoxManager::CopyBlackBox)
QVGUI_SLOT_TABLE(kBlackBoxSlots, BLACK_BOX_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kBlackBoxValues[] = {
    {"static_blackbox_text", Text},
    {"dialog_blackbox_visible", Flag},
};

constexpr qvgui::WindowDeclaration kBlackBoxWindow{BlackBoxManager::kName, kBlackBoxSlots, kBlackBoxValues};

// The side's length for a text's length: the text and the margin, at least the minimum, at most the current.
irr::s32 FitSide(irr::s32 text, irr::s32 minimum, irr::s32 current)
{
    // With a minimum of 200 and a current side of 400, a text of 100 wants 150 and gets 200, one
    // of 300 gets 350, and one of 500 wants 550 and gets 400.
    const irr::s32 wanted = text + BlackBoxManager::kMargin;
    return wanted < minimum ? minimum : std::min(wanted, current);
}

} // namespace

const qvgui::WindowDeclaration& BlackBoxManager::Window()
{
    return kBlackBoxWindow;
}

BlackBoxManager::BlackBoxManager(qvgui::BindingRegistry& registry, CharacterHost& host)
    : host_(host), kit_(registry, kBlackBoxWindow, this)
{
}

BlackBoxManager::~BlackBoxManager()
{
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

void BlackBoxManager::ShowText(const std::string& text)
{
    kit_.EmitText("static_blackbox_text", WidenBytes(text).c_str());
    // The text and the flag go out before FitDialog, which measures the text element and returns
    // without a change when the dialog cannot be found.
    kit_.EmitFlag("dialog_blackbox_visible", true);
    text_ = text;
    FitDialog();
}

void BlackBoxManager::CloseBlackBox()
{
    kit_.EmitFlag("dialog_blackbox_visible", false);
}

void BlackBoxManager::CopyBlackBox()
{
    // The kept bytes are the characters shown; the clipboard takes them as UTF-8.
    if (!host_.CopyToClipboard(WideToUtf8(WidenBytes(text_))))
        LOG(WARNING) << "The black box's text was not copied: there is no clipboard.";
}

void BlackBoxManager::FitDialog()
{
    qvgui::QVGUIFactory* dialogs = host_.Dialogs();
    auto* dialog = dialogs != nullptr
                       ? dynamic_cast<qvgui::QVGUIElement*>(dialogs->GetTopLevelElementForGuiDialog("blackBoxDialog"))
                       : nullptr;
    if (dialog == nullptr)
        return;
    const irr::core::dimension2du maximum = dialog->getMaxSize();
    const irr::core::dimension2du minimum = dialog->getMinSize();
    // Half the maximum is both the starting side and the upper limit: a maximum of 800 by 600
    // starts at 400 by 300.
    auto width = static_cast<irr::s32>(maximum.Width / 2);
    auto height = static_cast<irr::s32>(maximum.Height / 2);
    const auto& children = dialog->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
    {
        auto* text = dynamic_cast<qvgui::QVGUIStaticText*>(children[i]);
        if (text == nullptr)
            continue;
        // Wrapping is off while measuring, so the width is that of the unwrapped lines; it goes
        // back on because the side may be capped below the text's own length.
        text->setWordWrap(false);
        width = FitSide(text->getTextWidth(), static_cast<irr::s32>(minimum.Width), width);
        height = FitSide(text->getTextHeight(), static_cast<irr::s32>(minimum.Height), height);
        text->setWordWrap(true);
    }
    const irr::core::position2di corner = dialog->getRelativePosition().UpperLeftCorner;
    dialog->setRelativePosition(irr::core::recti(corner, irr::core::dimension2di(width, height)));
}
