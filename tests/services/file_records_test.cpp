/*
 * Checks the text form of file records and the folder scan that fills them. FormatFileRecords and
 * ParseFileRecords are tried in memory first, then ReadFileRecords and WriteFileRecords do the
 * same through a file. The kind given to each of them must match the one the text was written
 * with, otherwise the result is empty. ScanDataFiles takes the records of an earlier scan and
 * returns new ones together with the paths whose content changed.
 */
#include "services/file_records.h"

#include "core/md5.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

const std::string kDigest = "0123456789abcdef0123456789abcdef";

// Puts the kind line in front, which the parser needs before it accepts any record line.
std::string Db(const std::string& lines)
{
    return std::string(kContentDatabaseKind) + "\n" + lines;
}

} // namespace

TEST(FileRecords, RoundTripsAndSkipsEveryLineThatDoesNotReadWhole)
{
    FileRecords records;
    records["Textures/a b.png"] = {12, 345, kDigest};
    // Covers the edge values that must survive the trip: size 0, a time below zero and no digest.
    // A negative time is valid, while a negative size is among the bad lines below.
    records["x.txt"] = {0, -7, ""};
    const std::string text = FormatFileRecords(records, kContentDatabaseKind);
    const FileRecords back = ParseFileRecords(text, kContentDatabaseKind);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back.at("Textures/a b.png").md5, kDigest);
    EXPECT_EQ(back.at("Textures/a b.png").time, 345);
    EXPECT_TRUE(back.at("x.txt").md5.empty());
    EXPECT_TRUE(ParseFileRecords(text, kGeneratedTexturesKind).empty()) << "another kind of file";

    const std::string bad[] = {
        "12 345 " + kDigest + " ../outside.png\n",   // leaves the folder
        "12 345 " + kDigest + " /etc/passwd\n",      // absolute
        "12 345 " + kDigest + " a//b\n",             // empty part
        "12 345 " + kDigest + " a\\b\n",             // another separator
        "12 345 " + kDigest.substr(1) + " a.png\n",  // short digest
        "12 345 0123456789ABCDEF0123456789ABCDEF a.png\n",
        "-12 345 - a.png\n",                         // negative size
        "012 345 - a.png\n",                         // leading zero
        "99999999999999999999999 345 - a.png\n",     // out of range
        "12 345 -\n",                                // no path
        "12 345 - a.png",                            // cut short: no end of line
        "\n",
    };
    for (const std::string& line : bad)
    {
        // The good line comes first, so a result of exactly one record shows that the bad line was
        // skipped without costing its neighbour. A dash stands in the place of the digest when
        // there is none.
        const FileRecords parsed = ParseFileRecords(Db("1 2 - good.png\n" + line), kContentDatabaseKind);
        EXPECT_EQ(parsed.size(), 1u) << line;
        EXPECT_EQ(parsed.count("good.png"), 1u) << line;
    }
}

TEST(FileRecords, ReadsWritesAndStartsOverOnAMissingOrForeignFile)
{
    TempFolder folder;
    const std::string path = folder.File("cache/deep/md5.db");
    // A file that does not exist reads as no records, so a first run needs no special case.
    EXPECT_TRUE(ReadFileRecords(path, kContentDatabaseKind).empty());
    FileRecords records;
    records["a.png"] = {3, 4, kDigest};
    ASSERT_TRUE(WriteFileRecords(path, records, kContentDatabaseKind)); // makes the folders
    EXPECT_EQ(ReadFileRecords(path, kContentDatabaseKind).at("a.png").md5, kDigest);
    // The second line would be a valid record by itself. It is still not read, because the first
    // line is not the kind line.
    WriteFile(path, "\x89PNG garbage\n1 2 - a.png\n");
    EXPECT_TRUE(ReadFileRecords(path, kContentDatabaseKind).empty());
}

TEST(FileRecords, TheContentScanHashesOnlyFilesWhoseStampChangedAndReportsChangedContent)
{
    TempFolder folder;
    const std::string root = folder.File("data") + "/";
    std::filesystem::create_directories(root + "Textures/Ships");
    WriteFile(root + "Textures/Ships/hull.tga", "first");
    WriteFile(root + "readme.txt", "words");

    // With no earlier records both files have to be hashed.
    const ContentScan first = ScanDataFiles(root, {});
    ASSERT_EQ(first.records.size(), 2u);
    EXPECT_EQ(first.records.at("Textures/Ships/hull.tga").md5, Md5Hex("first", 5));
    EXPECT_EQ(first.records.at("readme.txt").size, 5u);
    EXPECT_TRUE(first.changed.empty()) << "new files are not changes";

    // A record whose stamp matches keeps its digest unread (here a made-up one).
    FileRecords previous = first.records;
    // A digest that cannot come from hashing "words" shows whether the file was read: had the scan
    // hashed it again, the made-up value would be gone.
    previous["readme.txt"].md5 = kDigest;
    // The text grows from 5 to 14 bytes, so the stamp differs by size even where both writes fall
    // on the same file time.
    WriteFile(root + "Textures/Ships/hull.tga", "second, longer");
    const ContentScan second = ScanDataFiles(root, previous);
    EXPECT_EQ(second.records.at("readme.txt").md5, kDigest);
    EXPECT_EQ(second.records.at("Textures/Ships/hull.tga").md5, Md5Hex("second, longer", 14));
    EXPECT_EQ(second.changed, std::vector<std::string>{"Textures/Ships/hull.tga"});
}
