/*
 * Exercises the registry of space objects and the state that goes with it: slots, indexes,
 * detached objects, the player's ship and the reset between sessions. The tests hand heap objects
 * to addSob and count the live ones, so that ownership can be followed through replacement,
 * removal and reset. The registry is global, which is why the fixture resets it after each test
 * and then expects no object to be left. The last tests cover geometry, the property list, guarded
 * links and the logic manager during a reset.
 */
#include "services/game_values.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "services/logic_manager.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace
{
// Counts live objects so that tests see every deletion.
int liveObjects = 0;

struct CountedSob : SpaceObject
{
    explicit CountedSob(int32_t id, bool ship = false) : ship(ship)
    {
        SetId(id);
        ++liveObjects;
    }
    ~CountedSob() override { --liveObjects; }
    // Lets a test register an object under the player's ship id that is not a ship.
    bool IsSpaceship() const override { return ship; }
    void SobOnAdd() override { ++added; }
    bool ship;
    int added = 0;
};

class RegistryTest : public testing::Test
{
protected:
    void SetUp() override { GameClock = 1000; }
    void TearDown() override
    {
        ResetGameStatus();
        // Runs after every test, so an object leaked or deleted twice shows up in the test that
        // caused it.
        EXPECT_EQ(liveObjects, 0);
    }
};
} // namespace

// Slots are given in order of arrival, not of id: 5 comes first and gets slot 0, and 3 gets slot
// 1. The slot table already has 100 places after the first objects.
TEST_F(RegistryTest, AddGivesSlotsAndIndexes)
{
    auto* a = new CountedSob(5);
    auto* b = new CountedSob(3);
    // Must be set before addSob, which decides there whether the object enters the targetable
    // index.
    b->m_stateFlags |= SpaceObject::kNotTargetable;
    addSob(a);
    addSob(b);
    EXPECT_EQ(sobs.size(), 2u);
    EXPECT_EQ(a->added, 1);
    EXPECT_EQ(a->m_registry, &sobs);
    EXPECT_EQ(sobSlots.size(), 100u);
    EXPECT_EQ(sobSlots[0], a);
    EXPECT_EQ(sobSlots[1], b);
    EXPECT_EQ(sobSlotIndex.at(3), 1);
    EXPECT_EQ(targetableSobs.count(5), 1u);
    EXPECT_EQ(targetableSobs.count(3), 0u);
    // Adding the same object again keeps its slot and calls SobOnAdd again.
    addSob(a);
    EXPECT_EQ(a->added, 2);
    EXPECT_EQ(sobSlotIndex.at(5), 0);
    // Inserting an id that is already taken throws a plain C string, not an exception object.
    EXPECT_THROW(InsertSobId(5), const char*);
}

// The old object is deleted by addSob itself, and the new one takes over its slot.
TEST_F(RegistryTest, ReusedIdReplacesTheOldObject)
{
    addSob(new CountedSob(7));
    auto* replacement = new CountedSob(7);
    addSob(replacement);
    EXPECT_EQ(liveObjects, 1);
    EXPECT_EQ(sobs.at(7), replacement);
    EXPECT_EQ(sobSlots[0], replacement);
}

TEST_F(RegistryTest, RemoveFreesTheSlotAndCanKeepTheObject)
{
    auto* a = new CountedSob(1);
    auto* b = new CountedSob(2);
    addSob(a);
    addSob(b);
    // With false the caller gets the object back and it moves to detachedSobs, still alive; with
    // true it is deleted and the result is null, as it is for an unknown id.
    EXPECT_EQ(RemoveSob(1, false), a);
    EXPECT_EQ(detachedSobs.at(1), a);
    EXPECT_EQ(a->m_registry, &detachedSobs);
    EXPECT_EQ(sobSlots[0], nullptr);
    EXPECT_EQ(firstFreeSobSlot, 0u);
    // Returning from the detached objects: a fresh slot, SobOnAdd again.
    addSob(a);
    EXPECT_TRUE(detachedSobs.empty());
    EXPECT_EQ(sobSlots[0], a);
    EXPECT_EQ(a->added, 2);

    EXPECT_EQ(RemoveSob(2, true), nullptr);
    EXPECT_EQ(liveObjects, 1);
    EXPECT_EQ(RemoveSob(99, true), nullptr);
}

TEST_F(RegistryTest, RemoveAllKeepsOneId)
{
    for (int32_t id : {1, 2, 3})
        addSob(new CountedSob(id));
    RemoveSob(2, false);
    // Object 2 is detached at this point and is deleted along with the rest. The kept object moves
    // from the third slot to the first.
    RemoveAllSob(3);
    EXPECT_EQ(liveObjects, 1);
    ASSERT_EQ(sobs.size(), 1u);
    EXPECT_EQ(sobs.begin()->first, 3);
    EXPECT_TRUE(detachedSobs.empty());
    EXPECT_EQ(sobSlots[0], sobs.at(3));
    EXPECT_EQ(targetableSobs.count(3), 1u);
    EXPECT_EQ(SobLoopProgress.load(), -1);
}

TEST_F(RegistryTest, ImproperDeletionIsLogged)
{
    LogCapture log;
    // The object never went through the registry's removal, so its destructor logs an error.
    // Objects deleted by ClearAllSobs add none.
    delete new CountedSob(1);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Deleted a sob improperly"});
    addSob(new CountedSob(2));
    ClearAllSobs();
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(RegistryTest, PlayerShipLookUp)
{
    auto* ship = new CountedSob(40, true);
    addSob(ship);
    addSob(new CountedSob(41));
    EXPECT_EQ(GetPlayerShip(), nullptr);
    SetPlayerShipId(40);
    EXPECT_EQ(GetPlayerShip(), ship);
    // Deleting the ship in the same clock tick never hands out the dead object, even when its teardown
    // asked for the player's ship.
    SetPlayerShipId(41);
    EXPECT_EQ(GetPlayerShip(), nullptr) << "not a ship";
    SetPlayerShipId(40);
    // The callback asks for the player's ship in the middle of its deletion, when a result
    // remembered for this clock tick would point to a dying object.
    GetSobServices().objectDestroyed.Set("smallTarget", [](SpaceObject&) { GetPlayerShip(); });
    ClearAllSobs();
    GetSobServices().objectDestroyed.Set("smallTarget", nullptr);
    EXPECT_EQ(GetPlayerShip(), nullptr);
}

TEST_F(RegistryTest, ShipSettlesTwoSecondsAfterAReset)
{
    positionStamps = {.highest = 90, .last = 80, .lastArrivedAt = 70};
    CurrentGalaxyId = 12;
    CurrentGalaxy.colour = 0xFF102030;
    CurrentGalaxy.valueL = 4.0;
    ResetGameStatus();
    EXPECT_EQ(positionStamps.highest, -1);
    EXPECT_EQ(positionStamps.last, -1);
    EXPECT_EQ(positionStamps.lastArrivedAt, 0);
    EXPECT_EQ(CurrentGalaxyId, 0);
    EXPECT_EQ(CurrentGalaxy.colour, 0xFFFFFFFFu);
    EXPECT_EQ(CurrentGalaxy.valueL, 1.0);
    EXPECT_EQ(firstShipTime, GameClock);
    EXPECT_EQ(LagKiller.measureAfter[2], GameClock + 5000);
    EXPECT_FALSE(PlayerShipSettled());
    // The reset set firstShipTime to the current clock, so the waiting time starts anew.
    GameClock += 2001;
    EXPECT_TRUE(PlayerShipSettled());
}

TEST_F(RegistryTest, ObjectGeometry)
{
    CountedSob a(1), b(2);
    // These objects live on the stack and never enter the registry; without the flag their
    // destructors would log an improper deletion.
    a.m_properlyRemoved = b.m_properlyRemoved = true;
    b.m_x = 3;
    b.m_y = 4;
    EXPECT_EQ(SobDistanceSq(a, &b), 25.0);
    EXPECT_EQ(SobDistanceSq(a, nullptr), 0.0);
    b.m_recvX = 1;
    // With no time passed the velocity is 0 rather than a division by zero. With 2 ms, the step
    // from 1 to 3 gives 1.
    b.m_frameDelta = 0;
    EXPECT_EQ(SobObservedVelocity(b).x, 0.0);
    b.m_frameDelta = 2;
    EXPECT_EQ(SobObservedVelocity(b).x, 1.0);
    EXPECT_EQ(SobVelocity(b).x, 0.0);
    // A vector without length has no direction; normalizing it gives (1, 0).
    EXPECT_EQ((Vec2d{0, 0}.normalized().x), 1.0);
    EXPECT_NEAR((Vec2d{1, 0}.RotatedBy(1.5707963267948966).y), -1.0, 1e-2);
}

TEST_F(RegistryTest, PropertyList)
{
    PropertyRecord& record = AppendPropertyRecord(2, 77, "Outpost");
    AddPropertyEntry(record, "crew", "12");
    // Raised between the two adds: the second replaces the value under the same key, and the
    // entry's own flag stays 0.
    record.flag = 1;
    AddPropertyEntry(record, "crew", "13");
    ASSERT_EQ(propertyList.size(), 1u);
    EXPECT_EQ(propertyList.front().entries.at("crew").value, "13");
    EXPECT_EQ(propertyList.front().entries.at("crew").flag, 0);
    ClearPropertyList();
    EXPECT_TRUE(propertyList.empty());
}

TEST_F(RegistryTest, SafeLinkReleaseCutsBothSidesWhileIntact)
{
    int thing;
    GuardedLinkPair a, b;
    a.link = b.link = &thing;
    a.partner = &b;
    b.partner = &a;
    // Clears the link on both sides, as the partner's guards are intact, and marks its own guard
    // as destroyed.
    SafeLinkRelease(a);
    EXPECT_EQ(b.link, nullptr);
    EXPECT_EQ(a.link, nullptr);
    EXPECT_EQ(a.guardA, kGuardDestroyed);

    // A damaged partner is left alone.
    GuardedLinkPair c, d;
    c.partner = &d;
    d.link = &thing;
    // One wrong guard is enough for the partner to count as damaged, and then nothing is written
    // to it.
    WriteGuard(d.guardB, 0u);
    SafeLinkRelease(c);
    EXPECT_EQ(d.link, &thing);
}

namespace
{
bool busyWhileHiding = false;
int hidings = 0;
} // namespace

TEST_F(RegistryTest, TheResetHidesTheLogoutWindowsWhileTheLogicManagerIsBusy)
{
    LogicManager logic;
    LogicManager* previous = LogicManager::SetLogicManager(&logic);
    const GameStatusHooks saved = GetGameStatusHooks();
    GetGameStatusHooks().hideWindowsOnLogout = []
    {
        ++hidings;
        // Recorded inside the hook, because the manager is no longer busy once the reset returns.
        busyWhileHiding = LogicManager::GetLogicManager()->IsBusy();
    };
    hidings = 0;
    ResetGameStatus();
    EXPECT_EQ(hidings, 1);
    EXPECT_TRUE(busyWhileHiding);
    EXPECT_FALSE(logic.IsBusy());
    GetGameStatusHooks() = saved;
    // The manager is a local object, so the previous one must be back in place before it goes out
    // of scope.
    LogicManager::SetLogicManager(previous);
}
