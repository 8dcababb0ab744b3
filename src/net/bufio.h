// The payload reader and writer of the game protocol. Integers are little-endian at their own width,
// doubles are the 8 raw IEEE-754 bytes, strings are single-byte text ended by one zero byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// The texts a reader throws (as std::string) on a payload that ends too early; the dispatcher catches
// them and drops the message.
inline const char* const kMessageTooShort = "Message too short!";
inline const char* const kStringNotTerminated = "String not terminated!";

// A read cursor over one payload owned by someone else.
class BufIn
{
public:
    BufIn() = default;
    BufIn(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
    explicit BufIn(std::span<const uint8_t> bytes) : BufIn(bytes.data(), static_cast<uint32_t>(bytes.size()))
    {
    }

    uint8_t ReadUInt8() { return Read<uint8_t>(); }
    int8_t ReadInt8() { return Read<int8_t>(); }
    uint16_t ReadUInt16() { return Read<uint16_t>(); }
    int16_t ReadInt16() { return Read<int16_t>(); }
    uint32_t ReadUInt32() { return Read<uint32_t>(); }
    int32_t ReadInt32() { return Read<int32_t>(); }
    uint64_t ReadUInt64() { return Read<uint64_t>(); }
    int64_t ReadInt64() { return Read<int64_t>(); }
    double ReadDouble() { return Read<double>(); }
    float ReadFloat() { return Read<float>(); }
    // The bytes up to the next zero (which is consumed too).
    std::string ReadString();
    // count raw bytes; throws "Message too short!" when fewer remain.
    std::span<const uint8_t> ReadBytes(uint32_t count);
    void Skip(uint32_t count) { ReadBytes(count); }

    const uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }
    uint32_t Position() const { return position_; }
    uint32_t Remaining() const { return size_ - position_; }
    // The unread part of the payload.
    std::span<const uint8_t> Rest() const { return {data_ + position_, Remaining()}; }

private:
    template <typename T> T Read()
    {
        T value;
        std::memcpy(&value, ReadBytes(sizeof(T)).data(), sizeof(T));
        return value;
    }

    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
};

// The payload writer of an outgoing message. An append that does not fit writes nothing and sets the
// overflow flag; the requested count still grows, so a caller can tell how much room it would have needed.
class BufOut
{
public:
    // A packet's length field is 16 bits; an append fits while length + width stays below the capacity.
    static constexpr uint32_t kDefaultCapacity = 0x10000;

    explicit BufOut(uint32_t capacity = kDefaultCapacity);
    // Writes into the caller's storage of capacity bytes, which must outlive the writer.
    BufOut(uint8_t* storage, uint32_t capacity);

    void WriteUInt8(uint8_t value) { Write(value); }
    void WriteInt8(int8_t value) { Write(value); }
    void WriteUInt16(uint16_t value) { Write(value); }
    void WriteInt16(int16_t value) { Write(value); }
    void WriteUInt32(uint32_t value) { Write(value); }
    void WriteInt32(int32_t value) { Write(value); }
    void WriteUInt64(uint64_t value) { Write(value); }
    void WriteInt64(int64_t value) { Write(value); }
    void WriteDouble(double value) { Write(value); }
    void WriteFloat(float value) { Write(value); }
    // The bytes and the terminating zero, as one append.
    void WriteString(const std::string& text);
    void WriteBytes(const void* bytes, uint32_t count);
    void WriteBytes(std::span<const uint8_t> bytes)
    {
        WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    const uint8_t* Data() const { return data_; }
    uint32_t Length() const { return length_; }
    uint32_t Capacity() const { return capacity_; }
    uint64_t Requested() const { return requested_; }
    bool Overflowed() const { return overflow_; }
    std::span<const uint8_t> Bytes() const { return {data_, length_}; }
    // Empties the writer and clears the overflow flag and the requested count.
    void Clear();

private:
    template <typename T> void Write(T value) { WriteBytes(&value, sizeof(T)); }

    std::vector<uint8_t> owned_;
    uint8_t* data_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t length_ = 0;
    uint64_t requested_ = 0;
    bool overflow_ = false;
};
