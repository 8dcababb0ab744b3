// The news viewer in the client's own main loop, in its OpenGL window under the test display: the client
// starts on a copy of the data folder whose dialog list holds a news dialog, with the "webserver" setting on
// the loopback web host of tests/server/news_server.py, which reports every request it gets. The web link
// opens through a recording launcher.
#include "app/client_main.h"
#include "app/main_loop.h"
#include "app/manager_table.h"
#include "app/set_up_game.h"
#include "app/start_game_controller.h"
#include "gui/toolkit/qvgui_factory.h"
#include "gui/widgets/panes/qvgui_news_viewer.h"
#include "gui/widgets/pictures/qvgui_hyperlink.h"
#include "gui/widgets/qvgui_button.h"
#include "logic/login/server_status.h"
#include "gui/widgets/qvgui_static_text.h"
#include "net/http/http_downloader.h"

#include "app/client_start_up_fixture.h"
#include "support/platform_doubles.h"
#include "support/test_server_process.h"

#include <irrlicht.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

constexpr const char* kNewsLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<irr_gui>
  <element type="newsviewer">
    <attributes>
      <string name="IdName" value="newsTestViewer"/>
      <bool name="Visible" value="true"/>
      <bool name="Enabled" value="true"/>
      <rect name="Rect" value="20, 20, 420, 320"/>
    </attributes>
  </element>
</irr_gui>
)";

// The viewers' wall clock while a test holds it: seconds the test sets.
std::int64_t gNewsSeconds = 0;
struct HeldNewsClock
{
    explicit HeldNewsClock(std::int64_t start)
    {
        gNewsSeconds = start;
        qvgui::SetNewsViewerWallClock([] { return gNewsSeconds; });
    }
    ~HeldNewsClock() { qvgui::SetNewsViewerWallClock(nullptr); }
    HeldNewsClock(const HeldNewsClock&) = delete;
    HeldNewsClock& operator=(const HeldNewsClock&) = delete;
};

class NewsViewerInTheClient : public ClientStartUp
{
protected:
    NewsViewerInTheClient() : launcher_(recordingLauncher_) {}

    // The web host playing the scenario; the client with "webserver" on it and the news dialog opened.
    void Start(const std::string& scenario)
    {
        namespace fs = std::filesystem;
        server_ = std::make_unique<TestServerProcess>(scenario);
        ASSERT_GT(server_->Port(), 0) << "the news server did not start";
        base_ = "http://127.0.0.1:" + std::to_string(server_->Port());

        const std::string data = home_.File("data");
        fs::copy(QV_DATA_DIR, data, fs::copy_options::recursive);
        WriteFile(data + "/UI/XML/news_test.xml", kNewsLayout);
        WriteFile(data + "/UI/XML/root.xml",
                  R"(<?xml version="1.0" encoding="utf-8"?><root><dialog xml="UI/XML/news_test.xml"/></root>)");
        fs::create_directories(home_.File("settings/quorvane/config"));
        WriteFile(SettingsFile(), R"(<?xml version="1.0"?><config show_startup_options="0" webserver="127.0.0.1:)" +
                                      std::to_string(server_->Port()) + R"("/>)");

        StartOptions options;
        options.commandLine.dataFolder = data;
        ASSERT_EQ(StartGameController(options), "");
        ASSERT_EQ(SetUpGame(), "");
        qvgui::QVGUIFactory& dialogs = *GetClientParts().dialogFactory;
        ASSERT_EQ(dialogs.findDialog(L"newsTestViewer"), nullptr) << "the dialog waits until it is opened";
        dialogs.CreateGuiDialog(L"newsTestViewer");
        viewer_ = dynamic_cast<qvgui::QVGUINewsViewer*>(dialogs.findDialog(L"newsTestViewer"));
        ASSERT_NE(viewer_, nullptr);
    }

    // One turn of the client's main loop, then the lines the server printed meanwhile.
    void Turn()
    {
        RunMainLoopTurn(MainLoopStages());
        while (std::optional<std::string> line = server_->ReadLineWithin(milliseconds(0)))
        {
            if (line->empty())
                break;
            // The login screen asks the same web host for the server status: not the news viewer's doing.
            if (line->find(kServerStatusPath) == std::string::npos)
                serverLines_.push_back(*line);
        }
    }

    // Turns until the condition holds; false when it did not within the limit.
    bool TurnUntil(const std::function<bool()>& condition, seconds limit = seconds(30))
    {
        const auto deadline = steady_clock::now() + limit;
        while (!condition())
        {
            if (steady_clock::now() > deadline)
                return false;
            Turn();
        }
        return true;
    }

    bool ServerSaid(const std::string& line) const
    {
        return std::find(serverLines_.begin(), serverLines_.end(), line) != serverLines_.end();
    }

    // Turns for a while: what must not happen has had its chances.
    void TurnFor(milliseconds span)
    {
        const auto end = steady_clock::now() + span;
        while (steady_clock::now() < end)
            Turn();
    }

    std::wstring Title() const { return viewer_->getTitleLabel()->getText(); }

    // A left click at the element's centre, as the window's input hands it to the client.
    static void Click(irr::gui::IGUIElement* element)
    {
        const irr::core::vector2di centre = element->getAbsolutePosition().getCenter();
        for (const irr::EMOUSE_INPUT_EVENT kind :
             {irr::EMIE_MOUSE_MOVED, irr::EMIE_LMOUSE_PRESSED_DOWN, irr::EMIE_LMOUSE_LEFT_UP})
        {
            irr::SEvent event{};
            event.EventType = irr::EET_MOUSE_INPUT_EVENT;
            event.MouseInput.Event = kind;
            event.MouseInput.X = centre.X;
            event.MouseInput.Y = centre.Y;
            event.MouseInput.ButtonStates = kind == irr::EMIE_LMOUSE_PRESSED_DOWN ? irr::EMBSM_LEFT : 0;
            GetIrrlichtDevice()->postEventFromUser(event);
        }
    }

    RecordingLauncher recordingLauncher_;
    ScopedActiveLauncher launcher_;
    std::unique_ptr<TestServerProcess> server_;
    std::string base_;
    std::vector<std::string> serverLines_;
    qvgui::QVGUINewsViewer* viewer_ = nullptr;
};

TEST_F(NewsViewerInTheClient, ShowsTheItemsWithTheirThumbnailsPagesAndOpensTheLink)
{
    Start("items");
    Turn();
    EXPECT_EQ(Title(), L"Loading news...") << "the first frame asks for the page";
    ASSERT_TRUE(TurnUntil([&] { return ServerSaid("GET /thumbs/2.png") && !viewer_->getItem(1).thumbnailWanted; }))
        << "the page and both thumbnails did not arrive";
    EXPECT_EQ(serverLines_,
              (std::vector<std::string>{"GET /client_data/news", "GET /thumbs/1.png", "GET /thumbs/2.png"}))
        << "the page once, then the thumbnails one by one in item order";
    Turn();
    ASSERT_EQ(viewer_->getItemCount(), 2u);
    EXPECT_EQ(Title(), L"New ships");
    ASSERT_NE(viewer_->getItem(0).thumbnail, nullptr);
    ASSERT_NE(viewer_->getItem(1).thumbnail, nullptr);
    EXPECT_EQ(viewer_->getItem(0).thumbnailSize, irr::core::dimension2du(278, 139));
    EXPECT_EQ(viewer_->getImageRect(), irr::core::recti(61, 12, 339, 151));
    EXPECT_FALSE(viewer_->getPreviousButton()->isEnabled());
    EXPECT_TRUE(viewer_->getNextButton()->isEnabled());

    Click(viewer_->getNextButton());
    Turn();
    EXPECT_EQ(viewer_->getCurrentIndex(), 1);
    EXPECT_EQ(Title(), L"Festival");
    EXPECT_EQ(viewer_->getItem(1).thumbnailSize, irr::core::dimension2du(278, 100));
    EXPECT_EQ(viewer_->getImageRect(), irr::core::recti(61, 12, 339, 112));
    EXPECT_FALSE(viewer_->getNextButton()->isEnabled());

    ASSERT_TRUE(viewer_->getWebLink()->isVisible());
    Click(viewer_->getWebLink());
    Turn();
    EXPECT_EQ(recordingLauncher_.opened, std::vector<std::string>{base_ + "/story/2"});

    Click(viewer_->getPreviousButton());
    Turn();
    EXPECT_EQ(Title(), L"New ships");
}

// Eleven fields do not make whole items: the page is refused and the viewer says there is no news; a
// received page is never asked for again, not even when a failed one would be (30 s of the viewer's clock).
TEST_F(NewsViewerInTheClient, AnElevenFieldPageShowsNoNews)
{
    constexpr std::int64_t kStart = 1000000;
    HeldNewsClock clock(kStart);
    Start("eleven");
    Turn();
    EXPECT_EQ(Title(), L"Loading news...");
    ASSERT_TRUE(TurnUntil([&] { return !viewer_->isNewsPending(); }));
    Turn();
    EXPECT_EQ(Title(), L"No news available.");
    EXPECT_EQ(viewer_->getItemCount(), 0u);
    EXPECT_FALSE(viewer_->getNextButton()->isVisible());
    // A transfer the viewer starts in a frame stays in the active set until the next frame's poll.
    for (const std::int64_t later : {30, 31, 600})
    {
        gNewsSeconds = kStart + later;
        for (int frame = 0; frame < 5; ++frame)
        {
            Turn();
            ASSERT_EQ(httpdl::ActiveDownloadCount(), 0u) << "asked again " << later << " s later";
        }
    }
    EXPECT_EQ(serverLines_, std::vector<std::string>{"GET /client_data/news"});
}

// A failed page leaves the viewer loading and is not asked for again every frame: the next try comes 30
// seconds of the viewer's clock (held by the test) after the first, and then the page is shown.
TEST_F(NewsViewerInTheClient, AFailedPageKeepsLoadingAndIsAskedForAgainAfterThirtySeconds)
{
    constexpr std::int64_t kStart = 1000000;
    HeldNewsClock clock(kStart);
    Start("failing");
    ASSERT_TRUE(TurnUntil([&] { return ServerSaid("GET /client_data/news"); }));
    ASSERT_TRUE(TurnUntil([] { return httpdl::ActiveDownloadCount() == 0; })) << "the failed transfer has ended";
    // Frames at every whole second short of thirty. A second ask would show at the end of its frame as a
    // transfer still running, or, done that fast, as the page the next frame takes (the server answers it).
    int frames = 0;
    for (std::int64_t second = 0; second < 30; ++second)
    {
        gNewsSeconds = kStart + second;
        for (int frame = 0; frame < 3; ++frame, ++frames)
        {
            Turn();
            ASSERT_EQ(httpdl::ActiveDownloadCount(), 0u) << "asked again after " << second << " s";
            ASSERT_TRUE(viewer_->isNewsPending()) << "asked again after " << second << " s";
        }
    }
    EXPECT_GT(frames, 20) << "too few frames to tell";
    Turn();
    EXPECT_TRUE(viewer_->isNewsPending());
    EXPECT_EQ(serverLines_, std::vector<std::string>{"GET /client_data/news"});
    EXPECT_EQ(Title(), L"Loading news...");

    gNewsSeconds = kStart + 30;
    ASSERT_TRUE(TurnUntil([&] { return std::count(serverLines_.begin(), serverLines_.end(),
                                                   "GET /client_data/news") == 2; }))
        << "the failed page was not asked for again";
    ASSERT_TRUE(TurnUntil([&] { return viewer_->getItemCount() == 2; }));
    Turn();
    EXPECT_EQ(Title(), L"New ships");
}

// Closing the dialog while the page is still on its way does not wait for the transfer; the transfer is
// cancelled behind it (the web host sees the connection closed).
TEST_F(NewsViewerInTheClient, ClosingDuringASlowTransferDoesNotWait)
{
    Start("slow");
    ASSERT_TRUE(TurnUntil([&] { return ServerSaid("GET /client_data/news"); }));
    TurnFor(milliseconds(300));
    EXPECT_EQ(Title(), L"Loading news...");
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 1u);

    const auto before = steady_clock::now();
    GetClientParts().dialogFactory->DestroyGuiDialog(L"newsTestViewer");
    viewer_ = nullptr;
    Turn();
    EXPECT_LT(steady_clock::now() - before, seconds(2));
    EXPECT_EQ(GetClientParts().dialogFactory->findDialog(L"newsTestViewer"), nullptr);
    ASSERT_TRUE(TurnUntil([&] { return ServerSaid("dropped /client_data/news"); }))
        << "the held transfer was not cancelled";
    EXPECT_EQ(httpdl::ActiveDownloadCount(), 0u);
}

} // namespace
