/*
 * Tests the dialog layout kept in an XML file, the events on which the logic manager applies and
 * saves it, and the choice of the client's folders. A layout goes out through Save and comes back
 * through Load, which reports failure by its result. The folder test hands in its own lookup of
 * environment variables, so the real environment plays no part.
 */
#include "services/client_folders.h"
#include "services/window_layout_file.h"
#include "services/logic_manager.h"

#include "support/killed_at_file_step.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

TEST(DialogLayout, KeepsRectanglesChatHeightAndPinnedTabsThroughItsFile)
{
    TempFolder folder;
    DialogLayout saved;
    saved.dialogs["inventoryDialog"] = {10, 20, 310, 420};
    saved.dialogs["spaceChat"] = {0, 500, 400, 700};
    saved.chatHeight = 180;
    // The second tab holds a vertical bar, a space and a letter outside ASCII, so neither a
    // separator nor the encoding may damage a name.
    saved.pinnedChatTabs = {L"Event", L"Team|Alpha \u00e9"};
    ASSERT_TRUE(saved.Save(folder.File("dialogs.xml")));

    DialogLayout loaded;
    ASSERT_TRUE(loaded.Load(folder.File("dialogs.xml")));
    EXPECT_EQ(loaded.dialogs, saved.dialogs);
    EXPECT_EQ(loaded.chatHeight, 180);
    EXPECT_EQ(loaded.pinnedChatTabs, saved.pinnedChatTabs);
}

TEST(DialogLayout, AClientKilledWhileSavingLeavesTheOldFileOrTheNewOneWhole)
{
    TempFolder folder;
    const std::string path = folder.File("dialogs.xml");
    DialogLayout layout;
    layout.chatHeight = 300;
    ASSERT_TRUE(layout.Save(path));
    // Each round starts from what the previous one left on disk, which layout mirrors.
    for (FileReplaceStep step : kFileReplaceSteps)
    {
        DialogLayout next = layout;
        // The height differs by one from the stored one, so the loaded value tells which file
        // survived: 300 is the old one and 301 the new one.
        next.chatHeight = layout.chatHeight + 1;
        ASSERT_TRUE(RunKilledAtFileStep(step, [&] { next.Save(path); }));
        // The rename is the moment the new file takes the old one's place, so from there on the
        // new height is expected.
        if (step == FileReplaceStep::Renamed)
            layout = next;
        DialogLayout onDisk;
        // Loading has to succeed after every step, which rules out a half-written file under the
        // final name.
        ASSERT_TRUE(onDisk.Load(path)) << "killed at step " << static_cast<int>(step);
        EXPECT_EQ(onDisk.chatHeight, layout.chatHeight) << "killed at step " << static_cast<int>(step);
    }
}

TEST(DialogLayout, BadFilesLeaveTheLayoutAndBadEntriesAreSkipped)
{
    TempFolder folder;
    DialogLayout layout;
    layout.dialogs["kept"] = {1, 2, 3, 4};
    EXPECT_FALSE(layout.Load(folder.File("missing.xml")));
    // Well-formed XML with another root element is refused just like the cut-off file below.
    std::ofstream(folder.File("other.xml")) << "<settings/>";
    EXPECT_FALSE(layout.Load(folder.File("other.xml")));
    std::ofstream(folder.File("broken.xml")) << "<dialogs><dialog";
    EXPECT_FALSE(layout.Load(folder.File("broken.xml")));
    // A failed load changes nothing, so the entry made before the three attempts is still there.
    EXPECT_EQ(layout.dialogs.size(), 1u);

    std::ofstream(folder.File("mixed.xml"))
        << R"(<dialogs chatHeight="30"><dialog name="good" x1="0" y1="0" x2="5" y2="6"/>)"
        << R"(<dialog name="reversed" x1="9" y1="0" x2="5" y2="6"/><dialog x1="0" y1="0" x2="5" y2="6"/>)"
        << R"(<dialog name="partial" x1="0"/></dialogs>)";
    ASSERT_TRUE(layout.Load(folder.File("mixed.xml")));
    // A successful load replaces the dialogs, so "kept" is gone. Of the four entries only "good"
    // remains: one has x1 = 9 beyond x2 = 5, one has no name and one lacks coordinates.
    EXPECT_EQ(layout.dialogs, (std::map<std::string, DialogRect>{{"good", {0, 0, 5, 6}}}));
    EXPECT_EQ(layout.chatHeight, DialogLayout::kMinimumChatHeight) << "the chat keeps its minimum height";
}

TEST(DialogLayout, TheLogicManagerAppliesOnEvents2And3AndSavesOn4And5)
{
    LogicManager logic;
    std::string done;
    logic.SetDialogLayoutActions([&](LogicManager&) { done += "a"; }, [&](LogicManager&) { done += "s"; });
    for (int32_t event = 0; event <= 5; ++event)
        logic.BroadcastEvent(event);
    // Events 2 and 3 each add an "a", 4 and 5 each add an "s", and 0 and 1 add nothing.
    EXPECT_EQ(done, "aass");

    logic.GetDialogLayout().dialogs["mapDialog"] = {5, 6, 7, 8};
    EXPECT_EQ(logic.GetStoredDialogRect("mapDialog"), (DialogRect{5, 6, 7, 8}));
    // An unknown name gives a rectangle that says it is not stored, so callers test IsStored
    // before using it.
    EXPECT_FALSE(logic.GetStoredDialogRect("unknown").IsStored());
}

TEST(ClientFolders, FollowTheUsersXdgFolders)
{
    // Static, so that the lambda below can reach it without a capture.
    static std::map<std::string, const char*> variables;
    auto lookUp = [](const char* name) -> const char*
    {
        auto found = variables.find(name);
        return found != variables.end() ? found->second : nullptr;
    };
    variables = {{"HOME", "/home/pilot"}};
    ClientFolders folders = ChooseClientFolders("/opt/quorvane/data", lookUp);
    // The data root gains a slash at its end. The second call passes "data/", which already has
    // one and stays as it is.
    EXPECT_EQ(folders.dataRoot, "/opt/quorvane/data/");
    EXPECT_EQ(folders.settings, "/home/pilot/.config/quorvane/");
    EXPECT_EQ(folders.config, "/home/pilot/.config/quorvane/config/");
    EXPECT_EQ(folders.cache, "/home/pilot/.cache/quorvane/");

    // XDG_CONFIG_HOME ends in a slash here, and the expected path shows that it is not doubled.
    variables = {{"HOME", "/home/pilot"}, {"XDG_CONFIG_HOME", "/tmp/cfg/"}, {"XDG_CACHE_HOME", "relative"}};
    folders = ChooseClientFolders("data/", lookUp);
    EXPECT_EQ(folders.dataRoot, "data/");
    EXPECT_EQ(folders.config, "/tmp/cfg/quorvane/config/");
    EXPECT_EQ(folders.cache, "/home/pilot/.cache/quorvane/") << "a relative XDG folder is ignored";
}
