/*
 * Keeps DDS conversions and normal and specular maps of the source textures on disk, and remakes
 * them when a source changes. A request stamps the source, asks IsFresh whether the output exists
 * and was made from that stamp, and otherwise decodes, converts, writes the file and calls
 * Remember. The records are guarded by mutex_ and reach the disk only through SaveRecords, which
 * the batch runs call after converting. Those runs scan the content first and then convert what is
 * stale, either in the background or with reported progress.
 */
#include "visage/texture_caches.h"

#include "visage/image_files.h"

#include "core/file_replace.h"
#include "core/task_pool.h"

#include <glog/logging.h>

#include <IFileSystem.h>
#include <IImage.h>
#include <IVideoDriver.h>
#include <IWriteFile.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace
{

// Changed through the reference that GetTextureCacheHooks returns. While listVisageTextures is
// null, RegenerateTextureCaches prepares no maps.
TextureCacheHooks hooks;
// Not owned: SetTextureCaches never deletes the object it replaces, so the owner has to set null
// before destroying it.
TextureCaches* clientCaches = nullptr;

// Keeps the folder and swaps the ending: "Textures/a/wall.jpg" with "_NM" and ".png" gives
// "Textures/a/wall_NM.png". generic_string uses forward slashes on Windows too, so a key has one
// spelling.
std::string WithSuffix(const std::string& name, const char* suffix, const char* extension)
{
    fs::path path(name);
    const std::string stem = path.stem().string();
    return (path.parent_path() / (stem + suffix + extension)).generic_string();
}

// Records are kept per generated file, relative to the cache's t/ folder.
std::string DdsKey(const std::string& name)
{
    return "dds/" + WithSuffix(name, "", ".dds");
}

std::string MapKey(const std::string& mapName)
{
    return "nm/" + mapName;
}

bool MakeParent(const std::string& path)
{
    std::error_code error;
    // create_directories returns false for a folder that already exists, so success is judged by
    // the error code alone.
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error)
        LOG(WARNING) << "Could not make the folder of " << path << ": " << error.message();
    return !error;
}

} // namespace

TextureCacheHooks& GetTextureCacheHooks()
{
    return hooks;
}

std::string NormalMapName(const std::string& textureName)
{
    return WithSuffix(textureName, "_NM", ".png");
}

std::string SpecularMapName(const std::string& textureName)
{
    return WithSuffix(textureName, "_SP", ".png");
}

// Names are appended to both roots without a separator, so each root must bring its own trailing
// slash.
TextureCaches::TextureCaches(irr::video::IVideoDriver& driver, irr::io::IFileSystem& files, std::string dataRoot,
                             std::string cacheRoot)
    : driver_(driver), files_(files), dataRoot_(std::move(dataRoot)), cacheRoot_(std::move(cacheRoot)),
      records_(ReadFileRecords(RecordsPath(), kGeneratedTexturesKind))
{
}

// An absolute name loses its root before it is appended. With the cache root "cache/",
// "Textures/a/wall.png" gives "cache/t/dds/Textures/a/wall.dds".
std::string DdsCachePath(const std::string& cacheRoot, const std::string& name)
{
    return cacheRoot + "t/" + DdsKey(fs::path(name).relative_path().generic_string());
}

std::string TextureCaches::DdsPath(const std::string& name) const
{
    return DdsCachePath(cacheRoot_, name);
}

std::string TextureCaches::MapPath(const std::string& mapName) const
{
    return cacheRoot_ + "t/" + MapKey(mapName);
}

std::vector<std::string> TextureCaches::SourceTextures() const
{
    std::vector<std::string> names;
    std::error_code error;
    const fs::path root(dataRoot_);
    // Errors land in the code instead of being thrown. A missing Textures folder gives an empty
    // list, and a failure while advancing ends the walk with the names found so far.
    for (fs::recursive_directory_iterator it(root / "Textures", fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error))
    {
        // An entry whose type cannot be read is skipped; the next increment overwrites the error,
        // so the walk goes on.
        if (!it->is_regular_file(error) || !IsSourceImageName(it->path().filename().string()))
            continue;
        const std::string name = it->path().lexically_relative(root).generic_string();
        if (IsPlainRelativePath(name))
            names.push_back(name);
    }
    // Directory order is unspecified, so sorting gives the same list on each run.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TextureCaches::StaleDdsTextures(const std::vector<std::string>& names) const
{
    std::vector<std::string> stale;
    for (const std::string& name : names)
    {
        // A source that cannot be stamped is left out rather than called stale, as there is
        // nothing to convert.
        const std::optional<FileRecord> source = StampFile(dataRoot_ + name);
        if (source && !IsFresh(DdsKey(name), DdsPath(name), *source))
            stale.push_back(name);
    }
    return stale;
}

bool TextureCaches::IsFresh(const std::string& recordKey, const std::string& outputPath,
                            const FileRecord& source) const
{
    // The output is looked for on disk because a file deleted from the cache leaves its record
    // behind. This happens before the lock, which then covers only the map lookup. Callers must
    // not hold mutex_, since a std::mutex cannot be locked twice by one thread.
    std::error_code error;
    if (!fs::is_regular_file(outputPath, error))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto known = records_.find(recordKey);
    return known != records_.end() && known->second.SameStamp(source);
}

// Keeps the stamp of the source, not of the output, for IsFresh to compare later. Call it only
// once the output is in place, or an old file would pass as fresh.
void TextureCaches::Remember(const std::string& recordKey, const FileRecord& source)
{
    std::lock_guard<std::mutex> lock(mutex_);
    records_[recordKey] = FileRecord{source.size, source.time, {}};
}

std::optional<RgbaImage> TextureCaches::LoadSource(const std::string& name) const
{
    std::string why;
    irr::video::IImage* image = DecodeImageFile(driver_, files_, dataRoot_ + name, why);
    if (image == nullptr)
    {
        LOG(WARNING) << "Texture " << name << " cannot be converted: " << why;
        return std::nullopt;
    }
    const irr::core::dimension2d<irr::u32> dimension = image->getDimension();
    std::optional<RgbaImage> result;
    // The header said one size; a decoder that disagrees is not trusted with more.
    if (!image->isCompressed() && IsConvertibleImageSide({dimension.Width, dimension.Height}))
    {
        result.emplace(dimension.Width, dimension.Height);
        for (irr::u32 y = 0; y < dimension.Height; ++y)
            for (irr::u32 x = 0; x < dimension.Width; ++x)
            {
                const irr::video::SColor colour = image->getPixel(x, y);
                uint8_t* out = result->At(x, y);
                out[0] = static_cast<uint8_t>(colour.getRed());
                out[1] = static_cast<uint8_t>(colour.getGreen());
                out[2] = static_cast<uint8_t>(colour.getBlue());
                out[3] = static_cast<uint8_t>(colour.getAlpha());
            }
    }
    // Dropped whether or not the size was accepted. A refused size returns an empty result without
    // a warning, unlike a failed decode.
    image->drop();
    return result;
}

bool TextureCaches::WriteDdsOf(const RgbaImage& image, const std::string& name, const FileRecord& source)
{
    const std::vector<uint8_t> dds = EncodeDds(image);
    const std::string path = DdsPath(name);
    // Each step runs only if the one before it worked, and the record comes last, so after a
    // failed write the texture is still stale and a later run tries again.
    if (dds.empty() || !MakeParent(path) ||
        !ReplaceFileContent(path, std::string_view(reinterpret_cast<const char*>(dds.data()), dds.size())))
        return false;
    Remember(DdsKey(name), source);
    return true;
}

bool TextureCaches::WritePng(const RgbaImage& image, const std::string& path) const
{
    // The engine's A8R8G8B8 is a 32-bit word per pixel.
    std::vector<irr::u32> argb(size_t(image.width) * image.height);
    for (size_t i = 0; i < argb.size(); ++i)
    {
        const uint8_t* p = &image.pixels[i * 4];
        // The word holds alpha in its top byte, then red, green and blue, while the pixels are
        // stored red first: the bytes 255, 0, 0, 255 become 0xFFFF0000.
        argb[i] = irr::video::SColor(p[3], p[0], p[1], p[2]).color;
    }
    // With the first flag false the engine copies the pixels, so argb keeps its own memory.
    irr::video::IImage* engineImage = driver_.createImageFromData(
        irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(image.width, image.height), argb.data(), false,
        true);
    if (engineImage == nullptr)
        return false;
    // Encoded in memory (the writer is chosen by the name's extension), then written aside and renamed. PNG
    // never grows an image by more than its filter bytes and a little framing.
    std::string encoded(argb.size() * 4 + image.height + 64 * 1024, '\0');
    // For a 100 by 50 image the buffer has 20000 + 50 + 65536 = 85586 bytes. The false leaves the
    // memory with the string, so dropping the file does not free it.
    irr::io::IWriteFile* file = files_.createMemoryWriteFile(encoded.data(), static_cast<irr::s32>(encoded.size()),
                                                             "map.png", false);
    const bool written = file != nullptr && driver_.writeImageToFile(engineImage, file);
    if (file != nullptr)
    {
        // The write position is the encoded length. It must be read before the drop, and the
        // resize cuts off the unused rest of the buffer.
        encoded.resize(static_cast<size_t>(file->getPos()));
        file->drop();
    }
    engineImage->drop();
    if (!written)
    {
        LOG(WARNING) << "Could not encode " << path;
        return false;
    }
    return MakeParent(path) && ReplaceFileContent(path, encoded);
}

bool TextureCaches::GenerateDds(const std::string& name)
{
    if (!IsPlainRelativePath(name))
        return false;
    // The stamp is taken before decoding: if the source changes during the conversion, the record
    // holds the older stamp and the next check finds the texture stale.
    const std::optional<FileRecord> source = StampFile(dataRoot_ + name);
    if (!source)
        return false;
    if (IsFresh(DdsKey(name), DdsPath(name), *source))
        return true;
    const std::optional<RgbaImage> image = LoadSource(name);
    return image && WriteDdsOf(*image, name, *source);
}

bool TextureCaches::GenerateMaps(const std::string& name, bool withDds)
{
    if (!IsPlainRelativePath(name))
        return false;
    const std::optional<FileRecord> source = StampFile(dataRoot_ + name);
    if (!source)
        return false;
    const std::string maps[] = {NormalMapName(name), SpecularMapName(name)};
    // One missing or outdated output has the whole set remade, since both maps come from a single
    // decode. The DDS copies count only when they are asked for.
    bool fresh = true;
    for (const std::string& map : maps)
        fresh = fresh && IsFresh(MapKey(map), MapPath(map), *source) &&
                (!withDds || IsFresh(DdsKey(map), DdsPath(map), *source));
    if (fresh)
        return true;
    const std::optional<RgbaImage> image = LoadSource(name);
    if (!image)
        return false;
    const RgbaImage made[] = {MakeNormalMap(*image), MakeSpecularMap(*image)};
    for (int i = 0; i < 2; ++i)
    {
        if (!WritePng(made[i], MapPath(maps[i])))
            return false;
        Remember(MapKey(maps[i]), *source);
        if (withDds && !WriteDdsOf(made[i], maps[i], *source))
            return false;
    }
    return true;
}

std::string TextureCaches::RelativeName(const std::string& textureName) const
{
    std::string name = textureName;
    // With the data root "data/", both "data/Textures/a.png" and "Textures/a.png" give
    // "Textures/a.png". An empty result tells the caller that the name was refused.
    if (name.rfind(dataRoot_, 0) == 0)
        name.erase(0, dataRoot_.size());
    return IsPlainRelativePath(name) ? name : std::string();
}

// Makes the maps on demand, so a call for a stale texture takes a decode and both conversions. An
// empty string means there is no map to load.
std::string TextureCaches::GetNormalMapTexture(const std::string& textureName, bool withDds)
{
    const std::string name = RelativeName(textureName);
    if (name.empty() || !GenerateMaps(name, withDds))
        return {};
    const std::string map = NormalMapName(name);
    return withDds ? DdsPath(map) : MapPath(map);
}

std::string TextureCaches::GetSpecularMapTexture(const std::string& textureName, bool withDds)
{
    // The name is taken relative to the Textures folder, unlike in GetNormalMapTexture:
    // "a/wall.png" is looked up as "Textures/a/wall.png".
    const std::string name = RelativeName("Textures/" + textureName);
    if (name.empty() || !GenerateMaps(name, withDds))
        return {};
    const std::string map = SpecularMapName(name);
    return withDds ? DdsPath(map) : MapPath(map);
}

void TextureCaches::DropTexture(const std::string& name)
{
    if (!IsPlainRelativePath(name))
        return;
    const std::string normal = NormalMapName(name);
    const std::string specular = SpecularMapName(name);
    const std::pair<std::string, std::string> generated[] = {
        {DdsKey(name), DdsPath(name)},           {MapKey(normal), MapPath(normal)},
        {MapKey(specular), MapPath(specular)},   {DdsKey(normal), DdsPath(normal)},
        {DdsKey(specular), DdsPath(specular)},
    };
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, path] : generated)
    {
        std::error_code error;
        // A failed removal is ignored: with its record erased, the file no longer counts as fresh
        // and the next conversion replaces it.
        fs::remove(path, error);
        records_.erase(key);
    }
}

bool TextureCaches::SaveRecords()
{
    FileRecords copy;
    {
        // Copying under the lock keeps the disk write outside it, so workers can go on recording
        // meanwhile.
        std::lock_guard<std::mutex> lock(mutex_);
        copy = records_;
    }
    return WriteFileRecords(RecordsPath(), copy, kGeneratedTexturesKind);
}

std::vector<std::string> TextureCaches::ScanContent()
{
    const FileRecords previous = ReadFileRecords(ContentDatabasePath(), kContentDatabaseKind);
    ContentScan scan = ScanDataFiles(dataRoot_, previous);
    for (const std::string& changed : scan.changed)
        if (changed.rfind("Textures/", 0) == 0 && IsSourceImageName(changed))
        {
            LOG(INFO) << "Texture " << changed << " changed; its cached files are dropped";
            DropTexture(changed);
        }
    if (!scan.changed.empty())
        SaveRecords();
    // Written last, so a run that ends before this point compares with the old database next time
    // and finds the same changes again.
    if (!WriteFileRecords(ContentDatabasePath(), scan.records, kContentDatabaseKind))
        LOG(WARNING) << "Could not write " << ContentDatabasePath();
    return scan.changed;
}

void TextureCaches::StartBackgroundUpdate(bool withDds)
{
    {
        // The lock must be released before the update starts: without workers RunBackgroundUpdate
        // runs on this thread and locks updateMutex_ itself. A call during a running update
        // returns without queuing a second one.
        std::lock_guard<std::mutex> lock(updateMutex_);
        if (updating_)
            return;
        updating_ = true;
        stopping_ = false;
    }
    GenericTaskManager* pool = GetGenericTaskManager();
    // The task holds a bare this, so the object must live until the update has ended, which
    // StopBackgroundUpdate waits for.
    if (pool != nullptr && pool->ThreadCount() > 0)
        pool->AddTask([this, withDds] { RunBackgroundUpdate(withDds); });
    else
        RunBackgroundUpdate(withDds);
}

void TextureCaches::RunBackgroundUpdate(bool withDds)
{
    // A shutdown before the worker took the update up skips it.
    if (!stopping_)
        ScanContent();
    size_t made = 0;
    if (withDds && !stopping_)
        for (const std::string& name : StaleDdsTextures(SourceTextures()))
        {
            // The flag is looked at between textures, so a conversion under way is finished first.
            if (stopping_)
                break;
            made += GenerateDds(name) ? 1 : 0;
        }
    if (made > 0)
        SaveRecords();
    LOG(INFO) << "Texture caches up to date (" << made << " converted)";
    // Notifying with the lock held keeps the waiting thread from returning, and its caller from
    // destroying the object, before notify_all is done.
    std::lock_guard<std::mutex> lock(updateMutex_);
    updating_ = false;
    updateDone_.notify_all();
}

// Returns at once when no update is running. The update must not call this itself, as it would
// wait for its own end.
void TextureCaches::StopBackgroundUpdate()
{
    stopping_ = true;
    std::unique_lock<std::mutex> lock(updateMutex_);
    updateDone_.wait(lock, [this] { return !updating_; });
}

size_t GenerateDdsTextures(TextureCaches& caches, const std::vector<std::string>& names,
                           const std::function<void(size_t done, size_t total)>& progress)
{
    const std::vector<std::string> stale = caches.StaleDdsTextures(names);
    // Held by a shared_ptr because the last worker may still be notifying or unlocking when the
    // waiting thread has seen the final count and returned.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable finished;
        size_t done = 0;
        size_t made = 0;
    };
    auto shared = std::make_shared<Shared>();
    const auto convert = [&caches, shared](const std::string& name) {
        const bool made = caches.GenerateDds(name);
        std::lock_guard<std::mutex> lock(shared->mutex);
        // Failures count as done too, or the wait below would not end; made counts the successes.
        ++shared->done;
        shared->made += made ? 1 : 0;
        shared->finished.notify_all();
    };
    GenericTaskManager* pool = GetGenericTaskManager();
    const bool onWorkers = pool != nullptr && pool->ThreadCount() > 0;
    for (const std::string& name : stale)
    {
        if (onWorkers)
            pool->AddTask([convert, name] { convert(name); });
        else
            convert(name);
    }
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (size_t reported = 0; reported < stale.size();)
    {
        // Comparing counts loses nothing when wakeups merge: if done goes from 2 to 5 before this
        // thread runs, progress is called once with 5. Without workers the conversions are over
        // before the loop, so 7 textures give a single call with 7.
        shared->finished.wait(lock, [&] { return shared->done != reported; });
        reported = shared->done;
        if (progress)
        {
            // The callback runs on the calling thread with the lock released, so workers can post
            // results in the meantime.
            lock.unlock();
            progress(reported, stale.size());
            lock.lock();
        }
    }
    const size_t made = shared->made;
    lock.unlock();
    if (!stale.empty())
        caches.SaveRecords();
    return made;
}

size_t RegenerateTextureCaches(TextureCaches& caches, bool withDds, void (*shown)(float fraction))
{
    if (shown != nullptr)
        shown(0.0f);
    // The scan comes first so that the cached files of changed textures are gone before the stale
    // ones are listed.
    caches.ScanContent();
    std::vector<std::string> visageTextures;
    if (GetTextureCacheHooks().listVisageTextures != nullptr)
        GetTextureCacheHooks().listVisageTextures(visageTextures);
    // The conversions take the first part of the bar and the maps the rest, by their counts.
    const std::vector<std::string> sources = withDds ? caches.SourceTextures() : std::vector<std::string>();
    // The stale count is scaled up to all sources. With 30 sources, 5 of them stale, and 10
    // textures needing maps, 2 conversions give 30 * 2 / 5 / 40 = 0.3, and the first map gives 31
    // / 40 = 0.775. The floor of 1 avoids a division by zero.
    const double steps = std::max<double>(1.0, double(sources.size() + visageTextures.size()));
    const auto report = [shown](const char* what, size_t done, size_t total, double fraction) {
        LOG(INFO) << what << ": " << done << " of " << total;
        std::cout << what << ": " << done << " of " << total << std::endl;
        // The cap means a full bar is not reported from here, even after the last map.
        if (shown != nullptr)
            shown(static_cast<float>(std::min(0.99, fraction)));
    };
    const size_t made = withDds ? GenerateDdsTextures(caches, sources,
                                                      [&](size_t done, size_t total) {
                                                          report("Regenerating textures", done, total,
                                                                 double(sources.size()) * done /
                                                                     double(std::max<size_t>(total, 1)) / steps);
                                                      })
                                : 0;
    for (size_t i = 0; i < visageTextures.size(); ++i)
    {
        // The result is not looked at: a texture whose maps fail still moves the bar on. The
        // returned count covers the DDS conversions of the sources, not the maps.
        caches.GenerateMaps(visageTextures[i], withDds);
        report("Preparing normal and specular maps", i + 1, visageTextures.size(),
               double(sources.size() + i + 1) / steps);
    }
    caches.SaveRecords();
    return made;
}

TextureCaches* GetTextureCaches()
{
    return clientCaches;
}

void SetTextureCaches(TextureCaches* caches)
{
    clientCaches = caches;
}
