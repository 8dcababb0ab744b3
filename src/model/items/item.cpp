/*
 * Reads an item record from a server message into an Item and works out what the rest of the
 * program asks of it. Unserialize fills the fields in wire order, with the record's flag word and
 * the server's feature words deciding which optional parts are present. The other methods compute
 * their answers from those fields on each call, so a changed mod, tier or tech level shows at once
 * in size, weight and search results. Charge is the exception: it is stored and brought up to date
 * against GameClock by UpdateCharge, which Readiness calls first. The file's tables turn kinds,
 * types and tiers into texts, and descriptions live in one process-wide map.
 */
#include "model/items/item.h"

#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "model/items/game_data_names.h"
#include "model/objects/sob_services.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <iostream>
#include <sstream>

namespace
{
// Wire flag bits of an item record.
constexpr uint16_t kWireEquipped = 1 << 0;
constexpr uint16_t kWireUsable = 1 << 1;
constexpr uint16_t kWireEquippable = 1 << 2;
constexpr uint16_t kWireUseSome = 1 << 3;
// This bit, like those for the extra short, ship class, extra int and tags, announces an optional
// field. Reading one without its bit, or skipping one with it, would shift every field after it.
constexpr uint16_t kWireHasMods = 1 << 4;
constexpr uint16_t kWireHasExtraShort = 1 << 5;
constexpr uint16_t kWireOption6 = 1 << 6;
constexpr uint16_t kWireHasShipClass = 1 << 7;
constexpr uint16_t kWireNeurobound = 1 << 8;
constexpr uint16_t kWireHasExtraInt = 1 << 9;
// Bits 10 and 12 have no constant here, and Unserialize ignores them.
constexpr uint16_t kWireHasTags = 1 << 11;
// Counts only when the server also has kFeature1Pinned; otherwise the item is stored as not
// pinned.
constexpr uint16_t kWirePinned = 1 << 13;
constexpr uint16_t kWireFreeWhenEquipped = 1 << 14;
constexpr uint16_t kWireCargo = 1 << 15;

// Upper limit of the modded weight of a cargo item, applied after halving.
constexpr int32_t kCargoWeightCap = 1000000;

// Indexed by m_kind, so the order is fixed by the numbers the server sends.
constexpr std::array<const char*, 16> kKindNames = {
    "Commodity", "Weapon", "Shield", "Ship",  "Engine", "Item",      "Scoop",    "Tractor",
    "Station",   "Energy", "Radar",  "Cloak", "Drone",  "Augmenter", "Parasite", "Mission"};

// Indexed by m_type, a finer division than m_kind. Texts repeat (types 53 to 60 all read
// "Weapon"), so a text can't be turned back into one type.
constexpr std::array<const char*, 76> kTypeNames = {"Commodity",
                                                    "Weapon",
                                                    "Shield",
                                                    "Ship",
                                                    "Engine",
                                                    "Item",
                                                    "Scoop",
                                                    "Tractor Beam",
                                                    "Station Item",
                                                    "Energy",
                                                    "Radar",
                                                    "Cloak",
                                                    "Drone",
                                                    "Augmenter",
                                                    "Parasite",
                                                    "Mission Item",
                                                    "Ore",
                                                    "Alloy",
                                                    "Artifact",
                                                    "Remain",
                                                    "Crate",
                                                    "Drone Controller",
                                                    "Permanent Drone",
                                                    "Warp Device",
                                                    "Field Generator",
                                                    "Dodozeviro",
                                                    "Hull Extension",
                                                    "Solar Panel",
                                                    "Diffuser",
                                                    "Capacitor",
                                                    "Exterminator",
                                                    "Overloader",
                                                    "Missile",
                                                    "Fighter",
                                                    "Launcher",
                                                    "Shield Charger",
                                                    "Slave Stasis Generator",
                                                    "Controlbot",
                                                    "Escape Pod",
                                                    "Gear Glue",
                                                    "Electron Cloud",
                                                    "Gravometric Disruptor",
                                                    "Envelopment",
                                                    "Black Box",
                                                    "Lighthouse",
                                                    "Station Kit",
                                                    "Factory",
                                                    "Extractor",
                                                    "Hydroponics",
                                                    "Blueprint",
                                                    "Station Extension",
                                                    "Station Upgrade",
                                                    "Station Trading Bay",
                                                    "Weapon",
                                                    "Weapon",
                                                    "Weapon",
                                                    "Weapon",
                                                    "Weapon",
                                                    "Weapon",
                                                    "Weapon",
                                                    "Weapon",
                                                    "Super Item",
                                                    "Super Drone Item",
                                                    "Super Item",
                                                    "Super Item",
                                                    "Super Weapon",
                                                    "Alien Remains",
                                                    "Ship Upgrade",
                                                    "Transwarp Device",
                                                    "Scanner",
                                                    "Holoprojector",
                                                    "Soundprojector",
                                                    "Exchange Voucher",
                                                    "Colony Enhancement",
                                                    "Item",
                                                    "Station Skin"};

// One row per quality tier; the row's position is the tier number in the item record.
struct QualityTier
{
    const char* name;
    uint32_t color;
    // Added to the item's tech level before its mods are evaluated; it may be negative.
    int16_t techOffset;
};
constexpr std::array<QualityTier, 8> kQualityTiers = {{
    {"Junk", 0xFF555555, -20},
    {"Common", 0xFFFFFFFF, -10},
    {"Uncommon", 0xFF40BF00, -5},
    {"Rare", 0xFF0080FF, 0},
    {"Exotic", 0xFFFF8000, 5},
    {"Artifact", 0xFF8000BF, 5},
    {"Exalted", 0xFFFF6767, 7},
    {"Legendary", 0xFF00FFFF, 10},
}};

// Gives null for a tier outside the table, and each caller then picks its own fallback. The tier
// can be a raw byte from the wire, so it must not index the table unchecked.
const QualityTier* FindTier(int32_t tier)
{
    return tier >= 0 && tier < static_cast<int32_t>(kQualityTiers.size()) ? &kQualityTiers[tier] : nullptr;
}

// Works byte by byte on its own copy. The cast to unsigned char is needed because std::toupper is
// undefined for negative values, which a plain char above 127 can have.
std::string UpperCased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An empty part is found in every text; MatchesSearch drops empty terms before they get here.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Ship-class search words and the class each names.
struct ShipClassWord
{
    const char* word;
    int32_t shipClass;
};
// A term must equal a word in full, so "FREIGHTER" selects class 3 only and not the freighters of
// classes 7 and 8.
constexpr ShipClassWord kShipClassWords[] = {
    {"FREIGHTER", 3}, {"INDUSTRIAL FREIGHTER", 7}, {"IF", 7}, {"SUPPORT FREIGHTER", 8},
    {"SF", 8},        {"LIGHT FIGHTER", 1},        {"LF", 1}, {"HEAVY FIGHTER", 2},
    {"HF", 2},        {"CAPITAL SHIP", 4},         {"CS", 4}};
constexpr int32_t kShipClassStation = 5;
// Values of m_type that the search word INDUSTRY selects. 49, Blueprint, lies in the middle of the
// range but is left out.
constexpr int32_t kIndustryTypes[] = {46, 47, 48, 50, 51, 52, 73};
} // namespace

std::string RootItem::GetName() const
{
    return m_name.empty() ? UnnamedText : m_name;
}

// Limits the modded size to 0 to 5: a size of 9 gives 5 and one of -2 gives 0. Container space
// uses this value for cargo.
int32_t RootItem::SizeClass() const
{
    return std::clamp(GetModdedSize(), 0, 5);
}

void RootItem::SetQuantity(int32_t quantity)
{
    if (quantity < 0)
    {
        std::cerr << "RootItem::SetQuantity, invalid argument. old quant: " << m_quantity
                  << ",  invalid arg: " << quantity << ". Set to 0." << std::endl;
        quantity = 0;
    }
    m_quantity = quantity;
}

// Returns the quantity actually stored, which is held between 0 and INT32_MAX: 5 changed by -8
// gives 0 and a message. It writes m_quantity directly, so an override of SetQuantity doesn't see
// the change.
int32_t RootItem::DeltaQuantity(int32_t change)
{
    // In 64 bits: a change from the wire must not overflow the sum.
    int64_t result = int64_t(m_quantity) + change;
    if (result < 0)
    {
        std::cerr << "RootItem::DeltaQuantity - invalid argument quant(" << m_quantity << ") + arg(" << change
                  << ") == invalid(" << result << "). Setting to 0." << std::endl;
        result = 0;
    }
    m_quantity = static_cast<int32_t>(std::min<int64_t>(result, INT32_MAX));
    return m_quantity;
}

std::string RootItem::GetDisplayName() const
{
    std::string name;
    WriteDisplayName(name);
    return name;
}

// The display name is the name (or the unnamed text) followed by its marks: "*" when modded, "?" when a
// roll is left to choose.
std::string_view RootItem::DisplayMarks() const
{
    static constexpr std::string_view kBoth = "*?";
    // Any roll at all: no need to count them.
    const bool modded = m_mods.mods != 0;
    const bool choosing = m_rollChoices && m_rollChoices->m_totalRollCount > 0;
    // Cuts the marks out of "*?" by start and length: modded only takes (0, 1) "*", choosing only
    // (1, 1) "?", both (0, 2), neither (1, 0) and so nothing. The view stays valid after the
    // return because kBoth is static.
    return kBoth.substr(modded ? 0 : 1, (modded ? 1 : 0) + (choosing ? 1 : 0));
}

void RootItem::WriteDisplayName(std::string& name) const
{
    name = m_name.empty() ? UnnamedText : m_name;
    name += DisplayMarks();
}

bool RootItem::HasDisplayName(std::string_view name) const
{
    // Both branches are existing strings, so the view refers to one of them. A branch that made a
    // temporary would leave the view dangling.
    const std::string_view base = m_name.empty() ? UnnamedText : m_name;
    const std::string_view marks = DisplayMarks();
    // The length test makes the prefix and the suffix meet exactly. Without it "Laser X*" would
    // pass for a modded item named "Laser", whose display name is "Laser*".
    return name.size() == base.size() + marks.size() && name.ends_with(marks) && name.starts_with(base);
}

// Applies the mods one after another, each to the whole number left by the one before. With base 3
// and two factors of 1.5 the steps are 5 and then 8, whereas one product, 6.75, would round to 7.
int32_t RootItem::ModdedValue(int32_t base, ModParameterType type) const
{
    int32_t value = base;
    for (int64_t mod : m_mods.ModList())
    {
        // The try stands inside the loop so that a mod whose lookup throws ModLookupError leaves
        // the value as it was and the remaining mods still apply.
        try
        {
            if (!ModContainer::Instance().ModHasParameter(mod, type))
                continue;
            // The tier's offset goes into the level, so two items with the same mods and tech
            // level but different tiers can differ in size and weight.
            int16_t level = static_cast<int16_t>(QualityTechLevel(m_qualityTier, m_techLevel));
            double factor = m_mods.ParameterValue(mod, type, level);
            value = SaturatingCast<int32_t>(factor * value + 0.5);
        }
        catch (const ModLookupError& error)
        {
            NeutralOnModError(error, 1.0);
        }
    }
    return value;
}

int32_t RootItem::GetModdedSize() const
{
    return ModdedValue(m_size, SIZE);
}

int32_t RootItem::GetModdedWeight() const
{
    int32_t weight = ModdedValue(m_weight, WEIGHT);
    // Cargo weighs half, at most kCargoWeightCap: 301 becomes 150, and 5000000 becomes 1000000.
    // The outer min matters for negative weights only, where halving would raise the value: -10
    // stays -10.
    if (IsCargo())
        weight = std::min(weight, std::min(weight / 2, kCargoWeightCap));
    return weight;
}

int32_t RootItem::RequiredSkill() const
{
    // By item kind, from kind 1 (weapon) to 12 (drone).
    constexpr int32_t kSkills[] = {1, 2, 0, 3, 8, 8, 7, 12, 6, 4, 5, 10};
    // Kinds outside the table need no skill. -1 says so because 0 is a real entry, the one for
    // kind 3.
    if (m_kind < 1 || m_kind > 12)
        return -1;
    return kSkills[m_kind - 1];
}

// Compares the plain tech level, without the tier's offset, and both ends of the range count as
// inside. The list is not cleared first, so entries the caller left in it also make the result
// true.
bool RootItem::ForcedModUpgrades(std::vector<std::pair<int64_t, int64_t>>& upgrades) const
{
    const ModContainer& mods = ModContainer::Instance();
    for (int64_t mod : m_mods.ModList())
    {
        if (m_techLevel >= mods.ModMinTech(mod) && m_techLevel <= mods.ModMaxTech(mod))
            continue;
        if (int64_t upgrade = mods.ModForceUpgrade(mod); upgrade != 0)
            upgrades.emplace_back(mod, upgrade);
    }
    return !upgrades.empty();
}

// Overwrites all three guard words, so GuardsIntact no longer takes this object for a live item; a
// single changed word would be enough for that.
Item::~Item()
{
    WriteGuard(m_guard1, kItemGuardDestroyed);
    WriteGuard(m_guard2, kItemGuardDestroyed);
    WriteGuard(m_guard3, kItemGuardDestroyed);
}

// An item without durability data (the fields start at -1) counts as full, in line with
// DurabilityFraction, which gives 1.0 for it.
bool Item::IsAtFullDurability() const
{
    if (m_durability < 0 || m_maxDurability <= 0)
        return true;
    return m_durability >= m_maxDurability;
}

bool Item::Unserialize(BufIn& in)
{
    return Unserialize(in, CurrentServerFeatures());
}

// The order of the reads is the record's layout and must not change. Kind and quantity are held in
// locals first, so a payload that ends early can leave the old kind and quantity beside newly read
// fields.
bool Item::Unserialize(BufIn& in, ServerFeatureWords features)
{
    int32_t kind = in.ReadInt8();
    m_typeId = in.ReadInt16();
    m_itemId = in.ReadInt32();
    int32_t quantity = in.ReadInt32();
    uint16_t flags = in.ReadUInt16();
    m_name = in.ReadString();
    m_size = in.ReadInt32();
    m_weight = in.ReadInt32();
    m_techLevel = in.ReadInt16();
    // A server without this feature doesn't send the byte; reading it anyway would take it from
    // the next field.
    if (features.high & kFeature1QualityTier)
        m_qualityTier = in.ReadUInt8();
    if (flags & kWireHasMods)
        m_mods.Unserialize(in, features);
    m_kind = kind;

    // Compares with 0 before narrowing: bit 14 cast straight to uint8_t would be lost and always
    // read as 0.
    auto bit = [flags](uint16_t mask) { return static_cast<uint8_t>((flags & mask) != 0); };
    m_usable = bit(kWireUsable);
    m_equippable = bit(kWireEquippable);
    m_useSome = bit(kWireUseSome);
    m_option6 = bit(kWireOption6);
    m_freeWhenEquipped = bit(kWireFreeWhenEquipped);
    // Changes one bit of m_flags and keeps the others. Taking a bool turns a wire bit above the
    // low byte, such as bit 8, into true before anything is narrowed.
    auto assign = [this](uint8_t mask, bool on) { m_flags = on ? m_flags | mask : m_flags & ~mask; };
    assign(kItemNeurobound, flags & kWireNeurobound);
    assign(kItemCargo, flags & kWireCargo);
    assign(kItemPinned, (flags & kWirePinned) && (features.high & kFeature1Pinned));

    if (features.low & kFeature2Disassemble)
        m_disassemblable = in.ReadUInt8();
    // Assigned, not only set: an item re-sent as unequipped must show unequipped.
    assign(kItemEquipped, flags & kWireEquipped);
    if (flags & kWireHasExtraShort)
        m_extraShort = in.ReadInt16();
    if (flags & kWireHasShipClass)
        m_shipClass = in.ReadInt8();
    m_type = in.ReadInt8();
    if (flags & kWireHasExtraInt)
        m_extraInt = in.ReadInt32();
    if (flags & kWireHasTags)
    {
        // A negative count reads none; each tag is read before it is stored, so a lying count runs out
        // of payload instead of memory.
        for (int32_t count = in.ReadInt32(), i = 0; i < count; ++i)
            m_tags.insert(in.ReadString());
    }
    if (features.low & kFeature2ExtraText)
        m_extraText = in.ReadString();

    // Read into a local first, so shared choices change only after the whole block has arrived. An
    // existing object is then overwritten in place rather than replaced, which keeps copies of the
    // item pointing at the same choices.
    ModRollChoices rolled;
    rolled.Unserialize(in, features);
    if (rolled.m_totalRollCount > 0)
    {
        if (m_rollChoices)
            *m_rollChoices = rolled;
        else
            m_rollChoices = std::make_shared<ModRollChoices>(rolled);
    }
    // The record carries no charge, so the item goes back to having none: UpdateCharge does
    // nothing and Readiness gives -1 until a capacitance is set again.
    m_maxCapacitance = -1.0;
    m_chargeRate = 0;
    m_capacitance = 0;
    // Goes through SetQuantity so that a negative quantity from the wire is reported and becomes
    // 0.
    SetQuantity(quantity);

    if (features.extra & kFeature3Dissolve)
        m_dissolvable = in.ReadUInt8();
    return true;
}

void Item::UpdateCharge()
{
    // Returns without moving m_chargeTime when there is no charge. Code that gives an item a
    // capacitance and a rate must therefore set m_chargeTime as well, or the first update credits
    // all the time since the old value.
    if (m_maxCapacitance <= 0 || m_chargeRate <= 0 || GameClock == m_chargeTime)
        return;
    bool wasFull = m_capacitance == m_maxCapacitance;
    // The clock runs in milliseconds and the rate is per second: 500 ms at a rate of 2 adds 1.0.
    m_capacitance += static_cast<double>(GameClock - m_chargeTime) * m_chargeRate * 0.001;
    m_capacitance = std::min(m_capacitance, m_maxCapacitance);
    // The exact comparison works because the min above stores the maximum itself. Testing wasFull
    // limits the chime to the update that fills the item, not each one after it.
    if (!wasFull && m_capacitance == m_maxCapacitance && m_kind != kItemKindWeapon)
    {
        if (auto play = GetSobServices().playSoundFile)
            play("ItemCharged.wav");
    }
    m_chargeTime = GameClock;
}

// Brings the charge up to date first, so asking can also play the chime. The result is the missing
// charge divided by the rate: 6 missing at a rate of 2 gives 3 seconds.
double Item::Readiness()
{
    UpdateCharge();
    if (m_maxCapacitance < 0)
        return -1;
    if (m_maxCapacitance == 0 || m_capacitance >= m_maxCapacitance)
        return 0;
    return (m_maxCapacitance - m_capacitance) / m_chargeRate;
}

bool Item::GuardsIntact() const
{
    return ReadGuard(m_guard1) == kItemGuardAlive && ReadGuard(m_guard2) == kItemGuardAlive &&
           ReadGuard(m_guard3) == kItemGuardAlive;
}

bool Item::IsCounting() const
{
    return GuardsIntact() || m_quantity > 0;
}

double Item::DurabilityFraction() const
{
    // The cast comes before the division, which would otherwise be done in integers: 30 of 40 must
    // give 0.75, not 0.
    if (m_durability >= 0 && m_maxDurability > 0)
        return static_cast<double>(m_durability) / m_maxDurability;
    return 1.0;
}

// All non-empty terms must match, so "RARE & CARGO" finds rare cargo only. A text with no terms,
// such as "" or " & ", matches nothing.
bool Item::MatchesSearch(const std::string& text) const
{
    std::vector<std::string> terms;
    boost::algorithm::split(terms, text, boost::algorithm::is_any_of("&"));
    bool matched = false;
    for (std::string& term : terms)
    {
        boost::algorithm::trim_if(term, boost::algorithm::is_any_of(" \t"));
        if (term.empty())
            continue;
        matched = TermMatches(term);
        if (!matched && terms.size() > 1)
            return false;
    }
    return matched;
}

// Tries the tests one by one and stops at the first hit; building the mod and tag texts is left to
// the end as the costliest part. Terms must arrive in upper case, since only the item's side is
// converted.
bool Item::TermMatches(const std::string& term) const
{
    if (Contains(UpperCased(GetName()), term))
        return true;
    // A prefix is enough for the tier: "UN" finds Uncommon, while "COMMON" doesn't.
    if (UpperCased(QualityTierName(m_qualityTier)).starts_with(term))
        return true;
    if (IsNeurobound() && (term == "NB" || term == "NEUROBOUND"))
        return true;
    for (const ShipClassWord& word : kShipClassWords)
        if (term == word.word && m_shipClass == word.shipClass)
            return true;
    if (term == "STATION" && (m_shipClass == kShipClassStation || m_kind == kItemKindStation))
        return true;
    if (term == "INDUSTRY" && std::ranges::find(kIndustryTypes, m_type) != std::end(kIndustryTypes))
        return true;
    if (term == "*" && m_mods.mods != 0)
        return true;
    if (term == "CARGO" && IsCargo())
        return true;
    // The type text must match as a whole, unlike the item name, where any part will do.
    if (term == UpperCased(ItemTypeName(m_type)))
        return true;
    std::ostringstream modNames;
    for (int64_t mod : m_mods.ModList())
    {
        // The brackets keep neighbouring names apart, so a plain word can't match across two mods,
        // and they let "[FAST" find only names that begin that way. Tags are wrapped the same way
        // below.
        modNames << "[";
        ModContainer::Instance().ModName(mod, modNames);
        modNames << "]";
    }
    if (Contains(UpperCased(modNames.str()), term))
        return true;
    std::string tags;
    for (const std::string& tag : m_tags)
        tags += "[" + tag + "]";
    return Contains(UpperCased(tags), term);
}

const char* ItemKindName(int32_t kind)
{
    return kind >= 0 && kind < static_cast<int32_t>(kKindNames.size()) ? kKindNames[kind] : "Item";
}

const char* ItemTypeName(int32_t type)
{
    return type >= 0 && type < static_cast<int32_t>(kTypeNames.size()) ? kTypeNames[type] : "Item";
}

const char* QualityTierName(int32_t tier)
{
    const QualityTier* found = FindTier(tier);
    return found ? found->name : "Quality Tier Error";
}

uint32_t QualityTierColor(int32_t tier)
{
    const QualityTier* found = FindTier(tier);
    return found ? found->color : 0xFFFFFFFF;
}

// Junk (-20) at tech level 15 would be -5 and gives 0; Legendary (+10) at 15 gives 25.
uint16_t QualityTechLevel(int32_t tier, int16_t techLevel)
{
    const QualityTier* found = FindTier(tier);
    if (!found)
        LogModelErrorOnce("Quality tier " + std::to_string(tier) +
                          " is unknown; its tech offset counts as 0");
    int16_t level = static_cast<int16_t>(techLevel + (found ? found->techOffset : 0));
    return level < 0 ? 0 : static_cast<uint16_t>(level);
}

namespace
{
// Built on first use, so it is ready however early the first call comes. Adding to a std::map
// doesn't move its entries, so pointers and references handed out by Find and Get hold until
// Clear.
std::map<int16_t, ItemDescription>& Descriptions()
{
    static std::map<int16_t, ItemDescription> descriptions;
    return descriptions;
}
} // namespace

// Never adds an entry: null means nothing is cached for the type.
const ItemDescription* ItemDescriptionCache::Find(int16_t typeId)
{
    auto found = Descriptions().find(typeId);
    return found == Descriptions().end() ? nullptr : &found->second;
}

// Creates an empty entry when there is none, after which Find no longer gives null for that type.
// Use Find to test for presence.
ItemDescription& ItemDescriptionCache::Get(int16_t typeId)
{
    return Descriptions()[typeId];
}

void ItemDescriptionCache::Clear()
{
    Descriptions().clear();
}
