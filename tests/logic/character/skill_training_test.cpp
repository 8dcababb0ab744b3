// The station's skill training window with its untraining offer, and the neural replacement window.
#include "logic/character/neural_replacement_manager.h"
#include "logic/character/skillz_manager.h"

#include "core/fast_random.h"
#include "core/process_values.h"
#include "game/game_status.h"
#include "model/items/skill_sets.h"
#include "model/items/skill_table.h"
#include "services/message_box.h"
#include "support/fake_character_host.h"
#include "support/packet_capture.h"
#include "support/window_manager_harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace
{

// (type, payload) of a client message.
using Sent = std::pair<int, std::vector<uint8_t>>;

// The process-wide player values these windows read, kept and given back.
struct SavedPlayer
{
    SavedPlayer()
    {
        // The member initialisers below have copied the old values before this body runs, so
        // clearing the map loses nothing.
        skillLevels.clear();
        GameClock = 50'000;
    }
    ~SavedPlayer()
    {
        PlayerCharacterLevel = level;
        PlayerCredits = credits;
        PlayerSkillPoints = points;
        skillLevels = skills;
        dockedBaseId = base;
        GameClock = clock;
    }
    // Each member copies its global at construction, and the destructor writes all six back, so a
    // test may change them freely.
    double level = PlayerCharacterLevel;
    int64_t credits = PlayerCredits;
    int32_t points = PlayerSkillPoints;
    std::map<int16_t, int16_t> skills = skillLevels;
    int32_t base = dockedBaseId;
    int64_t clock = GameClock;
};

// Keeps the skill table's rows as "data|name|next|max|yours" texts.
struct TableProbe : qvgui::SlotHolder
{
    void OnRows(qvgui::QVGUITable::RowList& rows)
    {
        // Each emission replaces the previous one, so an empty list means either that the latest
        // table had no rows or that none was sent yet.
        last.clear();
        for (const auto& row : rows)
        {
            // The row's data comes first, then each cell behind a "|". A blank cell therefore
            // shows as two bars in a row, as in "0|Mining||5|5".
            std::wstring text = row.userData.c_str();
            for (const auto& cell : row.cells)
                text += std::wstring(L"|") + cell.text.c_str();
            last.push_back(text);
        }
    }
    std::vector<std::wstring> last;
};

// Shared ground for both windows. It installs its own LogicManager as the current one, captures
// the packets sent, scripts the message box answers and records the sounds the host was asked to
// play. Derived fixtures add the manager under test and register it.
class DoctorTest : public testing::Test
{
protected:
    // The address of logic is usable here because logic is declared before previousLogic and is
    // already built.
    DoctorTest() : previousLogic(LogicManager::SetLogicManager(&logic)) {}
    ~DoctorTest() override { LogicManager::SetLogicManager(previousLogic); }

    // Splits each captured packet into its type, the byte at index 2, and the payload from index 3
    // on. The capture is emptied afterwards, so each call returns only what was sent since the one
    // before.
    std::vector<Sent> TakeSent()
    {
        std::vector<Sent> sent;
        for (const auto& packet : capture.Packets())
            sent.push_back({packet[2], std::vector<uint8_t>(packet.begin() + 3, packet.end())});
        capture.Clear();
        return sent;
    }

    // Declared first so that it is destroyed last: the player values are given back after all the
    // other members are gone.
    SavedPlayer saved;
    LogicManager logic;
    LogicManager* previousLogic;
    PacketCapture capture;
    ScriptedMessageBoxes boxes;
    FakeCharacterHost host;
    qvgui::BindingRegistry registry;
};

class SkillTrainingTest : public DoctorTest
{
protected:
    SkillTrainingTest()
    {
        logic.RegisterHandler(SkillzManager::kName, &manager);
        // The skill set of the test: the player's set name is empty without settings.
        SkillSet set;
        // A skill's id is its index in these parallel lists, so each must hold as many entries as
        // count says.
        set.count = 4;
        set.names = {"Mining", "Deep Mining", "Trade", "Laser Mastery"};
        set.descriptions = {"Mines ore.", "Mines deeper.", "Sells better.", "Lasers hit harder."};
        set.maxLevels = {5, 4, 3, 5};
        // Holds the id of the skill needed first, with -1 for none. Only Deep Mining (1) needs
        // one, which is Mining (0).
        set.requiredSkills = {-1, 0, -1, -1};
        SkillSets[""] = set;
        savedExclusions = SkillTable[1].exclusions;
        // The pair is a skill id and a level: {2, 3} on skill 1 becomes "Cannot have 3 or higher
        // in Trade".
        SkillTable[1].exclusions = {{2, 3}};
        auto* rows = dynamic_cast<sigslot::signal1<qvgui::QVGUITable::RowList&>*>(
            registry.FindSignal({SkillzManager::kName, std::string(SkillzManager::kTableValue)}));
        EXPECT_NE(rows, nullptr);
        // EXPECT_NE does not leave the constructor on failure, so the pointer still needs its own
        // check before use.
        if (rows != nullptr)
            rows->connect(&table, &TableProbe::OnRows);
    }
    ~SkillTrainingTest() override
    {
        // SkillTable outlives the fixture, so the changed row has to be put back for later tests.
        SkillTable[1].exclusions = savedExclusions;
        SkillSets.erase("");
    }

    // Writes straight into the manager's map, so nothing reaches the table until the manager
    // rebuilds it. The stored order is count, next level, item, cost, highest level, which differs
    // from the order of the parameters.
    void Offer(int16_t id, int16_t next, int32_t highest, int64_t cost = 0, std::string item = {}, int16_t count = 0)
    {
        manager.stationSkills[id] = {count, next, std::move(item), cost, highest};
    }

    std::vector<std::pair<int32_t, int32_t>> savedExclusions;
    SkillzManager manager{registry, host};
    RecordingHolder values{registry, SkillzManager::kName, SkillzManager::Window().ValueNames()};
    SlotDriver driver{registry, manager};
    TableProbe table;
};

TEST_F(SkillTrainingTest, TheStationsSkillsAreListedSearchedDescribedAndAcquired)
{
    EXPECT_TRUE(values.Unbound().empty());
    // Before the window is set up nothing is asked of the server.
    EXPECT_TRUE(driver.Fire("OnAcquire"));
    manager.SetSkillPointText();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(values.Log().empty());

    // Four different bytes make the byte order visible: the id goes out lowest byte first, as 4,
    // 3, 2, 1.
    dockedBaseId = 0x01020304;
    PlayerSkillPoints = 12;
    Offer(9, 1, 1); // left over from another station
    EXPECT_TRUE(driver.Fire("OnInitSkillz"));
    EXPECT_THAT(TakeSent(), ElementsAre(Sent{54, {4, 3, 2, 1}}));
    EXPECT_EQ(values.Last("static_skillpoints_text"), L"12");
    EXPECT_EQ(values.Last("image_load"), L"UI/Images/Backgrounds/Neuro Training 0.png");
    // The offer added before the set-up is gone, so opening the window drops the skills of the
    // station before.
    EXPECT_TRUE(table.last.empty());

    skillLevels = {{0, 5}, {2, 1}};
    // Mining is already at its highest level, 5. The offered level 6 lies above that, so the
    // "next" column stays blank.
    Offer(0, 6, 5);
    Offer(1, 1, 4, 1'234'567, "Drill Bit", 2);
    Offer(2, 2, 3);
    manager.UpdateSkillzTable();
    // Deep Mining has no entry in skillLevels, and its own-level column shows a single space
    // rather than 0.
    EXPECT_THAT(table.last, ElementsAre(L"0|Mining||5|5", L"1|Deep Mining|1|4| ", L"2|Trade|2|3|1"));
    // Both spellings find "Mining" and "Deep Mining", so the search ignores case and matches
    // anywhere in the name.
    for (const wchar_t* search : {L"MIN", L"min"})
    {
        EXPECT_TRUE(driver.Text("SkillzSearchChanged", search));
        EXPECT_THAT(table.last, ElementsAre(L"0|Mining||5|5", L"1|Deep Mining|1|4| "));
    }
    EXPECT_TRUE(driver.Text("SkillzSearchChanged", L""));
    EXPECT_EQ(table.last.size(), 3u);

    // Acquire before any choice asks for skill 0.
    EXPECT_TRUE(driver.Fire("OnAcquire"));
    // Message 55 carries the skill id as two bytes, lowest first.
    EXPECT_THAT(TakeSent(), ElementsAre(Sent{55, {0, 0}}));

    // The text is put together from several sources: the skill set's description and required
    // skill, the offer's item, count and cost, and the exclusions of the skill table.
    EXPECT_TRUE(driver.Text("UpdateSkillDescriptionWindow", L"1"));
    EXPECT_EQ(values.Last("static_skilldesc_text"),
              L"Mines deeper. Needed item: Drill Bit x 2, Costs: 1,234,567 credits\n Requires Mining\n Cannot have 3 "
              L"or higher in Trade");
    // Trade has no item, cost, required skill or exclusion, so each optional part is left out.
    EXPECT_TRUE(driver.Text("UpdateSkillDescriptionWindow", L"2"));
    EXPECT_EQ(values.Last("static_skilldesc_text"), L"Sells better.");
    // Sends the skill whose description was opened last, here 2.
    EXPECT_TRUE(driver.Fire("OnAcquire"));
    // The id has to fit 16 signed bits. 99999 is held at 32767, which is 0x7fff and goes out as
    // 0xff, 0x7f.
    EXPECT_TRUE(driver.Text("OnDblclkSkillList", L"99999"));
    // Text without a number counts as 0 and is still sent.
    EXPECT_TRUE(driver.Text("OnDblclkSkillList", L"abc"));
    EXPECT_THAT(TakeSent(), ElementsAre(Sent{55, {2, 0}}, Sent{55, {0xff, 0x7f}}, Sent{55, {0, 0}}));
}

TEST_F(SkillTrainingTest, TheBackdropFlashesForFiveSecondsAfterATrainedSkill)
{
    manager.Start2Writhe();
    EXPECT_TRUE(host.sounds.empty()); // the window is not set up
    EXPECT_TRUE(driver.Fire("OnInitSkillz"));
    manager.Start2Writhe();
    manager.Start2Writhe(); // the same game-clock millisecond
    EXPECT_THAT(host.sounds, ElementsAre("neuro/screams.wav", "neuro/slurps.wav"));

    // The clock stands still between the start of the flashing and this line, so elapsed times
    // count from the start.
    const int64_t start = GameClock;
    // At 5000 a picture is still emitted and it is the plain one. The silence begins at 5001,
    // checked after the loop.
    const std::pair<int64_t, bool> steps[] = {{0, true},    {99, true},   {150, false}, {410, true},
                                              {500, false}, {720, true},  {4800, true}, {5000, false}};
    for (const auto& [elapsed, lit] : steps)
    {
        // Last would otherwise return the picture of the step before if this one emitted nothing.
        values.Clear();
        GameClock = start + elapsed;
        manager.CheckTraining();
        EXPECT_EQ(values.Last("image_load"), lit ? SkillzManager::kLitBackdrop : SkillzManager::kBackdrop)
            << elapsed;
    }
    values.Clear();
    GameClock = start + 5001;
    manager.CheckTraining();
    GameClock = start + 5100;
    manager.CheckTraining();
    EXPECT_TRUE(values.Log().empty()); // stopped
}

TEST_F(SkillTrainingTest, TheUntrainingPriceGrowsWithTheLevelUpToItsCap)
{
    // The level is cut to a whole number and multiplied by a third of a million: 1 gives 333,333
    // and 3.9 counts as 3, giving 1,000,000. Level 1500 just reaches 500,000,000, and 2000 stays
    // there.
    const std::pair<double, const wchar_t*> prices[] = {
        {1.0, L"Cost: 333,333 credits"},        {3.9, L"Cost: 1,000,000 credits"},
        {1500.0, L"Cost: 500,000,000 credits"}, {2000.0, L"Cost: 500,000,000 credits"},
    };
    for (const auto& [level, text] : prices)
    {
        PlayerCharacterLevel = level;
        EXPECT_TRUE(driver.Fire("InitUntraining"));
        EXPECT_EQ(values.Last("static_cost_text"), text) << level;
    }
    EXPECT_EQ(values.Last("button_untrain_visible"), L"true");
    // The type buttons and the cost line stay hidden until the first press of the untrain button.
    EXPECT_EQ(values.Last("button_resettypes_visible"), L"false");
    EXPECT_EQ(values.Last("static_cost_visible"), L"false");
}

TEST_F(SkillTrainingTest, UntrainingAsksTwiceAndResetsOnlyOnYesWithTheCredits)
{
    // Level 3 costs exactly 1,000,000, the credits set below, so the later Yes tests the case
    // where both are equal.
    PlayerCharacterLevel = 3;
    PlayerCredits = 1'000'000;
    // The ending text depends on a random roll, so a fixed seed keeps the run repeatable.
    FastRandomSeed(7);
    EXPECT_TRUE(driver.Fire("InitUntraining"));
    EXPECT_TRUE(driver.Text("OnUntraining", L""));
    EXPECT_EQ(manager.UntrainingStep(), 1);
    EXPECT_TRUE(boxes.shown.empty()); // the first press only explains
    EXPECT_EQ(values.Last("button_resettypes_visible"), L"true");
    EXPECT_EQ(values.Last("static_cost_visible"), L"true");

    // No and a box closed without a button leave everything as it was.
    boxes.answers = {kMessageBoxAnsweredNo, kMessageBoxClosedWithoutAnswer};
    // Emptied so that the empty log below proves that a refusal changes nothing on screen.
    values.Clear();
    // The argument picks the question: 2 asks about the control skills, while 7 gets the general
    // wording.
    EXPECT_TRUE(driver.Text("OnUntraining", L"2"));
    EXPECT_TRUE(driver.Text("OnUntraining", L"7"));
    EXPECT_TRUE(values.Log().empty());
    EXPECT_EQ(manager.UntrainingStep(), 1);
    EXPECT_THAT(boxes.shown,
                ElementsAre(std::pair<std::wstring, std::wstring>{
                                L"", L"Ok, this is it, are you really, really sure about resetting all your control "
                                     L"skills?"},
                            std::pair<std::wstring, std::wstring>{
                                L"", L"Ok, this is it, are you really, really sure about this?"}));
    EXPECT_TRUE(TakeSent().empty());

    // Yes with credits equal to the price: type 7 is sent as the plain reset, 0.
    boxes.answers = {kMessageBoxAnsweredYes};
    EXPECT_TRUE(driver.Text("OnUntraining", L"7"));
    EXPECT_THAT(TakeSent(), ElementsAre(Sent{67, {0}}));
    EXPECT_EQ(manager.UntrainingStep(), 2);
    EXPECT_THAT(host.sounds, ElementsAre("neuro/invertedscreams.wav"));
    // Finding the text at position 0 is a prefix test. Only the opening is compared because the
    // rest varies with the roll.
    EXPECT_EQ(values.Last("static_untrain_text").rfind(L"As the cover close, you can already feel", 0), 0u);
    EXPECT_EQ(values.Last("button_untrain_visible"), L"false");
    EXPECT_EQ(values.Last("button_resettypes_visible"), L"false");
    EXPECT_TRUE(driver.Text("OnUntraining", L"1")); // done: nothing more
    // The count stays at the two refused boxes and the accepted one, so a press after step 2 asks
    // nothing.
    EXPECT_EQ(boxes.shown.size(), 3u);

    // Too few credits: the doctor sends the player away, nothing is sent and the step stays.
    PlayerCredits = 999'999;
    // Starts over from the finished step 2. The price is still 1,000,000, one credit more than the
    // player has.
    EXPECT_TRUE(driver.Fire("InitUntraining"));
    EXPECT_TRUE(driver.Text("OnUntraining", L""));
    boxes.answers = {kMessageBoxAnsweredYes};
    values.Clear();
    EXPECT_TRUE(driver.Text("OnUntraining", L"1"));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(manager.UntrainingStep(), 1);
    EXPECT_EQ(values.Last("static_untrain_text").rfind(L"You were just starting to relax", 0), 0u);
    EXPECT_EQ(values.Last("static_cost_visible"), L"false");
    EXPECT_EQ(values.Last("button_untrain_visible"), L"false");
    EXPECT_EQ(values.Last("button_resettypes_visible"), L"false");
}

TEST_F(SkillTrainingTest, TheEndingFollowsTheSeededRandomRoll)
{
    // Twice the highest possible price, so the player can pay in each round whatever the level is.
    PlayerCredits = 1'000'000'000;
    int withForms = 0, withVertigo = 0, plain = 0;
    FastRandomSeed(11);
    for (int attempt = 0; attempt < 60; ++attempt)
    {
        EXPECT_TRUE(driver.Fire("InitUntraining"));
        // The first press only explains and opens no box, so the single answer set below belongs
        // to the second press.
        EXPECT_TRUE(driver.Text("OnUntraining", L""));
        boxes.answers = {kMessageBoxAnsweredYes};
        EXPECT_TRUE(driver.Text("OnUntraining", L"1"));
        const std::wstring text = values.Last("static_untrain_text");
        // The checks run in order, so a text holding both phrases would count as this ending only.
        if (text.find(L"weren't you right handed before?") != std::wstring::npos)
            ++withForms;
        else if (text.find(L"attack of vertigo") != std::wstring::npos)
            ++withVertigo;
        else
            ++plain;
    }
    // The same seed gives the same endings; each of the three occurs.
    EXPECT_GT(withForms, 0);
    EXPECT_GT(withVertigo, 0);
    // With 60 rounds in all, the plain ending has to come up at least 31 times.
    EXPECT_GT(plain, withForms + withVertigo);
}

class NeuralReplacementTest : public DoctorTest
{
protected:
    // The manager is a member and is fully built before this body runs, so its address can be
    // registered here.
    NeuralReplacementTest() { logic.RegisterHandler(NeuralReplacementManager::kName, &manager); }

    NeuralReplacementManager manager{registry, host};
    RecordingHolder values{registry, NeuralReplacementManager::kName, NeuralReplacementManager::Window().ValueNames()};
    SlotDriver driver{registry, manager};
};

TEST_F(NeuralReplacementTest, ThePriceIsAMillionCreditsALevelUpToItsCap)
{
    EXPECT_TRUE(values.Unbound().empty());
    // The fraction of a level is dropped, so 12.5 costs 12,000,000, and 600 is held at
    // 500,000,000. The cap works upwards only: level -2 gives -2,000,000. Unlike the untraining
    // price, the digits are not grouped.
    const std::pair<double, const wchar_t*> prices[] = {
        {1.0, L"Cost: 1000000$"}, {12.5, L"Cost: 12000000$"}, {600.0, L"Cost: 500000000$"}, {-2.0, L"Cost: -2000000$"}};
    for (const auto& [level, text] : prices)
    {
        PlayerCharacterLevel = level;
        EXPECT_TRUE(driver.Fire("OnSetActive"));
        EXPECT_EQ(values.Last("static_total_text"), text) << level;
    }
    EXPECT_EQ(values.Last("button_ok_visible"), L"true");
    EXPECT_EQ(values.Last("static_docstory_visible"), L"true");
}

TEST_F(NeuralReplacementTest, TheOperationIsAskedOnceMoreAndPaidForBeforeTheResetIsSent)
{
    // Level 12 costs exactly the 12,000,000 credits set below, so having just the price must be
    // enough.
    PlayerCharacterLevel = 12;
    PlayerCredits = 12'000'000;
    EXPECT_TRUE(driver.Fire("OnSetActive"));
    EXPECT_TRUE(driver.Text("OnUntrain", L"300"));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(manager.Step(), 1);
    EXPECT_EQ(values.Last("static_docstory_text").rfind(L"The doctor leads you to the operation theatre", 0), 0u);

    // One answer for each of the next three presses. Only the last may send the reset, and the
    // first two leave the step at 1.
    boxes.answers = {kMessageBoxAnsweredNo, kMessageBoxClosedWithoutAnswer, kMessageBoxAnsweredYes};
    EXPECT_TRUE(driver.Text("OnUntrain", L"300"));
    EXPECT_TRUE(driver.Text("OnUntrain", L"300"));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(manager.Step(), 1);
    EXPECT_TRUE(driver.Text("OnUntrain", L"300"));
    // The type travels as a single byte, so 300 goes out as 300 - 256 = 44.
    EXPECT_THAT(TakeSent(), ElementsAre(Sent{67, {44}}));
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown.back().second, L"Ok, this is it, are you really, really sure about this?");
    EXPECT_THAT(host.sounds, ElementsAre("neuro/invertedscreams.wav"));
    EXPECT_EQ(manager.Step(), 2);
    EXPECT_EQ(values.Last("button_ok_visible"), L"false");
    // The step is 2 by now, and a further press opens no box.
    EXPECT_TRUE(driver.Text("OnUntrain", L""));
    EXPECT_EQ(boxes.shown.size(), 3u);

    // Activating the tab again starts over; too few credits send nothing.
    PlayerCredits = 11'999'999;
    EXPECT_TRUE(driver.Fire("OnSetActive"));
    // Brings the step back to 1 without a box, so the Yes set next answers the question of the
    // second press.
    EXPECT_TRUE(driver.Text("OnUntrain", L""));
    boxes.answers = {kMessageBoxAnsweredYes};
    EXPECT_TRUE(driver.Text("OnUntrain", L""));
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(manager.Step(), 1);
    EXPECT_EQ(values.Last("static_docstory_text").rfind(L"You were just starting to relax", 0), 0u);
}

} // namespace
