// The mouse pointers without a window: the declarations of cursors.xml and their rules, the choice of the
// shown slot through SetCursor and the overrides, and the system pointers made from every frame.
#include "core/process_values.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/qvgui_environment.h"
#include "rendering/cursor.h"
#include "support/fake_texture.h"

#include <gtest/gtest.h>
#include <irrlicht.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace
{

using namespace rendering;

// A texture whose pixels can be read, in the format the system pointers are made from.
class PixelTexture : public FakeTexture
{
public:
    PixelTexture(irr::u32 width, irr::u32 height) : FakeTexture("pixels", width, height), pixels(width * height) {}
    irr::video::ECOLOR_FORMAT getColorFormat() const override { return irr::video::ECF_A8R8G8B8; }
    void* lock(irr::video::E_TEXTURE_LOCK_MODE, irr::u32, irr::s32* pitch) override
    {
        if (pitch != nullptr)
            *pitch = static_cast<irr::s32>(getSize().Width * 4);
        return pixels.data();
    }
    std::vector<irr::u32> pixels;
};

struct MadeIcon
{
    uint32_t width;
    uint32_t height;
    uint16_t hotspotX;
    uint16_t hotspotY;
};

class CursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR));
        environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
        SetSystemCursorMaker({[this](uint32_t w, uint32_t h, uint16_t x, uint16_t y, const uint32_t*)
                              {
                                  made.push_back({w, h, x, y});
                                  return static_cast<uintptr_t>(made.size());
                              },
                              [this](uintptr_t) { ++freed; }});
        InitCursors(device, environment);
        ResetCursors();
    }
    void TearDown() override
    {
        ShutdownCursors();
        SetSystemCursorMaker({});
        environment->drop();
        device->drop();
    }
    int32_t Load(const std::string& declarations,
                 const std::string& atlas = "UI/Images/Cursors/cursors.txa")
    {
        TiXmlDocument document;
        document.Parse(("<cursors sprites=\"" + atlas + "\">" + declarations + "</cursors>").c_str());
        return LoadCursorSprites(document);
    }

    irr::IrrlichtDevice* device = nullptr;
    qvgui::QVGUIEnvironment* environment = nullptr;
    std::vector<MadeIcon> made;
    int freed = 0;
};

TEST_F(CursorTest, DeclarationsFollowTheFileRules)
{
    const int32_t accepted = Load(
        // Names are case-sensitive: not counted.
        "<cursor type=\"Arrow\"><sprite>arrow</sprite></cursor>"
        // An unknown sprite is rejected unless a later one exists; a later hotspot replaces the first.
        "<cursor type=\"arrow\"><sprite>nothing</sprite><sprite>arrow</sprite>"
        "<hotspot x=\"5\" y=\"6\"/><hotspot x=\"1\" y=\"2\"/><frame_time> 40</frame_time></cursor>"
        "<cursor type=\"busy\"><sprite>busy</sprite><frame_time>12ms</frame_time></cursor>"
        "<cursor type=\"move\"><sprite>move</sprite><frame_time>0</frame_time><hotspot x=\"7\"/></cursor>"
        "<cursor type=\"stop\"><sprite>nothing</sprite></cursor>"
        "<other type=\"caret\"><sprite>caret</sprite></other>");
    EXPECT_EQ(accepted, 3);
    const CursorSlot& arrow = GetCursorSlot(kCursorArrow);
    EXPECT_TRUE(arrow.valid);
    EXPECT_EQ(arrow.hotspotX, 1);
    EXPECT_EQ(arrow.hotspotY, 2);
    // A frame time on a one-frame sprite is kept by the slot.
    EXPECT_EQ(arrow.frameTime, 40u);
    EXPECT_EQ(GetCursorSlot(kCursorBusy).frameTime, 0u);
    EXPECT_EQ(GetCursorSlot(kCursorMove).hotspotX, 0);
    EXPECT_FALSE(GetCursorSlot(kCursorStop).valid);
    EXPECT_FALSE(GetCursorSlot(kCursorCaret).valid);

    ResetCursors();
    EXPECT_EQ(Load("<cursor type=\"arrow\"><sprite>arrow</sprite></cursor>", "UI/Images/none.txa"), -1);
    EXPECT_FALSE(GetCursorSlot(kCursorArrow).valid) << "the reset before loading leaves every slot invalid";
    EXPECT_EQ(CursorTypeFromName("size_nwse"), kCursorSizeNWSE);
    EXPECT_EQ(CursorTypeFromName(nullptr), -1);
}

TEST_F(CursorTest, TheShippedFileDeclaresEverySlot)
{
    ASSERT_TRUE(LoadCursorFile(kCursorFile));
    for (int32_t slot = 0; slot < kCursorSlotCount; ++slot)
        EXPECT_TRUE(GetCursorSlot(slot).valid) << slot;
}

TEST_F(CursorTest, OverridesNestByCountAndSetCursorKeepsAnUnchangedChoice)
{
    Load("<cursor type=\"arrow\"><sprite>arrow</sprite></cursor>"
         "<cursor type=\"arrow_busy\"><sprite>arrow_busy</sprite></cursor>"
         "<cursor type=\"move\"><sprite>move</sprite></cursor>");
    EXPECT_TRUE(SetCursor(kCursorArrowBusy));
    EXPECT_TRUE(SetCursor(kCursorArrowBusy));
    EXPECT_FALSE(SetCursor(kCursorStop)) << "an undeclared slot";
    EXPECT_FALSE(SetCursor(13));
    EXPECT_EQ(CurrentCursor(), kCursorArrowBusy);
    EXPECT_FALSE(PushCursorOverride(kCursorCrosshair));
    EXPECT_TRUE(PushCursorOverride(kCursorMove));
    PopCursorOverride();
    PopCursorOverride();
    EXPECT_EQ(CurrentCursor(), kCursorArrowBusy);

    // After a reset, before any declaration is read again, only the current choice is accepted.
    ResetCursors();
    EXPECT_TRUE(SetCursor(kCursorArrowBusy));
    EXPECT_FALSE(SetCursor(kCursorArrow));
    EXPECT_EQ(CurrentCursor(), kCursorArrowBusy);
}

TEST_F(CursorTest, SystemPointersAreMadeForEveryFrameOrNotAtAll)
{
    ASSERT_TRUE(LoadCursorFile(kCursorFile));
    // The null driver's textures cannot be read: no pointer is made and the build leaves none.
    EXPECT_EQ(CursorIconCount(), 0u);
    EXPECT_TRUE(made.empty());

    qvgui::QVGUISpriteBank* bank = environment->getToolkitSpriteBank("cursors");
    ASSERT_NE(bank, nullptr);
    auto* sheet = new PixelTexture(256, 128);
    for (irr::u32 i = 0; i < bank->getTextureCount(); ++i)
        bank->setTexture(i, sheet);
    ASSERT_TRUE(BuildHardwareCursors());
    // Thirteen pointers, two of them with four frames.
    EXPECT_EQ(CursorIconCount(), 19u);
    ASSERT_EQ(made.size(), 19u);
    EXPECT_EQ(made[0].width, 32u);
    EXPECT_EQ(made[0].hotspotX, 1);
    EXPECT_EQ(GetCursorSlot(kCursorBusy).firstIcon, 7);

    DestroyCursors();
    EXPECT_EQ(freed, 19);
    EXPECT_EQ(GetCursorSlot(kCursorBusy).firstIcon, -1);
    EXPECT_TRUE(GetCursorSlot(kCursorBusy).valid);

    // A reset frees the pointers and forgets every slot; a second one finds nothing left to free.
    ASSERT_TRUE(BuildHardwareCursors());
    for (int reset = 0; reset < 2; ++reset)
    {
        ResetCursors();
        EXPECT_EQ(freed, 38) << reset;
        EXPECT_EQ(CursorIconCount(), 0u);
        for (int32_t slot = 0; slot < kCursorSlotCount; ++slot)
        {
            EXPECT_FALSE(GetCursorSlot(slot).valid) << slot;
            EXPECT_EQ(GetCursorSlot(slot).firstIcon, -1) << slot;
        }
    }
    sheet->drop();
}

} // namespace
