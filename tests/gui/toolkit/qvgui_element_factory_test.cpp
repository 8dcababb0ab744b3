/*
 * Tests how the element factory turns type names and numbers into elements: the lookup tables,
 * which types build, which are refused and with what log line, and who owns the result. The
 * fixture supplies the environment, its factory and a device. Elements are added under a container
 * or the root, so the tree keeps them and the tests need not free them. One test sets a builder
 * for a row from outside and clears it again at its end.
 */
#include "gui/toolkit/qvgui_element_factory.h"
#include "gui/toolkit_environment.h"
#include "gui/widgets/qvgui_static_text.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace qvgui;
using irr::gui::EGUI_ELEMENT_TYPE;
using irr::gui::IGUIElement;

namespace
{

class ElementFactoryTest : public ::testing::Test, protected ToolkitEnvironment
{
};

TEST_F(ElementFactoryTest, NamesAndTypeNumbers)
{
    struct Case
    {
        const char* name;
        irr::s32 type;
    };
    // The toolkit's own types run from 100 to 147. A name the table lacks gives 23 instead, and
    // the lookup heeds case: "customButton" is 100 but "CustomButton" is 23.
    const Case cases[] = {
        {"customButton", 100}, {"customTreeview", 121},
        {"customWindow", 122}, {"container", 123},
        {"rectangle", 130},    {"floaty", 131},
        {"hyperlink", 147},    {"CustomButton", 23},
        {"button", 23},        {"", 23},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(factory->getTypeFromName(c.name), c.type) << c.name;
        // Several names fall back to 23, so it has no single name to map back to; its reverse
        // lookup is checked after the loop.
        if (c.type != 23)
        {
            EXPECT_STREQ(factory->getCreateableGUIElementTypeName(static_cast<EGUI_ELEMENT_TYPE>(c.type)),
                         c.name);
        }
    }
    EXPECT_EQ(factory->getTypeFromName(nullptr), 23);
    // The types 100 to 147 make 48 entries, so index 0 is type 100 and index 47 is type 147.
    EXPECT_EQ(factory->getCreatableGUIElementTypeCount(), 48);
    EXPECT_EQ(factory->getCreateableGUIElementType(0), 100);
    EXPECT_EQ(factory->getCreateableGUIElementType(47), 147);
    // A plain integer picks the overload by index: 23 is the entry of type 100 + 23 = 123. The
    // casts below pick the overload by type number, where 23, 99 and 148 lie outside the table and
    // give null.
    EXPECT_STREQ(factory->getCreateableGUIElementTypeName(23), "container");
    EXPECT_EQ(factory->getCreateableGUIElementTypeName(static_cast<EGUI_ELEMENT_TYPE>(23)), nullptr);
    EXPECT_EQ(factory->getCreateableGUIElementTypeName(static_cast<EGUI_ELEMENT_TYPE>(148)), nullptr);
    EXPECT_EQ(factory->getCreateableGUIElementTypeName(static_cast<EGUI_ELEMENT_TYPE>(99)), nullptr);
}

TEST_F(ElementFactoryTest, BuildsTheTypesThatExistAndRefusesTheOthersWithALogLine)
{
    struct Case
    {
        const char* name;
        bool built;
        // Refused because the widget is still to come (not a name that builds nothing by design).
        bool logged;
        // The type name the element reports, when not its factory name (a widget built on another).
        const char* reportedAs = nullptr;
    };
    // A refusal comes in two kinds: "tutorial" leaves one warning, while "rectangle", or a name
    // without a row such as "customButtonX", gives null and no line with its name.
    const Case cases[] = {
        {"container", true, false},  {"customButton", true, false}, {"customWindow", true, false},
        {"callback", true, false},    {"customTreeview", false, false}, {"tutorial", false, true},
        {"rectangle", false, false}, {"tooltip", false, false},     {"customButtonX", false, false},
        {"CONTAINER", false, false},
        // Menus, choices and images.
        {"customCheckBox", true, false}, {"customContextMenu", true, false}, {"customMenu", true, false},
        {"customImage", true, false}, {"customTab", true, false}, {"customTabControl", true, false},
        {"customToolBar", true, false}, {"radiobuttongroup", true, false}, {"radiocheckboxgroup", true, false},
        {"hyperlink", true, false, "customStaticText"}, {"notification", true, false, "customButton"},
        // Lists.
        {"customListBox", true, false}, {"customComboBox", true, false}, {"slider", true, false},
        {"progressbar", true, false}, {"elementgrid", true, false}, {"newsviewer", true, false},
    };
    // A null parent puts the container under the root, which the check after the loop confirms.
    IGUIElement* parent = environment->addGUIElement("container", nullptr);
    ASSERT_NE(parent, nullptr);
    for (const Case& c : cases)
    {
        // New for each case, so that the counts cover only the lines of this one build.
        LogCapture log;
        IGUIElement* element = factory->addGUIElement(c.name, parent);
        EXPECT_EQ(element != nullptr, c.built) << c.name;
        // The quotes are part of the search, so a line about "customButtonX" would not count for
        // "customButton".
        const auto lines = log.Containing(std::string("\"") + c.name + "\"");
        EXPECT_EQ(lines.size(), c.logged ? 1u : 0u) << c.name;
        if (c.logged)
        {
            EXPECT_EQ(log.Warnings().size(), 1u) << c.name;
        }
        if (!element)
            continue;
        // The parent holds the only reference (and the environment one while the element has the focus, as
        // a new context menu does).
        EXPECT_EQ(element->getParent(), parent);
        EXPECT_EQ(element->getReferenceCount(), environment->hasFocus(element) ? 2 : 1) << c.name;
        const char* reported = c.reportedAs ? c.reportedAs : c.name;
        // An element built on another widget reports that widget's type: "hyperlink" is 147 in the
        // table, yet its element carries the number of "customStaticText".
        EXPECT_EQ(static_cast<irr::s32>(element->getType()), factory->getTypeFromName(reported));
        EXPECT_STREQ(element->getTypeName(), reported);
    }
    EXPECT_EQ(parent->getParent(), environment->getRootGUIElement());
    // Asking by number is refused in the same way for 23 and for 148, one past the last type.
    EXPECT_EQ(factory->addGUIElement(static_cast<EGUI_ELEMENT_TYPE>(23), parent), nullptr);
    EXPECT_EQ(factory->addGUIElement(static_cast<EGUI_ELEMENT_TYPE>(148), parent), nullptr);
}

// A row whose widget lives above the toolkit builds with the builder its layer sets; without one it is refused
// with a log line naming it; a row the toolkit builds itself, or a name without a row, takes no builder.
TEST_F(ElementFactoryTest, ARowBuiltAboveUsesTheBuilderSetForItAndARowWithoutOneIsRefusedByName)
{
    // Static, so that the lambda can count its calls without a capture.
    static int built = 0;
    const ElementBuilder builder = [](QVGUIEnvironment& environment, IGUIElement* parent) -> IGUIElement*
    {
        ++built;
        return environment.addGUIElement("container", parent);
    };
    IGUIElement* parent = environment->addGUIElement("container", nullptr);
    ASSERT_TRUE(SetElementBuilder("itempreview", builder));

    EXPECT_NE(factory->addGUIElement("itempreview", parent), nullptr);
    EXPECT_EQ(built, 1);
    const auto rows = ElementBuilderRows();
    // A row pairs a type name with whether a builder is set for it at this moment: true for the
    // one set above, false for "radar".
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::pair<std::string, bool>{"itempreview", true}), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::pair<std::string, bool>{"radar", false}), rows.end());

    {
        LogCapture log;
        EXPECT_EQ(factory->addGUIElement("radar", parent), nullptr);
        // Looked up instead of written out, so that the check holds wherever the row stands in the
        // table.
        const std::string type = std::to_string(factory->getTypeFromName("radar"));
        EXPECT_EQ(log.Containing("\"radar\" (type " + type + "): no builder is set for it").size(), 1u);
    }
    {
        LogCapture log;
        // Each of the two refusals logs an error of its own: the toolkit builds the first type
        // itself, and the second has no row.
        EXPECT_FALSE(SetElementBuilder("customButton", builder));
        EXPECT_FALSE(SetElementBuilder("nosuchrow", builder));
        EXPECT_EQ(log.Errors().size(), 2u);
    }
    // Still one: neither the refused "radar" nor the refused settings ran the builder.
    EXPECT_EQ(built, 1);
    // Null is accepted for such a row and clears its builder, after which the row builds nothing
    // and the count stays at 1.
    ASSERT_TRUE(SetElementBuilder("itempreview", nullptr));
    EXPECT_EQ(factory->addGUIElement("itempreview", parent), nullptr);
    EXPECT_EQ(built, 1);
}

TEST_F(ElementFactoryTest, EveryTypeBuiltAndDestroyedLeavesNoRegistryEntryOfItsName)
{
    BindingRegistry& registry = environment->getBindingRegistry();
    IGUIElement* parent = environment->addGUIElement("container", nullptr);
    ASSERT_NE(parent, nullptr);
    int built = 0;
    for (irr::s32 index = 0; index < factory->getCreatableGUIElementTypeCount(); ++index)
    {
        const EGUI_ELEMENT_TYPE type = factory->getCreateableGUIElementType(index);
        const char* typeName = factory->getCreateableGUIElementTypeName(type);
        LogCapture quiet;
        IGUIElement* element = factory->addGUIElement(type, parent);
        // Null for a refused type as well as for an element that is not a toolkit one, so a single
        // test skips both.
        QVGUIElement* toolkit = asToolkitElement(element);
        if (toolkit == nullptr)
            continue;
        ++built;
        // Registered as a layout registers what it loads, then removed as a dialog is.
        const std::string name = std::string("probe_") + typeName;
        // The name has to be set before registering, since the registry files the signals under
        // it.
        toolkit->setIdName(name.c_str());
        toolkit->registerSignals();
        // Proves that there is something to remove; without it the checks after the removal would
        // also pass for a type that registered nothing.
        EXPECT_FALSE(registry.SignalsOf(name).empty()) << typeName;
        // The environment's reference to a focused element (a new context menu, which removes itself when it
        // loses the focus) goes first; the test's own reference is the last.
        element->grab();
        environment->removeFocus(element);
        // Gives up the parent's reference. The drop that follows ends the element's life before
        // the registry is asked about its name.
        element->remove();
        element->drop();
        EXPECT_EQ(registry.SignalsOf(name), std::vector<std::string>{}) << typeName;
        EXPECT_FALSE(registry.HasHolder(name)) << typeName;
    }
    // Guards against a loop that skips nearly all types and so checks next to nothing.
    EXPECT_GT(built, 25);
}

TEST_F(ElementFactoryTest, AStaticTextStartsWithWordWrapOn)
{
    // The cast also checks the class: it gives null for a failed build and for an element of
    // another class.
    auto* text = dynamic_cast<QVGUIStaticText*>(factory->addGUIElement("customStaticText", nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isWordWrapEnabled());
}

TEST_F(ElementFactoryTest, LayoutAttributesReachTheBuiltElement)
{
    std::string xml = R"(<irr_gui><element type="container"><attributes>)"
                      R"(<string name="IdName" value="box"/><rect name="Rect" value="5, 6, 70, 80"/>)"
                      R"(</attributes></element></irr_gui>)";
    // The file reads straight from the string's buffer, so the string has to outlive it.
    irr::io::IReadFile* file = device.device->getFileSystem()->createMemoryReadFile(
        xml.data(), static_cast<irr::s32>(xml.size()), "layout.xml");
    ASSERT_TRUE(environment->loadGUI(file, nullptr, -1));
    // The reference from the create call belongs to the test and is given back once loading is
    // done.
    file->drop();
    const auto& children = environment->getRootGUIElement()->getChildren();
    ASSERT_EQ(children.size(), 1u);
    QVGUIElement* box = asToolkitElement(children[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getIdName(), "box");
    // The attribute's numbers are the left, top, right and bottom edges, which makes a box 65 wide
    // and 74 high, measured from the parent.
    EXPECT_EQ(box->getRelativePosition(), irr::core::recti(5, 6, 70, 80));
}

using ElementFactoryDeathTest = ElementFactoryTest;

TEST_F(ElementFactoryDeathTest, AnIndexOutsideTheTableEndsTheProgram)
{
    // 48 is one past the last index and -1 one before the first. The call runs in a child process,
    // whose error output is matched against the pattern.
    EXPECT_DEATH(factory->getCreateableGUIElementType(48), "value < EQVGUIET_LAST.*Invalid element index.");
    EXPECT_DEATH(factory->getCreateableGUIElementTypeName(-1),
                 "value >= EQVGUIET_FIRST.*Invalid element index.");
}

} // namespace
