/*
 * Writes timed records of received packets and camera states through PacketRecorder, and reads
 * them back through RecordReader for PacketPlayer to hand out when due. Both sides measure time
 * from the GameClock value at their own start, so a recording can be played at a later clock. One
 * RecorderState holds the running recorder or player, and the Start functions refuse to begin
 * while either exists. Failures travel as std::string texts: those from opening or the header
 * reach the caller of the Start functions, while those from later records end the playback in
 * PlayDue.
 */
#include "net/recorder.h"

#include "core/process_values.h"
#include "net/bufio.h"
#include "net/protocol.h"

#include <glog/logging.h>

#include <cstring>
#include <filesystem>

namespace
{
// Time, kind, type and payload length, in that order; Write and Next must agree on it. A packet
// with a 5-byte payload takes 14 + 5 = 19 bytes in the file.
constexpr uint32_t kRecordHeadSize = 8 + 1 + 1 + 4;
// Two 8-byte doubles, target pitch and then target zoom.
constexpr uint32_t kCameraStateSize = 16;

void (*cameraStateHook)(double, double) = nullptr;

// Ties the payload size to the record kind. PlayDue reads two doubles from a camera record without
// a length check of its own and relies on this one.
void CheckRecord(const Record& record)
{
    if (record.kind == RecordKind::Packet && record.payload.size() > kMaxPayloadSize)
        throw std::string("Record file damaged: packet too long");
    if (record.kind == RecordKind::CameraState && record.payload.size() != kCameraStateSize)
        throw std::string("Record file damaged: bad camera state");
}
} // namespace

RecordReader::RecordReader(std::istream& in) : in_(in)
{
    char magic[4];
    uint8_t version[4];
    if (!in_.read(magic, sizeof magic) || std::memcmp(magic, kRecordMagic, sizeof magic) != 0 ||
        !in_.read(reinterpret_cast<char*>(version), sizeof version))
        throw std::string("Not a record file");
    // The low byte comes first, so the bytes 1, 0 give version 1. The last two of the four bytes
    // are read to reach the first record but are not compared.
    if ((version[0] | version[1] << 8) != kRecordVersion)
        throw std::string("Unsupported record file version");
}

bool RecordReader::Next(Record& record)
{
    uint8_t head[kRecordHeadSize];
    // One byte is read alone to tell the two kinds of end apart: nothing here is the regular end
    // of the file, while an end anywhere later in the record means it was cut.
    in_.read(reinterpret_cast<char*>(head), 1);
    if (in_.gcount() == 0)
        return false;
    if (!in_.read(reinterpret_cast<char*>(head) + 1, kRecordHeadSize - 1))
        throw std::string("Record file damaged: cut inside a record");
    BufIn fields(head, kRecordHeadSize);
    record.time = fields.ReadInt64();
    const uint8_t kind = fields.ReadUInt8();
    // Checked before the cast, so that record.kind holds one of the declared enumerators.
    if (kind > static_cast<uint8_t>(RecordKind::CameraState))
        throw std::string("Record file damaged: unknown record kind");
    record.kind = static_cast<RecordKind>(kind);
    record.type = fields.ReadUInt8();
    const uint32_t length = fields.ReadUInt32();
    // Checked before anything is allocated.
    if (length > kMaxPayloadSize)
        throw std::string("Record file damaged: record too long");
    record.payload.resize(length);
    if (length > 0 && !in_.read(reinterpret_cast<char*>(record.payload.data()), length))
        throw std::string("Record file damaged: cut inside a record");
    CheckRecord(record);
    return true;
}

// Truncates an existing file of that name; StartRecording does the check that refuses one.
PacketRecorder::PacketRecorder(const std::string& path) : start_(GameClock)
{
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_)
        throw std::string("Cannot create " + path);
    const uint8_t version[4] = {kRecordVersion & 0xFF, kRecordVersion >> 8, 0, 0};
    out_.write(kRecordMagic, sizeof kRecordMagic);
    out_.write(reinterpret_cast<const char*>(version), sizeof version);
}

void PacketRecorder::RecordPacket(uint8_t type, std::span<const uint8_t> payload)
{
    Write(RecordKind::Packet, type, payload);
}

void PacketRecorder::RecordCameraState(double targetPitch, double targetZoom)
{
    BufOut out(kCameraStateSize + 1);
    out.WriteDouble(targetPitch);
    out.WriteDouble(targetZoom);
    Write(RecordKind::CameraState, 0, out.Bytes());
}

void PacketRecorder::Write(RecordKind kind, uint8_t type, std::span<const uint8_t> payload)
{
    BufOut head(kRecordHeadSize + 1);
    // Times are relative: a recording started at clock 5000 stores a packet received at 5250 with
    // time 250.
    head.WriteInt64(GameClock - start_);
    head.WriteUInt8(static_cast<uint8_t>(kind));
    head.WriteUInt8(type);
    head.WriteUInt32(static_cast<uint32_t>(payload.size()));
    out_.write(reinterpret_cast<const char*>(head.Data()), head.Length());
    out_.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    // Flushed after each record, so that a client that ends abruptly leaves the earlier records in
    // the file. A failed stream stays failed, so each later record logs the error again.
    out_.flush();
    if (!out_)
        LOG(ERROR) << "Writing the recording failed.";
}

PacketPlayer::PacketPlayer(const std::string& path) : start_(GameClock)
{
    file_.open(path, std::ios::binary);
    if (!file_)
        throw std::string("Cannot open " + path);
    // The reader keeps a reference to file_, which therefore has to be open here and live as long
    // as the reader.
    reader_ = std::make_unique<RecordReader>(file_);
}

int64_t PacketPlayer::PlaybackTime() const
{
    return GameClock - start_ + offset_;
}

void PacketPlayer::SetFastForwardTarget(int64_t playbackTime)
{
    // Skips forward by raising the offset: at playback time 1000 a target of 60000 adds 59000, and
    // the next PlayDue dispatches everything up to 60000 in one go. A target already passed
    // changes nothing.
    if (playbackTime > PlaybackTime())
        offset_ += playbackTime - PlaybackTime();
}

void PacketPlayer::PlayDue(const std::function<void(const Packet&)>& dispatch)
{
    // Taken once, so a shift or fast-forward made by a dispatched packet takes effect with the
    // next call. The loop condition is read again after each record, which is how Stop ends it
    // from inside a dispatch.
    const int64_t now = PlaybackTime();
    while (!finished_)
    {
        // Covers the reading alone; what dispatch or the camera hook throws goes on to the caller.
        try
        {
            if (!hasNext_)
                hasNext_ = reader_->Next(next_);
        }
        catch (const std::string& text)
        {
            LOG(ERROR) << "Playback stopped: " << text;
            hasNext_ = false;
        }
        if (!hasNext_)
        {
            finished_ = true;
            return;
        }
        // The record stays in next_ with hasNext_ set, and a later call tries it again without
        // reading the file. Records behind it wait too, whatever their times.
        if (next_.time > now)
            return;
        // Cleared before the dispatch, so that a dispatch that throws does not get the same packet
        // again on the next call.
        hasNext_ = false;
        if (next_.kind == RecordKind::Packet)
        {
            dispatch(Packet{next_.type, next_.payload});
        }
        else if (cameraStateHook != nullptr)
        {
            BufIn in(next_.payload);
            // Read in a statement of its own, because C++ leaves the order in which function
            // arguments are evaluated open and pitch comes first in the payload.
            const double pitch = in.ReadDouble();
            cameraStateHook(pitch, in.ReadDouble());
        }
    }
}

RecorderState& GetRecorderState()
{
    static RecorderState state;
    return state;
}

std::string RecordFileName(const std::string& name)
{
    // A chat command names the file: only a plain name in the working folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw std::string("Invalid record name");
    const std::string extension = kRecordExtension;
    // The comparison is case-sensitive: "run" and "run.qvrec" both give "run.qvrec", but
    // "run.QVREC" becomes "run.QVREC.qvrec".
    if (name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        return name;
    return name + extension;
}

namespace
{
// One recorder or one player at a time.
void CheckIdle(const RecorderState& state)
{
    if (state.recorder)
        throw std::string("Already Recording");
    if (state.player)
        throw std::string("Already Playing");
}
} // namespace

void StartRecording(const std::string& name)
{
    RecorderState& state = GetRecorderState();
    CheckIdle(state);
    const std::string file = RecordFileName(name);
    std::error_code error;
    // The overload with an error code does not throw a filesystem exception, so callers still have
    // just std::string texts to catch from this check.
    if (std::filesystem::exists(file, error))
        throw std::string("File already exist");
    state.recorder = std::make_unique<PacketRecorder>(file);
}

void StartPlayback(const std::string& name)
{
    RecorderState& state = GetRecorderState();
    CheckIdle(state);
    state.player = std::make_shared<PacketPlayer>(RecordFileName(name));
    // Set after the player is built: a file that cannot be opened or has a bad header throws above
    // and leaves both the flag and the state unchanged.
    AutoReconnectActive.store(true);
}

bool IsRecording()
{
    return GetRecorderState().recorder != nullptr;
}

// A player that has reached its end still counts as playing, here and in CheckIdle, until
// StopPlayback drops it.
bool IsPlaying()
{
    return GetRecorderState().player != nullptr;
}

void StopRecording()
{
    // Destroying the recorder closes its file; without a recorder this does nothing.
    GetRecorderState().recorder.reset();
}

void StopPlayback()
{
    RecorderState& state = GetRecorderState();
    // Returns before touching AutoReconnectActive, which a reconnection also uses and which must
    // survive a stop without a playback.
    if (!state.player)
        return;
    AutoReconnectActive.store(false);
    // Stopped before it is released: when a packet being dispatched calls this, the caller of
    // PlayDue may still hold the player, and the loop must end after that packet.
    state.player->Stop();
    state.player.reset();
}

void RecordCameraState(double targetPitch, double targetZoom)
{
    if (PacketRecorder* recorder = GetRecorderState().recorder.get())
        recorder->RecordCameraState(targetPitch, targetZoom);
}

void SetCameraStateHook(void (*hook)(double, double))
{
    // Null is allowed; camera records that come due are then consumed without effect.
    cameraStateHook = hook;
}
