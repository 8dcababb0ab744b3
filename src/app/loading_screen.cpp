/*
 * Draws the loading layout as complete frames outside the main loop. DrawLoadingScreen opens and
 * closes the scene around DrawLoadingFrame, which keeps no state of its own: it looks in the GUI
 * tree for the bar and loads the layout when the bar is absent. Once RemoveLoadingScreen has taken
 * the elements out, another frame would therefore build them again.
 */
#include "app/loading_screen.h"

#include "app/manager_table.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/widgets/values/qvgui_progress_bar.h"
#include "rendering/cursor.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cstring>

namespace
{

constexpr const char* kNames[] = {"loadingCaption", "loadingBar"};
// Anything above the loading-time drawing's threshold draws the elements of the pass.
constexpr float kLeastDrawingProgress = 0.02f;

// Searches depth first and returns the first match, or null. The starting element itself is not
// compared, and a child that is no QVGUIElement cannot match but is still searched below.
irr::gui::IGUIElement* FindNamed(irr::gui::IGUIElement* element, const char* name)
{
    const auto& children = element->getChildren();
    for (irr::u32 i = 0; i < children.size(); ++i)
    {
        irr::gui::IGUIElement* child = children[i];
        if (const auto* named = dynamic_cast<qvgui::QVGUIElement*>(child);
            named != nullptr && std::strcmp(named->getIdName().c_str(), name) == 0)
            return child;
        if (irr::gui::IGUIElement* found = FindNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

bool DrawLoadingFrame(qvgui::QVGUIEnvironment& environment, float progress)
{
    irr::gui::IGUIElement* root = environment.getRootGUIElement();
    irr::gui::IGUIElement* bar = FindNamed(root, kNames[1]);
    if (bar == nullptr)
    {
        if (!environment.loadGUI(kLoadingScreenLayout))
            return false;
        bar = FindNamed(root, kNames[1]);
    }
    // The cast gives null for a missing bar or one of another type; the frame is then drawn
    // without setting the progress.
    if (auto* progressBar = dynamic_cast<qvgui::QVGUIProgressBar*>(bar))
        progressBar->setProgress(progress);
    // Each frame is cleared, so each starts a new loading pass in which every element is drawn once.
    environment.drawAllWhileLoading(0.0f);
    environment.drawAllWhileLoading(std::max(progress, kLeastDrawingProgress));
    return true;
}

void DrawLoadingScreen(float progress)
{
    irr::IrrlichtDevice* device = GetIrrlichtDevice();
    qvgui::QVGUIEnvironment* environment = GetGUIEnvironment();
    if (device == nullptr || environment == nullptr || device->getVideoDriver() == nullptr)
        return;
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    driver->beginScene(true, true, irr::video::SColor(255, 8, 10, 16));
    DrawLoadingFrame(*environment, progress);
    // Drawn after the GUI so that the cursor lies on top of it.
    rendering::DrawCursor(driver);
    driver->endScene();
}

void RemoveLoadingScreen(qvgui::QVGUIEnvironment& environment)
{
    // Each name is looked up afresh from the root, so no pointer is kept across a removal that may
    // have taken a nested element along.
    for (const char* name : kNames)
        if (irr::gui::IGUIElement* element = FindNamed(environment.getRootGUIElement(), name))
            element->remove();
}
