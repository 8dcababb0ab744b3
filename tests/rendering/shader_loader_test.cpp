// The shader loader's stage texts and its failures without a file or a programmable driver.

#include "rendering/materials/shader_loader.h"

#include "support/log_capture.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

using namespace materials;

// GLSL wants the version line ahead of any other code, so it leads; model Two gives 120 and Three
// gives 130. The closing line directive restarts the compiler's line count after the added prefix.
TEST(ShaderLoaderTest, EachStageGetsItsVersionStageAndEntryBeforeTheFileText)
{
    const std::string text = "void main() {}\n";
    EXPECT_EQ(ShaderStageSource(text, ShaderStage::Vertex, "laser_vertex", ShaderModel::Two),
              "#version 120\n#define VERTEX_STAGE\n#define ENTRY_laser_vertex\n#line 1\n" + text);
    EXPECT_EQ(ShaderStageSource(text, ShaderStage::Pixel, "laser_bulge_fragment", ShaderModel::Three),
              "#version 130\n#define PIXEL_STAGE\n#define ENTRY_laser_bulge_fragment\n#line 1\n" + text);
}

// The first call fails on the file, which is logged once. The second is handed its text directly,
// so there the null driver's lack of shader support is what gives -1.
TEST(ShaderLoaderTest, AMissingFileOrADriverWithoutShadersMakesNoMaterial)
{
    NullDevice null;
    const ShaderProgramSpec missing{"shaders/Missing.hlsl", "vertexMain", "pixelMain", ShaderModel::Two};
    LogCapture log;
    EXPECT_EQ(AddShaderMaterialFromFile(null.driver(), null.device->getFileSystem(), missing, nullptr, 0, 0),
              -1);
    EXPECT_EQ(log.Containing("Shader load failed: shaders/Missing.hlsl").size(), 1u);
    EXPECT_EQ(AddShaderMaterial(null.driver(), "void main() {}", missing, nullptr, 0, 0), -1);
}
