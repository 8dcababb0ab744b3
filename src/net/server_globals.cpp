/*
 * Takes in what the server says about itself and lets other threads wait for it. A connect first
 * clears the flag; reading SCMserverglobals then compares cache stamps, stores the feature words
 * and raises the flag, which wakes WaitForServerGlobals. The flag changes under one mutex shared
 * with the waiters, though it can be read without it. Work on caches and scenes goes through a
 * table of hooks, where a null entry is skipped.
 */
#include "net/server_globals.h"

#include "core/wide_text_rules.h"
#include "services/game_state.h"
#include "services/logic_manager.h"
#include "services/message_box.h"
#include "net/ping.h"

#include <condition_variable>
#include <mutex>

// Starting at kNoCacheStamp lets the first globals of a run pass without dropping caches.
std::atomic<uint64_t> ServerCacheStamp{kNoCacheStamp};
std::atomic<uint32_t> ServerFeaturesHigh{0};
std::atomic<uint32_t> ServerFeaturesLow{0};
std::atomic<uint32_t> ServerFeaturesExtra{0};
std::atomic<bool> ServerGlobalsReceived{false};
std::map<uint32_t, std::string> RequiredServerFeatures[3];

namespace
{
std::mutex globalsMutex;
std::condition_variable globalsArrived;

void Call(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

// A word the payload does not hold reads as 0.
uint32_t ReadOptionalWord(BufIn& in)
{
    // A 12-byte payload holds the 8-byte stamp and one word, so the other two words become 0; one
    // to three stray bytes also count as no word.
    return in.Remaining() >= 4 ? in.ReadUInt32() : 0;
}

std::string MissingFeaturesReport(const uint32_t (&words)[3])
{
    std::string report;
    for (int word = 0; word < 3; ++word)
        for (const auto& [mask, name] : RequiredServerFeatures[word])
        {
            // A mask with several bits counts as present when one of them is set.
            if ((words[word] & mask) != 0)
                continue;
            report += report.empty() ? " The server is lacking a feature this client expect : " : ", ";
            report += name;
        }
    if (!report.empty())
        report += " The game will connect, but expect problems";
    return report;
}
} // namespace

void ClearServerGlobalsForConnect()
{
    {
        std::lock_guard<std::mutex> lock(globalsMutex);
        ServerFeaturesHigh.store(0);
        ServerGlobalsReceived.store(false);
    }
    // Called after the lock is released, so a hook may use the functions here that take the mutex.
    if (GetServerGlobalsHooks().connectionOpened != nullptr)
        GetServerGlobalsHooks().connectionOpened();
}

void SetServerGlobalsReceived()
{
    {
        std::lock_guard<std::mutex> lock(globalsMutex);
        ServerGlobalsReceived.store(true);
    }
    globalsArrived.notify_all();
}

bool WaitForServerGlobals(std::chrono::milliseconds timeout, const std::function<bool()>& giveUp)
{
    std::unique_lock<std::mutex> lock(globalsMutex);
    // giveUp runs with globalsMutex held, so it must not call a function that locks it.
    globalsArrived.wait_for(lock, timeout, [&] { return ServerGlobalsReceived.load() || giveUp(); });
    // The flag decides the answer, so a wait that ended by timeout or giveUp still returns true if
    // the globals are in.
    return ServerGlobalsReceived.load();
}

void WakeServerGlobalsWaiters()
{
    {
        // Taken so that a waiter between its test and its sleep cannot miss the wake.
        std::lock_guard<std::mutex> lock(globalsMutex);
    }
    globalsArrived.notify_all();
}

ServerGlobalsHooks& GetServerGlobalsHooks()
{
    static ServerGlobalsHooks hooks;
    return hooks;
}

SCMserverglobals::SCMserverglobals(BufIn& in)
{
    const uint64_t stamp = in.ReadUInt64();
    const uint64_t stored = ServerCacheStamp.load();
    if (stored != kNoCacheStamp && stored != stamp)
    {
        const ServerGlobalsHooks& hooks = GetServerGlobalsHooks();
        // The game status's reset takes the ping statistics with it; without it they are reset alone.
        if (hooks.resetGameStatus != nullptr)
            hooks.resetGameStatus();
        else
            ResetPingStatistics();
        Call(hooks.clearVisageCache);
        Call(hooks.releaseItemPreviews);
    }
    ServerCacheStamp.store(stamp);

    uint32_t words[3];
    for (uint32_t& word : words)
        word = ReadOptionalWord(in);
    // A newer server may send more: ignore it.
    in.Skip(in.Remaining());

    const std::string report = MissingFeaturesReport(words);
    if (!report.empty())
        ShowMessageBox({.text = WidenBytes(report), .caption = L"Server/Client version mismatch"});

    // The words go in before the flag, so a waiter that gets true finds this message's words.
    ServerFeaturesHigh.store(words[0]);
    ServerFeaturesLow.store(words[1]);
    ServerFeaturesExtra.store(words[2]);
    SetServerGlobalsReceived();

    // Only outside the game: in it the rebuild would drop the world and put the login scene in its place.
    if (LogicManager* logic = LogicManager::GetLogicManager();
        logic != nullptr && logic->GetHandler("ConnectManager") != nullptr && LoginState.load() < kLoginStateInGame)
        Call(GetServerGlobalsHooks().buildLoginScene);
}

SCMoptions::SCMoptions(BufIn& in)
{
    while (in.Remaining() > 0)
    {
        // Read in its own statement because an assignment evaluates its right side first, which
        // would take the value before the key. A repeated key keeps its last value.
        std::string key = in.ReadString();
        options_[std::move(key)] = in.ReadString();
    }
    NotifyListeners(in);
}
