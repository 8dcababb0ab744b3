// A volley of plasma bolts or torpedoes in one message: one complete projectile (the master) and a short
// entry per further shot, which differs from the master only in id, offset, heading and (torpedoes) drift.
#pragma once

#include "model/objects/space_object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BufIn;
class BufOut;

struct MultiSobEntry
{
    int32_t id = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    double heading = 0.0;
    double vx = 0.0;
    double vy = 0.0;
    double vz = 0.0;
};

class MultiSob
{
public:
    MultiSob(const MultiSob&) = delete;
    MultiSob& operator=(const MultiSob&) = delete;
    // A master that was never handed out by Next is released with the volley.
    virtual ~MultiSob();

    virtual void Serialize(BufOut& out) = 0;
    // One further projectile for the entry (its heading normalised in place); null without a fitting master.
    virtual std::unique_ptr<SpaceObject> ModifiedSob(MultiSobEntry& entry) = 0;
    // The entry of a projectile relative to the master (the id is the caller's); none when either is not of
    // the volley's kind.
    virtual std::optional<MultiSobEntry> getsobinfo(SpaceObject* projectile) = 0;

    // The copies in entry order, then the master; then nothing. The caller owns what it gets.
    std::unique_ptr<SpaceObject> Next();

    void AddEntry(const MultiSobEntry& entry) { m_entries.push_back(entry); }
    const std::vector<MultiSobEntry>& Entries() const { return m_entries; }
    SpaceObject* Master() const { return m_master; }

    int32_t m_kind = 0;
    int32_t m_masterId = 0;

protected:
    // Writing: a master the caller keeps.
    explicit MultiSob(SpaceObject* master);
    // Reading: the volley owns its new master until Next hands it out.
    explicit MultiSob(std::unique_ptr<SpaceObject> master);
    // Reads the master id and the master's state.
    void ReadMaster(BufIn& in);
    // Reads count entries (none when count is not positive), each with velocities when withVelocity.
    void ReadEntries(BufIn& in, int32_t count, bool withVelocity);
    void WriteVolley(BufOut& out, bool withVelocity);
    // The master when it is of the type, else null after the console line "<prefix>" + what was given.
    SpaceObject* MasterOfType(int32_t type, const char* prefix, const char* missing) const;

private:
    SpaceObject* m_master = nullptr;
    std::unique_ptr<SpaceObject> m_ownedMaster;
    std::vector<MultiSobEntry> m_entries;
    std::size_t m_cursor = 0;
    bool m_notStarted = true;
    bool m_masterPending = false;
};

class MultiPlasma : public MultiSob
{
public:
    // Reads a plasma volley after its kind byte; the master gets the registry.
    MultiPlasma(BufIn& in, SobMap* registry);
    explicit MultiPlasma(SpaceObject* master) : MultiSob(master) {}

    void Serialize(BufOut& out) override;
    std::unique_ptr<SpaceObject> ModifiedSob(MultiSobEntry& entry) override;
    std::optional<MultiSobEntry> getsobinfo(SpaceObject* projectile) override;
};

class MultiTorpedo : public MultiSob
{
public:
    MultiTorpedo(BufIn& in, SobMap* registry);
    explicit MultiTorpedo(SpaceObject* master) : MultiSob(master) {}

    void Serialize(BufOut& out) override;
    std::unique_ptr<SpaceObject> ModifiedSob(MultiSobEntry& entry) override;
    std::optional<MultiSobEntry> getsobinfo(SpaceObject* projectile) override;
};

// The volley of a bulk message payload: the kind byte chooses the class; any other kind prints a console
// line and yields nothing (the rest stays unread). A short payload throws and releases what it created.
std::unique_ptr<MultiSob> ReadMultiSob(BufIn& in, SobMap* registry);
