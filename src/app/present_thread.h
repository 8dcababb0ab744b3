// Presenting finished frames on a thread of their own while the main thread goes on with the next frame.
//
// The driver calls these through its present hooks: the end of a frame asks the present thread for one
// present instead of presenting, and the beginning of the next frame waits until that present is done, so
// the back buffer is never drawn into while it is being presented. Only drivers that hand out an option
// record with the present-thread switch on take part; on the others (OpenGL) frames end as before.
#pragma once

#include <IVideoDriver.h>

// Starts the present thread for the driver and installs the four hooks below into it. Returns false, doing
// nothing, without a driver, when the settings ask for no detached present ("detachpresent"), or when the
// driver has no option record.
bool StartPresentThread(irr::video::IVideoDriver* driver);

// The end-frame hook: asks the present thread for one present and returns true; when the driver's
// present-thread switch is off, ends the frame itself and returns endScene's result. False without a driver.
bool RequestPresent();

// The begin-frame hook: waits, yielding the processor, while a present is pending, then begins the scene.
bool WaitPresentThenBegin(bool backBuffer, bool zBuffer, irr::video::SColor color,
                          const irr::video::SExposedVideoData& videoData,
                          irr::core::rect<irr::s32>* sourceRect);

// The present thread's body: presents each requested frame until the thread is stopped. Calls nothing of
// the driver but endScene (and isValid and the option record once, on entry).
void VD_RunThread();

// The stop hook: ends the present thread, waits for it to leave, removes the hooks from the driver and
// clears the pending mark. Nothing when the thread is not running.
void StopPresentThread();

// The present-pending hook: whether a requested present has not been made yet.
bool IsPresentPending();
