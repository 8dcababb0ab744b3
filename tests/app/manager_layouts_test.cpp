// The shipped layouts against the window managers of the registration table: every slot a layout binds
// exists once the managers are made and the listed dialogs built (a widget class registers its slots with its
// first widget), and building every listed dialog leaves no binding of theirs waiting
// (a misspelt value or handler name, or a widget signal of the wrong kind, would wait for ever), and every
// binding to a manager reaches that manager (a slot name is registered once, by the first class offering
// it: another class's binding of that name connects nothing).
#include "app/key_input.h"
#include "app/logic_registration.h"
#include "app/modal_boxes.h"
#include "gui/bound_values/bound_values.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/toolkit_environment.h"
#include "hud/action_interface.h"
#include "hud/hud_install.h"
#include "maps/maps_install.h"
#include "hud/target_interface.h"
#include "services/logic_manager.h"

#include <gtest/gtest.h>
#include "chat/chat_set_up.h"
#include "chat/chat_window.h"

#include "core/sigslot.h"

#include <tinyxml.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sigslot
{
struct test_hook
{
    static bool Reaches(const _signal_base& signal, const _has_slots_base* holder)
    {
        for (const _connection_any* connection : signal.connections_)
            if (connection->target() == holder)
                return true;
        return false;
    }
};
} // namespace sigslot

namespace
{

const std::filesystem::path kLayoutFolder = std::filesystem::path(QV_DATA_DIR) / "UI" / "XML";

// The managers of the registration table in a logic manager of their own, for the length of a test, with
// the HUD's widgets and the target interface the game set-up makes.
struct RegisteredManagers
{
    explicit RegisteredManagers(qvgui::BindingRegistry& registry)
        : previous(LogicManager::SetLogicManager(&logic)), gameValues(RegisterGameValues(registry)),
          handlers(CreateLogicHandlers(logic, LogicRegistrations(), registry))
    {
        qvgui::InstallHud();
        qvgui::InstallMaps(nullptr);
        chat::ChatSetUp(&registry);
        chat::InstallChatWindow();
        qvgui::ActionRegistry::Get().Set(qvgui::kTargetActionTag, new qvgui::TargetInterface(registry, nullptr));
    }
    ~RegisteredManagers()
    {
        qvgui::ActionRegistry::Get().Clear();
        chat::ChatTearDown();
        handlers.clear();
        LogicManager::SetLogicManager(previous);
    }

    // The game set-up registers the game's values (the per-frame signal among them) before the managers.
    static bool RegisterGameValues(qvgui::BindingRegistry& registry)
    {
        bound::RegisterGameValues(registry);
        RegisterChatKey(registry);
        return true;
    }

    LogicManager logic;
    LogicManager* previous;
    bool gameValues;
    std::vector<std::unique_ptr<ILogicHandler>> handlers;
};

// The slot names that layouts bind to ("slot" of a "signal" binding, "name" of a "slot" binding) and that
// the bindings file names.
void CollectSlotNames(const TiXmlElement* node, std::vector<std::string>& slots)
{
    for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const bool inBindings = node->ValueStr() == "bindings";
        if (inBindings && child->ValueStr() == "signal" && child->Attribute("slot"))
            slots.push_back(child->Attribute("slot"));
        else if (inBindings && child->ValueStr() == "slot" && child->Attribute("name"))
            slots.push_back(child->Attribute("name"));
        else if (inBindings && child->ValueStr() == "binding" && child->Attribute("slot"))
            slots.push_back(child->Attribute("slot"));
        CollectSlotNames(child, slots);
    }
}

// Whether an element's attributes set the named flag.
bool FlagSet(const TiXmlElement* element, const char* name)
{
    const TiXmlElement* attributes = element->FirstChildElement("attributes");
    for (const TiXmlElement* a = attributes ? attributes->FirstChildElement("bool") : nullptr; a;
         a = a->NextSiblingElement("bool"))
        if (a->Attribute("name") && std::string(a->Attribute("name")) == name)
            return a->Attribute("value") && std::string(a->Attribute("value")) == "true";
    return false;
}

// The slots of the elements that bind their "dragged" signal (the item lists) but cannot be dragged or take
// no drops.
void CollectDraggedLists(const TiXmlElement* node, std::vector<std::string>& faults)
{
    for (const TiXmlElement* child = node->FirstChildElement("element"); child;
         child = child->NextSiblingElement("element"))
    {
        const TiXmlElement* bindings = child->FirstChildElement("bindings");
        for (const TiXmlElement* b = bindings ? bindings->FirstChildElement("signal") : nullptr; b;
             b = b->NextSiblingElement("signal"))
            if (b->Attribute("name") && std::string(b->Attribute("name")) == "dragged" &&
                !(FlagSet(child, "Draggable") && FlagSet(child, "AcceptsDrop")))
                faults.push_back(b->Attribute("slot") ? b->Attribute("slot") : "?");
        CollectDraggedLists(child, faults);
    }
}

// The IdNames of the dialogs listed under one entry of the dialog list, a page inside its dialog included.
void CollectDialogNames(const TiXmlElement* parent, std::vector<std::string>& names)
{
    for (const TiXmlElement* dialog = parent->FirstChildElement("dialog"); dialog;
         dialog = dialog->NextSiblingElement("dialog"))
    {
        TiXmlDocument layout((std::filesystem::path(QV_DATA_DIR) / dialog->Attribute("xml")).string());
        if (layout.LoadFile())
        {
            const TiXmlElement* element = layout.RootElement()->FirstChildElement("element");
            const TiXmlElement* attributes = element ? element->FirstChildElement("attributes") : nullptr;
            for (const TiXmlElement* a = attributes ? attributes->FirstChildElement() : nullptr; a;
                 a = a->NextSiblingElement())
                if (a->Attribute("name") && std::string(a->Attribute("name")) == "IdName")
                    names.push_back(a->Attribute("value"));
        }
        CollectDialogNames(dialog, names);
    }
}

// The dialog names of the dialog list: the IdName of each listed layout's first element.
std::vector<std::string> ListedDialogNames()
{
    std::vector<std::string> names;
    TiXmlDocument list((kLayoutFolder / "root.xml").string());
    if (list.LoadFile() && list.RootElement() != nullptr)
        CollectDialogNames(list.RootElement(), names);
    return names;
}

// Builds every dialog of the dialog list that loading the list left unbuilt, from the data folder.
void BuildEveryListedDialog(ToolkitEnvironment& gui, qvgui::QVGUIFactory& dialogs)
{
    irr::io::IFileSystem* files = gui.device.device->getFileSystem();
    const irr::io::path before = files->getWorkingDirectory();
    ASSERT_TRUE(files->changeWorkingDirectoryTo(QV_DATA_DIR));
    ASSERT_TRUE(dialogs.loadRoot());
    const std::vector<std::string> names = ListedDialogNames();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names)
    {
        if (dialogs.GetTopLevelElementForGuiDialog(name) == nullptr)
            dialogs.CreateGuiDialog(irr::core::stringw(name.c_str()));
        EXPECT_NE(dialogs.GetTopLevelElementForGuiDialog(name), nullptr) << name;
    }
    files->changeWorkingDirectoryTo(before);
}

TEST(ManagerLayouts, EveryBoundSlotNameExists)
{
    ToolkitEnvironment gui;
    qvgui::BindingRegistry& registry = gui.environment->getBindingRegistry();
    RegisteredManagers managers(registry);
    qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml"); // registers the factory's slots
    ModalBoxes boxes; // the game manager's slots
    boxes.Install(*gui.environment);
    // A widget class registers its slots when its first widget is made.
    BuildEveryListedDialog(gui, dialogs);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kLayoutFolder))
    {
        if (entry.path().extension() != ".xml")
            continue;
        TiXmlDocument document(entry.path().string());
        ASSERT_TRUE(document.LoadFile()) << entry.path() << ": " << document.ErrorDesc();
        std::vector<std::string> slots;
        if (document.RootElement())
            CollectSlotNames(document.RootElement(), slots);
        for (const std::string& slot : slots)
            EXPECT_TRUE(registry.HasSlot(slot))
                << entry.path() << " binds to the unknown slot \"" << slot << "\"";
    }
}

TEST(ManagerLayouts, BuildingEveryListedDialogLeavesNoBindingWaiting)
{
    ToolkitEnvironment gui;
    qvgui::BindingRegistry& registry = gui.environment->getBindingRegistry();
    RegisteredManagers managers(registry);
    ASSERT_NE(LogicManager::GetLogicManager()->GetHandler("ConnectManager"), nullptr);
    qvgui::QVGUIFactory dialogs(*gui.environment, "UI/XML/root.xml");
    BuildEveryListedDialog(gui, dialogs);
    // The registry keeps every binding that once waited; one whose signal, holder and slot all exist now
    // was made when the last of them came, unless the slot's name belongs to another class.
    for (const qvgui::PendingBinding& binding : registry.Pending())
    {
        const sigslot::_signal_base* signal = registry.FindSignal({binding.signalOwner, binding.signalName});
        const auto* manager = dynamic_cast<const sigslot::_has_slots_base*>(
            LogicManager::GetLogicManager()->GetHandler(binding.holderName));
        if (signal != nullptr && registry.HasHolder(binding.holderName) && registry.HasSlot(binding.slotName))
        {
            if (manager != nullptr && !sigslot::test_hook::Reaches(*signal, manager))
                ADD_FAILURE() << "The binding (" << binding.signalOwner << ", " << binding.signalName << ") -> ("
                              << binding.holderName << ", " << binding.slotName
                              << ") connects nothing: another class registered the slot's name first";
            continue;
        }
        ADD_FAILURE() << "The binding (" << binding.signalOwner << ", " << binding.signalName << ") -> ("
                      << binding.holderName << ", " << binding.slotName << ") was left waiting";
    }
}

// Items are dragged between the item lists and thrown into space: every list whose drag a manager hears can
// be dragged and takes the other lists' drops, and the space panel takes drops.
TEST(ManagerLayouts, ItemListsDragAndTakeDropsAndTheSpacePanelTakesDrops)
{
    std::vector<std::string> faults;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kLayoutFolder))
    {
        if (entry.path().extension() != ".xml")
            continue;
        TiXmlDocument document(entry.path().string());
        ASSERT_TRUE(document.LoadFile()) << entry.path() << ": " << document.ErrorDesc();
        if (document.RootElement())
            CollectDraggedLists(document.RootElement(), faults);
    }
    EXPECT_EQ(faults, std::vector<std::string>{}) << "item lists that cannot be dragged or take no drops";
    TiXmlDocument space((kLayoutFolder / "space_panel.xml").string());
    ASSERT_TRUE(space.LoadFile());
    const TiXmlElement* shade = space.RootElement()->FirstChildElement("element");
    const TiXmlElement* panel = shade != nullptr ? shade->FirstChildElement("element") : nullptr;
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(FlagSet(panel, "AcceptsDrop"));
}

} // namespace
