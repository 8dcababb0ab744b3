// The player trade window and the two neurobinding windows as the client builds them from the dialog list,
// each filled by its real manager: the trade with both offers, credits and the partner's acceptance; the
// neurobinding window with a cargo item and its mods, and the options window with three rolls, one hovered.
#include "core/process_values.h"
#include "game/game_status.h"
#include "gui/text/string_table.h"
#include "gui/toolkit/qvgui_factory.h"
#include "logic/inventory/neurobinding_manager.h"
#include "logic/inventory/pvp_trade_manager.h"
#include "model/objects/spaceship.h"
#include "services/logic_manager.h"

#include "support/fake_inventory_host.h"
#include "support/registered_objects.h"
#include "dialogs_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{


// Two tests fill item windows through their managers and compare the result with a stored picture.
// In both, the manager is a local, registered with logic by address before Load() and taken out
// again at the end, so that no pointer to it outlives the test. The items come from NewItem, which
// writes its kind argument to both m_kind and m_type. The fixture lends its dialogs and interface
// to the fake host that the managers work against.
std::unique_ptr<Item> NewItem(int32_t id, const char* name, int32_t quantity, int32_t kind, uint8_t tier,
                              int16_t techLevel)
{
    auto item = std::make_unique<Item>();
    item->m_itemId = id;
    item->m_name = name;
    item->m_quantity = quantity;
    item->m_kind = kind;
    item->m_type = kind;
    item->m_qualityTier = tier;
    item->m_techLevel = techLevel;
    return item;
}

// The item windows' host shows the picture's dialogs.
class ItemWindowsPicture : public DialogsPicture
{
protected:
    void SetUp() override
    {
        DialogsPicture::SetUp();
        // A fatal assertion in the base SetUp ends that function but not this one, so without this
        // check the lines below would reach through a gui that may not exist.
        if (HasFatalFailure())
            return;
        host.dialogs = dialogs.get();
        host.gui = gui->environment;
    }
    void TearDown() override
    {
        // These states are process-wide and outlive the fixture, so a later test would otherwise
        // start with this one's ship and mod table.
        ResetGameStatus();
        ForgetPlayerShip();
        ModContainer::Instance().Replace({});
        DialogsPicture::TearDown();
    }

    FakeInventoryHost host;
};

TEST_F(ItemWindowsPicture, TheTradeWithBothOffersAndThePartnersAcceptance)
{
    PvpTradeManager trade(Registry(), host);
    logic.RegisterHandler(PvpTradeManager::kName, &trade);
    ASSERT_TRUE(Load());
    trade.SetTradeVisible(true);
    trade.SetPartnerText(L"Trading with Vega Marsh");
    std::map<int32_t, std::unique_ptr<Item>> mine;
    mine[1] = NewItem(1, "Iron Ore", 40, 0, 0, 1);
    mine[2] = NewItem(2, "Pulse Laser", 1, 1, 3, 7);
    std::map<int32_t, std::unique_ptr<Item>> yours;
    yours[5] = NewItem(5, "Deflector", 1, 2, 4, 5);
    yours[6] = NewItem(6, "Scout Drone", 2, 12, 2, 4);
    yours[6]->m_durability = 3;
    yours[6]->m_maxDurability = 10;
    trade.SetOfferItems(mine, true);
    trade.SetOfferItems(yours, false);
    trade.SetOwnCreditsText(L"12,500");
    trade.SetPartnerCreditsText(L"1,250,000");
    // The acceptance is written straight into the manager's field, so ShowConfirmState has to
    // follow for the window to take it up.
    trade.partnerConfirmed = true;
    trade.ShowConfirmState();
    Expect("pvp_trade");
    logic.UnregisterHandler(PvpTradeManager::kName, &trade);
}

TEST_F(ItemWindowsPicture, TheNeurobindingWindowAndItsRolls)
{
    ModRecord keen;
    keen.name = "Keen";
    ModRecord sturdy;
    sturdy.name = "Sturdy";
    ModRecord swift;
    swift.name = "Swift";
    // The mod ids are single bits, so that a set of mods fits one mask: 1 | 2 = 3 on the lance
    // below stands for Keen and Sturdy.
    ModContainer::Instance().Replace({{1, keen}, {2, sturdy}, {4, swift}});
    playerShipId = 500;
    auto* ship = AddRegistered<Spaceship>(500, 0, 0);
    ForgetPlayerShip();
    std::unique_ptr<Item> lance = NewItem(7, "Ion Lance", 1, 1, 3, 6);
    lance->m_mods.mods = 1 | 2;
    lance->m_mods.forgedMod = 1;
    lance->m_mods.forgeLevel = 2;
    // Ownership moves to the ship here and lance is left empty, which is why the item is later
    // reached through FindItem(7).
    ship->AddItem(std::move(lance));
    ship->AddItem(NewItem(8, "Deflector", 1, 2, 4, 5));

    NeurobindingManager neuro(Registry(), host);
    logic.RegisterHandler(NeurobindingManager::kName, &neuro);
    ASSERT_TRUE(Load());
    irr::gui::IGUIElement* window = dialogs->findDialog(L"neuroWorkshopDialog");
    ASSERT_NE(window, nullptr);
    window->setRelativePosition(irr::core::position2di(10, 10));
    window->setVisible(true);
    neuro.SetSelectedItemData(L"7");
    neuro.RefreshNeurobinding();

    ModRollChoices choices;
    // The first choice repeats the lance's present mods (mask 3, forged mod 1 at level 2). The
    // others differ from it: mask 5 is Keen and Swift, mask 6 is Sturdy and Swift.
    choices.choices[0] = ship->FindItem(7)->m_mods;
    choices.choices[1].mods = 1 | 4;
    choices.choices[1].forgedMod = 1;
    choices.choices[1].forgeLevel = 3;
    choices.choices[2].mods = 2 | 4;
    choices.choices[2].xtraForge = 2;
    choices.m_totalRollCount = 3;
    neuro.Options().SetUpChoices(500, 7, choices);
    irr::gui::IGUIElement* options = dialogs->findDialog(L"neuroWorkshopOptionsDialog");
    ASSERT_NE(options, nullptr);
    options->setRelativePosition(irr::core::position2di(300, 260));
    options->setVisible(true);
    neuro.Options().RefreshOptions();
    // The hover comes after the refresh, so that it acts on the rolls already shown.
    neuro.Options().hoverFirstMod();
    Expect("neurobinding");
    logic.UnregisterHandler(NeurobindingManager::kName, &neuro);
}

} // namespace
