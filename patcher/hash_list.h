// The local hash list: every file under the current directory with its MD5 digest (or a placeholder), as
// the md5list exchange sends it; digests are cached in refitter.md5cache by path and modification time.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace refitter
{

class Output;
class Patcher;

// The file exists but its content is not compared.
inline const std::string kNotImportantDigest = "0123456789IMNOTIMPORTN9876543210";
// Stands for the paths a staged list leaves out.
inline const std::string kNotHashedDigest = "0123456789IMNOTHASHEDH9876543210";
inline const std::string kHashCacheName = "refitter.md5cache";

struct HashCacheEntry
{
    int64_t mtime = -1; // seconds since 1970, -1 when the file could not be examined
    std::string digest;
};

using HashCache = std::map<std::string, HashCacheEntry>;
// Path ("./" and the names down the tree) to digest, in byte order of the paths.
using LocalHashList = std::map<std::string, std::string>;

// Reads cache records (path line, time, digest word) until the end or the first value that cannot be
// read; a later record for a path replaces an earlier one.
void ReadHashCache(std::istream& in, HashCache& cache);
void WriteHashCache(std::ostream& out, const HashCache& cache);

// Once per process: hands the sink and names to the parts of the patcher, deletes the ".old" copies,
// loads the cache file and initialises the link.
void loadHashCache(Patcher& patcher, Output& output, const std::string& exeName, const std::string& address);

// Appends folder + "/" + name for every entry (recursing into folders when asked); a folder that cannot
// be opened is reported as "Error opening <folder>".
void listFiles(Output& output, const std::string& folder, bool recursive, std::vector<std::string>& paths);

LocalHashList buildLocalHashList(Patcher& patcher, const std::string& root);

// The MD5 hex text of the file's content; a file that cannot be read, or is not a regular file, gives the
// digest of one zero byte.
std::string hashFile(const std::string& path);

} // namespace refitter
