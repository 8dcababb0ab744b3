// The post-processing shaders' own preprocessor: blocks opened by "##ifdef NAME" (or "##ifdef !NAME") and
// closed by "##endif", with an optional "##else", are kept or blanked by the features the driver reports
// and the defines given; comments are blanked and defines with values are substituted. Text only: the
// caller compiles the result.
#pragma once

#include <irrMap.h>
#include <irrString.h>

#include <cstdint>
#include <string>
#include <vector>

namespace irr
{
namespace io
{
class IFileSystem;
}
namespace video
{
class IVideoDriver;
}
} // namespace irr

namespace rendering
{

// One conditional block of a text.
struct SDefineExp
{
    int32_t IfPos = 0;
    int32_t ElsePos = -1;
    int32_t EndIfPos = 0;
    std::string Name;
    bool Negated = false;
};

class ShaderPreprocessor
{
public:
    // files: where LoadShader reads (mounted archives too); null reads from the disk.
    ShaderPreprocessor(irr::video::IVideoDriver* driver, irr::io::IFileSystem* files);
    ~ShaderPreprocessor();

    // Defines, with an empty value, each driver feature of the table that the driver reports.
    void AddDriverFeatureDefines();
    // An empty value is only tested by "##ifdef"; a value also replaces the name in the text.
    void SetDefine(const std::string& name, const std::string& value);

    // The preprocessed text of the file, or an empty text when it cannot be read ("Shader load failed: ").
    std::string LoadShader(const std::string& fileName);
    std::string Preprocess(const std::string& text);
    // Blanks comments, turns each block's directives into "//" comments and returns the blocks in the order
    // of their "##ifdef". A text without "##ifdef" is left as it is.
    static std::vector<SDefineExp> ParseDirectives(std::string& text);

    // Ordered by name in the engine's balanced tree; values are substituted in its parent-first order.
    const irr::core::map<irr::core::stringc, irr::core::stringc>& Defines() const { return defines_; }

private:
    irr::video::IVideoDriver* driver_;
    irr::io::IFileSystem* files_;
    irr::core::map<irr::core::stringc, irr::core::stringc> defines_;
};

} // namespace rendering
