// The texture memory budget: the estimate from memory figures, flushing textures not used lately,
// the per-frame sweep and the low-memory check, with injected figures and fake textures.

#include "support/engine_log.h"
#include "support/fake_texture.h"
#include "support/null_device.h"

#include <EngineHooks.h>
#include <TextureBudget.h>
#include <gtest/gtest.h>

#include <sys/sysinfo.h>

#include <cstring>
#include <ctime>
#include <vector>

using namespace irr;
namespace budget = irr::video::budget;

namespace
{

// Unsigned 64-bit, so a product such as 16384 * MiB cannot overflow. A negative multiple needs the
// s64 cast, because the unsigned type would turn -100 into a huge positive count.
constexpr u64 MiB = 1ull << 20;

// Copied afresh on each reading, so a test can change the memory between two frames.
budget::MemoryFigures Figures;
int FigureReads = 0;

bool InjectedFigures(budget::MemoryFigures& figures)
{
    figures = Figures;
    ++FigureReads;
    return true;
}

bool SteamDeck()
{
    return true;
}

// A null driver whose budget sees the injected figures; the process-wide flush state starts clear.
class TextureBudget : public testing::Test
{
protected:
    // The source in force before the test is saved first: SetAvailable installs the injected one
    // again and discards what that call returns, so previous_ could not be recovered later.
    void SetUp() override
    {
        previous_ = budget::setMemoryFiguresSource(&InjectedFigures);
        SetAvailable(2048 * MiB);
        budget::flushState().SweepHoldTime = 0;
    }
    // Only the reference from new is dropped here. null_ is a member, so the driver outlives this
    // call and still holds its own reference to the registered textures.
    void TearDown() override
    {
        budget::setMemoryFiguresSource(previous_);
        for (FakeTexture* texture : textures_)
            texture->drop();
    }

    // The estimate then equals the available memory (below the texture budget). Setting the source again
    // makes the next sweep read the new figures at once.
    void SetAvailable(u64 bytes)
    {
        // Zero process memory keeps the address term from being the smallest, so the middle figure
        // alone decides.
        Figures = {16384 * MiB, bytes, 0};
        budget::setMemoryFiguresSource(&InjectedFigures);
    }

    // The running number keeps names distinct, since a taken name would be refused. A negative age
    // puts the last use in the future. The fixture owns the result until TearDown.
    FakeTexture* Add(u32 width, u32 height, s64 secondsSinceUse, bool renderTarget = false)
    {
        FakeTexture* texture =
            new FakeTexture(("t" + std::to_string(textures_.size())).c_str(), width, height, renderTarget);
        textures_.push_back(texture);
        EXPECT_TRUE(null_.driver()->registerTexture(texture));
        // Stamped after registration, so the requested age stands whatever the earlier steps
        // stored.
        texture->LastUsedTime = std::time(nullptr) - secondsSinceUse;
        return texture;
    }

    // Sums unload calls rather than textures: one texture unloaded twice would count as two.
    int Unloaded() const
    {
        int count = 0;
        for (const FakeTexture* texture : textures_)
            count += texture->Unloads;
        return count;
    }

    NullDevice null_;
    std::vector<FakeTexture*> textures_;

private:
    budget::MemoryFiguresSource previous_ = nullptr;
};

} // namespace

TEST(TextureBudgetEstimate, TakesTheSmallerOfFreeMemoryAndTextureRoom)
{
    // The expected values fit a texture budget of 3600 MiB, or 1400 on a Steam Deck: 3600 - 3000 =
    // 600 and 1400 - 1500 = -100. The address row fits a ceiling of 3200 MiB: 3200 - 3000 = 200.
    // Texture room may go negative, but a process above the address ceiling yields 0. Results stop
    // at 2048 MiB - 1, the largest signed 32-bit number.
    struct Case
    {
        const char* what;
        budget::MemoryFigures figures;
        bool steamDeck;
        s64 inUse;
        s64 expected;
    } cases[] = {
        {"texture room limits", {4096 * MiB, 2048 * MiB, 500 * MiB}, false, 3000 * MiB, 600 * MiB},
        {"free memory limits", {4096 * MiB, 2048 * MiB, 500 * MiB}, false, 0, 2048 * MiB - 1},
        {"address term", {8192 * MiB, 4096 * MiB, 3000 * MiB}, false, 0, 200 * MiB},
        {"steam deck over budget", {4096 * MiB, 2048 * MiB, 500 * MiB}, true, 1500 * MiB, -100 * s64(MiB)},
        {"process above the address budget", {8192 * MiB, 4096 * MiB, 4000 * MiB}, false, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budget::estimateAvailableTextureMemory(&c.figures, c.steamDeck, c.inUse), c.expected)
            << c.what;
    EXPECT_EQ(budget::estimateAvailableTextureMemory(nullptr, false, 3000 * MiB), 600 * s64(MiB))
        << "without figures only the texture budget limits";
    // Negative use would leave 3600 + 8000 = 11600 MiB of room, which the cap cuts to the 32-bit
    // maximum.
    EXPECT_EQ(budget::estimateAvailableTextureMemory(nullptr, false, -8000 * s64(MiB)), 0x7FFFFFFF);
}

TEST(TextureBudgetEstimate, AsksTheSteamDeckHookAndReadsProc)
{
    budget::MemoryFigures figures{};
    EXPECT_TRUE(budget::readProcMemoryFigures(figures));
    EXPECT_GT(figures.TotalPhysical, 0u);
    EXPECT_GT(figures.ProcessPrivate, 0u);

    // There is no fixture here to restore the source, so the test does it itself. The checks in
    // between are EXPECTs, which let it run on to the two resets at the end.
    auto previous = budget::setMemoryFiguresSource(&InjectedFigures);
    Figures = {16384 * MiB, 8192 * MiB, 0};
    EXPECT_EQ(budget::availableTextureMemory(0), 2048 * s64(MiB) - 1)
        << "no hook installed: not a Steam Deck";
    hooks::setSteamDeckHook(&SteamDeck);
    // With 8192 MiB free and nothing in use, the smaller Steam Deck texture budget is what limits.
    EXPECT_EQ(budget::availableTextureMemory(0), 1400 * s64(MiB));
    hooks::setSteamDeckHook(nullptr);
    budget::setMemoryFiguresSource(previous);
}

TEST(TextureBudgetEstimate, ProcFiguresAreTheSystemsAndFollowTheProcessMemory)
{
    struct sysinfo system{};
    ASSERT_EQ(sysinfo(&system), 0);
    budget::MemoryFigures before{};
    ASSERT_TRUE(budget::readProcMemoryFigures(before));
    // sysinfo counts memory in units of mem_unit bytes, so the product is needed to compare bytes
    // with bytes.
    EXPECT_EQ(before.TotalPhysical, u64(system.totalram) * system.mem_unit);
    EXPECT_GT(before.AvailablePhysical, 0u);
    EXPECT_LE(before.AvailablePhysical, before.TotalPhysical);

    // 64 MiB written by the process counts as its own memory, in bytes.
    std::vector<char> block(64 * MiB);
    // Writing makes the pages resident; address space that is merely reserved would not have to
    // show up in the figures.
    std::memset(block.data(), 1, block.size());
    budget::MemoryFigures after{};
    ASSERT_TRUE(budget::readProcMemoryFigures(after));
    // The 8 MiB of slack allows for other memory the process gives back between the two readings.
    EXPECT_GE(after.ProcessPrivate, before.ProcessPrivate + 56 * MiB);
    EXPECT_LT(after.ProcessPrivate, after.TotalPhysical);
    // Using the block after the second reading keeps it in use while it is measured.
    EXPECT_EQ(block[block.size() - 1], 1);
}

namespace
{

u64 ClockMs = 0;

u64 InjectedClock()
{
    return ClockMs;
}

} // namespace

TEST_F(TextureBudget, FramesReadTheSystemFiguresOnceASecondAskingReadsThemEachTime)
{
    // Installs the injected clock on construction and puts the former one back on every way out of
    // the test.
    struct ClockGuard
    {
        budget::MillisecondClock previous = budget::setSweepClock(&InjectedClock);
        ~ClockGuard() { budget::setSweepClock(previous); }
    } clock;
    ClockMs = 5000;
    FakeTexture* old = Add(64, 64, 1000);
    FigureReads = 0;
    // The clock stands still for all 50 frames. The single reading comes from SetUp, which set the
    // source again and so made the first sweep read at once.
    for (int i = 0; i < 50; ++i)
        null_.driver()->beginScene();
    EXPECT_EQ(FigureReads, 1) << "one reading a second";
    // One millisecond short of the lifetime the old reading still serves; at exactly the lifetime
    // it is replaced.
    ClockMs += budget::SweepFiguresLifetimeMs - 1;
    null_.driver()->beginScene();
    EXPECT_EQ(FigureReads, 1);
    ClockMs += 1;
    null_.driver()->beginScene();
    EXPECT_EQ(FigureReads, 2);

    const int framesOnly = FigureReads;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(budget::availableTextureMemory(0), 0x7FFFFFFF);
    EXPECT_EQ(FigureReads, framesOnly + 3) << "asking reads the figures every time";

    // Memory runs short without anyone saying so: the sweep sees it at its next reading and flushes.
    Figures.AvailablePhysical = 10 * MiB;
    // Figures was changed directly, without SetAvailable, so only the expired lifetime can make
    // the sweep notice.
    ClockMs += budget::SweepFiguresLifetimeMs;
    null_.driver()->beginScene();
    EXPECT_EQ(old->Unloads, 1);
}

TEST_F(TextureBudget, FlushUnloadsOnlyTexturesUnusedForAMinute)
{
    // 61 and 59 seconds bracket the one-minute limit. The render target, the broken texture and
    // the one that is not unloadable are all far older, so only their kind can spare them.
    FakeTexture* old = Add(64, 64, 61);
    FakeTexture* recent = Add(64, 64, 59);
    // A last use in the future must count as recent, not wrap round to a huge age.
    FakeTexture* future = Add(64, 64, -10);
    FakeTexture* target = Add(64, 64, 10000, true);
    FakeTexture* broken = Add(64, 64, 10000);
    broken->breakGuardWord();
    FakeTexture* kept = Add(64, 64, 10000);
    kept->setUnloadable(false);

    null_.driver()->flushTextures(-1);
    EXPECT_EQ(old->Unloads, 1);
    EXPECT_EQ(recent->Unloads + future->Unloads + target->Unloads + broken->Unloads + kept->Unloads, 0);
    null_.driver()->flushTextures(-1);
    EXPECT_EQ(old->Unloads, 1) << "an unloaded texture frees nothing more";
}

TEST_F(TextureBudget, SecondPassOnlyAbove16MiB)
{
    for (int i = 0; i < 8; ++i)
        Add(1024, 1024, 0); // 4 MiB each, all in use
    null_.driver()->flushTextures(16);
    EXPECT_EQ(Unloaded(), 0);
    // With no texture a minute old, the first pass frees nothing and the second takes textures in
    // use: four make 16 MiB, not yet more than 17, so a fifth goes and 20 MiB are freed.
    null_.driver()->flushTextures(17);
    EXPECT_EQ(Unloaded(), 5) << "stops once more than 17 MiB are freed";
}

TEST_F(TextureBudget, FlushCanBeSuspended)
{
    Add(64, 64, 1000);
    // -3 suspends flushing, for both the -1 form and a request in MiB, until -2 allows it again.
    null_.driver()->flushTextures(-3);
    null_.driver()->flushTextures(-1);
    null_.driver()->flushTextures(1024);
    EXPECT_EQ(Unloaded(), 0);
    null_.driver()->flushTextures(-2);
    null_.driver()->flushTextures(-1);
    EXPECT_EQ(Unloaded(), 1);
}

TEST_F(TextureBudget, SweepAgesTexturesByTheAvailableMemory)
{
    // At four bytes a pixel, 64x64 is 16384 bytes and 33x32 is 4224, just over the 4096 bytes up
    // to which the doubled age applies. At the 180 s step small textures therefore need 360 s: 200
    // stays, 400 goes.
    FakeTexture* bigOld = Add(64, 64, 200);
    FakeTexture* bigRecent = Add(64, 64, 100);
    FakeTexture* smallOld = Add(32, 32, 200); // 4096 bytes: twice the age applies
    FakeTexture* smallOlder = Add(32, 32, 400);
    FakeTexture* justBig = Add(33, 32, 200);

    SetAvailable(800 * MiB);
    null_.driver()->beginScene();
    EXPECT_EQ(Unloaded(), 0) << "plenty of memory";

    SetAvailable(100 * MiB); // below 128 MiB: textures older than 180 s
    null_.driver()->beginScene();
    EXPECT_EQ(bigOld->Unloads, 1);
    EXPECT_EQ(bigRecent->Unloads, 0);
    EXPECT_EQ(smallOld->Unloads, 0);
    EXPECT_EQ(smallOlder->Unloads, 1);
    EXPECT_EQ(justBig->Unloads, 1);

    SetAvailable(60 * MiB); // 64 MiB or less: 30 s
    null_.driver()->beginScene();
    EXPECT_EQ(bigRecent->Unloads, 1);
}

TEST_F(TextureBudget, HoldPausesTheSweepUnlessMemoryIsShort)
{
    FakeTexture* old = Add(64, 64, 1000);
    null_.driver()->holdTextureSweep(true);
    SetAvailable(300 * MiB);
    null_.driver()->beginScene();
    EXPECT_EQ(old->Unloads, 0);
    // The hold is still on; 64 MiB is low enough to override it.
    SetAvailable(64 * MiB);
    null_.driver()->beginScene();
    EXPECT_EQ(old->Unloads, 1);
}

TEST_F(TextureBudget, SweepStopsAfterTenMiBAndFlushesInAnEmergency)
{
    for (int i = 0; i < 6; ++i)
        Add(1024, 1024, 1000); // 4 MiB each
    SetAvailable(100 * MiB);
    // Freed memory grows 4, 8, 12 MiB, and the sweep stops at the first sum above 10, leaving
    // three of the six for the next step.
    null_.driver()->beginScene();
    EXPECT_EQ(Unloaded(), 3) << "stops once more than 10 MiB are freed";

    SetAvailable(10 * MiB); // emergency: flush 128 MiB of textures older than a minute
    null_.driver()->beginScene();
    EXPECT_EQ(Unloaded(), 6);
}

TEST_F(TextureBudget, LowMemoryCheckRunsEveryEleventhCreation)
{
    EngineLog log(null_.device);
    FakeTexture* old = Add(64, 64, 1000);
    // The counter outlives a test, so it is cleared to make the position of the check predictable:
    // eleven creations pass without one and the twelfth performs it.
    budget::flushState().AddSizedTextureCount = 0;
    SetAvailable(20 * MiB);
    budget::flushState().SweepHoldTime = std::time(nullptr); // keep beginScene out of it
    for (int i = 1; i <= 11; ++i)
        null_.driver()->addTexture(core::dimension2du(2, 2), ("c" + std::to_string(i)).c_str());
    EXPECT_EQ(old->Unloads, 0);
    null_.driver()->addTexture(core::dimension2du(2, 2), "c12");
    EXPECT_EQ(old->Unloads, 1);
    EXPECT_EQ(log.Count(ELL_ERROR, "Ran dangerously low on memory while loading texture"), 1);
}

TEST_F(TextureBudget, DxtAndRenderTargetFormatsAreRefusedForSizedTextures)
{
    EngineLog log(null_.device);
    EXPECT_EQ(null_.driver()->addTexture(core::dimension2du(4, 4), "d", video::ECF_DXT1), nullptr);
    EXPECT_EQ(log.Count(ELL_WARNING,
                        "Could not create ITexture, format only supported for render target textures."),
              1);
}
