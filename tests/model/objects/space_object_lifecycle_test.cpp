/*
 * Checks what happens to a space object when it is copied, destroyed, read from server bytes and
 * asked for its base values. The service hooks are replaced by lambdas without captures, so what
 * they record sits in namespace or static variables, which the tests reset before use. Time moves
 * when a test adds to GameClock, and the test then checks the new position or whether a cached
 * answer is asked for again.
 */
#include "core/config.h"
#include "model/objects/clip_task.h"
#include "model/sob_fixture.h"
#include "net/bufio.h"
#include "support/log_capture.h"
#include "support/wire_bytes.h"

namespace
{
using LifecycleTest = SobTest;

// Visages counted by reference, as the visage service keeps them.
std::map<Visage*, int> visageShares;

// The hooks just add and subtract one, and a visage not yet in the map starts at 0. Clearing the
// map first keeps counts from an earlier test out.
void InstallVisageCounting()
{
    visageShares.clear();
    SobServices& services = GetSobServices();
    services.grabVisage = [](Visage* visage) { ++visageShares[visage]; };
    services.releaseVisage = [](Visage* visage) { --visageShares[visage]; };
}

struct RecordingEmitter : SoundEmitter
{
    void SetPosition(float, float, float) override {}
};
std::vector<std::string> playedSounds;
} // namespace

TEST_F(LifecycleTest, CopiesGetTheirOwnRecordsAndShareTheVisage)
{
    InstallVisageCounting();
    int storage;
    // The address of a local int serves as a unique key; neither this test nor the counting hooks
    // read through it.
    auto* visage = reinterpret_cast<Visage*>(&storage);
    TestSob original;
    original.SetId(5);
    original.m_visage = visage;
    // Writing m_visage directly does not go through grabVisage, so the original's own share is
    // entered by hand.
    visageShares[visage] = 1;
    original.m_signatureField = std::make_unique<SignatureField>(SignatureField{2.0, 300.0});
    original.m_name = "Bolt";
    original.m_text = "abc";
    TestSob attached;
    attached.m_link = std::make_unique<SobLink>();
    attached.m_link->faucet.Attach(&original, original.m_id, &attached, original.m_attachmentSink);
    original.IsClipped(false);
    {
        // The copy has its own scope: its destructor gives back the second share, taking the count
        // from 2 to 1 before the check below, and must leave the attachment to the original
        // linked.
        TestSob copy(static_cast<const TestSob&>(original));
        EXPECT_EQ(copy.m_id, 0);
        EXPECT_EQ(copy.GetName(), "Bolt");
        EXPECT_EQ(copy.Text(), "abc");
        EXPECT_NE(copy.m_signatureField.get(), original.m_signatureField.get());
        EXPECT_EQ(copy.m_signatureField->radius, 300.0);
        EXPECT_TRUE(copy.m_attachmentSink.Faucets().empty());
        EXPECT_EQ(copy.GetVisage(), visage);
        EXPECT_EQ(visageShares[visage], 2);
        EXPECT_EQ(copy.ClipTask(), nullptr);
        EXPECT_TRUE(copy.m_visagePending);
    }
    EXPECT_EQ(visageShares[visage], 1);
    EXPECT_TRUE(attached.m_link->faucet.IsLinked());
    // Removes the fake visage before the original's destructor could release it.
    original.m_visage = nullptr;
}

TEST_F(LifecycleTest, DestroyingAnObjectCutsTheAttachmentsToIt)
{
    TestSob attached;
    attached.m_link = std::make_unique<SobLink>();
    {
        TestSob target;
        attached.m_link->faucet.Attach(&target, target.m_id, &attached, target.m_attachmentSink);
    }
    EXPECT_FALSE(attached.m_link->faucet.IsLinked());
    // Update then extrapolates instead of following a dead target.
    attached.m_vx = 1.0;
    // At a velocity of 1.0 per millisecond, 10 ms move the object from 0 to 10.
    GameClock += 10;
    attached.Update();
    EXPECT_EQ(attached.m_x, 10.0);
}

TEST_F(LifecycleTest, ServerSoundNamesStayInTheSoundFolder)
{
    playedSounds.clear();
    GetSobServices().playLoopingSound = [](const std::string& file, float, float, float, float, float)
    {
        playedSounds.push_back(file);
        return std::shared_ptr<SoundEmitter>(std::make_shared<RecordingEmitter>());
    };
    LogCapture log;
    // Names that start with a slash or have a .. path part are refused, each with one warning.
    // Dots inside a part, as in engine..loop, are allowed.
    for (const char* name : {"bg/hum", "../secret", "/etc/hum", "bg/../../x", "engine..loop"})
    {
        TestSob object;
        std::vector<uint8_t> payload =
            WireBytes().I32(0).I32(0).I16(0).F64(0).I32(0).U8(0x80).U8(0x40).Str(name).I16(300);
        BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
        object.Unserialize(in);
        // The 300 at the end of the payload becomes a minimum distance of 150, and it is read even
        // when the name was refused.
        EXPECT_EQ(object.m_sound->minDistance, 150);
    }
    EXPECT_EQ(playedSounds, (std::vector<std::string>{"bg/hum.wav", "engine..loop.wav"}));
    EXPECT_EQ(log.Warnings().size(), 3u);
}

TEST_F(LifecycleTest, WithSoundOffAnObjectsSoundSilencesEverythingInstead)
{
    static int stops = 0;
    stops = 0;
    playedSounds.clear();
    GetSobServices().playLoopingSound = [](const std::string& file, float, float, float, float, float)
    {
        playedSounds.push_back(file);
        return std::shared_ptr<SoundEmitter>(std::make_shared<RecordingEmitter>());
    };
    GetSobServices().stopAllSounds = [] { ++stops; };
    Config config;
    config.SetUseSound(false);
    // The published pointer refers to a local, so it is withdrawn again before config goes out of
    // scope.
    PublishConfig(&config);
    TestSob object;
    std::vector<uint8_t> payload =
        WireBytes().I32(0).I32(0).I16(0).F64(0).I32(0).U8(0x80).U8(0x40).Str("bg/hum").I16(300);
    BufIn in(payload.data(), static_cast<uint32_t>(payload.size()));
    object.Unserialize(in);
    PublishConfig(nullptr);
    // The record is still read and m_sound exists, but it gets no emitter: one stopAllSounds call
    // takes the place of playing.
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(playedSounds.empty());
    EXPECT_EQ(object.m_sound->emitter, nullptr);
}

TEST_F(LifecycleTest, ImproperSoundRecordsAreReported)
{
    TestSob object;
    object.m_sound = std::make_unique<SobSound>();
    testing::internal::CaptureStderr();
    // A default record counts as improper. With false the caller gets null and a line on stderr
    // naming the object; with true it gets a record and m_soundOwned becomes 1.
    EXPECT_EQ(object.SoundRecord(false), nullptr);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("Invalid soundinfo found in sob name:SpaceObject id:0"),
        std::string::npos);
    EXPECT_NE(object.SoundRecord(true), nullptr);
    EXPECT_EQ(object.m_soundOwned, 1);
}

TEST_F(LifecycleTest, BaseAnswers)
{
    TestSob object;
    EXPECT_EQ(object.GetName(), "SpaceObject");
    EXPECT_EQ(object.m_stateFlags, SpaceObject::kLaunchSoundPending);
    EXPECT_EQ(object.m_mass, 100);
    EXPECT_EQ(object.m_signature, 2.0);
    EXPECT_EQ(object.m_ownerId, -1);
    EXPECT_EQ(object.m_baseTime, GameClock);
    EXPECT_TRUE(object.IsTargetable());
    object.m_stateFlags |= SpaceObject::kNotTargetable;
    EXPECT_FALSE(object.IsTargetable());
    int32_t a = 0, b = 0, c = 0;
    EXPECT_TRUE(object.MarkerCounts(a, b, c));
    EXPECT_EQ(a + b + c, 6);
    EXPECT_EQ(object.TargetPanelImage(), "UI/Images/Target/bgsob.png");
}

TEST_F(LifecycleTest, SquadMembershipIsCachedForTwoSeconds)
{
    static int asked = 0;
    asked = 0;
    GetSobServices().isSquadMember = [](int32_t id)
    {
        ++asked;
        return id == 7;
    };
    TestSob object;
    object.m_ownerId = 7;
    EXPECT_TRUE(object.InPlayerSquad());
    EXPECT_TRUE(object.InPlayerSquad());
    EXPECT_EQ(asked, 1);
    // One millisecond past the 2000 ms for which the answer is kept, so the service is asked a
    // second time.
    GameClock += 2001;
    object.InPlayerSquad();
    EXPECT_EQ(asked, 2);
    object.UpdateRelation();
    EXPECT_EQ(object.m_relation, 2);
}

TEST_F(LifecycleTest, RiftRules)
{
    EXPECT_DOUBLE_EQ(SpaceObject::RiftEnemyBonus(0, 3.0), 4.0);
    EXPECT_DOUBLE_EQ(SpaceObject::RiftEnemyBonus(5, 2.0), 1.9);
    EXPECT_DOUBLE_EQ(SpaceObject::RiftEnemyBonus(41, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(SpaceObject::RiftEnemyBonus(42, 5.0), 1.0);
    EXPECT_DOUBLE_EQ(SpaceObject::RiftLootBonus(4.0), 2.0);
}

TEST_F(LifecycleTest, MissionIndicatorShowsWhileFriendly)
{
    static std::vector<bool> shown;
    static bool friendly = false;
    shown.clear();
    SobServices& services = GetSobServices();
    services.isFriendlyToPlayer = [](const SpaceObject&) { return friendly; };
    services.showMissionIndicator = [](SpaceObject&, bool on) { shown.push_back(on); };
    TestSob object;
    object.m_missionIndicator = true;
    // The hook is called on a change: the first Update is unfriendly and silent, the second
    // reports true, the third repeats nothing and the fourth reports false.
    object.Update();
    friendly = true;
    object.Update();
    object.Update();
    friendly = false;
    object.Update();
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}
