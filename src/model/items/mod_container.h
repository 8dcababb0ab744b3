// Item mods: the process-wide mod table the server sends once, the mod set every item carries, the stored
// roll choices, and the texts built from mods. A mod id is a 64-bit value with exactly one bit set.
#pragma once

#include "net/bufio.h"
#include "net/client_messages/item_messages.h"

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

enum ModParameterType : int32_t
{
    DAMAGE,
    RANGE,
    SIZE,
    SPEED,
    CRITSTRENGTH,
    FIRINGCOST,
    HOSTILITY,
    TARGETRADAR,
    TRACKING,
    RATEOFFIRE,
    CRITPERCENTAGE,
    VISIBILITY,
    DAMPENING,
    ITEMDAMAGE,
    EXPERIENCE,
    RESISTANCE,
    TRACTORJUICE,
    RECOIL,
    WEIGHT,
    TURNING,
    THRUST,
    PINGBONUS,
    TRACTORPOWER,
    TRACTORRANGE,
    SHIELDCHARGE,
    ENERGYCHARGE,
    JUICENEEDED,
    ELECTEMP,
    DOCKING,
    RADAR,
    SHIELD,
    ENERGY,
    CAPACITY,
    MODIFIER,
    TIME,
    DURATION,
    LIFESTEAL,
    LIMIT,
};

// A failed mod look-up: a mod or parameter the table lacks, an unknown parameter name, or a formula that
// gives a negative value. Code that only shows or sums values catches it (see NeutralOnModError).
class ModLookupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ModParameterRecord
{
    double base = 0;
    double secondValue = 0; // read and kept only
    bool levelScaled = false;
    double perLevel = 0;
    double levelScale = 0;
    bool noBonus = false;
    bool multiplicative = false;
};

struct ModRecord
{
    std::string name;
    std::string description;
    std::string forgedDescription;
    int16_t minTech = 0;
    int16_t maxTech = 0;
    uint8_t keptByte = 0; // read and kept only
    int64_t ModForceUpgrade = 0;
    std::map<int32_t, ModParameterRecord> parameters;
};

// A mod with the forge bonus it carries on one item.
struct ModWithBonus
{
    int64_t mod = 0;
    int16_t bonus = 0;
};

// The mod table by mod id. Main thread only.
class ModContainer
{
public:
    static ModContainer& Instance();

    // Replaces the whole table with the mod-system-state payload (int32 count, then the mods). A short
    // payload throws "Message too short!" and keeps the previous table.
    void Read(BufIn& in);
    void Replace(std::map<int64_t, ModRecord> mods) { mods_ = std::move(mods); }
    const std::map<int64_t, ModRecord>& Mods() const { return mods_; }
    const ModRecord* Find(int64_t mod) const;

    void ModName(int64_t mod, std::ostream& out) const;
    int16_t ModMinTech(int64_t mod) const;
    int16_t ModMaxTech(int64_t mod) const;
    int64_t ModForceUpgrade(int64_t mod) const;
    // These throw ModLookupError on a missing mod or parameter, or a negative forged result.
    bool ModHasParameter(int64_t mod, ModParameterType type) const;
    double ModParameter(ModWithBonus mod, ModParameterType type, int16_t level) const;
    // Appends the mod's description for the variant (the item kind) with its placeholders filled; a value
    // that cannot be computed is shown as the neutral factor 1.
    void ModDescription(int32_t variant, int16_t level, int64_t mod, std::ostream& out, int16_t bonus) const;

private:
    std::map<int64_t, ModRecord> mods_;
};

// The parameter type of a name in capitals; throws ModLookupError for any other name.
ModParameterType ParseModParameterType(const std::string& name);
// The line of a variant text for variant n ("^n: " lines with a "^: " default); a plain text is whole.
std::string SelectVariantLine(int32_t n, const std::string& text);
// Reads a mod-system-state payload (int32 count, then the mods) into a new table; a repeated id takes the
// later record. A short payload throws "Message too short!".
std::map<int64_t, ModRecord> ReadModTable(BufIn& in);
// Replaces "$NAME$" placeholders (with an optional "*", "/" or "+" format character) by the mod's values.
std::string FillModParameters(int64_t mod, int16_t level, const std::string& text, int16_t bonus);

// Logs an error of the model's values the first time its text is seen, so a bad table entry that is asked
// for every frame fills no log.
void LogModelErrorOnce(const std::string& text);
// Logs a failed mod look-up once and gives the fallback; for code that shows or sums values and must go on.
double NeutralOnModError(const ModLookupError& error, double fallback);

class ItemModSet : public ItemModSetWriter
{
public:
    static constexpr uint32_t kFeature2ExtraForge = 0x20000000;
    static constexpr int kEnumeratedMods = 29;

    // The feature words default to the current server's.
    void Unserialize(BufIn& in);
    void Unserialize(BufIn& in, ServerFeatureWords features);
    void Serialize(BufOut& out, ServerFeatureWords features) const override;

    std::vector<int64_t> ModList() const;
    int RollCount() const;
    int16_t ForgeLevel() const { return forgedMod != 0 ? forgeLevel : 0; }
    bool HasMod(int64_t mod) const { return (mods & static_cast<uint64_t>(mod)) != 0; }
    double ParameterValue(int64_t mod, ModParameterType type, int16_t level) const;
    std::string Description() const;

    uint64_t mods = 0;
    int64_t forgedMod = 0;
    int16_t forgeLevel = 0;
    int16_t xtraForge = 0;
};

class ModRollChoices
{
public:
    void Unserialize(BufIn& in);
    void Unserialize(BufIn& in, ServerFeatureWords features);

    std::array<ItemModSet, 3> choices;
    int32_t m_totalRollCount = 0;
};
