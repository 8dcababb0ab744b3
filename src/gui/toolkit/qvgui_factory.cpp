/*
 * Builds the GUI's dialogs from layout files and keeps an entry for a dialog name and instance
 * number, with the layout path, the parent's name and, once built, a counted reference to the
 * element. loadRoot reads the list of dialogs and builds those not deferred; CreateGuiDialog
 * builds or shows one on request, and DestroyGuiDialog removes the element but keeps the entry, so
 * that it can be built again. Lookups go through find, which first lets go of elements that have
 * left the GUI. Requests come as text split at '|': name, instance, parent name, parent instance.
 * Handlers may call back into the factory, so dialogs are grabbed while signals run.
 */
#include "gui/toolkit/qvgui_factory.h"

#include "gui/widgets/menus/qvgui_context_menu.h"
#include "gui/toolkit/qvgui_element.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/text/string_table.h"
#include "gui/text/wide_text.h"
#include "gui/widgets/qvgui_window.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <glog/logging.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <vector>

namespace qvgui
{

using irr::s32;
using irr::core::recti;
using irr::core::stringw;
using irr::gui::IGUIElement;

// Stands for "no rectangle stored". The Rectangles lookup may return it too, and
// moveToStoredRectangle then leaves the dialog where it is.
const recti QVGUIFactory::kNoRectangle(-1, -1, -1, -1);

namespace
{

constexpr s32 kMenuType = 104;

// Windows that stay where they are when the player toggles the focused one away.
constexpr std::array<const char*, 6> kWindowsNeverToggled = {
    "characterSelectDialog", "bottomBar", "actionBar", "floatyContainer", "spacePanelShade", "stationDialog"};

// These lines yield the connector types, such as CreateGuiDialogC, from which kFactorySlots below
// is made; the constructor registers that list.
QVGUI_SLOT_CONNECTOR(CreateGuiDialog, QVGUIFactory, &QVGUIFactory::CreateGuiDialog, const stringw&)
QVGUI_SLOT_CONNECTOR(DestroyGuiDialog, QVGUIFactory, &QVGUIFactory::DestroyGuiDialog, const stringw&)
QVGUI_SLOT_CONNECTOR(ToggleFocusDialog, QVGUIFactory, &QVGUIFactory::ToggleFocusDialog)

constexpr NamedSlot kFactorySlots[] = {slotOf<CreateGuiDialogC>(), slotOf<DestroyGuiDialogC>(),
                                       slotOf<ToggleFocusDialogC>()};

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone has to stop here, since substr throws when it starts past the end.
    // Otherwise both ends are cut: in " a.xml " the first and last kept positions are 1 and 5,
    // which gives a length of 5.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Parses a file read through the engine's file system; false when it does not open.
bool ParseFile(irr::io::IFileSystem* files, const std::string& path, TiXmlDocument& document)
{
    irr::io::IReadFile* file = files ? files->createAndOpenFile(path.c_str()) : nullptr;
    if (!file)
        return false;
    // An unknown size may come back negative and is taken as 0.
    std::string text(static_cast<std::size_t>(std::max<long>(file->getSize(), 0)), '\0');
    const s32 read = file->read(text.data(), static_cast<irr::u32>(text.size()));
    file->drop();
    // Cut to the bytes really read, so that a short read leaves no zero bytes at the end; a failed
    // read gives an empty text. True therefore says just that the file opened, and callers look at
    // the document's Error for the parse.
    text.resize(static_cast<std::size_t>(std::max(read, 0)));
    document.Parse(text.c_str());
    return true;
}

// The IdName of a layout's top element, or empty.
std::string DialogNameOf(const TiXmlDocument& document)
{
    const TiXmlElement* top = document.RootElement();
    // The top tag may be the dialog's element itself or a wrapper such as "irr_gui"; in a wrapper,
    // the first element child is taken.
    if (top && top->ValueStr() != "element")
        top = top->FirstChildElement("element");
    const TiXmlElement* attributes = top ? top->FirstChildElement("attributes") : nullptr;
    if (!attributes)
        return std::string();
    for (const TiXmlElement* entry = attributes->FirstChildElement("string"); entry;
         entry = entry->NextSiblingElement("string"))
    {
        const char* name = entry->Attribute("name");
        if (name && std::string(name) == "IdName")
        {
            const char* value = entry->Attribute("value");
            return value ? value : "";
        }
    }
    return std::string();
}

// The dialog announces its rectangle to whoever keeps window positions.
void AnnounceRectangle(IGUIElement* dialog)
{
    if (QVGUIElement* toolkit = asToolkitElement(dialog))
        toolkit->resized();
}

// The piece as a number, or the fallback when the text has no such piece.
s32 NumberPiece(const std::vector<stringw>& pieces, std::size_t index, s32 fallback)
{
    // For "shop|3", index 1 gives 3, while index 3 is not there and gives the fallback.
    return index < pieces.size() ? readInteger(pieces[index]) : fallback;
}

} // namespace

QVGUIFactory::QVGUIFactory(QVGUIEnvironment& environment, std::string rootFile)
    : Environment(environment), RootFile(std::move(rootFile))
{
    // Keeps the environment alive for as long as the factory refers to it; the destructor drops
    // this reference last.
    Environment.grab();
    // Both the slots and the lookup below hold this object's address, so the factory must stay at
    // one address, and the destructor has to undo both.
    Registration = BindingRegistration(Environment.getBindingRegistry(), kFactorySlots, kHolderName, this);
    // Windows snap to a built dialog ("floatyContainer").
    Environment.setDialogLookup([this](const char* name, irr::s32 instance)
                                { return GetTopLevelElementForGuiDialog(name, instance); });
}

QVGUIFactory::~QVGUIFactory()
{
    // Before the environment may go with the last reference.
    Registration.clear();
    // The lookup captured this object and would otherwise be called on a factory that is gone.
    Environment.setDialogLookup(nullptr);
    disconnect_all();
    // Built dialogs stay in the GUI, which holds them.
    for (auto& [name, instances] : Dialogs)
        for (auto& [instance, entry] : instances)
            release(entry);
    Environment.drop();
}

// --- the dialog list --------------------------------------------------------------------------------------

bool QVGUIFactory::loadRoot()
{
    // Building dialogs plays no interface sounds.
    const float volume = SoundVolume ? SoundVolume->getVolume() : 0.f;
    // A volume that is already 0 needs no muting, and the comparison at the end then makes no call
    // either.
    if (SoundVolume && volume != 0.f)
        SoundVolume->setVolume(0.f);

    // The document owns the nodes that root points to, so it has to outlive their use.
    TiXmlDocument document;
    const TiXmlElement* root = nullptr;
    if (ParseFile(Environment.getFileSystem(), RootFile, document) && !document.Error())
        root = document.FirstChildElement("root");
    if (root)
    {
        loadDialogXml(root, std::string());
        // One pass over the whole tree after the building is done. Deferred dialogs are not built
        // yet; CreateGuiDialog gives them their texts.
        applyStringTable(Environment.getRootGUIElement());
    }
    else
        LOG(ERROR) << "Root gui xml could not be loaded.";

    if (SoundVolume)
    {
        // The volume is put back whether or not the list loaded. A value outside 0 to 1 is brought
        // into range, so 1.4 comes back as 1.
        const float restored = std::clamp(volume, 0.f, 1.f);
        if (restored != SoundVolume->getVolume())
            SoundVolume->setVolume(restored);
    }
    return root != nullptr;
}

// Stores an entry for a listed dialog, builds it if it is not deferred, then recurses into the
// dialogs nested in its tag with its name as their parent. An entry without a layout path, or
// whose layout yields no name, ends its level of the list; dialogs stored before it stay.
void QVGUIFactory::loadDialogXml(const TiXmlElement* list, const std::string& parentName)
{
    if (!list)
        return;
    for (const TiXmlElement* dialog = list->FirstChildElement("dialog"); dialog;
         dialog = dialog->NextSiblingElement())
    {
        // The loop steps to the next sibling of whatever tag, so other tags have to be skipped
        // here.
        if (dialog->ValueStr() != "dialog")
            continue;
        const char* xml = dialog->Attribute("xml");
        if (!xml)
            return;
        const std::string layout = Trimmed(xml);

        std::string name;
        TiXmlDocument layoutDocument;
        if (ParseFile(Environment.getFileSystem(), layout, layoutDocument))
        {
            // The entry is filed under the IdName found in the layout, not under anything in the
            // list, so changing that IdName changes the name by which the dialog is requested.
            name = DialogNameOf(layoutDocument);
            if (layoutDocument.Error())
                Environment.log(layoutDocument.ErrorDesc(), layout.c_str(), irr::ELL_INFORMATION);
        }
        if (name.empty())
        {
            Environment.log(("Could not find element name for: " + layout).c_str(), "", irr::ELL_INFORMATION);
            return;
        }
        const char* deferredValue = dialog->Attribute("deferred");
        // Dialogs are deferred by default: a missing attribute, or one other than exactly "false",
        // leaves the building to CreateGuiDialog.
        const bool deferred = !deferredValue || std::string(deferredValue) != "false";

        DialogEntry entry{nullptr, name, layout, parentName, 1};
        if (!deferred)
        {
            // Listed dialogs are stored as instance 1, so the parent is looked up as that. If the
            // parent is itself deferred there is nothing to build into, and this dialog is stored
            // unbuilt.
            IGUIElement* parent =
                parentName.empty() ? Environment.getRootGUIElement() : builtElement(parentName, 1);
            if (parent)
                entry.element = build(layout, parent, -1);
            if (entry.element)
            {
                entry.element->setID(1);
                moveToStoredRectangle(entry.element, name);
            }
        }
        // Held across the nested level, which may replace this entry.
        IGUIElement* built = store(name, 1, std::move(entry)).element;
        if (built)
            built->grab();
        // Runs after store, so that nested dialogs find this one as their parent.
        loadDialogXml(dialog, name);
        if (built)
        {
            // Announced after the nested level, when the child dialogs are in place.
            AnnounceRectangle(built);
            built->drop();
        }
    }
}

// --- named slots ------------------------------------------------------------------------------------------

void QVGUIFactory::CreateGuiDialog(const stringw& text)
{
    // Shows a dialog, building it when needed. "shop|2" asks for instance 2 of "shop", and a
    // missing number means 1. An unknown name does nothing, since no layout is known for it.
    const std::vector<stringw> pieces = splitPieces(text, L'|');
    if (pieces.empty())
        return;
    const std::string name = narrowed(pieces[0].c_str());
    s32 instance = NumberPiece(pieces, 1, 1);

    DialogEntry* entry = find(name, instance);
    if (!entry)
    {
        // A new instance takes its layout and parent name from another entry of the same name; 0
        // accepts whichever find gives.
        const DialogEntry* model = find(name, 0);
        if (!model)
            return;
        DialogEntry copy = *model;
        // The copy has no reference of its own to the model's element. Keeping the pointer would
        // make one reference be dropped twice and would show the model's dialog instead of
        // building a new one.
        copy.element = nullptr;
        copy.beingDestroyed = false;
        entry = &store(name, instance, std::move(copy));
    }
    // Any instance asked for: the one found is the one built and shown.
    if (instance == 0)
        for (auto& [number, stored] : Dialogs[name])
            if (&stored == entry)
                instance = number;

    if (!entry->element)
    {
        const std::string parentName = pieces.size() > 2 ? narrowed(pieces[2].c_str()) : entry->parent;
        // With no parent instance given, 0 accepts whichever instance of the parent is built.
        const s32 parentInstance = NumberPiece(pieces, 3, 0);
        IGUIElement* parent =
            parentName.empty() ? Environment.getRootGUIElement() : builtElement(parentName, parentInstance);
        if (parent)
            entry->element = build(entry->layout, parent, instance);
        // With no parent or a failed load nothing is shown, and the entry stays unbuilt, so a
        // later request tries again.
        if (!entry->element)
            return;
        entry->element->setID(instance);
    }
    // New texts and showing run handlers, which may destroy the dialog: it stays alive until the end.
    IGUIElement* dialog = entry->element;
    dialog->grab();
    applyStringTable(dialog);
    dialog->setVisible(true);

    // A starred name keeps one stored rectangle per instance.
    stringw layoutName = pieces[0];
    // For "shop*" and instance 2, the first four characters and the number give "shop2", the same
    // name that loading gives the element.
    if (instance != 0 && layoutName.findFirst(L'*') >= 0)
        layoutName = layoutName.subString(0, layoutName.size() - 1) + stringw(instance);
    if (moveToStoredRectangle(dialog, narrowed(layoutName.c_str())))
        AnnounceRectangle(dialog);
    dialog->drop();
}

void QVGUIFactory::DestroyGuiDialog(const stringw& text)
{
    const std::vector<stringw> pieces = splitPieces(text, L'|');
    if (pieces.empty())
        return;
    // Here a missing number means 0, so "shop" alone destroys a built instance of whatever number,
    // whereas CreateGuiDialog takes it as 1.
    DialogEntry* entry = find(narrowed(pieces[0].c_str()), NumberPiece(pieces, 1, 0));
    if (!entry || !entry->element || entry->beingDestroyed)
        return;
    // Handlers of "destroyed" may reach this factory again: the dialog stays alive until the end, and
    // destroying it again meanwhile does nothing.
    IGUIElement* dialog = entry->element;
    dialog->grab();
    entry->beingDestroyed = true;
    if (QVGUIElement* toolkit = asToolkitElement(dialog))
    {
        // Emitted while the dialog is still in the GUI and its signals are registered, so bound
        // handlers can run; after that the signals are taken out and the element is removed.
        toolkit->destroyed.emit();
        toolkit->unregisterSignals();
    }
    dialog->remove();
    entry->beingDestroyed = false;
    // A handler may have led find to release the entry, or put another element in it. The
    // factory's reference is dropped just when the entry still holds this dialog; the entry itself
    // stays for the next build.
    if (entry->element == dialog)
        release(*entry);
    dialog->drop();
}

void QVGUIFactory::ToggleFocusDialog()
{
    IGUIElement* window = nullptr;
    for (IGUIElement* element = Environment.getFocus(); element; element = element->getParent())
    {
        IGUIElement* parent = element->getParent();
        // Climbs from the focused element to its window. A window placed directly inside another
        // window is passed over, so the outer one is hidden.
        if (element->getType() == kWindowType && !(parent && parent->getType() == kWindowType))
        {
            window = element;
            break;
        }
    }
    if (!window)
    {
        // With no window focused, the same action shows or hides the options dialog, provided it
        // is built.
        if (IGUIElement* options = GetTopLevelElementForGuiDialog("optionsDialog", 1))
            options->setVisible(!options->isVisible());
        return;
    }
    QVGUIElement* toolkit = asToolkitElement(window);
    if (!toolkit)
    {
        window->setVisible(false);
        return;
    }
    const auto kept = std::find(kWindowsNeverToggled.begin(), kWindowsNeverToggled.end(),
                                std::string(toolkit->getIdName().c_str()));
    if (kept == kWindowsNeverToggled.end())
        toolkit->hide();
}

// --- lookups ----------------------------------------------------------------------------------------------

IGUIElement* QVGUIFactory::GetTopLevelElementForGuiDialog(const std::string& name, s32 dialogId)
{
    // The result is null for a known dialog that is not built at the moment, just as for an
    // unknown name; a dialogId of 0 accepts whichever instance is built.
    return builtElement(name, dialogId);
}

IGUIElement* QVGUIFactory::findDialog(const stringw& text)
{
    const std::vector<stringw> pieces = splitPieces(text, L'|');
    if (pieces.empty())
        return nullptr;
    return builtElement(narrowed(pieces[0].c_str()), NumberPiece(pieces, 1, 0));
}

irr::core::stringw QVGUIFactory::GetString(const char* id)
{
    // The table is asked for on each call and may be missing; the identifier itself then serves as
    // the text.
    StringTable* table = StringTables ? StringTables() : nullptr;
    return table != nullptr ? table->getString(widen(id)) : widen(id);
}

void QVGUIFactory::applyStringTable(IGUIElement* element)
{
    StringTable* table = StringTables ? StringTables() : nullptr;
    if (!table)
    {
        LOG(ERROR) << "StringTable is null!";
        return;
    }
    // A lambda cannot name itself, so it gets itself as its first argument to walk down the tree.
    // Elements with an empty identifier keep their present text.
    const auto apply = [table](auto& self, IGUIElement* node) -> void
    {
        if (QVGUIElement* toolkit = asToolkitElement(node))
        {
            if (!toolkit->getTextID().empty())
                toolkit->setText(table->getString(toolkit->getTextID()));
            if (!toolkit->getToolTipID().empty())
                toolkit->setToolTipText(table->getString(toolkit->getToolTipID()));
            // Menu items carry the identifiers of their own texts.
            if (auto* menu = dynamic_cast<QVGUIContextMenu*>(toolkit))
                for (irr::u32 item = 0; item < menu->getItemCount(); ++item)
                    if (const wchar_t* id = menu->getItemTextID(item); id && *id)
                        menu->setItemText(item, table->getString(id).c_str());
        }
        // The live list, bounds checked each step: a text change may change the children.
        for (irr::u32 i = 0; i < node->getChildren().size(); ++i)
            self(self, node->getChildren()[i]);
    };
    if (element)
        apply(apply, element);
}

// --- entries ----------------------------------------------------------------------------------------------

bool QVGUIFactory::inGui(IGUIElement* element)
{
    IGUIElement* root = Environment.getRootGUIElement();
    for (; element; element = element->getParent())
        if (element == root)
            return true;
    return false;
}

void QVGUIFactory::release(DialogEntry& entry)
{
    if (entry.element)
        entry.element->drop();
    // Cleared so that a second release does nothing, and so that the entry counts as not built.
    entry.element = nullptr;
}

QVGUIFactory::DialogEntry* QVGUIFactory::find(const std::string& name, s32 instance)
{
    const auto named = Dialogs.find(name);
    if (named == Dialogs.end())
        return nullptr;
    // An element can leave the GUI without DestroyGuiDialog, and the factory's reference would
    // keep it alive out of sight. Letting it go here makes the entry count as unbuilt, so the next
    // request builds the dialog anew.
    for (auto& [number, entry] : named->second)
        if (entry.element && !inGui(entry.element))
            release(entry);
    Instances& instances = named->second;
    if (instance != 0)
    {
        const auto exact = instances.find(instance);
        return exact == instances.end() ? nullptr : &exact->second;
    }
    // Instance 0 prefers a built entry and otherwise falls back to the first one, so a non-null
    // result does not mean that the dialog exists; callers check its element.
    for (auto& [number, entry] : instances)
        if (entry.element)
            return &entry;
    return instances.empty() ? nullptr : &instances.begin()->second;
}

IGUIElement* QVGUIFactory::builtElement(const std::string& name, s32 instance)
{
    const DialogEntry* entry = find(name, instance);
    return entry ? entry->element : nullptr;
}

QVGUIFactory::DialogEntry& QVGUIFactory::store(const std::string& name, s32 instance, DialogEntry entry)
{
    DialogEntry& stored = Dialogs[name][instance];
    // A replaced entry gives up its reference first. The new entry's pointer is taken over without
    // a grab, so the caller has to hand over the reference that goes with it.
    release(stored);
    stored = std::move(entry);
    return stored;
}

IGUIElement* QVGUIFactory::build(const std::string& layout, IGUIElement* parent, s32 instance)
{
    // Only an element the load added is the dialog: a layout whose top element could not be built must
    // not pass off an older child as its dialog.
    const irr::u32 before = parent->getChildren().size();
    if (!Environment.loadGUI(layout.c_str(), parent, instance) || parent->getChildren().size() <= before)
        return nullptr;
    // A new child goes to the end of the parent's list, so the last one is the dialog. If the list
    // did not grow, the load counts as failed.
    IGUIElement* dialog = parent->getChildren()[parent->getChildren().size() - 1];
    // This reference belongs to the entry that receives the dialog, and release drops it.
    dialog->grab();
    return dialog;
}

// True means that the dialog was moved, which CreateGuiDialog uses to decide whether to announce
// its rectangle. With no lookup set, the dialog keeps the position from its layout.
bool QVGUIFactory::moveToStoredRectangle(IGUIElement* dialog, const std::string& layoutName)
{
    const recti rectangle = Rectangles ? Rectangles(layoutName) : kNoRectangle;
    if (rectangle == kNoRectangle)
        return false;
    dialog->setRelativePosition(rectangle);
    return true;
}

} // namespace qvgui
