// The station's General page: full service bought and used, the automatic repair option and the repair it
// starts on docking, the repair for credits and its tooltip, the description, the frame step's buttons, the
// station's mission list, and the emperor's state with the palace's rankings.
#include "logic/station/general_prop_manager.h"

#include "messages/message_catalogue.h"
#include "model/items/item.h"
#include "net/dispatcher.h"
#include "net/server_globals.h"

#include "support/log_capture.h"

#include <cwchar>

#include "station_test_fixture.h"

namespace
{

// Records each question together with the holder that asked and gives no answer itself. A test
// answers by firing the slot named in the question, as often and with whatever text it likes.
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
        // The rows start empty and are copied below as plain strings, a form that can be compared
        // with a literal.
        Question question{intro, listKey, titles, {}, slotName};
        for (const ListRow& row : rows)
            question.rows.emplace_back(row.choiceId, row.cells);
        questions.push_back(question);
        // Keeps the latest asker, to check that the answer would go back to the manager itself.
        asker = holder;
        return true;
    }

    std::vector<Question> questions;
    qvgui::SlotHolder* asker = nullptr;
};

// The rows a table value emitted last: per row its data and the cells as "text" (colour when not white).
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        last.clear();
        for (const qvgui::QVGUITable::Row& row : rows)
        {
            std::wstring shown = std::wstring(row.userData.c_str()) + L":";
            for (const qvgui::QVGUITableCell& cell : row.cells)
            {
                shown += L" " + std::wstring(cell.text.c_str());
                // White is left out of the text, so expected rows name a colour just where it
                // differs from the default.
                if (cell.color.color != 0xFFFFFFFF)
                {
                    // The text needs ten characters: the sign, eight hex digits and the
                    // terminator.
                    wchar_t colour[16];
                    std::swprintf(colour, 16, L"#%08X", cell.color.color);
                    shown += colour;
                }
            }
            last.push_back(shown);
        }
        // Counts emissions even when the rows are the same, which shows whether a rejected message
        // touched the table.
        ++emitted;
    }
    std::vector<std::wstring> last;
    int emitted = 0;
};

// Received message types: the station's missions, the emperor's state and the palace's rankings.
constexpr uint8_t kMissionList = 76;
constexpr uint8_t kDomState = 71;
constexpr uint8_t kInfluenceRankings = 188;

// Registers the page's manager and connects one probe to each of its two tables, while the
// recorder takes the text values. The manager's slots are fired by name through the driver, and
// server replies are dispatched as raw packets.
class GeneralPropManagerTest : public StationTest
{
protected:
    GeneralPropManagerTest()
    {
        InstallServerMessages();
        logic.RegisterHandler(GeneralPropManager::kName, &general);
        Connect(GeneralPropManager::kMissionRowsValue, missions);
        Connect(GeneralPropManager::kRankingRowsValue, rankings);
    }
    ~GeneralPropManagerTest() override
    {
        // Feature bits and the skill level are global, so they are reset here for tests that
        // changed them.
        ServerFeaturesHigh = 0;
        ServerFeaturesLow = 0;
        SkillLevelRef(GeneralPropManager::kNanotechPlatingSkill) = 0;
    }

    static void Receive(uint8_t type, const std::vector<uint8_t>& payload) { DispatchPacket(type, payload); }

    void Connect(std::string_view value, TableProbe& probe)
    {
        // The cast also gives null for a signal with another argument type, so a changed signature
        // fails here and not later.
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({GeneralPropManager::kName, std::string(value)}));
        // Possible because this is an ordinary void function; ASSERT could not stand in the
        // constructor that calls it. On failure it leaves just this function.
        ASSERT_NE(rows, nullptr) << value;
        rows->connect(&probe, &TableProbe::OnRows);
    }

    Item& AddItem(int32_t id, const std::string& name, int32_t durability, int32_t maxDurability,
                  int64_t repairValue = 0, int32_t subKind = 0)
    {
        // The repair value goes into m_durabilityInfo and the sub-kind into m_type. Items join the
        // player's ship in call order, and repair messages are expected to list their ids in that
        // order.
        auto item = std::make_unique<Item>();
        item->m_itemId = id;
        item->m_name = name;
        item->m_quantity = 1;
        item->m_durability = durability;
        item->m_maxDurability = maxDurability;
        item->m_durabilityInfo = repairValue;
        item->m_type = subKind;
        // Taken before the pointer is moved away, so that a test can still change the guards or
        // the quantity.
        Item& added = *item;
        ship->AddItem(std::move(item));
        return added;
    }
    // The server's options message with its key and value texts.
    void ReceiveOptions(const std::vector<std::pair<std::string, std::string>>& options)
    {
        WireBytes payload;
        // Keys and values follow each other up to the end of the payload; there is no count in
        // front.
        for (const auto& [key, value] : options)
            payload.Str(key).Str(value);
        const std::vector<uint8_t> bytes = payload;
        DispatchPacket(125, bytes);
    }

    // One mission entry: id, status, name, second text, type, then the flags and locked bytes when given.
    static WireBytes& Mission(WireBytes& bytes, int16_t id, uint8_t status, const std::string& name,
                              const std::string& second, uint8_t type, std::vector<uint8_t> tail = {0})
    {
        // The default tail is a single zero flags byte. A second byte is the locked mark, and an
        // empty tail makes an entry that stops after its type. The caller writes the list's count
        // beforehand.
        bytes.I16(id).U8(status).Str(name).Str(second).U8(type);
        for (const uint8_t byte : tail)
            bytes.U8(byte);
        return bytes;
    }

    // Comes before the manager, which receives it at construction.
    FakeGeneralPropHost host;
    GeneralPropManager general{registry, host};
    TableProbe missions;
    TableProbe rankings;
    RecordingHolder recorder{registry, GeneralPropManager::kName, GeneralPropManager::Window().ValueNames()};
    SlotDriver slots{registry, general};
};

TEST_F(GeneralPropManagerTest, FullServiceOffersChargesForSpacePointsAndUsesThemWhereAvailable)
{
    EXPECT_TRUE(recorder.Unbound().empty());
    // No charges: the buy offer, enabled only with space points.
    general.SetFullServiceStatus(true, 0);
    // The points alone switch the button on. The three values expected below come from the status
    // call with no points, from this call, and from opening the page.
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
    // One column titled "Answer" with the two choices as rows; the id of the chosen row is the
    // text that the slot receives.
    EXPECT_EQ(question.titles, std::vector<std::string>{"Answer"});
    EXPECT_EQ(question.rows, (std::vector<std::pair<std::string, std::vector<std::string>>>{{"Yes", {"Yes"}},
                                                                                           {"No", {"No"}}}));
    EXPECT_EQ(host.asker, &general);
    // A copy: the next question grows the list the reference points into.
    const std::string answerSlot = question.slotName;
    // The comparison is exact: the lower-case answer buys nothing, unlike the repair option, where
    // case is ignored.
    ASSERT_TRUE(slots.Text(answerSlot, L"yes"));
    ASSERT_TRUE(slots.Text(answerSlot, L"No"));
    ASSERT_TRUE(slots.Text(answerSlot, L"Yes"));
    general.SetSpacePoints(0);
    // The question is asked even without space points, but the "Yes" that follows sends nothing,
    // so the points are checked again at the answer.
    ASSERT_TRUE(slots.Fire("OnFullService"));
    ASSERT_TRUE(slots.Text(answerSlot, L"Yes"));
    // A single purchase for five answers or presses; the message has no payload.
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
    // Three charges are held, but this station does not offer the service, so the press sends
    // nothing and asks nothing.
    ASSERT_TRUE(slots.Fire("OnFullService"));
    general.SetFullServiceStatus(true, 3);
    ASSERT_TRUE(slots.Fire("OnFullService"));
    // Using a charge is message 132, one below the purchase; the count of questions stays at two
    // because charges were there to use.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{132, {}}}));
    EXPECT_EQ(host.questions.size(), 2u);
}

TEST_F(GeneralPropManagerTest, TheAutoRepairOptionIsTheServersAndRepairsEveryDamagedItemOnDocking)
{
    // Table: the server's options and what the check box and the switch show.
    const struct
    {
        // The option's text is shown as the server spelled it, while the switch is on just for
        // "true" in whatever case. A missing or empty option counts as "false".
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
        // The options replace the state of the case before: "yes" after "TRUE" switches the repair
        // off again.
        ReceiveOptions(test.options);
        EXPECT_EQ(recorder.Last("checkbox_auto_repair"), test.shown);
        EXPECT_EQ(general.AutoRepairOn(), test.on) << recorder.Last("checkbox_auto_repair");
    }
    EXPECT_TRUE(Sent().empty()) << "the server's options are not sent back";

    // A change by the player does go to the server, under the option's key and in lower case
    // whatever the spelling.
    ASSERT_TRUE(slots.Text("OnAutoRepair", L"False"));
    EXPECT_FALSE(general.AutoRepairOn());
    ASSERT_TRUE(slots.Text("OnAutoRepair", L"TRUE"));
    EXPECT_TRUE(general.AutoRepairOn());
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{108, WireBytes().Str("generalautorepair").Str("false")},
                                                   {108, WireBytes().Str("generalautorepair").Str("true")}}));
    ClearSent();

    // Nothing damaged still asks; then the damaged items in container order, whole and unknown ones left.
    general.RepairPlayerShip(false);
    // The set covers each outcome: 40 of 100 and 0 of 50 need repair, 100 of 100 does not, -1 of
    // -1 is unknown and therefore skipped.
    AddItem(31, "Shield", 40, 100);
    AddItem(32, "Cannon", 100, 100);
    AddItem(33, "Drone Bay", 0, 50);
    AddItem(34, "Unrated", -1, -1);
    Item& destroyed = AddItem(35, "Lost", 1, 100);
    // Its durability of 1 would make it the most urgent one of the hundred-point items, but the
    // guard marks it as destroyed and it must be left out.
    destroyed.m_guard2 = kItemGuardDestroyed;
    general.RepairPlayerShip(false);
    // The part common to all repair messages: -1, the ship's id and a zero byte. The item ids
    // follow up to the end, without a count.
    const std::vector<uint8_t> head = WireBytes().I64(-1).I32(kShipId).U8(0);
    std::vector<uint8_t> damaged = head;
    const std::vector<uint8_t> ids = WireBytes().I32(31).I32(33);
    damaged.insert(damaged.end(), ids.begin(), ids.end());
    // The first call, made with no items aboard, still sends the bare head; the second adds 31 and
    // 33.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{111, head}, {111, damaged}}));
    // One notice per automatic repair, written even when there was nothing to repair.
    EXPECT_EQ(events.Narrow(), (std::vector<std::string>{"Auto Repair triggered.", "Auto Repair triggered."}));

    // Without a ship nothing is repaired.
    ClearSent();
    // The id alone is not enough here; the remembered ship is dropped as well before the next
    // call.
    playerShipId = 0;
    ForgetPlayerShip();
    general.RepairPlayerShip(false);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GeneralPropManagerTest, TheFrameStepRunsAfter300MsAndEnablesFullServiceWhenTheShipNeedsIt)
{
    GameClock = 300;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_TRUE(recorder.Log().empty()) << "the first step waits for a clock above 300";
    // One past the limit, so the first step runs and sets the buttons for an undamaged ship.
    GameClock = 301;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_EQ(recorder.Log(), (std::vector<EmittedValue>{{"button_skins_enabled", L"false"},
                                                         {"button_repair_tooltip", L"All your equipment is in perfect shape"},
                                                         {"button_repair_enabled", L"false"}}))
        << "a ship without a visage has no skins; without charges the full-service button is left alone";

    // Charges where available: the shield below its maximum enables the button, then a full ship does not,
    // then a damaged item does. Steps closer than 300 ms, and a clock that went back, do nothing.
    general.SetFullServiceStatus(true, 2);
    // Drops what the status call itself emitted, so the values below come from the frame steps.
    recorder.Clear();
    ship->m_shield = 50;
    ship->m_maxShield = 100;
    ship->m_energy = 10;
    ship->m_maxEnergy = 10;
    // The shield stands at 50 of 100 during both this call and the one at 602, and a single "true"
    // is expected from the pair, so they must not both run.
    GameClock = 601;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    GameClock = 602;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    // From here on a step would emit "false". None may show after the calls at 602 and 200, which
    // proves that both were ignored.
    ship->m_shield = 100;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    GameClock = 200;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_EQ(recorder.Values("button_full_service_enabled"), (std::vector<std::wstring>{L"true"}));
    // 301 ms after 602, so a step runs, finds shield and energy full and nothing damaged, and
    // disables the button.
    GameClock = 903;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    // One missing point of durability is enough for the ship to need full service.
    AddItem(41, "Hull Plate", 99, 100);
    GameClock = 1204;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_EQ(recorder.Values("button_full_service_enabled"), (std::vector<std::wstring>{L"true", L"false", L"true"}));

    // Where the station has no full service the button keeps its state; undocked nothing runs.
    recorder.Clear();
    general.SetFullServiceStatus(false, 2);
    // The second clearing is needed because setting the status emits the button's state as well.
    recorder.Clear();
    GameClock = 1505;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    // Just this one value is checked: the step may still set the repair button.
    EXPECT_EQ(recorder.Values("button_full_service_enabled"), std::vector<std::wstring>{});
    dockedBaseId = 0;
    recorder.Clear();
    GameClock = 1806;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_TRUE(recorder.Log().empty());
}

TEST_F(GeneralPropManagerTest, TheDescriptionIsShownAsSentAndKept)
{
    // Each byte becomes the character with the same number, so 0xe9 stays 0xe9, and the percent
    // signs must not be taken as a format.
    general.SetDescriptionText("Harbor of \xe9migr\xe9s, 100% %s safe");
    EXPECT_EQ(recorder.Log(), (std::vector<EmittedValue>{{"static_descrip_text", L"Harbor of \xe9migr\xe9s, 100% %s safe"}}));
    // The stored copy is the narrow text as it was sent, not the widened one on the page.
    EXPECT_EQ(general.Description(), "Harbor of \xe9migr\xe9s, 100% %s safe");
    general.SetFullServiceVisible(true);
    EXPECT_EQ(recorder.Last("button_full_service_visible"), L"true");
}

TEST_F(GeneralPropManagerTest, RepairingForCreditsShowsTheCostsAndPaysOnlyOnYes)
{
    // Nanotech plating at 25 doubles the cost of everything but drones and fighters.
    SkillLevelRef(GeneralPropManager::kNanotechPlatingSkill) = 25;
    // 5 of 100 points are missing: 5% of 100,000 is 5,000, doubled by the skill to 10,000.
    AddItem(51, "Shield", 95, 100, 100000);
    // 95 of 100 points are missing: 95% of 400 is 380. Its sub-kind 12 keeps it out of the
    // doubling and adds the remark about partial repair.
    AddItem(52, "Drone Bay", 5, 100, 400, 12);
    // An undamaged item appears neither in the tooltip nor in the sum, whatever its repair value.
    AddItem(53, "Whole Hull", 100, 100, 900);
    Item& cannons = AddItem(54, "Cannon", 50, 100, 10);
    // The quantity multiplies the cost: half of 10 is 5, times three pieces is 15, doubled is 30.
    // The total is 380 + 30 + 10,000 = 10,410.
    cannons.m_quantity = 3;
    Item& lost = AddItem(55, "Lost", 1, 100, 5000);
    // Sets the first guard, where the automatic repair test sets the second one; either must take
    // the item out of the list.
    lost.m_guard1 = kItemGuardDestroyed;

    // The tooltip: most damaged first, the intact share padded to three places, drones repaired whole.
    GameClock = 301;
    ASSERT_TRUE(slots.Fire("GeneralPropManagerNewFrame"));
    EXPECT_EQ(recorder.Last("button_repair_tooltip"), L"5%   Drone Bay 380 credits (can't be partial repaired)\n"
                                                      L"50%  Cannon 30 credits\n"
                                                      L"95%  Shield 10,000 credits\n"
                                                      L"Total repair cost:10,410 credits\n"
                                                      L"\nDouble click to repair all.");
    EXPECT_EQ(recorder.Last("button_repair_enabled"), L"true");

    // The question names the count; only Yes sends the damaged items in container order.
    boxes.answers = {kMessageBoxAnsweredNo, kMessageBoxClosedWithoutAnswer, kMessageBoxAnsweredYes};
    // One press per prepared answer: a refusal, a closed box and a consent, with a single message
    // expected at the end.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(slots.Fire("OnRepairAll"));
    ASSERT_EQ(boxes.shown.size(), 3u);
    // All three presses show the question; the third is compared in full, caption first.
    EXPECT_EQ(boxes.shown[2], (std::pair<std::wstring, std::wstring>{
                                  L"Repairing those 3 items using Credits",
                                  L"Repairing those 3 items will cost 10,410 credits.\nDo you wish to proceed?"}));
    // The ids go out in the order the items were added, 51, 52, 54, although the tooltip sorts
    // them by damage.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{
                          {111, WireBytes().I64(-1).I32(kShipId).U8(0).I32(51).I32(52).I32(54)}}));
    EXPECT_TRUE(events.Narrow().empty()) << "only the automatic repair says so";
}

TEST_F(GeneralPropManagerTest, AnUndockedRepairOfOneItemCostsTwiceAndSaysSo)
{
    // An item whose repair value has not arrived costs nothing rather than a negative amount.
    AddItem(61, "Shield", 40, 100, 1000);
    // Its value of -1 adds nothing to the cost, yet it counts as one of the two items and is
    // repaired with them.
    AddItem(62, "Unvalued", 40, 100, -1);
    // Undocked, the cost doubles: 60% of 1,000 is 600, so the box asks for 1,200 and adds the
    // warning about paralysis.
    dockedBaseId = 0;
    ForgetPlayerShip();
    boxes.answers = {kMessageBoxAnsweredYes};
    general.RepairPlayerShip(true);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, L"Repairing those 2 items using Credits");
    EXPECT_EQ(boxes.shown[0].second, L"Repairing those 2 items will cost 1,200 credits.\nDo you wish to proceed?"
                                     L"\nP.S. Undocked repair cost twice as much and will paralyze your ship for 10 "
                                     L"seconds");
    EXPECT_EQ(SentTypes(), std::vector<uint8_t>{111});

    Dock();
    // Makes the item added last whole again. One damaged item is left, so the texts use its name
    // instead of a count, and docked the price falls back to 600.
    ship->Items().back()->m_durability = 100;
    boxes.answers = {kMessageBoxAnsweredYes};
    general.RepairPlayerShip(true);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1], (std::pair<std::wstring, std::wstring>{
                                  L"Repairing Shield using Credits",
                                  L"Repairing Shield will cost 600 credits.\nDo you wish to proceed?"}));
}

TEST_F(GeneralPropManagerTest, TheMissionListShowsEachEntryByStatusAndTypeAndAsksForALoneCompletedMission)
{
    // A complete list whose last entry ends before its flags, then one short of its count.
    WireBytes full;
    // The count comes first; it matches the four entries here, whereas the shorter list below
    // announces three and brings two.
    full.I16(4);
    Mission(full, 11, 0, "Ore Run", "Dock Chief", 1);
    // The one completed mission of this list, so the manager asks for it by itself.
    Mission(full, 12, 1, "Clear the Lane", "Kell", 2);
    // Flags of 2 add "(Inactive)" to the name and turn the whole row grey.
    Mission(full, 13, 2, "Salvage", "Ilo", 3, {2});
    // A status outside the known ones is shown as "(invalid)", and the missing flags are tolerated
    // at the end of the list.
    Mission(full, 14, 7, "Odd", "", 9, {});
    Receive(kMissionList, full);
    // Rows carry their position as data, not the mission id, and show the second text before the
    // name.
    EXPECT_EQ(missions.last, (std::vector<std::wstring>{
                                 L"0: Available Dock Chief Ore Run",
                                 L"1: Complete#FF5BFF5B Kell#FF5BFF5B Clear the Lane#FF5BFF5B",
                                 L"2: In Progress#FF5A5A5A Ilo#FF5A5A5A Salvage (Inactive)#FF5A5A5A",
                                 L"3: (invalid)#FF5A5A5A #FF5A5A5A Odd#FF5A5A5A",
                             }));
    EXPECT_EQ(recorder.Last("button_contact_enabled"), L"true");
    // The automatic request ends in 687, while a mission contacted by the player goes out with
    // 175.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{62, WireBytes().I16(12).I16(687)}}));
    ClearSent();

    LogCapture log;
    WireBytes shortList;
    shortList.I16(3);
    Mission(shortList, 21, 1, "A", "x", 0);
    Mission(shortList, 22, 1, "B", "y", 0);
    Receive(kMissionList, shortList);
    // The shortfall is logged, but the two entries that did arrive still replace the list and are
    // shown.
    EXPECT_EQ(log.Containing("SCMmissionlist corrupt.").size(), 1u);
    EXPECT_EQ(missions.last, (std::vector<std::wstring>{L"0: Complete#FF9B9B9B x#FF9B9B9B A#FF9B9B9B",
                                                        L"1: Complete#FF9B9B9B y#FF9B9B9B B#FF9B9B9B"}));
    EXPECT_TRUE(Sent().empty()) << "two complete missions: no request of its own";

    // With the locked byte: a locked entry is grey whatever it is, and still asked for when it is the lone
    // completed one. An entry cut before its locked byte fails the message and keeps the list shown.
    ServerFeaturesHigh = GeneralPropManager::kMissionLockedFeature;
    WireBytes locked;
    locked.I16(2);
    // Completed and of type 2, which gave a coloured row before; the second tail byte locks it, so
    // the row is grey and reads "Locked".
    Mission(locked, 31, 1, "Crown", "Vault", 2, {0, 1});
    Mission(locked, 32, 0, "Open", "Gate", 4, {0, 0});
    Receive(kMissionList, locked);
    EXPECT_EQ(missions.last, (std::vector<std::wstring>{L"0: Locked#FF5A5A5A Vault#FF5A5A5A Crown#FF5A5A5A",
                                                        L"1: Available#FFFF3737 Gate#FFFF3737 Open#FFFF3737"}));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{62, WireBytes().I16(31).I16(687)}}));
    ClearSent();
    // The count is kept because comparing rows alone could not show whether the cut message
    // emitted the same list again.
    const int shown = missions.emitted;
    WireBytes cut;
    cut.I16(1);
    // The tail has the flags but no locked byte, which the feature bit set above makes a required
    // part.
    Mission(cut, 41, 0, "Cut", "", 0, {0});
    Receive(kMissionList, cut);
    EXPECT_EQ(missions.emitted, shown);
    // The stored missions are checked too, as a failed message must leave both the table and the
    // list behind it alone.
    ASSERT_EQ(general.StationMissions().size(), 2u);
    EXPECT_EQ(general.StationMissions()[0].missionId, 31);
}

TEST_F(GeneralPropManagerTest, AMissionIsContactedBySelectionOrDoubleClickWithinTheList)
{
    // Before any selection Contact opens the first mission; nothing listed, nothing sent.
    ASSERT_TRUE(slots.Fire("OnContactAgent"));
    EXPECT_TRUE(Sent().empty());
    WireBytes list;
    list.I16(3);
    Mission(list, 11, 0, "A", "", 0);
    Mission(list, 12, 2, "B", "", 0);
    Mission(list, 13, 0, "C", "", 0);
    Receive(kMissionList, list);
    // Nothing has been selected yet, so this contacts the first row, mission 11.
    ASSERT_TRUE(slots.Fire("OnContactAgent"));
    ASSERT_TRUE(slots.Text("OnItemchangedMissionList", L"1"));
    // View and Contact act on the same selection: row 1 is mission 12.
    ASSERT_TRUE(slots.Fire("OnViewMission"));
    ASSERT_TRUE(slots.Text("OnDblclkMission", L"2"));
    // Sends mission 12 again, since the double click on row 2 contacted 13 without moving the
    // selection.
    ASSERT_TRUE(slots.Fire("OnContactAgent"));
    ASSERT_TRUE(slots.Text("OnDblclkMission", L"x"));
    // This is 2 to the power of 32; cut to 32 bits it would become row 0 and contact mission 11,
    // so it has to be refused instead.
    ASSERT_TRUE(slots.Text("OnDblclkMission", L"4294967296"));
    // One past the last row of three; the selection is taken, but the Contact that follows sends
    // nothing.
    ASSERT_TRUE(slots.Text("OnItemchangedMissionList", L"3"));
    ASSERT_TRUE(slots.Fire("OnContactAgent"));
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{62, WireBytes().I16(11).I16(175)},
                                                   {62, WireBytes().I16(12).I16(175)},
                                                   {62, WireBytes().I16(13).I16(175)},
                                                   {62, WireBytes().I16(12).I16(175)},
                                                   {62, WireBytes().I16(11).I16(175)}}))
        << "a data text without a number is row 0; a row past the list (or past 32 bits) sends nothing";

    // Clearing (on docking) empties the table and disables Contact.
    ClearSent();
    general.ClearStationMissions();
    EXPECT_TRUE(missions.last.empty());
    EXPECT_EQ(recorder.Last("button_contact_enabled"), L"false");
    // Row 0 existed a moment ago; after the clearing even a fresh selection of it must not reach
    // the old mission.
    ASSERT_TRUE(slots.Text("OnItemchangedMissionList", L"0"));
    ASSERT_TRUE(slots.Fire("OnContactAgent"));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GeneralPropManagerTest, TheEmperorsStateAndThePalaceRankingsSetThePictureAndText)
{
    const struct
    {
        // The number also names the picture, so state 7, which has no text, still loads dom7.png.
        int8_t state;
        std::wstring text;
    } states[] = {
        {0, L"The universe has not reached a level of civilzation necessary for an emperor to rule."},
        {1, L"The universe has achieved a sufficient level of civilization to support an emperor."},
        {2, L"Rex on team Crowns has declared himself emperor of the universe. His palace rests in galaxy Alpha."},
        {3, L"The Emperor Rex has proved his dominance. He must now attend his coronation on Earth."},
        {4, L"Rex has been crowned emperor of the universe. Kneel before him!"},
        {7, L""},
    };
    for (const auto& test : states)
    {
        // The order on the wire is state, emperor, galaxy, team and a number; the sentence for
        // state 2 uses all three names.
        Receive(kDomState, WireBytes().I8(test.state).Str("Rex").Str("Alpha").Str("Crowns").I32(5));
        EXPECT_EQ(recorder.Last("image_bmdom_load"),
                  L"UI/Images/Station/dom/dom" + std::to_wstring(test.state) + L".png");
        EXPECT_EQ(recorder.Last("static_domstatus_text"), test.text);
    }
    // Leaves state 3 behind, so that opening the page at the end can be seen to bring back
    // dom3.png after the rankings changed it.
    Receive(kDomState, WireBytes().I8(3).Str("Rex").Str("Alpha").Str("Crowns").I32(5));

    // The older rankings layout: holder and held byte pick the picture and text.
    const struct
    {
        // An empty holder gives picture 2. A named one gives 3 when the held byte is 0 and 4 when
        // it is not, as the 9 shows.
        std::string holder;
        uint8_t held;
        int picture;
        std::wstring text;
    } holders[] = {
        {"", 1, 2, L"Midas controls the Imperial Palace and dares anybody to challenge his influence for the throne."},
        {"Iron Crowns", 0, 3,
         L"The Anatolians have become weary of the rule of Iron Crowns. Gain influence to usurp the Palace from them "
         L"or they may try to continue their reign."},
        {"Iron Crowns", 9, 4, L"Iron Crowns have won control of the Imperial Palace."},
    };
    for (const auto& test : holders)
    {
        // The trailing zero is the count of ranking rows, so the table must be empty in all three
        // cases.
        Receive(kInfluenceRankings, WireBytes().Str(test.holder).U8(test.held).U64(0));
        EXPECT_EQ(recorder.Last("image_bmdom_load"), L"UI/Images/Station/dom/dom" + std::to_wstring(test.picture) + L".png");
        EXPECT_EQ(recorder.Last("static_domstatus_text"), test.text);
        EXPECT_TRUE(rankings.last.empty());
    }
    Receive(kInfluenceRankings,
                   WireBytes().Str("").U8(0).U64(2).Str("Iron Crowns").I32(1234567).I32(1).Str("Solo").I32(12).I32(11));
    // Each row is sent as name, influence and place, and shown with the place first. The place 11
    // becomes "11th", not "11st".
    EXPECT_EQ(rankings.last, (std::vector<std::wstring>{L"0: 1st Iron Crowns 1,234,567", L"1: 11th Solo 12"}));

    // The newer layout carries its picture number and text.
    ServerFeaturesLow = 0x80000;
    // Here the first byte is the picture number itself and the text is shown as sent, with no
    // holder to choose them by.
    Receive(kInfluenceRankings, WireBytes().U8(200).Str("The palace is sealed.").U64(1).Str("A").I32(3).I32(2));
    EXPECT_EQ(recorder.Last("image_bmdom_load"), L"UI/Images/Station/dom/dom200.png");
    EXPECT_EQ(recorder.Last("static_domstatus_text"), L"The palace is sealed.");
    EXPECT_EQ(rankings.last, std::vector<std::wstring>{L"0: 2nd A 3"});

    // Opening the page shows the emperor's state again and empties the rankings until the next message.
    ASSERT_TRUE(slots.Fire("OnInitGeneralProp"));
    EXPECT_EQ(recorder.Last("image_bmdom_load"), L"UI/Images/Station/dom/dom3.png");
    EXPECT_EQ(recorder.Last("static_domstatus_text"),
              L"The Emperor Rex has proved his dominance. He must now attend his coronation on Earth.");
    // The row for "A" is gone, as the rankings are not kept for a reopened page the way the
    // emperor's state is.
    EXPECT_TRUE(rankings.last.empty());
}

TEST_F(GeneralPropManagerTest, OpeningThePageRefillsTheHeldMissionsAndAsksAgainForALoneCompletedOne)
{
    WireBytes list;
    list.I16(2);
    Mission(list, 11, 1, "Done", "", 1);
    Mission(list, 12, 0, "Next", "", 1);
    Receive(kMissionList, list);
    // The list's arrival already asked for mission 11, so that request is dropped to make the one
    // from opening the page visible.
    ClearSent();
    recorder.Clear();
    ASSERT_TRUE(slots.Fire("OnInitGeneralProp"));
    // Opening first clears the table, which disables Contact, and then refills it from the
    // missions held, which enables it again.
    EXPECT_EQ(recorder.Values("button_contact_enabled"), (std::vector<std::wstring>{L"false", L"true"}));
    EXPECT_EQ(missions.last.size(), 2u);
    // The request is repeated on each opening shown here, even though the same mission was asked
    // for when the list came in.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{62, WireBytes().I16(11).I16(687)}}));
}

} // namespace
