/*
 * Drives a whole patch run. patcherThreadMain loads the cache once and calls runPatch, which
 * connects, exchanges file lists with the server and installs what is queued until nothing more is
 * asked for, then runs the scripts in "actions". The Patcher object carries the link, the sink,
 * the download state and the confirmed list between these steps. Failures travel as exceptions to
 * runPatch, which makes up to three attempts and reports the outcome through the sink.
 */
#include "patcher.h"

#include "files.h"
#include "patcher_error.h"

#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace refitter
{
namespace
{

bool StartsWith(const std::string& text, const char* start)
{
    return text.rfind(start, 0) == 0;
}

// Reports to the sink from inside a failure handler, where a cancel must not replace the failure.
template <class Report> void ReportQuietly(Report report)
{
    try
    {
        report();
    }
    catch (const PatcherInterrupted&)
    {
    }
}

} // namespace

Patcher::Patcher(std::unique_ptr<ICommunication> link) : link(std::move(link)) {}

bool Patcher::confirmed(const std::string& path) const
{
    return confirmed(path, hashFile(path));
}

// A path missing from the list counts as not confirmed, so before the first exchange that leaves
// the queue empty nothing is.
bool Patcher::confirmed(const std::string& path, const std::string& digest) const
{
    const auto found = confirmedList.find(path);
    return found != confirmedList.end() && found->second == digest;
}

std::string BuildMd5ListPayload(const LocalHashList& list)
{
    std::string payload;
    // The digest comes first: its 32 characters have a fixed length, so the path needs no
    // separator before it, only the "`" that ends the entry.
    for (const auto& [path, digest] : list)
        payload += digest + path + "`";
    return payload;
}

// The first entry becomes the base address and is not downloaded, so a reply of three entries
// queues two. An entry counts only once its "`" arrives. Queued URLs are added to what the queue
// already holds.
void ReadMd5ListReply(const std::string& reply, PatchState& state, Output& output)
{
    bool sawUrl = false;
    std::string entry;
    for (char c : reply)
    {
        if (c != '`')
        {
            entry += c;
            continue;
        }
        if (!StartsWith(entry, "http://") && !StartsWith(entry, "ftp://") && !StartsWith(entry, "https://") &&
            !StartsWith(entry, "ftps://"))
            throw "Invalid Protocol in url:" + RedactUrl(entry);
        if (!sawUrl)
        {
            state.baseAddress = entry;
            sawUrl = true;
        }
        else
        {
            state.downloadQueue.insert(entry);
            output.onDownloadQueued(RedactUrl(entry), state.downloadQueue);
        }
        entry.clear();
    }
    // A longer reply without one complete entry is taken as the server's error text; one of up to
    // two characters means nothing to download.
    if (reply.size() > 2 && state.downloadQueue.empty() && !sawUrl)
        throw "Error received:" + reply;
}

void connectToServer(Patcher& patcher)
{
    patcher.output->onConnecting(patcher.link->getServerName());
    if (!patcher.link->connect())
        throw ConnectionFailure();
    patcher.output->onConnected(patcher.link->getServerName());
}

void exchangeMd5List(Patcher& patcher)
{
    LocalHashList list = buildLocalHashList(patcher, ".");
    const std::string payload = BuildMd5ListPayload(list);
    patcher.output->onUploadingList();
    patcher.link->sendTask("md5list", payload);
    ReadMd5ListReply(decodePlus(patcher.link->replyText()), patcher.state, *patcher.output);
    // The list is kept only when the server asks for nothing, as these digests then describe an
    // installation it accepted. processActions checks scripts against them.
    if (patcher.state.downloadQueue.empty())
        patcher.confirmedList = std::move(list);
}

void processActions(Patcher& patcher)
{
    Output& output = *patcher.output;
    makeDirectories("actions");
    std::vector<std::string> files;
    listFiles(output, "actions", false, files);
    for (const std::string& path : files)
    {
        if (!ExamineFile(path).regular)
        {
            output.onFileSkipped(path);
            continue;
        }
        // Computed once and used for both the check and the queue, so the script is queued with
        // the digest that was compared.
        const std::string digest = hashFile(path);
        const bool script = path.size() > 4 && path.compare(path.size() - 4, 4, ".bat") == 0;
        // The confirmed paths were listed from ".", so "actions/a.bat" is looked up as
        // "./actions/a.bat".
        if (script && !patcher.confirmed("./" + path, digest))
        {
            output.onError("Script not run, it differs from the checked installation: " + path);
            continue;
        }
        patcher.scripts.queueScript(path, digest);
    }
    if (patcher.scripts.size() == 0)
    {
        output.onNoScripts();
        return;
    }
    output.onScriptsStarting();
    while (patcher.scripts.size() > 0)
        patcher.scripts.runNextScript();

    std::vector<std::string> listed;
    // Listed again because markers appear while scripts run. The list itself is not refreshed;
    // each turn tests whether its markers still exist and still belong to a running script.
    listFiles(output, "actions", false, listed);
    try
    {
        // Until every marker of a script still running has gone.
        for (bool waiting = true; waiting;)
        {
            waiting = false;
            for (const std::string& path : listed)
                if (path.find(".bat.running") != std::string::npos && access(path.c_str(), F_OK) == 0 &&
                    patcher.scripts.scriptRunning(path))
                    waiting = true;
            // Throws on a cancel, which the handler below passes on after releasing the processes.
            // Standing before the sleep, it is reached on every turn.
            output.checkInterrupted();
            if (waiting)
                std::this_thread::sleep_for(patcher.markerPollInterval);
        }
    }
    catch (...)
    {
        patcher.scripts.releaseProcesses();
        throw;
    }
    patcher.scripts.releaseProcesses();
    output.onScriptsFinished();
}

// Each attempt starts with a new connection, but buildCount, the queue and the confirmed list
// carry over. A failure before the third attempt leads to the next one without a reported result;
// only a restart ends the run early.
void runPatch(Patcher& patcher)
{
    Output& output = *patcher.output;
    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        const bool last = attempt == 3;
        try
        {
            connectToServer(patcher);
            bool more = false;
            int passes = 0;
            do
            {
                // The seventh pass throws, so one attempt makes at most six exchanges even if the
                // server keeps naming files.
                if (++passes == 7)
                    throw PatcherError("");
                exchangeMd5List(patcher);
                if (!patcher.state.downloadQueue.empty())
                {
                    output.onDownloadsStarting();
                    // Ends because each call takes one URL off the queue or throws.
                    while (!patcher.state.downloadQueue.empty())
                        processDownloadQueue(*patcher.link, output, patcher.state);
                    output.onDownloadsComplete();
                    more = true;
                }
                else
                {
                    output.onUpToDate();
                    more = false;
                }
            } while (patcher.buildCount < 4 || more);
            processActions(patcher);
            output.reportResult(ReadyToPlay, "Success");
            return;
        }
        catch (const ConnectionFailure&)
        {
            if (last)
            {
                output.reportResult(Failed, "Connection Failure");
                throw;
            }
        }
        catch (const PatcherInterrupted&)
        {
            if (last)
            {
                output.reportResult(Canceled, "Interrupted");
                throw;
            }
        }
        catch (const PatcherError& error)
        {
            if (last)
            {
                output.reportResult(Failed, error.message());
                throw;
            }
        }
        catch (const std::string& text)
        {
            // The updater replaced itself: the run ends here and the new one takes over.
            if (text == kRestartText)
            {
                output.reportResult(RestartRequired, "");
                return;
            }
            ReportQuietly([&] { output.onError(text); });
            if (last)
            {
                output.reportResult(Failed, "");
                // Rethrown as a PatcherError because patcherThreadMain drops those silently; a
                // plain text would make it report a second result.
                throw PatcherError(text);
            }
        }
        catch (...)
        {
            if (last)
            {
                output.reportResult(Failed, "Unknown error");
                throw PatcherError("Unknown error");
            }
        }
    }
}

// Returns 0 whatever happens; the outcome goes through reportResult.
int patcherThreadMain(Patcher& patcher, Output& output, const std::string& exeName, const std::string& address)
{
    try
    {
        if (!patcher.cacheLoaded)
        {
            // Set before the call, so a load that throws is not repeated by the next run.
            patcher.cacheLoaded = true;
            loadHashCache(patcher, output, exeName, address);
        }
        runPatch(patcher);
    }
    catch (const PatcherError&)
    {
    }
    catch (const std::string& text)
    {
        // A failure before the run started (the link could not be set up).
        output.reportResult(Failed, text);
    }
    return 0;
}

} // namespace refitter
