// The growable byte buffers of the patch-server link: requests are built in an OutBuff, every byte of a
// reply is collected in an InBuff until the end mark arrives.
#pragma once

#include <cstdint>
#include <vector>

namespace refitter
{

// Ends every message on the patch-server connection.
inline constexpr uint8_t kEndMark[7] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};

class Buff
{
public:
    Buff();
    virtual ~Buff() = default;
    // Zeroes the bytes; length and cursor 0, no longer encrypted.
    virtual void clear();
    // Appends at the cursor. Throws a text on an encrypted buffer.
    void put(const void* bytes, uint32_t count);
    // The index of the first end-mark byte at or after the cursor, or -2. Throws a text on an encrypted buffer.
    int64_t findEndMark() const;
    // Four bytes at the cursor as a little-endian integer; throws a text when fewer are stored.
    int32_t readInt32();

    const uint8_t* data() const { return data_.data(); }
    uint32_t length() const { return length_; }
    uint32_t cursor() const { return cursor_; }
    void setCursor(uint32_t cursor) { cursor_ = cursor; }
    bool encrypted() const { return encrypted_; }
    void setEncrypted(bool encrypted) { encrypted_ = encrypted; }

private:
    std::vector<uint8_t> data_;
    uint32_t length_ = 0;
    uint32_t cursor_ = 0;
    bool encrypted_ = false;
};

class InBuff : public Buff
{
public:
    // Nothing may arrive before the first request: a new in-buffer counts as encrypted until cleared.
    InBuff() { setEncrypted(true); }
};

class OutBuff : public Buff
{
};

} // namespace refitter
