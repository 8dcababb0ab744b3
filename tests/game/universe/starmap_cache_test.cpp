/*
 * Checks the starmap cache from both ends: the save and load functions working on a real file, and
 * the stream functions beneath them working on bytes in memory. The fixture points the cache
 * folder at a temporary one, names a character, from which the file name is built, and counts the
 * change callbacks. Tests then fill the shared galaxies map, write it out, and compare what is
 * read back, or splice and damage the bytes by hand to see the reader refuse them. Byte offsets
 * are written out as sums, so a change of the file layout has to be followed here too.
 */
#include "game/universe/starmap_cache.h"

#include "universe_fixture.h"

#include "services/client_folders.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

// Copies the value in the machine's own byte order, so the expected bytes match the written ones
// only where the two orders agree.
std::string Int32(int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

class StarmapCacheTest : public UniverseTest
{
protected:
    // The starmap folder is created up front because some tests write a file into it directly and
    // one lists its contents. The counter is static and outlives a single test, so it goes back to
    // 0 here; being static also lets the callback use it without a capture.
    StarmapCacheTest()
    {
        saved_ = GetClientFolders();
        ClientFolders folders = saved_;
        folders.cache = folder_.File("cache") + "/";
        std::filesystem::create_directories(folders.cache + "starmap");
        PublishClientFolders(folders);
        PlayerCharacterName = "Pilot";
        changes = 0;
        GetUniverseHooks().galaxyChanged = [] { ++changes; };
    }
    // The body runs before the members are destroyed, so the earlier folders are published again
    // while the temporary folder object still exists.
    ~StarmapCacheTest() override
    {
        PublishClientFolders(saved_);
        PlayerCharacterName.clear();
    }

    // Built anew on each call from the current character name, so the path changes once a test
    // clears that name.
    std::string CachePath() const { return StarmapFolder() + StarmapFileName(); }

    // A galaxy with every cached field set, and fields the cache leaves out.
    static GalaxyRecord& FullGalaxy(int32_t id)
    {
        GalaxyRecord& record = AddGalaxy(id, {id + 1, id + 2});
        record.name = "Galaxy " + std::to_string(id);
        record.messageValue = 5;
        record.pointOfInterest = 1;
        record.x = -12.5;
        record.y = 1e9;
        record.hasPopulation = 1;
        record.population = 1234567890123;
        record.qualityTier = 3;
        record.pvp = 1;
        record.shortValue = -3;
        record.protectedFlag = 1;
        record.owningTeamId = 77;
        record.flagOverlayNumber = -8;
        // The explicit length 9 keeps the zero byte inside the text; without it the string would
        // stop at "two".
        record.flagOverlayName = std::string("two\0parts", 9);
        record.flagValues[0] = 1;
        record.flagValues[2] = -1;
        record.danger = 0.75;
        record.onMap = 0;
        record.byteAfterOnMap = 9;
        record.hiddenLinkCount = 2;
        record.crossLayer = 1;
        record.regionId = -4;
        record.missionPointer = 1;
        record.missionAvailable = 1;
        record.aiStations = 3;
        // 200 is above 127, so a reader taking it for a signed byte would bring back -56.
        record.teamStations = 200;
        record.bases[40] = {40, "Dock", 1, 2, 3};
        record.bases[41] = {41, "", 0, 0, 0};
        record.trailingValues[1] = 6;
        return record;
    }

    // Writes the map straight to memory, without the conditions SaveStarmapCache puts on the
    // character name and the complete list.
    static std::string Written()
    {
        std::ostringstream out;
        WriteStarmap(out, galaxies);
        return out.str();
    }

    static inline int changes = 0;

private:
    TempFolder folder_;
    ClientFolders saved_;
};

TEST_F(StarmapCacheTest, SavedGalaxiesLoadAgainIncompleteWithoutTheUncachedFields)
{
    FullGalaxy(3);
    AddGalaxy(8).name.clear();
    const GalaxyMap saved = galaxies;
    galaxyListComplete = true;
    SaveStarmapCache();
    ASSERT_TRUE(std::filesystem::exists(StarmapFolder() + "Pilot.starmap2.bxml"));

    galaxies.clear();
    // Galaxy 50 is not in the file; the size of 2 after the load shows that loading replaces the
    // map instead of merging into it.
    AddGalaxy(50);
    LoadStarmapCache();
    EXPECT_FALSE(galaxyListComplete);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(galaxies.size(), 2u);
    for (const auto& [id, original] : saved)
    {
        GalaxyRecord expected = original;
        // From here the expected copy gets the values a loaded record has for fields the file
        // leaves out. The quality tier comes back as 8, not 0.
        expected.messageValue = 0;
        expected.hasPopulation = 0;
        expected.population = 0;
        expected.qualityTier = 8;
        expected.pvp = 0;
        expected.complete = 0;
        std::fill(std::begin(expected.trailingValues), std::end(expected.trailingValues), 0);
        std::ostringstream want, got;
        expected.Serialize(want);
        galaxies.at(id).Serialize(got);
        EXPECT_EQ(got.str(), want.str()) << id;
        const GalaxyRecord& loaded = galaxies.at(id);
        EXPECT_EQ(loaded.complete, 0);
        EXPECT_EQ(loaded.qualityTier, 8);
        EXPECT_EQ(loaded.population, 0);
        EXPECT_EQ(loaded.pvp, 0);
        EXPECT_EQ(loaded.trailingValues[1], 0);
        EXPECT_EQ(loaded.flagOverlayName, original.flagOverlayName);
        EXPECT_EQ(loaded.bases.size(), original.bases.size());
    }
}

TEST_F(StarmapCacheTest, EmptyTextsWriteTheirLengthsOnly)
{
    GalaxyRecord& record = AddGalaxy(1);
    record.name.clear();
    record.bases[2] = {2, "", 0, 0, 0};
    const std::string bytes = Written();
    // Version, count, id, name length 1 and its zero byte.
    EXPECT_EQ(bytes.substr(0, 17), Int32(2) + Int32(1) + Int32(1) + Int32(1) + Bytes({0}));
    // The second text: its length 0 and no byte after it, straight into the three values.
    EXPECT_EQ(bytes.substr(17 + 16 + 3 + 8, 4), Int32(0));
    // The base at the end: id 2, name length 1, a zero byte and three bytes.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), Int32(2) + Int32(1) + Bytes({0, 0, 0, 0}));
    // 8 bytes of version and count, 84 for the galaxy up to and including its link and base
    // counts, 12 for the one base. The 84 are 9 for id and empty name, 27 up to the second text, 4
    // for its length, 36 up to the links, and two counts of 4.
    EXPECT_EQ(bytes.size(), 8u + 84u + 12u);
}

TEST_F(StarmapCacheTest, NothingIsWrittenBeforeTheListIsCompleteOrWithoutACharacter)
{
    AddGalaxy(1);
    SaveStarmapCache();
    EXPECT_FALSE(std::filesystem::exists(CachePath()));
    galaxyListComplete = true;
    PlayerCharacterName.clear();
    SaveStarmapCache();
    // With no character there is no meaningful path to look for, so the whole folder is checked.
    EXPECT_TRUE(std::filesystem::is_empty(StarmapFolder()));
}

TEST_F(StarmapCacheTest, FileNames)
{
    struct Case
    {
        std::string character;
        std::string fileName;
    };
    // An escaped character adds the hex codes of the escaped characters so far, its own included:
    // in "a:b:c" the first colon gives 3a and the second 3a3a. The suffix has 14 characters, so
    // 241 plain ones reach 255 and still fit. Thirty question marks grow to 2 * (1 + 2 + ... + 30)
    // = 930 and do not.
    const std::vector<Case> cases = {
        {"Pilot", "Pilot.starmap2.bxml"},
        {"a:b", "a3ab.starmap2.bxml"},
        {"a|b", "a7cb.starmap2.bxml"},
        {"a:b:c", "a3ab3a3ac.starmap2.bxml"},
        {"..", "...starmap2.bxml"},
        {"x/y\\z", "x2fy2f5cz.starmap2.bxml"},
        {std::string(241, 'n'), std::string(241, 'n') + ".starmap2.bxml"},
        // Too long for one file name, also when the escapes make it so.
        {std::string(242, 'n'), ""},
        {std::string(30, '?'), ""},
        {std::string("a\0b", 3), ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(StarmapFileName(test.character), test.fileName) << test.character;
}

TEST_F(StarmapCacheTest, OtherVersionsAndMissingFilesLeaveNoGalaxies)
{
    AddGalaxy(1);
    galaxyListComplete = true;
    const std::string current = Written();
    for (int32_t version : {1, 3})
    {
        WriteFile(CachePath(), Int32(version) + current.substr(4));
        // Put back before the load so that an empty map afterwards proves the load cleared it.
        AddGalaxy(9);
        LoadStarmapCache();
        EXPECT_TRUE(galaxies.empty()) << version;
    }
    std::filesystem::remove(CachePath());
    AddGalaxy(9);
    LoadStarmapCache();
    EXPECT_TRUE(galaxies.empty());
    // Three loads, two of a wrong version and one of a missing file: a load that finds nothing
    // usable still reports a change.
    EXPECT_EQ(changes, 3);
}

TEST_F(StarmapCacheTest, ATruncatedOrCorruptedFileIsDiscardedWhole)
{
    FullGalaxy(3);
    FullGalaxy(6);
    const std::string good = Written();
    GalaxyMap read;
    std::istringstream whole(good);
    ASSERT_TRUE(ReadStarmap(whole, read));
    ASSERT_EQ(read.size(), 2u);

    // Tries the cut at each length from 0 up to one byte short. The map still holds two galaxies
    // at length 0, so that pass also shows a failed read empties it.
    for (size_t length = 0; length < good.size(); ++length)
    {
        std::istringstream in(good.substr(0, length));
        EXPECT_FALSE(ReadStarmap(in, read)) << length;
        EXPECT_TRUE(read.empty()) << length;
    }

    // Offsets in the first record: its name length at 12, then the name ("Galaxy 3" and its zero byte), the
    // two positions, 2 + 1 bytes of flags and two 32-bit values before the second text's length; then that
    // text (9 bytes), the three values, the danger, 3 bytes, the hidden links and 9 bytes before the links.
    const size_t nameLength = 12;
    // Comes to 52, which puts the link count at 101 and, after its 4 bytes and two links of 4, the
    // base count at 113. The sums hold only for the values FullGalaxy sets, such as a name of
    // eight characters.
    const size_t overlayNameOffset = nameLength + 4 + 9 + 8 + 8 + 2 + 1 + 4 + 4;
    const size_t linkCount = overlayNameOffset + 4 + 9 + 12 + 8 + 3 + 4 + 9;
    const size_t baseCount = linkCount + 4 + 8;
    struct Corruption
    {
        std::string name;
        size_t offset;
        std::string bytes;
    };
    // A name length of 0 is refused because the length counts the closing zero byte, while the
    // overlay name may have length 0. The 1 << 29 links would need 2^31 bytes, one more than a
    // signed 32-bit size can hold.
    const std::vector<Corruption> corruptions = {
        {"negative galaxy count", 4, Int32(-1)},
        {"galaxy count beyond the file", 4, Int32(3)},
        {"huge galaxy count", 4, Int32(0x7fffffff)},
        {"name length 0", nameLength, Int32(0)},
        {"negative name length", nameLength, Int32(-5)},
        {"name length beyond the file", nameLength, Int32(0x7ffffff0)},
        {"negative overlay name length", overlayNameOffset, Int32(-1)},
        {"overlay name beyond the file", overlayNameOffset, Int32(1 << 30)},
        {"negative link count", linkCount, Int32(-2)},
        {"link count beyond the file", linkCount, Int32(1 << 29)},
        {"base count beyond the file", baseCount, Int32(100000)},
        {"negative base count", baseCount, Int32(-1)},
    };
    for (const Corruption& corruption : corruptions)
    {
        std::string bytes = good;
        bytes.replace(corruption.offset, corruption.bytes.size(), corruption.bytes);
        std::istringstream in(bytes);
        EXPECT_FALSE(ReadStarmap(in, read)) << corruption.name;
        EXPECT_TRUE(read.empty()) << corruption.name;
    }
    // A single byte after the last record is enough to refuse the file: the counts must use it up
    // exactly.
    std::istringstream longer(good + Bytes({0}));
    EXPECT_FALSE(ReadStarmap(longer, read));

    // The load keeps nothing of such a file.
    WriteFile(CachePath(), good.substr(0, good.size() - 1));
    LoadStarmapCache();
    EXPECT_TRUE(galaxies.empty());
}

TEST_F(StarmapCacheTest, ALaterRecordOfTheSameIdReplacesTheEarlierAndNamesEndAtTheirFirstZero)
{
    AddGalaxy(4).name = std::string("Ab\0c", 4);
    std::string one = Written();
    galaxies.clear();
    AddGalaxy(4).name = "Second";
    std::string two = Written();
    // A map cannot hold the same id twice, so the file is joined by hand: a new header with count
    // 2, then both records without their own 8 bytes of version and count.
    std::string both = Int32(2) + Int32(2) + one.substr(8) + two.substr(8);
    std::istringstream in(both);
    GalaxyMap read;
    ASSERT_TRUE(ReadStarmap(in, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at(4).name, "Second");
    std::istringstream first(one);
    ASSERT_TRUE(ReadStarmap(first, read));
    EXPECT_EQ(read.at(4).name, "Ab");
}

} // namespace
