// The hull shared by ships and bases: shield and energy with their regeneration, cargo and equipment slots,
// radar and targeting ranges, cloak and dampening, fire illumination, a team with its flag values, and the
// visibility rules that decide what an observer sees and may target. It carries an item list.
#pragma once

#include "model/items/item_container.h"
#include "model/objects/space_object.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One entry of a husk's juice list as SC_juice sends it; SC_juicedetails fills the two texts later.
struct JuiceEntry
{
    int64_t receivedAt = 0;
    uint64_t value = 0;
    std::string text1;
    std::string text2;
};

class Husk : public SpaceObject, public Itemcontainer
{
public:
    static constexpr uint32_t kFeature2Exempt = 0x4;
    static constexpr uint32_t kFeature2SinceTime = 0x100;
    static constexpr uint32_t kFeature2RealDetail = 0x400000;
    static constexpr uint32_t kFeature2CloakLook = 0x2000000;
    static constexpr size_t kKindSlots = 16;
    static constexpr size_t kStatFactors = 58;
    static constexpr size_t kTargetVisibility = 21;
    // The statistic factors the kinds' detail records carry, in wire order.
    static constexpr size_t kDetailStatFactors[] = {5, 12, 10, 13};
    // Flag kinds below kCustomFlagLimit are custom flags; kPredefinedFlag names a flag by number.
    static constexpr uint8_t kCustomFlagLimit = 0x80;
    static constexpr uint8_t kPredefinedFlag = 0xFE;
    // Energy beyond this (or below 0) is taken as a corrupt value.
    static constexpr int64_t kEnergyCeiling = 900000000000000;

    Husk();
    // The team flag goes with the husk.
    ~Husk() override;

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    void SobOnAdd() override;
    bool UpdatePresentation() override;
    void VisageChanged(bool changed, bool immediate) override;
    // Lays the buff rings out again when the masks changed; deferred, the node waits in the pending list
    // while there are too many buff nodes.
    void OnExtendedFlags(bool deferred) override;
    void OnWideIdsCleared() override;
    std::string ClassName() const override { return "Husk"; }
    void Update() override;
    bool IsHusk() const override { return true; }
    double DetectionRange() override;
    double Drag() const override;
    bool CanReportPosition() const override { return true; }
    int64_t LastControlTime() const override { return m_lastControlTime; }
    void SetLastControlTime(int64_t time) override { m_lastControlTime = time; }
    int64_t LastPositionSendTime() const override { return m_lastPositionSendTime; }
    void SetLastPositionSendTime(int64_t time) override
    {
        m_lastPositionSendTime = static_cast<int32_t>(time);
    }

    virtual bool IsAdrift() const { return m_removed || m_driftMode != 0; }
    virtual int32_t BaseValue() const { return 0; }
    virtual void AddShield(double amount, int32_t, int32_t);
    virtual void AddEnergy(double amount, int32_t, int32_t);
    virtual void GetPositionAndHeight(int32_t& x, int32_t& y, int32_t& z);
    virtual void GetIntPosition(int32_t& x, int32_t& y);
    virtual void WriteDetail(BufOut& out);
    virtual void ReadDetail(BufIn& in);
    // Shows the team flag while the husk has one, and removes it when it has none.
    virtual void UpdateTeamFlag();
    // Ships may be seen on every radar (their always-visible flag).
    virtual bool IsAlwaysVisible() const { return false; }

    // This husk as the observer.
    bool SeesOnRadar(SpaceObject* target);
    bool CanTarget(SpaceObject* target);
    // The used cargo space for display; 0 (the hold just emptied) shows the last non-zero value.
    int32_t UsedSpace();
    using Itemcontainer::UsedSpace;

    double TargetVisibility() const { return m_statFactors[kTargetVisibility]; }
    bool HasTeamFlag() const { return m_flagKind < kCustomFlagLimit || m_flagIndex >= 0; }

    int64_t m_sinceTime = 0;
    double m_energyRegen = 0;
    double m_shieldRegen = 0;
    std::string m_teamName;
    std::string m_flagImage;
    int32_t m_teamId = 0;
    int32_t m_flagValue1 = 0;
    int32_t m_flagValue2 = 0;
    double m_shieldFraction = 0;
    int64_t m_shieldReadoutTime = 0;
    int16_t m_flagIndex = -1;
    uint8_t m_flagKind = 0xFF;
    int32_t m_usedSpaceCache = 0;
    std::array<int32_t, kKindSlots> m_kindSlots{};
    double m_shield = 0;
    // The second shield value the shields message carries with the shields.
    double m_secondShield = 0;
    double m_energy = 0;
    double m_maxShield = 1.0;
    int32_t m_cargoCapacity = -1;
    int32_t m_maxEnergy = 0;
    double m_radarRange = 1.0;
    double m_targetingRange = 0.0;
    double m_fieldDampening = 0.0;
    double m_cloak = 0.0;
    // Beside the cloak value: the visual effects read these three of every hull each frame.
    uint8_t m_driftMode = 0;
    uint8_t m_animMode = 0;
    // Stored as the server sends it.
    uint64_t m_cloakValue2 = 0;
    std::map<int32_t, JuiceEntry> m_juiceEntries;
    int32_t m_cloakColor = 0x5289FF;
    uint8_t m_cloakPattern = 0;
    int32_t m_exemptItemCount = 0;
    int64_t m_illuminationStart = 0;
    int64_t m_illuminationDuration = 0;
    double m_illuminationAmount = 0.0;
    int32_t m_illuminatedFor = 0;
    std::array<double, kStatFactors> m_statFactors;
    int64_t m_lastControlTime = 0;
    int32_t m_lastPositionSendTime = 0;
    // The ranger marks the server gives the hull (shown on it and in the target panel).
    int32_t m_rangerMarks = 0;

protected:
    double FieldDampening() const override { return m_fieldDampening; }

private:
    bool IlluminatedFor(const SpaceObject& observer) const;
};

// One buff icon as the rings lay it out: its texture, ARGB colour and offset from the object.
struct BuffIconPlacement
{
    std::string texture;
    uint32_t argb = 0;
    float x = 0.0f;
    float y = 0.0f;
};
// The icons of the two buff masks on their three rings around an object of the size, turned by the phase.
std::vector<BuffIconPlacement> LayOutBuffRings(uint64_t first, uint64_t second, double size, double phase);
// How many buff nodes may live at once at the current detail settings.
int32_t BuffNodeLimit();
// The task that makes the waiting buff nodes, one per run, when there is room for them.
void DelayedCreateBuffs();
// The ids waiting for a buff node, with the game-clock time they started to wait.
const std::map<int32_t, int64_t>& PendingBuffNodes();

// Whether the target lies closer to the observer than range (no target: whether range is above 0).
bool IsWithinRange(const SpaceObject& observer, double range, const SpaceObject* target);
// How clearly the observer sees the husk, 0 to 1: fully within half its radar reach, fading to 0 at the
// full reach.
double DetectionFactor(Husk& observer, Husk& husk);
