// A null-driver scene for the scene-node tests: material types that the driver reports as solid
// or transparent, meshes whose buffers draw known numbers of triangles, the triangles a call
// draws, and hooks that record profile markers and perspective switches.
#pragma once

#include "support/held.h"
#include "support/null_device.h"

#include <EngineHooks.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <initializer_list>
#include <string>

// Answers only whether its material type is transparent.
class StubRenderer : public irr::video::IMaterialRenderer
{
public:
    explicit StubRenderer(bool transparent) : Transparent(transparent) {}
    bool isTransparent() const override { return Transparent; }

private:
    bool Transparent;
};

// The hooks' calls as text: "label+" and "label-" for markers, "p1" and "p0" for the perspective.
inline std::string NarrowMarkers, WideMarkers, PerspectiveCalls;
inline bool ProfilingOn = false;

struct MeshSceneTest : testing::Test
{
    NullDevice null;
    irr::scene::ISceneManager* scene = null.scene();
    irr::video::IVideoDriver* driver = null.driver();
    irr::video::E_MATERIAL_TYPE Solid = irr::video::EMT_SOLID;
    irr::video::E_MATERIAL_TYPE Transparent;

    MeshSceneTest()
    {
        // The null driver has no renderers of its own: type 0 becomes solid, the next transparent.
        AddRenderer(false);
        Transparent = irr::video::E_MATERIAL_TYPE(AddRenderer(true));

        NarrowMarkers.clear();
        WideMarkers.clear();
        PerspectiveCalls.clear();
        ProfilingOn = false;
        irr::hooks::setProfileMarkerHooks(
            [](const char* label, const bool& start)
            { NarrowMarkers += std::string(label) + (start ? "+" : "-"); },
            [](const wchar_t* label, const bool& start)
            { WideMarkers += std::string(label, label + std::wcslen(label)) + (start ? "+" : "-"); });
        irr::hooks::setProfileEnabledHook([] { return ProfilingOn; });
        irr::hooks::setPerspectiveHook([](bool on) { PerspectiveCalls += on ? "p1" : "p0"; });
    }
    irr::s32 AddRenderer(bool transparent) const
    {
        Held<StubRenderer> renderer(new StubRenderer(transparent));
        return driver->addMaterialRenderer(renderer.get());
    }
    ~MeshSceneTest() override
    {
        irr::hooks::setProfileMarkerHooks(nullptr, nullptr);
        irr::hooks::setProfileEnabledHook(nullptr);
        irr::hooks::setPerspectiveHook(nullptr);
    }

    // One buffer per entry: that many triangles (powers of two tell the buffers apart in a sum),
    // drawn with that material type, inside the box (-1, -1, -1) to (1, 1, 1) moved by offset.
    struct BufferShape
    {
        irr::u32 Triangles;
        irr::video::E_MATERIAL_TYPE Type;
    };
    static Held<irr::scene::SMesh> MakeMesh(std::initializer_list<BufferShape> buffers,
                                            const wchar_t* name = L"",
                                            const irr::core::vector3df& offset = {})
    {
        Held<irr::scene::SMesh> mesh(new irr::scene::SMesh);
        for (const BufferShape& shape : buffers)
        {
            irr::scene::SMeshBuffer* buffer = new irr::scene::SMeshBuffer;
            for (irr::u32 i = 0; i < 3 * shape.Triangles; ++i)
            {
                const irr::f32 corner = (i % 2) ? 1.f : -1.f;
                buffer->Vertices.push_back(irr::video::S3DVertex(
                    offset + irr::core::vector3df(corner, -corner, corner), irr::core::vector3df(0, 0, 1),
                    irr::video::SColor(255, 255, 255, 255), irr::core::vector2df(0, 0)));
                buffer->Indices.push_back(irr::u16(i));
            }
            buffer->Material.MaterialType = shape.Type;
            buffer->recalculateBoundingBox();
            mesh->addMeshBuffer(buffer);
            buffer->drop();
        }
        mesh->recalculateBoundingBox();
        mesh->Name = name;
        return mesh;
    }

    // The triangles drawn by the call, counted by the null driver over one frame.
    irr::u32 TrianglesDrawn(const std::function<void()>& draw) const
    {
        driver->beginScene(false, false);
        draw();
        driver->endScene();
        return driver->getPrimitiveCountDrawn(0);
    }

    // A camera at the origin looking along +Z, active and with its frustum up to date.
    irr::scene::ICameraSceneNode* AddCamera() const
    {
        irr::scene::ICameraSceneNode* camera =
            scene->addCameraSceneNode(scene->getRootSceneNode(), {0, 0, 0}, {0, 0, 100});
        camera->updateAbsolutePosition();
        camera->render();
        return camera;
    }
};

// A skinned mesh of one triangle whose first vertex a joint moves along X by the frame number.
inline Held<irr::scene::ISkinnedMesh> SlidingTriangle(irr::scene::ISceneManager* scene)
{
    Held<irr::scene::ISkinnedMesh> mesh(scene->createSkinnedMesh());
    irr::scene::SSkinMeshBuffer* buffer = mesh->addMeshBuffer();
    for (irr::u16 i = 0; i < 3; ++i)
    {
        buffer->Vertices_Standard.push_back(
            irr::video::S3DVertex(irr::core::vector3df(0, irr::f32(i), 0), irr::core::vector3df(0, 0, 1),
                                  irr::video::SColor(255, 255, 255, 255), irr::core::vector2df(0, 0)));
        buffer->Indices.push_back(i);
    }
    irr::scene::ISkinnedMesh::SJoint* joint = mesh->addJoint();
    irr::scene::ISkinnedMesh::SWeight* weight = mesh->addWeight(joint);
    weight->buffer_id = 0;
    weight->vertex_id = 0;
    weight->strength = 1.f;
    for (irr::f32 frame : {0.f, 9.f})
    {
        irr::scene::ISkinnedMesh::SPositionKey* key = mesh->addPositionKey(joint);
        key->frame = frame;
        key->position.set(frame, 0, 0);
    }
    mesh->finalize();
    return mesh;
}
