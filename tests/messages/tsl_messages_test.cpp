// The storage locker's status, credits and storage through the dispatcher: the texts its window shows.
#include "game/game_status.h"
#include "messages/message_numbers.h"
#include "messages/recording_managers.h"
#include "messages/sob_payloads.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each test sends hand-built wire payloads through the harness's dispatcher and compares, in
// order, the strings that a recording locker window logs. The status message brings the container
// id, galaxy and base, and the credits and storage messages bring their amounts. The info text is
// put together from what all three have left behind, so its expected lines depend on the order of
// dispatch. Which controls show depends on a global docked base, set before a status is sent.
constexpr uint8_t kStatus = 137;
constexpr uint8_t kTslCredits = 138;
constexpr uint8_t kStorage = 139;

// The record in wire order: container id 44, galaxy id and name, base id and name, then the 64-bit
// transfer cost. The fixed values come back in the expected calls as "SetContainerId 44" and
// "1,234,567".
std::vector<uint8_t> Status(int32_t galaxyId, const std::string& galaxy, int32_t baseId,
                            const std::string& base)
{
    return WireBytes().I32(44).I32(galaxyId).Str(galaxy).I32(baseId).Str(base).I64(1234567);
}

std::unique_ptr<Item> ItemWith(int32_t id, int32_t quantity)
{
    auto item = std::make_unique<Item>();
    item->m_itemId = id;
    item->m_quantity = quantity;
    return item;
}

class TSLTest : public testing::Test
{
protected:
    TSLTest()
    {
        // Two stations, so that a docked id can name the locker's own base (600) or another one
        // (601).
        harness_.Dispatch(kNewSob, StationPayload(600, {}));
        harness_.Dispatch(kNewSob, StationPayload(601, {}));
    }
    MessageHarness harness_;
};
} // namespace

TEST_F(TSLTest, StatusShowsWhereTheLockerIsAndWhichControlsTheDockedPlayerGets)
{
    auto& locker = harness_.AddManager<RecordingTSLManager>(managers::TSLManager::kName, 0);
    const std::string info = "TSLManager static_info_text ";
    struct Case
    {
        const char* name;
        int32_t docked;
        std::vector<uint8_t> payload;
        // Left empty where the text is not compared; its call still counts among the five.
        std::string infoText;
    };
    // The doubled backslashes stand for a backslash and an n in the text, not a line break. Ids of
    // 0 drop the galaxy and base lines although names were sent, and both amounts are 0 because no
    // credits or storage message has come yet.
    const Case cases[] = {
        {"docked at the locker's base", 600, Status(3, "Alpha", 600, "Haven"),
         info + "Galaxy: Alpha\\nBase: Haven\\nCredits: 0\\nStorage Capacity: 0\\n"},
        {"docked elsewhere", 601, Status(3, "Alpha", 600, "Haven"), ""},
        {"in space, no galaxy or base", 0, Status(0, "Nowhere", 0, "None"),
         info + "Credits: 0\\nStorage Capacity: 0\\n"},
    };
    for (const Case& c : cases)
    {
        dockedBaseId = c.docked;
        harness_.Dispatch(kStatus, c.payload);
        const std::vector<std::string> calls = harness_.TakeCalls();
        // A fatal check, since the ones after it index up to calls[4].
        ASSERT_EQ(calls.size(), 5u) << c.name;
        EXPECT_EQ(calls[0], "TSLManager::SetContainerId 44") << c.name;
        // The two controls exclude each other: docked at 600 gives transfer 0 and manage 1, while
        // docked at 601 or in space gives the reverse.
        const bool atLocker = c.docked == 600;
        EXPECT_EQ(calls[1], std::string("TSLManager tsl_transfer_visible ") + (atLocker ? "0" : "1"))
            << c.name;
        EXPECT_EQ(calls[2], std::string("TSLManager tsl_manage_visible ") + (atLocker ? "1" : "0")) << c.name;
        if (!c.infoText.empty())
        {
            EXPECT_EQ(calls[3], c.infoText) << c.name;
        }
        EXPECT_EQ(calls[4], "TSLManager static_transfercost_text Transfer Cost: 1,234,567") << c.name;
        EXPECT_TRUE(locker.locker.statusReceived);
        EXPECT_EQ(harness_.CutsNotRefused(kStatus, c.payload), std::vector<size_t>{}) << c.name;
        EXPECT_TRUE(harness_.Calls().empty()) << "a cut status changes nothing: " << c.name;
    }
    // The last case's record stays in the locker: its base name is kept even though base id 0 left
    // it out of the text.
    EXPECT_EQ(locker.id, 44);
    EXPECT_EQ(locker.locker.baseName, L"None");
}

TEST_F(TSLTest, CreditsAndStorageKeepTheirValuesForTheInfoText)
{
    auto& locker = harness_.AddManager<RecordingTSLManager>(managers::TSLManager::kName, 44);
    // Three units and one unit, each of size 1, make the 4 in "Storage: 4/20".
    locker.AddItem(ItemWith(1, 3));
    locker.AddItem(ItemWith(2, 1));
    harness_.Dispatch(kStatus, Status(3, "Alpha", 600, "Haven"));
    harness_.ClearCalls();
    harness_.Dispatch(kTslCredits, WireBytes().I64(-5000));
    // The used space counts each unit at its size (1 here); the capacity shows by its low 32 bits.
    harness_.Dispatch(kStorage, WireBytes().I64(0x100000014).I64(2500000));
    const std::string galaxyAndBase = "TSLManager static_info_text Galaxy: Alpha\\nBase: Haven\\n";
    // Each message updates its own line first and the info text second, so the capacity is still 0
    // in the first info text. In the second it is 20, the low half 0x14 of 0x100000014.
    EXPECT_EQ(harness_.TakeCalls(),
              (std::vector<std::string>{
                  "TSLManager static_creds_text Credits: -5,000",
                  galaxyAndBase + "Credits: -5,000\\nStorage Capacity: 0\\n",
                  "TSLManager static_storage_text Storage: 4/20 Upgrade Cost: 2,500,000",
                  galaxyAndBase + "Credits: -5,000\\nStorage Capacity: 20\\n",
              }));
    // The locker keeps the full 64-bit value; only the text is cut down to 20.
    EXPECT_EQ(locker.locker.capacity, 0x100000014);
    EXPECT_EQ(locker.locker.upgradeCost, 2500000);
    EXPECT_EQ(harness_.CutsNotRefused(kTslCredits, WireBytes().I64(1)), std::vector<size_t>{});
    EXPECT_EQ(harness_.CutsNotRefused(kStorage, WireBytes().I64(1).I64(2)), std::vector<size_t>{});
    EXPECT_TRUE(harness_.Calls().empty());
}

TEST_F(TSLTest, WithoutTheLockerWindowNothingHappens)
{
    LogCapture log;
    harness_.Dispatch(kStatus, Status(3, "Alpha", 600, "Haven"));
    harness_.Dispatch(kTslCredits, WireBytes().I64(1));
    harness_.Dispatch(kStorage, WireBytes().I64(1).I64(2));
    EXPECT_TRUE(harness_.Calls().empty());
    EXPECT_TRUE(log.Warnings().empty());
}
