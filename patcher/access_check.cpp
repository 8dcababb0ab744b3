/*
 * Finds out at start-up whether the install folder is usable by writing a test file into it. The
 * system calls go through FolderAccess's virtual methods, and ensureWriteAccess acts on the codes
 * they return. For a user who is not root, a negative result ends in internalErrorBox.
 */
#include "access_check.h"

#include "files.h"
#include "settings.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace refitter
{

bool FolderAccess::testWriteAccess(const std::string& folder)
{
    // 22 is the length of the file name appended below.
    if (folder.size() + 22 >= 16384)
        return false;
    const std::string path = folder + "refitter_test_file.txt";
    const int file = OpenRegularFile(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (file < 0)
        return false;
    const bool written = write(file, "rEfItTeR", 8) == 8;
    close(file);
    unlink(path.c_str());
    return written;
}

bool FolderAccess::isAdministrator()
{
    return geteuid() == 0;
}

int FolderAccess::repairFolderAcl(const std::string&)
{
    return 1;
}

bool FolderAccess::takeFolderOwnership(const std::string&)
{
    return false;
}

bool ensureWriteAccess(FolderAccess& access, const std::string& folder, bool administrator)
{
    const bool ok = access.testWriteAccess(folder);
    if (ok && !administrator)
        return true;
    // An administrator gets here even after a passed write test, and ok then decides the result
    // whatever the repair returns. Code 2 alone leads to taking ownership and a second repair.
    int repaired = access.repairFolderAcl(folder);
    if (repaired == 2 && access.takeFolderOwnership(folder))
        repaired = access.repairFolderAcl(folder);
    return ok || repaired == 0;
}

void checkInstallFolder(FolderAccess& access, const std::string& folder)
{
    const bool administrator = access.isAdministrator();
    errno = 0;
    if (!ensureWriteAccess(access, folder, administrator) && !administrator)
        internalErrorBox("The install folder %s is not writable.", folder.c_str());
}

bool checkCompatibility()
{
    return true;
}

} // namespace refitter
