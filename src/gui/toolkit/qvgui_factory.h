// The dialog factory: knows every dialog (top-level window) of the client by name and instance number,
// builds the ones the dialog list does not defer, and creates, destroys and finds dialogs later, for
// code directly and for the GUI through its named slots on the holder "GuiFactory". Main thread only.
#pragma once

#include "gui/toolkit/binding_registry.h"
#include "services/logic_manager.h"

#include <irrString.h>
#include <rect.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class TiXmlElement;

namespace irr::gui
{
class IGUIElement;
}

namespace qvgui
{

class QVGUIEnvironment;
class StringTable;

// The volume of the interface sounds, which building dialogs at start-up turns down.
class IInterfaceSoundVolume
{
public:
    virtual float getVolume() = 0;
    // Stores the volume and applies it to the sounds that play.
    virtual void setVolume(float volume) = 0;

protected:
    ~IInterfaceSoundVolume() = default;
};

class QVGUIFactory : public ILogicHandler
{
public:
    // Answered by the rectangle source for a dialog without a stored rectangle.
    static const irr::core::recti kNoRectangle;
    // The factory's holder name in the binding registry.
    static constexpr const char* kHolderName = "GuiFactory";

    // Registers the three named slots and itself as holder "GuiFactory" in the environment's binding
    // registry. rootFile is the dialog list, read by loadRoot.
    QVGUIFactory(QVGUIEnvironment& environment, std::string rootFile);
    ~QVGUIFactory() override;
    QVGUIFactory(const QVGUIFactory&) = delete;
    QVGUIFactory& operator=(const QVGUIFactory&) = delete;

    // Reads the dialog list, builds the dialogs it does not defer and puts the string table's texts into
    // the whole GUI. False, with an error logged, when the list is missing, not XML or has no "root".
    bool loadRoot();
    // One level of the dialog list under the named parent dialog (empty: the environment's root).
    void loadDialogXml(const TiXmlElement* list, const std::string& parentName);

    // Named slots. Texts are pieces joined by "|": dialog name, instance number (1 when absent), parent
    // dialog name, parent instance (any when absent).
    void CreateGuiDialog(const irr::core::stringw& text);
    // Dialog name, instance number (any when absent). The entry stays, so the dialog can be built again.
    void DestroyGuiDialog(const irr::core::stringw& text);
    // Hides the focused top-level window, or shows and hides "optionsDialog" when nothing has the focus.
    void ToggleFocusDialog();

    // The built dialog of that name and instance, or null.
    irr::gui::IGUIElement* GetTopLevelElementForGuiDialog(const std::string& name, irr::s32 dialogId = 1);
    // Dialog name and instance number; without a number any built instance (the lowest). Empty: null.
    irr::gui::IGUIElement* findDialog(const irr::core::stringw& text);
    // The string table's text for the id (the id itself when the table lacks it); without a table the id
    // widened. Window managers take their captions and messages through it.
    irr::core::stringw GetString(const char* id);
    // Replaces the string-table ids of the subtree's toolkit elements by their texts.
    void applyStringTable(irr::gui::IGUIElement* element);

    // What the rest of the client lends the factory; each may be left unset. The string table is asked
    // for at every use (none: its ids stay); the rectangle source gives a dialog's stored rectangle or
    // kNoRectangle; the volume is that of the interface sounds.
    void setStringTableSource(std::function<StringTable*()> source) { StringTables = std::move(source); }
    void setRectangleSource(std::function<irr::core::recti(const std::string&)> source)
    {
        Rectangles = std::move(source);
    }
    void setInterfaceSoundVolume(IInterfaceSoundVolume* volume) { SoundVolume = volume; }

private:
    struct DialogEntry
    {
        // Held with a reference while built.
        irr::gui::IGUIElement* element = nullptr;
        std::string name;
        std::string layout;
        std::string parent;
        irr::s32 instance = 1;
        bool beingDestroyed = false;
    };
    // Instances of one name by number.
    using Instances = std::map<irr::s32, DialogEntry>;

    // The entry of (name, instance), instance 0 meaning any: the lowest built instance, else the lowest
    // one. A held element that has left the GUI counts as not built any more. Null when there is none.
    DialogEntry* find(const std::string& name, irr::s32 instance);
    // The stored element of the entry found, or null.
    irr::gui::IGUIElement* builtElement(const std::string& name, irr::s32 instance);
    // Stores the entry, with the reference it holds, under (name, instance), replacing one stored there.
    DialogEntry& store(const std::string& name, irr::s32 instance, DialogEntry entry);
    // Loads the layout under the parent; the element it added last, with a reference for the caller, or
    // null when it added none.
    irr::gui::IGUIElement* build(const std::string& layout, irr::gui::IGUIElement* parent, irr::s32 instance);
    // Gives the dialog the rectangle stored for the name; false when none is stored.
    bool moveToStoredRectangle(irr::gui::IGUIElement* dialog, const std::string& layoutName);
    void release(DialogEntry& entry);
    bool inGui(irr::gui::IGUIElement* element);

    QVGUIEnvironment& Environment;
    std::string RootFile;
    std::map<std::string, Instances> Dialogs;
    std::function<StringTable*()> StringTables;
    std::function<irr::core::recti(const std::string&)> Rectangles;
    IInterfaceSoundVolume* SoundVolume = nullptr;
    BindingRegistration Registration;
};

} // namespace qvgui
