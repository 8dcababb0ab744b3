// Named shared memory sections (POSIX shared memory objects), shared by the processes of one user.
#pragma once

#include <cstddef>
#include <string>

namespace platform
{

// The section's name for the current user: each user gets an object of their own, so another user can
// neither read it nor plant one under the same name.
std::string PerUserSharedMemoryName(const std::string& base);

class SharedMemory
{
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Opens the section, creating it (zero-filled, readable and writable by its owner only) when it does
    // not exist, grows it to at least size bytes and maps size bytes for reading and writing. The section
    // lives as long as a process has it open: opened when no other process has it open (all of them
    // ended, also by a crash), it starts zero-filled again. Refuses an existing object that belongs to
    // another user or that others may open. On failure returns false, sets error and leaves nothing mapped.
    bool Open(const std::string& name, std::size_t size, std::string& error);
    // A zero-filled section of size bytes that no other process can open; the name only labels it (in
    // the process's maps). On failure returns false, sets error and leaves nothing mapped.
    bool OpenPrivate(const std::string& name, std::size_t size, std::string& error);
    void Close();

    bool IsMapped() const { return data_ != nullptr; }
    void* Data() const { return data_; }
    std::size_t Size() const { return size_; }

    // Removes the name; processes that mapped the section keep their mapping.
    static void Remove(const std::string& name);

private:
    // Sizes the object when asked to and maps size bytes of it; on failure closes the descriptor.
    bool Map(int fd, const std::string& name, bool grow, std::size_t size, std::string& error);

    void* data_ = nullptr;
    std::size_t size_ = 0;
    // A named section's descriptor, kept open for the shared lock that tells others it is in use.
    int lockFd_ = -1;
};

} // namespace platform
