/*
 * Builds elements from layout XML held in memory and checks the tree that results, its bindings,
 * its saved form and its animators. The usual path is Element for the tags, Load to read them,
 * Find to look an element up by IdName, and Save to write it out again for a second load or a text
 * search. Type defaults change what is read and written, so a test has to set them up before the
 * load or save that depends on them.
 */
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/toolkit_environment.h"

#include <IReadFile.h>
#include <IWriteFile.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvgui;
using irr::core::recti;
using irr::gui::IGUIElement;

namespace
{

// Counts how often it is asked and gives no animator, so loading has to cope with null.
class CountingCreator : public IQVGUIAnimatorCreator
{
public:
    IQVGUIAnimator* createAnimator(QVGUIElement*) override
    {
        ++calls;
        return nullptr;
    }
    int calls = 0;
};

class LayoutTest : public ::testing::Test, protected ToolkitEnvironment
{
protected:
    bool Load(std::string xml, irr::s32 instance = -1, IGUIElement* parent = nullptr)
    {
        // The file reads from the string's own memory, so xml must live until the drop; as a
        // parameter by value it does.
        irr::io::IReadFile* file = device.device->getFileSystem()->createMemoryReadFile(
            xml.data(), static_cast<irr::s32>(xml.size()), "layout.xml");
        const bool loaded = environment->loadGUI(file, parent, instance);
        file->drop();
        return loaded;
    }

    // The element below the root found by its IdName.
    QVGUIElement* Find(const char* name)
    {
        QVGUIElement* found = nullptr;
        // A lambda cannot name itself, so it is passed to itself for the recursion. The walk does
        // not stop at a match: of several elements with the same name, the last one visited is
        // returned.
        const auto visit = [&](auto& self, IGUIElement* element) -> void
        {
            // The tree can also hold plain engine elements, for which the cast would be wrong.
            if (isToolkitElement(element) && static_cast<QVGUIElement*>(element)->getIdName() == name)
                found = static_cast<QVGUIElement*>(element);
            const auto& children = element->getChildren();
            for (irr::u32 i = 0; i < children.size(); ++i)
                self(self, children[i]);
        };
        visit(visit, environment->getRootGUIElement());
        return found;
    }

    std::string Save(IGUIElement* start)
    {
        // The memory file has a fixed size of 65536 bytes and does not grow, so a saved layout has
        // to fit. Only the bytes up to the write position are returned.
        std::vector<char> buffer(1 << 16);
        irr::io::IWriteFile* file = device.device->getFileSystem()->createMemoryWriteFile(
            buffer.data(), static_cast<irr::s32>(buffer.size()), "saved.xml");
        EXPECT_TRUE(environment->saveGUI(file, start));
        const long size = file->getPos();
        file->drop();
        return std::string(buffer.data(), static_cast<size_t>(size));
    }
};

// The engine's writer writes wide characters as they are in memory.
std::wstring AsText(const std::string& bytes)
{
    // Needed before searching saved text: in the raw bytes zeros stand between the letters. With a
    // wchar_t of four bytes, 8 bytes become 2 characters.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::string Element(const std::string& name, const std::string& inner = "")
{
    // The name goes in unescaped, so it must hold no quotes or markup. The inner text follows the
    // attributes and can be child elements or bindings.
    return R"(<element type="container"><attributes><string name="IdName" value=")" + name +
           R"("/></attributes>)" + inner + "</element>";
}

TEST_F(LayoutTest, InstancesRenameStarredNames)
{
    // The star gives way to the instance number, here 3.
    ASSERT_TRUE(Load("<irr_gui>" + Element("shipInventoryDialogEx*") + "</irr_gui>", 3));
    QVGUIElement* window = Find("shipInventoryDialogEx3");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getInstance(), 3);
    EXPECT_EQ(window->getParent(), environment->getRootGUIElement());

    // Instance 0 leaves the star in the name.
    ASSERT_TRUE(Load("<irr_gui>" + Element("other*") + "</irr_gui>", 0));
    EXPECT_NE(Find("other*"), nullptr);
}

TEST_F(LayoutTest, BindingsWithAFixedArgumentConnectOnce)
{
    const std::string binding =
        R"(<bindings><signal name="created" id="label" slot="setText" arg="hello"/></bindings>)";
    // The label stands before the sender, so it exists by the time the binding looks for it.
    // Loading already emits "created", which is why the text is set before the test emits
    // anything.
    ASSERT_TRUE(Load("<irr_gui>" + Element("label") + Element("sender", binding) + "</irr_gui>"));
    QVGUIElement* label = Find("label");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getText(), L"hello");
    // A fixed argument becomes part of the signal's registered name: signal, argument type and
    // value.
    EXPECT_NE(environment->getBindingRegistry().FindSignal({"sender", "created_stringw_hello"}), nullptr);

    // Cleared, so that the text found after the emit can only come from the emit.
    label->setText(L"");
    Find("sender")->created.emit();
    EXPECT_STREQ(label->getText(), L"hello");
}

TEST_F(LayoutTest, UnknownTypesAndNamesAreSkippedAndTheFileStillLoads)
{
    // No element is made for the unknown type, but its children are still read and go to the next
    // parent up, here the root.
    ASSERT_TRUE(Load(R"(<irr_gui><!-- a comment --><element type="nothing">)" + Element("orphan") +
                     "</element><stray/></irr_gui>"));
    QVGUIElement* orphan = Find("orphan");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getParent(), environment->getRootGUIElement());
    EXPECT_FALSE(environment->loadGUI("no/such/layout.xml", nullptr, -1));
    // The cast picks the overload that takes a file; a bare nullptr would fit a file name too.
    EXPECT_FALSE(environment->loadGUI(static_cast<irr::io::IReadFile*>(nullptr), nullptr, -1));
}

TEST_F(LayoutTest, SavedLayoutsLoadBackAlike)
{
    ASSERT_TRUE(Load("<irr_gui>" + Element("outer", Element("inner")) + "</irr_gui>"));
    QVGUIElement* outer = Find("outer");
    outer->setRelativePosition(recti(5, 6, 70, 80));
    std::string saved = Save(outer);
    // Taken out so that the later Find can only meet the reloaded element. The old pointer must
    // not be used from here on.
    outer->remove();
    ASSERT_EQ(Find("outer"), nullptr);

    irr::io::IReadFile* file = device.device->getFileSystem()->createMemoryReadFile(
        saved.data(), static_cast<irr::s32>(saved.size()), "saved.xml");
    ASSERT_TRUE(environment->loadGUI(file, nullptr, -1));
    file->drop();
    QVGUIElement* again = Find("outer");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getRelativePosition(), recti(5, 6, 70, 80));
    ASSERT_NE(Find("inner"), nullptr);
    EXPECT_EQ(Find("inner")->getParent(), again);
}

TEST_F(LayoutTest, ElementsLikeTheirDefaultsWriteNoTagOfTheirOwn)
{
    auto* prototype = new QVGUIContainer(environment, nullptr, recti(0, 0, 10, 10));
    environment->registerElementDefaults(prototype);
    // remove() takes the prototype out of the tree and drop() gives up the reference from new; the
    // registered defaults have to last without the test's help.
    prototype->remove();
    prototype->drop();
    environment->setAttributeDefaultsMode(3);

    ASSERT_TRUE(Load("<irr_gui>" + Element("outer", Element("inner")) + "</irr_gui>"));
    QVGUIElement* outer = Find("outer");
    const std::wstring saved = AsText(Save(outer));
    // Only the names differ from the defaults: both elements keep their tags.
    EXPECT_NE(saved.find(L"<element type=\"container\""), std::wstring::npos);

    // The names were the last difference from the defaults, so without them neither element is
    // written.
    outer->setIdName("");
    Find("inner")->setIdName("");
    const std::wstring bare = AsText(Save(outer));
    EXPECT_EQ(bare.find(L"element"), std::wstring::npos);
}

TEST_F(LayoutTest, DefaultsFilesNameTheirTypes)
{
    const std::string defaults = R"(<element type="unknown">
        <element type="container"><attributes><string name="IdName" value="fromDefaults"/></attributes></element>
        <element type="nobody"><attributes><string name="IdName" value="plain"/></attributes></element>
        </element>)";
    std::string path = testing::TempDir() + "/qv-defaults-test.xml";
    {
        irr::io::IWriteFile* file = device.device->getFileSystem()->createAndWriteFile(path.c_str());
        file->write(defaults.data(), static_cast<irr::u32>(defaults.size()));
        // The drop closes the file, so its content is complete before loadElementDefaults opens it
        // by path.
        file->drop();
    }
    ASSERT_TRUE(environment->loadElementDefaults(path.c_str()));
    environment->setAttributeDefaultsMode(3);
    // An element without an IdName of its own reads the type's default one.
    ASSERT_TRUE(Load(R"(<irr_gui><element type="container"><attributes></attributes></element></irr_gui>)"));
    EXPECT_NE(Find("fromDefaults"), nullptr);

    ASSERT_TRUE(environment->saveElementDefaults(path.c_str()));
    // Emptied so that the next load starts from the saved file alone.
    environment->clearElementDefaults();
    ASSERT_TRUE(environment->loadElementDefaults(path.c_str()));
    ASSERT_TRUE(Load(R"(<irr_gui><element type="container"><attributes></attributes></element></irr_gui>)"));
    std::remove(path.c_str());
    EXPECT_FALSE(environment->loadElementDefaults("no/such/defaults.xml"));
}

TEST_F(LayoutTest, AnimatorTagsAskTheirCreators)
{
    auto* creator = new CountingCreator();
    environment->registerAnimatorCreator("glow", creator);
    // The tag lists names split by '|'. Only "glow" has a creator, so one call is expected and
    // "none" is passed over.
    ASSERT_TRUE(Load(R"(<irr_gui><element type="container"><attributes>)"
                     R"(<string name="IdName" value="x"/><string name="AnimatorTag" value="glow|none"/>)"
                     R"(</attributes></element></irr_gui>)"));
    EXPECT_EQ(creator->calls, 1);
    // Files loaded under the element (nested dialogs) do not give it its animators again.
    ASSERT_TRUE(Load("<irr_gui>" + Element("nested") + "</irr_gui>", -1, Find("x")));
    EXPECT_EQ(creator->calls, 1);
    // The test keeps its own reference until here, so the counter can still be read after the
    // loads.
    creator->drop();
}

} // namespace
