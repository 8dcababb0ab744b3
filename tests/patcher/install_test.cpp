/*
 * Checks the way from a queued URL to an installed file: path rules, tar reading, unpacking and
 * the final replacement. The single steps are tested directly through IsSafeRelativePath, ReadTar,
 * extractTar and gunzipFile, then together through processDownloadQueue. Queue supplies what the
 * latter needs: a FakeLink that serves content by URL, a PatchState with the base address and the
 * queue, and a scratch folder for the relative paths. Failures arrive as thrown texts, and the
 * tests also look at what is left on disk afterwards.
 */
#include "archive_fixture.h"
#include "install.h"
#include "patcher_fixture.h"
#include "support/thrown_text.h"
#include "tar_reader.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace refitter;

namespace
{

// What a read of the archive found, as text: "d:name" for folders, "f:name=content" for files.
class ListingSink final : public TarSink
{
public:
    void folder(const TarEntry& entry) override { found.push_back("d:" + entry.name); }
    void file(const TarEntry& entry, const std::function<size_t(char*, size_t)>& read) override
    {
        std::string content;
        char buffer[100];
        // read hands out the entry's data in pieces and returns 0 at its end; a 513-byte file
        // needs at least six rounds. The entry is recorded only after the loop, so one whose data
        // breaks off leaves no trace in the listing.
        for (size_t got; (got = read(buffer, sizeof buffer)) > 0;)
            content.append(buffer, got);
        found.push_back("f:" + entry.name + "=" + content);
    }
    std::vector<std::string> found;
};

std::string Listing(const std::string& archive)
{
    std::istringstream in(archive);
    ListingSink sink;
    const std::string error = ThrownText([&] { ReadTar(in, "a.tar", sink); });
    std::string text;
    for (const std::string& each : sink.found)
        text += each + ";";
    // Entries found before a failure stay in front of the error text, so a case shows how far
    // reading got, as in "f:a=1;error unpacking a.tar".
    return error.empty() ? text : text + error;
}

struct Queue
{
    Queue()
    {
        output.resetForRun();
        link.setOutput(&output);
        state.baseAddress = "http://h/base/";
        state.exeName = "refitter.exe";
    }
    // Serves the URL with the content and processes the queue to its end; the text thrown, if any.
    std::string Install(const std::map<std::string, std::string>& files)
    {
        for (const auto& [url, content] : files)
        {
            link.files[url] = content;
            state.downloadQueue.insert(url);
        }
        return ThrownText(
            [&]
            {
                // Each call has to take what it handled off the queue, or this loop would not end.
                // A thrown text leaves the loop at once.
                while (!state.downloadQueue.empty())
                    processDownloadQueue(link, output, state);
            });
    }

    ScratchInstall install;
    PatcherOutput output;
    FakeLink link;
    PatchState state;
};

} // namespace

TEST(Install, SafeRelativePaths)
{
    // Dots matter only when they make up a whole component, so "..x", "x.." and ".hidden" are
    // ordinary names.
    for (const char* good : {"a", "data/a b.txt", "x/y/z.gz", "c+d", "..x", "x..", ".hidden"})
        EXPECT_TRUE(IsSafeRelativePath(good)) << good;
    // Refused are the empty path, an absolute one, "." or ".." as a component, an empty component
    // as in "a//b" or "a/", a backslash, and control characters such as newline and tab.
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../b", "a/./b", "./a", "a//b", "a/", "a\\b", "a\nb",
                            "a\tb", "..", "."})
        EXPECT_FALSE(IsSafeRelativePath(bad)) << bad;
}

TEST(TarReader, EntriesAndEnds)
{
    // Each pair is an archive and the listing expected of it. The 513-byte file reaches one byte
    // into a second 512-byte block; the other 511 bytes are padding and must not be listed. Among
    // the damaged ones, the size field with 9 and a fails because tar sizes are octal, and the
    // file cut at 5 of its 10 bytes shows the error alone.
    const std::pair<std::string, std::string> cases[] = {
        {TarHeader("dir/", '5', 0) + TarFile("dir/a", "x") + TarEnd(), "d:dir/;f:dir/a=x;"},
        // One zero block and then a header goes on; the end of the data without zero blocks ends too.
        {TarFile("a", "1") + std::string(512, '\0') + TarFile("b", std::string(513, 'q')), "f:a=1;f:b=" +
                                                                                              std::string(513, 'q') + ";"},
        {TarFile("a", std::string(512, 'z')) + TarEnd() + TarFile("after", "x"), "f:a=" + std::string(512, 'z') + ";"},
        {TarFile("empty", "") + TarFile("next", "n"), "f:empty=;f:next=n;"},
        // Name from prefix and name; links, devices and extended headers make nothing.
        {TarHeader("file", '0', 2, "long/prefix") + TarData("pp"), "f:long/prefix/file=pp;"},
        {TarHeader("link", '2', 0) + TarHeader("pax", 'x', 5) + TarData("12345") + TarHeader("gnu", 'L', 3) +
             TarData("abc") + TarFile("MZ.exe", "m"),
         "f:MZ.exe=m;"},
        // Damaged archives.
        {TarHeader("a", '0', 0, "", "ustar", true), "error unpacking a.tar"},
        {TarHeader("a", '0', 0, "", "nope"), "error unpacking a.tar"},
        {TarHeader("a", '0', 0, "", "ustar", false, "0000000009a"), "error unpacking a.tar"},
        {TarHeader("a", '0', 10) + "short", "error unpacking a.tar"},
        {TarFile("a", "1") + std::string(100, 'x'), "f:a=1;error unpacking a.tar"},
    };
    for (const auto& [archive, listing] : cases)
        EXPECT_EQ(Listing(archive), listing);
}

TEST(Install, ExtractTarIntoTheInstallation)
{
    ScratchInstall install;
    ScratchInstall::Put("pack/old.txt", "kept");
    ScratchInstall::Put("pack/tool", "old", 0755);
    // IsSafeRelativePath refuses "./a", yet tar entries that begin with "./" are accepted and land
    // under the plain path, so that prefix has to go before such a check is applied.
    WriteFile("p.tar", TarHeader("./pack/", '5', 0) + TarHeader("pack/inner/", '5', 0) +
                           TarFile("./pack/inner/y.txt", "new") + TarFile("pack/tool", "new tool") + TarEnd());
    extractTar("p.tar", "p.tar.gz", 1 << 20);
    EXPECT_EQ(ReadFile("pack/inner/y.txt"), "new");
    EXPECT_EQ(ReadFile("pack/old.txt"), "kept");
    EXPECT_EQ(ReadFile("pack/tool"), "new tool");
    EXPECT_EQ(ScratchInstall::Mode("pack/tool"), 0755u); // a replaced executable stays executable
    EXPECT_EQ(ScratchInstall::Mode("pack/inner/y.txt"), 0644u);
    struct stat info;
    stat("pack/inner/y.txt", &info);
    // A fixed time shows that extraction sets it explicitly; a newly written file would otherwise
    // carry the current time.
    EXPECT_EQ(info.st_mtime, 1700000000);
    EXPECT_FALSE(ScratchInstall::Exists("p.tar"));
    EXPECT_FALSE(ScratchInstall::Exists("pack/inner/y.txt.tmp"));
}

TEST(Install, ExtractTarRefusesEntriesOutsideTheInstallation)
{
    // Paths through the link are refused for folders as well as files, and also when the part
    // below it does not exist, as in link/sub/evil. The last case has a good path but holds 2000
    // bytes against the bound of 1000 passed below.
    const std::pair<std::string, std::string> cases[] = {
        {TarFile("../evil", "x"), "error unpacking ../evil"},
        {TarFile("/tmp/evil", "x"), "error unpacking /tmp/evil"},
        {TarFile("a/../../evil", "x"), "error unpacking a/../../evil"},
        {TarFile("link/evil", "x"), "error unpacking link/evil"},
        {TarFile("link/sub/evil", "x"), "error unpacking link/sub/evil"},
        {TarHeader("link/made/", '5', 0), "error unpacking link/made/"},
        {TarFile("big", std::string(2000, 'b')), "Download too large: big"},
    };
    // Declared outside the loop, so anything a case wrote through its link would still be there
    // for the check at the end.
    TempFolder outside;
    for (const auto& [archive, error] : cases)
    {
        ScratchInstall install;
        // A name such as link/evil passes as text; only a look at the file system tells that it
        // leads out of the installation.
        std::filesystem::create_directory_symlink(outside.File(""), "link");
        WriteFile("p.tar", archive + TarEnd());
        EXPECT_EQ(ThrownText([] { extractTar("p.tar", "p.tar.gz", 1000); }), error);
        // The archive is removed after a refusal just as after a successful extraction.
        EXPECT_FALSE(ScratchInstall::Exists("p.tar"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside.File("")));
}

TEST(Install, Gunzip)
{
    ScratchInstall install;
    WriteFile("a.gz", Gzip("unpacked"));
    // The result is the name of a temporary file, the target plus ".tmp"; moving it into place is
    // left to the caller.
    EXPECT_EQ(gunzipFile("a.gz", "a", 100), "a.tmp");
    EXPECT_EQ(ReadFile("a.tmp"), "unpacked");
    // A file without the gzip header passes through.
    WriteFile("plain.gz", "not compressed");
    EXPECT_EQ(ReadFile(gunzipFile("plain.gz", "plain", 100)), "not compressed");
    // A cut stream, and one past the bound, leave nothing behind.
    const std::string cut = Gzip(std::string(5000, 'x') + "tail");
    // A gzip stream ends with an 8-byte trailer of checksum and length. Without the last 6 bytes
    // the compressed data is still complete, so the error shows that the trailer is required too.
    WriteFile("cut.gz", cut.substr(0, cut.size() - 6));
    EXPECT_EQ(ThrownText([] { gunzipFile("cut.gz", "cut", 1 << 20); }), "error unpacking cut.gz");
    EXPECT_FALSE(ScratchInstall::Exists("cut.tmp"));
    // A run of one letter packs into far less than the bound of 100000, so the limit has to count
    // the unpacked bytes, 200000 here.
    WriteFile("big.gz", Gzip(std::string(200000, 'b')));
    // This text names the target, while the one for a damaged stream names the source.
    EXPECT_EQ(ThrownText([] { gunzipFile("big.gz", "big", 100000); }), "Download too large: big");
    EXPECT_FALSE(ScratchInstall::Exists("big.tmp"));
}

TEST(Install, FilesGoInPlaceInUrlOrder)
{
    Queue q;
    ScratchInstall::Put("data/b.txt", "old b");
    EXPECT_EQ(q.Install({{"http://h/base/data/b.txt", "new b"},
                         {"http://h/base/data/a b.txt", "spaces"},
                         {"http://h/base/deep/er/c.gz", Gzip("c")}}),
              "");
    EXPECT_EQ(q.link.downloads, (std::vector<std::string>{"http://h/base/data/a b.txt", "http://h/base/data/b.txt",
                                                          "http://h/base/deep/er/c.gz"}));
    EXPECT_EQ(ReadFile("data/a b.txt"), "spaces");
    EXPECT_EQ(ReadFile("data/b.txt"), "new b");
    EXPECT_EQ(ReadFile("deep/er/c"), "c");
    EXPECT_EQ(ScratchInstall::Mode("data/b.txt"), 0644u);
    // Downloading and unpacking work under names ending in .tmp, and none of them may remain. An
    // ordinary file such as data/b.txt is replaced without keeping an .old copy.
    for (const char* leftover : {"deep/er/c.gz", "deep/er/c.gz.tmp", "deep/er/c.tmp", "data/b.txt.tmp", "data/b.txt.old"})
        EXPECT_FALSE(ScratchInstall::Exists(leftover)) << leftover;
    EXPECT_EQ(q.output.progress().currentName, "deep/er/c.gz");
}

TEST(Install, TarGzIsExtracted)
{
    Queue q;
    EXPECT_EQ(q.Install({{"http://h/base/pack.tar.gz", Gzip(TarHeader("pack/", '5', 0) + TarFile("pack/y", "y") + TarEnd())}}),
              "");
    EXPECT_EQ(ReadFile("pack/y"), "y");
    EXPECT_FALSE(ScratchInstall::Exists("pack.tar"));
    EXPECT_FALSE(ScratchInstall::Exists("pack.tar.tmp"));
    EXPECT_FALSE(ScratchInstall::Exists("pack.tar.gz"));
}

TEST(Install, ClientAndUpdaterKeepOldCopies)
{
    Queue q;
    ScratchInstall::Put("Quorvane.exe", "old client", 0755);
    ScratchInstall::Put("refitter.exe", "old updater", 0755);
    // The client's replacement goes on; the updater's ends the run with "Restart".
    EXPECT_EQ(q.Install({{"http://h/base/Quorvane.exe.gz", Gzip("new client")}}), "");
    EXPECT_EQ(ReadFile("Quorvane.exe"), "new client");
    EXPECT_EQ(ReadFile("Quorvane.exe.old"), "old client");
    // An ordinary download ends up with mode 0644, as data/b.txt does, so the client needs its
    // execute bits set separately or it could not be started.
    EXPECT_EQ(ScratchInstall::Mode("Quorvane.exe"), 0755u);
    DrainLines(q.output);
    // The entry must leave the queue before "Restart" is thrown: the next Install on the same q
    // expects no error, but would meet the updater again.
    EXPECT_EQ(q.Install({{"http://h/base/refitter.exe.gz", Gzip("new updater")}}), "Restart");
    EXPECT_EQ(ReadFile("refitter.exe"), "new updater");
    EXPECT_EQ(ReadFile("refitter.exe.old"), "old updater");
    EXPECT_EQ(ScratchInstall::Mode("refitter.exe"), 0755u);
    EXPECT_EQ(DrainLines(q.output).back(), "Patcher updated, restarting.");
    // The restart is signalled twice, by the thrown text and by this result, which can be read
    // from the progress without catching anything.
    EXPECT_EQ(q.output.progress().result, RestartRequired);
    // Only the exact names count.
    EXPECT_EQ(q.Install({{"http://h/base/refitter.exe.bak", "other"}, {"http://h/base/Quorvane.exe.txt", "t"}}), "");
    EXPECT_EQ(ReadFile("refitter.exe"), "new updater");
    EXPECT_EQ(ScratchInstall::Mode("refitter.exe.bak"), 0644u);
    // A new client where there was none.
    Queue fresh;
    EXPECT_EQ(fresh.Install({{"http://h/base/Quorvane.exe", "first client"}}), "");
    // There is no earlier file to take a mode from, so the execute bits follow from the name
    // alone. For the same reason no .old copy appears.
    EXPECT_EQ(ScratchInstall::Mode("Quorvane.exe"), 0755u);
    EXPECT_FALSE(ScratchInstall::Exists("Quorvane.exe.old"));
}

TEST(Install, BadInputKeepsTheInstalledFile)
{
    struct Case
    {
        std::string url;
        std::string content;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"http://h/base/../evil", "x", "Invalid path in url:http://h/base/../evil"},
        {"http://user:secret@h/base/a/../../x", "x", "Invalid path in url:http://h/base/a/../../x"},
        {"http://h/base/", "x", "Invalid path in url:http://h/base/"},
        {"http://h/", "x", "Invalid path in url:http://h/"},
        {"http://h/base/a\\b", "x", "Invalid path in url:http://h/base/a\\b"},
        {"http://h/base/link/x", "x", "Invalid path in url:http://h/base/link/x"},
        {"http://h/base/link/sub/x", "x", "Invalid path in url:http://h/base/link/sub/x"},
        {"http://h/base/Quorvane.exe.gz", "\x1f\x8b broken", "error unpacking Quorvane.exe.gz.tmp"},
    };
    TempFolder outside;
    for (const Case& each : cases)
    {
        Queue q;
        std::filesystem::create_directory_symlink(outside.File(""), "link");
        ScratchInstall::Put("Quorvane.exe", "installed", 0755);
        EXPECT_EQ(q.Install({{each.url, each.content}}), each.error);
        // Unpacking fails before the installed client is touched, so it keeps its content and
        // neither temporary name remains.
        EXPECT_EQ(ReadFile("Quorvane.exe"), "installed");
        EXPECT_FALSE(ScratchInstall::Exists("Quorvane.exe.gz.tmp"));
        EXPECT_FALSE(ScratchInstall::Exists("Quorvane.exe.tmp"));
    }
    // Nothing was made through the link.
    EXPECT_TRUE(std::filesystem::is_empty(outside.File("")));
}

TEST(Install, UrlNeedNotBeginWithTheBaseAddress)
{
    Queue q;
    // Only the base address's length counts.
    EXPECT_EQ(q.Install({{"ftp://o/012345data/x", "x"}}), "");
    EXPECT_EQ(ReadFile("data/x"), "x");
}
