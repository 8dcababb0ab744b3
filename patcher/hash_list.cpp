#include "hash_list.h"

#include "communication.h"
#include "core/md5.h"
#include "files.h"
#include "patcher.h"
#include "patcher_output.h"
#include "platform/processors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace refitter
{
namespace
{

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}


// Hashes a fixed list of files on one thread per usable processor, the building thread included: each thread
// takes the next file by an atomic index, so a small file costs no wake-up. The building thread reports
// finished files as it finds them, between files of its own. Destruction (also when a report throws because the build
// was cancelled) stops the hand-out, lets every thread finish its file and joins them.
class HashPool
{
public:
    struct Job
    {
        std::string path;
        int64_t mtime = -1;
        bool examined = false; // mtime already read
        bool regular = true;   // false: not hashed, reported as skipped
        std::string digest;
        std::atomic<bool> done{false};
    };

    explicit HashPool(std::deque<Job>& jobs) : jobs_(jobs)
    {
        const size_t helpers = std::min<size_t>(static_cast<size_t>(platform::UsableProcessorCount()) - 1,
                                                jobs.empty() ? 0 : jobs.size() - 1);
        for (size_t i = 0; i < helpers; ++i)
            threads_.emplace_back(
                [this]
                {
                    while (hashNext())
                    {
                    }
                });
    }

    ~HashPool()
    {
        next_.store(jobs_.size());
        for (std::thread& thread : threads_)
            thread.join();
    }

    // Hands every job to report once it is finished, hashing on this thread whenever none is waiting.
    template <class Report> void run(Report report)
    {
        std::vector<bool> reported(jobs_.size(), false);
        size_t firstUnreported = 0;
        while (firstUnreported < jobs_.size())
        {
            // Only the files handed out past the reported prefix can be finished.
            const size_t handedOut = std::min(next_.load(), jobs_.size());
            bool found = false;
            for (size_t i = firstUnreported; i < handedOut; ++i)
                if (!reported[i] && jobs_[i].done.load(std::memory_order_acquire))
                {
                    reported[i] = true;
                    found = true;
                    report(jobs_[i]);
                }
            while (firstUnreported < jobs_.size() && reported[firstUnreported])
                ++firstUnreported;
            if (!found && !hashNext() && firstUnreported < jobs_.size())
                std::this_thread::sleep_for(std::chrono::microseconds(50)); // the helpers are on the rest
        }
    }

private:
    bool hashNext()
    {
        const size_t index = next_.fetch_add(1);
        if (index >= jobs_.size())
            return false;
        Job& job = jobs_[index];
        // The time is read before the content: a file changed meanwhile is hashed again next time.
        if (!job.examined)
        {
            const FileStatus status = ExamineFile(job.path);
            job.mtime = status.mtime;
            job.regular = status.regular;
        }
        if (job.regular)
            job.digest = hashFile(job.path);
        job.done.store(true, std::memory_order_release);
        return true;
    }

    std::deque<Job>& jobs_;
    std::atomic<size_t> next_{0};
    std::vector<std::thread> threads_;
};

// Reads one word of at most limit characters after blanks; false at the end or for a longer word.
bool ReadWord(std::istream& in, std::string& word, size_t limit)
{
    word.clear();
    in >> std::ws;
    for (int c; (c = in.peek()) != EOF && !std::isspace(c);)
    {
        if (word.size() == limit)
            return false;
        word += static_cast<char>(in.get());
    }
    return !word.empty();
}

} // namespace

void ReadHashCache(std::istream& in, HashCache& cache)
{
    std::string path;
    for (;;)
    {
        char line[1024];
        if (!in.getline(line, sizeof line))
            return;
        path = line;
        if (path.empty())
            continue;
        int64_t mtime = 0;
        std::string digest;
        if (!(in >> mtime) || !ReadWord(in, digest, 1023))
            return;
        cache[path] = {mtime, digest};
        // The rest of the digest's line.
        in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        if (!in)
            return;
    }
}

void WriteHashCache(std::ostream& out, const HashCache& cache)
{
    for (const auto& [path, entry] : cache)
        if (!path.empty())
            out << path << '\n' << entry.mtime << '\n' << entry.digest << '\n';
}

void loadHashCache(Patcher& patcher, Output& output, const std::string& exeName, const std::string& address)
{
    patcher.output = &output;
    patcher.scripts.output = &output;
    patcher.link->setOutput(&output);
    patcher.link->setAddress(address);
    patcher.serverAddress = address;
    patcher.state.exeName = exeName;

    unlink((exeName + ".old").c_str());
    unlink("Quorvane.exe.old");

    std::string cache;
    if (ReadRegularFile(kHashCacheName, cache))
    {
        std::istringstream in(cache);
        ReadHashCache(in, patcher.hashCache);
    }
    patcher.link->init();
}

void listFiles(Output& output, const std::string& folder, bool recursive, std::vector<std::string>& paths)
{
    DIR* directory = folder.size() + 3 < 4096 ? opendir(folder.c_str()) : nullptr;
    if (directory == nullptr)
    {
        output.onError("Error opening " + folder);
        return;
    }
    std::vector<std::string> folders;
    while (const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN)
        {
            struct stat info;
            isFolder = lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (!isFolder)
            paths.push_back(path);
        else if (recursive)
            folders.push_back(path);
    }
    closedir(directory);
    // Folders are listed after the directory is closed: deep trees keep one directory open at a time.
    for (const std::string& sub : folders)
        listFiles(output, sub, true, paths);
}

LocalHashList buildLocalHashList(Patcher& patcher, const std::string& root)
{
    Output& output = *patcher.output;
    const int build = ++patcher.buildCount;
    // Entries are gathered unordered and sorted once: a list of many files costs no tree insertions.
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> paths;
    listFiles(output, root, true, paths);

    size_t skipped = 0;
    const auto drop = [&](std::string& path)
    {
        path.clear();
        ++skipped;
    };
    for (std::string& path : paths)
    {
        // Temporaries are what an ended run left half written, not files of the installation.
        if (Contains(path, "quorvane.log") || Contains(path, "dds/") || Contains(path, "refitter.md5cache") ||
            path.ends_with(".tmp"))
            drop(path);
        else if (Contains(path, "dds_high/") || Contains(path, "dds_low/") || Contains(path, "dds_normal_maps/") ||
                 Contains(path, "normal_maps/"))
        {
            entries.emplace_back(path, kNotImportantDigest);
            patcher.hashCache[path] = {ExamineFile(path).mtime, kNotImportantDigest};
            drop(path);
        }
        else if (Contains(path, "Content/") && !Contains(path, "Default/"))
            drop(path);
    }
    // The first three lists of a process name only the updater, then the client too, so that those are
    // replaced before everything else.
    if (build <= 3)
    {
        bool placeholderSent = false;
        for (std::string& path : paths)
        {
            if (path.empty())
                continue;
            const bool staged = Contains(path, "refitter.exe") || (build == 3 && Contains(path, "Quorvane.exe"));
            if (staged)
                continue;
            if (!placeholderSent)
            {
                entries.emplace_back(path, kNotHashedDigest);
                placeholderSent = true;
            }
            drop(path);
        }
    }

    entries.reserve(entries.size() + paths.size() - skipped);
    const int total = static_cast<int>(paths.size() - skipped);
    int count = 0;
    std::deque<HashPool::Job> jobs;
    for (const std::string& path : paths)
    {
        if (path.empty())
            continue;
        const auto cached = patcher.hashCache.find(path);
        // Executables are always hashed. A file the cache does not know is examined by the thread that
        // hashes it.
        const bool known = cached != patcher.hashCache.end() && !Contains(path, ".exe");
        const FileStatus status = known ? ExamineFile(path) : FileStatus();
        if (!status.regular)
        {
            ++count;
            output.onFileSkipped(path);
        }
        else if (known && cached->second.mtime == status.mtime && status.mtime != -1)
        {
            output.onHashing(path, ++count, total);
            entries.emplace_back(path, cached->second.digest);
        }
        else
        {
            HashPool::Job& job = jobs.emplace_back();
            job.path = path;
            job.mtime = status.mtime;
            job.examined = known;
        }
    }
    HashPool pool(jobs);
    pool.run(
        [&](HashPool::Job& job)
        {
            if (!job.regular)
            {
                output.onFileSkipped(job.path);
                ++count;
                return;
            }
            patcher.hashCache[job.path] = {job.mtime, job.digest};
            output.onHashing(job.path, ++count, total);
            entries.emplace_back(std::move(job.path), std::move(job.digest));
        });

    if (build >= 4)
    {
        // Written beside the cache and renamed over it: a failed write keeps the old cache.
        const std::string temporary = kHashCacheName + ".tmp";
        const int out = CreateTemporary(temporary);
        if (out >= 0)
        {
            std::ostringstream text;
            WriteHashCache(text, patcher.hashCache);
            const std::string_view bytes = text.view();
            const bool written = WriteAll(out, bytes.data(), bytes.size());
            if (close(out) == 0 && written)
                RenameTemporary(temporary, kHashCacheName);
            else
                DiscardTemporary(temporary);
        }
    }
    std::sort(entries.begin(), entries.end());
    LocalHashList list;
    for (auto& entry : entries)
        list.emplace_hint(list.end(), std::move(entry.first), std::move(entry.second));
    return list;
}

std::string hashFile(const std::string& path)
{
    const std::string name = path.rfind("./", 0) == 0 ? path.substr(2) : path;
    // Only a regular file is read: a named pipe would block, a device need not end.
    const int fd = OpenRegularFile(name.c_str(), O_RDONLY);
    const uint8_t nothing = 0;
    if (fd < 0)
        return Md5Hex(&nothing, 1);
    Md5 digest;
    constexpr size_t kChunk = 1 << 20;
    thread_local std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunk]);
    for (;;)
    {
        const ssize_t got = read(fd, chunk.get(), kChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            close(fd);
            return Md5Hex(&nothing, 1);
        }
        if (got == 0)
            break;
        digest.update(chunk.get(), size_t(got));
    }
    close(fd);
    digest.finalize();
    return digest.hexdigest();
}

} // namespace refitter
