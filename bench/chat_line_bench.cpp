// Chat lines from the server: 10,000 lines through the chat model's AddIncomingLine (time stamps on, 50
// ignored names, the highlighted staff names, a receiver of line_added that counts the lines), against
// formatting the same texts alone (the time stamp and the sender column, through the same formatter).
// Prints both and their ratio (the medians with --benchmark_repetitions). The goal is a ratio within 3:
// a line costs about its formatting, whatever the history of lines before it.
//
// Compare them in one run, interleaved, by CPU time:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "chat/chat.h"
#include "chat/chat_set_up.h"
#include "core/config.h"
#include "core/wide_format.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kLineCount = 10000;
constexpr int kIgnoredNames = 50;

struct Line
{
    std::wstring channel;
    std::wstring sender;
    std::wstring text;
};

// Chat-like texts of 2 to 24 words from a fixed sequence, in three channels, from six speakers (one of
// them a highlighted name), so that every run sees the same lines.
const std::vector<Line>& Lines()
{
    static const std::vector<Line> lines = []
    {
        const wchar_t* const words[] = {L"anyone",  L"selling", L"shields", L"near",  L"the",    L"wormhole",
                                        L"gate",    L"need",    L"help",    L"with",  L"pirate", L"station",
                                        L"mission", L"lol",     L"thanks",  L"trade", L"ore",    L"for",
                                        L"credits", L"team",    L"galaxy",  L"scrap", L"dock",   L"jump"};
        const wchar_t* const speakers[] = {L"Zed", L"Orla", L"Kestrel", L"Mako", L"Ibis", L"Moderator"};
        const wchar_t* const channels[] = {L"All", L"Trade", L"Galaxy"};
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
            std::wstring text;
            const uint32_t count = 2 + next() % 23;
            for (uint32_t w = 0; w < count; ++w)
            {
                if (!text.empty())
                    text += L' ';
                text += words[next() % std::size(words)];
            }
            all.push_back({channels[next() % 3], speakers[next() % std::size(speakers)], std::move(text)});
        }
        return all;
    }();
    return lines;
}

class LineCounter : public sigslot::has_slots<>
{
public:
    void OnLine(chat::ChatChannel*, const chat::TextTokens& tokens, int& id)
    {
        id = ++count;
        benchmark::DoNotOptimize(tokens.data());
    }
    int count = 0;
};
} // namespace

static void BM_FormattingAlone(benchmark::State& state)
{
    const std::vector<Line>& lines = Lines();
    for (auto _ : state)
        for (const Line& line : lines)
        {
            std::wstring text = L"[12:34:56] ";
            AppendWideFormat(text, L" (%s) %s", line.sender.c_str(), line.text.c_str());
            benchmark::DoNotOptimize(text.data());
        }
    state.SetItemsProcessed(state.iterations() * kLineCount);
}
BENCHMARK(BM_FormattingAlone)->Unit(benchmark::kMicrosecond);

static void BM_IncomingLines(benchmark::State& state)
{
    const std::vector<Line>& lines = Lines();
    Config config;
    const_cast<ClientSettings&>(config.Settings()).timestamps = true;
    PublishConfig(&config);
    chat::ChatSetUp(nullptr);
    chat::Chat& chat = *chat::Chat::Get();
    for (int i = 0; i < kIgnoredNames; ++i)
        chat.AddIgnored(L"Pest" + std::to_wstring(i));
    LineCounter counter;
    chat.line_added.connect(&counter, &LineCounter::OnLine);
    for (auto _ : state)
        for (const Line& line : lines)
            chat.AddIncomingLine(line.channel.c_str(), line.sender, irr::video::SColor(chat::kNoColour),
                                 line.text);
    state.SetItemsProcessed(state.iterations() * kLineCount);
    chat::ChatTearDown();
    PublishConfig(nullptr);
}
BENCHMARK(BM_IncomingLines)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_FormattingAlone", "BM_IncomingLines",
                           "formatting alone %.1f us, through AddIncomingLine %.1f us per " +
                               std::to_string(kLineCount) + " lines: ratio %.2f (goal 3)\n");
    return RunWithRatio(argc, argv, reporter);
}
