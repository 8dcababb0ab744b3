// The X11 device's window modes that the game relies on: a borderless window over the whole
// screen instead of a display-mode switch, and the rectangle the window returns to.

#include "IrrCompileConfig.h"

#ifdef _IRR_COMPILE_WITH_X11_DEVICE_

#include "CIrrDeviceLinux.h"

#include <X11/Xatom.h>

namespace irr
{

namespace
{

// The window manager's hint record for decorations (the Motif convention most managers honour).
struct WindowManagerHints
{
	unsigned long Flags;
	unsigned long Functions;
	unsigned long Decorations;
	long InputMode;
	unsigned long State;
};
const unsigned long HintsDecorations = 2;

} // end anonymous namespace


core::rect<s32> CIrrDeviceLinux::clientRectOnScreen() const
{
	XWindowAttributes attributes;
	Window child;
	int x = 0, y = 0;
	XGetWindowAttributes(display, window, &attributes);
	XTranslateCoordinates(display, window, RootWindow(display, screennr), 0, 0, &x, &y, &child);
	return core::rect<s32>(x, y, x + attributes.width, y + attributes.height);
}


void CIrrDeviceLinux::setWindowDecorations(bool decorated)
{
	const Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
	WindowManagerHints hints = {HintsDecorations, 0, decorated ? 1ul : 0ul, 0, 0};
	XChangeProperty(display, window, hintsAtom, hintsAtom, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&hints), 5);
}


void CIrrDeviceLinux::placeWindow(const core::rect<s32>& rect)
{
	XMoveResizeWindow(display, window, rect.UpperLeftCorner.X, rect.UpperLeftCorner.Y,
		core::max_(rect.getWidth(), 1), core::max_(rect.getHeight(), 1));
	XMapRaised(display, window);
	XFlush(display);
}


void CIrrDeviceLinux::enterBorderlessFullscreen()
{
	if (!display || ExternalWindow)
		return;
	if (!Borderless)
		RestoredRect = clientRectOnScreen();
	setWindowDecorations(false);
	placeWindow(core::rect<s32>(0, 0, DisplayWidth(display, screennr), DisplayHeight(display, screennr)));
	Borderless = true;
}


void CIrrDeviceLinux::leaveBorderlessFullscreen()
{
	if (!Borderless)
		return;
	Borderless = false;
	setWindowDecorations(true);
	placeWindow(RestoredRect);
}


void CIrrDeviceLinux::setRestoredWindowRect(s32 left, s32 top, s32 right, s32 bottom)
{
	RestoredRect = core::rect<s32>(left, top, right, bottom);
	// A window that is not borderless is where it would be restored to.
	if (display && !ExternalWindow && !Borderless)
		placeWindow(RestoredRect);
}

} // end namespace irr

#endif
