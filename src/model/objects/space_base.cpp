/*
 * Keeps a station's mission markers, its docked ships and the extra state of a user base.
 * SpaceBase::Update checks whether the player's ship sees the base on radar, and makes or releases
 * markers to match the base's flags. Docked ships are stored as ids and looked up again on
 * request, so a ship object that goes away leaves no bad pointer in the list. The SobServices
 * callbacks may be unset, so each is tested before use. UserBase skips the marker step and adds
 * message fields and a towing rule.
 */
#include "model/objects/space_base.h"

#include "model/math/angles.h"
#include "model/objects/feature_words.h"
#include "model/objects/sob_services.h"

#include <algorithm>
#include <iostream>

namespace
{
// A docked ship's object: out of space first, then in space; only ships count.
Spaceship* LookUpShip(int32_t id)
{
    const SobServices& services = GetSobServices();
    SpaceObject* object = services.findDetachedSob ? services.findDetachedSob(id) : nullptr;
    if (object == nullptr && services.findSob)
        object = services.findSob(id);
    return object != nullptr && object->IsSpaceship() ? static_cast<Spaceship*>(object) : nullptr;
}

// The three markers stand 60 units from the base at 240, 180 and 120 degrees, in the order of the flags.
struct MissionMarkerKind
{
    uint8_t flag;
    MissionMarkerLook look;
};
// An entry's index is also its slot in m_missionMarkers, so that array needs a slot for each entry
// here.
const MissionMarkerKind kMissionMarkers[] = {
    {SpaceBase::kMissionsAvailable,
     {20.0f, 34.0f, -29.999994f, -51.961529f, 0.0f, "UI/Images/Station/missionAvail2.png", true}},
    {SpaceBase::kMissionInProgress,
     {46.0f, 38.0f, -60.0f, -0.0000052f, 0.0f, "UI/Images/Station/missionInProgress2.png", false}},
    {SpaceBase::kMissionCompleted,
     {34.0f, 40.0f, -30.000004f, 51.961521f, 0.0f, "UI/Images/Station/missionCompleted2.png", false}},
};
} // namespace

SpaceBase::SpaceBase()
{
    m_size = 96;
    m_size2 = 96;
    // A negative detection range: every observer sees a base.
    m_signature = -1000.0;
    m_radarRange = 5.0;
    m_targetingRange = 10000.0;
}

SpaceBase::~SpaceBase()
{
    for (void*& marker : m_missionMarkers)
        ReleaseMissionMarker(marker);
    m_baseLink.Unlink();
}

void SpaceBase::Update()
{
    Husk::Update();
    SpaceObject* ship = LookUpPlayerShip();
    // With no player ship, or one that is not a husk, this passes false and the markers are
    // released.
    UpdateMissionMarkers(ship != nullptr && ship->IsHusk() && static_cast<Husk*>(ship)->SeesOnRadar(this));
    if (m_link != nullptr && m_link->faucet.IsLinked())
        m_heading = static_cast<SpaceObject*>(m_link->faucet.Target())->m_heading + kHalfPiF;
}

// Can run at every update: it makes a marker only where one is wanted and the slot is empty. If
// the service returns null, the next call tries again.
void SpaceBase::UpdateMissionMarkers(bool onRadar)
{
    const SobServices& services = GetSobServices();
    for (size_t index = 0; index < std::size(kMissionMarkers); ++index)
    {
        const MissionMarkerKind& kind = kMissionMarkers[index];
        void*& marker = m_missionMarkers[index];
        const bool wanted = onRadar && (m_baseFlags & kind.flag) != 0;
        if (!wanted)
        {
            ReleaseMissionMarker(marker);
            continue;
        }
        // The completed marker waits for the base's own visage.
        if (marker != nullptr || services.makeMissionMarker == nullptr ||
            (kind.flag == kMissionCompleted && m_visagePending))
            continue;
        marker = services.makeMissionMarker(*this, kind.look);
    }
}

// Takes the slot by reference and empties it, so a second release of the same slot does nothing.
void SpaceBase::ReleaseMissionMarker(void*& marker)
{
    if (marker != nullptr && GetSobServices().releaseMissionMarker != nullptr)
        GetSobServices().releaseMissionMarker(marker);
    marker = nullptr;
}

void* SpaceBase::MissionMarker(uint8_t flag) const
{
    for (size_t index = 0; index < std::size(kMissionMarkers); ++index)
        if (kMissionMarkers[index].flag == flag)
            return m_missionMarkers[index];
    return nullptr;
}

void SpaceBase::SetHiddenState(int32_t state)
{
    Husk::SetHiddenState(state);
    const SobServices& services = GetSobServices();
    for (void*& marker : m_missionMarkers)
    {
        if (marker == nullptr || services.showMissionMarker == nullptr)
            continue;
        // State 0 shows the markers, any other hides them. When the service returns false the slot
        // is emptied without a release, and UpdateMissionMarkers can fill it anew.
        if (!services.showMissionMarker(marker, state == 0))
        {
            std::cout << " AHHHHHH we no valid" << std::endl;
            marker = nullptr;
        }
    }
}

// Registers the base only if the player's ship has the same owner id and is not this very object.
void SpaceBase::AddOwnedSmallTarget()
{
    SpaceObject* ship = LookUpPlayerShip();
    if (ship != nullptr && ship != this && ship->m_ownerId == m_ownerId && GetSobServices().addSmallTarget)
        GetSobServices().addSmallTarget(this);
}

void SpaceBase::Unserialize(BufIn& in)
{
    Husk::Unserialize(in);
    if (HasContext() && in.Remaining() > 0)
        ReadContext(in);
}

void SpaceBase::MarkerScale(float& x, float& y, float& z) const
{
    x = y = z = 1.2f;
}

bool SpaceBase::MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const
{
    a = 4;
    b = 2;
    c = 5;
    return true;
}

bool SpaceBase::AllowsDocking(Spaceship*, std::string&) const
{
    return true;
}

// A null ship or one already listed is ignored, so each id is in the list at most once and a
// single erase removes it.
void SpaceBase::AddDockedShip(Spaceship* ship, bool)
{
    if (ship == nullptr || HasDockedShip(ship->m_id))
        return;
    m_dockedShips.push_back(ship->m_id);
    ship->m_suppressed = true;
}

// A target id above 1 counts as linked even while the faucet holds no object.
bool SpaceBase::IsBaseLinked() const
{
    return m_link != nullptr && (m_link->targetId > 1 || m_link->faucet.IsLinked());
}

bool SpaceBase::HasDockedShip(int32_t id) const
{
    return std::ranges::find(m_dockedShips, id) != m_dockedShips.end();
}

// Null means either that the ship is not docked or that its object cannot be found.
Spaceship* SpaceBase::FindDockedShip(int32_t id) const
{
    return HasDockedShip(id) ? LookUpShip(id) : nullptr;
}

// The id is erased before the lookup, so a null result can also mean that a docked ship was
// removed whose object is gone.
Spaceship* SpaceBase::RemoveDockedShip(int32_t id)
{
    auto found = std::ranges::find(m_dockedShips, id);
    if (found == m_dockedShips.end())
        return nullptr;
    m_dockedShips.erase(found);
    return LookUpShip(id);
}

// Ids without a ship object are skipped, so the result can be shorter than m_dockedShips.
std::vector<Spaceship*> SpaceBase::DockedShips() const
{
    std::vector<Spaceship*> ships;
    for (int32_t id : m_dockedShips)
        if (Spaceship* ship = LookUpShip(id))
            ships.push_back(ship);
    return ships;
}

UserBase::UserBase()
{
    m_size = 32;
    m_size2 = 32;
}

void UserBase::Serialize(BufOut& out)
{
    Husk::Serialize(out);
    out.WriteUInt8(m_dockingPrivs);
    out.WriteUInt8(m_constructPrivs);
    out.WriteUInt8(m_managePrivs);
}

// Fields must be read in message order, with the optional context before the privileges. A field
// whose feature bit is off is not read and keeps its old value.
void UserBase::Unserialize(BufIn& in)
{
    Husk::Unserialize(in);
    if (HasContext() && in.Remaining() > 0)
        ReadContext(in);
    m_dockingPrivs = in.ReadUInt8();
    m_constructPrivs = in.ReadUInt8();
    m_managePrivs = in.ReadUInt8();
    m_expanderCount = in.ReadUInt8();
    m_hasTradeBay = in.ReadUInt8();
    m_hasColony = in.ReadUInt8();
    m_baseValue = in.ReadInt8();
    m_userValue = in.ReadInt16();
    // Takes just the kInert bit from the message; the other bits of m_userFlags stay as they were.
    m_userFlags = static_cast<uint8_t>((m_userFlags & ~kInert) | (in.ReadUInt8() & kInert));
    m_textFlag = in.ReadUInt8();
    if (m_textFlag == 0 && Feature1(kFeature1UserText))
        m_userText1 = in.ReadString();
    if (Feature2(kFeature2ColonyStatus))
        m_colonyStatus = in.ReadUInt8();
    if (Feature2(kFeature2SecondText))
        m_userText2 = in.ReadString();
    if (Feature2(kFeature2MaxSpeed))
        m_userMaxSpeed = in.ReadDouble();
}

void UserBase::SobOnAdd()
{
    Husk::SobOnAdd();
    AddOwnedSmallTarget();
}

void UserBase::Update()
{
    // A user base shows no mission markers.
    Husk::Update();
    if (m_link != nullptr && m_link->faucet.IsLinked())
        m_heading = static_cast<SpaceObject*>(m_link->faucet.Target())->m_heading + m_link->angleOffset;
    // Repeated at each update, so a base is also registered when the player's ship or a matching
    // owner id turns up after SobOnAdd.
    AddOwnedSmallTarget();
}

// Skips drag for an unattached, pullable base under tow. That takes a beam whose source is not
// this base and a beam with both ends present and nonzero strength. A lone beam from another ship
// at strength 0 meets the first test but not the second, so drag still applies.
void UserBase::ApplyDrag()
{
    const bool attached = m_link != nullptr && m_link->faucet.IsLinked();
    if (!attached && CanReportPosition() && CanBePulled())
    {
        const std::vector<const TractorPull*> beams = TractorBeams();
        const bool held = std::ranges::any_of(beams, [this](const TractorPull* beam)
                                              { return beam->PullSource() != this; });
        const bool towed = std::ranges::any_of(beams,
                                               [](const TractorPull* beam) {
                                                   return beam->PullSource() != nullptr &&
                                                          beam->PullTarget() != nullptr &&
                                                          beam->Strength() != 0.0;
                                               });
        if (held && towed)
            return;
    }
    SpaceBase::ApplyDrag();
}

bool UserBase::MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const
{
    a = 2;
    b = 2;
    c = 5;
    return true;
}

// The available workforce is worked out at writing time, and ReadDetail stores it in m_workforce.
// Both sides walk kDetailStatFactors, which keeps the factors in the same order.
void UserBase::WriteDetail(BufOut& out)
{
    Husk::WriteDetail(out);
    out.WriteInt32(m_workforceUsed);
    out.WriteInt32(Workforce(m_workforceUsed));
    for (size_t index : kDetailStatFactors)
        out.WriteDouble(m_statFactors[index]);
    out.WriteInt16(static_cast<int16_t>(m_userValue));
}

void UserBase::ReadDetail(BufIn& in)
{
    Husk::ReadDetail(in);
    m_workforceUsed = in.ReadInt32();
    m_workforce = in.ReadInt32();
    for (size_t index : kDetailStatFactors)
        m_statFactors[index] = in.ReadDouble();
    m_userValue = in.ReadInt16();
}
