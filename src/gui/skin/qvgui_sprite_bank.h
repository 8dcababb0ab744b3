// Named pictures cut out of textures, each a list of frames that may animate, drawn through the video
// driver. Banks are filled from ".txa" atlases: a table of rectangles and names beside a PNG texture of the
// same base name. Main thread only.
#pragma once

#include <IReferenceCounted.h>
#include <SColor.h>
#include <irrArray.h>
#include <irrMap.h>
#include <irrString.h>
#include <path.h>
#include <position2d.h>
#include <rect.h>

namespace irr::gui
{
class IGUIEnvironment;
}

namespace irr::video
{
class ITexture;
class IVideoDriver;
} // namespace irr::video

namespace qvgui
{

struct QVGUISpriteFrame
{
    irr::u32 textureNumber = 0;
    irr::u32 rectNumber = 0;
};

struct QVGUISprite
{
    irr::core::array<QVGUISpriteFrame> frames;
    // Milliseconds per frame; 0 is not animated.
    irr::u32 frameTime = 0;
};

// One atlas row on its way into the bank.
struct SpriteAtlasEntry
{
    irr::core::stringc name;
    irr::core::stringc texturePath;
    irr::f32 x = 0;
    irr::f32 y = 0;
    irr::f32 width = 0;
    irr::f32 height = 0;
};

// The frame of a sprite with frameCount frames shown at the current time; frameCount must not be 0.
irr::u32 chooseSpriteFrame(irr::u32 frameCount, irr::u32 frameTime, irr::u32 startTime, irr::u32 currentTime,
                           bool loop);

// Where a frame of the size of source lands for the destination rectangle: grown by the frame's size with
// natural size, and centred on the destination's centre with centre.
irr::core::rect<irr::s32> placeSpriteFrame(irr::core::rect<irr::s32> destination,
                                           const irr::core::rect<irr::s32>& source, bool center,
                                           bool naturalSize);

class QVGUISpriteBank : public irr::IReferenceCounted
{
public:
    // Holds the environment (for its file system) and one reference to the driver.
    QVGUISpriteBank(irr::gui::IGUIEnvironment* environment, irr::video::IVideoDriver* driver);
    ~QVGUISpriteBank() override;
    QVGUISpriteBank(const QVGUISpriteBank&) = delete;
    QVGUISpriteBank& operator=(const QVGUISpriteBank&) = delete;

    virtual irr::core::array<irr::core::rect<irr::s32>>& getPositions();
    virtual irr::core::array<QVGUISprite>& getSprites();
    virtual irr::u32 getTextureCount() const;
    // The texture's index; a texture already held keeps its index, null gives -1.
    virtual irr::s32 addTexture(irr::video::ITexture* texture);
    // Grows the list with empty entries up to index.
    virtual void setTexture(irr::u32 index, irr::video::ITexture* texture);
    virtual irr::s32 getSpriteIndex(const irr::c8* name) const;
    // The first name in name order that points at the sprite, or "__notfound__".
    virtual const irr::c8* getSpriteName(irr::s32 index) const;
    virtual void setSpriteName(irr::s32 index, const irr::c8* name);
    virtual irr::video::ITexture* getTexture(irr::u32 index) const;
    virtual irr::s32 addTextureAsSprite(irr::video::ITexture* texture);
    virtual void clear();
    virtual void draw2DSpriteInRect(irr::u32 index, const irr::core::rect<irr::s32>& destination,
                                    const irr::core::rect<irr::s32>* clip = nullptr,
                                    const irr::video::SColor& color = irr::video::SColor(255, 255, 255, 255),
                                    irr::u32 startTime = 0, irr::u32 currentTime = 0, bool loop = true,
                                    bool center = false);
    virtual void draw2DSprite(irr::u32 index, const irr::core::position2di& position,
                              const irr::core::rect<irr::s32>* clip = nullptr,
                              const irr::video::SColor& color = irr::video::SColor(255, 255, 255, 255),
                              irr::u32 startTime = 0, irr::u32 currentTime = 0, bool loop = true,
                              bool center = false);
    virtual void renderSpriteToTexture(irr::u32 index, irr::video::ITexture* target);
    virtual void draw2DSpriteBatch(const irr::core::array<irr::u32>& indices,
                                   const irr::core::array<irr::core::position2di>& positions,
                                   const irr::core::rect<irr::s32>* clip = nullptr,
                                   const irr::video::SColor& color = irr::video::SColor(255, 255, 255, 255),
                                   irr::u32 startTime = 0, irr::u32 currentTime = 0, bool loop = true,
                                   bool center = false);
    virtual void drawSpriteFrame(irr::u32 index, irr::core::rect<irr::s32> destination,
                                 const irr::core::rect<irr::s32>* clip, const irr::video::SColor& color,
                                 irr::u32 startTime, irr::u32 currentTime, bool loop, bool center,
                                 bool naturalSize);

    // Adds the rows of a ".txa" atlas; with groupFrames, names ending in digits become the frames of one
    // sprite. The number of rows added, or -1 when the file is missing or malformed.
    irr::s32 loadAtlas(const irr::io::path& path, bool groupFrames);
    // The sprite index the row went to, or -1.
    irr::s32 addSprite(const SpriteAtlasEntry& entry, bool groupFrames);
    // A new texture named "sprite" holding the chosen frame's pixels, or null.
    irr::video::ITexture* createTextureFromSprite(irr::u32 index, irr::u32 startTime, irr::u32 currentTime);

    struct SDrawBatch
    {
        irr::core::array<irr::core::position2di> positions;
        irr::core::array<irr::core::recti> sourceRects;
    };

private:
    // The frame a draw of the sprite shows, or null when there is nothing drawable.
    const QVGUISpriteFrame* drawableFrame(irr::u32 index, irr::u32 startTime, irr::u32 currentTime,
                                          bool loop) const;

    irr::core::array<QVGUISprite> Sprites;
    irr::core::array<irr::core::rect<irr::s32>> Rectangles;
    irr::core::array<irr::video::ITexture*> Textures;
    irr::core::map<irr::core::stringc, irr::s32> Names;
    irr::gui::IGUIEnvironment* Environment;
    irr::video::IVideoDriver* Driver;
};

} // namespace qvgui
