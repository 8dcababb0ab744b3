// The particle kit against plain engine work. 10,000 still particles of one group, updated through the
// system node (figure 60) and drawn by the quad renderer, against the same quads written into a plain
// engine mesh buffer and drawn with drawMeshBuffer, on the null driver and in an OpenGL window (an X
// display; skipped without one); goal within 1.5x. And UpdateParticleSystems over 4,096 systems of a kind
// that does no work of its own, against a plain loop over their handles; goal within 1.2x.
#include "effects/particles/key_schemas.h"
#include "effects/particles/particle_registry.h"
#include "effects/spk/irr/frame_rate.h"
#include "effects/spk/irr/irr_quad_renderer.h"
#include "effects/spk/irr/irr_system.h"
#include "effects/spk/registry.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>
#include <irrlicht.h>

#include <vector>

namespace
{

// PlainQuads indexes four vertices per particle with 16-bit indices, so this may not exceed
// 16,384; at 10,000 the highest index is 39,999.
constexpr int kParticles = 10000;
constexpr int kSystems = 4096;

// Null when the device cannot be created. Otherwise the caller owns the device and must drop it.
irr::IrrlichtDevice* OpenDevice(irr::video::E_DRIVER_TYPE type)
{
    irr::SIrrlichtCreationParameters params;
    params.DriverType = type;
    params.WindowSize = {256, 192};
    return irr::createDeviceEx(params);
}

// Lays the particles out in rows of 100, 4 units apart, in the plane z = 0. Particle 250 is in
// column 50 of row 2, at (0, -192, 0). Both sides take their places from here, so they draw the
// same grid.
SPK::Vector3D PlaceOf(int i)
{
    return {static_cast<float>(i % 100) * 4.f - 200.f, static_cast<float>(i / 100) * 4.f - 200.f, 0.f};
}

void KitQuads(benchmark::State& state, irr::video::E_DRIVER_TYPE type)
{
    irr::IrrlichtDevice* device = OpenDevice(type);
    if (device == nullptr)
    {
        // SkipWithError only marks the run as skipped; the return is what keeps the null device
        // from being used.
        state.SkipWithError("no device (an OpenGL window needs an X display)");
        return;
    }
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    scene->setActiveCamera(scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -500}, {0, 0, 0}));
    // This setting is not tied to the device or the node, so it outlives both unless it is put
    // back to 0 after the loop.
    SPK::IRR::SetFixedFrameRate(60);
    SPK::Model* model = SPK::Model::create(SPK::FLAG_ALPHA | SPK::FLAG_SIZE, SPK::FLAG_NONE, SPK::FLAG_NONE);
    // Immortal particles do not run out of lifetime, so the last iteration still draws as many
    // quads as the first.
    model->setImmortal(true);
    auto* renderer = SPK::IRR::IRRQuadRenderer::create(device);
    renderer->setTexturingMode(SPK::TEXTURE_NONE);
    renderer->setBlending(SPK::BLENDING_ADD);
    SPK::Group* group = SPK::Group::create(model, kParticles);
    group->setRenderer(renderer);
    SPK::IRR::IRRSystem* node = SPK::IRR::CreateIRRSystem(scene->getRootSceneNode(), scene, true, -1.f);
    node->addGroup(group);
    for (int i = 0; i < kParticles; ++i)
        group->addParticles(1, PlaceOf(i), SPK::Vector3D());
    // Added particles wait in the group until they are flushed. Doing it here keeps their birth
    // out of the first timed frame.
    group->flushAddedParticles();
    scene->getActiveCamera()->render();
    for (auto _ : state)
    {
        driver->beginScene(true, true, irr::video::SColor(0));
        // The scene is not drawn through drawAll, so the camera has to be rendered by hand: that
        // puts the view and projection transforms into the driver before the node draws.
        scene->getActiveCamera()->render();
        node->update(0.016f, 60.f);
        node->render();
        driver->endScene();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    // The device goes last, because the node belongs to its scene manager and the renderer was
    // created from it.
    SPK::Registry::instance().destroy(node);
    node->drop();
    SPK::IRR::SetFixedFrameRate(0);
    device->drop();
}

// The same quads by hand: each frame the particles move by their velocity, and their corners and colours
// are written into a plain mesh buffer drawn in one call.
void PlainQuads(benchmark::State& state, irr::video::E_DRIVER_TYPE type)
{
    irr::IrrlichtDevice* device = OpenDevice(type);
    if (device == nullptr)
    {
        state.SkipWithError("no device (an OpenGL window needs an X display)");
        return;
    }
    irr::scene::ISceneManager* scene = device->getSceneManager();
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::scene::ICameraSceneNode* camera =
        scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, -500}, {0, 0, 0});
    // The velocity starts at zero, yet the loop still adds it, so the cost of moving counts here
    // too. Size is half an edge: at 1 a quad is 2 units wide, and neighbours 4 units apart do not
    // overlap.
    struct Plain
    {
        irr::core::vector3df position, velocity;
        float r = 1.f, g = 1.f, b = 1.f, a = 1.f, size = 1.f;
    };
    std::vector<Plain> particles(kParticles);
    for (int i = 0; i < kParticles; ++i)
        particles[static_cast<std::size_t>(i)].position = PlaceOf(i);
    irr::scene::SMeshBuffer buffer;
    // set_used makes the elements addressable, so the loops below write them in place instead of
    // appending.
    buffer.Vertices.set_used(kParticles * 4);
    buffer.Indices.set_used(kParticles * 6);
    for (irr::u16 t = 0; t < kParticles; ++t)
    {
        // Two triangles share the diagonal from the first corner to the third: for t = 2, v is 8
        // and the indices are 8, 9, 10 and 8, 10, 11. They do not depend on positions, so they are
        // written once, outside the timed loop.
        const irr::u16 v = static_cast<irr::u16>(t * 4);
        const irr::u16 quad[6] = {v, static_cast<irr::u16>(v + 1), static_cast<irr::u16>(v + 2), v,
                                  static_cast<irr::u16>(v + 2), static_cast<irr::u16>(v + 3)};
        for (int k = 0; k < 6; ++k)
            buffer.Indices[t * 6u + static_cast<irr::u32>(k)] = quad[k];
    }
    irr::video::SMaterial material;
    // Additive blending weighted by alpha, to match the kit's BLENDING_ADD. With lighting off the
    // vertex colours are used as they are.
    material.MaterialType = irr::video::EMT_ONETEXTURE_BLEND;
    material.MaterialTypeParam = irr::video::pack_textureBlendFunc(irr::video::EBF_SRC_ALPHA, irr::video::EBF_ONE,
                                                                  irr::video::EMFN_MODULATE_1X, 3);
    material.Lighting = false;
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
    for (auto _ : state)
    {
        driver->beginScene(true, true, irr::video::SColor(0));
        camera->render();
        // The corners are written in world coordinates, so the world transform must be the
        // identity. It has to be set before the product below reads it back.
        driver->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
        // getInversePrimitive is right only for a matrix of rotation and translation, which view
        // times identity is. The inverse holds the camera's up axis in elements 4 to 6 and its
        // forward axis in 8 to 10.
        irr::core::matrix4 inverse;
        (driver->getTransform(irr::video::ETS_VIEW) * driver->getTransform(irr::video::ETS_WORLD))
            .getInversePrimitive(inverse);
        const irr::f32* m = inverse.pointer();
        const irr::core::vector3df up(m[4], m[5], m[6]);
        // Forward cross up points to the camera's left: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0). The
        // corners below therefore run upper left, upper right, lower right, lower left.
        const irr::core::vector3df side = irr::core::vector3df(m[8], m[9], m[10]).crossProduct(up);
        for (std::size_t i = 0; i < particles.size(); ++i)
        {
            Plain& p = particles[i];
            p.position += p.velocity * 0.016f;
            // SColor takes alpha first. The channels are held as 0 to 1 and truncated, so 1
            // becomes 255 and 0.5 becomes 127.
            const irr::video::SColor colour(static_cast<irr::u32>(p.a * 255.f), static_cast<irr::u32>(p.r * 255.f),
                                            static_cast<irr::u32>(p.g * 255.f), static_cast<irr::u32>(p.b * 255.f));
            const irr::core::vector3df s = side * p.size;
            const irr::core::vector3df u = up * p.size;
            irr::video::S3DVertex* v = &buffer.Vertices[static_cast<irr::u32>(i * 4)];
            v[0].Pos = p.position + s + u;
            v[1].Pos = p.position - s + u;
            v[2].Pos = p.position - s - u;
            v[3].Pos = p.position + s - u;
            for (int k = 0; k < 4; ++k)
                v[k].Color = colour;
        }
        buffer.setDirty();
        // drawMeshBuffer draws with the driver's current material, not the one stored in the
        // buffer, so it must be set first.
        driver->setMaterial(material);
        driver->drawMeshBuffer(&buffer);
        driver->endScene();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    device->drop();
}

void BM_PlainQuadsNull(benchmark::State& state)
{
    PlainQuads(state, irr::video::EDT_NULL);
}
BENCHMARK(BM_PlainQuadsNull)->Unit(benchmark::kMicrosecond);

void BM_KitQuadsNull(benchmark::State& state)
{
    KitQuads(state, irr::video::EDT_NULL);
}
BENCHMARK(BM_KitQuadsNull)->Unit(benchmark::kMicrosecond);

// A software OpenGL driver draws on its own threads: these compare wall-clock times.
void BM_PlainQuadsOpenGL(benchmark::State& state)
{
    PlainQuads(state, irr::video::EDT_OPENGL);
}
BENCHMARK(BM_PlainQuadsOpenGL)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_KitQuadsOpenGL(benchmark::State& state)
{
    KitQuads(state, irr::video::EDT_OPENGL);
}
BENCHMARK(BM_KitQuadsOpenGL)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A kind with no work of its own: its update is the base one (transform check and clock).
class EmptyKind : public particles::ParticleSystem
{
public:
    // Does nothing with the scene manager, which lets MakeSystems initialise the particle systems
    // with a null one.
    void Initialize(irr::scene::ISceneManager*) override {}
};

std::vector<uint64_t> MakeSystems()
{
    particles::InitParticleSystems(nullptr);
    // Borrows the kOilFire kind: the factory must be in place before the first
    // CreateParticleSystem call below, so that the handles lead to EmptyKind objects.
    particles::SetParticleKindFactory(particles::kOilFire,
                                      [] { return static_cast<particles::ParticleSystem*>(new EmptyKind); });
    std::vector<uint64_t> handles;
    for (int i = 0; i < kSystems; ++i)
        handles.push_back(particles::CreateParticleSystem(particles::kOilFire));
    return handles;
}

// Must follow each MakeSystems. UpdateParticleSystems takes no list of handles, so systems left
// over from an earlier run would add to its work and spoil the ratio.
void DestroySystems(const std::vector<uint64_t>& handles)
{
    for (uint64_t handle : handles)
        particles::DestroyParticleSystem(handle);
    particles::SetParticleKindFactory(particles::kOilFire, nullptr);
}

void BM_PlainLoopOverHandles(benchmark::State& state)
{
    const std::vector<uint64_t> handles = MakeSystems();
    uint32_t time = 1000;
    for (auto _ : state)
    {
        time += 16;
        // The handle is looked up again each frame, so the baseline includes that cost; a handle
        // that finds nothing is passed over.
        for (uint64_t handle : handles)
            if (particles::ParticleSystem* system = particles::FindParticleSystem(handle))
            {
                system->Update(time);
                benchmark::DoNotOptimize(system->IsAlive());
            }
    }
    state.SetItemsProcessed(state.iterations() * kSystems);
    DestroySystems(handles);
}
BENCHMARK(BM_PlainLoopOverHandles)->Unit(benchmark::kMicrosecond);

void BM_UpdateParticleSystems(benchmark::State& state)
{
    const std::vector<uint64_t> handles = MakeSystems();
    uint32_t time = 1000;
    for (auto _ : state)
    {
        time += 16;
        particles::UpdateParticleSystems(time);
    }
    state.SetItemsProcessed(state.iterations() * kSystems);
    DestroySystems(handles);
}
BENCHMARK(BM_UpdateParticleSystems)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The counts 10000 and 4096 are typed into these texts and do not follow kParticles and
    // kSystems.
    RatioReporter reporter("BM_PlainQuadsNull", "BM_KitQuadsNull",
                           "10000 particles, null driver: plain quads %.1f us, the kit %.1f us: kit / plain %.2f (goal: at most 1.5)\n");
    reporter.AddRatio("BM_PlainQuadsOpenGL", "BM_KitQuadsOpenGL",
                      "10000 particles, OpenGL: plain quads %.1f us, the kit %.1f us: kit / plain %.2f (goal: at most 1.5)\n", true);
    reporter.AddRatio("BM_PlainLoopOverHandles", "BM_UpdateParticleSystems",
                      "4096 systems: plain loop %.1f us, UpdateParticleSystems %.1f us: UpdateParticleSystems / plain %.2f (goal: at most 1.2)\n");
    return RunWithRatio(argc, argv, reporter);
}
