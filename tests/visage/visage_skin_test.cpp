// Visage skins: the kinds by type, their records both ways, the name rewrites, the refused file names, and
// the replace-visage round trip on a real object and the real cache (shares counted).
#include "model/sob_fixture.h"
#include "net/bufio.h"
#include "support/log_capture.h"
#include "support/packet_capture.h"
#include "support/thrown_text.h"
#include "support/wire_bytes.h"
#include "visage/visage.h"
#include "visage/visage_cache.h"
#include "visage/visage_services.h"
#include "visage/visage_skin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
using SkinPtr = std::unique_ptr<VisageSkin>;

// Copies the written bytes out of the buffer. The overflow check makes a record that did not fit
// fail here, not only as a puzzling difference in the caller.
Bytes Written(const VisageSkin& skin)
{
    BufOut out;
    skin.Serialize(out);
    EXPECT_FALSE(out.Overflowed());
    return Bytes(out.Data(), out.Data() + out.Length());
}

// Reads a new skin of the type from the payload. The unread byte count goes to left when one is
// given; otherwise leftovers are not checked. If the reader throws, the exception reaches the
// caller, the skin is freed and left stays untouched, which the test with cut records uses.
SkinPtr Read(int32_t type, const Bytes& payload, uint32_t* left = nullptr)
{
    SkinPtr skin(VisageSkin::Create("paint", type));
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    skin->Unserialize(in);
    if (left != nullptr)
        *left = in.Remaining();
    return skin;
}

// Records of every kind, written by hand: display name, price, then each kind's own fields.
Bytes TextureRecord(const std::string& replacement, const std::string& glow = "-1")
{
    // One texture match, hull.png, and no glow match. With an empty match list the glow
    // replacement applies to any glow name, and its default \"-1\" leaves them as they are.
    return WireBytes().Str("Red").I64(1500).I8(1).Str("hull.png").I8(0).Str(replacement).Str(glow);
}

Bytes TintRecord()
{
    // Two texture matches, one glow match, the texture and glow replacements, the three tint
    // textures and the three tint colours. The negative price and the colours with differing top
    // bytes show that values pass through unchanged.
    return WireBytes()
        .Str("Tinted")
        .I64(-5)
        .I8(2)
        .Str("a.png")
        .Str("b.png")
        .I8(1)
        .Str("g.png")
        .Str("Skins/base.png")
        .Str("inherit")
        .Str("Skins/t1.png")
        .Str("Skins/t2.png")
        .Str("Skins/t3.png")
        .U32(0xFF102030)
        .U32(0x80405060)
        .U32(0x00000001);
}

Bytes ModelRecord()
{
    // One match and its replacement; the replacement has a folder of its own, which matters for
    // the expected model name further down.
    return WireBytes().Str("Hull").I64(0).I8(1).Str("ship.x").Str("Models/Skins/ship2.x");
}

Bytes VisageRecord(int32_t visageId)
{
    return WireBytes().Str("Other").I64(7).I32(visageId);
}

std::string Rewritten(std::string name, const std::vector<std::string>& matches, const std::string& replacement)
{
    // Rewriting happens in place, so this works on its own copy and the test table stays as it
    // was.
    RewriteSkinName(name, matches, replacement);
    return name;
}
} // namespace

TEST(VisageSkinKinds, CreateMakesTheFourKindsWithTheirDefaultsAndNothingForOtherTypes)
{
    for (const int32_t type : {1, 2, 3, 4})
    {
        SCOPED_TRACE(type);
        const SkinPtr skin(VisageSkin::Create("stock", type));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->SkinType(), type);
        EXPECT_EQ(skin->SkinName(), "stock");
        EXPECT_EQ(skin->DisplayName(), "");
        // A skin that has not been read yet costs 99, not 0.
        EXPECT_EQ(skin->Price(), 99);
        EXPECT_EQ(skin->IsTint(), type == 4);
    }
    // 0x10001 has 1 in its low 16 bits: it would pass for a texture skin if the type were narrowed
    // on the way. Unknown types give null, so callers have to check.
    for (const int32_t type : {0, 5, -1, 0x10001})
        EXPECT_EQ(VisageSkin::Create("stock", type), nullptr) << type;

    // A texture skin before reading: glow names stay ("-1"), texture names blank (empty replacement).
    const SkinPtr fresh(VisageSkin::Create("stock", VisageSkin::kReplaceTexture));
    // Nothing has been read, so both match lists are empty and the replacements alone decide. The
    // model name is not this kind's business and must come back unchanged.
    std::string texture = "Textures/Ships/hull.png";
    std::string glow = "Textures/Ships/hull_glow.png";
    std::string model = "Models/Ships/hull.x";
    fresh->RewriteTexture(texture);
    fresh->RewriteGlowTexture(glow);
    fresh->RewriteModel(model);
    EXPECT_EQ(texture, "");
    EXPECT_EQ(glow, "Textures/Ships/hull_glow.png");
    EXPECT_EQ(model, "Models/Ships/hull.x");
    EXPECT_EQ(fresh->TintTexture(1), "");
    EXPECT_EQ(fresh->TintColour(1), 0u);
}

TEST(VisageSkinKinds, NamesAreRewrittenByTheirFilePartOrReplacedWhole)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> matches;
        std::string replacement;
        std::string expected;
    };
    // With matches, the part after the last slash is compared and only that part is exchanged:
    // \"P/Q/A\" keeps \"P/Q/\" and becomes \"P/Q/R/A\". Without matches the whole name is
    // exchanged, except that \"inherit\" and \"-1\" leave it alone and an empty replacement blanks
    // it. \"P/\" has an empty file part, which the empty match fits.
    const Case cases[] = {
        {"P/A", {"A"}, "R/A", "P/R/A"},
        {"P/A2", {"A"}, "R/A", "P/A2"},
        {"A", {"A"}, "R/A", "R/A"},
        {"P/Q/A", {"A"}, "R/A", "P/Q/R/A"},
        // The file part only: a folder of the matching name is not a match.
        {"A/B", {"A"}, "R", "A/B"},
        {"P/B", {"A", "B", "C"}, "R", "P/R"},
        // With matches, "-1" is a plain replacement.
        {"P/A", {"A"}, "-1", "P/-1"},
        {"P/A", {}, "G", "G"},
        {"P/A", {}, "inherit", "P/A"},
        {"P/A", {}, "-1", "P/A"},
        {"P/A", {}, "", ""},
        {"", {"A"}, "R", ""},
        {"P/", {""}, "R", "P/R"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rewritten(c.name, c.matches, c.replacement), c.expected)
            << c.name << " with " << c.matches.size() << " matches and \"" << c.replacement << "\"";
}

TEST(VisageSkinKinds, EachKindRewritesOnlyItsOwnNames)
{
    const SkinPtr texture = Read(VisageSkin::kReplaceTexture, TextureRecord("Skins/red.png", "Skins/red_glow.png"));
    const SkinPtr model = Read(VisageSkin::kReplaceModel, ModelRecord());
    struct Case
    {
        // Borrowed from the two skins above, which outlive the table.
        const VisageSkin* skin;
        std::string texture, glow, model;
    };
    // The glow name loses its folder because an empty match list replaces the whole name. The
    // model name keeps its folder in front of the replacement's own, so \"Models/\" appears twice.
    const Case cases[] = {
        // The texture skin matches "hull.png" for textures and any glow name.
        {texture.get(), "Textures/Ships/Skins/red.png", "Skins/red_glow.png", "Models/ship.x"},
        {model.get(), "Textures/Ships/hull.png", "Textures/Ships/glow.png", "Models/Models/Skins/ship2.x"},
    };
    for (const Case& c : cases)
    {
        // The names are set anew for each skin because the calls change them in place.
        std::string textureName = "Textures/Ships/hull.png";
        std::string glowName = "Textures/Ships/glow.png";
        std::string modelName = "Models/ship.x";
        c.skin->RewriteTexture(textureName);
        c.skin->RewriteGlowTexture(glowName);
        c.skin->RewriteModel(modelName);
        EXPECT_EQ(textureName, c.texture) << c.skin->SkinType();
        EXPECT_EQ(glowName, c.glow) << c.skin->SkinType();
        EXPECT_EQ(modelName, c.model) << c.skin->SkinType();
    }
}

TEST(VisageSkinKinds, ATintSkinGivesItsThreeTexturesAndColoursAndItsReplacementForOtherNumbers)
{
    const SkinPtr skin = Read(VisageSkin::kTintTexture, TintRecord());
    ASSERT_TRUE(skin->IsTint());
    // Tint numbers run from 1 to 3. On either side of that, 0 and 4, the texture falls back to the
    // skin's replacement and the colour to 0.
    EXPECT_EQ(skin->TintTexture(0), "Skins/base.png");
    EXPECT_EQ(skin->TintTexture(1), "Skins/t1.png");
    EXPECT_EQ(skin->TintTexture(3), "Skins/t3.png");
    EXPECT_EQ(skin->TintTexture(4), "Skins/base.png");
    EXPECT_EQ(skin->TintColour(0), 0u);
    EXPECT_EQ(skin->TintColour(2), 0x80405060u);
    EXPECT_EQ(skin->TintColour(4), 0u);
    // The price is signed and not clamped.
    EXPECT_EQ(skin->Price(), -5);
    EXPECT_EQ(skin->DisplayName(), "Tinted");
    // Its texture rewrite is the texture skin's: two matches, and "inherit" keeps glow names.
    std::string texture = "T/b.png";
    std::string glow = "T/glow.png";
    // b.png is the second match, so the search does not stop at the first. The folder \"T/\" stays
    // in front of the replacement.
    skin->RewriteTexture(texture);
    // The record's only glow match is g.png. The file part glow.png differs from it, so the name
    // stays.
    skin->RewriteGlowTexture(glow);
    EXPECT_EQ(texture, "T/Skins/base.png");
    EXPECT_EQ(glow, "T/glow.png");
}

TEST(VisageSkinKinds, OnlyAReplaceVisageSkinWithAnIdPutsItInPlaceOfANonZeroVisageId)
{
    VisageSkinReplaceVisage replace("other");
    replace.visageId = 40;
    // Its visageId is never set, which stands for a skin that has nothing to put in place.
    VisageSkinReplaceVisage none("none");
    VisageSkinTintTexture tint("tint");
    struct Case
    {
        const VisageSkin* skin;
        int32_t visageId;
        int32_t expected;
    };
    // Zero is the only visage id left alone by a skin that has an id; a negative one is replaced
    // like a positive one, -2 giving 40. A skin without an id, or of another kind, returns the id
    // it was given.
    const Case cases[] = {{&replace, 7, 40}, {&replace, 0, 0}, {&replace, -2, 40}, {&none, 7, 7}, {&tint, 7, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(SkinnedVisageId(*c.skin, c.visageId), c.expected) << c.skin->SkinName() << " " << c.visageId;
}

TEST(VisageSkinWire, EveryKindReadsItsRecordWholeAndWritesTheSameBytes)
{
    // One record for each kind. The visage id is negative to show that its sign survives both
    // directions.
    const std::pair<int32_t, Bytes> records[] = {
        {VisageSkin::kReplaceTexture, TextureRecord("Skins/red.png")},
        {VisageSkin::kReplaceModel, ModelRecord()},
        {VisageSkin::kReplaceVisage, VisageRecord(-3)},
        {VisageSkin::kTintTexture, TintRecord()},
    };
    for (const auto& [type, record] : records)
    {
        SCOPED_TRACE(type);
        // Starts at a value other than 0, so the check below cannot pass unless Read really stored
        // the count.
        uint32_t left = 99;
        const SkinPtr skin = Read(type, record, &left);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(Written(*skin), record);
        // Every cut of the record is reported, whatever field it cuts.
        for (size_t size = 0; size < record.size(); ++size)
        {
            const Bytes cut(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size));
            const std::string thrown = ThrownText([&] { Read(type, cut); });
            // Two messages are accepted because a cut can fall inside a string or inside a number,
            // and which one it hits depends on the size.
            EXPECT_TRUE(thrown == "Message too short!" || thrown == "String not terminated!")
                << size << ": " << thrown;
        }
    }
    // The defaults write what reads back as the defaults.
    const SkinPtr fresh(VisageSkin::Create("stock", VisageSkin::kTintTexture));
    const Bytes defaults = Written(*fresh);
    // The default tint record: no matches, an empty texture replacement, \"-1\" for glow names,
    // and the three tint textures set to the text UNDEFINED rather than left empty. These bytes
    // are the wire form of an untouched skin, so changing a default changes them.
    EXPECT_EQ(defaults, Bytes(WireBytes()
                                  .Str("")
                                  .I64(99)
                                  .I8(0)
                                  .I8(0)
                                  .Str("")
                                  .Str("-1")
                                  .Str("UNDEFINED")
                                  .Str("UNDEFINED")
                                  .Str("UNDEFINED")
                                  .U32(0)
                                  .U32(0)
                                  .U32(0)));
}

TEST(VisageSkinWire, ListsWithANegativeCountReadNothingAndReadListsAppend)
{
    // Count byte 0x80 is -128: no entry follows.
    const Bytes record = WireBytes().Str("").I64(1).I8(-128).I8(1).Str("g.png").Str("T").Str("G");
    SkinPtr skin(VisageSkin::Create("x", VisageSkin::kReplaceTexture));
    // The cast is sound because the skin was created with the texture type just above.
    auto* texture = static_cast<VisageSkinReplaceTexture*>(skin.get());
    // An entry is put in before reading, to show whether the reader clears the list.
    texture->textureMatches = {"kept.png"};
    BufIn in(record.data(), static_cast<uint32_t>(record.size()));
    skin->Unserialize(in);
    EXPECT_EQ(in.Remaining(), 0u);
    // The negative count added nothing, and the old entry is still there. Reading into a skin that
    // was already filled would therefore pile up matches; a fresh skin is needed for each record.
    EXPECT_EQ(texture->textureMatches, std::vector<std::string>{"kept.png"});
    // The next list has the right entry, so the reader took only the count byte of the negative
    // list and stayed in step.
    EXPECT_EQ(texture->glowMatches, std::vector<std::string>{"g.png"});
    EXPECT_EQ(texture->glowReplacement, "G");
}

TEST(VisageSkinWire, ReplacementNamesThatWouldLeaveTheDataFolderAreRefusedWithOneWarningEach)
{
    // An absolute path, a drive prefix, a backslash, and \"..\" at the start and in the middle.
    const std::string refused[] = {"/etc/passwd", "C:/x.png", "Skins\\x.png", "../x.png", "Skins/../../x.png"};
    for (const std::string& name : refused)
    {
        SCOPED_TRACE(name);
        // The capture has to exist before the reads, since the warnings are logged while reading.
        LogCapture log;
        const SkinPtr texture =
            Read(VisageSkin::kReplaceTexture, WireBytes().Str("").I64(0).I8(0).I8(0).Str(name).Str(name));
        const SkinPtr model = Read(VisageSkin::kReplaceModel, WireBytes().Str("").I64(0).I8(0).Str(name));
        const SkinPtr tint = Read(VisageSkin::kTintTexture, WireBytes()
                                                                .Str("")
                                                                .I64(0)
                                                                .I8(0)
                                                                .I8(0)
                                                                .Str("ok.png")
                                                                .Str("-1")
                                                                .Str(name)
                                                                .Str("ok1.png")
                                                                .Str("ok2.png")
                                                                .U32(0)
                                                                .U32(0)
                                                                .U32(0));
        // Two from the texture skin, whose texture and glow replacements both carry the name, one
        // from the model skin and one from the first tint texture.
        EXPECT_EQ(log.Warnings().size(), 4u);
        // A refused name reads as empty: nothing of it reaches the loader.
        std::string textureName = "T/hull.png";
        std::string glowName = "T/glow.png";
        std::string modelName = "M/hull.x";
        // None of these skins has matches, so the empty replacement blanks the whole name. For
        // glow names this differs from the default \"-1\", which would have kept them.
        texture->RewriteTexture(textureName);
        texture->RewriteGlowTexture(glowName);
        model->RewriteModel(modelName);
        EXPECT_EQ(textureName, "");
        EXPECT_EQ(glowName, "");
        EXPECT_EQ(modelName, "");
        EXPECT_EQ(tint->TintTexture(1), "");
        // A refused field does not disturb the one after it.
        EXPECT_EQ(tint->TintTexture(2), "ok1.png");
    }
    // Matches are only compared, never loaded: any text is kept.
    LogCapture log;
    const SkinPtr matches =
        Read(VisageSkin::kReplaceTexture, WireBytes().Str("").I64(0).I8(1).Str("../odd").I8(0).Str("R").Str("-1"));
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_EQ(static_cast<VisageSkinReplaceTexture&>(*matches).textureMatches,
              std::vector<std::string>{"../odd"});
}

namespace
{
// A real object and the real cache: the object holds shares of its visages through the visage services,
// and its skin works through the skin services.
class ReplaceVisageSkin : public SobTest
{
protected:
    // The cache is emptied and the services installed before any visage or skin is set, because
    // the object's share handling goes through them. The id 31 shows up again in the requests the
    // tests compare.
    void SetUp() override
    {
        SobTest::SetUp();
        ClearVisageCache();
        InstallVisageServices();
        InstallVisageSkinServices();
        object_.m_id = 31;
    }
    void TearDown() override
    {
        // The object lets go of its skin and visage while the services can still take them.
        object_.SetVisageSkin(nullptr);
        // The skin is taken off first, which puts the remembered visage back on the object; this
        // call then gives that one up. With a replacing skin still on, a set visage would go to
        // the remembered place instead.
        object_.SetVisage(nullptr);
        ClearVisageCache();
        SobTest::TearDown();
    }

    // A visage of the object's own (id 0), with a share the test keeps to watch it.
    Visage* Own()
    {
        VisageRef& own = watched_.emplace_back(Visage::CreateFromType(0));
        // Adds the share that the caller passes on with SetVisage, which takes it over without
        // adding another. The visage has two shares on return, the test's and the one to hand
        // over.
        own->Grab();
        // The plain pointer stays valid when the vector grows, because only the references move
        // and not the visages. The local reference above does not have that guarantee.
        return own.get();
    }
    // A visage in the cache under the id; the test keeps the creator's share.
    Visage* Cached(int32_t id)
    {
        VisageRef& cached = watched_.emplace_back(Visage::CreateFromType(0));
        cached->visageId = id;
        // The id must be set before this call: with id 0 the visage would be entered under a local
        // id. It ends with two shares, the test's and the cache's, and none to hand over, so
        // giving it to an object needs a Grab first.
        cached->RegisterInCache();
        return cached.get();
    }
    static VisageSkin* ReplaceBy(int32_t visageId)
    {
        // The result goes straight to SetVisageSkin; the tests do not delete it themselves.
        auto* skin = new VisageSkinReplaceVisage("other");
        skin->visageId = visageId;
        return skin;
    }
    std::vector<Bytes> Requests() const { return sent_.Payloads(); }

    // Members are destroyed in reverse order: the object first, then the test's shares, and the
    // packet capture last.
    PacketCapture sent_;
    std::vector<VisageRef> watched_;
    TestSob object_;
};
} // namespace

TEST_F(ReplaceVisageSkin, TheObjectShowsTheCachedVisageWhileTheSkinIsOnAndItsOwnAgainAfterwards)
{
    Visage* own = Own();
    object_.SetVisage(own);
    Visage* other = Cached(50);
    // The test's share and the object's.
    ASSERT_EQ(own->Shares(), 2);
    // The test's share and the cache's.
    ASSERT_EQ(other->Shares(), 2);

    object_.SetVisageSkin(ReplaceBy(50));
    EXPECT_EQ(object_.GetVisage(), other);
    EXPECT_EQ(object_.GetReplacedVisage(), own);
    // The object's share of its own visage moved to the remembered one: an id-0 visage outlives the skin.
    EXPECT_EQ(own->Shares(), 2);
    // The object has taken a share of its own in addition to the test's and the cache's.
    EXPECT_EQ(other->Shares(), 3);

    object_.SetVisageSkin(nullptr);
    EXPECT_EQ(object_.GetVisage(), own);
    EXPECT_EQ(object_.GetReplacedVisage(), nullptr);
    // The remembered share became the shown one again; none was added or lost on the way.
    EXPECT_EQ(own->Shares(), 2);
    EXPECT_EQ(other->Shares(), 2);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ReplaceVisageSkin, AnUncachedVisageIsAskedForOnceAndTheVisageMessageShowsIt)
{
    Visage* own = Own();
    object_.SetVisage(own);
    // Visage 77 is not in the cache, so the object goes on showing its own one until the answer
    // comes.
    object_.SetVisageSkin(ReplaceBy(77));
    EXPECT_EQ(object_.GetVisage(), own);
    EXPECT_EQ(object_.GetReplacedVisage(), own);
    // The same visage is held twice by the object, as shown and as remembered, and once by the
    // test. Each place owns its share, so they can be let go separately.
    EXPECT_EQ(own->Shares(), 3);
    ASSERT_EQ(Requests().size(), 1u);
    // The visage id first, then the id of the object it is for.
    EXPECT_EQ(Requests()[0], Bytes(WireBytes().I32(77).I32(31)));

    // The visage message for the object: the cache takes it, then the object is given a share.
    Visage* arrived = Cached(77);
    // SetVisage takes over a share, and the two that exist belong to the test and the cache, so a
    // third is needed here.
    arrived->Grab();
    // The id 77 is the one the skin waits for, so the visage is shown and not remembered. The
    // object drops its shown share of the old one, 3 to 2, and keeps the remembered share.
    object_.SetVisage(arrived);
    EXPECT_EQ(object_.GetVisage(), arrived);
    EXPECT_EQ(own->Shares(), 2);
    // The arrival does not set off a second request.
    EXPECT_EQ(Requests().size(), 1u);

    object_.SetVisageSkin(nullptr);
    EXPECT_EQ(object_.GetVisage(), own);
    EXPECT_EQ(own->Shares(), 2);
    // Back to the test's and the cache's shares.
    EXPECT_EQ(arrived->Shares(), 2);
}

TEST_F(ReplaceVisageSkin, RemovingASkinWhoseVisageNeverCameKeepsTheObjectsVisageWithOneShare)
{
    Visage* own = Own();
    object_.SetVisage(own);
    object_.SetVisageSkin(ReplaceBy(77));
    // At this point the object holds its visage twice. Taking the skin off has to give back
    // exactly one share: 3 goes to 2, the test's and the object's.
    object_.SetVisageSkin(nullptr);
    EXPECT_EQ(object_.GetVisage(), own);
    EXPECT_EQ(object_.GetReplacedVisage(), nullptr);
    EXPECT_EQ(own->Shares(), 2);
}

TEST_F(ReplaceVisageSkin, ANewVisageWhileTheSkinIsOnIsRememberedAndShownOnceTheSkinGoes)
{
    Visage* first = Own();
    object_.SetVisage(first);
    Visage* other = Cached(50);
    object_.SetVisageSkin(ReplaceBy(50));

    // The server re-sends the object with a new visage of its own: the skin keeps showing the cached one.
    Visage* second = Own();
    // The new visage has id 0, not the skin's 50, so it goes to the remembered place while the
    // shown one stays.
    object_.SetVisage(second);
    EXPECT_EQ(object_.GetVisage(), other);
    EXPECT_EQ(object_.GetReplacedVisage(), second);
    EXPECT_EQ(first->Shares(), 1) << "the earlier remembered visage was given back";
    EXPECT_EQ(second->Shares(), 2);
    EXPECT_EQ(other->Shares(), 3) << "no extra share of the visage already shown";

    // Another skin in its place restores what the first one replaced.
    object_.SetVisageSkin(VisageSkin::Create("plain", VisageSkin::kReplaceTexture));
    EXPECT_EQ(object_.GetVisage(), second);
    EXPECT_EQ(other->Shares(), 2);
}

TEST_F(ReplaceVisageSkin, VisageIdZeroNeverSubstitutesAndADyingObjectGivesBackEveryShare)
{
    Visage* own = Own();
    object_.SetVisage(own);
    // Something is in the cache, so the object keeping its own visage is not merely the result of
    // an empty cache.
    Cached(50);
    object_.SetVisageSkin(ReplaceBy(0));
    EXPECT_EQ(object_.GetVisage(), own);
    EXPECT_EQ(object_.GetReplacedVisage(), nullptr);
    // An id of 0 is not looked up and not asked for either.
    EXPECT_TRUE(Requests().empty());

    Visage* other = Cached(60);
    {
        // A separate object on the heap, so that the moment of its destruction can be chosen
        // within the test.
        auto dying = std::make_unique<TestSob>();
        dying->SetVisage(Own());
        // Own has just added its visage at the end of the list, so the last entry is the one this
        // object was given.
        Visage* replaced = watched_.back().get();
        dying->SetVisageSkin(ReplaceBy(60));
        ASSERT_EQ(dying->GetVisage(), other);
        ASSERT_EQ(replaced->Shares(), 2);
        // The object dies with the skin still on, so its destructor has two visages to let go: the
        // shown one from the cache and the remembered one.
        dying.reset();
        // Only the test's share is left. A higher count would mean the remembered visage leaks
        // with each object that dies while wearing such a skin.
        EXPECT_EQ(replaced->Shares(), 1);
    }
    // The test's and the cache's shares; the dead object's share of the shown visage is gone too.
    EXPECT_EQ(other->Shares(), 2);
}
