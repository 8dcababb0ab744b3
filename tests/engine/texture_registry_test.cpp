// The driver's texture registry: normalised names, the recent list, loading from files through the
// game's path hook and scale callback, and the sizes scaled loading makes.

#include "support/dds_fixture.h"
#include "support/engine_log.h"
#include "support/fake_texture.h"
#include "support/null_device.h"
#include "support/temp_folder.h"

#include <TextureBudget.h>
#include <TextureNameIndex.h>
#include <TextureSizing.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace irr;

namespace
{

// Binary PPM with one byte per channel: the header, then width * height * 3 bytes, 48 for a 4x4
// image. The stream closes on return, so the file is complete before a driver opens it.
void WritePpm(const std::string& path, u32 width, u32 height)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out << std::string(size_t(width) * height * 3, '\x40');
}

// Holds copies of the strings, so the record stays valid after the hook's reference arguments are
// gone.
struct PathHookCall
{
    std::string requested;
    s32 phase;
    std::string path;
};
std::vector<PathHookCall> HookCalls;
std::string HookTarget;

// Phase 0 asks which name to load; phase 1 reports where it was found. Only "flag" is redirected
// to HookTarget; other names come back unchanged, which lets "missing" stay missing.
io::path& RecordingPathHook(io::path& result, const io::path& requested, s32 phase, const io::path& path)
{
    HookCalls.push_back({requested.c_str(), phase, path.c_str()});
    result = requested == "flag" ? io::path(HookTarget.c_str()) : requested;
    return result;
}

std::vector<std::string> ScaledNames;
// A factor of 1 leaves the size alone, so the recorded name is the callback's only effect.
f32 RecordingScaleCallback(const io::path& name)
{
    ScaledNames.push_back(name.c_str());
    return 1.f;
}

} // namespace

TEST(TextureNameIndex, RecentListKeepsTwentyMostRecentFirst)
{
    video::TextureNameIndex index;
    std::vector<FakeTexture*> textures;
    for (int i = 0; i < 25; ++i)
    {
        textures.push_back(new FakeTexture(("t" + std::to_string(i)).c_str(), 1, 1));
        index.add(textures.back()->getName().getPath(), textures.back());
    }
    // Looks up all 25, although the list holds 20: older names must still be found through the
    // map. Going in order also leaves t24 as the latest hit, hence at the front.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(index.find(("t" + std::to_string(i)).c_str()), textures[i]);
    ASSERT_EQ(index.recentTextures().size(), 20u);
    EXPECT_EQ(index.recentTextures().front(), textures[24]);

    EXPECT_EQ(index.find("t10"), textures[10]); // a hit moves to the front, once
    EXPECT_EQ(index.recentTextures().front(), textures[10]);
    // Still 20: the hit was moved, not inserted a second time.
    EXPECT_EQ(index.recentTextures().size(), 20u);

    // Forgetting takes the texture out of the recent list and makes lookups fail, yet the name
    // keeps its entry, so hasEntry and find answer differently.
    index.forget(textures[10]);
    EXPECT_EQ(index.find("t10"), nullptr);
    EXPECT_TRUE(index.hasEntry("t10"));
    EXPECT_EQ(index.recentTextures().size(), 19u);
    EXPECT_EQ(index.normalize("Textures\\Ships\\A.PNG"), io::path("textures/ships/a.png"));
    for (FakeTexture* texture : textures)
        texture->drop();
}

TEST(TextureRegistry, FindsByNormalisedNameAndRefusesTakenNames)
{
    NullDevice null;
    video::IVideoDriver* driver = null.driver();
    const u32 base = driver->getTextureCount(); // the GUI's own textures
    FakeTexture* texture = new FakeTexture("Textures\\Ships\\A.png", 4, 4);
    // Differs from the first name only in case and slashes, so both normalise to
    // textures/ships/a.png.
    FakeTexture* clash = new FakeTexture("textures/SHIPS/a.PNG", 4, 4);
    EXPECT_TRUE(driver->registerTexture(texture));
    EXPECT_FALSE(driver->registerTexture(clash));
    EXPECT_FALSE(driver->registerTexture(nullptr));
    EXPECT_EQ(driver->findTexture("textures/ships/a.png"), texture);
    EXPECT_EQ(driver->findTexture("TEXTURES\\SHIPS\\A.PNG"), texture);
    EXPECT_EQ(driver->getTextureCount(), base + 1);
    // One reference from new and one held by the registry.
    EXPECT_EQ(texture->getReferenceCount(), 2);

    // The lookups above put the texture into the recent list, so removal has to clear it there as
    // well as in the map. The registry's reference goes too, leaving the test's own.
    driver->removeTexture(texture);
    EXPECT_EQ(driver->findTexture("textures/ships/a.png"), nullptr) << "served by the recent list before";
    EXPECT_EQ(driver->getTextureCount(), base);
    EXPECT_EQ(texture->getReferenceCount(), 1);
    texture->drop();
    clash->drop();
}

TEST(TextureRegistry, ATakenNameKeepsTheFirstTextureAndLogsOnce)
{
    NullDevice null;
    EngineLog log(null.device);
    video::IVideoDriver* driver = null.driver();
    const u32 base = driver->getTextureCount(); // the GUI's own textures
    video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(2, 2));
    video::ITexture* first = driver->addTexture("Flags/Team.png", image);
    // Unlike registerTexture, addTexture does not refuse a taken name: it returns a separate
    // texture that is counted by the driver, while the name goes on finding the first.
    video::ITexture* second = driver->addTexture("flags/team.png", image);
    image->drop();

    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(driver->getTextureCount(), base + 2);
    EXPECT_EQ(driver->findTexture("flags/team.png"), first);
    EXPECT_EQ(log.Count(ELL_ERROR, "Error: Overwrited a texture that was already in the map. flags/team.png"),
              1);
}

TEST(TextureRegistry, LoadsAFileOnceWhateverThePathSpelling)
{
    NullDevice null;
    EngineLog log(null.device);
    TempFolder folder;
    // The folder must exist before WritePpm, because an ofstream does not create directories.
    std::filesystem::create_directories(folder.File("ships"));
    WritePpm(folder.File("ships/a.ppm"), 4, 4);
    video::IVideoDriver* driver = null.driver();
    const u32 base = driver->getTextureCount(); // the GUI's own textures

    video::ITexture* texture = driver->getTexture(folder.File("ships/a.ppm").c_str());
    ASSERT_NE(texture, nullptr);
    // The detour through ".." resolves to the same file, so the loaded texture is returned; the
    // single "Loaded texture" line below covers all three requests.
    EXPECT_EQ(driver->getTexture(folder.File("ships/../ships/a.ppm").c_str()), texture);
    EXPECT_EQ(driver->getTexture(folder.File("ships/a.ppm").c_str()), texture);
    EXPECT_EQ(driver->getTextureCount(), base + 1);
    EXPECT_EQ(log.Count(ELL_INFORMATION, "Loaded texture"), 1);
    // Loading stamps the last use; a texture left at zero would look very old to the memory
    // budget.
    EXPECT_GT(texture->LastUsedTime.load(), 0);

    EXPECT_EQ(driver->getTexture("x"), nullptr) << "names shorter than two characters";
    EXPECT_EQ(driver->getTexture(folder.File("ships/none.ppm").c_str()), nullptr);
    EXPECT_EQ(log.Count(ELL_ERROR, "Could not load texture"), 0) << "a missing file logs nothing";

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load. The file exists but cannot be decoded, and that, unlike a missing file, is logged.
    std::ofstream(folder.File("ships/bad.png")) << "not an image";
    EXPECT_EQ(driver->getTexture(folder.File("ships/bad.png").c_str()), nullptr);
    EXPECT_EQ(log.Count(ELL_ERROR, "Could not load texture"), 1);
}

TEST(TextureRegistry, PathHookChoosesTheNameAndHearsWhereItWasFound)
{
    NullDevice null;
    TempFolder folder;
    HookTarget = folder.File("flag.ppm");
    WritePpm(HookTarget, 2, 2);
    // Both records are globals, so they are emptied before the calls are counted.
    HookCalls.clear();
    ScaledNames.clear();
    video::IVideoDriver* driver = null.driver();
    driver->setTexturePathHook(&RecordingPathHook);
    driver->setTextureScaleCallback(&RecordingScaleCallback);
    EXPECT_EQ(driver->getTextureScaleCallback(), &RecordingScaleCallback);

    video::ITexture* texture = driver->getTexture("flag");
    ASSERT_NE(texture, nullptr);
    // The texture carries the name the hook chose, not the "flag" that was asked for.
    EXPECT_EQ(texture->getName().getPath(), io::path(HookTarget.c_str()));
    ASSERT_EQ(ScaledNames.size(), 1u);
    EXPECT_EQ(ScaledNames[0], HookTarget);

    EXPECT_EQ(driver->getTexture("missing"), nullptr);
    // One call for "flag", which loads directly from the chosen path, and two for "missing": phase
    // 0, then phase 1. ASSERT guards the indexing below.
    ASSERT_EQ(HookCalls.size(), 3u);
    EXPECT_EQ(HookCalls[0].phase, 0);
    EXPECT_EQ(HookCalls[1].requested, "missing");
    EXPECT_EQ(HookCalls[2].phase, 1);
    EXPECT_EQ(HookCalls[2].path, "") << "no file: phase 1 with an empty path";

    // A second spelling that reaches the same absolute path is served from the map and reported.
    const std::string relative = HookTarget.substr(0, HookTarget.rfind('/')) + "/./flag.ppm";
    HookCalls.clear();
    EXPECT_EQ(driver->getTexture(relative.c_str()), texture);
    // Phase 0 for the new spelling, then phase 1 with the path under which the texture is already
    // registered.
    ASSERT_EQ(HookCalls.size(), 2u);
    EXPECT_EQ(HookCalls[1].phase, 1);
    EXPECT_EQ(HookCalls[1].path, HookTarget);
    driver->setTexturePathHook(nullptr);
}

TEST(TextureRegistry, ReadFilesAreFoundByTheirName)
{
    NullDevice null;
    const std::vector<uint8_t> bytes = DdsFixture().Bytes();
    io::IFileSystem* files = null.device->getFileSystem();
    const u32 base = null.driver()->getTextureCount();
    video::ITexture* first = nullptr;
    for (int i = 0; i < 2; ++i)
    {
        // The file reads straight from bytes, and the final false leaves that memory with the
        // vector, so the vector must outlive both files. The cast only satisfies the non-const
        // parameter.
        io::IReadFile* file = files->createMemoryReadFile(const_cast<uint8_t*>(bytes.data()),
                                                          s32(bytes.size()), "downloaded_flag_7.dds", false);
        video::ITexture* texture = null.driver()->getTexture(file);
        file->drop();
        ASSERT_NE(texture, nullptr);
        if (i == 0)
            first = texture;
        // The second round uses a new file object with the same name, so only the name can lead to
        // the first texture.
        EXPECT_EQ(texture, first);
    }
    EXPECT_EQ(null.driver()->getTextureCount(), base + 1);

    // Downloaded bytes too short for any format are refused without reading outside them.
    uint8_t junk[8] = {'D', 'D', 'S', ' ', 1, 2, 3, 4};
    // The junk starts with the DDS magic but ends after 8 bytes, long before a complete header.
    io::IReadFile* file = files->createMemoryReadFile(junk, sizeof(junk), "downloaded_flag_8.bin", false);
    EXPECT_EQ(null.driver()->getTexture(file), nullptr);
    file->drop();
}

TEST(TextureRegistry, PreloadingLeavesTheTextureUnregisteredAndNeedsMemory)
{
    NullDevice null;
    EngineLog log(null.device);
    TempFolder folder;
    WritePpm(folder.File("p.ppm"), 2, 2);
    video::IVideoDriver* driver = null.driver();
    const u32 base = driver->getTextureCount(); // the GUI's own textures

    // Static, so the lambda can use it without a capture; only a captureless lambda converts to
    // the plain function pointer the source setter takes.
    static video::budget::MemoryFigures figures;
    figures = {8ull << 30, 100ull << 20, 0};
    auto previous = video::budget::setMemoryFiguresSource(
        [](video::budget::MemoryFigures& out)
        {
            out = figures;
            return true;
        });
    // 100 MiB free is refused even for a 2x2 image, while the 1 GiB set below is enough.
    EXPECT_EQ(driver->preloadTexture(folder.File("p.ppm").c_str()), nullptr);
    EXPECT_EQ(log.Count(ELL_ERROR, "Could not preload texture, not enough memory available"), 1);

    figures.AvailablePhysical = 1ull << 30;
    video::ITexture* texture = driver->preloadTexture(folder.File("p.ppm").c_str());
    // Restored before the ASSERT, which would leave the test on failure with the lambda still
    // installed.
    video::budget::setMemoryFiguresSource(previous);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(driver->getTextureCount(), base);
    // The only reference is the caller's. Registering adds the driver's, so the drop below hands
    // the texture over instead of destroying it.
    EXPECT_EQ(texture->getReferenceCount(), 1);
    EXPECT_TRUE(driver->registerTexture(texture));
    texture->drop();
    EXPECT_EQ(driver->findTexture(folder.File("p.ppm").c_str()), texture);
}

TEST(TextureSizing, ScaledLoadsAndDriverLimits)
{
    using core::dimension2du;
    // The result is that of a factor of 0.2, not 0.1: 2048 * 0.2 = 409.6 and 1024 * 0.2 = 204.8,
    // both cut to whole pixels.
    EXPECT_EQ(video::scaledLoadSize({2048, 1024}, 0.1f), dimension2du(409, 204));
    EXPECT_EQ(video::scaledLoadSize({200, 100}, 0.5f), dimension2du(200, 100)) << "one side not above 128";
    EXPECT_EQ(video::scaledLoadSize({1024, 1024}, 0.5f), dimension2du(512, 512));

    struct Case
    {
        dimension2du wanted, loaded;
        // In order: whether sides may be other than powers of two, whether they may differ, and
        // the largest side, with 0 for no limit. Without the first, sides round up, 409x204 to
        // 512x256; without the second as well, the result is 512x512. A limit of 2048 halves both
        // sides of 4096x1024, and a zero side becomes 1.
        video::TextureSizeLimits limits;
        dimension2du fitted;
    } cases[] = {
        {{409, 204}, {2048, 1024}, {false, true, 0}, {512, 256}},
        {{409, 204}, {2048, 1024}, {false, false, 0}, {512, 512}},
        {{1350, 1350}, {5400, 5400}, {true, true, 0}, {1350, 1350}},
        {{300, 200}, {300, 200}, {false, true, 0}, {512, 256}}, // rounded after the aspect
        {{4096, 1024}, {4096, 1024}, {true, true, 2048}, {2048, 512}},
        {{1, 0}, {1, 0}, {false, true, 0}, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(video::fitTextureSize(c.wanted, c.loaded, c.limits), c.fitted)
            << c.wanted.Width << "x" << c.wanted.Height;
}
