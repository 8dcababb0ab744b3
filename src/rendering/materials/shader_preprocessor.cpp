/*
 * Resolves ##ifdef, ##else and ##endif blocks in shader text and then replaces defined names with
 * their values. Defines must be set before a shader is loaded, since they are consulted while its
 * text is processed. ParseDirectives edits the text in place and returns the positions of each
 * block; Preprocess then overwrites the branches not wanted. Until that is done, every edit keeps
 * the text's length, because the stored positions would otherwise point to the wrong characters.
 * Only the final replacement of names makes the text longer.
 */
#include "rendering/materials/shader_preprocessor.h"

#include "rendering/materials/shader_loader.h"

#include <EDriverFeatures.h>
#include <IVideoDriver.h>

#include <cstdio>

namespace rendering
{

namespace
{

struct FeatureDefine
{
    const char* name;
    irr::video::E_VIDEO_DRIVER_FEATURE feature;
};

constexpr FeatureDefine kFeatureDefines[] = {
    {"EVDF_TEXTURE_NPOT", irr::video::EVDF_TEXTURE_NPOT},
    {"EVDF_FRAMEBUFFER_OBJECT", irr::video::EVDF_FRAMEBUFFER_OBJECT},
    {"EVDF_VERTEX_SHADER_1_1", irr::video::EVDF_VERTEX_SHADER_1_1},
    {"EVDF_VERTEX_SHADER_2_0", irr::video::EVDF_VERTEX_SHADER_2_0},
    {"EVDF_VERTEX_SHADER_3_0", irr::video::EVDF_VERTEX_SHADER_3_0},
    {"EVDF_PIXEL_SHADER_1_1", irr::video::EVDF_PIXEL_SHADER_1_1},
    {"EVDF_PIXEL_SHADER_1_2", irr::video::EVDF_PIXEL_SHADER_1_2},
    {"EVDF_PIXEL_SHADER_1_3", irr::video::EVDF_PIXEL_SHADER_1_3},
    {"EVDF_PIXEL_SHADER_1_4", irr::video::EVDF_PIXEL_SHADER_1_4},
    {"EVDF_PIXEL_SHADER_2_0", irr::video::EVDF_PIXEL_SHADER_2_0},
    {"EVDF_PIXEL_SHADER_3_0", irr::video::EVDF_PIXEL_SHADER_3_0},
};

constexpr const char* kIfdef = "##ifdef";
constexpr const char* kBlanks = " \t\n\r";
// The parts of a directive overwritten when a branch is removed.
constexpr std::size_t kEndifLength = 7;
// The lengths are those of "##else" and "##endif", so a directive's start plus its length minus 1
// is its last character.
constexpr std::size_t kElseLength = 6;

void Report(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}

// The range includes both ends and stops at the end of the text. Characters are overwritten and
// not erased, newlines too, so positions after the range stay valid.
void Blank(std::string& text, std::size_t from, std::size_t through)
{
    for (std::size_t i = from; i <= through && i < text.size(); ++i)
        text[i] = ' ';
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    // A non-blank character is known to exist by now, so the second search cannot fail. The result
    // runs from the first to the last such character, both included.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void BlankComments(std::string& text)
{
    // Each pass overwrites the marker it found, so searching from the start again moves forward
    // and the loop ends. The newline after a line comment is kept, so the following line stays
    // separate.
    for (std::size_t start = text.find("//"); start != std::string::npos; start = text.find("//"))
    {
        const std::size_t end = text.find('\n', start);
        Blank(text, start, end == std::string::npos ? text.size() - 1 : end - 1);
    }
    for (std::size_t start = text.find("/*"); start != std::string::npos; start = text.find("/*"))
    {
        // The closing is searched from the start of the text: one before the opening closes nothing.
        const std::size_t close = text.find("*/");
        if (close != std::string::npos && close > start)
            Blank(text, start, close + 1);
        else
            Blank(text, start, text.size() - 1);
    }
}

} // namespace

ShaderPreprocessor::ShaderPreprocessor(irr::video::IVideoDriver* driver, irr::io::IFileSystem* files)
    : driver_(driver), files_(files)
{
}

ShaderPreprocessor::~ShaderPreprocessor()
{
    defines_.clear();
}

// These names get an empty value: they count as defined in ##ifdef but are left alone when values
// are put in. Without a driver none are added.
void ShaderPreprocessor::AddDriverFeatureDefines()
{
    for (const FeatureDefine& define : kFeatureDefines)
        if (driver_ != nullptr && driver_->queryFeature(define.feature))
            defines_.set(define.name, "");
}

void ShaderPreprocessor::SetDefine(const std::string& name, const std::string& value)
{
    // Setting a name again replaces its value. An empty value still makes the name defined.
    defines_.set(name.c_str(), value.c_str());
}

std::string ShaderPreprocessor::LoadShader(const std::string& fileName)
{
    const std::optional<std::string> text = materials::ReadShaderFile(files_, fileName);
    // A file that could not be read gives an empty string, the same result as an empty file.
    return text ? Preprocess(*text) : std::string();
}

// Finds blocks in the order of their opening lines, so an outer block comes before those nested in
// it. Each directive it has matched is changed to start with "//", which hides it from later
// searches and makes any directive left in the text a GLSL comment. On an error the parse stops
// and the blocks completed so far are returned.
std::vector<SDefineExp> ShaderPreprocessor::ParseDirectives(std::string& text)
{
    std::vector<SDefineExp> blocks;
    // Text without any ##ifdef returns here unchanged, with its comments still in place.
    if (text.size() < 7 || text.find(kIfdef) == std::string::npos)
        return blocks;
    // Comments must go before the first directive is rewritten: directives inside comments are
    // then ignored, and the "//" markers written below are not blanked themselves.
    BlankComments(text);
    for (std::size_t ifPos = text.find(kIfdef); ifPos != std::string::npos; ifPos = text.find(kIfdef))
    {
        SDefineExp block;
        block.IfPos = static_cast<int32_t>(ifPos);
        text[ifPos] = '/';
        text[ifPos + 1] = '/';
        const std::size_t space = text.find(' ', ifPos);
        // The name lies between the first space after the directive and the end of that line, so
        // both must exist.
        const std::size_t lineEnd = space == std::string::npos ? std::string::npos : text.find('\n', space);
        if (lineEnd == std::string::npos)
        {
            Report("Shader preprocessor encountered invalid if statement.");
            return blocks;
        }
        block.Name = Trim(text.substr(space, lineEnd - space));
        if (!block.Name.empty() && block.Name[0] == '!')
        {
            block.Negated = true;
            // The second trim allows blanks after the mark: " ! FOO " first becomes "! FOO", then
            // the name "FOO" with Negated set.
            block.Name = Trim(block.Name.substr(1));
        }
        // Counts the inner blocks open at the current position. For ##ifdef A, ##ifdef B, ##endif,
        // ##endif it goes from 0 to 1 and back to 0, so the second ##endif closes A.
        int depth = 0;
        bool closed = false;
        for (std::size_t i = ifPos + 2; i < text.size() && !closed; ++i)
        {
            if (text[i] != '#')
                continue;
            if (i + 3 >= text.size())
            {
                Report("Shader preprocessor encountered unmatched if statement.");
                return blocks;
            }
            // A single hash is an ordinary GLSL directive such as #define and is passed over.
            if (text[i + 1] != '#')
                continue;
            const char first = text[i + 2];
            const char second = text[i + 3];
            if (first == 'i')
            {
                ++depth;
            }
            else if (first == 'e' && second == 'n')
            {
                if (depth > 0)
                {
                    --depth;
                }
                else
                {
                    text[i] = '/';
                    text[i + 1] = '/';
                    block.EndIfPos = static_cast<int32_t>(i);
                    blocks.push_back(block);
                    closed = true;
                }
            }
            else if (first == 'e' && second == 'l' && depth == 0)
            {
                // A position of -1 means that no ##else has been seen for this block.
                if (block.ElsePos != -1)
                {
                    Report("Shader preprocessor encountered duplicate else statements per if statement.");
                    return blocks;
                }
                text[i] = '/';
                text[i + 1] = '/';
                block.ElsePos = static_cast<int32_t>(i);
            }
            ++i; // the pair's second hash
        }
        if (!closed)
        {
            Report("Shader preprocessor encountered unmatched if statement.");
            return blocks;
        }
    }
    return blocks;
}

std::string ShaderPreprocessor::Preprocess(const std::string& source)
{
    std::string text = source;
    // Blocks can be handled one after another without regard to nesting: an inner block inside a
    // removed branch only puts spaces over spaces.
    for (const SDefineExp& block : ParseDirectives(text))
    {
        const bool defined = defines_.find(block.Name.c_str()) != nullptr;
        // Exactly one of the two must hold: a plain block is kept when its name is defined, a
        // negated one when it is not.
        const bool kept = defined != block.Negated;
        const std::size_t ifPos = static_cast<std::size_t>(block.IfPos);
        // An ##endif at position 40 ends at 46, the last character to overwrite.
        const std::size_t endIfLast = static_cast<std::size_t>(block.EndIfPos) + kEndifLength - 1;
        if (kept)
        {
            // The first branch stays, so only the part from ##else through ##endif goes. With no
            // ##else nothing is removed, and the rewritten directive lines remain as comments.
            if (block.ElsePos != -1)
                Blank(text, static_cast<std::size_t>(block.ElsePos), endIfLast);
        }
        else if (block.ElsePos == -1)
        {
            Blank(text, ifPos, endIfLast);
        }
        else
        {
            // The second branch stays: with ##else at 20, everything from the opening directive
            // through 25 is overwritten, and the closing line remains as a comment.
            Blank(text, ifPos, static_cast<std::size_t>(block.ElsePos) + kElseLength - 1);
        }
    }
    // This has to follow the block loop, since inserting values shifts the text and would make the
    // stored positions wrong. Names are taken in tree order, and a value already inserted is
    // searched again for the names that come later.
    for (auto it = defines_.getParentFirstIterator(); !it.atEnd(); it++)
    {
        const std::string name = it.getNode()->getKey().c_str();
        const std::string value = it.getNode()->getValue().c_str();
        if (value.empty() || name.empty())
            continue;
        // The search resumes after the inserted value, so a value that holds its own name ends.
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size()))
        {
            // The name becomes spaces and the value goes in front of them, so the text grows by
            // the value's length. With SIZE defined as 16, "x = SIZE;" becomes "x = 16    ;".
            Blank(text, at, at + name.size() - 1);
            text.insert(at, value);
        }
    }
    return text;
}

} // namespace rendering
