/*
 * Checks how the list of local files and their digests is built, and how the cache of digests is
 * read, written and used. Build loads the cache in a scratch folder, and each next() runs
 * buildLocalHashList on the same Patcher, whose hashCache and buildCount carry over from call to
 * call. The first three builds are partial and the fourth covers everything, which is why several
 * tests set the count ahead. Log lines and cancelling go through the PatcherOutput that
 * loadHashCache attaches to the patcher.
 */
#include "patcher.h"
#include "core/md5.h"
#include "patcher_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utime.h>

using namespace refitter;

namespace
{

// Expected for a path that cannot be read as a regular file: a missing one, a pipe or a device. It
// differs from the digest of an empty file, so the two cases can be told apart.
const std::string kZeroByteDigest = "93b885adfe0da089cdf634904fd59f71";

struct Build
{
    Build()
    {
        output.resetForRun();
        // The body runs after all members exist, so the scratch folder is in place before the
        // relative cache path is looked up. Loading comes before next() because it gives the
        // patcher its output and the updater's name.
        loadHashCache(patcher, output, "refitter.exe", "h:1");
    }
    LocalHashList next() { return buildLocalHashList(patcher, "."); }

    ScratchInstall install;
    PatcherOutput output;
    Patcher patcher{std::make_unique<FakeLink>()};
};

void SetTime(const std::string& path, time_t when)
{
    // Access and modification time are both set in whole seconds, so a test can make a file's time
    // match or miss the mtime stored in the cache exactly.
    utimbuf times{when, when};
    utime(path.c_str(), &times);
}

std::string Digest(const std::string& text)
{
    return Md5Hex(text.data(), text.size());
}

} // namespace

TEST(HashCache, Reading)
{
    struct Case
    {
        std::string file;
        HashCache cache;
    };
    // An entry is three lines: path, time, digest. The second case allows blank lines before a
    // path, spaces around the number and text after the digest's first word; the third lets a
    // later entry replace an earlier one with the same path. An entry without its digest line, one
    // with an overlong path and one whose number overflows add nothing.
    const std::vector<Case> cases = {
        {"./a\n5\nd1\n./b\n-1\nd2\n", {{"./a", {5, "d1"}}, {"./b", {-1, "d2"}}}},
        {"\n\n./a\n  7  \n d1 trailing\n\n./b\n8\nd2", {{"./a", {7, "d1"}}, {"./b", {8, "d2"}}}},
        {"./a\n1\nold\n./a\n2\nnew\n", {{"./a", {2, "new"}}}},
        {"./a\n1\nd\n./b\nabc\nd\n./c\n3\nd\n", {{"./a", {1, "d"}}}}, // reading stops at "abc"
        {"./a\n1\n", {}},
        {std::string(2000, 'p') + "\n1\nd\n", {}},
        {"./a\n99999999999999999999999\nd\n", {}},
    };
    for (const Case& each : cases)
    {
        std::istringstream in(each.file);
        HashCache cache;
        ReadHashCache(in, cache);
        // Equal sizes, together with finding each expected path below, mean that the cache holds
        // no extra entry.
        EXPECT_EQ(cache.size(), each.cache.size()) << each.file;
        for (const auto& [path, entry] : each.cache)
        {
            ASSERT_TRUE(cache.count(path)) << path;
            EXPECT_EQ(cache[path].mtime, entry.mtime);
            EXPECT_EQ(cache[path].digest, entry.digest);
        }
    }
    std::ostringstream out;
    // The entry with the empty path is left out. Its first line would be blank, the reader skips
    // blank lines there, and it would then take "1" for the path.
    WriteHashCache(out, {{"./b", {2, "y"}}, {"", {1, "dropped"}}, {"./a", {-1, "x"}}});
    EXPECT_EQ(out.str(), "./a\n-1\nx\n./b\n2\ny\n");
}

TEST(HashList, HashFile)
{
    ScratchInstall install;
    ScratchInstall::Put("empty", "");
    ScratchInstall::Put("data/x", "abc");
    // Three mebibytes, so a digest gathered over several reads would have to equal the one taken
    // over the whole text at once.
    const std::string big(3 << 20, 'z');
    ScratchInstall::Put("big", big);
    EXPECT_EQ(hashFile("./empty"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hashFile("./data/x"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hashFile("data/x"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hashFile("./big"), Digest(big));
    EXPECT_EQ(hashFile("./missing"), kZeroByteDigest);
}

TEST(HashList, LoadDeletesOldCopiesAndReadsTheCache)
{
    ScratchInstall install;
    ScratchInstall::Put("refitter.exe.old", "old");
    ScratchInstall::Put("Quorvane.exe.old", "old");
    ScratchInstall::Put("refitter.md5cache", "./x\n4\nabc\n");
    PatcherOutput output;
    Patcher patcher(std::make_unique<FakeLink>());
    loadHashCache(patcher, output, "refitter.exe", "h:1");
    // Copies with this ending are what installing a new updater or client leaves beside the new
    // file; loading the cache at the next start clears them away.
    EXPECT_FALSE(ScratchInstall::Exists("refitter.exe.old"));
    EXPECT_FALSE(ScratchInstall::Exists("Quorvane.exe.old"));
    EXPECT_EQ(patcher.hashCache["./x"].digest, "abc");
    EXPECT_EQ(patcher.state.exeName, "refitter.exe");
    EXPECT_EQ(patcher.output, &output);
}

TEST(HashList, SkipRulesAndStagedBuilds)
{
    Build build;
    // Each file holds its own path as text, so its expected digest is Digest(path). Of the nine
    // files, three are dropped by rule: the log, the one in art/dds and the one directly in
    // Content. That leaves the six entries of the fourth build.
    for (const char* path : {"refitter.exe", "Quorvane.exe", "quorvane.log", "art/dds/a.dds", "art/dds_normal_maps/x.dds",
                             "art/dds_high/y.dds", "Content/a.txt", "Content/Default/b.txt", "data/c.txt"})
        ScratchInstall::Put(path, path);

    for (int b = 1; b <= 4; ++b)
    {
        SCOPED_TRACE(b);
        const LocalHashList list = build.next();
        EXPECT_EQ(list.at("./refitter.exe"), Digest("refitter.exe"));
        EXPECT_EQ(list.at("./art/dds_normal_maps/x.dds"), kNotImportantDigest);
        EXPECT_EQ(list.at("./art/dds_high/y.dds"), kNotImportantDigest);
        for (const char* dropped : {"./quorvane.log", "./art/dds/a.dds", "./Content/a.txt", "./refitter.md5cache"})
            EXPECT_FALSE(list.count(dropped)) << dropped;
        // A partial build has one such entry however many files are still waiting: three in builds
        // 1 and 2 (the client, b.txt and c.txt), two in build 3.
        size_t placeholders = 0;
        for (const auto& [path, digest] : list)
            placeholders += digest == kNotHashedDigest;
        if (b <= 3)
        {
            EXPECT_EQ(placeholders, 1u);
            // The updater, two texture placeholders and the one staged placeholder; from the third build the
            // client too.
            EXPECT_EQ(list.size(), b < 3 ? 4u : 5u);
            if (b == 3)
            {
                EXPECT_EQ(list.at("./Quorvane.exe"), Digest("Quorvane.exe"));
            }
        }
        else
        {
            EXPECT_EQ(placeholders, 0u);
            EXPECT_EQ(list.at("./Quorvane.exe"), Digest("Quorvane.exe"));
            EXPECT_EQ(list.at("./Content/Default/b.txt"), Digest("Content/Default/b.txt"));
            EXPECT_EQ(list.at("./data/c.txt"), Digest("data/c.txt"));
            EXPECT_EQ(list.size(), 6u);
        }
        // The cache file is written from the fourth build on.
        EXPECT_EQ(ScratchInstall::Exists(kHashCacheName), b >= 4);
    }
}

TEST(HashList, CacheIsTrustedByTimeExceptForExecutables)
{
    Build build;
    // Makes the next build the fourth, the first that hashes everything the skip rules keep and
    // writes the cache file.
    build.patcher.buildCount = 3;
    ScratchInstall::Put("data/a.txt", "real");
    ScratchInstall::Put("Quorvane.exe", "client");
    SetTime("data/a.txt", 1000);
    SetTime("Quorvane.exe", 1000);
    // Neither text is a real digest, so the result shows where it came from. "cached-a" means the
    // cache answered because the times agree; the executable is hashed although its time agrees
    // too.
    build.patcher.hashCache["./data/a.txt"] = {1000, "cached-a"};
    build.patcher.hashCache["./Quorvane.exe"] = {1000, "cached-client"};
    LocalHashList list = build.next();
    EXPECT_EQ(list.at("./data/a.txt"), "cached-a");
    EXPECT_EQ(list.at("./Quorvane.exe"), Digest("client"));

    SetTime("data/a.txt", 2000); // changed: hashed again
    list = build.next();
    EXPECT_EQ(list.at("./data/a.txt"), Digest("real"));
    // The rebuilt entry takes the new time along with the new digest; with the old time left in
    // place, the file would look changed in each later build.
    EXPECT_EQ(build.patcher.hashCache["./data/a.txt"].mtime, 2000);

    // A deleted file keeps its lines in the cache file.
    unlink("data/a.txt");
    build.next();
    EXPECT_NE(ReadFile(kHashCacheName).find("./data/a.txt\n2000\n" + Digest("real") + "\n"), std::string::npos);
}

TEST(HashList, FolderThatCannotBeListedIsReported)
{
    Build build;
    std::vector<std::string> paths;
    // A folder that cannot be opened gives a logged error and no paths rather than an exception.
    listFiles(build.output, "missing", true, paths);
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(DrainLines(build.output), std::vector<std::string>{"Error: \"Error opening missing\"."});
    ScratchInstall::Put("actions/a.bat", "x");
    ScratchInstall::Put("actions/sub/b.bat", "x");
    // With false the search stays in the folder itself: b.bat one level down is left out, and so
    // is the name of the subfolder.
    listFiles(build.output, "actions", false, paths);
    EXPECT_EQ(paths, std::vector<std::string>{"actions/a.bat"});
}

TEST(HashList, ManyFilesAreHashedAndACancelStopsTheBuild)
{
    Build build;
    build.patcher.buildCount = 3;
    for (int i = 0; i < 200; ++i)
        ScratchInstall::Put("data/f" + std::to_string(i), std::to_string(i));
    const LocalHashList list = build.next();
    EXPECT_EQ(list.size(), 200u);
    EXPECT_EQ(list.at("./data/f17"), Digest("17"));
    // The hashing threads may finish in any order, so the last line can be recognised by its count
    // but not by its file name.
    std::vector<std::string> lines = DrainLines(build.output);
    EXPECT_EQ(lines.size(), 200u);
    // Every file reported once, counted up to the total.
    EXPECT_NE(lines.back().find("[  200  /  200  ]"), std::string::npos);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("\"./data/f17\"") != std::string::npos; }),
              1);

    // With the first build's digests still cached, the files would match by time and leave nothing
    // to hash when the cancel comes.
    build.patcher.hashCache.clear();
    build.output.requestCancel();
    EXPECT_THROW(build.next(), PatcherInterrupted); // the hashing threads are joined on the way out
}

TEST(HashList, OnlyRegularFilesAreReadAndTemporariesAreNotListed)
{
    Build build;
    build.patcher.buildCount = 3;
    ScratchInstall::Put("data/a.txt", "a");
    ScratchInstall::Put("data/b.txt.tmp", "half written by an ended run");
    // Opening a pipe for reading normally waits until something opens it for writing, so code that
    // opened this one would hang. The calls that come across a pipe are therefore wrapped in
    // BlockedOnPipes.
    ASSERT_EQ(mkfifo("data/pipe", 0644), 0);
    ASSERT_EQ(symlink("/dev/null", "data/null"), 0);
    // A path the cache knows is examined by the building thread, a new one by a hashing thread.
    build.patcher.hashCache["./data/null"] = {1, "cached"};

    LocalHashList list;
    EXPECT_FALSE(BlockedOnPipes({"data/pipe"}, [&] { list = build.next(); }));
    // Comparing the whole list also shows that b.txt.tmp is absent from it.
    EXPECT_EQ(list, (LocalHashList{{"./data/a.txt", Digest("a")}}));
    const std::vector<std::string> lines = DrainLines(build.output);
    for (const char* skipped : {"./data/pipe", "./data/null"})
        EXPECT_EQ(CountLines(lines, "Skipped \"" + std::string(skipped) + "\": not a regular file."), 1u)
            << skipped;
    EXPECT_FALSE(build.patcher.hashCache.count("./data/pipe"));

    // The digest of something that is not a regular file is that of a file that cannot be read.
    std::string digest;
    EXPECT_FALSE(BlockedOnPipes({"data/pipe"}, [&] { digest = hashFile("./data/pipe"); }));
    EXPECT_EQ(digest, kZeroByteDigest);
    // Reading this device would give no bytes and hence the digest of an empty file. The other
    // value shows that it is refused because of its kind.
    EXPECT_EQ(hashFile("./data/null"), kZeroByteDigest);

    // A cache file that is a pipe is no cache.
    unlink(kHashCacheName.c_str());
    // The build above was a fourth one and wrote a file of this name. mkfifo fails on an existing
    // name, hence the unlink first.
    ASSERT_EQ(mkfifo(kHashCacheName.c_str(), 0644), 0);
    // A second patcher is needed because the first already holds cached entries and could not show
    // that loading added none.
    Patcher fresh{std::make_unique<FakeLink>()};
    EXPECT_FALSE(
        BlockedOnPipes({kHashCacheName}, [&] { loadHashCache(fresh, build.output, "refitter.exe", "h:1"); }));
    EXPECT_TRUE(fresh.hashCache.empty());
}
