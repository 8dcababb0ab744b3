/*
 * Holds the constant table of bindable actions and the lookups into it. The table is sorted by id,
 * which a compile-time check enforces, so lookups by id are binary searches, while lookups by
 * settings name walk the table. A second array lists the command names, and its order defines the
 * command indexes; a command reaches its action through the name the two tables share. All data is
 * constant and static, so the returned pointers and spans stay valid for the whole run.
 */
#include "gui/input/input_actions.h"

#include <algorithm>
#include <array>

namespace input
{
namespace
{

// Each name must also stand in kActions, because ActionOfCommand uses the lookup result without a
// null check. Moving a name changes its command index. Leaving one out would still compile and
// give an empty last name.
constexpr std::array<std::string_view, kCommandCount> kCommandNames = {
    "mZOOMIN",    "mZOOMIN_ALT",   "mZOOMOUT",   "mZOOMOUT_ALT",   "mCAMERATILTFORWARD", "mCAMERATILTBACK",
    "mOPTIONS",   "mOPTIONS_ALT",  "mINVENTORY", "mINVENTORY_ALT", "mRADAR",             "mGALAXYMAP",
    "mSHIPINFO",  "mCHARACTER",    "mCONTACTS",  "mFULLSCREENMAP", "mTWEAK_UI",          "mMISSIONS",
    "mMISSIONS_ALT", "mHIDE_UI"};

// Key codes (Windows virtual-key values, as the engine's).
constexpr int32_t kKeyShift = 0x10;
constexpr int32_t kKeyEscape = 0x1B;
constexpr int32_t kKeySpace = 0x20;
constexpr int32_t kKeyPageUp = 0x21;
constexpr int32_t kKeyPageDown = 0x22;
constexpr int32_t kKeyEnd = 0x23;
constexpr int32_t kKeyHome = 0x24;
constexpr int32_t kKeyDown = 0x28;
constexpr int32_t kKeyAdd = 0x6B;
constexpr int32_t kKeySubtract = 0x6D;
constexpr int32_t kKeyF5 = 0x74;
constexpr int32_t kKeyF6 = 0x75;
constexpr int32_t kKeyF7 = 0x76;
constexpr int32_t kKeyF8 = 0x77;
constexpr int32_t kKeyF12 = 0x7B;

// Letters and digits can be written as characters because their key codes equal them; 0 means no
// default key. The settings names are what saved files hold, so after renaming one, a saved
// binding under the old name is skipped as unknown. Hotkey ids are not contiguous: hotkey 10 is id
// 40, hotkey 11 is id 57.
constexpr ActionInfo kActions[] = {
    {kThrust, "mTHRUST", L"THRUST", 'W'},
    {kTurnLeft, "mTURNLEFT", L"TURN LEFT", 'A'},
    {kTurnRight, "mTURNRIGHT", L"TURN RIGHT", 'D'},
    {kBrake, "mBRAKE", L"BRAKE", 'S'},
    {kBrakeAlt, "mBRAKE_ALT", L"BRAKE (ALTERNATIVE)", kKeyDown},
    {kFire, "mFIRE", L"FIRE", kKeySpace},
    {kNextWeapon, "mNEXTWEAPON", L"NEXT WEAPON", 'E'},
    {kDock, "mDOCK", L"DOCK", 'R'},
    {kJump, "mJUMP", L"JUMP", 'F'},
    {kAutopilot, "mAUTOPILOT", L"AUTOPILOT", 'V'},
    {kNextTarget, "mNEXTTARGET", L"NEXT TARGET", 'Z'},
    {kNextOfKind, "mNEXTOFKIND", L"NEXT OF KIND", 'X'},
    {kNextHostileOfKind, "mNEXTHOSTILEOFKIND", L"NEXT HOSTILE OF KIND", 'H'},
    {kNextFriendlyOfKind, "mNEXTFRIENDLYOFKIND", L"NEXT FRIENDLY OF KIND", 'N'},
    {kNextShip, "mNEXTSHIP", L"NEXT SHIP", 'T'},
    {kNextTargetKind, "mNEXTTARGETKIND", L"NEXT TARGET KIND", 'K'},
    {kPreviousModifier, "mPREVIOUSMODIFIER", L"PREVIOUS MODIFIER", kKeyShift},
    {kMarkFriend, "mMARKFRIEND", L"MARK AS FRIEND", kKeyF5},
    {kMarkEnemy, "mMARKENEMY", L"MARK AS ENEMY", kKeyF6},
    {kMarkTeamFriend, "mMARKTEAMFRIEND", L"MARK AS TEAM FRIEND", kKeyF7},
    {kMarkTeamEnemy, "mMARKTEAMENEMY", L"MARK AS TEAM ENEMY", kKeyF8},
    {kTractor, "mTRACTOR", L"TRACTOR", 0},
    {31, "mHOTKEY1", L"HOTKEY 1", '1'},
    {32, "mHOTKEY2", L"HOTKEY 2", '2'},
    {33, "mHOTKEY3", L"HOTKEY 3", '3'},
    {34, "mHOTKEY4", L"HOTKEY 4", '4'},
    {35, "mHOTKEY5", L"HOTKEY 5", '5'},
    {36, "mHOTKEY6", L"HOTKEY 6", '6'},
    {37, "mHOTKEY7", L"HOTKEY 7", '7'},
    {38, "mHOTKEY8", L"HOTKEY 8", '8'},
    {39, "mHOTKEY9", L"HOTKEY 9", '9'},
    {40, "mHOTKEY10", L"HOTKEY 10", '0'},
    {kHideUi, "mHIDE_UI", L"HIDE INTERFACE", kKeyF12},
    {57, "mHOTKEY11", L"HOTKEY 11", 0},
    {58, "mHOTKEY12", L"HOTKEY 12", 0},
    {59, "mHOTKEY13", L"HOTKEY 13", 0},
    {60, "mHOTKEY14", L"HOTKEY 14", 0},
    {61, "mHOTKEY15", L"HOTKEY 15", 0},
    {62, "mHOTKEY16", L"HOTKEY 16", 0},
    {63, "mHOTKEY17", L"HOTKEY 17", 0},
    {64, "mHOTKEY18", L"HOTKEY 18", 0},
    {65, "mHOTKEY19", L"HOTKEY 19", 0},
    {66, "mHOTKEY20", L"HOTKEY 20", 0},
    {67, "mZOOMIN", L"ZOOM IN", kKeyPageUp},
    {68, "mZOOMIN_ALT", L"ZOOM IN (ALTERNATIVE)", kKeyAdd},
    {69, "mZOOMOUT", L"ZOOM OUT", kKeyPageDown},
    {70, "mZOOMOUT_ALT", L"ZOOM OUT (ALTERNATIVE)", kKeySubtract},
    {71, "mCAMERATILTFORWARD", L"TILT CAMERA FORWARD", kKeyHome},
    {72, "mCAMERATILTBACK", L"TILT CAMERA BACK", kKeyEnd},
    {73, "mOPTIONS", L"OPTIONS", 'O'},
    {74, "mOPTIONS_ALT", L"OPTIONS (ALTERNATIVE)", kKeyEscape},
    {75, "mINVENTORY", L"INVENTORY", 'I'},
    {76, "mINVENTORY_ALT", L"INVENTORY (ALTERNATIVE)", 'B'},
    {77, "mRADAR", L"RADAR", 'Q'},
    {78, "mGALAXYMAP", L"GALAXY MAP", 'M'},
    {79, "mSHIPINFO", L"SHIP INFO", 'P'},
    {80, "mCHARACTER", L"CHARACTER", 'C'},
    {81, "mCONTACTS", L"CONTACTS", 'L'},
    {82, "mFULLSCREENMAP", L"FULL SCREEN MAP", 'G'},
    {83, "mTWEAK_UI", L"TWEAK INTERFACE", 'U'},
    {84, "mMISSIONS", L"MISSIONS", 'J'},
    {85, "mMISSIONS_ALT", L"MISSIONS (ALTERNATIVE)", 'Y'},
};

// The comparison is strict, so a duplicate id fails the check just as a misplaced one does.
constexpr bool AscendingIds()
{
    for (size_t i = 1; i < std::size(kActions); ++i)
        if (kActions[i - 1].id >= kActions[i].id)
            return false;
    return true;
}
static_assert(AscendingIds(), "the action table is looked up by id: keep it in ascending order");

} // namespace

std::span<const ActionInfo> Actions()
{
    return kActions;
}

const ActionInfo* FindAction(int32_t id)
{
    // Finds the first entry whose id is not below the wanted one. The ids have gaps, so that entry
    // may be a higher id and must be compared again. For 86, past the last id 85, the search gives
    // the end, which must be ruled out before reading the entry.
    auto found = std::lower_bound(std::begin(kActions), std::end(kActions), id,
                                  [](const ActionInfo& info, int32_t wanted) { return info.id < wanted; });
    return found != std::end(kActions) && found->id == id ? found : nullptr;
}

// The match is exact, including case; an unknown or empty name gives null. The table is not sorted
// by name, so the search is linear.
const ActionInfo* FindActionByName(std::string_view configName)
{
    for (const ActionInfo& info : kActions)
        if (info.configName == configName)
            return &info;
    return nullptr;
}

std::span<const std::string_view, kCommandCount> CommandNames()
{
    return kCommandNames;
}

// The command must be from 0 to kCommandCount - 1, as it indexes the array unchecked. Command 0 is
// "mZOOMIN", id 67, and command 18 is "mMISSIONS_ALT", id 85, but command 19 is "mHIDE_UI", whose
// id lies between 40 and 57. The ids therefore cannot be had by adding an offset, and the name is
// looked up instead.
int32_t ActionOfCommand(int32_t command)
{
    const std::string_view name = kCommandNames[static_cast<size_t>(command)];
    return FindActionByName(name)->id;
}

} // namespace input
