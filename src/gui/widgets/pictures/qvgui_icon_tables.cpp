/*
 * Fills IconIndexTable, one flat array that holds three item rows, their marks and the status
 * icons. Each loader creates its banks, loads their atlases and then turns lists of names into
 * sprite indices, so a name's place in its list decides its place in the table. Moving a name
 * therefore changes which icon a reader of that position gets. The two loaders write to separate
 * ranges and can run in either order.
 */
#include "gui/widgets/pictures/qvgui_icon_tables.h"

#include "gui/skin/qvgui_sprite_bank.h"
#include "gui/toolkit/qvgui_environment.h"

#include <IVideoDriver.h>

#include <string>

namespace qvgui
{

// The parts add up as 3 x 76 = 228 item positions, 3 x 4 = 12 marks and 85 statuses, 325 in all.
// Positions that no loader writes stay 0, not negative.
irr::s32 IconIndexTable[kIconIndexTableSize] = {};

namespace
{

using irr::s32;

// The row's sprites by their position in the row; null positions are not filled.
const char* const kItemRow[kItemIconRowSize] = {
    "Commods", "Weapon", "Shield", "Ship", "Engine", "Item", "Scoop", "Tractor", "Base-Items", "Energy",
    "Radar", "Cloak", "Drone", "Augmenters", "Parasite", "Mission-Item", "Ores", "Alloys", "Artifact",
    "Remains", "Crate", "Drone-Controller", "Perma-Drone", "Warp-Devices", "Aura-Generators", "Tweaks",
    "Hull-Expansions", "Solar-Panels", "Diffusers", "Capacitors", "Exterminators", "Overloaders", "Missiles",
    "Fighters", "Missile_FighterBays", "Shield-Chargers", "Slave-Stasis-Gen", "Control-Bot", "Escape-Pod",
    "Gear-Glue", "Electron-Clouds", "Grav-Disruptors", "Envelopes", "Black-Box", "Lighthouse", "Base-Kits",
    "Factories", "Extractors", "Hydroponics", "Blueprints", "Extensor", "Upgrade", "Trade-Bay",
    // Damage kinds.
    "Energy-Damage", "Laser-Damage", "Heat-Damage", "Mining-Damage", "Surgical-Damage", "PhysicalWeaponIcon",
    "Radiation-Damage", "Transference",
    "Super-Item", "Super-Item-Drone", "Super-Item-Shield", "Super-Item-Warp", "Super-Item-Weapon", nullptr,
    "Upgrade", "Warp-Devices", "Item", nullptr, nullptr,
    // 72 is the overlay picture's texture; 73 to 75 stay free.
    nullptr, nullptr, nullptr, nullptr};
static_assert(sizeof(kItemRow) / sizeof(kItemRow[0]) == kItemIconRowSize);

// A mark's table position is 228 + 4 x size + its place here: the medium Pin-On is at 228 + 4 + 3
// = 235.
const char* const kItemMarks[] = {"Equip-Off", "Equip-On", "Pin-Off", "Pin-On"};

// Positions 240 to 324; the two halves are the same statuses in their two colourings.
const char* const kStatusIcons[kIconIndexTableSize - kStatusIconsStart] = {
    "Tiny_Shield_blue", "Tiny_Energy_yellow", "Tiny_Ship_cyan", "Tiny_Turning_green", "Tiny_Weapon_dred",
    "Tiny_Shield_blue", "Tiny_Energy_yellow", "Tiny_Engine_orange", "Tiny_Visibility_red", "Tiny_Ship_green",
    "Tiny_Ship_red", "Tiny_Tracking_blue", "Tiny_Ship_pink", "Tiny_Firing_red", "Tiny_Radar_blue",
    "Tiny_Exp_blue", "Tiny_Tractor", "Tiny_Range_blue", "Tiny_Hostility_red", "Tiny_Resist_blue",
    "Tiny_Resist_purple", "Tiny_Resist_pink", "Tiny_Resist_orange", "Tiny_Resist_green", "Tiny_Resist_cyan",
    "Tiny_Resist_gray", "Tiny_Resist_lblue", "Tiny_Engine_orange", "Tiny_Turning_red", "Tiny_Turning_red",
    "Tiny_NoWarp_blue", "Tiny_Resist", "Tiny_Shield_green", "Tiny_Energy_purple", "Tiny_Turning_black",
    "Tiny_Resist_yellow", "Tiny_Engine_green", "Tiny_Range_blue", "Tiny_Hostility_blue", "Tiny_Hostility_blue",
    nullptr, nullptr, nullptr, nullptr, nullptr,
    "Tiny_Shield_red", "Tiny_Energy_red", "Tiny_Ship_red", "Tiny_Turning_red", "Tiny_Weapon", "Tiny_Shield_red",
    "Tiny_Energy_red", "Tiny_Engine_red", "Tiny_Visibility_blue", "Tiny_Ship_red", "Tiny_Ship_green",
    "Tiny_Tracking_red", "Tiny_Ship_red", "Tiny_Firing_blue", "Tiny_Radar_red", "Tiny_Exp_red",
    "Tiny_Tractor_red", "Tiny_Range_red", "Tiny_Hostility_gray", "Tiny_Resist_blue", "Tiny_Resist_purple",
    "Tiny_Resist_pink", "Tiny_Resist_orange", "Tiny_Resist_green", "Tiny_Resist_cyan", "Tiny_Resist_gray",
    "Tiny_Resist_lblue", "Tiny_Engine_orange", "Tiny_Turning_red", "Tiny_Turning_red", "Tiny_NoWarp_blue",
    "Tiny_Resist", "Tiny_Shield_red", "Tiny_Energy_red", "Tiny_Turning_green", "Tiny_Resist_black",
    "Tiny_Engine_black", "Tiny_Range_Red", "Tiny_Hostility_red", "Tiny_Hostility_red"};
// The first half takes 45 entries with its five closing nulls, so the status at 240 + i has its
// other colouring at 285 + i, for i from 0 to 39.
static_assert(sizeof(kStatusIcons) / sizeof(kStatusIcons[0]) == kIconIndexTableSize - kStatusIconsStart);

// The order gives the row number, and each label is also part of a bank name and of the file
// paths.
const char* const kSizeLabels[] = {"small", "medium", "large"};

// Positions in the small row that show the plain special-item icon.
constexpr s32 kSuperItem = 61;
constexpr s32 kLastSuperItemKind = 65;

} // namespace

void loadItemIconTables(QVGUIEnvironment& environment)
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the work, so a failed load is not tried again and later calls do nothing,
    // whichever environment they pass.
    loaded = true;
    for (s32 size = 0; size < 3; ++size)
    {
        const std::string label = kSizeLabels[size];
        QVGUISpriteBank* bank = environment.addEmptyToolkitSpriteBank(("items_" + label).c_str());
        // A size without a bank leaves its row and marks at 0.
        if (!bank)
            continue;
        // The bank starts empty, so the atlas must come before the name lookups.
        bank->loadAtlas(("UI/Images/Items/atlases/items_" + label + ".txa").c_str(), false);
        for (s32 mark = 0; mark < 4; ++mark)
            IconIndexTable[kItemMarksStart + 4 * size + mark] = bank->getSpriteIndex(kItemMarks[mark]);
        s32* row = IconIndexTable + kItemIconRowSize * size;
        for (s32 position = 0; position < kItemIconRowSize; ++position)
            if (kItemRow[position])
                row[position] = bank->getSpriteIndex(kItemRow[position]);
        // Must run after the row is filled, since it replaces what the lookups put at 62 to 65
        // with the value at 61. The medium and large rows keep their separate icons.
        if (size == 0)
            for (s32 position = kSuperItem + 1; position <= kLastSuperItemKind; ++position)
                row[position] = row[kSuperItem];
        if (irr::video::IVideoDriver* driver = environment.getVideoDriver())
        {
            const std::string overlay = "UI/Images/Items/icon" + label + "/SPEX.png";
            // Lands at 72 for small, 76 + 72 = 148 for medium and 152 + 72 = 224 for large;
            // without a picture the entry stays 0.
            if (irr::video::ITexture* picture = driver->getTexture(overlay.c_str()))
                row[kSpecialItemOverlayPosition] = bank->addTexture(picture);
        }
    }
}

void loadStatusIconTable(QVGUIEnvironment& environment)
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    QVGUISpriteBank* bank = environment.addEmptyToolkitSpriteBank("buffs_small");
    if (!bank)
        return;
    bank->loadAtlas("UI/Images/Misc/buffs_small.txa", false);
    // Null names are skipped, so 280 to 284 stay 0. The last i, 84, lands on 324.
    for (s32 i = 0; i < kIconIndexTableSize - kStatusIconsStart; ++i)
        if (kStatusIcons[i])
            IconIndexTable[kStatusIconsStart + i] = bank->getSpriteIndex(kStatusIcons[i]);
}

} // namespace qvgui
