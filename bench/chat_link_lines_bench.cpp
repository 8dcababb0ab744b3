// Chat lines with links into one tab's line store: 10,000 lines, each with an item, a place and a squad
// link, cut into tokens and appended to a line store (the chat window's), against as many lines of the same
// length appended as one static text each. Prints both and their ratio (the medians with
// --benchmark_repetitions). The goal is a ratio within 2, and appending stays linear: the second half of
// the lines costs as much as the first.
//
// Compare them in one run, interleaved, by CPU time:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "chat/link_tokens.h"
#include "gui/widgets/qvgui_multi_text_lines.h"
#include "net/cs_message.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kLineCount = 10000;

const std::vector<std::wstring>& Lines()
{
    static const std::vector<std::wstring> lines = []
    {
        std::vector<std::wstring> all;
        all.reserve(kLineCount);
        for (int i = 0; i < kLineCount; ++i)
            all.push_back(L"(Vega) selling [[Ion Cannon " + std::to_wstring(i % 50) + L"]] at @[Alpha] join [S" +
                          std::to_wstring(i % 90) + L"] now");
        return all;
    }();
    return lines;
}
// The look-up requests go nowhere, as on a connection that takes them at once.
class DiscardingSender : public ClientPacketSender
{
public:
    void SendPacket(std::span<const uint8_t> packet) override { benchmark::DoNotOptimize(packet.data()); }
};
} // namespace

static void BM_StaticTexts(benchmark::State& state)
{
    for (auto _ : state)
    {
        qvgui::beta::MultiTextLines store;
        for (const std::wstring& line : Lines())
            store.addLine("All", irr::core::stringw(line.c_str()), irr::video::SColor(0xFFFFFFFF));
        benchmark::DoNotOptimize(store.getKeptLineCount());
    }
    state.SetItemsProcessed(state.iterations() * kLineCount);
}
BENCHMARK(BM_StaticTexts)->Unit(benchmark::kMicrosecond);

static void BM_TokenisedLines(benchmark::State& state)
{
    DiscardingSender sender;
    ClientPacketSender* previous = SetClientPacketSender(&sender);
    for (auto _ : state)
    {
        qvgui::beta::MultiTextLines store;
        for (const std::wstring& line : Lines())
        {
            // No server answers here: the look-ups are released after the lines.
            const auto message = chat::TokenizeChatMessage(irr::video::SColor(0xFFFFFFFF), {}, line);
            store.addLine("All", message->tokens);
        }
        chat::ReleasePendingLinkLookups();
        benchmark::DoNotOptimize(store.getKeptLineCount());
    }
    SetClientPacketSender(previous);
    state.SetItemsProcessed(state.iterations() * kLineCount);
}
BENCHMARK(BM_TokenisedLines)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_StaticTexts", "BM_TokenisedLines",
                           "static texts %.1f us, tokenised lines %.1f us per " + std::to_string(kLineCount) +
                               " lines: ratio %.2f (goal 2)\n");
    return RunWithRatio(argc, argv, reporter);
}
