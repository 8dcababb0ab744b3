/*
 * Checks the ignore list in memory, in its XML file and through the chat commands. Each test works
 * on a file of its own in a temporary folder, which the fixture hands to the chat before the test
 * body starts. Tests write a file, load it, change the list and then look at both the names and
 * the raw text, since a list that reads correctly can still have been saved into the wrong
 * section.
 */
#include "chat_fixture.h"

#include "support/temp_folder.h"

namespace
{

// Keeps the list's own order, so the tests check the order of the names as well as their presence.
std::vector<std::wstring> Names(const chat::Chat& chat)
{
    return {chat.Ignored().begin(), chat.Ignored().end()};
}

class IgnoreListTest : public ChatTest
{
protected:
    IgnoreListTest() { chat_->SetIgnoreFile(file_); }
    // Must stay declared before file_, whose initializer asks this folder for a path.
    TempFolder folder_;
    const std::string file_ = folder_.File("ignore_list.xml");
};

} // namespace

TEST_F(IgnoreListTest, ACharacterReadsItsOwnSectionAndTheSharedOneButWritesOnlyItsOwn)
{
    // "Me" is the current character, "*" is the section shared by all characters, and "Other" must
    // survive a save although its names are not loaded.
    WriteFile(file_, "<ignore_list>"
                     "<character name=\"Other\"><ignored_player name=\"Kept\"/></character>"
                     "<character name=\"Me\"><ignored_player name=\"Alice\"/></character>"
                     "<character name=\"*\"><ignored_player name=\"Bob\"/></character>"
                     "</ignore_list>");
    const std::string before = ReadFile(file_);
    ASSERT_TRUE(chat_->LoadIgnoreList());
    EXPECT_EQ(Names(*chat_), (std::vector<std::wstring>{L"Alice", L"Bob"}));
    EXPECT_EQ(ReadFile(file_), before) << "loading an unchanged list writes nothing";

    // The command saves the list by itself, with no call to SaveIgnoreList here.
    EXPECT_EQ(Run(L"/ignore Carl\u0141"), 0);
    const std::string saved = ReadFile(file_);
    EXPECT_NE(saved.find("<character name=\"Other\">"), std::string::npos);
    EXPECT_NE(saved.find("Kept"), std::string::npos);
    EXPECT_NE(saved.find("Carl\xC5\x81"), std::string::npos) << "names are kept in UTF-8";
    // Equal first and last positions mean the name does not occur twice, so it was not copied into
    // the section of "Me". The reload below confirms that it is still there.
    EXPECT_EQ(saved.find("Bob"), saved.rfind("Bob")) << "the shared name stays only in its own section";

    chat_->LoadIgnoreList();
    EXPECT_EQ(Names(*chat_), (std::vector<std::wstring>{L"Alice", L"Bob", L"Carl\u0141"}));
}

TEST_F(IgnoreListTest, ANewFileGetsOneRootAndOneSectionAndRepeatedNamesAreWrittenOnce)
{
    // False here means there was no file to read. The list still works in memory, and the save
    // below creates the file.
    ASSERT_FALSE(chat_->LoadIgnoreList());
    EXPECT_TRUE(chat_->AddIgnored(L"Zed"));
    ASSERT_TRUE(chat_->SaveIgnoreList());
    EXPECT_NE(ReadFile(file_).find("<ignore_list>"), std::string::npos);
    EXPECT_NE(ReadFile(file_).find("<character name=\"Me\">"), std::string::npos);

    WriteFile(file_, "<ignore_list><character name=\"Me\"><ignored_player name=\"Zed\"/>"
                     "<ignored_player name=\"ZED\"/></character></ignore_list>");
    // The first spelling is kept. Dropping the duplicate changes the list, so this load also
    // rewrites the file, unlike the unchanged list in the test above.
    ASSERT_TRUE(chat_->LoadIgnoreList());
    EXPECT_EQ(Names(*chat_), std::vector<std::wstring>{L"Zed"});
    EXPECT_EQ(ReadFile(file_).find("ZED"), std::string::npos);
}

TEST_F(IgnoreListTest, AMalformedFileLoadsEmptyAndIsLeftAloneUntilThePlayerChangesTheList)
{
    // Neither element is closed, so the load fails as a whole and no partial list is taken.
    WriteFile(file_, "<ignore_list><character name=\"Me\">");
    EXPECT_FALSE(chat_->LoadIgnoreList());
    EXPECT_TRUE(chat_->Ignored().empty());
    EXPECT_EQ(ReadFile(file_), "<ignore_list><character name=\"Me\">");
}

TEST_F(IgnoreListTest, TheCommandsKeepOneEntryPerNameWithoutCase)
{
    // The replies repeat the name as typed, while the list shows it as stored: "bob" is refused,
    // "- Bob" is listed, and "BOB" removes that entry.
    Run(L"/ignore Bob");
    Run(L"/ignore bob");
    Run(L"/list");
    Run(L"/unignore BOB");
    Run(L"/unignore Bob");
    Run(L"/list");
    const uint32_t grey = chat::kInfoGrey;
    EXPECT_EQ(Lines(), (std::vector<ShownLine>{{"", grey, L"Bob added to your ignore list."},
                                               {"", grey, L"bob is already in your ignore list."},
                                               {"", grey, L"You are ignoring 1 player(s):"},
                                               {"", grey, L"    - Bob"},
                                               {"", grey, L"BOB removed from your ignore list."},
                                               {"", grey, L"Bob is not in your ignore list."},
                                               {"", grey, L"You are not currently ignoring any players."}}));
}

TEST_F(IgnoreListTest, BeforeACharacterIsChosenTheListIsNotChangedNorWritten)
{
    // With no character name there is no section to save under, so the command fails with 1 and
    // prints a single red line.
    PlayerCharacterName.clear();
    EXPECT_EQ(Run(L"/ignore Bob"), 1);
    EXPECT_FALSE(chat_->IsIgnored(L"Bob"));
    EXPECT_EQ(ReadFile(file_), "");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].colour, chat::kCommandRed);
}
