/*
 * Checks the command line parser and the engine callbacks for low-poly meshes and texture loading
 * by calling them directly, without a device or a started client. Some of the callbacks read
 * process-wide state, namely the published config, the published client folders and the active
 * task manager. A test therefore installs what it needs before the call and puts the state back
 * before its locals go away.
 */
#include "app/game_callbacks.h"
#include "app/start_game_controller.h"

#include "services/client_folders.h"
#include "core/config.h"
#include "core/task_pool.h"
#include "support/scoped_task_manager.h"
#include "support/temp_folder.h"

#include <SAnimatedMesh.h>
#include <SMesh.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
CommandLineOptions Parse(std::vector<const char*> arguments)
{
    // A program name goes in front, as in a real argv. The parser passes over it: the first test
    // expects nothing in the ignored list.
    arguments.insert(arguments.begin(), "quorvane");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}
} // namespace

TEST(CommandLine, ReadsItsOptionsAfterAnyOfTheThreePrefixes)
{
    // "/srv/data" begins with one of the prefixes itself, but as the word after --data it is taken
    // as the value.
    const CommandLineOptions options =
        Parse({"-steam", "--data", "/srv/data", "/vlog", "2", "-postpatch", "regen"});
    EXPECT_TRUE(options.steam);
    EXPECT_EQ(options.dataFolder, "/srv/data");
    EXPECT_EQ(options.verboseLevel, 2);
    EXPECT_EQ(options.postPatch, PostPatchMode::Regen);
    EXPECT_TRUE(options.ignored.empty());

    const CommandLineOptions defaults = Parse({});
    EXPECT_FALSE(defaults.steam);
    EXPECT_TRUE(defaults.dataFolder.empty());
    EXPECT_FALSE(defaults.verboseLevel);
    EXPECT_EQ(defaults.postPatch, PostPatchMode::None);
}

TEST(CommandLine, KeepsWhatItDoesNotUnderstandAsideForTheLog)
{
    // An option with an unusable value is put aside together with that value as one string, so
    // "-vlog", "loud" becomes "-vlog loud", while unrelated words stay separate entries. "--steam"
    // ends up here although "-steam" is accepted.
    const struct
    {
        std::vector<const char*> arguments;
        std::vector<std::string> ignored;
    } cases[] = {
        {{"-vlog", "loud"}, {"-vlog loud"}},
        {{"-vlog", "-3"}, {"-vlog -3"}},
        {{"-postpatch", "later"}, {"-postpatch later"}},
        {{"stray", "-unknown"}, {"stray", "-unknown"}},
        {{"-data"}, {"-data"}},
        {{"--steam"}, {"--steam"}},
    };
    for (const auto& c : cases)
    {
        const CommandLineOptions options = Parse(c.arguments);
        EXPECT_EQ(options.ignored, c.ignored) << c.arguments.front();
        EXPECT_FALSE(options.verboseLevel);
        EXPECT_EQ(options.postPatch, PostPatchMode::None);
    }
}

TEST(GameCallbacks, LowPolyVersionsOnlyForStaticMeshesThatAreNotExcluded)
{
    // Reference counted: the meshes hold their frame, and each goes with its last drop.
    irr::scene::SMesh* frame = new irr::scene::SMesh();
    // A mesh with one frame counts as static. The other one gets the same frame twice, so its
    // count is 2 and it is refused under a name that passes for the first.
    auto* still = new irr::scene::SAnimatedMesh(frame);
    auto* moving = new irr::scene::SAnimatedMesh(frame);
    moving->addMesh(frame);
    frame->drop();
    const struct
    {
        const char* name;
        irr::scene::IAnimatedMesh* mesh;
        bool decided;
    } cases[] = {
        {"meshes/ship.irrmesh", still, true},      {"meshes/ship.irrmesh", moving, false},
        {"meshes/wormhole.irrmesh", still, false}, {"models/sphere1000.obj", still, false},
        {"sphere1000.obj", still, true}, // only after the first character
        {"meshes/ship.irrmesh", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LowPolyDecider(c.name, c.mesh), c.decided) << c.name;
    still->drop();
    moving->drop();
}

TEST(GameCallbacks, LowPolyJobsRunOnTheWorkersAndAtOnceWithoutAPool)
{
    struct Job : irr::scene::ILowPolyThreadData
    {
        std::atomic<int> runs{0};
        void run() override { ++runs; }
    };
    Job* job = new Job();
    // A result of 0 means the job has already run inside the call; 1 means it was queued.
    EXPECT_EQ(LowPolyScheduler(job), 0);
    EXPECT_EQ(job->runs.load(), 1);
    {
        // Built with 0, the pool leaves the job queued until Update, so the count of 2 is certain:
        // one reference is the test's, one the queue's.
        GenericTaskManager pool(0);
        const ScopedActiveTaskManager installed(pool);
        EXPECT_EQ(LowPolyScheduler(job), 1);
        EXPECT_EQ(job->getReferenceCount(), 2) << "held while queued";
        pool.Update();
        EXPECT_EQ(job->runs.load(), 2);
    }
    EXPECT_EQ(job->getReferenceCount(), 1);
    job->drop();
}

TEST(GameCallbacks, LowQualityTexturesHalveTheWorldButNotTheInterface)
{
    Config config;
    PublishConfig(&config);
    EXPECT_EQ(TextureScaleCallback("Textures/Ships/hull.png"), 1.0f);
    GraphicsSettings graphics = config.GetGraphicsSettings();
    graphics.lowQualityTextures = true;
    config.SetGraphicsSettings(graphics);
    EXPECT_EQ(TextureScaleCallback("Textures/Ships/hull.png"), 0.5f);
    // A .DDS name keeps its full size in low quality too, and so does a path with a ui folder at
    // its start or further in.
    EXPECT_EQ(TextureScaleCallback("Textures/Ships/hull.DDS"), 1.0f);
    EXPECT_EQ(TextureScaleCallback("UI/Images/Skin/window.png"), 1.0f);
    EXPECT_EQ(TextureScaleCallback("data/ui/icons/star.png"), 1.0f);
    // The published pointer refers to a local, so it is withdrawn before the config is destroyed.
    PublishConfig(nullptr);
    EXPECT_EQ(TextureScaleCallback("Textures/Ships/hull.png"), 1.0f) << "no settings: full size";
}

TEST(GameCallbacks, ThePathHookLoadsTheCachedDdsConversionWhenThereIsOne)
{
    TempFolder folder;
    const ClientFolders before = GetClientFolders();
    ClientFolders folders;
    folders.cache = folder.File("cache/");
    PublishClientFolders(folders);
    irr::io::path result;
    EXPECT_EQ(TexturePathHook(result, "Textures/hull.png", 0, "Textures/hull.png"), "Textures/hull.png");

    const std::string cached = CachedDdsPath("Textures/hull.png");
    EXPECT_EQ(cached, folder.File("cache/") + "t/dds/Textures/hull.dds");
    std::filesystem::create_directories(std::filesystem::path(cached).parent_path());
    // Four bytes are enough, because the hook goes by the file being there and not by a valid
    // texture.
    std::ofstream(cached) << "DDS ";
    EXPECT_EQ(TexturePathHook(result, "Textures/hull.png", 0, "Textures/hull.png"), cached.c_str());
    // With 1 as the third argument the original name comes back although the conversion exists.
    EXPECT_EQ(TexturePathHook(result, "Textures/hull.png", 1, cached.c_str()), "Textures/hull.png");
    EXPECT_EQ(TexturePathHook(result, "downloaded_flag_7.png", 0, ""), "downloaded_flag_7.png");
    EXPECT_EQ(TexturePathHook(result, "../Textures/hull.png", 0, ""), "../Textures/hull.png");
    PublishClientFolders(before);
}
