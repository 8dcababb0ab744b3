/*
 * Feeds particle system definitions to the loader as XML and checks how a setting is resolved and
 * what happens when that fails. A setting comes from the system itself, else from its chain of
 * parents, or from DEFAULT when it names no parent. Failures have three outcomes: a setting nobody
 * supplies shows a modal box and reads as empty, a number that does not convert ends the reading
 * but keeps the systems read before it, and a bad colour or behaviour is only logged. The helpers
 * build complete systems, so that a test spells out just the settings it changes or leaves out.
 */
#include "visage/declarations/particle_system_definition.h"

#include "support/log_capture.h"
#include "visage/declarations/game_data_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace
{

// Enough for a BURST system to load without asking a parent or DEFAULT, so a box or error in a
// test comes from what that test changed. Keys that begin with atlas/ belong inside the atlas
// element.
const std::vector<std::pair<std::string, std::string>> kCompleteSettings = {
    {"behavior", "BURST"},
    {"local", "0"},
    {"scaleSize", "0"},
    {"scaleEmission", "0"},
    {"blending_add", "0"},
    {"origin_spread_min", "0"},
    {"origin_spread_max", "1"},
    {"atlas/texture", "spark.png"},
    {"atlas/width", "1"},
    {"atlas/height", "1"},
    {"atlas/index", "0"},
    {"max_quantity", "10"},
    {"tank", "5"},
    {"tank_reset", "1"},
    {"emission_rate", "1"},
    {"emission_distance", "1"},
    {"lifespan_min", "1"},
    {"lifespan_max", "1"},
    {"rotationspeed_min", "1"},
    {"rotationspeed_max", "1"},
    {"inheritvelocity_min", "1"},
    {"inheritvelocity_max", "1"},
    {"random_angle", "1"},
    {"random_angle_range", "1"},
    {"random_speed_min", "1"},
    {"random_speed_max", "1"},
    {"initial_angle_min", "1"},
    {"initial_angle_max", "1"},
    {"sob_speed_min", "1"},
    {"sob_speed_max", "1"},
    {"start_size_min", "1"},
    {"start_size_max", "1"},
    {"end_size_min", "1"},
    {"end_size_max", "1"},
};

// One system element: every setting with a plain value, changed by `values` ("" leaves a setting out;
// "atlas/..." are the atlas's settings), then `more` (inherit, colors) as it is.
std::string System(const std::string& name, const std::map<std::string, std::string>& values = {},
                   const std::string& more = "")
{
    std::string own, atlas;
    for (const auto& [key, standard] : kCompleteSettings)
    {
        // Only keys of the standard list are looked up, so a changed key outside it would have no
        // effect; that is why the SPIRAL settings go in through `more`.
        const auto changed = values.find(key);
        const std::string value = changed != values.end() ? changed->second : standard;
        // The element is dropped altogether. An empty element would be a setting that is present,
        // and would not send the loader on to a parent.
        if (changed != values.end() && value.empty())
            continue;
        const bool inAtlas = key.rfind("atlas/", 0) == 0;
        // Cuts the six characters of the prefix: atlas/width becomes width.
        const std::string tag = inAtlas ? key.substr(6) : key;
        (inAtlas ? atlas : own) += "<" + tag + ">" + value + "</" + tag + ">";
    }
    // With all its settings left out the atlas element goes too. The line break at the end gives
    // each system a line of its own.
    return "<system><name>" + name + "</name>" + own + (atlas.empty() ? "" : "<atlas>" + atlas + "</atlas>") +
           more + "</system>\n";
}

// Leaves every one of the keys out.
std::map<std::string, std::string> Without(std::initializer_list<std::string> keys)
{
    // Relies on System reading an empty value as a request to leave the setting out.
    std::map<std::string, std::string> values;
    for (const std::string& key : keys)
        values[key] = "";
    return values;
}

// Writes no file but particles.xml, so the declaration tables stay empty; that is logged and shows
// no box.
class ParticleDefinitions : public testing::Test
{
protected:
    VisageFactory& Load(const std::string& systems)
    {
        data.Write("particles.xml", "<particles>\n" + systems + "</particles>");
        return data.Load();
    }
    // Also checks the caption of each box, so it suits the boxes for single settings but not the
    // factory's own box for an unreadable file.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const ShownBox& box : data.Boxes())
        {
            EXPECT_EQ(box.caption, "Particle System loader");
            texts.push_back(box.text);
        }
        return texts;
    }
    GameDataFolder data;
};

// A has no emission_rate, nor has its parent B, so the value 30 comes from C; DEFAULT's 2 is not
// used, since A names a parent. Plain names none and takes both values from DEFAULT.
TEST_F(ParticleDefinitions, ASettingComesFromTheInheritanceChainOrElseFromDefaultAlone)
{
    VisageFactory& factory =
        Load(System("DEFAULT", {{"emission_rate", "2"}, {"lifespan_max", "7"}}) +
             System("C", {{"emission_rate", "30"}}) +
             System("B", Without({"emission_rate"}), "<inherit>C</inherit>") +
             System("A", Without({"emission_rate", "lifespan_max"}), "<inherit>B</inherit>") +
             System("Plain", Without({"lifespan_max", "emission_rate"})));

    EXPECT_EQ(factory.FindDeclaration("A")->emission_rate, 30.0f);
    // B has a lifespan_max of its own.
    EXPECT_EQ(factory.FindDeclaration("A")->lifespan_max, 1.0f);
    EXPECT_EQ(factory.FindDeclaration("Plain")->emission_rate, 2.0f);
    EXPECT_EQ(factory.FindDeclaration("Plain")->lifespan_max, 7.0f);
    EXPECT_THAT(BoxTexts(), IsEmpty());
    // Ids count from 0 in file order and DEFAULT takes one too: DEFAULT 0, C 1, B 2, A 3, Plain 4.
    EXPECT_EQ(factory.ParticleSystemIds().at("Plain"), 4);
}

TEST_F(ParticleDefinitions, DefaultsOwnParentIsNotFollowedForOthers)
{
    LogCapture log;
    VisageFactory& factory = Load(System("P", {{"tank_reset", "9"}}) +
                                  System("DEFAULT", Without({"tank_reset"}), "<inherit>P</inherit>") +
                                  System("S", Without({"tank_reset"})) + System("After"));

    // DEFAULT's own reading does follow its parent, which is where the 9 comes from.
    EXPECT_EQ(factory.FindDeclaration("DEFAULT")->tank_reset, 9.0f);
    // DEFAULT lacks it itself: S's value is empty, which ends the reading.
    EXPECT_EQ(factory.FindDeclaration("S"), nullptr);
    EXPECT_EQ(factory.FindDeclaration("After"), nullptr);
    EXPECT_THAT(log.Errors(), testing::Contains(AllOf(HasSubstr("stopped at particle system \"S\""),
                                                      HasSubstr("invalid stof argument"))));
}

// The settings left out are flags and a text, because those can be empty; an empty number would
// end the reading, as in the test above.
TEST_F(ParticleDefinitions, ASettingNobodySuppliesShowsTheLoaderBoxAndReadsAsEmpty)
{
    VisageFactory& factory =
        Load(System("Lone", Without({"local", "atlas/texture"})) +
             System("Orphan", Without({"scaleSize", "atlas/texture"}), "<inherit>Nobody</inherit>"));

    // The boxes come system by system in file order. The wording depends on whether the system
    // names a parent: without one DEFAULT is reported missing, with one the parent is.
    EXPECT_THAT(
        BoxTexts(),
        ElementsAre("Particle System \"Lone\" is invalid: missing expected tag \"local\" and no DEFAULT "
                    "system found!",
                    "Particle System \"Lone\" is invalid: missing expected tag \"texture\" in category "
                    "\"atlas\"and no DEFAULT system found!",
                    "Particle System \"Orphan\" is invalid: missing expected tag \"scaleSize\" and "
                    "inherited system \"Nobody\" not found!",
                    "Particle System \"Orphan\" is invalid: missing expected tag \"texture\" in category "
                    "\"atlas\"and inherited system \"Nobody\" not found!"));
    EXPECT_FALSE(factory.FindDeclaration("Lone")->local);
    EXPECT_EQ(factory.FindDeclaration("Orphan")->atlasTexture, "");
}

// Behaviour names are matched with their case, so burst is unknown and falls back to BURST with an
// error in the log.
TEST_F(ParticleDefinitions, BehaviourSettingsAndTheirErrors)
{
    LogCapture log;
    VisageFactory& factory = Load(
        System("Quiet", {{"behavior", "burst"}, {"origin_spread_min", "3"}, {"origin_spread_max", "4"}}) +
        System("Swirl", {{"behavior", "SPIRAL"}, {"origin_spread_min", ""}, {"origin_spread_max", ""}},
               "<arms>5</arms><arm_emission_velocity>6</arm_emission_velocity>"
               "<arm_rotation_speed>7</arm_rotation_speed><arm_emission_distance>8</arm_emission_distance>"));

    EXPECT_EQ(factory.FindDeclaration("Quiet")->behavior, ParticleSystemDefinition::BURST);
    // BURST fills the first two of four slots, from the spread's minimum and maximum, and the rest
    // stay 0; SPIRAL fills all four from its arm settings.
    EXPECT_THAT(factory.FindDeclaration("Quiet")->behaviourSettings, ElementsAre(3, 4, 0, 0));
    EXPECT_THAT(log.Errors(),
                ElementsAre("Unrecognized particle behavior for system \"Quiet\": No such behavior "
                            "\"burst\", defaulting to BURST"));
    EXPECT_EQ(factory.FindDeclaration("Swirl")->behavior, ParticleSystemDefinition::SPIRAL);
    EXPECT_THAT(factory.FindDeclaration("Swirl")->behaviourSettings, ElementsAre(5, 6, 7, 8));
    // The BURST settings are not asked for.
    EXPECT_THAT(BoxTexts(), IsEmpty());
}

TEST_F(ParticleDefinitions, ColoursAreHexadecimalAndOtherwiseComeFromTheParentOrDefault)
{
    LogCapture log;
    VisageFactory& factory = Load(
        System("DEFAULT", {}, "<colors><c>FF000010</c></colors>") +
        System("Lit", {}, "<colors><c>0x80FF0000</c><!-- skipped --><c>#FF0000</c><c>ff00ff00</c></colors>") +
        System("Child", {}, "<inherit>Lit</inherit>") + System("Bare") +
        System("Broken", {}, "<colors><c>xyz</c></colors>"));

    EXPECT_THAT(factory.FindDeclaration("Lit")->colors, ElementsAre(0x80FF0000u, 0xFF00FF00u));
    EXPECT_THAT(factory.FindDeclaration("Child")->colors, ElementsAre(0x80FF0000u, 0xFF00FF00u));
    EXPECT_THAT(factory.FindDeclaration("Bare")->colors, ElementsAre(0xFF000010u));
    // Its only colour is bad, which leaves the list empty, so DEFAULT's colours step in as if none
    // had been given.
    EXPECT_THAT(factory.FindDeclaration("Broken")->colors, ElementsAre(0xFF000010u));
    EXPECT_THAT(
        log.Errors(),
        ElementsAre("Error while parsing color for particle system \"Lit\": #FF0000 is not a valid hex code",
                    "Error while parsing color for particle system \"Broken\": xyz is not a valid hex code"));
}

// The second Twin changes its settings to show the conversions: numbers may be negative, and a
// flag is true for yes, for TRUE and for 2.
TEST_F(ParticleDefinitions, TheLaterOfTwoSystemsWithOneNameIsFoundAndNumbersConvert)
{
    VisageFactory& factory =
        Load(System("Twin", {{"tank", "3"}}) + System("Twin", {{"tank", "4"},
                                                               {"max_quantity", "-2"},
                                                               {"atlas/width", "8"},
                                                               {"local", "yes"},
                                                               {"blending_add", "TRUE"},
                                                               {"scaleSize", "2"},
                                                               {"start_size_max", "2.5"}}));

    const ParticleSystemDefinition& twin = *factory.FindDeclaration("Twin");
    EXPECT_EQ(twin.tank, 4.0f);
    EXPECT_EQ(twin.max_quantity, -2.0f);
    EXPECT_EQ(twin.atlasWidth, 8);
    EXPECT_EQ(twin.atlasTexture, "spark.png");
    EXPECT_TRUE(twin.local && twin.blending_add && twin.scaleSize);
    EXPECT_FALSE(twin.scaleEmission);
    EXPECT_EQ(twin.start_size_max, 2.5f);
    // The first Twin used up id 0, and the name now leads to the second one.
    EXPECT_EQ(factory.ParticleSystemIds().at("Twin"), 1);
}

TEST_F(ParticleDefinitions, AValueThatDoesNotConvertEndsTheReadingAndKeepsWhatWasRead)
{
    struct Case
    {
        std::string key, value, error;
    };
    // Two settings read as whole numbers and two as fractions, each pair with a text that is no
    // number and one that is too big: 99999999999 is beyond a 32-bit int, whose limit is
    // 2147483647, and 1e99 is beyond a float's limit of about 3.4e38.
    const Case cases[] = {
        {"tank", "lots", "invalid stoi argument"},
        {"atlas/index", "99999999999", "stoi argument out of range"},
        {"emission_rate", "fast", "invalid stof argument"},
        {"lifespan_max", "1e99", "stof argument out of range"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // A folder and factory for each case, so that Good is found because this reading kept it
        // and not because an earlier case left it behind.
        GameDataFolder folder;
        folder.Write("particles.xml", "<particles>" + System("Good") + System("Bad", {{c.key, c.value}}) +
                                          System("Later") + "</particles>");
        LogCapture log;
        VisageFactory& factory = folder.Load();
        // Load hands back the factory and not the outcome, so the file is read a second time for
        // the return value. The checks below therefore hold after a repeated reading too.
        EXPECT_FALSE(factory.LoadParticles());
        EXPECT_NE(factory.FindDeclaration("Good"), nullptr);
        EXPECT_EQ(factory.FindDeclaration("Bad"), nullptr);
        EXPECT_EQ(factory.FindDeclaration("Later"), nullptr);
        EXPECT_THAT(log.Errors(), testing::Contains(AllOf(HasSubstr("stopped at particle system \"Bad\""),
                                                          HasSubstr(c.error))));
    }
}

TEST_F(ParticleDefinitions, AMissingOrMalformedFileShowsTheFactoryBoxAndTheDeclarationsStillLoad)
{
    // The empty string means that no file is written at all; the other text is cut off in the
    // middle of a system. Both must lead to the same single box.
    for (const char* particles : {"", "<particles><system>"})
    {
        GameDataFolder folder;
        if (*particles != '\0')
            folder.Write("particles.xml", particles);
        folder.Write("ships.xml",
                     R"(<ships><s index="1"><default><model>m.obj</model></default></s></ships>)");
        VisageFactory& factory = folder.Load();

        EXPECT_THAT(folder.Boxes(),
                    ElementsAre(ShownBox{"Visage Factory", "Failed to parse particles.xml: XML error?!"}));
        EXPECT_TRUE(factory.ParticleSystemIds().empty());
        EXPECT_NE(factory.FindShipDeclaration(1), nullptr);
    }
}

TEST_F(ParticleDefinitions, AReloadReplacesTheTablesAndKeepsEarlierDefinitionsAlive)
{
    VisageFactory& factory = Load(System("Old") + System("Kept", {{"tank", "1"}}));
    // This pointer is used again after the reload, when its system is no longer in the file.
    const ParticleSystemDefinition* old = factory.FindDeclaration("Old");

    data.Write("particles.xml", "<particles>" + System("Kept", {{"tank", "2"}}) +
                                    System("Fresh", {}, "<inherit>Kept</inherit>") + "</particles>");
    EXPECT_TRUE(factory.LoadParticles());

    EXPECT_EQ(factory.FindDeclaration("Old"), nullptr);
    // The name is gone from the lookup but the object is not: whoever still holds a definition can
    // go on reading it after a reload.
    EXPECT_EQ(old->name, "Old");
    EXPECT_EQ(factory.FindDeclaration("Kept")->tank, 2.0f);
    // The ids start again from 0 with the new file, so Kept has 0 and Fresh 1. An id remembered
    // from before a reload may mean another system.
    EXPECT_EQ(factory.ParticleSystemIds().at("Fresh"), 1);
}

TEST_F(ParticleDefinitions, AParentChainThatLoopsEndsWithAnError)
{
    LogCapture log;
    // The first "Loop" is registered before the second names it; the second then finds itself by name.
    VisageFactory& factory =
        Load(System("Loop", Without({"local"}), "<inherit>Loop</inherit>") +
             System("Loop", Without({"local"}), "<inherit>Loop</inherit>") + System("After"));

    // The search gives up and the flag reads as empty, hence false. The reading then goes on to
    // After, since an empty flag is no failed conversion.
    EXPECT_FALSE(factory.FindDeclaration("Loop")->local);
    EXPECT_NE(factory.FindDeclaration("After"), nullptr);
    EXPECT_THAT(log.Errors(), testing::Contains(HasSubstr("loop back to it")));
}

} // namespace
