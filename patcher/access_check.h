// The start-up checks: the install folder must be writable, and the system compatible.
//
// Access lists are not repaired and ownership is not taken: widening a folder's rights would let any user
// replace what an administrator later runs, so both report failure and change nothing, and nothing asks
// for elevation.
#pragma once

#include <string>

namespace refitter
{

// The system calls of the access check; tests replace them.
class FolderAccess
{
public:
    virtual ~FolderAccess() = default;
    // Creates folder + "refitter_test_file.txt" (never through a symbolic link), writes 8 bytes, removes it.
    virtual bool testWriteAccess(const std::string& folder);
    // The effective user is root.
    virtual bool isAdministrator();
    // 0 done, 1 failed, 2 access denied. Changes nothing: 1.
    virtual int repairFolderAcl(const std::string& folder);
    // Changes nothing: false.
    virtual bool takeFolderOwnership(const std::string& folder);
};

// True when the folder (with its trailing "/") is usable.
bool ensureWriteAccess(FolderAccess& access, const std::string& folder, bool administrator);

// The check of the start-up: a folder that is not writable, for a user who is not root, stops the
// program through internalErrorBox naming the folder (there is no elevated copy to hand over to).
void checkInstallFolder(FolderAccess& access, const std::string& folder);

// Every system this program builds for is compatible.
bool checkCompatibility();

} // namespace refitter
