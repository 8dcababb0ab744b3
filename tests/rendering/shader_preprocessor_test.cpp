// The shader preprocessor on texts: blocks kept or blanked by the defines, comments blanked, defines
// substituted, directive errors reported on the standard error stream.

#include "rendering/materials/shader_preprocessor.h"

#include "support/log_capture.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <string>

using rendering::SDefineExp;
using rendering::ShaderPreprocessor;

namespace
{

// One text run through Preprocessed. A null define means none is set, and the first field is
// printed when the case fails.
struct TextCase
{
    const char* what;
    const char* define;
    std::string text;
    std::string expected;
};

// Blanks in place of a text (line feeds included).
std::string Blanks(const std::string& text)
{
    // One space for each character, so a blanked stretch keeps its length but loses its line
    // breaks: the 19 characters of a small block become 19 spaces on one line.
    return std::string(text.size(), ' ');
}

// Preprocessing a text needs neither driver nor file system, so both are null. A define with an
// empty value still counts as defined.
std::string Preprocessed(const std::string& text, const char* define)
{
    ShaderPreprocessor preprocessor(nullptr, nullptr);
    if (define != nullptr)
        preprocessor.SetDefine(define, "");
    return preprocessor.Preprocess(text);
}

} // namespace

TEST(ShaderPreprocessorTest, BlocksAreKeptOrBlankedByTheDefines)
{
    // Both texts differ only in the negation, so each define state keeps opposite bodies. A
    // directive next to a kept body has its two hash signs turned into slashes, which makes it a
    // comment of equal length; the directives around a dropped body are blanked with it.
    const std::string block = "a\n##ifdef EVDF_PIXEL_SHADER_3_0\nB\n##else\nC\n##endif\nd\n";
    const std::string negated = "a\n##ifdef !EVDF_PIXEL_SHADER_3_0\nB\n##else\nC\n##endif\nd\n";
    const TextCase cases[] = {
        {"comments without a block stay", nullptr, "x // y\n/* z */ w\n", "x // y\n/* z */ w\n"},
        {"defined: the first body stays, else through endif blank", "EVDF_PIXEL_SHADER_3_0", block,
         "a\n//ifdef EVDF_PIXEL_SHADER_3_0\nB\n" + Blanks("##else\nC\n##endif") + "\nd\n"},
        {"undefined: ifdef through else blank, the second body stays", nullptr, block,
         "a\n" + Blanks("##ifdef EVDF_PIXEL_SHADER_3_0\nB\n##else") + "\nC\n//endif\nd\n"},
        {"negated and defined keeps the second body", "EVDF_PIXEL_SHADER_3_0", negated,
         "a\n" + Blanks("##ifdef !EVDF_PIXEL_SHADER_3_0\nB\n##else") + "\nC\n//endif\nd\n"},
        {"negated and undefined keeps the first body", nullptr, negated,
         "a\n//ifdef !EVDF_PIXEL_SHADER_3_0\nB\n" + Blanks("##else\nC\n##endif") + "\nd\n"},
        {"undefined without else blanks the whole block, line feeds too", nullptr,
         "##ifdef X\nB\n##endif\nd\n", Blanks("##ifdef X\nB\n##endif") + "\nd\n"},
        {"a carriage return does not belong to the name", "X", "##ifdef X\r\nB\r\n##endif\r\n",
         "//ifdef X\r\nB\r\n//endif\r\n"},
        {"nested blocks inside a kept branch are evaluated on their own", "X",
         "##ifdef X\n##ifdef Y\nb\n##endif\nc\n##endif\n",
         "//ifdef X\n" + Blanks("##ifdef Y\nb\n##endif") + "\nc\n//endif\n"},
        {"blanking an outer branch blanks its inner blocks", nullptr,
         "##ifdef X\n##ifdef Y\nb\n##endif\n##endif\nz\n",
         Blanks("##ifdef X\n##ifdef Y\nb\n##endif\n##endif") + "\nz\n"},
        {"comments are blanked once a block is found", "X", "##ifdef X // why\nb /* c */\n##endif\n",
         "//ifdef X       \nb        \n//endif\n"},
        {"an unclosed block comment blanks the rest", "X", "##ifdef X\nb\n##endif\n/* open\nrest",
         "//ifdef X\nb\n//endif\n" + Blanks("/* open\nrest")},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(Preprocessed(c.text, c.define), c.expected) << c.what;
}

TEST(ShaderPreprocessorTest, ParsedBlocksGiveTheirPositionsAndNames)
{
    std::string text = "##ifdef  ! NAME \nb\n##else\nc\n##endif\n";
    const std::vector<SDefineExp> blocks = ShaderPreprocessor::ParseDirectives(text);
    ASSERT_EQ(blocks.size(), 1u);
    // Positions are offsets of the hash signs. The first line is 17 characters with its line feed
    // and the body 2 more, so the else is at 19; its 7 and the second body's 2 put the endif at
    // 28. The blanks around the name and the negation sign are not part of the name.
    EXPECT_EQ(blocks[0].IfPos, 0);
    EXPECT_EQ(blocks[0].ElsePos, 19);
    EXPECT_EQ(blocks[0].EndIfPos, 28);
    EXPECT_EQ(blocks[0].Name, "NAME");
    EXPECT_TRUE(blocks[0].Negated);
}

TEST(ShaderPreprocessorTest, DirectiveErrorsAreReportedAndEarlierBlocksStillCount)
{
    const struct
    {
        std::string text;
        const char* report;
        std::size_t blocks;
    } cases[] = {
        {"##ifdef A\nx\n##endif\n##ifdef B\n##else\n##else\n##endif\n",
         "Shader preprocessor encountered duplicate else statements per if statement.", 1},
        {"##ifdef A\nx\nno end here\n", "Shader preprocessor encountered unmatched if statement.", 0},
        {"##ifdef A\nx\n##", "Shader preprocessor encountered unmatched if statement.", 0},
        {"x\n##ifdef", "Shader preprocessor encountered invalid if statement.", 0},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        // Captured anew for each case and compared whole, so one case must report exactly one
        // line.
        testing::internal::CaptureStderr();
        const std::vector<SDefineExp> blocks = ShaderPreprocessor::ParseDirectives(text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.report) + "\n") << c.text;
        EXPECT_EQ(blocks.size(), c.blocks) << c.text;
    }
}

TEST(ShaderPreprocessorTest, DefinesWithValuesReplaceTheirNamesAndAValueHoldingItsNameEnds)
{
    ShaderPreprocessor preprocessor(nullptr, nullptr);
    preprocessor.SetDefine("SAMPLES", "8");
    // The value contains its own name, so replacing it again and again would not end; the result
    // shows it is put in once.
    preprocessor.SetDefine("GAIN", "GAIN*2");
    preprocessor.SetDefine("TESTED", "");
    const std::string text = "##ifdef TESTED\nint n = SAMPLES; float g = GAIN; GAIN;\n##endif\n";
    // The value goes in front and the name is blanked, so the text grows: SAMPLES becomes 8 and
    // seven spaces, GAIN becomes GAIN*2 and four. TESTED, with its empty value, only keeps the
    // block and is not replaced.
    EXPECT_EQ(preprocessor.Preprocess(text),
              "//ifdef TESTED\nint n = 8       ; float g = GAIN*2    ; GAIN*2    ;\n//endif\n");
}

TEST(ShaderPreprocessorTest, DriverFeaturesBecomeEmptyDefinesAndAMissingFileGivesAnEmptyText)
{
    NullDevice null;
    ShaderPreprocessor preprocessor(null.driver(), null.device->getFileSystem());
    // Set with a value before the driver's features are added. The loop accepts any value under
    // this name and requires an empty one under the others.
    preprocessor.SetDefine("EVDF_TEXTURE_NPOT", "kept until the driver says so");
    preprocessor.AddDriverFeatureDefines();
    for (auto it = preprocessor.Defines().getConstIterator(); !it.atEnd(); it++)
    {
        const std::string name = it->getKey().c_str();
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(name.rfind("EVDF_", 0), 0u);
        EXPECT_TRUE(it->getValue().empty() || name == "EVDF_TEXTURE_NPOT");
    }

    LogCapture log;
    EXPECT_EQ(preprocessor.LoadShader("shaders/NoSuchFile.hlsl"), "");
    EXPECT_EQ(log.Containing("Shader load failed: shaders/NoSuchFile.hlsl").size(), 1u);
}
