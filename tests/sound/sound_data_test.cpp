// Every sound file the client's code names is in the data folder that tools/make-sounds fills.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace
{

namespace fs = std::filesystem;

std::set<std::string> NamedInTheCode()
{
    const std::regex literal(R"re("([A-Za-z0-9_./-]+\.(wav|ogg))")re");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(QV_SOURCE_DIR))
    {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it)
            names.insert((*it)[1]);
    }
    return names;
}

TEST(SoundDataTest, EverySoundTheCodeNamesIsThere)
{
    const fs::path sounds = fs::path(QV_DATA_DIR) / "sound";
    const std::set<std::string> names = NamedInTheCode();
    // The engine sounds, the ambient table and the object sounds at least.
    for (const char* expected : {"EngineThrust.wav", "airbreaks.wav", "tones.wav", "fire-pulse.wav"})
        EXPECT_EQ(names.count(expected), 1u) << expected;
    for (const std::string& name : names)
    {
        // Bare names of the ambient table live in bg/, the tutorial's voices in tut/.
        const bool found = fs::is_regular_file(sounds / name) || fs::is_regular_file(sounds / "bg" / name) ||
                           fs::is_regular_file(sounds / "tut" / name);
        EXPECT_TRUE(found) << name << " is missing from data/sound (tools/make-sounds)";
    }
    EXPECT_TRUE(fs::is_regular_file(sounds / "bg" / "QuorvaneThemev2.ogg"));
}

} // namespace
