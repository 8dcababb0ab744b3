/*
 * Turns small XML texts into declaration tables and checks which entries survive, which values
 * missing fields get and what is logged. A test writes its files into a temporary data folder,
 * loads the factory from it and looks entries up by index or name; files have to be written before
 * the load, and a log capture has to exist by then too. Tables whose file is not written stay
 * empty, so a test supplies just what it needs. The last two tests go on from the tables to their
 * users: the list of texture names and the texture choice by an object's skin.
 */
#include "visage/declarations/visage_factory.h"

#include "model/objects/sob_services.h"
#include "model/sob_fixture.h"
#include "support/log_capture.h"
#include "visage/declarations/game_data_folder.h"
#include "visage/visage_skin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace
{

using V = irr::core::vector3df;

// Keeps the map's own iteration order, so the ElementsAre checks on the result also prove that the
// keys come out ascending.
std::vector<int32_t> Keys(const auto& map)
{
    std::vector<int32_t> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

class VisageDeclarations : public testing::Test
{
protected:
    // An empty but well-formed particle file: without one the factory shows a modal box, and the
    // tests that expect no boxes would fail.
    VisageDeclarations() { data.Write("particles.xml", "<particles/>"); }
    GameDataFolder data;
};

// Index 1 occurs twice and the second entry, b.obj, replaces the first without being reported.
TEST_F(VisageDeclarations, ShipEntriesFailingTheirTestAreLeftOutAndTheLaterOfOneIndexWins)
{
    data.Write("ships.xml", R"(<ships>
  <ship index="1"><default><model>a.obj</model></default></ship>
  <!-- a comment is no entry -->
  <ship><default><model>noindex.obj</model></default></ship>
  <ship index="x"><default><model>notnumber.obj</model></default></ship>
  <ship index="2"><model>nodefault.obj</model></ship>
  <ship index="3"><default><model/></default></ship>
  <ship index="1"><default><model>b.obj</model></default></ship>
</ships>)");
    LogCapture log;
    VisageFactory& factory = data.Load();

    EXPECT_THAT(Keys(factory.Ships()), ElementsAre(1));
    EXPECT_EQ(factory.FindShipDeclaration(1)->hull.model, "b.obj");
    EXPECT_EQ(factory.FindShipDeclaration(2), nullptr);
    // One line for each bad entry: no index, an index that is no number, no default block, and an
    // empty model. The XML comment between the entries adds none.
    EXPECT_EQ(log.Containing("entry left out").size(), 4u);
    EXPECT_THAT(data.Boxes(), IsEmpty());
}

// Ship 1 gives nothing but its model and shows the defaults, ship 2 fills the fields in, and ship
// 3 separates an empty mount list from an absent one.
TEST_F(VisageDeclarations, ShipFieldsAndTheirDefaults)
{
    data.Write("ships.xml", R"(<ships>
  <ship index="1"><default><model>plain.obj</model></default></ship>
  <ship index="2">
    <default>
      <model>full.obj</model><texture>hull.png</texture><speculartexture>hull_s.png</speculartexture>
      <anim>hull.b3d</anim><glowmap>glow.png</glowmap>
      <centeroffset>1, -2.5, 3</centeroffset><rotationoffset>0 90</rotationoffset>
      <specularcolor>1, 0.5, 0</specularcolor><shininess>12.5</shininess>
      <startframe>2</startframe><endframe>40</endframe><animationspeed>25</animationspeed>
      <constantanim>1</constantanim><causticseffect>3</causticseffect>
      <enginemounts><mount0>1,2,3</mount0><mount2>7,8,9</mount2></enginemounts>
      <environmentbuffers>
        <buffer><index>2</index></buffer>
        <!-- no buffer -->
        <buffer><texture>space.jpg</texture></buffer>
      </environmentbuffers>
    </default>
    <combat><model>c.obj</model><anim>c.b3d</anim></combat>
    <travel><texture>t.png</texture></travel>
  </ship>
  <ship index="3"><default><model>m.obj</model><enginemounts/></default></ship>
</ships>)");
    VisageFactory& factory = data.Load();

    const ShipDeclaration& plain = *factory.FindShipDeclaration(1);
    EXPECT_EQ(plain.hull.texture, "");
    EXPECT_EQ(plain.specularcolor.color, 0x44444444u);
    EXPECT_EQ(plain.shininess, 32.0f);
    EXPECT_EQ(plain.startframe, 0.0f);
    EXPECT_EQ(plain.endframe, -1.0f);
    EXPECT_EQ(plain.animationspeed, 100.0f);
    EXPECT_EQ(plain.constantanim, 0);
    EXPECT_EQ(plain.causticseffect, -1);
    EXPECT_EQ(plain.centeroffset, V(0, 0, 0));
    // Without an enginemounts element a ship gets this single mount; ship 3 below has the element
    // but empty, and gets none.
    EXPECT_THAT(plain.enginemounts, ElementsAre(V(0, 5, -20)));
    EXPECT_THAT(plain.environmentBufferIndices, IsEmpty());

    const ShipDeclaration& full = *factory.FindShipDeclaration(2);
    EXPECT_EQ(full.hull.texture, "hull.png");
    EXPECT_EQ(full.hull.speculartexture, "hull_s.png");
    EXPECT_EQ(full.hull.anim, "hull.b3d");
    EXPECT_EQ(full.glowmap, "glow.png");
    EXPECT_EQ(full.centeroffset, V(1, -2.5f, 3));
    // The text holds just two numbers, parted by a space instead of a comma; the third component
    // stays 0.
    EXPECT_EQ(full.rotationoffset, V(0, 90, 0));
    // Zero alpha; 0.5 × 255 = 127.5 rounds up.
    EXPECT_EQ(full.specularcolor.color, 0x00FF8000u);
    EXPECT_EQ(full.shininess, 12.5f);
    EXPECT_EQ(full.startframe, 2.0f);
    EXPECT_EQ(full.endframe, 40.0f);
    EXPECT_EQ(full.animationspeed, 25.0f);
    EXPECT_EQ(full.constantanim, 1);
    EXPECT_EQ(full.causticseffect, 3);
    // The gap after mount0 ends the list.
    EXPECT_THAT(full.enginemounts, ElementsAre(V(1, 2, 3)));
    // The two lists run in parallel, one slot for each buffer element. The first buffer has only
    // index 2, which yields the name e2.jpg; the second has only a texture, so its index is 0. The
    // XML comment between them takes no slot.
    EXPECT_THAT(full.environmentBufferIndices, ElementsAre(2u, 0u));
    EXPECT_THAT(full.environmentBufferTextures, ElementsAre("e2.jpg", "space.jpg"));
    EXPECT_EQ(full.combat.model, "c.obj");
    EXPECT_EQ(full.combat.anim, "c.b3d");
    EXPECT_EQ(full.travel.texture, "t.png");
    // The travel block does not fall back to the default hull: what it leaves out stays empty.
    EXPECT_EQ(full.travel.model, "");

    EXPECT_THAT(factory.FindShipDeclaration(3)->enginemounts, IsEmpty());
}

// A planet needs a default block but nothing inside it: 7, 8 and 9 are kept with an empty one,
// while 11 has none and is left out.
TEST_F(VisageDeclarations, APlanetWithoutTextureTakesItsOwnFileWhenTheDataFolderHasIt)
{
    data.Write("planets.xml", R"(<planets>
  <planet index="7"><default/></planet>
  <planet index="8"><default/></planet>
  <planet index="9"><default/></planet>
  <planet index="10"><default><texture>lava.jpg</texture><rimcolor>1, 0, 0</rimcolor>
    <model>Models/Misc/ball.obj</model><atmosphere>haze.png</atmosphere><bump>lava_b.png</bump></default></planet>
  <planet index="11"/>
  <planet index="12"><default><rimcolor>2, -1, 0.5</rimcolor></default></planet>
</planets>)");
    // The lookup tries the planet's own png before its jpg: 7 has both and takes the png, 8 has
    // only the jpg, and 9 has neither and falls back to planet0.png. Touch works from the data
    // root, not from game_data/, and the files may be empty because only their presence counts
    // here.
    data.Touch("Textures/Planets/planet7.png");
    data.Touch("Textures/Planets/planet7.jpg");
    data.Touch("Textures/Planets/planet8.jpg");
    VisageFactory& factory = data.Load();

    EXPECT_THAT(Keys(factory.Planets()), ElementsAre(7, 8, 9, 10, 12));
    EXPECT_EQ(factory.FindPlanetDeclaration(7)->texture, "planet7.png");
    EXPECT_EQ(factory.FindPlanetDeclaration(8)->texture, "planet8.jpg");
    EXPECT_EQ(factory.FindPlanetDeclaration(9)->texture, "planet0.png");
    EXPECT_EQ(factory.FindPlanetDeclaration(9)->model, "Models/Misc/sphere528.obj");
    EXPECT_EQ(factory.FindPlanetDeclaration(9)->rimcolor.color, 0xFF80CCFFu);

    const PlanetDeclaration& lava = *factory.FindPlanetDeclaration(10);
    EXPECT_EQ(lava.texture, "lava.jpg");
    // The rim colour comes out opaque, with alpha FF, unlike a ship's specular colour, whose alpha
    // is zero.
    EXPECT_EQ(lava.rimcolor.color, 0xFFFF0000u);
    EXPECT_EQ(lava.model, "Models/Misc/ball.obj");
    EXPECT_EQ(lava.atmosphere, "haze.png");
    EXPECT_EQ(lava.bump, "lava_b.png");
    // Components outside 0 to 1 are kept within the colour's range instead of wrapping round.
    EXPECT_EQ(factory.FindPlanetDeclaration(12)->rimcolor.color, 0xFFFF0080u);
}

TEST_F(VisageDeclarations, StationsAndDronesGoToTheirOwnTablesAndAnAnimReplacesTheModel)
{
    // One text serves three files, so a table filled from the wrong file would not show in the
    // keys; what this proves is that all three share one format and one set of rules.
    const std::string entries = R"(
  <entry index="4"><default><model>m.obj</model><anim>m.b3d</anim><texture>m.png</texture>
    <glow_texture>m_g.png</glow_texture><scale>2,2,2</scale></default>
    <combat><model>c.obj</model><anim>c.b3d</anim></combat></entry>
  <entry index="5"><default><model>plain.obj</model></default></entry>)";
    data.Write("aibases.xml", "<aibases>" + entries + "</aibases>");
    data.Write("userbases.xml", "<userbases>" + entries + "</userbases>");
    data.Write("drones.xml", "<drones>" + entries + "</drones>");
    data.Write("dronesNamed.xml", R"(<drones>
  <drone name="Warden"><default><model>w.obj</model></default></drone>
  <drone><default><model>nameless.obj</model></default></drone>
</drones>)");
    VisageFactory& factory = data.Load();

    for (const auto* table : {&factory.AiBases(), &factory.UserBases(), &factory.Drones()})
        EXPECT_THAT(Keys(*table), ElementsAre(4, 5));
    const DroneDeclaration& animated = *factory.FindDroneDeclaration(4);
    // Here the anim overwrites the model, in the default block and in the combat block alike. A
    // ship keeps the two in separate fields.
    EXPECT_EQ(animated.hull.model, "m.b3d");
    EXPECT_EQ(animated.hull.glow_texture, "m_g.png");
    EXPECT_EQ(animated.combat.model, "c.b3d");
    EXPECT_EQ(animated.scale, V(2, 2, 2));
    const DroneDeclaration& plain = *factory.FindAiBaseDeclaration(5);
    EXPECT_EQ(plain.hull.model, "plain.obj");
    // A missing scale is 1 on each axis, not 0, so the model keeps its size.
    EXPECT_EQ(plain.scale, V(1, 1, 1));
    EXPECT_EQ(plain.specularcolor.color, 0x11111111u);
    EXPECT_NE(factory.FindUserBaseDeclaration(5), nullptr);

    // The entry without a name is dropped, as an indexed entry without an index is.
    EXPECT_EQ(factory.NamedDrones().size(), 1u);
    EXPECT_EQ(factory.FindNamedDroneDeclaration("Warden")->hull.model, "w.obj");
    // Names are matched with their case.
    EXPECT_EQ(factory.FindNamedDroneDeclaration("warden"), nullptr);
}

// Sun 0 leaves its light and corona colours out, sun 1 gives them, and sun 2 has nothing in its
// default block.
TEST_F(VisageDeclarations, SunsTakeColourOneForTheirLightAndCoronaAndWormholesTheirOwnFields)
{
    data.Write("suns.xml", R"(<suns>
  <sun index="0"><default><color1>1, 0.5, 0</color1><color2>0,0,1</color2><type>2</type></default></sun>
  <sun index="1"><default><texture>s.jpg</texture><lightcolor>0,1,0</lightcolor>
    <coronacolor>1,1,1</coronacolor><radiusmultiplier>3</radiusmultiplier><coronaradius>4</coronaradius>
    <coronatexture>c.png</coronatexture></default></sun>
  <sun index="2"><default/></sun>
</suns>)");
    data.Write("wormholes.xml", R"(<wormholes>
  <wormhole index="3"><default><texture>swirl.png</texture><color>0,1,1</color>
    <orientation>2</orientation></default></wormhole>
</wormholes>)");
    VisageFactory& factory = data.Load();

    // An empty default block is too little for a sun, though it is enough for a planet.
    EXPECT_THAT(Keys(factory.Suns()), ElementsAre(0, 1));
    const SunDeclaration& first = *factory.FindSunDeclaration(0);
    EXPECT_EQ(first.texture, "sun1.jpg");
    EXPECT_EQ(first.coronatexture, "corona0.png");
    EXPECT_EQ(first.color1.color, 0xFFFF8000u);
    EXPECT_EQ(first.color2.color, 0xFF0000FFu);
    // Neither colour is in the file, so both copy colour 1: 1, 0.5, 0 becomes FF, 80, 00 under
    // full alpha.
    EXPECT_EQ(first.lightcolor.color, 0xFFFF8000u);
    EXPECT_EQ(first.coronacolor.color, 0xFFFF8000u);
    EXPECT_EQ(first.radiusmultiplier, 1.0f);
    EXPECT_EQ(first.coronaradius, 2.0f);
    EXPECT_EQ(first.type, 2);
    EXPECT_TRUE(first.corona && first.light);
    const SunDeclaration& second = *factory.FindSunDeclaration(1);
    // No colour 1 in the file: zero.
    EXPECT_EQ(second.color1.color, 0u);
    // A light colour given in the file stands on its own and does not depend on colour 1, which is
    // missing here.
    EXPECT_EQ(second.lightcolor.color, 0xFF00FF00u);
    EXPECT_EQ(second.coronacolor.color, 0xFFFFFFFFu);
    EXPECT_EQ(second.radiusmultiplier, 3.0f);
    EXPECT_EQ(second.coronaradius, 4.0f);
    EXPECT_EQ(second.coronatexture, "c.png");

    const WormholeDeclaration& wormhole = *factory.FindWormholeDeclaration(3);
    EXPECT_EQ(wormhole.texture, "swirl.png");
    EXPECT_EQ(wormhole.color.color, 0xFF00FFFFu);
    EXPECT_EQ(wormhole.orientation, 2);
}

// Four kinds of input in one load: ships.xml does not exist, planets.xml has a tag left open,
// suns.xml has the wrong root element, and drones.xml is good. The good one must load whatever
// happens to the others.
TEST_F(VisageDeclarations, MissingOrMalformedFilesLeaveOnlyTheirOwnTableEmptyWithALogLine)
{
    data.Write("planets.xml", "<planets><planet index=\"1\"><default></planets>");
    data.Write("suns.xml", "<stars><sun index=\"1\"><default><type>1</type></default></sun></stars>");
    // The entry element is called d here, yet it loads: the root's name is checked, the entry's is
    // not.
    data.Write("drones.xml", R"(<drones><d index="1"><default><model>d.obj</model></default></d></drones>)");
    LogCapture log;
    VisageFactory& factory = data.Load();

    // A lookup in an empty table returns null, so callers have to test the pointer.
    EXPECT_EQ(factory.FindShipDeclaration(0), nullptr);
    EXPECT_TRUE(factory.Planets().empty());
    EXPECT_TRUE(factory.Suns().empty());
    EXPECT_NE(factory.FindDroneDeclaration(1), nullptr);
    EXPECT_THAT(log.Containing("No game_data/ships.xml"), ElementsAre(HasSubstr("table stays empty")));
    EXPECT_THAT(log.Containing("game_data/planets.xml did not parse"), ElementsAre(HasSubstr("line")));
    EXPECT_THAT(log.Containing("game_data/suns.xml has no <suns>"), testing::SizeIs(1));
    // Trouble with a declaration file goes to the log only; a modal box is kept for the particle
    // file.
    EXPECT_THAT(data.Boxes(), IsEmpty());
}

TEST_F(VisageDeclarations, ANumberThatIsNotOneReadsAsZeroAndIsLogged)
{
    data.Write("ships.xml", R"(<ships><ship index="1"><default><model>m.obj</model>
  <shininess>shiny</shininess><constantanim>yes</constantanim></default></ship></ships>)");
    LogCapture log;
    const ShipDeclaration& ship = *data.Load().FindShipDeclaration(1);

    // Zero, not the field's default: a missing shininess would read as 32, one that does not
    // convert reads as 0.
    EXPECT_EQ(ship.shininess, 0.0f);
    EXPECT_EQ(ship.constantanim, 0);
    EXPECT_THAT(log.Warnings(), testing::Contains(HasSubstr("<shininess> on line 2 holds \"shiny\"")));
    EXPECT_THAT(log.Warnings(), testing::Contains(HasSubstr("<constantanim> on line 2 holds \"yes\"")));
}

TEST_F(VisageDeclarations, TheTextureListWalksTheTablesInKeyOrderOnce)
{
    // The indices are out of order on purpose: walked by key, 2 gives a.png, 3 repeats it and is
    // skipped, 4 has no texture and adds no name, and 9 gives b.png.
    data.Write("ships.xml", R"(<ships>
  <ship index="9"><default><model>m.obj</model><texture>b.png</texture></default></ship>
  <ship index="2"><default><model>m.obj</model><texture>a.png</texture></default></ship>
  <ship index="3"><default><model>m.obj</model><texture>a.png</texture></default></ship>
  <ship index="4"><default><model>m.obj</model></default></ship>
</ships>)");
    data.Write("planets.xml", R"(<planets>
  <planet index="1"><default><texture>p.png</texture><bump>p_b.png</bump><atmosphere>air.png</atmosphere></default></planet>
  <planet index="2"><default><texture>q.png</texture></default></planet>
</planets>)");
    data.Write(
        "aibases.xml",
        R"(<aibases><b index="1"><default><model>m</model><texture>ai.png</texture></default></b></aibases>)");
    data.Write(
        "dronesNamed.xml",
        R"(<drones><d name="N"><default><model>m</model><texture>n.png</texture></default></d></drones>)");
    // The sun's texture must not turn up in the list: suns are not walked.
    data.Write("suns.xml", R"(<suns><s index="1"><default><texture>sun.png</texture></default></s></suns>)");
    VisageFactory& factory = data.Load();
    // The listing takes no factory argument and works on the installed one. It is taken out again
    // right after, since this factory dies with the fixture.
    SetVisageFactory(&factory);
    std::vector<std::string> names;
    ListDeclarationTextures(names);
    SetVisageFactory(nullptr);

    // The folder depends on the table and the field, as with Clouds/ for an atmosphere, and the
    // tables come in a fixed order: ships, planets, bases, drones.
    EXPECT_THAT(names, ElementsAre("Textures/Ships/a.png", "Textures/Ships/b.png", "Textures/Planets/p_b.png",
                                   "Textures/Planets/Clouds/air.png", "Textures/Planets/q.png",
                                   "Textures/AiBases/ai.png", "Textures/Drones/n.png"));
}

TEST_F(VisageDeclarations, AShipsTexturesFollowTheSkinOfTheObjectAndTheDeclarationWithoutOne)
{
    data.Write("ships.xml", R"(<ships>
  <ship index="1"><default><model>m.obj</model><texture>Ships/hull.png</texture>
    <glowmap>Ships/hull_glow.png</glowmap></default></ship>
</ships>)");
    const ShipDeclaration& ship = *data.Load().FindShipDeclaration(1);
    // A copy of the global services, put back on the last line so that the skin functions
    // installed next do not leak into other tests.
    const SobServices saved = GetSobServices();
    InstallVisageSkinServices();
    struct Case
    {
        // Type 0 stands for an object without a skin: Create is expected to return null for it,
        // and the block that fills and attaches the skin is passed over.
        int32_t skinType;
        std::string texture, glow, tint1, tint0;
    };
    const Case cases[] = {
        // No skin: the declaration's own texture serves for tints too.
        {0, "Ships/hull.png", "Ships/hull_glow.png", "Ships/hull.png", "Ships/hull.png"},
        // A texture skin rewrites by the file part; it has no tints.
        {VisageSkin::kReplaceTexture, "Ships/Skins/red.png", "Ships/hull_glow.png", "", ""},
        // A tint skin: its tint textures, and its replacement for other numbers.
        {VisageSkin::kTintTexture, "Ships/Skins/red.png", "Ships/hull_glow.png", "Skins/t1.png",
         "Skins/red.png"},
        // A model skin leaves the names alone.
        {VisageSkin::kReplaceModel, "Ships/hull.png", "Ships/hull_glow.png", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skinType);
        TestSob sob;
        if (VisageSkin* skin = VisageSkin::Create("paint", c.skinType))
        {
            // Two separate tests rather than an either-or: the tint case expects the replaced
            // texture as well as its own tint texture, so a tint skin has to pass both casts.
            if (auto* texture = dynamic_cast<VisageSkinReplaceTexture*>(skin))
            {
                // The match is on the file part alone and the folder stays: Ships/hull.png becomes
                // Ships/ plus Skins/red.png. The glow map's file part, hull_glow.png, is not in
                // the list, so it keeps its name.
                texture->textureMatches = {"hull.png"};
                texture->textureReplacement = "Skins/red.png";
            }
            if (auto* tint = dynamic_cast<VisageSkinTintTexture*>(skin))
                tint->tintTextures[0] = "Skins/t1.png";
            sob.SetVisageSkin(skin);
        }
        EXPECT_EQ(ship.TextureFor(&sob), c.texture);
        EXPECT_EQ(ship.GlowMapFor(&sob), c.glow);
        EXPECT_EQ(ship.TintTextureFor(&sob, 1), c.tint1);
        EXPECT_EQ(ship.TintTextureFor(&sob, 0), c.tint0);
    }
    // No object counts as one without a skin; the declaration itself is never changed.
    EXPECT_EQ(ship.TextureFor(nullptr), "Ships/hull.png");
    EXPECT_EQ(ship.GlowMapFor(nullptr), "Ships/hull_glow.png");
    EXPECT_EQ(ship.TintTextureFor(nullptr, 2), "Ships/hull.png");
    // The skins changed what the lookups returned, not the stored name, which all ships of this
    // index share.
    EXPECT_EQ(ship.hull.texture, "Ships/hull.png");
    GetSobServices() = saved;
}

} // namespace
