// The station's Construction page: the blueprint, project and status payloads with their cuts, the two
// tables with the search and the burst rebuild, the clicks and their tooltip items, the double-click's
// count prompt and the orders' bytes, the speed bonus and the blueprint description, and the reset.
#include "logic/station/construction_manager.h"

#include "managers/generic_entry_manager.h"
#include "messages/message_catalogue.h"
#include "model/items/dummy_items.h"
#include "model/items/item.h"
#include "net/bufio.h"
#include "net/dispatcher.h"

#include "support/log_capture.h"
#include "support/scoped_task_manager.h"
#include "support/thrown_text.h"

#include "station_test_fixture.h"
#include "table_rows_probe.h"

#include <set>

namespace
{

// Stands in for the window side of the page. The tooltip calls are kept as text in one list, so a
// test can compare both their order and their item ids, as in "hide" followed by "show -1".
class FakeConstructionHost final : public ConstructionHost
{
public:
    bool StationWindowBuilt() override { return stationBuilt; }
    bool ShowTooltip(int32_t itemId) override
    {
        // The id goes into the text, so a tooltip for the wrong item fails the comparison just as
        // a missing call does. The result is true whatever the id.
        calls.push_back("show " + std::to_string(itemId));
        return true;
    }
    void HideTooltip() override { calls.push_back("hide"); }
    void ReleaseTooltip() override { calls.push_back("release"); }

    bool stationBuilt = true;
    std::vector<std::string> calls;
};

// Records each text prompt as one line, caption|text|slot|lines|width, so a single comparison
// covers every argument but the target, which is kept apart as a pointer.
struct Prompts final : managers::GenericEntryManager
{
    void OpenEntry(const std::wstring& caption, const std::wstring& text, ILogicHandler* target,
                   const std::string& slot, int32_t lines, int32_t width) override
    {
        opened.push_back(caption + L"|" + text + L"|" + std::wstring(slot.begin(), slot.end()) + L"|" +
                         std::to_wstring(lines) + L"|" + std::to_wstring(width));
        this->target = target;
    }
    // Records nothing, so a manager that asked through this prompt would leave the list empty and
    // the double-click test would fail.
    void OpenQuantityEntry(const std::wstring&, const std::wstring&, ILogicHandler*, const std::string&,
                           const std::wstring&, int64_t, int64_t) override
    {
    }
    std::vector<std::wstring> opened;
    ILogicHandler* target = nullptr;
};

// A table that reports the selection the manager clears as a new selection, as the widget does.
struct EchoingTable : qvgui::SlotHolder
{
    EchoingTable(qvgui::BindingRegistry& registry, SlotDriver& slots, const char* value, const char* clickSlot)
        : slots(slots), clickSlot(clickSlot)
    {
        // Connects to the manager's own select value. The manager's "-1" then comes back through
        // the click slot while the manager is still inside the click that sent it, so its handler
        // has to stand being re-entered.
        if (auto* signal = dynamic_cast<bound::TextValue*>(registry.FindSignal({ConstructionManager::kName, value})))
            signal->connect(this, &EchoingTable::OnSelect);
    }
    void OnSelect(const irr::core::stringw& data) { slots.Text(clickSlot, std::wstring(data.c_str())); }
    SlotDriver& slots;
    std::string clickSlot;
};

constexpr uint8_t kBlueprintMessage = 37;
constexpr uint8_t kConstructionMessage = 35;
constexpr uint8_t kStatusMessage = 36;

// A blueprint's fields after the skipped one, without the quality tier.
WireBytes Blueprint(int16_t id, const std::string& name, int16_t tech = 2, int32_t usesLeft = 0,
                    int16_t product = 300)
{
    // Fixed values keep the expected texts short: metal 500, 40 man-hours, and zero for the
    // workforce and the initial cost. The order is id, product, name, metal, tech, man-hours,
    // workforce, initial cost, uses left.
    WireBytes bytes;
    bytes.I16(id).I16(product).Str(name).I64(500).I16(tech).I64(40).I32(0).I64(0).I32(usesLeft);
    return bytes;
}

// Progress is a fraction of 1, not a percentage: 0.4567 is listed as 45.
WireBytes Project(int16_t id, const std::string& name, uint8_t paused, double progress, int32_t number)
{
    WireBytes bytes;
    bytes.I16(id).Str(name).U8(paused).F64(progress).I32(number);
    return bytes;
}

// The field order matters to the tests that count unread bytes: 2 for the id, 1 for done, 1 for
// paused and 8 for progress, 12 in all.
WireBytes Status(int16_t id, uint8_t done, uint8_t paused, double progress)
{
    WireBytes bytes;
    bytes.I16(id).U8(done).U8(paused).F64(progress);
    return bytes;
}

// The message as the server sends it: the unused leading field, then the fields.
std::vector<uint8_t> Message(const std::vector<uint8_t>& fields)
{
    // Needed only for what goes through DispatchPacket. The fixture's Read hands the fields
    // straight to a reader method, so it must be given them without this prefix.
    std::vector<uint8_t> bytes = WireBytes().U32(0);
    bytes.insert(bytes.end(), fields.begin(), fields.end());
    return bytes;
}

class ConstructionManagerTest : public StationTest
{
protected:
    ConstructionManagerTest()
    {
        InstallServerMessages();
        logic.RegisterHandler(ConstructionManager::kName, &construction);
        logic.RegisterHandler(managers::GenericEntryManager::kName, &prompts);
        blueprints.plain = projects.plain = 0xFFB7F9FF;
        // A probe that failed to attach would keep an empty row list, and the checks for empty
        // tables would then pass for no reason; hence the expectation here.
        EXPECT_TRUE(blueprints.Listen(registry, ConstructionManager::kName, ConstructionManager::kBlueprintRowsValue));
        EXPECT_TRUE(projects.Listen(registry, ConstructionManager::kName, ConstructionManager::kProjectRowsValue));
    }
    // The destructor body runs before the members are destroyed, so the manager is taken out while
    // it still exists.
    ~ConstructionManagerTest() override { logic.UnregisterHandler(ConstructionManager::kName, &construction); }

    // Calls one reader directly, without the dispatcher. The buffer ends exactly where the vector
    // does, so a shortened vector acts as a message cut at that byte. Tests that check how much
    // was left unread build their own buffer instead.
    void Read(void (ConstructionManager::*read)(BufIn&), const std::vector<uint8_t>& fields)
    {
        BufIn in(fields.data(), static_cast<uint32_t>(fields.size()));
        (construction.*read)(in);
    }
    // The projects 3 (running, 45 %), 5 (paused) and 9 (no name).
    void ThreeProjects()
    {
        // The fractions are chosen to tell truncation from rounding: 45.67 must show as 45 and
        // 99.9 as 99, never as a finished 100.
        Read(&ConstructionManager::ReadConstruction, Project(3, "Hull Yard", 0, 0.4567, 12));
        Read(&ConstructionManager::ReadConstruction, Project(5, "Ore Silo", 1, 0.999, 2));
        Read(&ConstructionManager::ReadConstruction, Project(9, "", 0, 0.5, 1));
    }

    FakeConstructionHost host;
    Prompts prompts;
    ConstructionManager construction{registry, host};
    RecordingHolder recorder{registry, ConstructionManager::kName, ConstructionManager::Window().ValueNames()};
    SlotDriver slots{registry, construction};
    TableRowsProbe blueprints;
    TableRowsProbe projects;
};

TEST_F(ConstructionManagerTest, BlueprintsAreReadWithTheirOptionalTierAndCutsStoreNothing)
{
    EXPECT_TRUE(recorder.Unbound().empty());
    // A complete record without the trailing tier byte. Each field has a different value, so two
    // fields read in the wrong order would show.
    std::vector<uint8_t> full = WireBytes().I16(12).I16(300).Str("Ore Silo").I64(1500).I16(4).I64(80).I32(6).I64(
                                    250000).I32(3);
    std::vector<uint8_t> tiered = full;
    tiered.push_back(5);
    // Goes through the dispatcher once, so the message number and the skipped leading field are
    // tested too; the later reads call the method directly.
    DispatchPacket(kBlueprintMessage, Message(tiered));
    const BlueprintInfo& read = construction.Blueprints().at(12);
    EXPECT_EQ(read.productType, 300);
    EXPECT_EQ(read.name, "Ore Silo");
    EXPECT_EQ(read.metal, 1500);
    EXPECT_EQ(read.tech, 4);
    EXPECT_EQ(read.manhours, 80);
    EXPECT_EQ(read.maxWorkforce, 6);
    EXPECT_EQ(read.initialCost, 250000);
    EXPECT_EQ(read.usesLeft, 3);
    EXPECT_EQ(read.qualityTier, 5);
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{14, WireBytes().I16(300)}})) << "the product's description";

    // Without the last byte the tier is 8; a second record replaces the first and forgets its description.
    construction.ShowBlueprintDescription("", 12, "");
    // Makes sure there is a description to lose; otherwise the emptiness checked after the second
    // read would prove nothing.
    ASSERT_FALSE(construction.Blueprints().at(12).description.empty());
    Read(&ConstructionManager::ReadBlueprint, full);
    EXPECT_EQ(construction.Blueprints().at(12).qualityTier, 8);
    EXPECT_TRUE(construction.Blueprints().at(12).description.empty());

    // Every cut: inside the name the text is not terminated, elsewhere the message is short; nothing stored.
    const std::vector<uint8_t> other = Blueprint(77, "Ore Silo");
    // The id and the product take two bytes each, so the name starts at 4. With its eight
    // characters it ends at 12, where the terminator stands. Cuts of 4 to 12 bytes therefore lack
    // the terminator, and from 13 on the name is whole and a later number is short.
    const size_t nameStart = 4;
    const size_t nameEnd = nameStart + std::string("Ore Silo").size();
    // Stops one byte before the full size, because the whole record without a tier is valid and
    // would be stored.
    for (size_t length = 0; length < other.size(); ++length)
    {
        const std::vector<uint8_t> cut(other.begin(), other.begin() + static_cast<long>(length));
        const std::string expected =
            length >= nameStart && length <= nameEnd ? "String not terminated!" : "Message too short!";
        EXPECT_EQ(ThrownText([&] { Read(&ConstructionManager::ReadBlueprint, cut); }), expected) << length;
    }
    // One check after the loop covers every cut, since a single partial store under id 77 would
    // still be there.
    EXPECT_EQ(construction.Blueprints().count(77), 0u);
}

TEST_F(ConstructionManagerTest, ProjectsAndTheirStatusesKeepRemoveOrPassOver)
{
    LogCapture log;
    DispatchPacket(kConstructionMessage, Message(Project(3, "Hull Yard", 0, 0.25, 12)));
    // The nameless project is logged but kept, which is why two projects are counted below. The
    // table leaves it out later.
    Read(&ConstructionManager::ReadConstruction, Project(9, "", 0, 0.5, 1));
    EXPECT_EQ(log.Containing("SOMETHING not right with new construction ::280").size(), 1u);
    ASSERT_EQ(construction.Constructions().size(), 2u);
    EXPECT_EQ(construction.Constructions().at(3).number, 12);

    // A status of a project the page does not hold reads its id only.
    const std::vector<uint8_t> unknown = Status(7, 1, 0, 1.0);
    BufIn in(unknown.data(), static_cast<uint32_t>(unknown.size()));
    construction.ReadConstructionStatus(in);
    // Ten of the twelve bytes stay unread: the reader gives up as soon as the id is not found.
    EXPECT_EQ(in.Remaining(), unknown.size() - 2);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Construction not found: 7."});
    // A nameless project reads the done byte and stops.
    const std::vector<uint8_t> nameless = Status(9, 0, 1, 0.75);
    BufIn namelessIn(nameless.data(), static_cast<uint32_t>(nameless.size()));
    construction.ReadConstructionStatus(namelessIn);
    // Nine bytes stay unread, so the paused flag and the progress of 0.75 are not taken over for a
    // nameless project.
    EXPECT_EQ(namelessIn.Remaining(), nameless.size() - 3);

    // Paused and progress change; done, or exactly 1.0, removes.
    DispatchPacket(kStatusMessage, Message(Status(3, 0, 1, 0.5)));
    EXPECT_EQ(construction.Constructions().at(3).paused, 1);
    EXPECT_EQ(construction.Constructions().at(3).progress, 0.5);
    // The done byte is 0 here, so it is the progress of exactly 1.0 that removes the project.
    DispatchPacket(kStatusMessage, Message(Status(3, 0, 0, 1.0)));
    EXPECT_EQ(construction.Constructions().count(3), 0u);
    Read(&ConstructionManager::ReadConstruction, Project(4, "Dock", 0, 0.1, 1));
    // The opposite case: progress is only 0.2 and the done byte alone removes the project.
    Read(&ConstructionManager::ReadConstructionStatus, Status(4, 1, 0, 0.2));
    EXPECT_EQ(construction.Constructions().count(4), 0u);

    // Cuts of a project: short, or the name not terminated.
    const std::vector<uint8_t> project = Project(6, "Yard", 0, 0.5, 3);
    for (size_t length = 0; length < project.size(); ++length)
    {
        const std::vector<uint8_t> cut(project.begin(), project.begin() + static_cast<long>(length));
        // The id takes bytes 0 and 1 and "Yard" bytes 2 to 5, with the terminator at 6. A cut of 2
        // to 6 bytes therefore ends inside the string, and from 7 on a number is short.
        const std::string expected = length >= 2 && length <= 6 ? "String not terminated!" : "Message too short!";
        EXPECT_EQ(ThrownText([&] { Read(&ConstructionManager::ReadConstruction, cut); }), expected) << length;
    }
    EXPECT_EQ(construction.Constructions().count(6), 0u);
}

TEST_F(ConstructionManagerTest, TheTablesShowTheirRowsFilteredByTheSearchAndRebuildOncePerBurst)
{
    // Read in the order 12, -3, 40 but listed by signed id, so the negative one comes first. Zero
    // uses left is shown as "-".
    Read(&ConstructionManager::ReadBlueprint, Blueprint(12, "Ore Silo", 4, 0));
    Read(&ConstructionManager::ReadBlueprint, Blueprint(-3, "Refinery Core", 7, 3));
    Read(&ConstructionManager::ReadBlueprint, Blueprint(40, "Hangar", 1, 1));
    EXPECT_EQ(blueprints.last, (std::vector<std::wstring>{L"-3: 7 Refinery Core 3", L"12: 4 Ore Silo -",
                                                          L"40: 1 Hangar 1"}))
        << "without the task pool each message rebuilds at once";
    EXPECT_EQ(recorder.Last("table_blueprints_text"), L"rowOrdersReorder");

    // Searched in upper case on both sides; the same text in another case does not rebuild.
    const int before = blueprints.emitted;
    ASSERT_TRUE(slots.Text("BlueprintsSearchChanged", L"ore"));
    // "ore" also matches inside "Refinery Core", so the search looks anywhere in the name and not
    // just at its start. "Hangar" drops out.
    EXPECT_EQ(blueprints.last, (std::vector<std::wstring>{L"-3: 7 Refinery Core 3", L"12: 4 Ore Silo -"}));
    ASSERT_TRUE(slots.Text("BlueprintsSearchChanged", L"ORE"));
    // Counted from before the first search: "ore" rebuilt the table once and "ORE" added nothing.
    EXPECT_EQ(blueprints.emitted, before + 1);
    ASSERT_TRUE(slots.Text("BlueprintsSearchChanged", L""));
    EXPECT_EQ(blueprints.last.size(), 3u);

    // Projects: number, name, state, whole percent; a nameless one is not listed; the selected is marked.
    ThreeProjects();
    EXPECT_EQ(projects.last, (std::vector<std::wstring>{L"3: 12 Hull Yard in progress 45", L"5: 2 Ore Silo paused 99"}));
    ASSERT_TRUE(slots.Text("OnClickConstruction", L"5"));
    // Project 5 is paused, so the button offers to resume it.
    EXPECT_EQ(recorder.Last("button_pause_text"), L"Resume");
    // Called by hand to get rows built after the click, as the mark on the selected project is set
    // while the rows are built.
    construction.UpdateProjectsList();
    EXPECT_EQ(projects.last[1], L"5*: 2 Ore Silo paused 99");
    EXPECT_EQ(recorder.Last("table_constructprojects_text"), L"rowOrdersReorder");

    // With the task pool: twenty blueprints within 50 ms give one rebuild 100 ms after the first.
    GenericTaskManager pool(0);
    // From here on rebuilds are put off through the pool, and they run only when the test moves
    // the clock and runs the main-thread tasks.
    ScopedActiveTaskManager active(pool);
    const int burstStart = blueprints.emitted;
    for (int16_t i = 0; i < 20; ++i)
    {
        Read(&ConstructionManager::ReadBlueprint, Blueprint(static_cast<int16_t>(100 + i), "Part"));
        // The first ten rounds move the clock 5 ms each, 50 ms in all; the other ten arrive at the
        // same moment. The pool runs in every round, so a rebuild that came due early would be
        // counted.
        GameClock += i < 10 ? 5 : 0;
        pool.RunMainThreadTasks(50);
    }
    // 50 + 100 - 51 = 99 ms after the first message, one short of the delay. The next millisecond
    // brings the rebuild, so later messages in the burst do not push it back.
    GameClock += ConstructionManager::kRebuildDelayMs - 51;
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(blueprints.emitted, burstStart);
    GameClock += 1;
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(blueprints.emitted, burstStart + 1);
    // The three blueprints from the start plus the twenty of the burst, whose ids 100 to 119
    // replace none of them.
    EXPECT_EQ(blueprints.last.size(), 23u);
    // The next message waits 100 ms again.
    Read(&ConstructionManager::ReadConstructionStatus, Status(3, 0, 0, 0.5));
    pool.RunMainThreadTasks(50);
    // Taken after the pool has run once with the clock standing still, so the one rebuild counted
    // below comes from the delay having passed.
    const int projectsBefore = projects.emitted;
    GameClock += ConstructionManager::kRebuildDelayMs;
    pool.RunMainThreadTasks(50);
    EXPECT_EQ(projects.emitted, projectsBefore + 1);
    EXPECT_EQ(projects.last[0], L"3: 12 Hull Yard in progress 50");
}

TEST_F(ConstructionManagerTest, ClicksSelectInOneTableAtATimeAndShowTheirDisplayItems)
{
    Read(&ConstructionManager::ReadBlueprint, Blueprint(12, "Ore Silo", 4));
    ThreeProjects();
    // Both tables echo, so clearing either selection sends a "-1" back into the manager's click
    // slot for that table.
    EchoingTable projectTable(registry, slots, "table_constructprojects_select", "OnClickConstruction");
    EchoingTable blueprintTable(registry, slots, "table_blueprints_select", "OnClickConstructBlueprints");
    // Reading the blueprint has already sent a request for its product's description; it is
    // dropped so that only what the clicks send is compared.
    ClearSent();

    // A project: its display item below the blueprint's, its description asked for once.
    ASSERT_TRUE(slots.Text("OnClickConstruction", L"3"));
    EXPECT_EQ(recorder.Last("button_pause_text"), L"Pause");
    ASSERT_TRUE(slots.Text("OnClickConstruction", L"3"));
    // Two clicks, one request: the second click finds the display item already made and does not
    // ask again.
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{118, WireBytes().U32(3)}}));
    const Item* projectItem = construction.ShownItem();
    ASSERT_NE(projectItem, nullptr);
    // The id is copied because the item is removed when the project ends, and the last lookup
    // still needs it.
    const int32_t projectItemId = projectItem->m_itemId;
    const std::string shownProject = "show " + std::to_string(projectItemId);
    EXPECT_EQ(projectItem->m_name, "Hull Yard");
    EXPECT_EQ(projectItem->m_kind, 5);
    EXPECT_EQ(projectItem->m_typeId, 49);
    // Compares pointers: the item shown and the one registered must be the same object, or a later
    // description would reach only one of them.
    EXPECT_EQ(DummyItems::Instance().Find(projectItemId).get(), projectItem);
    construction.SetConstructionItemDescription(3, "Hull plates");
    EXPECT_EQ(construction.FindConstructionItem(3)->m_statsText, "Hull plates");
    ClearSent();

    // A blueprint clears the project's selection; the table's echo of "-1" is not a click.
    recorder.Clear();
    ASSERT_TRUE(slots.Text("OnClickConstructBlueprints", L"12"));
    EXPECT_EQ(recorder.Values("table_constructprojects_select"), std::vector<std::wstring>{L"-1"});
    // The echoed "-1" re-enters the project's click slot here. If it were handled as a click, a
    // button text would be recorded.
    EXPECT_EQ(recorder.Values("button_pause_text"), std::vector<std::wstring>{});
    EXPECT_EQ(construction.SelectedConstruction(), -1);
    EXPECT_EQ(construction.ShownBlueprint(), 12);
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{{72, WireBytes().U16(12)}})) << "no description yet";
    ASSERT_NE(construction.ShownItem(), nullptr);
    EXPECT_EQ(construction.ShownItem()->m_itemId, -1);
    // Only the tech line can be shown before the description arrives.
    EXPECT_EQ(construction.ShownItem()->m_statsText, "Tech:4\n");
    // The description arrives for the blueprint shown: the tooltip shows it and it is not asked again.
    construction.ShowBlueprintDescription("Ore: 5\n", 12, "");
    // The tech line, then metal, the materials as the server sent them, and the man-hours.
    // Workforce, initial cost and uses left are zero and have no lines.
    EXPECT_EQ(construction.ShownItem()->m_statsText,
              "Tech:4\nInitial Materials:\r\nMetal: 500\r\nOre: 5\nManhours: 40");
    ClearSent();
    ASSERT_TRUE(slots.Text("OnClickConstructBlueprints", L"12"));
    EXPECT_TRUE(Sent().empty());

    // Back to the project: the blueprint table's selection goes, the kept item shows again.
    recorder.Clear();
    ASSERT_TRUE(slots.Text("OnClickConstruction", L"3"));
    EXPECT_EQ(recorder.Values("table_blueprints_select"), std::vector<std::wstring>{L"-1"});
    EXPECT_EQ(construction.ShownBlueprint(), -1);
    EXPECT_EQ(construction.ShownItem(), projectItem);
    EXPECT_TRUE(Sent().empty());
    // In order: two project clicks; the blueprint click, which hides the project's tooltip and
    // shows item -1; the arriving description; the second blueprint click; then the return, which
    // hides and shows the project again. Setting the project's description added no call.
    EXPECT_EQ(host.calls, (std::vector<std::string>{shownProject, shownProject, "hide", "show -1", "show -1",
                                                    "show -1", "hide", shownProject}));

    // The project ends while shown: the selection and the display item go.
    Read(&ConstructionManager::ReadConstructionStatus, Status(3, 1, 0, 0.9));
    EXPECT_EQ(construction.SelectedConstruction(), -1);
    EXPECT_EQ(construction.ShownItem(), nullptr);
    EXPECT_EQ(DummyItems::Instance().Find(projectItemId), nullptr);

    // Without the station window nothing is shown or asked for.
    host.stationBuilt = false;
    // Emptied first, as the earlier part of the test has filled the list. The click itself is
    // still accepted by its slot.
    host.calls.clear();
    ClearSent();
    ASSERT_TRUE(slots.Text("OnClickConstruction", L"5"));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ConstructionManagerTest, ADoubleClickAsksHowManyAndTheOrdersCarryTheirIds)
{
    Read(&ConstructionManager::ReadBlueprint, Blueprint(12, "Ore Silo"));
    Read(&ConstructionManager::ReadBlueprint, Blueprint(13, "Hangar"));
    ClearSent();
    ASSERT_TRUE(slots.Text("OnDblclkConstructBlueprints", L"12"));
    // 900 ms after the first prompt, so the double-click on 13 is taken but opens nothing.
    GameClock += 900;
    ASSERT_TRUE(slots.Text("OnDblclkConstructBlueprints", L"13"));
    EXPECT_EQ(prompts.opened, std::vector<std::wstring>{L"How many to build?|1|ConstructBlueprint|1|270"});
    // The prompt answers to the manager itself, through the slot named in its text,
    // ConstructBlueprint.
    EXPECT_EQ(prompts.target, &construction);
    // Now 1000 ms after the prompt that opened but only 100 ms after the ignored double-click.
    // That it opens shows that ignored ones do not restart the wait.
    GameClock += 100;
    ASSERT_TRUE(slots.Text("OnDblclkConstructBlueprints", L"13"));
    EXPECT_EQ(prompts.opened.size(), 2u) << "1000 ms after the last one that opened";
    GameClock -= 5000;
    ASSERT_TRUE(slots.Text("OnDblclkConstructBlueprints", L"12"));
    EXPECT_EQ(prompts.opened.size(), 2u) << "a clock that went back is too early";

    // Pause and cancel carry the selected project; asking for the page's data drops the selection.
    Read(&ConstructionManager::ReadConstruction, Project(5, "Ore Silo", 1, 0.5, 2));
    ASSERT_TRUE(slots.Text("OnClickConstruction", L"5"));
    ClearSent();
    ASSERT_TRUE(slots.Fire("OnPause"));
    // Fired between pause and cancel on purpose: pause still carries project 5, while cancel,
    // coming after the selection was dropped, carries -1.
    ASSERT_TRUE(slots.Fire("RequestConstructionInfo"));
    ASSERT_TRUE(slots.Fire("OnCancel"));
    // All orders share message 33 and differ in the code: 0 builds, 1 cancels, 2 pauses or
    // resumes. The count is 0 for those that do not build.
    const auto order = [](uint16_t code, int32_t id, int32_t count)
    { return StationMessage{33, WireBytes().U32(kBaseId).U16(code).I32(id).I32(count)}; };
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{order(2, 5, 0), {32, WireBytes().U32(kBaseId)}, order(1, -1, 0)}));
}

// The count as typed: letters alone give 0, digits then letters the digits; the client checks none.
TEST_F(ConstructionManagerTest, TheBuildOrderCarriesTheTypedCount)
{
    Read(&ConstructionManager::ReadBlueprint, Blueprint(12, "Ore Silo"));
    ASSERT_TRUE(slots.Text("OnDblclkConstructBlueprints", L"12"));
    ClearSent();
    // One double-click serves all four counts: the chosen blueprint 12 is kept after an order, so
    // each one carries it again.
    for (const wchar_t* typed : {L"3", L"7 silos", L"many", L"-2"})
        ASSERT_TRUE(slots.Text("ConstructBlueprint", typed));
    ASSERT_TRUE(slots.Fire("OnPause"));
    const auto order = [](uint16_t code, int32_t id, int32_t count)
    { return StationMessage{33, WireBytes().U32(kBaseId).U16(code).I32(id).I32(count)}; };
    EXPECT_EQ(Sent(), (std::vector<StationMessage>{order(0, 12, 3), order(0, 12, 7), order(0, 12, 0), order(0, 12, -2),
                                                   order(2, -1, 0)}))
        << "pause with no project selected carries -1";
}

TEST_F(ConstructionManagerTest, TheSpeedBonusSignFollowsItsNumberAndTheDescriptionSkipsZeros)
{
    // The bonus is 1 / factor - 1 in percent: 0.8 gives 1.25 and so +25, 2.0 gives 0.5 and so -50.
    // A factor of 1 counts as +0. Zero and negative factors have no such reading and hide the
    // line.
    const struct
    {
        double factor;
        std::wstring text;
    } bonuses[] = {{0.8, L"Construction Speed Bonus: +25%"}, {0.5, L"Construction Speed Bonus: +100%"},
                   {1.0, L"Construction Speed Bonus: +0%"},  {2.0, L"Construction Speed Bonus: -50%"},
                   {0.0, L""},                               {-0.5, L""}};
    for (const auto& bonus : bonuses)
    {
        recorder.Clear();
        construction.ReadBonusConstructionSpeed(bonus.factor);
        // Compares the whole log, so the text must come before the visibility and each must be
        // sent exactly once, even when the line is hidden.
        EXPECT_EQ(recorder.Log(), (std::vector<EmittedValue>{{"static_bonus_text", bonus.text},
                                                             {"static_bonus_visible", bonus.text.empty() ? L"false" : L"true"}}))
            << bonus.factor;
    }

    BlueprintInfo plain;
    plain.metal = 500;
    plain.manhours = 40;
    // A prefix of two characters is joined on directly, while the three characters of "abc" below
    // are followed by a blank line. The two cases mark both sides of that limit.
    EXPECT_EQ(ConstructionManager::BlueprintDescription(plain, "Ore: 5\n", "ab"),
              "abInitial Materials:\r\nMetal: 500\r\nOre: 5\nManhours: 40");
    BlueprintInfo full = plain;
    full.maxWorkforce = 6;
    full.initialCost = 900;
    full.usesLeft = 2;
    // With every number set, each gets its line. The man-hours end in a line break only here,
    // where the uses left follow them.
    EXPECT_EQ(ConstructionManager::BlueprintDescription(full, "", "abc"),
              "abc\n\nInitial Materials:\r\nMetal: 500\r\nMaximum workforce: 6\r\nInitial Cost: 900\r\n"
              "Manhours: 40\r\nUses Left: 2\r\n");
    // A description for a blueprint not held makes its entry.
    construction.ShowBlueprintDescription("", 44, "");
    EXPECT_EQ(construction.Blueprints().count(44), 1u);
}

TEST_F(ConstructionManagerTest, ProjectItemsShareNoIdWithTheBlueprintOrTheRollPreviews)
{
    // The test keeps its own pointers, so it can later check that the same objects are still
    // registered, not just that something is found under their ids.
    std::vector<std::shared_ptr<Item>> rollPreviews;
    for (int32_t roll = 0; roll < display_item_ids::kRollPreviews; ++roll)
    {
        rollPreviews.push_back(std::make_shared<Item>());
        rollPreviews.back()->m_itemId = display_item_ids::RollPreview(roll);
        DummyItems::Instance().Insert(rollPreviews.back());
    }
    std::set<int32_t> ids;
    // Ids around 1000, a negative one and zero, to catch a mapping from project to item id that
    // runs into another range or folds two projects together.
    for (int32_t project : {998, 999, 1000, -3, 0})
    {
        Read(&ConstructionManager::ReadConstruction, Project(project, "Dock", 0, 0.5, 1));
        ASSERT_TRUE(slots.Text("OnClickConstruction", std::to_wstring(project).c_str()));
        ASSERT_NE(construction.ShownItem(), nullptr) << project;
        const int32_t id = construction.ShownItem()->m_itemId;
        EXPECT_LT(id, display_item_ids::RollPreview(display_item_ids::kRollPreviews - 1)) << project;
        // The insertion reports false for an id already in the set, so two projects sharing a
        // display item id fail here.
        EXPECT_TRUE(ids.insert(id).second) << project;
    }
    // A project item registered under a preview's id would have taken its place, and the pointer
    // would differ.
    for (int32_t roll = 0; roll < display_item_ids::kRollPreviews; ++roll)
        EXPECT_EQ(DummyItems::Instance().Find(display_item_ids::RollPreview(roll)), rollPreviews[roll]) << roll;
    construction.ResetConstruction();
    // The item store is a single shared instance, so the previews added by hand are taken out
    // again before the next test uses it.
    for (int32_t roll = 0; roll < display_item_ids::kRollPreviews; ++roll)
        DummyItems::Instance().Remove(display_item_ids::RollPreview(roll));
}

TEST_F(ConstructionManagerTest, LeavingThePageReleasesTheTooltipAndEmptiesEverything)
{
    Read(&ConstructionManager::ReadBlueprint, Blueprint(12, "Ore Silo"));
    ThreeProjects();
    ASSERT_TRUE(slots.Text("OnClickConstruction", L"3"));
    // Copied before the reset, after which there is no shown item to ask.
    const int32_t projectItemId = construction.ShownItem()->m_itemId;
    construction.ReadBonusConstructionSpeed(0.8);
    // Cleared after the bonus was shown, so the values checked below can only have been sent by
    // the reset.
    recorder.Clear();
    host.calls.clear();
    construction.ResetConstruction();
    // A release and no hide: leaving the page gives the tooltip up altogether instead of just
    // concealing it.
    EXPECT_EQ(host.calls, std::vector<std::string>{"release"});
    // The probes hold the last rows sent, so empty lists mean the reset also sent empty tables and
    // did not only clear its own data.
    EXPECT_TRUE(blueprints.last.empty());
    EXPECT_TRUE(projects.last.empty());
    EXPECT_TRUE(construction.Blueprints().empty());
    EXPECT_TRUE(construction.Constructions().empty());
    EXPECT_EQ(construction.ShownItem(), nullptr);
    EXPECT_EQ(DummyItems::Instance().Find(projectItemId), nullptr);
    EXPECT_EQ(recorder.Last("static_bonus_text"), L"");
    EXPECT_EQ(recorder.Last("static_bonus_visible"), L"false");

    // The undock message resets the page as well.
    Read(&ConstructionManager::ReadBlueprint, Blueprint(12, "Ore Silo"));
    // The blueprint was read again just before, as the first reset had left nothing to clear. This
    // payload is the ship's id alone, without the leading field that Message adds.
    DispatchPacket(19, std::vector<uint8_t>(WireBytes().I32(kShipId)));
    EXPECT_TRUE(construction.Blueprints().empty());
}

} // namespace
