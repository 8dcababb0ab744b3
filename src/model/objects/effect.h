// Objects without a hull that fire nothing: fields and markers the server places (an effect field can
// brake, speed up or push the player's ship), effects riding on a host, purely visual background effects,
// the warp-trail destination marker, tractor beams joining two objects and short-lived lasers.
#pragma once

#include "model/objects/space_object.h"

#include <cstdint>
#include <string>

class Effect : public SpaceObject
{
public:
    static constexpr uint32_t kFeature2Field = 0x2000;
    // The field acts at most this often and counts at most kMaxFieldStepMs per application.
    static constexpr int64_t kFieldIntervalMs = 500;
    static constexpr int64_t kMaxFieldStepMs = 1000;

    Effect();

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_EFFECT; }
    std::string ClassName() const override { return "Effect"; }
    void Update() override;
    bool IsEffect() const override { return true; }
    bool HasMarker() const override { return m_targetable != 0; }
    bool IsTargetable() const override { return m_targetable != 0 && SpaceObject::IsTargetable(); }

    // One application of the field to the ship over elapsed ms.
    void ApplyField(SpaceObject& ship, int64_t elapsed);

    int32_t m_effectValue = 1000;
    uint8_t m_targetable = 0;
    uint8_t m_directional = 0;
    uint8_t m_reverseSense = 1;
    uint8_t m_playSounds = 1;
    double m_innerRadius = 0.0;
    double m_outerRadius = 0.0;
    double m_pull = 0.0;
    double m_drag = 0.0;
    int64_t m_lastFieldTime = 0;

protected:
    // The field's part of the frame (after the base update).
    void UpdateField();
};

class AttachedEffect : public Effect
{
public:
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_ATTEFFECT; }
    std::string ClassName() const override { return "AttachedEffect"; }
    void Update() override;
    bool IsClipped(bool forTarget) override;

    int32_t m_hostId = 0;
    uint8_t m_relativeHeading = 0;
    double m_headingOffset = 0.0;
    double m_hostDistance = 0.0;

private:
    SpaceObject* Host() const;
};

class BackgroundEffect : public Effect
{
public:
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_BACKGROUND; }
    std::string ClassName() const override { return "BackgroundEffect"; }
    // Purely visual: no field.
    void Update() override { SpaceObject::Update(); }

    double m_bgValue1 = 1.0;
    int32_t m_bgValue2 = 0;
    double m_bgValue3 = 0.0;
    double m_bgValue4 = 0.0;
    double m_bgValue5 = 0.0;
    int32_t m_bgValue6 = 0;
    int32_t m_bgValue7 = 0;
};

class DestinationEffect : public Effect
{
public:
    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_DESTINATIONEFFECT; }
    std::string ClassName() const override { return "DestinationEffect"; }
    // The warp trail is drawn wherever its ends are.
    bool IsClipped(bool /*forTarget*/) override { return false; }

    double m_destX = 0.0;
    double m_destY = 0.0;
    int32_t m_travellerId = 0;
};

class TractorBeam : public Effect, public TractorPull
{
public:
    static constexpr uint32_t kFeature2PullMode = 0x40000;

    TractorBeam();
    // Both ends let go of the beam.
    ~TractorBeam() override;

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_TRACTOR; }
    std::string ClassName() const override { return "TractorBeam"; }
    // The visuals wait until both ends are linked.
    void SobOnAdd() override;
    void Update() override;
    bool IsClipped(bool forTarget) override;

    SpaceObject* PullSource() const override { return static_cast<SpaceObject*>(m_sourceLink.Target()); }
    SpaceObject* PullTarget() const override { return static_cast<SpaceObject*>(m_targetLink.Target()); }
    double Range() const override { return m_pullRange; }
    double RestLength() const override { return m_restLength; }
    double Strength() const override { return m_pullStrength; }
    double SourceMassFactor() const override { return m_sourceMassFactor; }
    double BeamValue() const override { return m_beamValue; }
    int32_t Mode() const override { return m_pullMode; }
    // From the object toward the beam's other end, in the plane's own axes; 0 for an object that is
    // neither end or whose other end is gone.
    double PullAngle(const SpaceObject& object) const override;

    double m_pullStrength = 0.0;
    double m_sourceMassFactor = 0.0;
    double m_beamValue = 0.0;
    double m_pullRange = 0.0;
    double m_restLength = 0.0;
    int32_t m_pullMode = 1;
    ObjectLink m_targetLink;
    ObjectLink m_sourceLink;
    int32_t m_pendingTargetId = 0;
    int32_t m_pendingSourceId = 0;
    uint8_t m_addPending = 0;

private:
    // Links a pending end once the registry holds it; false while it is still unknown.
    bool LinkPending(int32_t& pendingId, ObjectLink& link);
};

class Laser : public SpaceObject
{
public:
    static constexpr uint32_t kFeature1Compact = 0x80;
    static constexpr uint32_t kFeature1TurnedOffsets = 0x2000;
    static constexpr int32_t kDefaultLifetimeMs = 1000;
    // The kind byte of the laser visage that crackles.
    static constexpr int32_t kTeslaVisageKind = 9;

    Laser();

    void Serialize(BufOut& out) override;
    void Unserialize(BufIn& in) override;
    int32_t SobType() const override { return SOB_LASER; }
    std::string ClassName() const override { return "Laser"; }
    void Update() override;
    bool IsClipped(bool forTarget) override;
    bool IsTargetable() const override { return false; }
    bool HasMarker() const override { return false; }
    bool IsSubstantial() const override { return false; }
    bool MarkerCounts(int32_t&, int32_t&, int32_t&) const override { return false; }

    // Puts the start on the start object and the far end on the end object.
    void AttachEnds();

    int32_t m_endX = 0;
    int32_t m_endY = 0;
    int32_t m_endZ = 0;
    int32_t m_startObjectId = 0;
    int32_t m_endObjectId = 0;
    int32_t m_startOffsetX = 0;
    int32_t m_startOffsetY = 0;
    int32_t m_endOffsetX = 0;
    int32_t m_endOffsetY = 0;
    int32_t m_lifetime = kDefaultLifetimeMs;

private:
    void ReadCompact(BufIn& in);
    void ReadFull(BufIn& in);
};

// The view rectangle the beam on-screen test measures against, refreshed once per frame number.
struct BeamView
{
    int32_t frame = -1;
    bool known = false;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};
// Whether a beam from (x1, y1) to (x2, y2) lies wholly off the view; the view is refreshed into the cache
// when the frame moved on.
bool IsBeamClipped(SpaceObject& beam, bool forTarget, double x1, double y1, double x2, double y2,
                   BeamView& view);
