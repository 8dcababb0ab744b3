// A data folder with a game_data/ of its own, and a factory whose modal boxes are recorded.
#pragma once

#include "support/temp_folder.h"
#include "visage/declarations/visage_factory.h"

#include <filesystem>
#include <string>
#include <vector>

struct ShownBox
{
    std::string caption;
    std::string text;
    bool operator==(const ShownBox&) const = default;
};

class GameDataFolder
{
public:
    GameDataFolder() { std::filesystem::create_directories(folder_.File("game_data")); }

    void Write(const std::string& file, const std::string& text) const
    {
        WriteFile(folder_.File("game_data/" + file), text);
    }
    void Touch(const std::string& relativePath) const
    {
        std::filesystem::create_directories(std::filesystem::path(folder_.File(relativePath)).parent_path());
        WriteFile(folder_.File(relativePath), "");
    }
    // Ends in '/'.
    std::string Root() const { return folder_.File(""); }

    // A factory filled from this folder.
    VisageFactory& Load()
    {
        factory_.LoadDeclarations(Root());
        return factory_;
    }
    VisageFactory& Factory() { return factory_; }
    const std::vector<ShownBox>& Boxes() const { return boxes_; }

private:
    TempFolder folder_;
    std::vector<ShownBox> boxes_;
    VisageFactory factory_{[this](const std::string& caption, const std::string& text) {
        boxes_.push_back({caption, text});
    }};
};
