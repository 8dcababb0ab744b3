// The item tooltip: its detail lines per kind of item, the frames on which it rebuilds, and the
// description it asks the server for until the answer is cached.
#include "game/game_status.h"
#include "gui/bound_values/bound_values.h"
#include "gui/widgets/lists/qvgui_list_box.h"
#include "gui/widgets/qvgui_static_text.h"
#include "hud/item_preview.h"
#include "hud/item_tooltip.h"
#include "model/objects/spaceship.h"

#include "gui/widget_fixtures.h"
#include "support/packet_capture.h"
#include "support/wire_bytes.h"

#include <gtest/gtest.h>

using irr::core::recti;
using qvgui::ItemDetailLine;
using qvgui::QVGUIItemTooltip;

namespace
{

// Exercises the tooltip in two layers: first ItemDetailLines as a plain function from an item and
// a description to lines, then the widget itself against a player ship that holds one weapon. In
// the widget tests an item id and a container id select what is shown; either onNewFrame works off
// the pending rebuilds or rebuild runs at once, and then the texts, the list and the captured
// packets are read back. The mod table, the description cache and the game objects are shared
// state, so what a test puts there is cleared again before the next one.
std::vector<std::wstring> Texts(const std::vector<ItemDetailLine>& lines)
{
    std::vector<std::wstring> texts;
    for (const ItemDetailLine& line : lines)
        texts.push_back(line.text);
    return texts;
}

TEST(ItemDetailLines, EachKindOfItemGetsItsLines)
{
    Item plain;
    plain.m_size = 2;
    plain.m_weight = 1500;
    // Each variant is a copy taken at this point, so a field set on plain further down would not
    // reach it.
    Item worn = plain;
    worn.m_durability = 30;
    worn.m_maxDurability = 40;
    Item cargo = plain;
    cargo.m_size = 8;
    // The two flags give the [Neurobound] and [Cargo] lines, and the forge count gives a line
    // ahead of both. Being cargo also halves the weight shown, from 1,500 to 750.
    cargo.m_flags = kItemCargo | kItemNeurobound;
    cargo.m_mods.xtraForge = 7;
    Item inSet = plain;
    inSet.m_tags = {"Nova"};
    // Sizes that count only while unequipped: in parentheses, and 0 while equipped as a stack.
    Item freeWhenEquipped = plain;
    freeWhenEquipped.m_freeWhenEquipped = 1;
    Item equippedFree = freeWhenEquipped;
    equippedFree.m_flags = kItemEquipped;
    equippedFree.m_quantity = 1;
    Item freeCargo = cargo;
    freeCargo.m_freeWhenEquipped = 1;
    // Copied from cargo, so the neurobound flag and the forge count have to be taken off again for
    // their lines to disappear.
    freeCargo.m_flags = kItemCargo;
    freeCargo.m_mods.xtraForge = 0;
    // A forged mod and two more: each name line followed by the mod's text, the forged one's at its level.
    ModContainer::Instance().Replace({{0x4, {"Focus", "Hits harder.", "Hits far harder."}},
                                      {0x10, {"Cool", "Runs cooler.", ""}},
                                      {0x20000, {"Reach", "Reaches further.", ""}}});
    Item modded = plain;
    // The mods are a bit mask whose bits are the keys of the table above. Level 2 applies only to
    // the mod named by forgedMod: it adds +2 to that name and picks the second text, while the
    // others keep their first.
    modded.m_mods.mods = 0x4 | 0x10 | 0x20000;
    modded.m_mods.forgedMod = 0x4;
    modded.m_mods.forgeLevel = 2;
    // An item made for display: its description and nothing else.
    Item display = worn;
    // It still carries the durability of worn and is given three mods, so the single expected line
    // proves that those are suppressed rather than absent.
    display.m_ownDescription = 1;
    display.m_mods = modded.m_mods;
    struct Case
    {
        const char* what;
        // A reference, so the items above must outlive the table.
        const Item& item;
        std::wstring description;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"plain", plain, L"A gun.", {L"A gun.", L"Weight: 1,500", L"Size: 2"}},
        {"no description yet", plain, L"", {L"Weight: 1,500", L"Size: 2"}},
        {"durability", worn, L"", {L"Weight: 1,500", L"Size: 2", L"Durability: 75%"}},
        {"towed cargo of size 8",
         cargo,
         L"",
         {L"[xtraForge: 7]", L"[Neurobound]", L"[Cargo]", L"Item is towed cargo. Takes less space.",
          L"Weight: 750", L"Size: [5]/8"}},
        {"an item set", inSet, L"", {L"[Nova]", L"Weight: 1,500", L"Size: 2"}},
        {"free when equipped", freeWhenEquipped, L"", {L"Weight: 1,500", L"Size: (2)"}},
        {"free when equipped, equipped", equippedFree, L"", {L"Weight: 1,500", L"Size: (0/2)"}},
        {"free towed cargo of size 8",
         freeCargo,
         L"",
         {L"[Cargo]", L"Item is towed cargo. Takes less space.", L"Weight: 750", L"Size: [5]/(8)"}},
        {"mods",
         modded,
         L"",
         {L"[Focus +2]", L"Hits far harder.", L"[Cool]", L"Runs cooler.", L"[Reach]", L"Reaches further.",
          L"Weight: 1,500", L"Size: 2"}},
        {"its own description", display, L"Tech:4", {L"Tech:4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(qvgui::ItemDetailLines(c.item, c.description)), c.lines) << c.what;
    // With no description, durability is the last line, which is why back() finds it.
    EXPECT_EQ(qvgui::ItemDetailLines(worn, L"").back().icon, 4);
    // Name and text lines alternate, so the odd indexes 1 and 3 are the texts of the first and
    // second mod.
    const std::vector<ItemDetailLine> modLines = qvgui::ItemDetailLines(modded, L"");
    EXPECT_EQ(modLines[1].iconColor.color, 0xFFFF907Fu) << "the forged mod's text";
    EXPECT_EQ(modLines[3].iconColor.color, 0xFFF4E157u) << "another mod's text";
    // The container is a single shared instance; emptying it keeps these mods out of later tests.
    ModContainer::Instance().Replace({});
    // A tier outside the known ones yields an error name and opaque white instead of failing.
    EXPECT_STREQ(qvgui::RarityName(9), L"Quality Tier Error");
    EXPECT_EQ(qvgui::RarityColor(9).color, 0xFFFFFFFFu);
}

// Sets up ship 500 as the player's, holding item 900 of type 77, with a tooltip inside a window.
// The tests refer to these ids by number.
class ItemTooltipTest : public ::testing::Test, protected WidgetEnvironment
{
protected:
    ItemTooltipTest()
    {
        InstallGameStatusServices();
        ship = new Spaceship();
        ship->SetId(500);
        ship->m_name = "Wayfarer";
        addSob(ship);
        SetPlayerShipId(500);
        ForgetPlayerShip();
        auto item = std::make_unique<Item>();
        item->m_itemId = 900;
        item->m_typeId = 77;
        item->m_name = "Ion Lance";
        item->m_kind = kItemKindWeapon;
        item->m_type = 1;
        item->m_qualityTier = 3;
        ship->AddItem(std::move(item));
        // An entry for type 77 left by an earlier test would stop the tooltip from asking.
        ItemDescriptionCache::Clear();
        auto* window = new EventRecordingParent(environment(), recti(0, 0, 400, 400), log);
        // The element tree keeps its own reference, so giving up the creator's one leaves the
        // pointer usable until the environment is cleared. The same holds for the tooltip.
        window->drop();
        tooltip = new QVGUIItemTooltip(&environment(), window, recti(0, 0, 300, 300));
        tooltip->drop();
    }
    ~ItemTooltipTest() override
    {
        // The widgets go first, while the ship and its items still exist.
        environment().clear();
        ItemDescriptionCache::Clear();
        ClearAllSobs();
        SetPlayerShipId(0);
    }

    Spaceship* ship;
    QVGUIItemTooltip* tooltip;
    PacketCapture packets;
};

TEST_F(ItemTooltipTest, ItAsksForTheDescriptionOnEachRebuildUntilItIsCached)
{
    tooltip->setItemId(900);
    tooltip->setContainerId(500);
    // Three from its making, one for each id and one for its first size: a rebuild on each of six
    // frames, then none.
    for (int frame = 0; frame < 6; ++frame)
        tooltip->onNewFrame();
    EXPECT_EQ(tooltip->pendingRebuilds(), 0);
    ASSERT_TRUE(tooltip->hasItem());
    // One request per rebuild, as nothing has been cached yet.
    EXPECT_EQ(packets.Payloads().size(), 6u);
    // The question carries the type id 77 in 16 bits, not the item id 900.
    EXPECT_EQ(packets.Payloads().back(), std::vector<uint8_t>(WireBytes().I16(77)));
    EXPECT_STREQ(tooltip->nameText()->getText(), L"Ion Lance");
    // Until the description is cached the text comes from the item's kind; afterwards it is the
    // cached "Energy Weapon".
    EXPECT_STREQ(tooltip->kindText()->getText(), L"Weapon");

    // The answer arrives: two more rebuilds, and no more questions.
    ItemDescriptionCache::Get(77) = {"Energy Weapon", "Fires a beam."};
    tooltip->onNewFrame();
    tooltip->onNewFrame();
    // The third frame finds nothing left to do, so the count rests at 0.
    tooltip->onNewFrame();
    EXPECT_EQ(tooltip->pendingRebuilds(), 0);
    EXPECT_EQ(packets.Payloads().size(), 6u);
    EXPECT_STREQ(tooltip->kindText()->getText(), L"Energy Weapon");
    EXPECT_STREQ(tooltip->rarityText()->getText(), L"Rare Weapon");
}

TEST_F(ItemTooltipTest, AnItemMadeForDisplayShowsItsOwnDescriptionWithoutAskingForOne)
{
    auto project = std::make_unique<Item>();
    project->m_itemId = 901;
    project->m_typeId = 49;
    project->m_name = "Ore Silo";
    project->m_kind = kItemKindWeapon;
    project->m_ownDescription = 1;
    // Taken before the move, since the test changes the item after the ship owns it.
    Item* shown = project.get();
    ship->AddItem(std::move(project));
    tooltip->setItemId(901);
    tooltip->setContainerId(500);
    // Its description is still on its way.
    tooltip->rebuild();
    ASSERT_TRUE(tooltip->hasItem());
    EXPECT_TRUE(packets.Payloads().empty());
    EXPECT_STREQ(tooltip->kindText()->getText(), L"");
    ASSERT_EQ(tooltip->detailList()->getItemCount(), 1u);
    EXPECT_STREQ(tooltip->detailList()->getListItem(0), L"Retrieving item stats...");

    shown->m_statsText = "Tech:4\nManhours: 40";
    tooltip->rebuild();
    // The line break inside the text does not split it: it remains one list entry.
    ASSERT_EQ(tooltip->detailList()->getItemCount(), 1u);
    EXPECT_STREQ(tooltip->detailList()->getListItem(0), L"Tech:4\nManhours: 40");
    EXPECT_FALSE(tooltip->preview()->isVisible());
    EXPECT_LE(tooltip->detailList()->getRelativePosition().UpperLeftCorner.X, 4) << "no picture beside the list";

    // The picture stays away for a plain item shown afterwards; its tech number stays.
    tooltip->setItemId(900);
    tooltip->rebuild();
    EXPECT_TRUE(tooltip->preview()->isVisible());
    // Visible but of zero width, so visibility alone would not show that the picture is missing.
    EXPECT_EQ(tooltip->preview()->getRelativePosition().getWidth(), 0);
    EXPECT_STREQ(tooltip->kindText()->getText(), L"Weapon");
}

TEST_F(ItemTooltipTest, TheServerSendingTheShownItemAgainRebuildsItOnThreeFrames)
{
    tooltip->setItemId(900);
    tooltip->setContainerId(500);
    // The count must be at 0 first, so that the 3 below can come only from the signal.
    while (tooltip->pendingRebuilds() > 0)
        tooltip->onNewFrame();
    ASSERT_TRUE(tooltip->hasItem());
    ItemChangedSignal.emit(901, 0);
    EXPECT_EQ(tooltip->pendingRebuilds(), 0) << "another item";
    ItemChangedSignal.emit(900, 0);
    EXPECT_EQ(tooltip->pendingRebuilds(), 3);
    // It was 500 until the signal, which carried 0.
    EXPECT_EQ(tooltip->containerId(), 0);
}

TEST_F(ItemTooltipTest, AGivenCopyShowsUntilAnotherIdIsAskedFor)
{
    Item offered;
    offered.m_itemId = 70;
    offered.m_typeId = 77;
    offered.m_name = "Gem Drill";
    offered.m_kind = kItemKindWeapon;
    tooltip->setContainerId(-1);
    tooltip->setItem(offered);
    // The same id as the copy's own, so the copy is kept; no ship holds an item 70.
    tooltip->setItemId(70);
    tooltip->rebuild();
    ASSERT_TRUE(tooltip->hasItem());
    EXPECT_STREQ(tooltip->nameText()->getText(), L"Gem Drill");

    // The ship's own item by its id: the copy is forgotten.
    tooltip->setItemId(900);
    tooltip->setContainerId(500);
    tooltip->rebuild();
    EXPECT_STREQ(tooltip->nameText()->getText(), L"Ion Lance");
}

TEST_F(ItemTooltipTest, AnItemFoundNowhereLeavesTheTooltipEmpty)
{
    tooltip->setItemId(12345);
    tooltip->setContainerId(500);
    tooltip->rebuild();
    EXPECT_FALSE(tooltip->hasItem());
    EXPECT_FALSE(tooltip->nameText()->isVisible());
    // Without an item there is no type id to ask about, so no request goes out.
    EXPECT_TRUE(packets.Payloads().empty());
}

} // namespace
