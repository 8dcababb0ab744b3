/*
 * Replaces a file so that its path leads to either the old content or the complete new content.
 * The data goes to a uniquely named file in the same folder, is synced, and is then renamed over
 * the target, after which the folder is synced. A step that fails up to the rename removes the new
 * file. A process that dies midway leaves it behind, and RemoveStaleReplacements later finds it by
 * name and age.
 */
#include "core/file_replace.h"

#include <glog/logging.h>
#include <tinyxml.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

std::atomic<void (*)(FileReplaceStep)> observer{nullptr};

void Reached(FileReplaceStep step)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread changes the
    // observer.
    if (auto* notify = observer.load())
        notify(step);
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write may take only part of the data, hence the loop; a result of 0 counts as failure,
        // which keeps the loop from spinning.
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The mark and the length serve both naming and recognition, so they must change together.
// mkostemp needs six trailing X characters.
constexpr std::string_view kBesideMark = ".new-";
constexpr std::size_t kBesideUniqueLength = 6;

bool IsReplacementFile(const std::string& name)
{
    const std::size_t mark = name.rfind(kBesideMark);
    // For "a.xml.new-Ab12Cd" the mark is at 5, and 5 + 5 + 6 equals the 16 characters of the name.
    return mark != std::string::npos && mark > 0 &&
           name.size() == mark + kBesideMark.size() + kBesideUniqueLength;
}

// The rename is only durable once the folder's entry is on the disk too.
void SyncFolderOf(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool ReplaceFileContent(const std::string& path, std::string_view content)
{
    // A name of its own for every writer, so that two clients saving at once never share a half file.
    std::vector<char> beside(path.begin(), path.end());
    const std::string suffix = std::string(kBesideMark) + std::string(kBesideUniqueLength, 'X');
    beside.insert(beside.end(), suffix.begin(), suffix.end());
    beside.push_back('\0');
    const int fd = ::mkostemp(beside.data(), O_CLOEXEC);
    if (fd < 0)
    {
        LOG(ERROR) << "Could not write " << path << ": " << std::strerror(errno);
        return false;
    }
    // The old file's permissions carry over; a new file is readable by others, as before.
    struct stat old = {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

    // Writing in two parts gives the observer a point where the file is incomplete; 5 bytes go out
    // as 2 and then 3.
    const std::size_t half = content.size() / 2;
    bool written = WriteAll(fd, content.data(), half);
    if (written)
        Reached(FileReplaceStep::HalfWritten);
    written = written && WriteAll(fd, content.data() + half, content.size() - half);
    if (written)
        Reached(FileReplaceStep::Written);
    // The data must reach the disk before the rename, or a crash could leave the path naming
    // incomplete content.
    written = written && ::fsync(fd) == 0;
    // errno is saved here because close may overwrite it.
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written)
    {
        written = false;
        error = errno;
    }
    if (written)
        Reached(FileReplaceStep::Synced);
    if (written && ::rename(beside.data(), path.c_str()) != 0)
    {
        written = false;
        error = errno;
    }
    if (!written)
    {
        LOG(ERROR) << "Could not write " << path << ": " << std::strerror(error);
        ::unlink(beside.data());
        return false;
    }
    // From here the new content is in place, so a folder sync that fails does not change the
    // result.
    Reached(FileReplaceStep::Renamed);
    SyncFolderOf(path);
    return true;
}

bool ReplaceFileWithXml(const TiXmlDocument& document, const std::string& path)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return ReplaceFileContent(path, std::string_view(printer.CStr(), printer.Size()));
}

void RemoveStaleReplacements(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A younger file may belong to a save still in progress and is left alone.
    const auto before = fs::file_time_type::clock::now() - kStaleReplacementAge;
    for (fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && entry != end; entry.increment(error))
    {
        // Kept apart from the loop's error, so trouble with one file does not end the walk.
        std::error_code fileError;
        if (!IsReplacementFile(entry->path().filename().string()) || !entry->is_regular_file(fileError))
            continue;
        const auto written = entry->last_write_time(fileError);
        if (fileError || written > before)
            continue;
        if (fs::remove(entry->path(), fileError))
            LOG(INFO) << "Removed " << entry->path().string() << ", left by a save that did not end";
        else
            LOG(WARNING) << "Could not remove " << entry->path().string() << ": " << fileError.message();
    }
}

void SetFileReplaceObserver(void (*notify)(FileReplaceStep step))
{
    observer.store(notify);
}
