// The game's mouse pointers: thirteen kinds declared in game_data/cursors.xml, each a sprite of the bank
// "cursors" with a hotspot and an optional frame time. Once per drawn frame DrawCursor either draws the
// chosen pointer over the frame (software mode) or hands the window a system pointer made from the same
// frames (hardware mode). One process-wide state; main thread only.
#pragma once

#include <cstdint>
#include <functional>

class TiXmlDocument;
class TiXmlElement;

namespace irr
{
class IrrlichtDevice;
namespace video
{
class IVideoDriver;
}
} // namespace irr

namespace qvgui
{
class QVGUIEnvironment;
}

namespace rendering
{

inline constexpr int32_t kCursorSlotCount = 13;
inline constexpr uint32_t kMaxCursorIcons = 256;
inline constexpr const char* kCursorFile = "game_data/cursors.xml";

enum CursorType : int32_t
{
    kCursorArrow = 0,
    kCursorArrowHighlighted,
    kCursorArrowHelp,
    kCursorArrowBusy,
    kCursorBusy,
    kCursorCaret,
    kCursorCrosshair,
    kCursorMove,
    kCursorSizeNS,
    kCursorSizeEW,
    kCursorSizeNESW,
    kCursorSizeNWSE,
    kCursorStop,
};

struct CursorSlot
{
    bool valid = false;
    int32_t sprite = -1;
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
    uint32_t frameTime = 0;
    int32_t firstIcon = -1;
};

// How system pointers are made and freed (the platform's by default; tests give their own).
struct SystemCursorMaker
{
    std::function<uintptr_t(uint32_t width, uint32_t height, uint16_t hotspotX, uint16_t hotspotY,
                            const uint32_t* pixels)>
        make;
    std::function<void(uintptr_t cursor)> free;
};

// Attaches the state to the device and makes (or finds) the bank "cursors"; chooses the mode.
void InitCursors(irr::IrrlichtDevice* device, qvgui::QVGUIEnvironment* environment);
// Lets the state go (the device, the bank and the system pointers), as at program start.
void ShutdownCursors();
void ResetCursors();
// The number of declarations accepted, or -1 without a "cursors" element or when its atlas does not load.
int32_t LoadCursorSprites(TiXmlDocument& document);
// -1 for an unknown name or none.
int32_t CursorTypeFromName(const char* name);
bool ParseCursorDeclaration(TiXmlElement& element);
bool BuildHardwareCursors();
void DestroyCursors();
void SelectCursorMode();
bool SetCursor(int32_t index);
bool PushCursorOverride(int32_t index);
void PopCursorOverride();
void DrawCursor(irr::video::IVideoDriver* driver);
// Reads the file through the device's file system and loads the slots and the system pointers; false when
// it is missing or does not parse (every slot stays invalid).
bool LoadCursorFile(const char* path);

// The player's "hardware_cursor" setting as last reported; a change marks the pointer for re-applying.
bool HardwareCursorSetting();
void SetHardwareCursorSetting(bool hardware);
// Whether the pointer is now shown by the system.
bool HardwareCursorMode();
const CursorSlot& GetCursorSlot(int32_t index);
uint32_t CursorIconCount();
int32_t CurrentCursor();
void SetSystemCursorMaker(SystemCursorMaker maker);

// Told after each drawn pointer which slot was drawn and where; cleared by its user afterwards.
using CursorFollower = void (*)(void* context, int32_t cursor, int32_t x, int32_t y);
void SetCursorFollower(CursorFollower follower, void* context);
// The context the follower was set with (null: none).
void* CursorFollowerContext();

} // namespace rendering
