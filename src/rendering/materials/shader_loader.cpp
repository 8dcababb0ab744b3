/*
 * Turns one shader file into an engine material type. The text is read whole, then wrapped twice,
 * once for each stage, with defines that select the stage and its entry point. Both results go to
 * the driver's GPU services in a single call together with the callback. Failures come back as a
 * negative type or an empty optional, so callers must test the result before using it.
 */
#include "rendering/materials/shader_loader.h"

#include <IFileSystem.h>
#include <IGPUProgrammingServices.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <glog/logging.h>

#include <fstream>
#include <iterator>

namespace materials
{

std::string ShaderStageSource(const std::string& text, ShaderStage stage, const std::string& entry,
                              ShaderModel model)
{
    // GLSL wants the version directive ahead of everything but comments and blanks, so it leads
    // the text and the file itself must not carry one.
    std::string source = model == ShaderModel::Three ? "#version 130\n" : "#version 120\n";
    source += stage == ShaderStage::Vertex ? "#define VERTEX_STAGE\n" : "#define PIXEL_STAGE\n";
    // With the entry name "Glow" this line reads "#define ENTRY_Glow", which the file can test to
    // pick the matching main.
    source += "#define ENTRY_" + entry + "\n";
    // The compiler's line numbers are the file's.
    source += "#line 1\n";
    source += text;
    return source;
}

std::optional<std::string> ReadShaderFile(irr::io::IFileSystem* files, const std::string& path)
{
    if (files == nullptr)
    {
        // Binary mode keeps the bytes as they are, without newline translation on platforms that
        // do it.
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            LOG(ERROR) << "Shader load failed: " << path;
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    irr::io::IReadFile* file = files->createAndOpenFile(path.c_str());
    if (file == nullptr)
    {
        LOG(ERROR) << "Shader load failed: " << path;
        return std::nullopt;
    }
    // The buffer gets the file's full size up front and the read fills it in place. An empty file
    // skips the read and gives an empty string, which is a success and differs from nullopt.
    std::string text(static_cast<std::size_t>(file->getSize()), '\0');
    const irr::s32 read = text.empty() ? 0 : file->read(text.data(), static_cast<irr::u32>(text.size()));
    // The file is released before the length check, so the failure return below does not leak it.
    // A short read counts as a failure, as half a shader would only give confusing compile errors.
    file->drop();
    if (read != static_cast<irr::s32>(text.size()))
    {
        LOG(ERROR) << "Shader load failed: " << path;
        return std::nullopt;
    }
    return text;
}

int32_t AddShaderMaterial(irr::video::IVideoDriver* driver, const std::string& text,
                          const ShaderProgramSpec& spec, irr::video::IShaderConstantSetCallBack* callback,
                          int32_t baseMaterial, int32_t userData)
{
    irr::video::IGPUProgrammingServices* gpu =
        driver != nullptr ? driver->getGPUProgrammingServices() : nullptr;
    // A missing driver or programmable pipeline returns -1 with no log entry here, unlike a
    // compile failure.
    if (gpu == nullptr)
        return -1;
    const std::string vertex = ShaderStageSource(text, ShaderStage::Vertex, spec.vertexEntry, spec.model);
    const std::string pixel = ShaderStageSource(text, ShaderStage::Pixel, spec.pixelEntry, spec.model);
    // The model picks the profile of both stages here and the GLSL version inside
    // ShaderStageSource, so the two always agree.
    const bool three = spec.model == ShaderModel::Three;
    // GLSL has one entry point, main: the defines choose what main is.
    const irr::s32 type = gpu->addHighLevelShaderMaterial(
        vertex.c_str(), "main", three ? irr::video::EVST_VS_3_0 : irr::video::EVST_VS_2_0, pixel.c_str(),
        "main", three ? irr::video::EPST_PS_3_0 : irr::video::EPST_PS_2_0, callback,
        static_cast<irr::video::E_MATERIAL_TYPE>(baseMaterial), userData);
    if (type < 0)
        LOG(ERROR) << "Shader material failed to compile: " << spec.file << " (" << spec.vertexEntry << ", "
                   << spec.pixelEntry << ")";
    return type;
}

int32_t AddShaderMaterialFromFile(irr::video::IVideoDriver* driver, irr::io::IFileSystem* files,
                                  const ShaderProgramSpec& spec,
                                  irr::video::IShaderConstantSetCallBack* callback, int32_t baseMaterial,
                                  int32_t userData)
{
    // A null file system is allowed and makes the reader open the path on disk. The reader has
    // already logged any failure, so nothing is logged again here.
    const std::optional<std::string> text = ReadShaderFile(files, spec.file);
    if (!text)
        return -1;
    return AddShaderMaterial(driver, *text, spec, callback, baseMaterial, userData);
}

} // namespace materials
