/*
 * Takes one URL at a time from the shared PatchState, downloads it to a ".tmp" file and turns that
 * into an installed file or an extracted archive. Local paths and archive entry names pass the
 * same path check, and their parent folders are made one by one, before anything is written.
 * Content reaches its final name only by a rename in replaceFile, so a failed step leaves the old
 * file in place. Failures are thrown as std::string texts, and the temporary is discarded on the
 * way out.
 */
#include "install.h"

#include "communication.h"
#include "files.h"
#include "patcher_error.h"
#include "tar_reader.h"

#include <zlib.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace refitter
{
namespace
{

// Uses lstat, so a symbolic link is not a regular file here; an execute bit for owner, group or
// others is enough.
bool IsExecutableFile(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

// Normalises a tar entry's name: no leading "./", no trailing "/" on folders.
std::string EntryPath(std::string name)
{
    // "././a/b/" becomes "a/b", and "./" becomes empty, which folder() ignores but file() refuses.
    while (name.rfind("./", 0) == 0)
        name.erase(0, 2);
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

// Receives the entries that ReadTar finds and writes them below the current directory; a throw
// from here ends the extraction, and files already renamed stay.
class ExtractingSink final : public TarSink
{
public:
    explicit ExtractingSink(uint64_t maxBytes) : maxBytes_(maxBytes) {}

    void folder(const TarEntry& entry) override
    {
        const std::string path = EntryPath(entry.name);
        if (path.empty())
            return; // the archive's own top folder
        check(path, entry.name);
        // The added "/" makes the entry's own folder count as a parent, so it is created as well.
        if (!MakeConfinedParents(path + "/"))
            throw "error unpacking " + entry.name;
    }

    void file(const TarEntry& entry, const std::function<size_t(char*, size_t)>& read) override
    {
        const std::string path = EntryPath(entry.name);
        check(path, entry.name);
        // Checked against the size in the entry's header, before a folder or file is created for
        // it.
        if (entry.size > maxBytes_)
            throw "Download too large: " + entry.name;
        if (!MakeConfinedParents(path))
            throw "error unpacking " + entry.name;
        const std::string temporary = path + ".tmp";
        const int fd = CreateTemporary(temporary);
        if (fd < 0)
            return; // an entry whose file cannot be opened is skipped
        char buffer[65536];
        bool written = true;
        try
        {
            for (size_t got; written && (got = read(buffer, sizeof buffer)) > 0;)
                written = WriteAll(fd, buffer, got);
        }
        catch (...)
        {
            // The read callback can throw, so the descriptor and the temporary are released before
            // the failure goes on.
            close(fd);
            DiscardTemporary(temporary);
            throw;
        }
        // Set after the last write, which would change the modification time again; the rename
        // keeps it.
        const timespec times[2] = {{entry.mtime, 0}, {entry.mtime, 0}};
        futimens(fd, times); // times that cannot be set are ignored
        // close comes first in the condition so that it also runs after a failed write.
        if (close(fd) != 0 || !written)
        {
            DiscardTemporary(temporary);
            throw "error unpacking " + entry.name;
        }
        replaceFile(temporary, path, false);
    }

private:
    void check(const std::string& path, const std::string& name)
    {
        if (!IsSafeRelativePath(path))
            throw "error unpacking " + name;
    }

    uint64_t maxBytes_;
};

} // namespace

// Splits at each "/" and looks at the segments: "a//b", "a/" and "a/../b" are refused, while
// "a/..b" passes because only whole segments count.
bool IsSafeRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    for (unsigned char c : path)
        if (c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// For "a/b/c.txt" this handles "a" and then "a/b"; the last name is not examined. lstat does not
// follow links, so a link to a folder fails the folder test.
bool MakeConfinedParents(const std::string& path)
{
    // Each folder is checked before the next one is made in it: nothing is created through a link.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        struct stat info;
        if (lstat(folder.c_str(), &info) != 0)
        {
            mkdir(folder.c_str(), 0755);
            // The second look decides, not mkdir's result, so a folder that something else created
            // in between is accepted.
            if (lstat(folder.c_str(), &info) != 0)
                return false;
        }
        if (!S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

void makeDirectories(const std::string& path)
{
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\')
            mkdir(path.substr(0, i).c_str(), 0755);
    mkdir(path.c_str(), 0755);
}

void makeParentDirectories(const std::string& path)
{
    const size_t last = path.find_last_of("/\\");
    if (last != std::string::npos)
        makeDirectories(path.substr(0, last));
}

void replaceFile(const std::string& temporary, const std::string& target, bool executable)
{
    // Decided while target is still the old file, whose execute bits carry over. The mode is set
    // before the rename, so the new file appears under its name with it.
    const mode_t mode = executable || IsExecutableFile(target) ? 0755 : 0644;
    chmod(temporary.c_str(), mode);
    if (!RenameTemporary(temporary, target))
        throw "error renaming " + temporary;
}

// The bound counts unpacked bytes and is tested before each write, so the temporary never grows
// past it.
std::string gunzipFile(const std::string& path, const std::string& unpacked, uint64_t maxBytes)
{
    const std::string temporary = unpacked + ".tmp";
    const std::string damaged = "error unpacking " + path;
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr)
        throw damaged;
    const int out = CreateTemporary(temporary);
    if (out < 0)
    {
        gzclose(in);
        throw "Error opening file " + temporary;
    }
    char buffer[65536];
    uint64_t total = 0;
    // Holds the first failure; the loop ends without throwing so that both files are closed before
    // the temporary is deleted.
    std::string failure;
    for (;;)
    {
        const int got = gzread(in, buffer, sizeof buffer);
        if (got < 0)
        {
            failure = damaged;
            break;
        }
        if (got == 0)
            break;
        total += unsigned(got);
        if (total > maxBytes)
        {
            failure = "Download too large: " + unpacked;
            break;
        }
        if (!WriteAll(out, buffer, unsigned(got)))
        {
            failure = damaged;
            break;
        }
    }
    // A stream cut short is only noticed when the reader is closed.
    if (gzclose_r(in) != Z_OK && failure.empty())
        failure = damaged;
    if (close(out) != 0 && failure.empty())
        failure = damaged;
    if (!failure.empty())
    {
        DiscardTemporary(temporary);
        throw failure;
    }
    return temporary;
}

// name serves only for error texts. The inner block closes the stream before the archive is
// deleted at the end.
void extractTar(const std::string& path, const std::string& name, uint64_t maxBytes)
{
    {
        // The archive is the temporary that gunzipFile wrote.
        std::ifstream in(path, std::ios::binary);
        try
        {
            if (!in)
                throw "error unpacking " + name;
            ExtractingSink sink(maxBytes);
            ReadTar(in, name, sink);
        }
        catch (...)
        {
            DiscardTemporary(path);
            throw;
        }
    }
    DiscardTemporary(path);
}

void processDownloadQueue(ICommunication& link, Output& output, PatchState& state)
{
    if (state.downloadQueue.empty())
        return;
    const std::string url = *state.downloadQueue.begin();
    // Taken off before the download, so a URL that fails is not tried again from this queue; a
    // later list exchange can name it again.
    state.downloadQueue.erase(state.downloadQueue.begin());
    // Only the length of the base is used: with a base of 20 characters, a URL of 30 keeps its
    // last 10. A URL no longer than the base gives an empty path, which is refused below.
    const std::string local = url.size() > state.baseAddress.size() ? url.substr(state.baseAddress.size()) : "";
    if (!IsSafeRelativePath(local))
        throw "Invalid path in url:" + RedactUrl(url);
    const std::string temporary = local + ".tmp";
    if (!MakeConfinedParents(temporary))
        throw "Invalid path in url:" + RedactUrl(url);

    link.downloadFile(url, temporary, local, 0, 0);
    output.onDecompressing(local);

    const bool compressed = local.ends_with(".gz");
    // "data/a.tar.gz" is downloaded to "data/a.tar.gz.tmp" and unpacked to "data/a.tar.tmp", which
    // extractTar reads and deletes. Its entries land relative to the current directory, not to
    // "data".
    const std::string target = compressed ? local.substr(0, local.size() - 3) : local;
    std::string finished = temporary;
    if (compressed)
    {
        try
        {
            finished = gunzipFile(temporary, target, state.maxFileBytes);
        }
        catch (...)
        {
            DiscardTemporary(temporary);
            throw;
        }
        DiscardTemporary(temporary);
        if (target.ends_with(".tar"))
        {
            extractTar(finished, local, state.maxFileBytes);
            output.onInstallingFile(local);
            return;
        }
    }

    const bool self = target == state.exeName;
    const bool client = target == kClientName;
    // The ".old" copy is a second name for the file being replaced, made just before the rename.
    if (self || client)
    {
        const std::string old = target + ".old";
        unlink(old.c_str());
        // link fails when the new name exists, hence the unlink. Only the updater insists on its
        // copy; a client that is not installed yet has nothing to link.
        if (::link(target.c_str(), old.c_str()) != 0 && self)
        {
            DiscardTemporary(finished);
            throw "error renaming " + state.exeName;
        }
    }
    replaceFile(finished, target, self || client);
    if (self)
    {
        output.onPatcherUpdated();
        // Thrown as a text that runPatch recognises, which ends the run without another attempt.
        throw kRestartText;
    }
    output.onInstallingFile(local);
}

} // namespace refitter
