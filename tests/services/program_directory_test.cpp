// The program's folder: the cut after the last separator, the growing name buffer and its bound.
#include "services/client_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The name the fake system reports, and the buffer sizes it was asked with.
std::string programName;
// One entry for each call of the reader, so the tests can follow how the buffer grew.
std::vector<std::size_t> askedSizes;

std::size_t ReadFakeName(char* buffer, std::size_t capacity)
{
    askedSizes.push_back(capacity);
    // Like a system call that cuts a long name, it copies what fits and returns that count. A
    // count equal to the capacity therefore means the name may be incomplete.
    const std::size_t count = std::min(programName.size(), capacity);
    std::memcpy(buffer, programName.data(), count);
    return count;
}

std::string FolderOf(const std::string& name, int32_t& length)
{
    programName = name;
    askedSizes.clear();
    // A value no result can have, so a length left unwritten shows up in the checks.
    length = -7;
    const std::unique_ptr<char[]> folder = GetProgramDirectory(&length, ReadFakeName);
    return folder != nullptr ? std::string(folder.get()) : std::string("<null>");
}

TEST(ProgramDirectory, CutsAfterTheLastSeparatorOfEitherKind)
{
    struct Case
    {
        std::string name;
        std::string folder;
    };
    // The last separator decides, whichever kind it is: "/opt/a\b/c\run" is cut after the
    // backslash and "/opt/a\b/c/run" after the slash. A name without a separator gives an empty
    // folder, which is not a failure.
    for (const Case& c : {Case{"D:\\apps\\game\\run.exe", "D:\\apps\\game\\"}, Case{"/opt/quorvane/bin/client", "/opt/quorvane/bin/"},
                          Case{"/opt/a\\b/c\\run", "/opt/a\\b/c\\"}, Case{"/opt/a\\b/c/run", "/opt/a\\b/c/"},
                          Case{"/client", "/"}, Case{"client", ""}})
    {
        int32_t length = 0;
        EXPECT_EQ(FolderOf(c.name, length), c.folder) << c.name;
        EXPECT_EQ(length, static_cast<int32_t>(c.folder.size())) << c.name;
    }
    // The length is optional, so a caller may pass null for it.
    programName = "/opt/quorvane/bin/client";
    EXPECT_STREQ(GetProgramDirectory(nullptr, ReadFakeName).get(), "/opt/quorvane/bin/");
}

TEST(ProgramDirectory, TheBufferDoublesUpTo32768AndALongerNameFails)
{
    int32_t length = 0;
    // The name has 259 characters, one less than the first buffer, so a single read is enough.
    EXPECT_EQ(FolderOf("/" + std::string(258, 'a'), length), "/");
    EXPECT_EQ(askedSizes, (std::vector<std::size_t>{260}));

    // Now 260 characters fill the first buffer completely, which counts as cut and brings a second
    // read with 520.
    FolderOf("/" + std::string(259, 'a'), length);
    EXPECT_EQ(askedSizes, (std::vector<std::size_t>{260, 520}));
    EXPECT_EQ(length, 1);

    // At 32767 characters this is the longest name that still leaves room. Doubling 16640 would
    // give 33280, so the last size is held at 32768.
    const std::string deep = std::string(32766, 'd') + "/";
    EXPECT_EQ(FolderOf(deep, length), deep);
    EXPECT_EQ(askedSizes, (std::vector<std::size_t>{260, 520, 1040, 2080, 4160, 8320, 16640, 32768}));

    // The first name fills even the largest buffer and the second is empty. Both give null and set
    // the length to 0.
    for (const std::string& name : {std::string(32768, 'x'), std::string()})
    {
        EXPECT_EQ(FolderOf(name, length), "<null>") << name.size();
        EXPECT_EQ(length, 0);
    }
    programName = std::string(40000, 'x');
    EXPECT_EQ(GetProgramDirectory(nullptr, ReadFakeName), nullptr);
}

TEST(ProgramDirectory, TheRunningProgramsFolderHoldsItsFile)
{
    int32_t length = 0;
    const std::unique_ptr<char[]> folder = GetProgramDirectory(&length);
    ASSERT_NE(folder, nullptr);
    ASSERT_GT(length, 0);
    EXPECT_EQ(folder[length - 1], '/');
    // ProgramFolder gives the same folder without the separator at its end.
    EXPECT_EQ(ProgramFolder() + "/", std::string(folder.get()));
}

} // namespace
