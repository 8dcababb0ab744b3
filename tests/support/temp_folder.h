// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

// Makes a uniquely named folder under the test framework's temporary directory and deletes the
// whole tree on destruction; the free functions beside it move whole files to and from strings in
// binary mode, so line ends stay unchanged.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp replaces the X's in place, so it needs a writable string.
        std::string pattern = (std::filesystem::path(testing::TempDir()) / "qv-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // With an error_code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as "", just like an empty one.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}
