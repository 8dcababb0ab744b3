// Client messages of flight and command: position reports, docking, jumps, targets, orders to the
// player's ships, and the requests around them.
#pragma once

#include "net/client_messages/client_message.h"
#include "net/client_messages/client_message_hooks.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The motion of a space object as its position report carries it.
struct SobMotion
{
    int32_t objectId = 0;
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double angle = 0;
    // Only ships steer; other objects report zeros.
    uint8_t thrust = 0;
    int8_t turn = 0;
    uint8_t headingSet = 0;
    double targetHeading = 0;
};

// The position report of a space object (mostly the player's ship): the game clock, the object's motion,
// its galaxy, and the last position stamp the server gave the player's ship with the time since it arrived.
class CSMsobposition final : public ClientMessage<CSMsobposition, 245>
{
public:
    CSMsobposition(const SobMotion& motion, int32_t galaxyId);
    auto Fields() const
    {
        return std::tie(gameClock, motion.objectId, galaxyId, motion.x, motion.y, motion.vx, motion.vy,
                        motion.angle, motion.thrust, motion.turn, motion.headingSet, motion.targetHeading,
                        stamp.stamp, sinceStamp);
    }

    int64_t gameClock;
    SobMotion motion;
    int32_t galaxyId;
    PositionStamp stamp;
    int64_t sinceStamp;
};

// Asks to dock at a base.
class CSMdock final : public ClientMessage<CSMdock, 246>
{
public:
    explicit CSMdock(int32_t baseId) : baseId(baseId) {}
    auto Fields() const { return std::tie(baseId); }

    int32_t baseId;
};

// Asks another player's ship for a trade.
class CSMstarttrade final : public ClientMessage<CSMstarttrade, 247>
{
public:
    explicit CSMstarttrade(int32_t shipId) : shipId(shipId) {}
    auto Fields() const { return std::tie(shipId); }

    int32_t shipId;
};

// No payload: destroys the player's ship.
class CSMsuicide final : public ClientMessage<CSMsuicide, 20>
{
};

class CSMtarget final : public ClientMessage<CSMtarget, 23>
{
public:
    explicit CSMtarget(int32_t targetId) : targetId(targetId) {}
    auto Fields() const { return std::tie(targetId); }

    int32_t targetId;
};

class CSMgettargetoptions final : public ClientMessage<CSMgettargetoptions, 36>
{
public:
    explicit CSMgettargetoptions(int32_t targetId) : targetId(targetId) {}
    auto Fields() const { return std::tie(targetId); }

    int32_t targetId;
};

// No payload: asks for the next galaxy map records.
class CSMgetgalmap final : public ClientMessage<CSMgetgalmap, 40>
{
};

class CSMsafety final : public ClientMessage<CSMsafety, 45>
{
public:
    explicit CSMsafety(uint8_t flag) : flag(flag) {}
    auto Fields() const { return std::tie(flag); }

    uint8_t flag;
};

// No payload.
class CSMgetpropertylist final : public ClientMessage<CSMgetpropertylist, 47>
{
};

// The help command sends 0.
class CSMhelpmsg final : public ClientMessage<CSMhelpmsg, 50>
{
public:
    explicit CSMhelpmsg(uint8_t code) : code(code) {}
    auto Fields() const { return std::tie(code); }

    uint8_t code;
};

// An administrator's new object at a position.
class CSMcreatesob final : public ClientMessage<CSMcreatesob, 51>
{
public:
    CSMcreatesob(std::string name, int16_t index, int32_t x, int32_t y)
        : name(std::move(name)), index(index), x(x), y(y)
    {
    }
    auto Fields() const { return std::tie(name, index, x, y); }

    std::string name;
    int16_t index;
    int32_t x;
    int32_t y;
};

class CSMreleaseslave final : public ClientMessage<CSMreleaseslave, 59>
{
public:
    explicit CSMreleaseslave(int32_t objectId) : objectId(objectId) {}
    auto Fields() const { return std::tie(objectId); }

    int32_t objectId;
};

// An option the server offered for a target, sent back with the target's owner and id.
class CSMretargetoption final : public ClientMessage<CSMretargetoption, 100>
{
public:
    CSMretargetoption(int32_t ownerId, int32_t targetId, std::string option)
        : ownerId(ownerId), targetId(targetId), option(std::move(option))
    {
    }
    auto Fields() const { return std::tie(ownerId, targetId, option); }

    int32_t ownerId;
    int32_t targetId;
    std::string option;
};

// The chosen destination and the value the last transwarp offer carried.
class CSMTranswarp final : public ClientMessage<CSMTranswarp, 138>
{
public:
    CSMTranswarp(int32_t galaxyId, int32_t echoValue) : galaxyId(galaxyId), echoValue(echoValue) {}
    auto Fields() const { return std::tie(galaxyId, echoValue); }

    int32_t galaxyId;
    int32_t echoValue;
};

class CSMremoteorder final : public ClientMessage<CSMremoteorder, 139>
{
public:
    CSMremoteorder(int32_t objectId, int32_t order) : objectId(objectId), order(order) {}
    auto Fields() const { return std::tie(objectId, order); }

    int32_t objectId;
    int32_t order;
};

// No payload: asks for the ship's statistics and buffs.
class CSMRequestShipStats final : public ClientMessage<CSMRequestShipStats, 143>
{
};

// 1 while the statistics window is open.
class CSMShipStatWindow final : public ClientMessage<CSMShipStatWindow, 144>
{
public:
    explicit CSMShipStatWindow(uint8_t open) : open(open) {}
    auto Fields() const { return std::tie(open); }

    uint8_t open;
};

// No payload.
class CSMTranswarpUpdate final : public ClientMessage<CSMTranswarpUpdate, 152>
{
};

class CSMpersonaWeaponSelect final : public ClientMessage<CSMpersonaWeaponSelect, 166>
{
public:
    CSMpersonaWeaponSelect(int32_t shipId, int32_t weaponItemId) : shipId(shipId), weaponItemId(weaponItemId)
    {
    }
    auto Fields() const { return std::tie(shipId, weaponItemId); }

    int32_t shipId;
    int32_t weaponItemId;
};

// 1 while the tweak window is open.
class CSMTweakWindow final : public ClientMessage<CSMTweakWindow, 172>
{
public:
    explicit CSMTweakWindow(uint8_t open) : open(open) {}
    auto Fields() const { return std::tie(open); }

    uint8_t open;
};

// Asks to jump through a wormhole. Writing it tells the game state that a jump is under way.
class CSMjump final : public ClientMessage<CSMjump, 248>
{
public:
    explicit CSMjump(int32_t wormholeId) : wormholeId(wormholeId) {}
    void WritePayload(BufOut& out) const override;

    int32_t wormholeId;
};

// One order of a slave ship's order list.
struct SlaveOrderEntry
{
    uint8_t kind = 0;
    int32_t target = 0;
    int16_t extra = 0;
};

// A slave ship's whole order list: the ship, the count (16-bit), then each order.
class CSMorders final : public ClientMessage<CSMorders, 46>
{
public:
    CSMorders(int32_t slaveShipId, std::vector<SlaveOrderEntry> orders)
        : slaveShipId(slaveShipId), orders(std::move(orders))
    {
    }
    void WritePayload(BufOut& out) const override;

    int32_t slaveShipId;
    std::vector<SlaveOrderEntry> orders;
};

// The two ids of a visage request, named because the visage id goes first on the wire and callers hold both
// as plain integers.
struct VisageRequest
{
    int32_t visageId = 0;
    // 0 for a part of a composite visage.
    int32_t objectId = 0;
};

// Asks for a visage the cache lacks: CSMrequestvisage({.visageId = v, .objectId = o}).
class CSMrequestvisage final : public ClientMessage<CSMrequestvisage, 81>
{
public:
    explicit CSMrequestvisage(VisageRequest request) : request(request) {}
    auto Fields() const { return std::tie(request.visageId, request.objectId); }

    VisageRequest request;
};

// Orders for a group of selected ships: every id in ascending order (no count), then what the order is about.
// The four group orders differ only in their type number and their target.
template <typename Derived, uint8_t TypeNumber> class CSMrtsBase : public ClientMessage<Derived, TypeNumber>
{
public:
    explicit CSMrtsBase(std::set<int32_t> shipIds) : shipIds(std::move(shipIds)) {}
    void WritePayload(BufOut& out) const override
    {
        for (int32_t shipId : shipIds)
            WriteField(out, shipId);
        std::apply([&out](const auto&... fields) { WriteFields(out, fields...); },
                   static_cast<const Derived&>(*this).Target());
    }

    std::set<int32_t> shipIds;
};

// Move to a point.
template <typename Derived, uint8_t TypeNumber>
class CSMrtsBasewithpos : public CSMrtsBase<Derived, TypeNumber>
{
public:
    CSMrtsBasewithpos(std::set<int32_t> shipIds, int32_t x, int32_t y)
        : CSMrtsBase<Derived, TypeNumber>(std::move(shipIds)), x(x), y(y)
    {
    }
    auto Target() const { return std::tie(x, y); }

    int32_t x;
    int32_t y;
};

// Act on a space object.
template <typename Derived, uint8_t TypeNumber>
class CSMrtsBasewithsob : public CSMrtsBase<Derived, TypeNumber>
{
public:
    CSMrtsBasewithsob(std::set<int32_t> shipIds, int32_t objectId)
        : CSMrtsBase<Derived, TypeNumber>(std::move(shipIds)), objectId(objectId)
    {
    }
    auto Target() const { return std::tie(objectId); }

    int32_t objectId;
};

class CSMrtsNormalwithpos final : public CSMrtsBasewithpos<CSMrtsNormalwithpos, 94>
{
public:
    using CSMrtsBasewithpos::CSMrtsBasewithpos;
};

// Queued behind the ships' current orders.
class CSMrtsQueuedwithpos final : public CSMrtsBasewithpos<CSMrtsQueuedwithpos, 95>
{
public:
    using CSMrtsBasewithpos::CSMrtsBasewithpos;
};

class CSMrtsNormalwithsob final : public CSMrtsBasewithsob<CSMrtsNormalwithsob, 249>
{
public:
    using CSMrtsBasewithsob::CSMrtsBasewithsob;
};

class CSMrtsQueuedwithsob final : public CSMrtsBasewithsob<CSMrtsQueuedwithsob, 250>
{
public:
    using CSMrtsBasewithsob::CSMrtsBasewithsob;
};
