// Draws a fixed number of frames of the engine benchmark's mesh scene, the game's way in our engine
// and with drawAll in the stock one (engine_frames and engine_frames_unpatched), for counting the
// instructions of a frame: bench/engine-instructions runs both under callgrind. Instruction counts
// do not depend on the machine's load, where times do.
//
//   engine_frames [frames]   (default 10; one frame more is drawn first, as a warm-up)

#include "mesh_scene.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 10;
    if (frames < 0)
    {
        std::fprintf(stderr, "engine_frames: the number of frames must not be negative\n");
        return 2;
    }
    bench::MeshScene scene;
    for (int i = 0; i <= frames; ++i)
        bench::DrawFrameAsTheGame(scene);
    return 0;
}
