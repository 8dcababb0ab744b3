/*
 * Steers drones around their master between server messages. Each frame Update looks up the
 * master, settles the formation state and lets the shared formation object set the pillbox's
 * velocity and, in some types, its turn rate, before Husk::Update runs. The formation objects hold
 * no state, so the place, the orbit and the progress toward it are kept in the pillbox, apart from
 * the orbit origin, which lives on the master. Unserialize fills these fields, and the formation
 * fields are read only when the matching feature bits are on.
 */
#include "model/objects/pillbox.h"

#include "core/geometry.h"
#include "core/process_values.h"
#include "core/saturating_cast.h"
#include "model/math/angles.h"
#include "model/objects/feature_words.h"
#include "net/bufio.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace
{
// Within 1.1 times the master's second size.
bool NearMaster(const Vec2d& d, const SpaceObject& master)
{
    const double reach = master.m_size2;
    // Compares squares to save a root: 1.21 is 1.1 squared, so for a second size of 100 the limit
    // is 110 units.
    return LengthSq(d) < reach * reach * 1.21;
}

// Sets the velocity, capped at the speed.
void SetCappedVelocity(SpaceObject& object, const Vec2d& velocity, double cap)
{
    object.m_vx = velocity.x;
    object.m_vy = velocity.y;
    object.m_speed = velocity.Length();
    if (object.m_speed > cap)
    {
        // One factor for both components keeps the direction: (3, 4) with a cap of 1 becomes (0.6,
        // 0.8).
        const double factor = cap / object.m_speed;
        object.m_vx *= factor;
        object.m_vy *= factor;
        object.m_speed = cap;
    }
}

// Without a master the drone coasts and its turn slows down.
void DecayTurn(Pillbox& pillbox)
{
    // The elapsed time is the exponent, so two steps of 10 ms slow the turn exactly as much as one
    // of 20 ms.
    pillbox.m_turnRate *= std::pow(0.9995, pillbox.FormationStep());
}

// The age from the wire may be anything: the difference wraps instead of overflowing.
int64_t WrappingDifference(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Both callers pass vectors longer than 300, so there is a direction to keep.
Vec2d WithLength(const Vec2d& v, double length)
{
    const Vec2d unit = v.normalized();
    return {unit.x * length, unit.y * length};
}

Vec2d FromTo(const SpaceObject& from, double x, double y)
{
    return {x - from.m_x, y - from.m_y};
}
} // namespace

// Looks the type up in a map that lives as long as the process and from which nothing is erased,
// so pillboxes may keep the raw pointer.
const DroneFormation* DroneFormation::Create(uint8_t type)
{
    static std::map<uint8_t, std::unique_ptr<DroneFormation>> formations;
    auto found = formations.find(type);
    if (found != formations.end())
        return found->second.get();
    std::unique_ptr<DroneFormation> formation;
    switch (type)
    {
    case 0:
        formation = std::make_unique<DroneFormation>();
        break;
    case 1:
        formation = std::make_unique<FreeFormation>();
        break;
    case 2:
        formation = std::make_unique<OrbitFormation>();
        break;
    case 3:
        formation = std::make_unique<ChaseFormation>();
        break;
    case 4:
        formation = std::make_unique<TowFormation>();
        break;
    case 5:
        formation = std::make_unique<PreserveFormation>();
        break;
    default:
        break;
    }
    // An unknown type is stored as null as well, so asking for it again ends at the lookup above.
    return formations.emplace(type, std::move(formation)).first->second.get();
}

Vec2d FreeFormation::TargetOffset(Pillbox& pillbox, SpaceObject* master) const
{
    return master != nullptr ? FromTo(pillbox, master->m_x, master->m_y) : Vec2d{};
}

void FreeFormation::Apply(Pillbox& pillbox, SpaceObject* master) const
{
    if (master == nullptr)
    {
        DecayTurn(pillbox);
        return;
    }
    const double dt = pillbox.FormationStep();
    const double speed = pillbox.EffectiveSpeed();
    Vec2d d = TargetOffset(pillbox, master);
    // A far master pulls no harder than one 300 units away.
    if (LengthSq(d) > 90000.0)
        d = WithLength(d, 300.0);
    // The pull is added to the present velocity, so the drone swings around instead of heading
    // straight in. At speed 1, a 16 ms step and 300 units of distance it adds about 0.008, against
    // a cap of 0.1.
    const double gain = dt * 1.67e-6 * speed;
    SetCappedVelocity(pillbox, {pillbox.m_vx + d.x * gain, pillbox.m_vy + d.y * gain}, speed * 0.1);
    pillbox.m_turnRate = speed * 0.004;
}

Vec2d OrbitFormation::TargetOffset(Pillbox& pillbox, SpaceObject* master) const
{
    if (master == nullptr || pillbox.m_formationSize == 0)
        return {};
    double phase = 0.0;
    // A rate of 0 holds the places still.
    if (pillbox.m_orbitRate != 0.0)
    {
        // One turn takes 10000 ms divided by the rate: a rate of 2 gives 5000 ms, and a negative
        // rate gives a negative period and so the opposite direction. A magnitude of at least 1
        // keeps the whole period below from becoming 0, which the remainder could not divide by.
        double period = 10000.0 / pillbox.m_orbitRate;
        if (std::fabs(period) < 1.0)
            period = std::copysign(1.0, period);
        // The orbit origin is a Husk field and the master passed in may be another kind of object,
        // so it is read through the link. Without one the phase counts from clock 0.
        const Husk* origin = pillbox.GetMaster();
        const int64_t since = origin != nullptr ? origin->m_sinceTime : 0;
        const int64_t wholePeriod = SaturatingCast<int32_t>(period);
        phase = static_cast<double>(WrappingDifference(GameClock, since) % wholePeriod) / period;
    }
    // Places are spread evenly over the circle and shifted by the phase. Index 1 of 4 at phase
    // 0.25 gives half a turn, which is the point at x minus the radius.
    const double angle =
        (static_cast<double>(pillbox.m_formationIndex) / pillbox.m_formationSize + phase) * kTwoPiF;
    const double radius = pillbox.m_orbitRadius + master->m_size2 * 1.1;
    return FromTo(pillbox, master->m_x + std::cos(angle) * radius, master->m_y - std::sin(angle) * radius);
}

void OrbitFormation::Apply(Pillbox& pillbox, SpaceObject* master) const
{
    if (master == nullptr)
    {
        DecayTurn(pillbox);
        return;
    }
    // Without places to share out the drone waits on its master.
    if (pillbox.m_formationSize == 0)
    {
        pillbox.SetPosition(SaturatingCast<int32_t>(master->m_x), SaturatingCast<int32_t>(master->m_y), 0.0);
        return;
    }
    const Vec2d d = TargetOffset(pillbox, master);
    // The offset measured here runs to the formation place, not to the master; only the tolerance
    // comes from the master's size.
    if (pillbox.m_formationState == Pillbox::kMovingToPlace && NearMaster(d, *master))
        pillbox.m_formationState = Pillbox::kInPlace;
    const double speed = pillbox.EffectiveSpeed();
    const bool far = !NearMaster(d, *master);
    const double distanceSq = LengthSq(d);
    Vec2d v = d;
    if (distanceSq > 90000.0)
    {
        v = WithLength(d, 300.0);
    }
    else if (distanceSq < 2500.0)
    {
        // Settle softly into the place.
        double factor = 0.01;
        // The factors multiply: 8 units from the place they give 0.01 * 0.5 * 0.8 = 0.004, so a
        // velocity of 0.032.
        if (distanceSq < 400.0)
            factor *= 0.5;
        if (distanceSq < 100.0)
            factor *= 0.8;
        if (distanceSq < 25.0)
            factor *= 0.8;
        v = {d.x * factor, d.y * factor};
    }
    // A drone still far from its place may go 30 percent faster to catch up with it.
    SetCappedVelocity(pillbox, v, speed * 0.1 * (far ? 1.3 : 1.0));
    pillbox.m_turnRate = speed * 0.004;
}

Vec2d ChaseFormation::TargetOffset(Pillbox& pillbox, SpaceObject* master) const
{
    if (master == nullptr)
        return {};
    const int32_t index = pillbox.m_formationIndex;
    const int32_t size = pillbox.m_formationSize;
    // The integer division puts two neighbours in one row: indexes 0 and 1 in row 0, 2 and 3 in
    // row 1. With a second size of 50, index 3 sits 100 + 55 = 155 behind.
    const double behind = (index / 2) * 100.0 + master->m_size2 * 1.1;
    double side = index % 2 == 1 ? 50.0 : -50.0;
    if (index + 1 == size && size % 2 == 1)
        side = 0.0;
    // The quarter turn makes the sine and cosine point backwards. At heading 0 they are -1 and 0,
    // so the place is (x - behind, y - side).
    const double angle = master->m_heading - kHalfPiF;
    const double s = FastSin(angle);
    const double c = FastCos(angle);
    return FromTo(pillbox, master->m_x + behind * s - side * c, master->m_y + behind * c + side * s);
}

void ChaseFormation::Apply(Pillbox& pillbox, SpaceObject* master) const
{
    if (master == nullptr)
    {
        DecayTurn(pillbox);
        return;
    }
    const double cap = pillbox.EffectiveSpeed() * 0.1;
    const Vec2d d = TargetOffset(pillbox, master);
    if (pillbox.m_formationState == Pillbox::kMovingToPlace && NearMaster(d, *master))
        pillbox.m_formationState = Pillbox::kInPlace;
    // Beyond one unit of distance the cap cuts this to full speed; within it the speed falls with
    // the distance, so the drone does not shoot past its place.
    SetCappedVelocity(pillbox, {d.x * cap, d.y * cap}, cap);
    const double turn = cap * 0.004;
    // Far from its place the drone hardly turns, and the lower limit of 1 avoids a division by 0
    // on arrival.
    if (pillbox.m_formationState == Pillbox::kMovingToPlace)
        pillbox.m_turnRate = turn / std::max(d.Length(), 1.0);
    else if (pillbox.m_formationState == Pillbox::kInPlace)
        pillbox.m_turnRate = turn;
    // Neighbours turn in opposite directions. Update has already moved the state off
    // kNotInFormation, so a fresh rate was set above; otherwise this would flip the old one every
    // frame.
    if (pillbox.m_formationIndex % 2 == 0)
        pillbox.m_turnRate = -pillbox.m_turnRate;
}

Vec2d TowFormation::TargetOffset(Pillbox& pillbox, SpaceObject* master) const
{
    const SpaceObject* anchor = pillbox.m_formationIndex == 0 ? master : nullptr;
    if (pillbox.m_formationIndex != 0 && pillbox.m_registry != nullptr)
    {
        for (const auto& [id, object] : *pillbox.m_registry)
        {
            // IsPillbox lets nests and beachheads into the chain too. A gap in the indexes leaves
            // no anchor, and the offset is then zero.
            if (object == &pillbox || !object->IsPillbox() || object->m_ownerId != pillbox.m_ownerId)
                continue;
            if (static_cast<const Pillbox*>(object)->m_formationIndex + 1 == pillbox.m_formationIndex)
            {
                anchor = object;
                break;
            }
        }
    }
    return anchor != nullptr ? FromTo(pillbox, anchor->m_x, anchor->m_y) : Vec2d{};
}

Vec2d PreserveFormation::TargetOffset(Pillbox& pillbox, SpaceObject* master) const
{
    if (master == nullptr)
        return {};
    // The limits cancel out: with no pillbox found the centre is (999999 - 999999) / 2 = 0.
    int32_t minX = 999999;
    int32_t minY = 999999;
    int32_t maxX = -999999;
    int32_t maxY = -999999;
    if (pillbox.m_registry != nullptr)
    {
        for (const auto& [id, object] : *pillbox.m_registry)
        {
            // Plain pillboxes only: nests and beachheads stay out of the group.
            if (object->SobType() != SOB_PILLBOX || object->m_ownerId != pillbox.m_ownerId)
                continue;
            minX = std::min(minX, object->m_ix);
            minY = std::min(minY, object->m_iy);
            maxX = std::max(maxX, object->m_ix);
            maxY = std::max(maxY, object->m_iy);
        }
    }
    // The middle of the bounding box, not the average: drones at x 100, 110 and 300 have their
    // centre at 200.
    const int32_t centreX = (minX + maxX) / 2;
    const int32_t centreY = (minY + maxY) / 2;
    return {master->m_x - centreX, master->m_y - centreY};
}

void PreserveFormation::Apply(Pillbox& pillbox, SpaceObject* master) const
{
    Vec2d d = TargetOffset(pillbox, master);
    // A squared distance, so about 17 units. Within it the group copies the master's velocity
    // instead of closing in; without a master the offset is zero and the drone stops.
    if (master != nullptr && LengthSq(d) < 300.0)
    {
        if (pillbox.m_formationState == Pillbox::kNotInFormation ||
            pillbox.m_formationState == Pillbox::kMovingToPlace)
            pillbox.m_formationState = Pillbox::kInPlace;
        d = {master->m_vx, master->m_vy};
    }
    SetCappedVelocity(pillbox, d, pillbox.EffectiveSpeed() * 0.1);
}

Pillbox::Pillbox()
{
    m_size = 16;
    m_size2 = 16;
}

Pillbox::~Pillbox()
{
    m_masterLink.Unlink();
}

void Pillbox::Serialize(BufOut& out)
{
    UserBase::Serialize(out);
    out.WriteDouble(m_droneSpeed);
    out.WriteInt32(m_masterId);
    // Flag A is already bit 0, while flag B is 0x10 and has to be turned into 0 or 1.
    out.WriteUInt8(m_droneFlags & kDroneFlagA);
    out.WriteUInt8((m_droneFlags & kDroneFlagB) != 0 ? 1 : 0);
}

void Pillbox::Unserialize(BufIn& in)
{
    UserBase::Unserialize(in);
    m_droneSpeed = in.ReadDouble();
    m_masterId = in.ReadInt32();
    const uint8_t a = in.ReadUInt8();
    const uint8_t b = in.ReadUInt8();
    // Only the lowest bit of each byte counts, and flag bits that do not travel keep their value.
    m_droneFlags = static_cast<uint8_t>((m_droneFlags & ~(kDroneFlagA | kDroneFlagB)) |
                                        ((a & 1) != 0 ? kDroneFlagA : 0) | ((b & 1) != 0 ? kDroneFlagB : 0));
    if (Feature2(kFeature2Formation))
    {
        const uint8_t type = in.ReadUInt8();
        m_formationSize = in.ReadUInt8();
        m_formationIndex = in.ReadUInt8();
        m_formation = DroneFormation::Create(type);
    }
    if (Feature2(kFeature2Orbit))
    {
        m_orbitRadius = in.ReadDouble();
        const int64_t elapsed = in.ReadInt64();
        // The wire carries the elapsed time, which is then set against the local clock: 2500 ms at
        // clock 100000 gives an origin of 97500.
        m_orbitRate = in.ReadDouble();
        // Every pillbox that orbits one master shares its orbit origin.
        if (Husk* master = GetMaster())
            master->m_sinceTime = WrappingDifference(GameClock, elapsed);
    }
}

Husk* Pillbox::GetMaster()
{
    auto* linked = static_cast<SpaceObject*>(m_masterLink.Target());
    if (linked != nullptr && linked->m_id == m_masterId)
        return static_cast<Husk*>(linked);
    SpaceObject* found = LookUpSob(m_masterId);
    // Only hulls are linked, which makes the casts to Husk valid, and a drone cannot become its
    // own master.
    if (found != nullptr && found->IsHusk() && found != linked && found != this)
        m_masterLink.Attach(found, found->m_id, this, found->m_objectSink);
    return static_cast<Husk*>(m_masterLink.Target());
}

double Pillbox::EffectiveSpeed() const
{
    // Half speed with a floor: 1.0 becomes 0.5, 0.4 becomes 0.3, and a slower drone is raised to
    // 0.3.
    return InFormation() ? std::max(m_droneSpeed * 0.5, 0.3) : m_droneSpeed;
}

double Pillbox::FormationStep()
{
    return std::clamp(static_cast<double>(TimeBase() - m_baseTime), 0.0, 150.0);
}

double Pillbox::MaxSpeed() const
{
    if ((m_droneSpeed == 0.0 || m_masterId < 0) && !InFormation())
        return std::max(m_userMaxSpeed, 0.0);
    // Twice the usual formation cap of a tenth of the speed, which leaves room for the 30 percent
    // extra of the orbit.
    return std::max(m_userMaxSpeed, EffectiveSpeed() * 0.2);
}

double Pillbox::Drag() const
{
    if (m_droneSpeed == 0.0 || m_masterId < 0)
        return 0.00001;
    return LookUpSob(m_masterId) != nullptr ? 0.0 : 0.0001;
}

bool Pillbox::MarkerCounts(int32_t& a, int32_t& b, int32_t& c) const
{
    a = 1;
    b = 2;
    c = 6;
    return true;
}

bool Pillbox::AllowsDocking(Spaceship*, std::string&) const
{
    return false;
}

int32_t Pillbox::Workforce(int32_t) const
{
    return 5000;
}

void Pillbox::Update()
{
    if ((m_userFlags & kInert) != 0 || (m_pillboxFlags & 0x1) != 0)
        return;
    SpaceObject* master = LookUpSob(m_masterId);
    if (m_formation != nullptr)
    {
        // Types 0 and 1 have no places to hold, so their drones keep full speed. The others start
        // out moving, and a drone already in place stays so.
        if (m_formation->Type() <= 1)
            m_formationState = kNotInFormation;
        else if (m_formationState == kNotInFormation)
            m_formationState = kMovingToPlace;
        m_fullRateUntil = GameClock + 5000;
        // Has to come before MarkMotionBase below, because FormationStep measures the frame from
        // m_baseTime.
        m_formation->Apply(*this, master);
    }
    Husk::Update();
    MarkMotionBase();
}
