// A 500-element layout on the null driver: loading it (25 toolkit panels, each binding one of its signals
// and holding 19 engine widgets) and drawing it 100 times through the client's skins and the data folder's
// skin images.
#include "gui_bench_setup.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <string>

namespace
{

constexpr int kPanels = 25;
constexpr int kWidgetsPerPanel = 19;
static_assert(kPanels * (1 + kWidgetsPerPanel) == 500);
const char* const kWidgetTypes[] = {"button", "staticText", "checkBox", "editBox", "image"};

std::string Attribute(const char* kind, const char* name, const std::string& value)
{
    return std::string("<") + kind + " name=\"" + name + "\" value=\"" + value + "\" />";
}

std::string Rect(int x, int y, int width, int height)
{
    return std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(x + width) + ", " +
           std::to_string(y + height);
}

std::string Layout()
{
    std::string xml = "<?xml version=\"1.0\"?>\n<irr_gui>\n";
    for (int p = 0; p < kPanels; ++p)
    {
        const std::string name = "panel" + std::to_string(p);
        xml += "<element type=\"container\"><attributes>" + Attribute("string", "IdName", name) +
               Attribute("rect", "Rect", Rect(p % 5 * 200, p / 5 * 150, 190, 140)) + "</attributes>";
        xml += "<bindings><signal name=\"hidden\" id=\"" + name + "\" slot=\"show\" /></bindings>\n";
        for (int w = 0; w < kWidgetsPerPanel; ++w)
            xml += std::string("<element type=\"") + kWidgetTypes[w % 5] + "\"><attributes>" +
                   Attribute("string", "Caption", "Item " + std::to_string(w)) +
                   Attribute("rect", "Rect", Rect(w % 4 * 46, w / 4 * 26 + 4, 44, 24)) +
                   "</attributes></element>\n";
        xml += "</element>\n";
    }
    return xml + "</irr_gui>\n";
}

// The client's GUI on the null device with the layout to load.
struct Gui : NullDeviceGui
{
    std::string layout = Layout();

    Gui() : NullDeviceGui(1024, 768) {}
    ~Gui() { clear(); }

    void load()
    {
        irr::io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
            layout.data(), static_cast<irr::s32>(layout.size()), "bench.xml");
        environment->loadGUI(file, nullptr, -1);
        file->drop();
    }
    // The panels leave the registry before they go, as a destroyed dialog does.
    void clear()
    {
        irr::gui::IGUIElement* root = environment->getRootGUIElement();
        while (!root->getChildren().empty())
        {
            irr::gui::IGUIElement* panel = root->getChildren()[0];
            if (qvgui::QVGUIElement* toolkit = qvgui::asToolkitElement(panel))
                toolkit->unregisterSignals();
            panel->remove();
        }
    }
    // Elements below the root, to show that the whole layout was built.
    static int count(irr::gui::IGUIElement* element)
    {
        int n = 0;
        const auto& children = element->getChildren();
        for (irr::u32 i = 0; i < children.size(); ++i)
            n += 1 + count(children[i]);
        return n;
    }
};

void BM_LoadLayout500(benchmark::State& state)
{
    Gui gui;
    for (auto _ : state)
    {
        gui.load();
        state.PauseTiming();
        state.counters["elements"] = gui.count(gui.environment->getRootGUIElement());
        gui.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLayout500)->Unit(benchmark::kMillisecond);

void BM_Draw100Frames(benchmark::State& state)
{
    Gui gui;
    gui.load();
    state.counters["elements"] = gui.count(gui.environment->getRootGUIElement());
    for (auto _ : state)
        for (int frame = 0; frame < 100; ++frame)
            gui.draw();
}
BENCHMARK(BM_Draw100Frames)->Unit(benchmark::kMillisecond);

} // namespace
