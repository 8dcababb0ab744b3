// Draws a fixed number of frames of the engine benchmark's mesh scene, for counting the
// instructions of a frame: bench/engine-instructions runs them under callgrind. Instruction counts
// do not depend on the machine's load, where times do. Our engine (engine_frames) draws the game's
// way, or with its own drawAll when asked; the stock one (engine_frames_unpatched) always with
// drawAll.
//
//   engine_frames [--draw-all] [frames]   (default 10; one frame more is drawn first, as a warm-up)

#include "mesh_scene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    bool drawAll = false;
    int frames = 10;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--draw-all") == 0)
            drawAll = true;
        else
        {
            char* end = nullptr;
            frames = int(std::strtol(argv[i], &end, 10));
            if (*end || end == argv[i] || frames < 0)
            {
                std::fprintf(stderr, "engine_frames: usage: engine_frames [--draw-all] [frames >= 0]\n");
                return 2;
            }
        }
    }
    bench::MeshScene scene;
    for (int i = 0; i <= frames; ++i)
    {
        if (drawAll)
            scene.manager->drawAll();
        else
            bench::DrawFrameAsTheGame(scene);
    }
    return 0;
}
