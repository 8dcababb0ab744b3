// A video driver that keeps what it is asked to draw: each draw call with a copy of its vertices and
// indices and the material set before it, in order, and each switch of the 2D material.
#pragma once

#include "support/fake_video_driver.h"

#include <string>
#include <vector>

// Snapshots the driver's state at the moment of a draw, so that a test can examine it after the
// drawing code has returned. The setters overwrite the latest material, 2D material switch and
// transforms; both draw calls hand their buffers to one private method, which copies them together
// with that state into a new entry. State must therefore be set before the draw it belongs to, and
// it carries over to later draws until it is set again. A separate list of call names keeps how
// material changes and draws interleave.
struct RecordedDraw
{
    bool twoD = false;
    std::vector<irr::video::S3DVertex> vertices;
    std::vector<irr::u16> indices;
    irr::u32 primitives = 0;
    irr::video::SMaterial material;
    // The 2D material switch at the draw, and the 2D material then.
    bool material2DOn = false;
    irr::video::SMaterial material2D;
    irr::core::matrix4 world;
};

class RecordingVideoDriver : public FakeVideoDriver
{
public:
    // A further draw may reallocate this vector, so a reference to an entry is good until the next
    // draw call.
    std::vector<RecordedDraw> draws;
    // "material", "2d on", "2d off", "draw", "draw2d", in order.
    std::vector<std::string> calls;
    irr::video::E_DRIVER_TYPE driverType = irr::video::EDT_NULL;
    irr::core::dimension2du targetSize{800, 600};
    int flushes = 0;

    void flushCommands() override { ++flushes; }

    void setMaterial(const irr::video::SMaterial& material) override
    {
        material_ = material;
        calls.push_back("material");
    }
    // The caller edits the 2D material through this reference, which adds nothing to `calls`; the
    // edit shows in the copy that the next draw takes.
    irr::video::SMaterial& getMaterial2D() override { return material2D_; }
    void enableMaterial2D(bool enable) override
    {
        material2DOn_ = enable;
        calls.push_back(enable ? "2d on" : "2d off");
    }
    void setTransform(irr::video::E_TRANSFORMATION_STATE state, const irr::core::matrix4& matrix) override
    {
        transforms_[state] = matrix;
    }
    const irr::core::matrix4& getTransform(irr::video::E_TRANSFORMATION_STATE state) const override
    {
        return transforms_[state];
    }
    irr::video::E_DRIVER_TYPE getDriverType() const override { return driverType; }
    const irr::core::dimension2du& getCurrentRenderTargetSize() const override { return targetSize; }

    void drawVertexPrimitiveList(const void* vertices, irr::u32 vertexCount, const void* indices,
                                 irr::u32 primitives, irr::video::E_VERTEX_TYPE, irr::scene::E_PRIMITIVE_TYPE,
                                 irr::video::E_INDEX_TYPE) override
    {
        Record(false, vertices, vertexCount, indices, primitives);
        calls.push_back("draw");
    }
    void draw2DVertexPrimitiveList(const void* vertices, irr::u32 vertexCount, const void* indices,
                                   irr::u32 primitives, irr::video::E_VERTEX_TYPE, irr::scene::E_PRIMITIVE_TYPE,
                                   irr::video::E_INDEX_TYPE) override
    {
        Record(true, vertices, vertexCount, indices, primitives);
        calls.push_back("draw2d");
    }

private:
    // Reads the buffers as S3DVertex and u16 whatever types were passed, because both draw methods
    // drop their type arguments.
    void Record(bool twoD, const void* vertices, irr::u32 vertexCount, const void* indices, irr::u32 primitives)
    {
        RecordedDraw draw;
        draw.twoD = twoD;
        const auto* v = static_cast<const irr::video::S3DVertex*>(vertices);
        draw.vertices.assign(v, v + vertexCount);
        const auto* i = static_cast<const irr::u16*>(indices);
        // Three indices a primitive, as in a triangle list: 2 primitives copy 6 indices.
        draw.indices.assign(i, i + primitives * 3);
        draw.primitives = primitives;
        draw.material = material_;
        draw.material2DOn = material2DOn_;
        draw.material2D = material2D_;
        draw.world = transforms_[irr::video::ETS_WORLD];
        draws.push_back(std::move(draw));
    }

    irr::video::SMaterial material_;
    irr::video::SMaterial material2D_;
    bool material2DOn_ = false;
    // matrix4 starts as identity, so a state that was not set reads back as identity.
    irr::core::matrix4 transforms_[irr::video::ETS_COUNT];
};
