// The engine's reference counting, child handling, texture lookup by name and the drawing of a scene
// of mesh nodes, built twice: against our patched engine (engine_bench) and against the engine as
// upstream has it (engine_bench_unpatched). Only operations both engines have are measured, except
// where a frame is drawn the game's way, which the stock engine can only do with drawAll;
// bench/compare-engine runs both and prints ratios.

#include "mesh_scene.h"

#include <irrlicht.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace irr;
using bench::MeshNodeCount;
using bench::MeshScene;

namespace
{

const int ChildCount = 10000;

struct Counted : IReferenceCounted
{
};

// A node that registers itself in the solid pass and draws nothing.
class BenchNode : public scene::ISceneNode
{
public:
    BenchNode(scene::ISceneNode* parent, scene::ISceneManager* manager) : ISceneNode(parent, manager) {}
    void OnRegisterSceneNode() override
    {
        if (IsVisible)
            SceneManager->registerNodeForRendering(this, scene::ESNRP_SOLID);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return Box; }

private:
    core::aabbox3df Box;
};

// A null-driver device whose root holds one parent node for the children of a benchmark.
struct Scene
{
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    scene::ISceneManager* manager = device->getSceneManager();
    scene::ISceneNode* parent = nullptr;

    Scene()
    {
        parent = new BenchNode(manager->getRootSceneNode(), manager);
        parent->drop();
    }
    ~Scene() { device->drop(); }

    std::vector<scene::ISceneNode*> addChildren()
    {
        std::vector<scene::ISceneNode*> children;
        children.reserve(ChildCount);
        for (int i = 0; i < ChildCount; ++i)
        {
            scene::ISceneNode* child = new BenchNode(parent, manager);
            child->drop();
            children.push_back(child);
        }
        return children;
    }

    void removeChildren(const std::vector<scene::ISceneNode*>& children)
    {
        for (scene::ISceneNode* child : children)
            parent->removeChild(child);
    }
};

void GrabDropPair(benchmark::State& state)
{
    Counted* object = new Counted;
    for (auto _ : state)
    {
        object->grab();
        object->drop();
        benchmark::ClobberMemory();
    }
    object->drop();
}
BENCHMARK(GrabDropPair);

void AddChildren(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        std::vector<scene::ISceneNode*> children = scene.addChildren();
        state.PauseTiming();
        scene.removeChildren(children);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ChildCount);
}
BENCHMARK(AddChildren)->Unit(benchmark::kMillisecond);

// Animation, registration in the solid pass and the (empty) drawing of every child.
void RegisterChildren(benchmark::State& state)
{
    Scene scene;
    std::vector<scene::ISceneNode*> children = scene.addChildren();
    for (auto _ : state)
        scene.manager->drawAll();
    scene.removeChildren(children);
    state.SetItemsProcessed(state.iterations() * ChildCount);
}
BENCHMARK(RegisterChildren)->Unit(benchmark::kMillisecond);

void RemoveChildren(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<scene::ISceneNode*> children = scene.addChildren();
        state.ResumeTiming();
        scene.removeChildren(children);
    }
    state.SetItemsProcessed(state.iterations() * ChildCount);
}
BENCHMARK(RemoveChildren)->Unit(benchmark::kMillisecond);

const int TextureCount = 10000;

std::string TextureName(int i)
{
    return "textures/ships/hull" + std::to_string(i) + ".png";
}

// A null-driver device with 10,000 registered textures, made before any timing (the engine as
// upstream has it sorts its texture array at every insertion).
struct TextureRegistry
{
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    video::IVideoDriver* driver = device->getVideoDriver();
    std::vector<std::string> names;

    TextureRegistry()
    {
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(1, 1));
        for (int i = 0; i < TextureCount; ++i)
        {
            names.push_back(TextureName(i));
            driver->addTexture(names.back().c_str(), image);
        }
        image->drop();
    }
    ~TextureRegistry() { device->drop(); }
};

// The same few names again and again: the recent lookups.
void GetTextureRecentHit(benchmark::State& state)
{
    TextureRegistry registry;
    const io::path names[] = {registry.names[17].c_str(), registry.names[4242].c_str(),
                              registry.names[9001].c_str()};
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(registry.driver->getTexture(names[i]));
        i = (i + 1) % 3;
    }
}
BENCHMARK(GetTextureRecentHit);

// Every name in turn: each lookup misses the recent ones and finds the texture among all.
void GetTextureRecentMiss(benchmark::State& state)
{
    TextureRegistry registry;
    std::vector<io::path> names;
    for (const std::string& name : registry.names)
        names.push_back(name.c_str());
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(registry.driver->getTexture(names[i]));
        i = (i + 7919) % names.size();
    }
}
BENCHMARK(GetTextureRecentMiss);

// The stock engine's frame: drawAll.
void DrawAllMeshScene(benchmark::State& state)
{
    MeshScene scene;
    for (auto _ : state)
        scene.manager->drawAll();
    state.SetItemsProcessed(state.iterations() * MeshNodeCount);
}
BENCHMARK(DrawAllMeshScene)->Unit(benchmark::kMillisecond);

// A frame as the game draws it (the stock engine: drawAll).
void DrawMeshSceneAsTheGame(benchmark::State& state)
{
    MeshScene scene;
    for (auto _ : state)
        bench::DrawFrameAsTheGame(scene);
    state.SetItemsProcessed(state.iterations() * MeshNodeCount);
}
BENCHMARK(DrawMeshSceneAsTheGame)->Unit(benchmark::kMillisecond);

} // namespace
