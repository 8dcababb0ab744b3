/*
 * Records packets and camera states to a file, plays them back against a hand-set GameClock, and
 * checks the errors for damaged files and bad names. Playback times count from the start of the
 * session, not from the clock value at recording. The tests that start by name go through
 * process-wide recording and playback state and the working folder, so they must stop what they
 * start and restore the folder.
 */
#include "net/recorder.h"

#include "core/process_values.h"
#include "net/listener_registry.h"
#include "net/protocol.h"
#include "net/sc_message.h"

#include "support/log_capture.h"
#include "support/temp_folder.h"

#include "support/thrown_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Globals, because the lambda given to the camera hook captures nothing.
double cameraPitch = 0;
double cameraZoom = 0;
} // namespace

TEST(PacketRecorder, PlaysBackPacketsAndCameraStatesAtTheirTimes)
{
    TempFolder folder;
    const std::string path = folder.File("session.qvrec");
    GameClock = 1000;
    {
        PacketRecorder recorder(path);
        recorder.RecordPacket(2, std::vector<uint8_t>{1, 2});
        GameClock += 500;
        recorder.RecordCameraState(0.5, 900);
        recorder.RecordPacket(127, std::vector<uint8_t>{});
    }
    SetCameraStateHook(
        [](double pitch, double zoom)
        {
            cameraPitch = pitch;
            cameraZoom = zoom;
        });
    // The clock differs from the one at recording on purpose. The first packet has offset 0 and is
    // due at 50000; the camera state and the second packet have offset 500 and are due at 50500,
    // so 50499 still plays nothing new.
    GameClock = 50000;
    PacketPlayer player(path);
    std::vector<uint8_t> types;
    auto collect = [&](const Packet& packet) { types.push_back(packet.type); };
    player.PlayDue(collect);
    EXPECT_EQ(types, std::vector<uint8_t>{2});
    GameClock += 499;
    player.PlayDue(collect);
    EXPECT_EQ(types.size(), 1u);
    GameClock += 1;
    player.PlayDue(collect);
    EXPECT_EQ(types, (std::vector<uint8_t>{2, 127}));
    EXPECT_EQ(cameraPitch, 0.5);
    EXPECT_EQ(cameraZoom, 900);
    EXPECT_TRUE(player.Finished());
    SetCameraStateHook(nullptr);
}

TEST(PacketRecorder, FastForwardPlaysEverythingBeforeTheTarget)
{
    TempFolder folder;
    const std::string path = folder.File("ff.qvrec");
    GameClock = 0;
    {
        PacketRecorder recorder(path);
        for (int i = 0; i < 5; ++i)
        {
            recorder.RecordPacket(static_cast<uint8_t>(i), std::vector<uint8_t>{});
            GameClock += 10000;
        }
    }
    PacketPlayer player(path);
    int played = 0;
    player.SetFastForwardTarget(30000);
    player.PlayDue([&](const Packet&) { ++played; });
    // The packets lie at offsets 0, 10000, 20000, 30000 and 40000. The one exactly at the target
    // is played too, and only the last is left.
    EXPECT_EQ(played, 4);
}

TEST(RecordReader, DamagedFilesThrowTheirText)
{
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    const std::string header("QVRC\1\0\0\0", 8);
    // Builds a record head of 14 bytes: eight zeros, the kind, a byte of 5 and the length, lowest
    // byte first. The payload size is given separately from the stated length, so a case can
    // promise 10 bytes and deliver 9.
    auto record = [](uint8_t kind, uint32_t length, size_t present)
    {
        std::string bytes(8, '\0');
        bytes += static_cast<char>(kind);
        bytes += '\x05';
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(length >> shift);
        return bytes + std::string(present, 'x');
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // The stated length of 0xFFFFFFFF has to be refused for its size, with its own text, and not
    // reported as a cut record although no payload follows.
    const Case cases[] = {
        {"empty", "", "Not a record file"},
        {"wrong magic", "QVRX\1\0\0\0", "Not a record file"},
        {"other version", std::string("QVRC\2\0\0\0", 8), "Unsupported record file version"},
        {"cut head", header + std::string(5, '\0'), "Record file damaged: cut inside a record"},
        {"cut payload", header + record(0, 10, 9), "Record file damaged: cut inside a record"},
        {"unknown kind", header + record(7, 0, 0), "Record file damaged: unknown record kind"},
        {"huge length", header + record(0, 0xFFFFFFFF, 0), "Record file damaged: record too long"},
        {"odd camera state", header + record(1, 8, 8), "Record file damaged: bad camera state"},
    };
    for (const Case& c : cases)
    {
        std::istringstream in(c.bytes);
        // Construction and reading both run inside the lambda, so the text is caught whether the
        // header or a later record is at fault.
        EXPECT_EQ(ThrownText(
                      [&]
                      {
                          RecordReader reader(in);
                          Record next;
                          while (reader.Next(next))
                          {
                          }
                      }),
                  c.text)
            << c.name;
    }
}

namespace
{
// Stops the playback from inside the action of the first message it sees, as a return to the login
// screen or a disconnect does.
class StopsPlaybackOnFirstMessage : public MsgNotifyReq
{
public:
    StopsPlaybackOnFirstMessage() { Register(); }
    bool OnMessage(SCmessage&, BufIn&) override
    {
        if (++seen == 1)
            StopPlayback();
        return false;
    }
    int seen = 0;
};
} // namespace

TEST(PacketPlayer, StoppingThePlaybackFromAReplayedPacketEndsItThere)
{
    TempFolder folder;
    const auto previous = std::filesystem::current_path();
    // Recordings started by name live in the working folder, so the test moves into its temporary
    // one.
    std::filesystem::current_path(folder.File(""));
    GameClock = 1000;
    {
        PacketRecorder recorder("stop.qvrec");
        recorder.RecordPacket(125, std::vector<uint8_t>{});
        // Both packets carry the same time and are due in the same read. Only the stop inside the
        // first one's action can keep the second from being played.
        recorder.RecordPacket(125, std::vector<uint8_t>{});
    }
    StartPlayback("stop");
    StopsPlaybackOnFirstMessage listener;
    QuorvaneProtocol protocol;
    protocol.ReadIncomingData();
    EXPECT_EQ(listener.seen, 1) << "nothing is played after the stop";
    EXPECT_FALSE(IsPlaying());
    EXPECT_FALSE(AutoReconnectActive);
    std::filesystem::current_path(previous);
}

TEST(RecordFileName, OnlyPlainNamesInTheWorkingFolder)
{
    // The extension is added only when the name lacks it.
    EXPECT_EQ(RecordFileName("fight"), "fight.qvrec");
    EXPECT_EQ(RecordFileName("fight.qvrec"), "fight.qvrec");
    for (const char* bad : {"", ".", "..", "../fight", "/tmp/fight", "a\\b"})
        EXPECT_EQ(ThrownText([&] { RecordFileName(bad); }), "Invalid record name") << bad;
}

TEST(StartRecording, RefusesASecondStartAndAnExistingFile)
{
    TempFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.File(""));
    StartRecording("one");
    EXPECT_TRUE(IsRecording());
    EXPECT_EQ(ThrownText([] { StartRecording("two"); }), "Already Recording");
    EXPECT_EQ(ThrownText([] { StartPlayback("one"); }), "Already Recording");
    StopRecording();
    EXPECT_FALSE(IsRecording());
    // The finished recording is still on disk, and a new one doesn't overwrite it.
    EXPECT_EQ(ThrownText([] { StartRecording("one"); }), "File already exist");
    StartPlayback("one");
    EXPECT_TRUE(IsPlaying());
    // Playback holds the reconnect flag while it runs, and StopPlayback clears it again.
    EXPECT_TRUE(AutoReconnectActive);
    EXPECT_EQ(ThrownText([] { StartRecording("three"); }), "Already Playing");
    StopPlayback();
    EXPECT_FALSE(IsPlaying());
    EXPECT_FALSE(AutoReconnectActive);
    std::filesystem::current_path(previous);
}
