// Items: one stack of things a ship, base, locker, trade window or vendor holds, as the server describes it,
// with the values derived from it (display name, modded size and weight, charge, search, kind and tier
// texts).
#pragma once

#include "model/items/mod_container.h"
#include "model/objects/validation.h"
#include "net/bufio.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr uint8_t kItemNeurobound = 0x1;
inline constexpr uint8_t kItemCargo = 0x2;
inline constexpr uint8_t kItemPinned = 0x4;
inline constexpr uint8_t kItemEquipped = 0x8;

inline constexpr int32_t kItemKindWeapon = 1;
inline constexpr int32_t kItemKindStation = 8;

inline constexpr uint32_t kItemGuardAlive = 0x55555555;
inline constexpr uint32_t kItemGuardDestroyed = 0xAAAAAAAA;

class RootItem : public Validation
{
public:
    RootItem() = default;
    RootItem(const RootItem&) = default;
    RootItem& operator=(const RootItem&) = default;
    ~RootItem() override = default;

    virtual std::string GetName() const;
    virtual bool HasSize() const { return GetModdedSize() > 0; }
    virtual int32_t SizeClass() const;
    // Every kind the client knows is a real, listable item; kept as operations so kinds may differ.
    virtual bool IsItem() const { return true; }
    virtual bool IsListable() const { return true; }
    virtual bool IsDissolvable() const { return m_dissolvable != 0; }
    virtual bool IsUsable() const { return false; }
    virtual bool IsFreeWhenEquipped() const { return false; }
    // A negative quantity is reported and stored as 0.
    virtual void SetQuantity(int32_t quantity);
    virtual int32_t DeltaQuantity(int32_t change);

    int32_t GetQuantity() const { return m_quantity; }
    std::string GetDisplayName() const;
    // The display name written over name, whose room is reused.
    void WriteDisplayName(std::string& name) const;
    // Whether name is the display name, without writing it.
    bool HasDisplayName(std::string_view name) const;
    // Size and weight after the item's size and weight mods, at the level of its tier and tech level.
    int32_t GetModdedSize() const;
    int32_t GetModdedWeight() const;

    bool IsCargo() const { return (m_flags & kItemCargo) != 0; }
    bool IsEquipped() const { return (m_flags & kItemEquipped) != 0; }
    bool IsNeurobound() const { return (m_flags & kItemNeurobound) != 0; }

    // The skill items of this kind call for, or -1.
    int32_t RequiredSkill() const;
    // Appends (mod, upgrade) for every mod whose tech range the item's tech level leaves and that names a
    // forced upgrade; true when the list is then not empty.
    bool ForcedModUpgrades(std::vector<std::pair<int64_t, int64_t>>& upgrades) const;

    std::string m_name;
    // The description of an item made for display (a blueprint, a construction project), shown when the
    // item carries its own description instead of its type's.
    std::string m_statsText;
    uint8_t m_ownDescription = 0;
    int32_t m_kind = 0;
    int32_t m_type = 0;
    int16_t m_techLevel = 0;
    int32_t m_weight = 0;
    int32_t m_size = 1;
    uint8_t m_dissolvable = 0;
    uint8_t m_qualityTier = 0;
    int32_t m_itemId = 0;
    int16_t m_typeId = 0;
    ItemModSet m_mods;
    // Shared with copies of the item: a later message that updates them shows in every copy.
    std::shared_ptr<ModRollChoices> m_rollChoices;
    uint8_t m_flags = 0;
    int32_t m_quantity = 0;

private:
    int32_t ModdedValue(int32_t base, ModParameterType type) const;
    std::string_view DisplayMarks() const;
};

class Item : public RootItem
{
public:
    static constexpr uint32_t kFeature1QualityTier = 0x400;
    static constexpr uint32_t kFeature1Pinned = 0x10000;
    static constexpr uint32_t kFeature2Disassemble = 0x8;
    static constexpr uint32_t kFeature2ExtraText = 0x800;
    static constexpr uint32_t kFeature3Dissolve = 0x1;

    Item() = default;
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;
    ~Item() override;

    bool IsUsable() const override { return m_usable != 0; }
    bool IsFreeWhenEquipped() const override { return m_freeWhenEquipped != 0; }
    virtual bool IsAtFullDurability() const;

    // Reads one item record; the feature words default to the current server's. A short payload throws
    // "Message too short!" and keeps what was read.
    bool Unserialize(BufIn& in);
    bool Unserialize(BufIn& in, ServerFeatureWords features);

    std::vector<int64_t> ModList() const { return m_mods.ModList(); }
    // Charges by the game clock since the last update; a non-weapon that becomes full chimes.
    void UpdateCharge();
    // Seconds until charged: -1 without a charge, 0 when full.
    double Readiness();
    // Whether all three guard words still show a live item.
    bool GuardsIntact() const;
    // Whether item containers count and find the item: its guard words are intact, or it has a quantity.
    bool IsCounting() const;
    double DurabilityFraction() const;
    // The inventory search: terms separated by "&" (already upper-cased by the caller).
    bool MatchesSearch(const std::string& text) const;

    uint32_t m_guard1 = kItemGuardAlive;
    uint32_t m_guard2 = kItemGuardAlive;
    int64_t m_durabilityInfo = -1;
    int32_t m_durability = -1;
    int32_t m_maxDurability = -1;
    std::set<std::string> m_tags;
    uint8_t m_preview = 0;
    uint8_t m_usable = 0;
    uint8_t m_equippable = 0;
    uint8_t m_useSome = 0;
    uint8_t m_option6 = 0;
    uint8_t m_freeWhenEquipped = 0;
    uint8_t m_disassemblable = 0;
    int16_t m_extraShort = -1;
    double m_maxCapacitance = -1.0;
    double m_chargeRate = 0;
    double m_capacitance = 0;
    int64_t m_chargeTime = 0;
    int32_t m_extraInt = 0;
    uint32_t m_guard3 = kItemGuardAlive;
    int32_t m_shipClass = 0;
    std::string m_extraText;
    // How many of the item wait in the ship's queue (changed by the server's queue-count message).
    int32_t m_queueCount = 0;

private:
    bool TermMatches(const std::string& term) const;
};

const char* ItemKindName(int32_t kind);
const char* ItemTypeName(int32_t type);
const char* QualityTierName(int32_t tier);
uint32_t QualityTierColor(int32_t tier);
// The level at which an item's mods apply: its tech level moved by its tier's offset, at least 0. An
// unknown tier is reported once and moves nothing.
uint16_t QualityTechLevel(int32_t tier, int16_t techLevel);

struct ItemDescription
{
    std::string caption;
    std::string stats;
};

// The server's item descriptions by item type id. Main thread only.
class ItemDescriptionCache
{
public:
    static const ItemDescription* Find(int16_t typeId);
    static ItemDescription& Get(int16_t typeId);
    static void Clear();
};
