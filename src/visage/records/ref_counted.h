// The shared base of the scene-node, animator, emitter and affector records, and the holder that keeps one
// record by kind. Records are shared only between copies of their holder; the count is not atomic (main
// thread only).
#pragma once

#include "net/bufio.h"

#include <cstdint>
#include <utility>

class RefCounted
{
public:
    virtual ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void Grab() { ++m_refCount; }
    // The release that brings the count from 1 to 0 destroys the record.
    void Release()
    {
        if (--m_refCount == 0)
            delete this;
    }
    int32_t RefCount() const { return m_refCount; }

protected:
    RefCounted() = default;

private:
    int32_t m_refCount = 1;
};

// One record of a family by kind: -1 and no record when it holds nothing. A copy shares the record.
template <typename Record> class RecordDisposer
{
public:
    RecordDisposer() = default;
    // Takes over the creator's reference.
    RecordDisposer(int32_t kind, Record* record) : m_kind(kind), m_record(record) {}
    RecordDisposer(const RecordDisposer& other) : m_kind(other.m_kind), m_record(other.m_record)
    {
        if (m_record != nullptr)
            m_record->Grab();
    }
    RecordDisposer(RecordDisposer&& other) noexcept
        : m_kind(other.m_kind), m_record(std::exchange(other.m_record, nullptr))
    {
    }
    RecordDisposer& operator=(RecordDisposer other) noexcept
    {
        std::swap(m_kind, other.m_kind);
        std::swap(m_record, other.m_record);
        return *this;
    }
    ~RecordDisposer() { Reset(-1, nullptr); }

    int32_t Kind() const { return m_kind; }
    Record* Get() const { return m_record; }
    // Releases the record held and takes over the given one.
    void Reset(int32_t kind, Record* record)
    {
        if (m_record != nullptr)
            m_record->Release();
        m_kind = kind;
        m_record = record;
    }

protected:
    // The holder on the wire: its kind (i16), then the record's fields when it holds one.
    void WriteKindAndRecord(BufOut& out) const
    {
        out.WriteInt16(static_cast<int16_t>(m_kind));
        if (m_record != nullptr)
            m_record->Serialize(out);
    }
    // Releases the record, reads the kind and, when create makes a record for it, the record's fields.
    void ReadKindAndRecord(BufIn& in, Record* (*create)(int32_t kind))
    {
        Reset(-1, nullptr);
        const int16_t kind = in.ReadInt16();
        Reset(kind, create(kind));
        if (m_record != nullptr)
            m_record->Unserialize(in);
    }

private:
    int32_t m_kind = -1;
    Record* m_record = nullptr;
};
