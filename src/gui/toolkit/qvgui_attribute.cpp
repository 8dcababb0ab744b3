/*
 * Implements named, typed attributes whose values can be read and written as numbers, text,
 * colours or geometry. Text is the common form: the default narrow and wide accessors convert into
 * each other, and equality compares the wide text. A string attribute keeps only text and parses
 * it on each read, while the list type keeps a fixed count of floats or integers, and its typed
 * setters pass through one routine that cuts or zero-fills to that count. Colours refine the list
 * type with a hexadecimal text form. Texture attributes hold engine references to both the texture
 * and the driver that loads it.
 */
#include "gui/toolkit/qvgui_attribute.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <fast_atof.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace qvgui
{

namespace
{

core::stringw decimalText(s32 value)
{
    // The longest value, -2147483648, takes 11 characters and the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return widen(buffer);
}

core::stringw floatText(f32 value)
{
    // Fixed notation can be long: the largest f32 has 39 digits before the point, so with sign,
    // point and six decimals it needs 47 characters and the terminator.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.6f", value);
    return widen(buffer);
}

// The leading decimal integer, after optional blanks and a sign; 0 when there is none.
s32 leadingInt(const c8* text)
{
    if (!text)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    // Clamps where long is wider than 32 bits, so "99999999999" gives 2147483647 instead of a
    // wrapped value.
    return static_cast<s32>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

// Value of one digit as setBinary writes it, in lower case; any other character counts as 0 and
// does not stop the reading.
int hexDigit(c8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

bool equalsIgnoringAsciiCase(const core::stringc& a, const core::stringc& b)
{
    // Equal sizes also keep the index valid in both strings below.
    if (a.size() != b.size())
        return false;
    for (u32 i = 0; i < a.size(); ++i)
        if (core::locale_lower(a[i]) != core::locale_lower(b[i]))
            return false;
    return true;
}

} // namespace

// --- the interface's defaults -------------------------------------------------------------------------

core::stringc IQVGUIAttribute::getString() const
{
    // A type that overrides only getStringW gets its narrow text from here.
    return narrow(getStringW().c_str());
}

// Forwards to the narrow overload, so a type has to parse text in one place only. The temporary
// string lives until that call returns.
void IQVGUIAttribute::setString(const wchar_t* text)
{
    setString(narrow(text).c_str());
}

// Compares type and text, not the name. Floats are therefore equal when their six printed decimals
// agree: 0.1234561 and 0.1234564 both print as 0.123456. An integer and a float attribute of the
// same value differ by type.
bool IQVGUIAttribute::equals(const IQVGUIAttribute* other) const
{
    return other && getType() == other->getType() && getStringW() == other->getStringW();
}

// --- int, float, bool -------------------------------------------------------------------------------------

QVGUIIntAttribute::QVGUIIntAttribute(const c8* name, s32 value) : Value(value)
{
    Name = name;
}

core::stringw QVGUIIntAttribute::getStringW() const
{
    return decimalText(Value);
}

void QVGUIIntAttribute::setString(const c8* text)
{
    Value = leadingInt(text);
}

QVGUIFloatAttribute::QVGUIFloatAttribute(const c8* name, f32 value) : Value(value)
{
    Name = name;
}

core::stringw QVGUIFloatAttribute::getStringW() const
{
    return floatText(Value);
}

void QVGUIFloatAttribute::setString(const c8* text)
{
    // Null must be caught here, because fast_atof reads through its pointer.
    Value = text ? core::fast_atof(text) : 0.f;
}

QVGUIBoolAttribute::QVGUIBoolAttribute(const c8* name, bool value) : Value(value)
{
    Name = name;
}

void QVGUIBoolAttribute::setString(const c8* text)
{
    // Only the exact text "true" counts; "True", "1" and null all give false.
    Value = text && core::stringc(text) == "true";
}

// --- string and binary ------------------------------------------------------------------------------------

QVGUIStringAttribute::QVGUIStringAttribute(const c8* name, const c8* value) : IsWide(false)
{
    Name = name;
    // IsWide is already set by the initializer and decides which of the two fields setString
    // fills; the other field is not used for the value.
    setString(value);
}

QVGUIStringAttribute::QVGUIStringAttribute(const c8* name, const wchar_t* value) : IsWide(true)
{
    Name = name;
    setString(value);
}

s32 QVGUIStringAttribute::getInt() const
{
    // Goes through getString, so wide and narrow storage parse alike.
    return leadingInt(getString().c_str());
}

f32 QVGUIStringAttribute::getFloat() const
{
    return core::fast_atof(getString().c_str());
}

bool QVGUIStringAttribute::getBool() const
{
    return getString() == "true";
}

core::stringc QVGUIStringAttribute::getString() const
{
    return IsWide ? narrow(ValueW.c_str()) : Value;
}

core::stringw QVGUIStringAttribute::getStringW() const
{
    return IsWide ? ValueW : widen(Value.c_str());
}

// Decodes two hexadecimal digits per byte into exactly size bytes. Text that is too short leaves
// zeros at the end, and text that is too long is cut: "0aff" read with size 4 gives 0a ff 00 00.
void QVGUIStringAttribute::getBinary(void* destination, s32 size) const
{
    auto* out = static_cast<unsigned char*>(destination);
    for (s32 i = 0; i < size; ++i)
        out[i] = 0;
    // Kept in a local because p points into it for the whole loop.
    const core::stringc text = getString();
    const c8* p = text.c_str();
    for (s32 i = 0; i < size && *p; ++i)
    {
        // The high half comes first, as in setBinary. For "abc" the second byte has only its c and
        // becomes c0.
        const int high = hexDigit(*p++);
        // A lone last digit is the high half of its byte.
        const int low = *p ? hexDigit(*p++) : 0;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
}

void QVGUIStringAttribute::setInt(s32 value)
{
    setString(decimalText(value).c_str());
}

void QVGUIStringAttribute::setFloat(f32 value)
{
    setString(floatText(value).c_str());
}

void QVGUIStringAttribute::setBool(bool value)
{
    setString(value ? "true" : "false");
}

void QVGUIStringAttribute::setString(const wchar_t* text)
{
    // Converts to the width chosen at construction; a null text is stored as empty.
    if (IsWide)
        ValueW = text ? text : L"";
    else
        Value = narrow(text);
}

void QVGUIStringAttribute::setString(const c8* text)
{
    if (IsWide)
        ValueW = widen(text);
    else
        Value = text ? text : "";
}

void QVGUIStringAttribute::setBinary(const void* data, s32 size)
{
    static const char digits[] = "0123456789abcdef";
    // Unsigned bytes keep the shift below within 0 to 15; a negative char would index outside the
    // digits.
    const auto* bytes = static_cast<const unsigned char*>(data);
    core::stringc text;
    for (s32 i = 0; i < size; ++i)
    {
        text.append(digits[bytes[i] >> 4]);
        text.append(digits[bytes[i] & 0xf]);
    }
    setString(text.c_str());
}

QVGUIBinaryAttribute::QVGUIBinaryAttribute(const c8* name, const void* data, s32 size)
    : QVGUIStringAttribute(name, "")
{
    // The base was built with a narrow empty text, so the digits are stored narrow; this call
    // replaces that empty text.
    setBinary(data, size);
}

// --- enumeration ------------------------------------------------------------------------------------------

QVGUIEnumAttribute::QVGUIEnumAttribute(const c8* name, const c8* value, const c8* const* literals)
{
    Name = name;
    setEnum(value, literals);
}

// The index is not stored but looked up on each call: the first literal equal to the value apart
// from case, or -1 when the value is not in the list.
s32 QVGUIEnumAttribute::getInt() const
{
    for (u32 i = 0; i < Literals.size(); ++i)
        if (equalsIgnoringAsciiCase(Value, Literals[i]))
            return static_cast<s32>(i);
    return -1;
}

void QVGUIEnumAttribute::setInt(s32 value)
{
    // An index outside the list leaves the value as it was. The sign is tested before the cast,
    // which would turn a negative index into a large one.
    if (value >= 0 && static_cast<u32>(value) < Literals.size())
        Value = Literals[value];
}

void QVGUIEnumAttribute::setEnum(const c8* value, const c8* const* literals)
{
    Literals.clear();
    // The literals end with a null pointer; a null array gives an empty list. The value is stored
    // even when no literal matches it, and getInt then answers -1.
    for (; literals && *literals; ++literals)
        Literals.push_back(*literals);
    Value = value ? value : "";
}

// --- number lists -----------------------------------------------------------------------------------------

QVGUINumbersAttribute::QVGUINumbersAttribute(const c8* name, u32 count, bool isFloat)
    : Count(count), IsFloat(isFloat)
{
    Name = name;
    // Only the vector that IsFloat selects gets elements. Every access has to branch on IsFloat,
    // since the other one is not sized here.
    if (IsFloat)
        ValueF.assign(Count, 0.f);
    else
        ValueI.assign(Count, 0);
}

f32 QVGUINumbersAttribute::at(u32 i) const
{
    // Reading past the end gives 0, which lets the typed getters ask for more components than the
    // list holds: a colour of three numbers gets alpha 0.
    if (i >= Count)
        return 0.f;
    return IsFloat ? ValueF[i] : static_cast<f32>(ValueI[i]);
}

s32 QVGUINumbersAttribute::at_int(u32 i) const
{
    if (i >= Count)
        return 0;
    // The cast truncates toward zero, so 2.9 reads as 2 and -2.9 as -2.
    return IsFloat ? static_cast<s32>(ValueF[i]) : ValueI[i];
}

// Writes the values in order, drops those beyond Count and zeroes the rest, so no old number
// survives; store({}) clears the whole list. The values travel as double because it holds every
// s32 exactly, which f32 does not.
void QVGUINumbersAttribute::store(std::initializer_list<double> values)
{
    u32 i = 0;
    for (double value : values)
    {
        if (i == Count)
            break;
        if (IsFloat)
            ValueF[i] = static_cast<f32>(value);
        else
            ValueI[i] = static_cast<s32>(value);
        ++i;
    }
    for (; i < Count; ++i)
    {
        if (IsFloat)
            ValueF[i] = 0.f;
        else
            ValueI[i] = 0;
    }
}

bool QVGUINumbersAttribute::getBool() const
{
    for (u32 i = 0; i < Count; ++i)
        if (at(i) != 0.f)
            return true;
    return false;
}

video::SColorf QVGUINumbersAttribute::getColorf() const
{
    // Integer components run from 0 to 255 and are scaled to the 0 to 1 of SColorf; float
    // components are taken as they are. The order is red, green, blue, alpha.
    const f32 scale = IsFloat ? 1.f : 1.f / 255.f;
    return video::SColorf(at(0) * scale, at(1) * scale, at(2) * scale, at(3) * scale);
}

core::stringw QVGUINumbersAttribute::getStringW() const
{
    core::stringw out;
    for (u32 i = 0; i < Count; ++i)
    {
        // Integers come out as "1, 2" and floats as "1.000000, 2.000000"; setString skips the
        // separators when it reads them back.
        if (i > 0)
            out += L", ";
        out += IsFloat ? floatText(ValueF[i]) : decimalText(ValueI[i]);
    }
    return out;
}

core::rect<s32> QVGUINumbersAttribute::getRect() const
{
    const s32 left = at_int(0);
    const s32 top = at_int(1);
    // A list of two numbers gives a rectangle without extent at that point: 10, 20 becomes 10, 20,
    // 10, 20.
    return {left, top, Count > 2 ? at_int(2) : left, Count > 3 ? at_int(3) : top};
}

core::rect<f32> QVGUINumbersAttribute::getRectf() const
{
    const f32 left = at(0);
    const f32 top = at(1);
    return {left, top, Count > 2 ? at(2) : left, Count > 3 ? at(3) : top};
}

core::matrix4 QVGUINumbersAttribute::getMatrix() const
{
    core::matrix4 m;
    // Elements beyond Count become 0, not those of the identity matrix that the constructor sets.
    for (u32 i = 0; i < 16; ++i)
        m[i] = at(i);
    return m;
}

core::triangle3df QVGUINumbersAttribute::getTriangle() const
{
    return {{at(0), at(1), at(2)}, {at(3), at(4), at(5)}, {at(6), at(7), at(8)}};
}

core::line3di QVGUINumbersAttribute::getLine3di() const
{
    return {at_int(0), at_int(1), at_int(2), at_int(3), at_int(4), at_int(5)};
}

core::dimension2du QVGUINumbersAttribute::getDimension2d() const
{
    return {static_cast<u32>(at_int(0)), static_cast<u32>(at_int(1))};
}

core::plane3df QVGUINumbersAttribute::getPlane() const
{
    // The first three numbers are the normal, the fourth is the plane's distance term.
    return core::plane3df(core::vector3df(at(0), at(1), at(2)), at(3));
}

void QVGUINumbersAttribute::setString(const c8* text)
{
    // Cleared first, so null text or text with too few numbers leaves zeros and not the old
    // values.
    store({});
    if (!text)
        return;
    const c8* p = text;
    for (u32 i = 0; i < Count && *p; ++i)
    {
        // Skips whatever cannot begin a number, here a minus or a digit. In "1.5, -2" the first
        // number ends at the comma, and the comma and blank are skipped to reach -2.
        while (*p && *p != '-' && (*p < '0' || *p > '9'))
            ++p;
        if (!*p)
            break;
        f32 value = 0.f;
        const c8* next = core::fast_atof_move(p, value);
        // Steps on by at least one character, even if the parser consumed nothing.
        p = next == p ? p + 1 : next;
        if (IsFloat)
            ValueF[i] = value;
        else
            ValueI[i] = static_cast<s32>(value);
    }
}

void QVGUINumbersAttribute::setColor(video::SColor c)
{
    // The reverse scaling of getColorf: a component of 255 is stored as 1.0 in a float list and as
    // 255 in an integer one.
    const double scale = IsFloat ? 1.0 / 255.0 : 1.0;
    store({c.getRed() * scale, c.getGreen() * scale, c.getBlue() * scale, c.getAlpha() * scale});
}

void QVGUINumbersAttribute::setColor(video::SColorf c)
{
    // In an integer list the scaled component is truncated by store: 0.5 becomes 127.5 and is kept
    // as 127.
    const double scale = IsFloat ? 1.0 : 255.0;
    store({c.r * scale, c.g * scale, c.b * scale, c.a * scale});
}

void QVGUINumbersAttribute::setPosition(const core::position2di& v)
{
    // The casts are needed: a braced list refuses the narrowing from an integer variable to
    // double, while f32 members widen without one.
    store({double(v.X), double(v.Y)});
}

void QVGUINumbersAttribute::setRect(const core::rect<s32>& r)
{
    store({double(r.UpperLeftCorner.X), double(r.UpperLeftCorner.Y), double(r.LowerRightCorner.X),
           double(r.LowerRightCorner.Y)});
}

void QVGUINumbersAttribute::setRectf(const core::rect<f32>& r)
{
    store({r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.LowerRightCorner.X, r.LowerRightCorner.Y});
}

void QVGUINumbersAttribute::setMatrix(const core::matrix4& m)
{
    // The same element order as getMatrix reads, so a list of 16 floats returns the matrix
    // unchanged.
    store({m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
           m[15]});
}

void QVGUINumbersAttribute::setTriangle(const core::triangle3df& t)
{
    store({t.pointA.X, t.pointA.Y, t.pointA.Z, t.pointB.X, t.pointB.Y, t.pointB.Z, t.pointC.X, t.pointC.Y,
           t.pointC.Z});
}

void QVGUINumbersAttribute::setVector2d(const core::vector2di& v)
{
    store({double(v.X), double(v.Y)});
}

void QVGUINumbersAttribute::setLine2d(const core::line2di& l)
{
    store({double(l.start.X), double(l.start.Y), double(l.end.X), double(l.end.Y)});
}

void QVGUINumbersAttribute::setLine3d(const core::line3di& l)
{
    store({double(l.start.X), double(l.start.Y), double(l.start.Z), double(l.end.X), double(l.end.Y),
           double(l.end.Z)});
}

void QVGUINumbersAttribute::setLine3d(const core::line3df& l)
{
    store({l.start.X, l.start.Y, l.start.Z, l.end.X, l.end.Y, l.end.Z});
}

void QVGUINumbersAttribute::setDimension2d(const core::dimension2du& d)
{
    store({double(d.Width), double(d.Height)});
}

void QVGUINumbersAttribute::setBBox(const core::aabbox3d<f32>& b)
{
    // The minimum corner comes first, then the maximum.
    store({b.MinEdge.X, b.MinEdge.Y, b.MinEdge.Z, b.MaxEdge.X, b.MaxEdge.Y, b.MaxEdge.Z});
}

core::array<f32> QVGUINumbersAttribute::getFloatArray() const
{
    core::array<f32> out;
    for (u32 i = 0; i < Count; ++i)
        out.push_back(at(i));
    return out;
}

core::array<s32> QVGUINumbersAttribute::getIntArray() const
{
    core::array<s32> out;
    for (u32 i = 0; i < Count; ++i)
        out.push_back(at_int(i));
    return out;
}

void QVGUINumbersAttribute::setValue(f32 v0, f32 v1, f32 v2, f32 v3, f32 v4, f32 v5)
{
    // All six values are offered and store keeps the first Count of them.
    store({v0, v1, v2, v3, v4, v5});
}

void QVGUINumbersAttribute::setValue(f32 v0, f32 v1, f32 v2, f32 v3, f32 v4, f32 v5, f32 v6, f32 v7, f32 v8)
{
    store({v0, v1, v2, v3, v4, v5, v6, v7, v8});
}

void QVGUINumbersAttribute::setFloatArray(const core::array<f32>& values)
{
    // The length is known only at run time, so the values cannot go through store; it clears the
    // list, and the loop copies the part both lengths share.
    store({});
    for (u32 i = 0; i < Count && i < values.size(); ++i)
    {
        if (IsFloat)
            ValueF[i] = values[i];
        else
            ValueI[i] = static_cast<s32>(values[i]);
    }
}

void QVGUINumbersAttribute::setIntArray(const core::array<s32>& values)
{
    store({});
    for (u32 i = 0; i < Count && i < values.size(); ++i)
    {
        if (IsFloat)
            ValueF[i] = static_cast<f32>(values[i]);
        else
            ValueI[i] = values[i];
    }
}

// The texts do not always follow the constants' spelling, as "box3d" for EAT_BBOX shows. They are
// literals, so the caller never frees them.
const wchar_t* QVGUINumbersAttribute::kindName(s32 type)
{
    switch (type)
    {
    case irr::io::EAT_COLOR:
        return L"color";
    case irr::io::EAT_COLORF:
        return L"colorf";
    case irr::io::EAT_VECTOR3D:
        return L"vector3d";
    case irr::io::EAT_POSITION2D:
        return L"position";
    case irr::io::EAT_VECTOR2D:
        return L"vector2d";
    case irr::io::EAT_RECT:
        return L"rect";
    case irr::io::EAT_MATRIX:
        return L"matrix";
    case irr::io::EAT_QUATERNION:
        return L"quaternion";
    case irr::io::EAT_BBOX:
        return L"box3d";
    case irr::io::EAT_PLANE:
        return L"plane";
    case irr::io::EAT_TRIANGLE3D:
        return L"triangle";
    case irr::io::EAT_LINE2D:
        return L"line2d";
    case irr::io::EAT_LINE3D:
        return L"line3d";
    case irr::io::EAT_DIMENSION2D:
        return L"dimension2d";
    case EAT_RECTF:
        return L"rectf";
    default:
        return L"unknown";
    }
}

// --- colour -----------------------------------------------------------------------------------------------

core::stringc QVGUIColorAttribute::getString() const
{
    // The qualified call bypasses the hexadecimal override below, so the narrow text is the list
    // of components while the wide text is one hexadecimal number.
    return narrow(QVGUINumbersAttribute::getStringW().c_str());
}

core::stringw QVGUIColorAttribute::getStringW() const
{
    const video::SColor c = getColor();
    char buffer[16];
    // Alpha comes first here, although the list stores it last: opaque red is "ffff0000".
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x%02x", c.getAlpha(), c.getRed(), c.getGreen(),
                  c.getBlue());
    return widen(buffer);
}

void QVGUIColorAttribute::setString(const c8* text)
{
    unsigned int argb = 0;
    // Reads up to eight hexadecimal digits as alpha, red, green, blue: "80ff0000" is red with
    // alpha 128. Null or text that does not scan goes to the list reader, which zeroes the
    // components for null.
    if (text && std::sscanf(text, "%8x", &argb) == 1)
        QVGUINumbersAttribute::setColor(video::SColor(argb));
    else
        QVGUINumbersAttribute::setString(text);
}

// --- wide-string array, texture, user pointer -------------------------------------------------------------

QVGUIStringWArrayAttribute::QVGUIStringWArrayAttribute(const c8* name,
                                                       const core::array<core::stringw>& value)
    : Value(value)
{
    Name = name;
}

QVGUITextureAttribute::QVGUITextureAttribute(const c8* name, video::ITexture* texture,
                                             video::IVideoDriver* driver)
    : Driver(driver)
{
    Name = name;
    // Held for the attribute's whole life, since setString loads textures through it later.
    if (Driver)
        Driver->grab();
    setTexture(texture);
}

QVGUITextureAttribute::~QVGUITextureAttribute()
{
    // The texture is released while the driver is still held, as an engine texture may need its
    // driver when it is deleted.
    setTexture(nullptr);
    if (Driver)
        Driver->drop();
}

core::stringw QVGUITextureAttribute::getStringW() const
{
    return Value ? widen(Value->getName().getPath().c_str()) : core::stringw();
}

void QVGUITextureAttribute::setString(const c8* text)
{
    // Without a driver nothing can be loaded, and the present texture stays.
    if (!Driver)
        return;
    // Null or empty text clears the texture. The driver's getTexture hands over no reference, so
    // setTexture takes its own.
    setTexture(text && *text ? Driver->getTexture(text) : nullptr);
}

void QVGUITextureAttribute::setTexture(video::ITexture* texture)
{
    // Grabbed before the old one is dropped: if the same texture is set again and this holds its
    // last reference, dropping first would delete it.
    if (texture)
        texture->grab();
    if (Value)
        Value->drop();
    Value = texture;
}

QVGUIUserPointerAttribute::QVGUIUserPointerAttribute(const c8* name, void* value) : Value(value)
{
    Name = name;
}

core::stringw QVGUIUserPointerAttribute::getStringW() const
{
    // The text is an address, meaningful only within the running process; the object behind it is
    // not touched.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", Value);
    return widen(buffer);
}

void QVGUIUserPointerAttribute::setString(const c8* text)
{
    // The whole pointer width: a 32-bit read would cut a 64-bit address.
    uintptr_t address = 0;
    // Text that lacks the 0x prefix or digits after it resets the pointer to null instead of
    // keeping the old one.
    if (text && std::sscanf(text, "0x%" SCNxPTR, &address) == 1)
        Value = reinterpret_cast<void*>(address);
    else
        Value = nullptr;
}

} // namespace qvgui
