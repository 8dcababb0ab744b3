/*
 * Keeps textures, rectangles and sprites in parallel lists that refer to each other by index, with
 * a map from names to sprite numbers on top. Atlas loading parses a binary table and sends each
 * row through addSprite(), which loads the texture, records the rectangle and either opens a new
 * sprite or extends an existing one. Single draws pick a frame by time, check its indices, place
 * it and pass it to the driver, while batch draws collect frames by texture first. The bank owns
 * one reference for each texture entry it holds and gives it back when the entry is replaced or
 * cleared.
 */
#include "gui/skin/qvgui_sprite_bank.h"

#include <IFileSystem.h>
#include <IGUIEnvironment.h>
#include <IImage.h>
#include <IReadFile.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <glog/logging.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qvgui
{

using irr::s32;
using irr::u32;
using irr::core::position2di;
using irr::core::recti;
using irr::video::ITexture;
using irr::video::SColor;

namespace
{

// The header's last four bytes, at offset 8, hold the row count. Each row is four 32-bit numbers:
// x, y, width and height.
constexpr std::int64_t kAtlasHeaderSize = 12;
constexpr std::int64_t kAtlasRowSize = 16;

s32 ReadLittleEndian32(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before the shift, so a top byte of 128 or more does not
    // overflow a signed int. Bytes 16, 1, 0, 0 give 16 + 256 = 272 whatever the machine's byte
    // order or the alignment of the pointer.
    const u32 value = static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 |
                      static_cast<u32>(bytes[2]) << 16 | static_cast<u32>(bytes[3]) << 24;
    return static_cast<s32>(value);
}

// Switches mip-map creation off for one texture load and restores the driver's setting afterwards.
class NoMipMapsScope
{
public:
    explicit NoMipMapsScope(irr::video::IVideoDriver* driver)
        : driver_(driver), previous_(driver->getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS))
    {
        driver_->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
    }
    ~NoMipMapsScope() { driver_->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, previous_); }
    // A copy would restore the flag a second time, possibly after someone else had changed it.
    NoMipMapsScope(const NoMipMapsScope&) = delete;
    NoMipMapsScope& operator=(const NoMipMapsScope&) = delete;

private:
    irr::video::IVideoDriver* driver_;
    bool previous_;
};

} // namespace

u32 chooseSpriteFrame(u32 frameCount, u32 frameTime, u32 startTime, u32 currentTime, bool loop)
{
    // Besides marking a still sprite, this keeps the division below from dividing by zero.
    if (frameTime == 0)
        return 0;
    // The subtraction is unsigned, so it stays correct when the millisecond clock wraps between
    // start and now. With start 1000, now 1350 and 100 ms per frame, 3 frames have passed: a
    // three-frame sprite shows frame 0 when looping and stays on its last frame, 2, when not.
    const u32 elapsedFrames = (currentTime - startTime) / frameTime;
    if (loop)
        return elapsedFrames % frameCount;
    return elapsedFrames < frameCount ? elapsedFrames : frameCount - 1;
}

recti placeSpriteFrame(recti destination, const recti& source, bool center, bool naturalSize)
{
    const s32 width = source.getWidth();
    const s32 height = source.getHeight();
    // Growth comes before centring, so centring works on the grown rectangle. A bare position
    // (100, 50) with a 32x16 frame becomes (100, 50)-(132, 66).
    if (naturalSize)
    {
        destination.LowerRightCorner.X += width;
        destination.LowerRightCorner.Y += height;
    }
    if (center)
    {
        // Only the centre of the destination is kept; its size gives way to the frame's. A
        // destination from 0 to 100 with a frame 32 wide gives a left edge of 50 - 16 = 34 and a
        // right edge of 66. The right edge is set from the new left one, so the order of these
        // lines matters.
        destination.UpperLeftCorner.X =
            (destination.UpperLeftCorner.X + destination.LowerRightCorner.X) / 2 - width / 2;
        destination.LowerRightCorner.X = destination.UpperLeftCorner.X + width;
        destination.UpperLeftCorner.Y =
            (destination.UpperLeftCorner.Y + destination.LowerRightCorner.Y) / 2 - height / 2;
        destination.LowerRightCorner.Y = destination.UpperLeftCorner.Y + height;
    }
    return destination;
}

QVGUISpriteBank::QVGUISpriteBank(irr::gui::IGUIEnvironment* environment, irr::video::IVideoDriver* driver)
    : Environment(environment), Driver(driver)
{
    // Only the driver is grabbed. The environment is kept as a plain pointer and must still be
    // alive whenever an atlas or a sprite row is added.
    if (Driver)
        Driver->grab();
}

QVGUISpriteBank::~QVGUISpriteBank()
{
    // Textures are released while the bank's driver reference is still held.
    clear();
    if (Driver)
        Driver->drop();
}

irr::core::array<recti>& QVGUISpriteBank::getPositions()
{
    return Rectangles;
}

irr::core::array<QVGUISprite>& QVGUISpriteBank::getSprites()
{
    return Sprites;
}

u32 QVGUISpriteBank::getTextureCount() const
{
    return Textures.size();
}

s32 QVGUISpriteBank::addTexture(ITexture* texture)
{
    if (!texture)
        return -1;
    // One entry per texture lets the many rows of an atlas share a number, which also lets
    // draw2DSpriteBatch() put them in one driver call.
    const s32 held = Textures.linear_search(texture);
    if (held >= 0)
        return held;
    texture->grab();
    Textures.push_back(texture);
    return static_cast<s32>(Textures.size() - 1);
}

void QVGUISpriteBank::setTexture(u32 index, ITexture* texture)
{
    while (index >= Textures.size())
        Textures.push_back(nullptr);
    // The new texture is grabbed before the old one is dropped, because both may be the same
    // object and dropping first could destroy it. A null texture empties the entry, and the draw
    // methods skip such entries.
    if (texture)
        texture->grab();
    if (Textures[index])
        Textures[index]->drop();
    Textures[index] = texture;
}

s32 QVGUISpriteBank::getSpriteIndex(const irr::c8* name) const
{
    const auto* node = Names.find(name);
    if (node)
        return node->getValue();
    VLOG(1) << "getSpriteIndex(" << name << ") failed";
    return -1;
}

const irr::c8* QVGUISpriteBank::getSpriteName(s32 index) const
{
    // The map is keyed by name, so finding a name for an index walks the entries. The returned
    // text belongs to the map's key and lasts only until that entry is removed or the bank is
    // cleared.
    for (auto it = Names.getConstIterator(); !it.atEnd(); it++)
        if (it->getValue() == index)
            return it->getKey().c_str();
    return "__notfound__";
}

void QVGUISpriteBank::setSpriteName(s32 index, const irr::c8* name)
{
    // Setting a name that exists points it at the new index. Several names may share one index,
    // and the index is not checked against the sprite list.
    Names.set(name, index);
}

ITexture* QVGUISpriteBank::getTexture(u32 index) const
{
    return index < Textures.size() ? Textures[index] : nullptr;
}

s32 QVGUISpriteBank::addTextureAsSprite(ITexture* texture)
{
    if (!texture)
        return -1;
    QVGUISpriteFrame frame;
    frame.textureNumber = static_cast<u32>(addTexture(texture));
    // The rectangle spans the original image size, so the single frame shows the whole picture.
    // The sprite gets no name and is reachable only by the returned index.
    const irr::core::dimension2du size = texture->getOriginalSize();
    Rectangles.push_back(recti(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height)));
    frame.rectNumber = Rectangles.size() - 1;
    QVGUISprite sprite;
    sprite.frames.push_back(frame);
    Sprites.push_back(sprite);
    return static_cast<s32>(Sprites.size() - 1);
}

void QVGUISpriteBank::clear()
{
    for (u32 i = 0; i < Textures.size(); ++i)
        if (Textures[i])
            Textures[i]->drop();
    // The four lists are emptied together because their entries hold indices into one another.
    // Sprite numbers handed out earlier are meaningless afterwards.
    Textures.clear();
    Names.clear();
    Sprites.clear();
    Rectangles.clear();
}

void QVGUISpriteBank::draw2DSpriteInRect(u32 index, const recti& destination, const recti* clip,
                                         const SColor& color, u32 startTime, u32 currentTime, bool loop,
                                         bool center)
{
    drawSpriteFrame(index, destination, clip, color, startTime, currentTime, loop, center, false);
}

void QVGUISpriteBank::draw2DSprite(u32 index, const position2di& position, const recti* clip,
                                   const SColor& color, u32 startTime, u32 currentTime, bool loop,
                                   bool center)
{
    // The position becomes a rectangle of zero size, which natural size then grows to the frame's
    // own width and height.
    drawSpriteFrame(index, recti(position, position), clip, color, startTime, currentTime, loop, center,
                    true);
}

void QVGUISpriteBank::renderSpriteToTexture(u32 index, ITexture* target)
{
    if (!target || !Driver)
        return;
    const irr::core::dimension2du size = target->getSize();
    const recti whole(0, 0, static_cast<s32>(size.Width), static_cast<s32>(size.Height));
    Driver->draw2DImage(target, whole, whole, nullptr, nullptr, false);
    // The target is cleared to transparent, so areas the sprite leaves uncovered stay see-through.
    // Both times are 0 in the draw below, which selects the first frame and stretches it over the
    // whole target.
    Driver->setRenderTarget(target, true, true, SColor(0, 0, 0, 0));
    drawSpriteFrame(index, whole, nullptr, SColor(255, 255, 255, 255), 0, 0, true, false, false);
    // A null target returns drawing to the screen; the false flags keep what is already there from
    // being cleared.
    Driver->setRenderTarget(nullptr, false, false, SColor(0, 0, 0, 0));
}

void QVGUISpriteBank::draw2DSpriteBatch(const irr::core::array<u32>& indices,
                                        const irr::core::array<position2di>& positions, const recti* clip,
                                        const SColor& color, u32 startTime, u32 currentTime, bool loop,
                                        bool center)
{
    // Extra entries in the longer of the two lists are ignored.
    const u32 count = indices.size() < positions.size() ? indices.size() : positions.size();
    if (Textures.empty() || !Driver)
        return;
    // One batch per texture means one driver call per texture. Drawing therefore follows texture
    // numbers, not the caller's order: where sprites of different textures overlap, the higher
    // texture number ends up on top.
    std::vector<SDrawBatch> batches(Textures.size());
    for (u32 i = 0; i < count; ++i)
    {
        if (indices[i] >= Sprites.size() || Sprites[indices[i]].frames.empty())
            continue;
        const QVGUISprite& sprite = Sprites[indices[i]];
        const QVGUISpriteFrame& frame = sprite.frames[chooseSpriteFrame(
            sprite.frames.size(), sprite.frameTime, startTime, currentTime, loop)];
        if (frame.rectNumber >= Rectangles.size())
            return;
        if (frame.textureNumber >= batches.size())
            continue;
        const recti& source = Rectangles[frame.rectNumber];
        position2di position = positions[i];
        if (center)
            position -= position2di(source.getWidth() / 2, source.getHeight() / 2);
        batches[frame.textureNumber].positions.push_back(position);
        batches[frame.textureNumber].sourceRects.push_back(source);
    }
    for (u32 texture = 0; texture < batches.size(); ++texture)
        if (!batches[texture].positions.empty() && Textures[texture])
            Driver->draw2DImageBatch(Textures[texture], batches[texture].positions,
                                     batches[texture].sourceRects, clip, color, true);
}

const QVGUISpriteFrame* QVGUISpriteBank::drawableFrame(u32 index, u32 startTime, u32 currentTime,
                                                       bool loop) const
{
    if (index >= Sprites.size() || Sprites[index].frames.empty())
        return nullptr;
    const QVGUISprite& sprite = Sprites[index];
    const QVGUISpriteFrame& frame =
        sprite
            .frames[chooseSpriteFrame(sprite.frames.size(), sprite.frameTime, startTime, currentTime, loop)];
    // The callers index Textures and Rectangles directly with this frame's numbers, relying on
    // this check. The returned pointer points into the sprite list and must not be kept across a
    // change to it.
    if (!getTexture(frame.textureNumber) || frame.rectNumber >= Rectangles.size())
        return nullptr;
    return &frame;
}

void QVGUISpriteBank::drawSpriteFrame(u32 index, recti destination, const recti* clip, const SColor& color,
                                      u32 startTime, u32 currentTime, bool loop, bool center,
                                      bool naturalSize)
{
    const QVGUISpriteFrame* frame = drawableFrame(index, startTime, currentTime, loop);
    if (!frame || !Driver)
        return;
    const recti& source = Rectangles[frame->rectNumber];
    const SColor corners[4] = {color, color, color, color};
    Driver->draw2DImage(Textures[frame->textureNumber],
                        placeSpriteFrame(destination, source, center, naturalSize), source, clip, corners,
                        true);
}

s32 QVGUISpriteBank::loadAtlas(const irr::io::path& path, bool groupFrames)
{
    irr::io::IFileSystem* files = Environment->getFileSystem();
    irr::io::IReadFile* file = files->createAndOpenFile(path);
    if (!file)
        return -1;
    // For "gui/icons.txa" this gives "gui/icons.png".
    const irr::io::path texturePath =
        files->getFileDir(path) + "/" + files->getFileBasename(path, false) + ".png";

    const std::int64_t size = file->getSize();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
    const std::int64_t read = bytes.empty() ? 0 : file->read(bytes.data(), static_cast<u32>(bytes.size()));
    file->drop();
    // The size check also guarantees that the count at bytes 8 to 11 can be read.
    if (read < size || size < kAtlasHeaderSize)
        return -1;
    const s32 rowCount = ReadLittleEndian32(&bytes[8]);
    // Computed in 64 bits: a huge count must not wrap to a small table size.
    const std::int64_t namesStart = kAtlasHeaderSize + kAtlasRowSize * static_cast<std::int64_t>(rowCount);
    // The whole table must fit before any row is read. Two rows put the names at 12 + 2 * 16 = 44,
    // so a shorter file is refused.
    if (size < namesStart)
        return -1;
    if (rowCount <= 0)
        return 0;

    s32 added = 0;
    std::size_t nameStart = static_cast<std::size_t>(namesStart);
    for (s32 row = 0; row < rowCount; ++row)
    {
        const unsigned char* fields =
            &bytes[static_cast<std::size_t>(kAtlasHeaderSize + kAtlasRowSize * row)];
        // The names follow the table as zero-terminated strings in row order. The terminator is
        // searched for within the buffer, so a name cut off at the end of the file is never read
        // past it. Rows added before such a failure stay in the bank.
        const void* nameEnd =
            nameStart < bytes.size() ? std::memchr(&bytes[nameStart], 0, bytes.size() - nameStart) : nullptr;
        if (!nameEnd)
            return -1;
        SpriteAtlasEntry entry;
        entry.x = static_cast<irr::f32>(ReadLittleEndian32(fields));
        entry.y = static_cast<irr::f32>(ReadLittleEndian32(fields + 4));
        entry.width = static_cast<irr::f32>(ReadLittleEndian32(fields + 8));
        entry.height = static_cast<irr::f32>(ReadLittleEndian32(fields + 12));
        entry.name = reinterpret_cast<const irr::c8*>(&bytes[nameStart]);
        entry.texturePath = texturePath;
        nameStart = static_cast<const unsigned char*>(nameEnd) - bytes.data() + 1;
        // A row that cannot be added, for instance one with an empty name, is left out of the
        // count, and loading goes on with the next.
        if (addSprite(entry, groupFrames) >= 0)
            ++added;
    }
    return added;
}

s32 QVGUISpriteBank::addSprite(const SpriteAtlasEntry& entry, bool groupFrames)
{
    if (entry.name.empty() || !Driver)
        return -1;
    ITexture* texture = nullptr;
    {
        NoMipMapsScope noMipMaps(Driver);
        // The driver caches textures by name, so the rows of one atlas get the same object and the
        // image is loaded once.
        texture = Driver->getTexture(entry.texturePath);
    }
    if (!texture)
        return -1;
    QVGUISpriteFrame frame;
    frame.textureNumber = static_cast<u32>(addTexture(texture));
    const s32 left = static_cast<s32>(entry.x);
    const s32 top = static_cast<s32>(entry.y);
    Rectangles.push_back(
        recti(left, top, left + static_cast<s32>(entry.width), top + static_cast<s32>(entry.height)));
    frame.rectNumber = Rectangles.size() - 1;

    // Directory and extension are stripped, so "icons/run_01.png" is stored as "run_01".
    irr::core::stringc key = Environment->getFileSystem()->getFileBasename(entry.name, false);
    s32 spriteIndex = -1;
    if (groupFrames)
    {
        s32 keptLength = static_cast<s32>(key.size());
        while (keptLength > 0 && key[keptLength - 1] >= '0' && key[keptLength - 1] <= '9')
            --keptLength;
        // Only names that lost digits look for an existing sprite: "run_01" and "run_02" both
        // become "run_" and share one. Frames follow the order of the rows, not the value of the
        // digits.
        if (keptLength < static_cast<s32>(key.size()))
        {
            key = key.subString(0, keptLength);
            const auto* node = Names.find(key);
            if (node)
                spriteIndex = node->getValue();
        }
    }
    if (spriteIndex < 0)
    {
        Sprites.push_back(QVGUISprite());
        spriteIndex = static_cast<s32>(Sprites.size() - 1);
        // A repeated name that is not grouped gets a new sprite and the name moves to it; the
        // earlier sprite remains reachable by index.
        Names.set(key, spriteIndex);
    }
    // The frame time is left at 0 for a new sprite, so a grouped one shows its first frame until a
    // caller sets a time through getSprites().
    Sprites[spriteIndex].frames.push_back(frame);
    return spriteIndex;
}

ITexture* QVGUISpriteBank::createTextureFromSprite(u32 index, u32 startTime, u32 currentTime)
{
    const QVGUISpriteFrame* frame = drawableFrame(index, startTime, currentTime, true);
    if (!frame || !Driver)
        return nullptr;
    ITexture* source = Textures[frame->textureNumber];
    const recti area = Rectangles[frame->rectNumber];
    const irr::core::dimension2du sourceSize = source->getSize();
    // Only the part of the rectangle that lies on the texture can be read.
    recti onTexture = area;
    onTexture.clipAgainst(
        recti(0, 0, static_cast<s32>(sourceSize.Width), static_cast<s32>(sourceSize.Height)));
    // A frame that is empty or reaches over the texture's edge is refused whole, not cropped,
    // which keeps the row copies below inside the locked pixels.
    if (onTexture != area || area.getWidth() <= 0 || area.getHeight() <= 0)
        return nullptr;

    s32 pitch = 0;
    const auto* pixels =
        static_cast<const unsigned char*>(source->lock(irr::video::ETLM_READ_ONLY, 0, &pitch));
    if (!pixels)
        return nullptr;
    // When the lock reports no row length, the texture's own pitch is used.
    if (pitch == 0)
        pitch = static_cast<s32>(source->getPitch());
    const irr::video::ECOLOR_FORMAT format = source->getColorFormat();
    const u32 bytesPerPixel = irr::video::IImage::getBitsPerPixelFromFormat(format) / 8;
    const irr::core::dimension2du frameSize(static_cast<u32>(area.getWidth()),
                                            static_cast<u32>(area.getHeight()));
    // The engine's images have no row pitch of their own, so the frame's rows are copied out.
    irr::video::IImage* image = Driver->createImage(format, frameSize);
    auto* target = static_cast<unsigned char*>(image->lock());
    // Source rows are a full texture row apart, target rows only a frame row. For a frame at (16,
    // 8) with 4 bytes per pixel and a pitch of 1024, the first row starts at 8 * 1024 + 16 * 4 =
    // 8256.
    for (u32 row = 0; row < frameSize.Height; ++row)
        std::memcpy(target + row * image->getPitch(),
                    pixels + static_cast<std::size_t>(area.UpperLeftCorner.X) * bytesPerPixel +
                        static_cast<std::size_t>(area.UpperLeftCorner.Y + static_cast<s32>(row)) * pitch,
                    static_cast<std::size_t>(frameSize.Width) * bytesPerPixel);
    image->unlock();

    ITexture* texture = nullptr;
    {
        NoMipMapsScope noMipMaps(Driver);
        // The new texture is not entered in the bank's own list, so clear() does not touch it.
        texture = Driver->addTexture("sprite", image);
    }
    image->drop();
    source->unlock();
    return texture;
}

} // namespace qvgui
