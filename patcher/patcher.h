// The patch driver: the body of the patcher thread. It connects to the patch server, exchanges the md5
// list until the installation is stable, downloads and installs what the server names, runs the
// delivered scripts and reports the outcome to the log sink.
#pragma once

#include "communication.h"
#include "hash_list.h"
#include "install.h"
#include "patcher_output.h"
#include "script_runner.h"

#include <chrono>
#include <memory>
#include <string>

namespace refitter
{

class Patcher
{
public:
    explicit Patcher(std::unique_ptr<ICommunication> link = std::make_unique<SockCommunication>());

    // The lists built since the process started; the first three are staged.
    int buildCount = 0;
    ScriptRunner scripts;
    std::unique_ptr<ICommunication> link;
    Output* output = nullptr;
    PatchState state;
    HashCache hashCache;
    std::string serverAddress;
    // The list of the run's last exchange that the server answered with no download: what the installation
    // was checked to hold. The client and the scripts start only when their digests still match it.
    LocalHashList confirmedList;
    bool cacheLoaded = false;
    std::chrono::milliseconds markerPollInterval{50};

    // True when path ("./" form) hashes to its digest in confirmedList.
    bool confirmed(const std::string& path) const;
    // True when digest is the path's digest in confirmedList.
    bool confirmed(const std::string& path, const std::string& digest) const;
};

// The thread's body: loads the hash cache once per process, then runs the patch. Returns 0.
int patcherThreadMain(Patcher& patcher, Output& output, const std::string& exeName, const std::string& address);
void runPatch(Patcher& patcher);
void connectToServer(Patcher& patcher);
void exchangeMd5List(Patcher& patcher);
void processActions(Patcher& patcher);

// The md5list request: digest, path and a backtick per entry, in path order.
std::string BuildMd5ListPayload(const LocalHashList& list);
// Scans a decoded md5list reply: the first URL becomes the base address, the others are queued (each
// reported to the sink). Throws "Invalid Protocol in url:<entry>" or "Error received:<reply>".
void ReadMd5ListReply(const std::string& reply, PatchState& state, Output& output);

} // namespace refitter
