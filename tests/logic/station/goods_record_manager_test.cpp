// The station's goods record page: asking for the goods when made in the game, and the table emptied while
// docked by the end of the goods list and by both galaxy buttons.
#include "logic/station/goods_record_manager.h"

#include "messages/message_catalogue.h"
#include "net/dispatcher.h"
#include "services/game_state.h"

#include "station_test_fixture.h"

namespace
{

// Checks the goods page by what it sends when built and what it emits afterwards. The login state
// at construction decides whether a request goes out, and the docked base decides whether a slot
// empties the table. Both are shared state, so the destructor sets the login state back to
// disconnected for the tests that follow.
class GoodsRecordManagerTest : public StationTest
{
protected:
    GoodsRecordManagerTest() { InstallServerMessages(); }
    ~GoodsRecordManagerTest() override { LoginState = kLoginStateDisconnected; }
};

TEST_F(GoodsRecordManagerTest, MadeInTheGameItAsksForTheStationsGoods)
{
    LoginState = kLoginStateCharacterList;
    {
        GoodsRecordManager records(registry);
    }
    EXPECT_TRUE(Sent().empty());
    LoginState = kLoginStateInGame;
    GoodsRecordManager records(registry);
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{7, WireBytes().I32(kBaseId).I16(0)}}));
}

TEST_F(GoodsRecordManagerTest, TheTableIsEmptiedWhileDockedOnly)
{
    GoodsRecordManager records(registry);
    // The handler table is given the address of a local, so the test takes it out again before
    // records is destroyed.
    logic.RegisterHandler(GoodsRecordManager::kName, &records);
    RecordingHolder recorder(registry, GoodsRecordManager::kName, GoodsRecordManager::Window().ValueNames());
    SlotDriver slots(registry, records);
    EXPECT_TRUE(recorder.Unbound().empty());
    const std::vector<EmittedValue> emptied = {{"table_goods_text", L""}, {"table_goods_colors", L""}};
    for (const char* slot : {"PopulateGoodsTable", "GalRestrict", "GalUnRestrict"})
    {
        recorder.Clear();
        ASSERT_TRUE(slots.Fire(slot));
        EXPECT_EQ(recorder.Log(), emptied) << slot;
    }
    recorder.Clear();
    DispatchPacket(56, std::vector<uint8_t>{});
    EXPECT_EQ(recorder.Log(), emptied) << "the end of the station's goods list";

    // With no docked base the slot is still connected and fires, but neither table value is
    // emitted.
    dockedBaseId = 0;
    recorder.Clear();
    ASSERT_TRUE(slots.Fire("GalRestrict"));
    EXPECT_TRUE(recorder.Log().empty());
    logic.UnregisterHandler(GoodsRecordManager::kName, &records);
}

} // namespace
