/*
 * Loads a set of named mouse pointers from an XML file and shows one of them each frame, either as
 * a system cursor or as a sprite drawn at the pointer's position. InitCursors must come first, as
 * it supplies the device and the sprite bank. LoadCursorFile then fills the slots and turns their
 * sprite frames into system cursors, while SetCursor and the override calls choose a slot that
 * DrawCursor puts on screen. All of this shares one static state object, whose dirty flag tells
 * DrawCursor that the system cursor has to be set again.
 */
#include "rendering/cursor.h"

#include "core/process_values.h"
#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/qvgui_environment.h"
#include "platform/system_cursor.h"

#include <ICursorControl.h>
#include <IFileSystem.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <glog/logging.h>
#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rendering
{
namespace
{

// The position in this table is the slot index that the rest of the code uses, so the order must
// match it. Each slot needs a name, because the lookup passes every entry to strcmp.
constexpr const char* kSlotNames[kCursorSlotCount] = {
    "arrow", "arrow_highlighted", "arrow_help", "arrow_busy", "busy",     "caret",    "crosshair",
    "move",  "size_ns",           "size_ew",    "size_nesw",  "size_nwse", "stop"};

// The setting (hardwareCursor) and the mode in use (hardwareMode) are separate: SelectCursorMode
// copies the first to the second. The system cursors of all slots lie in one flat array, where a
// slot's frames are consecutive from its firstIcon.
struct CursorState
{
    irr::IrrlichtDevice* device = nullptr;
    qvgui::QVGUISpriteBank* spriteBank = nullptr;
    CursorSlot slots[kCursorSlotCount];
    int32_t currentCursor = 0;
    // One index, not a stack: a nested push replaces it, and it stays in force until the depth is
    // back to 0.
    int32_t overrideCursor = -1;
    int32_t overrideDepth = 0;
    bool hardwareMode = false;
    bool hardwareCursor = true;
    bool dirty = true;
    // Game clock value from which the animation frames are counted.
    uint64_t startTime = 0;
    uintptr_t icons[kMaxCursorIcons] = {};
    uint32_t iconCount = 0;
    CursorFollower follower = nullptr;
    void* followerContext = nullptr;
    SystemCursorMaker maker;
};

CursorState state;

bool ValidIndex(int32_t index)
{
    return index >= 0 && index < kCursorSlotCount;
}

// The range test comes first so that the array is not read with an index such as -1.
bool SlotValid(int32_t index)
{
    return ValidIndex(index) && state.slots[index].valid;
}

void* DeviceDisplay()
{
    if (state.device == nullptr || state.device->getVideoDriver() == nullptr)
        return nullptr;
    return state.device->getVideoDriver()->getExposedVideoData().OpenGLLinux.X11Display;
}

// The display is looked up at each call, not captured here, so the functions follow the current
// device. Cursors therefore have to be freed while the device is still held.
SystemCursorMaker PlatformMaker()
{
    return {[](uint32_t width, uint32_t height, uint16_t hotspotX, uint16_t hotspotY, const uint32_t* pixels)
            { return platform::MakeSystemCursor(DeviceDisplay(), width, height, hotspotX, hotspotY, pixels); },
            [](uintptr_t cursor) { platform::FreeSystemCursor(DeviceDisplay(), cursor); }};
}

// A whole decimal number above 0 (leading blanks and a sign allowed), or 0.
uint32_t ParseFrameTime(const char* text)
{
    if (text == nullptr)
        return 0;
    // strtol sets errno on failure but does not clear it on success, so an old error would reject
    // a good number. "40" gives 40; "40ms", "-5" and an empty text give 0.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value <= 0 || value > INT32_MAX)
        return 0;
    return static_cast<uint32_t>(value);
}

// The frame's pixels (rows from the top), or empty when the texture is missing, of another format or
// cannot be read.
std::vector<uint32_t> FramePixels(irr::video::ITexture* texture, const irr::core::recti& rect)
{
    if (texture == nullptr || texture->getColorFormat() != irr::video::ECF_A8R8G8B8 || rect.getWidth() <= 0 ||
        rect.getHeight() <= 0)
        return {};
    irr::s32 pitch = 0;
    const auto* bytes = static_cast<const uint8_t*>(texture->lock(irr::video::ETLM_READ_ONLY, 0, &pitch));
    if (bytes == nullptr)
        return {};
    const irr::core::dimension2du size = texture->getSize();
    std::vector<uint32_t> pixels;
    // A rectangle that reaches outside the texture copies nothing, but the code still passes
    // through unlock below.
    if (rect.UpperLeftCorner.X >= 0 && rect.UpperLeftCorner.Y >= 0 &&
        static_cast<irr::u32>(rect.LowerRightCorner.X) <= size.Width &&
        static_cast<irr::u32>(rect.LowerRightCorner.Y) <= size.Height)
    {
        const auto w = static_cast<std::size_t>(rect.getWidth());
        pixels.resize(w * static_cast<std::size_t>(rect.getHeight()));
        // Rows are copied one at a time because pitch, the byte distance between texture rows, may
        // exceed the width of the frame. For a rectangle at X 32, Y 2 and a pitch of 256, row 1
        // starts at byte 3 * 256 + 32 * 4 = 896.
        for (irr::s32 r = 0; r < rect.getHeight(); ++r)
            std::memcpy(&pixels[static_cast<std::size_t>(r) * w],
                        bytes + static_cast<std::size_t>(rect.UpperLeftCorner.Y + r) * static_cast<std::size_t>(pitch) +
                            static_cast<std::size_t>(rect.UpperLeftCorner.X) * 4,
                        w * 4);
    }
    texture->unlock();
    return pixels;
}

} // namespace

// Releases the previous device and bank, then takes references to the new ones. With either
// argument null it stops after the release, which is how ShutdownCursors uses it.
void InitCursors(irr::IrrlichtDevice* device, qvgui::QVGUIEnvironment* environment)
{
    if (state.device != nullptr)
        state.device->drop();
    if (state.spriteBank != nullptr)
        state.spriteBank->drop();
    state.device = nullptr;
    state.spriteBank = nullptr;
    if (device == nullptr || environment == nullptr)
        return;
    state.device = device;
    device->grab();
    state.spriteBank = environment->addEmptyToolkitSpriteBank("cursors");
    if (state.spriteBank != nullptr)
        state.spriteBank->grab();
    // A maker set before this call is kept.
    if (!state.maker.make)
        state.maker = PlatformMaker();
    SelectCursorMode();
}

void ShutdownCursors()
{
    // The order matters: freeing the cursors needs the device's display, and the next call gives
    // the device up.
    DestroyCursors();
    InitCursors(nullptr, nullptr);
    // The maker outlives the reset, so a later InitCursors goes on using it; slots, settings and
    // follower return to their defaults.
    const SystemCursorMaker maker = state.maker;
    state = CursorState();
    state.maker = maker;
}

// Existing cursors are freed through whichever maker is set at that time, so replace it while
// CursorIconCount() is 0.
void SetSystemCursorMaker(SystemCursorMaker maker)
{
    state.maker = std::move(maker);
}

// Leaves the chosen cursor index alone, so the same kind of pointer shows again once its slot has
// been reloaded.
void ResetCursors()
{
    DestroyCursors();
    for (CursorSlot& slot : state.slots)
        slot.valid = false;
    state.dirty = true;
}

int32_t CursorTypeFromName(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < kCursorSlotCount; ++i)
        if (std::strcmp(kSlotNames[i], name) == 0)
            return i;
    return -1;
}

// Returns the number of accepted declarations, or -1 when there is no cursors element, no bank or
// no atlas. Clearing the bank makes the sprite indices in older slots stale, so ResetCursors
// belongs before this call.
int32_t LoadCursorSprites(TiXmlDocument& document)
{
    TiXmlElement* cursors = document.FirstChildElement("cursors");
    if (cursors == nullptr || state.spriteBank == nullptr)
        return -1;
    const char* path = cursors->Attribute("sprites");
    state.spriteBank->clear();
    // A missing "sprites" attribute is an atlas that does not load.
    if (path == nullptr || state.spriteBank->loadAtlas(path, true) < 0)
    {
        LOG(WARNING) << "Failed to load cursor sprites from " << (path != nullptr ? path : "");
        return -1;
    }
    int32_t accepted = 0;
    for (TiXmlElement* child = cursors->FirstChildElement("cursor"); child != nullptr;
         child = child->NextSiblingElement("cursor"))
        if (ParseCursorDeclaration(*child))
            ++accepted;
    return accepted;
}

// Fills the slot named by the type attribute; a second declaration of the same type replaces the
// first. An unknown type or sprite leaves the slot as it was.
bool ParseCursorDeclaration(TiXmlElement& element)
{
    const int32_t type = CursorTypeFromName(element.Attribute("type"));
    if (type < 0 || state.spriteBank == nullptr)
        return false;
    int32_t sprite = -1;
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
    uint32_t frameTime = 0;
    for (TiXmlElement* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        const std::string name = child->Value();
        if (name == "sprite")
        {
            const char* text = child->GetText() != nullptr ? child->GetText() : "";
            sprite = state.spriteBank->getSpriteIndex(text);
            if (sprite < 0)
                LOG(WARNING) << "Invalid sprite name in <cursor> declaration: " << text;
        }
        else if (name == "hotspot")
        {
            int x = 0;
            int y = 0;
            // The hotspot counts only when both coordinates are integers; otherwise it keeps its
            // earlier value, at first 0, 0.
            if (child->QueryIntAttribute("x", &x) == TIXML_SUCCESS &&
                child->QueryIntAttribute("y", &y) == TIXML_SUCCESS)
            {
                hotspotX = static_cast<uint16_t>(x);
                hotspotY = static_cast<uint16_t>(y);
            }
        }
        else if (name == "frame_time")
        {
            if (const uint32_t value = ParseFrameTime(child->GetText()); value > 0)
                frameTime = value;
        }
    }
    if (sprite < 0)
        return false;
    qvgui::QVGUISprite& bankSprite = state.spriteBank->getSprites()[static_cast<irr::u32>(sprite)];
    // The time is stored in the bank's sprite, so cursors that share a sprite also share its
    // speed. A sprite of one frame has nothing to animate.
    if (frameTime > 0 && bankSprite.frames.size() > 1)
        bankSprite.frameTime = frameTime;
    state.slots[type] = {true, sprite, hotspotX, hotspotY, frameTime, 0};
    return true;
}

// All or nothing: if one frame has no readable pixels, exceeds the icon limit or is refused by the
// maker, every cursor is freed and DrawCursor falls back to sprites. New icons are appended, so
// the list should be empty at the start.
bool BuildHardwareCursors()
{
    if (state.spriteBank == nullptr || !state.maker.make)
        return false;
    qvgui::QVGUISpriteBank& bank = *state.spriteBank;
    for (CursorSlot& slot : state.slots)
    {
        if (!slot.valid)
            continue;
        // If the first valid slot has 1 frame and the next has 4, they get firstIcon 0 and 1, and
        // the second owns icons 1 to 4.
        slot.firstIcon = static_cast<int32_t>(state.iconCount);
        const qvgui::QVGUISprite& sprite = bank.getSprites()[static_cast<irr::u32>(slot.sprite)];
        for (irr::u32 f = 0; f < sprite.frames.size(); ++f)
        {
            const qvgui::QVGUISpriteFrame& frame = sprite.frames[f];
            // A texture or rectangle number out of range becomes a null texture or an empty
            // rectangle. FramePixels answers both with no pixels, which fails the build.
            irr::video::ITexture* texture =
                frame.textureNumber < bank.getTextureCount() ? bank.getTexture(frame.textureNumber) : nullptr;
            const irr::core::recti rect = frame.rectNumber < bank.getPositions().size()
                                              ? bank.getPositions()[frame.rectNumber]
                                              : irr::core::recti();
            const std::vector<uint32_t> pixels = FramePixels(texture, rect);
            const uintptr_t icon =
                pixels.empty() || state.iconCount >= kMaxCursorIcons
                    ? 0
                    : state.maker.make(static_cast<uint32_t>(rect.getWidth()),
                                       static_cast<uint32_t>(rect.getHeight()), slot.hotspotX, slot.hotspotY,
                                       pixels.data());
            if (icon == 0)
            {
                DestroyCursors();
                return false;
            }
            state.icons[state.iconCount++] = icon;
        }
    }
    return true;
}

void DestroyCursors()
{
    // With -1 here and a count of 0 below, DrawCursor takes the sprite path and does not index
    // freed icons.
    for (CursorSlot& slot : state.slots)
        slot.firstIcon = -1;
    for (uint32_t i = 0; i < state.iconCount; ++i)
        if (state.maker.free)
            state.maker.free(state.icons[i]);
    state.iconCount = 0;
    // The window must not keep showing a pointer that is gone.
    if (state.device != nullptr && state.device->getCursorControl() != nullptr)
        state.device->getCursorControl()->setUseCustomCursor(false);
}

// Until this runs, a changed setting has no effect on drawing. InitCursors and a driver reset seen
// by DrawCursor call it.
void SelectCursorMode()
{
    state.hardwareMode = state.hardwareCursor;
}

bool SetCursor(int32_t index)
{
    if (!ValidIndex(index))
        return false;
    // Choosing the current cursor again succeeds without restarting its animation, even if its
    // slot is not loaded.
    if (index == state.currentCursor)
        return true;
    if (!state.slots[index].valid)
        return false;
    state.startTime = static_cast<uint64_t>(GameClock);
    state.currentCursor = index;
    state.dirty = true;
    return true;
}

// The depth grows even when the result is false, so each push needs its pop. An override whose
// slot is not loaded lets the current cursor show.
bool PushCursorOverride(int32_t index)
{
    ++state.overrideDepth;
    state.overrideCursor = index;
    state.dirty = true;
    return SlotValid(index);
}

// Must match an earlier push. An extra pop takes the depth to -1, and the next push would then
// only bring it to 0, where overrides are ignored.
void PopCursorOverride()
{
    --state.overrideDepth;
    state.dirty = true;
}

// Meant to run once per frame. The early returns leave the dirty flag set, so a change made while
// the pointer is hidden or outside the window is applied when it comes back.
void DrawCursor(irr::video::IVideoDriver* driver)
{
    if (state.device == nullptr)
        return;
    if (driver != nullptr && driver->checkDriverReset())
        SelectCursorMode();
    irr::gui::ICursorControl* control = state.device->getCursorControl();
    if (control == nullptr || !control->isVisible() || !control->isInClientArea())
        return;
    int32_t chosen = -1;
    if (state.overrideDepth > 0 && state.overrideCursor != -1 && SlotValid(state.overrideCursor))
        chosen = state.overrideCursor;
    else if (state.currentCursor != -1 && SlotValid(state.currentCursor))
        chosen = state.currentCursor;
    else
        return;
    const CursorSlot& slot = state.slots[chosen];
    const auto now = static_cast<uint32_t>(GameClock);
    const irr::core::position2di position = control->getPosition();
    const qvgui::QVGUISprite* sprite =
        state.spriteBank != nullptr ? &state.spriteBank->getSprites()[static_cast<irr::u32>(slot.sprite)] : nullptr;
    if (state.hardwareMode && state.iconCount > 0 && slot.firstIcon >= 0 && sprite != nullptr &&
        !sprite->frames.empty())
    {
        // A still cursor is handed over once per change; one with a frame time is handed over on
        // every call, because its frame may have moved on.
        if (state.dirty || slot.frameTime != 0)
        {
            const uint32_t frames = sprite->frames.size();
            // With a start of 1000, a time of 1250 and 100 per frame, 250 / 100 gives frame 2; at
            // 1450 a sprite of 4 frames is back at frame 0. The unsigned subtraction stays right
            // when the 32-bit clock wraps.
            const uint32_t frame =
                sprite->frameTime == 0 ? 0
                                       : ((now - static_cast<uint32_t>(state.startTime)) / sprite->frameTime) % frames;
            control->setCustomCursor(reinterpret_cast<void*>(state.icons[static_cast<uint32_t>(slot.firstIcon) + frame]));
            control->setUseCustomCursor(true);
            control->setHiddenInClientArea(false);
        }
    }
    else if (state.spriteBank != nullptr)
    {
        // The hotspot is subtracted so that it lands on the pointer: position 100, 80 with hotspot
        // 4, 2 passes 96, 78. The system pointer is then hidden in the window, or both would show.
        state.spriteBank->draw2DSprite(static_cast<irr::u32>(slot.sprite),
                                       {position.X - slot.hotspotX, position.Y - slot.hotspotY}, nullptr,
                                       irr::video::SColor(0xFFFFFFFF), static_cast<uint32_t>(state.startTime), now,
                                       true, false);
        control->setUseCustomCursor(false);
        control->setHiddenInClientArea(true);
    }
    state.dirty = false;
    // Reached only when a cursor was chosen, so the follower receives a loaded slot.
    if (state.follower != nullptr)
        state.follower(state.followerContext, chosen, position.X, position.Y);
}

// True means that the file was read and parsed, not that its sprites loaded or system cursors were
// built.
bool LoadCursorFile(const char* path)
{
    if (state.device == nullptr || path == nullptr)
        return false;
    irr::io::IReadFile* file = state.device->getFileSystem()->createAndOpenFile(path);
    if (file == nullptr)
        return false;
    std::string text(static_cast<std::size_t>(file->getSize()), '\0');
    const bool read = text.empty() || file->read(text.data(), static_cast<irr::u32>(text.size())) ==
                                          static_cast<irr::s32>(text.size());
    file->drop();
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (!read || document.Error())
        return false;
    // The old cursors are given up only after the new file has parsed, so an unreadable file
    // leaves them working. The reset must precede loading, which clears the bank the old slots
    // point into.
    ResetCursors();
    if (LoadCursorSprites(document) >= 0)
        BuildHardwareCursors();
    return true;
}

bool HardwareCursorSetting()
{
    return state.hardwareCursor;
}

// Changes the setting only; HardwareCursorMode() keeps its value until SelectCursorMode runs.
void SetHardwareCursorSetting(bool hardware)
{
    if (hardware != state.hardwareCursor)
        state.dirty = true;
    state.hardwareCursor = hardware;
}

bool HardwareCursorMode()
{
    return state.hardwareMode;
}

// The index is not checked: it must lie from 0 to kCursorSlotCount - 1.
const CursorSlot& GetCursorSlot(int32_t index)
{
    return state.slots[index];
}

uint32_t CursorIconCount()
{
    return state.iconCount;
}

int32_t CurrentCursor()
{
    return state.currentCursor;
}

void SetCursorFollower(CursorFollower follower, void* context)
{
    state.follower = follower;
    state.followerContext = context;
}

// Without a follower the stored context is not reported, even if one was passed.
void* CursorFollowerContext()
{
    return state.follower != nullptr ? state.followerContext : nullptr;
}

} // namespace rendering
