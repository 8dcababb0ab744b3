// The table, the token list box, the list box with its neighbours and the tooltip drawn through the product skin and a data font in a real window, against
// stored reference pictures: the table from its sample layout with rows handed over, the list built by the
// environment with several-line items, a link and its scroll bar.

#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/widgets/lists/qvgui_list_box.h"
#include "gui/widgets/panes/qvgui_tooltip.h"
#include "gui/widgets/qvgui_beta_list_box.h"
#include "gui/widgets/qvgui_static_text.h"
#include "gui/widgets/qvgui_scroll_bar.h"
#include "gui/widgets/qvgui_table.h"

#include "widget_picture.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{

constexpr u32 Width = 200;
constexpr u32 Height = 120;

// Opens a picture window, builds the GUI through the callback and compares the frame with the reference.
template <class Build> void ExpectPictureMatchesReference(const char* reference, const Build& build)
{
    IrrlichtDevice* device = OpenPictureWindow(Width, Height);
    ASSERT_NE(device, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    {
        PictureGui gui(device);
        ASSERT_NE(gui.font, nullptr);
        // The skin's icons (the table's sort marks) come from the built-in font, as in the client.
        auto* builtIn = static_cast<gui::IGUIFontBitmap*>(device->getGUIEnvironment()->getBuiltInFont());
        gui.environment->getSkin()->setSpriteBank(builtIn->getSpriteBank());
        build(gui);
        // The first frame lays the widgets out; the second is compared.
        gui.draw(driver, Width, Height);
        ExpectMatchesReference(driver, gui.draw(driver, Width, Height), reference);
    }
    ClosePictureWindow(device);
}

qvgui::QVGUITableCell Cell(const wchar_t* text, s32 icon = -1)
{
    qvgui::QVGUITableCell cell;
    cell.text = text;
    cell.icon = icon;
    return cell;
}

TEST(ListPicture, TableWithSortMarkSelectionLinesAndIconMatchesTheReference)
{
    ExpectPictureMatchesReference(
        "table",
        [](PictureGui& gui)
        {
            qvgui::QVGUISpriteBank* icons = gui.environment->addEmptyToolkitSpriteBank("sample_icons");
            ASSERT_GT(icons->loadAtlas("UI/Images/Misc/buffs_small.txa", false), 0);
            ASSERT_TRUE(gui.environment->loadGUI("UI/XML/Samples/table.xml", nullptr, 0));
            auto* table =
                dynamic_cast<qvgui::QVGUITable*>(gui.environment->getRootGUIElement()->getChildren()[0]);
            ASSERT_NE(table, nullptr);
            qvgui::QVGUITable::RowList rows;
            const wchar_t* names[] = {L"Ore", L"Cargo", L"Fuel", L"Shields"};
            const wchar_t* counts[] = {L"12", L"1,500", L"7", L"3"};
            for (int i = 0; i < 4; ++i)
            {
                qvgui::QVGUITable::Row row(2u);
                row.addCell(Cell(names[i]));
                row.addCell(Cell(counts[i], i == 2 ? icons->getSpriteIndex("Tiny_Shield_blue") : -1));
                rows.push_back(row);
            }
            table->setAll(rows);
            table->setSelected(1);
        });
}

TEST(ListPicture, TokenListWithLinesLinkAndScrollBarMatchesTheReference)
{
    ExpectPictureMatchesReference(
        "token_list",
        [](PictureGui& gui)
        {
            auto* list =
                gui.environment->addBetaListBox(core::recti(8, 8, 152, 112), nullptr, -1, true, true);
            list->setWordWrap(true);
            list->addItem(L"A first item long enough to wrap onto more lines");
            std::vector<qvgui::QVGUITextToken> tokens = {
                qvgui::QVGUITextToken(0, L"Open ", video::SColor(255, 255, 255, 255)),
                qvgui::QVGUITextToken(0, L"the link", video::SColor(255, 120, 200, 255),
                                      [](const qvgui::QVGUITextToken&) {}),
                qvgui::QVGUITextToken(0, L" here", video::SColor(255, 255, 255, 255))};
            list->addTokenItem(tokens, -1, false);
            for (const wchar_t* text : {L"Third", L"Fourth", L"Fifth", L"Sixth"})
                list->addItem(text);
            list->setSelected(0);
            list->showScrollBar(true, false);
            list->getScrollBar()->OnPostRender(0);
        });
}

TEST(ListPicture, ListsAndValuesSampleWithIconsAndASelectionMatchesTheReference)
{
    ExpectPictureMatchesReference(
        "lists_and_values",
        [](PictureGui& gui)
        {
            ASSERT_TRUE(gui.environment->loadGUI("UI/XML/Samples/lists_and_values.xml", nullptr, 0));
            auto* list =
                dynamic_cast<qvgui::QVGUIListBox*>(gui.environment->getRootGUIElement()->getChildren()[0]);
            ASSERT_NE(list, nullptr);
            gui::IGUISkin* skin = gui.environment->getSkin();
            list->setItem(0, L"Shields", static_cast<s32>(skin->getIcon(gui::EGDI_CHECK_BOX_CHECKED)));
            list->setItem(1, L"Engines", static_cast<s32>(skin->getIcon(gui::EGDI_RADIO_BUTTON_CHECKED)));
            list->setSelected(1);
            // The bar has faded in.
            list->showScrollBar(true, false);
            list->getScrollBar()->OnPostRender(0);
        });
}

TEST(ListPicture, TooltipWithTitleBodyAndPictureMatchesTheReference)
{
    ExpectPictureMatchesReference(
        "tooltip",
        [](PictureGui& gui)
        {
            video::ITexture* picture =
                gui.environment->getVideoDriver()->getTexture("UI/Images/Notification/crown.png");
            ASSERT_NE(picture, nullptr);
            auto* owner = gui.environment->addCustomStaticText(L"", core::recti(0, 0, 10, 10));
            gui.environment->showToolTip(owner, L"Crown", L"Held by a fleet", picture,
                                         core::recti(), 0, core::position2di(20, 10));
            auto* tip = dynamic_cast<qvgui::QVGUITooltip*>(gui.environment->getInput().getToolTip());
            ASSERT_NE(tip, nullptr);
            // The fade is over: the pane shows at its full alpha.
            tip->retimeFade();
            tip->updateFade();
        });
}

} // namespace
