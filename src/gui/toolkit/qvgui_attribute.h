// The attribute kinds of the toolkit's attribute set: one value of one type each, answered converted to the
// other types where that makes sense, and turned into text and back (the text is what layout files carry).
#pragma once

#include "gui/text/wide_text.h"

#include <EAttributes.h>
#include <IReferenceCounted.h>
#include <SColor.h>
#include <aabbox3d.h>
#include <dimension2d.h>
#include <irrArray.h>
#include <irrString.h>
#include <line2d.h>
#include <line3d.h>
#include <matrix4.h>
#include <plane3d.h>
#include <position2d.h>
#include <quaternion.h>
#include <rect.h>
#include <triangle3d.h>
#include <vector2d.h>
#include <vector3d.h>

#include <initializer_list>
#include <vector>

namespace irr::video
{
class ITexture;
class IVideoDriver;
} // namespace irr::video

namespace qvgui
{

using irr::c8;
using irr::f32;
using irr::s32;
using irr::u32;
namespace core = irr::core;
namespace video = irr::video;

// The engine's attribute type numbers, with the float rectangle appended after its last kind.
enum EQVGUI_ATTRIBUTE_TYPE
{
    EAT_RECTF = irr::io::EAT_DIMENSION2D + 1,
    // What a set answers for a missing attribute.
    EAT_UNKNOWN = EAT_RECTF + 1
};

class IQVGUIAttribute : public virtual irr::IReferenceCounted
{
public:
    core::stringc Name;

    virtual s32 getInt() const { return 0; }
    virtual f32 getFloat() const { return 0.f; }
    virtual video::SColorf getColorf() const { return video::SColorf(1.f, 1.f, 1.f, 1.f); }
    virtual video::SColor getColor() const { return video::SColor(255, 255, 255, 255); }
    virtual core::stringc getString() const;
    virtual core::stringw getStringW() const { return core::stringw(); }
    virtual core::array<core::stringw> getArray() const { return {}; }
    virtual bool getBool() const { return false; }
    virtual void getBinary(void* /*destination*/, s32 /*size*/) const {}
    virtual core::vector3df getVector() const { return {}; }
    virtual core::position2di getPosition() const { return {}; }
    virtual core::rect<s32> getRect() const { return {}; }
    virtual core::rect<f32> getRectf() const { return core::rect<f32>(0.f, 0.f, 0.f, 0.f); }
    virtual core::quaternion getQuaternion() const { return {}; }
    virtual core::matrix4 getMatrix() const { return {}; }
    virtual core::triangle3df getTriangle() const { return {}; }
    virtual core::vector2df getVector2d() const { return {}; }
    virtual core::vector2di getVector2di() const { return {}; }
    virtual core::line2df getLine2d() const { return {}; }
    virtual core::line2di getLine2di() const { return {}; }
    virtual core::line3df getLine3d() const { return {}; }
    virtual core::line3di getLine3di() const { return {}; }
    virtual core::dimension2du getDimension2d() const { return {}; }
    virtual core::aabbox3d<f32> getBBox() const { return {}; }
    virtual core::plane3df getPlane() const { return {}; }
    virtual video::ITexture* getTexture() const { return nullptr; }
    virtual const c8* getEnum() const { return nullptr; }
    virtual void* getUserPointer() const { return nullptr; }

    virtual void setInt(s32 /*value*/) {}
    virtual void setFloat(f32 /*value*/) {}
    // Narrows each character to its low 8 bits and parses the result as 8-bit text.
    virtual void setString(const wchar_t* text);
    virtual void setString(const c8* /*text*/) {}
    virtual void setArray(const core::array<core::stringw>& /*value*/) {}
    virtual void setColor(video::SColor /*color*/) {}
    virtual void setColor(video::SColorf /*color*/) {}
    virtual void setBool(bool /*value*/) {}
    virtual void setBinary(const void* /*data*/, s32 /*size*/) {}
    virtual void setVector(const core::vector3df& /*value*/) {}
    virtual void setPosition(const core::position2di& /*value*/) {}
    virtual void setRect(const core::rect<s32>& /*value*/) {}
    virtual void setRectf(const core::rect<f32>& /*value*/) {}
    virtual void setQuaternion(const core::quaternion& /*value*/) {}
    virtual void setMatrix(const core::matrix4& /*value*/) {}
    virtual void setTriangle(const core::triangle3df& /*value*/) {}
    virtual void setVector2d(const core::vector2di& /*value*/) {}
    virtual void setVector2d(const core::vector2df& /*value*/) {}
    virtual void setLine2d(const core::line2di& /*value*/) {}
    virtual void setLine2d(const core::line2df& /*value*/) {}
    virtual void setLine3d(const core::line3di& /*value*/) {}
    virtual void setLine3d(const core::line3df& /*value*/) {}
    virtual void setDimension2d(const core::dimension2du& /*value*/) {}
    virtual void setBBox(const core::aabbox3d<f32>& /*value*/) {}
    virtual void setPlane(const core::plane3df& /*value*/) {}
    virtual void setUserPointer(void* /*value*/) {}
    virtual void setEnum(const c8* /*value*/, const c8* const* /*literals*/) {}
    virtual void setTexture(video::ITexture* /*texture*/) {}

    // Same text and same type: how a set leaves values equal to their default out of a layout file.
    virtual bool equals(const IQVGUIAttribute* other) const;

    virtual s32 getType() const = 0;
    virtual const wchar_t* getTypeString() const = 0;
};

class QVGUIIntAttribute : public IQVGUIAttribute
{
public:
    QVGUIIntAttribute(const c8* name, s32 value);
    s32 getInt() const override { return Value; }
    f32 getFloat() const override { return static_cast<f32>(Value); }
    bool getBool() const override { return Value != 0; }
    core::stringw getStringW() const override;
    void setInt(s32 value) override { Value = value; }
    void setFloat(f32 value) override { Value = static_cast<s32>(value); }
    void setBool(bool value) override { Value = value ? 1 : 0; }
    using IQVGUIAttribute::setString;
    void setString(const c8* text) override;
    s32 getType() const override { return irr::io::EAT_INT; }
    const wchar_t* getTypeString() const override { return L"int"; }

    s32 Value;
};

class QVGUIFloatAttribute : public IQVGUIAttribute
{
public:
    QVGUIFloatAttribute(const c8* name, f32 value);
    s32 getInt() const override { return static_cast<s32>(Value); }
    f32 getFloat() const override { return Value; }
    bool getBool() const override { return Value != 0.f; }
    core::stringw getStringW() const override;
    void setInt(s32 value) override { Value = static_cast<f32>(value); }
    void setFloat(f32 value) override { Value = value; }
    void setBool(bool value) override { Value = value ? 1.f : 0.f; }
    using IQVGUIAttribute::setString;
    void setString(const c8* text) override;
    s32 getType() const override { return irr::io::EAT_FLOAT; }
    const wchar_t* getTypeString() const override { return L"float"; }

    f32 Value;
};

// Text held 8-bit or wide, chosen at construction.
class QVGUIStringAttribute : public IQVGUIAttribute
{
public:
    QVGUIStringAttribute(const c8* name, const c8* value);
    QVGUIStringAttribute(const c8* name, const wchar_t* value);
    s32 getInt() const override;
    f32 getFloat() const override;
    bool getBool() const override;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    // The text read as hexadecimal digit pairs.
    void getBinary(void* destination, s32 size) const override;
    void setInt(s32 value) override;
    void setFloat(f32 value) override;
    void setBool(bool value) override;
    void setString(const wchar_t* text) override;
    void setString(const c8* text) override;
    void setBinary(const void* data, s32 size) override;
    s32 getType() const override { return irr::io::EAT_STRING; }
    const wchar_t* getTypeString() const override { return L"string"; }

    bool IsWide;
    core::stringc Value;
    core::stringw ValueW;
};

// Bytes, kept as two lowercase hexadecimal digits each.
class QVGUIBinaryAttribute : public QVGUIStringAttribute
{
public:
    QVGUIBinaryAttribute(const c8* name, const void* data, s32 size);
    s32 getType() const override { return irr::io::EAT_BINARY; }
    const wchar_t* getTypeString() const override { return L"binary"; }
};

class QVGUIBoolAttribute : public IQVGUIAttribute
{
public:
    QVGUIBoolAttribute(const c8* name, bool value);
    s32 getInt() const override { return Value ? 1 : 0; }
    f32 getFloat() const override { return Value ? 1.f : 0.f; }
    bool getBool() const override { return Value; }
    core::stringw getStringW() const override { return Value ? L"true" : L"false"; }
    void setInt(s32 value) override { Value = value != 0; }
    void setFloat(f32 value) override { Value = value != 0.f; }
    void setBool(bool value) override { Value = value; }
    using IQVGUIAttribute::setString;
    void setString(const c8* text) override;
    s32 getType() const override { return irr::io::EAT_BOOL; }
    const wchar_t* getTypeString() const override { return L"bool"; }

    bool Value;
};

// A value text and the literals it is meant to be one of; the text is kept even when it is none of them.
class QVGUIEnumAttribute : public IQVGUIAttribute
{
public:
    QVGUIEnumAttribute(const c8* name, const c8* value, const c8* const* literals);
    // The index of the value among the literals, ignoring ASCII case; -1 when it is none of them.
    s32 getInt() const override;
    f32 getFloat() const override { return static_cast<f32>(getInt()); }
    core::stringw getStringW() const override { return core::stringw(Value.c_str()); }
    const c8* getEnum() const override { return Value.c_str(); }
    void setInt(s32 value) override;
    using IQVGUIAttribute::setString;
    void setString(const c8* text) override { Value = text ? text : ""; }
    void setEnum(const c8* value, const c8* const* literals) override;
    s32 getType() const override { return irr::io::EAT_ENUM; }
    const wchar_t* getTypeString() const override { return L"enum"; }

    core::stringc Value;
    core::array<core::stringc> Literals;
};

// A fixed count of ints or floats; colours, vectors, rectangles, matrices and the other geometric values
// are such lists. Asked for another type, a value is read from the list position that type assigns to
// it (a missing position gives 0); storing converts each value to the list's own number type.
class QVGUINumbersAttribute : public IQVGUIAttribute
{
public:
    QVGUINumbersAttribute(const c8* name, u32 count, bool isFloat);

    s32 getInt() const override { return at_int(0); }
    f32 getFloat() const override { return at(0); }
    bool getBool() const override;
    video::SColorf getColorf() const override;
    video::SColor getColor() const override { return getColorf().toSColor(); }
    core::stringw getStringW() const override;
    core::vector3df getVector() const override { return {at(0), at(1), at(2)}; }
    core::position2di getPosition() const override { return {at_int(0), at_int(1)}; }
    core::rect<s32> getRect() const override;
    core::rect<f32> getRectf() const override;
    core::quaternion getQuaternion() const override { return {at(0), at(1), at(2), at(3)}; }
    core::matrix4 getMatrix() const override;
    core::triangle3df getTriangle() const override;
    core::vector2df getVector2d() const override { return {at(0), at(1)}; }
    core::vector2di getVector2di() const override { return {at_int(0), at_int(1)}; }
    core::line2df getLine2d() const override { return {at(0), at(1), at(2), at(3)}; }
    core::line2di getLine2di() const override { return {at_int(0), at_int(1), at_int(2), at_int(3)}; }
    core::line3df getLine3d() const override { return {at(0), at(1), at(2), at(3), at(4), at(5)}; }
    core::line3di getLine3di() const override;
    core::dimension2du getDimension2d() const override;
    core::aabbox3d<f32> getBBox() const override { return {at(0), at(1), at(2), at(3), at(4), at(5)}; }
    core::plane3df getPlane() const override;

    void setInt(s32 value) override { store({static_cast<double>(value)}); }
    void setFloat(f32 value) override { store({value}); }
    void setBool(bool value) override { store({value ? 1.0 : 0.0}); }
    using IQVGUIAttribute::setString;
    void setString(const c8* text) override;
    void setColor(video::SColor color) override;
    void setColor(video::SColorf color) override;
    void setVector(const core::vector3df& v) override { store({v.X, v.Y, v.Z}); }
    void setPosition(const core::position2di& v) override;
    void setRect(const core::rect<s32>& r) override;
    void setRectf(const core::rect<f32>& r) override;
    void setQuaternion(const core::quaternion& q) override { store({q.X, q.Y, q.Z, q.W}); }
    void setMatrix(const core::matrix4& m) override;
    void setTriangle(const core::triangle3df& t) override;
    void setVector2d(const core::vector2di& v) override;
    void setVector2d(const core::vector2df& v) override { store({v.X, v.Y}); }
    void setLine2d(const core::line2di& l) override;
    void setLine2d(const core::line2df& l) override { store({l.start.X, l.start.Y, l.end.X, l.end.Y}); }
    void setLine3d(const core::line3di& l) override;
    void setLine3d(const core::line3df& l) override;
    void setDimension2d(const core::dimension2du& d) override;
    void setBBox(const core::aabbox3d<f32>& b) override;
    void setPlane(const core::plane3df& p) override { store({p.Normal.X, p.Normal.Y, p.Normal.Z, p.D}); }

    // The number-list operations of their own.
    virtual core::array<f32> getFloatArray() const;
    virtual core::array<s32> getIntArray() const;
    virtual void setValue(f32 v0, f32 v1, f32 v2, f32 v3, f32 v4, f32 v5);
    virtual void setValue(f32 v0, f32 v1, f32 v2, f32 v3, f32 v4, f32 v5, f32 v6, f32 v7, f32 v8);
    virtual void setFloatArray(const core::array<f32>& values);
    virtual void setIntArray(const core::array<s32>& values);
    virtual bool isNumberList() const { return true; }
    virtual bool isFloat() const { return IsFloat; }

    s32 getType() const override { return IsFloat ? irr::io::EAT_FLOATARRAY : irr::io::EAT_INTARRAY; }
    const wchar_t* getTypeString() const override { return IsFloat ? L"floatlist" : L"intlist"; }

    std::vector<s32> ValueI;
    std::vector<f32> ValueF;
    const u32 Count;
    const bool IsFloat;

protected:
    // A kind's starting value, stored through the list's own setters.
    void assign(const video::SColor& v) { QVGUINumbersAttribute::setColor(v); }
    void assign(const video::SColorf& v) { QVGUINumbersAttribute::setColor(v); }
    void assign(const core::vector3df& v) { QVGUINumbersAttribute::setVector(v); }
    void assign(const core::position2di& v) { QVGUINumbersAttribute::setPosition(v); }
    void assign(const core::vector2df& v) { QVGUINumbersAttribute::setVector2d(v); }
    void assign(const core::rect<s32>& v) { QVGUINumbersAttribute::setRect(v); }
    void assign(const core::rect<f32>& v) { QVGUINumbersAttribute::setRectf(v); }
    void assign(const core::matrix4& v) { QVGUINumbersAttribute::setMatrix(v); }
    void assign(const core::quaternion& v) { QVGUINumbersAttribute::setQuaternion(v); }
    void assign(const core::aabbox3d<f32>& v) { QVGUINumbersAttribute::setBBox(v); }
    void assign(const core::plane3df& v) { QVGUINumbersAttribute::setPlane(v); }
    void assign(const core::triangle3df& v) { QVGUINumbersAttribute::setTriangle(v); }
    void assign(const core::line2df& v) { QVGUINumbersAttribute::setLine2d(v); }
    void assign(const core::line3df& v) { QVGUINumbersAttribute::setLine3d(v); }
    void assign(const core::dimension2du& v) { QVGUINumbersAttribute::setDimension2d(v); }

    // The type name of a number-list kind.
    static const wchar_t* kindName(s32 type);

    // Value i as a float or an int; 0 past the end.
    f32 at(u32 i) const;
    s32 at_int(u32 i) const;
    // Sets every value to 0, then the leading ones to the given values (truncated in an int list).
    void store(std::initializer_list<double> values);
};

// The number-list kinds: each fixes its count, number type, type number and type name, and starts from a
// value of its own type.
template <irr::io::E_ATTRIBUTE_TYPE Type, u32 N, bool Float, class Value>
class QVGUINumberKind : public QVGUINumbersAttribute
{
public:
    QVGUINumberKind(const c8* name, const Value& value) : QVGUINumbersAttribute(name, N, Float)
    {
        assign(value);
    }
    s32 getType() const override { return Type; }
    const wchar_t* getTypeString() const override { return kindName(Type); }
};

using QVGUIColorfAttribute = QVGUINumberKind<irr::io::EAT_COLORF, 4, true, video::SColorf>;
using QVGUIVector3DAttribute = QVGUINumberKind<irr::io::EAT_VECTOR3D, 3, true, core::vector3df>;
using QVGUIPosition2DAttribute = QVGUINumberKind<irr::io::EAT_POSITION2D, 2, false, core::position2di>;
using QVGUIVector2DAttribute = QVGUINumberKind<irr::io::EAT_VECTOR2D, 2, true, core::vector2df>;
using QVGUIRectAttribute = QVGUINumberKind<irr::io::EAT_RECT, 4, false, core::rect<s32>>;
using QVGUIMatrixAttribute = QVGUINumberKind<irr::io::EAT_MATRIX, 16, true, core::matrix4>;
using QVGUIQuaternionAttribute = QVGUINumberKind<irr::io::EAT_QUATERNION, 4, true, core::quaternion>;
using QVGUIBBoxAttribute = QVGUINumberKind<irr::io::EAT_BBOX, 6, true, core::aabbox3d<f32>>;
using QVGUIPlaneAttribute = QVGUINumberKind<irr::io::EAT_PLANE, 4, true, core::plane3df>;
using QVGUITriangleAttribute = QVGUINumberKind<irr::io::EAT_TRIANGLE3D, 9, true, core::triangle3df>;
using QVGUILine2dAttribute = QVGUINumberKind<irr::io::EAT_LINE2D, 4, true, core::line2df>;
using QVGUILine3dAttribute = QVGUINumberKind<irr::io::EAT_LINE3D, 6, true, core::line3df>;
using QVGUIDimension2dAttribute = QVGUINumberKind<irr::io::EAT_DIMENSION2D, 2, false, core::dimension2du>;
using QVGUIRectFAttribute =
    QVGUINumberKind<static_cast<irr::io::E_ATTRIBUTE_TYPE>(EAT_RECTF), 4, true, core::rect<f32>>;

// A colour's wide text is eight hexadecimal digits, alpha first; its 8-bit text stays the number list.
// Text that starts with no hexadecimal number is read as the decimal list red, green, blue, alpha.
class QVGUIColorAttribute : public QVGUINumberKind<irr::io::EAT_COLOR, 4, false, video::SColor>
{
public:
    using QVGUINumberKind::QVGUINumberKind;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    using IQVGUIAttribute::setString;
    void setString(const c8* text) override;
};

class QVGUIStringWArrayAttribute : public IQVGUIAttribute
{
public:
    QVGUIStringWArrayAttribute(const c8* name, const core::array<core::stringw>& value);
    core::array<core::stringw> getArray() const override { return Value; }
    void setArray(const core::array<core::stringw>& value) override { Value = value; }
    s32 getType() const override { return irr::io::EAT_STRINGWARRAY; }
    const wchar_t* getTypeString() const override { return L"stringwarray"; }

    core::array<core::stringw> Value;
};

// A texture held with one reference, and the driver through which a name loads one.
class QVGUITextureAttribute : public IQVGUIAttribute
{
public:
    QVGUITextureAttribute(const c8* name, video::ITexture* texture, video::IVideoDriver* driver);
    ~QVGUITextureAttribute() override;
    video::ITexture* getTexture() const override { return Value; }
    core::stringw getStringW() const override;
    using IQVGUIAttribute::setString;
    void setString(const c8* text) override;
    void setTexture(video::ITexture* texture) override;
    s32 getType() const override { return irr::io::EAT_TEXTURE; }
    const wchar_t* getTypeString() const override { return L"texture"; }

    video::ITexture* Value = nullptr;
    video::IVideoDriver* Driver;
};

class QVGUIUserPointerAttribute : public IQVGUIAttribute
{
public:
    QVGUIUserPointerAttribute(const c8* name, void* value);
    void* getUserPointer() const override { return Value; }
    core::stringw getStringW() const override;
    using IQVGUIAttribute::setString;
    void setString(const c8* text) override;
    void setUserPointer(void* value) override { Value = value; }
    s32 getType() const override { return irr::io::EAT_USER_POINTER; }
    const wchar_t* getTypeString() const override { return L"userPointer"; }

    void* Value;
};

} // namespace qvgui
