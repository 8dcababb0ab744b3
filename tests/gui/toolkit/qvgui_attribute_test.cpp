/*
 * Pins down how single attribute objects of the toolkit hold a value, turn it into text and back,
 * and convert it to related types. Two tables run the same checks over many kinds; the other tests
 * take up conversions, comparison and edge cases one by one. The attributes are created with one
 * reference and kept in a Held pointer, which gives it back at the end of its scope.
 */
#include "gui/toolkit/qvgui_attribute.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace qvgui;

namespace
{

// Gives the reference back with drop() instead of delete, because attributes are reference counted
// and others may hold them too.
struct Drop
{
    void operator()(IQVGUIAttribute* a) const { a->drop(); }
};
using Held = std::unique_ptr<IQVGUIAttribute, Drop>;

// Copies into a standard string, so that EXPECT_EQ compares characters and can take a plain
// literal on the other side.
std::wstring W(const core::stringw& s)
{
    return s.c_str();
}
std::string C(const core::stringc& s)
{
    return s.c_str();
}

TEST(AttributeKinds, TypeNumbersAndNames)
{
    struct Case
    {
        // A factory instead of a ready object: the attribute is made inside the loop and belongs
        // to a Held from the start.
        std::function<IQVGUIAttribute*()> make;
        s32 type;
        const wchar_t* name;
    };
    // Except for EAT_RECTF the numbers are literals, so reordering the enumeration fails here. The
    // rows go from 8 to 10; number 9 has none.
    const Case cases[] = {
        {[] { return new QVGUIIntAttribute("a", 0); }, 0, L"int"},
        {[] { return new QVGUIFloatAttribute("a", 0); }, 1, L"float"},
        {[] { return new QVGUIStringAttribute("a", ""); }, 2, L"string"},
        {[] { return new QVGUIBoolAttribute("a", false); }, 3, L"bool"},
        {[] { return new QVGUIEnumAttribute("a", "", nullptr); }, 4, L"enum"},
        {[] { return new QVGUIColorAttribute("a", video::SColor(0)); }, 5, L"color"},
        {[] { return new QVGUIColorfAttribute("a", video::SColorf()); }, 6, L"colorf"},
        {[] { return new QVGUIVector3DAttribute("a", {}); }, 7, L"vector3d"},
        {[] { return new QVGUIPosition2DAttribute("a", {}); }, 8, L"position"},
        {[] { return new QVGUIRectAttribute("a", {}); }, 10, L"rect"},
        {[] { return new QVGUIMatrixAttribute("a", {}); }, 11, L"matrix"},
        {[] { return new QVGUIQuaternionAttribute("a", {}); }, 12, L"quaternion"},
        {[] { return new QVGUIBBoxAttribute("a", {}); }, 13, L"box3d"},
        {[] { return new QVGUIPlaneAttribute("a", {}); }, 14, L"plane"},
        {[] { return new QVGUITriangleAttribute("a", {}); }, 15, L"triangle"},
        {[] { return new QVGUILine2dAttribute("a", {}); }, 16, L"line2d"},
        {[] { return new QVGUILine3dAttribute("a", {}); }, 17, L"line3d"},
        {[] { return new QVGUIStringWArrayAttribute("a", {}); }, 18, L"stringwarray"},
        {[] { return new QVGUINumbersAttribute("a", 2, true); }, 19, L"floatlist"},
        {[] { return new QVGUINumbersAttribute("a", 2, false); }, 20, L"intlist"},
        {[] { return new QVGUIBinaryAttribute("a", "", 0); }, 21, L"binary"},
        {[] { return new QVGUITextureAttribute("a", nullptr, nullptr); }, 22, L"texture"},
        {[] { return new QVGUIUserPointerAttribute("a", nullptr); }, 23, L"userPointer"},
        {[] { return new QVGUIRectFAttribute("a", core::rect<f32>(0, 0, 0, 0)); }, EAT_RECTF, L"rectf"},
    };
    for (const Case& c : cases)
    {
        Held a(c.make());
        EXPECT_EQ(a->getType(), c.type) << c.name;
        // Compares the characters; EXPECT_EQ on two wide pointers would compare addresses.
        EXPECT_STREQ(a->getTypeString(), c.name);
    }
}

// Each kind's text read in, then written out wide.
TEST(AttributeKinds, TextFormsPerKind)
{
    struct Case
    {
        std::function<IQVGUIAttribute*()> make;
        const char* read;
        // Expected result of getStringW(). For colours this differs from getString(), so the two
        // cannot be swapped here.
        const wchar_t* written;
    };
    // The rows show how lenient reading is. An int skips blanks, takes the sign and stops at the
    // first other character; text without a number gives 0 and does not keep the old 5. Bool is
    // case sensitive. In "x1 y.7 -3.9 4 5" the letters are skipped, ".7" counts as 7, -3.9 is cut
    // to -3 as one number, and the 5 is ignored because a rectangle has four places. A list that
    // is too short, such as "10,20", leaves 0 in the rest.
    const Case cases[] = {
        {[] { return new QVGUIIntAttribute("a", 5); }, "  -42xyz", L"-42"},
        {[] { return new QVGUIIntAttribute("a", 5); }, "none", L"0"},
        {[] { return new QVGUIFloatAttribute("a", 0); }, "1.5", L"1.500000"},
        {[] { return new QVGUIFloatAttribute("a", 3); }, "junk", L"0.000000"},
        {[] { return new QVGUIStringAttribute("a", L""); }, "text", L"text"},
        {[] { return new QVGUIBoolAttribute("a", false); }, "true", L"true"},
        {[] { return new QVGUIBoolAttribute("a", true); }, "True", L"false"},
        {[] { return new QVGUIEnumAttribute("a", "", nullptr); }, "anything", L"anything"},
        {[] { return new QVGUIColorAttribute("a", video::SColor(0)); }, "ffff8000", L"ffff8000"},
        // Decimal digits at the start are one hexadecimal number: 0x255.
        {[] { return new QVGUIColorAttribute("a", video::SColor(0)); }, "255, 0, 0, 255", L"00000255"},
        // No hexadecimal number at the start: the decimal list red, green, blue, alpha.
        {[] { return new QVGUIColorAttribute("a", video::SColor(0)); }, "; 255, 0, 16, 128", L"80ff0010"},
        {[] { return new QVGUIColorfAttribute("a", {}); }, "1, 0.5, 0, 1",
         L"1.000000, 0.500000, 0.000000, 1.000000"},
        {[] { return new QVGUIRectAttribute("a", {}); }, "10,20", L"10, 20, 0, 0"},
        {[] { return new QVGUIRectAttribute("a", {}); }, "x1 y.7 -3.9 4 5", L"1, 7, -3, 4"},
        {[] { return new QVGUIPosition2DAttribute("a", {}); }, "3, -4", L"3, -4"},
        {[] { return new QVGUIRectFAttribute("a", core::rect<f32>(0, 0, 0, 0)); }, "0, 0, 1, 1",
         L"0.000000, 0.000000, 1.000000, 1.000000"},
        {[] { return new QVGUIVector3DAttribute("a", {}); }, "1 2 3", L"1.000000, 2.000000, 3.000000"},
        {[] { return new QVGUIStringWArrayAttribute("a", {}); }, "ignored", L""},
        {[] { return new QVGUIBinaryAttribute("a", "", 0); }, "00ff", L"00ff"},
    };
    for (const Case& c : cases)
    {
        Held a(c.make());
        a->setString(c.read);
        EXPECT_EQ(W(a->getStringW()), c.written) << c.read;
    }
}

TEST(AttributeKinds, ColourWideFormIsHexAlphaFirstAndEightBitFormIsDecimal)
{
    Held a(new QVGUIColorAttribute("c", video::SColor(255, 255, 128, 0)));
    EXPECT_EQ(W(a->getStringW()), L"ffff8000");
    // The same colour in the order red, green, blue, alpha: the 80 of the hexadecimal form is the
    // 128 here, and the leading ff becomes the last 255.
    EXPECT_EQ(C(a->getString()), "255, 128, 0, 255");
    // Every channel runs through all 256 values; for blue this holds because 7 is odd, so v * 7 &
    // 0xff never repeats. For v = 2 the colour is alpha 2, red 253, green 2, blue 14, which is the
    // text 02fd020e.
    for (u32 v = 0; v < 256; ++v)
    {
        const video::SColor colour(v, 255 - v, v, (v * 7) & 0xff);
        Held c(new QVGUIColorAttribute("c", colour));
        Held back(new QVGUIColorAttribute("c", video::SColor(0)));
        back->setString(c->getStringW().c_str());
        EXPECT_EQ(back->getColor(), colour) << v;
    }
}

TEST(AttributeKinds, WideTextIsNarrowedToLowBytesExceptByTheWideString)
{
    // The constructor argument decides the storage: a narrow literal gives an attribute that cuts
    // wide text to 8 bits, while the wide literal further down gives one that keeps it whole.
    Held narrowString(new QVGUIStringAttribute("s", ""));
    narrowString->setString(L"A\x141");
    EXPECT_EQ(C(narrowString->getString()), std::string("A\x41"));
    Held wideString(new QVGUIStringAttribute("s", L""));
    wideString->setString(L"A\x141");
    EXPECT_EQ(W(wideString->getStringW()), L"A\x141");
    Held number(new QVGUIIntAttribute("i", 0));
    // The literal is in two pieces because a hexadecimal escape swallows all hexadecimal digits
    // after it; in one piece it would be the single character \x1332.
    number->setString(L"\x133"
                      L"2"); // 0x133 narrows to '3'
    EXPECT_EQ(number->getInt(), 32);
}

TEST(AttributeKinds, RectanglesConvertBothWays)
{
    Held rectf(new QVGUIRectFAttribute("r", core::rect<f32>(1.9f, -2.7f, 3.5f, 4.1f)));
    // Floats are cut toward zero, neither rounded nor floored: 1.9 gives 1, -2.7 gives -2 and 3.5
    // gives 3.
    EXPECT_EQ(rectf->getRect(), core::rect<s32>(1, -2, 3, 4));
    Held rect(new QVGUIRectAttribute("r", core::rect<s32>(1, 2, 3, 4)));
    EXPECT_EQ(rect->getRectf(), core::rect<f32>(1, 2, 3, 4));
    // Missing positions of a shorter list: the lower-right corner is the upper-left one.
    Held position(new QVGUIPosition2DAttribute("p", {5, 6}));
    EXPECT_EQ(position->getRect(), core::rect<s32>(5, 6, 5, 6));
    EXPECT_EQ(position->getRectf(), core::rect<f32>(5, 6, 5, 6));
    // setRectf zeroes the list first and truncates in an int list.
    rect->setRectf(core::rect<f32>(1.9f, 2.5f, -3.5f, 4.f));
    EXPECT_EQ(W(rect->getStringW()), L"1, 2, -3, 4");
}

TEST(AttributeKinds, ColoursAcrossIntAndFloatLists)
{
    Held colour(new QVGUIColorAttribute("c", video::SColor(255, 255, 0, 51)));
    const video::SColorf f = colour->getColorf();
    EXPECT_FLOAT_EQ(f.r, 1.f);
    // The blue byte 51 maps to 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(f.b, 0.2f);
    Held colourf(new QVGUIColorfAttribute("c", video::SColorf(0, 0, 0, 0)));
    colourf->setColor(video::SColor(255, 255, 0, 51));
    // The way back must land on 51 again, although 0.2 has no exact binary form and a slightly low
    // product could be cut to 50.
    EXPECT_EQ(colourf->getColor(), video::SColor(255, 255, 0, 51));
}

TEST(AttributeKinds, EqualsComparesTextAndType)
{
    Held one(new QVGUIIntAttribute("a", 1));
    Held oneFloat(new QVGUIFloatAttribute("a", 1.f));
    Held otherOne(new QVGUIIntAttribute("b", 1));
    Held trueBool(new QVGUIBoolAttribute("a", true));
    EXPECT_FALSE(one->equals(oneFloat.get()));
    // The attribute's name plays no part: "a" and "b" are equal because both are ints with the
    // text "1". The float above has the text "1.000000" and the bool below has "true".
    EXPECT_TRUE(one->equals(otherOne.get()));
    EXPECT_FALSE(one->equals(trueBool.get()));
    EXPECT_FALSE(one->equals(nullptr));
}

TEST(AttributeKinds, EnumKeepsAnyTextAndIndexesIgnoringCase)
{
    // The null closes the list, which is passed without a length.
    const c8* const literals[] = {"upperLeft", "lowerRight", nullptr};
    Held e(new QVGUIEnumAttribute("e", "LOWERright", literals));
    EXPECT_EQ(e->getInt(), 1);
    // Text outside the literals is stored as it stands; the index look-up is what reports the
    // mismatch, with -1.
    e->setString("middle");
    EXPECT_STREQ(e->getEnum(), "middle");
    EXPECT_EQ(e->getInt(), -1);
    e->setInt(0);
    EXPECT_STREQ(e->getEnum(), "upperLeft");
}

TEST(AttributeKinds, BinaryReadsHexPairsIntoAZeroFilledBuffer)
{
    const unsigned char bytes[] = {0x00, 0xab, 0x7f};
    Held b(new QVGUIBinaryAttribute("b", bytes, 3));
    EXPECT_EQ(W(b->getStringW()), L"00ab7f");
    // Filled with 9 so that the two zeros expected at the end prove that getBinary() clears the
    // part of the buffer beyond the three stored bytes.
    unsigned char out[5] = {9, 9, 9, 9, 9};
    b->getBinary(out, 5);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{0x00, 0xab, 0x7f, 0, 0}));
    // The digits pair up as "zz" and "1", which gives the bytes 0x00 and 0x10.
    b->setString("zz1"); // other characters count as 0; a lone last digit is a high half
    b->getBinary(out, 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0x10);
}

TEST(AttributeKinds, UserPointerRoundTripsThroughItsText)
{
    int target = 0;
    Held p(new QVGUIUserPointerAttribute("p", &target));
    Held back(new QVGUIUserPointerAttribute("p", nullptr));
    // The text carries the address itself, so it means something only within the process that
    // wrote it.
    back->setString(p->getStringW().c_str());
    EXPECT_EQ(back->getUserPointer(), &target);
}

TEST(AttributeKinds, NumberListsTakeEveryGeometricSetter)
{
    Held box(new QVGUIBBoxAttribute("b", {}));
    box->setBBox(core::aabbox3df(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(box->getBBox(), core::aabbox3df(1, 2, 3, 4, 5, 6));
    Held line(new QVGUILine3dAttribute("l", {}));
    // The setter takes an integer line and the getter returns a float one. Small whole numbers
    // convert exactly, so plain equality is enough.
    line->setLine3d(core::line3di(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(line->getLine3d(), core::line3df(1, 2, 3, 4, 5, 6));
    Held triangle(new QVGUITriangleAttribute("t", {}));
    const core::triangle3df t({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    triangle->setTriangle(t);
    EXPECT_EQ(triangle->getTriangle(), t);
}

} // namespace
