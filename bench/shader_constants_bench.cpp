// The ship material's constants set by id (each program's table of uniform locations) against the same
// constants set by name (the program's uniforms searched per call), on the OpenGL driver: run under an X
// server with GLX (Xvfb and Mesa will do). Goal: by id at most half the time.
#include "rendering/materials/material_callbacks.h"
#include "rendering/materials/post_processor_scene.h"
#include "rendering/materials/shader_loader.h"

#include "ratio_reporter.h"

#include <irrlicht.h>

#include <cstdio>
#include <string>

namespace
{

// Gives the material callback the scene manager to work with, without building a whole post
// processor.
struct ScenePostProcessor : rendering::PostProcessorScene
{
    irr::scene::ISceneManager* scene = nullptr;
    irr::scene::ISceneManager* GetSceneManager() const override { return scene; }
};

// The renderer's services, with each constant set by id turned into a set by its name.
class ByNameServices : public irr::video::IMaterialRendererServices
{
public:
    // Keeps a plain pointer without taking a reference, so the inner services must outlive this
    // wrapper.
    explicit ByNameServices(irr::video::IMaterialRendererServices* inner) : inner_(inner) {}

    // The callback passes an id; the name is fetched for it and the inner overload that takes a
    // name does the rest. The measured cost therefore includes the fetch of the name as well as
    // the search.
    bool setVertexShaderConstant(irr::u8 id, const irr::f32* floats, int count) override
    {
        return inner_->setVertexShaderConstant(inner_->getShaderConstantName(id), floats, count);
    }
    bool setPixelShaderConstant(irr::u8 id, const irr::f32* floats, int count) override
    {
        return inner_->setPixelShaderConstant(inner_->getShaderConstantName(id), floats, count);
    }
    // Ids come from the inner services unchanged, so an id means the same constant through the
    // wrapper as without it.
    irr::u8 getShaderConstantId(const irr::c8* name) override { return inner_->getShaderConstantId(name); }
    const irr::c8* getShaderConstantName(irr::u8 id) const override
    {
        return inner_->getShaderConstantName(id);
    }
    irr::video::IVideoDriver* getVideoDriver() override { return inner_->getVideoDriver(); }

    void setBasicRenderStates(const irr::video::SMaterial& m, const irr::video::SMaterial& l, bool r) override
    {
        inner_->setBasicRenderStates(m, l, r);
    }
    // The remaining overloads pass straight through: a constant the callback already sets by name
    // takes the same route in both benchmarks, apart from one more virtual call.
    bool setVertexShaderConstant(const irr::c8* n, const irr::f32* f, int c) override
    {
        return inner_->setVertexShaderConstant(n, f, c);
    }
    bool setVertexShaderConstant(const irr::c8* n, const bool* b, int c) override
    {
        return inner_->setVertexShaderConstant(n, b, c);
    }
    bool setVertexShaderConstant(const irr::c8* n, const irr::s32* i, int c) override
    {
        return inner_->setVertexShaderConstant(n, i, c);
    }
    void setVertexShaderConstant(const irr::f32* d, irr::s32 s, irr::s32 c) override
    {
        inner_->setVertexShaderConstant(d, s, c);
    }
    bool setPixelShaderConstant(const irr::c8* n, const irr::f32* f, int c) override
    {
        return inner_->setPixelShaderConstant(n, f, c);
    }
    bool setPixelShaderConstant(const irr::c8* n, const bool* b, int c) override
    {
        return inner_->setPixelShaderConstant(n, b, c);
    }
    bool setPixelShaderConstant(const irr::c8* n, const irr::s32* i, int c) override
    {
        return inner_->setPixelShaderConstant(n, i, c);
    }
    void setPixelShaderConstant(const irr::f32* d, irr::s32 s, irr::s32 c) override
    {
        inner_->setPixelShaderConstant(d, s, c);
    }

private:
    irr::video::IMaterialRendererServices* inner_;
};

// One window with the shader-model-3 ship material current and eight lights in the scene.
struct ShipMaterialScene
{
    irr::IrrlichtDevice* device = nullptr;
    // Stays null when any step of the set-up fails; the benchmarks test it and skip themselves.
    irr::video::IMaterialRendererServices* services = nullptr;
    ScenePostProcessor postProcessor;
    // Holds the reference that came with new, given back in the destructor.
    materials::ShipMaterialCB* callback = nullptr;

    ShipMaterialScene()
    {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_OPENGL;
        params.WindowSize = irr::core::dimension2du(64, 64);
        device = irr::createDeviceEx(params);
        if (device == nullptr)
            return;
        // Must come before the shader is loaded, since its path is relative to the data folder.
        device->getFileSystem()->changeWorkingDirectoryTo(QV_DATA_DIR);
        irr::video::IVideoDriver* driver = device->getVideoDriver();
        irr::scene::ISceneManager* scene = device->getSceneManager();
        postProcessor.scene = scene;
        scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -50});
        // The scene is never drawn through its manager here, so the lights are put in the list by
        // hand, at x = 0 to 7.
        for (int i = 0; i < 8; ++i)
            scene->getLightList().push_back(
                scene->addLightSceneNode(scene->getRootSceneNode(), {float(i), 10, -10}));
        callback = new materials::ShipMaterialCB(&postProcessor, 3);
        const irr::s32 type = materials::AddShaderMaterialFromFile(
            driver, device->getFileSystem(),
            {"shaders/ShipMaterialP3.hlsl", "vertexMain", "pixelMain", materials::ShaderModel::Three},
            callback, irr::video::EMT_SOLID, 0);
        // A negative type means that no material was made; services is still null at this point.
        if (type < 0)
            return;
        irr::video::SMaterial material;
        material.MaterialType = static_cast<irr::video::E_MATERIAL_TYPE>(type);
        // The frame stays open until the destructor ends it, so the benchmarks set their constants
        // within it.
        driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
        driver->setMaterial(material);
        // One draw makes the program current.
        const irr::video::S3DVertex vertices[3] = {{0, 0, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                                                   {1, 0, 0, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                                                   {0, 1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1}};
        const irr::u16 indices[3] = {0, 1, 2};
        // Irrlicht's OpenGL driver only stores the material in setMaterial and applies it at the
        // draw. Uniforms go to the program in use, so another draw with a different material after
        // this one would break the measurement.
        driver->drawIndexedTriangleList(vertices, 3, indices, 1);
        // The renderer interface and the services interface are separate base classes, hence the
        // dynamic cast; a renderer that does not offer the services gives null, and the benchmarks
        // skip.
        services = dynamic_cast<irr::video::IMaterialRendererServices*>(driver->getMaterialRenderer(type));
        // The callback is handed the material directly, so that it has seen it before the
        // benchmarks call OnSetConstants on their own.
        callback->OnSetMaterial(material);
    }
    ~ShipMaterialScene()
    {
        if (device == nullptr)
            return;
        device->getVideoDriver()->endScene();
        if (callback != nullptr)
            callback->drop();
        // Closing only asks the window to quit; one more run handles that message before the
        // device is released.
        device->closeDevice();
        device->run();
        device->drop();
    }
};

// Built on the first call, before that benchmark's timed loop, and then shared, so both benchmarks
// use the same window, program and lights.
ShipMaterialScene& Scene()
{
    static ShipMaterialScene scene;
    return scene;
}

void BM_ShipConstantsByName(benchmark::State& state)
{
    ShipMaterialScene& scene = Scene();
    if (scene.services == nullptr)
    {
        state.SkipWithError("no OpenGL window or the ship material does not compile");
        return;
    }
    // Only the services object differs from the other benchmark; callback, program and scene are
    // the same.
    ByNameServices byName(scene.services);
    for (auto _ : state)
        scene.callback->OnSetConstants(&byName, 0);
}
BENCHMARK(BM_ShipConstantsByName)->Unit(benchmark::kMicrosecond);

void BM_ShipConstantsById(benchmark::State& state)
{
    ShipMaterialScene& scene = Scene();
    if (scene.services == nullptr)
    {
        state.SkipWithError("no OpenGL window or the ship material does not compile");
        return;
    }
    // The whole callback is timed, including its work to compute the values, so the ratio
    // understates the gain on the setting of constants alone.
    for (auto _ : state)
        scene.callback->OnSetConstants(scene.services, 0);
}
BENCHMARK(BM_ShipConstantsById)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The baseline comes first, so the ratio is by id over by name: 10 us and 4 us print 0.40. If
    // a filter leaves one of the two out, no ratio line is printed.
    RatioReporter reporter(
        "BM_ShipConstantsByName", "BM_ShipConstantsById",
        "by name %.2f us, by id %.2f us per ship material's constants: ratio %.2f (goal 0.5)\n");
    return RunWithRatio(argc, argv, reporter);
}
