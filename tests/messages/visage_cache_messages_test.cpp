// The visage message and the space-object reader with the real visages and their cache: a missing visage
// asked for once and its placeholder replaced, a second visage of a cached id discarded, and clearing the
// cache leaving the objects their visages.
#include "game/game_status.h"
#include "messages/message_hooks.h"
#include "messages/message_numbers.h"
#include "model/objects/sob_services.h"
#include "model/objects/space_object.h"
#include "net/server_globals.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"
#include "visage/visage.h"
#include "visage/visage_cache.h"
#include "visage/visage_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint8_t kRequestVisage = 81;

// The visages as the client's set-up installs them, for the test's lifetime. Declare it after the harness.
class RealVisages
{
public:
    RealVisages()
        : services_(GetSobServices()), projectiles_(GetProjectileServices()), globals_(GetServerGlobalsHooks())
    {
        InstallVisageServices();
        GetServerMessageHooks().registerCachedVisage = [](Visage& visage) { visage.RegisterInCache(); };
    }
    ~RealVisages()
    {
        ClearAllSobs();
        ClearVisageCache();
        GetSobServices() = services_;
        GetProjectileServices() = projectiles_;
        GetServerGlobalsHooks() = globals_;
    }
    RealVisages(const RealVisages&) = delete;
    RealVisages& operator=(const RealVisages&) = delete;

private:
    SobServices services_;
    ProjectileServices projectiles_;
    ServerGlobalsHooks globals_;
};

// A ship whose base block names a visage by id (main flags: name and visage).
std::vector<uint8_t> ShipNamingVisage(int32_t id, int32_t visageId)
{
    WireBytes bytes;
    bytes.U8(4).I32(id).I32(0).I32(0).I16(20).F64(2.0).I32(100).U8(0x12).Str("").I32(visageId);
    bytes.F64(0.0).F64(0.0).F64(1.0).I32(0).U8(0).U8(0);
    for (int slot = 0; slot < 16; ++slot)
        bytes.I32(0);
    bytes.F64(0.0).F64(100.0).F64(1.0).F64(0.01).F64(0.001).U8(0).U8(0).F64(1.0).U8(0x1).I16(1);
    bytes.Str("Skiff").Str("Scout").U8(0).I8(0);
    return bytes;
}

// A visage message: object id, kind byte, a plain record of the id (no track, no extra data).
std::vector<uint8_t> VisageMessage(int32_t objectId, uint8_t type, int32_t visageId)
{
    WireBytes bytes;
    bytes.I32(objectId).U8(type).I32(visageId).I8(0).I32(0);
    if (type == 1)
        bytes.I16(4).I16(0);
    return bytes;
}

class VisageCacheMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = ServerFeaturesHigh.load();
        ServerFeaturesHigh = 0;
    }
    void TearDown() override { ServerFeaturesHigh = saved_; }

    MessageHarness harness_;
    RealVisages visages_;

private:
    uint32_t saved_ = 0;
};
} // namespace

TEST_F(VisageCacheMessagesTest, AnUncachedVisageIsAskedForOnceAndReplacesThePlaceholder)
{
    harness_.Dispatch(kNewSob, ShipNamingVisage(600, 77));
    SpaceObject* ship = sobs.at(600);
    ASSERT_NE(ship->GetVisage(), nullptr);
    EXPECT_EQ(ship->GetVisage()->VisageType(), 0);
    EXPECT_EQ(ship->GetVisage()->visageId, 0) << "a plain placeholder";
    ASSERT_EQ(harness_.Sent().size(), 1u);
    EXPECT_EQ(harness_.Sent()[0], std::vector<uint8_t>(WireBytes().U8(kRequestVisage).I32(77).I32(600)));

    harness_.Dispatch(kVisage, VisageMessage(600, 1, 77));
    Visage* cached = FindCachedVisage(77);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(ship->GetVisage(), cached);
    EXPECT_EQ(cached->VisageType(), 1);
    EXPECT_EQ(cached->Shares(), 2) << "the cache's and the ship's";

    // A second visage of the cached id is discarded; the ship keeps the first.
    harness_.Dispatch(kVisage, VisageMessage(600, 0, 77));
    EXPECT_EQ(ship->GetVisage(), cached);
    EXPECT_EQ(cached->Shares(), 2);
    // Another ship naming 77 now shares it and asks for nothing.
    harness_.Dispatch(kNewSob, ShipNamingVisage(601, 77));
    EXPECT_EQ(sobs.at(601)->GetVisage(), cached);
    EXPECT_EQ(harness_.Sent().size(), 1u);

    // Clearing the cache gives back its share only: the ships keep showing the visage.
    ClearVisageCache();
    EXPECT_FALSE(IsVisageCached(77));
    EXPECT_EQ(ship->GetVisage(), cached);
    EXPECT_TRUE(cached->IsValid());
    EXPECT_EQ(cached->Shares(), 2);
}

TEST_F(VisageCacheMessagesTest, AVisageWithoutAnIdGetsALocalOne)
{
    // Local ids count down from below the server's range.
    const int32_t before = [] { VisageRef probe(Visage::CreateFromType(0)); return probe->RegisterInCache(); }();
    EXPECT_LT(before, 0);
    harness_.Dispatch(kVisage, VisageMessage(0, 0, 0));
    EXPECT_NE(FindCachedVisage(before - 1), nullptr);
}
