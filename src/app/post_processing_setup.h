// The game set-up's post processor: made above the graphics level LOW, its chain built one step per
// loading-screen frame, rebuilt when saved device options change the graphics configuration, and the
// hooks through which the frame, the visages and the messages reach it.
#pragma once

struct ClientParts;

// Makes the post processor when the graphics level is above LOW and builds its chain one step per
// loading-screen frame (the bar from `from` to `to`), then clears its targets.
void CreatePostProcessor(ClientParts& parts, float from, float to);
// Clears and deletes the post processor; a new one is made and built at once when the level allows.
void ReloadPostProcessing(bool wait);
void DestroyPostProcessor(ClientParts& parts);
void InstallPostProcessingHooks();
