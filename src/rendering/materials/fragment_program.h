// A fragment program of our own behind the OpenGL driver's fixed-function vertex stage: the custom
// renderers compute their texture-stage arithmetic in it, reading the lit colours and the texture
// coordinates that the driver's vertex stage already gives.
#pragma once

#include <string>
#include <vector>

namespace materials
{

class FragmentProgram
{
public:
    // The GLSL text of the program; its samplers layer0 to layer3 read the material's texture layers
    // 0 to 3; the uniforms named are looked up once, after linking, and set by their index in the list.
    // Nothing is compiled before the first Use, so a renderer can be made without a context.
    explicit FragmentProgram(std::string source, std::vector<std::string> uniforms = {});
    ~FragmentProgram();

    FragmentProgram(const FragmentProgram&) = delete;
    FragmentProgram& operator=(const FragmentProgram&) = delete;

    // Makes the program current, compiling it the first time; false (and one error logged) when it does
    // not compile or link, and the fixed-function stage draws instead.
    bool Use();
    // Use, unless another program is current: a shader material has bound its own and calls this renderer
    // as its base, for the fixed states only. Whether this program is current.
    bool UseUnlessShaderBound();
    // Sets a uniform of the program, which must be current.
    void Set(size_t uniform, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f) const;
    // Back to the fixed-function fragment stage.
    static void UseNone();

private:
    std::string source_;
    std::vector<std::string> uniforms_;
    std::vector<int> locations_;
    unsigned program_ = 0;
    bool failed_ = false;
};

} // namespace materials
