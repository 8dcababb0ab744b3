/*
 * Checks a news reader at three levels: the two parsers alone, a viewer handed page and picture
 * bytes directly, and a viewer that downloads both from loopback servers. A page is a run of
 * NUL-separated fields, five to an item. Accept() and loadThumbnail() take the place of finished
 * downloads, and the tests draw before reading labels and layout. NewsHost points the published
 * settings at a test server, so it has to exist before the viewer that should use it.
 */
#include "gui/widgets/panes/qvgui_news_viewer.h"

#include "core/config.h"
#include "net/http/http_downloader.h"

#include "gui/gui_events.h"
#include "gui/widget_fixtures.h"
#include "gui/widgets/pictures/qvgui_hyperlink.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_static_text.h"

#include <IFileSystem.h>
#include <IWriteFile.h>

#include <gtest/gtest.h>

#include "support/loopback_http_server.h"

#include <chrono>
#include <thread>

#include <string>
#include <vector>

using namespace qvgui;
using irr::core::recti;

namespace
{

// NULs separate the fields and do not end them: {"a", "b"} gives three bytes and two fields. With
// finalNul there is a fourth byte, which the parser counts as the start of a third, empty field.
std::string Page(const std::vector<std::string>& fields, bool finalNul = false)
{
    std::string page;
    for (std::size_t i = 0; i < fields.size(); ++i)
    {
        // push_back stores the NUL itself; appending a "\0" literal would add nothing, because it
        // reads as an empty C string.
        if (i > 0)
            page.push_back('\0');
        page += fields[i];
    }
    if (finalNul)
        page.push_back('\0');
    return page;
}

// Counted from 0, field 1 of an item is the web address, 2 the title and 4 the thumbnail address.
// The second item leaves both addresses empty, so the page already ends in the separator before
// its tenth field.
const std::vector<std::string> kTwoItems = {"Update", "http://news.example/1", "New ships", "Body one", "thumb1.png",
                                            "Event",  "",                      "Festival",  "Body two", ""};

TEST(NewsPage, FieldsMakeItemsOfFiveAndOtherCountsAreRefused)
{
    std::vector<NewsFields> items;
    const std::string two = Page(kTwoItems);
    // The 10 is the largest number of items to keep. An assertion, since the lines below index
    // into the result.
    ASSERT_TRUE(ParseNewsPage(reinterpret_cast<const std::uint8_t*>(two.data()), two.size(), 10, items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].webUrl, "http://news.example/1");
    EXPECT_EQ(items[1].title, stringw(L"Festival"));
    EXPECT_TRUE(items[1].thumbnailUrl.empty());

    // A NUL at the very end adds an eleventh, empty field.
    const std::string eleven = Page(kTwoItems, true);
    items.clear();
    // Eleven fields do not divide by five, and the whole page is refused rather than cut to two
    // items.
    EXPECT_FALSE(ParseNewsPage(reinterpret_cast<const std::uint8_t*>(eleven.data()), eleven.size(), 10, items));
    // Sixty fields: only the first ten items are kept; an empty page is a valid page of none.
    std::vector<std::string> sixty;
    for (int i = 0; i < 60; ++i)
        sixty.push_back("f" + std::to_string(i));
    const std::string many = Page(sixty);
    // Sixty fields would make twelve items; the last two are dropped without failing the page.
    ASSERT_TRUE(ParseNewsPage(reinterpret_cast<const std::uint8_t*>(many.data()), many.size(), 10, items));
    EXPECT_EQ(items.size(), 10u);
    // The list still holds ten items here and is not cleared first, so the parser itself has to
    // replace old contents.
    EXPECT_TRUE(ParseNewsPage(nullptr, 0, 10, items));
    EXPECT_TRUE(items.empty());
}

TEST(NewsPage, PictureSizesComeFromPngAndJpegHeaders)
{
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    const std::uint8_t png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0,    0,   0x13, 0x88, 0, 0, 0, 7};
    // PNG stores each side as four bytes, highest first: 0x13, 0x88 is 19 * 256 + 136 = 5000.
    ASSERT_TRUE(ReadPictureSize(png, sizeof(png), w, h));
    EXPECT_EQ(w, 5000u);
    EXPECT_EQ(h, 7u);
    // The height occupies bytes 20 to 23, so 20 bytes stop right before it.
    EXPECT_FALSE(ReadPictureSize(png, 20, w, h));
    // A JPEG: start, an APP0 segment of 4 bytes, then a baseline frame header of 2 x 3 pixels.
    const std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 3, 0, 2};
    // The APP0 segment has to be skipped by its length of 4, which includes the two length bytes.
    // The frame header gives the height before the width, so 3 comes first in the bytes but ends
    // up in h.
    ASSERT_TRUE(ReadPictureSize(jpeg, sizeof(jpeg), w, h));
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 3u);
    const std::uint8_t text[] = {'<', 'h', 't', 'm', 'l', '>'};
    EXPECT_FALSE(ReadPictureSize(text, sizeof(text), w, h));
}

class NewsViewerTest : public ::testing::Test
{
protected:
    // The rectangles expected in the tests all follow from this 400 x 300 area.
    NewsViewerTest()
    {
        viewer = new QVGUINewsViewer(&widgets.environment(), widgets.environment().getRootGUIElement(),
                                     recti(0, 0, 400, 300));
        // The root element keeps the viewer alive from here on, so a test that calls remove() must
        // set the pointer again before using it.
        viewer->drop();
    }

    void Accept(const std::string& page)
    {
        viewer->acceptPage(reinterpret_cast<const std::uint8_t*>(page.data()), page.size());
        widgets.environment().drawAll();
    }

    // A PNG of the size, written through the driver.
    std::string Png(irr::u32 width, irr::u32 height)
    {
        irr::video::IVideoDriver* driver = widgets.environment().getVideoDriver();
        irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2du(width, height));
        // The memory file cannot grow, so this one-megabyte buffer has to hold the whole encoded
        // picture. Passing false below leaves the buffer to the string, and the ".png" name
        // selects the image writer.
        std::string bytes(1 << 20, '\0');
        irr::io::IWriteFile* file = widgets.toolkit.device.device->getFileSystem()->createMemoryWriteFile(
            bytes.data(), static_cast<irr::s32>(bytes.size()), "picture.png", false);
        EXPECT_TRUE(driver->writeImageToFile(image, file));
        // The write position is the encoded length; it has to be read before the file is dropped.
        bytes.resize(static_cast<std::size_t>(file->getPos()));
        file->drop();
        image->drop();
        return bytes;
    }

    WidgetEnvironment widgets;
    QVGUINewsViewer* viewer;
};

TEST_F(NewsViewerTest, ItemsPageWithTheButtonsAndARefusedPageEndsLoading)
{
    EXPECT_TRUE(viewer->isNewsPending());
    // A refused page also counts as an answer: the viewer stops waiting and says there is no news.
    Accept(Page(kTwoItems, true));
    EXPECT_FALSE(viewer->isNewsPending());
    EXPECT_STREQ(viewer->getTitleLabel()->getText(), L"No news available.");
    EXPECT_FALSE(viewer->getNextButton()->isVisible());

    Accept(Page(kTwoItems));
    EXPECT_EQ(viewer->getCurrentIndex(), 0);
    EXPECT_STREQ(viewer->getTitleLabel()->getText(), L"New ships");
    EXPECT_FALSE(viewer->getPreviousButton()->isEnabled());
    EXPECT_TRUE(viewer->getNextButton()->isEnabled());
    EXPECT_TRUE(viewer->getWebLink()->isVisible());
    EXPECT_STREQ(viewer->getWebLink()->getUrl(), "http://news.example/1");
    // The link ends left of "Previous".
    EXPECT_EQ(viewer->getWebLink()->getRelativePosition(), recti(8, 267, 264, 292));
    EXPECT_EQ(viewer->getPreviousButton()->getRelativePosition(), recti(268, 267, 328, 292));

    // The click event goes straight to the viewer, as if its Next button had sent it.
    EXPECT_TRUE(viewer->OnEvent(GuiEvent(irr::gui::EGET_BUTTON_CLICKED, viewer->getNextButton())));
    widgets.environment().drawAll();
    EXPECT_STREQ(viewer->getTitleLabel()->getText(), L"Festival");
    EXPECT_FALSE(viewer->getWebLink()->isVisible());
    EXPECT_FALSE(viewer->getNextButton()->isEnabled());
    // Sent directly, the event gets past the disabled button, so the viewer itself must stop at
    // the last item.
    viewer->OnEvent(GuiEvent(irr::gui::EGET_BUTTON_CLICKED, viewer->getNextButton()));
    EXPECT_EQ(viewer->getCurrentIndex(), 1);
    // Only the first item wants a thumbnail.
    EXPECT_TRUE(viewer->getItem(0).thumbnailWanted);
    EXPECT_FALSE(viewer->getItem(1).thumbnailWanted);
}

TEST_F(NewsViewerTest, AThumbnailIsScaledToItsWidthAndFramedAboveTheTitle)
{
    Accept(Page(kTwoItems));
    const std::string picture = Png(556, 278);
    viewer->loadThumbnail(0, reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size());
    ASSERT_NE(viewer->getItem(0).thumbnail, nullptr);
    // 556 pixels shrink to 278, one half, and the height follows from 278 to 139.
    EXPECT_EQ(viewer->getItem(0).thumbnailSize, irr::core::dimension2du(278, 139));
    EXPECT_FALSE(viewer->getItem(0).thumbnailWanted);
    viewer->OnEvent(GuiEvent(irr::gui::EGET_FONTS_CHANGED, nullptr));
    widgets.environment().drawAll();
    // The frame adds 4 pixels above and below the picture: 139 + 8 = 147, from 8 to 155. The
    // picture is centred across it, 200 - 139 = 61 to 339, and the title starts 12 pixels below
    // the frame.
    EXPECT_EQ(viewer->getImageFrameRect(), recti(8, 8, 392, 155));
    EXPECT_EQ(viewer->getImageRect(), recti(61, 12, 339, 151));
    EXPECT_EQ(viewer->getTitleLabel()->getRelativePosition().UpperLeftCorner.Y, 167);
}

TEST_F(NewsViewerTest, PicturesWithoutASensibleSizeOrNotPicturesAreRefused)
{
    Accept(Page(kTwoItems));
    // A PNG header stating the size, with no pixels after it.
    const auto header = [](std::uint32_t width, std::uint32_t height) {
        // The explicit length of 16 is needed because the literal contains NULs and would
        // otherwise end at the first one.
        std::string bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
        for (const std::uint32_t side : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += static_cast<char>((side >> shift) & 0xFF);
        return bytes;
    };
    const std::string html = "<html>not found</html>";
    // A real PNG start followed by zeros where the width and height belong.
    const std::string empty = Png(1, 1).substr(0, 16) + std::string(8, '\0');
    // A side past 4096, more pixels than the bound, and a narrow picture whose scaled height is past the
    // bound (a few hundred bytes that would scale to 278 x 71,168).
    for (const std::string& bytes : {header(5000, 7), Png(2048, 2049), Png(16, 4096), html, empty})
    {
        viewer->loadThumbnail(0, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(viewer->getItem(0).thumbnail, nullptr);
        // Refusal also ends the wish for a picture; the item does not stay waiting for one.
        EXPECT_FALSE(viewer->getItem(0).thumbnailWanted);
    }
}

// The news host of the settings, for as long as it lives.
class NewsHost
{
public:
    explicit NewsHost(const LoopbackHttpServer& server) : previous_(GetConfig())
    {
        const std::string root = server.Url("");
        const_cast<ClientSettings&>(config_.Settings()).webserver = root.substr(std::string("http://").size());
        // Publishes a pointer to this object's own member, so a NewsHost must stay where it was
        // built.
        PublishConfig(&config_);
    }
    // Runs before config_ is destroyed, so the published pointer does not outlive its target.
    ~NewsHost() { PublishConfig(previous_); }

private:
    Config config_;
    Config* previous_;
};

TEST_F(NewsViewerTest, ThePageAndThenItsThumbnailArriveOverHttpWhileItDraws)
{
    // The fixture's viewer was built before the test settings were published, so a new one
    // replaces it below.
    viewer->remove();
    // Thumbnail addresses on the page are absolute: the pictures come from a host of their own.
    LoopbackHttpServer pictures{{{"/thumb.png", CannedResponse::Page(Png(278, 100))}}};
    const std::vector<std::string> fields = {"Update", "", "Fleet news", "Body", pictures.Url("/thumb.png")};
    LoopbackHttpServer server{{{"/client_data/news", CannedResponse::Page(Page(fields))}}};
    NewsHost host(server);
    viewer = new QVGUINewsViewer(&widgets.environment(), widgets.environment().getRootGUIElement(),
                                 recti(0, 0, 400, 300));
    viewer->drop();
    widgets.environment().drawAll();
    EXPECT_STREQ(viewer->getTitleLabel()->getText(), L"Loading news...");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The count is tested first because item 0 does not exist until the page has arrived. On a
    // timeout the loop just ends and the assertions after it report the failure.
    while ((viewer->getItemCount() == 0 || !viewer->getItem(0).thumbnail) &&
           std::chrono::steady_clock::now() < deadline)
    {
        httpdl::PollDownloads();
        widgets.environment().drawAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(viewer->getItemCount(), 1u);
    EXPECT_STREQ(viewer->getTitleLabel()->getText(), L"Fleet news");
    ASSERT_NE(viewer->getItem(0).thumbnail, nullptr);
    // At 278 pixels wide the picture keeps its size: 100 + 8 = 108, from 8 to 116.
    EXPECT_EQ(viewer->getImageFrameRect(), recti(8, 8, 392, 116));
}

TEST_F(NewsViewerTest, ClosingDuringATransferDoesNotWaitForIt)
{
    viewer->remove();
    LoopbackHttpServer server{{{"/client_data/news", CannedResponse::Hanging()}}};
    NewsHost host(server);
    // Unlike elsewhere, the creation reference is kept, so that the drop() below destroys the
    // viewer inside the measured time.
    viewer = new QVGUINewsViewer(&widgets.environment(), widgets.environment().getRootGUIElement(),
                                 recti(0, 0, 400, 300));
    widgets.environment().drawAll();
    // Without this wait the viewer could close before its request reached the server, and no
    // transfer would be under way.
    server.WaitForHangingRequests(1);
    const auto before = std::chrono::steady_clock::now();
    viewer->remove();
    viewer->drop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

} // namespace
