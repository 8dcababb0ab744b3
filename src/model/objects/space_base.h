// Stations (SpaceBase) and the bases players build (UserBase): hulls that keep the ships docked in them,
// carry mission flags for the player, and, for user bases, privileges, workforce and their own speed.
#pragma once

#include "model/objects/spaceship.h"

#include <list>
#include <string>
#include <vector>

class SpaceBase : public Husk, public ContextSob
{
public:
    // m_baseFlags bits.
    static constexpr uint8_t kMissionsAvailable = 0x1;
    static constexpr uint8_t kMissionInProgress = 0x2;
    static constexpr uint8_t kMissionCompleted = 0x4;

    SpaceBase();
    // The markers and the base link go with the base.
    ~SpaceBase() override;

    void Unserialize(BufIn& in) override;
    // The mission markers follow the flags while the player's ship has the base on its radar; a linked base
    // turns with what it is linked to.
    void Update() override;
    void SetHiddenState(int32_t state) override;
    int32_t SobType() const override { return SOB_SPACEBASE; }
    std::string TargetPanelImage() const override { return "UI/Images/Target/bgbase.png"; }
    std::string ClassName() const override { return "SpaceBase"; }
    bool IsSpaceBase() const override { return true; }
    bool IgnoresHeight() const override { return true; }
    void MarkerScale(float& x, float& y, float& z) const override;
    bool MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const override;
    bool CanBePulled() const override { return false; }
    bool CanReportPosition() const override { return false; }
    int32_t BaseValue() const override { return m_baseValue; }

    virtual int32_t BaseObjectId() const { return m_id; }
    virtual int32_t BaseExtra() const { return 0; }
    virtual bool AllowsDocking(Spaceship* ship, std::string& reason) const;
    // Lists the ship once and keeps it out of sight while it is docked.
    virtual void AddDockedShip(Spaceship* ship, bool flag);
    virtual void BaseHook() {}
    virtual bool IsBaseLinked() const;

    bool HasContext() const override { return true; }
    void ReadContext(BufIn& in) override { m_baseFlags = in.ReadUInt8(); }

    bool HasDockedShip(int32_t id) const;
    // Docked ships live out of space (detached) or, briefly, still in it; only ships are answered.
    Spaceship* FindDockedShip(int32_t id) const;
    Spaceship* RemoveDockedShip(int32_t id);
    std::vector<Spaceship*> DockedShips() const;

    // The mission marker of a flag, or null.
    void* MissionMarker(uint8_t flag) const;

    uint8_t m_baseFlags = 0;
    int32_t m_baseValue = 10;
    // The station's own credits (the credits message with the base's id).
    int64_t m_credits = 0;
    // The two base values the dock message sends, kept as sent.
    uint64_t m_baseValueA = 0;
    uint64_t m_baseValueB = 0;
    std::list<int32_t> m_dockedShips;
    // Links between bases.
    LinkSink<SpaceBase, SpaceBase> m_baseSink;
    ObjectLink m_baseLink;

protected:
    // Hands the base to the small-target frames while it belongs to the player but is not the player's ship.
    void AddOwnedSmallTarget();

private:
    void UpdateMissionMarkers(bool onRadar);
    void ReleaseMissionMarker(void*& marker);

    // Available, in progress, completed.
    void* m_missionMarkers[3] = {nullptr, nullptr, nullptr};
};

class UserBase : public SpaceBase
{
public:
    static constexpr uint32_t kFeature1UserText = 0x200000;
    static constexpr uint32_t kFeature2ColonyStatus = 0x200;
    static constexpr uint32_t kFeature2SecondText = 0x20000;
    static constexpr uint32_t kFeature2MaxSpeed = 0x40000000;
    static constexpr uint8_t kInert = 0x1;

    UserBase();

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_USERBASE; }
    void SobOnAdd() override;
    void Update() override;
    // A base that something tows keeps its speed.
    void ApplyDrag() override;
    std::string ClassName() const override { return "UserBase"; }
    bool IsUserBase() const override { return true; }
    double MaxSpeed() const override { return m_userMaxSpeed; }
    bool MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const override;
    bool CanBePulled() const override { return true; }
    bool CanReportPosition() const override { return true; }
    bool IsAdrift() const override { return Husk::IsAdrift() || IsInert(); }
    void WriteDetail(BufOut& out) override;
    void ReadDetail(BufIn& in) override;
    bool HasContext() const override { return false; }

    virtual int32_t Workforce(int32_t /*used*/) const { return m_workforce; }
    // The row of the base glow's colour table.
    virtual int32_t GlowColourIndex() const { return m_glowColourIndex; }
    // Attached: the attachment lists more than one entry or names a partner object.
    bool HasAttachment() const { return m_attachmentEntries > 1 || m_attachmentPartnerId != 0; }
    virtual bool IsInert() const { return (m_userFlags & kInert) != 0; }

    uint8_t m_dockingPrivs = 0;
    uint8_t m_constructPrivs = 0;
    uint8_t m_managePrivs = 0;
    int32_t m_workforce = 0;
    uint8_t m_expanderCount = 0;
    int32_t m_glowColourIndex = 0;
    // The base's attachment: its entry count and the partner object's id (0: none).
    int32_t m_attachmentEntries = 0;
    int32_t m_attachmentPartnerId = 0;
    uint8_t m_textFlag = 0;
    uint8_t m_hasTradeBay = 0;
    uint8_t m_hasColony = 0;
    uint8_t m_colonyStatus = 0;
    int32_t m_userValue = 0;
    std::string m_userText1;
    std::string m_userText2;
    double m_userMaxSpeed = 0.01;
    int32_t m_workforceUsed = 0;
    uint8_t m_userFlags = 0;
};
