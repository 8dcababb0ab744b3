// The table on the null driver with the client's skins and a data font: handing over 10,000 rows of four
// columns, sorting them by each ordering type (against std::stable_sort of the same keys), and drawing one
// frame with 30 rows in view (against static texts holding the same 120 cell texts, and against the same
// table holding only 100 rows: rows out of view must not make a frame dearer).
#include "core/number_text.h"
#include "gui/widgets/qvgui_static_text.h"
#include "gui/widgets/qvgui_table.h"

#include "gui_bench_setup.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace
{

constexpr int kColumns = 4;
constexpr int kVisibleRows = 30;

// Row r's text in column c: a name, a number with separators, a coarse and a readable duration.
std::wstring CellText(int row, int column)
{
    const int scrambled = (row * 7919) % 10007;
    switch (column)
    {
    case 0:
        return L"Item " + std::to_wstring(scrambled);
    case 1:
        return std::to_wstring(scrambled * 13) + L",000";
    case 2:
        return std::to_wstring(scrambled % 50 + 1) + L" days";
    default:
        return std::to_wstring(scrambled % 24) + L" hours " + std::to_wstring(scrambled % 60) + L" minutes";
    }
}

struct Gui : NullDeviceGui
{
    Gui() : NullDeviceGui(1024, 1024, "UI/Fonts/sans_14px.xml") {}
    ~Gui() { environment->clear(); }

    // A table of four columns, sized to show 30 rows under its header.
    qvgui::QVGUITable* table()
    {
        qvgui::QVGUITable* made = environment->addCustomTable(irr::core::recti(0, 0, 600, 100));
        for (const wchar_t* name : {L"Name", L"Value", L"Seen", L"Time"})
            made->addColumn(name);
        made->setColumnOrderingType(L"0|1|2|3");
        const irr::s32 height = made->getItemHeight() * (kVisibleRows + 1) + 2;
        made->setRelativePosition(irr::core::recti(0, 0, 600, height));
        return made;
    }
};

qvgui::QVGUITable::RowList Rows(int count)
{
    qvgui::QVGUITable::RowList rows;
    for (int r = 0; r < count; ++r)
    {
        qvgui::QVGUITable::Row row(static_cast<irr::u32>(kColumns));
        row.userData = std::to_wstring(r).c_str();
        for (int c = 0; c < kColumns; ++c)
        {
            qvgui::QVGUITableCell cell;
            cell.text = CellText(r, c).c_str();
            row.addCell(cell);
        }
        rows.push_back(row);
    }
    return rows;
}

void BM_TableSetAll10000(benchmark::State& state)
{
    Gui gui;
    qvgui::QVGUITable* table = gui.table();
    for (auto _ : state)
    {
        state.PauseTiming();
        qvgui::QVGUITable::RowList rows = Rows(10000);
        state.ResumeTiming();
        table->setAll(rows);
    }
}
BENCHMARK(BM_TableSetAll10000)->Unit(benchmark::kMillisecond);

// Sorting 10,000 rows by the column of the ordering type given as the argument, alternating directions.
void BM_TableSort10000(benchmark::State& state)
{
    Gui gui;
    qvgui::QVGUITable* table = gui.table();
    qvgui::QVGUITable::RowList rows = Rows(10000);
    table->setAll(rows);
    const irr::s32 column = static_cast<irr::s32>(state.range(0));
    irr::s32 direction = qvgui::QVGUITable::Ascending;
    for (auto _ : state)
    {
        table->orderRows(column, direction);
        direction = direction == qvgui::QVGUITable::Ascending ? qvgui::QVGUITable::Descending
                                                              : qvgui::QVGUITable::Ascending;
    }
}
BENCHMARK(BM_TableSort10000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same cell texts, each key read once per pass as the table does (the digits of a number, the two
// duration readers, the folded text), then std::stable_sort of the keys with their row numbers, in the
// same alternating directions.
void BM_StableSortKeys10000(benchmark::State& state)
{
    const int column = static_cast<int>(state.range(0));
    std::vector<irr::core::stringw> texts;
    for (int r = 0; r < 10000; ++r)
        texts.push_back(CellText(r, column).c_str());
    bool ascending = true;
    for (auto _ : state)
    {
        std::vector<std::pair<std::int64_t, int>> numbers;
        std::vector<std::pair<std::wstring, int>> folded;
        for (int r = 0; r < 10000; ++r)
        {
            const irr::core::stringw& text = texts[r];
            if (column == 0)
            {
                std::wstring key(text.c_str(), text.size());
                for (wchar_t& ch : key)
                    ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
                folded.emplace_back(std::move(key), r);
                continue;
            }
            std::int64_t key = 0;
            if (column == 1)
            {
                for (irr::u32 i = 0; i < text.size(); ++i)
                    if (std::iswdigit(text[i]))
                        key = key * 10 + (text[i] - L'0');
            }
            else if (column == 2)
                key = ParseLastSeen(std::wstring(text.c_str(), text.size()));
            else
                key = ParseDurationText(std::wstring(text.c_str(), text.size()));
            numbers.emplace_back(key, r);
        }
        if (column == 0)
            std::stable_sort(folded.begin(), folded.end(),
                             [ascending](const auto& a, const auto& b)
                             { return ascending ? a.first < b.first : b.first < a.first; });
        else
            std::stable_sort(numbers.begin(), numbers.end(),
                             [ascending](const auto& a, const auto& b)
                             { return ascending ? a.first < b.first : b.first < a.first; });
        benchmark::DoNotOptimize(numbers.data());
        benchmark::DoNotOptimize(folded.data());
        ascending = !ascending;
    }
}
BENCHMARK(BM_StableSortKeys10000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// One frame of a table of the given number of rows, 30 of them in view.
void BM_TableFrame(benchmark::State& state)
{
    Gui gui;
    qvgui::QVGUITable* table = gui.table();
    qvgui::QVGUITable::RowList rows = Rows(static_cast<int>(state.range(0)));
    table->setAll(rows);
    gui.draw();
    for (auto _ : state)
        gui.draw();
}
BENCHMARK(BM_TableFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame of 120 static texts holding the cell texts of the 30 rows in view.
void BM_StaticTextsFrame(benchmark::State& state)
{
    Gui gui;
    qvgui::QVGUITable* sizing = gui.table();
    const irr::s32 rowHeight = sizing->getItemHeight();
    sizing->remove();
    for (int r = 0; r < kVisibleRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            gui.environment->addCustomStaticText(
                CellText(r, c).c_str(),
                irr::core::recti(c * 150, (r + 1) * rowHeight, c * 150 + 145, (r + 2) * rowHeight), false,
                false);
    gui.draw();
    for (auto _ : state)
        gui.draw();
}
BENCHMARK(BM_StaticTextsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
