// The packet recorder and player: a recording (".qvrec", format in docs/protocol.md) keeps every
// received server packet and the game camera's state with their game-clock times; playing it feeds them
// to the dispatcher again at the same pace. Only received packets are recorded, never what the client
// sends (logons carry credentials). Main thread only.
#pragma once

#include "net/framing.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

inline constexpr char kRecordMagic[4] = {'Q', 'V', 'R', 'C'};
inline constexpr uint16_t kRecordVersion = 1;
inline constexpr const char* kRecordExtension = ".qvrec";

enum class RecordKind : uint8_t
{
    Packet = 0,
    CameraState = 1,
};

struct Record
{
    int64_t time = 0;
    RecordKind kind = RecordKind::Packet;
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

// Reads a recording's header and records with bounds; a malformed file throws a text (std::string).
class RecordReader
{
public:
    // Checks the header.
    explicit RecordReader(std::istream& in);
    // The next record; false at the clean end of the file.
    bool Next(Record& record);

private:
    std::istream& in_;
};

class PacketRecorder
{
public:
    // Creates the file; throws a text when it cannot.
    explicit PacketRecorder(const std::string& path);
    void RecordPacket(uint8_t type, std::span<const uint8_t> payload);
    void RecordCameraState(double targetPitch, double targetZoom);

private:
    void Write(RecordKind kind, uint8_t type, std::span<const uint8_t> payload);

    std::ofstream out_;
    int64_t start_;
};

class PacketPlayer
{
public:
    // Opens the file and checks its header; throws a text when it cannot.
    explicit PacketPlayer(const std::string& path);

    // Dispatches every packet whose time has come (and replays camera states); a malformed record ends
    // the playback with its text logged.
    void PlayDue(const std::function<void(const Packet&)>& dispatch);
    bool Finished() const { return finished_; }
    // Ends the playback; a PlayDue running the dispatch returns after the packet in hand.
    void Stop() { finished_ = true; }
    // Moves the playback time by a signed amount of milliseconds.
    void Shift(int64_t milliseconds) { offset_ += milliseconds; }
    // Plays at once everything recorded before this playback time.
    void SetFastForwardTarget(int64_t playbackTime);
    int64_t PlaybackTime() const;

private:
    std::ifstream file_;
    std::unique_ptr<RecordReader> reader_;
    Record next_;
    bool hasNext_ = false;
    bool finished_ = false;
    int64_t start_;
    int64_t offset_ = 0;
};

struct RecorderState
{
    // Shared, so that a player stopped by a packet it dispatches outlives its own loop.
    std::shared_ptr<PacketPlayer> player;
    std::unique_ptr<PacketRecorder> recorder;
};
RecorderState& GetRecorderState();

// The name with ".qvrec" appended when missing; throws "Invalid record name" for anything but a plain
// file name in the working folder.
std::string RecordFileName(const std::string& name);
// Throws "Already Recording", "Already Playing", "Invalid record name" or "File already exist".
void StartRecording(const std::string& name);
// Throws "Already Recording", "Already Playing", "Invalid record name" or the reader's text; sets
// AutoReconnectActive, since the recording re-enters the game.
void StartPlayback(const std::string& name);
bool IsRecording();
bool IsPlaying();
void StopRecording();
void StopPlayback();

// The game camera's state while recording.
void RecordCameraState(double targetPitch, double targetZoom);
// The camera's side of a replayed state (sets the target pitch and zoom and updates the camera).
void SetCameraStateHook(void (*hook)(double targetPitch, double targetZoom));
