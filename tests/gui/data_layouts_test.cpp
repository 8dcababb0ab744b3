// Every layout file the client ships, and its element defaults, must parse and name only element types that
// a factory builds, or that a layer above the toolkit builds through the element factory's row of that name
// (the seam list names each such row still without its builder), so a malformed or outdated layout never
// ships.
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/toolkit_environment.h"

#include "support/engine_log.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// The type names of every "element" below the node.
void CollectTypes(const TiXmlElement* node, std::vector<std::string>& types)
{
    for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (child->ValueStr() == "element")
            types.push_back(child->Attribute("type") ? child->Attribute("type") : "");
        CollectTypes(child, types);
    }
}

TEST(DataLayouts, EveryLayoutParsesAndNamesTypesThatAreBuilt)
{
    ToolkitEnvironment gui;
    const std::filesystem::path folder = std::filesystem::path(QV_DATA_DIR) / "UI" / "XML";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    const std::vector<std::pair<std::string, bool>> rowsBuiltAbove = qvgui::ElementBuilderRows();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.path().extension() != ".xml")
            continue;
        TiXmlDocument document(entry.path().string());
        ASSERT_TRUE(document.LoadFile()) << entry.path() << ": " << document.ErrorDesc();
        // Layouts, and the element defaults file: one outer element of type "unknown" around one per type.
        const TiXmlElement* top = document.RootElement();
        const bool layout = top && top->ValueStr() == "irr_gui";
        const bool defaults = top && top->ValueStr() == "element" && top->Attribute("type") &&
                              std::string(top->Attribute("type")) == "unknown";
        if (!layout && !defaults)
            continue;
        std::vector<std::string> types;
        CollectTypes(top, types);
        for (const std::string& type : types)
        {
            if (std::any_of(rowsBuiltAbove.begin(), rowsBuiltAbove.end(),
                            [&type](const auto& row) { return row.first == type; }))
                continue;
            irr::gui::IGUIElement* element = gui.environment->addGUIElement(type.c_str(), nullptr);
            EXPECT_NE(element, nullptr)
                << entry.path() << " names the element type \"" << type << "\", which no factory builds";
            if (element)
                element->remove();
        }
    }
}

TEST(DataLayouts, EveryListedDialogHasALayoutWithAName)
{
    const std::filesystem::path list = std::filesystem::path(QV_DATA_DIR) / "UI" / "XML" / "root.xml";
    if (!std::filesystem::exists(list))
        GTEST_SKIP() << "the data folder has no dialog list yet";
    ToolkitEnvironment gui;
    irr::io::IFileSystem* files = gui.device.device->getFileSystem();
    // The dialog list names its layouts relative to the data folder, the client's working folder.
    const irr::io::path before = files->getWorkingDirectory();
    ASSERT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
    {
        EngineLog log(gui.device.device);
        qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
        EXPECT_TRUE(dialogs.loadRoot());
        EXPECT_EQ(log.Count(irr::ELL_INFORMATION, "Could not find element name for: "), 0);
    }
    files->changeWorkingDirectoryTo(before);
}

// Attributes whose absence hides or cripples a widget (a missing image colour is transparent black, missing
// check-box icons are sprite 0, a missing menu close handling never closes, a table without draw flags
// shows no selection ...): every shipped layout writes them.
struct RequiredAttribute
{
    const char* type;
    const char* name;
};
constexpr RequiredAttribute kRequiredAttributes[] = {
    {"customImage", "Color"},
    {"customCheckBox", "IconChecked"},
    {"customCheckBox", "IconUnchecked"},
    {"customTab", "TextColor"},
    {"customTab", "IconIndex"},
    {"radiobuttongroup", "Layout"},
    {"radiobuttongroup", "AutoActivate"},
    {"radiocheckboxgroup", "AutoActivate"},
    {"customContextMenu", "CloseHandling"},
    {"customMenu", "CloseHandling"},
    {"slider", "Horizontal"},
    {"slider", "FactorThumbWaist"},
    {"slider", "SmallStep"},
    {"slider", "BigStep"},
    {"elementgrid", "ArrowTint"},
    {"elementgrid", "GridPadding"},
    {"customListBox", "ScrollStyle"},
    {"customListBox", "SelectionMode"},
    {"customTable", "DrawFlags"},
    {"customTable", "KeyNavigation"},
    {"customTable", "ResizableColumns"},
    {"customTable", "Clip"},
    {"customTable", "CellWidthPadding"},
    {"customTable", "CellHeightPadding"},
};

// The names of the attributes an element's "attributes" child gives.
std::vector<std::string> AttributeNames(const TiXmlElement* element)
{
    std::vector<std::string> names;
    const TiXmlElement* attributes = element->FirstChildElement("attributes");
    for (const TiXmlElement* entry = attributes ? attributes->FirstChildElement() : nullptr; entry;
         entry = entry->NextSiblingElement())
        if (entry->Attribute("name"))
            names.push_back(entry->Attribute("name"));
    return names;
}

void CheckRequiredAttributes(const TiXmlElement* node, const std::filesystem::path& file)
{
    for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (child->ValueStr() == "element" && child->Attribute("type"))
        {
            const std::vector<std::string> names = AttributeNames(child);
            for (const RequiredAttribute& required : kRequiredAttributes)
                if (child->Attribute("type") == std::string(required.type))
                {
                    EXPECT_NE(std::find(names.begin(), names.end(), required.name), names.end())
                        << file << ": a \"" << required.type << "\" leaves out \"" << required.name << "\"";
                }
        }
        CheckRequiredAttributes(child, file);
    }
}

TEST(DataLayouts, EveryLayoutWritesTheAttributesWhoseAbsenceHidesAWidget)
{
    const std::filesystem::path folder = std::filesystem::path(QV_DATA_DIR) / "UI" / "XML";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.path().extension() != ".xml")
            continue;
        TiXmlDocument document(entry.path().string());
        ASSERT_TRUE(document.LoadFile()) << entry.path();
        if (document.RootElement() && document.RootElement()->ValueStr() == "irr_gui")
            CheckRequiredAttributes(document.RootElement(), entry.path());
    }
}

// That every slot a layout binds exists is checked with the window managers made, in
// tests/app/manager_layouts_test.cpp.

} // namespace
