// The texture caches in the cache folder: DDS conversions of the game's textures (t/dds/), the normal and
// specular maps made from them (t/nm/, each with its own DDS conversion in t/dds/), the list of what was
// converted from which source (Textures_Generated.txt: the source's size and time per generated file) and the
// content database of the data folder (md5.db).
//
// A generated file is stale when it is missing or its record no longer matches its source; only stale files
// are made again. Every file is written beside its place and renamed into it, so a cut run leaves either the
// old file or the new one. Sources are measured from their headers before they are decoded.
#pragma once

#include "core/dds_writer.h"
#include "services/file_records.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace irr
{
namespace io
{
class IFileSystem;
}
namespace video
{
class IVideoDriver;
}
} // namespace irr

// Filled by the visages: the textures of the ship, planet, AI-station, player-base, drone and named-drone
// declarations, in key order, for which the regeneration prepares normal and specular maps.
struct TextureCacheHooks
{
    void (*listVisageTextures)(std::vector<std::string>& names) = nullptr;
};
TextureCacheHooks& GetTextureCacheHooks();

// Names are relative to the data folder ("Textures/Ships/hull.png").
std::string DdsCachePath(const std::string& cacheRoot, const std::string& name); // cacheRoot + "t/dds/" + name, ".dds"
std::string NormalMapName(const std::string& textureName);   // "Textures/Ships/hull_NM.png"
std::string SpecularMapName(const std::string& textureName); // "Textures/Ships/hull_SP.png"

class TextureCaches
{
public:
    // The driver decodes the sources and encodes the PNG maps (its image loaders and writers only: no
    // drawing call, so workers may use them); it and the file system outlive this object. Both folders end
    // in '/'.
    TextureCaches(irr::video::IVideoDriver& driver, irr::io::IFileSystem& files, std::string dataRoot,
                  std::string cacheRoot);

    // Where the files go.
    std::string DdsPath(const std::string& name) const; // cache + "t/dds/" + name with ".dds"
    std::string MapPath(const std::string& mapName) const; // cache + "t/nm/" + mapName
    std::string RecordsPath() const { return cacheRoot_ + "Textures_Generated.txt"; }
    std::string ContentDatabasePath() const { return cacheRoot_ + "md5.db"; }

    // The images below the data folder's Textures/ (png, jpg, jpeg, tga, bmp), sorted.
    std::vector<std::string> SourceTextures() const;
    // Those whose DDS conversion is stale.
    std::vector<std::string> StaleDdsTextures(const std::vector<std::string>& names) const;

    // Makes the DDS conversion of one source when it is stale; true when it is in place afterwards. Any
    // thread; a source that cannot be read or decoded is logged and keeps no conversion.
    bool GenerateDds(const std::string& name);
    // Makes the normal and specular maps of one source (PNG, and their DDS conversions when withDds) when
    // stale; true when both are in place afterwards. Any thread.
    bool GenerateMaps(const std::string& name, bool withDds);

    // The file name to load for a texture's normal or specular map, made first when stale: the DDS
    // conversion when the cache holds one, else the PNG; empty when the texture cannot be read or its name
    // leaves the data folder. textureName may be the texture's full path below the data folder.
    std::string GetNormalMapTexture(const std::string& textureName, bool withDds);
    std::string GetSpecularMapTexture(const std::string& textureName, bool withDds);

    // Every cached file made from the texture goes, with its records.
    void DropTexture(const std::string& name);

    // Textures_Generated.txt: read once by the constructor, written by SaveRecords (any thread).
    bool SaveRecords();

    // The content scan against md5.db: changed textures drop their cached files, then md5.db is written.
    // Returns the changed files.
    std::vector<std::string> ScanContent();

    // The start-up's update: the content scan, then (withDds) the stale DDS conversions of every source, one
    // after another on one worker of the task pool (at once without a pool), saving the records at the end.
    void StartBackgroundUpdate(bool withDds);
    // Asks the update to stop after the file it is converting and waits until it has (before the driver goes).
    void StopBackgroundUpdate();

private:
    void RunBackgroundUpdate(bool withDds);
    std::optional<RgbaImage> LoadSource(const std::string& name) const;
    bool IsFresh(const std::string& recordKey, const std::string& outputPath, const FileRecord& source) const;
    void Remember(const std::string& recordKey, const FileRecord& source);
    bool WriteDdsOf(const RgbaImage& image, const std::string& name, const FileRecord& source);
    bool WritePng(const RgbaImage& image, const std::string& path) const;
    // The name below the data folder, or empty when it is not a plain path there.
    std::string RelativeName(const std::string& textureName) const;

    irr::video::IVideoDriver& driver_;
    irr::io::IFileSystem& files_;
    const std::string dataRoot_;
    const std::string cacheRoot_;
    mutable std::mutex mutex_;
    FileRecords records_;
    std::atomic<bool> stopping_{false};
    std::mutex updateMutex_;
    std::condition_variable updateDone_;
    bool updating_ = false;
};

// GenerateDdsTextures: the stale DDS conversions of names, on the task pool's workers (inline without a
// pool or with a pool of no threads); progress(done, total) is called on the calling thread as conversions
// finish, and the records are saved at the end. Waits until every conversion ran. Returns how many were made.
size_t GenerateDdsTextures(TextureCaches& caches, const std::vector<std::string>& names,
                           const std::function<void(size_t done, size_t total)>& progress = {});

// The start-up's texture regeneration ("postpatch regen"): the content scan, the stale DDS conversions of
// every source texture, then the maps of the visages' textures (through the hook); progress goes to the log,
// to standard output and, as a fraction from 0 to 1, to shown (the loading screen). Returns how many DDS
// conversions were made.
size_t RegenerateTextureCaches(TextureCaches& caches, bool withDds, void (*shown)(float fraction) = nullptr);

// The client's caches, made by the start-up once the driver exists; null before and after.
TextureCaches* GetTextureCaches();
void SetTextureCaches(TextureCaches* caches);
