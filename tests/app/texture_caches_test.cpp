// The texture caches on the engine's null driver, from small TGA textures the tests write: DDS conversions
// read back through the engine's DDS loader, staleness by Textures_Generated.txt, the maps, the content scan
// and corrupt or hostile input.
#include "visage/texture_caches.h"

#include "core/task_pool.h"
#include "support/null_device.h"
#include "support/scoped_task_manager.h"
#include "support/temp_folder.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// Writes small TGA textures into a temporary data folder, has TextureCaches turn them into DDS
// files and maps in a separate cache folder, and checks the files and records left there. What a
// conversion should hold is computed from the same pixel rule that made the source, then compared
// with what the engine's loader reads back. State passes from one TextureCaches object to the next
// only through the folders, so making a new object stands for starting the program again. Tests
// that use a task pool register it for their own scope.
RgbaImage Expected(uint32_t width, uint32_t height, const PixelRule& rule)
{
    RgbaImage image(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const std::array<uint8_t, 4> rgba = rule(x, y);
            std::memcpy(image.At(x, y), rgba.data(), 4);
        }
    return image;
}

// The folder is declared first because both paths are built from it. The paths end in a slash
// since file names are appended to them directly. The device has to outlive every TextureCaches
// made here, which is given its driver and file system by reference.
class TextureCachesTest : public testing::Test
{
protected:
    void SetUp() override { fs::create_directories(data_ + "Textures/Ships"); }

    // Creates the parent folders as needed and replaces a file that is there already, which is how
    // the tests change a source.
    void Put(const std::string& name, const std::string& bytes)
    {
        fs::create_directories(fs::path(data_ + name).parent_path());
        WriteFile(data_ + name, bytes);
    }
    // Each call makes a new object over the same two folders, so it knows no more than what
    // earlier ones left on disk.
    TextureCaches Caches() { return TextureCaches(*device_.driver(), *device_.device->getFileSystem(), data_, cache_); }

    // Loads a file through the engine's loaders; null when none takes it.
    irr::video::IImage* Load(const std::string& path)
    {
        // The caller owns the returned image and must drop it.
        return device_.driver()->createImageFromFile(path.c_str());
    }

    TempFolder folder_;
    NullDevice device_;
    const std::string data_ = folder_.File("data") + "/";
    const std::string cache_ = folder_.File("cache") + "/";
};

} // namespace

TEST_F(TextureCachesTest, ConversionsReadBackThroughTheEngineWithTheSameBlocksAtEveryLevel)
{
    struct Case
    {
        const char* name;
        uint32_t width, height;
        // The alpha decides the format: all 255 gives DXT1, a mix of just 0 and 255 gives DXT3,
        // and graded values give DXT5. In the last case x * 16 + y runs through 0 to 255 over the
        // 16 x 16 pixels; x = 3, y = 2 gives 50.
        std::function<uint8_t(uint32_t, uint32_t)> alpha;
        irr::video::ECOLOR_FORMAT format;
        DxtFormat dxt;
    } cases[] = {
        {"Textures/Ships/opaque.tga", 64, 32, [](uint32_t, uint32_t) { return uint8_t(255); }, irr::video::ECF_DXT1,
         DxtFormat::Dxt1},
        {"Textures/Ships/cutout.tga", 20, 12, [](uint32_t x, uint32_t) { return uint8_t(x < 10 ? 0 : 255); },
         irr::video::ECF_DXT3, DxtFormat::Dxt3},
        {"Textures/soft.tga", 16, 16, [](uint32_t x, uint32_t y) { return uint8_t(x * 16 + y); },
         irr::video::ECF_DXT5, DxtFormat::Dxt5},
    };
    TextureCaches caches = Caches();
    for (const Case& c : cases)
    {
        const PixelRule rule = PatternWithAlpha(c.alpha);
        Put(c.name, TgaBytes(c.width, c.height, rule));
        ASSERT_TRUE(caches.GenerateDds(c.name)) << c.name;

        std::vector<RgbaImage> levels{Expected(c.width, c.height, rule)};
        // Halves until both sides are 1, so a 64 x 32 texture has seven levels: 64 x 32, 32 x 16,
        // 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
        while (levels.back().width > 1 || levels.back().height > 1)
            levels.push_back(HalveImage(levels.back()));
        const std::vector<uint8_t> expected = EncodeDdsLevels(levels, c.dxt);

        irr::video::IImage* image = Load(caches.DdsPath(c.name));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->getColorFormat(), c.format) << c.name;
        EXPECT_EQ(image->getDimension(), irr::core::dimension2du(c.width, c.height));
        EXPECT_EQ(image->getMipMapCount(), int(levels.size())) << c.name;
        // A DDS file starts with 128 bytes, a 4-byte mark and a 124-byte header, which the loaded
        // image does not contain. The sizes are asserted before the comparison so that it cannot
        // read past either buffer.
        ASSERT_EQ(image->getImageDataSizeInBytes() + 128, expected.size()) << c.name;
        EXPECT_EQ(std::memcmp(image->lock(), expected.data() + 128, expected.size() - 128), 0) << c.name;
        image->unlock();
        image->drop();
    }
}

TEST_F(TextureCachesTest, OnlyStaleConversionsAreMadeAgainOnThePool)
{
    GenericTaskManager pool(2);
    // Declared after the pool, so the registration ends before the pool is destroyed.
    ScopedActiveTaskManager active(pool);
    const PixelRule rule = PatternWithAlpha([](uint32_t, uint32_t) { return uint8_t(255); });
    for (const char* name : {"Textures/Ships/a.tga", "Textures/Ships/b.tga", "Textures/c.tga"})
        Put(name, TgaBytes(8, 8, rule));
    // Lies among the textures but must not be listed as one, hence three sources and not four.
    Put("Textures/readme.txt", "not a texture");
    {
        TextureCaches caches = Caches();
        ASSERT_EQ(caches.SourceTextures().size(), 3u);
        std::vector<size_t> reported;
        EXPECT_EQ(GenerateDdsTextures(caches, caches.SourceTextures(),
                                      [&](size_t done, size_t total) {
                                          EXPECT_EQ(total, 3u);
                                          reported.push_back(done);
                                      }),
                  3u);
        ASSERT_FALSE(reported.empty());
        // The last report must reach the total. How many reports come before it is left open.
        EXPECT_EQ(reported.back(), 3u);
    }
    // A new run reads the records: nothing is stale until a source changes or a conversion goes.
    TextureCaches caches = Caches();
    EXPECT_TRUE(caches.StaleDdsTextures(caches.SourceTextures()).empty());
    // The three sources now cover three cases: a is untouched, b has new content, and c has lost
    // its conversion. Only b and c may be made again.
    Put("Textures/Ships/b.tga", TgaBytes(16, 8, rule));
    fs::remove(caches.DdsPath("Textures/c.tga"));
    EXPECT_EQ(caches.StaleDdsTextures(caches.SourceTextures()),
              (std::vector<std::string>{"Textures/Ships/b.tga", "Textures/c.tga"}));
    EXPECT_EQ(GenerateDdsTextures(caches, caches.SourceTextures()), 2u);
    // Asks yet another new object, so the answer rests on the records written to disk and not on
    // what caches remembers.
    EXPECT_EQ(Caches().StaleDdsTextures(caches.SourceTextures()).size(), 0u);
    // No file is left beside its place.
    for (const auto& entry : fs::recursive_directory_iterator(cache_))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
}

TEST_F(TextureCachesTest, CorruptRecordsAndSourcesAreRebuiltOrRefusedWithoutAFile)
{
    const PixelRule rule = PatternWithAlpha([](uint32_t, uint32_t) { return uint8_t(255); });
    Put("Textures/good.tga", TgaBytes(4, 4, rule));
    std::string huge = TgaBytes(4, 4, rule);
    // Bytes 12 to 15 of a TGA header are the width and height, two bytes each. The file itself
    // stays tiny, so the claimed size must be refused before memory is set aside for it.
    huge[12] = huge[13] = huge[14] = huge[15] = char(0xFF); // 65535 x 65535 in its header
    Put("Textures/huge.tga", huge);
    // The signature is that of a real PNG, so the file gets past a check of its first bytes and
    // fails in decoding.
    Put("Textures/broken.png", "\x89PNG\r\n\x1a\n and then nothing that decodes");
    Put("Textures/cut.tga", TgaBytes(64, 64, rule).substr(0, 100));
    fs::create_directories(cache_);
    // Unreadable records must count as no records: the good texture is still converted and its
    // entry written anew.
    WriteFile(cache_ + "Textures_Generated.txt", "garbage\x01\x02\n");

    TextureCaches caches = Caches();
    // The cut file decodes into whatever the loader makes of it, or not at all: either way nothing breaks.
    GenerateDdsTextures(caches, caches.SourceTextures());
    EXPECT_TRUE(fs::exists(caches.DdsPath("Textures/good.tga")));
    for (const char* bad : {"Textures/huge.tga", "Textures/broken.png"})
        EXPECT_FALSE(fs::exists(caches.DdsPath(bad))) << bad;
    EXPECT_NE(ReadFile(caches.RecordsPath()).find("Textures/good.dds"), std::string::npos);

    // Names that leave the data folder are refused, and nothing is written outside the cache.
    WriteFile(folder_.File("outside.tga"), TgaBytes(4, 4, rule));
    // The file exists, so the refusal comes from the name and not from a failed read. The map
    // request below reaches the same file by stepping up twice from inside Textures.
    EXPECT_FALSE(caches.GenerateDds("../outside.tga"));
    EXPECT_FALSE(caches.GenerateDds("/etc/hostname"));
    EXPECT_EQ(caches.GetNormalMapTexture("Textures/../../outside.tga", false), "");
    EXPECT_FALSE(fs::exists(folder_.File("outside.dds")));
}

// The same source is named in three ways: with the full data path, from the data folder, and from
// inside Textures. All three lead to the same cache names.
TEST_F(TextureCachesTest, MapsAreMadeOnceAndNamedByTheirPngOrDdsFile)
{
    const PixelRule rule = PatternWithAlpha([](uint32_t, uint32_t) { return uint8_t(255); });
    Put("Textures/Ships/hull.tga", TgaBytes(16, 8, rule));
    TextureCaches caches = Caches();

    const std::string normal = caches.GetNormalMapTexture(data_ + "Textures/Ships/hull.tga", false);
    EXPECT_EQ(normal, cache_ + "t/nm/Textures/Ships/hull_NM.png");
    irr::video::IImage* image = Load(normal);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), irr::core::dimension2du(16, 8));
    image->drop();
    const std::string specular = caches.GetSpecularMapTexture("Ships/hull.tga", false);
    EXPECT_EQ(specular, cache_ + "t/nm/Textures/Ships/hull_SP.png");
    EXPECT_TRUE(fs::exists(specular));

    // The time of writing is kept so that the second request, which uses the shorter name, can be
    // seen to return the existing file.
    const auto madeAt = fs::last_write_time(normal);
    EXPECT_EQ(caches.GetNormalMapTexture("Textures/Ships/hull.tga", false), normal);
    EXPECT_EQ(fs::last_write_time(normal), madeAt) << "a fresh map is not made again";

    // The flag asks for the DDS form, which has its own folder and leaves the PNG's path as it
    // was.
    const std::string normalDds = caches.GetNormalMapTexture("Textures/Ships/hull.tga", true);
    EXPECT_EQ(normalDds, cache_ + "t/dds/Textures/Ships/hull_NM.dds");
    image = Load(normalDds);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), irr::video::ECF_DXT1);
    image->drop();
    // A source that does not exist gives an empty path, not a name for a file nobody made.
    EXPECT_EQ(caches.GetSpecularMapTexture("Ships/missing.tga", true), "");
}

TEST_F(TextureCachesTest, TheContentScanDropsTheCachedFilesOfAChangedTextureAndWritesTheDatabase)
{
    const PixelRule rule = PatternWithAlpha([](uint32_t, uint32_t) { return uint8_t(255); });
    Put("Textures/Ships/hull.tga", TgaBytes(8, 8, rule));
    Put("Textures/Ships/deck.tga", TgaBytes(8, 8, rule));
    TextureCaches caches = Caches();
    // The first scan has nothing to compare with, so it reports no changes but still writes the
    // database that the later scan relies on.
    EXPECT_TRUE(caches.ScanContent().empty());
    EXPECT_NE(ReadFile(caches.ContentDatabasePath()).find("Textures/Ships/hull.tga"), std::string::npos);
    for (const char* name : {"Textures/Ships/hull.tga", "Textures/Ships/deck.tga"})
    {
        ASSERT_TRUE(caches.GenerateDds(name));
        ASSERT_FALSE(caches.GetNormalMapTexture(name, true).empty());
    }

    // The size stays 8 x 8 and only the alpha changes, so the scan has to notice more than new
    // dimensions.
    Put("Textures/Ships/hull.tga", TgaBytes(8, 8, PatternWithAlpha([](uint32_t, uint32_t) { return uint8_t(0); })));
    // Only the changed texture is named. Its cached files go, while those of the untouched deck
    // stay.
    EXPECT_EQ(caches.ScanContent(), std::vector<std::string>{"Textures/Ships/hull.tga"});
    for (const std::string& gone :
         {caches.DdsPath("Textures/Ships/hull.tga"), caches.MapPath("Textures/Ships/hull_NM.png"),
          caches.MapPath("Textures/Ships/hull_SP.png"), caches.DdsPath("Textures/Ships/hull_NM.png")})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    EXPECT_TRUE(fs::exists(caches.DdsPath("Textures/Ships/deck.tga")));
    // With its conversion dropped by the scan, hull is stale again; the scan itself does not
    // convert it.
    EXPECT_EQ(caches.StaleDdsTextures(caches.SourceTextures()),
              std::vector<std::string>{"Textures/Ships/hull.tga"});
}

TEST_F(TextureCachesTest, TheStartUpUpdateScansConvertsAndStopsBeforeTheDriverGoes)
{
    const PixelRule rule = PatternWithAlpha([](uint32_t, uint32_t) { return uint8_t(255); });
    Put("Textures/Ships/hull.tga", TgaBytes(8, 8, rule));
    {
        // Without a pool the update runs at once.
        TextureCaches caches = Caches();
        caches.StartBackgroundUpdate(true);
        caches.StopBackgroundUpdate();
        EXPECT_TRUE(fs::exists(caches.ContentDatabasePath()));
        EXPECT_TRUE(fs::exists(caches.DdsPath("Textures/Ships/hull.tga")));
    }
    // Added after the first update, so this texture has no conversion yet and one could only come
    // from the second update.
    Put("Textures/Ships/deck.tga", TgaBytes(8, 8, rule));
    GenericTaskManager pool(1);
    ScopedActiveTaskManager active(pool);
    // Declared after the pool and its registration, so it is destroyed before them and no worker
    // outlives what it works on.
    TextureCaches caches = Caches();
    caches.StartBackgroundUpdate(false); // the settings ask for no DDS textures: the scan only
    caches.StopBackgroundUpdate();       // returns once the worker is done or skipped it
    // Checked after the stop, when no worker can still be writing, so the file's absence is a
    // settled result.
    EXPECT_FALSE(fs::exists(caches.DdsPath("Textures/Ships/deck.tga")));
}
