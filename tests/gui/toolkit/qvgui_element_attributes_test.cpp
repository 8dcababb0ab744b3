/*
 * Checks how a toolkit element writes its state into an attribute set and takes it back, including
 * the order of the entries and what happens to values that are missing or unknown. The fixture
 * supplies an environment double and one set that uses its driver. Tests fill that set by hand or
 * through serializeAttributes(), pass it to deserializeAttributes() and then look at the element's
 * getters, its signals or the sounds recorded by the environment.
 */
#include "gui/toolkit/qvgui_attributes.h"
#include "gui/toolkit/qvgui_element.h"

#include "gui/element_environment_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvgui;
using irr::core::rect;

namespace
{

// Makes the alignment of the left and top edges readable and records the text given to setColor(),
// so a test can see that the "Colors" attribute arrives there.
struct ExposedElement : QVGUIElement
{
    ExposedElement(IElementEnvironment* env, IGUIElement* parent, const rect<s32>& r)
        : QVGUIElement(EQVGUIET_FIRST, env, parent, -1, r)
    {
    }
    // The parameter hides the member of the same name, so this-> is required.
    void setColor(const stringw& colors) override { this->colors = colors.c_str(); }
    irr::gui::EGUI_ALIGNMENT leftAlignment() const { return AlignLeft; }
    irr::gui::EGUI_ALIGNMENT topAlignment() const { return AlignTop; }
    std::wstring colors;
};

// Counts how often a connected signal fires.
struct Hits : SlotHolder
{
    void Hit() { ++hits; }
    int hits = 0;
};

class ElementAttributes : public ::testing::Test
{
protected:
    ElementAttributes() : set(new QVGUIAttributes(env.device.driver())) {}
    ~ElementAttributes() override { set->drop(); }

    ExposedElement* Make()
    {
        auto* e = new ExposedElement(&env, nullptr, {10, 20, 110, 70});
        // Gives up the creator's reference at once. The pointer stays usable through a reference
        // held elsewhere since construction, so callers must not drop the element again.
        e->drop();
        return e;
    }

    // Must stay declared before the set: members are initialised in order of declaration, and the
    // set's initialiser asks env for its driver. The destructor drops the set while env is still
    // alive.
    ElementEnvironmentDouble env;
    QVGUIAttributes* set;
};

TEST_F(ElementAttributes, WrittenInOrderAndReadBack)
{
    ExposedElement* e = Make();
    e->setIdName("panel");
    e->setTextID(L"id_panel");
    e->setPercRect({0, 0, 1, 0.5f});
    e->setClippingPadding({1, 2, 3, 4});
    e->setKeepOnScreen(true);
    e->setFont(12);
    e->setCursor(7);
    e->setSounds("open.ogg", "close.ogg");
    e->setToolTipText(L"Tip");
    e->setToolTipBodyText(L"Body");
    e->setToolTipRect({1, 1, 5, 5});
    e->setDraggable(true); // read, never written
    e->serializeAttributes(set);

    std::vector<std::string> names;
    for (u32 i = 0; i < set->getAttributeCount(); ++i)
        names.push_back(set->getAttributeName(static_cast<s32>(i)));
    // The number of engine attributes in front is left open, so the toolkit's 22 are counted from
    // the end. The subtraction needs at least 22 names in the set.
    const std::vector<std::string> toolkit(names.end() - 22, names.end());
    EXPECT_EQ(toolkit, (std::vector<std::string>{"IdName",
                                                 "TextID",
                                                 "FixedOrder",
                                                 "AnimatorTag",
                                                 "ClippingRectPadding",
                                                 "PercRect",
                                                 "InheritTint",
                                                 "ClickThrough",
                                                 "AbsorbClicks",
                                                 "KeepOnScreen",
                                                 "Tint",
                                                 "Font",
                                                 "ToolTip",
                                                 "ToolTipID",
                                                 "ToolTipBody",
                                                 "ToolTipPosition",
                                                 "ToolTipBodyID",
                                                 "ToolTipImage",
                                                 "ToolTipRect",
                                                 "Cursor",
                                                 "SoundShow",
                                                 "SoundHide"}));
    EXPECT_EQ(names.front(), "Name"); // the engine's own attributes come first
    EXPECT_FALSE(set->existsAttribute("Draggable"));
    // Fonts and cursors are numbers in the element but names in the set: font 12 is written as
    // "headingsFont" and cursor 7 as "move".
    EXPECT_STREQ(set->getAttributeAsEnumeration("Font"), "headingsFont");
    EXPECT_EQ(std::string(set->getAttributeAsString("Cursor").c_str()), "move");
    EXPECT_STREQ(set->getAttributeTypeString("PercRect"), L"rectf");

    ExposedElement* back = Make();
    back->deserializeAttributes(set);
    EXPECT_EQ(std::string(back->getIdName().c_str()), "panel");
    EXPECT_EQ(back->getTextID(), irr::core::stringw(L"id_panel"));
    EXPECT_EQ(back->getPercRect(), rect<f32>(0, 0, 1, 0.5f));
    EXPECT_EQ(back->getFont(), 12);
    EXPECT_EQ(back->getCursor(), 7);
    EXPECT_EQ(back->getToolTipRect(), rect<s32>(1, 1, 5, 5));
    EXPECT_EQ(back->getToolTipBodyText(), irr::core::stringw(L"Body"));
    // The absolute rectangles have no entry among the 22 names. They must come out equal from the
    // geometry that was read, such as PercRect and ClippingRectPadding.
    EXPECT_EQ(back->getAbsolutePosition(), e->getAbsolutePosition());
    EXPECT_EQ(back->getAbsoluteClippingRect(), e->getAbsoluteClippingRect());
}

TEST_F(ElementAttributes, UnnamedElementsAreNumberedAcrossTheProcess)
{
    ExposedElement* first = Make();
    // The set is empty, so there is no IdName to take and a name has to be generated.
    first->deserializeAttributes(set);
    ExposedElement* second = Make();
    second->deserializeAttributes(set);
    const std::string a = first->getIdName().c_str();
    const std::string b = second->getIdName().c_str();
    // Checks the prefix, whose 13 characters substr(13) cuts off to leave the number. The number
    // itself depends on what ran earlier in the process, so the test compares just the step from
    // one element to the next.
    ASSERT_EQ(a.rfind("__UNDEFINED__", 0), 0u);
    EXPECT_EQ(std::stoull(b.substr(13)), std::stoull(a.substr(13)) + 1);
}

TEST_F(ElementAttributes, AlwaysReadAttributesResetOthersKeepTheirValue)
{
    ExposedElement* e = Make();
    e->setKeepOnScreen(true);
    e->setTint({0.5f, 0.5f, 0.5f, 1});
    e->setCursor(3);
    set->addString("Font", "DefaultFont"); // another letter case: not a font name
    set->addString("Cursor", "no_such_cursor");
    set->addString("Colors", L"red|blue");
    set->addInt("MousePauseTime", 250);
    e->deserializeAttributes(set);
    // KeepOnScreen is not in the set and falls back to false, while the missing Tint leaves the
    // 0.5 set above.
    EXPECT_FALSE(e->getKeepOnScreen());
    EXPECT_EQ(e->getTint().r, 0.5f);
    EXPECT_EQ(e->getFont(), -1);
    // An unknown cursor name leaves the earlier 3 in place, whereas the unknown font name gives
    // -1.
    EXPECT_EQ(e->getCursor(), 3);
    EXPECT_EQ(e->colors, L"red|blue");
    EXPECT_EQ(e->getMousePauseTime(), 250u);
}

TEST_F(ElementAttributes, ReadTintIsNotWrittenBack)
{
    ExposedElement* e = Make();
    set->addColorf("Tint", {0.25f, 0.5f, 0.75f, 1.f});
    e->deserializeAttributes(set);
    EXPECT_EQ(e->getTint().r, 0.25f);
    // A fresh set, so the Tint found in it can come only from the element and not from the entry
    // added by hand.
    QVGUIAttributes* out = new QVGUIAttributes();
    e->serializeAttributes(out);
    const irr::video::SColorf written = out->getAttributeAsColorf("Tint");
    // The element now holds 0.25 and 0.5 for red and green, but 1 is written for both.
    EXPECT_EQ(written.r, 1.f);
    EXPECT_EQ(written.g, 1.f);
    out->drop();
}

TEST_F(ElementAttributes, VisibleIsReadBeforeTheToolkitsSounds)
{
    ExposedElement* e = Make();
    Hits hidden;
    // Connected before the read, because the hiding to be counted happens inside
    // deserializeAttributes().
    e->hidden.connect(&hidden, &Hits::Hit);
    set->addBool("Visible", false);
    set->addString("SoundHide", "close.ogg");
    e->deserializeAttributes(set);
    // Visible = false hides the element and fires the signal before SoundHide is taken over, so at
    // that moment there is no sound to play.
    EXPECT_EQ(hidden.hits, 1);
    EXPECT_TRUE(env.sounds.empty()); // the sound of an earlier read, none on the first
}

TEST_F(ElementAttributes, MissingOrUnknownAlignmentsKeepTheirEdge)
{
    ExposedElement* e = Make();
    // The arguments stand for left, right, top and bottom, so the left edge starts as scale and
    // the top edge as center.
    e->setAlignment(irr::gui::EGUIA_SCALE, irr::gui::EGUIA_SCALE, irr::gui::EGUIA_CENTER,
                    irr::gui::EGUIA_CENTER);
    set->addEnum("LeftAlign", "sideways", irr::gui::GUIAlignmentNames);
    // A known name does replace the old value, which shows that the left edge keeps its own
    // because "sideways" is unknown.
    set->addEnum("TopAlign", "lowerRight", irr::gui::GUIAlignmentNames);
    e->deserializeAttributes(set);
    EXPECT_EQ(e->leftAlignment(), irr::gui::EGUIA_SCALE);
    EXPECT_EQ(e->topAlignment(), irr::gui::EGUIA_LOWERRIGHT);
}

TEST_F(ElementAttributes, DefaultsOfTheElementTypeCountAsPresent)
{
    QVGUIAttributes* defaults = new QVGUIAttributes();
    defaults->addBool("KeepOnScreen", true);
    defaults->addString("Cursor", "caret");
    set->setDefaults(defaults);
    // Mode 3 both reads through to the defaults and leaves values equal to them out when writing;
    // the reading half matters here.
    set->setDefaultsMode(3);
    // The set keeps its own reference to the defaults, so the test can give up its one before they
    // are used.
    defaults->drop();
    ExposedElement* e = Make();
    e->deserializeAttributes(set);
    // The set itself is empty: both values come from the defaults, and "caret" is cursor 5.
    EXPECT_TRUE(e->getKeepOnScreen());
    EXPECT_EQ(e->getCursor(), 5);
}

} // namespace
