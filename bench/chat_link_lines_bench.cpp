// Chat lines with links in the chat window's line list: 10,000 lines, each with an item, a place and a squad
// link, cut into tokens and appended to one tab's line store, whose list box then draws a frame of the lines
// in view; against as many lines of the same length appended as one static text each and the same frame.
// Prints both and their ratio (the medians with --benchmark_repetitions). The goal is a ratio within 2, and
// appending stays linear: the second half of the lines costs as much as the first (the half-count
// benchmarks, whose time is about half).
//
// Compare them in one run, interleaved, by CPU time:
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "chat/link_tokens.h"
#include "gui/widgets/qvgui_beta_list_box.h"
#include "gui/widgets/qvgui_multi_text_lines.h"
#include "net/cs_message.h"
#include "ratio_reporter.h"

#include "gui_bench_setup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kLineCount = 10000;
constexpr const char* kTab = "All";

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

// The chat window's line list as the chat sets it up, in a window of the chat's size on the null device.
struct ChatLineList : NullDeviceGui
{
    ChatLineList() : NullDeviceGui(1024, 768, "UI/Fonts/sans_14px.xml")
    {
        list = environment->addBetaListBox(irr::core::recti(8, 420, 468, 700), nullptr, -1);
        list->setScrollStyle(qvgui::beta::QVGUIListBox::ScrollChatlike);
        list->setSelectionMode(qvgui::beta::QVGUIListBox::NotSelectable);
        list->setBackgroundColor(irr::video::SColor(0x20000000), true);
        list->setWordWrap(true);
    }
    ~ChatLineList() { environment->clear(); }

    qvgui::beta::QVGUIListBox* list = nullptr;
};

// Appends the lines to a fresh store of the list's one shown tab, then draws a frame.
template <class Append> void AppendAndDraw(benchmark::State& state, int count, Append append, void (*finish)() = nullptr)
{
    ChatLineList gui;
    for (auto _ : state)
    {
        qvgui::beta::MultiTextLines store;
        store.setListBox(gui.list);
        store.rebuild();
        store.setCategoryVisible(kTab, true);
        for (int i = 0; i < count; ++i)
            append(store, Lines()[static_cast<size_t>(i)]);
        gui.draw();
        benchmark::DoNotOptimize(store.getKeptLineCount());
        if (finish != nullptr)
            finish();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void StaticTexts(benchmark::State& state, int count)
{
    AppendAndDraw(state, count, [](qvgui::beta::MultiTextLines& store, const std::wstring& line)
                  { store.addLine(kTab, irr::core::stringw(line.c_str()), irr::video::SColor(0xFFFFFFFF)); });
}

void TokenisedLines(benchmark::State& state, int count)
{
    DiscardingSender sender;
    ClientPacketSender* previous = SetClientPacketSender(&sender);
    AppendAndDraw(state, count,
                  [](qvgui::beta::MultiTextLines& store, const std::wstring& line)
                  {
                      const auto message = chat::TokenizeChatMessage(irr::video::SColor(0xFFFFFFFF), {}, line);
                      store.addLine(kTab, message->tokens);
                  },
                  // No server answers here: the look-ups are released after the lines.
                  &chat::ReleasePendingLinkLookups);
    SetClientPacketSender(previous);
}
} // namespace

static void BM_StaticTexts(benchmark::State& state)
{
    StaticTexts(state, kLineCount);
}
BENCHMARK(BM_StaticTexts)->Unit(benchmark::kMillisecond);

static void BM_TokenisedLines(benchmark::State& state)
{
    TokenisedLines(state, kLineCount);
}
BENCHMARK(BM_TokenisedLines)->Unit(benchmark::kMillisecond);

static void BM_TokenisedLinesHalf(benchmark::State& state)
{
    TokenisedLines(state, kLineCount / 2);
}
BENCHMARK(BM_TokenisedLinesHalf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RatioReporter reporter("BM_StaticTexts", "BM_TokenisedLines",
                           "static texts %.1f ms, tokenised lines %.1f ms per " + std::to_string(kLineCount) +
                               " lines and a frame: ratio %.2f (goal 2)\n");
    reporter.AddRatio("BM_TokenisedLinesHalf", "BM_TokenisedLines",
                      "half the lines %.1f ms, all %.1f ms: ratio %.2f (linear: about 2)\n");
    return RunWithRatio(argc, argv, reporter);
}
