// Space-object behaviour that goes through the registry: attachments by id, the player's position
// reports and the current target.
#include "core/process_values.h"
#include "game/game_status.h"
#include "support/packet_capture.h"

#include <gtest/gtest.h>

namespace
{
struct Ship : SpaceObject
{
    explicit Ship(int32_t id) { SetId(id); }
    bool IsSpaceship() const override { return true; }
    bool IsHusk() const override { return true; }
    bool CanReportPosition() const override { return true; }
    int64_t LastControlTime() const override { return control; }
    void SetLastControlTime(int64_t time) override { control = time; }
    int64_t LastPositionSendTime() const override { return sent; }
    void SetLastPositionSendTime(int64_t time) override { sent = time; }
    int64_t control = 0;
    int64_t sent = 0;
};

struct Plain : SpaceObject
{
    explicit Plain(int32_t id) { SetId(id); }
};

class SobInRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GameClock = 10000;
        InstallGameStatusServices();
    }
    void TearDown() override
    {
        GetGameStatusHooks() = {};
        ResetGameStatus();
    }
};
} // namespace

TEST_F(SobInRegistryTest, AttachmentLinksInTheNextUpdateOrIsDropped)
{
    auto* carrier = new Plain(1);
    carrier->SetPosition(100, 0, 0.0);
    carrier->m_heading = 1.5707963267948966;
    auto* drone = new Plain(2);
    drone->m_link = std::make_unique<SobLink>();
    drone->m_link->targetId = 1;
    drone->m_link->distance = 50.0;
    addSob(carrier);
    addSob(drone);
    drone->Update();
    ASSERT_TRUE(drone->m_link->faucet.IsLinked());
    EXPECT_EQ(drone->m_link->targetId, 0);
    // Heading pi/2 points along (0, -1).
    EXPECT_NEAR(drone->m_x, 100.0, 0.5);
    EXPECT_NEAR(drone->m_y, -50.0, 0.5);

    auto* orphan = new Plain(3);
    orphan->m_link = std::make_unique<SobLink>();
    orphan->m_link->targetId = 99;
    addSob(orphan);
    orphan->Update();
    EXPECT_FALSE(orphan->m_link->faucet.IsLinked());
    EXPECT_EQ(orphan->m_link->targetId, 0);

    // The carrier leaves: the drone's link is cut.
    RemoveSob(1, true);
    EXPECT_FALSE(drone->m_link->faucet.IsLinked());
}

TEST_F(SobInRegistryTest, PlayerShipReportsWhileSteering)
{
    PacketCapture capture;
    auto* ship = new Ship(5);
    addSob(ship);
    SetPlayerShipId(5);
    ship->control = GameClock;
    ship->sent = GameClock - 501;
    ship->Update();
    EXPECT_EQ(capture.Payloads().size(), 1u);
    EXPECT_EQ(ship->sent, GameClock);
    // Within 500 ms of steering since the last report: nothing.
    GameClock += 100;
    ship->control = GameClock;
    ship->Update();
    EXPECT_EQ(capture.Payloads().size(), 1u);
    // Five seconds without steering: nothing either.
    ship->control = GameClock - 5000;
    ship->sent = ship->control - 1000;
    ship->Update();
    EXPECT_EQ(capture.Payloads().size(), 1u);
    // Other objects never report.
    auto* other = new Ship(6);
    addSob(other);
    other->control = GameClock;
    other->sent = GameClock - 1000;
    other->Update();
    EXPECT_EQ(capture.Payloads().size(), 1u);
}

TEST_F(SobInRegistryTest, CurrentTargetIsACandidateThePlayerSees)
{
    auto* player = new Spaceship;
    player->SetId(5);
    addSob(player);
    SetPlayerShipId(5);
    auto* seen = new Plain(7);
    addSob(seen);
    auto* far = new Plain(8);
    far->SetPosition(1000000, 0, 0.0);
    addSob(far);
    TargetId = 7;
    EXPECT_EQ(GetTargetSob(), seen);
    seen->m_shown = false;
    EXPECT_EQ(GetTargetSob(), nullptr);
    TargetId = 8;
    EXPECT_EQ(GetTargetSob(), nullptr) << "beyond the ship's radar";
    TargetId = 42;
    EXPECT_EQ(GetTargetSob(), nullptr);
    ResetGameStatus();
    EXPECT_EQ(TargetId, 0);
}

TEST_F(SobInRegistryTest, DockedBaseAnswersForItsShips)
{
    auto* base = new SpaceBase;
    base->SetId(10);
    base->m_dockedShips = {12, 14};
    addSob(base);
    dockedBaseId = 10;
    auto* docked = new Spaceship;
    docked->SetId(12);
    addSob(docked);
    addSob(new Plain(13));
    EXPECT_EQ(targetableSobs.count(12), 0u);
    EXPECT_EQ(targetableSobs.count(13), 1u);

    // Docked ships are found through the base, out of space or in it; others are not ships of the base.
    RemoveSob(12, false);
    EXPECT_EQ(FindShip(12), docked);
    EXPECT_EQ(FindShip(13), nullptr);
    EXPECT_EQ(FindShip(14), nullptr);
    EXPECT_EQ(base->DockedShips(), std::vector<Spaceship*>{docked});

    // Docked without a ship, the base is the viewer: it sees everything near it.
    SetPlayerShipId(0);
    EXPECT_TRUE(IsFriendlyToPlayer(*sobs.at(13)));
    EXPECT_EQ(PlayerDetectionFactor(*base), 1.0f);
    ClearAllSobs();
}
