/*
 * Checks the factory that turns an XML dialog list into dialogs: what is built at load, what waits
 * for a request, and how instances are numbered, placed, found, toggled and destroyed. The fixture
 * writes small layouts to a temporary folder and connects a string table, a rectangle lookup and a
 * sound volume before a list is loaded. Requests are texts such as name|instance, passed in
 * directly or sent by a signal bound to one of the factory's slots. Separate tests cover the
 * helpers that split such texts and read numbers and colours from them.
 */
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/menus/qvgui_context_menu.h"

#include "gui/text/string_table.h"
#include "gui/toolkit_environment.h"
#include "gui/text/wide_text.h"

#include "support/engine_log.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qvgui;
using irr::core::recti;
using irr::core::stringw;
using irr::gui::IGUIElement;

namespace
{

// The dialog layout of a container named idName (with a "TextID" when given) holding inner.
std::string Layout(const std::string& idName, const std::string& textId = "", const std::string& inner = "")
{
    // Names are pasted in without escaping, so callers must pass text free of XML special
    // characters.
    std::string attributes =
        R"(<bool name="Visible" value="true"/><string name="IdName" value=")" + idName + R"("/>)";
    if (!textId.empty())
        attributes += R"(<string name="TextID" value=")" + textId + R"("/>)";
    return R"(<?xml version="1.0"?><irr_gui><element type="container"><attributes>)" + attributes +
           "</attributes>" + inner + "</element></irr_gui>";
}

// A window as the focus walk sees it.
class WindowDouble : public QVGUIElement
{
public:
    // Gives up its first reference at once, so the tree is the owner and callers must not drop it.
    // The null parent puts it under the root.
    WindowDouble(QVGUIEnvironment* environment, const char* name)
        : QVGUIElement(122, environment, nullptr, -1, recti(0, 0, 50, 50))
    {
        setIdName(name);
        drop();
    }
};

// Counts a signal's emissions and keeps the texts it carried.
struct SignalRecorder : SlotHolder
{
    // For signals without arguments; Text serves those that carry a string.
    void Count() { ++count; }
    void Text(const stringw& text) { texts.push_back(text); }
    int count = 0;
    std::vector<stringw> texts;
};

class VolumeDouble : public IInterfaceSoundVolume
{
public:
    float getVolume() override { return volume; }
    void setVolume(float value) override
    {
        // Keeps every value in order as well as the last one, so a test can see a mute followed by
        // a restore.
        volume = value;
        applied.push_back(value);
    }
    // Starts at a value other than 0, so that a restored volume can be told from a muted one.
    float volume = 0.7f;
    std::vector<float> applied;
};

class DialogFactoryTest : public ::testing::Test, protected ToolkitEnvironment
{
protected:
    // Prepares the string table and one layout file per dialog. File names and dialog names differ
    // on purpose of the lookup: dialogs are found by the IdName inside the layout, so later.xml is
    // asked for as laterDialog.
    DialogFactoryTest()
    {
        const std::string strings = R"(<strings><string id="title_main">Main window</string>)"
                                    R"(<string id="title_tip">Item</string></strings>)";
        WriteFile(folder.File("strings.xml"), strings);
        irr::io::IReadFile* file =
            device.device->getFileSystem()->createAndOpenFile(folder.File("strings.xml").c_str());
        strings_->load(file);
        // createAndOpenFile hands over a reference, which is given back once the table has been
        // read.
        file->drop();

        Write("main.xml", Layout("mainDialog", "title_main", OpenerElement()));
        Write("inner.xml", Layout("innerDialog"));
        Write("later.xml", Layout("laterDialog"));
        // The star stands for the instance number: instance 3 of tipDialog* gets the name
        // tipDialog3.
        Write("tip.xml", Layout("tipDialog*", "title_tip"));
        Write("options.xml", Layout("optionsDialog"));
    }
    ~DialogFactoryTest() override
    {
        // The factory goes before the environment it registered in.
        dialogs.reset();
        // Goes after the factory, which reaches this table through the source set in LoadRoot.
        strings_->drop();
    }

    // A child for mainDialog whose signal the bindings test connects.
    static std::string OpenerElement()
    {
        return R"(<element type="container"><attributes><string name="IdName" value="opener"/></attributes></element>)";
    }

    void Write(const std::string& name, const std::string& text) { WriteFile(folder.File(name), text); }
    std::string Path(const std::string& name) const { return folder.File(name); }
    // A dialog list entry.
    std::string Entry(const std::string& layout, const char* deferred, const std::string& inner = "") const
    {
        // The path is padded with spaces and a tab, so every list loaded this way also needs the
        // factory to trim it. Null for deferred leaves the attribute out, which is a different
        // case from an empty value.
        std::string entry = R"(<dialog xml="  )" + Path(layout) + R"(	")";
        if (deferred)
            entry += std::string(R"( deferred=")") + deferred + R"(")";
        return entry + ">" + inner + "</dialog>";
    }

    // A factory on the dialog list; true when it loaded.
    bool LoadRoot(const std::string& list)
    {
        Write("root.xml", list);
        dialogs = std::make_unique<QVGUIFactory>(*environment, Path("root.xml"));
        // The sources and the volume are set before loadRoot because loading already builds the
        // entries that are not deferred, and those need their texts and rectangles.
        dialogs->setStringTableSource([this] { return strings_; });
        // Looks the name up at the time of the call, so a test can add a rectangle after loading.
        // Keys are instance names such as tipDialog3, not the layout's tipDialog*.
        dialogs->setRectangleSource(
            [this](const std::string& name)
            {
                const auto found = rectangles.find(name);
                return found == rectangles.end() ? QVGUIFactory::kNoRectangle : found->second;
            });
        dialogs->setInterfaceSoundVolume(&volume);
        return dialogs->loadRoot();
    }

    // Null while that instance is not built. Instance 1 is the one that a creation request without
    // a number gets.
    QVGUIElement* Dialog(const std::string& name, irr::s32 instance = 1)
    {
        return asToolkitElement(dialogs->GetTopLevelElementForGuiDialog(name, instance));
    }

    TempFolder folder;
    StringTable* strings_ = new StringTable();
    std::map<std::string, recti> rectangles;
    VolumeDouble volume;
    std::unique_ptr<QVGUIFactory> dialogs;
};

TEST_F(DialogFactoryTest, TheListBuildsWhatIsNotDeferredAndRegistersTheRest)
{
    // Only the exact text false builds at load: a missing attribute, False with a capital and an
    // empty value all leave the dialog deferred.
    ASSERT_TRUE(LoadRoot("<root>" + Entry("main.xml", "false", Entry("inner.xml", "false")) +
                         Entry("later.xml", nullptr) + Entry("tip.xml", "False") + "<other/>" +
                         Entry("options.xml", "") + "</root>"));
    QVGUIElement* main = Dialog("mainDialog");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getParent(), environment->getRootGUIElement());
    // The instance number becomes the element's ID.
    EXPECT_EQ(main->getID(), 1);
    EXPECT_STREQ(main->getText(), L"Main window");
    QVGUIElement* inner = Dialog("innerDialog");
    ASSERT_NE(inner, nullptr);
    // Nesting in the list decides the parent: inner.xml is listed inside main.xml.
    EXPECT_EQ(inner->getParent(), main);
    for (const char* deferred : {"laterDialog", "tipDialog*", "optionsDialog"})
        EXPECT_EQ(Dialog(deferred), nullptr) << deferred;
    // Building played no interface sounds, and the volume came back.
    EXPECT_EQ(volume.applied, (std::vector<float>{0.f, 0.7f}));

    // A deferred entry is known from the load on, so its name is enough to build it now.
    dialogs->CreateGuiDialog(L"laterDialog");
    QVGUIElement* later = Dialog("laterDialog");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getParent(), environment->getRootGUIElement());
    EXPECT_TRUE(later->isVisible());
}

TEST_F(DialogFactoryTest, BindingsOpenDialogsThroughTheNamedSlot)
{
    Write("bindings.xml", R"(<bindings><binding signal="value_changed" signalID="opener" )"
                          R"(slot="CreateGuiDialog" slotID="GuiFactory"/></bindings>)");
    ASSERT_TRUE(LoadRoot("<root>" + Entry("main.xml", "false") + Entry("later.xml", "true") + "</root>"));
    // Read after loading, when both ends of the binding, the opener and the factory, exist.
    ASSERT_TRUE(ReadBindingsFile(environment->getBindingRegistry(), Path("bindings.xml")));
    auto* opener =
        dynamic_cast<QVGUIElement*>(dialogs->GetTopLevelElementForGuiDialog("mainDialog")->getChildren()[0]);
    ASSERT_NE(opener, nullptr);
    // The text carried by the signal is the whole request: the dialog's name, then the instance.
    opener->value_changed.emit(L"laterDialog|1");
    EXPECT_NE(Dialog("laterDialog"), nullptr);

    // The slots refuse signals of another type.
    BindingRegistry& registry = environment->getBindingRegistry();
    // This signal carries no text. CreateGuiDialog needs one and refuses it, while
    // ToggleFocusDialog takes no argument and accepts it.
    sigslot::signal0 bare;
    EXPECT_FALSE(registry.Connect(&bare, {"GuiFactory", "CreateGuiDialog"}));
    EXPECT_TRUE(registry.Connect(&bare, {"GuiFactory", "ToggleFocusDialog"}));
    // The slots leave the registry with the factory, so the connection that just succeeded now
    // fails.
    dialogs.reset();
    EXPECT_FALSE(registry.Connect(&bare, {"GuiFactory", "ToggleFocusDialog"}));
}

TEST_F(DialogFactoryTest, InstancesOfOneLayout)
{
    ASSERT_TRUE(LoadRoot("<root>" + Entry("tip.xml", nullptr) + "</root>"));
    rectangles["tipDialog3"] = recti(10, 20, 110, 70);
    dialogs->CreateGuiDialog(L"tipDialog*|3");
    QVGUIElement* third = Dialog("tipDialog*", 3);
    ASSERT_NE(third, nullptr);
    // Building instance 3 does not bring instance 1 along.
    EXPECT_EQ(Dialog("tipDialog*", 1), nullptr);
    EXPECT_EQ(third->getID(), 3);
    EXPECT_EQ(third->getIdName(), "tipDialog3");
    EXPECT_EQ(third->getRelativePosition(), recti(10, 20, 110, 70));
    EXPECT_STREQ(third->getText(), L"Item");

    // Without a number the request means instance 1, even though instance 3 is already there.
    dialogs->CreateGuiDialog(L"tipDialog*");
    QVGUIElement* first = Dialog("tipDialog*", 1);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, third);
    EXPECT_EQ(first->getIdName(), "tipDialog1");

    // Asking again shows the same element, with its texts and rectangle again.
    third->setVisible(false);
    third->setText(L"changed");
    third->setRelativePosition(recti(0, 0, 5, 5));
    // Connected after the rectangle was spoilt by hand, so only the change made by the next
    // request is recorded.
    SignalRecorder resized;
    third->evt_resize.connect(&resized, &SignalRecorder::Text);
    dialogs->CreateGuiDialog(L"tipDialog*|3");
    EXPECT_EQ(Dialog("tipDialog*", 3), third);
    EXPECT_TRUE(third->isVisible());
    EXPECT_STREQ(third->getText(), L"Item");
    EXPECT_EQ(third->getRelativePosition(), recti(10, 20, 110, 70));
    // The text is the instance name followed by left, top, right and bottom, and it is sent once.
    EXPECT_EQ(resized.texts, std::vector<stringw>{L"tipDialog3|10|20|110|70"});
    // Instances 1 and 3 only: the repeated request reused its element instead of adding one.
    EXPECT_EQ(environment->getRootGUIElement()->getChildren().size(), 2u);
}

// In a lookup, an instance piece that is missing, empty, zero or not a number means any instance.
// This differs from CreateGuiDialog, where a missing number means 1.
TEST_F(DialogFactoryTest, AnyInstanceIsTheLowestBuiltOne)
{
    ASSERT_TRUE(LoadRoot("<root>" + Entry("tip.xml", nullptr) + "</root>"));
    // Built as 5 and then 2, so picking the lowest number cannot be mistaken for picking the
    // oldest.
    dialogs->CreateGuiDialog(L"tipDialog*|5");
    dialogs->CreateGuiDialog(L"tipDialog*|2");
    IGUIElement* second = dialogs->GetTopLevelElementForGuiDialog("tipDialog*", 2);
    IGUIElement* fifth = dialogs->GetTopLevelElementForGuiDialog("tipDialog*", 5);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(fifth, nullptr);
    // Instance 1 is registered but not built: a lookup of any instance passes over it.
    for (const wchar_t* text : {L"tipDialog*", L"tipDialog*|", L"tipDialog*|0", L"tipDialog*|x"})
        EXPECT_EQ(dialogs->findDialog(text), second) << text;

    QVGUIElement* picked = asToolkitElement(second);
    // Keeps the element alive past its destruction, so that its parent can still be checked; the
    // drop below gives this reference back.
    picked->grab();
    SignalRecorder destroyed;
    picked->destroyed.connect(&destroyed, &SignalRecorder::Count);
    dialogs->DestroyGuiDialog(L"tipDialog*");
    EXPECT_EQ(destroyed.count, 1);
    EXPECT_EQ(picked->getParent(), nullptr);
    // Destroying a dialog also takes its signals out of the registry, where they were listed under
    // the instance name.
    EXPECT_EQ(environment->getBindingRegistry().FindSignal({"tipDialog2", "destroyed"}), nullptr);
    picked->drop();
    // With 2 gone, the lowest built instance is 5.
    EXPECT_EQ(dialogs->findDialog(L"tipDialog*"), fifth);

    // The entry stays: the same instance can be built again.
    dialogs->CreateGuiDialog(L"tipDialog*|2");
    EXPECT_NE(dialogs->GetTopLevelElementForGuiDialog("tipDialog*", 2), nullptr);
    EXPECT_NE(environment->getBindingRegistry().FindSignal({"tipDialog2", "destroyed"}), nullptr);
}

TEST_F(DialogFactoryTest, HandlersMayDestroyTheDialogTheyAreCalledFor)
{
    ASSERT_TRUE(LoadRoot("<root>" + Entry("later.xml", "false") + "</root>"));
    // Calls back into the factory for the same dialog while the factory is still busy with it.
    struct Destroyer : SlotHolder
    {
        void Destroy() { factory->DestroyGuiDialog(L"laterDialog"); }
        QVGUIFactory* factory = nullptr;
    } destroyer;
    destroyer.factory = dialogs.get();
    // The handler asks for the destruction that is already under way; the nested call must do no
    // harm and the dialog must end up gone.
    Dialog("laterDialog")->destroyed.connect(&destroyer, &Destroyer::Destroy);
    dialogs->DestroyGuiDialog(L"laterDialog");
    EXPECT_EQ(Dialog("laterDialog"), nullptr);

    dialogs->CreateGuiDialog(L"laterDialog");
    QVGUIElement* later = Dialog("laterDialog");
    ASSERT_NE(later, nullptr);
    // Hidden first, so that the next request has something to reveal and the signal is sent.
    later->setVisible(false);
    later->revealed.connect(&destroyer, &Destroyer::Destroy);
    // The request now has to show the dialog and place it as well, while the revealed handler
    // destroys it on the way. The factory must therefore not count on the element lasting through
    // the whole request.
    rectangles["laterDialog"] = recti(1, 2, 3, 4);
    dialogs->CreateGuiDialog(L"laterDialog");
    EXPECT_EQ(Dialog("laterDialog"), nullptr);
}

TEST_F(DialogFactoryTest, NestedDialogsWaitForTheirParent)
{
    // The inner entry is not deferred, but its parent is, so neither is built at load.
    ASSERT_TRUE(LoadRoot("<root>" + Entry("main.xml", "true", Entry("inner.xml", "false")) + "</root>"));
    EXPECT_EQ(Dialog("innerDialog"), nullptr);
    // Asking for the child alone builds nothing, neither under the root nor by creating its parent
    // first.
    dialogs->CreateGuiDialog(L"innerDialog");
    EXPECT_EQ(Dialog("innerDialog"), nullptr);
    EXPECT_TRUE(environment->getRootGUIElement()->getChildren().empty());

    dialogs->CreateGuiDialog(L"mainDialog");
    dialogs->CreateGuiDialog(L"innerDialog");
    ASSERT_NE(Dialog("innerDialog"), nullptr);
    EXPECT_EQ(Dialog("innerDialog")->getParent(), Dialog("mainDialog"));
    // An explicit parent piece wins over the listed one.
    dialogs->CreateGuiDialog(L"innerDialog|4||");
    // The text splits into innerDialog, 4 and two empty pieces. An empty parent piece selects the
    // root, where a request without that piece would use mainDialog.
    ASSERT_NE(Dialog("innerDialog", 4), nullptr);
    EXPECT_EQ(Dialog("innerDialog", 4)->getParent(), environment->getRootGUIElement());
}

TEST_F(DialogFactoryTest, ADialogRemovedByOtherMeansIsNoLongerFound)
{
    ASSERT_TRUE(LoadRoot("<root>" + Entry("later.xml", "false") + "</root>"));
    QVGUIElement* later = Dialog("laterDialog");
    ASSERT_NE(later, nullptr);
    // The element leaves the tree without the factory being asked, so the test takes its signals
    // out of the registry first; DestroyGuiDialog would have seen to that.
    later->unregisterSignals();
    later->remove();
    // The lookup has to notice by itself that the element is gone, and the entry must still be
    // usable for building it again.
    EXPECT_EQ(Dialog("laterDialog"), nullptr);
    dialogs->CreateGuiDialog(L"laterDialog");
    EXPECT_NE(Dialog("laterDialog"), nullptr);
}

TEST_F(DialogFactoryTest, ToggleFocusDialog)
{
    ASSERT_TRUE(LoadRoot("<root>" + Entry("options.xml", "false") + "</root>"));
    QVGUIElement* options = Dialog("optionsDialog");
    ASSERT_NE(options, nullptr);
    // Before either window double has the focus, the toggle acts on optionsDialog: one call hides
    // it, the next shows it.
    dialogs->ToggleFocusDialog();
    EXPECT_FALSE(options->isVisible());
    dialogs->ToggleFocusDialog();
    EXPECT_TRUE(options->isVisible());

    auto* station = new WindowDouble(environment, "stationDialog");
    ASSERT_TRUE(environment->setFocus(station));
    // stationDialog is exempt: with the focus on it the toggle hides nothing and leaves
    // optionsDialog alone too.
    dialogs->ToggleFocusDialog();
    EXPECT_TRUE(station->isVisible());
    EXPECT_TRUE(options->isVisible());

    auto* cargo = new WindowDouble(environment, "cargoDialog");
    ASSERT_TRUE(environment->setFocus(cargo));
    // Any other focused window stands for the general case here: it is hidden itself, and
    // optionsDialog stays as it was.
    dialogs->ToggleFocusDialog();
    EXPECT_FALSE(cargo->isVisible());
    EXPECT_TRUE(options->isVisible());
}

TEST_F(DialogFactoryTest, BadListsLoadNothingAndSayWhy)
{
    struct Case
    {
        const char* what;
        std::string list;
    };
    // The second case is well-formed and holds an entry that would be built, so only the name of
    // its top element can make it fail.
    const Case cases[] = {
        {"not XML", "<root><dialog"},
        {"no root element", "<dialogs>" + Entry("later.xml", "false") + "</dialogs>"},
        {"empty file", ""},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so the comparison below sees that case's message alone.
        LogCapture log;
        EXPECT_FALSE(LoadRoot(c.list)) << c.what;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Root gui xml could not be loaded."}) << c.what;
        EXPECT_EQ(Dialog("laterDialog"), nullptr) << c.what;
        // However the load fails, the volume must be back at its starting value.
        EXPECT_EQ(volume.volume, 0.7f);
    }
    LogCapture log;
    // Built by hand because LoadRoot would write the list file, and this case needs it to be
    // absent.
    dialogs = std::make_unique<QVGUIFactory>(*environment, Path("missing.xml"));
    EXPECT_FALSE(dialogs->loadRoot());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Root gui xml could not be loaded."});
}

TEST_F(DialogFactoryTest, AnEntryWithoutALayoutNameEndsItsLevel)
{
    // The layout is well-formed but has no IdName, so there is no name to register it under.
    Write("nameless.xml", R"(<irr_gui><element type="container"><attributes/></element></irr_gui>)");
    EngineLog engineLog(device.device);
    // Inside main.xml the missing file ends the level, so later.xml is not reached while inner.xml
    // before it is built. The outer level goes on to nameless.xml and ends there, before
    // options.xml. The load as a whole still counts as a success.
    ASSERT_TRUE(LoadRoot(
        "<root>" +
        Entry("main.xml", "false",
              Entry("inner.xml", "false") + Entry("missing.xml", "false") + Entry("later.xml", "false")) +
        Entry("nameless.xml", "false") + Entry("options.xml", "false") + "</root>"));
    EXPECT_NE(Dialog("innerDialog"), nullptr);
    EXPECT_EQ(Dialog("laterDialog"), nullptr);
    EXPECT_EQ(Dialog("optionsDialog"), nullptr);
    // The path is logged without the padding that Entry put around it.
    EXPECT_EQ(
        engineLog.Count(irr::ELL_INFORMATION, "Could not find element name for: " + Path("missing.xml")), 1);
    EXPECT_EQ(
        engineLog.Count(irr::ELL_INFORMATION, "Could not find element name for: " + Path("nameless.xml")), 1);

    // A "dialog" without "xml" ends its level too.
    ASSERT_TRUE(LoadRoot("<root><dialog/>" + Entry("options.xml", "false") + "</root>"));
    EXPECT_EQ(Dialog("optionsDialog"), nullptr);
}

TEST_F(DialogFactoryTest, ALayoutThatBuildsNothingLeavesTheDialogUnbuilt)
{
    std::string layout = Layout("windowDialog");
    // Replaces the first "container", nine letters and the dialog's own type, with a type name
    // that yields no element here. The IdName stays, so this is not the nameless case tested
    // above.
    layout.replace(layout.find("container"), 9, "galaxymap");
    Write("window.xml", layout);
    ASSERT_TRUE(
        LoadRoot("<root>" + Entry("options.xml", "false") + Entry("window.xml", "false") + "</root>"));
    ASSERT_NE(Dialog("optionsDialog"), nullptr);
    EXPECT_EQ(Dialog("windowDialog"), nullptr);
    // A later request must fail as quietly as the load did.
    dialogs->CreateGuiDialog(L"windowDialog");
    EXPECT_EQ(Dialog("windowDialog"), nullptr);
}

TEST_F(DialogFactoryTest, UnknownNamesAndMissingStringsChangeNothing)
{
    ASSERT_TRUE(LoadRoot("<root>" + Entry("main.xml", "false") + "</root>"));
    const auto children = environment->getRootGUIElement()->getChildren().size();
    // Each text goes through creation, destruction and lookup, with and without an instance piece.
    // None may add or remove a child of the root.
    for (const wchar_t* text : {L"", L"nobody", L"nobody|2", L"|1"})
    {
        dialogs->CreateGuiDialog(text);
        dialogs->DestroyGuiDialog(text);
        EXPECT_EQ(dialogs->findDialog(text), nullptr) << text;
    }
    EXPECT_EQ(environment->getRootGUIElement()->getChildren().size(), children);
    EXPECT_EQ(dialogs->GetTopLevelElementForGuiDialog("nobody"), nullptr);

    LogCapture log;
    dialogs->setStringTableSource(nullptr);
    // The text is an identifier the table does know, so a replacement would show up as "Main
    // window".
    Dialog("mainDialog")->setText(L"title_main");
    dialogs->applyStringTable(environment->getRootGUIElement());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"StringTable is null!"});
    EXPECT_STREQ(Dialog("mainDialog")->getText(), L"title_main");
}

TEST(SlotTexts, PiecesAndNumbers)
{
    // Empty text gives no pieces at all, not one empty piece.
    EXPECT_EQ(splitPieces(L"", L'|').size(), 0u);
    // Two separators in a row and one at the end each leave an empty piece: a, empty, b, empty.
    const std::vector<stringw> pieces = splitPieces(L"a||b|", L'|');
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], stringw(L"a"));
    EXPECT_TRUE(pieces[1].empty());
    EXPECT_EQ(pieces[2], stringw(L"b"));
    EXPECT_TRUE(pieces[3].empty());
    struct Case
    {
        const wchar_t* text;
        irr::s32 value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, so "  -7x" gives -7 and "x1" gives 0. Values beyond 32 bits stop at the nearest
    // limit.
    for (const Case& c : {Case{L"42", 42}, Case{L"  -7x", -7}, Case{L"+3", 3}, Case{L"", 0}, Case{L"x1", 0},
                          Case{L"99999999999", 2147483647}, Case{L"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(readInteger(c.text), c.value) << c.text;
}

// A colour is read from the text's ',' pieces in place: the same as reading its split pieces.
TEST(SlotTexts, ColoursReadInPlaceAsFromTheirSplitPieces)
{
    const wchar_t* const texts[] = {L"255,128,0", L"1,2",        L"",      L",,",       L" 1, 2 ,3",
                                    L"1,2,3,4",   L"-5,300,x",   L"7,,9",  L"  ,  ,  ", L"99999999999,1,2",
                                    L"1,2,",      L"+4,-0,0012", L"a,b,c", L",5,6"};
    for (const wchar_t* text : texts)
    {
        const std::vector<stringw> parts = splitPieces(text, L',');
        // A start value unlike any result, since its alpha is 1 and a colour that was read has
        // 255. It must survive when there are fewer than three pieces.
        irr::video::SColor expected(1, 2, 3, 4);
        // Pieces after the third are ignored. SColor keeps the low eight bits of each part, so
        // "-5,300,x" becomes red 251, green 44 and blue 0. "1,2," has an empty third piece and so
        // reads blue as 0, while "1,2" is refused.
        if (parts.size() >= 3)
            expected = irr::video::SColor(255, static_cast<irr::u32>(readInteger(parts[0])),
                                          static_cast<irr::u32>(readInteger(parts[1])),
                                          static_cast<irr::u32>(readInteger(parts[2])));
        irr::video::SColor read(1, 2, 3, 4);
        EXPECT_EQ(readDecimalRgb(text, read), parts.size() >= 3) << text;
        EXPECT_EQ(read, expected) << text;
    }
}

} // namespace

namespace
{

TEST_F(DialogFactoryTest, MenuItemsTakeTheTextsOfTheirIdentifiers)
{
    // Item 0 has both a text and an identifier, and the identifier's string replaces the "?". Item
    // 1 has no identifier and keeps its own text.
    const std::string menu =
        R"(<element type="customContextMenu"><attributes><string name="IdName" value="actions"/>)"
        R"(<int name="CloseHandling" value="4"/><int name="ItemCount" value="2"/>)"
        R"(<string name="Text0" value="?"/><string name="TextID0" value="title_tip"/>)"
        R"(<string name="Text1" value="Plain"/></attributes></element>)";
    Write("menu.xml", Layout("menuDialog", "", menu));
    ASSERT_TRUE(LoadRoot("<root>" + Entry("menu.xml", "false") + "</root>"));
    // The menu is the dialog's only child. The cast gives null if the layout built some other
    // type, which the next line catches.
    auto* actions = dynamic_cast<qvgui::QVGUIContextMenu*>(Dialog("menuDialog")->getChildren()[0]);
    ASSERT_NE(actions, nullptr);
    EXPECT_STREQ(actions->getItemText(0), L"Item");
    EXPECT_STREQ(actions->getItemText(1), L"Plain");
}

} // namespace
