/*
 * Packs a volley of projectiles into one master object and a list of entries with offsets and
 * headings, and unpacks it again. ReadMultiSob picks the class from the type byte, and its
 * constructor reads the master, the count and the entries in that order. The receiver then calls
 * Next until it gives null, getting a copy of the master for each entry and last the master itself
 * if the volley owns it. On the sending side getsobinfo turns a projectile into an entry and
 * Serialize writes the volley.
 */
#include "model/objects/multi_sob.h"

#include "model/objects/projectile.h"

#include "net/bufio.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace
{
// The console line of a volley given an object of the wrong kind (or none).
void ReportWrongKind(const char* prefix, const SpaceObject* object, const char* missing)
{
    if (object == nullptr)
    {
        std::cout << prefix << missing << std::endl;
        return;
    }
    std::cout << prefix << "sobid:" << object->m_id << " sobtype:" << SpaceObject::SobTypeName(object->SobType())
              << " sobname:" << object->GetName() << std::endl;
}

// Destroys a master still owned by the volley, marking it as properly removed beforehand. After
// Next has handed the master out the pointer is null and nothing happens.
void Release(std::unique_ptr<SpaceObject>& object)
{
    if (object == nullptr)
        return;
    object->m_properlyRemoved = true;
    object.reset();
}
} // namespace

// The master stays the caller's and must outlive the volley's use of it. Its type and id are noted
// here, whereas the owning constructor leaves that to ReadMaster.
MultiSob::MultiSob(SpaceObject* master) : m_master(master)
{
    if (master != nullptr)
    {
        m_kind = master->SobType();
        m_masterId = master->m_id;
    }
}

// Members are initialised in the order of their declaration, so m_master has to be declared before
// m_ownedMaster; the other way round, get() would run on a pointer already moved from.
MultiSob::MultiSob(std::unique_ptr<SpaceObject> master) : m_master(master.get()), m_ownedMaster(std::move(master))
{
}

MultiSob::~MultiSob()
{
    Release(m_ownedMaster);
}

// The id comes ahead of the master's own data in the stream and is set before Unserialize runs.
// The type is taken afterwards.
void MultiSob::ReadMaster(BufIn& in)
{
    m_masterId = in.ReadInt32();
    m_master->SetId(m_masterId);
    m_master->Unserialize(in);
    m_kind = m_master->SobType();
}

// The order of the reads is the wire format and must match WriteVolley. A count of 0 or below
// reads nothing.
void MultiSob::ReadEntries(BufIn& in, int32_t count, bool withVelocity)
{
    for (int32_t i = 0; i < count; ++i)
    {
        MultiSobEntry entry;
        entry.id = in.ReadInt32();
        entry.dx = in.ReadInt16();
        entry.dy = in.ReadInt16();
        entry.heading = in.ReadDouble();
        if (withVelocity)
        {
            entry.vx = in.ReadDouble();
            entry.vy = in.ReadDouble();
            entry.vz = in.ReadDouble();
        }
        m_entries.push_back(entry);
    }
}

// Needs a master, which is used without a test. The headings are normalised in the entries
// themselves, so writing changes the volley.
void MultiSob::WriteVolley(BufOut& out, bool withVelocity)
{
    m_master->Serialize(out);
    out.WriteUInt8(static_cast<uint8_t>(m_entries.size() % 256));
    for (MultiSobEntry& entry : m_entries)
    {
        SpaceObject::NormalizeAngle(entry.heading);
        out.WriteInt32(entry.id);
        out.WriteInt16(entry.dx);
        out.WriteInt16(entry.dy);
        out.WriteDouble(entry.heading);
        if (withVelocity)
        {
            out.WriteDouble(entry.vx);
            out.WriteDouble(entry.vy);
            out.WriteDouble(entry.vz);
        }
    }
}

// Gives the master only when its type matches, which is what entitles the callers to their
// static_cast. Otherwise it prints a line and returns null.
SpaceObject* MultiSob::MasterOfType(int32_t type, const char* prefix, const char* missing) const
{
    if (m_master != nullptr && m_master->SobType() == type)
        return m_master;
    ReportWrongKind(prefix, m_master, missing);
    return nullptr;
}

// With two entries the calls give copy, copy, master, null. With none the master comes at once.
// For a master that belongs to the caller its turn gives null, which ends the caller's loop just
// as well.
std::unique_ptr<SpaceObject> MultiSob::Next()
{
    const auto handOutMaster = [this]
    {
        // A master the caller gave stays the caller's.
        return std::move(m_ownedMaster);
    };
    if (m_masterPending)
    {
        m_masterPending = false;
        return handOutMaster();
    }
    if (m_master == nullptr)
        return nullptr;
    if (m_notStarted)
    {
        m_cursor = 0;
        m_notStarted = false;
        m_masterPending = false;
    }
    else if (m_cursor >= m_entries.size())
    {
        return nullptr;
    }
    if (m_entries.empty())
        return handOutMaster();
    MultiSobEntry& entry = m_entries[m_cursor++];
    // After the last copy the master's turn is noted for the next call, ahead of the test that
    // ends the list.
    if (m_cursor == m_entries.size())
        m_masterPending = true;
    std::unique_ptr<SpaceObject> copy = ModifiedSob(entry);
    if (copy == nullptr)
        return nullptr;
    // The copy still has the master's id and received position, so both are replaced with its own
    // before the motion base is marked.
    copy->SetId(entry.id);
    copy->m_recvX = copy->m_ix;
    copy->m_recvY = copy->m_iy;
    copy->SetPosition(copy->m_ix, copy->m_iy, 0.0);
    copy->MarkMotionBase();
    return copy;
}

namespace
{
// A fresh master of the kind with the registry it will live in.
template <class Kind> std::unique_ptr<SpaceObject> NewMaster(SobMap* registry)
{
    auto master = std::make_unique<Kind>();
    master->SetRegistry(registry);
    return master;
}

// A copy of the master moved by the entry's offset and turned to its heading (normalised in place).
template <class Kind> std::unique_ptr<Kind> OffsetCopy(const Kind& master, MultiSobEntry& entry)
{
    auto copy = std::make_unique<Kind>(master);
    // The sum is formed in 64 bits so that it cannot overflow a signed 32-bit value. A master at x
    // 1000 with dx -30 puts the copy at 970.
    copy->m_ix = static_cast<int32_t>(static_cast<int64_t>(master.m_ix) + entry.dx);
    copy->m_iy = static_cast<int32_t>(static_cast<int64_t>(master.m_iy) + entry.dy);
    SpaceObject::NormalizeAngle(entry.heading);
    copy->m_heading = entry.heading;
    return copy;
}
} // namespace

MultiPlasma::MultiPlasma(BufIn& in, SobMap* registry) : MultiSob(NewMaster<Plasma>(registry))
{
    ReadMaster(in);
    ReadEntries(in, in.ReadUInt8(), false);
}

void MultiPlasma::Serialize(BufOut& out)
{
    WriteVolley(out, false);
}

// Plasma entries carry no velocity, so the copy keeps the one it took from the master.
std::unique_ptr<SpaceObject> MultiPlasma::ModifiedSob(MultiSobEntry& entry)
{
    auto* master = static_cast<Plasma*>(MasterOfType(
        SOB_PLASMA, "A non plasma mastersob was given to multiplasma ModifiedSob.... ", "sobid:NULL"));
    if (master == nullptr)
        return nullptr;
    return OffsetCopy(*master, entry);
}

// Describes a projectile relative to the master. Both must be plasma, or nothing is returned. The
// id of the entry is not filled in, and the projectile's own heading is normalised on the way.
std::optional<MultiSobEntry> MultiPlasma::getsobinfo(SpaceObject* projectile)
{
    const char* prefix = "A non plasma sob was given to multiplasma getsobinfo.... ";
    if (projectile == nullptr || projectile->SobType() != SOB_PLASMA)
    {
        ReportWrongKind(prefix, projectile, "nullsob");
        return std::nullopt;
    }
    SpaceObject* master =
        MasterOfType(SOB_PLASMA, "A non plasma mastersob was given to multiplasma getsobinfo.... ", "null sob");
    if (master == nullptr)
        return std::nullopt;
    // Offsets too large for the entry stop at the 16-bit limits: 40000 becomes 32767.
    const auto clamp16 = [](int64_t offset)
    {
        return static_cast<int16_t>(std::clamp<int64_t>(offset, std::numeric_limits<int16_t>::min(),
                                                         std::numeric_limits<int16_t>::max()));
    };
    MultiSobEntry entry;
    entry.dx = clamp16(static_cast<int64_t>(projectile->m_ix) - master->m_ix);
    entry.dy = clamp16(static_cast<int64_t>(projectile->m_iy) - master->m_iy);
    SpaceObject::NormalizeAngle(projectile->m_heading);
    entry.heading = projectile->m_heading;
    return entry;
}

MultiTorpedo::MultiTorpedo(BufIn& in, SobMap* registry) : MultiSob(NewMaster<TorpedoPod>(registry))
{
    ReadMaster(in);
    // The count is signed for torpedoes: a negative one means none.
    ReadEntries(in, in.ReadInt8(), true);
}

void MultiTorpedo::Serialize(BufOut& out)
{
    WriteVolley(out, true);
}

std::unique_ptr<SpaceObject> MultiTorpedo::ModifiedSob(MultiSobEntry& entry)
{
    auto* master = static_cast<TorpedoPod*>(MasterOfType(
        SOB_TORPEDO, "A non torpedo mastersob was given to multitorpedo ModifiedSob.... ", "sobid:NULL"));
    if (master == nullptr)
        return nullptr;
    std::unique_ptr<TorpedoPod> copy = OffsetCopy(*master, entry);
    // Each torpedo has its own velocity, which replaces the one copied from the master.
    copy->m_vx = entry.vx;
    copy->m_vy = entry.vy;
    copy->m_vz = entry.vz;
    return copy;
}

std::optional<MultiSobEntry> MultiTorpedo::getsobinfo(SpaceObject* projectile)
{
    if (projectile == nullptr || projectile->SobType() != SOB_TORPEDO)
    {
        ReportWrongKind("A non torpedo sob was given to multitorpedo getsobinfo.... ", projectile, "nullsob");
        return std::nullopt;
    }
    SpaceObject* master =
        MasterOfType(SOB_TORPEDO, "A non torpedo mastersob was given to multitorpedo getsobinfo.... ", "nullsob");
    if (master == nullptr)
        return std::nullopt;
    // Torpedo offsets wrap at 16 bits.
    MultiSobEntry entry;
    // Unlike the plasma offsets these are not clamped: 40000 becomes -25536.
    entry.dx = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(projectile->m_ix) - master->m_ix));
    entry.dy = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(projectile->m_iy) - master->m_iy));
    SpaceObject::NormalizeAngle(projectile->m_heading);
    entry.heading = projectile->m_heading;
    entry.vx = projectile->m_vx;
    entry.vy = projectile->m_vy;
    entry.vz = projectile->m_vz;
    return entry;
}

// Consumes the type byte and leaves the rest to the constructor of the chosen class. For an
// unknown type nothing more is read and the result is null, so the caller has to test it.
std::unique_ptr<MultiSob> ReadMultiSob(BufIn& in, SobMap* registry)
{
    switch (in.ReadUInt8())
    {
    case SOB_PLASMA:
        return std::make_unique<MultiPlasma>(in, registry);
    case SOB_TORPEDO:
        return std::make_unique<MultiTorpedo>(in, registry);
    default:
        std::cout << "SCMmultinewsob doesn't recognize this SOB type." << std::endl;
        return nullptr;
    }
}
