/*
 * Parses the mod table from a server payload, works out what a mod's parameter is worth at a level
 * and forge bonus, and turns mods into display text. ReadModTable fills the table held by the
 * single ModContainer, and ItemModSet keeps only bits and forge data, asking that table for names
 * and values. A description passes from ModDescription through SelectVariantLine to
 * FillModParameters, which calls back into ModParameter for each known placeholder. ModParameter
 * throws on failed look-ups, while the text path catches the error and shows a neutral value, so
 * the table has to be loaded before values mean anything.
 */
#include "model/items/mod_container.h"

#include "core/number_text.h"
#include "core/saturating_cast.h"

#include <glog/logging.h>

#include <bit>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>

namespace
{
// The position of a name is its ModParameterType value, because ParseModParameterType casts the
// index: "SIZE" at index 2 gives SIZE. A new parameter goes at the same place in both lists; the
// assertion below compares only the lengths, not the order.
constexpr std::array<const char*, 38> kParameterNames = {
    "DAMAGE",       "RANGE",        "SIZE",        "SPEED",      "CRITSTRENGTH",   "FIRINGCOST",
    "HOSTILITY",    "TARGETRADAR",  "TRACKING",    "RATEOFFIRE", "CRITPERCENTAGE", "VISIBILITY",
    "DAMPENING",    "ITEMDAMAGE",   "EXPERIENCE",  "RESISTANCE", "TRACTORJUICE",   "RECOIL",
    "WEIGHT",       "TURNING",      "THRUST",      "PINGBONUS",  "TRACTORPOWER",   "TRACTORRANGE",
    "SHIELDCHARGE", "ENERGYCHARGE", "JUICENEEDED", "ELECTEMP",   "DOCKING",        "RADAR",
    "SHIELD",       "ENERGY",       "CAPACITY",    "MODIFIER",   "TIME",           "DURATION",
    "LIFESTEAL",    "LIMIT"};
static_assert(kParameterNames.size() == LIMIT + 1);

// Fixed notation with two decimals, without trailing zeros or a trailing point.
std::string TwoDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string result = text;
    // 12.50 becomes "12.5", and 3.00 becomes "3." and then "3". Without a point the zeros belong
    // to the whole number, as in a huge value cut off by the buffer, and must stay.
    if (result.find('.') != std::string::npos)
    {
        result.erase(result.find_last_not_of('0') + 1);
        if (result.back() == '.')
            result.pop_back();
    }
    return result;
}

// With '*' the value is shown as a whole number, with '/' as 100 / v (0.5 gives "+200"), and with
// '+' as the percentage below 1 (0.8 gives "20"). Otherwise it is the signed percentage away from
// 1: 1.25 gives "+25" and 0.8 gives "-20". A zero with '/' takes this last form too, which avoids
// the division.
std::string FormatModValue(double v, char format)
{
    if (format == '*')
        return (v > 0 ? "+" : "") + FormatThousands(SaturatingCast<int64_t>(v));
    if (format == '/' && v != 0)
        return "+" + TwoDecimals(100 / v);
    if (format == '+')
        return TwoDecimals((1 - v) * 100);
    return v > 1 ? "+" + TwoDecimals((v - 1) * 100) : "-" + TwoDecimals((1 - v) * 100);
}

std::string LineFrom(const std::string& text, size_t start, size_t lineSearchFrom)
{
    size_t lineEnd = text.find('\n', lineSearchFrom);
    return text.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
}
} // namespace

ModContainer& ModContainer::Instance()
{
    static ModContainer container;
    return container;
}

// The order of the reads is the wire format, so a field can't be moved or skipped without shifting
// everything after it.
std::map<int64_t, ModRecord> ReadModTable(BufIn& in)
{
    std::map<int64_t, ModRecord> mods;
    // Negative counts read nothing; each entry is read before it is stored, so a lying count ends in
    // "Message too short!" rather than a large allocation.
    for (int32_t count = in.ReadInt32(), i = 0; i < count; ++i)
    {
        int64_t id = in.ReadInt32();
        ModRecord record;
        record.name = in.ReadString();
        record.description = in.ReadString();
        record.forgedDescription = in.ReadString();
        record.minTech = in.ReadInt16();
        record.maxTech = in.ReadInt16();
        record.keptByte = in.ReadUInt8();
        record.ModForceUpgrade = in.ReadInt64();
        for (int32_t parameters = in.ReadInt32(), p = 0; p < parameters; ++p)
        {
            int32_t type = in.ReadInt8();
            ModParameterRecord parameter;
            parameter.base = in.ReadDouble();
            parameter.secondValue = in.ReadDouble();
            parameter.levelScaled = in.ReadUInt8() != 0;
            parameter.perLevel = in.ReadDouble();
            parameter.levelScale = in.ReadDouble();
            parameter.noBonus = in.ReadUInt8() != 0;
            parameter.multiplicative = in.ReadUInt8() != 0;
            // A type that occurs twice in one mod keeps its later values.
            record.parameters[type] = parameter;
        }
        mods[id] = std::move(record);
    }
    return mods;
}

void ModContainer::Read(BufIn& in)
{
    // The new table is complete before the assignment, so an exception while reading leaves mods_
    // untouched.
    mods_ = ReadModTable(in);
}

// The pointer leads into mods_ and dangles once Read or Replace swaps the table, so don't keep it
// across messages.
const ModRecord* ModContainer::Find(int64_t mod) const
{
    auto found = mods_.find(mod);
    return found == mods_.end() ? nullptr : &found->second;
}

void ModContainer::ModName(int64_t mod, std::ostream& out) const
{
    if (const ModRecord* record = Find(mod))
        out << record->name;
    else
    {
        std::cerr << "Tried to get name of an invalid mod\n";
        out << "ERROR";
    }
}

// An unknown mod gives 0 here and in the two getters below, which a caller can't tell from a
// stored 0; use Find where the difference matters.
int16_t ModContainer::ModMinTech(int64_t mod) const
{
    if (const ModRecord* record = Find(mod))
        return record->minTech;
    std::cerr << "Tried to get min tech of an invalid mod\n";
    return 0;
}

int16_t ModContainer::ModMaxTech(int64_t mod) const
{
    if (const ModRecord* record = Find(mod))
        return record->maxTech;
    std::cerr << "Tried to get max tech of an invalid mod\n";
    return 0;
}

int64_t ModContainer::ModForceUpgrade(int64_t mod) const
{
    if (const ModRecord* record = Find(mod))
        return record->ModForceUpgrade;
    std::cerr << "Tried to get ModForceUpgrade of an invalid mod\n";
    return 0;
}

// False means the mod exists but lacks the parameter; a mod missing from the table throws instead.
bool ModContainer::ModHasParameter(int64_t mod, ModParameterType type) const
{
    const ModRecord* record = Find(mod);
    if (!record)
        throw ModLookupError("Missing mod " + std::to_string(mod) + " when looking for parameter.");
    return record->parameters.contains(type);
}

double ModContainer::ModParameter(ModWithBonus mod, ModParameterType type, int16_t level) const
{
    const ModRecord* record = Find(mod.mod);
    if (!record)
        throw ModLookupError("Missing mod " + std::to_string(mod.mod) + " when looking for parameter.");
    auto found = record->parameters.find(type);
    if (found == record->parameters.end())
        throw ModLookupError("Missing parameter " + std::to_string(type) + " on mod " +
                             std::to_string(mod.mod));
    const ModParameterRecord& p = found->second;

    double v = level * p.perLevel + p.base;
    // The scale factor grows by 0.05 a level from 0.5, so levelScale counts half at level 0, once
    // at level 10 and double at level 30.
    if (p.levelScaled)
        v += (level * 0.05 + 0.5) * p.levelScale;
    int16_t bonus = p.noBonus ? 0 : mod.bonus;
    // Without a positive bonus the value returns as it is, even when negative; the cases below
    // apply to forged values only.
    if (bonus <= 0)
        return v;
    double m = bonus * 0.01 + 1;
    if (p.multiplicative)
        return v * m;
    // Only the part above 1 grows: 1.5 with a bonus of 20 has m = 1.2 and gives 0.5 * 1.2 + 1 =
    // 1.6.
    if (v >= 1)
        return (v - 1) * m + 1;
    // For a reducing factor the part of 1 / v above 1 grows instead, so the result shrinks but
    // stays above 0: 0.5 with m = 1.2 gives 1 / (2.4 - 1.2 + 1), about 0.45.
    if (v > 0)
        return 1 / (m / v - m + 1);
    if (v == 0)
        return 0;
    throw ModLookupError("I don't think we can have a negative result here?");
}

void ModContainer::ModDescription(int32_t variant, int16_t level, int64_t mod, std::ostream& out,
                                  int16_t bonus) const
{
    const ModRecord* record = Find(mod);
    if (!record)
    {
        std::cerr << "Tried to get name of an invalid mod\n";
        out << "ERROR";
        return;
    }
    const std::string& text =
        bonus > 0 && !record->forgedDescription.empty() ? record->forgedDescription : record->description;
    // The line is picked before the placeholders are filled, so those on other variants' lines are
    // neither computed nor logged.
    out << FillModParameters(mod, level, SelectVariantLine(variant, text), bonus);
}

ModParameterType ParseModParameterType(const std::string& name)
{
    for (size_t i = 0; i < kParameterNames.size(); ++i)
        if (name == kParameterNames[i])
            return static_cast<ModParameterType>(i);
    throw ModLookupError("Unknown ModParameterType " + name);
}

// With "^1: A\n^: B", variant 1 gives "A" and variant 2 falls back to "B". A text with a caret but
// neither marker comes back whole. The caret and colon in the key keep variant 2 from matching
// "^12: ".
std::string SelectVariantLine(int32_t n, const std::string& text)
{
    if (text.find('^') == std::string::npos)
        return text;
    std::string key = "^" + std::to_string(n) + ": ";
    if (size_t at = text.find(key); at != std::string::npos)
        return LineFrom(text, at + key.size(), at);
    if (size_t at = text.find("^: "); at != std::string::npos)
        return LineFrom(text, at + 3, at + 3);
    return text;
}

std::string FillModParameters(int64_t mod, int16_t level, const std::string& source, int16_t bonus)
{
    std::string text = source;
    size_t position = 0;
    while ((position = text.find('$', position)) != std::string::npos)
    {
        size_t close = text.find('$', position + 1);
        size_t nameEnd = close == std::string::npos ? text.size() : close;
        ModParameterType type;
        try
        {
            type = ParseModParameterType(text.substr(position + 1, nameEnd - position - 1));
        }
        catch (const ModLookupError&)
        {
            // An unknown name leaves its '$' in the text and steps past that one character only,
            // since the next '$' may open a real placeholder: in "$5 $DAMAGE$" the second one
            // does.
            ++position;
            continue;
        }
        // A placeholder without a closing '$' runs to the end of the text, which leaves no room
        // for a format character.
        size_t end = close == std::string::npos ? text.size() : close + 1;
        char format = 0;
        if (end < text.size() && (text[end] == '*' || text[end] == '/' || text[end] == '+'))
            format = text[end++];

        double v;
        try
        {
            v = ModContainer::Instance().ModParameter({mod, bonus}, type, level);
        }
        catch (const ModLookupError& error)
        {
            v = NeutralOnModError(error, 1.0);
        }
        // Passing through int32_t leaves whole thousandths and bounds the shown value to about
        // 2147483 either way.
        v = SaturatingCast<int32_t>(v * 1000) * 0.001;
        text.replace(position, end - position, FormatModValue(v, format));
    }
    return text;
}

void LogModelErrorOnce(const std::string& text)
{
    // The set lives as long as the process and compares whole texts, so messages that differ in
    // the mod id are each logged once.
    static std::set<std::string> reported;
    if (reported.insert(text).second)
        LOG(ERROR) << text;
}

double NeutralOnModError(const ModLookupError& error, double fallback)
{
    LogModelErrorOnce(error.what());
    return fallback;
}

void ItemModSet::Unserialize(BufIn& in)
{
    Unserialize(in, CurrentServerFeatures());
}

void ItemModSet::Unserialize(BufIn& in, ServerFeatureWords features)
{
    mods = in.ReadUInt64();
    forgedMod = in.ReadInt64();
    // When no level is sent, forgeLevel keeps what it held; ForgeLevel and ParameterValue ignore
    // it while forgedMod is 0.
    if (forgedMod > 0)
        forgeLevel = in.ReadInt16();
    // The field is on the wire only with this feature bit, so reader and writer must use the same
    // feature words or everything after it is misread.
    xtraForge = (features.low & kFeature2ExtraForge) ? in.ReadInt16() : 0;
}

void ItemModSet::Serialize(BufOut& out, ServerFeatureWords features) const
{
    out.WriteUInt64(mods);
    out.WriteInt64(forgedMod);
    if (forgedMod > 0)
        out.WriteInt16(forgeLevel);
    if (features.low & kFeature2ExtraForge)
        out.WriteInt16(xtraForge);
}

// Lists bits 0 to 28 in ascending order. Higher bits are left out here, although HasMod and
// RollCount see all 64.
std::vector<int64_t> ItemModSet::ModList() const
{
    std::vector<int64_t> list;
    for (int bit = 0; bit < kEnumeratedMods; ++bit)
        if (mods & (uint64_t(1) << bit))
            list.push_back(int64_t(1) << bit);
    return list;
}

int ItemModSet::RollCount() const
{
    return std::popcount(mods);
}

// A mod the item doesn't carry gives the neutral factor 1.0, so callers can multiply without
// asking first. A carried mod that the table lacks still throws.
double ItemModSet::ParameterValue(int64_t mod, ModParameterType type, int16_t level) const
{
    if (!HasMod(mod))
        return 1.0;
    int16_t bonus = forgedMod != 0 && mod == forgedMod ? forgeLevel : 0;
    return ModContainer::Instance().ModParameter({mod, bonus}, type, level);
}

// Gives text such as "[A+3|B|xtraForge: 2]", where A is the forged mod, or an empty string when
// there is nothing to list.
std::string ItemModSet::Description() const
{
    std::vector<int64_t> list = ModList();
    if (list.empty() && xtraForge <= 0)
        return "";
    std::ostringstream text;
    text << "[";
    const char* separator = "";
    for (int64_t mod : list)
    {
        text << separator;
        ModContainer::Instance().ModName(mod, text);
        if (forgedMod != 0 && mod == forgedMod)
            text << "+" << forgeLevel;
        separator = "|";
    }
    if (xtraForge > 0)
        text << separator << "xtraForge: " << xtraForge;
    text << "]";
    return text.str();
}

void ModRollChoices::Unserialize(BufIn& in)
{
    Unserialize(in, CurrentServerFeatures());
}

void ModRollChoices::Unserialize(BufIn& in, ServerFeatureWords features)
{
    int32_t count = in.ReadInt32();
    // The unsigned cast turns a negative count into a huge one (-1 becomes 4294967295), so a
    // single comparison catches both ends.
    if (static_cast<uint32_t>(count) > choices.size())
    {
        LOG(ERROR) << "m_totalRollCount was invalid: " << count;
        count = static_cast<int32_t>(choices.size());
    }
    for (int32_t i = 0; i < count; ++i)
        choices[i].Unserialize(in, features);
    // Set only after all reads succeed. Entries from this count on keep their earlier contents, so
    // readers must stop at it.
    m_totalRollCount = count;
}
