// The tutorial's neighbours: its occurrences from the server messages, the sell message and the options
// window's reset, the camera, the sound and the interface's pictures.
#pragma once

void InstallTutorialHooks();
