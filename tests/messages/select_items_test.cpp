// SC_selectitems: the player's ship takes the selected item ids the server sends for it, and only for it.
#include "game/game_status.h"
#include "model/objects/spaceship.h"
#include "support/log_capture.h"
#include "support/message_harness.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
constexpr uint8_t kSelectItems = 104;

std::vector<uint8_t> Selection(int32_t owner, const std::vector<int32_t>& ids)
{
    WireBytes bytes;
    bytes.I32(owner).I32(static_cast<int32_t>(ids.size()));
    for (int32_t id : ids)
        bytes.I32(id);
    return bytes;
}
} // namespace

TEST(SelectItems, ThePlayersShipTakesTheSetAndNoOtherOwnerChangesIt)
{
    MessageHarness harness;
    auto* ship = new Spaceship();
    ship->SetId(500);
    addSob(ship);
    SetPlayerShipId(500);

    harness.Dispatch(kSelectItems, Selection(500, {7, 3, 7}));
    EXPECT_EQ(ship->m_selectedItems, (std::set<int32_t>{3, 7}));
    // Another ship's selection, a cut one, and a count beyond the payload leave the set alone.
    harness.Dispatch(kSelectItems, Selection(501, {9}));
    EXPECT_EQ(harness.CutsNotRefused(kSelectItems, Selection(500, {1, 2})), std::vector<size_t>{});
    LogCapture log;
    harness.Dispatch(kSelectItems, WireBytes().I32(500).I32(0x7FFFFFFF).I32(4));
    EXPECT_EQ(log.Containing(kMessageTooShort).size(), 1u);
    EXPECT_EQ(ship->m_selectedItems, (std::set<int32_t>{3, 7}));
    // An empty selection clears it.
    harness.Dispatch(kSelectItems, Selection(500, {}));
    EXPECT_TRUE(ship->m_selectedItems.empty());
}
