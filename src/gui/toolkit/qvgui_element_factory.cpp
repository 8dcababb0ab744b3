/*
 * Creates toolkit elements from one table in which a row's position fixes its type number and the
 * row holds the name and the builder. A request by name is first turned into a number, the number
 * into a row, and the row's builder then makes the element under the given parent. Rows marked as
 * built above take their builder from a second array with the same positions, shared by every
 * factory of the process, which SetElementBuilder has to fill before such an element is requested.
 * Numbers outside the table yield no element, while an invalid index ends the program.
 */
#include "gui/toolkit/qvgui_element_factory.h"

#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_edit_box.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_message_box.h"
#include "gui/widgets/qvgui_modal_screen.h"
#include "gui/widgets/qvgui_window.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/widgets/qvgui_static_text.h"
#include "gui/widgets/qvgui_table.h"
#include "gui/widgets/lists/qvgui_combo_box.h"
#include "gui/widgets/lists/qvgui_list_box.h"
#include "gui/widgets/panes/qvgui_callback_element.h"
#include "gui/widgets/panes/qvgui_element_grid.h"
#include "gui/widgets/panes/qvgui_news_viewer.h"
#include "gui/widgets/values/qvgui_progress_bar.h"
#include "gui/widgets/values/qvgui_slider.h"
// Menus, choices and images.
#include "gui/widgets/choices/qvgui_check_box.h"
#include "gui/widgets/menus/qvgui_context_menu.h"
#include "gui/widgets/menus/qvgui_menu.h"
#include "gui/widgets/pictures/qvgui_notification.h"
#include "gui/widgets/menus/qvgui_tool_bar.h"
#include "gui/widgets/pictures/qvgui_hyperlink.h"
#include "gui/widgets/pictures/qvgui_image.h"
#include "gui/widgets/choices/qvgui_radio_groups.h"
#include "gui/widgets/choices/qvgui_tab_control.h"

#include <glog/logging.h>

#include <cstring>
#include <iterator>

namespace qvgui
{

using irr::s32;
using irr::gui::EGUI_ELEMENT_TYPE;
using irr::gui::IGUIElement;

namespace
{

using Builder = ElementBuilder;

// The parent keeps the element alive; the caller gets no reference of its own.
IGUIElement* HandToParent(IGUIElement* element)
{
    // A new element starts with one reference belonging to its creator, and the parent adds its
    // own when the constructor attaches the element. This gives up the first. The parent must
    // therefore be a real one: with nobody else holding the element, the drop would delete it and
    // the returned pointer would dangle.
    element->drop();
    return element;
}

IGUIElement* BuildButton(QVGUIEnvironment& environment, IGUIElement* parent)
{
    // The environment's add operations return an element that the parent already holds, so the
    // result must not go through HandToParent: a second drop would take away the parent's
    // reference. The 100 by 100 rectangle is only a starting size, and -1 is the engine's usual
    // value for an element without an ID.
    return environment.addCustomButton(irr::core::recti(0, 0, 100, 100), parent, -1, L"", L"");
}

IGUIElement* BuildWindow(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomWindow(irr::core::recti(0, 0, 100, 100), false, L"", 0, parent, -1);
}

IGUIElement* BuildMessageBox(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomMessageBox(nullptr, nullptr, false, 0, parent, -1, nullptr, EQVWF_TITLE_BAR);
}

IGUIElement* BuildModalScreen(QVGUIEnvironment& environment, IGUIElement* parent)
{
    // Built with new instead of an add operation, so the creator's reference is still open and
    // HandToParent has to release it. The same holds for every builder below that uses new.
    return HandToParent(new QVGUIModalScreen(&environment, parent));
}

IGUIElement* BuildContainer(QVGUIEnvironment& environment, IGUIElement* parent)
{
    // The default rectangle is empty, all four edges at 0, so a container has no area until
    // something gives it a position and size.
    return HandToParent(new QVGUIContainer(&environment, parent, irr::core::recti()));
}

IGUIElement* BuildScrollBar(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomScrollBar(false, irr::core::recti(0, 0, 100, 100), parent, -1);
}

IGUIElement* BuildStaticText(QVGUIEnvironment& environment, IGUIElement* parent)
{
    // Word wrap on: a layout that wants one line says so.
    return environment.addCustomStaticText(L"", irr::core::recti(0, 0, 100, 100), false, true, parent, -1,
                                           false);
}

IGUIElement* BuildEditBox(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomEditBox(L"", irr::core::recti(0, 0, 100, 100), true, false, parent, -1);
}

IGUIElement* BuildTable(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomTable(irr::core::recti(0, 0, 100, 100), parent, -1, false, false);
}

IGUIElement* BuildListBox(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomListBox(irr::core::recti(0, 0, 100, 100), parent, -1, false, true);
}

IGUIElement* BuildSlider(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUISlider(&environment, parent));
}

IGUIElement* BuildProgressBar(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUIProgressBar(&environment, parent, -1, irr::core::recti(0, 0, 100, 100)));
}

IGUIElement* BuildCallback(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUICallbackElement(&environment, parent, -1, irr::core::recti(0, 0, 100, 100)));
}

IGUIElement* BuildElementGrid(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUIElementGrid(&environment, parent, -1, irr::core::recti(0, 0, 100, 100)));
}

IGUIElement* BuildNewsViewer(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUINewsViewer(&environment, parent, irr::core::recti(0, 0, 100, 100)));
}

IGUIElement* BuildComboBox(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomComboBox(irr::core::recti(0, 0, 100, 100), parent, -1);
}

// --- menus, choices and images -------------------------------------------------------------------------

IGUIElement* BuildCheckBox(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomCheckBox(false, irr::core::recti(0, 0, 100, 100), parent, -1, L"");
}

IGUIElement* BuildImage(QVGUIEnvironment& environment, IGUIElement* parent)
{
    // Starts without a texture and at the parent's origin; no size is passed, unlike most builders
    // here.
    return environment.addCustomImage(nullptr, irr::core::position2di(0, 0), true, parent, -1);
}

IGUIElement* BuildRadioButtonGroup(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUIRadioButtonGroup(&environment, parent));
}

IGUIElement* BuildRadioCheckBoxGroup(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUIRadioCheckBoxGroup(&environment, parent));
}

IGUIElement* BuildHyperlink(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUIHyperlink(&environment, parent, -1, irr::core::recti(0, 0, 100, 100), L"", ""));
}

IGUIElement* BuildContextMenu(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomContextMenu(irr::core::recti(0, 0, 100, 100), parent, -1);
}

IGUIElement* BuildMenu(QVGUIEnvironment& environment, IGUIElement* parent)
{
    // The add operation takes no rectangle, so the starting size of a menu is not decided here;
    // the tool bar below works the same way.
    return environment.addCustomMenu(parent, -1);
}

IGUIElement* BuildToolBar(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomToolBar(parent, -1);
}

IGUIElement* BuildNotification(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return HandToParent(new QVGUINotification(&environment, parent, irr::core::recti(0, 0, 100, 100), L"", L""));
}

IGUIElement* BuildTab(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomTab(irr::core::recti(0, 0, 100, 100), parent, -1);
}

IGUIElement* BuildTabControl(QVGUIEnvironment& environment, IGUIElement* parent)
{
    return environment.addCustomTabControl(irr::core::recti(0, 0, 100, 100), parent, false, true, -1);
}

// ---------------------------------------------------------------------------------------------------------

struct TypeRow
{
    // Compared byte for byte and never null. Names have to be unique, because both lookups stop at
    // the first match and a second row of the same name could not be reached by it.
    const irr::c8* name;
    // Null: nothing is built for the name (unless a builder comes from above).
    Builder build;
    // Its widget lives above the toolkit: its builder is the one a higher layer sets (SetElementBuilder);
    // without one the row is refused with a log line rather than silently.
    bool builtAbove;
};

// Type number = 100 + position. 100 to 122 follow the engine's own element kinds in its order.
constexpr TypeRow kTypes[] = {
    {"customButton", BuildButton, false},
    {"customCheckBox", BuildCheckBox, false},
    {"customComboBox", BuildComboBox, false},
    {"customContextMenu", BuildContextMenu, false},
    {"customMenu", BuildMenu, false},
    {"customEditBox", BuildEditBox, false},
    {"customFileOpenDialog", nullptr, false},
    {"customColorSelectDialog", nullptr, false},
    {"customInOutFader", nullptr, false},
    {"customImage", BuildImage, false},
    {"customListBox", BuildListBox, false},
    {"customMeshViewer", nullptr, false},
    {"customMessageBox", BuildMessageBox, false},
    {"customModalScreen", BuildModalScreen, false},
    {"customScrollBar", BuildScrollBar, false},
    {"customSpinBox", nullptr, false},
    {"customStaticText", BuildStaticText, false},
    {"customTab", BuildTab, false},
    {"customTabControl", BuildTabControl, false},
    {"customTable", BuildTable, false},
    {"customToolBar", BuildToolBar, false},
    {"customTreeview", nullptr, false},
    {"customWindow", BuildWindow, false},
    {"container", BuildContainer, false},
    {"chat", nullptr, true},
    {"radiobuttongroup", BuildRadioButtonGroup, false},
    {"radiocheckboxgroup", BuildRadioCheckBoxGroup, false},
    {"slider", BuildSlider, false},
    {"tutorial", nullptr, true},
    {"callback", BuildCallback, false},
    // Rectangles come only from the environment's own add operation.
    {"rectangle", nullptr, false},
    {"floaty", nullptr, false},
    {"itempreview", nullptr, true},
    {"actionbutton", nullptr, true},
    {"galaxymap", nullptr, true},
    {"galaxyplate", nullptr, true},
    {"elementgrid", BuildElementGrid, false},
    {"progressbar", BuildProgressBar, false},
    {"spacepanel", nullptr, true},
    {"radar", nullptr, true},
    {"actionbuttongrid", nullptr, true},
    {"itemtooltip", nullptr, true},
    {"targetOptions", nullptr, true},
    {"tooltip", nullptr, false},
    {"notification", BuildNotification, false},
    {"galaxymap2d", nullptr, true},
    {"newsviewer", BuildNewsViewer, false},
    {"hyperlink", BuildHyperlink, false},
};
// Together these two checks tie the table, kTypeCount and the type enumeration to each other: 48
// rows starting at 100 make EQVGUIET_LAST 148, one past the last valid type. Adding a row means
// changing all three. Two rows swapped by mistake still compile, but their type numbers change
// places.
static_assert(std::size(kTypes) == QVGUIElementFactory::kTypeCount);
// Without this match RowOf could accept a number past the end of the table or refuse one that has
// a row.
static_assert(EQVGUIET_FIRST + QVGUIElementFactory::kTypeCount == EQVGUIET_LAST);

// The builders set from above, by row.
Builder gBuildersFromAbove[QVGUIElementFactory::kTypeCount] = {};

// Gives null for a number outside the table, so callers test the result before using it. Type 127
// leads to position 27, "slider"; 23, the plain element, lies below the first type and gives null.
const TypeRow* RowOf(s32 type)
{
    if (type < EQVGUIET_FIRST || type >= EQVGUIET_LAST)
        return nullptr;
    return &kTypes[type - EQVGUIET_FIRST];
}

// Turns a position into a type number and ends the program on a bad one: 47 becomes 147, while 48
// and -1 fail a check.
s32 TypeOfIndex(s32 index)
{
    // Added in a wider type because an index close to the largest s32 would overflow before the
    // checks could see it.
    const long long value = static_cast<long long>(index) + EQVGUIET_FIRST;
    CHECK(value >= EQVGUIET_FIRST) << "Invalid element index.";
    CHECK(value < EQVGUIET_LAST) << "Invalid element index.";
    return static_cast<s32>(value);
}

} // namespace

// Keeps the bare pointer. Builders receive it dereferenced, so it must not be null and the
// environment must outlive every call that builds an element.
QVGUIElementFactory::QVGUIElementFactory(QVGUIEnvironment* environment) : Environment(environment) {}

IGUIElement* QVGUIElementFactory::addGUIElement(const irr::c8* typeName, IGUIElement* parent)
{
    // An unknown or null name becomes 23, for which the overload below finds no row, so the result
    // is null without a log line.
    return addGUIElement(getTypeFromName(typeName), parent);
}

IGUIElement* QVGUIElementFactory::addGUIElement(EGUI_ELEMENT_TYPE type, IGUIElement* parent)
{
    const TypeRow* row = RowOf(static_cast<s32>(type));
    if (!row)
        return nullptr;
    if (row->builtAbove)
    {
        // The row's distance from the start of the table is its position in the builder array. For
        // "chat", type 124, that is 24.
        if (const Builder build = gBuildersFromAbove[row - kTypes])
            return build(*Environment, parent);
        // Reached only by rows marked as built above whose slot is empty, which usually means the
        // owning layer has not called SetElementBuilder yet.
        LOG(WARNING) << "The element factory cannot build \"" << row->name << "\" (type "
                     << static_cast<s32>(type) << "): no builder is set for it.";
        return nullptr;
    }
    // Rows such as "customSpinBox" have neither a builder nor the mark, and give null without a
    // log line.
    return row->build ? row->build(*Environment, parent) : nullptr;
}

EGUI_ELEMENT_TYPE QVGUIElementFactory::getCreateableGUIElementType(s32 index) const
{
    // No table access is needed: the type is the checked index plus 100.
    return static_cast<EGUI_ELEMENT_TYPE>(TypeOfIndex(index));
}

const irr::c8* QVGUIElementFactory::getCreateableGUIElementTypeName(s32 index) const
{
    // RowOf cannot return null here, because TypeOfIndex has already ended the program for any
    // index without a row.
    return RowOf(TypeOfIndex(index))->name;
}

// The argument's C++ type picks the overload. Type 127 passed as the engine's enumeration gives
// "slider", but the same number passed as a plain s32 is taken for an index and ends the program.
// An unknown type only gives null here.
const irr::c8* QVGUIElementFactory::getCreateableGUIElementTypeName(EGUI_ELEMENT_TYPE type) const
{
    const TypeRow* row = RowOf(static_cast<s32>(type));
    return row ? row->name : nullptr;
}

EGUI_ELEMENT_TYPE QVGUIElementFactory::getTypeFromName(const irr::c8* typeName) const
{
    // The null test comes first because strcmp must not be given a null pointer. The search then
    // runs through the table in order, so "slider" at position 27 gives 127.
    if (typeName)
        for (s32 i = 0; i < kTypeCount; ++i)
            if (std::strcmp(kTypes[i].name, typeName) == 0)
                return static_cast<EGUI_ELEMENT_TYPE>(EQVGUIET_FIRST + i);
    // The value lies outside 100 to 147 on purpose for the lookups: RowOf refuses it, so it can
    // never be mistaken for a row of the table.
    return static_cast<EGUI_ELEMENT_TYPE>(kPlainElementType);
}

// Looks the name up and stores the builder at the row's position. The array is a plain global
// without a lock, so the calls belong in set-up, before elements are being built on other threads.
bool SetElementBuilder(std::string_view typeName, ElementBuilder builder)
{
    for (const TypeRow& row : kTypes)
    {
        if (typeName != row.name)
            continue;
        // addGUIElement looks in the array only for rows marked as built above, so a builder
        // stored for any other row would never be called. Refusing it tells the caller so. This
        // also covers rows that build nothing, such as "floaty".
        if (!row.builtAbove)
        {
            LOG(ERROR) << "The element factory builds \"" << row.name << "\" itself; no builder is set for it.";
            return false;
        }
        // Replaces whatever was set before, so the last call wins. Null is stored like any other
        // value and makes the row count as empty again.
        gBuildersFromAbove[&row - kTypes] = builder;
        return true;
    }
    // Reached only when no row matched; the comparison is exact, so "Chat" ends up here although
    // "chat" has a row.
    LOG(ERROR) << "The element factory has no row \"" << typeName << "\"; no builder is set for it.";
    return false;
}

// Lets set-up code find rows still waiting for a builder. The names are copied and the flags are
// those of the moment of the call, so a later SetElementBuilder does not show in a list already
// returned.
std::vector<std::pair<std::string, bool>> ElementBuilderRows()
{
    std::vector<std::pair<std::string, bool>> rows;
    // Rows the factory builds itself, and those that build nothing, are left out; the first entry
    // is therefore "chat", not "customButton".
    for (const TypeRow& row : kTypes)
        if (row.builtAbove)
            rows.emplace_back(row.name, gBuildersFromAbove[&row - kTypes] != nullptr);
    return rows;
}

} // namespace qvgui
