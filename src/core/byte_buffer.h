// A growable byte buffer that also walks the key/value entries of a declaration blob.
//
// Blob entries are a header, the key bytes and the value bytes, with nothing between entries. The
// header's first byte tells its form by its two highest bits:
//   1kkkkkvv  one byte: key length k (0..31), value length 1 << vv (1, 2, 4 or 8)
//   01kkkkkk  two bytes: key length k (0..63), value length in the second byte (0..255)
//   00......  eight bytes, big-endian H: key length in bits 61..31, value length in bits 30..0
#pragma once

#include <cstdint>
#include <span>

class ByteBuffer
{
public:
    ByteBuffer() = default;
    // Uses storage the owner provides (an array inside the owning object, say) until the buffer
    // outgrows it; that storage is never freed here.
    ByteBuffer(uint8_t* storage, uint32_t size);
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // A read-only view of bytes owned elsewhere, cursor cleared. Appending to a view copies the bytes
    // into storage of its own first.
    static ByteBuffer View(const uint8_t* bytes, uint32_t length);
    static ByteBuffer View(std::span<const uint8_t> bytes) { return View(bytes.data(), bytes.size()); }

    // Makes the capacity at least size bytes; new storage is filled with spaces and keeps the bytes in use.
    void Reserve(uint32_t size);
    // The bytes may lie inside this buffer's own storage.
    void Append(const void* bytes, uint32_t count);
    void Append(std::span<const uint8_t> bytes) { Append(bytes.data(), bytes.size()); }
    // Appends one entry with the smallest header that holds it.
    void AppendEntry(const void* key, uint32_t keyLength, const void* value, uint32_t valueLength);
    // Forgets the bytes in use (keeping the storage) and clears the cursor.
    void Clear();

    // Moves the cursor to the next entry; false at the end of the blob or at the first entry that does
    // not fit in it, and the cursor is then cleared, so the next call starts at the first entry again.
    bool NextEntry();
    void Rewind();

    const uint8_t* Data() const { return data_; }
    uint32_t Length() const { return length_; }
    std::span<const uint8_t> Bytes() const { return {data_, length_}; }
    // Positive: heap storage owned by the buffer; negative: owner-provided storage of that size;
    // zero: a view.
    int32_t Capacity() const { return capacity_; }

    // The current entry; position 0 means there is none.
    uint32_t Position() const { return position_; }
    const char* Key() const { return reinterpret_cast<const char*>(data_) + position_; }
    uint32_t KeyLength() const { return keyLength_; }
    const uint8_t* Value() const { return data_ + position_ + keyLength_; }
    uint32_t ValueLength() const { return valueLength_; }

private:
    struct ViewOf
    {
    };
    ByteBuffer(ViewOf, const uint8_t* bytes, uint32_t length);

    // Grows for extra more bytes; refuses sizes the 32-bit capacity cannot hold instead of wrapping.
    void ReserveMore(uint64_t extra);

    uint8_t* data_ = nullptr;
    uint32_t length_ = 0;
    int32_t capacity_ = 0;
    uint32_t keyLength_ = 0;
    uint32_t valueLength_ = 0;
    uint32_t position_ = 0;
};
