// The local hash list against its floor:
// - a first list of 2,000 small new files against one thread hashing them (within 1.5 times on two
//   cores: the list may not wait per file);
// - a list of 20,000 unchanged files against a bare walk that stats each (within 2 times: an unchanged
//   file costs a stat and a lookup).
#include "hash_list.h"
#include "patcher.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A folder of count small files in sub-folders of 100, made once per size and removed at exit.
class Installation
{
public:
    explicit Installation(int count)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        for (int i = 0; i < count; ++i)
        {
            const std::filesystem::path folder = root_ / "data" / std::to_string(i / 100);
            if (i % 100 == 0)
                std::filesystem::create_directories(folder);
            std::ofstream(folder / ("f" + std::to_string(i) + ".txt")) << "file " << i << std::string(200, 'x');
        }
    }
    ~Installation() { std::filesystem::remove_all(root_); }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Runs the body with the installation as the current directory.
template <class Body> void InFolder(const std::filesystem::path& folder, Body body)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    body();
    std::filesystem::current_path(previous);
}

void Drain(refitter::PatcherOutput& output)
{
    while (output.popLogLine())
    {
    }
}

void FirstListOfNewFiles(benchmark::State& state)
{
    static Installation installation(2000);
    InFolder(installation.root(),
             [&]
             {
                 for (auto _ : state)
                 {
                     refitter::PatcherOutput output;
                     refitter::Patcher patcher(std::make_unique<refitter::SockCommunication>());
                     patcher.output = &output;
                     patcher.buildCount = 3; // the next list is the first full one, which also writes the cache
                     benchmark::DoNotOptimize(refitter::buildLocalHashList(patcher, "."));
                     Drain(output);
                 }
             });
}

void OneThreadHashingNewFiles(benchmark::State& state)
{
    static Installation installation(2000);
    InFolder(installation.root(),
             [&]
             {
                 for (auto _ : state)
                 {
                     refitter::PatcherOutput output;
                     std::vector<std::string> paths;
                     refitter::listFiles(output, ".", true, paths);
                     for (const std::string& path : paths)
                         benchmark::DoNotOptimize(refitter::hashFile(path));
                 }
             });
}

void ListOfUnchangedFiles(benchmark::State& state)
{
    static Installation installation(20000);
    InFolder(installation.root(),
             [&]
             {
                 refitter::PatcherOutput output;
                 refitter::Patcher patcher(std::make_unique<refitter::SockCommunication>());
                 patcher.output = &output;
                 patcher.buildCount = 4;
                 refitter::buildLocalHashList(patcher, "."); // fills the cache
                 Drain(output);
                 for (auto _ : state)
                 {
                     benchmark::DoNotOptimize(refitter::buildLocalHashList(patcher, "."));
                     Drain(output);
                 }
             });
}

void StatWalkOfUnchangedFiles(benchmark::State& state)
{
    static Installation installation(20000);
    InFolder(installation.root(),
             [&]
             {
                 for (auto _ : state)
                 {
                     size_t total = 0;
                     for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
                     {
                         struct stat info;
                         if (stat(entry.path().c_str(), &info) == 0)
                             total += size_t(info.st_mtime);
                     }
                     benchmark::DoNotOptimize(total);
                 }
             });
}

} // namespace

BENCHMARK(FirstListOfNewFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneThreadHashingNewFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListOfUnchangedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StatWalkOfUnchangedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
