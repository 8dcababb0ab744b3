// The login screen's server status: the document's parse (kinds checked, bad numbers and members), the
// icon and texts, what is emitted, and the requests against the loopback HTTP responder.
#include "logic/login/server_status.h"

#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{

// A fixed present, so that every age below is an exact number of seconds and no test depends on
// the real clock.
constexpr int64_t kNow = 1700000000;

// The entries go in as raw JSON, separated by commas if there are several. The "other" member
// beside them makes the parser pick server_status by its name.
std::string Document(const std::string& entries)
{
    return R"({"other": 1, "server_status": {)" + entries + "}}";
}

// The start time is a JSON number and the last update a decimal text, so one entry covers both
// accepted forms. The "extra" array is a member the parser has no use for and must pass over.
const std::string kLive = R"("live": {"address": "game.example:3030", "up": true, "start_time": 1699990000,
    "start_time_interval_string": "3 hours", "shutdown_time": 0, "last_status_update": "1699999990",
    "shutdown_time_interval_string": "", "shutdown_message": "", "extra": [1, 2]})";

TEST(ServerStatusParse, TheEntryOfTheAddressIsReadWhole)
{
    // Host and port are joined as "game.example:3030" to match the entry's address; the entry's
    // key, "live", becomes the name.
    const ServerStatus status = ParseServerStatus(Document(kLive), "game.example", 3030);
    EXPECT_TRUE(status.valid);
    EXPECT_TRUE(status.up);
    EXPECT_EQ(status.name, "live");
    EXPECT_EQ(status.address, "game.example:3030");
    EXPECT_EQ(status.startTime, 1699990000);
    EXPECT_EQ(status.startInterval, "3 hours");
    EXPECT_EQ(status.shutdownTime, 0);
    EXPECT_EQ(status.lastStatusUpdate, 1699999990);
    EXPECT_EQ(status.shutdownInterval, "");
}

TEST(ServerStatusParse, OnlyTheEntryOfThisHostAndPortCounts)
{
    const std::string test = R"("test": {"address": "game.example:3031", "up": false})";
    // A member that is not an object is passed over; the search goes on after it.
    const std::string body = Document(R"("broken": "text", "list": [1], )" + test + ", " + kLive);
    EXPECT_EQ(ParseServerStatus(body, "game.example", 3031).name, "test");
    EXPECT_EQ(ParseServerStatus(body, "game.example", 3030).name, "live");
    const ServerStatus none = ParseServerStatus(body, "game.example", 3032);
    EXPECT_FALSE(none.valid);
    EXPECT_EQ(none.name, "");
    // Without a matching entry the times stay at -1, the same value that an unreadable time gets,
    // while 0 is a real value.
    EXPECT_EQ(none.startTime, -1);
}

TEST(ServerStatusParse, TimesAreIntegersOrDecimalTextsWithin64BitsElseMinusOne)
{
    struct Case
    {
        const char* json;
        int64_t expected;
    };
    // Quoted cases are JSON texts, bare ones JSON numbers. A text must be a whole decimal number:
    // a fraction, a trailing letter, a leading blank or a plus sign spoils it. Both ends of the
    // 64-bit range pass, while 18446744073709551615 fits only an unsigned 64-bit integer and gives
    // -1.
    for (const Case& c : {Case{"42", 42}, Case{R"("12345")", 12345}, Case{R"("-5")", -5},
                          Case{"-9223372036854775808", INT64_MIN}, Case{R"("9223372036854775807")", INT64_MAX},
                          Case{R"("1.5")", -1}, Case{"1.5", -1}, Case{R"("12a")", -1}, Case{R"("")", -1},
                          Case{R"(" 7")", -1}, Case{R"("+7")", -1}, Case{R"("99999999999999999999")", -1},
                          Case{"18446744073709551615", -1}, Case{"true", -1}, Case{"null", -1},
                          Case{"{}", -1}})
    {
        const std::string body = Document(std::string(R"("live": {"address": "h:1", "up": true, "start_time": )") +
                                          c.json + "}");
        EXPECT_EQ(ParseServerStatus(body, "h", 1).startTime, c.expected) << c.json;
    }
}

TEST(ServerStatusParse, WrongKindsGiveAnUnknownStatus)
{
    struct Case
    {
        // Whether the address matched an entry. Such an entry gives its name even if its "up" flag
        // is missing or is not a boolean, and the status is then still not valid.
        std::string body;
        bool found;
    };
    // Brackets nested 100000 deep would exhaust the stack of a parser that recurses without a
    // limit; the parse must come back with an unknown status instead.
    const std::string deep(100000, '[');
    for (const Case& c : {Case{"", false}, Case{"not json", false}, Case{"[]", false}, Case{R"({"x": 1})", false},
                          Case{R"({"server_status": []})", false}, Case{R"({"server_status": "live"})", false},
                          Case{Document(R"("live": {"address": 5, "up": true})"), false},
                          Case{Document(R"("live": {"address": "h:1", "up": "true"})"), true},
                          Case{Document(R"("live": {"address": "h:1"})"), true}, Case{deep, false}})
    {
        const ServerStatus status = ParseServerStatus(c.body, "h", 1);
        // Only the first 80 characters are printed, or a failure of the deep case would fill the
        // log with brackets.
        EXPECT_FALSE(status.valid) << c.body.substr(0, 80);
        EXPECT_EQ(status.name == "live", c.found) << c.body.substr(0, 80);
    }
}

ServerStatus Status(const char* name, bool up, int64_t shutdownTime = -1)
{
    ServerStatus status;
    status.name = name;
    status.valid = true;
    status.up = up;
    status.shutdownTime = shutdownTime;
    return status;
}

TEST(ServerStatusText, IconsAndTextsFollowTheStatus)
{
    struct Case
    {
        ServerStatus status;
        const char* colour;
        std::string text;
    };
    // A shutdown time of 0 means that none is planned, so the icon is green and the uptime is
    // shown.
    ServerStatus uptime = Status("live", true, 0);
    uptime.startInterval = "3 hours";
    ServerStatus scheduled = uptime;
    // Any planned time turns the icon yellow. With no interval text to quote, the line only says
    // that a shutdown is scheduled, and it takes the place of the uptime.
    scheduled.shutdownTime = 1;
    // The empty name gives "Server Online" without the "Live" in front. The interval now fills the
    // shutdown line and the message adds the reason.
    ServerStatus shuttingDown = Status("", true, 5);
    shuttingDown.shutdownInterval = "10 minutes";
    shuttingDown.shutdownMessage = "patch";
    ServerStatus offline = Status("live", false);
    // 130 seconds are shown as whole minutes: 130 / 60 = 2.
    offline.lastStatusUpdate = kNow - 130;
    ServerStatus longOffline = Status("test", false);
    // After twenty minutes the text no longer says how long the server has been offline.
    longOffline.lastStatusUpdate = kNow - 20 * 60;
    ServerStatus justOffline = Status("test", false);
    justOffline.lastStatusUpdate = kNow - 45;
    ServerStatus future = Status("test", false);
    // An update stamped 45 seconds ahead of the present gives a negative age, which must not be
    // printed.
    future.lastStatusUpdate = kNow + 45;
    ServerStatus farPast = Status("test", false);
    // Subtracting INT64_MIN from the present overflows a signed 64-bit integer, so the age needs a
    // range check before the subtraction; the plain text is expected.
    farPast.lastStatusUpdate = INT64_MIN;
    // A shutdown message on a server that is down selects the maintenance text. Its age comes from
    // the interval text, so the 45 seconds since the last update do not appear.
    ServerStatus maintenance = Status("live", false);
    maintenance.shutdownMessage = "new engines";
    maintenance.shutdownInterval = "5 minutes";
    maintenance.lastStatusUpdate = kNow - 45;
    // A status left as constructed is not valid, and that outranks its name and its "up" flag.
    ServerStatus unknown;
    unknown.name = "live";

    for (const Case& c : {
             Case{uptime, "green", "Live Server Online\r\nUptime: 3 hours"},
             Case{scheduled, "yellow", "Live Server Online\r\nServer shutdown scheduled"},
             Case{shuttingDown, "yellow", "Server Online\r\nServer shutting down in 10 minutes\r\nReason: patch"},
             Case{offline, "red",
                  "Server Offline\r\nOffline for 2 minutes\r\nServer usually restarts within 10 minutes."},
             Case{longOffline, "red", "Server Offline"},
             Case{justOffline, "red", "Server Offline\r\nOffline for 45 seconds"},
             Case{future, "red", "Server Offline"},
             Case{farPast, "red", "Server Offline"},
             Case{maintenance, "red",
                  "Server shut down for maintenance\r\nShutdown 5 minutes ago\r\nShutdown message: new engines"},
             Case{unknown, "grey", "Server status unknown"},
         })
    {
        EXPECT_EQ(ServerStatusIcon(c.status), std::string("UI/Images/Dialogs/bot_status_") + c.colour + ".png");
        EXPECT_EQ(ServerStatusText(c.status, kNow), c.text);
    }
}

// All four signals write into one list, so a test sees the order across them and not just the last
// value of each. The has_slots base disconnects the recorder when it is destroyed.
struct Recorder : sigslot::has_slots<>
{
    void Icon(const irr::core::stringw& text) { events.push_back(L"icon " + std::wstring(text.c_str())); }
    void Text(const irr::core::stringw& text) { events.push_back(L"text " + std::wstring(text.c_str())); }
    void Short(bool shown) { events.push_back(shown ? L"short" : L"no short"); }
    void Long(bool shown) { events.push_back(shown ? L"long" : L"no long"); }
    std::vector<std::wstring> events;
};

TEST(ServerStatusShow, TheIconTheFieldAndTheWidenedTextAreEmitted)
{
    bound::TextValue icon;
    bound::TextValue text;
    bound::FlagValue shortVisible;
    bound::FlagValue longVisible;
    Recorder recorder;
    icon.connect(&recorder, &Recorder::Icon);
    text.connect(&recorder, &Recorder::Text);
    shortVisible.connect(&recorder, &Recorder::Short);
    longVisible.connect(&recorder, &Recorder::Long);
    const ServerStatusOutputs outputs{&icon, &text, &shortVisible, &longVisible};

    ServerStatus offline = Status("live", false);
    offline.lastStatusUpdate = kNow - 130;
    ShowServerStatus(offline, kNow, outputs);
    EXPECT_EQ(recorder.events,
              (std::vector<std::wstring>{
                  L"icon UI/Images/Dialogs/bot_status_red.png", L"no short", L"long",
                  L"text Server Offline\r\nOffline for 2 minutes\r\nServer usually restarts within 10 minutes."}));

    // 60 characters still fit the short field; the server's bytes are widened one by one, never formats.
    recorder.events.clear();
    // The fixed part takes 39 characters: "Server Online" 13, the line break 2, "Server shutting
    // down in " 24. An interval of 21 characters therefore makes exactly 60, the longest text for
    // the short field.
    ServerStatus sixty = Status("", true, 1);
    sixty.shutdownInterval = std::string(60 - 39, 'x');
    // A lone 0xE9 is not valid UTF-8, and it is negative where char is signed. It must come out as
    // U+00E9, neither dropped nor sign-extended.
    sixty.shutdownInterval[0] = '\xE9';
    sixty.shutdownInterval[1] = '%';
    ASSERT_EQ(ServerStatusText(sixty, kNow).size(), 60u);
    ShowServerStatus(sixty, kNow, outputs);
    // The second call emits all four values again, in the same order: icon, short flag, long flag,
    // text.
    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(recorder.events[1], L"short");
    EXPECT_EQ(recorder.events[2], L"no long");
    EXPECT_NE(recorder.events[3].find(L"in \u00E9%x"), std::wstring::npos);

    // Outputs left empty are skipped.
    ShowServerStatus(sixty, kNow, {});
}

TEST(ServerStatusPort, LeadingDigitsWithoutOverflow)
{
    EXPECT_EQ(PortFromText("3030"), 3030);
    EXPECT_EQ(PortFromText("3030x1"), 3030);
    EXPECT_EQ(PortFromText("x"), 0);
    EXPECT_EQ(PortFromText(""), 0);
    EXPECT_EQ(PortFromText("-5"), 0);
    // Twenty nines exceed 32 bits, so the result stops at INT32_MAX instead of wrapping round.
    EXPECT_EQ(PortFromText("99999999999999999999"), INT32_MAX);
}

// Takes the request's result, waiting at most five seconds for it.
bool WaitForResult(ServerStatusRequests& requests)
{
    // 500 rounds of 10 milliseconds make the five seconds.
    for (int i = 0; i < 500; ++i)
    {
        // A true answer also takes the result, so this may succeed only once for each request.
        if (requests.TakeFinished())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ServerStatusRequestsTest, TheDocumentIsFetchedOnAWorkerAndTakenWhenReady)
{
    const std::string body = Document(kLive);
    LoopbackHttpServer server({{kServerStatusPath, CannedResponse::Page(body)},
                               {"/moved", CannedResponse::Redirect(kServerStatusPath)}});
    for (const char* path : {kServerStatusPath, "/moved"})
    {
        ServerStatusRequests requests(server.Url(path));
        // A new object starts out dirty, so the first Update starts a fetch without anyone asking.
        // It clears the mark and returns false, as there is no result to take yet.
        EXPECT_TRUE(requests.Dirty());
        EXPECT_FALSE(requests.Update("game.example", 3030));
        EXPECT_FALSE(requests.Dirty());
        // Busy lasts until the result is taken, not just until the worker is done, so this holds
        // however fast the transfer is.
        EXPECT_TRUE(requests.Busy());
        ASSERT_TRUE(WaitForResult(requests)) << path;
        EXPECT_FALSE(requests.Busy());
        EXPECT_TRUE(requests.Current().valid) << path;
        EXPECT_EQ(requests.Current().name, "live");
    }
    EXPECT_EQ(ServerStatusUrl("web.example"), "http://web.example/webapi/v1/server_status/");
}

TEST(ServerStatusRequestsTest, ANewRequestWaitsUntilTheLastResultWasTaken)
{
    LoopbackHttpServer server({{kServerStatusPath, CannedResponse::Page(Document(kLive))}});
    ServerStatusRequests requests(server.Url(kServerStatusPath));
    // The document has no entry for port 3031, so a valid status could only come from the request
    // for 3030. This tells the two requests apart.
    requests.StartServerStatusFetch("game.example", 3031);
    requests.MarkDirty();
    // Busy: nothing starts until the result of port 3031 is taken.
    requests.StartServerStatusFetch("game.example", 3030);
    ASSERT_TRUE(WaitForResult(requests));
    EXPECT_FALSE(requests.Current().valid);
    // The start that was turned down left the mark in place, so the next Update makes up for it.
    EXPECT_TRUE(requests.Dirty());
    requests.Update("game.example", 3030);
    ASSERT_TRUE(WaitForResult(requests));
    EXPECT_TRUE(requests.Current().valid);
}

TEST(ServerStatusRequestsTest, FailedTransfersGiveAnUnknownStatus)
{
    const std::string body = Document(kLive);
    // Each path fails in its own way. The 404 carries a body that would parse, so the status code
    // alone must refuse it. The large page is valid JSON followed by blanks and is refused for its
    // size. The loop redirects to itself, so the redirects need a limit for a result to arrive in
    // time.
    LoopbackHttpServer server({{"/missing", CannedResponse::Error(404, body)},
                               {"/file", CannedResponse::Redirect("file:///etc/passwd")},
                               {"/large", CannedResponse::Page(body + std::string(kMaxServerStatusBody, ' '))},
                               {"/loop", CannedResponse::Redirect("/loop")}});
    for (const char* path : {"/missing", "/file", "/large", "/loop"})
    {
        ServerStatusRequests requests(server.Url(path));
        requests.StartServerStatusFetch("game.example", 3030);
        ASSERT_TRUE(WaitForResult(requests)) << path;
        EXPECT_FALSE(requests.Current().valid) << path;
        EXPECT_EQ(ServerStatusText(requests.Current(), kNow), "Server status unknown");
    }
}

TEST(ServerStatusRequestsTest, DestructionCancelsARequestThatHangs)
{
    LoopbackHttpServer server({{"/hang", CannedResponse::Hanging()}});
    const auto start = std::chrono::steady_clock::now();
    {
        ServerStatusRequests requests(server.Url("/hang"));
        requests.StartServerStatusFetch("game.example", 3030);
        // Waits until the server holds the request, so that the destructor meets a transfer under
        // way and not one that has yet to start.
        server.WaitForHangingRequests(1);
        EXPECT_FALSE(requests.TakeFinished());
    }
    // The inner scope has ended, so this time includes the destructor. Waiting for the hanging
    // answer would exceed the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
