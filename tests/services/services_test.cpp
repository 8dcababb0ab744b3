#include "services/available_memory.h"
#include "services/event_lines.h"
#include "services/message_box.h"
#include "services/steam_services.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Keeps the lines in the order they arrive, together with their kind.
class Lines : public EventLineSink
{
public:
    Lines() : previous_(SetEventLineSink(this)) {}
    ~Lines() override { SetEventLineSink(previous_); }
    void AddEventLine(EventLineKind kind, const std::wstring& line) override
    {
        lines.push_back({kind, line});
    }
    std::vector<std::pair<EventLineKind, std::wstring>> lines;

private:
    EventLineSink* previous_;
};

// Counts the requests that reach it and lets a test switch Steam on and off through running.
class FakeSteam : public SteamTicketSource
{
public:
    FakeSteam() : previous_(SetSteamTicketSource(this)) { ResetSteamEnabledForTesting(); }
    ~FakeSteam() override
    {
        SetSteamTicketSource(previous_);
        // The manager is a single instance for the process, so its count and ticket would
        // otherwise carry over into the next test.
        SteamAuth_Manager::Instance().Reset();
    }
    bool IsRunning() const override { return running; }
    bool RequestTicket() override
    {
        ++requests;
        return true;
    }
    bool running = true;
    int requests = 0;

private:
    SteamTicketSource* previous_;
};
} // namespace

TEST(EventLines, FormatsEachKindForTheSink)
{
    Lines sink;
    PostEventMessage(L"%d ships in %ls", 3, L"Sol");
    PostEventWarning(L"%hs", "no such message (your client is probably outdated): 3");
    // The narrow byte 0xE9 must come out as the one wide character U+00E9.
    PostEventWarning(L"[%hs]", "\xE9");
    PostEventLine(EventLineKind::Notice, "%s=%d", "level", 20);
    const std::vector<std::pair<EventLineKind, std::wstring>> expected = {
        {EventLineKind::Info, L"3 ships in Sol"},
        {EventLineKind::Warning, L"no such message (your client is probably outdated): 3"},
        {EventLineKind::Warning, L"[\u00E9]"},
        {EventLineKind::Notice, L"level=20"},
    };
    EXPECT_EQ(sink.lines, expected);
}

TEST(ShowMessageBox, WithoutAPresenterTheBoxAnswersOk)
{
    // The answer is Ok even though the box offers only Yes and No, so callers must be ready for an
    // answer that was not among their buttons.
    EXPECT_EQ(
        ShowMessageBox({.text = L"text", .caption = L"caption", .buttons = kMessageBoxYes | kMessageBoxNo}),
        kMessageBoxAnsweredOk);
}

TEST(SteamAuth_Manager, TicketOnlyWhileSteamRunsAndAfterAtMostTenRequests)
{
    FakeSteam steam;
    SteamAuth_Manager& manager = SteamAuth_Manager::Instance();
    manager.RequestTicket();
    EXPECT_TRUE(manager.IsWaiting());
    manager.OnTicket({1, 2, 3});
    EXPECT_FALSE(manager.IsWaiting());
    EXPECT_EQ(manager.GetTicket(), (std::vector<uint8_t>{1, 2, 3}));
    // The ticket is held back while Steam is not running, although it has already arrived.
    steam.running = false;
    EXPECT_TRUE(manager.GetTicket().empty());
    steam.running = true;
    for (int i = 0; i < SteamAuth_Manager::kMaxTicketRequests; ++i)
        manager.RequestTicket();
    // One request before the ticket and ten in the loop make 11, one above the limit. All of them
    // reached the source, yet GetTicket now gives nothing even with Steam running.
    EXPECT_EQ(manager.RequestCount(), 11);
    EXPECT_TRUE(manager.GetTicket().empty());
    EXPECT_EQ(steam.requests, 11);
}

TEST(SteamAuth_Manager, NoRequestWithoutSteam)
{
    FakeSteam steam;
    steam.running = false;
    SteamAuth_Manager::Instance().RequestTicket();
    // The manager asks whether Steam runs before it requests, so neither the source nor its own
    // count sees the call.
    EXPECT_EQ(steam.requests, 0);
    EXPECT_EQ(SteamAuth_Manager::Instance().RequestCount(), 0);
}

namespace
{
// Without figures it answers an empty optional, which stands for memory that could not be
// determined.
struct FixedMemory : platform::MemoryStatus
{
    std::optional<platform::MemoryFigures> figures;
    std::optional<platform::MemoryFigures> Query() const override { return figures; }
};
} // namespace

TEST(AvailableMemory, TheSmallerOfTheBudgetAndThePhysicalMemoryLessWhatTheProcessHolds)
{
    constexpr uint64_t MiB = 1024 * 1024;
    struct Case
    {
        uint64_t physical, held;
        int64_t expected;
    } cases[] = {
        {16384 * MiB, 200 * MiB, 0x7FFFFFFF},                 // the 3200 MiB budget, capped
        {1024 * MiB, 1000 * MiB, int64_t(24 * MiB)},          // physical memory is the limit
        {1024 * MiB, 2048 * MiB, 0},                          // more held than there is
    };
    FixedMemory memory;
    // No figures are set yet, so this is the unknown case and it answers the largest value.
    EXPECT_EQ(QueryAvailableMemory(memory), 0x7FFFFFFF) << "unknown: no reason to flush";
    for (const Case& c : cases)
    {
        memory.figures = platform::MemoryFigures{c.physical, 0, c.held};
        EXPECT_EQ(QueryAvailableMemory(memory), c.expected) << c.physical << " " << c.held;
    }
}
