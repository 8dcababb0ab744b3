// The Direct3D 9 driver's shader materials: assembly programs through D3DX's assembler, materials
// refused without the assembler or the compiler, and the normal-map and parallax materials with
// vertices they cannot take.
#include "direct3d9_test_device.h"

#include <D3DXEntryPoints.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qv::d3d9_tests
{
namespace
{

using irr::video::D3DX;
using irr::video::D3DXEntryPoints;
using irr::video::SColor;

// Builds shader materials from source text and checks either the pixels they draw or the way they
// are refused. The D3DX entry points sit in shared state that the tests may change, so the fixture
// copies them before each test and puts them back afterwards. To act out a missing assembler or
// compiler, a test sets the entry point to null and clears the matching reported flag. Drawing
// goes through one helper that fills the screen and leaves the scene open, so pixels are read
// before endScene.
const char* const PassThroughVertexAssembly = "vs_1_1\n"
                                              "dcl_position v0\n"
                                              "mov oPos, v0\n";
// Copies constant register 0 to the output, so the pixel on screen is exactly what the callback
// put there.
const char* const ConstantColourPixelAssembly = "ps_2_0\n"
                                                "mov oC0, c0\n";
const char* const PixelOnlyHlsl = "float4 main() : COLOR0 { return float4(1, 0, 0, 1); }\n";

//! A colour no material of these tests draws.
const SColor Background(255, 32, 64, 128);

// Compared as the start of a log line, so the driver may append further text.
const char* const AssemblerMissing = "Could not load shader function D3DXAssembleShader from dll, shaders disabled";
const char* const CompilerMissing = "Could not load shader function D3DXCompileShader from dll, shaders disabled";

//! Sets pixel-shader register 0 before each draw.
class RegisterColour : public irr::video::IShaderConstantSetCallBack
{
public:
    void OnSetConstants(irr::video::IMaterialRendererServices* services, irr::s32) override
    {
        const irr::f32 green[4] = {0, 1, 0, 1};
        // This overload addresses registers directly: start at register 0 and write one register,
        // which is four floats.
        services->setPixelShaderConstant(green, 0, 1);
        ++calls;
    }
    int calls = 0;
};

class ShaderPrograms : public EngineDeviceTest
{
protected:
    void SetUp() override
    {
        EngineDeviceTest::SetUp();
        // Runs even if the base SetUp failed, because TearDown is called in that case too and must
        // have something valid to restore.
        saved_ = D3DX();
    }
    void TearDown() override
    {
        // Without this, an entry point set to null by one test would make later tests in the same
        // process fail.
        D3DX() = saved_;
        EngineDeviceTest::TearDown();
    }

    irr::video::IGPUProgrammingServices* programs() { return driver_->getGPUProgrammingServices(); }

    //! Clears the screen to Background and draws a white triangle over all of it with the material
    //! type, its vertices of the given type.
    void drawScreenWith(irr::s32 type, irr::video::E_VERTEX_TYPE vertexType)
    {
        // The scene is still open on return. Callers read their pixel first and then call endScene
        // themselves, before the next draw begins a new scene. A failed ASSERT leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(driver_->beginScene(true, true, Background));
        driver_->setTransform(irr::video::ETS_WORLD, irr::core::IdentityMatrix);
        driver_->setTransform(irr::video::ETS_VIEW, irr::core::IdentityMatrix);
        driver_->setTransform(irr::video::ETS_PROJECTION, irr::core::IdentityMatrix);
        irr::video::SMaterial material;
        // The number may be a built-in type or one returned when a material was added.
        material.MaterialType = irr::video::E_MATERIAL_TYPE(type);
        material.Lighting = false;
        driver_->setMaterial(material);
        const SColor white(255, 255, 255, 255);
        const irr::u16 indices[] = {0, 1, 2};
        // The array's element type has to match the vertex type passed along, as the driver steps
        // through the memory by it. Any type other than EVT_TANGENTS is drawn as standard
        // vertices.
        if (vertexType == irr::video::EVT_TANGENTS)
        {
            // Texture coordinates reach past 1 just as the positions do: u = (x + 1) / 2 and v =
            // (1 - y) / 2. For x = 3 that gives u = 2 and for y = 3 it gives v = -1, so the
            // visible part spans exactly 0 to 1.
            const irr::video::S3DVertexTangents vertices[] = {{-1, -1, 0.5f, 0, 0, -1, white, 0, 1},
                                                              {-1, 3, 0.5f, 0, 0, -1, white, 0, -1},
                                                              {3, -1, 0.5f, 0, 0, -1, white, 2, 1}};
            driver_->drawVertexPrimitiveList(vertices, 3, indices, 1, vertexType, irr::scene::EPT_TRIANGLES,
                                             irr::video::EIT_16BIT);
        }
        else
        {
            const irr::video::S3DVertex vertices[] = {{-1, -1, 0.5f, 0, 0, -1, white, 0, 1},
                                                      {-1, 3, 0.5f, 0, 0, -1, white, 0, -1},
                                                      {3, -1, 0.5f, 0, 0, -1, white, 2, 1}};
            driver_->drawVertexPrimitiveList(vertices, 3, indices, 1, irr::video::EVT_STANDARD,
                                             irr::scene::EPT_TRIANGLES, irr::video::EIT_16BIT);
        }
    }
    int linesStartingWith(const std::string& start) const
    {
        // rfind with position 0 can only match at the very start, so a line with the text further
        // in is not counted.
        return int(std::count_if(log_.lines.begin(), log_.lines.end(),
                                 [&](const LogLine& line) { return line.text.rfind(start, 0) == 0; }));
    }

    D3DXEntryPoints saved_ = {};
};

TEST_F(ShaderPrograms, AnAssemblyMaterialDrawsWithTheConstantItsCallbackSets)
{
    // Stops here if there is no assembler, since the material could not be built and later
    // failures would hide the cause.
    ASSERT_NE(D3DX().assembleShader, nullptr) << "D3DX has no assembler";
    auto* callback = new RegisterColour();
    const irr::s32 type = programs()->addShaderMaterial(PassThroughVertexAssembly, ConstantColourPixelAssembly,
                                                        callback, irr::video::EMT_SOLID, 0);
    callback->drop();
    ASSERT_GE(type, 0) << (log_.lines.empty() ? "" : log_.lines.back().text);

    drawScreenWith(type, irr::video::EVT_STANDARD);
    // The count is a lower bound, as the test does not depend on how often the driver asks for
    // constants per draw.
    EXPECT_GE(callback->calls, 1);
    irr::f32 constant[4] = {};
    // Reads register 0 back from the device, which tells a constant that never arrived from a
    // program that did not use it.
    ASSERT_EQ(DeviceOf(driver_)->GetPixelShaderConstantF(0, constant, 1), D3D_OK);
    EXPECT_EQ(constant[0], 0.f);
    EXPECT_EQ(constant[1], 1.f);
    EXPECT_EQ(constant[2], 0.f);
    EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 10, 10), 0xff00ff00u);
    driver_->endScene();
}

TEST_F(ShaderPrograms, WithoutTheAssemblerAssemblyMaterialsAreRefusedAndThatIsLoggedOnce)
{
    D3DX().assembleShader = nullptr;
    // The report is made once per flag, not once per test. If the flag were left set by earlier
    // code, the count of 1 at the end would come out as 0.
    D3DX().assemblerMissingReported = false;
    struct Case
    {
        const char* vertex;
        const char* pixel;
        const char* failure;
    };
    // A pixel program alone: there is no code to create the shader from.
    for (const Case& c : {Case{nullptr, ConstantColourPixelAssembly, "Could not create pixel shader."},
                          Case{PassThroughVertexAssembly, nullptr, "Could not create vertex shader."},
                          Case{PassThroughVertexAssembly, ConstantColourPixelAssembly,
                               "Could not create vertex shader."}})
    {
        SCOPED_TRACE(c.failure);
        // Two cases share the vertex shader message, so each pass compares with the count before
        // it. The log is not emptied between passes, because the final check counts over all
        // three.
        const int failures = linesStartingWith(c.failure);
        EXPECT_EQ(programs()->addShaderMaterial(c.vertex, c.pixel, nullptr, irr::video::EMT_SOLID, 0), -1);
        EXPECT_EQ(linesStartingWith(c.failure), failures + 1);
    }
    EXPECT_EQ(linesStartingWith(AssemblerMissing), 1);
}

TEST_F(ShaderPrograms, WithoutTheCompilerHlslMaterialsAreRefusedAndThatIsLoggedOnce)
{
    D3DX().compileShader = nullptr;
    D3DX().compilerMissingReported = false;
    // Two attempts are needed to show that the second is refused as well but adds no second
    // report.
    for (int material = 0; material < 2; ++material)
        EXPECT_EQ(programs()->addHighLevelShaderMaterial(nullptr, "main", irr::video::EVST_VS_2_0, PixelOnlyHlsl,
                                                         "main", irr::video::EPST_PS_2_0, nullptr,
                                                         irr::video::EMT_SOLID, 0),
                  -1);
    EXPECT_EQ(linesStartingWith(CompilerMissing), 1);
    // The missing compiler must not be blamed on the assembler, whose entry point was left alone.
    EXPECT_EQ(linesStartingWith(AssemblerMissing), 0);
}

TEST_F(ShaderPrograms, NormalMapAndParallaxMaterialsDrawNothingWithoutTangentVertices)
{
    struct Case
    {
        irr::video::E_MATERIAL_TYPE type;
        const char* error;
    };
    for (const Case& c :
         {Case{irr::video::EMT_NORMAL_MAP_SOLID, "Error: Normal map renderer only supports vertices of type EVT_TANGENTS"},
          Case{irr::video::EMT_PARALLAX_MAP_SOLID,
               "Error: Parallax map renderer only supports vertices of type EVT_TANGENTS"}})
    {
        SCOPED_TRACE(c.type);
        log_.lines.clear();
        // The renderer rejects standard vertices at draw time, so the pixel must still hold the
        // clear colour.
        drawScreenWith(c.type, irr::video::EVT_STANDARD);
        EXPECT_TRUE(log_.has(c.error));
        EXPECT_EQ(BackBufferPixel(DeviceOf(driver_), 10, 10), Background.color);
        driver_->endScene();

        // Tangent vertices are drawn.
        log_.lines.clear();
        drawScreenWith(c.type, irr::video::EVT_TANGENTS);
        EXPECT_FALSE(log_.has(c.error));
        // Only a difference from the background is required, so the test does not fix the exact
        // shade these materials produce.
        EXPECT_NE(BackBufferPixel(DeviceOf(driver_), 10, 10), Background.color);
        driver_->endScene();
    }
}

} // namespace
} // namespace qv::d3d9_tests
