// The list box on the null driver with the client's skins and a data font: 10,000 items handed over by the
// "setText" slot against the same items added one by one inside one update bracket (goal: within 2x), and
// one frame of that list against one frame of a 100-item list showing the same lines (goal: within 1.5x;
// items out of view must not make a frame dearer).
#include "gui/widgets/lists/qvgui_list_box.h"

#include "gui_bench_setup.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <string>

namespace
{

constexpr int kItems = 10000;

std::wstring ItemText(int i)
{
    return L"Cargo item " + std::to_wstring((i * 7919) % 10007) + L" of the hold";
}

irr::core::stringw JoinedItems(int count)
{
    std::wstring joined;
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            joined += L'|';
        joined += ItemText(i);
    }
    return irr::core::stringw(joined.c_str());
}

struct Gui : NullDeviceGui
{
    Gui() : NullDeviceGui(1024, 1024, "UI/Fonts/sans_14px.xml") {}
    ~Gui() { environment->clear(); }

    qvgui::QVGUIListBox* list()
    {
        qvgui::QVGUIListBox* made =
            environment->addCustomListBox(irr::core::recti(0, 0, 400, 600), nullptr, -1, true, true);
        made->setWordWrap(true);
        return made;
    }
};

void BM_ListBoxSetText10000(benchmark::State& state)
{
    Gui gui;
    qvgui::QVGUIListBox* list = gui.list();
    const irr::core::stringw text = JoinedItems(kItems);
    for (auto _ : state)
        list->setText(text);
}
BENCHMARK(BM_ListBoxSetText10000)->Unit(benchmark::kMillisecond);

void BM_ListBoxAddInOneBracket10000(benchmark::State& state)
{
    Gui gui;
    qvgui::QVGUIListBox* list = gui.list();
    for (auto _ : state)
    {
        list->clear();
        list->beginUpdate();
        for (int i = 0; i < kItems; ++i)
            list->addItem(irr::core::stringw(ItemText(i).c_str()));
        list->endUpdate();
    }
}
BENCHMARK(BM_ListBoxAddInOneBracket10000)->Unit(benchmark::kMillisecond);

void FrameOf(benchmark::State& state, int items)
{
    Gui gui;
    qvgui::QVGUIListBox* list = gui.list();
    list->setText(JoinedItems(items));
    list->setSelected(5);
    for (auto _ : state)
        gui.draw();
}

void BM_ListBoxFrame10000(benchmark::State& state)
{
    FrameOf(state, kItems);
}
BENCHMARK(BM_ListBoxFrame10000)->Unit(benchmark::kMicrosecond);

void BM_ListBoxFrame100(benchmark::State& state)
{
    FrameOf(state, 100);
}
BENCHMARK(BM_ListBoxFrame100)->Unit(benchmark::kMicrosecond);

} // namespace
