/*
 * Drives a news panel from its draw call: each draw first polls the page download, then the
 * thumbnail download, lays the children out again if something changed, and paints the pane. A
 * finished page is cut into items at its NUL bytes, and each item that names a picture then waits
 * its turn on one shared thumbnail downloader. Picture bytes have their header measured before
 * decoding, then become a scaled texture of which the item holds its own reference. The button
 * handler only moves the current index and sets the dirty flag, so the labels change at the next
 * draw.
 */
#include "gui/widgets/panes/qvgui_news_viewer.h"

#include "core/config.h"
#include "gui/skin/qvgui_skin.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/panes/qvgui_picture_pane.h"
#include "gui/widgets/pictures/qvgui_hyperlink.h"
#include "gui/widgets/qvgui_button.h"
#include "gui/widgets/qvgui_static_text.h"
#include "net/http/http_downloader.h"

#include <glog/logging.h>

#include <IFileSystem.h>
#include <IGUISkin.h>
#include <IImage.h>
#include <IReadFile.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>


namespace qvgui
{

using irr::core::recti;

namespace
{

constexpr s32 kMargin = 8;
constexpr s32 kLargeBoldFont = 11;
constexpr s32 kNewsBodyFont = 8;
constexpr std::size_t kFieldsPerItem = 5;

// While this is null, draw reads std::time; retry times are plain differences between two readings
// of whichever clock is in use.
std::int64_t (*gWallClock)() = nullptr;

// Maps each byte to the character of the same number. The step through unsigned char matters where
// char is signed: byte 0xE9 becomes 233, while a direct cast would sign-extend it to a negative or
// huge value.
stringw widened(const std::string& bytes)
{
    stringw text;
    text.reserve(static_cast<u32>(bytes.size()) + 1);
    for (const char c : bytes)
        text.append(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return text;
}

// Each step shifts the earlier bytes up by eight bits: 0x01 0x16 gives 1 * 256 + 22 = 278. More
// than four bytes would push the first ones out of the result.
std::uint32_t bigEndian(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

bool ParseNewsPage(const std::uint8_t* data, std::size_t size, std::size_t maxItems, std::vector<NewsFields>& items)
{
    std::vector<std::string> fields;
    if (size > 0)
    {
        // The first field exists before any byte is read, so n NUL bytes give n + 1 fields: four
        // NULs make one whole item. An empty page skips this, has zero fields and passes as a
        // valid page without items.
        fields.emplace_back();
        for (std::size_t i = 0; i < size; ++i)
        {
            if (data[i] == 0)
                fields.emplace_back();
            else
                fields.back().push_back(static_cast<char>(data[i]));
        }
    }
    // Tested before the output is cleared, so a refused page leaves the caller's vector untouched.
    // Fields past maxItems count here too: an odd field after the tenth item still refuses the
    // page.
    if (fields.size() % kFieldsPerItem != 0)
        return false;
    items.clear();
    for (std::size_t i = 0; i + kFieldsPerItem <= fields.size() && items.size() < maxItems; i += kFieldsPerItem)
        items.push_back({widened(fields[i]), fields[i + 1], widened(fields[i + 2]), widened(fields[i + 3]),
                         fields[i + 4]});
    return true;
}

bool ReadPictureSize(const std::uint8_t* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature takes 8 bytes and the first chunk's length and type another 8, which puts the
    // width at offset 16 and the height at 20; hence at least 24 bytes.
    if (size >= 24 && std::equal(kPng, kPng + 8, data))
    {
        width = bigEndian(data + 16, 4);
        height = bigEndian(data + 20, 4);
        return true;
    }
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    // JPEG: walk the segments to the first frame header.
    std::size_t at = 2;
    // Each pass needs four bytes: 0xFF, the marker and a two-byte length.
    while (at + 4 <= size)
    {
        if (data[at] != 0xFF)
            return false;
        const std::uint8_t marker = data[at + 1];
        // A marker may be preceded by extra 0xFF fill bytes; moving on by one byte makes the
        // second 0xFF the start of the next try.
        if (marker == 0xFF)
        {
            ++at;
            continue;
        }
        const std::size_t length = bigEndian(data + at + 2, 2);
        // Markers 0xC0 to 0xCF start a frame, except 0xC4 (Huffman tables), 0xC8 (reserved) and
        // 0xCC (arithmetic coding), whose contents would be misread as a size.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // The height at offset 5 comes before the width at offset 7, after the marker, the
            // length and one precision byte; the last byte read is at + 8.
            if (at + 9 > size)
                return false;
            height = bigEndian(data + at + 5, 2);
            width = bigEndian(data + at + 7, 2);
            return true;
        }
        // The length counts its own two bytes but not the marker, so a smaller value is malformed.
        // A segment at 2 with length 16 leads to the next one at 2 + 2 + 16 = 20.
        if (length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}

std::uint32_t ScaledHeight(std::uint32_t width, std::uint32_t height, std::uint32_t scaledWidth)
{
    // Adding half the divisor rounds to nearest: 800 x 600 scaled to 278 gives (166800 + 400) /
    // 800 = 209. The product is taken in 64 bits because two 32-bit factors can overflow 32.
    return static_cast<std::uint32_t>((std::uint64_t{height} * scaledWidth + width / 2) / width);
}

// --- the viewer --------------------------------------------------------------------------------------------

QVGUINewsViewer::QVGUINewsViewer(QVGUIEnvironment* environment, IGUIElement* parent, const recti& rectangle)
    : QVGUIElement(kType, environment, parent, -1, rectangle), Environment(environment),
      PageDownloader(std::make_unique<httpdl::HttpDownloader>()),
      ThumbnailDownloader(std::make_unique<httpdl::HttpDownloader>())
{
    // The children get empty rectangles here; layoutChildren gives them their places once the size
    // is known.
    irr::gui::IGUISkin* skin = environment->getSkinOfType(kQuorvaneSkinType);

    TitleLabel = environment->addCustomStaticText(L"", recti(), false, true, this, -1, false);
    TitleLabel->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_CENTER);
    TitleLabel->setDrawBackground(false);
    TitleLabel->setAutoScroll(false);
    TitleLabel->setWordWrap(true);
    TitleLabel->setFont(kLargeBoldFont);
    if (skin)
        TitleLabel->setOverrideColor(skin->getColor(irr::gui::EGDC_BUTTON_TEXT));

    BodyLabel = environment->addCustomStaticText(L"", recti(), false, true, this, -1, false);
    BodyLabel->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
    BodyLabel->setDrawBackground(false);
    BodyLabel->setAutoScroll(true);
    BodyLabel->setWordWrap(true);
    BodyLabel->setOverrideColor(irr::video::SColor(192, 255, 255, 255));
    BodyLabel->setFont(kNewsBodyFont);

    WebLink = new QVGUIHyperlink(environment, this, -1, recti(), L"", "");
    // The parent holds its own reference to the link, so the one from new is given up here; the
    // raw member stays valid as long as the link remains a child.
    WebLink->drop();
    WebLink->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_CENTER);

    PreviousButton = environment->addCustomButton(recti(), this, -1, L"Previous", nullptr);
    NextButton = environment->addCustomButton(recti(), this, -1, L"Next", nullptr);
}

QVGUINewsViewer::~QVGUINewsViewer()
{
    // Walks all slots, not just the filled ones; dropThumbnail ignores a slot without a texture.
    for (NewsItem& item : Items)
        dropThumbnail(item);
    // Destroying a downloader waits for its transfer: closing the viewer never waits for the network.
    std::vector<std::unique_ptr<httpdl::HttpDownloader>> downloaders;
    downloaders.push_back(std::move(PageDownloader));
    downloaders.push_back(std::move(ThumbnailDownloader));
    httpdl::DestroyInBackground(std::move(downloaders));
}

std::string QVGUINewsViewer::newsAddress()
{
    const Config* config = GetConfig();
    // A missing configuration is treated like an empty setting, and both end at the default host.
    std::string host = config ? config->Settings().webserver : std::string();
    if (host.empty())
        host = kDefaultWebHost;
    return "http://" + host + "/client_data/news";
}

void QVGUINewsViewer::dropThumbnail(NewsItem& item)
{
    if (!item.thumbnail)
        return;
    // Two references are released: the driver's, by removing the texture from its list, and the
    // item's own, taken in loadThumbnail. The item's goes last, so the pointer is still valid
    // during removeTexture.
    if (irr::video::IVideoDriver* driver = Environment->getVideoDriver())
        driver->removeTexture(item.thumbnail);
    item.thumbnail->drop();
    item.thumbnail = nullptr;
}

void QVGUINewsViewer::acceptPage(const std::uint8_t* data, std::size_t size)
{
    // Cleared before parsing, so pollPage does not take the same finished download again on the
    // next draw, even when the page is refused.
    NewsPending = false;
    LayoutDirty = true;
    std::vector<NewsFields> parsed;
    if (!ParseNewsPage(data, size, kMaxItems, parsed))
        return;
    for (NewsItem& item : Items)
    {
        // The texture must go before the slot is reset, since the assignment would overwrite the
        // only pointer to it.
        dropThumbnail(item);
        item = NewsItem{};
    }
    ItemCount = static_cast<u32>(parsed.size());
    for (u32 i = 0; i < ItemCount; ++i)
    {
        Items[i].fields = std::move(parsed[i]);
        Items[i].thumbnailWanted = !Items[i].fields.thumbnailUrl.empty();
    }
    // std::clamp needs its upper bound not to be below the lower one, so an empty page is handled
    // apart. Otherwise the first page moves the index from -1 to 0, and a shorter page pulls it
    // back to its last item.
    if (ItemCount == 0)
        CurrentIndex = -1;
    else
        CurrentIndex = std::clamp(CurrentIndex, 0, static_cast<s32>(ItemCount) - 1);
}

void QVGUINewsViewer::loadThumbnail(u32 index, const std::uint8_t* data, std::size_t size)
{
    if (index >= ItemCount)
        return;
    NewsItem& item = Items[index];
    // The old texture goes and the wish is cleared before any check, so bytes that are refused
    // leave the item without a picture and are not downloaded again.
    dropThumbnail(item);
    item.thumbnailWanted = false;
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    irr::IrrlichtDevice* device = Environment->getDevice();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The zero tests also guard the division by width in ScaledHeight below.
    if (!driver || !device || !data || size == 0 || !ReadPictureSize(data, size, width, height) || width == 0 ||
        height == 0)
        return;
    // The three bounds catch different shapes: 4096 x 4096 passes the side limit but has four
    // times the allowed pixels, while 100 x 1000 is small yet would become 2780 high at the
    // thumbnail width.
    if (width > kMaxPictureSide || height > kMaxPictureSide ||
        std::uint64_t{width} * height > kMaxPicturePixels ||
        ScaledHeight(width, height, kThumbnailWidth) > kMaxThumbnailHeight)
    {
        LOG(WARNING) << "News thumbnail " << item.fields.thumbnailUrl << " refused: " << width << " x " << height
                     << " pixels is past the bound";
        return;
    }
    const std::string name = "news_thumbnail_" + std::to_string(index) + ".png";
    // The false leaves the bytes with the caller: the memory file only reads them and does not
    // free them when dropped.
    irr::io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
        const_cast<std::uint8_t*>(data), static_cast<s32>(size), name.c_str(), false);
    irr::video::IImage* image = file ? driver->createImageFromFile(file) : nullptr;
    if (file)
        file->drop();
    if (!image)
        return;
    const irr::core::dimension2du original = image->getDimension();
    // The bounds were checked on the header's size: a picture decoded to another size is refused.
    if (original.Width != width || original.Height != height)
    {
        image->drop();
        return;
    }
    const irr::core::dimension2du scaled(kThumbnailWidth,
                                         ScaledHeight(original.Width, original.Height, kThumbnailWidth));
    // If no target image can be created, the decoded picture is used at its own size;
    // thumbnailSize is read from whichever image ends up in the texture.
    if (irr::video::IImage* resized = driver->createImage(irr::video::ECF_A8R8G8B8, scaled))
    {
        image->copyToScaling(resized);
        image->drop();
        image = resized;
    }
    item.thumbnail = driver->addTexture(name.c_str(), image);
    item.thumbnailSize = image->getDimension();
    image->drop();
    // addTexture hands back a pointer the driver owns, so the item takes a reference of its own,
    // matched by the drop in dropThumbnail.
    if (item.thumbnail)
        item.thumbnail->grab();
}

void SetNewsViewerWallClock(std::int64_t (*clock)())
{
    gWallClock = clock;
}

// --- per frame ---------------------------------------------------------------------------------------------

void QVGUINewsViewer::pollPage(std::int64_t now)
{
    if (!NewsPending)
        return;
    const httpdl::Status status = PageDownloader->status();
    const bool failed = status == httpdl::Status::Failed || PageDownloader->isAbandoned();
    // A new downloader starts at once, whatever the clock says; a failed or abandoned one waits
    // until kRetrySeconds have passed since the last start. A transfer still under way matches
    // neither branch and is left alone.
    if (status == httpdl::Status::New || (failed && now - LastPageAttempt >= kRetrySeconds))
    {
        LastPageAttempt = now;
        PageDownloader->start(newsAddress());
    }
    else if (status == httpdl::Status::Succeeded)
    {
        acceptPage(PageDownloader->data(), PageDownloader->size());
    }
}

void QVGUINewsViewer::pollThumbnails(std::int64_t now)
{
    // An index of 0 or more means that item's transfer holds the downloader. Success and failure
    // both free it and go on to the search below, so the next transfer can start in the same draw.
    if (ThumbnailIndex >= 0)
    {
        const httpdl::Status status = ThumbnailDownloader->status();
        if (status == httpdl::Status::Succeeded)
        {
            loadThumbnail(static_cast<u32>(ThumbnailIndex), ThumbnailDownloader->data(), ThumbnailDownloader->size());
            LayoutDirty = true;
            ThumbnailIndex = -1;
        }
        else if (status == httpdl::Status::Failed || ThumbnailDownloader->isAbandoned())
        {
            // The item stays wanted, so the search picks it up again once its waiting time is
            // over.
            ThumbnailIndex = -1;
        }
        else
        {
            return;
        }
    }
    for (u32 i = 0; i < ItemCount; ++i)
    {
        NewsItem& item = Items[i];
        // With whole seconds, more than 29 means 30 or later. The attempt time starts at 0, so
        // under the system clock the first try is immediate; a failed item that is still waiting
        // does not hold up the ones after it.
        if (item.thumbnailWanted && now - item.lastThumbnailAttempt > kRetrySeconds - 1)
        {
            item.lastThumbnailAttempt = now;
            ThumbnailDownloader->start(item.fields.thumbnailUrl);
            ThumbnailIndex = static_cast<s32>(i);
            return;
        }
    }
}

void QVGUINewsViewer::layoutChildren()
{
    const s32 w = AbsoluteRect.getWidth();
    const s32 h = AbsoluteRect.getHeight();
    // Relative to the panel's own corner, as are all the rectangles set here; drawing adds the
    // panel's position later.
    const recti content(kMargin, kMargin, w - kMargin, h - kMargin);
    // Covers both the -1 of an empty list and an index past the items. The title label doubles as
    // the message line, so its centred alignment is undone in the normal path.
    if (CurrentIndex < 0 || CurrentIndex >= static_cast<s32>(ItemCount))
    {
        TitleLabel->setText(NewsPending ? L"Loading news..." : L"No news available.");
        TitleLabel->setRelativePosition(content);
        TitleLabel->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_CENTER);
        TitleLabel->setVisible(true);
        for (IGUIElement* hidden : {static_cast<IGUIElement*>(BodyLabel), static_cast<IGUIElement*>(PreviousButton),
                                    static_cast<IGUIElement*>(NextButton), static_cast<IGUIElement*>(WebLink)})
            hidden->setVisible(false);
        return;
    }
    const NewsItem& item = Items[CurrentIndex];
    if (item.thumbnail)
    {
        const irr::core::dimension2du& size = item.thumbnailSize;
        const s32 tw = static_cast<s32>(size.Width);
        const s32 th = static_cast<s32>(size.Height);
        // The frame spans the content width and is 16 higher than the picture, which is centred in
        // it. At w = 300, a 278 x 150 thumbnail gets a frame from (8, 8) to (292, 166) and starts
        // at (11, 12).
        ImageFrameRect = recti(kMargin, kMargin, w - kMargin, kMargin + th + kMargin);
        const s32 left = ImageFrameRect.UpperLeftCorner.X + (ImageFrameRect.getWidth() - tw) / 2;
        const s32 top = ImageFrameRect.UpperLeftCorner.Y + (ImageFrameRect.getHeight() - th) / 2;
        ImageRect = recti(left, top, left + tw, top + th);
    }
    else
    {
        // Without a picture the frame keeps its width but has no height, so the title and body
        // below can use its edges in both cases.
        ImageFrameRect = ImageRect = recti(kMargin, kMargin, w - kMargin, kMargin);
    }

    TitleLabel->setText(item.fields.title);
    TitleLabel->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
    // Wrapped text needs a width before its height can be measured; content is as wide as the
    // final rectangle, so the measured height still holds there.
    TitleLabel->setRelativePosition(content);
    const s32 titleHeight = item.fields.title.empty() ? 0 : TitleLabel->getTextHeight();
    BodyLabel->setText(item.fields.body);
    s32 bodyHeight = 0;
    if (!item.fields.body.empty())
    {
        BodyLabel->setRelativePosition(content);
        // Caps the body so that it ends above the button row. With h = 500, a title of 20 and a
        // frame of 158, at most 245 remain; the body then runs from 210 to 455 and the buttons
        // start at 467.
        bodyHeight = std::min(BodyLabel->getTextHeight(), (h - kMargin) - 69 - titleHeight - ImageFrameRect.getHeight());
    }
    const s32 gap = item.thumbnail ? 12 : 0;
    const recti& frame = ImageFrameRect;
    TitleLabel->setRelativePosition(recti(frame.UpperLeftCorner.X, frame.LowerRightCorner.Y + gap,
                                          frame.LowerRightCorner.X, h - kMargin));
    const s32 bodyTop = frame.LowerRightCorner.Y + gap + titleHeight + 12;
    BodyLabel->setRelativePosition(recti(frame.UpperLeftCorner.X, bodyTop, frame.LowerRightCorner.X, bodyTop + bodyHeight));
    PreviousButton->setRelativePosition(recti(w - 132, h - 33, w - 72, h - 8));
    NextButton->setRelativePosition(recti(w - 68, h - 33, w - 8, h - 8));
    for (IGUIElement* shown : {static_cast<IGUIElement*>(TitleLabel), static_cast<IGUIElement*>(BodyLabel),
                               static_cast<IGUIElement*>(PreviousButton), static_cast<IGUIElement*>(NextButton)})
        shown->setVisible(true);
    if (!item.fields.webUrl.empty())
    {
        // It ends left of "Previous", so that the buttons stay clickable.
        WebLink->setRelativePosition(recti(kMargin, h - 33, w - 136, h - 8));
        WebLink->setUrl(item.fields.webUrl.c_str());
        WebLink->setText(L"View on the web...");
        WebLink->setVisible(true);
    }
    else
    {
        WebLink->setVisible(false);
    }
    PreviousButton->setEnabled(CurrentIndex > 0);
    NextButton->setEnabled(CurrentIndex + 1 < static_cast<s32>(ItemCount));
}

bool QVGUINewsViewer::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT)
    {
        const irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED && caller == NextButton)
        {
            // The click is consumed even at the last item, where the index stays put.
            if (CurrentIndex + 1 < static_cast<s32>(ItemCount))
            {
                ++CurrentIndex;
                LayoutDirty = true;
            }
            return true;
        }
        if (event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED && caller == PreviousButton)
        {
            if (CurrentIndex > 0)
            {
                --CurrentIndex;
                LayoutDirty = true;
            }
            return true;
        }
        // New fonts change the measured text heights, so a layout is due; the event still goes on
        // to the base class.
        if (event.GUIEvent.EventType == irr::gui::EGET_FONTS_CHANGED)
            LayoutDirty = true;
    }
    return QVGUIElement::OnEvent(event);
}

void QVGUINewsViewer::draw()
{
    const std::int64_t now = gWallClock != nullptr ? gWallClock() : static_cast<std::int64_t>(std::time(nullptr));
    // Polling comes before the layout so that a page or picture arriving now is placed in this
    // same draw, and before the visibility test so that a hidden viewer still makes progress when
    // drawn.
    pollPage(now);
    pollThumbnails(now);
    if (AbsoluteRect != LastAbsoluteRect || LayoutDirty)
    {
        LastAbsoluteRect = AbsoluteRect;
        layoutChildren();
    }
    LayoutDirty = false;
    if (!IsVisible)
        return;
    auto* skin = Services->getToolkitSkinOfType(kImageSkinType);
    if (!skin)
        return;
    // The index may be -1, so it is checked before it is used on the array; a null picture leaves
    // just the pane.
    const bool shown = CurrentIndex >= 0 && CurrentIndex < static_cast<s32>(ItemCount);
    drawPicturePane(*this, *skin, Environment->getVideoDriver(), shown ? Items[CurrentIndex].thumbnail : nullptr,
                    ImageFrameRect, ImageRect);
}

} // namespace qvgui
