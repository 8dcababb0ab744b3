// Chat lines from the server (SC_textmessage, type 16, kind 3 with a channel and a speaker): 10,000 lines
// through ReadIncomingPacket (the registered reader, the unread-bytes check, the action with the word filter
// on, the widening for the chat, the heap object) with a chat that takes the lines and does nothing, against
// the word filter alone on copies of the same texts. Prints both and their ratio (the medians with
// --benchmark_repetitions). The goal is a ratio within 2: the message adds little to the filter it runs.
//
// Compare them in one run, interleaved, by CPU time:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "core/game_terms.h"
#include "messages/message_catalogue.h"
#include "messages/message_hooks.h"
#include "net/dispatcher.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int kLineCount = 10000;
constexpr uint8_t kTextMessage = 16;
constexpr uint8_t kChannelLine = 3;

struct Line
{
    std::string text;
    std::vector<uint8_t> payload;
};

// Chat-like texts of 2 to 24 words, about one line in eight with a word the filter takes, from a fixed
// sequence so that every run sees the same lines.
const std::vector<Line>& Lines()
{
    static const std::vector<Line> lines = []
    {
        const char* const words[] = {"anyone",  "selling", "shields",    "near",   "the",     "wormhole",
                                     "gate",    "need",    "help",       "with",   "pirate",  "station",
                                     "mission", "lol",     "thanks",     "trade",  "ore",     "for",
                                     "credits", "team",    "recruiting", "galaxy", "classic", "scrap",
                                     "passing", "dock",    "undock",     "jump"};
        const char* const rude[] = {"plonker", "crap", "bloody", "wanker"};
        const char* const speakers[] = {"Zed", "Orla", "Kestrel", "Mako", "Ibis"};
        uint32_t state = 12345;
        const auto next = [&state]
        {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        std::vector<Line> all;
        all.reserve(kLineCount);
        for (int i = 0; i < kLineCount; ++i)
        {
            std::string text;
            const uint32_t count = 2 + next() % 23;
            for (uint32_t w = 0; w < count; ++w)
            {
                if (!text.empty())
                    text += ' ';
                text += next() % 64 == 0 ? rude[next() % 4] : words[next() % std::size(words)];
            }
            std::vector<uint8_t> payload{kChannelLine};
            payload.insert(payload.end(), text.begin(), text.end());
            payload.push_back(0);
            const std::string channel = i % 3 == 0 ? "" : "Trade";
            payload.insert(payload.end(), channel.begin(), channel.end());
            payload.push_back(0);
            const std::string speaker = speakers[next() % std::size(speakers)];
            payload.insert(payload.end(), speaker.begin(), speaker.end());
            payload.push_back(0);
            all.push_back({std::move(text), std::move(payload)});
        }
        return all;
    }();
    return lines;
}
} // namespace

static void BM_WordFilterAlone(benchmark::State& state)
{
    const std::vector<Line>& lines = Lines();
    for (auto _ : state)
        for (const Line& line : lines)
        {
            std::string text = line.text;
            FilterProfanity(text);
            benchmark::DoNotOptimize(text.data());
        }
    state.SetItemsProcessed(state.iterations() * kLineCount);
}
BENCHMARK(BM_WordFilterAlone)->Unit(benchmark::kMicrosecond);

static void BM_TextMessagesDispatched(benchmark::State& state)
{
    const std::vector<Line>& lines = Lines();
    InstallServerMessages();
    // No settings: the filter is on. The chat takes each line and drops it.
    GetServerMessageHooks().addChannelLine =
        [](const std::wstring&, const std::wstring&, std::optional<uint32_t>, const std::wstring& text)
    { benchmark::DoNotOptimize(text.data()); };
    for (auto _ : state)
        for (const Line& line : lines)
        {
            BufIn in(line.payload);
            ReadIncomingPacket(kTextMessage, in);
        }
    state.SetItemsProcessed(state.iterations() * kLineCount);
}
BENCHMARK(BM_TextMessagesDispatched)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_WordFilterAlone", "BM_TextMessagesDispatched",
                           "the filter alone %.1f us, through ReadIncomingPacket %.1f us per " +
                               std::to_string(kLineCount) + " lines: ratio %.2f (goal 2)\n");
    return RunWithRatio(argc, argv, reporter);
}
