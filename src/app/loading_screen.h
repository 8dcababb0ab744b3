// The loading screen the start-up draws while it builds the game, and the texture regeneration while it
// converts: the layout UI/XML/loading_screen.xml (a caption and a bar) drawn through the GUI environment's
// loading-time drawing, its bar filled by the progress.
#pragma once

namespace irr::video
{
class IVideoDriver;
}
namespace qvgui
{
class QVGUIEnvironment;
}

inline constexpr const char* kLoadingScreenLayout = "UI/XML/loading_screen.xml";

// Builds the layout under the environment's root (once; false when it cannot be read), sets the bar to the
// progress (0 to 1) and draws every element once, between the caller's beginScene and endScene.
bool DrawLoadingFrame(qvgui::QVGUIEnvironment& environment, float progress);

// One whole frame of the client's loading screen (begin, the loading frame, end); nothing before the engine
// device and its GUI exist.
void DrawLoadingScreen(float progress);

// Takes the layout away once loading is over.
void RemoveLoadingScreen(qvgui::QVGUIEnvironment& environment);
