// The table on the null driver with the client's skins and a data font: handing over 10,000 rows of four
// columns, sorting them by each ordering type (against std::stable_sort of the same keys), and drawing one
// frame with 30 rows in view (against static texts holding the same 120 cell texts, and against the same
// table holding only 100 rows: rows out of view must not make a frame dearer).
#include "core/number_text.h"
#include "gui/skin/qvgui_image_skin.h"
#include "gui/skin/qvgui_quorvane_skin.h"
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/qvgui_static_text.h"
#include "gui/widgets/qvgui_table.h"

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

struct Gui
{
    irr::IrrlichtDevice* device = nullptr;
    qvgui::QVGUIEnvironment* environment = nullptr;
    qvgui::QVGUIElementFactory* factory = nullptr;

    Gui()
    {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(1024, 1024);
        device = irr::createDeviceEx(params);
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        environment = new qvgui::QVGUIEnvironment(device, device->getGUIEnvironment());
        factory = new qvgui::QVGUIElementFactory(environment);
        environment->registerGUIElementFactory(factory);
        auto* product = new qvgui::QVGUIQuorvaneSkin(driver);
        product->setFont(device->getGUIEnvironment()->getFont("UI/Fonts/sans_14px.xml"));
        const qvgui::ImageSkinConfig parts =
            qvgui::loadImageSkinConfig(device->getFileSystem(), driver, "UI/Images/Skin/skin.cfg");
        auto* skin = new qvgui::CImageGUISkin(driver, product, parts);
        environment->setSkin(skin);
        skin->drop();
        product->drop();
    }
    ~Gui()
    {
        environment->clear();
        environment->drop();
        factory->drop();
        device->drop();
    }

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

    void draw()
    {
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        environment->drawAll();
        driver->endScene();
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

// The same keys, read beforehand, sorted by std::stable_sort in the same alternating directions.
void BM_StableSortKeys10000(benchmark::State& state)
{
    const int column = static_cast<int>(state.range(0));
    std::vector<std::wstring> texts;
    std::vector<std::int64_t> numbers;
    for (int r = 0; r < 10000; ++r)
    {
        std::wstring text = CellText(r, column);
        if (column == 1)
        {
            std::wstring digits;
            for (wchar_t ch : text)
                if (std::iswdigit(ch))
                    digits += ch;
            numbers.push_back(std::stoll(digits));
        }
        else if (column == 2)
            numbers.push_back(ParseLastSeen(text));
        else if (column == 3)
            numbers.push_back(ParseDurationText(text));
        for (wchar_t& ch : text)
            ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
        texts.push_back(text);
    }
    bool ascending = true;
    for (auto _ : state)
    {
        if (column == 0)
            std::stable_sort(texts.begin(), texts.end(),
                             [ascending](const std::wstring& a, const std::wstring& b)
                             { return ascending ? a < b : b < a; });
        else
            std::stable_sort(numbers.begin(), numbers.end(),
                             [ascending](std::int64_t a, std::int64_t b)
                             { return ascending ? a < b : b < a; });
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
