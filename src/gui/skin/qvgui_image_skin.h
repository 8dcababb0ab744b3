// The skin the environment uses: buttons, panes, windows and progress bars drawn from nine-piece bitmap
// parts that UI/Images/Skin/skin.cfg describes; everything else, and every part without a texture, through
// the product skin. Main thread only.
#pragma once

#include "gui/skin/qvgui_skin.h"
#include "gui/skin/qvgui_skin_painter.h"

#include <path.h>

#include <memory>
#include <unordered_map>

namespace irr::io
{
class IFileSystem;
}

namespace irr::video
{
class ITexture;
class IVideoDriver;
} // namespace irr::video

namespace qvgui
{

class QVGUIQuorvaneSkin;

struct ImageSkinEdges
{
    irr::s32 top = 0;
    irr::s32 left = 0;
    irr::s32 bottom = 0;
    irr::s32 right = 0;
};

struct ImageSkinPart
{
    ImageSkinPart() = default;
    ImageSkinPart(const ImageSkinPart& other);
    ImageSkinPart& operator=(const ImageSkinPart& other);
    ~ImageSkinPart();
    // Holds one reference to the texture.
    void setTexture(irr::video::ITexture* newTexture);

    // Border thickness in the texture and on screen.
    ImageSkinEdges srcBorder;
    ImageSkinEdges dstBorder;
    // How far the part reaches beyond the rectangle it fills.
    ImageSkinEdges outset;
    // The third is added to the texture's height and the fourth to its width; the first two are unused.
    irr::s32 sizeMod[4] = {0, 0, 0, 0};
    irr::video::ITexture* texture = nullptr;
    irr::video::SColor color{255, 255, 255, 255};
};

struct ImageSkinConfig
{
    ImageSkinPart SunkenPane;
    ImageSkinPart Window;
    // A window without a title bar; without it such windows take Window, title band and all.
    ImageSkinPart WindowPlain;
    ImageSkinPart Button;
    ImageSkinPart ButtonPressed;
    ImageSkinPart ProgressBar;
    ImageSkinPart ProgressBarFilled;
};

// The parts a skin file describes; every part empty when the file does not open.
ImageSkinConfig loadImageSkinConfig(irr::io::IFileSystem* files, irr::video::IVideoDriver* driver,
                                    const irr::io::path& path);

// Cuts a piece to the clip, moving the source sides in proportion; false when nothing is left.
bool clipPieceToRect(irr::core::recti& destination, irr::core::recti& source, const irr::core::recti& clip);

class CImageGUISkin : public IQVGUISkin
{
public:
    // Holds one reference to the fallback.
    CImageGUISkin(irr::video::IVideoDriver* driver, QVGUIQuorvaneSkin* fallback,
                  const ImageSkinConfig& config);
    ~CImageGUISkin() override;
    CImageGUISkin(const CImageGUISkin&) = delete;
    CImageGUISkin& operator=(const CImageGUISkin&) = delete;

    QVGUIQuorvaneSkin* getFallback() const { return Fallback; }

    irr::video::SColor getColor(irr::gui::EGUI_DEFAULT_COLOR color) const override;
    void setColor(irr::gui::EGUI_DEFAULT_COLOR which, irr::video::SColor newColor) override;
    irr::s32 getSize(irr::gui::EGUI_DEFAULT_SIZE size) const override;
    const wchar_t* getDefaultText(irr::gui::EGUI_DEFAULT_TEXT text) const override;
    void setDefaultText(irr::gui::EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
    void setSize(irr::gui::EGUI_DEFAULT_SIZE which, irr::s32 size) override;
    irr::gui::IGUIFont* getFont(irr::gui::EGUI_DEFAULT_FONT which = irr::gui::EGDF_DEFAULT) const override;
    void setFont(irr::gui::IGUIFont* font,
                 irr::gui::EGUI_DEFAULT_FONT which = irr::gui::EGDF_DEFAULT) override;
    irr::gui::IGUISpriteBank* getSpriteBank() const override;
    void setSpriteBank(irr::gui::IGUISpriteBank* bank) override;
    irr::u32 getIcon(irr::gui::EGUI_DEFAULT_ICON icon) const override;
    void setIcon(irr::gui::EGUI_DEFAULT_ICON icon, irr::u32 index) override;

    using IQVGUISkin::draw2DRectangle;
    using IQVGUISkin::draw3DButtonPanePressed;
    using IQVGUISkin::draw3DButtonPaneStandard;
    using IQVGUISkin::draw3DMenuPane;
    using IQVGUISkin::draw3DSunkenPane;
    using IQVGUISkin::draw3DTabBody;
    using IQVGUISkin::draw3DTabButton;
    using IQVGUISkin::draw3DToolBar;
    using IQVGUISkin::draw3DWindowBackground;
    using IQVGUISkin::drawIcon;
    irr::gui::EGUI_SKIN_TYPE getType() const override;

    void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                  const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                                 const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor background, bool flat,
                          bool fillBackground, const irr::core::recti& rect, const irr::core::recti* clip,
                          const irr::video::SColorf& tint) override;
    irr::core::recti draw3DWindowBackground(irr::gui::IGUIElement* element, bool drawTitleBar,
                                            irr::video::SColor titleBarColor, const irr::core::recti& rect,
                                            const irr::core::recti* clip,
                                            const irr::video::SColor* background,
                                            const irr::video::SColorf& tint) override;
    void draw3DMenuPane(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                        const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw3DToolBar(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                       const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    void draw3DTabButton(irr::gui::IGUIElement* element, bool active, const irr::core::recti& rect,
                         const irr::core::recti* clip, irr::gui::EGUI_ALIGNMENT alignment,
                         const irr::video::SColorf& tint) override;
    void draw3DTabBody(irr::gui::IGUIElement* element, bool border, bool background,
                       const irr::core::recti& rect, const irr::core::recti* clip, irr::s32 tabHeight,
                       irr::gui::EGUI_ALIGNMENT alignment, const irr::video::SColorf& tint) override;
    void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon,
                  const irr::core::position2di position, irr::u32 startTime, irr::u32 currentTime, bool loop,
                  const irr::core::recti* clip, const irr::video::SColorf& tint) override;
    // Nothing unless both progress-bar parts have a texture.
    void drawProgressBar(irr::gui::IGUIElement* element, const irr::core::recti& rect,
                         const irr::core::recti* clip, irr::f32 progress, irr::video::SColor fillColor,
                         irr::video::SColor backgroundColor);
    void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& color,
                         const irr::core::recti& rect, const irr::core::recti* clip,
                         const irr::video::SColorf& tint) override;

    void serializeAttributes(irr::io::IAttributes* out,
                             irr::io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(irr::io::IAttributes* in,
                               irr::io::SAttributeReadWriteOptions* options = nullptr) override;

    // Replaces what the parts are painted with; for tests.
    void setPainter(std::unique_ptr<ISkinPainter> painter) { Painter = std::move(painter); }

private:
    // A part's nine pieces for a rectangle of a size at the origin: source, destination, whether the
    // piece has an area, and the box of those that have.
    struct NinePieces
    {
        const ImageSkinPart* part = nullptr;
        irr::s32 width = -1;
        irr::s32 height = -1;
        irr::s32 texW = 0;
        irr::s32 texH = 0;
        irr::core::recti source[9];
        irr::core::recti destination[9];
        bool drawn[9] = {};
        bool anyDrawn = false;
        // The pieces that have an area, in order: what a clip that holds them all lets through.
        irr::u32 drawnCount = 0;
        irr::core::recti drawnSource[9];
        irr::core::recti drawnDestination[9];
        irr::core::recti reach;
    };
    const NinePieces& piecesFor(const ImageSkinPart& part, irr::s32 texW, irr::s32 texH, irr::s32 width,
                                irr::s32 height);
    void drawPart(const ImageSkinPart& part, const irr::core::recti& rect, const irr::core::recti* clip,
                  const irr::video::SColor* colorOverride, const irr::video::SColorf& tint);

    irr::video::IVideoDriver* Driver;
    QVGUIQuorvaneSkin* Fallback;
    ImageSkinConfig Config;
    std::unique_ptr<ISkinPainter> Painter;
    // The layouts of the sizes drawn, found by part and size (the parts are the config's, which never
    // changes); emptied when it reaches kMostLaid, well beyond the panes of every window open at once.
    struct LaidKey
    {
        const ImageSkinPart* part;
        irr::s32 width, height, texW, texH;
        bool operator==(const LaidKey&) const = default;
    };
    struct LaidKeyHash
    {
        std::size_t operator()(const LaidKey& key) const;
    };
    static constexpr std::size_t kMostLaid = 512;
    std::unordered_map<LaidKey, NinePieces, LaidKeyHash> Laid;
};

} // namespace qvgui
