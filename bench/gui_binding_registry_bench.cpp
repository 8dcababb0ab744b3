// 10,000 bindings through the binding registry: waiting bindings completed as their signals and holders
// register (in both orders of arrival), then one emission of every signal.
#include "gui/toolkit/binding_registry.h"

#include <benchmark/benchmark.h>
#include <irrString.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Each benchmark pairs this many signals with as many holders, one binding per pair, so emitting
// every signal once means 10,000 slot calls.
constexpr int kBindings = 10000;

using TextSignal = sigslot::signal1<const irr::core::stringw&>;

struct Holder : qvgui::SlotHolder
{
    // Adding up the lengths gives the slot a visible result, so the compiler can't remove the
    // call; "value" adds 5 each time.
    void OnText(const irr::core::stringw& text) { benchmark::DoNotOptimize(received += text.size()); }
    std::size_t received = 0;
};

QVGUI_SLOT_CONNECTOR(OnText, Holder, &Holder::OnText, const irr::core::stringw&)

struct Ends
{
    // The registry is given raw pointers to these holders and signals, so an Ends must outlive
    // every emission made through it.
    std::vector<std::unique_ptr<Holder>> holders;
    std::vector<std::unique_ptr<TextSignal>> signals;
    std::vector<std::string> names;
    Ends()
    {
        for (int i = 0; i < kBindings; ++i)
        {
            holders.push_back(std::make_unique<Holder>());
            signals.push_back(std::make_unique<TextSignal>());
            names.push_back("element" + std::to_string(i));
        }
    }
};

// Signals first: the holders complete the bindings. Holders first: the signals do.
void BM_CompleteAndEmitBindings(benchmark::State& state)
{
    // Argument 0 registers the signals first, argument 1 the holders first.
    const bool holdersFirst = state.range(0) != 0;
    const irr::core::stringw text = L"value";
    for (auto _ : state)
    {
        state.PauseTiming();
        // Allocating the 10,000 pairs is kept out of the measured time, as is freeing them below.
        auto ends = std::make_unique<Ends>();
        state.ResumeTiming();

        // A new registry for each pass starts with no bindings; building and destroying it is part
        // of the measured time.
        qvgui::BindingRegistry registry;
        registry.AddSlot("OnText", &qvgui::sharedConnector<OnTextC>);
        // Neither end is registered yet, so each binding has to wait. For i = 7 it joins the
        // signal of "element7" to the holder "Managerelement7".
        for (int i = 0; i < kBindings; ++i)
            registry.ConnectByName({ends->names[i], "value_changed"}, {"Manager" + ends->names[i], "OnText"},
                                   true);
        auto addHolders = [&]
        {
            for (int i = 0; i < kBindings; ++i)
                registry.AddHolder("Manager" + ends->names[i], ends->holders[i].get());
        };
        auto addSignals = [&]
        {
            for (int i = 0; i < kBindings; ++i)
                registry.AddSignal({ends->names[i], "value_changed"}, ends->signals[i].get());
        };
        if (holdersFirst)
        {
            addHolders();
            addSignals();
        }
        else
        {
            addSignals();
            addHolders();
        }
        for (auto& signal : ends->signals)
            signal->emit(text);

        state.PauseTiming();
        ends.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBindings);
}
BENCHMARK(BM_CompleteAndEmitBindings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Emitting once 10,000 bindings that the registry completed.
void BM_EmitCompletedBindings(benchmark::State& state)
{
    Ends ends;
    // Declared after ends, so it is destroyed first, while the holders and signals it was given
    // still exist.
    qvgui::BindingRegistry registry;
    registry.AddSlot("OnText", &qvgui::sharedConnector<OnTextC>);
    for (int i = 0; i < kBindings; ++i)
    {
        // Unlike above, both ends are registered before the binding is asked for, and all of it
        // happens before the loop, so only emission is timed.
        registry.AddHolder(ends.names[i], ends.holders[i].get());
        registry.AddSignal({ends.names[i], "value_changed"}, ends.signals[i].get());
        registry.ConnectByName({ends.names[i], "value_changed"}, {ends.names[i], "OnText"}, true);
    }
    const irr::core::stringw text = L"value";
    for (auto _ : state)
        for (auto& signal : ends.signals)
            signal->emit(text);
    state.SetItemsProcessed(state.iterations() * kBindings);
}
BENCHMARK(BM_EmitCompletedBindings)->Unit(benchmark::kMicrosecond);

} // namespace
