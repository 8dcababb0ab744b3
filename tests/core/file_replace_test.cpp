/*
 * Checks what an interrupted save leaves on disk and when the cleanup takes it away. A save is
 * killed after its new content is synced, so the old file must still read back whole, with a
 * second, suffixed file beside it. The cleanup then runs twice over the same folder, first while
 * that leftover is fresh and again after its write time is moved back, among decoys that must
 * survive both runs.
 */
#include "core/file_replace.h"

#include "support/killed_at_file_step.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace
{

// The names of the files under the folder, relative to it.
std::set<std::string> FilesUnder(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.insert(std::filesystem::relative(entry.path(), folder).string());
    return names;
}

} // namespace

TEST(FileReplace, ANewFileLeftByAKilledSaveIsRemovedOnceItIsStale)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string root = folder.File("settings");
    fs::create_directories(root + "/config");
    const std::string path = root + "/config/UserConfig.xml";
    ASSERT_TRUE(ReplaceFileContent(path, "old"));
    ASSERT_TRUE(RunKilledAtFileStep(FileReplaceStep::Synced, [&] { ReplaceFileContent(path, "new"); }));
    EXPECT_EQ(ReadFile(path), "old");
    std::set<std::string> files = FilesUnder(root);
    ASSERT_EQ(files.size(), 2u);
    // The set is sorted and the leftover's name extends that of UserConfig.xml, so it comes last.
    const std::string left = *files.rbegin();
    EXPECT_EQ(left.rfind("config/UserConfig.xml.new-", 0), 0u) << left;

    // A save in progress (a file just written) and files that only look alike stay.
    for (const char* name : {"config/dialogs.xml.new-Ab12Cd", "notes.new-toolong", "notes.new-short", ".new-Ab12Cd"})
        std::ofstream(root + "/" + name) << "x";
    // Five seconds past the limit, so the aged decoys can be spared only for their names. The file
    // dialogs.xml.new-Ab12Cd keeps its fresh time and is spared for its age.
    const auto old = fs::file_time_type::clock::now() - kStaleReplacementAge - std::chrono::seconds(5);
    for (const char* name : {"notes.new-toolong", "notes.new-short", ".new-Ab12Cd"})
        fs::last_write_time(root + "/" + name, old);
    RemoveStaleReplacements(root);
    EXPECT_EQ(FilesUnder(root).count(left), 1u) << "not stale yet";

    fs::last_write_time(root + "/" + left, old);
    RemoveStaleReplacements(root);
    EXPECT_EQ(FilesUnder(root),
              (std::set<std::string>{"config/UserConfig.xml", "config/dialogs.xml.new-Ab12Cd", "notes.new-toolong",
                                     "notes.new-short", ".new-Ab12Cd"}));
    EXPECT_EQ(ReadFile(path), "old");
}
