/*
 * Builds a GLSL fragment program on first use and switches it on and off around fixed-function
 * drawing. Use compiles, links, binds the samplers and looks up the uniforms once; later calls
 * only make the program current. A failure is remembered, so it is logged once and not tried
 * again. Set works on the current program, so it has to follow a successful Use, and all calls
 * that reach OpenGL need the context to be current.
 */
#include "rendering/materials/fragment_program.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <glog/logging.h>

#include <utility>

namespace materials
{

namespace
{

// The position in this list is the texture unit: layer2 reads unit 2.
constexpr const char* kSamplers[] = {"layer0", "layer1", "layer2", "layer3"};

std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // An object without a log gives an empty string.
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
    {
        if (program)
            glGetProgramInfoLog(object, length, nullptr, text.data());
        else
            glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return text;
}

} // namespace

FragmentProgram::FragmentProgram(std::string source, std::vector<std::string> uniforms)
    : source_(std::move(source)), uniforms_(std::move(uniforms))
{
}

FragmentProgram::~FragmentProgram()
{
    // A program that was never built makes no OpenGL call here, so such an object can be destroyed
    // without a context.
    if (program_ != 0)
        glDeleteProgram(program_);
}

bool FragmentProgram::Use()
{
    if (program_ == 0 && !failed_)
    {
        const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
        const char* text = source_.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        const GLuint program = glCreateProgram();
        GLint linked = GL_FALSE;
        if (compiled == GL_TRUE)
        {
            glAttachShader(program, shader);
            glLinkProgram(program);
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
        }
        // If the shader did not compile, linking was skipped and linked is still false, so both
        // failures end here. The log has to be read before the objects are deleted.
        if (linked != GL_TRUE)
        {
            LOG(ERROR) << "A custom material's fragment program failed: "
                       << (compiled == GL_TRUE ? InfoLog(program, true) : InfoLog(shader, false));
            glDeleteProgram(program);
            failed_ = true;
        }
        else
        {
            program_ = program;
        }
        // OpenGL keeps an attached shader alive until its program is deleted, so this does not
        // harm a linked program.
        glDeleteShader(shader);
        if (program_ != 0)
        {
            // glUniform1i writes to the current program, so the program must be bound before the
            // samplers are set.
            glUseProgram(program_);
            for (GLint unit = 0; unit < 4; ++unit)
                if (const GLint location = glGetUniformLocation(program_, kSamplers[unit]); location >= 0)
                    glUniform1i(location, unit);
            // Names that are not found are stored as -1, which keeps the indices in step with
            // uniforms_.
            for (const std::string& name : uniforms_)
                locations_.push_back(glGetUniformLocation(program_, name.c_str()));
            return true;
        }
    }
    if (program_ == 0)
        return false;
    glUseProgram(program_);
    return true;
}

bool FragmentProgram::UseUnlessShaderBound()
{
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // Zero means the fixed-function stage, which this program may replace; a foreign program stays
    // bound.
    if (current != 0 && static_cast<GLuint>(current) != program_)
        return false;
    return Use();
}

void FragmentProgram::Set(size_t uniform, float x, float y, float z, float w) const
{
    // Before a successful Use the list is empty and the call does nothing. glUniform4f requires
    // the uniform to be a vec4.
    if (uniform < locations_.size() && locations_[uniform] >= 0)
        glUniform4f(locations_[uniform], x, y, z, w);
}

void FragmentProgram::UseNone()
{
    glUseProgram(0);
}

} // namespace materials
