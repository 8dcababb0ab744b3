/*
 * Keeps an ordered list of named, reference-counted attributes and adds, sets and answers them by
 * name or by index, besides reading and writing the list as XML. Typed calls go through the
 * virtual getters and setters of the stored attribute, so its kind decides how a value is
 * converted. A lookup by name may fall through to a second set of defaults, while access by index
 * stays within this set's own list. The list owns one reference to each attribute, taken over at
 * creation and dropped on removal. Writing can leave out values equal to their default, so the
 * same defaults are needed to see them again after reading.
 */
#include "gui/toolkit/qvgui_attributes.h"

#include <IVideoDriver.h>
#include <IXMLWriter.h>
#include <irrXML.h>

#include <cstring>
#include <cwchar>

namespace qvgui
{

// The driver may be null. The set holds its own reference because it passes the pointer on to the
// texture attributes it creates later.
QVGUIAttributes::QVGUIAttributes(video::IVideoDriver* driver) : Driver(driver)
{
    if (Driver)
        Driver->grab();
}

QVGUIAttributes::~QVGUIAttributes()
{
    // The attributes go first, while this set still holds its reference to the driver that its
    // texture attributes were given.
    clear();
    if (Defaults)
        Defaults->drop();
    if (Driver)
        Driver->drop();
}

// Own attributes come before defaults, and among duplicates the first added wins. The pointer is
// borrowed: no reference is taken for the caller. It can also belong to the defaults, so changing
// the attribute through it would change them for every set that shares them.
IQVGUIAttribute* QVGUIAttributes::lookupAttribute(const c8* attributeName) const
{
    if (!attributeName)
        return nullptr;
    for (u32 i = 0; i < Attributes.size(); ++i)
        if (Attributes[i]->Name == attributeName)
            return Attributes[i];
    // The search continues under the other set's own mode and defaults, so defaults can be
    // chained. A missing name walks the whole chain, which therefore has to end and must not lead
    // back to this set.
    if (Defaults && readsThrough())
        return Defaults->lookupAttribute(attributeName);
    return nullptr;
}

// The sign is tested before the cast, since -1 would turn into a huge unsigned number. This lets
// the -1 that findAttribute gives for a missing name be passed in, with null as the answer.
IQVGUIAttribute* QVGUIAttributes::at(s32 index) const
{
    return index >= 0 && static_cast<u32>(index) < Attributes.size() ? Attributes[index] : nullptr;
}

// Takes over the reference the attribute was created with, so callers neither grab nor drop it.
// Names are not checked for duplicates: after adding "a" as 1 and again as 2, a lookup by name
// finds 1, and the second is reached by its index.
void QVGUIAttributes::append(IQVGUIAttribute* attribute)
{
    Attributes.push_back(attribute);
}

// --- the whole set ----------------------------------------------------------------------------------------

u32 QVGUIAttributes::getAttributeCount() const
{
    return Attributes.size();
}

const c8* QVGUIAttributes::getAttributeName(s32 index)
{
    IQVGUIAttribute* found = at(index);
    return found ? found->Name.c_str() : nullptr;
}

irr::io::E_ATTRIBUTE_TYPE QVGUIAttributes::getAttributeType(const c8* attributeName)
{
    IQVGUIAttribute* found = lookupAttribute(attributeName);
    // This is the toolkit's own EAT_UNKNOWN, one past EAT_RECTF, and not the engine's constant of
    // that name. The cast is needed because the toolkit's numbers belong to a different enum.
    return static_cast<irr::io::E_ATTRIBUTE_TYPE>(found ? found->getType() : EAT_UNKNOWN);
}

irr::io::E_ATTRIBUTE_TYPE QVGUIAttributes::getAttributeType(s32 index)
{
    IQVGUIAttribute* found = at(index);
    return static_cast<irr::io::E_ATTRIBUTE_TYPE>(found ? found->getType() : EAT_UNKNOWN);
}

const wchar_t* QVGUIAttributes::getAttributeTypeString(const c8* attributeName)
{
    IQVGUIAttribute* found = lookupAttribute(attributeName);
    return found ? found->getTypeString() : L"unknown";
}

const wchar_t* QVGUIAttributes::getAttributeTypeString(s32 index)
{
    IQVGUIAttribute* found = at(index);
    return found ? found->getTypeString() : L"unknown";
}

// Counts names found in the defaults too when lookups read through. A name can therefore exist
// here while findAttribute answers -1 for it.
bool QVGUIAttributes::existsAttribute(const c8* attributeName)
{
    return lookupAttribute(attributeName);
}

// Looks at this set's own list and leaves the defaults out, because the result has to be usable as
// an index into that list.
s32 QVGUIAttributes::findAttribute(const c8* attributeName) const
{
    if (!attributeName)
        return -1;
    for (u32 i = 0; i < Attributes.size(); ++i)
        if (Attributes[i]->Name == attributeName)
            return static_cast<s32>(i);
    return -1;
}

// Dropping releases this set's reference, so an attribute grabbed elsewhere lives on. Defaults,
// their mode and the driver stay as they are.
void QVGUIAttributes::clear()
{
    for (u32 i = 0; i < Attributes.size(); ++i)
        Attributes[i]->drop();
    Attributes.clear();
}

// --- kinds held by value ----------------------------------------------------------------------------------

// add, set by name, get by name, get by index and set by index of one value type, each through the
// attribute's own converting getter and setter.
#define QVGUI_VALUE_OPERATIONS(Type, Kind, AddName, GetName, Getter, Setter, Missing)                        \
    void QVGUIAttributes::AddName(const c8* attributeName, Type value)                                       \
    {                                                                                                        \
        append(new Kind(attributeName, value));                                                              \
    }                                                                                                        \
    void QVGUIAttributes::setAttribute(const c8* attributeName, Type value)                                  \
    {                                                                                                        \
        setByName(                                                                                           \
            attributeName, [&](IQVGUIAttribute& a) { a.Setter(value); },                                     \
            [&] { return new Kind(attributeName, value); });                                                 \
    }                                                                                                        \
    void QVGUIAttributes::setAttribute(s32 index, Type value)                                                \
    {                                                                                                        \
        setByIndex(index, [&](IQVGUIAttribute& a) { a.Setter(value); });                                     \
    }                                                                                                        \
    QVGUI_GETTERS(Type, GetName, Getter, Missing)

// The empty last argument leaves the generated getters without const.
#define QVGUI_GETTERS(Type, GetName, Getter, Missing) QVGUI_GETTER_QUALIFIED(Type, GetName, Getter, Missing, )

// A value type may be given as a const reference, as for arrays and matrices. Stripping it makes
// the getter return a copy instead of a reference to a temporary. Missing applies when no
// attribute is found, which differs from an attribute that cannot convert: asked for a colour, an
// int attribute answers opaque white, while an absent name answers SColor(0).
#define QVGUI_GETTER_QUALIFIED(Type, GetName, Getter, Missing, Const)                                        \
    std::remove_cvref_t<Type> QVGUIAttributes::GetName(const c8* attributeName) Const                        \
    {                                                                                                        \
        IQVGUIAttribute* found = lookupAttribute(attributeName);                                             \
        return found ? found->Getter() : Missing;                                                            \
    }                                                                                                        \
    std::remove_cvref_t<Type> QVGUIAttributes::GetName(s32 index) Const                                      \
    {                                                                                                        \
        IQVGUIAttribute* found = at(index);                                                                  \
        return found ? found->Getter() : Missing;                                                            \
    }

void QVGUIAttributes::addInt(const c8* attributeName, s32 value)
{
    append(new QVGUIIntAttribute(attributeName, value));
}
void QVGUIAttributes::setAttribute(const c8* attributeName, s32 value)
{
    // The first action uses the setter of whatever kind is stored, so 3 given to a float attribute
    // becomes 3.f and the attribute stays a float. The second creates an int attribute. Both
    // capture by reference and so have to run before this call returns.
    setByName(
        attributeName, [&](IQVGUIAttribute& a) { a.setInt(value); },
        [&] { return new QVGUIIntAttribute(attributeName, value); });
}
void QVGUIAttributes::setAttribute(s32 index, s32 value)
{
    // No creating action is passed, as an index gives no name for a new attribute.
    setByIndex(index, [&](IQVGUIAttribute& a) { a.setInt(value); });
}
// Written out apart from the other value types because these getters are const.
QVGUI_GETTER_QUALIFIED(s32, getAttributeAsInt, getInt, 0, const)

QVGUI_VALUE_OPERATIONS(f32, QVGUIFloatAttribute, addFloat, getAttributeAsFloat, getFloat, setFloat, 0.f)
QVGUI_VALUE_OPERATIONS(bool, QVGUIBoolAttribute, addBool, getAttributeAsBool, getBool, setBool, false)
QVGUI_VALUE_OPERATIONS(const core::array<core::stringw>&, QVGUIStringWArrayAttribute, addArray,
                       getAttributeAsArray, getArray, setArray, core::array<core::stringw>())
QVGUI_VALUE_OPERATIONS(video::SColor, QVGUIColorAttribute, addColor, getAttributeAsColor, getColor, setColor,
                       video::SColor(0))
QVGUI_VALUE_OPERATIONS(video::SColorf, QVGUIColorfAttribute, addColorf, getAttributeAsColorf, getColorf,
                       setColor, video::SColorf())
QVGUI_VALUE_OPERATIONS(core::vector3df, QVGUIVector3DAttribute, addVector3d, getAttributeAsVector3d,
                       getVector, setVector, core::vector3df())
QVGUI_VALUE_OPERATIONS(core::vector2df, QVGUIVector2DAttribute, addVector2d, getAttributeAsVector2d,
                       getVector2d, setVector2d, core::vector2df())
QVGUI_VALUE_OPERATIONS(core::position2di, QVGUIPosition2DAttribute, addPosition2d, getAttributeAsPosition2d,
                       getPosition, setPosition, core::position2di())
QVGUI_VALUE_OPERATIONS(core::rect<s32>, QVGUIRectAttribute, addRect, getAttributeAsRect, getRect, setRect,
                       core::rect<s32>())
QVGUI_VALUE_OPERATIONS(core::dimension2d<u32>, QVGUIDimension2dAttribute, addDimension2d,
                       getAttributeAsDimension2d, getDimension2d, setDimension2d, core::dimension2d<u32>())
QVGUI_VALUE_OPERATIONS(const core::matrix4&, QVGUIMatrixAttribute, addMatrix, getAttributeAsMatrix, getMatrix,
                       setMatrix, core::matrix4())
QVGUI_VALUE_OPERATIONS(core::quaternion, QVGUIQuaternionAttribute, addQuaternion, getAttributeAsQuaternion,
                       getQuaternion, setQuaternion, core::quaternion())
QVGUI_VALUE_OPERATIONS(core::aabbox3df, QVGUIBBoxAttribute, addBox3d, getAttributeAsBox3d, getBBox, setBBox,
                       core::aabbox3df())
QVGUI_VALUE_OPERATIONS(core::plane3df, QVGUIPlaneAttribute, addPlane3d, getAttributeAsPlane3d, getPlane,
                       setPlane, core::plane3df())
QVGUI_VALUE_OPERATIONS(core::triangle3df, QVGUITriangleAttribute, addTriangle3d, getAttributeAsTriangle3d,
                       getTriangle, setTriangle, core::triangle3df())
QVGUI_VALUE_OPERATIONS(core::line2df, QVGUILine2dAttribute, addLine2d, getAttributeAsLine2d, getLine2d,
                       setLine2d, core::line2df())
QVGUI_VALUE_OPERATIONS(core::line3df, QVGUILine3dAttribute, addLine3d, getAttributeAsLine3d, getLine3d,
                       setLine3d, core::line3df())
QVGUI_VALUE_OPERATIONS(void*, QVGUIUserPointerAttribute, addUserPointer, getAttributeAsUserPointer,
                       getUserPointer, setUserPointer, nullptr)

#undef QVGUI_VALUE_OPERATIONS
#undef QVGUI_GETTERS
#undef QVGUI_GETTER_QUALIFIED

// --- texts ------------------------------------------------------------------------------------------------

// Setting a text by name looks at this set's own attributes only; a null text removes the first of the name.
template <class Char>
static void setText(QVGUIAttributes& set, core::array<IQVGUIAttribute*>& list, const c8* attributeName,
                    const Char* value)
{
    // The defaults are not searched, so setting a text here cannot alter a value shared with other
    // sets.
    const s32 index = set.findAttribute(attributeName);
    if (index >= 0)
    {
        if (value)
        {
            // The attribute keeps its kind and interprets the text itself: a colour attribute
            // given a text reads it as a colour and does not become a string.
            list[index]->setString(value);
        }
        else
        {
            // The drop comes before the erase because the pointer is read from the list. Erasing
            // moves later attributes down one place, so indices held by callers shift: with three
            // attributes, removing index 1 makes the former index 2 the new index 1. A later
            // duplicate, or a default, may now answer for the name.
            list[index]->drop();
            list.erase(index);
        }
    }
    else if (value)
    {
        // The character type picks the constructor, and with it whether the new attribute holds
        // 8-bit or wide text. A null text for a name not in the list changes nothing.
        list.push_back(new QVGUIStringAttribute(attributeName, value));
    }
}

void QVGUIAttributes::addString(const c8* attributeName, const c8* value)
{
    append(new QVGUIStringAttribute(attributeName, value));
}

void QVGUIAttributes::setAttribute(const c8* attributeName, const c8* value)
{
    setText(*this, Attributes, attributeName, value);
}

core::stringc QVGUIAttributes::getAttributeAsString(const c8* attributeName)
{
    IQVGUIAttribute* found = lookupAttribute(attributeName);
    return found ? found->getString() : core::stringc();
}

void QVGUIAttributes::getAttributeAsString(const c8* attributeName, c8* target)
{
    const core::stringc text = getAttributeAsString(attributeName);
    // Copies the terminator as well, so the target needs room for the text's length plus one; no
    // size is passed to check against. A missing attribute gives an empty text, which still writes
    // one zero byte.
    std::memcpy(target, text.c_str(), text.size() + 1);
}

core::stringc QVGUIAttributes::getAttributeAsString(s32 index)
{
    IQVGUIAttribute* found = at(index);
    return found ? found->getString() : core::stringc();
}

void QVGUIAttributes::setAttribute(s32 index, const c8* value)
{
    // Null is handed on to the attribute here, whereas setting by name treats it as a removal.
    // Indices therefore stay as they were.
    setByIndex(index, [&](IQVGUIAttribute& a) { a.setString(value); });
}

void QVGUIAttributes::addString(const c8* attributeName, const wchar_t* value)
{
    append(new QVGUIStringAttribute(attributeName, value));
}

void QVGUIAttributes::setAttribute(const c8* attributeName, const wchar_t* value)
{
    setText(*this, Attributes, attributeName, value);
}

core::stringw QVGUIAttributes::getAttributeAsStringW(const c8* attributeName)
{
    IQVGUIAttribute* found = lookupAttribute(attributeName);
    return found ? found->getStringW() : core::stringw();
}

void QVGUIAttributes::getAttributeAsStringW(const c8* attributeName, wchar_t* target)
{
    const core::stringw text = getAttributeAsStringW(attributeName);
    // The count is in wide characters, not bytes: "abc" writes four of them, terminator included.
    std::wmemcpy(target, text.c_str(), text.size() + 1);
}

core::stringw QVGUIAttributes::getAttributeAsStringW(s32 index)
{
    IQVGUIAttribute* found = at(index);
    return found ? found->getStringW() : core::stringw();
}

void QVGUIAttributes::setAttribute(s32 index, const wchar_t* value)
{
    setByIndex(index, [&](IQVGUIAttribute& a) { a.setString(value); });
}

// --- bytes ------------------------------------------------------------------------------------------------

void QVGUIAttributes::addBinary(const c8* attributeName, void* data, s32 dataSizeInBytes)
{
    append(new QVGUIBinaryAttribute(attributeName, data, dataSizeInBytes));
}

void QVGUIAttributes::setAttribute(const c8* attributeName, void* data, s32 dataSizeInBytes)
{
    // Kinds that do not override setBinary, such as an int attribute, ignore the bytes and keep
    // their value. String attributes accept them as hexadecimal text.
    setByName(
        attributeName, [&](IQVGUIAttribute& a) { a.setBinary(data, dataSizeInBytes); },
        [&] { return new QVGUIBinaryAttribute(attributeName, data, dataSizeInBytes); });
}

void QVGUIAttributes::getAttributeAsBinaryData(const c8* attributeName, void* outData, s32 maxSizeInBytes)
{
    // Nothing is written when the attribute is missing or its kind has no bytes to give, and no
    // result reports this. A caller that has to tell the cases apart should fill the buffer
    // beforehand.
    if (IQVGUIAttribute* found = lookupAttribute(attributeName))
        found->getBinary(outData, maxSizeInBytes);
}

void QVGUIAttributes::getAttributeAsBinaryData(s32 index, void* outData, s32 maxSizeInBytes)
{
    if (IQVGUIAttribute* found = at(index))
        found->getBinary(outData, maxSizeInBytes);
}

void QVGUIAttributes::setAttribute(s32 index, void* data, s32 dataSizeInBytes)
{
    setByIndex(index, [&](IQVGUIAttribute& a) { a.setBinary(data, dataSizeInBytes); });
}

// --- enumerations -----------------------------------------------------------------------------------------

void QVGUIAttributes::addEnum(const c8* attributeName, const c8* enumValue,
                              const c8* const* enumerationLiterals)
{
    append(new QVGUIEnumAttribute(attributeName, enumValue, enumerationLiterals));
}

void QVGUIAttributes::addEnum(const c8* attributeName, s32 enumValue, const c8* const* enumerationLiterals)
{
    // The attribute is built with its literals first, since the number given to setInt is an index
    // into them.
    auto* attribute = new QVGUIEnumAttribute(attributeName, "", enumerationLiterals);
    attribute->setInt(enumValue);
    append(attribute);
}

void QVGUIAttributes::setAttribute(const c8* attributeName, const c8* enumValue,
                                   const c8* const* enumerationLiterals)
{
    setByName(
        attributeName, [&](IQVGUIAttribute& a) { a.setEnum(enumValue, enumerationLiterals); },
        [&] { return new QVGUIEnumAttribute(attributeName, enumValue, enumerationLiterals); });
}

void QVGUIAttributes::setAttribute(s32 index, const c8* enumValue, const c8* const* enumerationLiterals)
{
    setByIndex(index, [&](IQVGUIAttribute& a) { a.setEnum(enumValue, enumerationLiterals); });
}

// The index of the attribute's value among the given literals (exact match), -1 when it is none of them.
static s32 literalIndex(const IQVGUIAttribute* attribute, const c8* const* literals)
{
    // Kinds other than enumerations answer null here, so even a string attribute holding a
    // matching text gives -1.
    const c8* value = attribute ? attribute->getEnum() : nullptr;
    if (!value || !literals)
        return -1;
    // The literal list has to end with a null pointer. Case counts here, unlike in the attribute's
    // own getInt: "center" against "left", "Center" gives -1, where getInt with the same literals
    // stored gives 1.
    for (s32 i = 0; literals[i]; ++i)
        if (std::strcmp(value, literals[i]) == 0)
            return i;
    return -1;
}

// The pointer leads into the attribute's own text, so it holds until that text is changed or the
// attribute is released. Copy it to keep it longer.
const c8* QVGUIAttributes::getAttributeAsEnumeration(const c8* attributeName)
{
    IQVGUIAttribute* found = lookupAttribute(attributeName);
    return found ? found->getEnum() : nullptr;
}

s32 QVGUIAttributes::getAttributeAsEnumeration(const c8* attributeName,
                                               const c8* const* enumerationLiteralsToUse)
{
    return literalIndex(lookupAttribute(attributeName), enumerationLiteralsToUse);
}

s32 QVGUIAttributes::getAttributeAsEnumeration(s32 index, const c8* const* enumerationLiteralsToUse)
{
    return literalIndex(at(index), enumerationLiteralsToUse);
}

const c8* QVGUIAttributes::getAttributeAsEnumeration(s32 index)
{
    IQVGUIAttribute* found = at(index);
    return found ? found->getEnum() : nullptr;
}

static void copyLiterals(const IQVGUIAttribute* attribute, core::array<core::stringc>& outLiterals)
{
    // The type test is what makes the cast valid. For a missing attribute or another kind, the
    // caller's array keeps its former content and is not emptied.
    if (attribute && attribute->getType() == irr::io::EAT_ENUM)
        outLiterals = static_cast<const QVGUIEnumAttribute*>(attribute)->Literals;
}

void QVGUIAttributes::getAttributeEnumerationLiteralsOfEnumeration(const c8* attributeName,
                                                                   core::array<core::stringc>& outLiterals)
{
    copyLiterals(lookupAttribute(attributeName), outLiterals);
}

void QVGUIAttributes::getAttributeEnumerationLiteralsOfEnumeration(s32 index,
                                                                   core::array<core::stringc>& outLiterals)
{
    copyLiterals(at(index), outLiterals);
}

// --- textures ---------------------------------------------------------------------------------------------
// The file name of the 1.8 interface is not kept: a texture's name is its path as the driver knows it.

void QVGUIAttributes::addTexture(const c8* attributeName, video::ITexture* texture, const irr::io::path&)
{
    // The driver goes along so that the attribute can later load a texture from a name, as happens
    // when a set is read from XML.
    append(new QVGUITextureAttribute(attributeName, texture, Driver));
}

void QVGUIAttributes::setAttribute(const c8* attributeName, video::ITexture* texture, const irr::io::path&)
{
    setByName(
        attributeName, [&](IQVGUIAttribute& a) { a.setTexture(texture); },
        [&] { return new QVGUITextureAttribute(attributeName, texture, Driver); });
}

// No reference is added for the caller, who has to grab the texture to keep it beyond the
// attribute's hold on it.
video::ITexture* QVGUIAttributes::getAttributeAsTexture(const c8* attributeName)
{
    IQVGUIAttribute* found = lookupAttribute(attributeName);
    return found ? found->getTexture() : nullptr;
}

video::ITexture* QVGUIAttributes::getAttributeAsTexture(s32 index)
{
    IQVGUIAttribute* found = at(index);
    return found ? found->getTexture() : nullptr;
}

void QVGUIAttributes::setAttribute(s32 index, video::ITexture* texture, const irr::io::path&)
{
    setByIndex(index, [&](IQVGUIAttribute& a) { a.setTexture(texture); });
}

// --- the set's own operations -----------------------------------------------------------------------------

void QVGUIAttributes::setDefaults(QVGUIAttributes* defaults)
{
    // The new set is grabbed before the old one is dropped. If both are the same set, held only
    // here, its count goes from 1 to 2 and back to 1; the other order would destroy it in between.
    // Null detaches the defaults.
    if (defaults)
        defaults->grab();
    if (Defaults)
        Defaults->drop();
    Defaults = defaults;
}

QVGUIAttributes* QVGUIAttributes::getDefaults()
{
    return Defaults;
}

// The mode has no effect while Defaults is null, because lookup and writing test the pointer as
// well. The two can be set in either order.
void QVGUIAttributes::setDefaultsMode(s32 mode)
{
    DefaultsMode = mode;
}

void QVGUIAttributes::setAttribute(const c8* attributeName, core::rect<f32> value)
{
    // An existing integer rectangle stays one and truncates, so 1.5 is stored as 1.
    setByName(
        attributeName, [&](IQVGUIAttribute& a) { a.setRectf(value); },
        [&] { return new QVGUIRectFAttribute(attributeName, value); });
}

void QVGUIAttributes::addRectf(const c8* attributeName, core::rect<f32> value)
{
    append(new QVGUIRectFAttribute(attributeName, value));
}

core::rect<f32> QVGUIAttributes::getAttributeAsRectf(const c8* attributeName)
{
    IQVGUIAttribute* found = lookupAttribute(attributeName);
    return found ? found->getRectf() : core::rect<f32>(0.f, 0.f, 0.f, 0.f);
}

// --- XML --------------------------------------------------------------------------------------------------

bool QVGUIAttributes::read(irr::io::IXMLReader* reader, bool readCurrentElementOnly,
                           const wchar_t* elementName)
{
    if (!reader)
        return false;
    // The old content goes before the element name is checked, so a false answer from that check
    // leaves the set empty.
    clear();
    const core::stringw element = elementName ? elementName : L"attributes";
    if (readCurrentElementOnly && element != reader->getNodeName())
        return false;
    // Starts with the node after the current one and stops at the closing tag of the container,
    // leaving the reader there for the caller to go on. Running out of input ends the loop too,
    // and also counts as success.
    while (reader->read())
    {
        if (reader->getNodeType() == irr::io::EXN_ELEMENT)
            readFromXml(reader);
        else if (reader->getNodeType() == irr::io::EXN_ELEMENT_END && element == reader->getNodeName())
            break;
    }
    return true;
}

void QVGUIAttributes::readFromXml(irr::io::IXMLReader* reader)
{
    const core::stringw element = reader->getNodeName();
    const core::stringc name = narrow(reader->getAttributeValue(L"name"));
    const c8* n = name.c_str();
    // The safe form gives an empty text when the XML attribute is absent, so setString below does
    // not receive null.
    const wchar_t* value = reader->getAttributeValueSafe(L"value");

    // The values given to the constructors are placeholders: each branch picks a kind, and the
    // shared setString at the end parses the text. A new kind needs a branch here whose element
    // name equals its getTypeString, or what write produces for it is not read back.
    IQVGUIAttribute* attribute = nullptr;
    // XML carries the value text but no literals. A caller gets an index by passing its own
    // literals to getAttributeAsEnumeration.
    if (element == L"enum")
        attribute = new QVGUIEnumAttribute(n, "", nullptr);
    else if (element == L"color")
        attribute = new QVGUIColorAttribute(n, video::SColor(0));
    else if (element == L"colorf")
        attribute = new QVGUIColorfAttribute(n, video::SColorf());
    else if (element == L"float")
        attribute = new QVGUIFloatAttribute(n, 0.f);
    else if (element == L"int")
        attribute = new QVGUIIntAttribute(n, 0);
    else if (element == L"bool")
        attribute = new QVGUIBoolAttribute(n, false);
    else if (element == L"string")
        attribute = new QVGUIStringAttribute(n, "");
    else if (element == L"texture")
        attribute = new QVGUITextureAttribute(n, nullptr, Driver);
    else if (element == L"vector3d")
        attribute = new QVGUIVector3DAttribute(n, core::vector3df());
    else if (element == L"position")
        attribute = new QVGUIPosition2DAttribute(n, core::position2di());
    else if (element == L"rect")
        attribute = new QVGUIRectAttribute(n, core::rect<s32>());
    else if (element == L"rectf")
        attribute = new QVGUIRectFAttribute(n, core::rect<f32>(0.f, 0.f, 0.f, 0.f));
    else if (element == L"matrix")
        attribute = new QVGUIMatrixAttribute(n, core::matrix4());
    else if (element == L"quaternion")
        attribute = new QVGUIQuaternionAttribute(n, core::quaternion());
    else if (element == L"box3d")
        attribute = new QVGUIBBoxAttribute(n, core::aabbox3df());
    else if (element == L"plane")
        attribute = new QVGUIPlaneAttribute(n, core::plane3df());
    else if (element == L"triangle")
        attribute = new QVGUITriangleAttribute(n, core::triangle3df());
    else if (element == L"line2d")
        attribute = new QVGUILine2dAttribute(n, core::line2df());
    else if (element == L"line3d")
        attribute = new QVGUILine3dAttribute(n, core::line3df());
    else if (element == L"stringwarray")
    {
        core::array<core::stringw> texts;
        // A list is stored as a count and numbered values: count 2 reads value0 and value1. A
        // missing value becomes an empty text, so later entries keep their places, and an absent
        // or negative count gives an empty list.
        const s32 count = reader->getAttributeValueAsInt(L"count");
        for (s32 i = 0; i < count; ++i)
        {
            core::stringw valueName = L"value";
            valueName += i;
            texts.push_back(reader->getAttributeValueSafe(valueName.c_str()));
        }
        // Appended directly because this kind has no single text for setString to parse.
        append(new QVGUIStringWArrayAttribute(n, texts));
        return;
    }
    else
    {
        // Unknown elements are skipped without failing the read.
        return;
    }
    attribute->setString(value);
    append(attribute);
}

// An attribute is left out when omitting is on and the defaults hold the same type with the same
// text. An int 5 against a default int 5 is skipped; against a float 5 it is written. For a name
// the defaults lack, equals is passed null and has to treat that as different.
bool QVGUIAttributes::isWritten(const IQVGUIAttribute* attribute) const
{
    return !(omitsDefaults() && Defaults &&
             attribute->equals(Defaults->lookupAttribute(attribute->Name.c_str())));
}

// Uses the same test as write, so the count matches the attributes that write puts out.
u32 QVGUIAttributes::getWrittenAttributeCount() const
{
    u32 count = 0;
    for (u32 i = 0; i < Attributes.size(); ++i)
        count += isWritten(Attributes[i]);
    return count;
}

bool QVGUIAttributes::write(irr::io::IXMLWriter* writer, bool writeXMLHeader, const wchar_t* elementName)
{
    if (!writer)
        return false;
    if (writeXMLHeader)
        writer->writeXMLHeader();
    const wchar_t* element = elementName ? elementName : L"attributes";
    // False leaves the element open for the attributes that follow. The closing tag written at the
    // end is what read looks for, so both calls need the same element name.
    writer->writeElement(element, false);
    writer->writeLineBreak();
    for (u32 i = 0; i < Attributes.size(); ++i)
    {
        const IQVGUIAttribute* attribute = Attributes[i];
        if (!isWritten(attribute))
            continue;
        const core::stringw name = widen(attribute->Name.c_str());
        // The number of XML attributes varies with the list, so names and values are collected in
        // two parallel arrays. A list "tips" holding "a" and "b" gives name="tips", count="2",
        // value0="a", value1="b", the form readFromXml expects.
        if (attribute->getType() == irr::io::EAT_STRINGWARRAY)
        {
            const core::array<core::stringw> texts = attribute->getArray();
            core::array<core::stringw> names;
            core::array<core::stringw> values;
            names.push_back(L"name");
            values.push_back(name);
            names.push_back(L"count");
            values.push_back(core::stringw(texts.size()));
            for (u32 t = 0; t < texts.size(); ++t)
            {
                core::stringw valueName = L"value";
                valueName += t;
                names.push_back(valueName);
                values.push_back(texts[t]);
            }
            writer->writeElement(L"stringwarray", true, names, values);
        }
        else
        {
            // The wide text is the stored form, which for a colour is eight hexadecimal digits and
            // not the number list of getString. The temporary string lives until the call ends, so
            // its pointer stays valid throughout.
            writer->writeElement(attribute->getTypeString(), true, L"name", name.c_str(), L"value",
                                 attribute->getStringW().c_str());
        }
        writer->writeLineBreak();
    }
    writer->writeClosingTag(element);
    writer->writeLineBreak();
    return true;
}

} // namespace qvgui
