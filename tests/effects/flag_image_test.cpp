// Team flag images: shipped and overlay textures, downloaded images over loopback HTTP (caching by name,
// retries, the bound on parallel downloads, undecodable bodies) and registration under a husk's id.
#include "core/config.h"
#include "core/process_values.h"
#include "effects/flag_image.h"
#include "model/objects/husk.h"
#include "model/objects/sob_services.h"
#include "rendering/text_labels.h"
#include "services/game_values.h"
#include "net/http/http_downloader.h"
#include "rendering/extended_billboard_node.h"
#include "rendering/graph_services.h"
#include "rendering/object_scene_graph.h"
#include "rendering/sob_attachment_registry.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/null_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using flagimage::FlagImage;

// The scene getter handed to the graph services captures nothing, so it reaches the scene through
// this variable. The fixture sets it and clears it again.
irr::scene::ISceneManager* testScene = nullptr;

// A husk that a test may delete without the registry.
struct QuietHusk : Husk
{
    QuietHusk() { m_properlyRemoved = true; }
    // Set once more because this destructor runs before the one of Husk, which then finds the flag
    // set even if it was changed in the meantime.
    ~QuietHusk() override { m_properlyRemoved = true; }
};

// Differs from the plain husk only in reporting itself a ship, which makes the flag depend on the
// name label.
struct QuietShip : QuietHusk
{
    bool IsSpaceship() const override { return true; }
};

class FlagImageTest : public ::testing::Test
{
protected:
    FlagImageTest()
    {
        testScene = device.scene();
        SetGraphSceneManager([] { return testScene; });
        // A fixed start time, so the waits between download attempts do not depend on what ran
        // before.
        GameClock = 100000;
    }
    ~FlagImageTest() override
    {
        GameClock = clockBefore;
        // Happens while the device still exists; members are destroyed only after this body, so
        // the getter never hands out a dead scene.
        SetGraphSceneManager(nullptr);
        testScene = nullptr;
    }

    // Registers an empty texture under the path that the flag code looks up, so the tests need no
    // image files on disk.
    irr::video::ITexture* AddTexture(const char* name, irr::u32 width = 8, irr::u32 height = 4)
    {
        return device.driver()->addTexture({width, height}, name);
    }

    // A PNG of the size, written through the driver.
    std::string Png(irr::u32 width, irr::u32 height)
    {
        irr::video::IImage* image = device.driver()->createImage(irr::video::ECF_A8R8G8B8, {width, height});
        // The writer fills this 65536-byte buffer in place, so the encoded picture has to fit into
        // it.
        std::string bytes(1 << 16, '\0');
        // The ending of the name selects the PNG writer. The last argument leaves the buffer with
        // the string; otherwise dropping the file would free memory that the string owns.
        irr::io::IWriteFile* file = device.device->getFileSystem()->createMemoryWriteFile(
            bytes.data(), static_cast<irr::s32>(bytes.size()), "flag.png", false);
        EXPECT_TRUE(device.driver()->writeImageToFile(image, file));
        // The write position is the number of bytes produced; the unused rest of the buffer is cut
        // off.
        bytes.resize(static_cast<std::size_t>(file->getPos()));
        file->drop();
        image->drop();
        return bytes;
    }

    // Asks the image every (game-clock) second, polling the downloads, until done says so or 20 s passed.
    static bool AskUntil(FlagImage& image, const std::function<bool()>& done)
    {
        // Two clocks are at work: the deadline runs in real time, so a hang ends the test, while
        // the game clock, which spaces out the retries, jumps by a second per round.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Polled before the image is asked, so that a transfer which has just ended is noticed
            // in the same round.
            httpdl::PollDownloads();
            image.GetTexture();
            if (done())
                return true;
            GameClock += 1000;
            // Gives the loopback transfer real time to proceed; moving the game clock alone would
            // not.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Transfers of earlier images leave the active set as their background destruction ends.
    static bool NoDownloadsActive()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (httpdl::ActiveDownloadCount() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Counts again instead of returning true, since the loop also ends when the deadline
        // passes.
        return httpdl::ActiveDownloadCount() == 0;
    }

    // Initialised before the constructor body sets the clock, so it holds the value to restore.
    const int64_t clockBefore = GameClock;
    NullDevice device;
};

// The web host of the settings, for as long as it lives.
class WebHost
{
public:
    // Remembers the published configuration and replaces it by one that names the test server.
    // Declare it after the server, so that the old configuration is back before the server goes
    // away.
    explicit WebHost(const LoopbackHttpServer& server) : previous_(GetConfig())
    {
        const_cast<ClientSettings&>(config_.Settings()).webserver = server.Host();
        PublishConfig(&config_);
    }
    // Runs before the members are destroyed, so the published pointer does not refer to a dead
    // configuration.
    ~WebHost() { PublishConfig(previous_); }

private:
    Config config_;
    Config* previous_;
};

TEST_F(FlagImageTest, ShippedAndOverlayFlagsResolveTheirTexturesAndColours)
{
    irr::video::ITexture* shipped = AddTexture("Textures/Flags/ImageFlags/999.png");
    irr::video::ITexture* overlay = AddTexture("Textures/Flags/Overlays/cross3.png");

    FlagImage image;
    // An image number takes the texture as it is: both colours passed here are ignored and read
    // back as white.
    EXPECT_TRUE(image.SetFlag(flagimage::kNoOverlay, 0xFF112233, 0xFF445566, "", 999));
    EXPECT_EQ(image.GetTexture(), shipped);
    EXPECT_EQ(image.PatternColour(), 0xFFFFFFFFu);
    EXPECT_EQ(image.BackgroundColour(), 0xFFFFFFFFu);
    // The image keeps a reference of its own until it lets go.
    EXPECT_EQ(shipped->getReferenceCount(), 2);
    // False means that nothing changed; the texture and the reference to it are kept.
    EXPECT_FALSE(image.SetFlag(flagimage::kNoOverlay, 0xFF112233, 0xFF445566, "", 999));
    EXPECT_EQ(image.GetTexture(), shipped);

    // Name and number together form the file name, "cross" and 3 giving cross3.png; -1 stands for
    // no image number.
    EXPECT_TRUE(image.SetFlag(3, 0xFF112233, 0xFF445566, "cross", -1));
    // Setting another flag lets go of the former texture at once, leaving only the driver's
    // reference.
    EXPECT_EQ(shipped->getReferenceCount(), 1);
    EXPECT_EQ(image.GetTexture(), overlay);
    // The second colour is the one of the pattern, the first the one of the background.
    EXPECT_EQ(image.PatternColour(), 0xFF445566u);
    EXPECT_EQ(image.BackgroundColour(), 0xFF112233u);

    // No overlay, a missing file and a name reaching out of the overlay folder give no texture.
    for (const auto& [number, name] : {std::pair{flagimage::kNoOverlay, "cross"}, std::pair{4, "cross"},
                                       std::pair{3, "../../Textures/Flags/Overlays/cross"}})
    {
        image.SetFlag(number, 0xFF112233, 0xFF445566, name, -1);
        EXPECT_EQ(image.GetTexture(), nullptr) << name << number;
    }
    image.Release();
    EXPECT_EQ(overlay->getReferenceCount(), 1);
}

TEST_F(FlagImageTest, ADownloadedFlagIsRegisteredByNameAndFoundByTheNextImageOfTheTeam)
{
    LoopbackHttpServer server{{{"/images/team_flags/game/0", CannedResponse::Page(Png(16, 8))}}};
    WebHost host(server);
    // The address counts from 1000: flag 1000 is fetched as 0, and flag 1007 in the next test as
    // 7.
    EXPECT_EQ(flagimage::DownloadAddress(1000), "http://" + server.Host() + "/images/team_flags/game/0");

    FlagImage first, second;
    first.SetFlag(flagimage::kNoOverlay, 0, 0, "", 1000);
    second.SetFlag(flagimage::kNoOverlay, 0, 0, "", 1000);
    // Asking for the texture is what starts the download. The call does not wait for it, so the
    // first answers are null.
    EXPECT_EQ(first.GetTexture(), nullptr);
    EXPECT_EQ(first.State(), flagimage::DownloadState::Downloading);
    // The second image sees the first one's transfer running and waits for it.
    EXPECT_EQ(second.GetTexture(), nullptr);
    EXPECT_EQ(second.State(), flagimage::DownloadState::Idle);

    ASSERT_TRUE(AskUntil(first, [&] { return first.GetTexture() != nullptr; }));
    EXPECT_EQ(first.State(), flagimage::DownloadState::Finished);
    // The finished picture is registered with the driver under a name made from the flag number.
    // That is how the second image finds it without a transfer of its own.
    irr::video::ITexture* texture = device.driver()->findTexture("downloaded_flag_1000.png");
    ASSERT_EQ(first.GetTexture(), texture);

    ASSERT_TRUE(AskUntil(second, [&] { return second.GetTexture() != nullptr; }));
    EXPECT_EQ(second.GetTexture(), texture);
    // Counted per flag number, not per image: two images, one transfer.
    EXPECT_EQ(flagimage::DownloadStarts(1000), 1);
}

TEST_F(FlagImageTest, AFailedOrUnreadableDownloadLeavesNoTextureAndIsTriedAgain)
{
    LoopbackHttpServer server{{{"/images/team_flags/game/7", CannedResponse::Error(404, "gone")},
                               {"/images/team_flags/game/8", CannedResponse::Page("<html>not a picture</html>")}}};
    WebHost host(server);

    FlagImage missing;
    missing.SetFlag(flagimage::kNoOverlay, 0, 0, "", 1007);
    // The second start shows that a failed request is repeated once the game clock has moved on.
    ASSERT_TRUE(AskUntil(missing, [] { return flagimage::DownloadStarts(1007) == 2; }));
    EXPECT_EQ(missing.GetTexture(), nullptr);

    // Opened after the 404 part, so that it collects only what the unreadable picture logs.
    LogCapture log;
    FlagImage unreadable;
    unreadable.SetFlag(flagimage::kNoOverlay, 0, 0, "", 1008);
    // Finished says that the transfer has ended, not that there is a texture. The page arrives
    // intact and only decoding it fails.
    ASSERT_TRUE(AskUntil(unreadable, [&] { return unreadable.State() == flagimage::DownloadState::Finished; }));
    EXPECT_EQ(unreadable.GetTexture(), nullptr);
    EXPECT_EQ(device.driver()->findTexture("downloaded_flag_1008.png"), nullptr);
    // An unreadable image is not fetched again by the same image.
    GameClock += 5000;
    EXPECT_EQ(unreadable.GetTexture(), nullptr);
    EXPECT_EQ(flagimage::DownloadStarts(1008), 1);
    // One line in total, although the image was asked again after the failure.
    EXPECT_EQ(log.Containing("Team flag 1008").size(), 1u);
}

TEST_F(FlagImageTest, AtMostFiveDownloadsRunAtOnceAndPlayerImagesWaitUnderTheLagKiller)
{
    // Hanging answers keep all five transfers running, so the limit stays reached while the sixth
    // image asks.
    LoopbackHttpServer server{{{"/images/team_flags/game/1", CannedResponse::Hanging()},
                               {"/images/team_flags/game/2", CannedResponse::Hanging()},
                               {"/images/team_flags/game/3", CannedResponse::Hanging()},
                               {"/images/team_flags/game/4", CannedResponse::Hanging()},
                               {"/images/team_flags/game/5", CannedResponse::Hanging()}}};
    WebHost host(server);
    // The limit counts every active transfer, so one left over from an earlier test would take a
    // place and keep one of the first five from starting.
    ASSERT_TRUE(NoDownloadsActive());
    std::vector<std::unique_ptr<FlagImage>> images;
    // Six images for five places. The server has no answer for the last number, as that request
    // must not be sent.
    for (int32_t id = 1001; id <= 1006; ++id)
    {
        images.push_back(std::make_unique<FlagImage>());
        images.back()->SetFlag(flagimage::kNoOverlay, 0, 0, "", id);
        EXPECT_EQ(images.back()->GetTexture(), nullptr);
    }
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(images[i]->State(), flagimage::DownloadState::Downloading) << i;
    // The refused image stays idle rather than failed, and no start is counted for it.
    EXPECT_EQ(images[5]->State(), flagimage::DownloadState::Idle);
    EXPECT_EQ(flagimage::DownloadStarts(1006), 0);

    // With other players' data held back no download starts at all.
    images[0].reset();
    // This global holds back the data of other players; while it is 0.5, the waiting image must
    // not start.
    DetailSettings.factors[26] = 0.5f;
    GameClock += 1000;
    images[5]->GetTexture();
    EXPECT_EQ(flagimage::DownloadStarts(1006), 0);
    // Negative again, so that downloads in later tests are not held back.
    DetailSettings.factors[26] = -1.0f;
    images.clear();
}

TEST_F(FlagImageTest, ADownloadGivenUpAsStalledCountsAsFailedAndStartsAfresh)
{
    LoopbackHttpServer server{{{"/images/team_flags/game/9", CannedResponse::Hanging()}}};
    WebHost host(server);
    // Leftover transfers would use up places and could keep this one from starting.
    ASSERT_TRUE(NoDownloadsActive());
    FlagImage image;
    image.SetFlag(flagimage::kNoOverlay, 0, 0, "", 1009);
    EXPECT_EQ(image.GetTexture(), nullptr);
    ASSERT_EQ(image.State(), flagimage::DownloadState::Downloading);
    // Polling and asking again while the transfer runs must not start a second one.
    httpdl::PollDownloads();
    EXPECT_EQ(image.GetTexture(), nullptr) << "still running";
    EXPECT_EQ(flagimage::DownloadStarts(1009), 1);

    // Another image of the team finds the transfer older than its patience and gives up on it.
    EXPECT_FALSE(httpdl::IsRecentDownloadActive(1009, -1));
    GameClock += 1000;
    // This one call both notices the lost transfer and starts the next, so the state is
    // Downloading again straight away.
    EXPECT_EQ(image.GetTexture(), nullptr);
    EXPECT_EQ(flagimage::DownloadStarts(1009), 2);
    EXPECT_EQ(image.State(), flagimage::DownloadState::Downloading);
    EXPECT_TRUE(httpdl::IsRecentDownloadActive(1009, 20)) << "the new transfer";
}

TEST_F(FlagImageTest, AHusksImageRegistersUnderItsIdWithTheTeamsFlagAndUnregistersWithoutIt)
{
    AddTexture("Textures/Flags/ImageFlags/12.png");
    QuietHusk husk;
    husk.m_id = 4711;
    husk.m_flagKind = Husk::kPredefinedFlag;
    husk.m_flagIndex = 12;

    // Allocated by hand because the test deletes it while it is registered, to see that the
    // destructor takes it out of the registry.
    auto* image = new FlagImage();
    EXPECT_TRUE(image->UpdateForObject(&husk));
    EXPECT_EQ(image->RegisteredId(), 4711);
    EXPECT_EQ(rendering::FindSobAttachment(4711, rendering::kTeamFlagTag), image);
    // The flag fields are taken once per object: the same flag again changes nothing.
    EXPECT_FALSE(image->SetFlag(flagimage::kNoOverlay, 0, 0, "", 12));

    // A null object only ends the registration and resets the id to -1. The image itself lives on
    // and can be bound again, as happens below.
    EXPECT_FALSE(image->UpdateForObject(nullptr));
    EXPECT_EQ(image->RegisteredId(), -1);
    EXPECT_EQ(rendering::FindSobAttachment(4711, rendering::kTeamFlagTag), nullptr);

    // Registered once more, so that the delete has an entry to remove.
    image->UpdateForObject(&husk);
    delete image;
    EXPECT_EQ(rendering::FindSobAttachment(4711, rendering::kTeamFlagTag), nullptr);
}

TEST_F(FlagImageTest, TheFlagHooksMakeFindAndDropTheHusksImage)
{
    flagimage::InstallTeamFlagServices();
    QuietHusk husk;
    husk.m_id = 815;
    // The kind is used as the overlay number here, together with the name and the colours.
    husk.m_flagKind = 2;
    // The field is signed and the colour has its top bit set; the cast keeps the bits, and the
    // check below reads the same colour back.
    husk.m_flagValue1 = static_cast<int32_t>(0xFF000080);
    husk.m_flagImage = "stripe";
    GetSobServices().attachTeamFlag(husk);
    // The registry returns a general attachment; the cast relies on this tag being used for flag
    // images.
    auto* image = static_cast<FlagImage*>(rendering::FindSobAttachment(815, rendering::kTeamFlagTag));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->BackgroundColour(), 0xFF000080u);
    // Attaching twice keeps the first image: the same pointer is found again.
    GetSobServices().attachTeamFlag(husk);
    EXPECT_EQ(rendering::FindSobAttachment(815, rendering::kTeamFlagTag), image);
    GetSobServices().removeTeamFlag(815);
    EXPECT_EQ(rendering::FindSobAttachment(815, rendering::kTeamFlagTag), nullptr);

    // Attached afresh, because the label hook is a second way to drop an image and needs one to
    // work on.
    GetSobServices().attachTeamFlag(husk);
    image = static_cast<FlagImage*>(rendering::FindSobAttachment(815, rendering::kTeamFlagTag));
    rendering::GetTextLabelHooks().dropFlagImage(image);
    EXPECT_EQ(rendering::FindSobAttachment(815, rendering::kTeamFlagTag), nullptr);
    // The hooks are global, so they are emptied again for the tests that follow.
    GetSobServices().attachTeamFlag = nullptr;
    GetSobServices().removeTeamFlag = nullptr;
    rendering::GetTextLabelHooks().dropFlagImage = nullptr;
}

TEST_F(FlagImageTest, AnOverlayFlagHangsItsBillboardsUnderTheObjectAndAShipWithoutLabelHidesThem)
{
    // The graph tables have to exist before the two object graphs are created below.
    SetUpSceneGraphs();
    AddTexture("Textures/Flags/Overlays/star5.png");
    QuietHusk station;
    station.m_id = 31;
    // 30 by 40 has a diagonal of 50, so the default label anchor lies at 25 + 16 = 41.
    station.m_size = 30;
    station.m_size2 = 40;
    station.m_flagKind = 5;
    // Two dark colours: the flag and its backing brighten towards white at the top.
    station.m_flagValue1 = static_cast<int32_t>(0xFF000040);
    station.m_flagValue2 = static_cast<int32_t>(0xFF400000);
    station.m_flagImage = "star";
    station.m_sceneObjectId = static_cast<int32_t>(
        CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags));

    FlagImage image;
    ASSERT_TRUE(image.UpdateForObject(&station));
    rendering::ExtendedBillboardSceneNode* flag = image.FlagBillboard();
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(image.BackingBillboard(), nullptr);
    // The flag hangs under a node of the object's graph and the backing under the flag, so both
    // move with the object.
    EXPECT_EQ(flag->getParent(), GetGraphNodeByRoleColumnB(static_cast<uint32_t>(station.m_sceneObjectId), 0));
    EXPECT_EQ(image.BackingBillboard()->getParent(), flag);
    EXPECT_EQ(image.BackingBillboard()->getSortBias(), 100.0f);
    EXPECT_EQ(flag->getMaterial(0).MaterialType, irr::video::EMT_ONETEXTURE_BLEND);
    irr::video::SColor top, bottom;
    flag->getColor(top, bottom);
    // 0.6 x white + 0.4 x pattern, then the alpha of the object (no viewer: 0).
    EXPECT_EQ(top.color & 0x00FFFFFFu, 0x00B39999u);
    // The bottom keeps the pure pattern colour; only its alpha is 0.
    EXPECT_EQ(bottom.color, 0x00400000u);
    image.BackingBillboard()->getColor(top, bottom);
    // The backing carries the background colour in the same way, while the flag in front has the
    // pattern.
    EXPECT_EQ(bottom.color, 0x00000040u);
    // A station shows its flag centred above itself (the default label anchor: half the diagonal + 16).
    EXPECT_TRUE(flag->isVisible());
    EXPECT_EQ(flag->getPosition().X, 0.0f);
    // Strictly above the anchor of 41, not on it.
    EXPECT_GT(flag->getPosition().Y, 25.0f + 16.0f);

    // A ship shows no flag while it has no shown name label.
    QuietShip ship;
    ship.m_id = 32;
    ship.m_flagKind = Husk::kPredefinedFlag;
    ship.m_flagIndex = 3;
    AddTexture("Textures/Flags/ImageFlags/3.png");
    ship.m_sceneObjectId = static_cast<int32_t>(
        CreateObjectSceneGraph(device.scene(), device.scene()->getRootSceneNode(), kGraphTypeObject, kVisageGraphFlags));
    FlagImage shipImage;
    ASSERT_TRUE(shipImage.UpdateForObject(&ship));
    ASSERT_NE(shipImage.FlagBillboard(), nullptr);
    // An image flag brings its own background, so it gets no backing.
    EXPECT_EQ(shipImage.BackingBillboard(), nullptr);
    // The billboard is made even so and merely hidden.
    EXPECT_FALSE(shipImage.FlagBillboard()->isVisible());

    // The images let go first, while the nodes that their billboards hang under still exist. The
    // graphs follow, and the deleted nodes are drained last.
    image.Release();
    shipImage.Release();
    ReleaseObjectSceneGraph(static_cast<uint32_t>(station.m_sceneObjectId));
    ReleaseObjectSceneGraph(static_cast<uint32_t>(ship.m_sceneObjectId));
    DrainDeletedNodes();
}

} // namespace
