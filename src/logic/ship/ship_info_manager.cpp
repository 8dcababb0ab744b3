/*
 * Fills the ship information window: single texts from the player's ship, and four tables (stats,
 * resistances, weapons, buffs) from the data passed to the Set methods. Refresh writes the texts,
 * asks the server for the tables while the dialog is visible, and reports when the dialog has
 * opened or closed. The Set methods turn their maps into rows and emit them through one signal per
 * table. The stats also leave the electric tempering value behind for the weapon rows, so weapons
 * use the value of the latest stats received before them.
 */
#include "logic/ship/ship_info_manager.h"

#include "core/number_text.h"
#include "core/process_values.h"
#include "core/wide_text_rules.h"
#include "gui/widgets/pictures/qvgui_icon_tables.h"
#include "logic/ship/buff_texts.h"
#include "logic/ship/ship_window_host.h"
#include "model/items/game_data_names.h"
#include "net/client_messages/flight_messages.h"

#include <glog/logging.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace
{

#define SHIP_INFO_MANAGER_SLOTS(SLOT)                                                                        \
    SLOT(RefreshShipData, &ShipInfoManager::RefreshShipData)                                               \
    SLOT(ShowCrits, &ShipInfoManager::ShowCrits)                                                           \
    SLOT(ShowClass, &ShipInfoManager::ShowClass)                                                           \
    SLOT(HideCustom2, &ShipInfoManager::HideCustom2)
QVGUI_SLOT_TABLE(kShipInfoSlots, SHIP_INFO_MANAGER_SLOTS)

using enum qvgui::ValueKind;
constexpr qvgui::BoundValueName kShipInfoValues[] = {
    {"static_tech_text", Text},
    {"static_subtype_text", Text},
    {"static_weight_text", Text},
    {"static_maxspeed_text", Text},
    {"static_name_text", Text},
    {"static_space_text", Text},
    {"static_shield_text", Text},
    {"static_energy_text", Text},
    {"static_turning_text", Text},
    {"static_thrust_text", Text},
    {"static_visibility_text", Text},
    {"static_reflectivity_text", Text},
    {"static_augtweak_text", Text},
    {"static_dodozeviro_text", Text},
    {"static_statstring_text", Text},
    {"check_show_crits", Text},
    {"dialog_shipinfo_visible", Flag},
};

constexpr qvgui::WindowDeclaration kShipInfoWindow{ShipInfoManager::kName, kShipInfoSlots, kShipInfoValues};

// One line of the stat table; the stat's id is its position in the array, not a field.
struct ShipStatInfo
{
    const char* name;
    // The item kind whose small icon stands beside the stat.
    int32_t itemKind;
};

// Indexed by stat id, so rows must not be reordered or dropped: "Weight" is id 18 because it is
// the nineteenth row. Names may repeat, as "Speed" does at 14 and 62, because different ids share
// a wording. Raising kStatCount without adding a row would leave a null name at the end.
constexpr std::array<ShipStatInfo, ShipInfoManager::kStatCount> kShipStats{{
    {"Shield Max", 2},
    {"Shield Recovery", 2},
    {"Energy Max", 9},
    {"Energy Charge", 9},
    {"Electric Tempering", 9},
    {"Damage", 1},
    {"Physical Damage", 58},
    {"Mining Damage", 56},
    {"Radiation Damage", 59},
    {"Ethereal Damage", 54},
    {"Rate of Fire", 1},
    {"Multifire", 1},
    {"Range", 1},
    {"Tracking", 1},
    {"Speed", 3},
    {"Docking Speed", 3},
    {"Thrust", 4},
    {"Turning", 4},
    {"Weight", 4},
    {"Capacity", 3},
    {"Radar", 10},
    {"Visibility", 11},
    {"Reflectivity", 11},
    {"Hostility", 24},
    {"Resistance to Damage", 28},
    {"Transference Resistance", 60},
    {"Critical Resistance", 28},
    {"Critical Hit Chance", 1},
    {"Critical Hit Strength", 1},
    {"Transference Power", 60},
    {"Transference Efficiency", 60},
    {"Evasion", 3},
    {"Inertial Dampening", 3},
    {"Weapon Hold", 3},
    {"Tractor Power", 7},
    {"Drone Ops", 12},
    {"Offensive Drone Ops", 12},
    {"Defensive Drone Ops", 12},
    {"Everlasting Drone Ops", 12},
    {"Experience", 15},
    {"Field Generation", 24},
    {"Projectile Velocity", 58},
    {"Knockback", 58},
    {"Tractor Range", 7},
    {"Splash Range", 1},
    {"Splash Damage", 1},
    {"Beam Damage", 54},
    {"Energy Damage", 53},
    {"Surgical Damage", 57},
    {"Heat Damage", 55},
    {"Physical Resistance", 58},
    {"Energy Resistance", 53},
    {"Heat Resistance", 55},
    {"Mining Resistance", 56},
    {"Surgical Resistance", 57},
    {"Radiation Resistance", 59},
    {"Transference Resistance", 60},
    {"Projectile Damage", 1},
    {"Mauling", 58},
    {"Shield", 2},
    {"Energy Bank", 9},
    {"Multifiring", 1},
    {"Speed", 3},
    {"Damage per Second", 1},
    {"Shield Charge", 2},
    {"Thrust", 4},
    {"Turning", 4},
    {"Detection", 10},
    {"Energy Charge", 9},
    {"Space", 3},
    {"Visibility", 11},
    {"Weapons Slots", 3},
    {"Armor", 28},
    {"Drone Ops", 12},
}};

// The small item icon of an item kind; -1 outside the row.
int32_t ItemKindIcon(double kind)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The kind is a double because weapon lists carry it among their figures.
    if (!(kind >= 0 && kind < qvgui::kSpecialItemOverlayPosition))
        return -1;
    return qvgui::IconIndexTable[static_cast<int32_t>(kind)];
}

// The tiny resistance icon of a damage type.
int32_t ResistanceIcon(int32_t damageType)
{
    // Status positions of "Tiny_Resist_blue" to "Tiny_Resist_lblue", and of the plain "Tiny_Resist".
    constexpr int32_t kFirstResist = 19;
    constexpr int32_t kPlainResist = 31;
    // Types 0 to 7 take positions 19 to 26, type 9 shares position 26 with type 7, and every other
    // type, 8 included, falls back to the plain icon at 31.
    int32_t status = kPlainResist;
    if (damageType >= 0 && damageType <= 7)
        status = kFirstResist + damageType;
    else if (damageType == 9)
        status = kFirstResist + 7;
    return qvgui::IconIndexTable[qvgui::kStatusIconsStart + status];
}

bool LowerIsBetter(int32_t id)
{
    // Ids from the stat table whose decrease is shown as good, for example 18 (Weight) and both
    // Visibility rows, 21 and 70.
    return id == 4 || id == 18 || id == 21 || id == 22 || id == 23 || id == 32 || id == 70;
}

// The format must contain exactly one floating-point conversion, since one double is passed; text
// beyond 63 characters is cut.
std::wstring Printf(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return WidenBytes(text);
}

std::wstring Thousands(int64_t value)
{
    return WidenBytes(FormatThousands(value));
}

// By default a cell is white and has no icon, which -1 stands for.
qvgui::QVGUITableCell Cell(const std::wstring& text, uint32_t colour = buff_texts::kWhite, int32_t icon = -1)
{
    qvgui::QVGUITableCell cell;
    cell.text = text.c_str();
    cell.color = irr::video::SColor(colour);
    cell.icon = icon;
    return cell;
}

// The data text becomes the row's key: the id for stats, the type for buffs, the name for
// resistances and weapons.
qvgui::QVGUITable::Row MakeRow(const std::wstring& data, size_t cells)
{
    qvgui::QVGUITable::Row row(static_cast<irr::u32>(cells));
    row.userData = data.c_str();
    return row;
}

// Only ASCII letters are lowered before the comparison, so "TRUE" counts as true, while an empty
// text or "1" is false.
bool IsTrue(const irr::core::stringw& text)
{
    std::wstring lower(text.c_str(), text.size());
    for (wchar_t& c : lower)
        if (c < 0x80)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower == L"true";
}

// The text of weapon column i (1 to 7) from its value after the critical and class factors.
std::wstring WeaponColumnText(int32_t column, double x, const std::vector<double>& v)
{
    // Columns 1, 3 and 5 are padded whole numbers, and casts to an integer drop the fraction.
    switch (column)
    {
    case 1:
    case 3:
        return WidenBytes(FormatThousandsPadded(11, static_cast<int64_t>(x)));
    case 2:
        return WidenBytes(FormatFixed2Padded(x));
    case 4:
        // Milliseconds to seconds: 1500 shows as "1.50s".
        return Printf("%.2fs", x * 0.001);
    case 5:
        return WidenBytes(FormatThousandsPadded(6, static_cast<int64_t>(x)));
    case 6:
        // This column ignores x, which is v[6] and serves as a divisor for column 2. It shows the
        // angle v[10], converted from radians to degrees and capped at 180, when v[11] is
        // positive: 0.5 gives "28 deg".
        if (v.size() >= 12 && v[11] > 0)
            return std::to_wstring(static_cast<int64_t>(std::min(v[10] * 57.295780490442965, 180.0))) + L" deg";
        return L"  N/A";
    default:
        return std::to_wstring(static_cast<int64_t>(x));
    }
}

} // namespace

const qvgui::WindowDeclaration& ShipInfoManager::Window()
{
    return kShipInfoWindow;
}

const char* ShipInfoManager::StatName(int32_t id)
{
    // An id outside the table gives an empty name, so callers need no check of their own.
    return id >= 0 && id < kStatCount ? kShipStats[static_cast<size_t>(id)].name : "";
}

ShipInfoManager::ShipInfoManager(qvgui::BindingRegistry& registry, ShipInfoHost& host)
    : registry_(registry), host_(host), kit_(registry, kShipInfoWindow, this)
{
    // The registry is given pointers to member signals, so each registration here needs its
    // matching removal in the destructor.
    registry.AddSignal({kName, std::string(kStatsTable)}, &stats_);
    registry.AddSignal({kName, std::string(kResistTable)}, &resistances_);
    registry.AddSignal({kName, std::string(kWeaponsTable)}, &weapons_);
    registry.AddSignal({kName, std::string(kBuffsTable)}, &buffs_);
}

ShipInfoManager::~ShipInfoManager()
{
    // The signals must leave the registry before the members are destroyed, under the same names
    // they were added with.
    registry_.RemoveSignal({kName, std::string(kStatsTable)}, &stats_);
    registry_.RemoveSignal({kName, std::string(kResistTable)}, &resistances_);
    registry_.RemoveSignal({kName, std::string(kWeaponsTable)}, &weapons_);
    registry_.RemoveSignal({kName, std::string(kBuffsTable)}, &buffs_);
    if (LogicManager* logic = LogicManager::GetLogicManager())
        logic->UnregisterHandler(kName, this);
}

// Any name other than the first three goes to the buffs table, so a caller must pass one of the
// four table constants.
void ShipInfoManager::EmitRows(std::string_view value, qvgui::QVGUITable::RowList& rows)
{
    if (value == kStatsTable)
        stats_.emit(rows);
    else if (value == kResistTable)
        resistances_.emit(rows);
    else if (value == kWeaponsTable)
        weapons_.emit(rows);
    else
        buffs_.emit(rows);
}

// Updates the texts and the preview, then deals with the server. The order matters: a missing
// dialog, preview or ship returns early, so neither a request nor an open or closed report is sent
// in those cases.
void ShipInfoManager::Refresh(bool askForTables)
{
    switch (host_.FindShipPreview())
    {
    case ShipInfoHost::Preview::kNoDialog:
        LOG(ERROR) << "Failed to get shipAvatarDialog.";
        return;
    case ShipInfoHost::Preview::kNoPreview:
        LOG(ERROR) << "Failed to get ship preview.";
        return;
    case ShipInfoHost::Preview::kFound:
        break;
    }
    // Having no player ship is a normal state here, not an error: texts are blanked and the
    // preview is hidden.
    const std::optional<ShipFigures> ship = host_.PlayerShip();
    if (!ship)
    {
        for (const char* value : {"static_tech_text", "static_subtype_text", "static_weight_text",
                                  "static_maxspeed_text", "static_name_text", "static_space_text",
                                  "static_statstring_text"})
            kit_.EmitText(value, L"");
        host_.ShowShipPreview(false);
        return;
    }
    kit_.EmitText("static_tech_text",
                  (L"Tech " + std::to_wstring(ship->techLevel) + L" " + WidenBytes(ship->typeName)).c_str());
    kit_.EmitText("static_subtype_text", WidenBytes(ship->subtypeName).c_str());
    kit_.EmitText("static_space_text", Thousands(ship->space).c_str());
    kit_.EmitText("static_weight_text", Thousands(ship->weight).c_str());
    // The speed is held per millisecond and shown per second: 0.5 becomes 500.
    kit_.EmitText("static_maxspeed_text", std::to_wstring(static_cast<int64_t>(ship->maxSpeed * 1000)).c_str());
    kit_.EmitText("static_name_text", WidenBytes(ship->name).c_str());
    kit_.EmitText("static_shield_text", (Thousands(static_cast<int64_t>(ship->maxShield)) + L" (" +
                                         Thousands(static_cast<int64_t>(ship->shieldCharge)) + L"/s)")
                                            .c_str());
    kit_.EmitText("static_energy_text", (Thousands(ship->maxEnergy) + L" (" +
                                         Thousands(static_cast<int64_t>(ship->energyCharge)) + L"/s)")
                                            .c_str());
    // The factor is 1000 times 180/pi, from radians per millisecond to degrees per second: 0.002
    // shows as "115 deg/s" with three significant digits.
    kit_.EmitText("static_turning_text", (Printf("%.3g", ship->turning * 57295.780490442965) + L" deg/s").c_str());
    // Per square millisecond to per square second takes 1000 twice: 0.00005 shows as 50.
    kit_.EmitText("static_thrust_text", (Printf("%.3g", ship->thrust * 1000000) + L" /s^2").c_str());
    // A negative visibility emits nothing, so the text keeps what it last showed.
    if (ship->visibility >= 0)
    {
        // Small values keep more decimals: 0.456 shows as "0.46", 4.56 as "4.6", and from 10 on
        // only the whole number is shown.
        const double visibility = ship->visibility;
        kit_.EmitText("static_visibility_text",
                      (visibility < 1    ? Printf("%.2f", visibility)
                       : visibility < 10 ? Printf("%.1f", visibility)
                                         : Thousands(static_cast<int64_t>(visibility)))
                          .c_str());
    }
    host_.ShowShipPreview(true);
    // A dialog whose visibility cannot be told counts as closed.
    const bool visible = host_.DialogVisible(kDialog).value_or(false);
    // SetBuffs calls Refresh with askForTables false. If it asked again, each answer would cause
    // the next request, and the exchange would not end while the dialog is open.
    if (visible && askForTables)
        CSMRequestShipStats().Send();
    // The server hears of the window's changes only, not of every change of the ship's figures.
    if (visible != reportedOpen_)
        ReportOpen(visible);
}

// Sends the state without comparing it, and remembers it so that Refresh can tell whether the
// dialog has changed since the last report.
void ShipInfoManager::ReportOpen(bool open)
{
    CSMShipStatWindow(open ? 1 : 0).Send();
    reportedOpen_ = open;
}

void ShipInfoManager::OnLogicEvent(int32_t event)
{
    // Going back to login forgets the last report, so a dialog that is visible at a later Refresh
    // is reported as open again.
    if (event == kLogicEventBackToLogin)
        reportedOpen_ = false;
}

// Rebuilds the whole stats table, one row for each entry in the map. The two tweaking values are
// fractions shown as percentages: 0.125 becomes "12.500%".
void ShipInfoManager::SetShipStats(managers::ShipStatMap stats, double augmenterTweaking, double neuroTweaking)
{
    kit_.EmitText("static_augtweak_text", (L"Augmenter Tweaking " + Printf("%.3f", augmenterTweaking * 100) + L"%").c_str());
    kit_.EmitText("static_dodozeviro_text", (L"Neuro Tweaking " + Printf("%.3f", neuroTweaking * 100) + L"%").c_str());
    // Reset first, so that a set of stats without electric tempering leaves the weapon figures
    // unscaled instead of keeping an older value.
    electricTempering_ = 1.0;
    qvgui::QVGUITable::RowList rows;
    for (const auto& [id, stored] : stats)
    {
        const double value = stored;
        // An id outside the stat table still gets a row, with an empty name and no icon.
        const bool known = id >= 0 && id < kStatCount;
        std::wstring text;
        bool good = false;
        // Ids below the limit are multipliers with 1 as neutral: 1.25 shows as "+25.00%" and 0.75
        // as "-25.00%". The others are plain amounts with 0 as neutral, cut to whole numbers, so
        // 3.7 shows as "+3".
        if (id < kFirstAdditiveStat)
        {
            const double percent = (value - 1) * 100;
            text = (percent > 0 ? L"+" : L"") + Printf("%.2f", percent) + L"%";
            good = LowerIsBetter(id) ? value < 1 : value >= 1;
        }
        else
        {
            text = (value > 0 ? L"+" : L"") + std::to_wstring(static_cast<int64_t>(value));
            good = LowerIsBetter(id) ? value < 0 : value >= 0;
        }
        // Shorter texts are padded on the left to ten characters: "+25.00%" gets three spaces.
        if (text.size() < 10)
            text.insert(0, 10 - text.size(), L' ');
        qvgui::QVGUITable::Row row = MakeRow(std::to_wstring(id), 3);
        row.addCell(Cell(L"", buff_texts::kWhite, known ? ItemKindIcon(kShipStats[static_cast<size_t>(id)].itemKind) : -1));
        row.addCell(Cell(WidenBytes(StatName(id))));
        row.addCell(Cell(text, good ? buff_texts::kGood : buff_texts::kBad));
        rows.push_back(std::move(row));
        // Kept for SetBuffedStatLists, which divides weapon column 2 by it. Weapon rows already
        // emitted are not rebuilt here.
        if (id == kElectricTemperingStat)
            electricTempering_ = value;
    }
    EmitRows(kStatsTable, rows);
}

// Fills the resistances table from a multiplier per damage type, where a lower multiplier means
// more resistance.
void ShipInfoManager::SetBuffedStats(managers::ShipStatMap resistances)
{
    qvgui::QVGUITable::RowList rows;
    for (const auto& [type, stored] : resistances)
    {
        const double multiplier = stored;
        const std::wstring name = WidenBytes(DamageTypeName(type));
        // The sign is reversed against the multiplier, and the number below is made absolute so
        // that it adds no sign of its own: 0.75 gives a green "+25.000% ", 1.25 a red "-25.000% ",
        // and exactly 1 a white "0.000% ".
        const wchar_t* sign = multiplier < 1 ? L"+" : multiplier > 1 ? L"-" : L"";
        const uint32_t colour = multiplier < 1   ? buff_texts::kGood
                                : multiplier == 1 ? buff_texts::kWhite
                                                  : buff_texts::kBad;
        qvgui::QVGUITable::Row row = MakeRow(name, 3);
        row.addCell(Cell(L"", buff_texts::kWhite, ResistanceIcon(type)));
        row.addCell(Cell(name));
        row.addCell(Cell(sign + Printf("%.3f", std::abs(1 - multiplier) * 100) + L"% ", colour));
        rows.push_back(std::move(row));
    }
    EmitRows(kResistTable, rows);
}

// Builds one row per weapon from its list of figures: v[0] is the item kind for the icon, v[1] to
// v[7] are the columns, and later entries feed the calculations. Lists may be short, so each use
// of an entry is preceded by a length check. The flags showCrits_ and showClass_ are applied here,
// while the rows are built, so changing one has no effect on rows already shown.
void ShipInfoManager::SetBuffedStatLists(managers::BuffedStatLists weapons)
{
    const int32_t classLevel = host_.ClassLevel();
    qvgui::QVGUITable::RowList rows;
    for (const auto& [name, v] : weapons)
    {
        const size_t n = v.size();
        const std::wstring wideName = WidenBytes(name);
        // Nine cells: the icon, the name and the seven columns.
        qvgui::QVGUITable::Row row = MakeRow(wideName, 9);
        row.addCell(Cell(L"", buff_texts::kWhite, n > 0 ? ItemKindIcon(v[0]) : -1));
        row.addCell(Cell(wideName));
        for (int32_t column = 1; column <= 7; ++column)
        {
            // A short list leaves its missing columns empty.
            if (static_cast<size_t>(column) >= n)
            {
                row.addCell(Cell(L""));
                continue;
            }
            double x = v[static_cast<size_t>(column)];
            // The critical figures reach up to v[9], hence at least ten entries; shorter lists
            // show their plain values.
            if (showCrits_ && n >= 10)
            {
                // A stored 1 stands for a chance of 5 percent, and the result is held between 0
                // and 1. With v[8] at 1.05 the chance is about 0.1.
                const double chance = std::clamp(v[8] - 0.95, 0.0, 1.0);
                const double strength = v[7] * 0.5;
                // The average gain over many hits: a chance of 0.1 and a v[7] of 2, which halves
                // to a strength of 1, give a factor of 1.1.
                const double factor = chance * strength + 1;
                // Column 1 takes the average factor, so 1000 becomes 1100, while column 3 takes
                // the full critical gain and doubles at strength 1. Column 2 is worked out anew
                // from v[3], v[6] and v[9] and cut to two decimals: 300, 2 and 1 give about 165. A
                // zero in any of the three gives 0, which also avoids dividing by zero.
                if (column == 1)
                    x *= factor;
                else if (column == 2)
                    x = v[3] == 0 || v[6] == 0 || v[9] == 0
                            ? 0
                            : std::trunc(v[3] / v[6] * 100 * factor / v[9]) * 0.01;
                else if (column == 3)
                    x *= strength + 1;
            }
            // The class factor v[12] applies to column 1 at any class level, but to columns 2 and
            // 3 only above level 0. It multiplies whatever the critical step left in x.
            if (showClass_ && n >= 13 && (column == 1 || ((column == 2 || column == 3) && classLevel > 0)))
                x *= v[12];
            // A lower tempering value raises the column: 100 at 0.8 becomes 125. The check keeps a
            // zero or negative value from being used as divisor.
            if (column == 2 && electricTempering_ > 0)
                x /= electricTempering_;
            row.addCell(Cell(WeaponColumnText(column, x, v)));
        }
        rows.push_back(std::move(row));
    }
    EmitRows(kWeaponsTable, rows);
}

// Rebuilds the buffs table and then refreshes the texts, so that the ship's figures are brought up
// to date along with its buffs.
void ShipInfoManager::SetBuffs(managers::BuffMap buffs)
{
    qvgui::QVGUITable::RowList rows;
    for (const auto& [id, entry] : buffs)
    {
        // Only the low byte of the id counts, read as a signed number without its sign: 0xFB is -5
        // and gives type 5. The cast back to 32 bits comes before the absolute value, so -128
        // becomes 128 without overflow.
        const int32_t type = std::abs(static_cast<int32_t>(static_cast<int8_t>(id)));
        const bool percent = entry.flag != 0;
        const uint32_t colour = buff_texts::Colour(type, entry.value);
        qvgui::QVGUITable::Row row = MakeRow(std::to_wstring(type), 4);
        row.addCell(Cell(L"", buff_texts::kWhite, buff_texts::Icon(type, entry.value)));
        // An amount that is not a percentage asks for the per-second wording of the name.
        row.addCell(Cell(buff_texts::Name(type, !percent)));
        row.addCell(Cell(buff_texts::Amount(type, entry.value, percent), colour));
        // A buff without end shows no time.
        const std::wstring left = entry.expiry == managers::BuffEntry::kNeverExpires
                                      ? std::wstring()
                                      : WidenBytes(FormatDurationMs(std::max<int64_t>(entry.expiry - GameClock, 0)));
        // A buff already past its expiry shows a duration of zero, because the difference is held
        // at 0 or above.
        row.addCell(Cell(left, colour));
        rows.push_back(std::move(row));
    }
    EmitRows(kBuffsTable, rows);
    // The answer to a request asks for nothing more.
    Refresh(false);
}

// The weapon figures behind the rows are not kept, so the new setting shows only once fresh lists
// arrive; the request asks the server for them.
void ShipInfoManager::ShowCrits(const irr::core::stringw& text)
{
    showCrits_ = IsTrue(text);
    CSMRequestShipStats().Send();
}

void ShipInfoManager::ShowClass(const irr::core::stringw& text)
{
    // Takes effect like the critical setting, when the next weapon lists are turned into rows.
    showClass_ = IsTrue(text);
    CSMRequestShipStats().Send();
}

void ShipInfoManager::HideCustom2()
{
    // Reported at once, without waiting for a Refresh to notice the change. Since the closed state
    // is remembered, a later Refresh that finds the dialog hidden does not report it a second
    // time.
    ReportOpen(false);
    kit_.EmitFlag("dialog_shipinfo_visible", false);
}
