/*
 * Drives the client side of the patch-server link over a real loopback socket. ScriptedPeer plays
 * the server on its own thread: it splits the byte stream at the end mark and hands the requests
 * to a script, for which Handshake gives the usual answers. LinkUnderTest joins such a peer to a
 * link and an output sink; the tests call connect before sendTask, then compare replies, recorded
 * requests, exceptions and logged lines. Request building, address splitting and the buffer rules
 * are checked without a socket.
 */
#include "handshake.h"
#include "patcher_fixture.h"
#include "support/thrown_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

using namespace refitter;

namespace
{

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The mark begins with a zero byte, so its length is passed; without it the string would end there
// and be empty.
const std::string kMark("\x00\xff\x00\xff\x00\xff\x00", 7);

// A reply as the patch server frames it.
std::string Framed(const std::string& payload)
{
    return payload + std::string(1, '\0') + kMark;
}

std::string Number(int32_t value)
{
    // Lowest byte first: 77 becomes 4D 00 00 00 and -5 becomes FB FF FF FF. The unsigned type
    // keeps the shifts free of sign extension.
    const uint32_t bits = static_cast<uint32_t>(value);
    return std::string{char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
}

// One connection on a loopback port: each request read to its end mark is handed to the script, which
// sends what it likes (in any pieces) and returns false to close the connection.
class ScriptedPeer
{
public:
    using Script = std::function<bool(int fd, const std::string& request)>;

    explicit ScriptedPeer(Script script)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed address asks for port 0, so the system picks a free one, and getsockname then
        // tells which.
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Listening starts before the thread does, so a client may connect as soon as the
        // constructor returns, even if accept has not been reached.
        listen(listener_, 1);
        thread_ = std::thread(
            [this, script]
            {
                const int fd = accept(listener_, nullptr, nullptr);
                std::string pending;
                char buffer[4096];
                for (bool open = true; open;)
                {
                    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                    if (got <= 0)
                        break;
                    pending.append(buffer, size_t(got));
                    // One recv may bring part of a request or several, so complete ones are taken
                    // out in a loop and the rest waits in pending for more bytes.
                    for (size_t end; open && (end = pending.find(kMark)) != std::string::npos;)
                    {
                        // Recorded before the script runs, so once a client has its reply the
                        // request is already in the list.
                        requests.push_back(pending.substr(0, end + kMark.size()));
                        pending.erase(0, end + kMark.size());
                        open = script(fd, requests.back());
                    }
                }
                shutdown(fd, SHUT_RDWR);
                close(fd);
            });
    }
    ~ScriptedPeer()
    {
        // On Linux this wakes a thread still waiting in accept. One that already serves a client
        // ends only when recv does or the script returns false. The descriptor is closed after the
        // join, so its number cannot be reused while the thread may still need it.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> requests;

    // With MSG_NOSIGNAL a write to a connection the client has closed returns an error; without it
    // SIGPIPE would end the test process.
    static void Send(int fd, const std::string& bytes) { send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Answers the handshake as a patch server does, then each md5list with the reply given.
ScriptedPeer::Script Handshake(std::string validation = kValidationWord, int32_t number = 77,
                               std::function<bool(int, const std::string&)> md5list = nullptr)
{
    // Captured by value, because the script runs on the peer's thread after this function has
    // returned.
    return [=](int fd, const std::string& request)
    {
        if (request[0] == 2)
            ScriptedPeer::Send(fd, Framed(validation));
        else if (request[0] == 1 && request.size() == 8)
            ScriptedPeer::Send(fd, Framed(Number(number)));
        else if (request[0] == 1)
        {
            // Nine bytes surround the answer: the type byte, a closing zero and the seven of the
            // mark. A request with the answer 123 has 12 bytes, so 3 are taken from offset 1.
            const std::string answer = request.substr(1, request.size() - 9);
            ScriptedPeer::Send(fd, Framed(answer == std::to_string(HandshakeAnswer(number)) ? kAcceptanceWord
                                                                                           : "refused"));
        }
        else if (md5list)
            return md5list(fd, request);
        return true;
    };
}

LinkSettings QuickSettings()
{
    // Short times keep the failure tests quick, but the silence limit must stay well above the 20
    // ms pause that HandshakeAndTask puts inside a reply.
    LinkSettings settings;
    settings.reconnectPause = std::chrono::milliseconds(1);
    settings.replySilenceLimit = std::chrono::milliseconds(300);
    return settings;
}

struct LinkUnderTest
{
    explicit LinkUnderTest(ScriptedPeer::Script script, LinkSettings settings = QuickSettings())
        : peer(std::move(script)), link(settings)
    {
        output.resetForRun();
        link.setOutput(&output);
        link.setAddress(peer.address());
        link.init();
    }
    // The member order matters. The peer is built first because the link needs its port, and
    // destroyed last because its destructor waits for a thread that may read until the client's
    // end closes.
    ScriptedPeer peer;
    PatcherOutput output;
    SockCommunication link;
};

} // namespace

TEST(PatchServerLink, DecodePlus)
{
    // Only the whole sequence >*< becomes a plus. In >>*< the first > starts no match and is kept,
    // but the second does, which gives >+.
    const std::pair<std::string, std::string> cases[] = {
        {"a>*<b", "a+b"}, {">*<", "+"}, {">>*<", ">+"},   {"a>*", "a>*"}, {">x<", ">x<"},
        {">*x", ">*x"},   {"", ""},     {">*<>*<", "++"}, {"x>", "x>"},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(decodePlus(text), decoded) << text;
}

TEST(PatchServerLink, RequestBytes)
{
    EXPECT_EQ(BuildRequest("validate", ""), Bytes(std::string("\x02", 1) + kMark));
    // The literal is split because \x01123 would be read as one long hex escape. A parameter is
    // followed by a zero byte; an empty one adds nothing between type and mark.
    EXPECT_EQ(BuildRequest("authenticate", "123"), Bytes(std::string("\x01" "123\0", 5) + kMark));
    EXPECT_EQ(BuildRequest("md5list", "x`"), Bytes(std::string("\x03x`\0", 4) + kMark));
    EXPECT_EQ(BuildRequest("other", ""), Bytes(std::string("\0", 1) + kMark));
}

TEST(PatchServerLink, AddressAndPort)
{
    // Without a colon the port is 30300. A dash ends the number, so 12-3 gives 12, but a letter
    // makes it 0. Larger values wrap at 16 bits: 70000 becomes 4464.
    const std::tuple<std::string, std::string, uint16_t> cases[] = {
        {"patch.example", "patch.example", 30300}, {"h:30030", "h", 30030}, {"h:3a", "h", 0},
        {"h:", "h", 0},   {"h:12-3", "h", 12},     {"h:70000", "h", uint16_t(70000)}, {":5", "", 5},
    };
    for (const auto& [address, host, port] : cases)
    {
        std::string gotHost;
        // No case expects 1, so a port of 0 has to come from SplitAddress itself.
        uint16_t gotPort = 1;
        SplitAddress(address, gotHost, gotPort);
        EXPECT_EQ(gotHost, host) << address;
        EXPECT_EQ(gotPort, port) << address;
    }
}

TEST(PatchServerLink, BufferRules)
{
    // A new InBuff counts as encrypted and refuses writes and searches until it is cleared.
    InBuff in;
    EXPECT_EQ(ThrownText([&] { in.put("x", 1); }), "trying to put data in an encrypted buffer");
    EXPECT_EQ(ThrownText([&] { in.findEndMark(); }), "trying to find delim in an encrypted buffer");
    in.clear();
    const std::string first = "ab" + kMark.substr(0, 3);
    in.put(first.data(), uint32_t(first.size()));
    in.setCursor(0);
    // The result is -2 while only three of the mark's seven bytes have arrived.
    EXPECT_EQ(in.findEndMark(), -2);
    // The cursor goes behind the five stored bytes so that the other four follow them.
    in.setCursor(in.length());
    in.put(kMark.data() + 3, 4);
    in.setCursor(0);
    EXPECT_EQ(in.findEndMark(), 2); // found once the second part arrived
    // The search has left the cursor at 0, so 61 62 00 FF is read, lowest byte first, as FF006261.
    EXPECT_EQ(in.readInt32(), int32_t(0xff0062 << 8 | 'a'));
    // Nine bytes are stored, and reading four from offset 6 would need ten.
    EXPECT_EQ(ThrownText([&] { in.setCursor(6); in.readInt32(); }), "Trying to read beyond the buffer size");
    // A restart inside a partial match: 00 00 FF ... is found at 1.
    Buff restart;
    const std::string bytes = std::string(1, '\0') + kMark;
    restart.put(bytes.data(), uint32_t(bytes.size()));
    restart.setCursor(0);
    // The second zero fails as the mark's second byte and must be tried again as its first.
    EXPECT_EQ(restart.findEndMark(), 1);
    // Growth keeps what was stored.
    Buff big;
    const std::string block(5000, 'q');
    big.put(block.data(), uint32_t(block.size()));
    big.put(block.data(), uint32_t(block.size()));
    EXPECT_EQ(big.length(), 10000u);
    EXPECT_EQ(big.data()[9999], 'q');
}

TEST(PatchServerLink, HandshakeAndTask)
{
    LinkUnderTest c(Handshake(kValidationWord, -5,
                          [](int fd, const std::string&)
                          {
                              // The reply's end mark split over two writes, with bytes after it.
                              const std::string reply = Framed("http://h/`http://h/a>*<b`") + "zz";
                              // The whole reply has 35 bytes: 25 of payload, a zero, the 7 of the
                              // mark and zz. This write stops after four bytes of the mark.
                              ScriptedPeer::Send(fd, reply.substr(0, 30));
                              std::this_thread::sleep_for(std::chrono::milliseconds(20));
                              ScriptedPeer::Send(fd, reply.substr(30));
                              return true;
                          }));
    EXPECT_TRUE(c.link.connect());
    EXPECT_TRUE(c.link.isAuthenticated());
    EXPECT_EQ(c.link.serverNumber(), -5);
    // Of the 35 bytes 27 are kept: the payload and two zeros, which are the separator and the
    // first byte of the mark. The encoded plus stays as it arrived.
    c.link.sendTask("md5list", "d./a`");
    // The reply is all that arrived less 8 bytes: bytes after the end mark stay in it.
    EXPECT_EQ(c.link.replyText(), "http://h/`http://h/a>*<b`" + std::string(2, '\0'));
    EXPECT_EQ(c.peer.requests[0], std::string("\x02", 1) + kMark);
    EXPECT_EQ(c.peer.requests[1], std::string("\x01", 1) + kMark);
    EXPECT_EQ(c.peer.requests[2], "\x01" + std::to_string(HandshakeAnswer(-5)) + std::string(1, '\0') + kMark);
    EXPECT_EQ(c.peer.requests[3], "\x03" "d./a`" + std::string(1, '\0') + kMark);
    EXPECT_EQ(DrainLines(c.output), std::vector<std::string>{"Authenticating."});
}

TEST(PatchServerLink, RefusedHandshakes)
{
    struct Case
    {
        ScriptedPeer::Script script;
        std::string error;
    };
    const std::vector<Case> cases = {
        // A reply of the end mark and the byte before it is empty: not the validation word.
        {Handshake(""), "Error: \"Connection failed: Validation error\"."},
        {Handshake("WRONG"), "Error: \"Connection failed: Validation error\"."},
        {Handshake(kValidationWord, 0), "Error: \"Connection failed\"."},
        {[](int fd, const std::string& request)
         {
             // This peer passes validation and sends a number, then turns down any answer, so the
             // failure falls in the last step.
             if (request[0] == 2)
                 ScriptedPeer::Send(fd, Framed(kValidationWord));
             else if (request.size() == 8)
                 ScriptedPeer::Send(fd, Framed(Number(9)));
             else
                 ScriptedPeer::Send(fd, Framed("no"));
             return true;
         },
         "Error: \"Connection failed: Authentification error\"."},
    };
    for (const Case& each : cases)
    {
        LinkUnderTest c(each.script);
        EXPECT_THROW(c.link.connect(), ConnectionFailure);
        EXPECT_FALSE(c.link.isAuthenticated());
        const std::vector<std::string> lines = DrainLines(c.output);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), each.error);
    }
}

TEST(PatchServerLink, ReplyWaitsEnd)
{
    struct Case
    {
        std::function<bool(int, const std::string&)> md5list;
        std::string reason;
    };
    // A reply can fail to finish in three ways: the peer closes, falls silent after ten bytes
    // without a mark, or sends nothing. The last two run into the 300 ms silence limit.
    const std::vector<Case> cases = {
        {[](int, const std::string&) { return false; }, "Connection closed by the server"},
        {[](int fd, const std::string&)
         {
             ScriptedPeer::Send(fd, "http://h/`");
             return true;
         },
         "No reply from the server"},
        {[](int, const std::string&) { return true; }, "No reply from the server"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.reason);
        LinkUnderTest c(Handshake(kValidationWord, 1, each.md5list));
        ASSERT_TRUE(c.link.connect());
        // Removes the handshake's lines, so the comparison below sees only what sendTask logged.
        DrainLines(c.output);
        EXPECT_THROW(c.link.sendTask("md5list", "x"), ConnectionFailure);
        // The reason, with the address, in the log and as the error the window shows for the run.
        const std::string text = each.reason + " (" + c.peer.address() + ")";
        EXPECT_EQ(DrainLines(c.output), std::vector<std::string>{"Error: \"" + text + "\"."});
        EXPECT_EQ(c.output.progress().lastError, text);
    }
}

TEST(PatchServerLink, ReplyWaitHonoursCancelAndTheSizeBound)
{
    {
        // The peer never answers the list, so either the cancel or the silence limit could end the
        // wait; the exception type shows that it was the cancel.
        LinkUnderTest c(Handshake(kValidationWord, 1, [](int, const std::string&) { return true; }));
        ASSERT_TRUE(c.link.connect());
        c.output.requestCancel();
        EXPECT_THROW(c.link.sendTask("md5list", "x"), PatcherInterrupted);
    }
    LinkSettings settings = QuickSettings();
    settings.maxReplyBytes = 1000;
    LinkUnderTest c(Handshake(kValidationWord, 1,
                          [](int fd, const std::string&)
                          {
                              // Twice the bound of 1000 bytes, and still no end mark.
                              ScriptedPeer::Send(fd, std::string(2000, 'x'));
                              return true;
                          }),
                settings);
    ASSERT_TRUE(c.link.connect());
    EXPECT_THROW(c.link.sendTask("md5list", "x"), ConnectionFailure);
}

TEST(PatchServerLink, NoServerFailsAfterThreeTriesNamingTheReasonOnce)
{
    // Whether a name that cannot be resolved is "not known" or a failed lookup depends on the resolver
    // set-up; it is never a refused connection.
    const std::pair<std::string, std::string> cases[] = {
        {"127.0.0.1:1", "Error: \"Connection refused (127.0.0.1:1)\"."},
        {"nonexistent.invalid:30030", ""},
    };
    for (const auto& [address, line] : cases)
    {
        SCOPED_TRACE(address);
        SockCommunication link(QuickSettings());
        PatcherOutput output;
        link.setOutput(&output);
        link.setAddress(address);
        link.init();
        EXPECT_THROW(link.connect(), ConnectionFailure);
        const std::vector<std::string> lines = DrainLines(output);
        // A connect call that fails leaves a single line, however often it tried.
        ASSERT_EQ(lines.size(), 1u);
        if (!line.empty())
        {
            EXPECT_EQ(lines[0], line);
        }
        // The reason starts with a capital, holds no opening bracket and is followed by the
        // address in brackets.
        EXPECT_THAT(lines[0], ::testing::MatchesRegex("Error: \"[A-Z][^(]+ \\(" + address + "\\)\"\\."));
        EXPECT_EQ(lines[0].find("refused") != std::string::npos, address == "127.0.0.1:1");
    }
}
