// The news panel: downloads the game's news page when it is first drawn, splits it into at most ten
// items and shows one at a time with its thumbnail (downloaded one by one), title, scrolling body, a link
// to the item's web page and "Previous" and "Next" buttons. The page and the pictures are untrusted: the
// downloader bounds their size, a page whose fields do not make whole items is refused, and a picture is
// decoded only when its header names a sensible size.
#pragma once

#include "gui/toolkit/qvgui_element.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace httpdl
{
class HttpDownloader;
}

namespace irr::video
{
class ITexture;
}

namespace qvgui
{

class IQVGUIButton;
class QVGUIEnvironment;
class QVGUIHyperlink;
class QVGUIStaticText;

// The fields of one news item, in the page's order.
struct NewsFields
{
    stringw heading;
    std::string webUrl;
    stringw title;
    stringw body;
    std::string thumbnailUrl;
};

// Splits the page at its NUL bytes (an empty field between two counts, a final NUL adds an empty last one)
// into items of five fields; false when the field count is not a multiple of five. At most `maxItems`
// items are kept.
bool ParseNewsPage(const std::uint8_t* data, std::size_t size, std::size_t maxItems, std::vector<NewsFields>& items);

// The width and height a PNG or JPEG header states; false for anything else or a cut header.
bool ReadPictureSize(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);

// The height of a width by height picture scaled to `scaledWidth`, rounded; width must not be 0.
std::uint32_t ScaledHeight(std::uint32_t width, std::uint32_t height, std::uint32_t scaledWidth);

// Tests: the wall clock in seconds the viewers' retries count (null: the system's).
void SetNewsViewerWallClock(std::int64_t (*clock)());

class QVGUINewsViewer : public QVGUIElement
{
public:
    static constexpr s32 kType = 146;
    static constexpr std::size_t kMaxItems = 10;
    static constexpr s32 kThumbnailWidth = 278;
    // Largest width and height of a picture that is decoded, the most pixels decoded, and the tallest
    // thumbnail once scaled to kThumbnailWidth; a picture past any of them is refused.
    static constexpr std::uint32_t kMaxPictureSide = 4096;
    static constexpr std::uint64_t kMaxPicturePixels = 2048 * 2048;
    static constexpr std::uint32_t kMaxThumbnailHeight = 1024;
    // A failed page or thumbnail is asked for again after this many seconds.
    static constexpr std::int64_t kRetrySeconds = 30;

    struct NewsItem
    {
        NewsFields fields;
        irr::video::ITexture* thumbnail = nullptr;
        // The picture's size as decoded and scaled.
        irr::core::dimension2du thumbnailSize;
        bool thumbnailWanted = false;
        std::int64_t lastThumbnailAttempt = 0;
    };

    QVGUINewsViewer(QVGUIEnvironment* environment, IGUIElement* parent, const irr::core::recti& rectangle);
    ~QVGUINewsViewer() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // The page's address: "http://" + the "webserver" setting (the deployment's web host when empty)
    // + "/client_data/news".
    static std::string newsAddress();

    // Takes a received page: a refused one leaves the items as they were; either way loading ends.
    void acceptPage(const std::uint8_t* data, std::size_t size);
    // Takes the downloaded picture bytes as the item's thumbnail (none when they are refused).
    void loadThumbnail(u32 index, const std::uint8_t* data, std::size_t size);

    u32 getItemCount() const { return ItemCount; }
    s32 getCurrentIndex() const { return CurrentIndex; }
    const NewsItem& getItem(u32 index) const { return Items[index]; }
    bool isNewsPending() const { return NewsPending; }
    const irr::core::recti& getImageRect() const { return ImageRect; }
    const irr::core::recti& getImageFrameRect() const { return ImageFrameRect; }
    QVGUIStaticText* getTitleLabel() const { return TitleLabel; }
    QVGUIStaticText* getBodyLabel() const { return BodyLabel; }
    QVGUIHyperlink* getWebLink() const { return WebLink; }
    IQVGUIButton* getPreviousButton() const { return PreviousButton; }
    IQVGUIButton* getNextButton() const { return NextButton; }

private:
    void pollPage(std::int64_t now);
    void pollThumbnails(std::int64_t now);
    void layoutChildren();
    void dropThumbnail(NewsItem& item);

    QVGUIEnvironment* Environment;
    std::unique_ptr<httpdl::HttpDownloader> PageDownloader;
    std::unique_ptr<httpdl::HttpDownloader> ThumbnailDownloader;
    NewsItem Items[kMaxItems];
    u32 ItemCount = 0;
    s32 CurrentIndex = -1;
    bool LayoutDirty = true;
    bool NewsPending = true;
    // When the page was last asked for (seconds of the system clock); 0 before the first time.
    std::int64_t LastPageAttempt = 0;
    s32 ThumbnailIndex = -1;
    irr::core::recti LastAbsoluteRect;
    irr::core::recti ImageRect;
    irr::core::recti ImageFrameRect;
    IQVGUIButton* PreviousButton = nullptr;
    IQVGUIButton* NextButton = nullptr;
    QVGUIStaticText* TitleLabel = nullptr;
    QVGUIStaticText* BodyLabel = nullptr;
    QVGUIHyperlink* WebLink = nullptr;
};

} // namespace qvgui
