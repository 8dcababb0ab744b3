// The exchange as scrambled HTTP form requests: the scrambling, the form, and the link on a fake transfer.
#include "communication.h"
#include "handshake.h"
#include "http_link.h"
#include "patcher_fixture.h"
#include "support/thrown_text.h"

#include <gtest/gtest.h>

using namespace refitter;

TEST(HttpLink, ScrambleRoundTripsAndKeepsItsShape)
{
    const std::string texts[] = {"", "validate", "~", "a~b~~", "12~3", std::string(300, 'z') + "+&=%", "\x01\xff"};
    for (const std::string& text : texts)
        for (int32_t number : {1, 123457, -5, 0})
        {
            const std::string scrambled = scramble(text, number);
            EXPECT_EQ(unscramble(scrambled, number), text);
            // Same length as the frame; what is not a digit or letter stays where it was.
            const std::string frame = std::to_string(text.size()) + "~" + text + "~";
            ASSERT_EQ(scrambled.size(), frame.size());
            for (size_t i = 0; i < frame.size(); ++i)
            {
                if (!std::isalnum(static_cast<unsigned char>(frame[i])))
                {
                    EXPECT_EQ(scrambled[i], frame[i]);
                }
            }
        }
    EXPECT_NE(scramble("validate", 1), scramble("validate", 123457));
    // ">", "*" and "<" pass unchanged and do not move the counter.
    const std::string plus = scramble(encodePlus("a+b"), 7);
    EXPECT_EQ(plus.substr(3, 3), ">*<");
    EXPECT_EQ(scramble("ab", 7).substr(2, 1), plus.substr(2, 1));
    EXPECT_EQ(scramble("ab", 7)[3], plus[6]);
}

TEST(HttpLink, UnscrambleReadsTheFrameAndRejectsBadOnes)
{
    struct Case
    {
        std::string frame; // before the substitution
        std::string result;
    };
    const Case cases[] = {
        {"0~~", ""},
        {"3~a~b~", "a~b"}, // a delimiter before the declared length is part of the body
        {"2~ab", "ab"},    // the text may end right after the body
        {"2~ab~tail", "ab"},
        {"12345678901~x", "error decrypting the message. code 261"},
        {"x~abc~", "error decrypting the message. code 281"},
        {"0~abc~", "error decrypting the message. code 281"},
        {"5~abc~", "error decrypting the message. code 294"},
        {"7", "error decrypting the message. code 294"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        std::string result;
        try
        {
            result = unscramble(substituteCharacters(c.frame, 9, false), 9);
        }
        catch (const std::string& error)
        {
            result = error;
        }
        EXPECT_EQ(result, c.result);
    }
}

TEST(HttpLink, TheFormCarriesScrambledFieldsPercentEncoded)
{
    EXPECT_EQ(FormEncode("a~Z9-._&=% +"), "a~Z9-._%26%3D%25%20%2B");
    // No parameter: the task alone.
    EXPECT_EQ(TaskForm("validate", "", 1), FormEncode(scramble("task", 1)) + "=" + FormEncode(scramble("validate", 1)));
    const std::string form = TaskForm("md5list", "a&b=c+d", 5);
    EXPECT_EQ(form, FormEncode(scramble("task", 5)) + "=" + FormEncode(scramble("md5list", 5)) + "&" +
                        FormEncode(scramble("param", 5)) + "=" + FormEncode(scramble("a&b=c>*<d", 5)));
    EXPECT_EQ(std::count(form.begin(), form.end(), '&'), 1);
}

namespace
{

// Answers each request with the next scripted reply and keeps what was posted.
class ScriptedTransfer : public Transfer
{
public:
    bool perform(const std::string&, int64_t, const TransferCallbacks&, std::string&) override { return false; }
    int request(const std::string& url, const std::string& body, const TransferCallbacks& callbacks,
                long silence) override
    {
        posted.push_back({url, body});
        silences.push_back(silence);
        if (replies.empty())
            return 7; // could not connect
        const std::string reply = replies.front();
        replies.erase(replies.begin());
        return callbacks.write(reply.data(), reply.size()) ? 0 : 23;
    }
    static inline std::vector<std::pair<std::string, std::string>> posted;
    static inline std::vector<long> silences;
    static inline std::vector<std::string> replies;
};

struct HttpLinkFixture : ::testing::Test
{
    HttpLinkFixture()
    {
        ScriptedTransfer::posted.clear();
        ScriptedTransfer::silences.clear();
        ScriptedTransfer::replies.clear();
        settings.createTransfer = [] { return std::make_unique<ScriptedTransfer>(); };
        settings.maxReplyBytes = 1000;
    }
    LinkSettings settings;
    PatcherOutput output;
};

using HttpLinkSession = HttpLinkFixture;

} // namespace

TEST_F(HttpLinkSession, HandshakeKeysEachStepAndAFailedUnscrambleFallsBackToKeyOne)
{
    LibCurlCommunication link(settings);
    link.setOutput(&output);
    link.setAddress("http://patch/patch");
    link.init();
    const int32_t number = 123457;
    ScriptedTransfer::replies = {scramble("REFITTER-READY", 1), scramble(std::to_string(number), 1),
                                 scramble("REFITTER-ACCEPTED", number),
                                 // Scrambled with key 1 while the link holds the server's number.
                                 scramble("http://files/`", 1)};
    EXPECT_TRUE(link.connect());
    EXPECT_EQ(link.serverNumber(), number);
    EXPECT_EQ(ScriptedTransfer::posted[2].second, TaskForm("authenticate", std::to_string(HandshakeAnswer(number)), number));
    link.sendTask("md5list", "x");
    EXPECT_EQ(link.replyText(), "http://files/`");
    EXPECT_EQ(link.serverNumber(), 1);
    EXPECT_EQ(ScriptedTransfer::posted[3].first, "http://patch/patch");
    EXPECT_EQ(ScriptedTransfer::silences[0], 60);
}

TEST_F(HttpLinkSession, FailuresAreThrownTexts)
{
    LibCurlCommunication link(settings);
    link.setOutput(&output);
    link.init();
    struct Case
    {
        std::string reply;
        std::string error;
    };
    const Case cases[] = {
        {"", "ERROR Curl:7"}, // no reply scripted: the request failed
        {std::string(1001, 'x'), "ERROR Curl:23"},
        {"garbage", "error decrypting the message. code 281"},
    };
    for (const Case& c : cases)
    {
        ScriptedTransfer::replies.clear();
        if (!c.reply.empty())
            ScriptedTransfer::replies.push_back(c.reply);
        EXPECT_EQ(ThrownText([&] { link.sendTask("validate", ""); }), c.error);
    }
    // A server number of 0, or a text that is not a number, refuses the updater.
    ScriptedTransfer::replies = {scramble("REFITTER-READY", 1), scramble("12x", 1)};
    EXPECT_THROW(link.connect(), ConnectionFailure);
    EXPECT_EQ(DrainLines(output).back(), "Error: \"Connection failed\".");
}
