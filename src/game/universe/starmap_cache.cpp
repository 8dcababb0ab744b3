/*
 * Converts the galaxy map to and from a binary stream and keeps it in a file named after the
 * character. WriteStarmap writes through GalaxyRecord::Serialize and ReadStarmap reads through
 * ReadGalaxy; the format has no field tags, so both sides must keep the same order and widths.
 * StarmapReader remembers a failure, so parsing code can check once after many fields.
 * LoadStarmapCache clears galaxyListComplete and swaps the result in under the write lock, and
 * SaveStarmapCache writes nothing until that flag is set again.
 */
#include "game/universe/starmap_cache.h"

#include "core/file_replace.h"
#include "game/game_status.h"
#include "services/client_folders.h"
#include "services/game_values.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

static_assert(std::endian::native == std::endian::little, "the star-map file is little-endian as in memory");

namespace
{

constexpr char kStarmapSuffix[] = ".starmap2.bxml";
// The longest file name the file systems take.
constexpr size_t kMaxFileNameBytes = 255;
// The smallest galaxy record (an empty name, no second text, links or bases) and base record.
constexpr int64_t kMinGalaxyBytes = 84;
// Four bytes of id, four of name length, one terminator and three flags make 12. A new field in
// the format has to be added to these minimums too.
constexpr int64_t kMinBaseBytes = 12;

// The characters a file name cannot hold on every system.
bool NeedsEscape(char c)
{
    // strchr also finds the string's own terminator, so a zero byte would count as a match without
    // the second test.
    return std::strchr("?\\/:*\"<>|", c) != nullptr && c != '\0';
}

// Writes the value's bytes as they lie in memory, so T sets the width in the file. Counts name
// int32_t explicitly because a size_t would take a different width from the one the reader
// expects.
template <class T> void Put(std::ostream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length includes the terminator when there is one: "Sol" is stored as 4 and four bytes, or as
// 3 and three bytes without it.
void PutText(std::ostream& out, const std::string& text, bool terminated)
{
    Put<int32_t>(out, static_cast<int32_t>(text.size() + (terminated ? 1 : 0)));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (terminated)
        out.put('\0');
}

// Reads the file's fields, each only when the rest of the stream holds it in full.
class StarmapReader
{
public:
    // Measures what is left by seeking to the end and back, so the stream must be seekable. If a
    // position cannot be had, nothing counts as left and later reads fail.
    explicit StarmapReader(std::istream& in) : in_(in)
    {
        const std::istream::pos_type start = in.tellg();
        in.seekg(0, std::ios::end);
        const std::istream::pos_type end = in.tellg();
        in.seekg(start);
        remaining_ = start != std::istream::pos_type(-1) && end != std::istream::pos_type(-1)
                         ? static_cast<int64_t>(end - start)
                         : 0;
        ok_ = in.good();
    }

    bool ok() const { return ok_; }
    int64_t remaining() const { return remaining_; }

    template <class T> T Get()
    {
        T value{};
        Bytes(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    }

    // A count or length, at least minimum, whose items of itemBytes each fit into what is left.
    int32_t Count(int32_t minimum, int64_t itemBytes)
    {
        // Reading the count has already taken its own four bytes off remaining_. The product is
        // formed in 64 bits so that a huge count cannot wrap: 1000 galaxies need at least 84000
        // bytes, and with 5000 left the count is refused before any record is read.
        const int32_t count = Get<int32_t>();
        if (count < minimum || static_cast<int64_t>(count) * itemBytes > remaining_)
            ok_ = false;
        // Zero after a failure makes the caller's loop or text read do nothing.
        return ok_ ? count : 0;
    }

    std::string Text(int32_t length)
    {
        // The length must not be negative. Callers pass a result of Count, which also keeps this
        // allocation within the bytes left in the stream.
        std::string text(static_cast<size_t>(length), '\0');
        Bytes(text.data(), text.size());
        return text;
    }

    // A length that counts a terminating zero byte; the text ends at its first zero byte.
    std::string TerminatedText()
    {
        // "Ann" is stored with length 4; four bytes are read and the text is cut back to 3. The
        // minimum of 1 rejects a length with no room for the terminator.
        std::string text = Text(Count(1, 1));
        text.resize(std::strlen(text.c_str()));
        return text;
    }

private:
    // Every read passes through here. Once ok_ is false it stays false and no more bytes are
    // taken, so later fields keep their zero values.
    void Bytes(char* to, size_t count)
    {
        if (!ok_ || static_cast<int64_t>(count) > remaining_)
        {
            ok_ = false;
            return;
        }
        in_.read(to, static_cast<std::streamsize>(count));
        ok_ = in_.gcount() == static_cast<std::streamsize>(count);
        remaining_ -= static_cast<int64_t>(count);
    }

    std::istream& in_;
    int64_t remaining_ = 0;
    bool ok_ = false;
};

// Mirrors GalaxyRecord::Serialize field by field; change both together. Links and bases are added
// to those the record already holds, so ReadStarmap passes a fresh record each time. On false the
// record may be partly filled.
bool ReadGalaxy(StarmapReader& reader, GalaxyRecord& record)
{
    record.id = reader.Get<int32_t>();
    record.name = reader.TerminatedText();
    record.x = reader.Get<double>();
    record.y = reader.Get<double>();
    record.shortValue = reader.Get<int16_t>();
    record.protectedFlag = reader.Get<uint8_t>();
    record.owningTeamId = reader.Get<int32_t>();
    record.flagOverlayNumber = reader.Get<int32_t>();
    record.flagOverlayName = reader.Text(reader.Count(0, 1));
    for (int32_t& value : record.flagValues)
        value = reader.Get<int32_t>();
    record.danger = reader.Get<double>();
    record.onMap = reader.Get<uint8_t>();
    record.regionId = reader.Get<int8_t>();
    record.byteAfterOnMap = reader.Get<uint8_t>();
    record.hiddenLinkCount = reader.Get<int32_t>();
    record.missionPointer = reader.Get<uint8_t>();
    record.missionComplete = reader.Get<uint8_t>();
    record.missionAvailable = reader.Get<uint8_t>();
    record.aiStations = reader.Get<uint8_t>();
    record.playerStations = reader.Get<uint8_t>();
    record.ownStations = reader.Get<uint8_t>();
    record.teamStations = reader.Get<uint8_t>();
    record.crossLayer = reader.Get<uint8_t>();
    record.pointOfInterest = reader.Get<uint8_t>();
    // Not stored in the file, so a record that was just read starts with it cleared.
    record.complete = 0;
    const int32_t links = reader.Count(0, 4);
    for (int32_t i = 0; i < links && reader.ok(); ++i)
        record.links.insert(reader.Get<int32_t>());
    const int32_t bases = reader.Count(0, kMinBaseBytes);
    for (int32_t i = 0; i < bases && reader.ok(); ++i)
    {
        GalaxyRecord::BaseRecord base;
        base.id = reader.Get<int32_t>();
        base.name = reader.TerminatedText();
        base.userBase = reader.Get<uint8_t>();
        base.flagB = reader.Get<uint8_t>();
        base.flagC = reader.Get<uint8_t>();
        // If a base id occurs twice, the later entry replaces the earlier one.
        record.bases[base.id] = base;
    }
    return reader.ok();
}

} // namespace

void GalaxyRecord::Serialize(std::ostream& out) const
{
    Put(out, id);
    PutText(out, name, true);
    Put(out, x);
    Put(out, y);
    Put(out, shortValue);
    Put(out, protectedFlag);
    Put(out, owningTeamId);
    Put(out, flagOverlayNumber);
    PutText(out, flagOverlayName, false);
    for (int32_t value : flagValues)
        Put(out, value);
    Put(out, danger);
    // The list needs a single element type, so the signed regionId is cast. Its bits survive: -1
    // is written as 255 and Get<int8_t> reads it back as -1.
    for (uint8_t byte : {onMap, static_cast<uint8_t>(regionId), byteAfterOnMap})
        Put(out, byte);
    Put(out, hiddenLinkCount);
    for (uint8_t byte : {missionPointer, missionComplete, missionAvailable, aiStations, playerStations,
                         ownStations, teamStations, crossLayer, pointOfInterest})
        Put(out, byte);
    Put<int32_t>(out, static_cast<int32_t>(links.size()));
    for (int32_t link : links)
        Put(out, link);
    Put<int32_t>(out, static_cast<int32_t>(bases.size()));
    for (const auto& [baseId, base] : bases)
    {
        Put(out, base.id);
        PutText(out, base.name, true);
        Put(out, base.userBase);
        Put(out, base.flagB);
        Put(out, base.flagC);
    }
}

// Reads one record from the stream's current position. Bytes after it are no error here, unlike in
// ReadStarmap, which demands that the stream ends with its last record.
bool GalaxyRecord::Unserialize(std::istream& in)
{
    StarmapReader reader(in);
    return ReadGalaxy(reader, *this);
}

// Gives the whole map or an empty one: out is cleared first and again when a record fails, so a
// caller never sees part of a file.
bool ReadStarmap(std::istream& in, GalaxyMap& out)
{
    out.clear();
    StarmapReader reader(in);
    if (reader.Get<int32_t>() != kStarmapVersion)
        return false;
    const int32_t count = reader.Count(0, kMinGalaxyBytes);
    for (int32_t i = 0; i < count && reader.ok(); ++i)
    {
        GalaxyRecord record;
        // std::move is only a cast, so record.id is still intact when it is used as the key. A
        // repeated id keeps the last record.
        if (ReadGalaxy(reader, record))
            out[record.id] = std::move(record);
    }
    // A file that ends early or goes on after its records is not one the client wrote.
    if (!reader.ok() || reader.remaining() != 0)
    {
        out.clear();
        return false;
    }
    return true;
}

void WriteStarmap(std::ostream& out, const GalaxyMap& records)
{
    Put(out, kStarmapVersion);
    Put<int32_t>(out, static_cast<int32_t>(records.size()));
    for (const auto& [id, record] : records)
        record.Serialize(out);
}

// The name "a?b:c" becomes "a3fb3f3ac" plus the suffix: "?" adds 3f, and ":" adds 3f again
// followed by its own 3a. An empty result means that no file can be used for this name.
std::string StarmapFileName(const std::string& characterName)
{
    // One stream for the whole name, never emptied: each escaped character appends everything written so far.
    std::ostringstream digits;
    std::string fileName;
    for (char c : characterName)
    {
        if (c == '\0')
            return {};
        if (!NeedsEscape(c))
        {
            fileName += c;
            continue;
        }
        digits << std::hex << static_cast<int>(static_cast<signed char>(c));
        fileName += digits.str();
    }
    fileName += kStarmapSuffix;
    // The suffix takes 14 of the 255 bytes, which leaves 241 for the name after escaping.
    if (fileName.size() > kMaxFileNameBytes)
        return {};
    return fileName;
}

std::string StarmapFileName()
{
    return StarmapFileName(PlayerCharacterName);
}

std::string StarmapFolder()
{
    const std::string& cache = GetClientFolders().cache;
    // The folder is joined without a separator, so cache has to bring its own at the end.
    return cache.empty() ? std::string() : cache + "starmap/";
}

namespace
{

// The character's cache file, or empty when there is none to read or write.
std::string StarmapPath()
{
    const std::string folder = StarmapFolder();
    const std::string fileName = StarmapFileName();
    // The character name is tested by itself because an empty one still yields a file name, made
    // of the suffix alone.
    if (folder.empty() || PlayerCharacterName.empty() || fileName.empty())
        return {};
    return folder + fileName;
}

} // namespace

// Replaces the map in memory even when there is no file or it cannot be read; the map is then
// empty.
void LoadStarmapCache()
{
    galaxyListComplete = false;
    GalaxyMap loaded;
    if (const std::string path = StarmapPath(); !path.empty())
    {
        std::ifstream file(path, std::ios::binary);
        if (file.is_open())
            ReadStarmap(file, loaded);
    }
    {
        // The file is parsed before the lock is taken, so readers wait only for the swap. The old
        // map ends up in loaded and is destroyed after the lock is released.
        WriteLockedGalaxies held;
        held.get().swap(loaded);
    }
    // Called once the lock is released, so the hook can lock the galaxies itself.
    if (GetUniverseHooks().galaxyChanged != nullptr)
        GetUniverseHooks().galaxyChanged();
    if (SpaceObject* ship = GetPlayerShip())
        ship->m_clipHeight = 0.0f;
}

void SaveStarmapCache()
{
    // An incomplete list must not overwrite the fuller map that an earlier save may have left.
    if (!galaxyListComplete)
        return;
    const std::string path = StarmapPath();
    if (path.empty())
        return;
    // The map is serialized into memory under the shared lock and written out after its release,
    // so slow disk work does not hold up a writer.
    std::ostringstream content;
    {
        ReadLockedGalaxies held;
        WriteStarmap(content, held.get());
    }
    ReplaceFileContent(path, content.str());
}
