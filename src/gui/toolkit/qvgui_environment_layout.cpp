// Layout files ("irr_gui") and the per-type element defaults of the GUI environment.
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/toolkit/qvgui_environment.h"
#include "gui/text/wide_text.h"

#include <IFileSystem.h>
#include <IGUIElementFactory.h>
#include <IReadFile.h>
#include <IWriteFile.h>
#include <IXMLReader.h>
#include <IXMLWriter.h>
#include <IrrlichtDevice.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace qvgui
{

using irr::s32;
using irr::u32;
using irr::core::stringc;
using irr::core::stringw;
using irr::gui::IGUIElement;
using irr::io::IXMLReader;

namespace
{

// The type under which readElementDefaults files attributes when the block is not an element tag,
// or when no registered factory knows its type name.
constexpr s32 kPlainElementType = 23;

bool IsNamed(IXMLReader* reader, const wchar_t* name)
{
    return std::wcscmp(reader->getNodeName(), name) == 0;
}

// Both tags open a nesting level, so the two read loops below use this test to recurse on an
// opening tag and to stop on a closing one.
bool IsElementOrRoot(IXMLReader* reader)
{
    return IsNamed(reader, L"element") || IsNamed(reader, L"irr_gui");
}

std::string Attribute(IXMLReader* reader, const wchar_t* name)
{
    return narrowed(reader->getAttributeValue(name));
}

} // namespace

void QVGUIEnvironment::log(const char* text, const irr::c8* hint, irr::ELOG_LEVEL level) const
{
    // Without a device or a logger the message is dropped silently, so callers need not check for
    // either.
    if (Device && Device->getLogger())
        Device->getLogger()->log(text, hint, level);
}

// --- loading ----------------------------------------------------------------------------------------------

bool QVGUIEnvironment::loadGUI(const irr::io::path& filename, IGUIElement* parent)
{
    // The instance -1 means that no instance is asked for: loadGUIElement fills in a starred name
    // from 1 upwards, so the star stays in the name.
    return loadGUI(filename, parent, -1);
}

bool QVGUIEnvironment::loadGUI(irr::io::IReadFile* file, IGUIElement* parent)
{
    return loadGUI(file, parent, -1);
}

void QVGUIEnvironment::readGUIElement(IXMLReader* reader, IGUIElement* node)
{
    loadGUIElement(reader, node, -1);
}

bool QVGUIEnvironment::loadGUI(const irr::io::path& filename, IGUIElement* parent, s32 instance)
{
    // Cleared first, so that a code read after a failed open does not stem from some earlier call.
    errno = 0;
    irr::io::IReadFile* file = getFileSystem()->createAndOpenFile(filename);
    if (!file)
    {
        // Copied at once, because building the message and logging it may change errno.
        const int error = errno;
        const std::string text =
            "Unable to open gui file code:" + std::to_string(error) + " error:" + std::strerror(error);
        log(text.c_str(), filename.c_str(), irr::ELL_ERROR);
        errno = 0;
        return false;
    }
    const bool loaded = loadGUI(file, parent, instance);
    file->drop();
    return loaded;
}

// True means that the file could be read as XML, not that each element in it was built; unknown
// types and tags are just logged. The file stays the caller's to drop, as the overload taking a
// path does.
bool QVGUIEnvironment::loadGUI(irr::io::IReadFile* file, IGUIElement* parent, s32 instance)
{
    if (!file)
    {
        log("Unable to open GUI file", "", irr::ELL_ERROR);
        return false;
    }
    IXMLReader* reader = getFileSystem()->createXMLReader(file);
    if (!reader)
    {
        log("GUI is not a valid XML file", file->getFileName().c_str(), irr::ELL_ERROR);
        return false;
    }
    // One call consumes a whole top element with its nested content, so this loop moves from one
    // top-level node to the next.
    while (reader->read())
        loadGUIElement(reader, parent, instance);
    reader->drop();
    return true;
}

// Reads one element and its subtree, leaving the reader on the closing tag. An "element" tag
// creates a new child of the parent, while "irr_gui" applies its content to the existing parent,
// or to what withRoot gives for it. Nested elements recurse with the new node as their parent.
void QVGUIEnvironment::loadGUIElement(IXMLReader* reader, IGUIElement* parent, s32 instance)
{
    if (!reader)
        return;
    const irr::io::EXML_NODE nodeType = reader->getNodeType();
    if (nodeType == irr::io::EXN_NONE || nodeType == irr::io::EXN_ELEMENT_END ||
        nodeType == irr::io::EXN_COMMENT || nodeType == irr::io::EXN_UNKNOWN)
        return;

    IGUIElement* node = parent;
    const bool builtHere = IsNamed(reader, L"element");
    if (IsNamed(reader, L"irr_gui"))
        node = withRoot(parent);
    else if (builtHere)
    {
        const std::string type = Attribute(reader, L"type");
        // The node is null for an unknown type. The loop below still runs, so that the reader gets
        // past the content of the failed element.
        node = addGUIElement(type.c_str(), parent);
        if (!node)
            log("Could not create GUI element of unknown type", type.c_str(), irr::ELL_INFORMATION);
    }
    QVGUIElement* toolkit = asToolkitElement(node);

    while (reader->read())
    {
        const irr::io::EXML_NODE type = reader->getNodeType();
        // Nested levels are consumed by the recursion, closing tag included, so the first closing
        // tag met here belongs to this level.
        if (type == irr::io::EXN_ELEMENT_END && IsElementOrRoot(reader))
            break;
        if (type != irr::io::EXN_ELEMENT)
            continue;
        if (IsNamed(reader, L"attributes"))
        {
            QVGUIAttributes* attributes = new QVGUIAttributes(getVideoDriver());
            attributes->read(reader, true);
            if (node)
            {
                // The defaults of the type have to be attached before the element reads its values
                // from the set.
                if (QVGUIAttributes* defaults = defaultsOf(static_cast<s32>(node->getType())))
                {
                    attributes->setDefaults(defaults);
                    attributes->setDefaultsMode(AttributeDefaultsMode);
                }
                node->deserializeAttributes(attributes);
            }
            if (toolkit)
            {
                // A name ending in a star is a pattern for numbered copies: "slot*" loaded as
                // instance 3 becomes "slot3". This has to follow deserializing, which brings in
                // the name, and precede registerSignals, so that the signals are registered with
                // the final name in place. The check for an empty name guards the index of the
                // last character.
                const stringc& name = toolkit->getIdName();
                if (instance >= 1 && !name.empty() && name[name.size() - 1] == '*')
                {
                    toolkit->setIdName(name.subString(0, name.size() - 1) + stringc(instance));
                    toolkit->setInstance(instance);
                }
                toolkit->registerSignals();
            }
            attributes->drop();
        }
        else if (IsNamed(reader, L"bindings"))
            readBindings(reader, toolkit);
        else if (IsElementOrRoot(reader))
            loadGUIElement(reader, node, instance);
        else
            log("Found unknown element in irrlicht GUI file", narrowed(reader->getNodeName()).c_str(),
                irr::ELL_INFORMATION);
    }

    if (toolkit)
    {
        // Emitted after the closing tag, when the children have been loaded and the bindings read,
        // so handlers find the whole subtree in place.
        toolkit->created.emit();
        // A file loaded under an existing element must not give it its animators again, or opening a
        // nested dialog over and over would pile them up.
        if (builtHere)
            attachAnimators(toolkit);
    }
}

// Connects the signals and slots named between the bindings tags. Under an element "a", a signal
// entry with name "clicked", id "b" and slot "open" connects the signal a/clicked to the slot
// b/open; a slot entry with name "open", id "b" and signal "clicked" connects b/clicked to a/open.
// With a null element nothing is connected, but the entries are still read up to the closing tag.
void QVGUIEnvironment::readBindings(IXMLReader* reader, QVGUIElement* element)
{
    while (reader->read())
    {
        if (reader->getNodeType() == irr::io::EXN_ELEMENT_END && IsNamed(reader, L"bindings"))
            return;
        if (reader->getNodeType() != irr::io::EXN_ELEMENT || !element)
            continue;
        const std::string owner = element->getIdName().c_str();
        const std::string name = Attribute(reader, L"name");
        // The far end of the connection: its element comes from "id", and its member from the
        // attribute named after the opposite kind.
        const SlotKey other(Attribute(reader, L"id"),
                            Attribute(reader, IsNamed(reader, L"signal") ? L"slot" : L"signal"));
        if (IsNamed(reader, L"slot"))
        {
            Registry.ConnectByName(SignalKey(other.first, other.second), SlotKey(owner, name), true);
            continue;
        }
        if (!IsNamed(reader, L"signal"))
            continue;
        const wchar_t* argument = reader->getAttributeValue(L"arg");
        if (!argument)
        {
            Registry.ConnectByName(SignalKey(owner, name), other, true);
            continue;
        }
        // A fixed argument: an argument-less signal fires an adapter that emits the text.
        auto* signal = dynamic_cast<sigslot::signal0*>(Registry.FindSignal(SignalKey(owner, name)));
        // The cast gives null both for a signal that is not registered and for one that carries
        // arguments; in either case the entry is skipped. The element's attributes therefore have
        // to come before its bindings in the file, since reading them is what registers its
        // signals.
        if (!signal)
            continue;
        // The text becomes part of the name: "clicked" with the argument "5" is registered as
        // "clicked_stringw_5". A second entry with the same signal and text finds that name and
        // shares the adapter, while a different text gets an adapter of its own.
        const SignalKey adapted(owner, name + "_stringw_" + narrowed(argument));
        if (!Registry.FindSignal(adapted))
        {
            // The element takes ownership of the adapter, while the registry is given the address
            // of the signal inside it. The adapter must therefore live as long as that
            // registration is in use.
            QVGUIElement::TextAdapter* adapter = element->addSignalAdapter(
                std::make_unique<QVGUIElement::TextAdapter>(stringw(argument), adapted));
            signal->connect(adapter, &QVGUIElement::TextAdapter::fire);
            Registry.AddSignal(adapted, &adapter->signal);
        }
        Registry.ConnectByName(adapted, other, true);
    }
}

// Turns the element's tag into animators. A tag such as "fade|slide" is split at the bar, empty
// pieces are skipped, and each piece is looked up among the registered creators. A piece without a
// creator is ignored without a message, so creators have to be registered before the layouts that
// use them are loaded.
void QVGUIEnvironment::attachAnimators(QVGUIElement* element)
{
    const stringc tag = element->getAnimatorTag();
    if (tag.empty())
        return;
    irr::core::array<stringc> pieces;
    tag.split(pieces, "|", 1, true, false);
    for (u32 i = 0; i < pieces.size(); ++i)
        for (const auto& [name, creator] : AnimatorCreators)
            if (name == pieces[i])
            {
                if (IQVGUIAnimator* animator = creator->createAnimator(element))
                {
                    element->addAnimator(animator);
                    // The creator's reference is given up once the element has been handed the
                    // animator.
                    animator->drop();
                }
                break;
            }
}

void QVGUIEnvironment::registerAnimatorCreator(const stringc& name, IQVGUIAnimatorCreator* creator)
{
    if (!creator)
        return;
    // Grabbed before the old creator is dropped, so that registering the same creator again under
    // its name cannot delete it in between. A name has one creator, and a later registration
    // replaces the earlier one.
    creator->grab();
    for (auto& entry : AnimatorCreators)
        if (entry.first == name)
        {
            entry.second->drop();
            entry.second = creator;
            return;
        }
    AnimatorCreators.emplace_back(name, creator);
}

// --- writing ----------------------------------------------------------------------------------------------

bool QVGUIEnvironment::saveGUI(const irr::io::path& filename, IGUIElement* start)
{
    // The false asks for a fresh file instead of appending, so an existing layout of that name is
    // overwritten.
    irr::io::IWriteFile* file = getFileSystem()->createAndWriteFile(filename, false);
    if (!file)
        return false;
    const bool saved = saveGUI(file, start);
    file->drop();
    return saved;
}

bool QVGUIEnvironment::saveGUI(irr::io::IWriteFile* file, IGUIElement* start)
{
    if (!file)
        return false;
    irr::io::IXMLWriter* writer = getFileSystem()->createXMLWriter(file);
    if (!writer)
        return false;
    writer->writeXMLHeader();
    writeGUIElement(writer, withRoot(start));
    writer->drop();
    return true;
}

// Gives a set with the type's defaults attached, if there are any. The caller owns the returned
// reference and has to drop it, as writeGUIElement does at its end.
QVGUIAttributes* QVGUIEnvironment::createAttributes(s32 type) const
{
    auto* attributes = new QVGUIAttributes(getVideoDriver());
    if (QVGUIAttributes* defaults = defaultsOf(type))
    {
        attributes->setDefaults(defaults);
        attributes->setDefaultsMode(AttributeDefaultsMode);
    }
    return attributes;
}

void QVGUIEnvironment::writeGUIElement(irr::io::IXMLWriter* writer, IGUIElement* element)
{
    if (!writer || !element)
        return;
    // The element is serialized before anything is written, because the number of attributes that
    // would be written decides whether it gets a tag at all.
    QVGUIAttributes* attributes = createAttributes(static_cast<s32>(element->getType()));
    element->serializeAttributes(attributes);
    // An element equal to its type's defaults writes no tag of its own; its children stand at its level.
    const bool ownTag = attributes->getWrittenAttributeCount() != 0;
    const wchar_t* tag = element == Root ? L"irr_gui" : L"element";
    if (ownTag)
    {
        if (element == Root)
            writer->writeElement(tag, false);
        else
            writer->writeElement(tag, false, L"type", stringw(element->getTypeName()).c_str());
        writer->writeLineBreak();
        attributes->write(writer);
    }
    // Children are visited even when this element wrote no tag. Sub-elements are left out because
    // their parent control creates them itself; writing them would give a second set on loading.
    const auto& children = element->getChildren();
    for (u32 i = 0; i < children.size(); ++i)
        if (!children[i]->isSubElement())
            writeGUIElement(writer, children[i]);
    if (ownTag)
    {
        writer->writeClosingTag(tag);
        writer->writeLineBreak();
        writer->writeLineBreak();
    }
    attributes->drop();
}

// --- element defaults -------------------------------------------------------------------------------------

QVGUIAttributes* QVGUIEnvironment::defaultsOf(s32 type) const
{
    // The result is borrowed: no reference is taken for the caller. There is at most one record
    // for a type, because storeElementDefaults replaces an existing one.
    for (const ElementDefaults& record : Defaults)
        if (record.type == type)
            return record.attributes;
    return nullptr;
}

void QVGUIEnvironment::storeElementDefaults(s32 type, const stringc& name, QVGUIAttributes* attributes)
{
    // The record takes its own reference and the caller keeps its own. Grabbing before the drop
    // below keeps the set alive when the same one is stored again.
    attributes->grab();
    for (ElementDefaults& record : Defaults)
        if (record.type == type)
        {
            record.attributes->drop();
            record = {type, name, attributes};
            return;
        }
    Defaults.push_back({type, name, attributes});
}

// Makes the element's present attributes the defaults of its type, replacing earlier ones. The set
// is filled without defaults attached, unlike one from createAttributes.
void QVGUIEnvironment::registerElementDefaults(QVGUIElement* element)
{
    if (!element)
        return;
    auto* attributes = new QVGUIAttributes(getVideoDriver());
    element->serializeAttributes(attributes);
    storeElementDefaults(static_cast<s32>(element->getType()), element->getTypeName(), attributes);
    attributes->drop();
}

void QVGUIEnvironment::clearElementDefaults()
{
    // The records hold plain pointers, so clearing the list alone would leave the references
    // behind.
    for (ElementDefaults& record : Defaults)
        record.attributes->drop();
    Defaults.clear();
}

bool QVGUIEnvironment::loadElementDefaults(const irr::io::path& path)
{
    irr::io::IReadFile* file = getFileSystem()->createAndOpenFile(path);
    if (!file)
    {
        log("Unable to open gui file", path.c_str(), irr::ELL_ERROR);
        return false;
    }
    IXMLReader* reader = getFileSystem()->createXMLReader(file);
    if (!reader)
    {
        log("not a valid XML file", file->getFileName().c_str(), irr::ELL_ERROR);
        file->drop();
        return false;
    }
    // Loaded defaults are merged in: a type found in the file replaces its record, and types that
    // the file lacks keep theirs.
    while (reader->read())
        readElementDefaults(reader);
    reader->drop();
    file->drop();
    return true;
}

// Reads the defaults of one block and recurses into nested ones. No element is created; the type
// name is merely looked up in the factories to get its number, and the attributes are stored under
// that.
void QVGUIEnvironment::readElementDefaults(IXMLReader* reader)
{
    if (!reader)
        return;
    const irr::io::EXML_NODE nodeType = reader->getNodeType();
    if (nodeType == irr::io::EXN_NONE || nodeType == irr::io::EXN_UNKNOWN ||
        nodeType == irr::io::EXN_ELEMENT_END)
        return;
    s32 type = kPlainElementType;
    stringc name;
    if (IsNamed(reader, L"element"))
    {
        const std::string typeName = Attribute(reader, L"type");
        // The inner break leaves just one factory's list; the name, no longer empty, then ends the
        // outer loop. The first factory that knows the type name wins.
        for (u32 f = 0; f < getRegisteredGUIElementFactoryCount() && name.empty(); ++f)
        {
            irr::gui::IGUIElementFactory* factory = getGUIElementFactory(f);
            for (s32 t = 0; t < factory->getCreatableGUIElementTypeCount(); ++t)
            {
                const irr::c8* candidate = factory->getCreateableGUIElementTypeName(t);
                if (candidate && typeName == candidate)
                {
                    type = static_cast<s32>(factory->getCreateableGUIElementType(t));
                    name = typeName.c_str();
                    break;
                }
            }
        }
    }
    while (reader->read())
    {
        const irr::io::EXML_NODE current = reader->getNodeType();
        if (current == irr::io::EXN_ELEMENT_END && IsElementOrRoot(reader))
            return;
        if (current != irr::io::EXN_ELEMENT)
            continue;
        if (IsNamed(reader, L"attributes"))
        {
            auto* attributes = new QVGUIAttributes(getVideoDriver());
            // Read even for the root type, which is not stored, so that the reader moves past the
            // block.
            attributes->read(reader, true);
            if (type != kRootType)
                storeElementDefaults(type, name, attributes);
            attributes->drop();
        }
        else if (IsElementOrRoot(reader))
            readElementDefaults(reader);
        else
            log("Found unknown element in irrlicht GUI file", narrowed(reader->getNodeName()).c_str(),
                irr::ELL_INFORMATION);
    }
}

bool QVGUIEnvironment::saveElementDefaults(const irr::io::path& path)
{
    irr::io::IWriteFile* file = getFileSystem()->createAndWriteFile(path, false);
    if (!file)
        return false;
    irr::io::IXMLWriter* writer = getFileSystem()->createXMLWriter(file);
    if (!writer)
    {
        file->drop();
        return false;
    }
    writer->writeXMLHeader();
    // An outer element encloses the records, so the file has a single top tag. It carries no
    // attributes block of its own, so loading it stores nothing for the wrapper, and
    // readElementDefaults reaches the records by recursion.
    writer->writeElement(L"element", false, L"type", L"unknown");
    writer->writeLineBreak();
    writer->writeLineBreak();
    for (const ElementDefaults& record : Defaults)
    {
        // A type with nothing to write is left out, so loading the file later does not touch that
        // type's record.
        if (record.attributes->getWrittenAttributeCount() == 0)
            continue;
        writer->writeElement(L"element", false, L"type", stringw(record.name).c_str());
        writer->writeLineBreak();
        writer->writeLineBreak();
        record.attributes->write(writer);
        writer->writeLineBreak();
        writer->writeClosingTag(L"element");
        writer->writeLineBreak();
        writer->writeLineBreak();
    }
    writer->writeClosingTag(L"element");
    writer->writeLineBreak();
    writer->writeLineBreak();
    writer->drop();
    file->drop();
    return true;
}

} // namespace qvgui
