// The validity mark that every game object, item and visage carries, so that a holder of a raw pointer can
// tell a live object from one being torn down.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int32_t kValidMark = 0x4321;
inline constexpr int32_t kDestroyedMark = 0x1234;

// Guard words are written through a volatile access: a plain store in a destructor is dropped by the
// compiler as dead.
template <typename T> void WriteGuard(T& word, T value)
{
    *static_cast<volatile T*>(&word) = value;
}
template <typename T> T ReadGuard(const T& word)
{
    return *static_cast<const volatile T*>(&word);
}

class Validation
{
public:
    Validation() = default;
    Validation(const Validation&) : Validation() {}
    Validation& operator=(const Validation&) { return *this; }
    virtual ~Validation() { WriteGuard(m_validMark, kDestroyedMark); }

    // A debug aid: correctness never depends on reading a destroyed object.
    bool IsValid() const { return ReadGuard(m_validMark) == kValidMark; }

    int32_t m_validMark = kValidMark;
};

// A record kept per registered remote-record kind; the client registers none.
class RemoteStruct
{
public:
    virtual ~RemoteStruct() = default;
};

class RemoteStructsSupport
{
public:
    // The process-wide kind count is 0xFFFF read as -1: the table has no slot.
    static constexpr int16_t kRegisteredKinds = -1;

    RemoteStructsSupport() : m_remoteStructs(kRegisteredKinds + 1) {}
    RemoteStructsSupport(const RemoteStructsSupport&) : RemoteStructsSupport() {}
    RemoteStructsSupport& operator=(const RemoteStructsSupport&) { return *this; }
    virtual ~RemoteStructsSupport() = default;

    std::vector<std::unique_ptr<RemoteStruct>> m_remoteStructs;
};
