// The item links' tooltip: a name the dummy items know shows at once, an unknown one is asked for by name and
// shown when the reply for the name asked last arrives; one tooltip is reused for every item.
#include "logic/inventory/dummy_item_tooltip_manager.h"

#include "messages/items/item_state_messages.h"
#include "model/items/dummy_items.h"
#include "net/bufio.h"
#include "net/framing.h"
#include "net/server_globals.h"

#include "messages/item_payloads.h"
#include "support/fake_item_tooltips.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Requests uses this packet type to pick the item requests out of everything captured.
constexpr uint8_t kRequestDummyItem = 153;

// Joins a tooltip manager to captured outgoing packets and to fake tooltips that record what is
// made, placed, faded and released. Replies run through the real message action, so they fill the
// shared dummy items and reach the manager as a listener.
class DummyItemTooltipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dummy items are one shared instance. A name left by another test would be found at
        // once and no request would be sent.
        DummyItems::Instance().Clear();
        ServerFeaturesHigh = 0;
        // Without registration the reply's action would not reach this manager, and a wait would
        // never end.
        manager.Register();
    }
    void TearDown() override
    {
        DummyItems::Instance().Clear();
        ServerFeaturesHigh = 0;
    }

    // The server's reply as the message's action runs it: the item joins the dummy items, then the listeners
    // are offered the reply.
    void Reply(int32_t id, const std::string& name)
    {
        WireBytes bytes;
        ItemWire().Id(id).Name(name).AppendTo(bytes);
        const std::vector<uint8_t> record = bytes;
        BufIn in(record.data(), static_cast<uint32_t>(record.size()));
        SCMDummyItem reply(in);
        // Stops here if the record did not parse, since the action would then be tested without an
        // item.
        ASSERT_NE(reply.item, nullptr);
        reply.Action();
    }
    // The payloads of the item requests sent so far.
    std::vector<std::vector<uint8_t>> Requests() const
    {
        std::vector<std::vector<uint8_t>> requests;
        for (const std::vector<uint8_t>& packet : capture.Packets())
            if (ReadPacketHeader(packet.data()).type == kRequestDummyItem)
                requests.emplace_back(packet.begin() + kPacketHeaderSize, packet.end());
        return requests;
    }
    // The expected payload of a request by name: a byte of 1, then the string.
    static std::vector<uint8_t> ByName(const std::string& name) { return WireBytes().U8(1).Str(name); }

    PacketCapture capture;
    FakeTooltips tooltips;
    ItemTooltips* current = &tooltips;
    // The manager asks for the tooltips through this callback, so a test can swap them or set them
    // to null while it runs.
    DummyItemTooltipManager manager{[this] { return current; }};
};

TEST_F(DummyItemTooltipTest, AnUnknownNameIsAskedForOnceThenShownFromTheCacheInOneReusedTooltip)
{
    manager.RequestItem(L"Plasma Lance");
    EXPECT_EQ(Requests(), std::vector<std::vector<uint8_t>>{ByName("Plasma Lance")});
    EXPECT_TRUE(tooltips.made.empty()) << "nothing to show before the reply";

    Reply(77, "Plasma Lance");
    ASSERT_EQ(tooltips.placedByDefault.size(), 1u);
    FakeTooltip& tooltip = *tooltips.made[0];
    EXPECT_EQ(tooltip.itemId, 77);
    EXPECT_EQ(tooltip.containerId, 0);
    EXPECT_EQ(tooltip.fades, std::vector<int32_t>{0}) << "shown without a fade";
    EXPECT_FALSE(manager.Waiting());

    // Nothing is waiting for this reply, so it fills the cache and leaves the tooltip as it is.
    Reply(78, "Ion Sail");
    manager.RequestItem(L"Ion Sail");
    EXPECT_EQ(Requests().size(), 1u) << "a cached name sends nothing";
    EXPECT_EQ(tooltips.made.size(), 1u) << "the tooltip is reused";
    EXPECT_EQ(tooltip.itemId, 78);
    EXPECT_EQ(tooltip.fades, (std::vector<int32_t>{0, 0}));
}

TEST_F(DummyItemTooltipTest, OnlyTheReplyForTheLinkClickedLastIsShown)
{
    manager.RequestItem(L"Alpha");
    manager.RequestItem(L"Beta");
    Reply(1, "Alpha");
    EXPECT_TRUE(tooltips.made.empty()) << "the earlier link's reply shows nothing";
    EXPECT_TRUE(manager.Waiting()) << "and does not end the wait for the later one";
    Reply(2, "Beta");
    ASSERT_EQ(tooltips.made.size(), 1u);
    EXPECT_EQ(tooltips.made[0]->itemId, 2);
    EXPECT_FALSE(manager.Waiting());

    // Still two requests, the ones for Alpha and Beta, and the tooltip made for Beta now carries
    // item 1.
    manager.RequestItem(L"Alpha");
    EXPECT_EQ(Requests().size(), 2u) << "the late reply was cached all the same";
    EXPECT_EQ(tooltips.made[0]->itemId, 1);
}

TEST_F(DummyItemTooltipTest, RepliesAreNeverClaimedAndEmptyOrUnawaitedOnesShowNothing)
{
    // A reply whose record did not read carries no item.
    WireBytes bytes;
    ItemWire().Id(6).Name("Gamma").AppendTo(bytes);
    const std::vector<uint8_t> record = bytes;
    BufIn empty(record.data(), static_cast<uint32_t>(record.size()));
    SCMDummyItem noItem(empty);
    // Dropping the item by hand gives the message the shape it has after a failed read. It is then
    // passed straight to OnMessage, whose false result leaves it to other listeners.
    noItem.item.reset();
    EXPECT_FALSE(manager.OnMessage(noItem, empty)) << "not waiting";
    manager.RequestItem(L"Gamma");
    EXPECT_FALSE(manager.OnMessage(noItem, empty));
    EXPECT_TRUE(manager.Waiting()) << "a reply without an item is not the one awaited";
    Reply(5, "Gamma");
    EXPECT_EQ(tooltips.made.size(), 1u);
    // The fade count stays at one because the first reply ended the wait.
    Reply(5, "Gamma");
    EXPECT_EQ(tooltips.made[0]->fades.size(), 1u) << "a second reply after the wait shows nothing more";
}

TEST_F(DummyItemTooltipTest, RequestsByTheExactUtf8Name)
{
    Reply(9, "Laser");
    struct Case
    {
        const wchar_t* link;
        std::vector<std::vector<uint8_t>> sent;
    };
    // Only the exact cached name avoids a request. A different case or a trailing space is another
    // name, and the umlaut is sent as the two UTF-8 bytes c3 a4.
    const Case cases[] = {
        {L"Laser", {}},
        {L"laser", {ByName("laser")}},
        {L"Laser ", {ByName("Laser ")}},
        {L"L\u00e4ser", {ByName("L\xc3\xa4ser")}},
    };
    for (const Case& c : cases)
    {
        // Earlier requests are dropped so that each row is compared with its own packets alone.
        capture.Clear();
        manager.RequestItem(c.link);
        EXPECT_EQ(Requests(), c.sent) << "link " << testing::PrintToString(std::wstring(c.link));
    }
}

TEST_F(DummyItemTooltipTest, WithTheServerRefusingItemRequestsOrNoTooltipsNothingIsShown)
{
    // This feature flag blocks even a cached name, which would otherwise show without any request.
    ServerFeaturesHigh = DummyItemTooltipManager::kNoDummyItemsFeature;
    Reply(3, "Cached");
    manager.RequestItem(L"Cached");
    manager.RequestItem(L"Unknown");
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(tooltips.made.empty());

    ServerFeaturesHigh = 0;
    // With no tooltips to draw on, the cached name must be handled without a crash, and no wait
    // may be left after the reply.
    current = nullptr;
    manager.RequestItem(L"Cached");
    manager.RequestItem(L"Unknown");
    Reply(4, "Unknown");
    EXPECT_FALSE(manager.Waiting());
    EXPECT_TRUE(tooltips.made.empty());
}

TEST_F(DummyItemTooltipTest, ANewTooltipManagerGetsANewTooltipAndTheHeldOneIsReleasedAtTheEnd)
{
    Reply(3, "Cached");
    // Declared outside the block so that it outlives the manager, which releases its tooltip when
    // the block ends.
    FakeTooltips later;
    {
        // This manager is not registered, which is enough here because a cached name needs no
        // reply.
        DummyItemTooltipManager own{[&] { return current; }};
        own.RequestItem(L"Cached");
        current = &later;
        own.RequestItem(L"Cached");
        ASSERT_EQ(later.made.size(), 1u);
        EXPECT_EQ(tooltips.made.size(), 1u);
    }
    EXPECT_TRUE(tooltips.released.empty()) << "the old manager's tooltip is not touched";
    // The release comes from the destructor and goes to the tooltips that made the one still held.
    EXPECT_EQ(later.released, std::vector<FloatingTooltip*>{later.made[0].get()});
}

} // namespace
