/*
 * Checks the messages that move, use, trade and alter items. Many of them share one layout, built
 * here by TwoItemsIn from the entries in kTwoItems, and ItemWireCases applies it to selling,
 * equipping, dropping and the like. FakeModSet stands in for a real mod set, so that the quick key
 * message can be checked without one. The table also covers requests that must send nothing, and a
 * separate test checks that the tutorial hook follows a sale only when it is really sent.
 */
#include "net/client_messages/item_messages.h"

#include "wire_case.h"

namespace
{
// Two entries in ascending id, then the container: the layout of the whole item-list family.
std::vector<uint8_t> TwoItemsIn(int32_t containerId)
{
    WireBytes bytes;
    // Entries are id and quantity pairs of 32-bit values with no count in front.
    bytes.I32(5).I32(-1).I32(9).I32(2);
    // Container 0 is left out, not written as zero. The length tells the two forms apart: four
    // values here mean no container, and five mean that the last one is the container.
    if (containerId != 0)
        bytes.I32(containerId);
    return bytes;
}

// Id 9 is listed before 5 on purpose, while the expected bytes start with 5, so the rows also
// check the ascending order.
const ItemCounts kTwoItems{{9, 2}, {5, -1}};

// Writes a fixed marker and then repeats the low feature word it was given, so the payload shows
// both that the mod set was written and which words reached it.
class FakeModSet : public ItemModSetWriter
{
public:
    void Serialize(BufOut& out, ServerFeatureWords features) const override
    {
        out.WriteUInt64(0x11);
        out.WriteUInt32(features.low);
    }
};
} // namespace

// The item-list family writes its entries, then a container other than zero.
std::vector<WireCase> ItemWireCases()
{
    // Static because the lambdas take its address and run after this function has returned; a
    // local object would be gone by then.
    static const FakeModSet modSet;
    // Two kinds of row look alike but differ. One(...) with {} expects a message with an empty
    // body, while a plain braced row ending in {} expects no message at all. The second kind is
    // used for empty lists, and for neuro rolls where the ship or the item is 0.
    return {
        One(
            "sell", [] { CSMsell(300, kTwoItems).Send(); }, 12, TwoItemsIn(300)),
        One(
            "sell from the ship", [] { CSMsell(0, kTwoItems).Send(); }, 12, TwoItemsIn(0)),
        One(
            "equip", [] { CSMequip(300, kTwoItems).Send(); }, 16, TwoItemsIn(300)),
        One(
            "drop", [] { CSMdropitem(0, kTwoItems).Send(); }, 21, TwoItemsIn(0)),
        One(
            "destroy", [] { CSMdestroyItem(300, kTwoItems).Send(); }, 115, TwoItemsIn(300)),
        One(
            "neurobind", [] { CSMneurobind(300, kTwoItems).Send(); }, 135, TwoItemsIn(300)),
        One(
            "mod strip", [] { CSMmodstrip(300, kTwoItems).Send(); }, 173, TwoItemsIn(300)),
        One(
            "dissolve", [] { CSMdissolveItem(300, kTwoItems).Send(); }, 174, TwoItemsIn(300)),
        {"an empty list is not sent", [] { CSMequip(300, {}).Send(); }, {}},
        One(
            "item description", [] { CSMgetitemdesc(-2).Send(); }, 14, WireBytes().I16(-2)),
        One(
            "use items: entries, target, ship", [] { CSMuseitem(kTwoItems, 0, 77).Send(); }, 22,
            WireBytes().I32(5).I32(-1).I32(9).I32(2).I32(0).I32(77)),
        {"use nothing is not sent", [] { CSMuseitem({}, 1, 2).Send(); }, {}},
        One(
            "transfer one entry: id, source, target, quantity",
            [] {
                // The source and target stand between the id and the quantity of the first entry,
                // so the layout is not a header followed by a list.
                CSMtransferitem(1, 2, {{40, 3}}).Send();
            },
            24, WireBytes().I32(40).I32(1).I32(2).I32(3)),
        One(
            "transfer three entries: the rest follow as id and quantity",
            [] {
                // The lowest id, 40, takes the place in the head whatever order the entries were
                // given in. The others follow in ascending order as plain pairs, without repeating
                // source and target.
                CSMtransferitem(1, 2, {{60, 6}, {40, 4}, {50, 5}}).Send();
            },
            24, WireBytes().I32(40).I32(1).I32(2).I32(4).I32(50).I32(5).I32(60).I32(6)),
        {"transfer nothing is not sent", [] { CSMtransferitem(1, 2, {}).Send(); }, {}},
        One(
            "quick key without the mod-set feature",
            [] {
                // A mod set is supplied, but the high word 0x0F lacks bit 0x10, so it is not
                // written. All four lower bits are set to show that none of them turns it on.
                CSMsetquickkey(3, 900, -5, &modSet, {0x0F, 0, 0}).Send();
            },
            43, WireBytes().U16(3).I32(900).I32(-5)),
        One(
            "quick key with the mod set, given the feature words",
            [] {
                // Bit 0x10 of the high word turns the mod set on. The low word 0x20000000 appears
                // at the end because FakeModSet writes it, which proves that the words are passed
                // along.
                CSMsetquickkey(3, 900, -5, &modSet, {0x10, 0x20000000, 0}).Send();
            },
            43, WireBytes().U16(3).I32(900).I32(-5).U64(0x11).U32(0x20000000)),
        One(
            "transfer a type", [] { CSMtransfertype(1, 2, 3).Send(); }, 82, WireBytes().I32(1).I32(2).I32(3)),
        One(
            "transfer all", [] { CSMtransferall(1, 2).Send(); }, 83, WireBytes().I32(1).I32(2)),
        One(
            "ship inventory", [] { CSMgetashipinventory(6).Send(); }, 92, WireBytes().I32(6)),
        One(
            "ship secondary infos", [] { CSMgetashipsecondaryinfos(6).Send(); }, 93, WireBytes().I32(6)),
        One("cancel trade", [] { CSMcanceltrade().Send(); }, 103, {}),
        One(
            "trade item", [] { CSMtradeitem(7, 8, 1).Send(); }, 104, WireBytes().I32(7).I32(8).U8(1)),
        One(
            "trade credits", [] { CSMtradecredits(-5000000000).Send(); }, 105, WireBytes().I64(-5000000000)),
        One("confirm trade", [] { CSMconfirmtrade(1).Send(); }, 106, {1}),
        One(
            "repair: ids of 0 or below are skipped",
            [] {
                // Of 4, 0, -3 and 5 only 4 and 5 are written. The filter applies to the list
                // alone: the leading -1 is the first argument and goes out as a 64-bit value.
                CSMrepairitems(-1, 70, 0, {4, 0, -3, 5}).Send();
            },
            111, WireBytes().I64(-1).I32(70).U8(0).I32(4).I32(5)),
        One("locker status", [] { CSMTSLgetstatus().Send(); }, 119, {}),
        One(
            "locker storage", [] { CSMTSLtransferstorage(31).Send(); }, 120, WireBytes().I32(31)),
        One(
            "locker credits", [] { CSMTSLcredits(250, 1).Send(); }, 121, WireBytes().I64(250).U8(1)),
        One("locker upgrade", [] { CSMTSLupgradestorage().Send(); }, 122, {}),
        One(
            "closed inventory", [] { CSMClosedInventory(6).Send(); }, 146, WireBytes().I32(6)),
        One(
            "pin items, no count",
            [] {
                // The ids fill the rest of the payload after a five-byte head. Unlike the item
                // lists above, an empty list here is still sent, as the head alone.
                CSMSetItemPinned(6, 1, {10, 11}).Send();
            },
            150, WireBytes().I32(6).U8(1).I32(10).I32(11)),
        One(
            "unpin nothing is still sent", [] { CSMSetItemPinned(6, 0, {}).Send(); }, 150,
            WireBytes().I32(6).U8(0)),
        One(
            "dummy item by name", [] { CSMRequestDummyItem::ByName("Plasma Cannon").Send(); }, 153,
            WireBytes().U8(1).Str("Plasma Cannon")),
        One(
            "dummy item by type", [] { CSMRequestDummyItem::ByType(0xBEEF).Send(); }, 153,
            WireBytes().U8(0).U16(0xBEEF)),
        One("dummy item of another kind is the kind alone", [] { CSMRequestDummyItem(2, "x", 1).Send(); },
            153, {2}),
        One("mod system parameters", [] { CSMGetModSystemParameters().Send(); }, 167, {}),
        One(
            "neuro roll", [] { CSMNeuroRoll(1, 2).Send(); }, 168, WireBytes().I32(1).I32(2)),
        {"neuro roll without a ship", [] { CSMNeuroRoll(0, 2).Send(); }, {}},
        {"neuro roll without an item", [] { CSMNeuroRoll(1, 0).Send(); }, {}},
        One(
            "neuro roll pick", [] { CSMNeuroRollPick(1, 2, 2).Send(); }, 169,
            WireBytes().I32(1).I32(2).U8(2)),
        {"neuro roll pick without an item", [] { CSMNeuroRollPick(1, 0, 1).Send(); }, {}},
        One(
            "disassemble", [] { CSMDisassemble(1, 2).Send(); }, 170, WireBytes().I32(1).I32(2)),
    };
}

TEST(ItemMessages, WireLayout)
{
    ExpectWire(ItemWireCases());
}

// The hook belongs to the sale, not to the shared item-list layout, so equipping the same items
// must leave the count alone.
TEST(ItemMessages, OnlyASaleThatIsSentTellsTheTutorial)
{
    ScopedClientMessageHooks hooks;
    // Static so that the hook lambda needs no capture, and reset below in case the test is
    // repeated.
    static int sales;
    sales = 0;
    hooks->itemSold = [] { ++sales; };
    PacketCapture capture;
    // An empty sale sends no message and so must not count as one.
    CSMsell(0, {}).Send();
    CSMequip(0, kTwoItems).Send();
    EXPECT_EQ(sales, 0);
    // The same call with items is sent, and moves the count from 0 to 1.
    CSMsell(0, kTwoItems).Send();
    EXPECT_EQ(sales, 1);
}
