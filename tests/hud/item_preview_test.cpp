// The item preview's states: an item's large icon (built once per type), a ship item or character whose
// visage the cache lacks (the waiting line, one request to the server), nothing for no visage, and a
// hidden preview that lets go of what it built.
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "hud/item_preview.h"
#include "model/items/item.h"
#include "visage/visage_cache.h"

#include "gui/widget_fixtures.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include <IFileSystem.h>

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::QVGUIItemPreview;

namespace
{

constexpr int32_t kUncachedVisage = 4711;

class ItemPreviewTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ItemPreviewTest()
    {
        irr::io::IFileSystem* files = toolkit.device.device->getFileSystem();
        const irr::io::path before = files->getWorkingDirectory();
        files->changeWorkingDirectoryTo(QV_DATA_DIR);
        qvgui::loadItemIconTables(environment());
        files->changeWorkingDirectoryTo(before);
        // The tables are filled once per process, the banks only in the first environment: later ones get
        // an empty bank of the name.
        if (!environment().getToolkitSpriteBank("items_large"))
            environment().addEmptyToolkitSpriteBank("items_large");
        preview = new QVGUIItemPreview(&environment(), environment().getRootGUIElement(), recti(0, 0, 72, 72));
        preview->drop();
    }

    static std::vector<uint8_t> VisageRequest(int32_t visageId) { return WireBytes().I32(visageId).I32(-1); }

    QVGUIItemPreview* preview;
    PacketCapture packets;
};

TEST_F(ItemPreviewTest, AnItemShowsItsLargeIconAndTheSameTypeIsNotBuiltAgain)
{
    Item item;
    item.m_type = 1;
    preview->setItem(&item);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltIcon);
    EXPECT_EQ(preview->iconIndex(), qvgui::IconIndexTable[2 * qvgui::kItemIconRowSize + 1]);
    preview->releaseVisage();
    preview->setImage(1);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltIcon);

    // A type code beyond the table shows nothing.
    preview->setImage(500);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltNothing);
    preview->setItem(nullptr);
    EXPECT_EQ(preview->mode(), QVGUIItemPreview::kNothing);
}

TEST_F(ItemPreviewTest, AShipItemWhoseVisageIsNotCachedShowsTheShipIconAndAsksOnce)
{
    ASSERT_FALSE(IsVisageCached(kUncachedVisage));
    Item ship;
    ship.m_type = qvgui::kShipItemTypeCode;
    ship.m_extraInt = kUncachedVisage;
    preview->setItem(&ship);
    EXPECT_EQ(preview->mode(), QVGUIItemPreview::kIcon);
    EXPECT_EQ(packets.Payloads(), (std::vector<std::vector<uint8_t>>{VisageRequest(kUncachedVisage)}));
}

TEST_F(ItemPreviewTest, ACharacterWaitsForItsVisageAndNoVisageShowsNothing)
{
    preview->setPreview(kUncachedVisage, nullptr);
    EXPECT_EQ(packets.Payloads().size(), 1u);
    preview->draw();
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kWaiting);
    // The same character again asks nothing more.
    preview->setPreview(kUncachedVisage, nullptr);
    EXPECT_EQ(packets.Payloads().size(), 1u);

    preview->setPreview(-1, nullptr);
    preview->draw();
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltNothing);
    EXPECT_EQ(packets.Payloads().size(), 1u);
}

TEST_F(ItemPreviewTest, AHiddenPreviewLetsGoOfWhatItBuilt)
{
    preview->setImage(1);
    ASSERT_EQ(preview->built(), QVGUIItemPreview::kBuiltIcon);
    preview->setVisible(false);
    preview->refresh(false);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltNothing);
    preview->setVisible(true);
    preview->refresh(true);
    EXPECT_EQ(preview->built(), QVGUIItemPreview::kBuiltIcon);
}

} // namespace
