// The one way shader materials are made: a shader file holds both stages in GLSL; each stage is compiled
// from the file's text behind "#version", the stage's define (VERTEX_STAGE or PIXEL_STAGE) and
// "#define ENTRY_<entry point>", so that one file serves several entry points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace irr
{
namespace io
{
class IFileSystem;
}
namespace video
{
class IShaderConstantSetCallBack;
class IVideoDriver;
} // namespace video
} // namespace irr

namespace materials
{

enum class ShaderStage
{
    Vertex,
    Pixel,
};

// The shader model a program is written for: 3 needs GLSL 1.30, 2 is GLSL 1.20.
enum class ShaderModel
{
    Two,
    Three,
};

struct ShaderProgramSpec
{
    const char* file;
    const char* vertexEntry;
    const char* pixelEntry;
    ShaderModel model;
};

// The text the compiler gets for one stage of a file.
std::string ShaderStageSource(const std::string& text, ShaderStage stage, const std::string& entry,
                              ShaderModel model);

// A file's text through the engine's file system (mounted archives too), or from the disk without one;
// none when it cannot be read in full (logged).
std::optional<std::string> ReadShaderFile(irr::io::IFileSystem* files, const std::string& path);

// Compiles a material from a text holding both stages; the engine type, or -1 when the driver has no
// programmable pipeline or the text does not compile (the engine logs the compiler's messages).
int32_t AddShaderMaterial(irr::video::IVideoDriver* driver, const std::string& text,
                          const ShaderProgramSpec& spec, irr::video::IShaderConstantSetCallBack* callback,
                          int32_t baseMaterial, int32_t userData);

// Reads spec.file and compiles it; -1 when the file cannot be read or does not compile.
int32_t AddShaderMaterialFromFile(irr::video::IVideoDriver* driver, irr::io::IFileSystem* files,
                                  const ShaderProgramSpec& spec,
                                  irr::video::IShaderConstantSetCallBack* callback, int32_t baseMaterial,
                                  int32_t userData);

} // namespace materials
