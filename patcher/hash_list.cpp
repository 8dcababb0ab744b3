#include "hash_list.h"

#include "communication.h"
#include "md5.h"
#include "patcher.h"
#include "patcher_output.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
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

// Hashes the files handed to it on one thread per processor; results are collected in the order they
// finish. Stopping (also by destruction, when the build is cancelled) lets every thread finish its file
// and joins them.
class HashPool
{
public:
    struct Result
    {
        std::string path;
        int64_t mtime;
        std::string digest;
    };

    explicit HashPool(unsigned threads) : threadCount_(std::max(1u, threads)) {}

    ~HashPool()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stopping_ = true;
        }
        jobReady_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    void add(const std::string& path, int64_t mtime)
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            jobs_.push_back({path, mtime, {}});
            ++outstanding_;
        }
        if (threads_.size() < threadCount_)
            threads_.emplace_back([this] { work(); });
        jobReady_.notify_one();
    }

    bool pending() const { return outstanding_ > 0; }

    // A finished result; waits for one when wait is set. False when there is none.
    bool take(Result& result, bool wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wait)
            resultReady_.wait(lock, [this] { return !results_.empty(); });
        if (results_.empty())
            return false;
        result = std::move(results_.front());
        results_.pop_front();
        --outstanding_;
        return true;
    }

private:
    void work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;)
        {
            jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            Result job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job.digest = hashFile(job.path);
            lock.lock();
            results_.push_back(std::move(job));
            resultReady_.notify_one();
        }
    }

    const unsigned threadCount_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable resultReady_;
    std::deque<Result> jobs_;
    std::deque<Result> results_;
    size_t outstanding_ = 0; // touched by the building thread only
    bool stopping_ = false;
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

int64_t ModificationTime(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : -1;
}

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

    std::ifstream in(kHashCacheName, std::ios::binary);
    if (in)
        ReadHashCache(in, patcher.hashCache);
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
        if (Contains(path, "quorvane.log") || Contains(path, "dds/") || Contains(path, "refitter.md5cache"))
            drop(path);
        else if (Contains(path, "dds_high/") || Contains(path, "dds_low/") || Contains(path, "dds_normal_maps/") ||
                 Contains(path, "normal_maps/"))
        {
            entries.emplace_back(path, kNotImportantDigest);
            patcher.hashCache[path] = {ModificationTime(path), kNotImportantDigest};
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
    HashPool pool(std::thread::hardware_concurrency());
    const auto collect = [&](HashPool::Result& result)
    {
        patcher.hashCache[result.path] = {result.mtime, result.digest};
        output.onHashing(result.path, ++count, total);
        entries.emplace_back(std::move(result.path), std::move(result.digest));
    };
    HashPool::Result result;
    for (const std::string& path : paths)
    {
        if (path.empty())
            continue;
        const int64_t mtime = ModificationTime(path);
        const auto cached = patcher.hashCache.find(path);
        // Executables are always hashed.
        if (!Contains(path, ".exe") && cached != patcher.hashCache.end() && cached->second.mtime == mtime &&
            mtime != -1)
        {
            output.onHashing(path, ++count, total);
            entries.emplace_back(path, cached->second.digest);
        }
        else
            pool.add(path, mtime);
        while (pool.take(result, false))
            collect(result);
    }
    while (pool.pending() && pool.take(result, true))
        collect(result);

    if (build >= 4)
    {
        // Written beside the cache and renamed over it: a failed write keeps the old cache.
        const std::string temporary = kHashCacheName + ".tmp";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
        {
            WriteHashCache(out, patcher.hashCache);
            out.close();
            if (out)
                rename(temporary.c_str(), kHashCacheName.c_str());
            else
                unlink(temporary.c_str());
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
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    const uint8_t nothing = 0;
    if (fd < 0)
        return md5Hex(&nothing, 1);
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
            return md5Hex(&nothing, 1);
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
