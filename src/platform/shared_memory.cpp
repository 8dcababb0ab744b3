#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform
{

std::string PerUserSharedMemoryName(const std::string& base)
{
    return "/" + base + "." + std::to_string(geteuid());
}

SharedMemory::~SharedMemory()
{
    Close();
}

bool SharedMemory::Open(const std::string& name, std::size_t size, std::string& error)
{
    Close();
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
    {
        error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    struct stat status;
    if (fstat(fd, &status) != 0)
        error = "cannot inspect " + name + ": " + std::strerror(errno);
    else if (status.st_uid != geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        error = name + " belongs to another user or is open to others";
    else
    {
        // Every process that has the section open holds a shared lock on it. One that gets the lock to
        // itself is alone: what the section holds is from processes that have ended, so it starts
        // zero-filled again, as a section does on systems where it goes with its last user.
        const bool alone = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (alone && ftruncate(fd, 0) != 0)
            error = "cannot empty " + name + ": " + std::strerror(errno);
        else if (flock(fd, LOCK_SH) != 0)
            error = "cannot lock " + name + ": " + std::strerror(errno);
        else if (Map(fd, name, alone || static_cast<std::size_t>(status.st_size) < size, size, error))
        {
            lockFd_ = fd;
            return true;
        }
        else
            return false;
    }
    close(fd);
    return false;
}

bool SharedMemory::OpenPrivate(const std::string& name, std::size_t size, std::string& error)
{
    Close();
    const int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot create " + name + ": " + std::strerror(errno);
        return false;
    }
    if (!Map(fd, name, true, size, error))
        return false;
    close(fd);
    return true;
}

bool SharedMemory::Map(int fd, const std::string& name, bool grow, std::size_t size, std::string& error)
{
    void* data = MAP_FAILED;
    if (grow && ftruncate(fd, static_cast<off_t>(size)) != 0)
        error = "cannot size " + name + ": " + std::strerror(errno);
    else if ((data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)) == MAP_FAILED)
        error = "cannot map " + name + ": " + std::strerror(errno);
    if (data == MAP_FAILED)
    {
        close(fd);
        return false;
    }
    data_ = data;
    size_ = size;
    return true;
}

void SharedMemory::Close()
{
    if (data_ != nullptr)
        munmap(data_, size_);
    // Lets go of the shared lock: the section's last user has gone when no process holds it.
    if (lockFd_ >= 0)
        close(lockFd_);
    lockFd_ = -1;
    data_ = nullptr;
    size_ = 0;
}

void SharedMemory::Remove(const std::string& name)
{
    shm_unlink(name.c_str());
}

} // namespace platform
