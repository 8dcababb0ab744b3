/*
 * Checks the messages sent while flying: docking, jumping, targeting, orders to ships and the
 * position report. FlightWireCases covers the fixed layouts in one table. Two further tests
 * install hooks through ScopedClientMessageHooks, one to see that a jump request is announced and
 * one to feed the position report with a stamp. The position report also reads GameClock, so its
 * expected bytes depend on that global as well as on the arguments.
 */
#include "net/client_messages/flight_messages.h"

#include "core/process_values.h"
#include "wire_case.h"

std::vector<WireCase> FlightWireCases()
{
    // In the position report row, the expected bytes read GameClock while the table is built and
    // the message reads it later, so the clock must not move in between. With no stamp available,
    // the last two fields are -1 and 0.
    return {
        One(
            "dock", [] { CSMdock(501).Send(); }, 246, WireBytes().I32(501)),
        One(
            "start trade", [] { CSMstarttrade(77).Send(); }, 247, WireBytes().I32(77)),
        One("suicide", [] { CSMsuicide().Send(); }, 20, {}),
        One(
            "target", [] { CSMtarget(-3).Send(); }, 23, WireBytes().I32(-3)),
        One(
            "jump", [] { CSMjump(900).Send(); }, 248, WireBytes().I32(900)),
        One(
            "target options", [] { CSMgettargetoptions(44).Send(); }, 36, WireBytes().I32(44)),
        One("galaxy map", [] { CSMgetgalmap().Send(); }, 40, {}),
        One("safety", [] { CSMsafety(1).Send(); }, 45, {1}),
        One(
            "orders: count, then kind, target and extra per order",
            [] {
                // The count is 16 bits wide and an order takes 1 + 4 + 2 = 7 bytes, so this
                // payload is 4 + 2 + 14 = 20 bytes. An empty list is still sent, with a count of
                // 0.
                CSMorders(12, {{1, 500, -1}, {4, 0, 7}}).Send();
            },
            46, WireBytes().I32(12).I16(2).U8(1).I32(500).I16(-1).U8(4).I32(0).I16(7)),
        One(
            "empty order list", [] { CSMorders(12, {}).Send(); }, 46, WireBytes().I32(12).I16(0)),
        One("property list", [] { CSMgetpropertylist().Send(); }, 47, {}),
        One("help", [] { CSMhelpmsg(0).Send(); }, 50, {0}),
        One(
            "create object", [] { CSMcreatesob("New SOB", 3, -100, 200).Send(); }, 51,
            WireBytes().Str("New SOB").I16(3).I32(-100).I32(200)),
        One(
            "release slave", [] { CSMreleaseslave(8).Send(); }, 59, WireBytes().I32(8)),
        One(
            "visage request: visage id first",
            [] { CSMrequestvisage({.visageId = 1234, .objectId = 56}).Send(); }, 81,
            WireBytes().I32(1234).I32(56)),
        One(
            "group move: ids ascending without a count, then x and y",
            [] {
                // The ids are passed unsorted to show that they are written in ascending order.
                // Without a count, a reader has to work back from the length: five 32-bit values,
                // less two for x and y, leave three ids.
                CSMrtsNormalwithpos({30, 10, 20}, -5, 6).Send();
            },
            94, WireBytes().I32(10).I32(20).I32(30).I32(-5).I32(6)),
        One(
            "queued group move", [] { CSMrtsQueuedwithpos({2}, 1, 1).Send(); }, 95,
            WireBytes().I32(2).I32(1).I32(1)),
        One(
            "group order on an object",
            [] {
                // Here a single value follows the ids, the target object, so three values mean two
                // ids. The type number is what tells this layout from the one with a position.
                CSMrtsNormalwithsob({9, 4}, 700).Send();
            },
            249, WireBytes().I32(4).I32(9).I32(700)),
        One(
            "queued group order on an object", [] { CSMrtsQueuedwithsob({4}, 700).Send(); }, 250,
            WireBytes().I32(4).I32(700)),
        One(
            "retarget option", [] { CSMretargetoption(1, 2, "tow").Send(); }, 100,
            WireBytes().I32(1).I32(2).Str("tow")),
        One(
            "transwarp", [] { CSMTranswarp(14, 99).Send(); }, 138, WireBytes().I32(14).I32(99)),
        One(
            "remote order", [] { CSMremoteorder(5, 2).Send(); }, 139, WireBytes().I32(5).I32(2)),
        One("ship stats", [] { CSMRequestShipStats().Send(); }, 143, {}),
        One("ship stat window", [] { CSMShipStatWindow(1).Send(); }, 144, {1}),
        One("transwarp update", [] { CSMTranswarpUpdate().Send(); }, 152, {}),
        One(
            "persona weapon", [] { CSMpersonaWeaponSelect(3, 4).Send(); }, 166, WireBytes().I32(3).I32(4)),
        One("tweak window", [] { CSMTweakWindow(0).Send(); }, 172, {0}),
        One(
            "position report", [] { CSMsobposition({}, 0).Send(); }, 245,
            WireBytes()
                .I64(GameClock)
                .I32(0)
                .I32(0)
                .F64(0)
                .F64(0)
                .F64(0)
                .F64(0)
                .F64(0)
                .U8(0)
                .I8(0)
                .U8(0)
                .F64(0)
                .I64(-1)
                .I64(0)),
    };
}

TEST(FlightMessages, WireLayout)
{
    ExpectWire(FlightWireCases());
}

// The hook must fire once for one request that is made and sent.
TEST(FlightMessages, WritingAJumpRequestTellsTheGameState)
{
    ScopedClientMessageHooks hooks;
    // Static, so that the lambda below can count without capturing anything. It is set to zero
    // separately because a static keeps its value if the test runs again in the same process.
    static int jumpsRequested;
    jumpsRequested = 0;
    hooks->jumpRequested = [] { ++jumpsRequested; };
    // Nothing reads this capture; it is there to take the packet that Send produces.
    PacketCapture capture;
    CSMjump(900).Send();
    EXPECT_EQ(jumpsRequested, 1);
}

// Sends the same motion twice, first without and then with a known stamp, so that only the last
// two fields differ between the expected payloads.
TEST(FlightMessages, PositionReportEchoesTheLastStamp)
{
    ScopedClientMessageHooks hooks;
    const int64_t savedClock = GameClock;
    // A fixed clock makes both the leading time field and the elapsed time predictable. The global
    // is shared by the process, so the old value is put back at the end.
    GameClock = 50000;
    // Nearly all fields hold different values, so two fields written in the wrong order would show
    // up in the bytes.
    const SobMotion motion{.objectId = 42,
                           .x = 1.5,
                           .y = -2.25,
                           .vx = 0.125,
                           .vy = -0.5,
                           .angle = 3.0,
                           .thrust = 2,
                           .turn = -1,
                           .headingSet = 1,
                           .targetHeading = 0.75};
    // Builds the full 83-byte report: 8 bytes of clock, two 32-bit values, five doubles, three
    // single bytes, the target heading, and the two 64-bit stamp fields. The 7 is the second
    // argument given to CSMsobposition in both calls.
    const auto expected = [&](int64_t stamp, int64_t since) -> std::vector<uint8_t>
    {
        return WireBytes()
            .I64(50000)
            .I32(42)
            .I32(7)
            .F64(1.5)
            .F64(-2.25)
            .F64(0.125)
            .F64(-0.5)
            .F64(3.0)
            .U8(2)
            .I8(-1)
            .U8(1)
            .F64(0.75)
            .I64(stamp)
            .I64(since);
    };
    // Has to run before the stamp hook is installed below, since it checks the fallback of -1 and
    // 0.
    ExpectWire({One(
        "no stamp yet", [&] { CSMsobposition(motion, 7).Send(); }, 245, expected(-1, 0))});
    // The report sends the stamp back unchanged and adds the time since it arrived: 50000 - 49200
    // = 800.
    hooks->lastPositionStamp = [] { return PositionStamp{.stamp = 9001, .receivedAt = 49200}; };
    ExpectWire({One(
        "stamp 9001 arrived 800 ms ago", [&] { CSMsobposition(motion, 7).Send(); }, 245,
        expected(9001, 800))});
    GameClock = savedClock;
}
