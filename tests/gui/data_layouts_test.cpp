// Every layout file the client ships, and its element defaults, must parse and name only element types that
// a factory builds, so a malformed or outdated layout never ships.
#include "gui/qvgui_environment.h"

#include "support/null_device.h"

#include <IGUIElementFactory.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>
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

TEST(DataLayouts, EveryLayoutParsesAndNamesKnownTypes)
{
    NullDevice device;
    auto* environment = new qvgui::QVGUIEnvironment(device.device, device.device->getGUIEnvironment());
    std::set<std::string> known;
    for (irr::u32 f = 0; f < environment->getRegisteredGUIElementFactoryCount(); ++f)
    {
        irr::gui::IGUIElementFactory* factory = environment->getGUIElementFactory(f);
        for (irr::s32 t = 0; t < factory->getCreatableGUIElementTypeCount(); ++t)
            if (const char* name = factory->getCreateableGUIElementTypeName(t))
                known.insert(name);
    }
    environment->drop();

    const std::filesystem::path folder = std::filesystem::path(QV_DATA_DIR) / "UI" / "XML";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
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
            EXPECT_TRUE(known.count(type))
                << entry.path() << " names the unknown element type \"" << type << "\"";
    }
}

} // namespace
