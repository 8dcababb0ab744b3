// The toolkit's named, typed value set: the engine's attribute-set interface over the toolkit's attribute
// kinds, plus float rectangles and a linked set of defaults.
#pragma once

#include "gui/toolkit/qvgui_attribute.h"

#include <IAttributes.h>

namespace qvgui
{

// Keeps an ordered array of pointers to named attribute objects and gives typed access to them by
// name or by index. By-name writes go through `setByName`, which asks `lookupAttribute` for the
// attribute and appends a new one when there is none; by-index writes go through `setByIndex` and
// never grow the array. A second set may be linked as defaults, and `DefaultsMode` decides whether
// lookups fall back to it and whether writing skips values that match it. The link and the mode
// are set by separate calls, so either can be in place without the other.
class QVGUIAttributes : public irr::io::IAttributes
{
public:
    // `explicit` stops a bare driver pointer from turning into a temporary attribute set where a
    // set is expected. The driver may be left out, so code that needs one has to allow for null.
    explicit QVGUIAttributes(video::IVideoDriver* driver = nullptr);
    ~QVGUIAttributes() override;
    // A member-wise copy would leave two sets holding the same raw attribute pointers, so copying
    // and assignment are both ruled out.
    QVGUIAttributes(const QVGUIAttributes&) = delete;
    QVGUIAttributes& operator=(const QVGUIAttributes&) = delete;

    u32 getAttributeCount() const override;
    const c8* getAttributeName(s32 index) override;
    irr::io::E_ATTRIBUTE_TYPE getAttributeType(const c8* attributeName) override;
    // Name and index overloads differ only in the first argument. A literal 0 is an exact match
    // for `s32` and so picks the index form, not a null name.
    irr::io::E_ATTRIBUTE_TYPE getAttributeType(s32 index) override;
    const wchar_t* getAttributeTypeString(const c8* attributeName) override;
    const wchar_t* getAttributeTypeString(s32 index) override;
    bool existsAttribute(const c8* attributeName) override;
    s32 findAttribute(const c8* attributeName) const override;
    void clear() override;
    bool read(irr::io::IXMLReader* reader, bool readCurrentElementOnly = false,
              const wchar_t* elementName = nullptr) override;
    // When the mode omits defaults, the output can hold fewer entries than `getAttributeCount`
    // reports. Whoever reads it back needs the same defaults linked to see the omitted values
    // again.
    bool write(irr::io::IXMLWriter* writer, bool writeXMLHeader = false,
               const wchar_t* elementName = nullptr) override;

    void addInt(const c8* attributeName, s32 value) override;
    // The value's static type picks the overload. A `u32` or a `double` converts equally well to
    // `s32`, `f32` and `bool`, so such a call is ambiguous and does not compile: pass 2 or 2.5f,
    // or cast first.
    void setAttribute(const c8* attributeName, s32 value) override;
    // The integer getters are const, unlike the other typed getters here, because `override` only
    // compiles when the constness matches the interface. Through a const reference, other kinds
    // have to be reached by way of `lookupAttribute`.
    s32 getAttributeAsInt(const c8* attributeName) const override;
    s32 getAttributeAsInt(s32 index) const override;
    void setAttribute(s32 index, s32 value) override;

    void addFloat(const c8* attributeName, f32 value) override;
    void setAttribute(const c8* attributeName, f32 value) override;
    f32 getAttributeAsFloat(const c8* attributeName) override;
    f32 getAttributeAsFloat(s32 index) override;
    void setAttribute(s32 index, f32 value) override;

    void addString(const c8* attributeName, const c8* value) override;
    void setAttribute(const c8* attributeName, const c8* value) override;
    core::stringc getAttributeAsString(const c8* attributeName) override;
    // No buffer size is passed, so the caller must supply room for the whole text and its
    // terminator. The overload that returns a `stringc` avoids having to know the length
    // beforehand.
    void getAttributeAsString(const c8* attributeName, c8* target) override;
    core::stringc getAttributeAsString(s32 index) override;
    void setAttribute(s32 index, const c8* value) override;

    void addString(const c8* attributeName, const wchar_t* value) override;
    void setAttribute(const c8* attributeName, const wchar_t* value) override;
    core::stringw getAttributeAsStringW(const c8* attributeName) override;
    // The target is counted in `wchar_t` units, not bytes: a text of 5 units needs room for 6 with
    // the terminator.
    void getAttributeAsStringW(const c8* attributeName, wchar_t* target) override;
    core::stringw getAttributeAsStringW(s32 index) override;
    void setAttribute(s32 index, const wchar_t* value) override;

    // The size is in bytes, not elements: four `u16` values are passed as 8.
    void addBinary(const c8* attributeName, void* data, s32 dataSizeInBytes) override;
    void setAttribute(const c8* attributeName, void* data, s32 dataSizeInBytes) override;
    void getAttributeAsBinaryData(const c8* attributeName, void* outData, s32 maxSizeInBytes) override;
    void getAttributeAsBinaryData(s32 index, void* outData, s32 maxSizeInBytes) override;
    void setAttribute(s32 index, void* data, s32 dataSizeInBytes) override;

    void addArray(const c8* attributeName, const core::array<core::stringw>& value) override;
    void setAttribute(const c8* attributeName, const core::array<core::stringw>& value) override;
    core::array<core::stringw> getAttributeAsArray(const c8* attributeName) override;
    core::array<core::stringw> getAttributeAsArray(s32 index) override;
    void setAttribute(s32 index, const core::array<core::stringw>& value) override;

    void addBool(const c8* attributeName, bool value) override;
    void setAttribute(const c8* attributeName, bool value) override;
    bool getAttributeAsBool(const c8* attributeName) override;
    bool getAttributeAsBool(s32 index) override;
    void setAttribute(s32 index, bool value) override;

    // The literal list comes without a count, so its end must be marked by a null pointer, as in
    // {"left", "right", 0}. In that list the numeric form of `addEnum` takes 1 for "right".
    void addEnum(const c8* attributeName, const c8* enumValue, const c8* const* enumerationLiterals) override;
    void addEnum(const c8* attributeName, s32 enumValue, const c8* const* enumerationLiterals) override;
    // Unlike `addEnum`, the enumeration setters have no numeric form. To set by number, pass the
    // literal at that position, such as literals[1].
    void setAttribute(const c8* attributeName, const c8* enumValue,
                      const c8* const* enumerationLiterals) override;
    const c8* getAttributeAsEnumeration(const c8* attributeName) override;
    // Passing a literal list changes the result from the stored text to a position in that list.
    // The number therefore depends on the list given: "right" is 1 in {"left", "right", 0} but 0
    // in {"right", "left", 0}.
    s32 getAttributeAsEnumeration(const c8* attributeName,
                                  const c8* const* enumerationLiteralsToUse) override;
    s32 getAttributeAsEnumeration(s32 index, const c8* const* enumerationLiteralsToUse) override;
    const c8* getAttributeAsEnumeration(s32 index) override;
    void getAttributeEnumerationLiteralsOfEnumeration(const c8* attributeName,
                                                      core::array<core::stringc>& outLiterals) override;
    void getAttributeEnumerationLiteralsOfEnumeration(s32 index,
                                                      core::array<core::stringc>& outLiterals) override;
    void setAttribute(s32 index, const c8* enumValue, const c8* const* enumerationLiterals) override;

    void addColor(const c8* attributeName, video::SColor value) override;
    void setAttribute(const c8* attributeName, video::SColor color) override;
    video::SColor getAttributeAsColor(const c8* attributeName) override;
    video::SColor getAttributeAsColor(s32 index) override;
    void setAttribute(s32 index, video::SColor color) override;

    void addColorf(const c8* attributeName, video::SColorf value) override;
    void setAttribute(const c8* attributeName, video::SColorf color) override;
    video::SColorf getAttributeAsColorf(const c8* attributeName) override;
    video::SColorf getAttributeAsColorf(s32 index) override;
    void setAttribute(s32 index, video::SColorf color) override;

    void addVector3d(const c8* attributeName, core::vector3df value) override;
    void setAttribute(const c8* attributeName, core::vector3df v) override;
    core::vector3df getAttributeAsVector3d(const c8* attributeName) override;
    core::vector3df getAttributeAsVector3d(s32 index) override;
    void setAttribute(s32 index, core::vector3df v) override;

    void addVector2d(const c8* attributeName, core::vector2df value) override;
    void setAttribute(const c8* attributeName, core::vector2df v) override;
    core::vector2df getAttributeAsVector2d(const c8* attributeName) override;
    core::vector2df getAttributeAsVector2d(s32 index) override;
    void setAttribute(s32 index, core::vector2df v) override;

    void addPosition2d(const c8* attributeName, core::position2di value) override;
    void setAttribute(const c8* attributeName, core::position2di v) override;
    core::position2di getAttributeAsPosition2d(const c8* attributeName) override;
    core::position2di getAttributeAsPosition2d(s32 index) override;
    void setAttribute(s32 index, core::position2di v) override;

    void addRect(const c8* attributeName, core::rect<s32> value) override;
    void setAttribute(const c8* attributeName, core::rect<s32> v) override;
    core::rect<s32> getAttributeAsRect(const c8* attributeName) override;
    core::rect<s32> getAttributeAsRect(s32 index) override;
    void setAttribute(s32 index, core::rect<s32> v) override;

    void addDimension2d(const c8* attributeName, core::dimension2d<u32> value) override;
    void setAttribute(const c8* attributeName, core::dimension2d<u32> v) override;
    core::dimension2d<u32> getAttributeAsDimension2d(const c8* attributeName) override;
    core::dimension2d<u32> getAttributeAsDimension2d(s32 index) override;
    void setAttribute(s32 index, core::dimension2d<u32> v) override;

    void addMatrix(const c8* attributeName, const core::matrix4& v) override;
    void setAttribute(const c8* attributeName, const core::matrix4& v) override;
    core::matrix4 getAttributeAsMatrix(const c8* attributeName) override;
    core::matrix4 getAttributeAsMatrix(s32 index) override;
    void setAttribute(s32 index, const core::matrix4& v) override;

    void addQuaternion(const c8* attributeName, core::quaternion v) override;
    void setAttribute(const c8* attributeName, core::quaternion v) override;
    core::quaternion getAttributeAsQuaternion(const c8* attributeName) override;
    core::quaternion getAttributeAsQuaternion(s32 index) override;
    void setAttribute(s32 index, core::quaternion v) override;

    void addBox3d(const c8* attributeName, core::aabbox3df v) override;
    void setAttribute(const c8* attributeName, core::aabbox3df v) override;
    core::aabbox3df getAttributeAsBox3d(const c8* attributeName) override;
    core::aabbox3df getAttributeAsBox3d(s32 index) override;
    void setAttribute(s32 index, core::aabbox3df v) override;

    void addPlane3d(const c8* attributeName, core::plane3df v) override;
    void setAttribute(const c8* attributeName, core::plane3df v) override;
    core::plane3df getAttributeAsPlane3d(const c8* attributeName) override;
    core::plane3df getAttributeAsPlane3d(s32 index) override;
    void setAttribute(s32 index, core::plane3df v) override;

    void addTriangle3d(const c8* attributeName, core::triangle3df v) override;
    void setAttribute(const c8* attributeName, core::triangle3df v) override;
    core::triangle3df getAttributeAsTriangle3d(const c8* attributeName) override;
    core::triangle3df getAttributeAsTriangle3d(s32 index) override;
    void setAttribute(s32 index, core::triangle3df v) override;

    void addLine2d(const c8* attributeName, core::line2df v) override;
    void setAttribute(const c8* attributeName, core::line2df v) override;
    core::line2df getAttributeAsLine2d(const c8* attributeName) override;
    core::line2df getAttributeAsLine2d(s32 index) override;
    void setAttribute(s32 index, core::line2df v) override;

    void addLine3d(const c8* attributeName, core::line3df v) override;
    void setAttribute(const c8* attributeName, core::line3df v) override;
    core::line3df getAttributeAsLine3d(const c8* attributeName) override;
    core::line3df getAttributeAsLine3d(s32 index) override;
    void setAttribute(s32 index, core::line3df v) override;

    // Default arguments follow the static type of the caller's pointer, not the object. Changing
    // the filename default only here would make calls through `IAttributes` and calls through this
    // class behave differently.
    void addTexture(const c8* attributeName, video::ITexture* texture,
                    const irr::io::path& filename = "") override;
    void setAttribute(const c8* attributeName, video::ITexture* texture,
                      const irr::io::path& filename = "") override;
    video::ITexture* getAttributeAsTexture(const c8* attributeName) override;
    video::ITexture* getAttributeAsTexture(s32 index) override;
    void setAttribute(s32 index, video::ITexture* texture, const irr::io::path& filename = "") override;

    void addUserPointer(const c8* attributeName, void* userPointer) override;
    // A pointer to a non-const object of an unrelated type lands here, since conversion to `void*`
    // ranks above conversion to `bool`. A pointer to a const object cannot become `void*` and
    // would pick the `bool` overload instead.
    void setAttribute(const c8* attributeName, void* userPointer) override;
    // The type is lost on the way through `void*`, so the caller must cast back to exactly the
    // pointer type that was stored. Storing a derived pointer and casting the result to a base can
    // give a wrong address.
    void* getAttributeAsUserPointer(const c8* attributeName) override;
    void* getAttributeAsUserPointer(s32 index) override;
    void setAttribute(s32 index, void* userPointer) override;

    // The set's own operations.
    virtual void setDefaults(QVGUIAttributes* defaults);
    // Gives only the directly linked set, which may be null. That set has its own `Defaults` in
    // turn, and this is what forms the chain.
    virtual QVGUIAttributes* getDefaults();
    // Bit 1: by-name lookups read through to the defaults; bit 2: writing leaves out values equal to
    // their default. Values other than 1, 2 and 3 act as 0.
    virtual void setDefaultsMode(s32 mode);
    // Float rectangles are reached by name only; there are no index overloads for them. These
    // functions are additions to the engine's interface, so a caller holding an `IAttributes`
    // pointer needs this class's type to use them.
    virtual void setAttribute(const c8* attributeName, core::rect<f32> value);
    virtual void addRectf(const c8* attributeName, core::rect<f32> value);
    virtual core::rect<f32> getAttributeAsRectf(const c8* attributeName);

    // How many attributes `write` writes: those equal to their default are left out when the mode says so.
    u32 getWrittenAttributeCount() const;

    // The first attribute of the name here, else (with read-through) in the chain of defaults.
    IQVGUIAttribute* lookupAttribute(const c8* attributeName) const;

private:
    // Compares whole values instead of masking bits, so 5 gives false here although its lowest bit
    // is set. Modes 1 and 3 give true, 0 and 2 false.
    bool readsThrough() const { return DefaultsMode == 1 || DefaultsMode == 3; }
    bool omitsDefaults() const { return DefaultsMode == 2 || DefaultsMode == 3; }
    // With omission on and a default of 5, an integer attribute holding 5 is left out and one
    // holding 6 is written.
    bool isWritten(const IQVGUIAttribute* attribute) const;
    // Callers must test the result for null before using it, as `setByIndex` does.
    IQVGUIAttribute* at(s32 index) const;
    // `setByName` passes a freshly made attribute straight in and keeps no pointer to it, so from
    // then on this set is responsible for it.
    void append(IQVGUIAttribute* attribute);
    void readFromXml(irr::io::IXMLReader* reader);

    // The by-name setter: the found attribute's setter, or a new attribute of the value's kind.
    template <class Set, class Make> void setByName(const c8* name, Set set, Make make)
    {
        // The found object stays in place and only its value setter runs, so its kind does not
        // change: setting 2.5f on an integer attribute calls that attribute's float setter and
        // adds no entry. `make` runs only when nothing was found, so no attribute is created
        // needlessly. If two entries share a name, only the first is reached this way.
        if (IQVGUIAttribute* found = lookupAttribute(name))
            set(*found);
        else
            append(make());
    }
    template <class Set> void setByIndex(s32 index, Set set)
    {
        // An index has no name to create an attribute from, so when `at` gives null the call does
        // nothing and reports nothing.
        if (IQVGUIAttribute* found = at(index))
            set(*found);
    }

    // Positions here are the public indexes, so removing or reordering entries changes what an
    // index held by a caller refers to. The array frees only its own storage, not the objects
    // pointed to; those must be released separately before the pointers are dropped.
    core::array<IQVGUIAttribute*> Attributes;
    s32 DefaultsMode = 0;
    // Null means no defaults are linked. `DefaultsMode` may already be 1 or 3 at that point, so a
    // mode check does not replace a null check.
    QVGUIAttributes* Defaults = nullptr;
    // Has no initializer, unlike the two members above, so any constructor added must set it.
    video::IVideoDriver* Driver;
};

} // namespace qvgui
