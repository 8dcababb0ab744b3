// The station's General page: full service bought and used, the automatic repair option and the repair it
// starts on docking, the description and the frame step's buttons.
#include "logic/station/general_prop_manager.h"

#include "model/items/item.h"
#include "net/dispatcher.h"

#include "station_test_fixture.h"

namespace
{

class FakeGeneralPropHost final : public GeneralPropHost
{
public:
    struct Question
    {
        std::string intro;
        std::string listKey;
        std::vector<std::string> titles;
        std::vector<std::pair<std::string, std::vector<std::string>>> rows;
        std::string slotName;
    };
    bool AskList(const std::string& intro, const std::string& listKey, const std::vector<std::string>& titles,
                 const std::vector<ListRow>& rows, qvgui::SlotHolder* holder, const std::string& slotName) override
    {
        Question question{intro, listKey, titles, {}, slotName};
        for (const ListRow& row : rows)
            question.rows.emplace_back(row.choiceId, row.cells);
        questions.push_back(question);
        asker = holder;
        return true;
    }

    std::vector<Question> questions;
    qvgui::SlotHolder* asker = nullptr;
};

class GeneralPropManagerTest : public StationTest
{
protected:
    GeneralPropManagerTest() { logic.RegisterHandler(GeneralPropManager::kName, &general); }

    Item& AddItem(int32_t id, const std::string& name, int32_t durability, int32_t maxDurability)
    {
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_name = name;
        item->m_quantity = 1;
        item->m_durability = durability;
        item->m_maxDurability = maxDurability;
        Item& added = *item;
        ship->AddItem(std::move(item));
        return added;
    }
    // The server's options message with its key and value texts.
    void ReceiveOptions(const std::vector<std::pair<std::string, std::string>>& options)
    {
        WireBytes payload;
        for (const auto& [key, value] : options)
            payload.Str(key).Str(value);
        const std::vector<uint8_t> bytes = payload;
        DispatchPacket(125, bytes);
    }

    FakeGeneralPropHost host;
    GeneralPropManager general{registry, host};
    RecordingHolder recorder{registry, GeneralPropManager::kName, GeneralPropManager::Window().ValueNames()};
    SlotDriver slots{registry, general};
};

TEST_F(GeneralPropManagerTest, FullServiceOffersChargesForSpacePointsAndUsesThemWhereAvailable)
{
    EXPECT_TRUE(recorder.Unbound().empty());
    // No charges: the buy offer, enabled only with space points.
    general.SetFullServiceStatus(true, 0);
    general.SetSpacePoints(7);
    ASSERT_TRUE(slots.Fire("OnInitGeneralProp"));
    EXPECT_EQ(recorder.Values("button_full_service_enabled"), (std::vector<std::wstring>{L"false", L"true", L"true"}));
    EXPECT_EQ(recorder.Last("button_full_service_text"), L"Buy Service");
    EXPECT_EQ(recorder.Last("button_full_service_tooltip"), L"Buy 10 Full Service charges for 1 SP. (7 SP available)");

    // The button asks the list question; only an exact "Yes" with points buys.
    ASSERT_TRUE(slots.Fire("OnFullService"));
    ASSERT_EQ(host.questions.size(), 1u);
    const FakeGeneralPropHost::Question& question = host.questions[0];
    EXPECT_EQ(question.intro, "Buy 10 full services for 1 SP? (7 SP available)");
    EXPECT_EQ(question.listKey, "fullserviceclass");
    EXPECT_EQ(question.titles, std::vector<std::string>{"Answer"});
    EXPECT_EQ(question.rows, (std::vector<std::pair<std::string, std::vector<std::string>>>{{"Yes", {"Yes"}},
                                                                                           {"No", {"No"}}}));
    EXPECT_EQ(host.asker, &general);
    ASSERT_TRUE(slots.Text(question.slotName, L"yes"));
    ASSERT_TRUE(slots.Text(question.slotName, L"No"));
    ASSERT_TRUE(slots.Text(question.slotName, L"Yes"));
    general.SetSpacePoints(0);
    ASSERT_TRUE(slots.Fire("OnFullService"));
    ASSERT_TRUE(slots.Text(question.slotName, L"Yes"));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{133, {}}}));
    ClearSent();

    // Charges: the button counts them and uses one where the station offers the service.
    recorder.Clear();
    general.SetFullServiceStatus(false, 3);
    EXPECT_EQ(recorder.Log(), (std::vector<EmittedValue>{
                                  {"button_full_service_enabled", L"false"},
                                  {"button_full_service_text", L"Full Service (3)"},
                                  {"button_full_service_tooltip",
                                   L"Use full service to refill shield, energy and to completely repair ship."}}));
    ASSERT_TRUE(slots.Fire("OnFullService"));
    general.SetFullServiceStatus(true, 3);
    ASSERT_TRUE(slots.Fire("OnFullService"));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{132, {}}}));
    EXPECT_EQ(host.questions.size(), 2u);
}

TEST_F(GeneralPropManagerTest, TheAutoRepairOptionIsTheServersAndRepairsEveryDamagedItemOnDocking)
{
    // Table: the server's options and what the check box and the switch show.
    const struct
    {
        std::vector<std::pair<std::string, std::string>> options;
        std::wstring shown;
        bool on;
    } cases[] = {
        {{}, L"false", false},
        {{{"generalautorepair", ""}}, L"false", false},
        {{{"generalautorepair", "TRUE"}}, L"TRUE", true},
        {{{"generalautorepair", "yes"}}, L"yes", false},
        {{{"other", "true"}, {"generalautorepair", "tRuE"}}, L"tRuE", true},
    };
    for (const auto& test : cases)
    {
        ReceiveOptions(test.options);
        EXPECT_EQ(recorder.Last("checkbox_auto_repair"), test.shown);
        EXPECT_EQ(general.AutoRepairOn(), test.on) << recorder.Last("checkbox_auto_repair");
    }
    EXPECT_TRUE(Sent().empty()) << "the server's options are not sent back";

    ASSERT_TRUE(slots.Text("OnAutoRepair", L"False"));
    EXPECT_FALSE(general.AutoRepairOn());
    ASSERT_TRUE(slots.Text("OnAutoRepair", L"TRUE"));
    EXPECT_TRUE(general.AutoRepairOn());
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{108, WireBytes().Str("generalautorepair").Str("false")},
                                                   {108, WireBytes().Str("generalautorepair").Str("true")}}));
    ClearSent();

    // Nothing damaged still asks; then the damaged items in container order, whole and unknown ones left.
    general.StartRepair(false);
    AddItem(31, "Shield", 40, 100);
    AddItem(32, "Cannon", 100, 100);
    AddItem(33, "Drone Bay", 0, 50);
    AddItem(34, "Unrated", -1, -1);
    Item& destroyed = AddItem(35, "Lost", 1, 100);
    destroyed.m_guard2 = kItemGuardDestroyed;
    general.StartRepair(false);
    const std::vector<uint8_t> head = WireBytes().I64(-1).I32(kShipId).U8(0);
    std::vector<uint8_t> damaged = head;
    const std::vector<uint8_t> ids = WireBytes().I32(31).I32(33);
    damaged.insert(damaged.end(), ids.begin(), ids.end());
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{111, head}, {111, damaged}}));
    EXPECT_EQ(events.Narrow(), (std::vector<std::string>{"Auto Repair triggered.", "Auto Repair triggered."}));

    // Without a ship nothing is repaired.
    ClearSent();
    playerShipId = 0;
    ForgetPlayerShip();
    general.StartRepair(false);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GeneralPropManagerTest, TheFrameStepRunsAfter300MsAndEnablesFullServiceWhenTheShipNeedsIt)
{
    GameClock = 300;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_TRUE(recorder.Log().empty()) << "the first step waits for a clock above 300";
    GameClock = 301;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_EQ(recorder.Log(), (std::vector<EmittedValue>{{"button_skins_enabled", L"false"}}))
        << "a ship without a visage has no skins; without charges the full-service button is left alone";

    // Charges where available: the shield below its maximum enables the button, then a full ship does not,
    // then a damaged item does. Steps closer than 300 ms, and a clock that went back, do nothing.
    general.SetFullServiceStatus(true, 2);
    recorder.Clear();
    ship->m_shield = 50;
    ship->m_maxShield = 100;
    ship->m_energy = 10;
    ship->m_maxEnergy = 10;
    GameClock = 601;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    GameClock = 602;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    ship->m_shield = 100;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    GameClock = 200;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_EQ(recorder.Values("button_full_service_enabled"), (std::vector<std::wstring>{L"true"}));
    GameClock = 903;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    AddItem(41, "Hull Plate", 99, 100);
    GameClock = 1204;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_EQ(recorder.Values("button_full_service_enabled"), (std::vector<std::wstring>{L"true", L"false", L"true"}));

    // Where the station has no full service the button keeps its state; undocked nothing runs.
    recorder.Clear();
    general.SetFullServiceStatus(false, 2);
    recorder.Clear();
    GameClock = 1505;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_EQ(recorder.Values("button_full_service_enabled"), std::vector<std::wstring>{});
    dockedBaseId = 0;
    recorder.Clear();
    GameClock = 1806;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_TRUE(recorder.Log().empty());
}

TEST_F(GeneralPropManagerTest, TheDescriptionIsShownAsSentAndKept)
{
    general.SetDescriptionText("Harbor of \xe9migr\xe9s, 100% %s safe");
    EXPECT_EQ(recorder.Log(), (std::vector<EmittedValue>{{"static_descrip_text", L"Harbor of \xe9migr\xe9s, 100% %s safe"}}));
    EXPECT_EQ(general.Description(), "Harbor of \xe9migr\xe9s, 100% %s safe");
    general.SetFullServiceVisible(true);
    EXPECT_EQ(recorder.Last("button_full_service_visible"), L"true");
}

} // namespace
